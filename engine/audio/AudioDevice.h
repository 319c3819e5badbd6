// AudioDevice: where the mixer's sound goes. A platform fills it: SDL2 audio in the desktop
// window (engine/platform/sdl/SdlAudioDevice), Web Audio in a browser; NullAudioDevice is the
// silent one of headless runs and tests.
//
//   mixer.SetDevice(std::make_unique<SdlAudioDevice>());   // before the first sound
//
// A device that pulls samples calls AudioMixer::Mix from its own thread (the mixer locks what
// it shares). One that does not (null) leaves the mixer to move its voices on with game time,
// so sounds still end and are still counted.
#pragma once

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts output from `mixer`; false when there is no such device (the mixer then falls back
    // to silence). The mixer outlives the device's use of it: it closes the device first.
    virtual bool Open(AudioMixer& mixer) = 0;
    virtual void Close() = 0;
    // Whether Mix is being called for output; false for silence.
    virtual bool pullsSamples() const = 0;
    // The output's sample rate (the mixer resamples every clip to it).
    virtual int sampleRate() const = 0;
    // Stops or restarts output (the app lost or regained focus).
    virtual void SetPaused(bool paused) = 0;
    // After a user gesture: a browser starts its audio only from inside one. Desktop: nothing.
    virtual void Unlock() {}
    virtual const char* name() const = 0;
};

// Silence: nothing is output; the mixer keeps time with the game.
class NullAudioDevice final : public AudioDevice {
public:
    bool Open(AudioMixer&) override { return true; }
    void Close() override {}
    bool pullsSamples() const override { return false; }
    int sampleRate() const override { return 44100; }
    void SetPaused(bool) override {}
    const char* name() const override { return "silent"; }
};

}  // namespace engine
