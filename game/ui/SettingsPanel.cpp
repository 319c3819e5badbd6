/*
 * Connects the panel's buttons to the stored switches and keeps labels and colours in step with
 * them. Awake registers the handlers under the names the buttons send, and Start shows the current
 * state. A handler changes GameSettings first and calls Refresh last, because Refresh reads the
 * switches back from there; isOpen holds only whether the panel is up.
 */
#include "game/ui/SettingsPanel.h"

#include <string>

#include "engine/content/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/util/GameSettings.h"
#include "game/util/SoundManager.h"
#include "game/util/StaticMethod.h"

namespace {
const engine::Color kOnColor{0.3f, 0.78f, 0.45f, 1.f};
const engine::Color kOffColor{0.55f, 0.58f, 0.65f, 1.f};

void Show(const engine::Ref<engine::Text>& label, const engine::Ref<engine::Image>& image, const char* name, bool on) {
    // Label and image are looked up separately, so a switch that has only one of them still shows
    // its state there.
    if (engine::Text* t = label.Get()) t->SetText(std::string(name) + (on ? "  ON" : "  OFF"));
    // Only the colour: the alpha belongs to the switch's show/hide animation.
    if (engine::Image* i = image.Get()) {
        const engine::Color c = on ? kOnColor : kOffColor;
        // An image faded to 0.4 takes the new colour at 0.4, so a refresh in the middle of a fade
        // does not make it jump.
        i->SetColor(StaticMethod::ModifiedAlpha(c, i->color().a));
    }
}
}  // namespace

void SettingsPanel::Awake() {
    // The strings have to match the names set on the content's buttons; the message's own text is
    // ignored.
    RegisterMessage("OnClickedSettingsBtn", [this](const std::string&) { OnClickedSettingsBtn(); });
    RegisterMessage("OnClickedCloseBtn", [this](const std::string&) { OnClickedCloseBtn(); });
    RegisterMessage("OnClickedSoundBtn", [this](const std::string&) { OnClickedSoundBtn(); });
    RegisterMessage("OnClickedMusicBtn", [this](const std::string&) { OnClickedMusicBtn(); });
    RegisterMessage("OnClickedVibrationBtn", [this](const std::string&) { OnClickedVibrationBtn(); });
}

// When the panel is not open only the labels are refreshed; the panel object is left as it is,
// without a hide request.
void SettingsPanel::Start() {
    // Authored open (a designer looking at it), it opens with the screen.
    if (isOpen)
        Open(true);
    else
        Refresh();
}

void SettingsPanel::Refresh() {
    Show(soundLabel, soundImage, "SOUND", GameSettings::SoundOn());
    Show(musicLabel, musicImage, "MUSIC", GameSettings::MusicOn());
    Show(vibrationLabel, vibrationImage, "VIBRATION", GameSettings::VibrationOn());
}

void SettingsPanel::Open(bool open) {
    isOpen = open;
    // Refreshed before the panel is activated, so it comes up with the current labels.
    Refresh();
    if (engine::GameObject* p = panel.Get()) StaticMethod::CustomSetActive(p, open);
}

void SettingsPanel::OnClickedSettingsBtn() {
    SoundManager::OnButtonPress();
    // The same button opens and closes, while the close button below only closes.
    Open(!isOpen);
}

void SettingsPanel::OnClickedCloseBtn() {
    SoundManager::OnButtonPress();
    Open(false);
}

void SettingsPanel::OnClickedSoundBtn() {
    GameSettings::SetSoundOn(!GameSettings::SoundOn());
    // Without a SoundManager the switch is still flipped and stored; only applying it is skipped.
    if (SoundManager* s = SoundManager::Find()) s->ApplySettings();
    SoundManager::OnButtonPress();  // heard only when it was just turned on
    Refresh();
}

void SettingsPanel::OnClickedMusicBtn() {
    SoundManager::OnButtonPress();
    GameSettings::SetMusicOn(!GameSettings::MusicOn());
    if (SoundManager* s = SoundManager::Find()) s->ApplySettings();
    Refresh();
}

void SettingsPanel::OnClickedVibrationBtn() {
    SoundManager::OnButtonPress();
    // Nothing is applied to the SoundManager here, since this switch is not about sound.
    GameSettings::SetVibrationOn(!GameSettings::VibrationOn());
    Refresh();
}

void SettingsPanel::Visit(engine::Archive& a) {
    a.Field("panel", panel);
    a.Field("soundLabel", soundLabel);
    a.Field("musicLabel", musicLabel);
    a.Field("vibrationLabel", vibrationLabel);
    a.Field("soundImage", soundImage);
    a.Field("musicImage", musicImage);
    a.Field("vibrationImage", vibrationImage);
    // Stored with the content, which is how Start can find the panel authored open.
    a.Field("isOpen", isOpen);
}
