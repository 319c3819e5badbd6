// The interstitial and rewarded mechanisms: the cross-promotion rule, the fallback, the fail
// event at the end of the frame, and the cross-promotion outcomes.
#include <gmock/gmock.h>

#include "publisher/mechanisms/InterstitialMechanism.h"
#include "publisher/mechanisms/RewardedMechanism.h"
#include "tests/support/publisher/FakeAdsProvider.h"
#include "tests/support/publisher/SdkFixture.h"

namespace sdktest {
namespace {

using Ostrivel::CrossPromoAdKind;

// Tests the two mechanisms that choose between a provider's ads and cross-promotion ads. The
// fixture starts the services, takes both mechanisms from the facade, puts one fake provider
// behind them and counts the events they raise. A test sets the rule through remote values,
// requests an ad, fires the ad's callbacks and steps a frame, because outcomes are raised at its
// end. Rule -1 uses the provider alone, 0 falls back to cross-promotion when the provider has
// nothing, and N of 1 or more also puts a cross-promotion ad after every N provider ads.
class MechanismsTest : public SdkFixture {
protected:
    FakeAdsProvider* provider = nullptr;
    InterstitialMechanism* interstitial = nullptr;
    RewardedMechanism* rewarded = nullptr;
    int interstitialFails = 0, interstitialCloses = 0;
    std::vector<std::string> videoFails, interstitialDisplays, videoDisplays;
    int videoSuccesses = 0, videoCancels = 0;

