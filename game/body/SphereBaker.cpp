/*
 * Covers an animated body with small spheres and plays effects with them. The designer commands
 * sample the posed skin's vertices, hang a copy of a sphere template on the bone of each chosen
 * vertex, and can then thin out spheres that lie close together. The result is the list
 * sphereInfos, which the run-time half works from: copies of its spheres are thrown off the body,
 * copies can be sent to land on it, and the body can be assembled sphere by sphere before its skin
 * returns. Entries can resolve to null, which is why the loops test Get().
 */
#include "game/body/SphereBaker.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/body/SphereInfo.h"
#include "game/body/SpherePool.h"
#include "game/body/SphereStage.h"
#include "game/body/VertexBoneFinder.h"
#include "game/util/WholeNumber.h"

using engine::vec3;

VertexBoneFinder* SphereBaker::ThisVertexBoneFinder() const { return GetComponent<VertexBoneFinder>(); }

// The stage is looked up afresh, whatever stageManager was loaded with. sphereClasses is only
// scratch space for ReduceSimilarSphere and starts empty.
void SphereBaker::Awake() {
    stageManager = SphereStage::Instance();
    sphereClasses.clear();
}

void SphereBaker::Start() { SphereNullCheckAndDelete(); }

// ---- authoring -----------------------------------------------------------------------------------

bool SphereBaker::InstantiateSphereInfos(const engine::GameObject& sphereTemplate, engine::RandomGenerator& random,
                                         std::string& error) {
    // Every precondition is tested before anything changes, so a refused bake leaves the old
    // spheres and the transforms as they were. The first failing test supplies the message.
    // `error` must come in empty, because any text in it counts as a failure.
    const std::string where = "SphereBaker " + transform()->Path();
    VertexBoneFinder* finder = ThisVertexBoneFinder();
    engine::SkinnedMeshRenderer* skin = skinMesh.Get();
    engine::Transform* skinRoot = skinParent.Get();
    if (!finder) error = where + ": no VertexBoneFinder on the same object";
    else if (!skin || !skin->mesh()) error = where + ": skinMesh is not set or has no mesh";
    else if (!skinRoot) error = where + ": skinParent is not set";
    else if (randInt < 1) error = where + ": randInt is " + std::to_string(randInt) + "; it must be at least 1";
    else if (!sphereTemplate.GetComponent<SphereInfo>()) error = where + ": the sphere template has no SphereInfo";
    else if (finder->modelBones.empty()) error = where + ": VertexBoneFinder.modelBones is empty (run RearrangeBones first)";
    if (!error.empty()) return false;

    // The model's space becomes world space: +z is the model's front.
    engine::Transform* self = transform();
    // Remembered so that the body can be put back after the bake; nothing between here and the
    // restore returns early. The baker's position is kept in world space, the skin root's in local
    // space.
    const vec3 bakerPos = self->position();
    const vec3 bakerScale = self->localScale();
    const engine::quat bakerRot = self->localRotation();
    const vec3 skinPos = skinRoot->localPosition();
    const vec3 skinScale = skinRoot->localScale();
    const engine::quat skinRot = skinRoot->localRotation();
    self->SetPosition(vec3{0.f});
    self->SetLocalScale(vec3{1.f});
    self->SetLocalRotation(engine::quat{1.f, 0.f, 0.f, 0.f});
    skinRoot->SetLocalPosition(vec3{0.f});
    skinRoot->SetLocalScale(vec3{1.f});
    skinRoot->SetLocalRotation(engine::quat{1.f, 0.f, 0.f, 0.f});

    // Runs only once the checks have passed, so a repeated bake replaces the active spheres
    // instead of adding a second layer.
    Clear();
    sphereInfos = {};
    engine::Mesh snapshot;
    skin->BakeMesh(snapshot, true);
    const std::vector<engine::Transform*> bones = finder->GetPropperBones(*skin->mesh());
    size_t boneless = 0;
    // With randInt 3 the candidates are vertices 0, 3, 6 and so on. The check above for at least 1
    // matters here: a step of 0 would never end.
    for (size_t i = 0; i < snapshot.positions.size(); i += static_cast<size_t>(randInt)) {
        const vec3 p = snapshot.positions[i];
        // A vertex at exactly z = 0 counts as behind.
        const float chance = p.z > 0.f ? randPossibility_front : randPossibility_behind;
        // With a chance of 0.3 a draw of 0.25 keeps the vertex and a draw of 0.5 drops it. The
        // number is drawn before the bone is looked at, so a vertex without a bone uses one up too
        // and the later draws do not depend on the bone table.
        if (!(chance > random.Value())) continue;
        engine::Transform* bone = i < bones.size() ? bones[i] : nullptr;
        // A vertex on a bone the table does not find (the human's entry 18) would leave its
        // sphere outside the body, where it follows nothing and is not part of the template:
        // such vertices get no sphere.
        if (!bone) {
            ++boneless;
            continue;
        }
        engine::GameObject* made = scene().Instantiate(&sphereTemplate, nullptr);
        if (!made) continue;
        // Switched on whatever the template's own state, since Clear finds only active spheres.
        made->SetActive(true);
        made->transform()->SetPosition(p);
        if (auto* rend = made->GetComponent<engine::MeshRenderer>()) {
            rend->SetMaterial(sphereMatToUse);
            rend->castShadows = false;
            rend->receiveShadows = false;
        }
        made->transform()->SetParent(bone, true);
        // Set after parenting, so the factor is relative to the bone and parenting cannot alter it
        // afterwards.
        made->transform()->SetLocalScale(vec3{sphereLocalScaleFactor});
        sphereInfos.emplace_back(made->GetComponent<SphereInfo>());
    }
    // The skin wears the same material as its spheres, so the two match when one takes the other's
    // place.
    skin->SetMaterial(sphereMatToUse);

    skinRoot->SetLocalPosition(skinPos);
    skinRoot->SetLocalScale(skinScale);
    skinRoot->SetLocalRotation(skinRot);
    self->SetPosition(bakerPos);
    self->SetLocalScale(bakerScale);
    self->SetLocalRotation(bakerRot);
    if (boneless > 0)
        engine::Log::Info(where, ": ", boneless, " sampled vertices hang on a bone the table does not find; they have no sphere");
    engine::Log::Info("베이크 완료");
    return true;
}

