/*
 * Turns requested sounds into voices and sums them into one stereo block. Play claims a slot in
 * voices_ and, at the same index in holds_, a reference that keeps the clip loaded. A device
 * thread then pulls blocks through Mix and Render, or, when the device pulls nothing, Update moves
 * the voices on through Advance. Ending a voice only sets its done flag; ReleaseFinished lets the
 * clip go later on the main thread. The voices and settings are shared under mutex_, which is not
 * recursive, so the helpers that need it rely on their caller holding it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Linear below the knee, then bending smoothly toward 1: loud sums are pressed, never clipped.
float SoftLimit(float x) {
    // With this knee the curve leaves the straight part at slope 1, so there is no kink. An input
    // of 1 gives over = 1 and 0.75 + 0.25 * 1/2 = 0.875; an input of 2 gives about 0.958.
    constexpr float knee = 0.75f;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    const float over = (a - knee) / (1.f - knee);
    const float limited = knee + (1.f - knee) * over / (1.f + over);
    return x < 0 ? -limited : limited;
}

}  // namespace

AudioMixer& AudioMixer::Get(Engine& engine) {
    if (AudioMixer* mixer = engine.GetSystem<AudioMixer>()) return *mixer;
    return engine.AddSystem<AudioMixer>();
}

AudioMixer* AudioMixer::Find(Engine& engine) { return engine.GetSystem<AudioMixer>(); }

AudioMixer::AudioMixer() : device_(std::make_unique<NullAudioDevice>()) {
    voices_.reserve(kMaxVoices);
    holds_.reserve(kMaxVoices);
}

// Members are destroyed in reverse order of declaration, so voices_ and holds_ would go before
// device_; the explicit Close has to come first. After it the counts can be read without the lock.
AudioMixer::~AudioMixer() {
    // The device's thread must stop calling Mix before the voices go.
    if (device_) device_->Close();
    // What a run played, one line (headless runs are silent, so this is how to hear them).
    if (total_ > 0) {
        std::string line;
        for (const auto& [name, count] : counts_) line += " " + name + " " + std::to_string(count);
        Log::Info("AudioMixer: ", total_, " sounds played:", line);
    }
}

// The old device is closed before the new one opens, so two outputs never pull from the mixer
// together. A null argument also ends in the silent device, without a warning, so device_ is set
// on return.
void AudioMixer::SetDevice(std::unique_ptr<AudioDevice> device) {
    if (device_) device_->Close();
    device_ = std::move(device);
    if (!device_ || !device_->Open(*this)) {
        if (device_) Log::Warning("AudioMixer: the ", device_->name(), " audio output could not be opened; the game is silent");
        device_ = std::make_unique<NullAudioDevice>();
    }
    std::lock_guard lock(mutex_);
    // Play divides by this rate, so a device reporting zero or less gets 44100. A voice's step is
    // fixed when it starts, which is why the device is set before the first sound.
    outputRate_ = device_->sampleRate() > 0 ? device_->sampleRate() : 44100;
    if (paused_) device_->SetPaused(true);
}

void AudioMixer::UnlockOutput() {
    if (device_) device_->Unlock();
}

int AudioMixer::Play(const AssetRef<AudioClip>& clip, const PlayParams& params) {
    const AudioClip* c = clip.Get();
    if (!c || c->frames() == 0) return 0;
    // Must run before the lock below, since it takes the same mutex itself.
    ReleaseFinished();
    std::lock_guard lock(mutex_);
    if (params.bus == AudioBus::Effects && busMuted_[static_cast<int>(params.bus)]) return 0;
    // Too many of this clip, or of everything: the oldest makes room.
    auto oldest = [this](auto pred) {
        // Stays -1 when no live voice matches; callers test for that before indexing.
        int found = -1;
        for (size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].done && pred(voices_[i]) &&
                (found < 0 || voices_[i].started < voices_[static_cast<size_t>(found)].started))
                found = static_cast<int>(i);
        return found;
    };
    int sameClip = 0;
    for (const Voice& v : voices_) sameClip += !v.done && v.clip == c;
    // A limit of zero or less means no limit per clip. The voice ended here leaves a done slot, so
    // the search below finds room even when the list is full.
    if (params.maxInstances > 0 && sameClip >= params.maxInstances) {
        int i = oldest([c](const Voice& v) { return v.clip == c; });
        if (i >= 0) voices_[static_cast<size_t>(i)].done = true;
    }
    size_t slot = voices_.size();
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].done) {
            slot = i;
            break;
        }
    if (slot == voices_.size() && voices_.size() >= static_cast<size_t>(kMaxVoices)) {
        // Full: the oldest effect goes (never the music loop, which would fall silent for good).
        int i = oldest([](const Voice& v) { return !v.loop; });
        if (i < 0) return 0;
        slot = static_cast<size_t>(i);
    }
    Voice v;
    v.id = nextId_++;
    if (nextId_ <= 0) nextId_ = 1;
    v.clip = c;
    const float pitch = std::isfinite(params.pitch) ? std::clamp(params.pitch, 0.25f, 4.f) : 1.f;
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output at pitch 1 steps 0.5, and
    // at pitch 2 steps 1.
    v.step = static_cast<double>(c->sampleRate()) / outputRate_ * pitch;
    const float volume = std::isfinite(params.volume) ? std::clamp(params.volume, 0.f, 2.f) : 1.f;
    const float pan = std::isfinite(params.pan) ? std::clamp(params.pan, -1.f, 1.f) : 0.f;
    // Equal-power pan.
    const float angle = (pan + 1.f) * 0.25f * 3.14159265f;
    // The factor of root two makes the centre neutral: pan 0 gives an angle of 45 degrees and a
    // gain of 1 on both sides. Pan -1 gives about 1.41 left and 0 right.
    v.gainLeft = volume * std::cos(angle) * 1.41421356f;
    v.gainRight = volume * std::sin(angle) * 1.41421356f;
    v.bus = params.bus;
    v.loop = params.loop;
    v.started = ++serial_;
    if (slot == voices_.size()) {
        voices_.push_back(v);
        holds_.push_back(clip);
    } else {
        // Voice and hold are replaced together under the lock, so Render cannot meet a voice whose
        // clip has already been let go.
        voices_[slot] = v;
        holds_[slot] = clip;
    }
    const std::string& name = c->path().empty() ? std::string("(unnamed)") : c->path();
    ++counts_[name];
    ++total_;
    return v.id;
}

// A voice that has ended keeps its id until its slot is reused, so stopping it again is harmless,
// and an unknown id matches nothing.
void AudioMixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice) v.done = true;
}

void AudioMixer::StopBus(AudioBus bus) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.bus == bus) v.done = true;
}

bool AudioMixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    return voice > 0 && std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice && !v.done; });
}

int AudioMixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void AudioMixer::SetBusVolume(AudioBus bus, float volume) {
    std::lock_guard lock(mutex_);
    busVolume_[static_cast<int>(bus)] = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 1.f;
}

float AudioMixer::busVolume(AudioBus bus) const {
    std::lock_guard lock(mutex_);
    return busVolume_[static_cast<int>(bus)];
}

void AudioMixer::SetBusMuted(AudioBus bus, bool muted) {
    std::lock_guard lock(mutex_);
    busMuted_[static_cast<int>(bus)] = muted;
    // Effects already sounding stop with the switch; the music loop runs on, silent.
    if (muted && bus == AudioBus::Effects)
        for (Voice& v : voices_)
            if (v.bus == bus) v.done = true;
}

bool AudioMixer::busMuted(AudioBus bus) const {
    std::lock_guard lock(mutex_);
    return busMuted_[static_cast<int>(bus)];
}

void AudioMixer::SetDuckLevel(float level) {
    std::lock_guard lock(mutex_);
    duckLevel_ = std::isfinite(level) ? std::clamp(level, 0.f, 1.f) : 1.f;
}

void AudioMixer::SetPaused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        if (paused_ == paused) return;
        paused_ = paused;
    }
    // Called after the lock is released: a device that waits here for a running Mix would
    // otherwise block that Mix forever.
    if (device_) device_->SetPaused(paused);
}

bool AudioMixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

int AudioMixer::playCount(std::string_view clipName) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(clipName);
    return it == counts_.end() ? 0 : it->second;
}

int AudioMixer::totalPlayed() const {
    std::lock_guard lock(mutex_);
    return total_;
}

std::map<std::string, int> AudioMixer::playCounts() const {
    std::lock_guard lock(mutex_);
    return {counts_.begin(), counts_.end()};
}

void AudioMixer::Mix(float* out, int frames) {
    // Render adds into the buffer, so it must start at zero; this is also the silence written
    // while paused.
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    Render(out, frames);
    for (int i = 0; i < frames * 2; ++i) out[i] = SoftLimit(out[i]);
}

// Each block closes frames / 2048 of the gap: at 512 frames a duck from 1 toward 0.55 first
// reaches 0.8875. The cap at 1 stops a long block from overshooting.
void AudioMixer::MoveDuck(int frames) {
    bool effectsSounding = false;
    for (const Voice& v : voices_) effectsSounding |= !v.done && v.bus == AudioBus::Effects;
    const float duckTarget = effectsSounding ? duckLevel_ : 1.f;
    // The duck moves a little each block (about 60 ms to settle at 512-frame blocks).
    duck_ += (duckTarget - duck_) * std::min(1.f, static_cast<float>(frames) / 2048.f);
}

void AudioMixer::Advance(int frames) {
    MoveDuck(frames);
    for (Voice& v : voices_) {
        if (v.done) continue;
        const double n = v.clip->frames();
        // Render checks the position before each frame it plays: the block's last check sees
        // the position after frames - 1 steps.
        if (v.position + (frames - 1) * v.step >= n && !v.loop) {
            // For example, a 100-frame clip at step 1 survives a block of 100 frames, ending at
            // position 100, but is done within a block of 101.
            v.done = true;
            continue;
        }
        v.position += frames * v.step;
        if (v.loop && v.position >= n) v.position = std::fmod(v.position, n);
    }
}

void AudioMixer::Render(float* out, int frames) {
    MoveDuck(frames);
    for (Voice& v : voices_) {
        if (v.done) continue;
        const int bus = static_cast<int>(v.bus);
        // A muted voice gets zero gain but still steps below, so music continues from the right
        // place when unmuted.
        float gain = busMuted_[bus] ? 0.f : busVolume_[bus];
        if (v.bus == AudioBus::Music) gain *= duck_;
        const AudioClip& c = *v.clip;
        const int n = c.frames();
        for (int f = 0; f < frames; ++f) {
            if (v.position >= n) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                // The remainder is needed rather than one subtraction, as a step can be longer
                // than a very short clip. Play refuses empty clips, so n is above zero.
                v.position = std::fmod(v.position, static_cast<double>(n));
            }
            if (gain > 0.f) {
                const int i0 = static_cast<int>(v.position);
                // The last frame blends into the first when looping and otherwise with itself, so
                // no read passes the end. At position 2.25 the result is three quarters of frame 2
                // and one quarter of frame 3.
                const int i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
                const float t = static_cast<float>(v.position - i0);
                const float l = c.Sample(i0, 0) + (c.Sample(i1, 0) - c.Sample(i0, 0)) * t;
                const float r = c.Sample(i0, 1) + (c.Sample(i1, 1) - c.Sample(i0, 1)) * t;
                out[f * 2] += l * v.gainLeft * gain;
                out[f * 2 + 1] += r * v.gainRight * gain;
            }
            v.position += v.step;
        }
    }
}

void AudioMixer::ReleaseFinished() {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].done && voices_[i].clip) {
            // The entry stays in place to keep both lists aligned; the null clip marks it as
            // already released.
            voices_[i].clip = nullptr;
            holds_[i] = {};
        }
}

void AudioMixer::Update() {
    if (!device_->pullsSamples()) {
        // Silent output: the voices keep the game's time, so sounds still end.
        std::lock_guard lock(mutex_);
        if (!paused_) {
            // Unscaled time keeps sounds at normal speed when the game's time is scaled. A frame
            // of 1/60 s at 44100 Hz moves the voices on by 735 frames.
            const int frames = static_cast<int>(std::lround(Engine::Current().time().unscaledDeltaTime * outputRate_));
            if (frames > 0) Advance(frames);
        }
    }
    ReleaseFinished();
}

}  // namespace engine
