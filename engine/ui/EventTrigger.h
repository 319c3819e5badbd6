// EventTrigger: calls named in content (or added in code) for pointer events on its object:
// enter, exit, down, up, click, begin drag, drag, end drag. Like a button it needs a
// raycast-target graphic on its object or below it.
//
//   trigger->Add(EventTriggerType::PointerDown).AddListener([&] { ... });
#pragma once

#include <string_view>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

template <>
struct EnumNames<EventTriggerType> {
    static constexpr std::string_view names[] = {"PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                                                 "PointerClick", "BeginDrag",   "Drag",        "EndDrag"};
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
    ENGINE_COMPONENT(EventTrigger)
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent callback;
        void Visit(Archive& a) {
            a.Enum("eventID", eventID);
            a.Field("callback", callback);
        }
    };
    std::vector<Entry> triggers;

    // A new entry for the event (entries of the same type all run, in order).
    UIEvent& Add(EventTriggerType type);

    void OnPointerEnter(PointerEventData&) override { Run(EventTriggerType::PointerEnter); }
    void OnPointerExit(PointerEventData&) override { Run(EventTriggerType::PointerExit); }
    void OnPointerDown(PointerEventData&) override { Run(EventTriggerType::PointerDown); }
    void OnPointerUp(PointerEventData&) override { Run(EventTriggerType::PointerUp); }
    void OnPointerClick(PointerEventData&) override { Run(EventTriggerType::PointerClick); }
    void OnBeginDrag(PointerEventData&) override { Run(EventTriggerType::BeginDrag); }
    void OnDrag(PointerEventData&) override { Run(EventTriggerType::Drag); }
    void OnEndDrag(PointerEventData&) override { Run(EventTriggerType::EndDrag); }

    void Visit(Archive& a) override { a.Field("triggers", triggers); }

private:
    void Run(EventTriggerType type);
};

}  // namespace engine
