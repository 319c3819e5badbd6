// GameSettings: the player's switches from the title screen's settings panel (sound effects,
// music, vibration), saved in the store under the game's keys and read at the moment of use.
// Each is on until the player turns it off; a saved value other than 0 or 1 (an edited or
// damaged save) reads as on, with a warning naming the key.
//
//   if (GameSettings::SoundOn()) ...
//   GameSettings::SetMusicOn(false);     // saved with the frame
#pragma once

class GameSettings {
public:
    static constexpr const char* kSoundKey = "3SoundOn_Local";
    static constexpr const char* kMusicKey = "3MusicOn_Local";
    static constexpr const char* kVibrationKey = "3VibrationOn_Local";

    static bool SoundOn();
    static bool MusicOn();
    static bool VibrationOn();
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);
    static void SetVibrationOn(bool on);
};
