// FuzzSupport: what the libFuzzer targets in fuzz/ share: quiet logs, one headless engine for
// the whole run, and a scratch folder for the files a loader must read from disk.
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) {
//       fuzz::QuietLogs();
//       fuzz::SharedEngine();                                  // made once, reused by every input
//       return 0;
//   }
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       std::string file = fuzz::WriteScratchFile("Fuzz/Input.gltf", data, size);
//       ...load it, then fuzz::EndFrame() to free what was destroyed...
//   }
//
// Log lines are still made (a message that cannot be written is a fault too) but go nowhere.
// The scratch folder lives under the system's temporary folder and is removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace fuzz {

void QuietLogs();

// A headless engine on a manual clock with an in-memory store, its data folder in the scratch
// folder. A target whose state cannot be reset between inputs makes one per input.
class FuzzEngine {
public:
    FuzzEngine();
    engine::Engine& engine() { return *engine_; }
    // One frame of 1/60 s: routines and messages run, destroyed objects are freed.
    void Frame();

private:
    engine::HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
};

// The engine that serves every input of the run (never destroyed).
engine::Engine& SharedEngine();
// A frame of the shared engine.
void EndFrame();

const std::string& ScratchDirectory();
// Writes the bytes to `relative` under the scratch folder (folders made as needed) and returns
// the file's path. Aborts when it cannot (the run would test nothing).
std::string WriteScratchFile(std::string_view relative, const uint8_t* data, size_t size);
// Makes `relative` under the scratch folder a symbolic link to `target`.
void LinkScratchFile(std::string_view relative, const std::string& target);

}  // namespace fuzz