namespace {
// Sphere objects under `t` that are active relative to the baker (every object from the baker
// down to them active itself), so the walk finds the same in a dormant template, where nothing
// is active in the hierarchy, as in the running scene.
void CollectActiveSpheres(engine::Transform* t, std::vector<engine::GameObject*>& out) {
    for (engine::Transform* child : t->children()) {
        // An inactive object ends the walk down its branch: spheres below it are not collected,
        // even if they are active themselves.
        if (!child->gameObject()->activeSelf()) continue;
        if (child->GetComponent<SphereInfo>()) out.push_back(child->gameObject());
        CollectActiveSpheres(child, out);
    }
}
}  // namespace

// Searches the hierarchy rather than sphereInfos, so spheres the list has lost track of go too.
// They are collected first and destroyed afterwards, because destroying during the walk would
// change the child lists being iterated.
void SphereBaker::Clear() {
    std::vector<engine::GameObject*> found;
    CollectActiveSpheres(transform(), found);
    // Children before parents: a sphere never holds another, but a damaged file might.
    for (auto it = found.rbegin(); it != found.rend(); ++it) scene().DestroyImmediate(*it);
    sphereInfos = {};
}

// The comparison is strict: two points exactly `dist` apart are not similar, and a distance of 0
// matches nothing.
bool SphereBaker::IsSimilar(vec3 a, vec3 b, float dist) { return glm::distance(a, b) < dist; }

