#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
Scene& Component::scene() const { return gameObject_->scene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || destroyed_ || !gameObject_->activeInHierarchy()) return;
    if (enabled)
        scene().ActivateComponent(this);
    else
        scene().DeactivateComponent(this, false);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed_) {
        Log::Warning("routine not started: its component was destroyed");
        return {};
    }
    return scene().engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle.scheduler()) handle.scheduler()->Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    if (gameObject_) scene().engine().routines().StopAllOwnedBy(this);
}

void Component::RegisterMessage(std::string method, MessageHandler handler) {
    for (auto& [name, h] : messages_) {
        if (name == method) {
            h = std::move(handler);
            return;
        }
    }
    messages_.emplace_back(std::move(method), std::move(handler));
}

bool Component::ReceiveMessage(const std::string& method, const std::string& text) {
    for (auto& [name, h] : messages_) {
        if (name == method) {
            // Copy: the handler may register or replace handlers while it runs.
            MessageHandler call = h;
            call(text);
            return true;
        }
    }
    return false;
}

}  // namespace engine
