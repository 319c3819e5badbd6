// Whole-number helpers for saved values: sums that stop at the int limit, float-to-int
// conversions that stay defined, and the exact integer part of base + whole x fraction.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/core/SaturatedInt.h"

namespace {

TEST(SaturatedInt, SumsAndConversionsStopAtTheIntLimits) {
    struct AddCase {
        int a, b, sum;
    };
    // INT_MAX - 1 plus 1 reaches the limit without passing it, and INT_MIN plus 1 shows that a
    // value standing at a limit can still move back inside the range.
    for (const AddCase c : {AddCase{34, 1, 35}, AddCase{INT_MAX, 1, INT_MAX}, AddCase{INT_MAX - 1, 1, INT_MAX},
                            AddCase{INT_MIN, -5, INT_MIN}, AddCase{INT_MIN, 1, INT_MIN + 1}, AddCase{-3, -5, -8}})
        EXPECT_EQ(engine::SaturatedAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;

    struct TruncCase {
        double value;
        int result;
    };
    // The fraction is dropped before the limit matters: 2147483647.9 still truncates to INT_MAX,
    // while 2147483648.0 is one past it and has to be clamped. NaN gives 0. 2147483520 is the
    // largest float below 2^31 and must come through unchanged.
    for (const TruncCase c : {TruncCase{2.9, 2}, TruncCase{-2.9, -2}, TruncCase{2147483647.9, INT_MAX},
                              TruncCase{2147483648.0, INT_MAX}, TruncCase{1e30, INT_MAX}, TruncCase{-2147483648.9, INT_MIN},
                              TruncCase{-1e30, INT_MIN}, TruncCase{std::numeric_limits<double>::infinity(), INT_MAX},
                              TruncCase{std::nan(""), 0}, TruncCase{2147483520.0, 2147483520}})
        EXPECT_EQ(engine::TruncatedInt(c.value), c.result) << c.value;
}

TEST(SaturatedInt, TruncatedSumIsTheExactIntegerPartAtEveryMagnitude) {
    // The sums are 64-bit because a result may pass the int range: INT_MAX + 120 is expected in
    // full here, not clamped.
    struct Case {
        int64_t base, whole;
        float fraction;
        int64_t result;
    };
    // The 1e-30 rows catch a sum that is rounded before it is truncated. -1 + 1000 x 1e-30 lies
    // just above -1, so its integer part is 0, but in double arithmetic the trace is lost and the
    // result would be -1. A NaN fraction counts as 0, leaving the base.
    const Case cases[] = {
        {10, 25, 0.5f, 22},                     // 22.5
        {100000000, 44, 1.f, 100000044},        // float arithmetic gives 100000040
        {100000000, 44, 0.5f, 100000022},
        {INT_MAX, 120, 1.f, int64_t{INT_MAX} + 120},
        {-10, 25, 0.5f, 2},                     // 2.5
        {-10, 3, 0.5f, -8},                     // -8.5 goes toward zero
        {-10, 4, 0.5f, -8},                     // exactly -8
        {5, -3, 0.5f, 3},                       // 3.5
        {0, 7, 0.f, 0},
        {3, 7, std::nanf(""), 3},
        {3, 7, 2.f, 10},                        // clamped to 1
        {0, 1000, 1e-30f, 0},
        {-1, 1000, 1e-30f, 0},                  // -1 + a trace rounds toward zero
    };
    for (const Case c : cases)
        EXPECT_EQ(engine::TruncatedSum(c.base, c.whole, c.fraction), c.result)
            << c.base << " + " << c.whole << " x " << c.fraction;

    // Against 64-bit-mantissa arithmetic, which holds these sums exactly where a double cannot.
    if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no extended long double here";
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> ints(INT_MIN, INT_MAX);
    std::uniform_real_distribution<float> fractions(0.f, 1.f);
    for (int i = 0; i < 20000; ++i) {
        const int64_t base = ints(random), whole = ints(random);
        const float fraction = fractions(random);
        // Both casts matter: int64_t times float would be computed in float and rounded to 24 bits
        // before the comparison.
        const long double exact = static_cast<long double>(base) + static_cast<long double>(whole) * fraction;
        ASSERT_EQ(engine::TruncatedSum(base, whole, fraction), static_cast<int64_t>(std::trunc(exact)))
            << base << " + " << whole << " x " << fraction;
    }
}

}  // namespace
