// AudioMixer: the one mixer every sound of the game goes through. An engine system, made on
// first use (AudioMixer::Get(engine)) with the silent device; the desktop window gives it SDL2
// audio (SetDevice), a browser its Web Audio output.
//
//   AudioMixer& mixer = AudioMixer::Get(engine);
//   int voice = mixer.Play(pickUpClip, {.volume = 0.7f, .pitch = 1.12f});   // 0: not played
//   mixer.Play(musicClip, {.volume = 0.35f, .bus = AudioBus::Music, .loop = true});
//   mixer.SetBusMuted(AudioBus::Effects, true);                              // the sound switch
//
// Two buses: effects and music; each has a volume and a mute. A play on a muted effects bus is
// not played (and not counted); a muted music bus keeps its loop running silently, so turning
// music back on continues it. The music ducks under effects (to `duckLevel` while any effect
// sounds) so effects stay clear. At most kMaxVoices sound at once and at most
// `maxInstances` of one clip: a new one ends the oldest, so a burst of the same sound never
// stacks up into noise. The sum is limited softly, never clipped hard.
//
// Counting: every play that sounds is counted under its clip's name (playCount), headless too,
// so tests and tools can check what a run played.
//
// Threads: everything is called on the main thread except Mix, which a device calls from its
// own; they share the voices under one lock. While paused (focus lost) Mix writes silence and
// no voice moves on, so every sound resumes where it was.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Engine.h"

namespace engine {

enum class AudioBus { Effects = 0, Music = 1 };

struct PlayParams {
    float volume = 1.f;
    // Playback rate: 2 is an octave up.
    float pitch = 1.f;
    // -1 left .. 1 right.
    float pan = 0.f;
    AudioBus bus = AudioBus::Effects;
    bool loop = false;
    // Instances of this clip that may sound at once; a new one beyond ends the oldest.
    int maxInstances = 4;
};

class AudioMixer final : public EngineSystem {
public:
    static constexpr int kMaxVoices = 24;

    // The engine's mixer, made (silent) on first use.
    static AudioMixer& Get(Engine& engine);
    static AudioMixer* Find(Engine& engine);

    AudioMixer();
    ~AudioMixer() override;
    int order() const override { return 200; }

    // Replaces the output. A device that cannot open is dropped (logged) for silence.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    // A user gesture happened: a browser may start its output now.
    void UnlockOutput();

    // Starts a clip; returns its voice (> 0), or 0 when nothing plays (no clip, an empty clip,
    // a muted effects bus).
    int Play(const AssetRef<AudioClip>& clip, const PlayParams& params = {});
    void Stop(int voice);
    void StopBus(AudioBus bus);
    bool IsPlaying(int voice) const;
    int activeVoices() const;

    void SetBusVolume(AudioBus bus, float volume);
    float busVolume(AudioBus bus) const;
    void SetBusMuted(AudioBus bus, bool muted);
    bool busMuted(AudioBus bus) const;
    // Music level while effects sound, 0..1.
    void SetDuckLevel(float level);

    // Frozen: silence out, nothing moves on. The engine pauses it when the app loses focus.
    void SetPaused(bool paused);
    bool paused() const;

    // Plays counted per clip name (the clip's content path, or "(unnamed)").
    int playCount(std::string_view clipName) const;
    int totalPlayed() const;
    std::map<std::string, int> playCounts() const;

    // Writes `frames` interleaved stereo frames at the device's rate (a device's thread).
    void Mix(float* out, int frames);

    void Update() override;
    void OnPause(bool paused) override { SetPaused(paused); }

private:
    struct Voice {
        int id = 0;
        const AudioClip* clip = nullptr;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        float gainLeft = 1, gainRight = 1;
        AudioBus bus = AudioBus::Effects;
        bool loop = false;
        bool done = false;
        uint64_t started = 0;
    };
    // Moves every voice on by `frames` output frames, adding into out.
    void Render(float* out, int frames);
    // Moves every voice on by `frames` output frames with nothing heard (a silent device):
    // a voice ends in the block where Render would end it, without reading a sample.
    void Advance(int frames);
    void MoveDuck(int frames);
    void ReleaseFinished();

    mutable std::mutex mutex_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Voice> voices_;
    // Holds the clip of voices_[i] alive; touched on the main thread only.
    std::vector<AssetRef<AudioClip>> holds_;
    std::vector<float> scratch_;
    float busVolume_[2] = {1.f, 1.f};
    bool busMuted_[2] = {false, false};
    float duckLevel_ = 0.55f;
    float duck_ = 1.f;
    bool paused_ = false;
    int nextId_ = 1;
    uint64_t serial_ = 0;
    int outputRate_ = 44100;
    std::map<std::string, int, std::less<>> counts_;
    int total_ = 0;
};

}  // namespace engine
