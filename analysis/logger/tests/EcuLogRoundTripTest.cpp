// Raw ECU logs of types 1 to 7 from the test-support writer, read back by
// the log processor: every channel holds exactly the samples the writer put
// into its frames, in order. The writer lays frames out from the file
// layouts on its own, so a disagreement shows on one side or the other.
#include "analysis/logger/LogProcessor.h"

#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logs/testsupport/EcuLogWriter.h"
#include "core/foundation/paths/NativePath.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/HexText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace eculogroundtriptest {

using lumo::test::EcuLogChannel;
using lumo::test::EcuLogWriter;

// Codes of 2 bytes, 1 byte, none and a special item, in turn.
std::vector<EcuLogChannel> mixed(std::size_t count)
{
    const std::uint16_t codes[] = {0x2001, 0x0002, 0x7F03, 0x2004, 0x0000, 0x0006};
    std::vector<EcuLogChannel> channels;
    for (std::size_t c = 0; c < count; ++c)
        channels.push_back({codes[c % 6], 0, std::uint8_t(c == 0 ? 2 : 1)});
    return channels;
}

std::vector<std::uint16_t> codesOf(const std::vector<EcuLogChannel>& channels)
{
    std::vector<std::uint16_t> codes;
    for (const auto& c : channels)
        codes.push_back(c.code);
    return codes;
}

TEST(EcuLogRoundTrip, EveryTypeReadsBackWhatWasWritten)
{
    struct Case
    {
        const char* what;
        std::function<EcuLogWriter()> make;
        std::uint16_t tag;
        int frames = 37;
    };
    const std::vector<Case> cases = {
        {"type 1", [] { return EcuLogWriter(1, 1000, mixed(12)); }, 0},
        {"type 2", [] { return EcuLogWriter(2, 1000, mixed(12)); }, 0x0005},
        {"type 3, very slow", [] { return EcuLogWriter(3, 1000, mixed(33)); }, 0},
        {"type 3, none very slow", [] { return EcuLogWriter(3, 1000, mixed(28)); }, 0},
        {"type 4", [] { return EcuLogWriter(4, 1000, mixed(9), 300); }, 0x0700},
        {"type 5", [] { return EcuLogWriter(5, 500, mixed(16)); }, 0x0100},
        {"type 6, 45 entries", [] { return EcuLogWriter(6, 1000, mixed(45)); }, 0x8100},
        {"type 6, 44 entries", [] { return EcuLogWriter(6, 1000, mixed(44), 320); }, 0x0100},
        {"type 7", [] { return EcuLogWriter::linear(10, codesOf(mixed(7)), 280); }, 0x0300},
        // Longer than the processor's read chunk of 1 MiB, frames across it.
        {"type 1, long", [] { return EcuLogWriter(1, 1000, mixed(12)); }, 0, 40000},
        {"type 5, long", [] { return EcuLogWriter(5, 500, mixed(16)); }, 0x0100, 30000},
    };
    korr::testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EcuLogWriter writer = c.make();
        if (writer.tagged())
            writer.startTag(c.tag);
        const int frames = c.frames;
        for (int k = 0; k < frames; ++k)
            writer.frame(c.tag);
        writer.writeTo((dir / "log.bin").string());

        vellora::OpenedLogFile file =
            vellora::openLogFile(korr::native_path::fromPath(dir / "log.bin"));
        vellora::test::MemoryCalibration calibration;
        vellora::LogProcessor processor(file.type, file.size, calibration, nullptr);
        processor.read(*file.stream);

        EXPECT_EQ(processor.frameSize(), writer.frameSize());
        EXPECT_EQ(processor.frames(), std::uint32_t(frames));
        if (writer.tagged()) {
            EXPECT_EQ(processor.acceptedFrames(), std::uint32_t(frames));
        }
        ASSERT_GE(processor.channels().size(), writer.channelCount());
        for (std::size_t ch = 0; ch < writer.channelCount(); ++ch) {
            SCOPED_TRACE(ch);
            EXPECT_EQ(processor.channels()[ch].recordSize, writer.sampleSize(ch));
            EXPECT_EQ(korr::testing::toHex(processor.channels()[ch].decodeBuffer),
                      korr::testing::toHex(writer.sampleBytes(ch, 0, writer.samplesWritten(ch))));
        }
    }
}

// A type-8 log with a compact setup, ECC pages, beacons and a run that
// changes in the middle of a frame.
TEST(EcuLogRoundTrip, CompactSetupLogReadsBackWhatWasWritten)
{
    const lumo::test::CompactSetup setup{256, 8, 1000, 10, {0x2001, 0x0002}, {0x2003, 0x0004}};
    lumo::test::EcuSetupLogWriter writer(setup, lumo::test::FlashImageWriter::eccCode);
    writer.page(1, {{1, {}, 5}, {2, {}, 6}});
    writer.page(1);
    writer.page(1, {{3, {}, 7}});
    writer.page(2);
    writer.page(2, {{4, {}, 8}});
    korr::testing::TempDir dir;
    writer.writeTo((dir / "log.bin").string());

    vellora::OpenedLogFile file =
        vellora::openLogFile(korr::native_path::fromPath(dir / "log.bin"));
    vellora::test::MemoryCalibration calibration;
    vellora::LogProcessor processor(file.type, file.size, calibration, nullptr);
    processor.read(*file.stream);

    ASSERT_EQ(processor.channels().size(), writer.channelCount());
    for (std::size_t ch = 0; ch < writer.channelCount(); ++ch) {
        SCOPED_TRACE(ch);
        std::vector<std::uint8_t> samples;
        for (const auto& chunk : processor.channels()[ch].samples.memoryChunks())
            samples.insert(samples.end(), chunk.begin(), chunk.end());
        EXPECT_EQ(korr::testing::toHex(samples),
                  korr::testing::toHex(writer.sampleBytes(ch, 0, writer.samplesWritten(ch))));
    }
    // Whole frames of 2 x 16 fast and 2 slow slots, at 160 ms each.
    const std::uint64_t frames = writer.samplesWritten(2);
    EXPECT_EQ(processor.runTime(), std::uint32_t(frames * 160));
    EXPECT_EQ(processor.beacons().size(), 4u);
}

} // namespace eculogroundtriptest
