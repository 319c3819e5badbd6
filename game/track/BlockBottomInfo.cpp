/*
 * Measures one block of the track, joins it to the block before it, and bakes its floor and side
 * walls for designers. The measurements come from the bounds of the bottom renderer, so they
 * follow the block when it moves. RuntimeInitializeBlockInfo does the joining and then swaps floor
 * and wall meshes for ones without the faces the camera cannot see; it must be called in track
 * order, as it reads the finished position of the previous block. BakeBottom creates the bottom
 * and sideWallsParent that the runtime half relies on.
 */
#include "game/track/BlockBottomInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/PlayerControllerBase.h"
#include "game/track/Spawner.h"
#include "game/track/StageManagerBase.h"
#include "game/util/DesignerLookup.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

using engine::vec3;

// Without a floor the block counts as a point at its own position, so joining and measuring still
// work. The flag limits the error to one line per block, as the measuring methods may ask often.
engine::Bounds BlockBottomInfo::MeshBounds() const {
    if (engine::MeshRenderer* r = bottom.Get()) return r->bounds();
    if (!reportedNoBottom_) {
        engine::Log::Error("BlockBottomInfo ", transform()->Path(), ": bottom is not set; the block measures as a point");
        reportedNoBottom_ = true;
    }
    return engine::Bounds(transform()->position(), vec3{0.f});
}

// The middle of the floor seen from above, at the height of its highest point.
vec3 BlockBottomInfo::CenterTop() const {
    engine::Bounds b = MeshBounds();
    return {b.center.x, b.max().y, b.center.z};
}

float BlockBottomInfo::MeshLength() const {
    engine::Bounds b = MeshBounds();
    return b.max().z - b.min().z;
}

// How far the player has come along the block, from the block's origin to the floor's far edge.
// With the block at z 40 and the edge at 60, a player at 45 gives 0.25. The result is not clamped:
// 70 gives 1.5, and a player before the block gives a negative value. Without a player, or with
// zero length, it is 0.
float BlockBottomInfo::PlayerPosPerone() const {
    PlayerControllerBase* pc = PlayerControllerBase::Instance();
    engine::Transform* player = pc ? pc->NowPlayerTransform() : nullptr;
    if (!player) return 0.f;
    float blockZ = transform()->position().z;
    float length = MeshMax().z - blockZ;
    return length != 0.f ? (player->position().z - blockZ) / length : 0.f;
}

namespace {
void CollectSpawners(engine::GameObject* o, std::vector<Spawner*>& out) {
    // Active relative to the block itself, so the dormant copy of a template (which may sit
    // under an inactive holder) sorts the same way as the built block.
    if (!o->activeSelf()) return;
    // Parents are added before their children, and an inactive object drops out with everything
    // below it. This hierarchy order decides ties in the sort.
    o->GetComponents<Spawner>(out);
    for (engine::Transform* child : o->transform()->children()) CollectSpawners(child->gameObject(), out);
}
}  // namespace

std::vector<Spawner*> BlockBottomInfo::SortedSpawners() const {
    std::vector<Spawner*> spawners;
    CollectSpawners(gameObject(), spawners);
    // Stable, so spawners that compare as equal keep their hierarchy order and repeated calls on
    // an unchanged block give the same sequence.
    std::stable_sort(spawners.begin(), spawners.end(),
                     [](const Spawner* a, const Spawner* b) { return Spawner::SpawnerSortComparerZ(a, b) < 0; });
    return spawners;
}

// Called once the block is instantiated. The layer is set recursively on whatever hangs under the
// block at this moment, so objects added later need their own layer. Index and count are just
// stored, and pieces outside the pattern pass 0 for both.
void BlockBottomInfo::RuntimeInitializeBlockInfo(BlockBottomInfo* previousBlock, int index, int totalCount) {
    PutOnBlockBottomLayer();
    RuntimeAttachWithPreviousBlock(previousBlock);
    TrimSideWalls();
    blockIndex = index;
    blockTotalCount = totalCount;
}

