#include "game/track/BlockBottomInfo.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/PlayerControllerBase.h"
#include "game/track/Spawner.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

using engine::vec3;

engine::Bounds BlockBottomInfo::MeshBounds() const {
    if (engine::MeshRenderer* r = bottom.Get()) return r->bounds();
    if (!reportedNoBottom_) {
        engine::Log::Error("BlockBottomInfo ", transform()->Path(), ": bottom is not set; the block measures as a point");
        reportedNoBottom_ = true;
    }
    return engine::Bounds(transform()->position(), vec3{0.f});
}

vec3 BlockBottomInfo::CenterTop() const {
    engine::Bounds b = MeshBounds();
    return {b.center.x, b.max().y, b.center.z};
}

float BlockBottomInfo::MeshLength() const {
    engine::Bounds b = MeshBounds();
    return b.max().z - b.min().z;
}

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
    o->GetComponents<Spawner>(out);
    for (engine::Transform* child : o->transform()->children()) CollectSpawners(child->gameObject(), out);
}
}  // namespace

std::vector<Spawner*> BlockBottomInfo::SortedSpawners() const {
    std::vector<Spawner*> spawners;
    CollectSpawners(gameObject(), spawners);
    std::stable_sort(spawners.begin(), spawners.end(),
                     [](const Spawner* a, const Spawner* b) { return Spawner::SpawnerSortComparerZ(a, b) < 0; });
    return spawners;
}

void BlockBottomInfo::RuntimeInitializeBlockInfo(BlockBottomInfo* previousBlock, int index, int totalCount) {
    PutOnBlockBottomLayer();
    RuntimeAttachWithPreviousBlock(previousBlock);
    blockIndex = index;
    blockTotalCount = totalCount;
}

void BlockBottomInfo::RuntimeAttachWithPreviousBlock(BlockBottomInfo* previousBlock) {
    if (!previousBlock) {
        transform()->SetPosition(vec3{0.f});
        return;
    }
    transform()->SetPosition(
        {previousBlock->MeshCenter().x, previousBlock->transform()->position().y, previousBlock->MeshMax().z});
}

void BlockBottomInfo::PutOnBlockBottomLayer() {
    if (LayerManager* layers = LayerManager::Instance())
        StaticMethod::SetLayerRecursively(gameObject(), layers->blockBottomLayerMask);
}

void BlockBottomInfo::Awake() {
    playerController = PlayerControllerBase::Instance();
    PutOnBlockBottomLayer();
}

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
}
