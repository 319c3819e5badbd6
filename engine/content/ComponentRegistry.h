// ComponentRegistry: every component type that content files, copies and the tool can create,
// by its type name (the name ENGINE_COMPONENT gives it).
//
// Register a type once, from its own .cpp:
//
//   ENGINE_REGISTER_COMPONENT(MeshRenderer);
//
// or by hand (idempotent) from a subsystem's set-up function:
//
//   ComponentRegistry::Get().Register<MeshRenderer>();
//
// Instantiate copies components through this registry, so every component type that is ever
// copied must be registered. Note that a static library drops an object file nothing refers to,
// and with it the registration in it: link libraries whose components are only named by content
// as a whole archive, or call Register<T>() from a function that is called.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Get();

    template <class T>
    void Register() {
        static_assert(std::is_base_of_v<Component, T>);
        Register(T::kTypeName, [] {
            auto c = std::make_unique<T>();
            c->template SetMadeAs<T>();
            return std::unique_ptr<Component>(std::move(c));
        });
    }
    void Register(std::string typeName, Factory factory);

    bool Has(std::string_view typeName) const;
    // A new, unattached component of the type; null when the type is not registered.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    // The type's factory (null when not registered), for a caller making many: it stays valid
    // while the registry lives, and a later Register of the same name changes what it makes.
    const Factory* FindFactory(std::string_view typeName) const;
    // Registered names, sorted (for the tool's listing and error hints).
    std::vector<std::string> Names() const;

private:
    ComponentRegistry();
    // Looked up by the names' views, without making a string per lookup.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, Factory, NameHash, std::equal_to<>> factories_;
};

namespace detail {
template <class T>
struct ComponentRegistrar {
    ComponentRegistrar() { ComponentRegistry::Get().Register<T>(); }
};
}  // namespace detail

#define ENGINE_COMPONENT_CONCAT_(a, b) a##b
#define ENGINE_COMPONENT_CONCAT(a, b) ENGINE_COMPONENT_CONCAT_(a, b)
#define ENGINE_REGISTER_COMPONENT(Type)                            \
    static const ::engine::detail::ComponentRegistrar<Type>        \
        ENGINE_COMPONENT_CONCAT(componentRegistrar_, __COUNTER__){}

}  // namespace engine