    void SetUp() override {
        StartAndWaitForAds();
        provider = world.scene().CreateGameObject("FakeProvider")->AddComponent<FakeAdsProvider>();
        interstitial = Facade().interstitialMechanism.Get();
        rewarded = Facade().rewardedMechanism.Get();
        // Both mechanisms share the fake, so its call list mixes the two kinds; Run can rely on
        // its size because it requests one kind at a time.
        interstitial->SetAdsProvider(AdsProviderRef(provider));
        rewarded->SetAdsProvider(AdsProviderRef(provider));
        interstitial->InterstitialFailEvent += engine::Delegate<void()>::Keyed(this, [this] { ++interstitialFails; });
        interstitial->InterstitialCloseEvent += engine::Delegate<void()>::Keyed(this, [this] { ++interstitialCloses; });
        interstitial->InterstitialDisplayEvent +=
            engine::Delegate<void(const std::string&)>::Keyed(this, [this](const std::string& p) { interstitialDisplays.push_back(p); });
        rewarded->VideoFailEvent +=
            engine::Delegate<void(const std::string&)>::Keyed(this, [this](const std::string& p) { videoFails.push_back(p); });
        rewarded->VideoDisplayEvent +=
            engine::Delegate<void(const std::string&)>::Keyed(this, [this](const std::string& p) { videoDisplays.push_back(p); });
        rewarded->VideoSuccessEvent += engine::Delegate<void()>::Keyed(this, [this] { ++videoSuccesses; });
        rewarded->VideoCanceledEvent += engine::Delegate<void()>::Keyed(this, [this] { ++videoCancels; });
    }
};

// One request of either kind, reported as P (provider ad), C (cross-promotion ad) or F (fail
// event at the end of the frame). A shown cross-promotion ad is closed before the next request.
struct RuleCase {
    const char* remote;  // "" sends no remote value
    bool providerHasAds;
    // One letter per request, so the length of the text also sets how many requests are made.
    const char* expected;
};

class MechanismRuleTest : public MechanismsTest, public ::testing::WithParamInterface<std::tuple<RuleCase, bool>> {
protected:
    // Classifies each request by what grew: the provider's calls, the cross-promotion shows or the
    // fail events. All three are read before the request and compared after one frame, since a
    // failure is only raised at the end of the frame.
    std::string Run(bool isRewarded, size_t requests) {
        std::string out;
        const CrossPromoAdKind kind = isRewarded ? CrossPromoAdKind::Rewarded : CrossPromoAdKind::Interstitial;
        for (size_t i = 0; i < requests; ++i) {
            const size_t providerBefore = provider->calls.size();
            const int crossBefore = crossPromo.TotalShows(kind);
            const size_t failsBefore = isRewarded ? videoFails.size() : static_cast<size_t>(interstitialFails);
            if (isRewarded) rewarded->ShowRewarded("default");
            else interstitial->ShowInterstitial("default");
            world.Step();
            const size_t failsAfter = isRewarded ? videoFails.size() : static_cast<size_t>(interstitialFails);
            if (provider->calls.size() > providerBefore) {
                out += 'P';
            } else if (crossPromo.TotalShows(kind) > crossBefore) {
                out += 'C';
                // Hiding the ad and stepping again lets the mechanism finish with it, so the next
                // request starts without an ad on screen.
                crossPromo.Last(kind)->Hidden.Invoke();
                world.Step();
            } else if (failsAfter > failsBefore) {
                out += 'F';
            } else {
                // No expected text holds this letter, so a request without an outcome fails the
                // comparison and its position can be seen in the message.
                out += '?';
            }
        }
        return out;
    }
};

TEST_P(MechanismRuleTest, RequestsFollowTheCrossPromotionRule) {
    const auto& [c, isRewarded] = GetParam();
    provider->hasInterstitial = provider->hasVideo = c.providerHasAds;
    const std::string key = isRewarded ? "NimbrelRewardedInterval" : "NimbrelInterstitialInterval";
    // The rule travels as a JSON string, which is how an unparsable value such as "abc" can be
    // sent at all.
    if (*c.remote) Remote("{\"" + key + "\": \"" + c.remote + "\"}");
    EXPECT_EQ(Run(isRewarded, std::string(c.expected).size()), c.expected) << "rule " << c.remote;
}

// With rule 3 and provider ads, three P are followed by one C and the count starts again:
// PPPCPPPC. Without provider ads the same rule gives C each time, not F. Bool() runs the ten rows
// for interstitials and rewarded ads, 20 tests in all.
INSTANTIATE_TEST_SUITE_P(
    Rules, MechanismRuleTest,
    ::testing::Combine(::testing::Values(RuleCase{"", true, "PPPP"},          // no remote value: -1
                                         RuleCase{"", false, "FFF"},
                                         RuleCase{"-1", false, "FFF"},
                                         RuleCase{"0", true, "PPPP"},
                                         RuleCase{"0", false, "CCC"},
                                         RuleCase{"3", true, "PPPCPPPC"},
                                         RuleCase{"1", true, "PCPC"},
                                         RuleCase{"3", false, "CCC"},
                                         RuleCase{"abc", false, "FF"},    // unparsable: -1
                                         RuleCase{"abc", true, "PPPP"}),
                       ::testing::Bool()));

TEST_F(MechanismsTest, AnUnparsableRuleIsMinusOneAndAnEmptyOneChangesNothing) {
    Remote(R"({"NimbrelInterstitialInterval": "2", "NimbrelRewardedInterval": "0"})");
    EXPECT_EQ(interstitial->cpInterstitialInterval, 2);
    EXPECT_EQ(rewarded->cpRewardedInterval, 0);
    // "abc" replaces the earlier 2 with -1, which turns cross-promotion off, while the empty value
    // leaves the earlier 0 in force.
    Remote(R"({"NimbrelInterstitialInterval": "abc", "NimbrelRewardedInterval": ""})");
    EXPECT_EQ(interstitial->cpInterstitialInterval, -1);
    EXPECT_EQ(rewarded->cpRewardedInterval, 0);
}

TEST_F(MechanismsTest, ARuleOfOneOrMoreLoadsACrossPromotionAdAtOnce) {
    Remote(R"({"NimbrelInterstitialInterval": "2"})");
    // The load starts when the rule arrives, before any ad is requested, so an ad can be ready
    // when its turn comes.
    EXPECT_EQ(crossPromo.loadCalls[CrossPromoAdKind::Interstitial], 1);
    EXPECT_TRUE(static_cast<bool>(interstitial->cpInterstitial));
    Remote(R"({"NimbrelInterstitialInterval": "2"})");  // one held: no second load
    EXPECT_EQ(crossPromo.loadCalls[CrossPromoAdKind::Interstitial], 1);
}

TEST_F(MechanismsTest, ReadinessFallsBackToCrossPromotionOnlyWhenTheRuleAllowsIt) {
    provider->hasInterstitial = false;
    EXPECT_FALSE(interstitial->IsInterstitialReady("default"));
    // Under the default rule of -1 the readiness check does not even load a cross-promotion ad.
    EXPECT_EQ(crossPromo.loadCalls[CrossPromoAdKind::Interstitial], 0);
    Remote(R"({"NimbrelInterstitialInterval": "0"})");
    EXPECT_TRUE(interstitial->IsInterstitialReady("default"));
    // With no fill, destroying the held ad leaves nothing to fall back on, so readiness turns
    // false although the rule still allows it.
    crossPromo.fill[CrossPromoAdKind::Interstitial] = false;
    interstitial->cpInterstitial.Destroy();
    EXPECT_FALSE(interstitial->IsInterstitialReady("default"));
}

TEST_F(MechanismsTest, CrossPromotionInterstitialOutcomesComeAtTheEndOfTheFrame) {
    provider->hasInterstitial = false;
    Remote(R"({"NimbrelInterstitialInterval": "0"})");
    interstitial->ShowInterstitial("level_end");
    auto ad = crossPromo.Last(CrossPromoAdKind::Interstitial);
    ASSERT_EQ(ad->showCalls, 1);
    ad->Shown.Invoke();
    // The display event is raised inside the callback, without waiting for the frame. Shown
    // carries no placement, so it is the one from the request.
    EXPECT_THAT(interstitialDisplays, ::testing::ElementsAre("level_end"));
    ad->Hidden.Invoke();
    // Inside the callback nothing is closed or destroyed yet; both follow at the end of the frame,
    // so the ad outlives its own callback.
    EXPECT_EQ(interstitialCloses, 0);
    EXPECT_FALSE(ad->destroyed);
    world.Step();
    EXPECT_EQ(interstitialCloses, 1);
    EXPECT_TRUE(ad->destroyed);
    EXPECT_FALSE(static_cast<bool>(interstitial->cpInterstitial));

    interstitial->ShowInterstitial("level_end");
    auto second = crossPromo.Last(CrossPromoAdKind::Interstitial);
    // The next request gets a new ad object, since the first was destroyed after its close.
    ASSERT_NE(second, ad);
    second->ShowFailed.Invoke();
    world.Step();
    EXPECT_EQ(interstitialFails, 1);
    EXPECT_TRUE(second->destroyed);
    // A destroyed ad's callbacks no longer reach the mechanism.
    second->Hidden.Invoke();
    world.Step();
    EXPECT_EQ(interstitialCloses, 1);
}

TEST_F(MechanismsTest, CrossPromotionRewardedOutcomesAndTheNextLoad) {
    provider->hasVideo = false;
    Remote(R"({"NimbrelRewardedInterval": "0"})");
    struct Case {
        bool granted;
        bool fails;
    };
    // The three outcomes in turn: hidden with the reward gives a success, hidden without it a
    // cancel, and a failed show a fail event.
    for (Case c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
        rewarded->ShowRewarded("unlock");
        auto ad = crossPromo.Last(CrossPromoAdKind::Rewarded);
        ASSERT_TRUE(ad);
        ad->Shown.Invoke();
        // Must be set before Hidden, because hiding is the same callback for a success and a
        // cancel and only this flag tells them apart.
        ad->rewardGranted = c.granted;
        if (c.fails) ad->ShowFailed.Invoke();
        else ad->Hidden.Invoke();
        // Read after the callback and before the step, so the extra load counted below is the one
        // made at the end of the frame.
        const int loadsBefore = crossPromo.loadCalls[CrossPromoAdKind::Rewarded];
        world.Step();
        EXPECT_TRUE(ad->destroyed);
        EXPECT_EQ(crossPromo.loadCalls[CrossPromoAdKind::Rewarded], loadsBefore + 1) << "the next one is loaded";
    }
    EXPECT_EQ(videoSuccesses, 1);
    EXPECT_EQ(videoCancels, 1);
    EXPECT_THAT(videoFails, ::testing::ElementsAre("unlock"));
    // Three entries, as the failing case was also reported as shown before it failed.
    EXPECT_THAT(videoDisplays, ::testing::ElementsAre("unlock", "unlock", "unlock"));
}

TEST_F(MechanismsTest, WithoutAProviderRewardedReadinessLoadsACrossPromotionAd) {
    // A null provider is a valid setting: readiness then rests on the rule and the cross-promotion
    // ad alone.
    rewarded->SetAdsProvider(nullptr);
    EXPECT_FALSE(rewarded->IsRewardedReady("default"));  // rule -1
    Remote(R"({"NimbrelRewardedInterval": "0"})");
    EXPECT_TRUE(rewarded->IsRewardedReady("default"));
    // Having an ad loaded does not count as showing one.
    EXPECT_FALSE(rewarded->IsRewardedShowed());
}

TEST_F(MechanismsTest, TheFailEventCarriesThePlacementAtTheEndOfTheFrame) {
    provider->hasVideo = false;
    rewarded->ShowRewarded("reward_screen");
    EXPECT_TRUE(videoFails.empty());
    world.Step();
    EXPECT_THAT(videoFails, ::testing::ElementsAre("reward_screen"));
}

TEST_F(MechanismsTest, ProviderEventsAreRelayedAndAReplacedProviderIsLetGo) {
    // Provider events are passed on at once, with no frame step, unlike the outcomes of
    // cross-promotion ads.
    provider->InterstitialDisplayEvent.Invoke("p1");
    provider->EndOfAdEvent.Invoke();
    provider->AdFailEvent.Invoke();
    provider->VideoSuccessEvent.Invoke();
    provider->VideoCaneceledEvent.Invoke();
    EXPECT_THAT(interstitialDisplays, ::testing::ElementsAre("p1"));
    EXPECT_EQ(interstitialCloses, 1);
    EXPECT_EQ(interstitialFails, 1);
    EXPECT_EQ(videoSuccesses, 1);
    EXPECT_EQ(videoCancels, 1);

    auto* other = world.scene().CreateGameObject("Other")->AddComponent<FakeAdsProvider>();
    interstitial->SetAdsProvider(AdsProviderRef(other));
    // The replaced provider must be unsubscribed: its close leaves the count at 1, and the new
    // provider's close brings it to 2.
    provider->EndOfAdEvent.Invoke();
    EXPECT_EQ(interstitialCloses, 1);
    other->EndOfAdEvent.Invoke();
    EXPECT_EQ(interstitialCloses, 2);
}

}  // namespace
}  // namespace sdktest
