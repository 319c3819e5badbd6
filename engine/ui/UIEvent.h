// UIEvent: what a button click or an event trigger entry calls.
//
// Listeners come from two places: code adds callables (AddListener), and content names calls
// (persistent calls: a target object, a method name and a text argument), made through the
// target's named message handlers (Component::RegisterMessage), the same way native callbacks
// reach components:
//
//   {"onClick": {"calls": [{"target": "../../UIManager", "methodName": "OnClickedRestartButton"}]}}
//
// Invoke calls code listeners first, then the persistent calls in order. A call whose target is
// gone or has no handler of that name logs a warning naming both and the caller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string methodName;
    std::string argument;

    void Visit(Archive& a) {
        a.Field("target", target);
        a.Field("methodName", methodName);
        a.Field("argument", argument);
    }
};

class UIEvent {
public:
    using Listener = std::function<void()>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    std::vector<PersistentCall> calls;

    // `caller` names the button or trigger in warnings.
    void Invoke(const std::string& caller) const;

    void Visit(Archive& a) { a.Field("calls", calls); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
