// AudioClip: a short sound or a music loop, as float samples in -1..1 (mono or interleaved
// stereo) at the file's own rate. Loaded from RIFF WAV files (content/**/*.wav): PCM of 8, 16,
// 24 or 32 bits, or 32-bit float, one or two channels.
//
//   AssetRef<AudioClip> pick("Audio/PickUp");
//   AudioMixer::Get(engine).Play(*pick, {.volume = 0.8f, .pitch = 1.12f});
//
// A file that is not such a WAV is refused with the reason (Log::Error naming the file); the
// asset is then missing and whoever wanted it goes on without the sound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

class AudioClip final : public Asset {
    ENGINE_ASSET(AudioClip)
public:
    static std::unique_ptr<AudioClip> Create(std::vector<float> samples, int channels, int sampleRate);
    // Decodes WAV bytes; null with the reason in `error`.
    static std::unique_ptr<AudioClip> FromWav(const std::vector<uint8_t>& wav, std::string& error);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Frames (one sample per channel each).
    int frames() const { return channels_ > 0 ? static_cast<int>(samples_.size()) / channels_ : 0; }
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate_) : 0.f; }
    const std::vector<float>& samples() const { return samples_; }
    // Channel 0 (left) and 1 (right) of a frame; a mono clip gives the same value for both.
    float Sample(int frame, int channel) const {
        return samples_[static_cast<size_t>(frame * channels_ + (channels_ > 1 ? channel : 0))];
    }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
};

// Registers AudioClip (.wav) with the asset registry. Runs by itself when the audio library is
// linked; calling it again does nothing.
void RegisterAudioTypes();

}  // namespace engine
