#include "game/finale/FinaleComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/track/TrackComponents.h"

void RegisterFinaleComponents() {
    RegisterTrackComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<ScoreMultiplierInfo>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterFinaleComponents(), true);
}  // namespace