void BlockBottomInfo::RuntimeAttachWithPreviousBlock(BlockBottomInfo* previousBlock) {
    // No previous block means the start of a chain, which lies at the world origin.
    if (!previousBlock) {
        transform()->SetPosition(vec3{0.f});
        return;
    }
    // The block starts where the previous floor ends: a floor reaching z 20 puts this block at z
    // 20. This relies on the block's own floor beginning at its origin, as ArrangeBottom sets it.
    // Height comes from the previous transform rather than its mesh, so a floor of another
    // thickness does not raise or lower the track.
    transform()->SetPosition(
        {previousBlock->MeshCenter().x, previousBlock->transform()->position().y, previousBlock->MeshMax().z});
    // Has to follow the move, since it compares the world bounds of the two floors.
    OpenFrontBehind(*previousBlock);
}

namespace {
// True for the built-in cube without rotation. A quaternion and its negative describe the same
// rotation, hence the absolute value of w; the tolerance allows about half a degree. The filter is
// handed back even when the answer is false and may then be null, so callers use it after a true
// result.
bool IsUnturnedCube(engine::MeshRenderer& renderer, engine::MeshFilter*& filter) {
    filter = renderer.GetComponent<engine::MeshFilter>();
    if (!filter || filter->mesh.path() != engine::PrimitivePath(engine::PrimitiveType::Cube)) return false;
    return std::abs(std::abs(renderer.transform()->rotation().w) - 1.f) <= 1e-5f;
}

// The mesh at `path` when it loads, so that a missing model leaves the cube in place: a hidden
// face drawn is better than a floor or wall missing.
bool UseMesh(engine::MeshFilter& filter, const char* path) {
    engine::AssetRef<engine::Mesh> mesh{std::string(path)};
    if (!mesh.Get()) return false;
    filter.mesh = std::move(mesh);
    return true;
}
}  // namespace

void BlockBottomInfo::TrimSideWalls() {
    engine::MeshRenderer* floor = bottom.Get();
    engine::Transform* walls = sideWallsParent.Get();
    // A designer's model has its own shape, and the swaps below assume a generated box.
    if (isCustomBlock || !floor || !walls) return;
    const engine::Bounds f = floor->bounds();
    const engine::Light* sun = scene().FindObjectOfType<engine::Light>();
    // The sideways direction in which the light travels. Without a light it is 0, which matches
    // neither side below, so the walls keep their shadows.
    const float sunX = sun ? sun->transform()->forward().x : 0.f;
    std::vector<engine::MeshRenderer*> renderers;
    walls->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    // Absorbs rounding in the bounds, so faces meant to touch count as touching.
    constexpr float kSlack = 1e-3f;
    for (engine::MeshRenderer* wall : renderers) {
        const engine::Bounds w = wall->bounds();
        // A wall belongs to a side when it lies wholly beyond that edge of the floor. With a floor
        // from x -3 to 3, a wall from -3.3 to -3.1 is left with a gap of 0.1; one that overlaps
        // the floor is neither and is skipped.
        const bool left = w.max().x <= f.min().x + kSlack;
        const bool right = w.min().x >= f.max().x - kSlack;
        if (!left && !right) continue;
        // The sun throws a wall's shadow to one side: off the floor's edge it falls into the sky.
        if (nothingBeside && ((left && sunX < 0.f) || (right && sunX > 0.f))) wall->castShadows = false;
        engine::MeshFilter* filter = nullptr;
        const float gap = left ? f.min().x - w.max().x : w.min().x - f.max().x;
        // A wider gap would let the camera see the face that the other mesh leaves out, and that
        // mesh fits just in place of an unturned cube.
        if (gap > kWallGap || !IsUnturnedCube(*wall, filter)) continue;
        // Through the gap the camera sees the wall's side down to a little below the floor's top;
        // the open third must lie deeper than that.
        const bool hidden = w.min().z >= f.min().z - kSlack && w.max().z <= f.max().z + kSlack &&
                            f.min().y <= w.min().y + kSlack && f.max().y >= w.min().y + w.size().y / 3.f + kHiddenDepth;
        // The floor must cover the wall's whole length and reach as low as it does. In height, a
        // wall from y -3 to 0 has its lowest third end at -2, so the floor's top must be at least
        // kHiddenDepth above -2. If the mesh does not load, the cube stays.
        if (hidden) UseMesh(*filter, kSideWallMesh);
    }
}

