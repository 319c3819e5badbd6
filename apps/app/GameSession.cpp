/*
 * Turns command-line words into game options, then starts the game and listens for its results.
 * Start opens the details file, loads the first scene and adds a persistent object whose report
 * calls back into this session for each finished stage or a timeout. Those callbacks hold a
 * pointer to the session, so it must stay alive and in place while the engine can still call them.
 */
#include "apps/app/GameSession.h"

#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/AutoplayComponents.h"
#include "game/flow/StageReport.h"
#include "game/util/WholeNumber.h"

// Options are written as they are met, so those before a bad argument are already changed when
// this returns false. `rest` is appended to, not cleared.
bool ParseGameArguments(const std::vector<std::string>& args, GameOptions& options, std::vector<std::string>& rest,
                        std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--skill") {
            const std::string value = i + 1 < args.size() ? args[i + 1] : "";
            char* end = nullptr;
            const float skill = value.empty() ? 0.f : std::strtof(value.c_str(), &end);
            // The empty check comes first because `end` is still null then. "0.5x" fails as `end`
            // stops at the x, and the negated range test also refuses NaN, for which both
            // comparisons are false.
            if (value.empty() || *end != '\0' || !(skill >= 0.f && skill <= 1.f)) {
                error = "--skill needs a number from 0 to 1, not \"" + value + "\"";
                return false;
            }
            options.skill = skill;
            ++i;
        } else if (arg == "--stages") {
            int n = 0;
            if (i + 1 >= args.size() || !ParseWholeNumber(args[i + 1], n) || n < 1) {
                error = "--stages needs a whole number of stages, 1 or more";
                return false;
            }
            options.stages = n;
            ++i;
        } else if (arg == "--stage-details") {
            // A word starting with "--" is refused, so in "--stage-details --autoplay" the
            // forgotten file name is reported instead of swallowing the next option.
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
                error = "--stage-details needs the file to write the stage details to";
                return false;
            }
            options.stageDetails = args[++i];
        } else {
            rest.push_back(arg);
        }
    }
    return true;
}

const char* GameArgumentsUsage() {
    return "  --autoplay            a built-in player presses and steers\n"
           "  --skill S             how well the built-in player plays, 0 (finger still) to 1 (default)\n"
           "  --stages N            end after N finished stages (one JSON line each on stdout)\n"
           "  --stage-details FILE  one JSON line per finished stage with balancing details\n";
}

bool GameSession::Start(engine::Engine& engine, const GameOptions& options, LineSink stageLines) {
    if (!options.stageDetails.empty()) {
        // Opened before anything is loaded, so a bad path ends the start early; "w" empties an
        // existing file. The deleter also runs for a null pointer when the open failed, hence its
        // test.
        details_.reset(std::fopen(options.stageDetails.c_str(), "w"), [](std::FILE* f) {
            if (f) std::fclose(f);
        });
        if (!details_) {
            engine::Log::Error("stampede: --stage-details ", options.stageDetails, " cannot be written (",
                               std::strerror(errno), ")");
            return false;
        }
    }
    // Component types have to be known before the scene that uses them is loaded.
    RegisterAutoplayComponents();  // and every room below
    engine::Resources::Attach(engine);
    // The boot scene's LoadingScene loads the game scene in the background behind its bar.
    const std::string& first = options.bootScene.empty() ? options.sceneName : options.bootScene;
    if (!engine::SceneManager::LoadScene(first)) {
        engine::Log::Error("stampede: the scene \"", first, "\" could not be loaded");
        return false;
    }
    // Made after the load, which replaces every object of the running scene; kept when the
    // game scene replaces the boot scene.
    engine::GameObject* session = engine.scene().CreateGameObject("GameSession");
    session->SetDontDestroyOnLoad(true);
    auto* report = session->AddComponent<StageReport>();
    report->stopAfterStages = options.stages;
    // The limit applies only to runs with a stage count; open-ended play gets 0.
    report->stageTimeLimit = options.stages > 0 ? options.stageTimeLimit : 0.f;
    // The sink is moved into the callback, which outlasts this call, and it may be empty.
    report->onStageFinished = [this, sink = std::move(stageLines)](const StageResult& result) {
        ++finishedStages_;
        if (sink) sink(result.ToJson());
        if (details_) {
            std::fputs((result.DetailsJson() + "\n").c_str(), details_.get());
            // Flushed per stage so that finished lines are not left in the buffer if the program
            // is killed.
            std::fflush(details_.get());
        }
    };
    report->onTimedOut = [this] { timedOut_ = true; };
    // A skill given without autoplay has no effect.
    if (options.autoplay) session->AddComponent<AutoPlayer>()->skill = options.skill;
    return true;
}

