// CrossPromoSlot: the one cross-promotion ad of a kind that a mechanism holds, with its four
// callbacks wired to the mechanism's handlers.
//
//   slot.Load(rule);   // nothing when the rule is below 0 or an ad is already held
//   if (slot) slot->Show();
//   slot.Destroy();    // takes the four callbacks off, destroys the ad and forgets it
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "publisher/core/CrossPromoService.h"

namespace Vexolin::HyperCasual {

class CrossPromoSlot {
public:
    struct Handlers {
        std::function<void()> shown, clicked, hidden, failed;
    };

    explicit CrossPromoSlot(Ostrivel::CrossPromoAdKind kind) : kind_(kind) {}
    ~CrossPromoSlot() { Destroy(); }
    CrossPromoSlot(const CrossPromoSlot&) = delete;
    CrossPromoSlot& operator=(const CrossPromoSlot&) = delete;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    void Load(int rule);
    void Destroy();

    Ostrivel::CrossPromoAd* get() const { return ad_.get(); }
    Ostrivel::CrossPromoAd* operator->() const { return ad_.get(); }
    explicit operator bool() const { return ad_ != nullptr; }

private:
    Ostrivel::CrossPromoAdKind kind_;
    Handlers handlers_;
    std::shared_ptr<Ostrivel::CrossPromoAd> ad_;
    std::vector<engine::Subscription> adSubscriptions_;  // the ad's four callbacks
};

}  // namespace Vexolin::HyperCasual
