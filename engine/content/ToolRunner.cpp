/*
 * Parses a command line, loads the asset it names, runs a designer command on it and saves the
 * result. Run splits options from positional words, answers help and list without an engine, and
 * builds a headless engine with a content system for everything else. Saving is reached only when
 * the command succeeded and reported a change, loading logged no errors, and the run is not a dry
 * one. The resave and info commands register themselves in the shared DesignerCommands during
 * static initialisation, and Run finds them there by name.
 */
#include "engine/content/ToolRunner.h"

#include <filesystem>

#include "engine/content/AssetRegistry.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/DesignerCommands.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kUsage =
    "usage: stampede-tool list | list-assets [folder] | help [command]\n"
    "       stampede-tool <command> <asset> [--object PATH] [--content DIR] [--dry-run] [args...]\n";

// Counts error lines while it lives (a command on an asset that logged errors is reported).
class ErrorCounter {
public:
    // The sink captures this, so the counter must stay where it was made, and the destructor must
    // remove the sink before errors_ goes away.
    ErrorCounter() {
        sink_ = Log::AddSink([this](const LogLine& l) {
            if (l.level == LogLevel::Error) ++errors_;
        });
    }
    ~ErrorCounter() { Log::RemoveSink(sink_); }
    int errors() const { return errors_; }

private:
    int sink_;
    int errors_ = 0;
};

int ListCommands(std::ostream& out) {
    auto all = DesignerCommands::Get().All();
    if (all.empty()) {
        out << "no designer commands are registered\n";
        return 0;
    }
    for (const auto* c : all)
        out << c->name << "  (" << (c->forComponent ? "component " : "asset ") << c->target << ")  " << c->help
            << "\n";
    return 0;
}

int Help(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // args[0] is the word "help" itself, so fewer than two entries means no command was named and
    // the full list is printed.
    if (args.size() < 2) {
        out << kUsage
            << "\nA command loads the asset, runs and saves it back when it changed it. Commands:\n";
        return ListCommands(out);
    }
    const auto* c = DesignerCommands::Get().Find(args[1]);
    if (!c) {
        err << "stampede-tool: unknown command \"" << args[1] << "\" (see stampede-tool list)\n";
        return 2;
    }
    out << c->name << ": " << c->help << "\nruns on " << (c->forComponent ? "every component " : "assets of type ")
        << c->target << (c->forComponent ? " in a template or scene (or the one at --object PATH)" : "") << "\n";
    return 0;
}

int ListAssets(ContentSystem& content, const std::vector<std::string>& args, std::ostream& out) {
    std::string folder = args.size() > 1 ? args[1] : "";
    // The output is grouped by asset type in registry order, not sorted by path across types.
    for (const AssetTypeInfo& t : AssetRegistry::Get().types())
        for (const std::string& path : content.ListPaths(folder, t.name)) out << path << "  " << t.name << "\n";
    return 0;
}

}  // namespace

int ToolRunner::Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Skips argv[0], the program's name, so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    return Run(args, out, err);
}

