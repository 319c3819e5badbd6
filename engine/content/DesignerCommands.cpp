/*
 * Keeps the table of designer commands and runs one of them on a loaded asset. Registrars fill the
 * table through Add, callers look a command up with Find or All, and Run checks that it fits the
 * asset before calling it. A component command first gathers its targets from the document's
 * object tree, then runs on them one by one. Failed checks return false with the reason in the
 * context's error text.
 */
#include "engine/content/DesignerCommands.h"

#include <algorithm>

#include "engine/content/ObjectPaths.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Depth first, so a parent's components come before its children's; the commands run in this
// order.
void CollectComponents(GameObject* o, const DesignerCommands::Command& command, std::vector<Component*>& out) {
    for (auto& c : o->components())
        if (c->alive() && command.acceptsComponent(*c)) out.push_back(c.get());
    for (Transform* t : o->transform()->children()) CollectComponents(t->gameObject(), command, out);
}

}  // namespace

// Built on the first call, so registrars that run during static initialization can add to it
// whichever source file is initialized first.
DesignerCommands& DesignerCommands::Get() {
    static DesignerCommands commands;
    return commands;
}

void DesignerCommands::Add(Command c) {
    for (auto& existing : commands_) {
        if (existing.name == c.name) {
            // A repeated name replaces the earlier command in its place, so names stay unique.
            // Find and All return pointers into this vector, and growing it can invalidate them.
            existing = std::move(c);
            return;
        }
    }
    commands_.push_back(std::move(c));
}

const DesignerCommands::Command* DesignerCommands::Find(std::string_view name) const {
    for (auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<const DesignerCommands::Command*> DesignerCommands::All() const {
    std::vector<const Command*> out;
    for (auto& c : commands_) out.push_back(&c);
    std::sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->name < b->name; });
    return out;
}

bool DesignerCommands::Run(const Command& command, CommandContext& ctx) const {
    if (!command.forComponent) {
        if (!command.acceptsAsset(ctx.asset)) {
            ctx.error = "\"" + command.name + "\" runs on " + command.target + " assets; \"" + ctx.asset.path() +
                        "\" is a " + ctx.asset.AssetType();
            return false;
        }
        return command.runOnAsset(ctx.asset, ctx);
    }
    auto* doc = dynamic_cast<ObjectDocument*>(&ctx.asset);
    if (!doc) {
        ctx.error = "\"" + command.name + "\" runs on " + command.target + " components in templates or scenes; \"" +
                    ctx.asset.path() + "\" is a " + ctx.asset.AssetType();
        return false;
    }
    std::vector<GameObject*> roots;
    for (auto& r : doc->roots())
        if (GameObject* o = r.Get()) roots.push_back(o);
    std::vector<Component*> targets;
    // With a path, only components on that very object count; its children are not searched.
    if (!ctx.objectPath.empty()) {
        ObjectPaths paths;
        paths.Build(roots);
        GameObject* o = paths.Find(ctx.objectPath);
        if (!o) {
            ctx.error = "\"" + ctx.asset.path() + "\" has no object \"" + ctx.objectPath + "\"";
            return false;
        }
        for (auto& c : o->components())
            if (c->alive() && command.acceptsComponent(*c)) targets.push_back(c.get());
        if (targets.empty()) {
            ctx.error = "\"" + ctx.objectPath + "\" in \"" + ctx.asset.path() + "\" has no " + command.target;
            return false;
        }
    } else {
        for (GameObject* r : roots) CollectComponents(r, command, targets);
        if (targets.empty()) {
            ctx.error = "\"" + ctx.asset.path() + "\" has no " + command.target + " for \"" + command.name + "\"";
            return false;
        }
    }
    // The targets are held as Refs because a command may destroy components that are still waiting
    // their turn; those are skipped below.
    std::vector<Ref<Component>> refs(targets.begin(), targets.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c) continue;
        // The first failure ends the run, and changes already made to earlier components are not
        // undone.
        if (!command.runOnComponent(*c, ctx)) {
            if (ctx.error.empty()) ctx.error = "\"" + command.name + "\" failed on " + c->transform()->Path();
            return false;
        }
    }
    return true;
}

}  // namespace engine
