/*
 * Holds the out-of-line half of Component and of ComponentKinds. The kind functions hand out the
 * dense ids and keep the tests that fill the answer table in the header. The component functions
 * pass enabling on to the scene and routines to the engine's scheduler, both reached through the
 * owning object, and keep the named message handlers.
 */
#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

namespace {

struct KindTables {
    std::unordered_map<std::type_index, uint32_t> kinds;
    std::vector<bool (*)(const Component&)> testers;  // per query: the dynamic_cast, asked once per kind
};

// Built on the first call, so an id asked for during static initialization finds the tables ready.
KindTables& Tables() {
    static KindTables tables;
    return tables;
}

}  // namespace

// Ids start at 1 because a kind_ of 0 means none given yet: the first type gets 1, the next 2, and
// a known type gets its old id back.
uint32_t ComponentKinds::RegisterType(const std::type_info& type) {
    auto& kinds = Tables().kinds;
    return kinds.try_emplace(std::type_index(type), static_cast<uint32_t>(kinds.size() + 1)).first->second;
}

uint32_t ComponentKinds::count() { return static_cast<uint32_t>(Tables().kinds.size()); }

// rows_ and testers grow together, so one query id indexes both.
uint32_t ComponentKinds::NewQuery(Tester test) {
    KindTables& t = Tables();
    rows_.emplace_back();
    t.testers.push_back(test);
    return static_cast<uint32_t>(rows_.size() - 1);
}

uint32_t ComponentKinds::queryCount() { return static_cast<uint32_t>(rows_.size()); }

bool ComponentKinds::Test(const Component& c, uint32_t query) { return Tables().testers[query](c); }


Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Needs an attached component, unlike transform(), which answers null without an object.
Scene& Component::scene() const { return gameObject_->scene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is kept even when no hook can run now; the scene hears only of a change on a live
    // component in an active object.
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

// One handler per name: registering a name again replaces the earlier handler.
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
            // The call may reallocate messages_, so neither h nor the loop may be used after it;
            // hence the immediate return.
            call(text);
            return true;
        }
    }
    return false;
}

}  // namespace engine
