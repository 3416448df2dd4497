#include "app/installation/EngineHistoryLogImage.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace txcore {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& image, std::size_t at, std::uint16_t v)
{
    image[at] = std::uint8_t(v);
    image[at + 1] = std::uint8_t(v >> 8);
}

void put32(Bytes& image, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        image[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

std::uint32_t get32(const Bytes& image, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(image[at + std::size_t(i)]) << (8 * i);
    return v;
}

// A version 1 image: bins numbered from 1000, filters 11 to 15, bin start
// 500, run distance 77.
Bytes version1Image()
{
    Bytes image(227, 0);
    std::memcpy(image.data(), "EHL FILE V0.01", 14);
    const std::uint8_t start[6] = {24, 3, 9, 10, 20, 30};
    std::memcpy(image.data() + 14, start, 6);
    for (int i = 0; i < 5; ++i)
        image[20 + std::size_t(i)] = std::uint8_t(11 + i);
    put16(image, 25, 500);
    put32(image, 27, 77);
    for (int i = 0; i < 42; ++i)
        put32(image, 31 + 4 * std::size_t(i), 1000 + std::uint32_t(i));
    return image;
}

// A version 2 image whose slots (in slot order) have these bin counts; the
// bins of each slot are slot * 100 + i, written in file order.
Bytes version2Image(const std::array<int, 5>& counts)
{
    Bytes image(1098, 0);
    std::memcpy(image.data(), "EHL FILE V0.02", 14);
    image[20] = 0xA5;
    std::size_t at = 24;
    for (int slot : kEhlFileOrder) {
        put16(image, at, std::uint16_t(1000 + slot));
        image[at + 2] = std::uint8_t(10 + slot);
        put16(image, at + 3, std::uint16_t(20 + slot));
        put16(image, at + 5, std::uint16_t(30 + slot));
        put16(image, at + 7, std::uint16_t(40 + slot));
        image[at + 9] = std::uint8_t(counts[std::size_t(slot)]);
        at += 10;
    }
    put32(image, 74, 0xFFFFFFFFu);
    at = 78;
    for (int slot : kEhlFileOrder)
        for (int i = 0; i < counts[std::size_t(slot)]; ++i, at += 4)
            if (at + 4 <= image.size())
                put32(image, at, std::uint32_t(slot * 100 + i));
    return image;
}

std::shared_ptr<vellora::EngineHistoryLog> recordOf(const Bytes& image)
{
    auto record = std::make_shared<vellora::EngineHistoryLog>();
    record->setData(image.data(), int(image.size()));
    return record;
}

std::string messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const korr::Exception& e) {
        return e.message().toStdString();
    }
    return "no exception";
}

