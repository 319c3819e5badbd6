/*
 * Init only marks a start as pending, and the following Tick sets the initialized state before it
 * calls the callback; an empty app id starts nothing.
 */
#include "publisher/standins/SandboxFacebookSdk.h"

#include "engine/core/Log.h"

namespace Vexolin::HyperCasual {

void SandboxFacebookSdk::Init(const std::string& appId, std::function<void()> onInitComplete) {
    ++initCalls;
    if (appId.empty()) {
        if (!failed_) engine::Log::Error("FacebookSdk :: Init :: no Facebook_appId in the configuration; not started");
        failed_ = true;
        return;
    }
    onInitComplete_ = std::move(onInitComplete);
    pending_ = true;
}

void SandboxFacebookSdk::Tick() {
    if (!pending_) return;
    pending_ = false;
    initialized_ = true;
    // Moved out before the call, so a callback may call Init again.
    if (auto done = std::move(onInitComplete_)) done();
}

}  // namespace Vexolin::HyperCasual
