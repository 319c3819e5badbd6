// SimpleAnimParent: drives every SimpleAnim of a panel at once. SetAnimRecursively walks the
// given transform and all its descendants depth first (each object before its children,
// children in order) and calls SetAnim(b, false) on each SimpleAnim not in excludeSimpleAnims.
// The panel's own image never takes pointer hits (it is a full-screen holder that stays
// active while hidden and would otherwise block everything under it).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/util/ShowHideAnimation.h"

namespace engine {
class Transform;
}
class SimpleAnim;

class SimpleAnimParent : public engine::Component, public ShowHideAnimation {
    ENGINE_COMPONENT(SimpleAnimParent)
public:
    // CustomSetActive: the whole panel (this object and everything below it), before any single
    // element's SimpleAnim.
    int ShowHideRank() const override { return 0; }
    void PlayShowHide(bool b) override { SetAnimRecursively(transform(), b); }

    std::vector<engine::Ref<SimpleAnim>> excludeSimpleAnims;

    void SetAnimRecursively(engine::Transform* parent, bool b);
    void SetStartStatusRecursively(engine::Transform* parent);
    void BakeRecursively(engine::Transform* parent);
    // The same walks from this panel's own object (designer commands).
    void SetAnimAllChildren(bool b);
    void SetStartStatusAllChildren();
    void BakeAllChildren();

    void Awake() override;
    void Visit(engine::Archive& a) override;
};
