// The title screen's settings: each switch flips its saved setting, shows it, and is applied to
// the sound at once; the gear opens and closes the panel.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/testing/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/SettingsPanel.h"
#include "game/util/GameSettings.h"
#include "game/util/SoundManager.h"

namespace {

// The panel is wired by hand: each label and image is assigned before the first frame, because the
// texts checked after that frame appear without any click.
TEST(SettingsPanelTest, SwitchesAreSavedShownAndApplied) {
    engine::testing::World world;
    world.scene().CreateGameObject("SoundManager")->AddComponent<SoundManager>();
    auto* settings = world.scene().CreateGameObject("Settings")->AddComponent<SettingsPanel>();
    engine::GameObject* popup = world.scene().CreateGameObject("Popup");
    settings->panel = popup;
    auto* sound = world.scene().CreateGameObject("Sound")->AddComponent<engine::Text>();
    auto* music = world.scene().CreateGameObject("Music")->AddComponent<engine::Text>();
    auto* vibration = world.scene().CreateGameObject("Vibration")->AddComponent<engine::Text>();
    auto* soundImage = world.scene().CreateGameObject("SoundImage")->AddComponent<engine::Image>();
    settings->soundLabel = sound;
    settings->musicLabel = music;
    settings->vibrationLabel = vibration;
    settings->soundImage = soundImage;
    world.Step();
    EXPECT_EQ(sound->text(), "SOUND  ON");
    EXPECT_EQ(vibration->text(), "VIBRATION  ON");
    // The colour is read while sound is still on, so the later check needs only a difference in
    // green and no fixed colour.
    const engine::Color onColor = soundImage->color();

    settings->OnClickedSettingsBtn();
    EXPECT_TRUE(settings->isOpen);
    EXPECT_TRUE(popup->activeSelf());

    // Every switch starts on, so one click on each must turn it off.
    settings->OnClickedSoundBtn();
    settings->OnClickedMusicBtn();
    settings->OnClickedVibrationBtn();
    EXPECT_FALSE(GameSettings::SoundOn());
    EXPECT_FALSE(GameSettings::MusicOn());
    EXPECT_FALSE(GameSettings::VibrationOn());
    EXPECT_EQ(sound->text(), "SOUND  OFF");
    EXPECT_EQ(music->text(), "MUSIC  OFF");
    EXPECT_EQ(vibration->text(), "VIBRATION  OFF");
    EXPECT_NE(soundImage->color().g, onColor.g) << "an off switch looks off";
    // No frame runs between the clicks and these checks, so the mute has to happen inside the
    // click handlers.
    engine::AudioMixer& mixer = engine::AudioMixer::Get(world.engine());
    EXPECT_TRUE(mixer.busMuted(engine::AudioBus::Effects)) << "applied at once";
    EXPECT_TRUE(mixer.busMuted(engine::AudioBus::Music));

    // A second click shows that the handler toggles. Music is left off here, which the last check
    // relies on.
    settings->OnClickedSoundBtn();
    EXPECT_TRUE(GameSettings::SoundOn());
    EXPECT_FALSE(mixer.busMuted(engine::AudioBus::Effects));
    settings->OnClickedCloseBtn();
    EXPECT_FALSE(settings->isOpen);
    EXPECT_FALSE(popup->activeSelf()) << "a panel without animation is switched off";
    // The two frames give the changed settings time to be committed to the store. The default of
    // -1 tells a missing key from a stored 0.
    world.RunFrames(2);
    EXPECT_EQ(world.store().GetInt(GameSettings::kMusicKey, -1), 0) << "in the store";
}

}  // namespace
