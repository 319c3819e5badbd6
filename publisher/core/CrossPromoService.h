// The cross-promotion service: ads of the publisher's own games, asked for by kind.
//
//   std::shared_ptr<CrossPromoAd> ad = service.LoadAd(CrossPromoAdKind::Interstitial);
//   if (ad) { ad->Shown += ...; ad->Hidden += ...; ad->Show(); }
//   ...
//   ad->Destroy();   // no callback comes after this
//
// LoadAd answers at once: an ad, or null when the service has none of that kind. An ad's
// callbacks arrive later, on the main thread: Shown when it is on screen, Clicked, Hidden when
// it left the screen (the player closed it, or Hide was called), ShowFailed when it could not be
// shown. RewardGranted tells, once a rewarded ad is hidden, whether it earned its reward.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Ostrivel {

// Numbered as the service numbers them.
enum class CrossPromoAdKind { Banner = 1, Interstitial = 2, Rewarded = 3 };

class CrossPromoAd {
public:
    virtual ~CrossPromoAd() = default;

    engine::Event<> Shown;
    engine::Event<> Clicked;
    engine::Event<> Hidden;
    engine::Event<> ShowFailed;

    virtual CrossPromoAdKind kind() const = 0;
    // The promoted game's name, for logs and the overlay.
    virtual const std::string& title() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual bool RewardGranted() const = 0;
};

class ICrossPromoService {
public:
    virtual ~ICrossPromoService() = default;
    virtual std::shared_ptr<CrossPromoAd> LoadAd(CrossPromoAdKind kind) = 0;
};

}  // namespace Ostrivel
