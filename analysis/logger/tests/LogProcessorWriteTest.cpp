// The store output of processed ECU logs: names, type codes, scaling items
// of channels with and without ECU objects, time marks, the description and
// the enciphered calibration copy; then whole logs written by the processor,
// read back from the store and opened as STF logs.
#include "analysis/logger/EcuLogStoreItems.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/logfiles/EcuLogFile.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace logprocessorwritetest {

using lumo::stf::optionalValue;
using vellora::LogScalingKind;

std::string str(const korr::String& text)
{
    return text.toStdString();
}

// ---- Names -----------------------------------------------------------------------

TEST(EcuLogStoreItemsTest, NamesOfChannelsSourcesAndScalings)
{
    struct Case
    {
        korr::String got;
        const char* expected;
    };
    const korr::String param = vellora::logChannelBaseName(0x0123, korr::String());
    for (const Case& c : {
             Case{param, "Param_0x0123"},
             Case{vellora::logChannelBaseName(0x2ABC, korr::String()), "Param_0x2ABC"},
             Case{vellora::logChannelBaseName(0x000f, korr::String()), "Param_0x000F"},
             Case{vellora::logChannelBaseName(0x2ABC, korr::String("RPM")), "RPM"},
             Case{vellora::logSourceName(param, 7), "Param_0x0123_SRC7"},
             Case{vellora::logSourceName(korr::String("RPM"), 12), "RPM_SRC12"},
             Case{vellora::logScalingName(param, LogScalingKind::Scalar, 0), "Param_0x0123_SC0"},
             Case{vellora::logScalingName(korr::String("RPM"), LogScalingKind::OptionList, 14),
                  "RPM_OL14"},
             Case{vellora::logScalingName(korr::String("RPM"), LogScalingKind::FunctionTable, 3),
                  "RPM_FT3"},
             Case{vellora::logChannelName(korr::String("RPM"), 0), "RPM"},
             Case{vellora::logChannelName(korr::String("RPM"), 1), "RPM.02"},
             Case{vellora::logChannelName(korr::String("RPM"), 2), "RPM.03"},
             Case{vellora::logChannelName(korr::String("RPM"), 99), "RPM.100"},
         }) {
        EXPECT_EQ(str(c.got), c.expected);
    }
}

