/*
 * Keeps the list of registered animators and advances them once per late update. Registration and
 * removal may happen while the list is being walked, so during a walk entries are only appended or
 * emptied, and the emptied ones are erased afterwards. That keeps the indices of the loop valid
 * throughout.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace engine {

AnimationSystem& AnimationSystem::Of(Engine& engine) {
    if (auto* s = engine.GetSystem<AnimationSystem>()) return *s;
    return engine.AddSystem<AnimationSystem>();
}

void AnimationSystem::LateUpdate() {
    const TimeState& t = Engine::Current().time();
    EvaluateAll(t.deltaTime, t.unscaledDeltaTime);
}

void AnimationSystem::Register(Animator* animator) {
    Ref<Animator> ref(animator);
    // A repeated registration is ignored; a second entry would advance the animator twice per
    // frame.
    if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end()) animators_.push_back(ref);
}

void AnimationSystem::Unregister(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), Ref<Animator>(animator));
    if (it == animators_.end()) return;
    if (evaluating_) {
        // Erasing here would shift the later entries under the running loop, which would then skip
        // one and run past the end.
        it->Reset();
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimationSystem::animatorCount() const {
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(),
                                             [](const Ref<Animator>& a) { return !a.IsEmpty(); }));
}

void AnimationSystem::EvaluateAll(float scaledDelta, float unscaledDelta) {
    evaluating_ = true;
    // Animators registered during the walk sit past `count` and wait for the next frame.
    const size_t count = animators_.size();
    // Walks by index because a registration during Evaluate may reallocate the vector and
    // invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            holes_ = true;
            continue;
        }
        // An inactive animator is skipped but keeps its place in the list.
        if (!a->isActiveAndEnabled()) continue;
        a->Evaluate(a->updateMode() == AnimatorUpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
    }
    evaluating_ = false;
    if (holes_) {
        std::erase_if(animators_, [](const Ref<Animator>& a) { return a.IsEmpty(); });
        holes_ = false;
    }
}

}  // namespace engine
