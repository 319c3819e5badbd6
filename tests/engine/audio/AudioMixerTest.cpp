// Sound: WAV files in and out of shape, the one mixer (buses, counts, instance limits, ducking,
// the soft limit), and sound frozen while the app is paused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/content/Resources.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

// Checks the WAV decoder and the mixer against sounds built in memory. Put16 and Put32 write
// little-endian numbers for Wav, whose bytes go to AudioClip::FromWav; Clip skips the decoder and
// hands the mixer tests samples of one constant value. Each mixer test takes the mixer from its
// own World's engine. Time passes either by stepping the world with the silent output, or by
// calling Mix by hand once a PullDevice is set. The content root is static state, so the test that
// moves it has to put it back.
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// Lays out a RIFF header, a 16-byte fmt chunk and a data chunk, either of which can be left out.
// The byte rate and the block size are derived: 1 channel of 16 bits at 22050 Hz gives 44100 bytes
// a second and blocks of 2 bytes. Nothing is validated, so the bad cases can ask for 3 channels or
// a rate of 0.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data, bool withFmt = true,
                         bool withData = true) {
    // The four zeros are the RIFF size, which is never filled in; the good cases must decode all
    // the same.
    std::vector<uint8_t> b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    if (withFmt) {
        b.insert(b.end(), {'f', 'm', 't', ' '});
        Put32(b, 16);
        Put16(b, uint16_t(format));
        Put16(b, uint16_t(channels));
        Put32(b, uint32_t(rate));
        Put32(b, uint32_t(rate * channels * bits / 8));
        Put16(b, uint16_t(channels * bits / 8));
        Put16(b, uint16_t(bits));
    }
    if (withData) {
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        Put32(b, uint32_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

TEST(AudioClipTest, DecodesTheCommonWavShapesAndNamesWhatIsWrongWithTheRest) {
    struct Good {
        int format, channels, bits;
        std::vector<uint8_t> data;
        std::vector<float> samples;
        const char* what;
    };
    // The float sample is copied as raw bytes, so it has the host's byte order; the case needs a
    // little-endian host to match the rest of the file.
    float half = 0.5f;
    std::vector<uint8_t> floatBytes(4);
    std::memcpy(floatBytes.data(), &half, 4);
    // Each row encodes plus or minus a half. In 16 bits, 00 40 is 0x4000 = 16384, and 16384 /
    // 32768 = 0.5. Unsigned 8-bit is centred on 128, so 192 gives 64 / 128 = 0.5 and 64 gives
    // -0.5. In 24 bits, 0x400000 / 0x800000 = 0.5.
    const Good good[] = {
        {1, 1, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}, "16-bit"},
        {1, 1, 8, {192, 64}, {0.5f, -0.5f}, "8-bit, unsigned"},
        {1, 1, 24, {0x00, 0x00, 0x40}, {0.5f}, "24-bit"},
        {3, 1, 32, floatBytes, {0.5f}, "32-bit float"},
        {1, 2, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}, "stereo"},
    };
    for (const Good& g : good) {
        std::string error;
        auto clip = AudioClip::FromWav(Wav(g.format, g.channels, 22050, g.bits, g.data), error);
        ASSERT_TRUE(clip) << g.what << ": " << error;
        EXPECT_EQ(clip->channels(), g.channels) << g.what;
        EXPECT_EQ(clip->sampleRate(), 22050);
        // Samples are counted over all channels: the stereo row holds one frame but two samples.
        // The size must match before the loop indexes into both lists.
        ASSERT_EQ(clip->samples().size(), g.samples.size()) << g.what;
        for (size_t i = 0; i < g.samples.size(); ++i) EXPECT_NEAR(clip->samples()[i], g.samples[i], 1e-4f) << g.what;
    }
    struct Bad {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Bad bad[] = {
        {{'n', 'o', 'p', 'e'}, "not a RIFF WAVE file"},
        {Wav(1, 1, 22050, 16, {0, 0}, false, true), "no fmt chunk"},
        {Wav(1, 1, 22050, 16, {}, true, false), "no data chunk"},
        {Wav(1, 3, 22050, 16, {0, 0}), "has 3 channels"},
        {Wav(2, 1, 22050, 4, {0, 0}), "uses format 2"},
        {Wav(1, 1, 0, 16, {0, 0}), "sample rate of 0 Hz"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(AudioClip::FromWav(b.bytes, error));
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

TEST(AudioClipTest, AFileThatDoesNotLoadIsNamedAndLeavesNoClip) {
    engine::testing::World world;
    engine::testing::TempDirectory content("audio");
    std::filesystem::create_directories(content.path() / "Audio");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything tries to load it.
    std::ofstream(content.path() / "Audio" / "Broken.wav") << "this is no sound";
    Resources::SetContentRoot(content.path().string());
    AssetRef<AudioClip> broken("Audio/Broken");
    EXPECT_FALSE(broken);
    EXPECT_TRUE(world.logs().Contains("Broken.wav: not a RIFF WAVE file; the sound is not played", LogLevel::Error));
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    // An ASSERT before it could return early and leave later tests with the temporary folder as
    // their root.
    Resources::SetContentRoot(Resources::DefaultContentRoot());
}

// The length is cut to whole samples: 0.25 s at rate 1000 is 250 samples, in one channel. The clip
// gets no name, which is why its plays are counted under "(unnamed)".
AssetRef<AudioClip> Clip(float seconds, float value = 0.5f, int rate = 1000) {
    return AssetRef<AudioClip>::Adopt(AudioClip::Create(std::vector<float>(size_t(seconds * rate), value), 1, rate));
}

// A device that pulls samples only when the test says so.
class PullDevice : public AudioDevice {
public:
    // The mixer is not kept, because the test calls Mix itself.
    bool Open(AudioMixer&) override { return true; }
    void Close() override {}
    bool pullsSamples() const override { return true; }
    // Equal to Clip's default rate, so at pitch 1 one output frame takes one clip sample.
    int sampleRate() const override { return 1000; }
    void SetPaused(bool p) override { paused = p; }
    const char* name() const override { return "test"; }
    bool paused = false;
};

TEST(AudioMixerTest, PlaysAreCountedPerClipAndEndWithTheirClip) {
    engine::testing::World world;
    AudioMixer& mixer = AudioMixer::Get(world.engine());
    AssetRef<AudioClip> shortClip = Clip(0.25f);
    const int voice = mixer.Play(shortClip);
    EXPECT_GT(voice, 0);
    mixer.Play(shortClip);
    EXPECT_EQ(mixer.playCount("(unnamed)"), 2);
    EXPECT_EQ(mixer.totalPlayed(), 2);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // 0.4 s is well past the clip's 0.25 s, so both voices must have run out.
    world.RunFor(0.4f);
    EXPECT_FALSE(mixer.IsPlaying(voice)) << "the silent output keeps game time, so sounds end";
    EXPECT_EQ(mixer.activeVoices(), 0);

    EXPECT_EQ(mixer.Play(AssetRef<AudioClip>{}), 0) << "no clip, no sound";
    mixer.SetBusMuted(AudioBus::Effects, true);
    EXPECT_EQ(mixer.Play(shortClip), 0) << "the sound switch is off";
    EXPECT_EQ(mixer.totalPlayed(), 2) << "and nothing is counted";
}

TEST(AudioMixerTest, WithNoOutputASoundEndsInTheFrameItsLengthRunsOut) {
    // Headless, nothing is rendered: a voice moves on by each frame's span (735 output frames at
    // 44.1 kHz and 60 frames a second) and ends in the first frame that reaches past its clip,
    // its pitch counted. A clip of rate 1000 lasts seconds x 44100 output frames at pitch 1.
    struct Case {
        float seconds, pitch;
        int frames;  // the frames stepped before IsPlaying turns false
    };
    // Each length is an exact multiple of 735 frames, so these rows pin the boundary: a voice that
    // has just reached its end still counts as playing until the next frame.
    const Case cases[] = {
        {0.1f, 1.f, 7},    // 4410 output frames: past 6 x 735 = 4410 only in the 7th frame's check
        {0.3f, 1.f, 19},   // 13230: 18 frames hold 13230, the 19th sees it run out
        {0.3f, 2.f, 10},   // twice as fast: 6615
        {0.3f, 0.5f, 37},  // half as fast: 26460
        {1.f, 1.f, 61},
    };
    for (const Case& c : cases) {
        engine::testing::World world;
        AudioMixer& mixer = AudioMixer::Get(world.engine());
        const int voice = mixer.Play(Clip(c.seconds), {.pitch = c.pitch});
        int frames = 0;
        // The cap on frames turns a voice that never ends into a failed comparison instead of a
        // hang.
        while (mixer.IsPlaying(voice) && frames < 1000) {
            world.Step(1.f / 60.f);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.seconds << " s at pitch " << c.pitch;
    }
}

TEST(AudioMixerTest, ARepeatedSoundNeverStacksBeyondItsLimitAndTheMusicLoopsOn) {
    engine::testing::World world;
    AudioMixer& mixer = AudioMixer::Get(world.engine());
    AssetRef<AudioClip> clip = Clip(2.f);
    PlayParams params;
    params.maxInstances = 2;
    const int first = mixer.Play(clip, params);
    mixer.Play(clip, params);
    mixer.Play(clip, params);
    EXPECT_FALSE(mixer.IsPlaying(first)) << "the oldest made room";
    EXPECT_EQ(mixer.activeVoices(), 2);

    AssetRef<AudioClip> music = Clip(0.5f);
    PlayParams loop;
    loop.bus = AudioBus::Music;
    loop.loop = true;
    const int song = mixer.Play(music, loop);
    mixer.SetBusMuted(AudioBus::Music, true);
    // Three lengths of the 0.5 s song, so it must have wrapped around to be still playing.
    world.RunFor(1.5f);
    EXPECT_TRUE(mixer.IsPlaying(song)) << "a muted loop runs on silently, ready to be heard again";
    // The song is older than all of these effects, so dropping the oldest voice regardless of bus
    // could end it.
    for (int i = 0; i < AudioMixer::kMaxVoices + 5; ++i) mixer.Play(Clip(1.f), params);
    EXPECT_TRUE(mixer.IsPlaying(song)) << "a full mixer ends effects, never the music";
}

TEST(AudioMixerTest, TheOutputDucksTheMusicUnderEffectsNeverClipsAndIsSilentWhilePaused) {
    engine::testing::World world;
    AudioMixer& mixer = AudioMixer::Get(world.engine());
    auto device = std::make_unique<PullDevice>();
    // SetDevice takes ownership, so this plain pointer is kept to read the paused flag later.
    PullDevice* pull = device.get();
    mixer.SetDevice(std::move(device));
    // Room for 256 frames of two interleaved channels; index 510 is the first channel of the last
    // frame.
    std::vector<float> out(2 * 256);

    PlayParams loop;
    loop.bus = AudioBus::Music;
    loop.loop = true;
    mixer.Play(Clip(1.f, 0.4f), loop);
    mixer.Mix(out.data(), 256);
    const float alone = out[510];
    EXPECT_GT(alone, 0.2f);
    // The effect is almost silent, adding about 0.01, so a drop in the output comes from the music
    // stepping back. It lasts 10 s, longer than the 20 blocks below, which take 5120 frames or
    // 5.12 s.
    mixer.Play(Clip(10.f, 0.01f));
    for (int i = 0; i < 20; ++i) mixer.Mix(out.data(), 256);
    EXPECT_LT(out[510], alone * 0.8f) << "music steps back while an effect sounds";

    // Added up plainly, twelve samples of 1 at volume 2 would reach 24. The instance limit is
    // raised to 20 so that it does not thin them out.
    for (int i = 0; i < 12; ++i) mixer.Play(Clip(1.f, 1.f), {.volume = 2.f, .maxInstances = 20});
    mixer.Mix(out.data(), 256);
    for (float v : out) EXPECT_LT(std::fabs(v), 1.f) << "limited softly";

    world.platform().Push({InputEvent::Kind::Pause});
    world.Step();
    EXPECT_TRUE(mixer.paused()) << "the engine's pause reaches the mixer";
    EXPECT_TRUE(pull->paused) << "and its device";
    // The buffer still holds the loud block from before, so zeros here show that a paused Mix
    // writes silence and does not just return.
    mixer.Mix(out.data(), 256);
    for (float v : out) EXPECT_EQ(v, 0.f);
    world.platform().Push({InputEvent::Kind::Resume});
    world.Step();
    EXPECT_FALSE(mixer.paused());
}

}  // namespace
