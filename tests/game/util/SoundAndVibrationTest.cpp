// The game's sounds and buzzes: each moment plays its clip through the mixer (counted), pick-ups
// in a run rise, the settings switches are saved and silence what they say, a clip that does
// not load is named, and a buzz without a motor becomes a screen pulse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/content/Resources.h"
#include "engine/testing/World.h"
#include "game/util/GameSettings.h"
#include "game/util/SoundManager.h"
#include "game/util/VibrationManager.h"

using engine::AudioMixer;

namespace {

struct SoundTest : ::testing::Test {
    engine::testing::World world;
    SoundManager* sound = nullptr;

    SoundManager* MakeSound(engine::testing::World& w) {
        engine::GameObject* o = w.scene().CreateGameObject("SoundManager");
        // The object stays inactive until its plans and music clip are set, because the manager
        // looks up its clips when it is switched on.
        o->SetActive(false);
        auto* s = o->AddComponent<SoundManager>();
        // Relies on the events being numbered from 0 without gaps. Each clip is named after its
        // event, so Hit plays Audio/Hit, and a new event needs a sound file of the same name.
        for (int e = 0; e < kSoundEventCount; ++e) {
            SoundPlan plan;
            plan.soundEvent = static_cast<SoundEvent>(e);
            plan.clip = engine::AssetRef<engine::AudioClip>(std::string("Audio/") +
                                                            std::string(engine::EnumNames<SoundEvent>::names[e]));
            s->soundPlans.push_back(plan);
        }
        s->musicClip = engine::AssetRef<engine::AudioClip>("Audio/Music");
        o->SetActive(true);
        return s;
    }
    void SetUp() override {
        // Resources have to be attached before the manager is made, or its clips would have
        // nowhere to load from.
        engine::Resources::Attach(world.engine());
        sound = MakeSound(world);
        world.Step();
    }
    AudioMixer& mixer() { return AudioMixer::Get(world.engine()); }
};

TEST_F(SoundTest, EveryMomentPlaysItsOwnClipAndIsCounted) {
    struct Case {
        // A plain function pointer is enough, because lambdas without captures convert to one.
        // That lets hooks with arguments share the table with those that take none.
        void (*hook)();
        const char* clip;
    };
    const Case cases[] = {
        {&SoundManager::OnPickUp, "Audio/PickUp"},
        {[] { SoundManager::OnGate(true); }, "Audio/GateGood"},
        {[] { SoundManager::OnGate(false); }, "Audio/GateBad"},
        {&SoundManager::OnHit, "Audio/Hit"},
        {[] { SoundManager::OnGradeChange(3); }, "Audio/GradeChange"},
        {&SoundManager::OnFightHit, "Audio/FightHit"},
        {&SoundManager::OnGateBreach, "Audio/GateBreach"},
        {&SoundManager::OnHouseExplosion, "Audio/HouseExplosion"},
        {&SoundManager::OnConfetti, "Audio/Confetti"},
        {&SoundManager::OnButtonPress, "Audio/ButtonPress"},
        {&SoundManager::OnReward, "Audio/Reward"},
    };
    for (const Case& c : cases) {
        // The count is compared with its value just before the call, so a case does not depend on
        // what earlier ones played.
        const int before = mixer().playCount(c.clip);
        c.hook();
        EXPECT_EQ(mixer().playCount(c.clip), before + 1) << c.clip;
    }
    EXPECT_EQ(mixer().playCount("Audio/Music"), 1) << "the music started with the manager";
    EXPECT_FALSE(world.logs().Contains("did not load", engine::LogLevel::Error)) << "every checked-in sound loads";
}

// The first pick-up counts as 0 and each quick one after it adds 1, so four of them 0.2 s apart
// give 3. Twenty more in the same frame make 3 + 20 = 23, and a pause of 1.5 s is long enough to
// end the run.
TEST_F(SoundTest, PickUpsInQuickSuccessionBuildACombo) {
    for (int i = 0; i < 4; ++i) {
        SoundManager::OnPickUp();
        world.RunFor(0.2f);
    }
    EXPECT_EQ(sound->comboCount(), 3);
    for (int i = 0; i < 20; ++i) SoundManager::OnPickUp();
    EXPECT_EQ(sound->comboCount(), 23) << "counted on";
    world.RunFor(1.5f);
    SoundManager::OnPickUp();
    EXPECT_EQ(sound->comboCount(), 0) << "a pause starts over";
}

TEST_F(SoundTest, TheSwitchesAreSavedAndSilenceWhatTheySay) {
    GameSettings::SetSoundOn(false);
    GameSettings::SetMusicOn(false);
    // The setters change the saved setting; this call carries it over to the mixer.
    sound->ApplySettings();
    // The total over all clips is used, so a refused effect cannot slip through under another
    // name.
    const int played = mixer().totalPlayed();
    SoundManager::OnPickUp();
    SoundManager::OnHit();
    EXPECT_EQ(mixer().totalPlayed(), played) << "no effects";
    EXPECT_TRUE(mixer().busMuted(engine::AudioBus::Music));
    world.RunFrames(2);  // committed to the store

    // A second world on the same data directory stands for the next start of the game. It can only
    // know the switches from what the first one committed, which is why the two frames above come
    // first.
    engine::testing::World again({.dataDirectory = world.dataDirectory()});
    EXPECT_FALSE(GameSettings::SoundOn()) << "saved";
    EXPECT_FALSE(GameSettings::MusicOn());
    EXPECT_TRUE(GameSettings::VibrationOn()) << "untouched switches are on";
    engine::Resources::Attach(again.engine());
    MakeSound(again);
    again.Step();
    AudioMixer& mixer2 = AudioMixer::Get(again.engine());
    EXPECT_TRUE(mixer2.busMuted(engine::AudioBus::Effects)) << "applied at start";
    EXPECT_TRUE(mixer2.busMuted(engine::AudioBus::Music));
    EXPECT_EQ(mixer2.playCount("Audio/Music"), 0) << "no music when it is off";

    GameSettings::SetMusicOn(true);
    // Find returns the manager of the new world here, while the fixture's sound still points to
    // the first world's.
    SoundManager::Find()->ApplySettings();
    EXPECT_EQ(mixer2.playCount("Audio/Music"), 1) << "turned on: it starts";
}

TEST_F(SoundTest, ADamagedSwitchReadsOnAndAMissingClipIsNamedOnce) {
    // The value goes straight into the store, since the setter takes only a bool and could not
    // write a 7. Anything odd like this reads as on and is reported.
    world.store().SetInt(GameSettings::kSoundKey, 7);
    EXPECT_TRUE(GameSettings::SoundOn());
    EXPECT_TRUE(world.logs().Contains("3SoundOn_Local holds 7", engine::LogLevel::Warning));

    // This second manager gets a single plan, which gives two different failures: Hit has a plan
    // whose clip does not load, and Reward has no plan at all. Each has its own message.
    engine::GameObject* o = world.scene().CreateGameObject("Other");
    o->SetActive(false);
    auto* broken = o->AddComponent<SoundManager>();
    SoundPlan plan;
    plan.soundEvent = SoundEvent::Hit;
    plan.clip = engine::AssetRef<engine::AudioClip>("Audio/NoSuchSound");
    broken->soundPlans.push_back(plan);
    o->SetActive(true);
    // The loading error is there before the first Play, so it comes from switching the object on.
    EXPECT_TRUE(world.logs().Contains("clip \"Audio/NoSuchSound\" did not load", engine::LogLevel::Error));
    // Play returns 0 when nothing sounds. Hit is asked for twice so that the count below can show
    // that the error is not repeated.
    EXPECT_EQ(broken->Play(SoundEvent::Hit), 0);
    EXPECT_EQ(broken->Play(SoundEvent::Hit), 0);
    EXPECT_EQ(broken->Play(SoundEvent::Reward), 0);
    EXPECT_EQ(world.logs().Count("no sound for Hit", engine::LogLevel::Error), 1u) << "named once, then silent";
    EXPECT_TRUE(world.logs().Contains("no sound for Reward in soundPlans", engine::LogLevel::Error));
}

class PulseListener : public engine::Component {
    ENGINE_COMPONENT(PulseListener)
public:
    // Has to be set before the first pulse, because Pulse writes through it without a check. The
    // vector belongs to the test and must outlive the last buzz.
    std::vector<float>* out = nullptr;
    // Only the radius is kept, as that is enough to tell the buzzes apart.
    void Pulse(float radius, float) { out->push_back(radius); }
};

TEST(VibrationTest, ABuzzWithoutAMotorIsAScreenPulseUnlessSwitchedOff) {
    engine::testing::World world;
    auto* vibration = world.scene().CreateGameObject("VibrationManager")->AddComponent<VibrationManager>();
    std::vector<float> pulses;
    auto* listener = world.scene().CreateGameObject("Listener")->AddComponent<PulseListener>();
    listener->out = &pulses;
    engine::Subscription s = vibration->OnPulse.Subscribe(listener, &PulseListener::Pulse);

    VibrationManager::Buzz(VibrationManager::kHit);
    VibrationManager::Buzz(VibrationManager::kGradeChange);
    // The radius reaches the listener unchanged, so an exact comparison works, and the order shows
    // which buzz came first.
    EXPECT_EQ(pulses, (std::vector<float>{VibrationManager::kHit.pulseRadius, VibrationManager::kGradeChange.pulseRadius}));
    GameSettings::SetVibrationOn(false);
    VibrationManager::Buzz(VibrationManager::kHit);
    EXPECT_EQ(pulses.size(), 2u);
    // The third buzz came after the switch was turned off. It neither pulses nor counts, so the
    // number stays at 2.
    EXPECT_EQ(vibration->buzzCount, 2);
}

}  // namespace
