/*
 * Holds the SDK services of the running engine and the settings they are built from. Construction
 * loads the settings file, registers the desktop native classes, hooks Tick into the frame and
 * then runs the setup hooks. The services are made when first asked for, from the settings held at
 * that moment, unless a replacement was installed earlier. Tick and AdOverlays look only at what
 * already exists, so neither brings a sandbox into being.
 */
#include "game/sdk/SdkEnvironment.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "game/sdk/ClassState.h"
#include "game/sdk/bridge/DesktopNativeClasses.h"
#include "game/sdk/mopub/MoPubEnvironment.h"
#include "game/sdk/sandbox/SandboxAdNetwork.h"
#include "game/sdk/sandbox/SandboxCrossPromoService.h"
#include "game/sdk/testing/ScriptedCrossPromoService.h"
#include "game/sdk/testing/ScriptedIronSourceSdk.h"

#ifndef STAMPEDE_CONTENT_DIR
#define STAMPEDE_CONTENT_DIR "content"
#endif

namespace Vexolin::HyperCasual {
namespace {
// A function-local static exists from its first use, so AddSetupHook can be called from another
// file's static initializer whatever the initialization order.
std::vector<SdkEnvironment::SetupHook>& SetupHooks() {
    static std::vector<SdkEnvironment::SetupHook> hooks;
    return hooks;
}
}  // namespace

std::string SdkEnvironment::ContentDirectory() {
    // A non-empty environment variable wins over the compiled-in path; an empty one counts as
    // unset.
    if (const char* dir = std::getenv("STAMPEDE_CONTENT_DIR"); dir && *dir) return dir;
    return STAMPEDE_CONTENT_DIR;
}

SdkEnvironment::SdkEnvironment() {
    localConfigurationPath = ContentDirectory() + "/Android/AndroidConfiguration.plist";
    LoadSettingsFile(ContentDirectory() + "/Sdk/SandboxSettings.json");
    engine::Engine& e = engine::Engine::Current();
    analytics_.OpenFile(e.platform().DataDirectory() + "/analytics.jsonl");
    RegisterDesktopNativeClasses(*this);
    ClassStates().AddFrameHook([this] { Tick(); });
    // Hooks run last, so they see loaded settings and can replace services before first use. A
    // hook must not call AddSetupHook here: growing the vector would invalidate this loop. Hooks
    // added later reach only environments constructed afterwards.
    for (const SetupHook& hook : SetupHooks()) hook(*this);
}

void SdkEnvironment::AddSetupHook(SetupHook hook) {
    if (hook) SetupHooks().push_back(std::move(hook));
}

SdkEnvironment::~SdkEnvironment() = default;

SdkEnvironment& SdkEnvironment::Get() { return ClassState<SdkEnvironment>(); }

// Returns null when there is no engine, no state store or no environment yet, which suits callers
// that must not create one.
SdkEnvironment* SdkEnvironment::Find() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    auto* store = engine::Engine::Current().GetSystem<ClassStateStore>();
    return store ? store->Find<SdkEnvironment>() : nullptr;
}

void SdkEnvironment::LoadSettingsFile(const std::string& path, bool mustExist) {
    std::string text;
    if (!engine::ReadFileText(path, text)) {
        if (mustExist) engine::Log::Error("SdkEnvironment :: LoadSettingsFile :: cannot read ", path, "; sandbox defaults used");
        // An empty object still goes through SetSettings, so the device is configured from
        // defaults instead of keeping earlier values.
        SetSettings(nlohmann::json::object());
        return;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check catches.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error("SdkEnvironment :: LoadSettingsFile :: ", path, ": not a JSON object; sandbox defaults used");
        doc = nlohmann::json::object();
    }
    // Set before SetSettings, which passes this path on to the device configuration.
    settingsWhere_ = path;
    SetSettings(std::move(doc));
}

void SdkEnvironment::SetSettings(nlohmann::json settings) {
    // settings_ must be an object, because value() throws on other JSON types. Services already
    // made are not rebuilt, so new settings reach only those created later.
    settings_ = settings.is_object() ? std::move(settings) : nlohmann::json::object();
    device_ = Ostrivel::DeviceInfo();
    device_.Configure(settings_.value("device", nlohmann::json()), settingsWhere_);
}