TEST(EngineHistoryLogImageTest, RefusesHeadersAndShortImages)
{
    Bytes third = version2Image({1, 1, 1, 1, 1});
    third[13] = '3';
    Bytes control = version1Image();
    control[3] = 0x07;
    control[5] = 0xC8;
    Bytes shortOne = version2Image({1, 1, 1, 1, 1});
    shortOne.resize(1097);
    struct Case
    {
        const char* name;
        Bytes image;
        const char* message;
    };
    const Case cases[] = {
        {"third version", third,
         "Engine history log file header invalid or unsupported: \"EHL FILE V0.03\""},
        {"control characters", control,
         "Engine history log file header invalid or unsupported: \"EHL?F?LE V0.01\""},
        {"short header", Bytes{'E', 'H', 1},
         "Engine history log file header invalid or unsupported: \"EH?\""},
        {"version 2 one byte short", shortOne,
         "Invalid engine history log file.  The file is smaller than expected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHistoryLogImage log;
        log.load(recordOf(version1Image()));
        EXPECT_EQ(messageOf([&] { log.load(recordOf(c.image)); }), c.message);
        EXPECT_FALSE(log.hasData());
        EXPECT_EQ(log.version(), EHLVersionId::None);
    }
}

TEST(EngineHistoryLogImageTest, DecodesVersion1)
{
    EngineHistoryLogImage log;
    Bytes image = version1Image();
    image.push_back(0x99); // bytes after the image are kept, unread
    log.load(recordOf(image));
    EXPECT_EQ(log.version(), EHLVersionId::V1);
    EXPECT_EQ(log.valuesStart(), 27u);
    EXPECT_EQ(log.firstBinOffset(), 31u);
    EXPECT_EQ(log.data().logStart.month, 3);
    EXPECT_EQ(log.data().runDistance, 77u);
    const EHLHistogramSettings& rpm = log.settings().histograms[0];
    EXPECT_EQ(rpm.pedalFilter.raw8(), 11);
    EXPECT_EQ(log.settings().filters[3].raw8(), 15);
    EXPECT_EQ(rpm.binStart.raw16(), 500);
    EXPECT_EQ(rpm.binWidth.raw16(), 250);
    EXPECT_EQ(rpm.binCount, 42);
    const EHLHistogram& values = log.data().histograms[0];
    ASSERT_EQ(values.bins.size(), 42u);
    EXPECT_EQ(values.bins[41], 1041u);
    EXPECT_TRUE(values.valid);
    EXPECT_FALSE(log.data().histograms[1].valid);
    // Without a definition the values keep their display names.
    EXPECT_EQ(log.settings().filters[1].name.toStdString(), "Fuel Pressure");
    EXPECT_EQ(log.histogramName(0).toStdString(), "Engine RPM");
    EXPECT_FALSE(log.anyHistogramChanged());
    EXPECT_EQ(log.record()->data().size(), 228u);
}

TEST(EngineHistoryLogImageTest, BinCountsFillAtMostTheImage)
{
    struct Case
    {
        const char* name;
        std::array<int, 5> counts;
        const char* message;
    };
    const Case cases[] = {
        {"255 in all", {51, 51, 51, 51, 51}, "no exception"},
        {"one more in Oil Temperature",
         {51, 51, 52, 51, 51},
         "Corrupted engine history log: bin count would lead to buffer overrun "
         "[Oil Temperature]=52."},
        {"one more in Engine RPM",
         {52, 51, 51, 51, 51},
         "Corrupted engine history log: bin count would lead to buffer overrun "
         "[Oil Temperature]=51."},
        {"one histogram of 255", {0, 255, 0, 0, 0}, "no exception"},
        {"zero bins", {0, 0, 0, 0, 0}, "no exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHistoryLogImage log;
        EXPECT_EQ(messageOf([&] { log.load(recordOf(version2Image(c.counts))); }), c.message);
    }
    EngineHistoryLogImage log;
    log.load(recordOf(version2Image({0, 0, 0, 0, 0})));
    EXPECT_TRUE(log.data().histograms[2].valid);
    EXPECT_TRUE(log.data().histograms[2].bins.empty());
}

TEST(EngineHistoryLogImageTest, DecodesVersion2InFileOrder)
{
    EngineHistoryLogImage log;
    log.load(recordOf(version2Image({2, 3, 4, 5, 6})));
    EXPECT_EQ(log.valuesStart(), 74u);
    EXPECT_EQ(log.firstBinOffset(), 78u);
    EXPECT_TRUE(log.logbookEnabled());
    EXPECT_EQ(log.data().runDistance, EHLDataBlock::kUnknownDistance);
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        const EHLHistogramSettings& s = log.settings().histograms[std::size_t(slot)];
        EXPECT_EQ(s.rpmFilter.raw16(), 1000 + slot);
        EXPECT_EQ(s.pedalFilter.raw8(), 10 + slot);
        EXPECT_EQ(s.binWidth.raw16(), 40 + slot);
        const EHLHistogram& values = log.data().histograms[std::size_t(slot)];
        ASSERT_EQ(values.bins.size(), std::size_t(2 + slot));
        EXPECT_EQ(values.bins.back(), std::uint32_t(slot * 100 + 1 + slot));
    }
    EXPECT_EQ(log.histogramName(1).toStdString(), "Coolant Temperature");
    EXPECT_EQ(log.histogramName(4).toStdString(), "Fuel Pressure");

    // The other control bits are carried through.
    log.setLogbookEnabled(false);
    log.writeSettings();
    EXPECT_EQ(log.record()->data()[20], 0xA4);
}

TEST(EngineHistoryLogImageTest, Version1PedalFilterClearsTheBinsCoolantDoesNot)
{
    {
        EngineHistoryLogImage log;
        log.load(recordOf(version1Image()));
        log.settings().filters[0].setRaw8(99);
        EXPECT_FALSE(log.anyHistogramChanged());
        log.writeSettings();
        const Bytes& image = log.record()->data();
        EXPECT_EQ(image[21], 99);
        EXPECT_EQ(get32(image, 31), 1000u);
        EXPECT_EQ(log.data().histograms[0].bins[0], 1000u);
    }
    {
        EngineHistoryLogImage log;
        log.load(recordOf(version1Image()));
        log.settings().histograms[0].pedalFilter.setRaw8(42);
        EXPECT_TRUE(log.histogramChanged(0));
        log.writeSettings();
        const Bytes& image = log.record()->data();
        EXPECT_EQ(image[20], 42);
        for (int i = 0; i < 42; ++i)
            EXPECT_EQ(get32(image, 31 + 4 * std::size_t(i)), 0u) << i;
        EXPECT_EQ(log.data().histograms[0].bins, std::vector<std::uint32_t>(42, 0));
        // The run distance and the extreme values stay.
        EXPECT_EQ(get32(image, 27), 77u);
        EXPECT_FALSE(log.anyHistogramChanged());
    }
}

TEST(EngineHistoryLogImageTest, CoolantBinCountMovesTheLaterHistograms)
{
    EngineHistoryLogImage log;
    log.load(recordOf(version2Image({2, 3, 4, 5, 6})));
    log.settings().histograms[1].binCount = 1;
    log.writeSettings();
    const Bytes& image = log.record()->data();
    // File order 0, 1, 3, 4, 2: slot 0's bins stay, Coolant's one bin is
    // zero, then Oil Pressure, Fuel Pressure and Oil Temperature follow it.
    std::vector<std::uint32_t> expected = {0, 1, 0};
    for (int slot : {3, 4, 2})
        for (int i = 0; i < 2 + slot; ++i)
            expected.push_back(std::uint32_t(slot * 100 + i));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(get32(image, 78 + 4 * i), expected[i]) << i;
    for (std::size_t at = 78 + 4 * expected.size(); at < image.size(); ++at)
        ASSERT_EQ(image[at], 0) << at;
    EXPECT_EQ(image[24 + 10 + 9], 1);
    EXPECT_EQ(log.data().histograms[1].bins, std::vector<std::uint32_t>{0});
}

TEST(EngineHistoryLogImageTest, WriteSettingsThatDoNotFitChangeNothing)
{
    EngineHistoryLogImage log;
    log.load(recordOf(version2Image({51, 51, 51, 51, 51})));
    const Bytes before = log.record()->data();
    log.settings().histograms[4].pedalFilter.setRaw8(7);
    log.settings().histograms[2].binCount = 52; // the last in file order
    EXPECT_EQ(messageOf([&] { log.writeSettings(); }), "Buffer overrun");
    EXPECT_EQ(log.record()->data(), before);
    EXPECT_EQ(log.data().histograms[4].bins.size(), 51u);
    EXPECT_TRUE(log.histogramChanged(4));
    EXPECT_TRUE(log.histogramChanged(2));

    // A count beyond one byte never lands in the image as its low byte.
    log.settings().histograms[2].binCount = 256 + 3;
    EXPECT_EQ(messageOf([&] { log.writeSettings(); }), "Buffer overrun");
    EXPECT_EQ(log.record()->data(), before);
}

TEST(EngineHistoryLogImageTest, ClearAllAndBlankLogs)
{
    EngineHistoryLogImage empty;
    EXPECT_EQ(messageOf([&] { empty.clearAll(); }), "Unexpected values_start_ value.");
    EXPECT_EQ(messageOf([&] { empty.createBlank(EHLVersionId::None, {}); }),
              "Unexpected EHL version.");
    EXPECT_EQ(messageOf([&] { empty.saveFile(korr::String("/nonexistent/x.qehl")); }),
              "Can't save - No data is loaded.");

    EngineHistoryLogImage log;
    log.load(recordOf(version2Image({2, 3, 4, 5, 6})));
    log.clearAll();
    const Bytes& image = log.record()->data();
    for (std::size_t at = 14; at < 20; ++at)
        EXPECT_EQ(image[at], 0);
    for (std::size_t at = 74; at < image.size(); ++at)
        ASSERT_EQ(image[at], 0) << at;
    EXPECT_EQ(image[24], std::uint8_t(1000 & 0xFF)); // the settings stay
    EXPECT_EQ(log.data().runDistance, 0u);
    // A later rewrite of the bins does not bring the old ones back.
    log.settings().histograms[0].binCount = 3;
    log.writeSettings();
    for (std::size_t at = 78; at < image.size(); ++at)
        ASSERT_EQ(log.record()->data()[at], 0) << at;

    EngineHistoryLogImage blank;
    blank.createBlank(EHLVersionId::V1, {});
    EXPECT_EQ(blank.record()->data().size(), 227u);
    EXPECT_FALSE(blank.data().logStart.isSet());
    for (const EHLExtremeValue& extreme : blank.data().extremes)
        EXPECT_FALSE(extreme.time.isSet());
    blank.createBlank(EHLVersionId::V2, {});
    EXPECT_EQ(blank.record()->data().size(), 1098u);
    EXPECT_EQ(blank.version(), EHLVersionId::V2);
}

TEST(EngineHistoryLogImageTest, SaveAndReloadGiveTheSameBytes)
{
    korr::testing::TempDir dir;
    const korr::String path = korr::String::fromUtf8((dir / "log.qehl").string());
    EngineHistoryLogImage log;
    log.load(recordOf(version2Image({2, 3, 4, 5, 6})));
    log.settings().histograms[3].binCount = 9;
    log.writeSettings();
    const Bytes written = log.record()->data();
    log.saveFile(path);

    EngineHistoryLogImage again;
    again.loadFile(path);
    EXPECT_EQ(again.record()->data(), written);
    EXPECT_EQ(again.settings().histograms[3].binCount, 9);

    struct Case
    {
        const char* name;
        std::size_t size;
        const char* message;
    };
    const Case cases[] = {
        {"too small", 19, "Invalid engine history log file.  The file is too small."},
        {"too big", 0x20001, "Invalid engine history log file.  The file is too big."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vellora::EngineHistoryLog record;
        Bytes image(c.size, 0);
        record.setData(image.data(), int(image.size()));
        record.save(path);
        EXPECT_EQ(messageOf([&] { again.loadFile(path); }), c.message);
        EXPECT_FALSE(again.hasData());
    }
}

TEST(EngineHistoryLogImageTest, ChannelsComeFromTheDefinition)
{
    vellora::Vdf vdf;
    vdf.setName("ECU");
    vellora::test::MemoryCalibration calibration(0, 0x100, &vdf);
    vdf.attachCalibration(&calibration);
    vdf.addSystemConstant({korr::String("EHL_COOLANT"), korr::String("'Engine Temp'")});
    vellora::Parameter* temp = vdf.createParameter();
    temp->setName("Engine Temp");
    temp->setDataType(12);
    temp->setFactor(0.5);
    temp->setOffsetValue(20);
    vellora::Parameter* oil = vdf.createParameter();
    oil->setName("Oil Pressure");
    oil->setDataType(12);

    auto record = recordOf(version2Image({2, 3, 4, 5, 6}));
    record->setCalibration(korr::GuardedPtr<vellora::ICalibration>(&calibration));
    EngineHistoryLogImage log;
    log.load(record);
    const EHLHistogramSettings& coolant = log.settings().histograms[1];
    EXPECT_EQ(coolant.valueFilter.name.toStdString(), "Engine Temp");
    EXPECT_EQ(coolant.valueFilter.object.get(), temp);
    EXPECT_EQ(log.histogramName(1).toStdString(), "Engine Temp");
    EXPECT_EQ(log.settings().histograms[3].binStart.object.get(), oil);
    // Named by default, but the definition has no such object.
    EXPECT_EQ(log.settings().histograms[4].valueFilter.object.get(), nullptr);
    EXPECT_EQ(log.settings().histograms[4].valueFilter.name.toStdString(), "Fuel Pressure");
    EXPECT_EQ(log.histogramName(0).toStdString(), "Engine RPM");
    EXPECT_EQ(log.ecuVersionText().toStdString(), "ECU " + vdf.version().toStdString());
}

} // namespace
} // namespace txcore
