/*
 * Turns a request to buzz into a device vibration or, when the platform reports none, an OnPulse
 * event; the static entry finds the component that does it.
 */
#include "game/util/VibrationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/util/GameSettings.h"

void VibrationManager::Buzz(const Kind& kind) {
    if (!engine::Engine::HasCurrent()) return;
    // Quietly: scenes without one (tests) simply do not buzz.
    VibrationManager* v = _instance.Get();
    // The scene is searched only while no instance is held; a find is kept.
    if (!v) _instance = v = engine::Engine::Current().scene().FindObjectOfType<VibrationManager>();
    if (v) v->Give(kind);
}

void VibrationManager::Give(const Kind& kind) {
    if (!GameSettings::VibrationOn()) return;
    ++buzzCount;
    if (engine::Engine::Current().platform().Vibrate(kind.milliseconds)) return;
    OnPulse.Invoke(kind.pulseRadius, kind.pulseSeconds);
}
