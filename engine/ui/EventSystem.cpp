/*
 * Tracks one pointer and turns its moves, presses and releases into handler calls on scene
 * objects. Each step raycasts through the UISystem, climbs from the hit object to the nearest one
 * with a fitting handler, and runs the handlers there. PointerDown records the pressed and
 * draggable objects in data_, PointerMove may turn the press into a drag, and PointerUp finishes
 * both and clears them. Objects are kept between calls as Refs, because any handler may destroy
 * them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// The nearest object at or above `o` with an active, enabled component that handles T.
template <class T>
GameObject* HandlerOf(GameObject* o) {
    for (; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr) {
        for (auto& c : o->components())
            if (dynamic_cast<T*>(c.get()) && c->alive() && c->isActiveAndEnabled()) return o;
    }
    return nullptr;
}

// Calls fn on every active, enabled T on `o` (not its ancestors). Handlers may destroy things.
template <class T, class Fn>
bool Execute(GameObject* o, Fn&& fn) {
    if (!o) return false;
    // The components are collected before the first call, so a handler that adds or removes
    // components can't upset the loop over o->components().
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components())
        if (dynamic_cast<T*>(c.get())) comps.emplace_back(c.get());
    bool any = false;
    for (const Ref<Component>& r : comps) {
        Component* c = r.Get();
        // Checked just before each call, since an earlier handler may have destroyed or disabled
        // this component.
        if (!c || !c->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<T*>(c));
        any = true;
    }
    return any;
}

}  // namespace

GameObject* EventSystem::TopObjectAt(glm::vec2 position) const {
    Graphic* g = ui_.Raycast(position);
    return g ? g->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() const { return hasPosition_ && TopObjectAt(data_.position) != nullptr; }

void EventSystem::Process(const InputState& input, float unscaledTime) {
    time_ = unscaledTime;
    const glm::vec2 p = input.pointerPosition;
    // Movement comes first, so hover and drag are up to date when the press or release is handled.
    if (!hasPosition_ || p != data_.position) PointerMove(p);
    if (input.pointerDown && input.pointerUp) {
        // Both in one frame: a tap (down first) unless the pointer is still held, in which case
        // it was released and pressed again.
        if (input.pointerHeld) {
            // Without a press on record there is nothing to release, and only the new press is
            // sent.
            if (pressed_) PointerUp(p);
            PointerDown(p);
        } else {
            PointerDown(p);
            PointerUp(p);
        }
    } else if (input.pointerDown) {
        PointerDown(p);
    } else if (input.pointerUp) {
        if (pressed_) PointerUp(p);
    }
}

void EventSystem::UpdateHover(GameObject* top) {
    std::vector<Ref<GameObject>> chain;
    for (GameObject* o = top; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
        chain.emplace_back(o);
    auto contains = [](const std::vector<Ref<GameObject>>& list, GameObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const Ref<GameObject>& r) { return r.Get() == o; });
    };
    // hover_ and pointerEnter get their new values before any handler runs; the loops below work
    // on the local lists.
    std::vector<Ref<GameObject>> old = std::move(hover_);
    hover_ = chain;
    data_.pointerEnter = top;
    // Exits run from the deepest object up, enters from the outermost down. Objects in both chains
    // get neither: going from one button to its sibling leaves their shared parent alone.
    for (const Ref<GameObject>& r : old)
        if (GameObject* o = r.Get(); o && !contains(chain, o))
            Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (GameObject* o = it->Get(); o && !contains(old, o))
            Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
}

void EventSystem::PointerMove(glm::vec2 position) {
    // The first known position has nothing to be compared with, so its delta is zero.
    data_.delta = hasPosition_ ? position - data_.position : glm::vec2(0.f);
    data_.position = position;
    hasPosition_ = true;
    UpdateHover(TopObjectAt(position));
    if (!pressed_) return;
    GameObject* drag = data_.pointerDrag.Get();
    // The distance is measured from the press, not from the last move, so many small steps add up
    // to a drag.
    if (drag && !data_.dragging && glm::length(position - data_.pressPosition) >= dragThreshold) {
        data_.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // A drag of something other than the pressed object takes the press away from it.
        if (GameObject* press = data_.pointerPress.Get(); press && press != data_.pointerDrag.Get()) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            data_.pointerPress.Reset();
        }
        // Once a drag has begun the release no longer clicks, even when the pressed object is also
        // the dragged one.
        data_.eligibleForClick = false;
    }
    // The move that begins a drag gets here too, so OnBeginDrag is followed by OnDrag in the same
    // call.
    if (data_.dragging)
        if (GameObject* d = data_.pointerDrag.Get())
            Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::PointerDown(glm::vec2 position) {
    if (position != data_.position || !hasPosition_) PointerMove(position);
    pressed_ = true;
    data_.pressPosition = position;
    data_.delta = glm::vec2(0.f);
    data_.eligibleForClick = true;
    data_.dragging = false;
    data_.used = false;
    GameObject* top = TopObjectAt(position);
    data_.rawPointerPress = top;
    GameObject* press = HandlerOf<IPointerDownHandler>(top);
    if (press)
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    else
        press = HandlerOf<IPointerClickHandler>(top);
    data_.pointerPress = press;
    GameObject* drag = HandlerOf<IDragHandler>(top);
    // An object that handles only the beginning of a drag is used when nothing on the way up
    // handles OnDrag.
    if (!drag) drag = HandlerOf<IBeginDragHandler>(top);
    data_.pointerDrag = drag;
}

void EventSystem::PointerUp(glm::vec2 position) {
    if (position != data_.position || !hasPosition_) PointerMove(position);
    pressed_ = false;
    GameObject* press = data_.pointerPress.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    press = data_.pointerPress.Get();  // an up handler may have destroyed it
    // A fresh raycast finds what is under the pointer now. If the press went to a child with only
    // a down handler, the click handler on its parent is a different object and no click is sent.
    GameObject* clickHandler = HandlerOf<IPointerClickHandler>(TopObjectAt(position));
    if (press && press == clickHandler && data_.eligibleForClick) {
        // Clicks less than 0.3 apart in time_ add up: after a click at 1.0, one at 1.2 raises the
        // count, and one at 1.6 starts again at 1.
        data_.clickCount = time_ - data_.clickTime < 0.3f ? data_.clickCount + 1 : 1;
        data_.clickTime = time_;
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging)
        if (GameObject* d = data_.pointerDrag.Get())
            Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    // Cleared last, so the up, click and end-drag handlers can still read what was pressed and
    // dragged.
    data_.pointerPress.Reset();
    data_.rawPointerPress.Reset();
    data_.pointerDrag.Reset();
    data_.dragging = false;
    data_.eligibleForClick = false;
}

}  // namespace engine
