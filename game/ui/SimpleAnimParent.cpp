/*
 * The three recursive methods share one tree walk, Walk, and differ only in the SimpleAnim call
 * they hand to it. The exclusion list is read during each walk, so it applies equally to playing,
 * posing and baking. The AllChildren forms start the same walks at this component's own transform.
 */
#include "game/ui/SimpleAnimParent.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/ui/SimpleAnim.h"

namespace {
// The callback goes down the recursion as an lvalue, so one callable serves the whole tree.
// Exclusion is per component: an excluded SimpleAnim is skipped, but others on its object and
// everything below it are still visited.
template <class Fn>
void Walk(engine::Transform* t, const std::vector<engine::Ref<SimpleAnim>>& excluded, Fn&& fn) {
    // A null start transform makes the whole walk a no-op.
    if (!t) return;
    std::vector<SimpleAnim*> anims;
    t->gameObject()->GetComponents<SimpleAnim>(anims);
    for (SimpleAnim* anim : anims)
        if (std::none_of(excluded.begin(), excluded.end(), [anim](const auto& r) { return r.Get() == anim; }))
            fn(*anim);
    // Copied: a SetAnim may start routines that change the tree.
    std::vector<engine::Transform*> children = t->children();
    // Children come after their parent's calls, and the list is taken after those calls too, so it
    // reflects what they changed.
    for (engine::Transform* child : children) Walk(child, excluded, fn);
}
}  // namespace

void SimpleAnimParent::Awake() {
    // The image is optional; a panel without one needs no change.
    if (auto* image = GetComponent<engine::Image>()) image->raycastTarget = false;
}

void SimpleAnimParent::SetAnimRecursively(engine::Transform* parent, bool b) {
    Walk(parent, excludeSimpleAnims, [b](SimpleAnim& anim) { anim.SetAnim(b, false); });
}

void SimpleAnimParent::SetStartStatusRecursively(engine::Transform* parent) {
    Walk(parent, excludeSimpleAnims, [](SimpleAnim& anim) { anim.SetStartStatus(); });
}

void SimpleAnimParent::BakeRecursively(engine::Transform* parent) {
    Walk(parent, excludeSimpleAnims, [](SimpleAnim& anim) { anim.SetEndStatusAndBake(); });
}

void SimpleAnimParent::SetAnimAllChildren(bool b) { SetAnimRecursively(transform(), b); }
void SimpleAnimParent::SetStartStatusAllChildren() { SetStartStatusRecursively(transform()); }
void SimpleAnimParent::BakeAllChildren() { BakeRecursively(transform()); }

void SimpleAnimParent::Visit(engine::Archive& a) { a.Field("excludeSimpleAnims", excludeSimpleAnims); }

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(SimpleAnimParent, "BakeAllChildren",
                                      "Bakes both poses of every SimpleAnim of the panel",
                                      [](SimpleAnimParent& panel, engine::CommandContext&) {
                                          panel.BakeAllChildren();
                                          return true;
                                      });
