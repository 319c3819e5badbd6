/*
 * Turns game moments into mixer calls. A static hook finds the scene's manager, picks an event and
 * perhaps a pitch step, and hands both to Play, which looks up the content's plan, checks the
 * sound switch and starts the clip. Pick-ups and fight hits share one combo counter. Awake reports
 * clips that failed to load, then Start applies the saved switches and may start the music;
 * ApplySettings must be called again after a switch changes.
 */
#include "game/util/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/content/Archive.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/util/GameSettings.h"

void SoundPlan::Visit(engine::Archive& a) {
    a.Enum("soundEvent", soundEvent);
    a.Field("clip", clip);
    a.Field("volume", volume);
    a.Field("pitchJitter", pitchJitter);
    a.Field("maxInstances", maxInstances);
}

SoundManager* SoundManager::Find() {
    if (SoundManager* cached = _instance.Get()) return cached;
    if (!engine::Engine::HasCurrent()) return nullptr;
    SoundManager* found = engine::Engine::Current().scene().FindObjectOfType<SoundManager>();
    // A failed search stores null, so the next call searches the scene again.
    _instance = found;
    return found;
}

void SoundManager::OnPickUp() {
    // ComboStep runs before Play, so the combo advances even when sound is off or the clip is
    // missing.
    if (SoundManager* s = Find()) s->Play(SoundEvent::PickUp, s->ComboStep());
}
void SoundManager::OnGate(bool isGood) {
    if (SoundManager* s = Find()) s->Play(isGood ? SoundEvent::GateGood : SoundEvent::GateBad);
}
void SoundManager::OnHit() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::Hit);
}
void SoundManager::OnGradeChange(int grade) {
    // Two semitones a grade: LV1 at its own pitch, LV5 a major sixth above... almost an octave.
    if (SoundManager* s = Find()) s->Play(SoundEvent::GradeChange, 2.f * static_cast<float>(std::clamp(grade, 0, 4)));
}
void SoundManager::OnFightHit() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::FightHit, s->ComboStep());
}
void SoundManager::OnGateBreach() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::GateBreach);
}
void SoundManager::OnHouseExplosion() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::HouseExplosion);
}
void SoundManager::OnConfetti() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::Confetti);
}
void SoundManager::OnButtonPress() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::ButtonPress);
}
void SoundManager::OnReward() {
    if (SoundManager* s = Find()) s->Play(SoundEvent::Reward);
}

float SoundManager::ComboStep() {
    const float now = engine::Time::time();
    // With a window of 0.9, events at 0.0, 0.5 and 1.2 seconds give steps 0, 1 and 2; one at 2.5
    // starts again at 0. The window runs from the latest event, not from the first.
    combo_ = now - lastComboTime_ <= comboWindow ? combo_ + 1 : 0;
    lastComboTime_ = now;
    // Only the returned step is capped; combo_ keeps counting, and a negative limit counts as 0.
    return static_cast<float>(std::min(combo_, std::max(0, maxComboSemitones)));
}

const SoundPlan* SoundManager::PlanFor(SoundEvent e) const {
    // The first matching plan wins, so a duplicate entry for an event has no effect.
    for (const SoundPlan& plan : soundPlans)
        if (plan.soundEvent == e) return &plan;
    return nullptr;
}

int SoundManager::Play(SoundEvent e, float semitones) {
    const SoundPlan* plan = PlanFor(e);
    const int index = static_cast<int>(e);
    // Tested before the sound switch, so missing content is reported even with sound off.
    // reported_ limits this to one error per event.
    if (!plan || !plan->clip) {
        if (!reported_[index]) {
            reported_[index] = true;
            engine::Log::Error("SoundManager ", transform()->Path(), ": no sound for ",
                               engine::EnumNames<SoundEvent>::names[index],
                               plan ? " (its clip \"" + plan->clip.path() + "\" did not load)" : std::string(" in soundPlans"),
                               "; that moment is silent");
        }
        return 0;
    }
    if (!GameSettings::SoundOn()) return 0;
    // Its own generator: a draw from the game's would change every random choice after it.
    jitterSeed_ = jitterSeed_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so unit stays below 1.
    const float unit = static_cast<float>(jitterSeed_ >> 8) / static_cast<float>(1u << 24);  // 0..1
    const float jitter = plan->pitchJitter * (2.f * unit - 1.f);
    engine::PlayParams params;
    params.volume = plan->volume;
    // Twelve semitones double the pitch: a step of 9 gives about 1.68, and a jitter of 0.03 then
    // raises it to about 1.73.
    params.pitch = std::pow(2.f, semitones / 12.f) * (1.f + jitter);
    params.maxInstances = plan->maxInstances;
    return engine::AudioMixer::Get(engine::Engine::Current()).Play(plan->clip, params);
}

void SoundManager::ApplySettings() {
    engine::AudioMixer& mixer = engine::AudioMixer::Get(engine::Engine::Current());
    mixer.SetBusMuted(engine::AudioBus::Effects, !GameSettings::SoundOn());
    mixer.SetBusMuted(engine::AudioBus::Music, !GameSettings::MusicOn());
    // Switching music off only mutes its bus. The IsPlaying test keeps a repeated call from
    // starting a second loop over a voice that still runs.
    if (GameSettings::MusicOn() && musicClip && !mixer.IsPlaying(musicVoice_)) {
        engine::PlayParams params;
        params.volume = musicVolume;
        params.bus = engine::AudioBus::Music;
        params.loop = true;
        params.maxInstances = 1;
        musicVoice_ = mixer.Play(musicClip, params);
    }
}

void SoundManager::Awake() {
    // An entry with an empty path is passed over here; Play reports it if its event occurs.
    for (size_t i = 0; i < soundPlans.size(); ++i)
        if (!soundPlans[i].clip && !soundPlans[i].clip.path().empty())
            engine::Log::Error("SoundManager ", transform()->Path(), ": soundPlans[", i, "] (",
                               engine::EnumNames<SoundEvent>::names[static_cast<int>(soundPlans[i].soundEvent)], ") clip \"",
                               soundPlans[i].clip.path(), "\" did not load; that moment is silent");
    if (!musicClip && !musicClip.path().empty())
        engine::Log::Error("SoundManager ", transform()->Path(), ": musicClip \"", musicClip.path(), "\" did not load; no music");
}

void SoundManager::Start() { ApplySettings(); }

void SoundManager::Visit(engine::Archive& a) {
    a.Field("soundPlans", soundPlans);
    a.Field("musicClip", musicClip);
    a.Field("musicVolume", musicVolume);
    a.Field("comboWindow", comboWindow);
    a.Field("maxComboSemitones", maxComboSemitones);
}
