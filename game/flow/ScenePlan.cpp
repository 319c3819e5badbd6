/*
 * Selects the camera plan that frames a scene and carries out the designer edits on a plan. The
 * cameraPlans list is derived from the child objects: AddCameraPlan and ClearCameraPlan change the
 * tree first and then let RefreshCameraPlans rebuild the list. The sceneObjects list is not
 * derived; MakeStandardPanel appends to it and the refresh only drops its empty entries. The
 * commands registered at the end wrap these methods.
 */
#include "game/flow/ScenePlan.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/content/DesignerCommands.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/CameraPlan.h"
#include "game/ui/SimpleAnimParent.h"
#include "game/ui/UIManager.h"
#include "game/util/RectTransformExtensions.h"

using engine::GameObject;
using engine::Ref;

CameraPlan* ScenePlan::NowCameraPlan() const {
    if (cameraPlans.empty()) {
        // The flag is mutable because this const getter has to remember that it already logged;
        // RefreshCameraPlans clears it.
        if (!reportedNoCameraPlan_) {
            engine::Log::Error("ScenePlan ", transform()->Path(), " (", ToString(sceneName),
                               "): cameraPlans is empty; every scene plan needs at least one camera plan");
            reportedNoCameraPlan_ = true;
        }
        return nullptr;
    }
    int last = static_cast<int>(cameraPlans.size()) - 1;
    // With three plans an index of 5 picks plan 2 and an index of -1 picks plan 0. The entry
    // itself can be an empty reference, so callers must expect null even when the list has
    // entries.
    return cameraPlans[static_cast<size_t>(std::clamp(nowCameraIndex, 0, last))].Get();
}

void ScenePlan::InitializeThisScenePlan() {
    // Both values outlive a visit to the scene, so without this reset a scene entered again would
    // carry on with its last camera and its old time.
    nowCameraIndex = 0;
    accumTime = 0.f;
}

void ScenePlan::RefreshScenePlan() {
    nowCameraIndex = 0;
    gameObject()->SetName("ScenePlan : " + ToString(sceneName));
    RefreshCameraPlans();
}

GameObject* ScenePlan::MakeStandardPanel() {
    // In a scene document the UIManager is not findable through Instance(): look in the tree.
    UIManager* ui = nullptr;
    // The search stops at the first root that holds a UIManager; if none does, the last assignment
    // leaves ui null.
    for (GameObject* root : scene().roots())
        if ((ui = root->GetComponentInChildren<UIManager>(true))) break;
    // A missing UIManager and one without a main canvas both end as a null canvas, so a single
    // check and message cover them.
    engine::Canvas* canvas = ui ? ui->mainCanvas.Get() : nullptr;
    if (!canvas) {
        engine::Log::Error("ScenePlan ", transform()->Path(), ": MakeStandardPanel needs a UIManager with a mainCanvas");
        return nullptr;
    }
    GameObject* panel = scene().CreateGameObject("Panel : " + ToString(sceneName), canvas->gameObject());
    auto* rect = panel->AddComponent<engine::RectTransform>();
    auto* image = panel->AddComponent<engine::Image>();
    panel->AddComponent<SimpleAnimParent>();
    // The anchors span the canvas from corner to corner, and the four zero margins below make the
    // panel fill it and follow its size.
    rect->SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect->SetPivot({0.5f, 0.5f});
    RectTransformExtensions::SetLeft(rect, 0.f);
    RectTransformExtensions::SetRight(rect, 0.f);
    RectTransformExtensions::SetTop(rect, 0.f);
    RectTransformExtensions::SetBottom(rect, 0.f);
    image->SetColor({1.f, 1.f, 1.f, 0.f});
    // The panel is a child of the canvas and not of this plan, so this entry is what ties it to
    // the scene. Each call adds another panel, even if one with the same name exists.
    sceneObjects.emplace_back(panel);
    return panel;
}

