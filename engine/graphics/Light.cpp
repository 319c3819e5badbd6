/*
 * Registers Light as a component and hands its six settings to an Archive, each under a key
 * matching its field name.
 */
#include "engine/graphics/Light.h"

#include "engine/content/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light);

void Light::Visit(Archive& a) {
    a.Field("color", color);
    a.Field("intensity", intensity);
    a.Field("ambientColor", ambientColor);
    a.Field("shadowStrength", shadowStrength);
    a.Field("shadowDistance", shadowDistance);
    a.Field("shadowResolution", shadowResolution);
}

}  // namespace engine
