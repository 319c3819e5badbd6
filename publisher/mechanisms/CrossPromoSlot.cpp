/*
 * Loads one cross-promotion ad, forwards its events to the stored handlers, and releases it again
 * on Destroy.
 */
#include "publisher/mechanisms/CrossPromoSlot.h"

#include "publisher/environment/SdkEnvironment.h"

namespace Vexolin::HyperCasual {

void CrossPromoSlot::Load(int rule) {
    if (rule < 0 || ad_) return;
    ad_ = SdkEnvironment::Get().crossPromo().LoadAd(kind_);
    if (!ad_) return;
    // Each handler is copied at load time, so SetHandlers affects only ads loaded afterwards; an
    // empty handler is skipped.
    auto forward = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };
    using Handler = engine::Delegate<void()>;
    adSubscriptions_.push_back(ad_->Shown.Subscribe(Handler::Keyed(this, forward(handlers_.shown))));
    adSubscriptions_.push_back(ad_->Clicked.Subscribe(Handler::Keyed(this, forward(handlers_.clicked))));
    adSubscriptions_.push_back(ad_->Hidden.Subscribe(Handler::Keyed(this, forward(handlers_.hidden))));
    adSubscriptions_.push_back(ad_->ShowFailed.Subscribe(Handler::Keyed(this, forward(handlers_.failed))));
}

void CrossPromoSlot::Destroy() {
    if (!ad_) return;
    // Emptying the slot and unsubscribing first keeps events raised during Destroy from reaching
    // the handlers.
    std::shared_ptr<Ostrivel::CrossPromoAd> ad = std::move(ad_);
    adSubscriptions_.clear();
    ad->Destroy();
}

}  // namespace Vexolin::HyperCasual
