// stampede-web: the game in a browser page. The page's query mirrors the desktop program's
// options: ?autoplay=1&stages=N&seed=S (and remote-config, impression-endpoint, attribution,
// events); with stages the page writes each stage line (the JSON the desktop prints on stdout)
// into #stage-lines, one per line, and marks the end of the run when the last one is in.
//
//   build/web/index.html?autoplay=1&stages=2&seed=1
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/app/GameSession.h"
#include "apps/app/SdkApp.h"
#include "apps/app/ServicesApp.h"
#include "engine/browser/BrowserRunner.h"
#include "engine/core/CharConv.h"
#include "engine/core/Log.h"

namespace {

// The query as command-line words: flag=1 becomes "--flag" (0 or false leaves it out), any
// other key=value "--key value".
std::vector<std::string> QueryArguments(const engine::PageQuery& query, const std::vector<std::string>& flags) {
    std::vector<std::string> args;
    for (const auto& [key, value] : query) {
        if (key == "seed" || key == "skill" || key == "log-level") continue;  // the runner's, or none yet
        const bool flag = std::find(flags.begin(), flags.end(), key) != flags.end();
        if (flag) {
            if (value != "0" && value != "false") args.push_back("--" + key);
            continue;
        }
        args.push_back("--" + key);
        args.push_back(value);
    }
    return args;
}

}  // namespace

int main() {
    static engine::BrowserRunner app("stampede");
    const engine::PageQuery& query = app.query();
    if (auto level = query.find("log-level"); level != query.end()) {
        if (level->second == "warning") engine::Log::SetLevel(engine::LogLevel::Warning);
        else if (level->second == "error") engine::Log::SetLevel(engine::LogLevel::Error);
        else if (level->second == "none") engine::Log::SetLevel(engine::LogLevel::None);
    }

    uint32_t seed = 1;
    if (auto s = query.find("seed"); s != query.end()) {
        uint32_t value = 0;
        const std::string& text = s->second;
        auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            engine::BrowserRunner::ShowMessage("seed needs a whole number, 0 or more (the page's ?seed=)");
            return 0;
        }
        seed = value;
    }
    if (query.count("skill"))
        engine::Log::Info("stampede: the built-in player has no skill setting yet; ?skill= is ignored");

    GameOptions game;
    Vexolin::HyperCasual::SdkAppOptions sdk;
    Vexolin::HyperCasual::ServicesAppOptions services;
    std::vector<std::string> afterGame;
    std::string problem;
    const std::vector<std::string> args = QueryArguments(query, {"autoplay", "events"});
    bool ok = ParseGameArguments(args, game, afterGame, problem);
    std::vector<char*> argv{const_cast<char*>("stampede")};
    for (const std::string& a : afterGame) argv.push_back(const_cast<char*>(a.c_str()));
    const int argc = static_cast<int>(argv.size());
    for (int i = 1; ok && i < argc; ++i) {
        if (Vexolin::HyperCasual::ParseSdkArgument(argc, argv.data(), i, sdk, problem) ||
            Vexolin::HyperCasual::ParseServicesArgument(argc, argv.data(), i, services, problem)) {
            ok = problem.empty();
            continue;
        }
        engine::Log::Warning("stampede: the page's query has ", argv[static_cast<size_t>(i)], ", which the game does not know; ignored");
    }
    if (!ok) {
        engine::BrowserRunner::ShowMessage("The page's query is wrong: " + problem);
        return 0;
    }

    static GameSession session;
    app.Start(
        [&](engine::BrowserContext& context) {
            Vexolin::HyperCasual::InstallSdk(sdk);
            Vexolin::HyperCasual::InstallServices(services);
            return session.Start(context.engine, game, [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                engine::BrowserRunner::AppendLine("stage-lines", line);
            });
        },
        seed,
        // The built-in player with a stage limit is a measured run, as on the desktop (--headless
        // --autoplay --stages N): as fast as the page can; the built-in player alone plays in
        // steady steps; a player in real time.
        game.autoplay && game.stages > 0 ? engine::BrowserRunner::FrameMode::AsFastAsPossible
        : game.autoplay ? engine::BrowserRunner::FrameMode::Steady
                        : engine::BrowserRunner::FrameMode::Real);
    return 0;
}
