#include "engine/ui/EventTrigger.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(EventTrigger);

UIEvent& EventTrigger::Add(EventTriggerType type) {
    Entry& e = triggers.emplace_back();
    e.eventID = type;
    return e.callback;
}

void EventTrigger::Run(EventTriggerType type) {
    const std::string caller = "EventTrigger \"" + transform()->Path() + "\"";
    // By index and with a liveness check: a callback may add entries or destroy this object.
    Ref<EventTrigger> self(this);
    for (size_t i = 0; self && i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        UIEvent callback = triggers[i].callback;
        callback.Invoke(caller);
    }
}

}  // namespace engine
