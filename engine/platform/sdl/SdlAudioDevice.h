// SdlAudioDevice: the mixer's output through SDL2 audio (stereo 32-bit float at 44.1 kHz,
// 512-frame blocks). SDL calls AudioMixer::Mix from its own audio thread.
//
//   AudioMixer::Get(engine).SetDevice(std::make_unique<SdlAudioDevice>());   // the window's app
//
// When the machine has no sound output (no device, a server without audio) Open fails and the
// mixer stays silent, still counting what the game plays.
#pragma once

#include <cstdint>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
public:
    ~SdlAudioDevice() override;
    bool Open(AudioMixer& mixer) override;
    void Close() override;
    bool pullsSamples() const override { return device_ != 0; }
    int sampleRate() const override { return rate_; }
    void SetPaused(bool paused) override;
    const char* name() const override { return "SDL2"; }

private:
    static void Callback(void* self, uint8_t* stream, int bytes);
    AudioMixer* mixer_ = nullptr;
    uint32_t device_ = 0;
    int rate_ = 44100;
    bool initialised_ = false;
};

}  // namespace engine
