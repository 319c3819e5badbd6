// PhysicsMaterial: how a collider's surface rubs and bounces. A plain record held by value in
// every collider (field "material" in content files); the values of two touching colliders are
// combined by the stronger of their two combine modes (Maximum > Multiply > Minimum > Average).
#pragma once

#include <string_view>

#include "engine/content/Archive.h"

namespace engine {

enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

template <>
struct EnumNames<PhysicsMaterialCombine> {
    static constexpr std::string_view names[] = {"Average", "Minimum", "Multiply", "Maximum"};
};

struct PhysicsMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    // 0 keeps a body on the surface; 1 gives the speed back whole. The default lets thrown
    // spheres and debris bounce a little before they settle.
    float bounciness = 0.2f;
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

    void Visit(Archive& a) {
        a.Field("dynamicFriction", dynamicFriction);
        a.Field("staticFriction", staticFriction);
        a.Field("bounciness", bounciness);
        a.Enum("frictionCombine", frictionCombine);
        a.Enum("bounceCombine", bounceCombine);
    }

    static float Combine(float a, float b, PhysicsMaterialCombine ma, PhysicsMaterialCombine mb) {
        PhysicsMaterialCombine m = ma > mb ? ma : mb;
        switch (m) {
            case PhysicsMaterialCombine::Average: return (a + b) * 0.5f;
            case PhysicsMaterialCombine::Minimum: return a < b ? a : b;
            case PhysicsMaterialCombine::Multiply: return a * b;
            case PhysicsMaterialCombine::Maximum: return a > b ? a : b;
        }
        return (a + b) * 0.5f;
    }
};

}  // namespace engine
