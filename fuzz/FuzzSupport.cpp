/*
 * Gives the fuzz targets one scratch folder and one shared engine, each made on first use.
 * Building the engine asks for the scratch folder, so the folder always comes first. Files and
 * links are placed by paths relative to that folder.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "stampede-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(path, ignored);
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

FuzzEngine& TheShared() {
    // Never destroyed: the run ends with exit(), and the engine's end must not race the
    // scratch folder's removal or the fuzzer's own exit handlers.
    static FuzzEngine* shared = new FuzzEngine;
    return *shared;
}

}  // namespace

void QuietLogs() {
    engine::Log::SetStderr(std::getenv("STAMPEDE_FUZZ_LOGS") != nullptr);
    engine::Log::SetLevel(engine::LogLevel::Info);
}

FuzzEngine::FuzzEngine() {
    fs::create_directories(ScratchDirectory() + "/data");
    auto platform = std::make_unique<engine::HeadlessPlatform>(ScratchDirectory() + "/data");
    // Taken before the move hands ownership to the engine; Frame needs it to advance the clock.
    platform_ = platform.get();
    engine_ = std::make_unique<engine::Engine>(std::move(platform));
}

void FuzzEngine::Frame() {
    platform_->AdvanceClock(1.0 / 60.0);
    engine_->Tick(1.f / 60.f);
}

engine::Engine& SharedEngine() { return TheShared().engine(); }

void EndFrame() { TheShared().Frame(); }

const std::string& ScratchDirectory() { return TheScratch().path; }

std::string WriteScratchFile(std::string_view relative, const uint8_t* data, size_t size) {
    // A path starting with a slash would replace the scratch folder here instead of being
    // appended.
    const fs::path file = fs::path(ScratchDirectory()) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
    return file.string();
}

void LinkScratchFile(std::string_view relative, const std::string& target) {
    const fs::path link = fs::path(ScratchDirectory()) / relative;
    fs::create_directories(link.parent_path());
    std::error_code ignored;
    // create_symlink fails if the name exists, so an earlier link is removed first.
    fs::remove(link, ignored);
    // A relative target resolves from the link's own folder: "Input.json" means the file beside
    // the link.
    fs::create_symlink(target, link);
}

}  // namespace fuzz