Ostrivel::ConsentService& SdkEnvironment::consent() {
    if (!consent_) {
        consent_ = std::make_unique<Ostrivel::ConsentService>();
        consent_->Load(engine::Engine::Current().platform().DataDirectory() + "/consent.json");
    }
    return *consent_;
}

Ostrivel::ICrossPromoService& SdkEnvironment::crossPromo() {
    if (!crossPromo_)
        crossPromo_ = std::make_unique<SandboxCrossPromoService>(SandboxCrossPromoService::Settings::FromJson(
            settings_.value("crossPromotion", nlohmann::json()), settingsWhere_));
    return *crossPromo_;
}

FacebookSdk& SdkEnvironment::facebook() {
    if (!facebook_) facebook_ = std::make_unique<SandboxFacebookSdk>();
    return *facebook_;
}

IronSourceSdk& SdkEnvironment::ironSource() {
    if (!ironSource_)
        ironSource_ = std::make_unique<SandboxAdNetwork>(
            SandboxAdNetworkSettings::FromJson(settings_.value("adNetwork", nlohmann::json()), settingsWhere_));
    return *ironSource_;
}

// Replacing a service destroys the previous one, and references handed out by ironSource() go with
// it. Passing null makes the next ironSource() call build the sandbox again; the other two setters
// work the same way.
void SdkEnvironment::SetIronSourceSdk(std::unique_ptr<IronSourceSdk> sdk) { ironSource_ = std::move(sdk); }
void SdkEnvironment::SetCrossPromoService(std::unique_ptr<Ostrivel::ICrossPromoService> s) { crossPromo_ = std::move(s); }
void SdkEnvironment::SetFacebookSdk(std::unique_ptr<FacebookSdk> sdk) { facebook_ = std::move(sdk); }

ScriptedIronSourceSdk& SdkEnvironment::UseScriptedIronSource() {
    auto sdk = std::make_unique<ScriptedIronSourceSdk>();
    // Taken before the move, since sdk is null afterwards. The reference lasts until ironSource_
    // is replaced.
    ScriptedIronSourceSdk& ref = *sdk;
    ironSource_ = std::move(sdk);
    return ref;
}

ScriptedCrossPromoService& SdkEnvironment::UseScriptedCrossPromo() {
    auto service = std::make_unique<ScriptedCrossPromoService>();
    ScriptedCrossPromoService& ref = *service;
    crossPromo_ = std::move(service);
    return ref;
}

// Null both when no service has been made and when a different implementation is installed, so
// callers need just one check.
SandboxAdNetwork* SdkEnvironment::sandboxAdNetwork() const { return dynamic_cast<SandboxAdNetwork*>(ironSource_.get()); }
SandboxCrossPromoService* SdkEnvironment::sandboxCrossPromo() const {
    return dynamic_cast<SandboxCrossPromoService*>(crossPromo_.get());
}
SandboxFacebookSdk* SdkEnvironment::sandboxFacebook() const { return dynamic_cast<SandboxFacebookSdk*>(facebook_.get()); }

std::vector<AdOverlayView> SdkEnvironment::AdOverlays() const {
    std::vector<AdOverlayView> out;
    if (auto* n = sandboxAdNetwork()) {
        auto v = n->Overlays();
        out.insert(out.end(), v.begin(), v.end());
    }
    if (auto* c = sandboxCrossPromo()) {
        auto v = c->Overlays();
        out.insert(out.end(), v.begin(), v.end());
    }
    // The second mediation SDK's sandbox, when the configuration chose it.
    if (auto* m = MoPubEnvironment::Find()) {
        auto v = m->Overlays();
        out.insert(out.end(), v.begin(), v.end());
    }
    // Banners under full-screen ads.
    std::stable_partition(out.begin(), out.end(),
                          [](const AdOverlayView& v) { return v.format == AdOverlayView::Format::Banner; });
    // The partition is stable: full-screen F1, banner B1, F2, B2 becomes B1, B2, F1, F2.
    return out;
}

void SdkEnvironment::Tick() {
    // Waiting bridge messages are delivered before the sandboxes advance in this frame.
    bridge_.DeliverMessages();
    if (auto* fb = sandboxFacebook()) fb->Tick();
    if (auto* n = sandboxAdNetwork()) n->Tick();
    if (auto* c = sandboxCrossPromo()) c->Tick();
}

}  // namespace Vexolin::HyperCasual
