// SphereClass: one group of the sphere reduction (SphereBaker::ReduceSimilarSphere): the sphere
// that founded it first, then every sphere merged into it. Used only during the reduction.
#pragma once

#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"

class SphereInfo;

struct SphereClass {
    engine::vec3 spherePos{0.f};  // the founder's world position
    std::vector<engine::Ref<SphereInfo>> inst_sphereInfos;
};
