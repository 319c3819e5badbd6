// SphereBaker: the sphere cloud of one body (an animal or an enemy human): small spheres under
// the bones of its skinned model, drawn in the body's material over the skinned mesh.
//
// Authoring (stampede-tool or the inspector, never in play):
//   InstantiateSphereInfos   one sphere on every randInt-th vertex (kept by the front/behind
//                            chances), under the vertex's strongest bone (VertexBoneFinder)
//   ReduceSimilarSphere      merges spheres closer than similarSphereReduceDist
//   Clear                    removes every sphere
// The result, the sphere objects under the bones and sphereInfos, is stored with the template.
//
// At run time the list is only cleaned (SphereNullCheckAndDelete at Start) and sorted
// (RegisterSortedSphereInfos, by the body's owner), then used by the effects:
//   auto copies = baker->FakeCastAway(8, 0.3f);                  // thrown copies, hidden 5 s later
//   other->FakeSpheresMoveToThisSphereBaker(copies, 0, 0.2f, 0.2f, curve);  // flown onto a body
//   player->StartRoutine(other->SetActiveSphereInfos(0.5f, 0.325f));        // assembled back to front
// Body spheres are only ever hidden and shown; the thrown ones are copies from a SpherePool.
#pragma once

#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "game/body/SphereClass.h"
#include "game/body/SphereCurve.h"

namespace engine {
class GameObject;
class RandomGenerator;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine
class SphereInfo;
class SphereStage;
class VertexBoneFinder;

class SphereBaker : public engine::Component {
    ENGINE_COMPONENT(SphereBaker)
public:
    engine::Ref<SphereStage> stageManager;
    engine::Ref<engine::Transform> skinParent;
    engine::AssetRef<engine::Material> sphereMatToUse;
    engine::Ref<engine::SkinnedMeshRenderer> skinMesh;
    int randInt = 1;                     // vertex stride, 1..15
    float randPossibility_front = 1.f;   // chance for a candidate vertex with z > 0
    float randPossibility_behind = 1.f;  // chance for one with z <= 0
    float sphereLocalScaleFactor = 1.f;  // each sphere's uniform local scale under its bone
    std::vector<engine::Ref<SphereInfo>> sphereInfos;
    float similarSphereReduceDist = 0.f;
    std::vector<SphereClass> sphereClasses;

    // The sorted list is the same list object as sphereInfos (sorting one sorts the other).
    std::vector<engine::Ref<SphereInfo>>& sortedSphereInfos() { return sphereInfos; }
    const std::vector<engine::Ref<SphereInfo>>& sortedSphereInfos() const { return sphereInfos; }

    VertexBoneFinder* ThisVertexBoneFinder() const;

    // ---- authoring ----
    // Bakes the spheres: copies of `sphereTemplate` (an object with a SphereInfo), chances drawn
    // from `random`. Returns false (with the reason in `error`) when the body lacks what the bake
    // needs; nothing is changed then.
    bool InstantiateSphereInfos(const engine::GameObject& sphereTemplate, engine::RandomGenerator& random,
                                std::string& error);
    // Destroys at once every active sphere object under the baker, then empties sphereInfos.
    void Clear();
    void ReduceSimilarSphere();
    SphereClass* GetSimilarSphereClass(engine::vec3 standardPos, float dist);
    std::vector<SphereInfo*> GetSimilarSphereInfos(const SphereInfo& sphereInfo, float dist) const;
    static bool IsSimilar(const SphereInfo& a, const SphereInfo& b, float dist);
    static bool IsSimilar(engine::vec3 a, engine::vec3 b, float dist);

    // ---- run time ----
    // Sorts sphereInfos by world position, ascending z last (back of the body to its front).
    void RegisterSortedSphereInfos();
    // Drops entries whose sphere no longer exists, from the last to the first.
    void SphereNullCheckAndDelete();
    // Each sphere, in order, with chance f.
    std::vector<SphereInfo*> GetSphereInfos(float f) const;

    // ---- effects ----
    // `fakeSphereCount` thrown copies of random body spheres (never the last one of the list),
    // at scale `scaleFactor`, in creation order; empty for a count of 0 or less or a body without
    // spheres.
    std::vector<engine::Ref<SphereInfo>> FakeCastAway(int fakeSphereCount, float scaleFactor);
    // Flies the copies onto this body, spread evenly along the sorted list, the rear ones first.
    void FakeSpheresMoveToThisSphereBaker(const std::vector<engine::Ref<SphereInfo>>& fakeSphereInfos, float delayTimeMin,
                                          float delayTimeMax, float totalTime, SphereCurve performanceCurv);
    // The body sphere copy i of n aims at, and its start delay (FakeSpheresMoveToThisSphereBaker).
    static size_t MoveTargetIndex(size_t i, size_t n, size_t m);
    static float MoveDelay(size_t i, size_t n, float delayTimeMin, float delayTimeMax);
    // Assembles the body sphere by sphere from back to front; start it on the caller's component.
    engine::Routine SetActiveSphereInfos(float beforeDelayTime, float totalTime);
    // How many sorted spheres show at fraction p of the assembly.
    static size_t AssembledCount(size_t n, float p);

    void Awake() override;
    void Start() override;
    void Visit(engine::Archive& a) override;
};
