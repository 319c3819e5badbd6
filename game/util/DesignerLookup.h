// DesignerLookup: how a designer command that edits one template finds a manager of the game
// scene. Commands run on dormant documents, where Instance() cannot see; the manager is the one
// of the running scene when there is one (the inspector), else the one in the game scene
// document, loaded for the purpose (stampede-tool editing a block template).
//
//   StageManagerBase* stage = DesignerLookup::Find<StageManagerBase>();
//
// Null when neither holds one; the caller reports what it needed it for.
#pragma once

#include "engine/content/Resources.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace DesignerLookup {

inline constexpr const char* kGameScene = "Scenes/SampleScene";

template <class T>
T* Find() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    if (T* live = engine::Engine::Current().scene().template FindObjectOfType<T>()) return live;
    engine::SceneAsset* doc = engine::Resources::Load<engine::SceneAsset>(kGameScene);
    if (!doc) return nullptr;
    for (const engine::Ref<engine::GameObject>& root : doc->roots())
        if (engine::GameObject* r = root.Get())
            if (T* found = r->template GetComponentInChildren<T>(true)) return found;
    return nullptr;
}

}  // namespace DesignerLookup
