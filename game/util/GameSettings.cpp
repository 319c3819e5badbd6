/*
 * Reads and writes three on/off switches as integers in the engine's key-value store. All getters
 * share Read and all setters share Write, so defaults and checks live in one place.
 */
#include "game/util/GameSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {
bool Read(const char* key) {
    // Without a running engine a switch reads as on, and Write drops the value.
    if (!engine::Engine::HasCurrent()) return true;
    engine::KeyValueStore& store = engine::Engine::Current().store();
    if (!store.HasKey(key)) return true;
    const int v = store.GetInt(key, 1);
    // A bad value is left in the store, so the warning repeats at each read.
    if (v != 0 && v != 1) {
        engine::Log::Warning("GameSettings: ", key, " holds ", v, " (0 or 1 expected); read as on");
        return true;
    }
    return v == 1;
}
void Write(const char* key, bool on) {
    if (engine::Engine::HasCurrent()) engine::Engine::Current().store().SetInt(key, on ? 1 : 0);
}
}  // namespace

bool GameSettings::SoundOn() { return Read(kSoundKey); }
bool GameSettings::MusicOn() { return Read(kMusicKey); }
bool GameSettings::VibrationOn() { return Read(kVibrationKey); }
void GameSettings::SetSoundOn(bool on) { Write(kSoundKey, on); }
void GameSettings::SetMusicOn(bool on) { Write(kMusicKey, on); }
void GameSettings::SetVibrationOn(bool on) { Write(kVibrationKey, on); }