bool SphereBaker::IsSimilar(const SphereInfo& a, const SphereInfo& b, float dist) {
    return IsSimilar(a.transform()->position(), b.transform()->position(), dist);
}

// Returns the first group whose founder is near enough, not the nearest one. The pointer leads
// into sphereClasses, so use it before another group is added.
SphereClass* SphereBaker::GetSimilarSphereClass(vec3 standardPos, float dist) {
    for (SphereClass& c : sphereClasses)
        if (IsSimilar(c.spherePos, standardPos, dist)) return &c;
    return nullptr;
}

std::vector<SphereInfo*> SphereBaker::GetSimilarSphereInfos(const SphereInfo& sphereInfo, float dist) const {
    std::vector<SphereInfo*> out;
    for (const auto& ref : sphereInfos)
        if (SphereInfo* s = ref.Get(); s && s != &sphereInfo && IsSimilar(*s, sphereInfo, dist)) out.push_back(s);
    return out;
}

// Groups greedily from the end of the list: a sphere joins the first group whose founder is near
// enough, or founds a new one. Distance is measured to the founder, not to other members. With a
// reduce distance of 1 and spheres met at x = 0, 0.8 and 1.6, the second joins the first, but the
// third is 1.6 from the founder and starts its own group, so two remain.
void SphereBaker::ReduceSimilarSphere() {
    sphereClasses = {};
    for (size_t k = sphereInfos.size(); k-- > 0;) {
        SphereInfo* s = sphereInfos[k].Get();
        if (!s) continue;
        const vec3 p = s->transform()->position();
        if (SphereClass* c = GetSimilarSphereClass(p, similarSphereReduceDist))
            c->inst_sphereInfos.emplace_back(s);
        else
            sphereClasses.push_back(SphereClass{p, {engine::Ref<SphereInfo>(s)}});
    }
    for (SphereClass& c : sphereClasses) {
        // Runs from the last member down to index 1; index 0 is the founder, which stays.
        for (size_t j = c.inst_sphereInfos.size(); j-- > 1;) {
            SphereInfo* s = c.inst_sphereInfos[j].Get();
            if (!s) continue;
            // The entry leaves sphereInfos before its object is destroyed, so the list keeps no
            // dead reference and the pointer comparison is made while the sphere still exists.
            auto it = std::find_if(sphereInfos.begin(), sphereInfos.end(),
                                   [s](const engine::Ref<SphereInfo>& r) { return r.Get() == s; });
            if (it != sphereInfos.end()) sphereInfos.erase(it);
            scene().DestroyImmediate(s->gameObject());
        }
    }
    sphereClasses = {};
}

// ---- run time --------------------------------------------------------------------------------------

void SphereBaker::RegisterSortedSphereInfos() {
    // Positions are read once; the last key that counts is z (back to front). Ties of z are in no
    // defined order, so one sort by (z, y, x) serves for the three passes by x, y and z.
    struct Keyed {
        vec3 p;
        engine::Ref<SphereInfo> s;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(sphereInfos.size());
    for (auto& ref : sphereInfos) {
        SphereInfo* s = ref.Get();
        // A null entry is sorted as if it stood at the origin. It keeps its slot, so the
        // write-back below fills exactly as many places as were read.
        keyed.push_back({s ? s->transform()->position() : vec3{0.f}, ref});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.p.z != b.p.z) return a.p.z < b.p.z;
        if (a.p.y != b.p.y) return a.p.y < b.p.y;
        return a.p.x < b.p.x;
    });
    for (size_t i = 0; i < keyed.size(); ++i) sphereInfos[i] = keyed[i].s;
}

void SphereBaker::SphereNullCheckAndDelete() {
    // Going backwards, an erase shifts only entries that were already tested. The `k-- > 0` form
    // also stops the unsigned index at 0 without wrapping round.
    for (size_t k = sphereInfos.size(); k-- > 0;)
        if (!sphereInfos[k].Get()) sphereInfos.erase(sphereInfos.begin() + static_cast<std::ptrdiff_t>(k));
}

