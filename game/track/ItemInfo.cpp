/*
 * Moves a track pickup from waiting to taken by switching its collider, its model and two particle
 * effects. InitializeItemInfo has to run before the first hit, because it makes the collider a
 * trigger. The isDestroyed flag separates the two states and nothing here clears it again.
 */
#include "game/track/ItemInfo.h"

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

engine::Collider* ItemInfo::ThisCol() const { return GetComponent<engine::Collider>(); }

void ItemInfo::InitializeItemInfo() {
    if (engine::GameObject* skin = skinMesh.Get()) StaticMethod::CustomSetActive(skin, true);
    if (LayerManager* layers = LayerManager::Instance())
        gameObject()->SetLayer(StaticMethod::ToLayer(layers->collidedWithPlayerOnly));
    if (engine::Collider* collider = ThisCol()) collider->SetIsTrigger(true);
    if (engine::ParticleSystem* usual = particle_usual.Get()) usual->Play();
    // Keeps the taken effect quiet until WhenCollidedWithPlayer plays it.
    if (engine::ParticleSystem* taken = particle_destroy.Get()) taken->Stop();
}

void ItemInfo::Start() {
    if (engine::ParticleSystem* usual = particle_usual.Get()) usual->gameObject()->SetActive(false);
}

void ItemInfo::WhenCollidedWithPlayer() {
    if (isDestroyed) return;
    // Set before the other steps so that a repeated contact returns above and the taken effect
    // plays once.
    isDestroyed = true;
    if (engine::Collider* collider = ThisCol()) collider->SetEnabled(false);
    // When the flag is false the model stays visible, though the collider is already off.
    if (skinInvisibleAfterColliding)
        if (engine::GameObject* skin = skinMesh.Get()) StaticMethod::CustomSetActive(skin, false);
    if (engine::ParticleSystem* usual = particle_usual.Get()) usual->Stop();
    if (engine::ParticleSystem* taken = particle_destroy.Get()) taken->Play();
}

void ItemInfo::Visit(engine::Archive& a) {
    a.Field("isDestroyed", isDestroyed);
    a.Enum("thisItemTypeName", thisItemTypeName);
    a.Field("skinMesh", skinMesh);
    a.Field("skinInvisibleAfterColliding", skinInvisibleAfterColliding);
    a.Field("particle_usual", particle_usual);
    a.Field("particle_destroy", particle_destroy);
}
