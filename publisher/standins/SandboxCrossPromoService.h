// SandboxCrossPromoService: the cross-promotion service here, serving ads of the publisher's own
// games from a small local catalogue (the sandbox settings' "crossPromotion" section).
//
// LoadAd gives the next game of the catalogue (round robin) for every kind that fills, null
// when the catalogue is empty or the kind is switched off. A shown full-screen ad runs a
// countdown and is closed like a sandbox network ad (headless on its own, in a window with the
// close button); a rewarded one grants its reward when watched to the end. A banner stays until
// hidden or destroyed. Callbacks come from Tick(), at the beginning of the next frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "publisher/core/CrossPromoService.h"
#include "publisher/standins/AdOverlayView.h"
#include "publisher/standins/SandboxCountdown.h"

namespace Vexolin::HyperCasual {

class SandboxCrossPromoService final : public Ostrivel::ICrossPromoService {
public:
    struct Game {
        std::string id;
        std::string title;
    };
    struct Settings {
        std::vector<Game> games;
        bool bannerFill = true, interstitialFill = true, rewardedFill = true;
        float interstitialDuration = 3.f;
        float rewardedDuration = 5.f;
        float bannerHeightDp = 50.f;
        // A catalogue of three games; fields missing from `section` keep these.
        static Settings FromJson(const nlohmann::json& section, const std::string& where);
    };

    explicit SandboxCrossPromoService(Settings settings);
    ~SandboxCrossPromoService() override;

    std::shared_ptr<Ostrivel::CrossPromoAd> LoadAd(Ostrivel::CrossPromoAdKind kind) override;

    void Tick();
    std::vector<AdOverlayView> Overlays() const;
    Settings& settings() { return settings_; }

    class Ad;

private:
    bool FullscreenOnScreen() const;
    Settings settings_;
    size_t next_ = 0;
    std::vector<std::weak_ptr<Ad>> ads_;
};

}  // namespace Vexolin::HyperCasual
