// ScriptedCrossPromoService: the cross-promotion service as tests drive it. `fill[kind]` says
// whether LoadAd gives an ad of that kind (all kinds fill by default); every ad given out is kept
// in `ads` so the test can raise its callbacks (ad->Hidden.Invoke()) and read what the layer did
// with it (showCalls, hideCalls, destroyed).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "publisher/core/CrossPromoService.h"
#include "publisher/environment/SdkEnvironment.h"

namespace Vexolin::HyperCasual {

class ScriptedCrossPromoAd final : public Ostrivel::CrossPromoAd {
public:
    explicit ScriptedCrossPromoAd(Ostrivel::CrossPromoAdKind kind) : kind_(kind) {}
    Ostrivel::CrossPromoAdKind kind() const override { return kind_; }
    const std::string& title() const override { return title_; }
    void Show() override { ++showCalls; }
    void Hide() override { ++hideCalls; }
    void Destroy() override { destroyed = true; }
    bool RewardGranted() const override { return rewardGranted; }

    int showCalls = 0;
    int hideCalls = 0;
    bool destroyed = false;
    bool rewardGranted = false;

private:
    Ostrivel::CrossPromoAdKind kind_;
    std::string title_ = "Scripted game";
};

class ScriptedCrossPromoService final : public Ostrivel::ICrossPromoService {
public:
    std::map<Ostrivel::CrossPromoAdKind, bool> fill{{Ostrivel::CrossPromoAdKind::Banner, true},
                                                    {Ostrivel::CrossPromoAdKind::Interstitial, true},
                                                    {Ostrivel::CrossPromoAdKind::Rewarded, true}};
    std::vector<std::shared_ptr<ScriptedCrossPromoAd>> ads;
    std::map<Ostrivel::CrossPromoAdKind, int> loadCalls;

    std::shared_ptr<Ostrivel::CrossPromoAd> LoadAd(Ostrivel::CrossPromoAdKind kind) override {
        ++loadCalls[kind];
        if (!fill[kind]) return nullptr;
        auto ad = std::make_shared<ScriptedCrossPromoAd>(kind);
        ads.push_back(ad);
        return ad;
    }
    // The latest ad of a kind, or null.
    std::shared_ptr<ScriptedCrossPromoAd> Last(Ostrivel::CrossPromoAdKind kind) const {
        for (auto it = ads.rbegin(); it != ads.rend(); ++it)
            if ((*it)->kind() == kind) return *it;
        return nullptr;
    }
    int TotalShows(Ostrivel::CrossPromoAdKind kind) const {
        int n = 0;
        for (auto& ad : ads)
            if (ad->kind() == kind) n += ad->showCalls;
        return n;
    }
};

// A new scripted service in the environment (before the layer starts), handed back to drive.
inline ScriptedCrossPromoService& UseScriptedCrossPromo(SdkEnvironment& env = SdkEnvironment::Get()) {
    auto service = std::make_unique<ScriptedCrossPromoService>();
    ScriptedCrossPromoService& ref = *service;
    env.SetCrossPromoService(std::move(service));
    return ref;
}

}  // namespace Vexolin::HyperCasual
