#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <ios>
#include <limits>
#include <random>
#include <string>

#include "NumberText.h"

namespace {

using presentation::FixedFourText;

// Exact "%.4f" from the standard library, written for clarity rather than speed.
std::u16string PlainFixedFour(double value) {
    char text[400];
    const char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr;
    return std::u16string(static_cast<const char*>(text), end);
}

// The fast path must round as exactly as the general one: exact ties go to the even neighbour,
// and everything beside a tie goes to the nearer side; the sign of a negative value survives
// rounding to zero.
TEST(FixedFourText, RoundsExactlyOnEitherSideOfTheFastPathsLimit) {
    const double limit = std::ldexp(1.0, 40);
    const double special[] = {
        0.0,
        -0.0,
        0.03125,
        -0.03125,
        0.09375,
        1.03125,
        0.15625,
        0.46875,
        0.00005,
        -0.00001,
        0.00015,
        0.99995,
        9.99995,
        0.25,
        2.5e-5,
        1234.5,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::nextafter(limit, 0.0),
        limit,
        -limit,
        std::nextafter(limit, 2 * limit),
        1e15,
        1e300,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
    };
    for (double value : special)
        EXPECT_EQ(FixedFourText(value), PlainFixedFour(value)) << std::hexfloat << value;

    // Every tie and near-tie of the fourth decimal below 4, then values of every size.
    for (int k = 0; k < (4 << 16); ++k) {
        const double value = std::ldexp(k, -16);
        ASSERT_EQ(FixedFourText(value), PlainFixedFour(value)) << std::hexfloat << value;
        ASSERT_EQ(FixedFourText(std::nextafter(value, 4.0)),
                  PlainFixedFour(std::nextafter(value, 4.0)))
            << std::hexfloat << value;
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> significand(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 50);
    for (int i = 0; i < 200000; ++i) {
        const double value = std::ldexp(significand(random), exponent(random));
        ASSERT_EQ(FixedFourText(value), PlainFixedFour(value)) << std::hexfloat << value;
    }
}

} // namespace
