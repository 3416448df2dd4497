#include "app/simulator/EcuSimCal.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using txcore::EcuSimCal;
using vellora::ChangeDetail;
using vellora::EcuDataRef;

namespace {

// A definition with one calibration region 0x4000..0x40FF whose 16-bit sum
// (little-endian words) is stored in its last two bytes.
std::unique_ptr<vellora::Vdf> checksummedDefinition(const char* name = "SIMCAL")
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName(name);
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    vellora::Region::Checksum checksum;
    checksum.kind = vellora::Region::ChecksumKind::Sum;
    checksum.size = 2;
    checksum.byteOrder = vellora::EndianMode::LittleEndian;
    region->setChecksum(checksum);
    return vdf;
}

// Records each announcement of the image's signals.
struct Announcements
{
    explicit Announcements(EcuSimCal& cal)
    {
        cal.calChanged.connect(
            [this](const std::vector<ChangeDetail>& r) { regions.push_back(r); });
        cal.volatileChanged.connect(
            [this](const std::vector<ChangeDetail>& r) { others.push_back(r); });
        cal.changed.connect([this](const std::vector<ChangeDetail>&) { ++values; });
    }
    std::vector<std::vector<ChangeDetail>> regions;
    std::vector<std::vector<ChangeDetail>> others;
    int values = 0;
};

std::vector<std::uint8_t> readBack(const EcuSimCal& cal, std::uint32_t address, std::uint32_t size)
{
    std::vector<std::uint8_t> bytes(size, 0xEE);
    EXPECT_TRUE(cal.read(address, bytes.data(), size));
    return bytes;
}

} // namespace

TEST(EcuSimCal, UnwrittenMemoryReadsZeroAndAllocatesNothing)
{
    EcuSimCal cal;
    bool known = true;
    std::vector<std::uint8_t> bytes(16, 0xEE);
    EXPECT_TRUE(cal.readRaw({0x1234, 16, 0}, bytes.data(), &known));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(16, 0));
    EXPECT_FALSE(known);
    // Zeros written where nothing was are no change to the memory either.
    cal.write(0x8000, bytes.data(), 16);
    EXPECT_EQ(cal.pageCount(), 0u);

    std::array<std::uint8_t, 4> states{};
    EXPECT_TRUE(cal.readBytes({0x10, 4, 0}, bytes.data(), states.data()));
    EXPECT_EQ(states, (std::array<std::uint8_t, 4>{0x40, 0x40, 0x40, 0x40}));
}

TEST(EcuSimCal, WritesSetBytesAndClearTheirNewState)
{
    EcuSimCal cal;
    const std::uint8_t data[] = {1, 0, 3};
    cal.write(0x2000, data, 3);
    EXPECT_EQ(readBack(cal, 0x1FFF, 5), (std::vector<std::uint8_t>{0, 1, 0, 3, 0}));
    std::array<std::uint8_t, 3> states{};
    std::uint8_t bytes[3];
    cal.readBytes({0x2000, 3, 0}, bytes, states.data());
    // The piece differed, so all of it counts as written.
    EXPECT_EQ(states, (std::array<std::uint8_t, 3>{0x00, 0x00, 0x00}));
    bool known = false;
    cal.readRaw({0x2000, 1, 0}, bytes, &known);
    EXPECT_TRUE(known);
    EXPECT_EQ(cal.pageCount(), 1u);
    // Banks are separate memories.
    EXPECT_EQ(cal.readValue({0x2000, 1, 1}), 0u);
    EXPECT_EQ(cal.readValue({0x2000, 1, 0}), 1u);
}

TEST(EcuSimCal, AWriteAcrossAPageBorderUpdatesBothPagesAndReportsOneRange)
{
    auto vdf = checksummedDefinition();
    EcuSimCal cal;
    cal.setDefinition(vdf.get());
    Announcements seen(cal);
    const std::uint8_t data[] = {0x11, 0x22, 0x33, 0x44};
    cal.write(0x0FFE, data, 4);
    EXPECT_EQ(cal.pageCount(), 2u);
    EXPECT_EQ(readBack(cal, 0x0FFE, 4), std::vector<std::uint8_t>(data, data + 4));
    EXPECT_TRUE(seen.others.empty()); // nothing before the main thread runs
    korr::testing::pumpEvents();
    ASSERT_EQ(seen.others.size(), 1u);
    EXPECT_EQ(seen.others[0], (std::vector<ChangeDetail>{{0x0FFE, 4, 0}}));
    EXPECT_TRUE(seen.regions.empty());
    EXPECT_EQ(seen.values, 1);
}

TEST(EcuSimCal, ABurstGivesOneNotificationSplitIntoRegionAndOtherRanges)
{
    auto vdf = checksummedDefinition();
    EcuSimCal cal;
    cal.setDefinition(vdf.get());
    Announcements seen(cal);
    const std::uint8_t one = 7;
    cal.write(0x4000, &one, 1);
    cal.write(0x0100, &one, 1);
    cal.write(0x4010, &one, 1);
    // Equal bytes change nothing but are reported again.
    cal.write(0x4010, &one, 1);
    // A range that runs past the region's end counts as other memory.
    const std::uint8_t two[2] = {1, 2};
    cal.write(0x40FF, two, 2);
    EXPECT_TRUE(cal.takeChanged());
    EXPECT_FALSE(cal.takeChanged());

    korr::testing::pumpEvents();
    ASSERT_EQ(seen.regions.size(), 1u);
    EXPECT_EQ(seen.regions[0],
              (std::vector<ChangeDetail>{{0x4000, 1, 0}, {0x4010, 1, 0}, {0x4010, 1, 0}}));
    ASSERT_EQ(seen.others.size(), 1u);
    EXPECT_EQ(seen.others[0], (std::vector<ChangeDetail>{{0x0100, 1, 0}, {0x40FF, 2, 0}}));
    EXPECT_EQ(seen.values, 2);

    // The next write starts a new burst.
    cal.write(0x4020, &one, 1);
    korr::testing::pumpEvents();
    EXPECT_EQ(seen.regions.size(), 2u);
    korr::testing::pumpEvents();
    EXPECT_EQ(seen.regions.size(), 2u);
}

