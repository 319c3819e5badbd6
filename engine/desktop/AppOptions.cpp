/*
 * Turns the argument array into an AppOptions in one left-to-right pass and hands unrecognised
 * arguments back for the program to parse itself. Options that need a value take the next
 * argument, check it and store it; the first bad one ends the pass with a message that starts with
 * its name. Fields are written as they are met, so a failed parse leaves earlier ones changed, and
 * a repeated option keeps its last value. The data directory falls back to the environment only
 * once the pass has succeeded.
 */
#include "engine/desktop/AppOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace engine {
namespace {

// The whole text must be the number: "12" passes, while "12px", " 12" and "+12" fail, as does a
// value out of range for T or a minus sign when T is unsigned.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "800x600x2" fails on the leftover text in "600x2". `out` is written
// only when both halves pass.
bool ParseSize(std::string_view text, glm::ivec2& out) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    // Limits keep the framebuffer allocatable on any GL 3.3 / GLES 3.0 implementation.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    out = {w, h};
    return true;
}

}  // namespace

const char* AppOptionsUsage() {
    return "  --headless               run without a window\n"
           "  --frames N               stop after N frames (headless default 600)\n"
           "  --screenshot FILE        render offscreen and write a PNG, then exit\n"
           "  --at SECONDS             game time before the screenshot (default 0)\n"
           "  --size WxH               window or screenshot size in pixels (default 540x960)\n"
           "  --seed N                 random seed (default 1)\n"
           "  --data-dir DIR           where saved data lives\n"
           "  --log-level LEVEL        info, warning, error or none\n"
           "  --frame-stats FILE       per-frame times and draw figures as CSV; a summary at exit\n";
}

std::string DefaultDataDirectory() {
    // A variable that is set but empty counts as unset; otherwise the path would start at the
    // filesystem root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/stampede";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/stampede";
    return ".stampede";
}

bool ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::vector<std::string>& rest,
                     std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves i past the value, so the loop never reads it as an option, even when it starts
        // with "--".
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto fail = [&](const std::string& message) {
            error = std::string(arg) + ": " + message;
            return false;
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v || !ParseNumber(std::string_view(v), options.frames) || options.frames < 0)
                return fail("needs a whole number of frames, 0 or more");
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v || !*v) return fail("needs the PNG file to write");
            options.screenshot = v;
        } else if (arg == "--at") {
            const char* v = value();
            double at = 0;
            // from_chars also reads "nan" and "inf", and NaN would slip through both range
            // comparisons, hence isfinite.
            if (!v || !ParseNumber(std::string_view(v), at) || !std::isfinite(at) || at < 0 || at > 86400)
                return fail("needs seconds of game time, 0 or more");
            options.at = at;
        } else if (arg == "--size") {
            const char* v = value();
            if (!v || !ParseSize(v, options.size)) return fail("needs WIDTHxHEIGHT in pixels, each 1 to 8192");
        } else if (arg == "--seed") {
            const char* v = value();
            if (!v || !ParseNumber(std::string_view(v), options.seed)) return fail("needs a whole number 0 or more");
        } else if (arg == "--data-dir") {
            const char* v = value();
            if (!v || !*v) return fail("needs a directory");
            options.dataDir = v;
            options.dataDirGiven = true;
        } else if (arg == "--frame-stats") {
            const char* v = value();
            if (!v || !*v) return fail("needs the CSV file to write");
            options.frameStats = v;
        } else if (arg == "--log-level") {
            const char* v = value();
            if (!v || !Log::ParseLevel(v, options.logLevel)) return fail("takes info, warning, error or none");
        } else {
            rest.emplace_back(arg);
            // "--level 3" puts both words in `rest`; in "--level --seed 3" only --level goes there
            // and --seed is parsed next.
            if (arg.rfind("--", 0) == 0 && i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0)
                rest.emplace_back(argv[++i]);
        }
    }
    if (options.dataDir.empty()) options.dataDir = DefaultDataDirectory();
    return true;
}

}  // namespace engine
