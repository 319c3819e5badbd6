// stampede-tool: runs designer commands on content (see engine/content/ToolRunner.h).
#include <iostream>

#include "engine/content/ToolRunner.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    engine::Log::SetLevel(engine::LogLevel::Warning);
    return engine::ToolRunner::Main(argc, argv, std::cout, std::cerr);
}
