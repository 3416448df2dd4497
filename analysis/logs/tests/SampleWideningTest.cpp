/*
 * Checks the widening of packed samples into larger elements, where each sample fills the low
 * bytes and the rest become zero. One test runs the fast and the plain copy on the same random
 * input and compares whole buffers, which shows that they agree but not that either is right. The
 * other compares the fast copy with bytes written out by hand, and so anchors both.
 */
#include "analysis/logs/SampleWidening.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The fixed-size loops and the plain byte copy give the same bytes for every
// sample size, element width and byte order, on random samples and counts,
// into buffers whose old contents are not zero.
TEST(SampleWidening, FastCopyMatchesPlainCopyOnRandomSamples)
{
    // The fixed seed makes a failure repeat with the same samples and counts.
    std::mt19937 random(134);
    for (unsigned size = 1; size <= 8; ++size) {
        for (unsigned width : {1u, 2u, 3u, 4u, 5u, 8u, 12u}) {
            // An element cannot be narrower than the sample it holds.
            if (width < size)
                continue;
            for (bool reversed : {false, true}) {
                for (int round = 0; round < 4; ++round) {
                    // The count can be 0, which must leave the buffer untouched.
                    const std::size_t count = random() % 700;
                    std::vector<std::uint8_t> in(count * size);
                    for (std::uint8_t& byte : in)
                        byte = static_cast<std::uint8_t>(random());
                    // The three extra bytes lie past the last element, so a fast copy that writes
                    // too far differs from the plain one.
                    std::vector<std::uint8_t> fast(count * width + 3, 0xA5);
                    std::vector<std::uint8_t> plain = fast;
                    lumo::widenSamples(in.data(), size, fast.data(), width, count, reversed);
                    lumo::widenSamplesPlain(in.data(), size, plain.data(), width, count, reversed);
                    ASSERT_EQ(fast, plain) << "size " << size << ", width " << width
                                           << (reversed ? ", reversed" : "") << ", count " << count;
                }
            }
        }
    }
}

TEST(SampleWidening, SampleLandsInTheLowBytesOfItsElement)
{
    const std::uint8_t in[] = {0x12, 0x34, 0x56, 0x78};
    std::uint8_t out[16];
    lumo::widenSamples(in, 2, out, 8, 2, false);
    EXPECT_EQ(
        (std::vector<std::uint8_t>(out, out + 16)),
        (std::vector<std::uint8_t>{0x12, 0x34, 0, 0, 0, 0, 0, 0, 0x56, 0x78, 0, 0, 0, 0, 0, 0}));
    // Reversal applies to the sample's own bytes, not to the element: 12 34 becomes 34 12 followed
    // by two zeroes.
    lumo::widenSamples(in, 2, out, 4, 2, true);
    EXPECT_EQ((std::vector<std::uint8_t>(out, out + 8)),
              (std::vector<std::uint8_t>{0x34, 0x12, 0, 0, 0x78, 0x56, 0, 0}));
}

} // namespace
