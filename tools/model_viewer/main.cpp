// model-viewer: a contact sheet of glTF models posed in one of their clips, each in its own
// cell with its own camera, for judging the generated models at phone size.
//
//   model-viewer --screenshot /tmp/sheet.png --clip Run --phase 0.5
//   model-viewer --screenshot /tmp/t.png --models Models/Animals/Tiger --view back --spheres 4
//   model-viewer --models Models/Town/Town,Models/Town/HouseA --view front    (a window; F1 inspects)
//
// Options besides the shared ones (--screenshot FILE, --size WxH, --headless, --frames N, ...):
//   --models A,B,...   content paths of models (default: the nine animals and the enemy human)
//   --clip A,B,...     the clips (animator states of the model's controller, else the model's
//                      own clips of those names) to pose; default Idle
//   --phase F,G,...    where in the clip, 0..1 (default 0.5); --animate plays the clips instead
// Every model is shown in every clip at every phase, one cell each, in that order.
//   --view V           three-quarter (default), side, back (as the game's camera), front, top
//   --spheres N        stand-in sphere cloud: a sphere on every N-th vertex, on its strongest bone
//                      (what the game's bake does), in the model's own colour
//   --columns N        cells per row (default 2)
// A model under Models/Human is turned round, so its front (-z) faces where the animals' do.
// Controllers are looked up at the model's path with Models/ replaced by Animators/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Model.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Resources.h"
#include "engine/desktop/AppRunner.h"
#include "engine/engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/render/render.h"
#include "engine/render/TextMesh.h"

using namespace engine;

namespace {

struct ViewerOptions {
    std::vector<std::string> models = {"Models/Animals/Worm",     "Models/Animals/Gorilla", "Models/Animals/Dino",
                                       "Models/Animals/Crocodile", "Models/Animals/Godzilla", "Models/Animals/Lizard",
                                       "Models/Animals/Tiger",    "Models/Animals/Snake",   "Models/Animals/Rhino",
                                       "Models/Human/EnemyHuman"};
    std::vector<std::string> clips = {"Idle"};
    std::vector<float> phases = {0.5f};
    bool animate = false;
    std::string view = "three-quarter";
    int spheres = 0;
    int columns = 2;
};

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string item; std::getline(s, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

bool ParseViewerOptions(const std::vector<std::string>& args, ViewerOptions& o, std::string& problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                problem = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--animate") {
            o.animate = true;
        } else if (a == "--models" || a == "--clip" || a == "--phase" || a == "--view" || a == "--spheres" ||
                   a == "--columns") {
            if (!value(v)) return false;
            try {
                if (a == "--models") o.models = Split(v);
                if (a == "--clip") o.clips = Split(v);
                if (a == "--phase") {
                    o.phases.clear();
                    for (const std::string& p : Split(v)) o.phases.push_back(std::stof(p));
                }
                if (a == "--view") o.view = v;
                if (a == "--spheres") o.spheres = std::max(0, std::stoi(v));
                if (a == "--columns") o.columns = std::max(1, std::stoi(v));
            } catch (const std::exception&) {
                problem = a + ": not a number: " + v;
                return false;
            }
        } else {
            problem = "unknown argument " + a;
            return false;
        }
    }
    if (o.view != "three-quarter" && o.view != "side" && o.view != "back" && o.view != "front" && o.view != "top") {
        problem = "--view: three-quarter, side, back, front or top, not " + o.view;
        return false;
    }
    if (o.models.empty() || o.clips.empty() || o.phases.empty()) {
        problem = "--models, --clip and --phase need at least one value";
        return false;
    }
    return true;
}

vec3 ViewDirection(const std::string& view) {
    // From the model towards the camera; models face +z.
    if (view == "side") return glm::normalize(vec3(1.f, 0.18f, 0.f));
    if (view == "back") return glm::normalize(vec3(0.f, 0.62f, -1.f));
    if (view == "front") return glm::normalize(vec3(0.f, 0.22f, 1.f));
    if (view == "top") return glm::normalize(vec3(0.f, 1.f, -0.05f));
    return glm::normalize(vec3(0.8f, 0.42f, 1.f));
}

