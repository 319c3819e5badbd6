/*
 * Works out which bone each mesh vertex follows, by turning the mesh's bone indices into
 * transforms. RearrangeBones gathers candidate transforms under totalBoneParent, then reorders
 * them by a fixed name table chosen from isHuman and animalType. GetPropperBones reads the
 * resulting modelBones by index, so it depends on that order having been set up first, in this
 * session or in the stored data. The editor command at the end runs the rearrangement and reports
 * table entries without a bone.
 */
#include "game/body/VertexBoneFinder.h"

#include <set>

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace {

using Table = std::vector<std::string>;

// Position in a table is the bone index used by the mesh, so entries may not be sorted, inserted
// or removed. An entry that matches no bone still holds its place: dropping entry 18 would slide
// RightUpLeg from 19 to 18 and hang the right leg's vertices on the wrong bones.
const Table kHuman = {"mixamorig:Hips",       "mixamorig:Spine",        "mixamorig:Spine1",
                      "mixamorig:Spine2",     "mixamorig:Neck",         "mixamorig:Head",
                      "mixamorig:LeftShoulder", "mixamorig:LeftArm",    "mixamorig:LeftForeArm",
                      "mixamorig:LeftHand",   "mixamorig:RightShoulder", "mixamorig:RightArm",
                      "mixamorig:RightForeArm", "mixamorig:RightHand",  "mixamorig:LeftUpLeg",
                      "mixamorig:LeftLeg",    "mixamorig:LeftFoot",     "mixamorig:LeftToeBase",
                      "NULLKEKEKE",           "mixamorig:RightUpLeg",   "mixamorig:RightLeg",
                      "mixamorig:RightFoot",  "mixamorig:RightToeBase"};
const Table kWorm = {"head",     "Bone.001", "Bone.002", "Bone.003", "Bone.004",
                     "Bone.005", "Bone.006", "Bone.007", "Bone.008", "Bone.009"};
// The same name can stand at different indices in different tables: Bone.005 is entry 10 here and
// entry 5 in kWorm. Matching is case-sensitive, so HEAD here and head elsewhere are different
// names.
const Table kGorilla = {"Bone",      "Bone.001",  "Bone.002",  "HEAD",     "front 1.L", "front 2.L",
                        "front 3.L", "front 1.R", "front 2.R", "front 3.R", "Bone.005", "5",
                        "back 1.L",  "back 2.L",  "back 3.L",  "back 1.R",  "back 2.R",  "back 3.R"};
const Table kDino = {"2",          "1",          "neck",       "head",       "f arm 1_.L", "f arm 2_.L", "f arm 3_.L",
                     "f arm 4_.L", "f arm 1_.R", "f arm 2_.R", "f arm 3_.R", "f arm 4_.R", "3",          "4",
                     "tail 1",     "tail 2",     "tail 3",     "tail 4",     "tail 5",     "tail 6",     "leg 1.L",
                     "leg 2.L",    "leg 3.L",    "leg 4.L",    "leg 1.R",    "leg 2.R",    "leg 3.R",    "leg 4.R"};
const Table kCrocodile = {"hip",        "middle",    "fronthip",  "neck.000",  "neck.001",   "head",
                          "should.L",   "topfleg.L", "botfleg.L", "frontpaw.L", "should.R",  "topfleg.R",
                          "botfleg.R",  "frontpaw.R", "tail.00",  "tail.001",  "tail.002",   "tail.003",
                          "tail.004",   "tail.005",  "hipout.L",  "topback.L", "midback.L",  "botback.L",
                          "backpaw.L",  "hipout.R",  "topback.R", "midback.R", "botback.R",  "backpaw.R"};
const Table kGodzilla = {"Bone",     "Bone.001", "head",     "fleg 1.L", "fleg 2.L", "fleg 3.L",
                         "fleg 1.R", "fleg 2.R", "fleg 3.R", "Bone.006", "Bone.007", "Bone.008",
                         "Bone.009", "Bone.010", "Bone.011", "Bone.012", "bleg 1.L", "bleg 2.L",
                         "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"};
// The Lizard's table names its right shoulder (index 10) like the left one (index 6).
const Table kLizard = [] {
    // Tables in one source file are initialised from top to bottom, so kCrocodile has to stay
    // defined above this copy.
    Table t = kCrocodile;
    t[10] = "should.L";
    return t;
}();
const Table kTiger = {"Bone",     "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "fleg 1.L",
                      "fleg 2.L", "fleg 3.L", "fleg 4.L", "fleg 1.R", "fleg 2.R", "fleg 3.R", "fleg 4.R",
                      "Bone.006", "Bone.007", "Bone.008", "Bone.009", "Bone.010", "Bone.011", "bleg 1.L",
                      "bleg 2.L", "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"};
const Table kSnake = {"Bone",     "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005",
                      "Bone.006", "Bone.007", "Bone.008", "Bone.009", "Bone.010"};
const Table kRhino = {"Bone",     "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005",
                      "fleg 1.L", "fleg 2.L", "fleg 3.L", "fleg 4.L", "fleg 1.R", "fleg 2.R",
                      "fleg 3.R", "fleg 4.R", "Bone.006", "Bone.007", "bleg 1.L", "bleg 2.L",
                      "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"};

// A name must contain every include string and no exclude string; empty lists accept everything.
// With include "mixamorig" and exclude "Hand", mixamorig:LeftArm passes and mixamorig:LeftHand
// does not.
bool Accepted(const std::string& name, const std::vector<std::string>& include, const std::vector<std::string>& exclude) {
    for (const std::string& s : include)
        if (name.find(s) == std::string::npos) return false;
    for (const std::string& s : exclude)
        if (name.find(s) != std::string::npos) return false;
    return true;
}

// Walks parents before children. An inactive object cuts off its whole subtree, while an active
// one with a refused name is only left out itself and its children are still visited.
void CollectCandidates(engine::Transform* t, const VertexBoneFinder& finder, std::vector<engine::Ref<engine::Transform>>& out) {
    // Active relative to the bone parent, so the walk is the same in a dormant template as in
    // the running scene.
    if (!t->gameObject()->activeSelf()) return;
    if (Accepted(t->gameObject()->name(), finder.maybeBone_IncludeName, finder.maybeBone_ExcludeName)) out.emplace_back(t);
    for (engine::Transform* child : t->children()) CollectCandidates(child, finder, out);
}

}  // namespace

