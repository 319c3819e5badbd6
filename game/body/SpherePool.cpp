/*
 * Keeps hidden sphere copies in a stack and hands them out for new throws. Acquire pops entries
 * until one is usable and instantiates a new copy only when the stack runs dry. SphereInfo::Retire
 * brings copies back through Release.
 */
#include "game/body/SpherePool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "game/body/SphereInfo.h"

SpherePool* SpherePool::Of(engine::Transform* holder) {
    if (!holder) return nullptr;
    engine::GameObject* o = holder->gameObject();
    if (SpherePool* pool = o->GetComponent<SpherePool>()) return pool;
    return o->AddComponent<SpherePool>();
}

SphereInfo* SpherePool::Acquire(const SphereInfo& source) {
    const engine::MeshFilter* sourceFilter = source.GetComponent<engine::MeshFilter>();
    while (!idle_.empty()) {
        SphereInfo* copy = idle_.back().Get();
        idle_.pop_back();
        if (!copy || copy->gameObject()->activeSelf()) continue;  // destroyed, or taken back into use elsewhere
        engine::MeshFilter* filter = copy->GetComponent<engine::MeshFilter>();
        // An idle copy may have been made from another body's sphere, so its mesh can differ from
        // the source's.
        if (filter && sourceFilter && filter->mesh.Get() != sourceFilter->mesh.Get()) filter->mesh = sourceFilter->mesh;
        copy->isCastAway = false;
        copy->gameObject()->SetActive(true);
        return copy;
    }
    engine::GameObject* made = scene().Instantiate(source.gameObject(), transform());
    SphereInfo* copy = made ? made->GetComponent<SphereInfo>() : nullptr;
    if (!copy) return nullptr;
    ++createdCount_;
    // Without this link Retire would hide the copy but never return it here.
    copy->pool_ = this;
    copy->isCastAway = false;
    made->SetActive(true);
    return copy;
}

void SpherePool::Release(SphereInfo* copy) {
    if (copy) idle_.emplace_back(copy);
}
