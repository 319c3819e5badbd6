/*
 * Runs the loading screen as one routine begun in Start. Each frame it polls the background load,
 * passes the fill, the progress and the timer through StepFill, and shows the result on the bar.
 * StepFill keeps no state: the timer it resets lives in LoadRoutine and the fill in fill_. Only
 * its allowActivation answer releases the held-back scene.
 */
#include "game/flow/LoadingScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/content/Archive.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using engine::Routine;

namespace {
// a + (b - a) t with t clamped to 0..1; t = 1 lands exactly on b (the sum may not).
float Lerp(float a, float b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t >= 1.f ? b : a + (b - a) * t;
}
}  // namespace

LoadingScene::FillStep LoadingScene::StepFill(float fill, float progress, float& timer, float deltaTime) {
    if (progress >= 0.9f) {
        // This branch never resets the timer, so it keeps growing until Lerp clamps it to 1 and
        // returns exactly 1; the equality test below depends on that. From fill 0.6 with timer 0.5
        // the step gives 0.8 and activation still waits.
        fill = Lerp(fill, 1.f, timer);
        return {fill, fill == 1.f};
    }
    if (progress > fill)
        fill = Lerp(fill, progress, timer);
    else
        fill += 0.5f * deltaTime;
    // With fill and progress both 0.5 and a frame of 0.02 s, the creep gives 0.51 and the timer
    // restarts, so the next ease begins gently.
    if (fill >= progress) timer = 0.f;
    return {fill, false};
}

std::string LoadingScene::TimerString(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(seconds));
    return text;
}

void LoadingScene::Start() {
    engine::Engine::Current().SetTargetFrameRate(kTargetFrameRate);
    StartRoutine(LoadRoutine());
}

Routine LoadingScene::LoadRoutine() {
    co_await engine::WaitForFrame{};
    operation_ = engine::SceneManager::LoadSceneAsync(sceneName, false);
    float timer = 0.f;
    float elapsed = 0.f;
    fill_ = 0.f;
    if (engine::Image* bar = progressBar.Get()) bar->SetFillAmount(0.f);
    bool reported = false;
    for (;;) {
        co_await engine::WaitForFrame{};
        if (operation_.failed()) {
            // A failed load is met again in every later frame; the flag keeps it to one log entry.
            if (!reported)
                engine::Log::Error("LoadingScene ", transform()->Path(), ": the scene \"", sceneName,
                                   "\" could not be loaded (", operation_.error(), "); the loading screen stays up");
            reported = true;
            continue;
        }
        if (operation_.isDone()) co_return;
        const float dt = engine::Time::deltaTime();
        timer += dt;
        elapsed += dt;
        if (engine::Text* text = timerText.Get()) text->SetText(TimerString(elapsed));
        const FillStep step = StepFill(fill_, operation_.progress(), timer, dt);
        fill_ = step.fill;
        if (engine::Image* bar = progressBar.Get()) bar->SetFillAmount(fill_);
        if (step.allowActivation) operation_.SetAllowSceneActivation(true);
    }
}

void LoadingScene::Visit(engine::Archive& a) {
    a.Field("progressBar", progressBar);
    a.Field("timerText", timerText);
    a.Field("sceneName", sceneName);
}
