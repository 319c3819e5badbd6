// SpherePool: the thrown copies of body spheres, kept for reuse. It sits on the stage's debris
// holder (notImportantEnvs), so a stage's copies go with the stage; within a stage every copy
// that was hidden (after its auto-hide or at the end of a flight back) is handed out again, so a
// steady run makes no new objects for its throws.
//
//   SpherePool* pool = SpherePool::Of(holder);       // the holder's pool, made on first use
//   SphereInfo* copy = pool->Acquire(*bodySphere);   // active, not yet thrown
//   ...
//   copy->Retire();                                  // hidden, idle again
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SphereInfo;

class SpherePool : public engine::Component {
    ENGINE_COMPONENT(SpherePool)
public:
    // The pool on `holder` (added when it has none); null for no holder.
    static SpherePool* Of(engine::Transform* holder);

    // An idle copy (or a new copy of `source` under the pool's object), made active, with the
    // source's mesh, not thrown and without a running move.
    SphereInfo* Acquire(const SphereInfo& source);
    // `copy` (hidden by the caller) may be handed out again.
    void Release(SphereInfo* copy);

    int createdCount() const { return createdCount_; }
    size_t idleCount() const { return idle_.size(); }

private:
    std::vector<engine::Ref<SphereInfo>> idle_;
    int createdCount_ = 0;
};
