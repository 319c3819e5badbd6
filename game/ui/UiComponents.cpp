/*
 * Enters the UI components in the engine's component registry, after the ads components, so that
 * content can refer to them. A new UI component needs its own Register line here.
 */
#include "game/ui/UiComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ads/AdsComponents.h"
#include "game/ui/AfterRewardScreen.h"
#include "game/ui/AnimalProgressBar.h"
#include "game/ui/RunningProgressBar.h"
#include "game/ui/ScoreDisplayer.h"
#include "game/ui/ScoreTextMaker.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/SimpleAnim.h"
#include "game/ui/SimpleAnimParent.h"
#include "game/ui/TapProgressBar.h"
#include "game/ui/UIManager.h"

void RegisterUiComponents() {
    RegisterAdsComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<UIManager>();
    r.Register<AfterRewardScreen>();
    r.Register<AnimalProgressBar>();
    r.Register<SimpleAnim>();
    r.Register<SimpleAnimParent>();
    r.Register<ScoreDisplayer>();
    r.Register<RunningProgressBar>();
    r.Register<TapProgressBar>();
    r.Register<ScoreTextMaker>();
    r.Register<SettingsPanel>();
}

namespace {
// The comma expression runs the registration while the program initialises its static objects; the
// bool exists only to trigger that call.
[[maybe_unused]] const bool kRegistered = (RegisterUiComponents(), true);
}  // namespace
