// AppOptions: the command line every program of ours shares (window, screenshot, headless run).
//
//   AppOptions options;
//   std::string error;
//   std::vector<std::string> rest;   // options this parser does not know, for the game
//   if (!ParseAppOptions(argc, argv, options, rest, error)) { print(error); return 2; }
//
// Options: --headless, --frames N, --screenshot FILE, --at SECONDS, --size WxH, --seed N,
// --data-dir DIR, --log-level info|warning|error|none, --frame-stats FILE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Log.h"

namespace engine {

struct AppOptions {
    bool headless = false;    // no window even when a display exists
    int frames = -1;          // stop after this many frames; -1: 600 headless, unbounded in a window
    std::string screenshot;   // render offscreen and write this PNG
    double at = 0;            // seconds of game time before the screenshot is taken
    glm::ivec2 size{540, 960};  // window or screenshot size in pixels (portrait by default)
    uint32_t seed = 1;
    std::string dataDir;      // empty: the user's data directory (DefaultDataDirectory)
    bool dataDirGiven = false;  // --data-dir named it (otherwise it is the default)
    LogLevel logLevel = LogLevel::Info;
    std::string frameStats;   // per-frame figures as CSV here, and their summary at exit
};

// Parses argv[1..]. Unknown arguments (and the values that follow them, when they do not start
// with "--") go to `rest` in order. Returns false with a message naming the bad option.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::vector<std::string>& rest,
                     std::string& error);

// $XDG_DATA_HOME/stampede, else ~/.local/share/stampede, else ./.stampede.
std::string DefaultDataDirectory();

// The usage lines of the shared options, for a program's --help.
const char* AppOptionsUsage();

}  // namespace engine