// The human flag wins over the animal type. A type value outside the listed cases yields null,
// which callers have to check.
const std::vector<std::string>* VertexBoneFinder::BoneTable(bool human, AnimalTypeName type) {
    if (human) return &kHuman;
    switch (type) {
        case AnimalTypeName::Worm: return &kWorm;
        case AnimalTypeName::Gorilla: return &kGorilla;
        case AnimalTypeName::Dino: return &kDino;
        case AnimalTypeName::Crocodile: return &kCrocodile;
        case AnimalTypeName::Godzilla: return &kGodzilla;
        case AnimalTypeName::Lizard: return &kLizard;
        case AnimalTypeName::Tiger: return &kTiger;
        case AnimalTypeName::Snake: return &kSnake;
        case AnimalTypeName::Rhino: return &kRhino;
    }
    return nullptr;
}

const std::vector<std::string>* VertexBoneFinder::ProperBoneNames() const { return BoneTable(isHuman, animalType); }

void VertexBoneFinder::GetBoneMaybe() {
    // Cleared before the parent check, so a missing totalBoneParent leaves an empty list and not
    // stale bones.
    modelBones.clear();
    engine::Transform* parent = totalBoneParent.Get();
    if (!parent) {
        engine::Log::Error("VertexBoneFinder ", transform()->Path(), ": totalBoneParent is not set; no bones");
        return;
    }
    // The list is now in hierarchy order, which does not match mesh bone indices until
    // RearrangeBones has reordered it.
    CollectCandidates(parent, *this, modelBones);
}

// Exact name match within modelBones. When several bones share a name, the first in list order
// wins; destroyed bones are skipped.
engine::Transform* VertexBoneFinder::GetBone(std::string_view targetStr) const {
    for (const auto& bone : modelBones)
        if (engine::Transform* t = bone.Get(); t && t->gameObject()->name() == targetStr) return t;
    return nullptr;
}

