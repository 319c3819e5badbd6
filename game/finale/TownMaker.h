// TownMaker: the town behind the end block: the castle wall with its gate and the crowd that
// fights the animal. The stage's build makes one per stage and initializes it at once; the
// charge breaks the gate when the animal passes it.
//
//   town->notImportantEnvs = stage->notImportantEnvs;   // where the flying pieces go
//   town->InitializeTownMaker();                          // collects the gate's pieces
//   town->BreakCastleGate();                              // about two pieces in three fly; once
//
// The crowd is every active enemy human under the town, collected and initialized (depth
// first) by InitializeTownMaker; the fight walks them up and duels them in that order.
// castleGateParent's direct children are the gate's pieces; castleGatePlate is the solid board
// behind them. Both hide when the gate breaks; the flying pieces leave for notImportantEnvs
// (the town itself when that is not set) as rigid bodies with sphere colliders.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
class EnemyHumanInfo;
class SphereInfo;

class TownMaker : public engine::Component {
    ENGINE_COMPONENT(TownMaker)
public:
    static constexpr float kPieceFlyChance = 0.66f;
    static constexpr float kPieceMass = 3.f;
    static constexpr float kPieceScale = 0.4f;

    // ---- content ----
    engine::Ref<engine::Transform> castleGateParent;
    engine::Ref<engine::Transform> castleGatePlate;
    // ---- run time ----
    bool isCastleGateBroken = false;
    std::vector<engine::Ref<EnemyHumanInfo>> enemyHumanInfos;
    // The gate's pieces, in child order: InitializeTownMaker gives each a SphereInfo.
    std::vector<engine::Ref<SphereInfo>> castleGateSphereInfos;
    // The stage's holder of short-lived objects, given by the stage's build.
    engine::Ref<engine::Transform> notImportantEnvs;

    // Collects and initializes the crowd, then the gate's pieces; false when castleGateParent is
    // not set (the caller names the template in its error line).
    bool InitializeTownMaker();
    // The first call sends about two pieces in three flying and hides the gate and its plate;
    // later calls do nothing.
    void BreakCastleGate();
    // The impulse of one flying piece: up 10..19, forward 20..25, sideways -3..3, plus three
    // times the piece's offset from the gate's anchor. Draws N, F and S from the engine's random.
    static engine::vec3 PieceImpulse(engine::vec3 piecePosition, engine::vec3 gatePosition);

    void Visit(engine::Archive& a) override;
};