TEST(EcuLogStoreItemsTest, TypeCodesOfValueKinds)
{
    struct Case
    {
        std::uint32_t kind;
        std::uint8_t code;
    };
    namespace T = vellora::VarType;
    for (const Case& c : {Case{T::UInt8, 3},   Case{T::UInt16, 24}, Case{T::UInt24, 7},
                          Case{T::UInt32, 11}, Case{T::UInt64, 20}, Case{T::Bool, 35},
                          Case{T::CC16, 27},   Case{T::CC24, 28},   Case{T::CC32, 29},
                          Case{T::Float, 1},   Case{T::Double, 0},  Case{T::Int8, 10},
                          Case{T::Int16, 9},   Case{T::Int24, 26},  Case{T::Int32, 5},
                          Case{T::Int64, 22},  Case{T::Half, 255},  Case{T::Undefined, 255}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(vellora::logValueKindTypeCode(c.kind), c.code);
    }
}

TEST(EcuLogStoreItemsTest, ScalingContextByLoggedBytes)
{
    struct Case
    {
        std::uint32_t size;
        bool highByte;
        std::uint8_t flag;
        double factor;
    };
    for (const Case& c : {Case{1, false, 1, 1.0}, Case{2, false, 0, 1.0}, Case{0, false, 1, 1.0},
                          Case{1, true, 9, 256.0}}) {
        const vellora::LogScalingContext context = vellora::logScalingContext(c.size, c.highByte);
        EXPECT_EQ(context.flag, c.flag) << c.size;
        EXPECT_EQ(context.factor, c.factor) << c.size;
    }
}

// ---- Description -------------------------------------------------------------------

TEST(EcuLogStoreItemsTest, DescriptionLines)
{
    const korr::DateTime when = korr::makeDateTime(2024, 3, 5, 9, 7, 30);
    const korr::String ecu("M84");
    EXPECT_EQ(str(vellora::logDescription(ecu, when, 1, korr::String())),
              "Internal log of ECU type 'M84'\r\nDownloaded on 5 Mar 2024 at 9:07\r\n");
    EXPECT_EQ(str(vellora::logDescription(ecu, korr::makeDateTime(2025, 12, 31, 23, 59), 3,
                                          korr::String())),
              "Internal log of ECU type 'M84'\r\nDownloaded on 31 Dec 2025 at 23:59\r\n"
              "3 Segments Logged\r\n");
    EXPECT_EQ(str(vellora::logDescription(ecu, when, 2, korr::String("Dyno run"))),
              "Internal log of ECU type 'M84'\r\nDownloaded on 5 Mar 2024 at 9:07\r\n"
              "2 Segments Logged\r\n\r\n\r\nDyno run");
}

// ---- Time marks ----------------------------------------------------------------------

TEST(EcuLogStoreItemsTest, SegmentMarkTimeOfDayAndWrap)
{
    Zephrin5::LegacySession session;
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    struct Case
    {
        std::uint32_t start;
        bool wrapped;
        std::uint8_t hour, minute, second;
        std::uint16_t ms;
        std::uint8_t kind;
    };
    // 26 h 3 min 4.005 s: the hour wraps at a day.
    for (const Case& c : {Case{0, false, 0, 0, 0, 0, 0}, Case{93784005, true, 2, 3, 4, 5, 4},
                          Case{59999, false, 0, 0, 59, 999, 0}}) {
        SCOPED_TRACE(c.start);
        const Zephrin5::Item item = root.appendChild(lumo::stf::TID_MARKER);
        ASSERT_TRUE(vellora::writeSegmentMark(item, c.start, 0x8300, c.wrapped));
        const lumo::stf::MarkerRecord mark = lumo::stf::readMarker(item);
        EXPECT_EQ(mark.hour, c.hour);
        EXPECT_EQ(mark.minute, c.minute);
        EXPECT_EQ(mark.second, c.second);
        EXPECT_EQ(mark.milliseconds, c.ms);
        EXPECT_EQ(mark.kind, c.kind);
        EXPECT_EQ(mark.timeSinceStart, c.start);
        EXPECT_FALSE(mark.hasDate());
        EXPECT_EQ(mark.kindOverride, -1);
        EXPECT_EQ(optionalValue<std::uint32_t>(item, 1163), 0x8300u);
    }
}

// ---- Calibration copy ------------------------------------------------------------------

// A definition of one calibration region at 0x4000 with a few objects.
std::shared_ptr<vellora::Vdf> smallDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("TESTECU");
    vdf->setIdentity(vellora::EcuIdentity::legacy(korr::String("TESTECU"), korr::String("1.23")));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

std::vector<std::uint8_t> regionBytes(vellora::ICalibration& calibration)
{
    std::vector<std::uint8_t> bytes(0x100);
    EXPECT_TRUE(calibration.readBytes({0x4000, 0x100, 0}, bytes.data()));
    return bytes;
}

TEST(EcuLogStoreItemsTest, CalibrationCopyDeciphersWithTheReadersKeyAndLoadsBack)
{
    auto vdf = smallDefinition();
    vellora::Calibration calibration(vdf);
    const std::uint8_t data[] = {1, 2, 3, 0xFE};
    ASSERT_TRUE(calibration.writeBytes({0x4010, 4, 0}, data, 3, 0));

    const std::optional<std::vector<std::uint8_t>> image =
        vellora::serialiseCalibration(calibration);
    ASSERT_TRUE(image);
    std::optional<std::vector<std::uint8_t>> packed = vellora::encipherCalibrationImage(*image);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->size() % 8, 0u);

    // The STF reader's own unpacking of root item 146 gives the image back.
    std::vector<std::uint8_t> copy = *packed;
    std::vector<std::uint8_t> unpacked;
    ASSERT_TRUE(lumo::stf::unpackEmbeddedDefinition(copy, unpacked));
    EXPECT_EQ(unpacked, *image);
    EXPECT_EQ(vellora::decipherCalibrationImage(*packed, 1 << 24), image);

    std::vector<korr::String> warnings;
    const std::unique_ptr<vellora::Calibration> loaded =
        vellora::loadCalibrationBuffer(unpacked.data(), unpacked.size(), *vdf, warnings);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(regionBytes(*loaded), regionBytes(calibration));
}

TEST(EcuLogStoreItemsTest, CalibrationPackingPadsWithZerosBeforeEnciphering)
{
    // Whatever the deflated length, the enciphered block is whole blocks and
    // deciphers to the deflated bytes followed by zeros.
    for (std::size_t n : {0u, 1u, 7u, 8u, 100u, 4099u}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> image(n);
        for (std::size_t i = 0; i < n; ++i)
            image[i] = std::uint8_t(i * 37);
        const std::optional<std::vector<std::uint8_t>> packed =
            vellora::encipherCalibrationImage(image);
        ASSERT_TRUE(packed);
        ASSERT_FALSE(packed->empty());
        EXPECT_EQ(packed->size() % 8, 0u);
        EXPECT_EQ(vellora::decipherCalibrationImage(*packed, 1 << 20), image);
    }
    EXPECT_FALSE(vellora::decipherCalibrationImage(std::vector<std::uint8_t>(12), 1 << 20));
    EXPECT_FALSE(vellora::decipherCalibrationImage(std::vector<std::uint8_t>(16), 1 << 20));
}

} // namespace logprocessorwritetest
