// VertexBoneFinder: which bone of a skinned model each vertex follows, for the sphere bake. It
// sits on the body's root beside SphereBaker and holds the model's bones in the order of the
// game's bone table for the model's kind (ProperBoneNames), so that entry k of modelBones is the
// bone that bone index k of the mesh's weights names.
//
//   finder->RearrangeBones();                                    // authoring: candidates, then table order
//   std::vector<engine::Transform*> perVertex = finder->GetPropperBones(*mesh);  // vertex i's bone
//
// Names are compared exactly, case included. A table entry that matches no bone leaves an empty
// slot (the human's entry 18, "NULLKEKEKE", always does); two bones of one name resolve to the
// first met depth first (the Lizard's two "should.L" entries). The run never calls any of this:
// the bake's result is stored with the template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/progress/AnimalTypeName.h"

namespace engine {
class Mesh;
class Transform;
}  // namespace engine

class VertexBoneFinder : public engine::Component {
    ENGINE_COMPONENT(VertexBoneFinder)
public:
    engine::Ref<engine::Transform> totalBoneParent;
    bool isHuman = false;
    AnimalTypeName animalType = AnimalTypeName::Worm;
    std::vector<engine::Ref<engine::Transform>> modelBones;
    std::vector<std::string> maybeBone_ExcludeName;
    std::vector<std::string> maybeBone_IncludeName;

    // The bone table of a kind: the human's when `human`, else the animal's; null for a type
    // outside the nine.
    static const std::vector<std::string>* BoneTable(bool human, AnimalTypeName type);
    // This model's table (BoneTable(isHuman, animalType)), or null.
    const std::vector<std::string>* ProperBoneNames() const;

    // modelBones = every active transform under totalBoneParent (itself included), depth
    // first, whose name holds every include string and none of the exclude strings.
    void GetBoneMaybe();
    // The first transform of modelBones named exactly `targetStr`, or null.
    engine::Transform* GetBone(std::string_view targetStr) const;
    // GetBoneMaybe, then modelBones in table order (an empty slot where no candidate has the
    // name). Without a table: the line "해당 본 찾을수 없음", and the candidates stay.
    void RearrangeBones();
    // Element i is the bone that most influences vertex i (null for an empty slot, and for a
    // bone index outside modelBones, which is reported as "<index>없음" once per index), so the
    // array always has one entry per vertex.
    std::vector<engine::Transform*> GetPropperBones(const engine::Mesh& sharedMesh) const;
    // Table entries that found no bone, by index (what the designer sees after RearrangeBones).
    std::vector<int> MissingTableEntries() const;

    void Visit(engine::Archive& a) override;
};