// Pose the model's animator in the asked clip: a state of its controller when there is one,
// else a one-state controller made around the model's own clip.
void Pose(GameObject* top, const Model& model, const std::string& path, const std::string& clip, float phase,
          bool animate) {
    Animator* animator = top->GetComponent<Animator>();
    if (!animator) return;
    std::string controllerPath = path;
    if (controllerPath.rfind("Models/", 0) == 0) controllerPath.replace(0, 7, "Animators/");
    AssetRef<AnimatorController> controller;
    if (!Resources::Content().FindFile(controllerPath, "AnimatorController").empty())
        controller = AssetRef<AnimatorController>(controllerPath);
    if (!controller.Get() || controller.Get()->FindState(clip) < 0) {
        auto made = std::make_unique<AnimatorController>();
        AnimatorState state;
        state.name = clip;
        state.clip = model.FindClip(clip);
        if (!state.clip.Get()) {
            Log::Warning("model-viewer: ", path, " has no clip or state \"", clip, "\"; shown in its rest pose");
            return;
        }
        made->states.push_back(std::move(state));
        made->Resolve(path + " (viewer)");
        controller = AssetRef<AnimatorController>::Adopt(std::move(made));
    }
    animator->SetController(controller);
    animator->Play(clip, phase);
    animator->SetSpeed(animate ? 1.f : 0.f);
    animator->Evaluate(0.f);
}

// A sphere on every n-th vertex at its posed place, child of the vertex's strongest bone.
void AddSpheres(Scene& scene, SkinnedMeshRenderer& skin, int stride) {
    const Mesh* mesh = skin.mesh();
    if (!mesh || mesh->boneIndices.empty()) return;
    const std::vector<vec3>& posed = skin.skinnedPositions();
    float area = 0.f;
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
        vec3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
             c = mesh->positions[mesh->indices[t + 2]];
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    // About the spacing of the sampled vertices, so neighbouring spheres just touch.
    const float size = 1.05f * std::sqrt(area / static_cast<float>(posed.size()) * static_cast<float>(stride));
    AssetRef<Material> material = skin.materials.empty() ? AssetRef<Material>("Builtin/Default") : skin.materials[0];
    for (size_t i = 0; i < posed.size(); i += static_cast<size_t>(stride)) {
        int bone = mesh->boneIndices[i][0];
        Transform* parent = bone >= 0 && static_cast<size_t>(bone) < skin.bones.size() ? skin.bones[size_t(bone)].Get() : nullptr;
        GameObject* s = CreatePrimitive(scene, PrimitiveType::Sphere);
        s->transform()->SetPosition(posed[i]);
        s->transform()->SetLocalScale(vec3(size));
        if (parent) s->transform()->SetParent(parent, true);
        auto* r = s->GetComponent<MeshRenderer>();
        r->SetMaterial(material);
        r->castShadows = false;
    }
}

