/*
 * Builds the publisher layer's surroundings for one engine and reads their settings. The
 * constructor does the work in a fixed order: settings, analytics file, HTTP client, the bridge's
 * frame hook, then the registered set-up hooks, which may therefore use everything before them. A
 * settings file has to be chosen, and set-up hooks added, before the first Get, because
 * construction reads both just once.
 */
#include "publisher/environment/SdkEnvironment.h"

#include <algorithm>
#include <cstdlib>

#include "engine/content/JsonReader.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "publisher/common/ClassState.h"

#ifndef STAMPEDE_CONTENT_DIR
#define STAMPEDE_CONTENT_DIR "content"
#endif

namespace Vexolin::HyperCasual {
namespace {
// A function-local static is built on first call, so hooks can be registered from static
// initializers of other files, whatever order those run in.
std::vector<SdkEnvironment::SetupHook>& SetupHooks() {
    static std::vector<SdkEnvironment::SetupHook> hooks;
    return hooks;
}

// The settings file chosen for the environment the current engine will make.
struct ChosenSettingsFile {
    std::string path;
};
}  // namespace

std::string SdkEnvironment::ContentDirectory() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("STAMPEDE_CONTENT_DIR"); dir && *dir) return dir;
    return STAMPEDE_CONTENT_DIR;
}

SdkEnvironment::SdkEnvironment() {
    localConfigurationPath = ContentDirectory() + "/Android/AndroidConfiguration.plist";
    // Read before anything below hands the sections out: the set-up steps configure their
    // stand-ins from these settings once, here.
    if (const auto* chosen = ClassStates().Find<ChosenSettingsFile>(); chosen && !chosen->path.empty())
        LoadSettingsFile(chosen->path, true);
    else
        LoadSettingsFile(ContentDirectory() + "/Sdk/SandboxSettings.json", false);
    engine::Engine& e = engine::Engine::Current();
    analytics_.OpenFile(e.platform().DataDirectory() + "/analytics.jsonl");
    engine::HttpClient::Install(e);
    // Native messages are delivered at the start of each frame, before the stand-ins' own steps.
    ClassStates().AddFrameHook([this] { bridge_.DeliverMessages(); });
    // Hooks run in the order they were added and receive this object directly, since its
    // constructor has not returned yet. A hook must not add another one here: growing the vector
    // would invalidate the loop.
    for (const SetupHook& hook : SetupHooks()) hook(*this);
}

void SdkEnvironment::AddSetupHook(SetupHook hook) {
    if (hook) SetupHooks().push_back(std::move(hook));
}

SdkEnvironment::~SdkEnvironment() = default;

SdkEnvironment& SdkEnvironment::Get() { return ClassState<SdkEnvironment>(); }

SdkEnvironment* SdkEnvironment::Find() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    auto* store = engine::Engine::Current().GetSystem<ClassStateStore>();
    return store ? store->Find<SdkEnvironment>() : nullptr;
}

bool SdkEnvironment::ChooseSettingsFile(std::string path) {
    // Uses Find because Get would create the environment, and so read the settings, just by
    // asking.
    if (Find()) {
        engine::Log::Error("SdkEnvironment :: ChooseSettingsFile :: ", path,
                           ": the publisher layer's environment already exists and read its settings; not used");
        return false;
    }
    // Kept in the current engine's class state, where the constructor looks it up; a later choice
    // overwrites an earlier one.
    ClassState<ChosenSettingsFile>().path = std::move(path);
    return true;
}

const std::vector<std::string_view>& SdkEnvironment::SettingsSections() {
    // device is read here; the others by the set-up steps that install the stand-ins.
    static const std::vector<std::string_view> sections{"adNetwork",   "crossPromotion", "device", "remoteConfig",
                                                        "attribution", "pushMessaging",  "moPub"};
    return sections;
}

void SdkEnvironment::LoadSettingsFile(const std::string& path, bool mustExist) {
    // Starting from an empty object means every failure below still leaves one, which matters
    // because value() throws on JSON that is not an object.
    settings_ = nlohmann::json::object();
    std::string text;
    if (!engine::ReadFileText(path, text)) {
        if (mustExist) engine::Log::Error("SdkEnvironment :: LoadSettingsFile :: cannot read ", path, "; sandbox defaults used");
    } else {
        // Set as soon as the file is read, so later messages name it even if parsing fails;
        // otherwise they keep the general "sandbox settings".
        settingsWhere_ = path;
        nlohmann::json doc;
        // A text with a nesting problem is never given to the parser.
        std::string problem = engine::JsonNestingProblem(text, false);
        try {
            if (problem.empty()) doc = nlohmann::json::parse(text);
            // Valid JSON can still be refused here: [1, 2] parses, but has no sections.
            if (problem.empty() && !doc.is_object()) problem = "not a JSON object";
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        if (problem.empty()) settings_ = std::move(doc);
        else engine::Log::Error("SdkEnvironment :: LoadSettingsFile :: ", path, ": ", problem, "; sandbox defaults used");
    }
    const auto& known = SettingsSections();
    for (auto& [section, value] : settings_.items()) {
        // The match is case-sensitive: "mopub" is reported, and the MoPub sandbox, which looks for
        // "moPub", gets a null section instead. Unknown sections are only logged and remain in
        // settings_.
        if (std::find(known.begin(), known.end(), std::string_view(section)) != known.end()) continue;
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        engine::Log::Error("SdkEnvironment :: LoadSettingsFile :: ", settingsWhere_, ": ", section,
                           ": unknown section, ignored (known: ", list, ")");
    }
    // Runs after a failed load too; the device then receives a null section.
    device_.Configure(settings_.value("device", nlohmann::json()), settingsWhere_);
}

Ostrivel::ConsentService& SdkEnvironment::consent() {
    // The consent file is read on the first request, not during construction, and later calls
    // return the same object without reading it again.
    if (!consent_) {
        consent_ = std::make_unique<Ostrivel::ConsentService>();
        consent_->Load(engine::Engine::Current().platform().DataDirectory() + "/consent.json");
    }
    return *consent_;
}

}  // namespace Vexolin::HyperCasual