// Replaces this floor's cube with the open-front mesh when the previous floor hides its front face
// completely.
void BlockBottomInfo::OpenFrontBehind(const BlockBottomInfo& previous) {
    engine::MeshRenderer* floor = bottom.Get();
    engine::MeshRenderer* before = previous.bottom.Get();
    engine::MeshFilter* filter = nullptr;
    // Only an unturned floor has its front face at its smallest z, and only a box (not a
    // designer's model, which may be a ramp) fills its bounds to cover it.
    if (isCustomBlock || previous.isCustomBlock || !floor || !before || !IsUnturnedCube(*floor, filter)) return;
    const auto* beforeFilter = before->GetComponent<engine::MeshFilter>();
    // The conditional produces a temporary string, and binding it to a const reference keeps it
    // alive to the end of the method.
    const std::string& beforeMesh = beforeFilter ? beforeFilter->mesh.path() : std::string();
    // The previous floor may have been swapped already, as blocks are joined in order. Accepting
    // the open-front mesh as well lets the third and later floors be opened too.
    if (beforeMesh != engine::PrimitivePath(engine::PrimitiveType::Cube) && beforeMesh != kOpenFrontFloorMesh) return;
    const engine::Bounds mine = floor->bounds(), theirs = before->bounds();
    constexpr float kSlack = 1e-3f;
    // The previous floor must end where this one begins and be at least as wide, as low and as
    // high. A floor from x -4 to 4 behind one from -3 to 3 keeps its front, because one unit would
    // show on either side.
    const bool covered = std::abs(theirs.max().z - mine.min().z) <= kSlack && theirs.min().x <= mine.min().x + kSlack &&
                         theirs.max().x >= mine.max().x - kSlack && theirs.min().y <= mine.min().y + kSlack &&
                         theirs.max().y >= mine.max().y - kSlack;
    if (covered) UseMesh(*filter, kOpenFrontFloorMesh);
}

void BlockBottomInfo::PutOnBlockBottomLayer() {
    // Without a LayerManager the objects keep the layers they have.
    if (LayerManager* layers = LayerManager::Instance())
        StaticMethod::SetLayerRecursively(gameObject(), layers->blockBottomLayerMask);
}

void BlockBottomInfo::Awake() {
    playerController = PlayerControllerBase::Instance();
    // Set at creation as well as in RuntimeInitializeBlockInfo, so a block that is never joined to
    // a track still gets the layer.
    PutOnBlockBottomLayer();
}

// The bottom and sideWallsParent references are recorded with the block, which is how a loaded
// block finds the floor that was baked into it.
void BlockBottomInfo::Visit(engine::Archive& a) {
    a.Field("playerController", playerController);
    a.Field("isCustomBlock", isCustomBlock);
    a.Field("customBlockFBX", customBlockFBX);
    a.Field("blockScaleX", blockScaleX);
    a.Field("blockScaleY", blockScaleY);
    a.Field("blockScaleZ", blockScaleZ);
    a.Field("blockScaleMultiplyFactor", blockScaleMultiplyFactor);
    a.Field("bottom", bottom);
    a.Field("sideWallsParent", sideWallsParent);
    a.Field("blockIndex", blockIndex);
    a.Field("blockTotalCount", blockTotalCount);
    a.Field("nothingBeside", nothingBeside);
}

// ---- designer commands (stampede-tool, inspector) ----------------------------------------------

