// The settings of a ParticleSystem, in the modules content files name them by:
//
//   "main":     {"duration": 1, "looping": false, "startLifetime": {"min": 0.5, "max": 1}, ...}
//   "emission": {"rateOverTime": {"min": 0, "max": 0}, "bursts": [{"time": 0, "count": {"min": 30, "max": 30}}]}
//   "shape":    {"shapeType": "Sphere", "radius": 0.5}
//
// A FloatRange draws uniformly between min and max (equal values are a constant); a ColorRange
// blends its two colours by one uniform draw.
#pragma once

#include <string_view>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"

namespace engine {

struct FloatRange {
    float min = 0.f, max = 0.f;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Draw(RandomGenerator& rng) const { return min == max ? min : rng.Range(min, max); }
    void Visit(Archive& a) {
        a.Field("min", min);
        a.Field("max", max);
    }
};

struct ColorRange {
    Color min = Color::White(), max = Color::White();
    ColorRange() = default;
    ColorRange(Color c) : min(c), max(c) {}
    ColorRange(Color lo, Color hi) : min(lo), max(hi) {}
    Color Draw(RandomGenerator& rng) const { return min == max ? min : Color::Lerp(min, max, rng.Value()); }
    void Visit(Archive& a) {
        a.Field("min", min);
        a.Field("max", max);
    }
};

enum class SimulationSpace { Local, World };
enum class ScalingMode { Hierarchy, Local };
enum class StopAction { None, Disable, Destroy };
enum class ParticleShape { None, Sphere, Hemisphere, Cone, Box };

template <>
struct EnumNames<SimulationSpace> {
    static constexpr std::string_view names[] = {"Local", "World"};
};
template <>
struct EnumNames<ScalingMode> {
    static constexpr std::string_view names[] = {"Hierarchy", "Local"};
};
template <>
struct EnumNames<StopAction> {
    static constexpr std::string_view names[] = {"None", "Disable", "Destroy"};
};
template <>
struct EnumNames<ParticleShape> {
    static constexpr std::string_view names[] = {"None", "Sphere", "Hemisphere", "Cone", "Box"};
};

struct MainModule {
    float duration = 5.f;
    bool looping = true;
    FloatRange startDelay{0.f};
    FloatRange startLifetime{5.f};
    FloatRange startSpeed{5.f};
    FloatRange startSize{1.f};
    FloatRange startRotation{0.f};  // degrees
    ColorRange startColor;
    // Share of the world's gravity (0, -9.81, 0) that pulls the particles.
    float gravityModifier = 0.f;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    ScalingMode scalingMode = ScalingMode::Hierarchy;
    float simulationSpeed = 1.f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int32_t maxParticles = 1000;
    StopAction stopAction = StopAction::None;

    void Visit(Archive& a) {
        a.Field("duration", duration);
        a.Field("looping", looping);
        a.Field("startDelay", startDelay);
        a.Field("startLifetime", startLifetime);
        a.Field("startSpeed", startSpeed);
        a.Field("startSize", startSize);
        a.Field("startRotation", startRotation);
        a.Field("startColor", startColor);
        a.Field("gravityModifier", gravityModifier);
        a.Enum("simulationSpace", simulationSpace);
        a.Enum("scalingMode", scalingMode);
        a.Field("simulationSpeed", simulationSpeed);
        a.Field("useUnscaledTime", useUnscaledTime);
        a.Field("playOnAwake", playOnAwake);
        a.Field("maxParticles", maxParticles);
        a.Enum("stopAction", stopAction);
    }
};

struct Burst {
    float time = 0.f;
    FloatRange count{30.f};
    int32_t cycleCount = 1;  // 0 repeats for the whole cycle
    float repeatInterval = 0.01f;
    float probability = 1.f;

    void Visit(Archive& a) {
        a.Field("time", time);
        a.Field("count", count);
        a.Field("cycleCount", cycleCount);
        a.Field("repeatInterval", repeatInterval);
        a.Field("probability", probability);
    }
};

struct EmissionModule {
    bool enabled = true;
    FloatRange rateOverTime{10.f};  // particles per second, drawn once per cycle
    std::vector<Burst> bursts;

    void Visit(Archive& a) {
        a.Field("enabled", enabled);
        a.Field("rateOverTime", rateOverTime);
        a.Field("bursts", bursts);
    }
};

struct ShapeModule {
    bool enabled = true;
    ParticleShape shapeType = ParticleShape::Cone;
    float radius = 1.f;
    // 1 emits from the whole volume (or cone base), 0 from the surface (or base rim) only.
    float radiusThickness = 1.f;
    float angle = 25.f;  // cone half-angle in degrees, opening along +z
    vec3 boxSize{1.f};

    void Visit(Archive& a) {
        a.Field("enabled", enabled);
        a.Enum("shapeType", shapeType);
        a.Field("radius", radius);
        a.Field("radiusThickness", radiusThickness);
        a.Field("angle", angle);
        a.Field("boxSize", boxSize);
    }
};

// Multiplies the start colour and size from `start` at birth to `end` at death.
struct ColorOverLifetimeModule {
    bool enabled = false;
    Color start = Color::White(), end = Color::White();
    void Visit(Archive& a) {
        a.Field("enabled", enabled);
        a.Field("start", start);
        a.Field("end", end);
    }
};

struct SizeOverLifetimeModule {
    bool enabled = false;
    float start = 1.f, end = 1.f;
    void Visit(Archive& a) {
        a.Field("enabled", enabled);
        a.Field("start", start);
        a.Field("end", end);
    }
};

}  // namespace engine
