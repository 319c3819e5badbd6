// AttributionEnvironment: the attribution SDK and the push-messaging stand-in for the current
// engine, next to the publisher layer's SdkEnvironment.
//
//   AttributionEnvironment::Get().sdk().getAppsFlyerId();
//   AttributionEnvironment::Get().sandbox()->settings().answer = Answer::None;   // tests
//   AttributionEnvironment::Get().SetSdk(std::make_unique<MyDouble>());          // tests
//
// Made with the SDK environment (see DesktopServices): the sandbox SDK from the "attribution"
// section of the sandbox settings, and a push token from "pushMessaging" ({"token": text,
// "delay": seconds}; a made-up token after 1 s by default) handed to the publisher core. Its
// per-frame step delivers what became due. Replace the SDK before the layer starts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "publisher/environment/AppsFlyerSdk.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"

namespace Vexolin::HyperCasual {

class SdkEnvironment;

class AttributionEnvironment {
public:
    AttributionEnvironment();
    static AttributionEnvironment& Get();
    // The current engine's, or null when none was made (never makes one: safe from inside other
    // engine systems, such as a renderer drawing the overlays).
    static AttributionEnvironment* Find();

    AppsFlyerSdk& sdk();
    // The sandbox SDK, or null once replaced.
    SandboxAppsFlyerSdk* sandbox() const;
    void SetSdk(std::unique_ptr<AppsFlyerSdk> sdk);

    // Reads the sandbox sections of the layer's settings (called when the environment is made).
    void Configure(SdkEnvironment& env);

    // The push token the stand-in will hand over, and when (seconds of real time from now);
    // no token: the service never gets one.
    void SchedulePushToken(std::optional<std::string> token, float delay);

private:
    void Tick();

    std::unique_ptr<AppsFlyerSdk> sdk_;
    std::optional<std::string> pushToken_;
    double pushTokenDue_ = 0;
};

}  // namespace Vexolin::HyperCasual