// Picks a random share of the spheres, with a separate draw for each entry: f = 0.25 gives about a
// quarter, and the number varies from call to call. The draws come from the shared engine::Random.
std::vector<SphereInfo*> SphereBaker::GetSphereInfos(float f) const {
    std::vector<SphereInfo*> out;
    for (const auto& ref : sphereInfos)
        if (f > engine::Random::value())
            if (SphereInfo* s = ref.Get()) out.push_back(s);
    return out;
}

// ---- effects -----------------------------------------------------------------------------------------

std::vector<engine::Ref<SphereInfo>> SphereBaker::FakeCastAway(int fakeSphereCount, float scaleFactor) {
    // The result may hold fewer than fakeSphereCount copies, as a round with a null source or no
    // copy is skipped. One source can be drawn several times.
    std::vector<engine::Ref<SphereInfo>> out;
    if (fakeSphereCount <= 0) return out;
    if (sphereInfos.empty()) {
        engine::Log::Warning("SphereBaker ", transform()->Path(), ": no spheres to throw (sphereInfos is empty)");
        return out;
    }
    // Falls back to the current stage when the stored reference is empty. If no pool is found
    // either, the loop below instantiates its copies directly.
    SphereStage* stage = stageManager.Get() ? stageManager.Get() : SphereStage::Instance();
    SpherePool* pool = SpherePool::Of(stage ? stage->NotImportantEnvs() : nullptr);
    engine::SkinnedMeshRenderer* skin = skinMesh.Get();
    const vec3 base = transform()->position();
    // The throw starts from the baker's x and z, but at the height of the middle of the posed
    // skin, so the centre lies within the body rather than at its pivot. Without a skin the
    // pivot's height serves.
    const vec3 centre{base.x, skin ? skin->poseBounds().center.y : base.y, base.z};
    out.reserve(static_cast<size_t>(fakeSphereCount));
    const int count = static_cast<int>(sphereInfos.size());
    for (int k = 0; k < fakeSphereCount; ++k) {
        // The last sphere of the list is never drawn, as the game has always drawn them.
        SphereInfo* source = sphereInfos[static_cast<size_t>(engine::Random::Range(0, count - 1))].Get();
        if (!source) continue;
        SphereInfo* copy = nullptr;
        if (pool) {
            copy = pool->Acquire(*source);
        } else if (engine::GameObject* made = scene().Instantiate(source->gameObject(), nullptr)) {
            // A clone starts from its source's state, so it is switched on and its isCastAway flag
            // cleared before the throw, even if the source was hidden.
            made->SetActive(true);
            copy = made->GetComponent<SphereInfo>();
            copy->isCastAway = false;
        }
        if (!copy) continue;
        if (auto* rend = copy->ThisRenderer()) {
            rend->castShadows = false;
            rend->receiveShadows = false;
        }
        copy->transform()->SetLocalScale(vec3{scaleFactor});
        // Must come before CastAwayFromCenter, which is given the centre but not the starting
        // place.
        copy->transform()->SetPosition(source->transform()->position());
        copy->CastAwayFromCenter(centre, sphereMatToUse, true);
        out.emplace_back(copy);
    }
    return out;
}

// Spreads n copies evenly over m targets and keeps their order, the first going to 0 and the last
// to m - 1. With n = 5 and m = 3 the targets are 0, 0, 1, 1, 2. For m = 0 the returned 0 is no
// valid index, so callers must rule that case out first.
size_t SphereBaker::MoveTargetIndex(size_t i, size_t n, size_t m) {
    if (m == 0) return 0;
    const float a = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.f;
    return std::min(static_cast<size_t>(a * static_cast<float>(m - 1)), m - 1);
}

