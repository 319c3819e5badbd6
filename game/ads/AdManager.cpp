/*
 * Paces interstitials with two gates, a once-a-second timer and a count of scene entries, and
 * reports stage events and video rewards. Remote values are read at start and again by the timer
 * routine, which also asks for the banner. In OR mode either gate alone requests an interstitial;
 * in AND mode the timer only sets isInterstitialReady, and the next CheckAndShowInterstitial that
 * passes the count uses it. Both paths share adTimer and reset it on a request, so one request
 * postpones the next timed one. Requests leave through the Zephkit facade, and OnVideoSuccess
 * grants the reward.
 */
#include "game/ads/AdManager.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/Log.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/util/SoundManager.h"
#include "game/util/SceneFlow.h"
#include "game/util/WholeNumber.h"
#include "publisher/bridge/NativeValue.h"
#include "publisher/facade/Zephkit.h"

using Vexolin::HyperCasual::Zephkit;

namespace {
// Exclusive bound: stages 0 to 19 get their own level_N_start and level_N_end events, while stage
// 20 and later send only the general ones.
constexpr int kAnalyticsNumberedStageLimit = 20;

// Returns the fallback whenever parsing fails, whatever the parser left in value, so a missing or
// malformed parameter cannot disturb the pacing.
int ReadWholeNumber(const char* key, int fallback) {
    int value = fallback;
    return ParseWholeNumber(Zephkit::GetRemoteParameter(key), value) ? value : fallback;
}
}  // namespace

// ---- start-up and remote values --------------------------------------------------------------------

void AdManager::InitializeAdManager() {
    Zephkit::StartZephkit();
    RegisterFirebaseConfigs();
    // Stopping the earlier routine keeps a repeated call from leaving two timers running, which
    // would advance adTimer twice a second.
    StopRoutine(adTimerRoutine_);
    adTimerRoutine_ = StartRoutine(AdTimerRoutine());
}

// Runs at start and repeatedly from AdTimerRoutine, so a document fetched late still takes effect,
// and a value set elsewhere lasts only until the next refresh.
void AdManager::RegisterFirebaseConfigs() {
    INTERSTITIAL_AD_TIME_INTERVAL = ReadWholeNumber("INTERSTITIAL_AD_TIME_INTERVAL", 30);
    INTERSTITIAL_AD_FREQUENCY_INTERVAL = ReadWholeNumber("INTERSTITIAL_AD_FREQUENCY_INTERVAL", 1);
    // The match is exact: "and", an empty answer or other text all select OR.
    INTERSTITIAL_AD_INTERVAL_DEPENDENCY =
        Zephkit::GetRemoteParameter("INTERSTITIAL_AD_INTERVAL_DEPENDENCY") == "AND" ? "AND" : "OR";

    const std::string firstShow = Zephkit::GetRemoteParameter("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT");
    engine::Log::Info("첫판광고 시작타이밍 from server : ", firstShow);
    int placement = 1;
    // This changes only the threshold; isStageOver_FIRST_SHOW_AT_PLACEMENT keeps its old result
    // until the Referesh method runs again.
    INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = ParseWholeNumber(firstShow, placement) ? placement : 1;

    int fullGauge = 3;
    if (ParseWholeNumber(Zephkit::GetRemoteParameter("RV_FULLGAUGE_LEVEL_INTERVAL"), fullGauge)) {
        RV_FULLGAUGE_LEVEL_INTERVAL = fullGauge;
        engine::Log::Info("오 서버로부터 갱신됨 : RV_FULLGAUGE_LEVEL_INTERVAL : ", fullGauge);
    } else {
        RV_FULLGAUGE_LEVEL_INTERVAL = 3;
        engine::Log::Info("RV_FULLGAUGE_LEVEL_INTERVAL : ", 3);
    }

    // Derived from the text just read, so the mode and INTERSTITIAL_AD_INTERVAL_DEPENDENCY agree
    // after every refresh.
    nowAdMode = INTERSTITIAL_AD_INTERVAL_DEPENDENCY == "AND" ? AdMode::TimerAndFrequencyMode : AdMode::TimerOrFrequencyMode;
}

// ---- pacing ----------------------------------------------------------------------------------------

