// Random: the engine's one seedable generator (xorshift128), deterministic for a seed.
//
//   Random::InitState(42);
//   float f = Random::value();          // [0, 1], both ends possible
//   int i = Random::Range(0, 5);        // 0..4, the upper bound excluded
//   float g = Random::Range(1.f, 2.f);  // [1, 2]
//
// The static calls use the current engine's generator; a RandomGenerator can also be owned.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint32_t seed);

    uint32_t NextU32();
    float Value();                       // [0, 1] inclusive
    float Range(float min, float max);   // [min, max] inclusive
    int Range(int min, int max);         // [min, max); min when max <= min
    glm::vec3 OnUnitSphere();
    glm::vec3 InsideUnitSphere();

private:
    uint32_t s_[4];
};

class Random {
public:
    static void InitState(uint32_t seed);
    static float value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static glm::vec3 onUnitSphere();
    static glm::vec3 insideUnitSphere();
    static RandomGenerator& Generator();
};

}  // namespace engine
