// The noise hash on wrapping 32-bit arithmetic and the sequence it counts.
#include "core/foundation/values/NoiseRandom.h"

#include <gtest/gtest.h>

namespace {

// The hash written out in 64 bits with explicit wraps.
std::uint32_t referenceNoise(std::uint32_t n)
{
    const std::uint64_t m = 1ull << 32;
    std::uint64_t x = (std::uint64_t(n) * 57) % m;
    x = (x ^ (x << 13)) % m;
    const std::uint64_t inner = (x * x % m * 15731 + 789221) % m;
    return std::uint32_t(((x * inner) % m + m - 771171059) % m) & 0x7fffffffu;
}

TEST(NoiseRandom, MatchesTheHashWithWrapping)
{
    // noise(0): x = 0, so 0 - 771171059 wraps; the low 31 bits remain.
    EXPECT_EQ(korr::NoiseRandom::noise(0), (0u - 771171059u) & 0x7fffffffu);
    EXPECT_EQ(korr::NoiseRandom::noise(0), 1376312589u);
    for (const std::uint32_t n : {1u, 2u, 57u, 1000u, 99999u, 0x7fffffffu, 0xffffffffu})
        EXPECT_EQ(korr::NoiseRandom::noise(n), referenceNoise(n)) << n;
}

TEST(NoiseRandom, NextHashesTheStateThenCountsIt)
{
    korr::NoiseRandom random(0xfffffffeu);
    EXPECT_EQ(random.next(), korr::NoiseRandom::noise(0xfffffffeu));
    EXPECT_EQ(random.next(), korr::NoiseRandom::noise(0xffffffffu));
    EXPECT_EQ(random.state(), 0u); // the counter wraps
    EXPECT_EQ(random.next(), korr::NoiseRandom::noise(0));
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(random.next(), korr::NoiseRandom::kMax);
}

} // namespace
