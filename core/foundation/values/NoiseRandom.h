#pragma once
// korr::NoiseRandom: a counter-based integer random source. noise(n) is an
// integer hash on wrapping 32-bit arithmetic,
//   x = n * 57; x ^= x << 13;
//   noise = (x * (x * x * 15731 + 789221) - 771171059) & 0x7fffffff,
// and next() returns noise(state) and then counts the state up, so every
// value lies in 0 ... 2147483647 and a state always gives the same sequence.
#include <cstdint>

namespace korr {

class NoiseRandom
{
public:
    static constexpr std::uint32_t kMax = 2147483647u;

    static constexpr std::uint32_t noise(std::uint32_t n)
    {
        std::uint32_t x = n * 57u;
        x ^= x << 13;
        return (x * (x * x * 15731u + 789221u) - 771171059u) & kMax;
    }

    constexpr explicit NoiseRandom(std::uint32_t state = 0) : state_(state) {}

    constexpr void setState(std::uint32_t state) { state_ = state; }
    constexpr std::uint32_t state() const { return state_; }
    constexpr std::uint32_t next() { return noise(state_++); }

private:
    std::uint32_t state_;
};

} // namespace korr
