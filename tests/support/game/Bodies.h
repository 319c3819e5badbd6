// Animal bodies made in code for the tests of the player's room and above: a body template with
// a few spheres (AnimalInfo, SphereBaker, a cube as its skinned mesh) and a roster of one animal
// a grade, each owned from the start.
//
//   pc->animalPlans = gametest::FiveGradeRoster();
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/player/AnimalInfo.h"
#include "game/player/AnimalPlan.h"
#include "tests/support/game/Templates.h"

namespace gametest {

using engine::vec3;

// A body: AnimalInfo and SphereBaker on the root, "Model" holding `spheres` spheres spread from
// z -0.5 to 0.5 and a cube mesh as the skinned mesh (no weights: it follows its transform).
inline engine::PrefabRef<AnimalInfo> BodyTemplate(const std::string& name, int spheres = 12) {
    return MakeTemplate<AnimalInfo>(name, [&](GameObject& r) {
        auto* info = r.AddComponent<AnimalInfo>();
        auto* baker = r.AddComponent<SphereBaker>();
        info->sphereBaker = baker;
        GameObject* model = r.scene().CreateGameObject("Model", &r);
        GameObject* mesh = r.scene().CreateGameObject("Body", model);
        mesh->transform()->SetLocalPosition({0.f, 0.5f, 0.f});
        auto* skin = mesh->AddComponent<engine::SkinnedMeshRenderer>();
        skin->sharedMesh = engine::AssetRef<engine::Mesh>("Builtin/Cube");
        baker->skinParent = model->transform();
        baker->skinMesh = skin;
        baker->sphereMatToUse = engine::AssetRef<engine::Material>::Adopt(std::make_unique<engine::Material>());
        for (int i = 0; i < spheres; ++i) {
            GameObject* s = r.scene().CreateGameObject("Sphere", model);
            s->transform()->SetLocalPosition({0.f, 0.5f, -0.5f + static_cast<float>(i) / static_cast<float>(std::max(spheres - 1, 1))});
            s->transform()->SetLocalScale(vec3{0.2f});
            s->AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Sphere");
            s->AddComponent<engine::MeshRenderer>()->materials = {baker->sphereMatToUse};
            baker->sphereInfos.emplace_back(s->AddComponent<SphereInfo>());
        }
    });
}

// Worm, Lizard, Tiger, Rhino, Godzilla: one a grade, in grade order, all owned from the start.
inline std::vector<AnimalPlan> FiveGradeRoster() {
    const AnimalTypeName types[] = {AnimalTypeName::Worm, AnimalTypeName::Lizard, AnimalTypeName::Tiger,
                                    AnimalTypeName::Rhino, AnimalTypeName::Godzilla};
    std::vector<AnimalPlan> plans;
    for (int g = 0; g < 5; ++g) {
        AnimalPlan plan;
        plan.animalTypeName = types[g];
        plan.animalGrade = static_cast<AnimalGrade>(g);
        plan.isDefaultOwned = true;
        plan.animalInfoPrefab = BodyTemplate(std::string(AnimalTypeNameText(types[g])));
        plans.push_back(plan);
    }
    return plans;
}

}  // namespace gametest
