// BlockBottomInfo: one floor piece of the track (start, pattern, goal line, end, after-end and
// multiplier blocks). Every measure comes from the world bounds of its floor mesh `bottom`.
// The track runs along +z: RuntimeAttachWithPreviousBlock puts a block at the far end of the one
// before it.
//
// At creation (Awake) the block takes the player's controller (PlayerControllerBase, which the
// player's room implements) and moves its tree to the block-bottom layer.
//
// Designer commands (stampede-tool, inspector; never called in play): BakeBottom builds the floor
// (a generated box with side walls, or the designer's model), ArrangeBottom places a floor so its
// top lies at the block's height and it reaches forward, AllSpawnersSpawn fills every spawner but
// the hand-placed gate groups. They read the spawn table and the floor's materials from the
// StageManager (DesignerLookup: the game scene's when a template is edited on its own).
#pragma once

#include <string>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/render/Bounds.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine
class PlayerControllerBase;
class Spawner;

class BlockBottomInfo : public engine::Component {
    ENGINE_COMPONENT(BlockBottomInfo)
public:
    engine::Ref<PlayerControllerBase> playerController;
    bool isCustomBlock = false;
    engine::PrefabRef<> customBlockFBX;
    int blockScaleX = 6;    // 0..10
    int blockScaleY = 2;    // 0..100
    int blockScaleZ = 10;   // 0..1000
    float blockScaleMultiplyFactor = 1.2f;  // on the width only
    engine::Ref<engine::MeshRenderer> bottom;
    engine::Ref<engine::Transform> sideWallsParent;
    int blockIndex = 0;
    int blockTotalCount = 0;
    // Nothing stands beside the floor (the track hangs in the sky), so a side wall's shadow
    // thrown away from the floor falls on nothing; false where something does (the end block,
    // beside which the castle's towers stand).
    bool nothingBeside = true;

    // World bounds of `bottom` (a zero box at the block when it has none: a content error,
    // logged once per block).
    engine::Bounds MeshBounds() const;
    engine::vec3 MeshMax() const { return MeshBounds().max(); }
    engine::vec3 MeshMin() const { return MeshBounds().min(); }
    engine::vec3 MeshCenter() const { return MeshBounds().center; }
    // The middle of the floor's top face.
    engine::vec3 CenterTop() const;
    float MeshLength() const;
    bool IsFirstBlock() const { return blockIndex == 0; }
    bool IsLastBlock() const { return blockIndex + 1 == blockTotalCount; }
    // The current player's progress over this block, as a fraction.
    float PlayerPosPerone() const;
    // Every Spawner on the block's active descendants, nearest (smallest world z) first.
    std::vector<Spawner*> SortedSpawners() const;

    // Block-bottom layer, attached behind `previousBlock` (the world origin without one), and
    // the two numbers stored.
    void RuntimeInitializeBlockInfo(BlockBottomInfo* previousBlock, int blockIndex, int blockTotalCount);
    void RuntimeAttachWithPreviousBlock(BlockBottomInfo* previousBlock);
    // The track's blocks join end to end at one height, so a floor's front face is pressed
    // against the back of the floor before it: as wide as the track, facing the camera and never
    // seen. A built-in cube floor whose front `previous`'s box floor covers wholly takes the cube
    // without that face (kOpenFrontFloorMesh, the same bounds); any other floor is left alone.
    void OpenFrontBehind(const BlockBottomInfo& previous);
    static constexpr const char* kOpenFrontFloorMesh = "Models/Track/Floor#OpenFront";
    // For each side wall wholly beside the floor: with nothingBeside, one whose shadow the
    // scene's sun throws away from the floor casts none (it would fall into the sky and only
    // widen the part of the floor that looks the shadow map up). A built-in cube wall at most kWallGap off the floor's edge,
    // whose lowest third lies wholly beside the floor and kHiddenDepth or more below its top,
    // takes kSideWallMesh, whose sides leave that third out: it faces the floor's edge, hidden
    // from every camera above the track.
    void TrimSideWalls();
    static constexpr float kWallGap = 0.15f;
    static constexpr float kHiddenDepth = 0.5f;
    static constexpr const char* kSideWallMesh = "Models/Track/Floor#SideWall";

    // ---- designer commands ----
    // False, with the reason in `error`, when the game scene's StageManager (or, for a custom
    // block, its model) is missing; the block is left as it was.
    bool BakeBottom(std::string* error = nullptr);
    // Local position (0, -0.5 x its scale y, 0.5 x its scale z).
    static void ArrangeBottom(engine::GameObject* object);
    // Spawn() on every spawner of SortedSpawners but the MathGate ones. The number of spawners
    // that could not be filled (each logged).
    int AllSpawnersSpawn();

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    void PutOnBlockBottomLayer();
    mutable bool reportedNoBottom_ = false;
};
