/*
 * Maps the layer masks to content fields as plain integers; the field names must match those the
 * content uses.
 */
#include "game/util/LayerManager.h"

#include "engine/content/Archive.h"

void LayerManager::Visit(engine::Archive& a) {
    a.Field("playerLayerMask", playerLayerMask.value);
    a.Field("blockBottomLayerMask", blockBottomLayerMask.value);
    a.Field("castAwaySphereLayerMask", castAwaySphereLayerMask.value);
    a.Field("castAwaySphereForLastPerformanceLayerMask", castAwaySphereForLastPerformanceLayerMask.value);
    a.Field("collidedWithPlayerOnly", collidedWithPlayerOnly.value);
}