void BlockBottomInfo::ArrangeBottom(engine::GameObject* object) {
    if (!object) return;
    // For a cube of edge 1 centred on its origin, a scale of y 2 and z 20 gives the position (0,
    // -1, 10): the top lies at height 0 and the floor runs from z 0 to 20.
    // RuntimeAttachWithPreviousBlock counts on this layout.
    const vec3 scale = object->transform()->localScale();
    object->transform()->SetLocalPosition({0.f, -0.5f * scale.y, 0.5f * scale.z});
}

// Rebuilds the floor from the block's settings.
bool BlockBottomInfo::BakeBottom(std::string* error) {
    // Logs the reason first and moves it into error afterwards, as the string is empty or
    // unspecified after the move.
    auto fail = [&](std::string why) {
        engine::Log::Error("BlockBottomInfo ", transform()->Path(), ": ", why, "; the floor is left as it was");
        if (error) *error = std::move(why);
        return false;
    };
    // The sources are checked here, before the old floor is destroyed, so a missing stage, model
    // or wall template costs the block nothing.
    StageManagerBase* stage = DesignerLookup::Find<StageManagerBase>();
    if (!stage) return fail("no StageManager in the game scene to take the floor's materials from");
    if (isCustomBlock && !customBlockFBX.root()) return fail("customBlockFBX \"" + customBlockFBX.path() + "\" is not a model");
    if (!isCustomBlock && !stage->sideWallPrefab.root())
        return fail("StageManager.sideWallPrefab \"" + stage->sideWallPrefab.path() + "\" is not a template");

    if (LayerManager* layers = DesignerLookup::Find<LayerManager>())
        StaticMethod::SetLayerRecursively(gameObject(), layers->blockBottomLayerMask);
    // The walls below are placed at local positions computed from the floor's world bounds; the
    // two agree because the block stands at the origin.
    transform()->SetPosition(vec3{0.f});
    engine::Scene& s = scene();
    if (engine::MeshRenderer* old = bottom.Get()) s.DestroyImmediate(old->gameObject());
    if (engine::Transform* old = sideWallsParent.Get()) s.DestroyImmediate(old->gameObject());
    // Cleared so that neither field refers to a destroyed object while the new floor is built.
    bottom = nullptr;
    sideWallsParent = nullptr;

    if (isCustomBlock) {
        engine::GameObject* model = s.Instantiate(customBlockFBX.root(), transform());
        model->SetName("customBottom " + customBlockFBX.root()->name());
        model->transform()->SetLocalScale(vec3{1.f});
        engine::MeshRenderer* renderer = model->GetComponentInChildren<engine::MeshRenderer>(true);
        if (!renderer) return fail("customBlockFBX \"" + customBlockFBX.path() + "\" has no mesh renderer");
        // The first renderer found in the model becomes the floor that gets measured, and the
        // collider goes on that same object so it follows the visible shape.
        bottom = renderer;
        renderer->gameObject()->AddComponent<engine::MeshCollider>();
        return true;
    }

    engine::GameObject* floor = engine::CreatePrimitive(s, engine::PrimitiveType::Cube, gameObject());
    floor->SetName("bottom");
    // Only the width takes the factor: a factor of 0.5 and a blockScaleX of 8 make a floor 4 wide.
    floor->transform()->SetLocalScale({blockScaleMultiplyFactor * static_cast<float>(blockScaleX),
                                       static_cast<float>(blockScaleY), static_cast<float>(blockScaleZ)});
    auto* renderer = floor->GetComponent<engine::MeshRenderer>();
    renderer->materials = {stage->blockBottomMat};
    // The track hangs in the sky: the floor's shadow could only fall below it, where nothing
    // receives one, so it stays out of the shadow map (the side walls and what stands on the
    // floor still cast onto it).
    renderer->castShadows = false;
    floor->AddComponent<engine::BoxCollider>();
    // Must follow the scaling, because the position is derived from the scale.
    ArrangeBottom(floor);
    // The recursive layer call above ran before this object existed, so the layer is copied by
    // hand; the wall holder and walls need the same.
    floor->SetLayer(gameObject()->layer());
    bottom = renderer;

    engine::GameObject* walls = s.CreateGameObject("side walls parent", gameObject());
    walls->SetLayer(gameObject()->layer());
    sideWallsParent = walls->transform();
    // Read after scaling and arranging. A floor from x -3 to 3 puts the walls at -3.24 and 3.24.
    const engine::Bounds floorBounds = renderer->bounds();
    const float xs[2] = {floorBounds.min().x - 0.24f, floorBounds.max().x + 0.24f};  // left, right
    for (float x : xs) {
        engine::GameObject* wall = s.Instantiate(stage->sideWallPrefab.root(), walls);
        // Half the floor's height down, which is the height ArrangeBottom gives the floor's
        // centre.
        wall->transform()->SetLocalPosition({x, -static_cast<float>(blockScaleY) * 0.5f, 0.f});
        wall->transform()->SetLocalScale({2.f, static_cast<float>(blockScaleY), static_cast<float>(blockScaleZ)});
        if (auto* wallRenderer = wall->GetComponentInChildren<engine::MeshRenderer>(true))
            wallRenderer->materials = {stage->sideWallMat};
        // A collider is added just when the template brings none, and the next line makes the one
        // found solid.
        if (!wall->GetComponentInChildren<engine::BoxCollider>(true)) wall->AddComponent<engine::BoxCollider>();
        if (auto* box = wall->GetComponentInChildren<engine::BoxCollider>(true)) box->SetIsTrigger(false);
        StaticMethod::SetLayerRecursively(wall, LayerMask::FromLayer(gameObject()->layer()));
    }
    return true;
}

