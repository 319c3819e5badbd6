// ObjectCopier: the deep copy behind Scene::Instantiate and the nested template instances of
// content files.
//
// Copies the trees under `sources` (objects, their flags, local transforms and every component,
// fields copied through Visit) into `target` under `parent`. Refs that point inside the copied
// trees are re-pointed at the copies; refs to anything else and asset refs stay as they are.
// The copies' roots are left inactive (no hook has run): the caller sets each root's active
// flag when its own set-up is done, and Awake/OnEnable run then.
// Component types that are not registered (ComponentRegistry) cannot be copied: they are left
// out with an error naming the object.
#pragma once

#include <vector>

#include "engine/content/FieldTape.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

class ObjectCopier {
public:
    struct Result {
        std::vector<GameObject*> roots;
        // Every source object and its copy, sources in depth-first order.
        std::vector<std::pair<const GameObject*, GameObject*>> objects;
    };

    static Result Copy(const std::vector<const GameObject*>& sources, Scene& target, Transform* parent);
};

}  // namespace engine
