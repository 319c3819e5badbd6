// SingleInstance<T>: the class-wide Instance() accessor every manager of the game scene offers.
//
//   class StageManager : public engine::Component, public SingleInstance<StageManager> { ... };
//   if (StageManager* stage = StageManager::Instance()) stage->ClearAllStageEnvs();
//
// Instance() returns the cached manager; when nothing is cached or the cached one was destroyed
// it looks for the one active component of the class in the current engine's scene and caches
// it. When there is none it writes the information line "싱글톤 예외발생" (followed by the class
// name, so the log says which manager is missing) and returns nullptr:
// nothing ever creates a missing manager. The cache is a Ref, so a manager destroyed with its
// scene (or a test world) is never handed out again.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

template <class T>
class SingleInstance {
public:
    static T* Instance() {
        if (T* cached = _instance.Get()) return cached;
        T* found = engine::Engine::HasCurrent() ? engine::Engine::Current().scene().template FindObjectOfType<T>()
                                                : nullptr;
        if (!found) {
            engine::Log::Info("싱글톤 예외발생 : ", T::kTypeName);
            return nullptr;
        }
        _instance = found;
        return found;
    }

protected:
    static inline engine::Ref<T> _instance;
};
