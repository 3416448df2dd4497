/*
 * Checks how region checksums are folded and which regions one checksum covers. The first tests
 * feed bytes straight into a sequence built over a bare definition, so they need no calibration
 * data. The fixture then fills four regions of a real calibration, walks a run of them with next
 * and index, and compares computeRegionChecksum with sums worked out by hand. A refused region
 * shows up as an exception from the sequence's constructor, but as false and a value of -1 from
 * computeRegionChecksum.
 */
#include "ecu/calibration/RegionChecksumSequence.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vellora;

namespace {

using K = Region::ChecksumKind;
using E = EndianMode;

// Left at its default, the checksum argument gives a region without one, which the refusal test
// relies on. The returned pointer lets a caller change the region further before finishLoading.
Region* addRegion(Vdf& definition, std::uint32_t start, std::uint32_t size,
                  Region::Checksum checksum = {})
{
    Region* region = definition.createRegion();
    region->setName("R" + std::to_string(definition.regionCount()));
    region->setPresent(true);
    region->setRange(start, size);
    region->setChecksum(checksum);
    return region;
}

TEST(RegionChecksumSequenceTest, FoldsBytesByKindSizeAndByteOrder)
{
    struct Case
    {
        const char* name;
        K kind;
        std::uint32_t size;
        E byteOrder; // Unset: the definition's
        E definitionEndian;
        std::vector<std::uint8_t> bytes;
        std::uint64_t expected;
    };
    const std::vector<std::uint8_t> digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    constexpr E unset = E::Unset, lsb = E::LittleEndian, msb = E::BigEndian;
    // Size sets both the word and the width kept: 0x01 + 0x02 + 0x03 + 0x04 + 0xFF is 0x109, of
    // which 8 bits leave 0x09, and 0xFFFF + 0x0002 is 0x10001, of which 16 bits leave 0x0001. Size
    // 4 still adds 16-bit words but keeps the carry, so 0xFFFF + 0x0001 gives 65536. LSB first,
    // the same four bytes read as 0x0201 + 0x0403.
    const Case cases[] = {
        {"8-bit sum, size 1", K::Sum, 1, unset, lsb, {0x01, 0x02, 0x03, 0x04, 0xFF}, 0x09},
        {"8-bit sum, size 0", K::Sum, 0, unset, lsb, {0x01, 0x02, 0x03, 0x04, 0xFF}, 0x09},
        {"16-bit words, MSB first", K::Sum, 2, msb, lsb, {0x01, 0x02, 0x03, 0x04}, 0x0406},
        {"16-bit words, LSB first", K::Sum, 2, lsb, msb, {0x01, 0x02, 0x03, 0x04}, 0x0604},
        {"16-bit words, definition's order",
         K::Sum,
         2,
         unset,
         msb,
         {0x01, 0x02, 0x03, 0x04},
         0x0406},
        {"16-bit sum wraps", K::Sum, 2, msb, lsb, {0xFF, 0xFF, 0x00, 0x02}, 0x0001},
        {"odd trailing byte ignored", K::Sum, 2, msb, lsb, {0x01, 0x02, 0x03}, 0x0102},
        {"32-bit sum of 16-bit words", K::Sum, 4, msb, lsb, {0xFF, 0xFF, 0x00, 0x01}, 65536},
        {"CRC-16", K::Crc, 2, unset, lsb, digits, 0x29B1},
        {"CRC-16 of nothing", K::Crc, 2, unset, lsb, {}, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vdf definition;
        definition.setEndianMode(c.definitionEndian);
        addRegion(definition, 0x1000, 0x100, {c.kind, c.size, c.byteOrder});
        RegionChecksumSequence sequence(definition, 0);
        // The definition has one region, so the run is one step long: the first next succeeds and
        // the one after the update ends it.
        ASSERT_TRUE(sequence.next());
        ASSERT_TRUE(sequence.update(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(sequence.value(), c.expected);
        EXPECT_FALSE(sequence.next());
    }
}

TEST(RegionChecksumSequenceTest, KeepsTheSumAcrossUpdatesAndRefusesUncomputableSizes)
{
    Vdf definition;
    addRegion(definition, 0x1000, 0x100, {K::Sum, 1});
    addRegion(definition, 0x2000, 0x100, {K::Crc, 4});
    addRegion(definition, 0x3000, 0x100, {K::Sum, 3});

    RegionChecksumSequence bytes(definition, 0);
    const std::uint8_t high[] = {0xF0, 0x20};
    ASSERT_TRUE(bytes.update(high, 2));
    // The shorter length takes only 0xF0 from the array. The sum goes from 0x10 to 0x100, so a sum
    // restarted by this call would show 0xF0 instead.
    ASSERT_TRUE(bytes.update(high, 1));
    EXPECT_EQ(bytes.value(), 0x00u); // 0xF0 + 0x20 + 0xF0, 8 bits kept

    const std::uint8_t one = 1;
    // The constructor accepts a four-byte CRC and a three-byte sum; it is update that refuses
    // them, and the value stays 0 for the sum.
    RegionChecksumSequence wideCrc(definition, 1);
    EXPECT_FALSE(wideCrc.update(&one, 1));
    RegionChecksumSequence oddSum(definition, 2);
    EXPECT_FALSE(oddSum.update(&one, 1));
    EXPECT_EQ(oddSum.value(), 0u);
}

TEST(RegionChecksumSequenceTest, RefusesRegionsItCannotCompute)
{
    Vdf definition;
    addRegion(definition, 0x1000, 0x10);
    addRegion(definition, 0x2000, 0x10, {K::InNextRegion, 2});
    addRegion(definition, 0x3000, 0x10, {K::Sum, 2});
    // Three regions make 0 to 2 the valid indices, so -1 and 3 test both sides of the range.
    const struct
    {
        std::int64_t index;
        const char* message;
    } cases[] = {
        {-1, "RegionChecksumSequence: Invalid region index"},
        {3, "RegionChecksumSequence: Invalid region index"},
        {0, "RegionChecksumSequence: Region does not have a checksum"},
        {1, "RegionChecksumSequence: Checksum type not handled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        try {
            RegionChecksumSequence sequence(definition, c.index);
            // Reached only if the constructor did not throw; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String(c.message));
        }
    }
}

// Regions 0 (sum of its own), 1 and 2 (InNextRegion) and 3 (a 16-bit sum): the
// checksum of 3 covers 1 to 3, each up to its own checksum field.
class RegionChecksumRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addRegion(definition, 0x1000, 4, {K::Sum, 1});
        addRegion(definition, 0x2000, 6, {K::InNextRegion, 2});
        addRegion(definition, 0x3000, 4, {K::InNextRegion, 0});
        addRegion(definition, 0x4000, 6, {K::Sum, 2, E::BigEndian});
        definition.finishLoading();
        calibration = std::make_unique<Calibration>(definition);
        // The 0xEE bytes fill the checksum fields of regions 1 and 3. They must stay out of the
        // sum, so counting them by mistake changes the result.
        fill(0, {0x10, 0x20, 0x30, 0x40});
        fill(1, {0x01, 0x02, 0x03, 0x04, 0xEE, 0xEE});
        fill(2, {0x00, 0x10, 0x00, 0x20});
        fill(3, {0x10, 0x00, 0x00, 0x01, 0xEE, 0xEE});
    }
    void fill(int index, const std::vector<std::uint8_t>& bytes)
    {
        // A failed assertion leaves only this helper, not SetUp, which goes on with the next
        // region.
        ASSERT_TRUE(calibration->writeRegionBlock(index, bytes.data(), bytes.size()));
    }

    // Declared before the calibration built from it, so that it is destroyed after it.
    Vdf definition;
    std::unique_ptr<Calibration> calibration;
};

TEST_F(RegionChecksumRunTest, RunsOverTheRegionsIncludedInTheChecksum)
{
    RegionChecksumSequence sequence(*calibration->vdf(), 3);
    // Going back from region 3, regions 2 and 1 leave their checksum to the next region, while
    // region 0 has its own and ends the search.
    EXPECT_EQ(sequence.firstIndex(), 1);
    std::vector<std::int64_t> visited;
    while (sequence.next())
        visited.push_back(sequence.index());
    EXPECT_EQ(visited, (std::vector<std::int64_t>{1, 2, 3}));

    std::int64_t value = 0;
    // Region 2 has a checksum size of 0, so all four of its bytes count. The total is 0x1437,
    // which fits in 16 bits without wrapping.
    ASSERT_TRUE(computeRegionChecksum(*calibration, 3, value));
    // 0x0102 + 0x0304 (region 1 less its two checksum bytes) + 0x0010 + 0x0020
    // + 0x1000 + 0x0001; region 0 is not part of the run.
    EXPECT_EQ(value, 0x0102 + 0x0304 + 0x0010 + 0x0020 + 0x1000 + 0x0001);

    ASSERT_TRUE(computeRegionChecksum(*calibration, 0, value));
    EXPECT_EQ(value, 0x10 + 0x20 + 0x30); // its last byte holds the checksum
}

TEST_F(RegionChecksumRunTest, AnswersFalseWhereItCannotCompute)
{
    // Below the first region, past the last one, and a region whose checksum lies in a later
    // region.
    for (std::int64_t index : {std::int64_t(-1), std::int64_t(4), std::int64_t(1)}) {
        SCOPED_TRACE(index);
        std::int64_t value = 0;
        EXPECT_FALSE(computeRegionChecksum(*calibration, index, value));
        // The value was 0 before the call, so -1 shows that a failure overwrites it.
        EXPECT_EQ(value, -1);
    }

    // A region of the run whose block is missing stops the computation.
    Vdf missing;
    // Only region 1 is asked for below, but region 0 hands its checksum on and so belongs to the
    // same run.
    addRegion(missing, 0x1000, 4, {K::InNextRegion, 0})->setPresent(false);
    addRegion(missing, 0x2000, 4, {K::Sum, 1});
    missing.finishLoading();
    Calibration partial(missing);
    std::int64_t value = 0;
    EXPECT_FALSE(computeRegionChecksum(partial, 1, value));
    EXPECT_EQ(value, -1);
}

} // namespace
