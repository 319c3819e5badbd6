// SettingsPanel: the title screen's settings. A gear button opens a small panel with three
// switches (sound effects, music, vibration) and a close button; each press flips the saved
// switch (GameSettings), applies it at once (SoundManager::ApplySettings) and relabels its
// button. The panel's content buttons call the handlers by name:
//
//   OnClickedSettingsBtn  OnClickedSoundBtn  OnClickedMusicBtn  OnClickedVibrationBtn  OnClickedCloseBtn
//
// `panel` is shown and hidden through CustomSetActive (its SimpleAnimParent plays it); its
// backdrop is a button too, so while the panel is up nothing under it takes a touch, and a tap
// beside the switches closes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class SettingsPanel : public engine::Component {
    ENGINE_COMPONENT(SettingsPanel)
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> soundLabel;
    engine::Ref<engine::Text> musicLabel;
    engine::Ref<engine::Text> vibrationLabel;
    engine::Ref<engine::Image> soundImage;
    engine::Ref<engine::Image> musicImage;
    engine::Ref<engine::Image> vibrationImage;
    bool isOpen = false;

    void OnClickedSettingsBtn();
    void OnClickedCloseBtn();
    void OnClickedSoundBtn();
    void OnClickedMusicBtn();
    void OnClickedVibrationBtn();
    // Labels and colours from the saved switches.
    void Refresh();

    void Awake() override;
    void Start() override;
    void Visit(engine::Archive& a) override;

private:
    void Open(bool open);
};
