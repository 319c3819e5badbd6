/*
 * Registers the player components, then AdManager, with the component registry, during static
 * initialisation and at each explicit call.
 */
#include "game/ads/AdsComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ads/AdManager.h"
#include "game/player/PlayerComponents.h"

void RegisterAdsComponents() {
    RegisterPlayerComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<AdManager>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterAdsComponents(), true);
}  // namespace
