// SphereInfo: one sphere of a body (under a bone) or one thrown copy of such a sphere.
//
//   copy->CastAwayFromCenter(centre, baker->sphereMatToUse, true);   // thrown, hidden 5 s later
//   copy->StartSphereMove(target, 0.1f, 0.2f, curve);                // flown onto a body sphere
//
// A body's own spheres are only ever hidden and shown; copies are thrown once (isCastAway) and
// end hidden under the stage's debris holder, where the pool hands them out again
// (SpherePool). A thrown copy has a SphereCollider and a Rigidbody, enabled while it flies
// freely and disabled when it is flown back, so reuse adds no components.
#pragma once

#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "game/body/SphereCurve.h"

namespace engine {
class MeshRenderer;
}
class SpherePool;

class SphereInfo : public engine::Component {
    ENGINE_COMPONENT(SphereInfo)
public:
    static constexpr float kAutoHideSeconds = 5.f;

    bool isCastAway = false;
    engine::RoutineHandle nowFakeSphereMoveRoutine;

    // Impulse (5 dx, 5 dy + 8, 5 dz + 2) for the offset d from `standardCenter`: outward, up and
    // a little forward; then CastAwayAddForce.
    void CastAwayFromCenter(engine::vec3 standardCenter, const engine::AssetRef<engine::Material>& mat,
                            bool useAutoDestory);
    static engine::vec3 CastAwayImpulse(engine::vec3 spherePos, engine::vec3 standardCenter);
    // Once per sphere (a second call does nothing): under the debris holder, material `mat`,
    // physics on with the impulse `forceVec`, the thrown-sphere layer, shadows on; hidden
    // kAutoHideSeconds later when `useAutoDestory`.
    void CastAwayAddForce(engine::vec3 forceVec, const engine::AssetRef<engine::Material>& mat, bool useAutoDestory);
    // Waits `f` seconds, then puts the sphere under the debris holder and hides it.
    engine::Routine SetActiveCustom(float f);
    // Stops the running move and flies this sphere onto `originalSphereInfo`.
    void StartSphereMove(SphereInfo* originalSphereInfo, float beforeDelayTime, float moveTotalTime,
                         SphereCurve performanceCurv);
    engine::Routine FakeSphereMoveRoutine(engine::Ref<SphereInfo> originalSphereInfo, float beforeDelayTime,
                                          float moveTotalTime, SphereCurve performanceCurv);

    engine::MeshRenderer* ThisRenderer() const;
    // Hides the sphere under the debris holder and gives it back to its pool (if it came from one).
    void Retire();

    void OnDestroy() override;
    void Visit(engine::Archive& a) override;

private:
    friend class SpherePool;
    void SetPhysics(bool on);
    engine::Ref<SpherePool> pool_;
};