void VertexBoneFinder::RearrangeBones() {
    GetBoneMaybe();
    const std::vector<std::string>* names = ProperBoneNames();
    // Without a table the candidates stay in hierarchy order.
    if (!names) {
        engine::Log::Info("해당 본 찾을수 없음");
        return;
    }
    // Built in a separate list because GetBone still searches modelBones while the new order is
    // being filled.
    std::vector<engine::Ref<engine::Transform>> ordered;
    ordered.reserve(names->size());
    // A name without a bone adds a null entry on purpose, keeping later bones at their index. The
    // human table's 23 names give 23 entries even when some are not found.
    for (const std::string& name : *names) ordered.emplace_back(GetBone(name));
    modelBones = std::move(ordered);
}

// The result runs parallel to the mesh positions. A vertex gets null either because its index lies
// outside modelBones, which is counted and logged, or because the slot itself holds no bone, which
// passes silently.
std::vector<engine::Transform*> VertexBoneFinder::GetPropperBones(const engine::Mesh& sharedMesh) const {
    const size_t n = sharedMesh.positions.size();
    std::vector<engine::Transform*> out(n, nullptr);
    std::set<int> reported;
    size_t outside = 0;
    for (size_t i = 0; i < n; ++i) {
        // Weights are stored strongest first; a vertex without weights has no bone.
        const int index = i < sharedMesh.boneIndices.size() ? sharedMesh.boneIndices[i][0] : -1;
        if (index >= 0 && static_cast<size_t>(index) < modelBones.size()) {
            out[i] = modelBones[static_cast<size_t>(index)].Get();
            continue;
        }
        ++outside;
        // Each bad index is logged once: 500 vertices naming index 25 against 23 bones give one
        // line here, and count as 500 in the summary below.
        if (reported.insert(index).second) engine::Log::Warning(index, "없음");
    }
    if (outside > 0)
        engine::Log::Warning("VertexBoneFinder ", transform()->Path(), ": ", outside, " of ", n,
                             " vertices name a bone index past the ", modelBones.size(),
                             " bones of modelBones; they get no sphere");
    return out;
}

// Tests whether slots are filled, not whether the bone in a slot bears the table's name, so the
// answer means something only after RearrangeBones. Entries beyond the end of a shorter modelBones
// count as missing too.
std::vector<int> VertexBoneFinder::MissingTableEntries() const {
    std::vector<int> missing;
    const std::vector<std::string>* names = ProperBoneNames();
    if (!names) return missing;
    for (size_t k = 0; k < names->size(); ++k)
        if (k >= modelBones.size() || !modelBones[k].Get()) missing.push_back(static_cast<int>(k));
    return missing;
}

void VertexBoneFinder::Visit(engine::Archive& a) {
    a.Field("totalBoneParent", totalBoneParent);
    a.Field("isHuman", isHuman);
    a.Enum("animalType", animalType);
    // Stored with the component, so the arranged order is kept and later lookups need no new walk
    // of the hierarchy.
    a.Field("modelBones", modelBones);
    a.Field("maybeBone_ExcludeName", maybeBone_ExcludeName);
    a.Field("maybeBone_IncludeName", maybeBone_IncludeName);
}

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(
    VertexBoneFinder, "RearrangeBones",
    "Rebuilds modelBones from the bones under totalBoneParent in the order of the model's bone table",
    [](VertexBoneFinder& finder, engine::CommandContext& ctx) {
        finder.RearrangeBones();
        const std::vector<std::string>* names = finder.ProperBoneNames();
        // The command fails here, but modelBones has already been refilled with the unordered
        // candidates.
        if (!names) {
            ctx.error = "no bone table for " + finder.transform()->Path() + " (isHuman false and animalType " +
                        std::to_string(static_cast<int>(finder.animalType)) + ")";
            return false;
        }
        ctx.out << finder.transform()->Path() << ": " << names->size() << " table entries";
        for (int k : finder.MissingTableEntries()) ctx.out << "; entry " << k << " \"" << (*names)[size_t(k)] << "\" finds no bone";
        ctx.out << "\n";
        // A model whose bones do not carry the table's names bakes spheres that follow nothing.
        const std::vector<int> missing = finder.MissingTableEntries();
        // Missing bones are reported in the output and the log, yet the command still succeeds and
        // the null slots stay in modelBones.
        if (!missing.empty())
            engine::Log::Warning(ctx.asset.path(), ": ", finder.transform()->Path(), ": ", missing.size(), " of ", names->size(),
                                 " entries of the bone table find no bone under totalBoneParent; their vertices get no sphere");
        return true;
    });
