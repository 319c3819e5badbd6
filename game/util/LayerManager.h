// LayerManager: names the physics layers of the run. Each field is a one-layer mask set in the
// content; turn it into a layer number with StaticMethod::ToLayer.
//
//   gameObject()->SetLayer(StaticMethod::ToLayer(LayerManager::Instance()->playerLayerMask));
#pragma once

#include "engine/core/Component.h"
#include "game/util/LayerMask.h"
#include "game/util/SingleInstance.h"

class LayerManager : public engine::Component, public SingleInstance<LayerManager> {
    ENGINE_COMPONENT(LayerManager)
public:
    LayerMask playerLayerMask;
    LayerMask blockBottomLayerMask;
    LayerMask castAwaySphereLayerMask;
    LayerMask castAwaySphereForLastPerformanceLayerMask;
    LayerMask collidedWithPlayerOnly;

    void Visit(engine::Archive& a) override;
};
