/*
 * Owns the MoPub SDK object for the current engine, a sandbox until SetSdk replaces it. The frame
 * hook, Configure and Overlays each look the sandbox up again and do nothing, or return an empty
 * list, once another implementation is in place.
 */
#include "publisher/environment/MoPubEnvironment.h"

#include "publisher/common/ClassState.h"
#include "publisher/environment/SdkEnvironment.h"

namespace Vexolin::HyperCasual {

MoPubEnvironment::MoPubEnvironment() : sdk_(std::make_unique<SandboxMoPubSdk>()) {
    ClassStates().AddFrameHook([this] {
        if (SandboxMoPubSdk* s = sandbox()) s->Tick();
    });
}

MoPubEnvironment& MoPubEnvironment::Get() { return ClassState<MoPubEnvironment>(); }

MoPubEnvironment* MoPubEnvironment::Find() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    auto* store = engine::Engine::Current().GetSystem<ClassStateStore>();
    return store ? store->Find<MoPubEnvironment>() : nullptr;
}

void MoPubEnvironment::SetSdk(std::unique_ptr<MoPubSdk> sdk) {
    if (sdk) sdk_ = std::move(sdk);
}

// Handlers subscribed to the previous sandbox's events disappear with it, so subscribe and take
// references only after this has run.
void MoPubEnvironment::Configure(SdkEnvironment& env) {
    // A new sandbox rather than new settings: its random generator starts from the set seed.
    if (sandbox())
        sdk_ = std::make_unique<SandboxMoPubSdk>(
            SandboxMoPubSettings::FromJson(env.settings().value("moPub", nlohmann::json()), env.settingsSource()));
}

std::vector<AdOverlayView> MoPubEnvironment::Overlays() const {
    if (SandboxMoPubSdk* s = sandbox()) return s->Overlays();
    return {};
}

}  // namespace Vexolin::HyperCasual
