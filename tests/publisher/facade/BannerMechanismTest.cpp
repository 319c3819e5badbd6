// The banner mechanism: refresh period and interval from remote values, interleaved
// cross-promotion banners, and the steps aside for full-screen ads.
#include <gmock/gmock.h>

#include "publisher/mechanisms/BannerMechanism.h"
#include "tests/support/publisher/FakeAdsProvider.h"
#include "tests/support/publisher/SdkFixture.h"

namespace sdktest {
namespace {

using Ostrivel::CrossPromoAdKind;

class BannerMechanismTest : public SdkFixture {
protected:
    FakeAdsProvider* provider = nullptr;
    BannerMechanism* banner = nullptr;

    void SetUp() override {
        StartAndWaitForAds();
        provider = world.scene().CreateGameObject("FakeProvider")->AddComponent<FakeAdsProvider>();
        banner = BannerMechanism::instance();
        ASSERT_NE(banner, nullptr);
        banner->SetAdsProvider(AdsProviderRef(provider));
    }
};

struct PeriodCase {
    const char* remote;
    float previous;
    float expected;
    bool warns;
};

class BannerRefreshTest : public BannerMechanismTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(BannerRefreshTest, RefreshPeriodFromTheRemoteValue) {
    const PeriodCase& c = GetParam();
    banner->refreshTimer = c.previous;
    Remote(std::string(R"({"BannerRefreshTime": ")") + c.remote + "\"}");
    banner->ShowBanner();
    EXPECT_FLOAT_EQ(banner->refreshTimer, c.expected);
    EXPECT_EQ(world.logs().Contains("nimbrel banner time refresh parse error: ", engine::LogLevel::Warning), c.warns);
    EXPECT_TRUE(banner->timerRunning);
}

INSTANTIATE_TEST_SUITE_P(Periods, BannerRefreshTest,
                         ::testing::Values(PeriodCase{"", 5.f, 20.f, false}, PeriodCase{"0", 5.f, 20.f, false},
                                           PeriodCase{"7.5", 0.f, 7.5f, false}, PeriodCase{"abc", 0.f, 20.f, true},
                                           PeriodCase{"abc", 9.f, 9.f, true}, PeriodCase{"-3", 9.f, 9.f, true}));

TEST_F(BannerMechanismTest, AnUnparsableIntervalWarnsAndCountsAsZero) {
    Remote(R"({"NimbrelBannerInterval": "x2"})");
    banner->ShowBanner();
    EXPECT_EQ(banner->interval, 0);
    EXPECT_TRUE(world.logs().Contains("jes banner config parse error: ", engine::LogLevel::Warning));
    EXPECT_THAT(provider->calls, ::testing::ElementsAre("HideBanner", "ShowBanner"));
}

TEST_F(BannerMechanismTest, WithIntervalZeroThePeriodEndsWithoutAReload) {
    Remote(R"({"BannerRefreshTime": "2"})");
    banner->ShowBanner();
    world.RunFor(5.f);
    EXPECT_EQ(provider->Count("ShowBanner"), 1u);
    EXPECT_TRUE(banner->bannerOnScreen);
}

TEST_F(BannerMechanismTest, CrossPromotionBannersTakeEveryIntervalthShowing) {
    Remote(R"({"BannerRefreshTime": "2", "NimbrelBannerInterval": "2"})");
    banner->ShowBanner();  // count 0: cross-promotion; the provider's banner is hidden
    auto cp = crossPromo.Last(CrossPromoAdKind::Banner);
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->showCalls, 1);
    EXPECT_TRUE(banner->nimbrelOnScreen);
    EXPECT_EQ(provider->Count("ShowBanner"), 0u);
    int shown = 0;
    Zephkit::BannerDisplayEvent() += engine::Delegate<void()>::Keyed(this, [&] { ++shown; });
    cp->Shown.Invoke();
    EXPECT_EQ(shown, 1);