bool SetUpSheet(AppContext& context, const ViewerOptions& o) {
    Scene& scene = context.engine.scene();
    // The sun shines from above and behind the cameras' side, so the faces the cameras see are lit.
    const vec3 toCamera = ViewDirection(o.view);
    GameObject* sun = scene.CreateGameObject("Sun");
    sun->transform()->LookAt(glm::normalize(vec3(-toCamera.x * 0.6f + 0.25f, -1.f, -toCamera.z * 0.6f)));
    Light* light = sun->AddComponent<Light>();
    light->shadowDistance = 12.f;

    struct Cell {
        std::string path, clip;
        float phase;
    };
    std::vector<Cell> cells;
    for (const std::string& m : o.models)
        for (const std::string& c : o.clips)
            for (float p : o.phases) cells.push_back({m, c, p});
    const int count = static_cast<int>(cells.size());
    const int columns = std::min(o.columns, count);
    const int rows = (count + columns - 1) / columns;
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const Cell& cell = cells[static_cast<size_t>(i)];
        const std::string& path = cell.path;
        Model* model = Resources::Load<Model>(path);
        if (!model) continue;
        const vec3 origin(static_cast<float>(i) * 400.f, 0.f, 0.f);
        GameObject* top = model->Instantiate(scene);
        top->transform()->SetPosition(origin);
        if (path.find("Models/Human/") != std::string::npos) top->transform()->SetEulerAngles(vec3(0.f, 180.f, 0.f));
        Pose(top, *model, path, cell.clip, cell.phase, o.animate);

        GameObject* ground = CreatePrimitive(scene, PrimitiveType::Plane);
        ground->transform()->SetPosition(origin);
        ground->transform()->SetLocalScale(vec3(30.f));
        ground->GetComponent<MeshRenderer>()->SetMaterial(AssetRef<Material>("Data/Materials/Floor"));

        Bounds b(origin, vec3(0.f));
        bool any = false;
        std::vector<Renderer*> renderers;
        top->GetComponentsInChildren<Renderer>(renderers);
        for (Renderer* r : renderers) {
            Bounds rb = r->bounds();
            if (!any) b = rb; else b.Encapsulate(rb);
            any = true;
            if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(r); skin && o.spheres > 0) AddSpheres(scene, *skin, o.spheres);
        }

        const int col = placed % columns, row = placed / columns;
        ++placed;
        GameObject* camObject = scene.CreateGameObject("Camera " + path);
        Camera* cam = camObject->AddComponent<Camera>();
        cam->rect = glm::vec4(static_cast<float>(col) / columns, 1.f - static_cast<float>(row + 1) / rows,
                              1.f / columns, 1.f / rows);
        cam->depth = static_cast<float>(i);
        cam->fieldOfView = 35.f;
        const glm::ivec2 size = context.options.size;
        const float aspect = (size.x / static_cast<float>(columns)) / (size.y / static_cast<float>(rows));
        const float halfV = glm::radians(cam->fieldOfView) * 0.5f;
        const float halfH = std::atan(std::tan(halfV) * aspect);
        // Fit the box's corners into the view, leaving the bottom of the cell for the label.
        const float tanV = std::tan(halfV), tanH = std::tan(halfH);
        const vec3 forward = -toCamera;
        const vec3 right = glm::normalize(glm::cross(std::abs(toCamera.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0), forward));
        const vec3 up = glm::cross(forward, right);
        float distance = 0.f;
        for (int c = 0; c < 8; ++c) {
            vec3 corner = b.center + b.extents * vec3(c & 1 ? 1.f : -1.f, c & 2 ? 1.f : -1.f, c & 4 ? 1.f : -1.f);
            vec3 d = corner - b.center;
            float z = glm::dot(d, forward);
            distance = std::max(distance, std::abs(glm::dot(d, right)) / (tanH * 0.92f) - z);
            distance = std::max(distance, std::abs(glm::dot(d, up)) / (tanV * 0.75f) - z);
        }
        const float radius = glm::length(b.extents);
        // Aim a little below the middle, so the model sits above the label.
        const vec3 aim = b.center - up * (tanV * distance * 0.14f);
        camObject->transform()->SetPosition(aim + toCamera * distance);
        camObject->transform()->LookAt(aim, std::abs(toCamera.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0));
        cam->nearClipPlane = std::max(0.02f, std::min(distance * 0.4f, distance - radius * 2.f));
        cam->farClipPlane = distance + radius * 4.f;

        // The name at the bottom of the cell, in front of the camera.
        GameObject* label = scene.CreateGameObject("Label", camObject);
        const float near = distance * 0.5f;
        label->transform()->SetLocalPosition(vec3(0.f, -std::tan(halfV) * near * 0.86f, near));
        auto* text = label->AddComponent<TextMesh>();
        std::string name = path.substr(path.find_last_of('/') + 1);
        text->SetText(name + "  " + cell.clip +
                      (o.animate ? "" : " " + std::to_string(static_cast<int>(std::lround(cell.phase * 100))) + "%"));
        text->font = AssetRef<Font>("Fonts/DejaVuSans-Bold");
        text->fontSize = 32;
        text->characterSize = std::tan(halfV) * near * 0.09f / 3.2f * 10.f / 10.f;
        text->anchor = TextAnchor::LowerCenter;
        text->color = Color(0.15f, 0.17f, 0.25f, 1.f);
    }
    if (placed == 0) {
        Log::Error("model-viewer: none of the models could be loaded");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    AppRunner app("model-viewer");
    app.SetExtraUsage(
        "  --models A,B,...      content paths of models (default: the animals and the enemy human)\n"
        "  --clip A,B,...        the clips or animator states to pose (default Idle)\n"
        "  --phase F,G,...       0..1 into the clip (default 0.5); --animate plays them\n"
        "  --view V              three-quarter, side, back, front or top\n"
        "  --spheres N           a stand-in sphere on every N-th vertex\n"
        "  --columns N           cells per row (default 2)\n");
    if (int code = app.Parse(argc, argv); code >= 0) return code;
    ViewerOptions options;
    std::string problem;
    if (!ParseViewerOptions(app.rest(), options, problem)) {
        std::fprintf(stderr, "model-viewer: %s (see --help)\n", problem.c_str());
        return 2;
    }
    return app.Run([&](AppContext& context) { return SetUpSheet(context, options); });
}
