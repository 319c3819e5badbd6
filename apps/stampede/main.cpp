// stampede: the game's program. Window, headless and screenshot runs come from AppRunner
// (engine/desktop); SetUpScene decides what runs in them: the game scene (GameSession), or the
// engine's demo scene with --demo.
//
//   stampede --headless --autoplay --stages 3 --data-dir DIR
//
// prints one JSON line per finished stage on stdout; every log line goes to stderr.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "apps/app/Gallery.h"
#include "apps/app/GameSession.h"
#include "apps/app/SdkApp.h"
#include "apps/app/ServicesApp.h"
#include "engine/desktop/AppRunner.h"

namespace {

// Flushes after every line, so a program reading stdout through a pipe gets each stage as it
// finishes instead of when the buffer fills or the run ends.
void PrintStageLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The publisher layer's arguments (--events, --sdk-settings, --ad-config, and the services'
// --remote-config, --impression-endpoint, --attribution) out of `args`.
bool TakeSdkArguments(const std::vector<std::string>& args, Vexolin::HyperCasual::SdkAppOptions& sdk,
                      Vexolin::HyperCasual::ServicesAppOptions& services, std::vector<std::string>& rest,
                      std::string& problem) {
    // Slot 0 holds a program name, so the words start at index 1 as they do in main's own argv.
    // The pointers refer to the strings inside `args`, which therefore must stay alive and
    // unchanged while the parsers run.
    std::vector<char*> argv{const_cast<char*>("stampede")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    const int argc = static_cast<int>(argv.size());
    for (int i = 1; i < argc; ++i) {
        // A true result means the word was recognised, not that it was valid: `problem` tells the
        // two apart. The services' parser is asked only about words the first one did not
        // recognise.
        if (Vexolin::HyperCasual::ParseSdkArgument(argc, argv.data(), i, sdk, problem) ||
            Vexolin::HyperCasual::ParseServicesArgument(argc, argv.data(), i, services, problem)) {
            if (!problem.empty()) return false;
            continue;
        }
        // Words neither parser knows keep their order here, so that main can still pair an option
        // with the value after it.
        rest.emplace_back(argv[static_cast<size_t>(i)]);
    }
    return true;
}

}  // namespace

// Exit codes: 2 for wrong arguments, 1 for a run that timed out, fell short of its stages or could
// not split its sprites, otherwise whatever the runner returned.
int main(int argc, char** argv) {
    engine::AppRunner app("stampede");
    app.SetExtraUsage(std::string(GameArgumentsUsage()) +
                      "  --events              analytics events as JSON lines on stdout\n"
                      "  --sdk-settings FILE   the sandbox services' settings (ad network, attribution, ...)\n"
                      "  --ad-config FILE      the publisher configuration property list\n"
                      "  --remote-config SRC   remote configuration from a URL or a JSON file\n"
                      "  --impression-endpoint URL  where ad impressions are reported\n"
                      "  --attribution ANSWER  organic, non-organic, failure or none\n"
                      "  --demo                the engine's demo scene instead of the game\n"
                      "  --gallery FILE        a contact sheet of the roster's bodies as a PNG (with --size WxH)\n"
                      "  --sprites DIR         each roster animal's picture and its unlit slot picture, PNG files in DIR\n");
    // A negative result means carry on; zero or more is an exit code that ends the program here.
    if (int code = app.Parse(argc, argv); code >= 0) return code;

    GameOptions game;
    Vexolin::HyperCasual::SdkAppOptions sdk;
    Vexolin::HyperCasual::ServicesAppOptions services;
    std::vector<std::string> afterGame, rest;
    std::string problem;
    bool demo = false;
    std::string gallery, sprites;
    // The second parser runs only when the first succeeded, so `problem` describes the first
    // failure.
    if (!ParseGameArguments(app.rest(), game, afterGame, problem) || !TakeSdkArguments(afterGame, sdk, services, rest, problem)) {
        std::fprintf(stderr, "stampede: %s (see --help)\n", problem.c_str());
        return 2;
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        if (arg == "--demo") {
            demo = true;
            continue;
        }
        if (arg == "--gallery" || arg == "--sprites") {
            // rfind with position 0 is a prefix test: in "--gallery --demo" the second word counts
            // as an option, not as a file name. A name that really begins with two dashes can be
            // given as "./--name".
            if (i + 1 >= rest.size() || rest[i + 1].rfind("--", 0) == 0) {
                std::fprintf(stderr, "stampede: %s needs a %s (see --help)\n", arg.c_str(),
                             arg == "--gallery" ? "PNG file to write" : "folder to write into");
                return 2;
            }
            (arg == "--gallery" ? gallery : sprites) = rest[++i];
            continue;
        }
        std::fprintf(stderr, "stampede: unknown argument %s (see --help)\n", arg.c_str());
        return 2;
    }
    // With a stage limit the game ends the run itself; the frame limit only applies when given.
    if (game.stages > 0 && app.options().frames < 0) app.options().frames = INT_MAX;

    // The gallery and the sprite sheet are one drawn frame each: the screenshot mode writes it.
    const std::string spriteSheet = sprites.empty() ? "" : sprites + "/.sprite-sheet.png";
    if (!gallery.empty() || !sprites.empty()) {
        app.options().screenshot = gallery.empty() ? spriteSheet : gallery;
        app.options().at = 0;
    }

    // Lives outside the setup callback because its results are read after Run returns.
    GameSession session;
    const int code = app.Run([&](engine::AppContext& context) {
        if (demo) return SetUpDemoScene(context);
        if (!gallery.empty()) return SetUpGallery(context.engine, context.options.size);
        if (!sprites.empty()) return SetUpGallery(context.engine, context.options.size, {.sprites = true});
        // Both layers are installed before the session starts, and only for the game itself; the
        // demo and the gallery return earlier.
        Vexolin::HyperCasual::InstallSdk(sdk);
        Vexolin::HyperCasual::InstallServices(services);
        return session.Start(context.engine, game, PrintStageLine);
    });
    if (code != 0) return code;
    if (!sprites.empty()) {
        std::string error;
        // The column count must match the grid the sheet was drawn with. SetUpGallery was given
        // options with only `sprites` set, so both sides use the default; changing one alone would
        // cut the pictures in the wrong places.
        const bool split = SplitSprites(spriteSheet, sprites, GalleryOptions{}.columns, error);
        // The sheet is only an intermediate file, so it is removed whether or not the split
        // worked.
        std::remove(spriteSheet.c_str());
        if (!split) {
            std::fprintf(stderr, "stampede: --sprites: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (session.timedOut()) return 1;
    // With --stages 3 and two stages finished, this reports "2 of 3" and returns 1, so a script
    // can tell a short run from a complete one. Without a limit any number of stages counts as
    // success.
    if (game.stages > 0 && session.finishedStages() < game.stages) {
        std::fprintf(stderr, "stampede: the run ended after %d of %d stages\n", session.finishedStages(), game.stages);
        return 1;
    }
    return 0;
}
