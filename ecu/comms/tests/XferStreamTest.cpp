// The transfer streams: files to upload and to download into, memory and
// the calibration's regions.
#include "ecu/comms/CalXferStream.h"
#include "ecu/comms/FileXferInputStream.h"
#include "ecu/comms/FileXferOutputStream.h"
#include "ecu/comms/MemoryXferStream.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::comms;

TEST(SmallBufferTruncate, ShortensAndRefusesToGrow)
{
    SmallBuffer b(std::vector<std::uint8_t>(20, 3).data(), 20);
    b.truncate(8);
    EXPECT_EQ(b.size(), 8u);
    EXPECT_EQ(b[7], 3);
    SmallBuffer eight{1, 2, 3, 4, 5, 6, 7, 8};
    try {
        eight.truncate(9);
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Cant truncate SmallBuffer to a larger size");
    }
}

TEST(FileXferStreams, InputReadsPaddedAndOutputRecordsCorruptBlocks)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "in.bin", std::string(100, 'a'));
    FileXferInputStream in(korr::testing::pathText(dir / "in.bin"));
    EXPECT_EQ(in.size(), 100u);
    SmallBuffer out;
    EXPECT_EQ(in.readPadded(out, 256, 0xEE), 100);
    ASSERT_EQ(out.size(), 256u);
    EXPECT_EQ(out[99], 'a');
    EXPECT_EQ(out[100], 0xEE);
    EXPECT_EQ(out[255], 0xEE);
    EXPECT_FALSE(in.hasMore());
    in.seek(90);
    in.read(out, 50);
    EXPECT_EQ(out.size(), 10u);
    EXPECT_THROW(FileXferInputStream(korr::testing::pathText(dir / "none.bin")), korr::Exception);

    // A companion file from before goes; two corrupt blocks give 12 bytes.
    korr::testing::writeFile(dir / "log.bin.corrupt", "old");
    {
        FileXferOutputStream log(korr::testing::pathText(dir / "log.bin"));
        EXPECT_FALSE(std::filesystem::exists(dir / "log.bin.corrupt"));
        const std::uint8_t block[4] = {1, 2, 3, 4};
        log.write(block, 4);
        log.markCorrupt(5, 256);
        log.markCorrupt(9, 256);
        log.close();
    }
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin"), std::string("\x01\x02\x03\x04"));
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin.corrupt"),
              std::string("\x00\x01\x00\x00\x05\x00\x00\x00\x09\x00\x00\x00", 12));

    // A clean download leaves no companion file.
    {
        FileXferOutputStream clean(korr::testing::pathText(dir / "log.bin"));
        clean.close();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "log.bin.corrupt"));
    EXPECT_THROW(FileXferOutputStream(korr::testing::pathText(dir / "no/such/dir/x")),
                 korr::Exception);
}

TEST(MemoryXferStream, CollectsWrites)
{
    MemoryXferStream m;
    const std::uint8_t bytes[3] = {1, 2, 3};
    m.write(bytes, 3);
    m.write(bytes, 2);
    EXPECT_EQ(m.memory().size(), 5u);
    EXPECT_EQ(m.size(), 0u);
}

TEST(CalXferStream, WalksTheCalibrationRegionsInOrder)
{
    Vdf vdf;
    auto addRegion = [&](std::int32_t kind, bool present, std::uint32_t start, std::uint32_t size,
                         std::uint32_t tail, std::int32_t layout) {
        Region* r = vdf.createRegion();
        r->setKind(kind);
        r->setPresent(present);
        r->setRange(start, size);
        r->setTailLength(tail);
        r->setLayoutKind(layout);
    };
    addRegion(0, true, 0x100, 16, 4, 0); // walked as 12 then 4
    addRegion(5, true, 0x200, 8, 0, 0);  // live memory: skipped
    addRegion(1, true, 0x300, 8, 0, 2);
    vellora::test::MemoryCalibration cal(0, 0x1000, &vdf);
    for (std::uint32_t a = 0; a < 0x1000; ++a) {
        const std::uint8_t v = std::uint8_t(a);
        cal.writeBytes(EcuDataRef{a, 1, 0}, &v, 0, 0);
    }
    CalXferStream stream(&cal);
    EXPECT_EQ(stream.size(), 32u);         // every region
    EXPECT_EQ(stream.transferSize(), 24u); // what the walk moves
    SmallBuffer out;
    EXPECT_EQ(stream.readPadded(out, 32, 0xFF), 24);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[15], 0x0F);
    EXPECT_EQ(out[16], 0x00); // 0x300
    EXPECT_EQ(out[23], 0x07);
    EXPECT_EQ(out[24], 0xFF);
    EXPECT_FALSE(stream.hasMore());

    CalXferStream writer(&cal);
    std::vector<std::uint8_t> bytes(24, 0x5A);
    writer.write(bytes.data(), 24);
    std::uint8_t v = 0;
    cal.readBytes(EcuDataRef{0x10F, 1, 0}, &v, nullptr);
    EXPECT_EQ(v, 0x5A);
    cal.readBytes(EcuDataRef{0x200, 1, 0}, &v, nullptr);
    EXPECT_EQ(v, 0x00);
    cal.readBytes(EcuDataRef{0x307, 1, 0}, &v, nullptr);
    EXPECT_EQ(v, 0x5A);
}
