// AdManager: when the game asks for interstitials and the banner, the pacing values read from
// remote configuration, the stage and tutorial analytics events, and the reward of a watched
// rewarded video. It never shows an ad itself: every request goes to the SDK facade, whose own
// rules decide.
//
// The scene flow drives it: InitializeAdManager() once at start; at every scene entry it adds
// to adFrequencyStack (for scenes of adAvailableSceneNames) and calls CheckAndShowInterstitial();
// SendProperAnalytics(scene) at Initialize, Main and LevelClear; each Initialize refreshes the
// first-show placement. A routine ticks the ad timer once per second of game time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "game/util/SceneName.h"
#include "game/util/SingleInstance.h"
#include "publisher/common/IRewardedVideoReceiver.h"

class PlayerInfo;

class AdManager : public engine::Component,
                  public SingleInstance<AdManager>,
                  public Vexolin::HyperCasual::IRewardedVideoReceiver {
    ENGINE_COMPONENT(AdManager)
public:
    enum class AdMode : int32_t { TimerOrFrequencyMode = 0, TimerAndFrequencyMode = 1 };

    std::vector<SceneName> adAvailableSceneNames;
    // Overwritten from remote configuration; these defaults are also the fallbacks.
    int INTERSTITIAL_AD_TIME_INTERVAL = 30;
    int INTERSTITIAL_AD_FREQUENCY_INTERVAL = 1;
    std::string INTERSTITIAL_AD_INTERVAL_DEPENDENCY = "OR";
    int INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = 1;
    int RV_FULLGAUGE_LEVEL_INTERVAL = 3;

    int adFrequencyStack = 0;
    int adTimer = 0;
    bool isStageOver_FIRST_SHOW_AT_PLACEMENT = false;
    AdMode nowAdMode = AdMode::TimerOrFrequencyMode;
    bool isInterstitialReady = false;

    // Starts the publisher layer, reads the remote values and starts the ad timer.
    void InitializeAdManager();
    void RegisterFirebaseConfigs();
    bool AdEssentialCondition() const;
    bool IsProperInterstitalFrequency() const;
    void CheckAndShowInterstitial();
    void Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT();
    void SendProperAnalytics(SceneName sceneName);
    void SendEvent(const std::string& name);
    // Parameters in the order given (the analytics keep it).
    void SendEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters);
    // Asks the facade for a rewarded video at the placement "default" (the reward screen's
    // unlock button).
    static void ShowRewardedVideo();
    // The reward of a rewarded video watched to the end: the animal the last reward screen
    // offered (PlayerHud::FinalRVtargetAnimalPlan) becomes owned.
    void OnVideoSuccess() override;
    // "LV3 (Dino)": the grade and type of the player's animal, for "level_end"'s "result".
    static std::string ResultText(const PlayerInfo& player);

    void Visit(engine::Archive& a) override;

private:
    engine::Routine AdTimerRoutine();
    static void ShowBanner();
    static void ShowInterstitial();
    engine::RoutineHandle adTimerRoutine_;
};

template <>
struct engine::EnumNames<AdManager::AdMode> {
    static constexpr std::string_view names[] = {"TimerOrFrequencyMode", "TimerAndFrequencyMode"};
};
