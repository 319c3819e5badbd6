// Attribution: what each conversion answer records, the sandbox SDK's answers by message, the
// 10 s time-out and a late answer after it, the customer id and the uninstall token, and the
// other callbacks.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/attribution/AppsFlyerProvider.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/FirebaseManager.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/AttributionFixture.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using Answer = SandboxAttributionSettings::Answer;
using engine::Delegate;
using engine::testing::World;
using publisher_test::Attribution;

namespace {

// A status other than Non-organic is recorded as organic, even when a media source is given, as
// the Pending case shows. Non-organic without a source falls back to organic as well. Without a
// status the network stays empty and no ad source is set, but a campaign is still taken over. Text
// that is no map still counts as an answer, so nobody waits for another one.
TEST(Attribution, TheConversionAnswerDecidesAdNetworkCampaignAndAdSource) {
    struct Case {
        const char* data;
        const char* adNetwork;
        const char* adSource;
        const char* campaign;
    } cases[] = {
        {R"({"af_status":"Organic"})", "organic", "organic", ""},
        {R"({"af_status":"Non-organic","media_source":"fb_ads","campaign":"spring"})", "fb_ads", "fb_ads", "spring"},
        {R"({"af_status":"Non-organic"})", "organic", "organic", ""},
        {R"({"af_status":"Pending","media_source":"x"})", "organic", "organic", ""},
        {R"({"campaign":"only"})", "", "<none>", "only"},
        {"not a map", "", "<none>", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.data);
        // With Answer::None the sandbox stays silent, so the delivered text is the only answer
        // that can be counted.
        Attribution a(Answer::None);
        a.Start();
        EXPECT_FALSE(a.provider->HasConversionData());
        a.Deliver("onConversionDataSuccess", c.data);
        EXPECT_TRUE(a.provider->HasConversionData());
        EXPECT_EQ(a.received, 1);
        EXPECT_EQ(a.AdNetwork(), c.adNetwork);
        EXPECT_EQ(a.AdSource(), c.adSource);
        EXPECT_EQ(a.Campaign(), c.campaign);
    }
}

TEST(Attribution, TheSandboxAnswersByMessageAfterItsDelay) {
    struct Case {
        Answer answer;
        const char* adNetwork;
    } cases[] = {{Answer::Organic, "organic"}, {Answer::NonOrganic, "sandbox_network"}, {Answer::Failure, "unknown"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.adNetwork);
        Attribution a(c.answer);
        a.sandbox.settings().delay = 0.5f;
        a.Start();
        EXPECT_TRUE(a.sandbox.started());
        EXPECT_EQ(a.sandbox.appId(), "com.test.stampede");
        // The first run stops 0.1 s before the sandbox's delay is over; the answer then has to
        // arrive within the next 0.5 s.
        a.world.RunFor(0.4f);
        EXPECT_EQ(a.received, 0);
        ASSERT_TRUE(a.world.RunUntil([&] { return a.received == 1; }, 0.5f));
        EXPECT_EQ(a.AdNetwork(), c.adNetwork);
        // Runs well past the 10 s time-out, which would raise the count to 2 if the answer had not
        // disarmed it.
        a.world.RunFor(12.f);
        EXPECT_EQ(a.received, 1) << "an answer within the time-out leaves it without effect";
        EXPECT_TRUE(a.world.logs().Contains("START APPS FLYER INITIALIZE "));
        // The start of the SDK is logged, but the developer key must not show up in any log line.
        EXPECT_FALSE(a.world.logs().Contains("dev-key-do-not-log"));
    }
}

// The two runs stop at 9.9 s and 10.1 s, on either side of the time-out. It records the network as
// unknown and counts as an answer, so waiting code can go on. The 30 s after it show that it does
// not repeat.
TEST(Attribution, TheTimeOutAnswersOnceAndALateAnswerCountsAgain) {
    Attribution a(Answer::None);
    a.Start();
    a.world.RunFor(9.9f);
    EXPECT_EQ(a.received, 0);
    a.world.RunFor(0.2f);
    EXPECT_EQ(a.received, 1);
    EXPECT_TRUE(a.provider->HasConversionData());
    EXPECT_EQ(a.AdNetwork(), "unknown");
    a.world.RunFor(30.f);
    EXPECT_EQ(a.received, 1);

    // A late answer is not discarded: it is announced a second time and replaces the unknown
    // network, so receivers must cope with being called twice.
    a.Deliver("onConversionDataSuccess", R"({"af_status":"Non-organic","media_source":"late_network"})");
    EXPECT_EQ(a.received, 2);
    EXPECT_EQ(a.AdNetwork(), "late_network");
    EXPECT_EQ(a.AdSource(), "late_network");
}

TEST(Attribution, CustomerIdAndUninstallTokenReachTheSdk) {
    {
        Attribution a(Answer::None);
        auto* manager = a.world.scene().CreateGameObject(FirebaseManager::kObjectName)->AddComponent<FirebaseManager>();
        // The instance id has to be known before Start, because the customer id is expected at the
        // SDK right after it.
        manager->AppInstanceIdReceived("instance-7");
        // The token comes 2 s after scheduling, later than Start, so it can only reach the SDK
        // through a later notification.
        StandIns::SchedulePushToken("push-token-1", 2.f);
        a.Start();
        EXPECT_EQ(a.sandbox.customerUserId(), "instance-7");
        EXPECT_EQ(a.sandbox.uninstallToken(), "") << "the push service has no token yet";
        a.world.RunFor(2.5f);
        EXPECT_EQ(a.sandbox.uninstallToken(), "push-token-1");
    }
    {
        Attribution a(Answer::None);
        // Nothing is scheduled here; the token already lies in the core, so Start itself has to
        // pass it on.
        StandIns::SchedulePushToken(std::nullopt, 0.f);
        a.env.core().SetPushToken("known-before");
        a.Start();
        EXPECT_EQ(a.sandbox.uninstallToken(), "known-before");
        EXPECT_EQ(a.sandbox.customerUserId(), "") << "no app instance id: none set";
    }
}

// Only the two receipt callbacks raise events; the link callbacks just leave their text in the
// log. Each handler is keyed by the address of its own counter.
TEST(Attribution, OtherCallbacksLogAndReceiptsRaiseTheirEvents) {
    Attribution a(Answer::None);
    int ok = 0, bad = 0;
    AppsFlyerProvider::PurchaseValidateSuccess() += Delegate<void()>::Keyed(&ok, [&] { ++ok; });
    AppsFlyerProvider::PurchaseValidateFail() += Delegate<void()>::Keyed(&bad, [&] { ++bad; });
    a.Start();
    a.Deliver("didFinishValidateReceipt", "receipt-ok");
    a.Deliver("didFinishValidateReceiptWithError", "receipt-bad");
    a.Deliver("onAppOpenAttribution", R"({"link":"x"})");
    a.Deliver("onInviteLinkGeneratedFailure", "no link");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(a.world.logs().Contains("didFinishValidateReceipt: receipt-ok"));
    EXPECT_TRUE(a.world.logs().Contains("didFinishValidateReceiptWithError: receipt-bad"));
    EXPECT_TRUE(a.world.logs().Contains("onAppOpenAttribution: {\"link\":\"x\"}"));
    EXPECT_TRUE(a.world.logs().Contains("onInviteLinkGeneratedFailure: no link"));

    a.provider->AttributeAndOpenStore("com.other.game", "cross", {{"af_sub1", "banner"}});
    // The generated store link is given three frames to arrive before the log is searched for it.
    a.world.RunFrames(3);
    EXPECT_TRUE(a.world.logs().Contains("onOpenStoreLinkGenerated: https://"));
    EXPECT_EQ(a.received, 0) << "none of these is a conversion answer";
}

}  // namespace