TEST(EcuSimCal, WritesFromAnotherThreadReachTheMainThread)
{
    auto vdf = checksummedDefinition();
    EcuSimCal cal;
    cal.setDefinition(vdf.get());
    Announcements seen(cal);
    std::thread writer([&cal] {
        for (std::uint32_t i = 0; i < 1000; ++i) {
            const auto b = std::uint8_t(i);
            cal.write(0x4000 + i % 0x80, &b, 1);
        }
    });
    writer.join();
    std::size_t ranges = 0;
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        ranges = 0;
        for (const auto& list : seen.regions)
            ranges += list.size();
        return ranges == 1000;
    }));
}

TEST(EcuSimCal, MaskedWritesKeepTheBitsOutsideTheMask)
{
    EcuSimCal cal;
    const std::uint8_t start[] = {0xF0, 0x0F};
    cal.write(0x300, start, 2);
    struct Case
    {
        std::uint64_t value, mask, expected;
    };
    const Case cases[] = {
        {0x0000, 0x00F0, 0x0F00},
        {0xFFFF, 0x000F, 0x0F0F},
        {0x1234, 0x0000, 0x1234},   // no mask: the whole value
        {0xABCDEF, 0x0000, 0xCDEF}, // the range's width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(cal.writeMasked({0x300, 2, 0}, c.value, c.mask, 31, 0));
        EXPECT_EQ(cal.readValue({0x300, 2, 0}), c.expected);
    }
}

TEST(EcuSimCal, TheSameDefinitionKeepsTheMemoryAnotherDropsIt)
{
    auto first = checksummedDefinition("ONE");
    auto second = checksummedDefinition("TWO");
    EcuSimCal cal;
    cal.setDefinition(first.get());
    const std::uint8_t b = 5;
    cal.write(0x4001, &b, 1);
    cal.setDefinition(first.get());
    EXPECT_EQ(cal.readValue({0x4001, 1, 0}), 5u);
    EXPECT_EQ(cal.vdf(), first.get());
    cal.setDefinition(second.get());
    EXPECT_EQ(cal.readValue({0x4001, 1, 0}), 0u);
    EXPECT_EQ(cal.pageCount(), 0u);

    cal.write(0x4001, &b, 1);
    cal.clear();
    EXPECT_EQ(cal.pageCount(), 0u);
    EXPECT_EQ(cal.vdf(), second.get());
    second.reset();
    EXPECT_EQ(cal.vdf(), nullptr);
    korr::testing::pumpEvents(); // a notification for a dead definition does nothing
}

TEST(EcuSimCal, ChecksumsAreBroughtInLineWithTheData)
{
    auto vdf = checksummedDefinition();
    EcuSimCal cal;
    cal.setDefinition(vdf.get());
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04};
    cal.write(0x4000, data, 4);
    std::int64_t value = -1;
    ASSERT_TRUE(cal.regionChecksum(0, value));
    EXPECT_EQ(value, 0x0201 + 0x0403);
    cal.updateRegionChecksums();
    EXPECT_EQ(cal.readValue({0x40FE, 2, 0}), 0x0604u);
    // Up to date: nothing further is written.
    cal.takeChanged();
    cal.updateRegionChecksums();
    EXPECT_FALSE(cal.takeChanged());
    // The field itself is not summed.
    const std::uint8_t more[] = {0xFF};
    cal.write(0x40FD, more, 1);
    cal.updateRegionChecksums();
    EXPECT_EQ(cal.readValue({0x40FE, 2, 0}), (0x0604u + 0xFF00u) & 0xFFFFu);
}

TEST(EcuSimCal, HasNoCalibrationHash)
{
    EcuSimCal cal;
    try {
        (void)cal.getCalDataHash();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "EcuSimCal::getCalDataHash Not implemented");
    }
    EXPECT_EQ(cal.regionBlockSize(0), 0u);
}

// A run of a map's elements across a written and an unwritten page reads
// what each element reads.
TEST(EcuSimCal, RunsOfElementsReadAsTheirElements)
{
    vellora::Vdf vdf;
    EcuSimCal cal;
    std::vector<std::uint8_t> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 1);
    cal.write(EcuSimCal::kPageSize - 32, bytes.data(), std::uint32_t(bytes.size()));
    vellora::Map* map = vdf.createMap();
    map->setDataType(7);
    map->setAddress(EcuSimCal::kPageSize - 40, 2, 1);
    map->axisObject(0).setCount(10);
    map->axisObject(1).setCount(4);
    std::vector<vellora::Var> raws(40);
    std::vector<std::uint8_t> statuses(40, 0xEE);
    map->getRaws(0, 40, raws.data(), statuses.data(), &cal);
    for (int i = 0; i < 40; ++i) {
        std::uint8_t status = 0xEE;
        EXPECT_TRUE(raws[std::size_t(i)].isIdentical(map->getRaw(i, &status, &cal))) << i;
        EXPECT_EQ(statuses[std::size_t(i)], status) << i;
    }
}