bool AdManager::AdEssentialCondition() const {
    SceneFlow* flow = SceneFlow::Instance();
    if (!flow) return false;
    // An empty scene list matches nothing and so blocks both the timed and the counted
    // interstitials.
    const bool available = std::any_of(adAvailableSceneNames.begin(), adAvailableSceneNames.end(),
                                       [flow](SceneName s) { return flow->SceneEquals(s); });
    return available && isStageOver_FIRST_SHOW_AT_PLACEMENT;
}

bool AdManager::IsProperInterstitalFrequency() const {
    // The zero test comes first to avoid a division by zero, and makes 0 switch the count gate
    // off: AND mode then shows nothing, OR mode relies on the timer. With an interval of 3, counts
    // 0, 3 and 6 pass while 4 and 5 do not.
    return INTERSTITIAL_AD_FREQUENCY_INTERVAL != 0 && adFrequencyStack % INTERSTITIAL_AD_FREQUENCY_INTERVAL == 0;
}

void AdManager::CheckAndShowInterstitial() {
    if (!AdEssentialCondition()) {
        engine::Log::Info("씬에 따른 광고 필수조건 탈락");
        return;
    }
    if (!IsProperInterstitalFrequency()) return;
    if (nowAdMode == AdMode::TimerAndFrequencyMode) {
        // The count came round before the timer did; nothing is reset, so the timer keeps its
        // progress for a later scene entry.
        if (!isInterstitialReady) return;
        engine::Log::Info("TimerAndFrequencyMode 광고 재생!");
    } else {
        engine::Log::Info("TimerOrFrequencyMode 광고 재생! FrequencyMode에 걸렸다.");
    }
    // Both are cleared when the request is made, without waiting to learn whether an ad appeared,
    // so the full interval starts again either way.
    isInterstitialReady = false;
    adTimer = 0;
    ShowInterstitial();
}

engine::Routine AdManager::AdTimerRoutine() {
    for (;;) {
        co_await engine::WaitForSeconds(1.f);
        // Tested before the increment, so the first tick after a start or reset refreshes at once.
        // With interval 30 in OR mode, ticks finding 0, 5, up to 25 refresh; the thirtieth raises
        // adTimer to 30, requests the ad and resets it.
        if (adTimer % 5 == 0) {
            ShowBanner();
            RegisterFirebaseConfigs();
        }
        ++adTimer;
        // Time also counts in scenes where ads are barred, so an overdue timer acts on the first
        // tick after the condition holds.
        if (AdEssentialCondition() && adTimer >= INTERSTITIAL_AD_TIME_INTERVAL) {
            if (nowAdMode == AdMode::TimerAndFrequencyMode) {
                // adTimer is left running here; CheckAndShowInterstitial resets it when it uses
                // the flag.
                isInterstitialReady = true;
            } else {
                isInterstitialReady = false;
                adTimer = 0;
                ShowInterstitial();
            }
        }
    }
}

void AdManager::Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT() {
    DataController* data = DataController::Instance();
    // The placement itself counts: with placement 1, stage 0 gives false and stage 1 true. Without
    // a DataController the result is false, which holds interstitials back.
    isStageOver_FIRST_SHOW_AT_PLACEMENT = data && data->StageIndex_LOCAL() >= INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT;
}

// ---- analytics -------------------------------------------------------------------------------------

void AdManager::SendProperAnalytics(SceneName sceneName) {
    DataController* data = DataController::Instance();
    if (!data) return;
    const int stage = data->StageIndex_LOCAL();
    const std::string stageText = std::to_string(stage);
    switch (sceneName) {
        case SceneName::Initialize:
            // Nothing records that these were sent, so every Initialize at stage 0 or 1 sends its
            // event again.
            if (stage == 0) SendEvent("tutorial_started", {{"step", "Game Control Tutorial"}});
            if (stage == 1) SendEvent("tutorial_completed", {{"step", "Game Control Tutorial"}});
            break;
        case SceneName::Main: {
            if (stage < kAnalyticsNumberedStageLimit) SendEvent("level_" + stageText + "_start");
            const int attempt = data->StageAttemptCount_Local();
            SendEvent("level_start", {{"level_id", stageText}, {"attempt", std::to_string(attempt)}});
            engine::Log::Info("level_id", stage, "/attempt", attempt);
            break;
        }
        case SceneName::LevelClear: {
            if (stage < kAnalyticsNumberedStageLimit) SendEvent("level_" + stageText + "_end");
            // Both stay empty when there is no player or no multiplier was reached; level_end
            // still goes out with all its keys.
            std::string distance, result;
            if (PlayerController* pc = PlayerController::Instance())
                if (PlayerInfo* player = pc->nowPlayerInfo.Get()) {
                    if (ScoreMultiplierInfo* reached = player->resultScoreMultiplierInfo.Get())
                        distance = std::to_string(reached->thisIndex);
                    result = ResultText(*player);
                }
            SendEvent("level_end", {{"result", result},
                                    {"attempt", std::to_string(data->StageAttemptCount_Local())},
                                    {"new_highscore", ""},
                                    {"level_id", stageText},
                                    {"ads_watched_to_continue", ""},
                                    {"result_range", ""},
                                    {"distance", distance}});
            break;
        }
        default: break;
    }
}