    // The provider reporting its banner while the cross-promotion one shows is hidden again.
    provider->calls.clear();
    provider->BannerShowEvent.Invoke();
    EXPECT_THAT(provider->calls, ::testing::ElementsAre("HideBanner"));

    // A full-screen ad cuts the showing short: the cross-promotion banner is only hidden, as
    // it has been on screen for less than the period.
    world.RunFor(1.f);
    banner->FullscreenAdShowed();
    EXPECT_EQ(cp->hideCalls, 1);
    EXPECT_FALSE(cp->destroyed);
    cp->Shown.Invoke();  // no longer subscribed
    EXPECT_EQ(shown, 1);
    provider->calls.clear();
    Zephkit::InterstitialCloseEvent().Invoke();  // count 1: the provider's banner
    EXPECT_EQ(provider->Count("ShowBanner"), 1u);
    EXPECT_FALSE(banner->nimbrelOnScreen);

    // The period reloads: count 2 shows the same cross-promotion banner again.
    ASSERT_TRUE(world.RunUntil([&] { return banner->nimbrelOnScreen; }, 3.f));
    EXPECT_EQ(cp->showCalls, 2);
    EXPECT_EQ(crossPromo.loadCalls[CrossPromoAdKind::Banner], 1);
    // Its summed time passes the period at the next reload: destroyed, and a new one is asked
    // for at the following cross-promotion turn.
    ASSERT_TRUE(world.RunUntil([&] { return cp->destroyed; }, 3.f));
    EXPECT_FLOAT_EQ(banner->nimbrelBannerTime, 0.f);
    EXPECT_EQ(banner->count, 4);
    ASSERT_TRUE(world.RunUntil([&] { return crossPromo.loadCalls[CrossPromoAdKind::Banner] == 2; }, 3.f));
}

TEST_F(BannerMechanismTest, WithoutACrossPromotionBannerThatShowingHasNone) {
    crossPromo.fill[CrossPromoAdKind::Banner] = false;
    Remote(R"({"NimbrelBannerInterval": "1"})");
    banner->ShowBanner();
    EXPECT_THAT(provider->calls, ::testing::ElementsAre("HideBanner", "HideBanner"));
    EXPECT_TRUE(banner->bannerOnScreen);
}

TEST_F(BannerMechanismTest, FullscreenAdsPutTheBannerAsideUntilTheyEnd) {
    using EventFn = engine::Event<>& (*)();
    for (EventFn closing : {&Zephkit::InterstitialCloseEvent, &Zephkit::InterstitialFailEvent, &Zephkit::VideoSuccessEvent,
                            &Zephkit::VideoCancelEvent, &Zephkit::VideoFailEvent}) {
        banner->HideBanner(true);
        banner->ShowBanner();
        banner->FullscreenAdShowed();
        EXPECT_FALSE(banner->bannerOnScreen);
        provider->calls.clear();
        banner->ShowBanner();  // while the full-screen ad is on screen: nothing
        EXPECT_TRUE(provider->calls.empty());
        closing().Invoke();
        EXPECT_FALSE(banner->interstitialOnScreen);
        EXPECT_TRUE(banner->bannerOnScreen);
        EXPECT_EQ(provider->Count("ShowBanner"), 1u);
    }
}

TEST_F(BannerMechanismTest, ABannerTheGameNoLongerWantsStaysAwayAfterAFullscreenAd) {
    banner->ShowBanner();
    banner->HideBanner(true);
    banner->FullscreenAdShowed();
    provider->calls.clear();
    banner->AfterFullscreenAd();
    EXPECT_TRUE(provider->calls.empty());
    EXPECT_FALSE(banner->bannerOnScreen);
}

TEST_F(BannerMechanismTest, ShowBannerWhileOneIsOnScreenDoesNothing) {
    banner->ShowBanner();
    banner->ShowBanner();
    EXPECT_EQ(provider->Count("ShowBanner"), 1u);
    EXPECT_EQ(banner->count, 1);
}

}  // namespace
}  // namespace sdktest
