/*
 * Stores code listeners under increasing ids and runs them ahead of the persistent calls, which
 * are delivered as named messages to the components of their target.
 */
#include "engine/ui/UIEvent.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

int UIEvent::AddListener(Listener listener) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UIEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void UIEvent::Invoke(const std::string& caller) const {
    // Copies: a listener may add or remove listeners, or destroy the caller and this event.
    auto listeners = listeners_;
    auto persistent = calls;
    for (auto& [id, fn] : listeners)
        if (fn) fn();
    for (const PersistentCall& call : persistent) {
        if (call.methodName.empty()) continue;
        GameObject* target = call.target.Get();
        if (!target) {
            Log::Warning(caller, ": the target of \"", call.methodName, "\" is missing");
            continue;
        }
        // A handler may destroy the target: this ref then tests false, which stops the loop and
        // makes the warning print "?" for the path.
        Ref<GameObject> alive(target);
        bool handled = false;
        std::vector<Ref<Component>> comps;
        // Refs are gathered first because a handler may change the target's component list while
        // it is being walked.
        for (auto& c : target->components()) comps.emplace_back(c.get());
        for (auto& r : comps) {
            // The |= still calls ReceiveMessage after an earlier component handled the message, so
            // several components can answer one call.
            if (Component* c = r.Get()) handled |= c->ReceiveMessage(call.methodName, call.argument);
            if (!alive) break;
        }
        if (!handled)
            Log::Warning(caller, ": no component on \"", alive ? alive->transform()->Path() : std::string("?"),
                         "\" handles \"", call.methodName, "\"");
    }
}

}  // namespace engine
