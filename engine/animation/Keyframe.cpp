/*
 * Hands a key's fields to an Archive by name, the weights included even when weightedMode marks
 * neither side.
 */
#include "engine/animation/Keyframe.h"

#include "engine/content/Archive.h"

namespace engine {

void Keyframe::Visit(Archive& a) {
    a.Field("time", time);
    a.Field("value", value);
    a.Field("inTangent", inTangent);
    a.Field("outTangent", outTangent);
    a.Field("inWeight", inWeight);
    a.Field("outWeight", outWeight);
    a.Enum("weightedMode", weightedMode);
}

}  // namespace engine
