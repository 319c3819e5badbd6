/*
 * Prepares the town's crowd and castle gate, then breaks the gate apart once. InitializeTownMaker
 * fills the two lists, and BreakCastleGate walks the gate pieces collected there; with an empty
 * piece list it throws nothing but still plays the sound and hides gate and plate. Each piece is
 * looked up again at the break, so one destroyed in between is skipped.
 */
#include "game/finale/TownMaker.h"

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/body/SphereInfo.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/util/LayerManager.h"
#include "game/util/SoundManager.h"
#include "game/util/StaticMethod.h"

bool TownMaker::InitializeTownMaker() {
    std::vector<EnemyHumanInfo*> crowd;
    gameObject()->GetComponentsInChildren<EnemyHumanInfo>(crowd, false);
    enemyHumanInfos.clear();
    for (EnemyHumanInfo* enemy : crowd) enemyHumanInfos.emplace_back(enemy);
    // Runs after the whole list is stored, so enemyHumanInfos is complete before the first enemy
    // is initialized.
    for (EnemyHumanInfo* enemy : crowd) enemy->InitializeEnemyHumanInfo();

    castleGateSphereInfos.clear();
    engine::Transform* gate = castleGateParent.Get();
    // The crowd is ready even when this fails; only the piece list stays empty.
    if (!gate) return false;
    for (engine::Transform* piece : gate->children())
        castleGateSphereInfos.emplace_back(piece->gameObject()->AddComponent<SphereInfo>());
    return true;
}

engine::vec3 TownMaker::PieceImpulse(engine::vec3 piecePosition, engine::vec3 gatePosition) {
    const float n = static_cast<float>(engine::Random::Range(10, 20));
    const float f = engine::Random::Range(20.f, 25.f);
    const float s = engine::Random::Range(-3.f, 3.f);
    // With n = 10, f = 20, s = 0 and a piece 1 along x and 2 along y from the gate's anchor, the
    // impulse is (3, 16, 20); at mass 3 that adds a velocity of (1, 5.3, 6.7).
    return engine::vec3{0.f, 1.f, 0.f} * n + 3.f * (piecePosition - gatePosition) + engine::vec3{0.f, 0.f, 1.f} * f +
           engine::vec3{1.f, 0.f, 0.f} * s;
}

void TownMaker::BreakCastleGate() {
    if (isCastleGateBroken) return;
    isCastleGateBroken = true;
    SoundManager::OnGateBreach();

    engine::Transform* gate = castleGateParent.Get();
    engine::Transform* debris = notImportantEnvs.Get() ? notImportantEnvs.Get() : transform();
    LayerManager* layers = LayerManager::Instance();
    const int layer = StaticMethod::ToLayer(layers ? layers->castAwaySphereLayerMask : LayerMask{});
    for (const engine::Ref<SphereInfo>& pieceRef : castleGateSphereInfos) {
        SphereInfo* sphere = pieceRef.Get();
        if (!sphere || !gate) continue;
        engine::Transform* piece = sphere->transform();
        // A piece that loses the draw stays a child of the gate and vanishes with it.
        if (engine::Random::value() >= kPieceFlyChance) continue;
        auto* body = piece->gameObject()->AddComponent<engine::Rigidbody>();
        body->SetMass(kPieceMass);
        piece->SetLocalScale(engine::vec3{kPieceScale});
        piece->gameObject()->SetLayer(layer);
        piece->gameObject()->AddComponent<engine::SphereCollider>();
        // Leaving the gate's hierarchy must come before the gate is deactivated below, or the
        // flying piece would be hidden with it.
        piece->SetParent(debris, true);
        body->AddForce(PieceImpulse(piece->position(), gate->position()), engine::ForceMode::Impulse);
    }
    if (gate) gate->gameObject()->SetActive(false);
    if (engine::Transform* plate = castleGatePlate.Get()) plate->gameObject()->SetActive(false);
}

void TownMaker::Visit(engine::Archive& a) {
    a.Field("castleGateParent", castleGateParent);
    a.Field("castleGatePlate", castleGatePlate);
    a.Field("isCastleGateBroken", isCastleGateBroken);
    a.Field("enemyHumanInfos", enemyHumanInfos);
    a.Field("castleGateSphereInfos", castleGateSphereInfos);
    a.Field("notImportantEnvs", notImportantEnvs);
}
