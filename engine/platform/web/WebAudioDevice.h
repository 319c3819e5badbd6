// WebAudioDevice: the mixer's output in a browser page, through Web Audio. The page's
// AudioContext (Module.stampedeAudio) pulls blocks of samples from AudioMixer::Mix through a
// script processor node. Browsers keep a context made before the player's first gesture
// suspended: Unlock (WebPlatform calls it inside the first touch, click or key press) resumes it.
//
//   AudioMixer::Get(engine).SetDevice(std::make_unique<WebAudioDevice>());
//   platform.OnAudioUnlocked([&] { AudioMixer::Get(engine).UnlockOutput(); });
//
// The page has one thread: Mix runs between frames, never beside them.
#pragma once

#include "engine/audio/AudioDevice.h"

namespace engine {

class WebAudioDevice final : public AudioDevice {
public:
    ~WebAudioDevice() override;
    bool Open(AudioMixer& mixer) override;
    void Close() override;
    bool pullsSamples() const override { return open_; }
    int sampleRate() const override { return rate_; }
    void SetPaused(bool paused) override;
    void Unlock() override;
    const char* name() const override { return "web audio"; }

    // Called by the page's audio node: fills `frames` interleaved stereo samples.
    void Fill(float* out, int frames);

private:
    AudioMixer* mixer_ = nullptr;
    bool open_ = false;
    int rate_ = 44100;
};

}  // namespace engine
