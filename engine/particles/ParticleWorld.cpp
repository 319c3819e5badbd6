#include "engine/particles/ParticleWorld.h"

#include "engine/particles/ParticleSystem.h"

namespace engine {

namespace {
// Enough for the effects alive at once in a busy frame; arrays grown beyond the cap (a system
// that once held thousands) are not kept, so what is kept stays small.
constexpr size_t kMaxKeptStorages = 16;
constexpr size_t kMaxKeptParticles = 512;
}  // namespace

ParticleWorld& ParticleWorld::Get(Engine& engine) {
    if (auto* w = engine.GetSystem<ParticleWorld>()) return *w;
    return engine.AddSystem<ParticleWorld>(engine);
}

ParticleWorld::~ParticleWorld() {
    // The scene goes first, but a system left behind must not point at a dead world.
    for (ParticleSystem* s : systems_) {
        s->world_ = nullptr;
        s->index_ = -1;
    }
}

void ParticleWorld::Add(ParticleSystem* s) {
    if (s->world_) return;
    s->world_ = this;
    s->index_ = static_cast<int>(systems_.size());
    systems_.push_back(s);
}

void ParticleWorld::Remove(ParticleSystem* s) {
    if (s->world_ != this) return;
    const size_t i = static_cast<size_t>(s->index_);
    if (i + 1 != systems_.size()) {
        systems_[i] = systems_.back();
        systems_[i]->index_ = static_cast<int>(i);
    }
    systems_.pop_back();
    s->world_ = nullptr;
    s->index_ = -1;
}

void ParticleWorld::LateUpdate() {
    // A snapshot: a stop action may switch a system's object off (it leaves the list) or
    // destroy it while the others step.
    step_.assign(systems_.begin(), systems_.end());
    const TimeState& t = engine_.time();
    for (const Ref<ParticleSystem>& r : step_) {
        ParticleSystem* s = r.Get();
        if (!s || s->world_ != this) continue;
        s->Simulate(s->main.useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    }
}

}  // namespace engine

namespace engine {

void ParticleWorld::Lend(ParticleStorage& storage) {
    if (kept_.empty()) return;
    std::swap(storage, kept_.back());
    kept_.pop_back();  // the empty arrays swapped out own nothing
}

void ParticleWorld::GiveBack(ParticleStorage& storage) {
    if (kept_.size() >= kMaxKeptStorages || storage.particles.capacity() > kMaxKeptParticles) return;
    if (kept_.capacity() == 0) kept_.reserve(kMaxKeptStorages);
    kept_.emplace_back();
    std::swap(kept_.back(), storage);
    kept_.back().Clear();
}

}  // namespace engine
