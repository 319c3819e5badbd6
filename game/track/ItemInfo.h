// ItemInfo: a score adder, score subtractor or diamond on the track. Stage assembly initializes
// it once; the player's trigger handling takes it (WhenCollidedWithPlayer) and applies its effect.
// particle_usual is its idle effect (started at initialization, its object switched off at the
// item's first frame), particle_destroy the effect of being taken.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/track/ItemTypeName.h"

namespace engine {
class Collider;
class GameObject;
class ParticleSystem;
}  // namespace engine

class ItemInfo : public engine::Component {
    ENGINE_COMPONENT(ItemInfo)
public:
    bool isDestroyed = false;
    ItemTypeName thisItemTypeName = ItemTypeName::ScoreAdder;
    engine::Ref<engine::GameObject> skinMesh;
    bool skinInvisibleAfterColliding = true;
    engine::Ref<engine::ParticleSystem> particle_usual;
    engine::Ref<engine::ParticleSystem> particle_destroy;

    // The item's own collider.
    engine::Collider* ThisCol() const;

    // Shows the model, puts the item on the player-only layer and makes its collider a trigger.
    void InitializeItemInfo();
    // Once: marks it taken, switches its collider off and hides the model when asked to.
    void WhenCollidedWithPlayer();

    void Start() override;

    void Visit(engine::Archive& a) override;
};
