// VibrationManager: the short buzz a phone gives on a hit or a grade change. Where the device
// has a motor (Platform::Vibrate) it buzzes; where it has none (a desktop) the same moment is
// shown as a short pulse of the screen: OnPulse is raised, and the scene flow shakes the camera
// by that much. Nothing happens while the player has vibration switched off (GameSettings).
//
//   VibrationManager::Buzz(VibrationManager::kHit);
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/util/SingleInstance.h"

class VibrationManager : public engine::Component, public SingleInstance<VibrationManager> {
    ENGINE_COMPONENT(VibrationManager)
public:

    struct Kind {
        int milliseconds;
        float pulseRadius;  // world units the camera is shaken by on a desktop
        float pulseSeconds;
    };
    static constexpr Kind kHit{40, 0.18f, 0.12f};
    static constexpr Kind kGradeChange{70, 0.1f, 0.25f};
    static constexpr Kind kFightHit{20, 0.08f, 0.08f};

    // (radius, seconds) of the desktop's pulse.
    engine::Event<float, float> OnPulse;
    int buzzCount = 0;  // buzzes or pulses given, for tests and tools

    static void Buzz(const Kind& kind);
    void Give(const Kind& kind);

    void Visit(engine::Archive&) override {}
};
