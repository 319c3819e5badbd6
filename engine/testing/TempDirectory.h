// TempDirectory: a fresh, uniquely named directory under the system's temporary folder, removed
// with everything in it when the object ends (unless Keep() was called).
//
//   engine::testing::TempDirectory dir("store");
//   KeyValueStore store(dir.file("s.db"));
#pragma once

#include <filesystem>
#include <string>

namespace engine::testing {

class TempDirectory {
public:
    // `tag` becomes part of the name ("stampede-<tag>-XXXXXX"), to tell leftovers apart.
    explicit TempDirectory(const std::string& tag = "test");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void Keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace engine::testing
