// MoPubEnvironment: the MoPub SDK for the current engine, next to the publisher layer's
// SdkEnvironment.
//
//   MoPubSdk& sdk = MoPubEnvironment::Get().sdk();          // the sandbox unless replaced
//   MoPubEnvironment::Get().SetSdk(std::make_unique<ScriptedMoPubSdk>());   // tests, first
//
// Made with the SDK environment (see DesktopServices), the sandbox configured from the "moPub"
// section of the sandbox settings; its per-frame step delivers the sandbox's callbacks.
// Overlays() tells a window what the sandbox shows (as SdkEnvironment::AdOverlays() does for
// the default ad network).
#pragma once

#include <memory>
#include <vector>

#include "publisher/environment/MoPubSdk.h"
#include "publisher/standins/SandboxMoPubSdk.h"

namespace Vexolin::HyperCasual {

class SdkEnvironment;

class MoPubEnvironment {
public:
    MoPubEnvironment();
    static MoPubEnvironment& Get();
    // The current engine's, or null when none was made (never makes one: safe from inside other
    // engine systems, such as a renderer drawing the overlays).
    static MoPubEnvironment* Find();

    MoPubSdk& sdk() { return *sdk_; }
    SandboxMoPubSdk* sandbox() const { return dynamic_cast<SandboxMoPubSdk*>(sdk_.get()); }
    void SetSdk(std::unique_ptr<MoPubSdk> sdk);
    void Configure(SdkEnvironment& env);
    std::vector<AdOverlayView> Overlays() const;

private:
    std::unique_ptr<MoPubSdk> sdk_;
};

}  // namespace Vexolin::HyperCasual
