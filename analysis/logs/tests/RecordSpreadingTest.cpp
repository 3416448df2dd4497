// The vector spreads of 2-byte offset and value records against a plain loop,
// each width the processor has, over lengths around every step's size.
#include "analysis/logs/RecordSpreading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace recordspreadingtest {

#if defined(__SSE2__)

using Spread = std::uint32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint64_t*,
                                 std::uint64_t, std::uint64_t);

struct Width
{
    const char* name;
    Spread spread;
    bool present;
    std::uint32_t step;
};

std::vector<Width> widths()
{
    std::vector<Width> all{{"SSE2", lumo::spreadOffsetAndValue2Sse2, true, 8},
                           {"widest first", lumo::spreadOffsetAndValue2, true, 8}};
#if defined(__x86_64__)
    all.push_back(
        {"AVX2", lumo::spreadOffsetAndValue2Avx2, __builtin_cpu_supports("avx2") != 0, 16});
    all.push_back({"AVX-512", lumo::spreadOffsetAndValue2Avx512,
                   __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"), 32});
#endif
    return all;
}

TEST(RecordSpreading, EveryWidthGivesThePlainLoopsValuesAndTimes)
{
    struct Rates
    {
        std::uint64_t base;
        std::uint64_t rate;
    };
    // The rates the reader hands in: a tick of a microsecond, of a
    // millisecond, the largest below 2^32, and a base near the top.
    const Rates rates[] = {{0, 1}, {5000, 1000}, {0, 0xffffffffu}, {0xffff000000000000u, 65537}};
    std::mt19937 random(7);
    std::vector<std::uint8_t> records(4 * 300 + 3);
    for (auto& byte : records)
        byte = static_cast<std::uint8_t>(random());
    // The extremes of both halves: a value of -32768, 32767 and an offset
    // of 65535 sit in the first step of every width.
    const std::uint8_t extremes[] = {0xff, 0xff, 0x00, 0x80, 0x00, 0x00,
                                     0xff, 0x7f, 0xff, 0xff, 0xff, 0xff};
    std::memcpy(records.data() + 3, extremes, sizeof extremes);
    for (const Width& width : widths()) {
        if (!width.present)
            continue;
        for (const std::uint32_t n :
             {0u, 1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 95u, 300u}) {
            for (const Rates& r : rates) {
                for (const bool withTimes : {false, true}) {
                    SCOPED_TRACE(std::string(width.name) + " n=" + std::to_string(n) + " rate=" +
                                 std::to_string(r.rate) + (withTimes ? " with times" : ""));
                    // The records start off their alignment.
                    const std::uint8_t* p = records.data() + 3;
                    std::vector<std::uint16_t> values(n + 1, 0xabcd);
                    std::vector<std::uint64_t> times(n + 1, 0x5555);
                    const std::uint32_t done =
                        width.spread(p, n, reinterpret_cast<std::uint8_t*>(values.data()),
                                     withTimes ? times.data() : nullptr, r.base, r.rate);
                    EXPECT_EQ(done, n - n % width.step);
                    for (std::uint32_t k = 0; k < done; ++k) {
                        std::uint16_t offset, value;
                        std::memcpy(&offset, p + 4 * k, 2);
                        std::memcpy(&value, p + 4 * k + 2, 2);
                        ASSERT_EQ(values[k], value) << "record " << k;
                        if (withTimes)
                            ASSERT_EQ(times[k], r.base + offset * r.rate) << "record " << k;
                    }
                    // Nothing past the records done is written.
                    EXPECT_EQ(values[done], 0xabcd);
                    EXPECT_EQ(times[withTimes ? done : 0], 0x5555u);
                }
            }
        }
    }
}

#endif

} // namespace recordspreadingtest
