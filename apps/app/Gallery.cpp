/*
 * Builds a grid of posed bodies, one camera per cell, and later cuts a drawn sheet of them into
 * picture files. SetUpGallery reads the roster from the scene document, places the bodies far
 * apart and fits each camera to its body's bounds. It also records the cell names in a shared
 * static list, which SplitSprites uses to name its files, so set-up must succeed first and both
 * must use the same column count.
 */
#include "apps/app/Gallery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/desktop/PngFile.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/TextMesh.h"
#include "game/autoplay/AutoplayComponents.h"
#include "game/body/SphereBaker.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerController.h"

using engine::GameObject;
using engine::vec3;

namespace {

struct Cell {
    engine::PrefabRef<> body;
    std::string name, label;
    float scale = 1.f;
    bool human = false;
};

// Index i here is cell i of the sheet, counted left to right from the top row; SplitSprites
// depends on that order.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

// The roster of the game scene's document, read without waking the scene.
const PlayerController* FindRoster(const std::string& sceneName) {
    // The returned roster belongs to the loaded document, not to the running scene. Roots are
    // searched in order and the first controller found wins.
    engine::SceneAsset* doc = engine::Resources::Load<engine::SceneAsset>(sceneName);
    if (!doc) return nullptr;
    for (const engine::Ref<GameObject>& root : doc->roots())
        if (GameObject* o = root.Get())
            if (auto* pc = o->GetComponentInChildren<PlayerController>(true)) return pc;
    return nullptr;
}

// Mid-run (the controller's run state half way through its cycle) or idle, held still.
void Pose(GameObject& body, bool human, bool running) {
    auto* anim = body.GetComponentInChildren<engine::Animator>(true);
    if (!anim) return;
    // The animals run on the bool "Run", the human on the trigger "Running".
    if (running) {
        if (human)
            anim->SetTrigger("Running");
        else
            anim->SetBool("Run", true);
    }
    // When the wanted state cannot be played, the body falls back to Idle.
    if (!anim->Play(running ? "Run" : "Idle", running ? 0.5f : 0.25f)) anim->Play("Idle", 0.5f);
    // Zero speed stops later ticks from advancing the clip. The zero-length evaluation then puts
    // the pose in place before the caller measures the body.
    anim->SetSpeed(0.f);
    anim->Evaluate(0.f);
}

// The first renderer's box replaces the starting one, so the object's own position does not
// stretch the result. Without renderers the result is a zero-sized box at that position.
engine::Bounds BoundsOf(GameObject& o) {
    std::vector<engine::Renderer*> renderers;
    o.GetComponentsInChildren<engine::Renderer>(renderers);
    engine::Bounds b(o.transform()->position(), vec3{0.f});
    bool any = false;
    for (engine::Renderer* r : renderers) {
        const engine::Bounds rb = r->bounds();
        if (!any) b = rb; else b.Encapsulate(rb);
        any = true;
    }
    return b;
}

}  // namespace