std::string AdManager::ResultText(const PlayerInfo& player) {
    // The animal shown now; after the finale has hidden it, the one shown last.
    const AnimalStatus* status = player.nowAnimalStatus() ? player.nowAnimalStatus() : player.lastShownAnimalStatus();
    if (!status) return "";
    return std::string(AnimalGradeText(status->animalGrade)) + " (" + std::string(AnimalTypeNameText(status->animalTypeName)) + ")";
}

void AdManager::OnVideoSuccess() {
    // The reward screen's final RV target (UIManager keeps it after the screen has closed); without
    // a screen this run, the roster's marked RV target, which every screen marks as it offers it.
    PlayerHud* ui = PlayerHud::Instance();
    // The screen's choice takes precedence; the roster is asked when the screen is absent or holds
    // no target.
    AnimalPlan* target = ui ? ui->FinalRVtargetAnimalPlan() : nullptr;
    if (!target)
        if (PlayerController* pc = PlayerController::Instance()) target = pc->GetAnimalPlan_RecentRVtarget();
    if (!target) {
        engine::Log::Warning("AdManager: a rewarded video was watched, but no reward screen has offered an animal and no animal "
                             "is marked as the RV target; nothing is granted");
        return;
    }
    target->SetOwned(true);
    SoundManager::OnReward();
}

// ---- the facade --------------------------------------------------------------------------------------

void AdManager::ShowBanner() { Zephkit::ShowBanner(); }
void AdManager::ShowInterstitial() {
    // Logs the request only; it does not show that an ad was displayed.
    engine::Log::Info("AdManager: interstitial \"default\" requested");
    Zephkit::ShowInterstitial("default");
}
void AdManager::ShowRewardedVideo() { Zephkit::ShowRewarded("default"); }
void AdManager::SendEvent(const std::string& name) { SendEvent(name, {}); }
void AdManager::SendEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters) {
    Vexolin::HyperCasual::EventParameters params;
    std::string line = "AdManager: event " + name;
    for (const auto& [key, value] : parameters) {
        params.Add(key, value);
        line += " " + key + "=" + value;
    }
    engine::Log::Info(line);
    // An event without parameters takes the facade's name-only overload instead of passing an
    // empty set.
    if (params.empty())
        Zephkit::SendEvent(name);
    else
        Zephkit::SendEvent(name, params);
}

// Covers the settings and the pacing state but not the routine handle; ticking starts only through
// InitializeAdManager, whose remote read then replaces the visited settings.
void AdManager::Visit(engine::Archive& a) {
    a.Field("adAvailableSceneNames", adAvailableSceneNames);
    a.Field("INTERSTITIAL_AD_TIME_INTERVAL", INTERSTITIAL_AD_TIME_INTERVAL);
    a.Field("INTERSTITIAL_AD_FREQUENCY_INTERVAL", INTERSTITIAL_AD_FREQUENCY_INTERVAL);
    a.Field("INTERSTITIAL_AD_INTERVAL_DEPENDENCY", INTERSTITIAL_AD_INTERVAL_DEPENDENCY);
    a.Field("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT);
    a.Field("RV_FULLGAUGE_LEVEL_INTERVAL", RV_FULLGAUGE_LEVEL_INTERVAL);
    a.Field("adFrequencyStack", adFrequencyStack);
    a.Field("adTimer", adTimer);
    a.Field("isStageOver_FIRST_SHOW_AT_PLACEMENT", isStageOver_FIRST_SHOW_AT_PLACEMENT);
    a.Enum("nowAdMode", nowAdMode);
    a.Field("isInterstitialReady", isInterstitialReady);
}
