/*
 * Keeps the core module's state and announces its changes through events. The checks copy their
 * answers from DeviceInfo, so that must be configured before they run.
 */
#include "publisher/core/PublisherCore.h"

#include "engine/core/Log.h"
#include "publisher/core/DeviceInfo.h"

namespace Ostrivel {

void PublisherCore::Initialize() {
    if (initialized_) return;
    // Set before the event, so a handler that calls Initialize again returns at once.
    initialized_ = true;
    InitializationSucceeded.Invoke();
}

void PublisherCore::Deinitialize() {
    if (!initialized_) return;
    // Handlers still see initialized() as true here.
    AboutToDeinitialize.Invoke();
    initialized_ = false;
}

void PublisherCore::StartWhitelistCheck(const DeviceInfo& device) {
    whitelisted_ = device.whitelisted();
    if (*whitelisted_) engine::Log::Info("PublisherCore :: WhitelistCheck :: test device");
}

void PublisherCore::StartRegionCheck(const DeviceInfo& device) {
    region_ = device.region();
    engine::Log::Info("PublisherCore :: RegionCheck :: ", region_);
}

void PublisherCore::SetCrashReporterDataCollection(bool enabled) { crashDataCollection_ = enabled; }

ConversionReporter& PublisherCore::CreateConversionReporter(ConversionReporter::Variant variant) {
    // Destroys any earlier reporter, so references to it must no longer be used.
    conversionReporter_ = std::make_unique<ConversionReporter>(variant);
    return *conversionReporter_;
}

void PublisherCore::SetPushToken(const std::string& token) {
    pushToken_ = token;
    PushTokenReceived.Invoke(token);
}

}  // namespace Ostrivel
