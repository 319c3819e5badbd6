#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

TimeState& Time::State() { return Engine::Current().time(); }
float Time::deltaTime() {
    const TimeState& t = State();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
float Time::smoothDeltaTime() { return State().smoothDeltaTime; }
float Time::time() { return static_cast<float>(State().time); }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtimeSinceStartup); }
float Time::fixedTime() { return static_cast<float>(State().fixedTime); }
float Time::timeScale() { return State().timeScale; }
int64_t Time::frameCount() { return State().frameCount; }
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0.f ? 0.f : scale; }
void Time::SetFixedDeltaTime(float step) {
    if (step > 0.f) State().fixedDeltaTime = step;
}

}  // namespace engine
