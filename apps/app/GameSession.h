// GameSession: how a program runs the game: registers the game's components, loads the boot
// scene "Loading" (whose LoadingScene brings in the game scene "SampleScene" behind a bar), and
// adds the stage report (one line per finished stage) and, when asked, the built-in player.
//
//   GameOptions options;
//   if (!ParseGameArguments(args, options, rest, error)) ...
//   GameSession session;
//   session.Start(engine, options, [](const std::string& line) { std::puts(line.c_str()); });
//   ... tick the engine until it quits ...
//   if (session.timedOut()) ...            // no stage finished within the time limit
//
// Game arguments: --autoplay, --skill S (the built-in player's skill, 0..1), --stages N (quit
// after N finished stages), --stage-details FILE.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

struct GameOptions {
    bool autoplay = false;
    float skill = 1.f;  // the built-in player's skill, 0..1
    int stages = 0;  // 0: play on until the program is closed
    // Game seconds without a finished stage after which a run with a stage limit is stuck.
    float stageTimeLimit = 600.f;
    std::string sceneName = "SampleScene";
    // Shown first; its LoadingScene loads the game scene. Empty: the game scene at once.
    std::string bootScene = "Loading";
    // --stage-details FILE: one JSON line per finished stage with the stage line's keys and
    // what balancing needs besides (plan, best score, score reaching the finale, time, score
    // changes per kind of track object).
    std::string stageDetails;
};

// Takes the game's own arguments out of `args`; the others go to `rest` in order. False with a
// message naming the bad argument.
bool ParseGameArguments(const std::vector<std::string>& args, GameOptions& options, std::vector<std::string>& rest,
                        std::string& error);
const char* GameArgumentsUsage();

class GameSession {
public:
    using LineSink = std::function<void(const std::string&)>;

    // False (logged) when the scene cannot be loaded or the details file cannot be written.
    bool Start(engine::Engine& engine, const GameOptions& options, LineSink stageLines);

    // Both outlive the engine, so a program can read them after its loop.
    bool timedOut() const { return timedOut_; }
    int finishedStages() const { return finishedStages_; }

private:
    bool timedOut_ = false;
    int finishedStages_ = 0;
    std::shared_ptr<std::FILE> details_;
};