// Counts the spawners that could not be filled and keeps going after a failure, so one bad entry
// does not leave the rest empty. MathGate groups are passed over before Spawn is called and do not
// count as failed.
int BlockBottomInfo::AllSpawnersSpawn() {
    int failed = 0;
    for (Spawner* spawner : SortedSpawners())
        if (spawner->spawnTypeName != SpawnTypeName::MathGate && !spawner->Spawn()) ++failed;
    return failed;
}

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(BlockBottomInfo, "BakeBottom",
                                      "Builds the block's floor: a generated box of blockScale x/y/z with its two side "
                                      "walls, or the customBlockFBX model (isCustomBlock)",
                                      [](BlockBottomInfo& block, engine::CommandContext& ctx) {
                                          // BakeBottom writes its reason straight into the
                                          // command's error.
                                          return block.BakeBottom(&ctx.error);
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(BlockBottomInfo, "ArrangeBottom",
                                      "Places the block's floor so that its top lies at the block's height and it "
                                      "reaches forward from the block",
                                      [](BlockBottomInfo& block, engine::CommandContext& ctx) {
                                          engine::MeshRenderer* floor = block.bottom.Get();
                                          // A block that was not baked has nothing to move, and
                                          // the designer is told so.
                                          if (!floor) {
                                              ctx.error = "the block has no bottom to arrange";
                                              return false;
                                          }
                                          BlockBottomInfo::ArrangeBottom(floor->gameObject());
                                          return true;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(BlockBottomInfo, "AllSpawnersSpawn",
                                      "Fills every spawner of the block from the spawn table, except the MathGate "
                                      "groups, which are placed by hand",
                                      [](BlockBottomInfo& block, engine::CommandContext& ctx) {
                                          const int failed = block.AllSpawnersSpawn();
                                          // The total includes the MathGate groups that were
                                          // skipped: 4 filled spawners and 2 gates print "6
                                          // spawners, 0 could not be filled".
                                          ctx.out << block.SortedSpawners().size() << " spawners, " << failed
                                                  << " could not be filled\n";
                                          if (failed == 0) return true;
                                          ctx.error = std::to_string(failed) + " spawners could not be filled (see the log)";
                                          return false;
                                      });