// Rises in a straight line from the minimum for the first copy to the maximum for the last: with n
// = 5 and delays from 0.2 to 1.0, copy 2 waits 0.6. A single copy gets the minimum.
float SphereBaker::MoveDelay(size_t i, size_t n, float delayTimeMin, float delayTimeMax) {
    const float a = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.f;
    return delayTimeMin + (delayTimeMax - delayTimeMin) * a;
}

void SphereBaker::FakeSpheresMoveToThisSphereBaker(const std::vector<engine::Ref<SphereInfo>>& fakeSphereInfos,
                                                   float delayTimeMin, float delayTimeMax, float totalTime,
                                                   SphereCurve performanceCurv) {
    const auto& sorted = sortedSphereInfos();
    // n counts null entries as well, so a copy that has vanished leaves a gap without shifting the
    // target or delay of the others.
    const size_t n = fakeSphereInfos.size(), m = sorted.size();
    if (m == 0) return;  // nothing to land on: the copies vanish on their own
    for (size_t i = 0; i < n; ++i) {
        SphereInfo* copy = fakeSphereInfos[i].Get();
        if (!copy) continue;
        copy->StartSphereMove(sorted[MoveTargetIndex(i, n, m)].Get(), MoveDelay(i, n, delayTimeMin, delayTimeMax),
                              totalTime, performanceCurv);
    }
}

size_t SphereBaker::AssembledCount(size_t n, float p) {
    return static_cast<size_t>(static_cast<float>(n) * std::clamp(p, 0.f, 1.f));
}

engine::Routine SphereBaker::SetActiveSphereInfos(float beforeDelayTime, float totalTime) {
    // The baker can be destroyed while the routine is suspended. After each wait it is therefore
    // fetched again through this reference, and members are reached through `baker` instead of
    // `this`.
    engine::Ref<SphereBaker> self(this);
    // The spheres hang on the bones, so the animation has to run for them to move while the skin
    // is hidden.
    if (engine::Transform* root = skinParent.Get())
        if (auto* anim = root->GetComponent<engine::Animator>()) anim->SetEnabled(true);
    if (engine::SkinnedMeshRenderer* skin = skinMesh.Get()) skin->SetEnabled(false);
    for (auto& ref : sortedSphereInfos())
        if (SphereInfo* s = ref.Get()) s->gameObject()->SetActive(false);
    // Kept across frames: the number of leading spheres already switched on, so each frame
    // continues where the last one stopped.
    size_t shown = 0;
    float elapsed = 0.f;
    co_await engine::WaitForSeconds(beforeDelayTime);
    for (;;) {
        SphereBaker* baker = self.Get();
        if (!baker) co_return;
        auto& sorted = baker->sortedSphereInfos();
        elapsed += engine::Time::deltaTime();
        // A total time of 0 or less gives 2, which finishes in the first pass. Otherwise, with 40
        // spheres and 2 s in total, 0.5 s elapsed gives p = 0.25 and 10 spheres shown.
        const float p = totalTime > 0.f ? elapsed / totalTime : 2.f;
        const size_t k = std::min(AssembledCount(sorted.size(), p), sorted.size());
        // Spheres 0..k-1 show, the rest stay hidden; only those that change are touched.
        for (; shown < k; ++shown)
            if (SphereInfo* s = sorted[shown].Get()) s->gameObject()->SetActive(true);
        // At exactly 1 all spheres are due, but the skin waits for the next frame that takes p
        // past 1. The closing sweep switches every sphere on again, which covers any that was
        // hidden after its turn.
        if (p > 1.f) {
            if (engine::SkinnedMeshRenderer* skin = baker->skinMesh.Get()) skin->SetEnabled(true);
            for (auto& ref : sorted)
                if (SphereInfo* s = ref.Get()) s->gameObject()->SetActive(true);
            co_return;
        }
        co_await engine::WaitForFrame{};
    }
}

