// ClassState<T>(): the class-wide ("static") state of the publisher layer.
//
//   struct ZephkitStatics { bool wasDestroyed = false; ... };
//   ZephkitStatics& s = ClassState<ZephkitStatics>();
//
// Each T is built on first use and lives as long as the current engine: for the whole run of the
// app, and afresh in every test World. Keeping it with the engine instead of in plain statics is
// what lets one test process start the publisher layer many times. The state store is also the
// engine system through which the layer's outside stand-ins (sandbox ad network, native message
// queue) get their per-frame step: AddFrameHook.
//
// Main thread only. The store is added to the engine on first use; touch it (StartZephkit or
// SdkEnvironment::Get does) before the first frame so it is never added from inside another
// system's hook.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"

namespace Vexolin::HyperCasual {

class ClassStateStore final : public engine::EngineSystem {
public:
    // Runs before the components' Start pass, so native messages and sandbox callbacks that
    // became due are delivered at a fixed point of every frame.
    int order() const override { return -1000; }

    template <class T>
    T& Get() {
        const std::type_index key(typeid(T));
        if (auto it = states_.find(key); it != states_.end()) return *static_cast<T*>(it->second.get());
        // Built before it is inserted: a constructor may itself reach other class states, and an
        // insertion during the construction must not move the slot being filled.
        auto made = std::make_shared<T>();
        T& ref = *made;
        states_.emplace(key, std::move(made));
        return ref;
    }
    template <class T>
    T* Find() const {
        auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // A step run in BeginFrame of every frame from the next one on. Hooks added while hooks run
    // (a stand-in made on first use inside another one's step) wait for the next frame.
    void AddFrameHook(std::function<void()> hook) {
        if (runningHooks_) addedWhileRunning_.push_back(std::move(hook));
        else hooks_.push_back(std::move(hook));
    }

    void BeginFrame() override {
        // Hooks added during the pass are parked apart: growing hooks_ here would move the
        // std::function being called, and the running hook would read its freed captures.
        runningHooks_ = true;
        for (std::function<void()>& hook : hooks_) hook();
        runningHooks_ = false;
        for (std::function<void()>& hook : addedWhileRunning_) hooks_.push_back(std::move(hook));
        addedWhileRunning_.clear();
    }

    ~ClassStateStore() override {
        // Hooks may point into states; drop them first.
        hooks_.clear();
        addedWhileRunning_.clear();
        states_.clear();
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    std::vector<std::function<void()>> hooks_;
    std::vector<std::function<void()>> addedWhileRunning_;
    bool runningHooks_ = false;
};

inline ClassStateStore& ClassStates() {
    engine::Engine& e = engine::Engine::Current();
    if (auto* store = e.GetSystem<ClassStateStore>()) return *store;
    return e.AddSystem<ClassStateStore>();
}

template <class T>
T& ClassState() {
    return ClassStates().Get<T>();
}

}  // namespace Vexolin::HyperCasual