bool SetUpGallery(engine::Engine& engine, glm::ivec2 size, const GalleryOptions& options) {
    RegisterAutoplayComponents();  // and every room below
    engine::Resources::Attach(engine);
    engine::Scene& scene = engine.scene();

    std::vector<Cell> cells;
    // A missing roster is logged but does not end the set-up, as the human may still fill a cell.
    if (const PlayerController* roster = FindRoster(options.sceneName)) {
        if (roster->animalPlans.empty()) engine::Log::Error("gallery: ", options.sceneName, ": the roster (animalPlans) is empty");
        for (const AnimalPlan& plan : roster->animalPlans) {
            const AnimalInfo* info = plan.animalInfoPrefab.component();
            if (!info) {
                engine::Log::Error("gallery: ", AnimalTypeNameText(plan.animalTypeName), ": animalInfoPrefab \"",
                                   plan.animalInfoPrefab.path(), "\" is not a template with an AnimalInfo; left out");
                continue;
            }
            const std::string name(AnimalTypeNameText(plan.animalTypeName));
            // The y of animalScaleRange is the upper end, so the animal is shown at its largest.
            cells.push_back({plan.animalInfoPrefab, name, name + "  " + std::string(AnimalGradeText(plan.animalGrade)),
                             info->animalScaleRange.y, false});
        }
    } else {
        engine::Log::Error("gallery: ", options.sceneName, " holds no PlayerController with the roster");
    }
    // The sprite sheet holds roster animals only. A human template without a root is left out
    // quietly.
    if (engine::PrefabRef<> human(options.humanTemplate); !options.sprites && human.root())
        cells.push_back({human, "EnemyHuman", "Enemy human", 1.f, true});
    // Cleared first so that a second set-up does not append to the names of the previous one.
    Names().clear();
    for (const Cell& c : cells) Names().push_back(c.name);
    if (cells.empty()) {
        engine::Log::Error("gallery: there is no body to show");
        return false;
    }

    const vec3 toCamera = glm::normalize(vec3(0.8f, 0.42f, 1.f));  // three-quarters in front
    GameObject* sun = scene.CreateGameObject("Sun");
    // toCamera is about (0.59, 0.31, 0.74), so before normalising the target is about (-0.11, -1,
    // -0.45): light falls steeply and away from the cameras, onto the side they see.
    sun->transform()->LookAt(glm::normalize(vec3(-toCamera.x * 0.6f + 0.25f, -1.f, -toCamera.z * 0.6f)));
    sun->AddComponent<engine::Light>()->shadowDistance = 14.f;

    const int count = static_cast<int>(cells.size());
    // options.columns must be at least 1, because it divides below. Rows round up: 7 cells in 3
    // columns give (7 + 2) / 3 = 3 rows.
    const int columns = std::min(options.columns, count);
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const Cell& cell = cells[static_cast<size_t>(i)];
        // The wide spacing keeps neighbouring bodies out of each other's pictures, since all of
        // them share one scene.
        const vec3 origin(static_cast<float>(i) * 400.f, 0.f, 0.f);
        GameObject* body = scene.Instantiate(cell.body.root(), nullptr);
        // The grid place comes from i, so a body that fails to appear leaves its cell empty
        // without shifting the others.
        if (!body) continue;
        body->transform()->SetPosition(origin);
        body->transform()->SetLocalScale(vec3{cell.scale});
        // The human runs along its own -z: turned round it shows its front as the animals do.
        if (cell.human) body->transform()->SetEulerAngles(vec3(0.f, 180.f, 0.f));
        Pose(*body, cell.human, !options.sprites);

        if (!options.sprites) {
            GameObject* ground = engine::CreatePrimitive(scene, engine::PrimitiveType::Plane);
            ground->transform()->SetPosition(origin);
            ground->transform()->SetLocalScale(vec3(30.f));
            ground->GetComponent<engine::MeshRenderer>()->SetMaterial(engine::AssetRef<engine::Material>("Data/Materials/Floor"));
        }

        // Measured after scale, turn and pose, all of which change the box. The ground is a
        // separate object and does not count.
        const engine::Bounds b = BoundsOf(*body);
        const int col = i % columns, row = i / columns;
        GameObject* camObject = scene.CreateGameObject("Camera " + cell.label);
        auto* cam = camObject->AddComponent<engine::Camera>();
        // The rect is measured from the bottom left while rows count from the top. With 3 columns
        // and 3 rows, cell 4 is column 1, row 1, and gets x = 1/3, y = 1 - 2/3 = 1/3.
        cam->rect = glm::vec4(static_cast<float>(col) / columns, 1.f - static_cast<float>(row + 1) / rows, 1.f / columns,
                              1.f / rows);
        cam->depth = static_cast<float>(i);
        cam->fieldOfView = 35.f;
        if (options.sprites) cam->backgroundColor = engine::Color(0.f, 0.f, 0.f, 0.f);
        // The shape of one cell, not of the whole picture: 540x960 in 3 columns and 4 rows gives
        // 180 / 240 = 0.75.
        const float aspect = (size.x / static_cast<float>(columns)) / (size.y / static_cast<float>(rows));
        const float halfV = glm::radians(cam->fieldOfView) * 0.5f;
        const float tanV = std::tan(halfV), tanH = std::tan(std::atan(tanV * aspect));
        const vec3 forward = -toCamera;
        const vec3 right = glm::normalize(glm::cross(vec3(0, 1, 0), forward));
        const vec3 up = glm::cross(forward, right);
        // Finds the smallest distance at which all eight corners of the box fit. A corner z
        // further along the view than the centre has a half width of tanH * (distance + z) to fit
        // in, which is solved for distance. With tanH * 0.9 = 0.21, a corner 1 to the side and 0.5
        // nearer needs 1 / 0.21 + 0.5, about 5.3. Vertically the contact sheet fills only 0.7,
        // leaving room for the label.
        float distance = 0.f;
        for (int c = 0; c < 8; ++c) {
            const vec3 d = b.extents * vec3(c & 1 ? 1.f : -1.f, c & 2 ? 1.f : -1.f, c & 4 ? 1.f : -1.f);
            const float z = glm::dot(d, forward);
            distance = std::max(distance, std::abs(glm::dot(d, right)) / (tanH * 0.9f) - z);
            distance = std::max(distance, std::abs(glm::dot(d, up)) / (tanV * (options.sprites ? 0.9f : 0.7f)) - z);
        }
        const float radius = glm::length(b.extents);
        // Aiming below the centre lifts the body by 16% of the half height, clear of the label.
        const vec3 aim = b.center - up * (options.sprites ? 0.f : tanV * distance * 0.16f);
        camObject->transform()->SetPosition(aim + toCamera * distance);
        camObject->transform()->LookAt(aim, vec3(0, 1, 0));
        // The label hangs at half the distance, so the near plane may not pass 0.4 of it. At
        // distance 10, radius 2 gives min(4, 6) = 4 and radius 4 gives min(4, 2) = 2.
        cam->nearClipPlane = std::max(0.02f, std::min(distance * 0.4f, distance - radius * 2.f));
        cam->farClipPlane = distance + radius * 4.f;

        if (options.sprites) continue;
        GameObject* label = scene.CreateGameObject("Label", camObject);
        const float near = distance * 0.5f;
        // Offset and character size both scale with tanV * near, the half height of the view
        // there, so labels look equally large in every cell whatever its camera distance.
        label->transform()->SetLocalPosition(vec3(0.f, -tanV * near * 0.84f, near));
        auto* text = label->AddComponent<engine::TextMesh>();
        text->SetText(cell.label);
        text->font = engine::AssetRef<engine::Font>("Fonts/DejaVuSans-Bold");
        text->fontSize = 32;
        text->characterSize = tanV * near * 0.03f;
        text->anchor = engine::TextAnchor::LowerCenter;
        text->color = engine::Color(0.15f, 0.17f, 0.25f, 1.f);
    }
    return true;
}

