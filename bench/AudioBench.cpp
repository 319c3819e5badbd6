// The mixer's output block: what the audio thread spends per 512 frames with a full mixer
// (24 voices, pitched, one looping music voice), and with the usual handful of sounds.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/testing/World.h"

namespace {

class BenchDevice : public engine::AudioDevice {
public:
    bool Open(engine::AudioMixer&) override { return true; }
    void Close() override {}
    bool pullsSamples() const override { return true; }
    int sampleRate() const override { return 44100; }
    void SetPaused(bool) override {}
    const char* name() const override { return "bench"; }
};

void BM_MixBlock(benchmark::State& state) {
    engine::testing::World world;
    engine::AudioMixer& mixer = engine::AudioMixer::Get(world.engine());
    mixer.SetDevice(std::make_unique<BenchDevice>());
    // Ten seconds of sound at 22.05 kHz, as the game's clips are stored.
    auto clip = engine::AssetRef<engine::AudioClip>::Adopt(engine::AudioClip::Create(std::vector<float>(220500, 0.1f), 1, 22050));
    engine::PlayParams music;
    music.bus = engine::AudioBus::Music;
    music.loop = true;
    mixer.Play(clip, music);
    for (int i = 1; i < state.range(0); ++i) mixer.Play(clip, {.volume = 0.5f, .pitch = 1.f + 0.03f * i, .maxInstances = 32});
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixBlock)->Arg(4)->Arg(24);

}  // namespace
