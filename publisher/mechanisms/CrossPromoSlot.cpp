#include "publisher/mechanisms/CrossPromoSlot.h"

#include "publisher/environment/SdkEnvironment.h"

namespace Vexolin::HyperCasual {

void CrossPromoSlot::Load(int rule) {
    if (rule < 0 || ad_) return;
    ad_ = SdkEnvironment::Get().crossPromo().LoadAd(kind_);
    if (!ad_) return;
    auto forward = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };
    ad_->Shown += engine::Delegate<void()>::Keyed(this, forward(handlers_.shown));
    ad_->Clicked += engine::Delegate<void()>::Keyed(this, forward(handlers_.clicked));
    ad_->Hidden += engine::Delegate<void()>::Keyed(this, forward(handlers_.hidden));
    ad_->ShowFailed += engine::Delegate<void()>::Keyed(this, forward(handlers_.failed));
}

void CrossPromoSlot::Destroy() {
    if (!ad_) return;
    std::shared_ptr<Ostrivel::CrossPromoAd> ad = std::move(ad_);
    const auto key = engine::Delegate<void()>::Keyed(this, [] {});
    ad->Shown -= key;
    ad->Clicked -= key;
    ad->Hidden -= key;
    ad->ShowFailed -= key;
    ad->Destroy();
}

}  // namespace Vexolin::HyperCasual
