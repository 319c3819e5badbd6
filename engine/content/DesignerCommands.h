// DesignerCommands: the named commands designers run on content from stampede-tool (and the
// inspector's buttons). A command belongs to the class it fills and is never run in play.
//
//   // in SphereBaker.cpp: runs on every SphereBaker in the template or scene it is given
//   ENGINE_REGISTER_COMMAND_FOR_COMPONENT(SphereBaker, "bake-spheres",
//       "Bakes the sphere cloud of every SphereBaker onto its bones",
//       [](SphereBaker& baker, CommandContext& ctx) { return baker.BakeSpheres(ctx); });
//
//   // on an asset type
//   ENGINE_REGISTER_COMMAND_FOR_ASSET(Material, "tint", "Multiplies the colour by [r g b]", ...);
//
// `stampede-tool <command> <asset> [args]` loads the asset, runs the command and, when it
// returns true and left ctx.changed set, saves the asset back to its file. A component command
// runs on every component of its type in the asset's object tree, or only on the one at
// `--object <path>` when that option is given. Errors go to ctx.error; ctx.out is for reports.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Component.h"

namespace engine {

struct CommandContext {
    Asset& asset;
    std::vector<std::string> args;
    std::ostream& out;
    std::string error;
    // The object path chosen with --object ("" for every component of the command's type).
    std::string objectPath;
    // Whether the asset should be saved after the command; commands that only report clear it.
    bool changed = true;
};

class DesignerCommands {
public:
    struct Command {
        std::string name;
        std::string help;
        std::string target;     // the component or asset type it runs on
        bool forComponent = false;
        std::function<bool(Component&, CommandContext&)> runOnComponent;
        std::function<bool(Asset&, CommandContext&)> runOnAsset;
        // Whether `c` / `a` is of the target type.
        std::function<bool(const Component&)> acceptsComponent;
        std::function<bool(const Asset&)> acceptsAsset;
    };

    static DesignerCommands& Get();

    template <class C>
    void RegisterForComponent(std::string name, std::string help, std::function<bool(C&, CommandContext&)> run) {
        Command c;
        c.name = std::move(name);
        c.help = std::move(help);
        c.target = C::kTypeName;
        c.forComponent = true;
        c.runOnComponent = [run](Component& comp, CommandContext& ctx) { return run(static_cast<C&>(comp), ctx); };
        c.acceptsComponent = [](const Component& comp) { return dynamic_cast<const C*>(&comp) != nullptr; };
        Add(std::move(c));
    }
    template <class A>
    void RegisterForAsset(std::string name, std::string help, std::function<bool(A&, CommandContext&)> run) {
        Command c;
        c.name = std::move(name);
        c.help = std::move(help);
        c.target = A::kAssetType;
        c.runOnAsset = [run](Asset& asset, CommandContext& ctx) { return run(static_cast<A&>(asset), ctx); };
        c.acceptsAsset = [](const Asset& asset) {
            if constexpr (std::is_same_v<A, Asset>)
                return true;
            else
                return dynamic_cast<const A*>(&asset) != nullptr;
        };
        Add(std::move(c));
    }

    const Command* Find(std::string_view name) const;
    // Sorted by name.
    std::vector<const Command*> All() const;

    // Runs the command on the asset as described above. False with ctx.error set when the
    // command does not apply (wrong asset type, no component of its type, no object at the
    // path) or fails.
    bool Run(const Command& command, CommandContext& ctx) const;

private:
    void Add(Command c);
    std::vector<Command> commands_;
};

namespace detail {
struct CommandRegistrar {
    template <class F>
    explicit CommandRegistrar(F&& f) {
        f(DesignerCommands::Get());
    }
};
}  // namespace detail

#define ENGINE_COMMAND_CONCAT_(a, b) a##b
#define ENGINE_COMMAND_CONCAT(a, b) ENGINE_COMMAND_CONCAT_(a, b)
#define ENGINE_REGISTER_COMMAND_FOR_COMPONENT(Type, Name, Help, ...)                               \
    static const ::engine::detail::CommandRegistrar ENGINE_COMMAND_CONCAT(commandRegistrar_,       \
                                                                          __COUNTER__){            \
        [](::engine::DesignerCommands& r) {                                                        \
            r.RegisterForComponent<Type>(Name, Help,                                               \
                                         std::function<bool(Type&, ::engine::CommandContext&)>(   \
                                             __VA_ARGS__));                                        \
        }}
#define ENGINE_REGISTER_COMMAND_FOR_ASSET(Type, Name, Help, ...)                                   \
    static const ::engine::detail::CommandRegistrar ENGINE_COMMAND_CONCAT(commandRegistrar_,       \
                                                                          __COUNTER__){            \
        [](::engine::DesignerCommands& r) {                                                        \
            r.RegisterForAsset<Type>(Name, Help,                                                   \
                                     std::function<bool(Type&, ::engine::CommandContext&)>(       \
                                         __VA_ARGS__));                                            \
        }}

}  // namespace engine
