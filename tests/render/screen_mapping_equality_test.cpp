// ModelToPixels rounds in bit and double arithmetic; it must give what the
// mapping gave when it went through the byte form of the 6-byte real. The
// earlier function stands here as it was and both run over a large random
// table, ties and the edges of the format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/real6.h"
#include "render/screen_factors.h"

using namespace lx;

namespace {

// The mapping as it was: product, 6-byte real through its bytes, nearest integer.
std::int32_t EarlierModelToPixels(double scale, std::int32_t v)
{
    const long double product = static_cast<long double>(v) * scale;
    double stored = double(product);
    if (std::isfinite(stored) && std::fabs(stored) <= MaxReal6())
        stored = DecodeReal6(EncodeReal6(stored));
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(stored >= lo))
        return std::numeric_limits<std::int32_t>::min();
    if (stored > hi)
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::nearbyint(stored));
}

struct Mismatch {
    double scale;
    std::int32_t v;
    std::int32_t now;
    std::int32_t earlier;
};

void Compare(double scale, std::int32_t v, std::vector<Mismatch> &out)
{
    TScreenFactors f;
    f.ScaleFactor = scale;
    const std::int32_t now = f.ModelToPixels(v);
    const std::int32_t earlier = EarlierModelToPixels(scale, v);
    if (now != earlier && out.size() < 10)
        out.push_back({scale, v, now, earlier});
}

void ExpectNone(const std::vector<Mismatch> &m)
{
    for (const Mismatch &x : m)
        ADD_FAILURE() << "scale " << x.scale << " (" << std::hexfloat << x.scale << std::defaultfloat << ") v " << x.v
                      << ": " << x.now << " instead of " << x.earlier;
}

} // namespace

TEST(ScreenMappingEquality, RandomTableOfZoomsAndLengths)
{
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> logZoom(-12.0, 4.0);
    std::uniform_int_distribution<std::int32_t> anyInt(std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> plateInt(-200000, 200000);
    std::vector<Mismatch> mismatches;
    for (int s = 0; s < 4000; ++s) {
        // Factors as the zoom stores them (6-byte reals) and as anyone may write them.
        const double raw = std::pow(10.0, logZoom(rng)) * (s % 7 == 0 ? -1 : 1);
        const double scales[] = {RoundToReal6(raw), raw};
        for (double scale : scales)
            for (int k = 0; k < 250; ++k) {
                Compare(scale, plateInt(rng), mismatches);
                Compare(scale, anyInt(rng), mismatches);
            }
    }
    ExpectNone(mismatches);
}

TEST(ScreenMappingEquality, TiesAndNearTies)
{
    // Scales of few bits put products on exact halves of a pixel and of the
    // 6-byte real's last bit; their neighbours one bit away land just beside.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int32_t> len(-3000000, 3000000);
    std::vector<Mismatch> mismatches;
    for (int shift = 1; shift <= 60; ++shift)
        for (int odd = 1; odd < 64; odd += 2) {
            const double base = std::ldexp(double(odd), -shift);
            const double scales[] = {base, std::nextafter(base, 0.0), std::nextafter(base, 1e9),
                                     base * (1.0 + std::ldexp(1.0, -40)), base * (1.0 - std::ldexp(1.0, -40)),
                                     base * (1.0 + std::ldexp(1.0, -39)) , base * (1.0 + 3 * std::ldexp(1.0, -41))};
            for (double scale : scales) {
                for (std::int32_t v = -70; v <= 70; ++v)
                    Compare(scale, v, mismatches);
                for (int k = 0; k < 40; ++k)
                    Compare(scale, len(rng), mismatches);
            }
        }
    ExpectNone(mismatches);
}

TEST(ScreenMappingEquality, EdgesOfTheFormatAndOfInt32)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double maxReal6 = MaxReal6();
    const double scales[] = {0.0, -0.0, inf, -inf, nan, maxReal6, std::nextafter(maxReal6, inf),
                             std::nextafter(maxReal6, 0.0), -maxReal6, std::ldexp(1.0, -128),
                             std::ldexp(1.0, -129), std::nextafter(std::ldexp(1.0, -128), 0.0),
                             std::ldexp(1.0, -160), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 1.0, -1.0,
                             1.0 / 3.0, 0.5, 2.0, 1e-3, 1e3};
    const std::int32_t lengths[] = {0, 1, -1, 2, 3, 1000, -1000, 65535, 1 << 30,
                                    std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::min() + 1};
    EXPECT_EQ(screen_mapping_detail::MaxReal6, MaxReal6());
    std::vector<Mismatch> mismatches;
    for (double scale : scales)
        for (std::int32_t v : lengths)
            Compare(scale, v, mismatches);
    ExpectNone(mismatches);
}