const std::vector<std::string>& SpriteNames() { return Names(); }

// Needs the names of a successful SetUpGallery, since an empty list would give zero rows to divide
// by. `columns` must match the value the sheet was drawn with.
bool SplitSprites(const std::string& sheetFile, const std::string& dir, int columns, std::string& error) {
    engine::RgbaImage sheet;
    if (!engine::ReadPng(sheetFile, sheet, error)) return false;
    const std::vector<std::string>& names = Names();
    const int count = static_cast<int>(names.size());
    columns = std::max(1, std::min(columns, count));
    const int rows = (count + columns - 1) / columns;
    // Whole-number division: a 768 pixel sheet in 3 columns gives 256 each, and any remainder at
    // the right or bottom edge is not copied.
    const int w = sheet.size.x / columns, h = sheet.size.y / rows;
    for (int i = 0; i < count; ++i) {
        const int x0 = (i % columns) * w, y0 = (i / columns) * h;
        engine::RgbaImage on, off;
        on.size = off.size = {w, h};
        on.pixels.resize(size_t(w) * size_t(h) * 4);
        off.pixels.resize(on.pixels.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = sheet.At(x0 + x, y0 + y);
                uint8_t* a = on.pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
                uint8_t* b = off.pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
                std::copy(p, p + 4, a);
                // The unlit slot: the same outline, dark and without colour.
                const float l = (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.f;
                // Squeezes brightness into a dark band: black becomes 46 and white 102. Alpha is
                // copied unchanged, which preserves the outline.
                const auto grey = static_cast<uint8_t>(std::lround(255.f * (0.18f + 0.22f * l)));
                b[0] = b[1] = b[2] = grey;
                b[3] = p[3];
            }
        // The first failed write ends the work; files already written stay in the folder.
        if (!engine::WritePng(dir + "/" + names[size_t(i)] + ".png", on, error) ||
            !engine::WritePng(dir + "/" + names[size_t(i)] + "_Off.png", off, error))
            return false;
    }
    return true;
}
