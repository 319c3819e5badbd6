/*
 * Expands a seed into four words of state and derives floats, integers and sphere points from the
 * bits drawn. Each draw advances that state, so adding or dropping one shifts every later result:
 * a point on the sphere takes two draws, one inside it three, an empty integer range none.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

void RandomGenerator::Seed(uint32_t seed) {
    // Spread the seed over the four words (splitmix-like) so nearby seeds differ at once.
    uint32_t x = seed;
    for (uint32_t& w : s_) {
        x += 0x9E3779B9u;
        uint32_t z = x;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        w = z ^ (z >> 16);
    }
    // From an all-zero state NextU32 would return 0 forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomGenerator::NextU32() {
    uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

float RandomGenerator::Value() {
    // 23 random bits over 2^23 - 1 steps: 0 and 1 are both reachable.
    return static_cast<float>(NextU32() & 0x7FFFFFu) / 8388607.0f;
}

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Subtracting in 64 bits keeps the widest range, a span of 4294967295, from overflowing. For
    // Range(-2, 3) the span is 5, so a draw of 7 gives 0.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextU32() % span));
}

glm::vec3 RandomGenerator::OnUnitSphere() {
    // Uniform on the sphere: z uniform in [-1, 1], longitude uniform.
    float z = Range(-1.f, 1.f);
    float a = Range(0.f, 6.2831853f);
    float r = std::sqrt(std::fmax(0.f, 1.f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

glm::vec3 RandomGenerator::InsideUnitSphere() {
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: a Value of
    // 0.125 gives radius 0.5.
    return OnUnitSphere() * std::cbrt(Value());
}

RandomGenerator& Random::Generator() { return Engine::Current().random(); }
void Random::InitState(uint32_t seed) { Generator().Seed(seed); }
float Random::value() { return Generator().Value(); }
float Random::Range(float min, float max) { return Generator().Range(min, max); }
int Random::Range(int min, int max) { return Generator().Range(min, max); }
glm::vec3 Random::onUnitSphere() { return Generator().OnUnitSphere(); }
glm::vec3 Random::insideUnitSphere() { return Generator().InsideUnitSphere(); }

}  // namespace engine
