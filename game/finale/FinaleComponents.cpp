/*
 * Gathers the body, enemy, fx and track registrations before adding the finale's own three types.
 */
#include "game/finale/FinaleComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/body/BodyComponents.h"
#include "game/enemies/EnemiesComponents.h"
#include "game/fx/FxComponents.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/finale/TownHouseInfo.h"
#include "game/finale/TownMaker.h"
#include "game/track/TrackComponents.h"

void RegisterFinaleComponents() {
    RegisterBodyComponents();
    RegisterEnemiesComponents();
    // RegisterEnemiesComponents has already made this call, so fx registration runs at least twice
    // here and has to tolerate repeats.
    RegisterFxComponents();
    RegisterTrackComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<ScoreMultiplierInfo>();
    r.Register<TownHouseInfo>();
    r.Register<TownMaker>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterFinaleComponents(), true);
}  // namespace