int ToolRunner::Run(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    std::string contentRoot, objectPath;
    bool dryRun = false;
    for (size_t i = 0; i < argsIn.size(); ++i) {
        const std::string& a = argsIn[i];
        // Options may stand anywhere, and the value is consumed along with its option. "info A
        // --object B" leaves the positional words "info" and "A" and sets the object path to "B".
        // The word after the option is taken whatever it looks like.
        if (a == "--content" || a == "--object") {
            if (i + 1 >= argsIn.size()) {
                err << "stampede-tool: " << a << " needs a value\n" << kUsage;
                return 2;
            }
            (a == "--content" ? contentRoot : objectPath) = argsIn[++i];
        } else if (a == "--dry-run") {
            dryRun = true;
        } else {
            // Words not matched above keep their order: the first is the verb, the second the
            // asset, and the rest are handed to the command.
            args.push_back(a);
        }
    }
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& verb = args[0];
    if (verb == "help" || verb == "--help" || verb == "-h") return Help(args, out, err);
    if (verb == "list") return ListCommands(out);

    Engine engine(std::make_unique<HeadlessPlatform>(std::filesystem::temp_directory_path().string()));
    ContentSystem& content = Resources::Attach(engine);
    // The root has to be set before anything is listed or loaded, since both work on the content
    // root.
    if (!contentRoot.empty()) content.SetRoot(contentRoot);
    if (verb == "list-assets") return ListAssets(content, args, out);

    const DesignerCommands::Command* command = DesignerCommands::Get().Find(verb);
    if (!command) {
        err << "stampede-tool: unknown command \"" << verb << "\"";
        auto all = DesignerCommands::Get().All();
        if (!all.empty()) {
            err << " (known:";
            for (const auto* c : all) err << " " << c->name;
            err << ")";
        }
        err << "\n" << kUsage;
        return 2;
    }
    if (args.size() < 2) {
        err << "stampede-tool: " << verb << " needs the asset to run on\n" << kUsage;
        return 2;
    }
    const std::string& path = args[1];
    // Created just before the load so that it counts the load's errors and not those from setting
    // up the engine.
    ErrorCounter loadErrors;
    Asset* asset = content.Load(path, Asset::kAssetType);
    if (!asset) {
        err << "stampede-tool: no asset \"" << path << "\" under " << content.root() << "\n";
        return 1;
    }
    // Copied out before the command runs: the counter goes on counting, and errors the command
    // logs must not be blamed on the load.
    int errorsWhileLoading = loadErrors.errors();
    CommandContext ctx{*asset, std::vector<std::string>(args.begin() + 2, args.end()), out, {}, objectPath, true};
    if (!DesignerCommands::Get().Run(*command, ctx)) {
        err << "stampede-tool: " << verb << " on \"" << path << "\": " << ctx.error << "\n";
        return 1;
    }
    // A command that changed nothing exits with 0 even if loading logged errors, because nothing
    // would be written back.
    if (!ctx.changed) return 0;
    if (errorsWhileLoading > 0) {
        // What did not load (a broken ref, a bad value) would be written back as its default.
        err << "stampede-tool: \"" << path << "\" loaded with " << errorsWhileLoading
            << " error(s) (above); not saved: fix them first\n";
        return 1;
    }
    if (dryRun) {
        out << "not saved (--dry-run): " << asset->file() << "\n";
        return 0;
    }
    if (asset->file().empty()) {
        err << "stampede-tool: \"" << path << "\" is built in and has no file to save to\n";
        return 1;
    }
    std::string error;
    if (!asset->Save(asset->file(), error)) {
        err << "stampede-tool: saving \"" << path << "\" failed: " << error << "\n";
        return 1;
    }
    out << "saved " << asset->file() << "\n";
    return 0;
}

// ---- commands every asset has ---------------------------------------------------------------

namespace {

// Prints one line per object, depth first, indented two spaces per level: depth 2 gives four
// spaces. The transform is left out of the component list because each object has one.
void Describe(GameObject* o, int depth, std::ostream& out) {
    out << std::string(size_t(depth) * 2, ' ') << o->name();
    for (auto& c : o->components())
        if (c.get() != o->transform()) out << " [" << c->TypeName() << "]";
    if (!o->activeSelf()) out << " (inactive)";
    out << "\n";
    for (Transform* t : o->transform()->children()) Describe(t->gameObject(), depth + 1, out);
}

// The lambda runs while static objects are initialised, and the constant exists only to make that
// happen. Being in the same source file as Run, it is linked in wherever Run is.
[[maybe_unused]] const bool kCommands = [] {
    DesignerCommands& r = DesignerCommands::Get();
    // Does no work of its own and only reports success; the rewriting is done by the save step in
    // Run.
    r.RegisterForAsset<Asset>("resave", "Loads the asset and writes it back in the standard form",
                              [](Asset&, CommandContext&) { return true; });
    r.RegisterForAsset<Asset>("info", "Prints what the asset holds (objects and components of a template or scene)",
                              [](Asset& a, CommandContext& ctx) {
                                  // Makes Run return before its save step, so looking at an asset
                                  // never rewrites its file.
                                  ctx.changed = false;
                                  ctx.out << a.path() << ": " << a.AssetType() << " (" << a.file() << ")\n";
                                  // Assets that are not object documents get just the line above.
                                  // A root whose reference no longer resolves is skipped.
                                  if (auto* doc = dynamic_cast<ObjectDocument*>(&a))
                                      for (auto& root : doc->roots())
                                          if (GameObject* o = root.Get()) Describe(o, 1, ctx.out);
                                  return true;
                              });
    return true;
}();

}  // namespace

}  // namespace engine