// sphereInfos is among the stored fields, so a bake made with the designer command is there at run
// time. The grouping in sphereClasses is left out, being rebuilt on each use.
void SphereBaker::Visit(engine::Archive& a) {
    a.Field("stageManager", stageManager);
    a.Field("skinParent", skinParent);
    a.Field("sphereMatToUse", sphereMatToUse);
    a.Field("skinMesh", skinMesh);
    a.Field("randInt", randInt);
    a.Field("randPossibility_front", randPossibility_front);
    a.Field("randPossibility_behind", randPossibility_behind);
    a.Field("sphereLocalScaleFactor", sphereLocalScaleFactor);
    a.Field("sphereInfos", sphereInfos);
    a.Field("similarSphereReduceDist", similarSphereReduceDist);
}

// ---- designer commands -------------------------------------------------------------------------------

namespace {

constexpr const char* kDefaultSphereTemplate = "Prefabs/Body/BodySphere";

// seed=N and sphere=PATH; anything else is an error.
bool BakeArguments(engine::CommandContext& ctx, uint32_t& seed, std::string& spherePath) {
    for (const std::string& arg : ctx.args) {
        // rfind with start position 0 matches only at the beginning of the argument. If an option
        // is given twice, the last one wins.
        if (arg.rfind("seed=", 0) == 0) {
            int value = 0;
            if (!ParseWholeNumber(arg.substr(5), value)) {
                ctx.error = "seed=N needs a whole number, not \"" + arg.substr(5) + "\"";
                return false;
            }
            seed = static_cast<uint32_t>(value);
        } else if (arg.rfind("sphere=", 0) == 0) {
            spherePath = arg.substr(7);
        } else {
            ctx.error = "unknown argument \"" + arg + "\" (InstantiateSphereInfos takes seed=N and sphere=PATH)";
            return false;
        }
    }
    return true;
}

}  // namespace

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(
    SphereBaker, "InstantiateSphereInfos",
    "Bakes the body's spheres onto its bones (every randInt-th vertex, by the front/behind chances). "
    "Optional: seed=N (default 1), sphere=PATH (the sphere template, default Prefabs/Body/BodySphere)",
    [](SphereBaker& baker, engine::CommandContext& ctx) {
        uint32_t seed = 1;
        std::string spherePath = kDefaultSphereTemplate;
        // Arguments and template are settled before the baker is called, so a typing error or a
        // wrong path costs no existing spheres.
        if (!BakeArguments(ctx, seed, spherePath)) return false;
        engine::Prefab* sphere = engine::Resources::Load<engine::Prefab>(spherePath);
        if (!sphere || !sphere->root()) {
            ctx.error = "the sphere template \"" + spherePath + "\" could not be loaded";
            return false;
        }
        // A generator of its own makes the bake repeatable: the same seed, mesh and settings
        // choose the same vertices, and the game's shared random numbers are not advanced.
        engine::RandomGenerator random(seed);
        if (!baker.InstantiateSphereInfos(*sphere->root(), random, ctx.error)) return false;
        ctx.out << baker.transform()->Path() << ": " << baker.sphereInfos.size() << " spheres\n";
        return true;
    });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(SphereBaker, "ReduceSimilarSphere",
                                      "Merges spheres closer than similarSphereReduceDist (the founder of each group stays)",
                                      [](SphereBaker& baker, engine::CommandContext& ctx) {
                                          // Taken before the merge, which shortens the list in
                                          // place.
                                          const size_t before = baker.sphereInfos.size();
                                          baker.ReduceSimilarSphere();
                                          ctx.out << baker.transform()->Path() << ": " << before << " -> "
                                                  << baker.sphereInfos.size() << " spheres\n";
                                          return true;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(SphereBaker, "Clear", "Removes every sphere of the body",
                                      [](SphereBaker& baker, engine::CommandContext& ctx) {
                                          // Takes away the spheres only; the material that the
                                          // bake gave the skin stays on it.
                                          baker.Clear();
                                          ctx.out << baker.transform()->Path() << ": cleared\n";
                                          return true;
                                      });
