// Time: the clocks of the current engine, advanced once per Tick (see Engine.h for the order).
//
// deltaTime() is the scaled frame delta, or the fixed step while a physics step runs.
// time() is scaled game time, unscaledTime() ignores timeScale, realtimeSinceStartup() follows
// the platform clock (the manual clock in tests and headless runs).
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    float timeScale = 1.f;
    int maxStepsPerFrame = 8;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float smoothDeltaTime();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static float timeScale();
    static int64_t frameCount();
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float step);
    static TimeState& State();
};

}  // namespace engine
