// The shortest text of a number, against std::to_chars, whose output it must match character for
// character: every value show prints and every typed value the launcher reads goes through it.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/number_text.h"

namespace {

template <typename Float>
std::string expected(Float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "(to_chars failed)";
}

// Values at the edges: zeros, powers of two (where the numbers that read back as one are lopsided
// around it), their neighbours, the extremes and subnormals, and numbers people type.
template <typename Float>
std::vector<Float> edges() {
    using L = std::numeric_limits<Float>;
    std::vector<Float> v = {0, -Float(0), L::min(), L::max(), L::lowest(), L::denorm_min(), L::epsilon(),
                            Float(0.1), Float(0.2), Float(0.3), Float(1e-4), Float(1e-5), Float(123456789),
                            Float(1e21), Float(1e22), Float(1e-7), Float(2.5), Float(100),
                            Float(1e15), Float(1e16), Float(1e17), Float(9.999999), Float(0.000123)};
    for (int e = L::min_exponent - L::digits; e <= L::max_exponent; ++e) {
        const Float p = std::ldexp(Float(1), e - 1);
        if (!std::isfinite(p) || p == 0) continue;
        v.insert(v.end(), {p, std::nextafter(p, Float(0)), std::nextafter(p, L::infinity())});
    }
    for (int d = -12; d <= 22; ++d) v.push_back(static_cast<Float>(std::pow(10.0, d)));
    return v;
}

template <typename Float, typename Bits>
void compareWithToChars(int randomCount) {
    std::vector<Float> values = edges<Float>();
    std::mt19937_64 random(26);
    for (int i = 0; i < randomCount; ++i) {
        const Float f = std::bit_cast<Float>(static_cast<Bits>(random()));
        if (std::isfinite(f)) values.push_back(f);
        values.push_back(static_cast<Float>(static_cast<double>(random() % 2000000) / 1000));  // typed-looking
    }
    int mismatches = 0;
    for (Float f : values)
        if (platform::shortestText(f) != expected(f) && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << f << ": " << platform::shortestText(f) << " where std::to_chars writes " << expected(f);
    EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

}  // namespace

TEST(ShortestText, MatchesStdToCharsForDoubles) { compareWithToChars<double, std::uint64_t>(20000); }

TEST(ShortestText, MatchesStdToCharsForSingles) { compareWithToChars<float, std::uint32_t>(20000); }

TEST(ShortestText, WritesTheSpecialValuesAsToCharsDoes) {
    EXPECT_EQ(platform::shortestText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(platform::shortestText(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(platform::shortestText(std::numeric_limits<double>::quiet_NaN()), expected(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(platform::shortestText(-std::numeric_limits<double>::quiet_NaN()), expected(-std::numeric_limits<double>::quiet_NaN()));
}
