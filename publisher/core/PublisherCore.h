// PublisherCore: the publisher's core module as the facade meets it: its own initialization
// (with the events the facade follows), the whitelist and device-region checks, the crash
// reporter's data-collection switch, the conversion reporter and the push-messaging token.
//
// Initialize() succeeds at once on desktop and raises InitializationSucceeded; Deinitialize()
// raises AboutToDeinitialize first. The checks answer from DeviceInfo and log their result.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "publisher/core/ConversionReporter.h"

namespace Ostrivel {

class DeviceInfo;

class PublisherCore {
public:
    void Initialize();
    void Deinitialize();
    bool initialized() const { return initialized_; }
    engine::Event<> InitializationSucceeded;
    engine::Event<> AboutToDeinitialize;

    // Test devices of the publisher see every ad network's test ads; the check only records it.
    void StartWhitelistCheck(const DeviceInfo& device);
    std::optional<bool> whitelisted() const { return whitelisted_; }
    void StartRegionCheck(const DeviceInfo& device);
    // Two-letter country code once the check ran.
    const std::string& region() const { return region_; }

    // The crash reporter's data collection (off until consent allows it).
    void SetCrashReporterDataCollection(bool enabled);
    std::optional<bool> crashReporterDataCollection() const { return crashDataCollection_; }

    ConversionReporter& CreateConversionReporter(ConversionReporter::Variant variant);
    ConversionReporter* conversionReporter() const { return conversionReporter_.get(); }

    // Push messaging: the token, when the service has one, and its arrival.
    const std::optional<std::string>& pushToken() const { return pushToken_; }
    void SetPushToken(const std::string& token);
    engine::Event<const std::string&> PushTokenReceived;

private:
    bool initialized_ = false;
    std::optional<bool> whitelisted_;
    std::string region_;
    std::optional<bool> crashDataCollection_;
    std::unique_ptr<ConversionReporter> conversionReporter_;
    std::optional<std::string> pushToken_;
};

}  // namespace Ostrivel
