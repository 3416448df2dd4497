/*
 * Checks how a transfer lays a definition's data regions out in one stream and carries bytes
 * between that stream and a calibration. Both tests use the same four-region definition, of which
 * two regions qualify: 256 + 5000 = 5256 bytes. The first test covers layout and progress, the
 * second a round trip from one calibration to another. In both, buildRegions runs before anything
 * that depends on the regions.
 */
#include "ecu/xcp/CalibrationTransfer.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace calibration_transfer_test {

using vellora::Calibration;
using vellora::CalibrationTransfer;
using vellora::EcuDataRef;

// Two data regions around a live one and one the calibration lacks; the
// second data region is larger than one 2048-byte piece.
std::shared_ptr<vellora::Vdf> twoRegionDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("XFER");
    struct RegionRow
    {
        const char* name;
        std::uint32_t start, size;
        std::int32_t kind;
        bool present;
        std::uint16_t extension;
    };
    // LIVE is expected to drop out for its kind 5 and ABSENT for not being present; kinds 0 and 7
    // both count as data. BIG takes three pieces: 2048 + 2048 + 904.
    for (const RegionRow& row :
         {RegionRow{"CAL", 0x4000, 0x100, 0, true, 0}, RegionRow{"LIVE", 0x8000, 0x10, 5, true, 0},
          RegionRow{"ABSENT", 0x6000, 0x10, 0, false, 0},
          RegionRow{"BIG", 0x10000, 5000, 7, true, 2}}) {
        vellora::Region* region = vdf->createRegion();
        region->setName(row.name);
        region->setRange(row.start, row.size);
        region->setKind(row.kind);
        region->setPresent(row.present);
        region->setAddressExtension(row.extension);
    }
    vdf->finishLoading();
    return vdf;
}

// Bytes step by 7 modulo 256, so neighbours always differ and a shift by one shows. With seed 9
// the bytes start 9, 16, 23, and index 36 wraps to 5 (261 - 256).
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed + i * 7);
    return bytes;
}

TEST(CalibrationTransfer, RegionsAreTheDataRegionsBackToBack)
{
    Calibration cal(twoRegionDefinition());
    CalibrationTransfer transfer(std::make_unique<korr::TDynamicMemStream>());
    transfer.buildRegions(cal);
    ASSERT_EQ(transfer.regionCount(), 2u);
    EXPECT_EQ(transfer.region(0).address, 0x4000u);
    EXPECT_EQ(transfer.region(0).size, 0x100u);
    EXPECT_EQ(transfer.region(0).offset, 0u);
    EXPECT_EQ(transfer.region(1).address, 0x10000u);
    EXPECT_EQ(transfer.region(1).addressExtension, 2);
    // Offsets count stream bytes, not addresses: BIG follows CAL's 0x100 bytes directly although
    // its address is far higher.
    EXPECT_EQ(transfer.region(1).offset, 0x100u);
    EXPECT_EQ(transfer.totalBytes(), 0x100u + 5000u);
    EXPECT_THROW(transfer.region(2), korr::InternalException);

    EXPECT_DOUBLE_EQ(transfer.fraction(), 0.0);
    // Progress comes from the reported count, not from the stream: 2628 of 5256 is one half.
    transfer.addTransferred(transfer.totalBytes() / 2);
    EXPECT_NEAR(transfer.fraction(), 0.5, 1e-3);

    CalibrationTransfer empty(std::make_unique<korr::TDynamicMemStream>());
    // With no regions the total is 0 and a quotient would be undefined; such a transfer counts as
    // complete.
    EXPECT_DOUBLE_EQ(empty.fraction(), 1.0);
}

TEST(CalibrationTransfer, FilledBytesComeBackIntoAnotherCalibration)
{
    auto definition = twoRegionDefinition();
    Calibration source(definition);
    const auto small = pattern(0x100, 1);
    const auto big = pattern(5000, 9);
    ASSERT_TRUE(source.writeBytes({0x4000, 0x100, 0}, small.data(), 0, 0));
    ASSERT_TRUE(source.writeBytes({0x10000, 5000, 2}, big.data(), 0, 0));

    auto stream = std::make_unique<korr::TDynamicMemStream>();
    // Taken before the stream moves into the transfer, which owns it from then on; the pointer is
    // valid only while the transfer lives.
    korr::TDynamicMemStream* bytes = stream.get();
    CalibrationTransfer transfer(std::move(stream));
    transfer.buildRegions(source);
    transfer.fillFromCalibration(source);
    ASSERT_EQ(bytes->size(), 0x100u + 5000u);
    // The fill leaves the stream rewound, so a reader starts at the first region.
    EXPECT_EQ(bytes->position(), 0u);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), bytes->data()));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), bytes->data() + 0x100));

    // The bytes land as a transfer: the stored states stay.
    Calibration target(definition);
    const std::uint8_t locked[1] = {0x85};
    const std::uint8_t zero = 0;
    // Marks the last byte of BIG, in its third piece, with data 0 and a state. The pattern holds
    // 0xBA there (9 + 4999 * 7 = 35002, modulo 256), so the comparison below also proves that this
    // byte was overwritten.
    ASSERT_TRUE(target.writeBytesWithStates({0x10000 + 4999, 1, 2}, &zero, locked));
    for (std::size_t i = 0; i < transfer.regionCount(); ++i)
        transfer.applyToCalibration(i, target);
    std::vector<std::uint8_t> back(5000);
    ASSERT_TRUE(target.readBytes({0x10000, 5000, 2}, back.data()));
    EXPECT_EQ(back, big);
    std::uint8_t data = 0, state = 0;
    ASSERT_TRUE(target.readBytes({0x10000 + 4999, 1, 2}, &data, &state));
    EXPECT_EQ(state, 0x85);
    EXPECT_THROW(transfer.applyToCalibration(2, target), korr::InternalException);
}

} // namespace calibration_transfer_test
