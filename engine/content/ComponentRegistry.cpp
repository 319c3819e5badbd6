/*
 * Maps component type names to factories, so that content can create components by name. Create
 * runs the factory once, and FindFactory hands it out for repeated use; both give null for an
 * unknown name.
 */
#include "engine/content/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

// Registers on this instance, as Get() can't be called again while its static is being
// constructed.
ComponentRegistry::ComponentRegistry() { Register<Transform>(); }

void ComponentRegistry::Register(std::string typeName, Factory factory) {
    // Assigning replaces the factory in place, so pointers from FindFactory stay good.
    factories_[std::move(typeName)] = std::move(factory);
}

bool ComponentRegistry::Has(std::string_view typeName) const {
    return factories_.find(typeName) != factories_.end();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : it->second();
}

const ComponentRegistry::Factory* ComponentRegistry::FindFactory(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(factories_.size());
    for (auto& [name, f] : factories_) out.push_back(name);
    // The hash map has no useful order of its own.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
