// SoundManager: the game's sounds. One scene component holds a clip per SoundEvent
// (`soundPlans`, content) and the music loop, and offers a named hook per moment, callable from
// any room above this one (quietly nothing when the scene has no SoundManager):
//
//   SoundManager::OnPickUp();            // each pick-up within comboWindow rises a semitone
//   SoundManager::OnGate(isGood);
//   SoundManager::OnGradeChange(grade);  // higher grades sound higher
//   SoundManager::OnFightHit();          // rises with the run of hits, like pick-ups
//
// Everything plays through the engine's one AudioMixer (effects bus; the music on its own bus,
// quiet, ducked under effects). The settings switches (GameSettings) mute the buses; ApplySettings
// reads them again after the panel changed them. A clip that does not load is named once in an
// error and that moment is silent.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/util/SingleInstance.h"
#include "game/util/SoundEvent.h"

struct SoundPlan {
    SoundEvent soundEvent = SoundEvent::PickUp;
    engine::AssetRef<engine::AudioClip> clip;
    float volume = 0.8f;
    // Random spread of the pitch, as a fraction, so a repeated sound is never quite the same.
    float pitchJitter = 0.03f;
    // At most this many of the sound at once.
    int32_t maxInstances = 3;

    void Visit(engine::Archive& a);
};

class SoundManager : public engine::Component, public SingleInstance<SoundManager> {
    ENGINE_COMPONENT(SoundManager)
public:

    std::vector<SoundPlan> soundPlans;
    engine::AssetRef<engine::AudioClip> musicClip;
    float musicVolume = 0.3f;
    // Pick-ups or fight hits closer together than this build a combo.
    float comboWindow = 0.9f;
    // The combo's top step, in semitones above the sound's own pitch.
    int32_t maxComboSemitones = 9;

    // ---- hooks (the moments of the game) ----
    static void OnPickUp();
    static void OnGate(bool isGood);
    static void OnHit();
    static void OnGradeChange(int grade);
    static void OnFightHit();
    static void OnGateBreach();
    static void OnHouseExplosion();
    static void OnConfetti();
    static void OnButtonPress();
    static void OnReward();
    // The scene's SoundManager without the missing-manager log line (the hooks may be called
    // in scenes, tests among them, that have none).
    static SoundManager* Find();

    // Plays the event's clip `semitones` above its pitch; 0 when nothing sounded.
    int Play(SoundEvent e, float semitones = 0.f);
    // Mutes the effects and music buses from the saved switches; starts the music when it is on.
    void ApplySettings();
    int comboCount() const { return combo_; }

    void Awake() override;
    void Start() override;
    void Visit(engine::Archive& a) override;

private:
    const SoundPlan* PlanFor(SoundEvent e) const;
    float ComboStep();
    int musicVoice_ = 0;
    int combo_ = 0;
    float lastComboTime_ = -1e9f;
    bool reported_[kSoundEventCount] = {};
    uint32_t jitterSeed_ = 12345u;
};
