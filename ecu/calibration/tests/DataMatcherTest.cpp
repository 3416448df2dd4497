#include "ecu/calibration/DataMatcher.h"

#include "core/foundation/base/Exception.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::MemoryCalibration;

ChangeDetail range(std::uint32_t address, std::uint32_t size, std::uint16_t extension = 0)
{
    return ChangeDetail{address, size, extension};
}

std::unique_ptr<Pattern> pattern(const std::string& name,
                                 std::vector<std::pair<ChangeDetail, Bytes>> parts,
                                 const Bitmask& mask = {})
{
    auto made = std::make_unique<Pattern>(name);
    for (auto& [where, bytes] : parts)
        made->addPartial(where, bytes, mask);
    return made;
}

std::vector<std::pair<std::string, bool>> changesOf(DataMatcher& matcher)
{
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& change : *matcher.stateChanges())
        out.emplace_back(*change.name, change.matched);
    return out;
}

struct DataMatcherTest : ::testing::Test
{
    DataMatcherTest() { matcher.setSource(&calibration); }

    void poke(std::uint32_t address, Bytes bytes)
    {
        const auto size = std::uint32_t(bytes.size());
        calibration.poke(address, std::move(bytes));
        matcher.notifyChanged({range(address, size)});
    }

    MemoryCalibration calibration;
    DataMatcher matcher;
};

TEST_F(DataMatcherTest, MatchesOnlyWhenEveryPartialHoldsItsBytes)
{
    matcher.addPattern(pattern("a", {{range(0x10, 2), {1, 2}}, {range(0x20, 1), {3}}}));
    EXPECT_FALSE(matcher.isMatched("a"));

    poke(0x10, {1, 2});
    EXPECT_FALSE(matcher.isMatched("a"));
    EXPECT_TRUE(changesOf(matcher).empty());

    poke(0x20, {3});
    EXPECT_TRUE(matcher.isMatched("a"));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"a", true}}), changesOf(matcher));

    poke(0x11, {9});
    EXPECT_FALSE(matcher.isMatched("a"));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"a", false}}), changesOf(matcher));
}

TEST_F(DataMatcherTest, APatternWithoutPartialsNeverMatches)
{
    matcher.addPattern(std::make_unique<Pattern>("empty"));
    poke(0, {0});
    EXPECT_FALSE(matcher.isMatched("empty"));
    EXPECT_EQ(0u, matcher.intervalCount());
}

// Two bit fields of one byte: each pattern is compared on its own bits.
TEST_F(DataMatcherTest, ComparesEachPartialUnderItsOwnMask)
{
    matcher.addPattern(pattern("low", {{range(0x30, 1), {0x03}}}, Bitmask{0x0F, 1}));
    matcher.addPattern(pattern("high", {{range(0x30, 1), {0x50}}}, Bitmask{0xF0, 1}));
    EXPECT_EQ(1u, matcher.intervalCount());

    poke(0x30, {0x53});
    EXPECT_TRUE(matcher.isMatched("low"));
    EXPECT_TRUE(matcher.isMatched("high"));
    // Sorted by name.
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"high", true}, {"low", true}}),
              changesOf(matcher));

    poke(0x30, {0x63});
    EXPECT_TRUE(matcher.isMatched("low"));
    EXPECT_FALSE(matcher.isMatched("high"));
}