CameraPlan* ScenePlan::AddCameraPlan() {
    // The number is the length of the list before the new child joins it: with two plans listed,
    // the child is named "Camera 2".
    GameObject* child = scene().CreateGameObject("Camera " + std::to_string(cameraPlans.size()), gameObject());
    auto* plan = child->AddComponent<CameraPlan>();
    // Needed for the new plan to appear in cameraPlans, since creating the child does not touch
    // the list.
    RefreshCameraPlans();
    return plan;
}

void ScenePlan::RefreshCameraPlans() {
    cameraPlans.clear();
    // Looks at direct children only, active or not; a CameraPlan deeper in the tree is not listed,
    // though ClearCameraPlan can still remove it.
    for (engine::Transform* child : transform()->children())
        if (auto* plan = child->gameObject()->GetComponent<CameraPlan>()) cameraPlans.emplace_back(plan);
    std::erase_if(sceneObjects, [](const Ref<GameObject>& o) { return o.IsEmpty(); });
    // Lets NowCameraPlan log again if the plan is still without cameras after this rebuild.
    reportedNoCameraPlan_ = false;
}

namespace {
// Active relative to the plan, so the command works the same on a scene document (whose
// objects are dormant) as on the running scene.
void CollectCameraPlanObjects(GameObject* o, std::vector<Ref<GameObject>>& out) {
    // An inactive object ends the walk for its whole subtree, so camera plans on it or below it
    // survive ClearCameraPlan.
    if (!o->activeSelf()) return;
    if (o->GetComponent<CameraPlan>()) out.emplace_back(o);
    for (engine::Transform* child : o->transform()->children()) CollectCameraPlanObjects(child->gameObject(), out);
}
}  // namespace

void ScenePlan::ClearCameraPlan() {
    std::vector<Ref<GameObject>> objects;
    // All targets are gathered before the first one is destroyed, so the child lists do not change
    // while they are being walked.
    for (engine::Transform* child : transform()->children()) CollectCameraPlanObjects(child->gameObject(), objects);
    // Parents were collected before their children, so going backwards destroys the children
    // first. The null check passes over an object that is already gone.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (GameObject* o = it->Get()) scene().DestroyImmediate(o);
    RefreshCameraPlans();
}

void ScenePlan::Visit(engine::Archive& a) {
    a.Enum("sceneName", sceneName);
    a.Field("cameraPlans", cameraPlans);
    a.Field("sceneObjects", sceneObjects);
    a.Field("nowCameraIndex", nowCameraIndex);
    a.Field("accumTime", accumTime);
}

// ---- designer commands (stampede-tool, inspector) ----------------------------------------------

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(ScenePlan, "RefreshScenePlan",
                                      "Renames each scene plan after its scene and refreshes its camera plans",
                                      [](ScenePlan& plan, engine::CommandContext&) {
                                          plan.RefreshScenePlan();
                                          return true;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(ScenePlan, "MakeStandardPanel",
                                      "Adds a full-screen transparent panel for the scene under UIManager's main "
                                      "canvas and lists it in the plan's sceneObjects (use --object)",
                                      [](ScenePlan& plan, engine::CommandContext& ctx) {
                                          if (plan.MakeStandardPanel()) return true;
                                          // MakeStandardPanel has logged the plan's path; this
                                          // text names the asset for whoever ran the command.
                                          ctx.error = "no UIManager with a mainCanvas in " + ctx.asset.path();
                                          return false;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(ScenePlan, "AddCameraPlan",
                                      "Adds a camera plan child \"Camera <n>\" to the scene plan (use --object)",
                                      [](ScenePlan& plan, engine::CommandContext&) {
                                          plan.AddCameraPlan();
                                          return true;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(ScenePlan, "RefreshCameraPlans",
                                      "Rebuilds cameraPlans from the children and drops dead sceneObjects",
                                      [](ScenePlan& plan, engine::CommandContext&) {
                                          plan.RefreshCameraPlans();
                                          return true;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(ScenePlan, "ClearCameraPlan",
                                      "Removes every camera plan below the scene plan (use --object)",
                                      [](ScenePlan& plan, engine::CommandContext&) {
                                          plan.ClearCameraPlan();
                                          return true;
                                      });
