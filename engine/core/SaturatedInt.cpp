#include "engine/core/SaturatedInt.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
}  // namespace

namespace engine {

int SaturatedInt(int64_t value) {
    if (value > kMax) return kMax;
    if (value < kMin) return kMin;
    return static_cast<int>(value);
}

int SaturatedAdd(int a, int b) { return SaturatedInt(int64_t{a} + b); }

int TruncatedInt(double value) {
    if (std::isnan(value)) return 0;
    // Converting a value outside the int range is undefined; every double at or past these
    // bounds truncates to a value outside it.
    if (value >= 2147483648.0) return kMax;
    if (value <= -2147483649.0) return kMin;
    return static_cast<int>(value);
}

int64_t TruncatedSum(int64_t base, int64_t whole, float fraction) {
    if (!(fraction > 0.f) || whole == 0) return base;
    if (fraction > 1.f) fraction = 1.f;
    // fraction = m / 2^shift with a 24-bit whole m, so whole x m fits in 64 bits and the division
    // by 2^shift is a shift (arithmetic, so a floor for negative products too).
    int exponent = 0;
    const float mantissa = std::frexp(fraction, &exponent);  // in [0.5, 1)
    const auto m = static_cast<int64_t>(std::ldexp(mantissa, 24));
    const int shift = 24 - exponent;  // 23 or more, as fraction <= 1
    const int64_t product = whole * m;
    int64_t floor = 0;
    bool hasFraction = false;
    if (shift >= 63) {
        floor = product < 0 ? -1 : 0;
        hasFraction = true;
    } else {
        floor = product >> shift;
        hasFraction = (product & ((int64_t{1} << shift) - 1)) != 0;
    }
    // base + floor + a part in (0, 1): toward zero, a negative sum rounds up by one.
    const int64_t sum = base + floor;
    return sum < 0 && hasFraction ? sum + 1 : sum;
}

}  // namespace engine
