/*
 * Decodes WAV bytes into interleaved float samples from -1 to 1 and registers the loader for
 * ".wav" files. The loader reads the file and passes the bytes to FromWav, which walks the chunks,
 * checks the format and converts, then hands the samples to Create. A failed decode returns null
 * with a reason in the error string, and the loader logs that reason with the file name.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/content/AssetRegistry.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Assembles the little-endian value byte by byte, so neither host byte order nor alignment
// matters: 44 AC 00 00 in hex reads as 44100. The top byte is made unsigned before the shift to
// keep it out of the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The longest clip we accept: ten minutes of stereo at 48 kHz. A header claiming more is damage.
constexpr size_t kMaxSamples = size_t(48000) * 2 * 600;

}  // namespace

// Takes over the samples and replaces a channel count below 1 with 1 and a sample rate below 1
// with 44100.
std::unique_ptr<AudioClip> AudioClip::Create(std::vector<float> samples, int channels, int sampleRate) {
    auto clip = std::make_unique<AudioClip>();
    clip->channels_ = channels < 1 ? 1 : channels;
    clip->sampleRate_ = sampleRate < 1 ? 44100 : sampleRate;
    clip->samples_ = std::move(samples);
    // Drops an incomplete last frame: 7 samples in stereo become 6. The channel count was raised
    // to at least 1 above, so the remainder never divides by zero.
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<size_t>(clip->channels_));
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& wav, std::string& error) {
    // The length test comes first, so the comparisons stay within the first 12 bytes.
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    // Format 0 and a null data pointer stand for chunks not met yet. Conversion waits until the
    // walk is over, so the data chunk may come before the fmt chunk.
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = U32(&wav[at + 4]);
        const uint8_t* body = &wav[at + 8];
        const size_t available = wav.size() - (at + 8);
        if (std::memcmp(&wav[at], "fmt ", 4) == 0) {
            if (size < 16 || available < 16) {
                error = "the fmt chunk is too short";
                return nullptr;
            }
            format = U16(body);
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format's first two bytes.
            if (format == 0xFFFE && size >= 26 && available >= 26) format = U16(body + 24);
        } else if (std::memcmp(&wav[at], "data", 4) == 0) {
            // Points into the caller's buffer without copying, which is enough because the samples
            // are converted before returning.
            data = body;
            dataSize = size < available ? size : available;  // a cut file keeps what it has
        }
        at += 8 + size + (size & 1);
    }
    if (!format) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = "has " + std::to_string(channels) + " channels (1 or 2 are played)";
        return nullptr;
    }
    if (rate < 8000 || rate > 192000) {
        error = "has a sample rate of " + std::to_string(rate) + " Hz (8000 to 192000 are played)";
        return nullptr;
    }
    // Format 1 is integer PCM and 3 is IEEE float. Passing this check also guarantees at least 8
    // bits, so the byte size used as a divisor below is not zero.
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool ieee = format == 3 && bits == 32;
    if (!pcm && !ieee) {
        error = "uses format " + std::to_string(format) + " with " + std::to_string(bits) +
                " bits (PCM of 8, 16, 24 or 32 bits and 32-bit float are played)";
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(bits / 8);
    // Integer division ignores a partial last sample: 7 bytes of 16-bit data give 3 samples.
    const size_t count = dataSize / bytes;
    // Counts samples across all channels, up to 57,600,000, and runs before the buffer is
    // allocated.
    if (count > kMaxSamples) {
        error = "is longer than ten minutes";
        return nullptr;
    }
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytes;
        float v = 0.f;
        if (ieee) {
            uint32_t raw = U32(p);
            std::memcpy(&v, &raw, 4);
            // Comparisons with NaN are false, so the negated range test catches it and turns it
            // into 0, while 1.5 becomes 1.
            if (!(v >= -1.f && v <= 1.f)) v = v > 1.f ? 1.f : (v < -1.f ? -1.f : 0.f);  // NaN too
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // about 0.992.
            v = (static_cast<float>(p[0]) - 128.f) / 128.f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.f;
        } else if (bits == 24) {
            int32_t s = p[0] | (p[1] << 8) | (p[2] << 16);
            // Extends the sign of the 24-bit value by hand: 0xFFFFFF is 16777215, less 16777216
            // gives -1.
            if (s & 0x800000) s -= 0x1000000;
            v = static_cast<float>(s) / 8388608.f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.f;
        }
        samples[i] = v;
    }
    return Create(std::move(samples), channels, rate);
}

namespace {
std::unique_ptr<Asset> LoadAudioClipAsset(const AssetLoadContext& ctx) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.file, bytes)) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<AudioClip> clip = AudioClip::FromWav(bytes, error);
    if (!clip) {
        Log::Error(ctx.file, ": ", error, "; the sound is not played");
        return nullptr;
    }
    return clip;
}
}  // namespace

void RegisterAudioTypes() {
    // The flag lets this be called explicitly as well as from the static initialiser below, with
    // the loader registered once.
    static bool done = false;
    if (done) return;
    done = true;
    AssetRegistry::Get().Register(AudioClip::kAssetType, {".wav"}, LoadAudioClipAsset);
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterAudioTypes(), true);
}

}  // namespace engine
