/*
 * Meets the provider interface without an ads kit, answering a video request with a delayed
 * failure.
 */
#include "publisher/providers/HuaweiAdsProvider.h"

#include "publisher/common/EndOfFrame.h"

namespace Ostrivel {

void HuaweiAdsProvider::Initialize(const std::vector<std::string>&, bool) {
    engine::Log::Warning("HuaweiAdsProvider :: Initialize :: no Huawei ads kit on this platform; no ads will fill");
}

void HuaweiAdsProvider::ShowVideo(const std::string& placement) {
    // The placement is copied because the routine outlives the caller's reference.
    StartRoutine(Vexolin::HyperCasual::RunAtEndOfFrame([this, placement] { VideoFailEvent.Invoke(placement); }));
}

}  // namespace Ostrivel