TEST(Bitmask, AppliesItsBytesInTurn)
{
    struct Case
    {
        Bitmask mask;
        Bytes expected;
    };
    const Bytes data{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Case cases[] = {
        {{0, 0}, data},
        {{0x0F, 1}, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {{0x332211, 3}, {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11}},
        {{0x8877665544332211ull, 8}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mask.size));
        Bytes out(data.size());
        c.mask.apply(data.data(), data.size(), out.data());
        EXPECT_EQ(c.expected, out);
    }
}

TEST(Bitmask, OfAnObjectLinesUpWithItsBytes)
{
    struct Case
    {
        EndianMode order;
        std::uint32_t size;
        std::uint64_t mask;
        Bitmask expected;
    };
    const Case cases[] = {
        {EndianMode::BigEndian, 2, 0x00F0, {0xF000, 2}},
        {EndianMode::LittleEndian, 2, 0x00F0, {0x00F0, 2}},
        {EndianMode::BigEndian, 1, 0x0F, {0x0F, 1}},
        {EndianMode::BigEndian, 4, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Option option(korr::String("opt"), nullptr);
        option.setAddress(0x100, c.size);
        option.setEndianMode(c.order);
        option.setMask(c.mask);
        EXPECT_EQ(c.expected, bitmaskOf(option));
    }
    // Bytes 0x00 0xF0 in memory: the first byte is the most significant.
    const Bitmask big{0xF000, 2};
    const Bytes data{0xAB, 0xCD};
    Bytes out(2);
    big.apply(data.data(), 2, out.data());
    EXPECT_EQ((Bytes{0x00, 0xC0}), out);
}

TEST(Bitmask, OfAnObjectWithAnElementTooWideForAByteIsRefused)
{
    Option option(korr::String("opt"), nullptr);
    option.setAddress(0x100, 300);
    option.setMask(1);
    EXPECT_THROW(bitmaskOf(option), korr::narrow_cast_error);
}

TEST(Pattern, RefusesWhatItCannotCompare)
{
    Pattern p("p");
    EXPECT_THROW(p.addPartial(range(0, 0), {}), std::invalid_argument);
    EXPECT_THROW(p.addPartial(range(0, 1), {1}, Bitmask{1, 9}), std::domain_error);
    p.addPartial(range(0, 2), {1});
    const std::uint8_t data[2] = {1, 0};
    try {
        p.partials()[0]->binaryMatch(data, 2);
        FAIL() << "no exception";
    } catch (const std::domain_error& error) {
        EXPECT_STREQ("Partial::binaryMatch: Invalid match length", error.what());
    }
}

TEST_F(DataMatcherTest, KeepsTheFirstDefinitionOfAName)
{
    matcher.addPattern(pattern("a", {{range(0x10, 1), {0}}}));
    EXPECT_TRUE(matcher.isMatched("a"));
    const auto held = matcher.stateChanges();

    // The same definition again: nothing happens, the list stays.
    matcher.addPattern(pattern("a", {{range(0x10, 1), {0}}}));
    EXPECT_EQ(held, matcher.stateChanges());
    EXPECT_EQ(1u, matcher.partialCount());

    try {
        matcher.addPattern(pattern("a", {{range(0x10, 1), {7}}}));
        FAIL() << "no exception";
    } catch (const korr::Exception& error) {
        EXPECT_EQ(
            korr::String(
                L"Pattern a already exists and has a different definition to the supplied one"),
            error.message());
    }
    ASSERT_NE(nullptr, matcher.findPattern("a"));
    EXPECT_EQ(0, matcher.findPattern("a")->pattern->partials()[0]->expected()[0]);
    EXPECT_TRUE(matcher.isMatched("a"));
}

TEST_F(DataMatcherTest, EvaluatesAnIntervalOncePerNotification)
{
    matcher.addPattern(pattern("a", {{range(0x10, 4), {1, 2, 3, 4}}}));
    const std::uint64_t before = matcher.evaluationCount();
    matcher.notifyChanged({range(0x10, 1), range(0x12, 2), range(0x0, 0x100)});
    EXPECT_EQ(before + 1, matcher.evaluationCount());

    // The same addresses in another extension, and a range of no bytes.
    matcher.notifyChanged({range(0x10, 4, 1), range(0x10, 0)});
    EXPECT_EQ(before + 1, matcher.evaluationCount());
}

TEST_F(DataMatcherTest, TheLastPatternOfAnIntervalTakesItAway)
{
    matcher.addPattern(pattern("a", {{range(0x10, 1), {1}}}));
    matcher.addPattern(pattern("b", {{range(0x10, 1), {2}}}));
    matcher.removePattern("a");
    matcher.removePattern("unknown");
    EXPECT_EQ(1u, matcher.intervalCount());
    matcher.removePattern("b");
    EXPECT_EQ(0u, matcher.intervalCount());
    EXPECT_EQ(0u, matcher.partialCount());

    const std::uint64_t before = matcher.evaluationCount();
    poke(0x10, {1});
    EXPECT_EQ(before, matcher.evaluationCount());
    EXPECT_EQ(nullptr, matcher.findPattern("a"));
}

TEST_F(DataMatcherTest, AHeldListOfChangesStaysAsItWas)
{
    matcher.addPattern(pattern("a", {{range(0x10, 1), {1}}}));
    poke(0x10, {1});
    const auto held = matcher.stateChanges();
    ASSERT_EQ(1u, held->size());

    poke(0x10, {2});
    ASSERT_EQ(1u, held->size());
    EXPECT_TRUE((*held)[0].matched);
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"a", false}}), changesOf(matcher));
}

TEST(DataMatcher, ReadsZerosWithoutASourceAndRecheckesOnANewOne)
{
    DataMatcher matcher;
    matcher.addPattern(pattern("zeros", {{range(0x10, 2), {0, 0}}}));
    matcher.addPattern(pattern("ones", {{range(0x10, 2), {1, 1}}}));
    EXPECT_TRUE(matcher.isMatched("zeros"));

    MemoryCalibration calibration;
    calibration.poke(0x10, {1, 1});
    matcher.resetStateChanges();
    matcher.setSource(&calibration);
    EXPECT_TRUE(matcher.isMatched("ones"));
    EXPECT_FALSE(matcher.isMatched("zeros"));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"ones", true}, {"zeros", false}}),
              changesOf(matcher));
}

TEST(DataMatcher, GrowsItsIndexWithThePartials)
{
    DataMatcher matcher;
    EXPECT_EQ(16u, matcher.bucketCount());
    for (std::uint32_t i = 0; i < 16; ++i)
        matcher.addPattern(pattern("p" + std::to_string(i), {{range(i, 1), {1}}}));
    EXPECT_EQ(16u, matcher.bucketCount());
    matcher.addPattern(pattern("p16", {{range(16, 1), {1}}}));
    EXPECT_EQ(65536u, matcher.bucketCount());

    auto big = std::make_unique<Pattern>("big");
    for (std::uint32_t i = 0; i < 70000 - 17; ++i)
        big->addPartial(range(1000 + i, 1), {1});
    matcher.addPattern(std::move(big));
    EXPECT_EQ(131072u, matcher.bucketCount());

    // Still found after the rebuild.
    MemoryCalibration calibration(0, 0x20000);
    for (std::uint32_t i = 0; i < 70000 - 17; ++i)
        calibration.poke(1000 + i, {1});
    matcher.setSource(&calibration);
    EXPECT_TRUE(matcher.isMatched("big"));

    matcher.clear();
    EXPECT_EQ(131072u, matcher.bucketCount());
    EXPECT_EQ(0u, matcher.intervalCount());
}

} // namespace
} // namespace vellora
