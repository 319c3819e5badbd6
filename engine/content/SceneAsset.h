// SceneAsset: a scene file (content/**/*.scene.json) opened as a document, for the tool and the
// inspector: its objects are built dormant, like a template's, and can be saved back.
// Playing a scene goes through SceneManager, which builds the objects in the running scene.
#pragma once

#include "engine/content/Prefab.h"

namespace engine {

class SceneAsset final : public ObjectDocument {
    ENGINE_ASSET(SceneAsset)
protected:
    bool singleRoot() const override { return false; }
};

}  // namespace engine
