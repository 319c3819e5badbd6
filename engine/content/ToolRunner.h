// ToolRunner: the stampede-tool command line, as a function so tests can drive it.
//
//   stampede-tool list                      designer commands, by name, with what they run on
//   stampede-tool list-assets [folder]      assets under the content root, with their types
//   stampede-tool help [command]
//   stampede-tool <command> <asset> [--object PATH] [--content DIR] [--dry-run] [args...]
//
// A command loads the asset (a content path without extension), runs the designer command and,
// when it succeeds and changed the asset, saves it back to its file (not with --dry-run, and not
// when loading logged errors: what failed to load would be written back as its default).
// Exit codes: 0 done, 1 the asset or the command failed, 2 the command line was wrong (an
// unknown command or option). Everything goes to `out` and `err`; nothing else is printed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace engine {

class ToolRunner {
public:
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static int Main(int argc, char** argv, std::ostream& out, std::ostream& err);
};

}  // namespace engine
