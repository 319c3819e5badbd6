/*
 * Makes a directory with mkdtemp, aborting the process when that fails, and deletes the tree in
 * the destructor unless it was kept.
 */
#include "engine/testing/TempDirectory.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine::testing {

TempDirectory::TempDirectory(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("stampede-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "TempDirectory: cannot create %s\n", pattern.c_str());
        std::abort();
    }
    // mkdtemp replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    if (keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace engine::testing
