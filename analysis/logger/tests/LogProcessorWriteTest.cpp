// The store output of processed ECU logs: names, type codes, scaling items
// of channels with and without ECU objects, time marks, the description and
// the enciphered calibration copy; then whole logs written by the processor,
// read back from the store and opened as STF logs.
#include "analysis/logger/EcuLogStoreItems.h"

#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/logfiles/EcuLogFile.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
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

// A UTF-16 value of the item as UTF-8.
std::string text(const Zephrin5::Item& item, std::uint16_t vid)
{
    // The length is passed along with the pointer, so the conversion does not depend on a
    // terminating zero.
    const std::u16string units = item.utf16(vid);
    return str(korr::String::fromUtf16(units.data(), units.size()));
}

// ---- Names -----------------------------------------------------------------------

TEST(EcuLogStoreItemsTest, NamesOfChannelsSourcesAndScalings)
{
    struct Case
    {
        korr::String got;
        const char* expected;
    };
    // An empty object name selects the fallback, built from the channel code as four upper-case
    // hexadecimal digits; a given name replaces it altogether.
    const korr::String param = vellora::logChannelBaseName(0x0123, korr::String());
    // Source and scaling names append their number as it is. The channel suffix is the repeat
    // index plus one with at least two digits: index 0 adds nothing, 1 gives ".02" and 99 gives
    // ".100".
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

// The codes follow no order that could be computed from the kinds, so each pair is listed. Half
// and Undefined have no code of their own and yield 255.
TEST(EcuLogStoreItemsTest, TypeCodesOfValueKinds)
{
    struct Case
    {
        std::uint32_t kind;
        std::uint8_t code;
    };
    namespace T = vellora::VarType;
    for (const Case& c :
         {Case{T::UInt8, 3}, Case{T::UInt16, 24}, Case{T::UInt24, 7}, Case{T::UInt32, 11},
          Case{T::UInt64, 20}, Case{T::Bool, 35}, Case{T::CC16, 27}, Case{T::CC24, 28},
          Case{T::CC32, 29}, Case{T::Float, 1}, Case{T::Double, 0}, Case{T::Int8, 10},
          Case{T::Int16, 9}, Case{T::Int24, 26}, Case{T::Int32, 5}, Case{T::Int64, 22},
          Case{T::Half, 255}, Case{T::Undefined, 255}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(vellora::logValueKindTypeCode(c.kind), c.code);
    }
}

// The flag is what the scaling and rate items later carry as value 1010. A size of 0 is treated
// like one byte, and a high byte needs the factor 256 because it stands for the upper half of a
// 16-bit value.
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
    // The 30 seconds are there to show that they are dropped; the hour is written without a
    // leading zero, the minute with one.
    const korr::DateTime when = korr::makeDateTime(2024, 3, 5, 9, 7, 30);
    const korr::String ecu("M84");
    EXPECT_EQ(str(vellora::logDescription(ecu, when, 1, korr::String())),
              "Internal log of ECU type 'M84'\r\nDownloaded on 5 Mar 2024 at 9:07\r\n");
    // The segment line appears for counts above one, so a single segment leaves just the two
    // heading lines.
    EXPECT_EQ(str(vellora::logDescription(ecu, korr::makeDateTime(2025, 12, 31, 23, 59), 3,
                                          korr::String())),
              "Internal log of ECU type 'M84'\r\nDownloaded on 31 Dec 2025 at 23:59\r\n"
              "3 Segments Logged\r\n");
    // The user's text follows after two empty lines and gets no line end of its own.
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
        // The time of day is split from the milliseconds since the start: 93784005 is 26 h 3 min
        // 4.005 s and becomes 2:03:04.005.
        ASSERT_TRUE(vellora::writeSegmentMark(item, c.start, 0x8300, c.wrapped));
        const lumo::stf::MarkerRecord mark = lumo::stf::readMarker(item);
        EXPECT_EQ(mark.hour, c.hour);
        EXPECT_EQ(mark.minute, c.minute);
        EXPECT_EQ(mark.second, c.second);
        EXPECT_EQ(mark.milliseconds, c.ms);
        // The wrapped flag turns the mark's kind from 0 into 4.
        EXPECT_EQ(mark.kind, c.kind);
        // The time since the start keeps its full value; the reduction to one day applies to the
        // clock fields alone.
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
    // The version given here comes back in the ECU item as the bytes of "1.23", and behind the
    // name in the generated description.
    vdf->setIdentity(vellora::EcuIdentity::legacy(korr::String("TESTECU"), korr::String("1.23")));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    // The helper that compares region contents and the memory calibrations of the later tests use
    // this same range, so a change here has to be made there too.
    region->setRange(0x4000, 0x100);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

// Reads the whole region, so two calibrations can be compared including the bytes a test did not
// write. A failed read marks the test as failed but still returns the buffer.
std::vector<std::uint8_t> regionBytes(vellora::ICalibration& calibration)
{
    std::vector<std::uint8_t> bytes(0x100);
    EXPECT_TRUE(calibration.readBytes({0x4000, 0x100, 0}, bytes.data()));
    return bytes;
}

// Follows the copy through its whole life: serialised, packed, unpacked by two independent routes
// and loaded against the definition. Comparing the region at the end shows that the content
// survives, beyond the equality of the images.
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
    // The reader's routine works on a copy, so the packed block is certain to be unchanged when
    // the second route deciphers it below.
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
        // The lengths include the empty image and both sides of the 8-byte block size. An empty
        // image still packs to a block that is not empty.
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
    // Twelve bytes are not a whole number of 8-byte blocks. Sixteen are, so the refusal on the
    // next line is due to the content and not to the length.
    EXPECT_FALSE(vellora::decipherCalibrationImage(std::vector<std::uint8_t>(12), 1 << 20));
    EXPECT_FALSE(vellora::decipherCalibrationImage(std::vector<std::uint8_t>(16), 1 << 20));
}

// Without a mask the layout spans the object's full size from bit 0. A mask narrows it to its set
// bits: 0x0FF0 starts at bit 4 and is 8 bits long. The last field tells signed (0), unsigned (1),
// float (2) and double (3) apart.
TEST(EcuLogStoreItemsTest, ValueLayoutOfObjects)
{
    struct Case
    {
        std::uint32_t size, dataType;
        std::uint64_t mask;
        bool isSigned;
        vellora::LogValueLayout expected;
    };
    // Data types: 11 u8, 7 u16, 9 i16, 1 float, 0 double (little-endian).
    for (const Case& c : {Case{1, 11, 0, false, {0, 8, 1}}, Case{2, 9, 0, true, {0, 16, 0}},
                          Case{2, 7, 0x0FF0, false, {4, 8, 1}}, Case{4, 1, 0, false, {0, 32, 2}},
                          Case{8, 0, 0, false, {0, 64, 3}}}) {
        SCOPED_TRACE(c.dataType);
        vellora::Parameter object;
        object.setDataType(c.dataType);
        object.setAddress(0x10, c.size);
        object.setFlag(vellora::EcuObject::kSigned, c.isSigned);
        object.setMask(c.mask);
        const vellora::LogValueLayout layout = vellora::logValueLayout(object, nullptr);
        EXPECT_EQ(layout.bitStart, c.expected.bitStart);
        EXPECT_EQ(layout.bitLength, c.expected.bitLength);
        EXPECT_EQ(layout.arithmetic, c.expected.arithmetic);
    }
}

// ---- Whole logs ------------------------------------------------------------------------

using vellora::LogProcessor;
using vellora::LogProcessorChannel;

// Records what the processor reports; stops once `stopAfter` polls were
// answered (never when negative).
struct Delegate : vellora::IProcessLogDelegate
{
    std::vector<std::string> messages;
    std::vector<double> fractions;
    int stopAfter = -1;
    int polls = 0;

    // The counter stands first in the expression so that polls are counted even when no stop is
    // set; with the operands swapped, a negative limit would skip the increment. A limit of 2
    // answers yes twice and no from the third poll on.
    bool keepGoing() override { return polls++ < stopAfter || stopAfter < 0; }
    void message(const korr::String& text) override { messages.push_back(str(text)); }
    void progress(double fraction) override { fractions.push_back(fraction); }
};

// The channels of the test log: code and sample size.
struct ChannelRow
{
    // Bit 0x2000 asks for two bytes and the low 13 bits are the address, so 0x2010 is the two-byte
    // value at 0x10.
    std::uint16_t code;
    // Raw sample bytes, not values: a two-byte channel with four bytes here has two samples.
    std::vector<std::uint8_t> samples;
    // Stored in the rate item when the row has no period of its own.
    std::uint8_t rateCode = 3;
    // Zero means no period; any other value is written in place of the rate code.
    std::uint64_t period = 0;
};

// A definition of little-endian objects in a region at 0x4000 (the channel
// codes reach only the first 8 kB):
//   0 RPM      0x0010 u16, scale 0.5, units "rpm"
//   1 RPM_ALT  0x0010 u16, a second object of the same memory, masked
//   2 TPS      0x0020 u8 with a function table of two points
//   3 MODE     0x0030 u8 option with named bits and a mask
//   4 WORD     0x0050 u16 with a rational scaling, hexadecimal display
//   5 BIG      0x0060 u32
//   6 TEMP     0x0070 u16 with the function table of TPS
std::shared_ptr<vellora::Vdf> logDefinition()
{
    auto vdf = smallDefinition();
    // Generic over the object type and returning the same pointer, so that setters of the concrete
    // class can be chained onto the call.
    const auto add = [&](auto* object, const char* name, std::uint32_t address, std::uint32_t size,
                         std::uint32_t type) {
        object->setName(name);
        object->setDataType(type);
        object->setAddress(address, size);
        return object;
    };
    // The order of creation matters: an object's position becomes the number in its scaling name,
    // as in TPS_FT2 or WORD_SC4. An object inserted in between would shift the expected names of
    // those after it.
    vellora::Parameter* rpm = add(vdf->createParameter(), "RPM", 0x10, 2, 7);
    rpm->setScale(vellora::Var::ofDouble(0.5));
    rpm->setUnits(korr::units::UnitRef(korr::String("rpm")));
    add(vdf->createParameter(), "RPM_ALT", 0x10, 2, 7)->setMask(0x0FFF);
    vellora::Parameter* tps = add(vdf->createParameter(), "TPS", 0x20, 1, 11);
    // TPS and TEMP share this one table, so the same points are used for a one-byte and for a
    // two-byte object.
    auto table = std::make_shared<vellora::FunctionTable>();
    table->append(vellora::Var(0, vellora::VarType::UInt8), vellora::Var::ofDouble(0.0));
    table->append(vellora::Var(255, vellora::VarType::UInt8), vellora::Var::ofDouble(100.0));
    tps->setFunctionTable(table);
    vellora::Option* mode = add(vdf->createOption(), "MODE", 0x30, 1, 11);
    vellora::BitString bits;
    bits.appendBit(0, korr::String("Launch"));
    bits.appendBit(1, korr::String("Pit"));
    mode->setBitString(bits);
    // The mask also bounds the value range: two bits give a maximum of 3 instead of 255.
    mode->setMask(0x03);
    vellora::Parameter* word = add(vdf->createParameter(), "WORD", 0x50, 2, 7);
    // Scale and denominator are both set, so the scaling is 2 x / 4. The tests expect it to be
    // stored in this divided form and not reduced to 0.5.
    word->setScale(vellora::Var::ofDouble(2.0));
    word->setDenominator(vellora::Var::ofDouble(4.0));
    word->setDisplayBase(vellora::ComType::DisplayBase::Hexadecimal);
    // Four bytes wide, which is more than a plain parameter may have when it is written; one test
    // logs a part of it to provoke the refusal.
    add(vdf->createParameter(), "BIG", 0x60, 4, 3);
    add(vdf->createParameter(), "TEMP", 0x70, 2, 7)->setFunctionTable(table);
    vdf->finishLoading();
    return vdf;
}

// Prepares a processor as if a log had been read, without decoding a file, then writes the store
// and opens it again for inspection. A test usually calls the processor helper, adjusts what it
// needs, calls writeAndOpen and then looks at the items through the root and log handles.
class LogWriteTest : public ::testing::Test
{
protected:
    LogWriteTest() : calibration(logDefinition()) {}

    // A processor of the file type with the channels, ready to write.
    std::unique_ptr<LogProcessor> processor(int fileType, const std::vector<ChannelRow>& rows)
    {
        // The size is a mere placeholder, as write does not read the log file. The processor keeps
        // pointing at the fixture's delegate, which therefore has to outlive it.
        auto p = std::make_unique<LogProcessor>(fileType, 4096, calibration, &delegate);
        p->channels() = std::vector<LogProcessorChannel>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            LogProcessorChannel& c = p->channels()[i];
            c.channel = rows[i].code;
            // The channel code rule of the file headers.
            const std::uint16_t code = rows[i].code;
            // The test for 0x7F has to come first, because such codes have bit 0x2000 set as well:
            // 0x7F20 would otherwise count as two bytes. By the remaining steps 0x0000 has none,
            // 0x2ABC two and 0x0051 one.
            c.recordSize = (code >> 8) == 0x7F    ? 1
                           : (code & 0x1FFF) == 0 ? 0
                           : (code & 0x2000)      ? 2
                                                  : 1;
            c.comCode = vellora::EcuComCode::decode16(rows[i].code);
            // The samples are put where a resampling would have left them; an empty list makes the
            // writer fall back to the channel's sink.
            c.resampled = rows[i].samples;
            c.rateCode = rows[i].rateCode;
            c.interval = rows[i].period;
        }
        // The count is held apart from the channel vector and has to be set to match it.
        p->setChannelCount(std::uint16_t(rows.size()));
        p->setRunTime(12345);
        // With resampling off, the bytes set above reach the store exactly as given.
        p->setResampleEnabled(false);
        p->segments().assign(1, vellora::LogSegment{0, 0x0100, 0, 0});
        // A fixed clock makes the download line of the description reproducible.
        p->setClock([] { return korr::makeDateTime(2024, 3, 5, 9, 7); });
        return p;
    }

    // Writes and opens the store; the log item is `log`.
    void writeAndOpen(LogProcessor& p)
    {
        p.write(korr::String::fromUtf8(output.string()));
        // A failed assertion leaves this helper alone and not the calling test, which would then
        // go on with the handles it had before.
        ASSERT_EQ(session.open(
                      Zephrin5::Location::path(korr::String::fromUtf8(output.string()).toUtf16())),
                  ZP5_OK);
        root = Zephrin5::Item(ZP5_getRoot(session.handle()));
        // Tests that need the description or the calibration copy go through the root instead,
        // since those items are not below the log item.
        log = root.child(3, 0);
        ASSERT_TRUE(log.handle());
    }

    // Returns the names in store order with repetitions kept, so a comparison checks number, order
    // and spelling at once.
    std::vector<std::string> names(std::uint16_t tid) const
    {
        std::vector<std::string> all;
        for (const Zephrin5::Item item : Zephrin5::ItemChildren(log, tid))
            all.push_back(text(item, 1002));
        return all;
    }
    // Returns the first match. Scaling names can occur several times, so a lookup of RPM_SC0
    // yields the one written for the first channel.
    Zephrin5::Item named(std::uint16_t tid, const char* name) const
    {
        for (const Zephrin5::Item item : Zephrin5::ItemChildren(log, tid))
            if (text(item, 1002) == name)
                return item;
        ADD_FAILURE() << "no item " << tid << " named " << name;
        // An empty item lets the test continue, so further mismatches are still reported after the
        // failure recorded above.
        return Zephrin5::Item();
    }

    vellora::Calibration calibration;
    Delegate delegate;
    // Declared before the path built from it and before the session. Members are destroyed in
    // reverse order, so the item handles go first, then the session, and the folder last, when
    // nothing holds the file open.
    korr::testing::TempDir folder;
    std::filesystem::path output = folder / "log.stf";
    Zephrin5::Session session;
    Zephrin5::Item root;
    Zephrin5::Item log;
};

// Eight channels: objects, the same object three times, two objects of one
// memory, a high byte, codes without object.
std::vector<ChannelRow> mixedChannels()
{
    // Address 0x51 is the second byte of WORD at 0x50, hence its high byte in little-endian order.
    // 0x2010 occurs three times to force repeated names, and its address belongs to two objects,
    // so each occurrence yields two channels.
    return {
        {0x2010, {1, 2, 3, 4}},    // 0 RPM and RPM_ALT
        {0x0020, {7, 8}},          // 1 TPS
        {0x2ABC, {9, 9, 9, 9}, 5}, // 2 no object, two bytes
        {0x2010, {}},              // 3 RPM.02, RPM_ALT.02
        {0x0030, {1}},             // 4 MODE
        {0x0051, {0x12}},          // 5 the high byte of WORD
        {0x2010, {}},              // 6 RPM.03, RPM_ALT.03
        {0x0123, {5, 6}, 2, 5000}, // 7 no object, one byte, own period
    };
}

// Checks how the items are linked as well as their names: one source, data and rate item per
// logged channel, but one channel item per object found at its address.
TEST_F(LogWriteTest, ChannelItemsAndTheirNames)
{
    auto p = processor(5, mixedChannels());
    writeAndOpen(*p);

    EXPECT_EQ(lumo::stf::valueOr<std::uint32_t>(log, 1018, 0), 12345u);
    EXPECT_EQ(lumo::stf::valueOr<std::uint8_t>(log, 6048, 0), 1);
    // A source is named after the first object at its address, so RPM_ALT does not appear here;
    // the number is the channel's position in the log.
    const std::vector<std::string> sources = {"RPM_SRC0", "TPS_SRC1",         "Param_0x2ABC_SRC2",
                                              "RPM_SRC3", "MODE_SRC4",        "WORD_SRC5",
                                              "RPM_SRC6", "Param_0x0123_SRC7"};
    EXPECT_EQ(names(100), sources);
    EXPECT_EQ(names(135), sources);
    EXPECT_EQ(names(133), sources);
    // Eight logged channels become eleven, because each of the three RPM rows yields an RPM and an
    // RPM_ALT channel. The repeat suffix is counted per name, not per position.
    EXPECT_EQ(names(107), (std::vector<std::string>{"RPM", "RPM_ALT", "TPS", "Param_0x2ABC",
                                                    "RPM.02", "RPM_ALT.02", "MODE", "WORD",
                                                    "RPM.03", "RPM_ALT.03", "Param_0x0123"}));
    // The scaling items are written again for every repeated channel under an unchanged name. The
    // number is the object's position in the definition; channels without an object count from 0.
    EXPECT_EQ(names(101), (std::vector<std::string>{"RPM_SC0", "RPM_ALT_SC1", "Param_0x2ABC_SC0",
                                                    "RPM_SC0", "RPM_ALT_SC1", "RPM_SC0",
                                                    "RPM_ALT_SC1", "Param_0x0123_SC0"}));
    EXPECT_EQ(names(102), std::vector<std::string>{"TPS_FT2"});
    EXPECT_EQ(names(120), std::vector<std::string>{"MODE_OL3"});
    // The divided scaling has an item type of its own but keeps the _SC form of the name.
    EXPECT_EQ(names(288), std::vector<std::string>{"WORD_SC4"});

    // Codes, samples and rates of the channels.
    const std::vector<ChannelRow> rows = mixedChannels();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Zephrin5::Item source = log.child(100, std::uint32_t(i));
        EXPECT_EQ(lumo::stf::valueOr<std::uint16_t>(source, 1015, 0), rows[i].code);
        const Zephrin5::Item data = log.child(135, std::uint32_t(i));
        // Two rows have no samples, and for those a missing value counts the same as an empty one.
        EXPECT_EQ(lumo::stf::readBytes(data, 1063).value_or(std::vector<std::uint8_t>{}),
                  rows[i].samples);
        // The length is in bytes, not samples. The default of 99 makes a missing value fail even
        // in the rows where 0 is expected.
        EXPECT_EQ(lumo::stf::valueOr<std::uint32_t>(data, 1066, 99), rows[i].samples.size());
        const Zephrin5::Item rate = log.child(133, std::uint32_t(i));
        // A rate item holds either a period or a rate code. Both branches also check that the
        // other value is absent, so a reader cannot meet two conflicting rates.
        if (rows[i].period) {
            EXPECT_EQ(optionalValue<std::uint32_t>(rate, 10015), rows[i].period);
            EXPECT_FALSE(lumo::stf::hasValue(rate, 1050));
        } else {
            EXPECT_EQ(optionalValue<std::uint8_t>(rate, 1050), rows[i].rateCode);
            EXPECT_FALSE(lumo::stf::hasValue(rate, 10015));
        }
    }

    // The channels refer to their own source and scaling items.
    struct Link
    {
        const char* channel;
        const char* source;
        std::uint16_t scalingTid;
        const char* scaling;
    };
    // The rows cover each scaling type and the repeated channels. RPM_ALT.03 must lead to the
    // source of the seventh row, not to that of the first, while its scaling name stays the same.
    for (const Link& l :
         {Link{"RPM.02", "RPM_SRC3", 101, "RPM_SC0"},
          Link{"RPM_ALT.03", "RPM_SRC6", 101, "RPM_ALT_SC1"},
          Link{"TPS", "TPS_SRC1", 102, "TPS_FT2"}, Link{"MODE", "MODE_SRC4", 120, "MODE_OL3"},
          Link{"WORD", "WORD_SRC5", 288, "WORD_SC4"},
          Link{"Param_0x0123", "Param_0x0123_SRC7", 101, "Param_0x0123_SC0"}}) {
        SCOPED_TRACE(l.channel);
        const Zephrin5::Item channel = named(107, l.channel);
        const Zephrin5::Item source(ZP5_getReference(channel.handle(), 1));
        const Zephrin5::Item scaling(ZP5_getReference(channel.handle(), 65));
        ASSERT_TRUE(source.handle() && scaling.handle());
        EXPECT_EQ(text(source, 1002), l.source);
        EXPECT_EQ(ZP5_getTid(scaling.handle(), nullptr), l.scalingTid);
        EXPECT_EQ(text(scaling, 1002), l.scaling);
        // The scaling is referred to through the value that holds its name. Scalings that differ
        // therefore need different names, or a channel would be resolved to the wrong one.
        EXPECT_EQ(ZP5_getReferenceVid(channel.handle(), 65), 1002);
    }
    EXPECT_EQ(text(named(107, "RPM"), 1004), "rpm");
    // An object without units gets no units value at all, rather than an empty text; the display
    // format below behaves the same way.
    EXPECT_FALSE(named(107, "TPS").hasValue(1004));
    EXPECT_EQ(text(named(107, "WORD"), 1016), "X");
    EXPECT_FALSE(named(107, "RPM").hasValue(1016));

    // The ECU definition's item.
    const Zephrin5::Item info = log.child(176, 0);
    EXPECT_EQ(text(info, 1002), "TESTECU");
    // The version is stored as single bytes with a terminating zero, unlike the name, which is
    // UTF-16.
    EXPECT_EQ(lumo::stf::readBytes(info, 1003), (std::vector<std::uint8_t>{'1', '.', '2', '3', 0}));
    vellora::EcuIdentityList identities;
    ASSERT_TRUE(lumo::stf::readEcuInfo(log, identities));
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities[0].name(), "TESTECU");
}

// The range and type values describe the object, while the lane and the factor depend on which of
// its bytes were logged. WORD shows both: one logged byte, but a range up to 65535.
TEST_F(LogWriteTest, ScalingValuesByObjectKindAndLoggedBytes)
{
    auto p = processor(5, mixedChannels());
    writeAndOpen(*p);
    using lumo::stf::valueOr;

    struct Case
    {
        std::uint16_t tid;
        const char* name;
        std::optional<std::uint8_t> lane; // 1010
        double minimum, maximum;
        // Uses the type codes of the value kinds, 24 for UInt16 and 3 for UInt8. Channels without
        // an object have no declared type and leave it out.
        std::optional<std::uint8_t> rangeType; // 6059 and 6061
        // Absent for tables and option lists, which map values in another way. For WORD it is the
        // scale 2 times the high byte's factor 256, giving 512.
        std::optional<double> gain;
    };
    for (const Case& c : {
             Case{101, "RPM_SC0", 0, 0, 65535, 24, 0.5},
             Case{102, "TPS_FT2", 1, 0, 255, 3, std::nullopt},
             Case{120, "MODE_OL3", std::nullopt, 0, 3, 3, std::nullopt}, // the mask limits it
             // The high byte: the object's raw value is 256 times the sample.
             Case{288, "WORD_SC4", 9, 0, 65535, 24, 512.0},
             Case{101, "Param_0x2ABC_SC0", 0, 0, 65535, std::nullopt, 1.0},
             Case{101, "Param_0x0123_SC0", 1, 0, 255, std::nullopt, 1.0},
         }) {
        SCOPED_TRACE(c.name);
        const Zephrin5::Item item = named(c.tid, c.name);
        // The comparison is between optionals, so an empty expectation demands that the value is
        // missing, as for the lane of an option list.
        EXPECT_EQ(optionalValue<std::uint8_t>(item, 1010), c.lane);
        EXPECT_EQ(optionalValue<std::uint8_t>(item, 1009), 0);
        // The default of -1 tells a missing limit from a stored 0.
        EXPECT_EQ(valueOr<double>(item, 1005, -1), c.minimum);
        EXPECT_EQ(valueOr<double>(item, 1006, -1), c.maximum);
        EXPECT_EQ(optionalValue<std::uint8_t>(item, 6059), c.rangeType);
        EXPECT_EQ(optionalValue<std::uint8_t>(item, 6061), c.rangeType);
        if (c.rangeType) {
            // The upper limit is stored a second time as a 64-bit integer, next to the
            // floating-point one.
            EXPECT_EQ(optionalValue<std::uint64_t>(item, 13505), std::uint64_t(c.maximum));
        }
        EXPECT_EQ(optionalValue<double>(item, 1011), c.gain);
    }
    // WORD scales as 2 x / 4, a divided form kept as such: with the high
    // byte's factor (512 x + 0) / (0 x + 4).
    const Zephrin5::Item word = named(288, "WORD_SC4");
    // Offset and x term of the divided form are written although they are zero, so the item
    // carries all four coefficients.
    EXPECT_EQ(optionalValue<double>(word, 1012), 0.0);
    EXPECT_EQ(optionalValue<double>(word, 1143), 0.0);
    EXPECT_EQ(optionalValue<double>(word, 1144), 4.0);
    // The function table's points and the option list's bits and mask.
    EXPECT_EQ(named(102, "TPS_FT2").childCount(108), 2u);
    const Zephrin5::Item mode = named(120, "MODE_OL3");
    EXPECT_EQ(mode.childCount(110), 2u);
    // The mask is stored in three widths, 16, 32 and 64 bits. An object without a mask has none of
    // the 16-bit kind, as the RPM check below shows.
    EXPECT_EQ(optionalValue<std::uint16_t>(mode, 1048), 3);
    EXPECT_EQ(optionalValue<std::uint32_t>(mode, 10016), 3u);
    EXPECT_EQ(optionalValue<std::uint64_t>(mode, 13500), 3u);
    EXPECT_FALSE(named(101, "RPM_SC0").hasValue(1048));
    EXPECT_EQ(optionalValue<std::uint64_t>(named(101, "RPM_ALT_SC1"), 13500), 0x0FFFu);
    EXPECT_EQ(optionalValue<std::uint16_t>(named(101, "RPM_ALT_SC1"), 1048), 0x0FFF);
    // The rate items take the lane of their channel's last scaling.
    for (const auto& [source, lane] : std::vector<std::pair<const char*, std::uint8_t>>{
             {"RPM_SRC0", 0}, {"TPS_SRC1", 1}, {"WORD_SRC5", 9}, {"Param_0x2ABC_SRC2", 0}}) {
        SCOPED_TRACE(source);
        // The lanes match the logged bytes: 0 for two bytes, 1 for one byte and 9 for a high byte.
        EXPECT_EQ(optionalValue<std::uint8_t>(named(133, source), 1010), lane);
    }
}

// Such a channel gets an identity scaling whose maximum comes from the record size alone: 0 for no
// byte, 255 for one and 65535 for two.
TEST_F(LogWriteTest, ScalingOfChannelsWithoutObject)
{
    // 0x7F20 is a special item, not the address of TPS; code 0 logs nothing.
    struct Case
    {
        std::uint16_t code;
        const char* scaling;
        double maximum;
        std::uint8_t lane;
    };
    // 0x0123 is listed twice. The scalings are numbered SC0 and SC1 per base name, while the
    // channel itself gets the suffix ".02".
    const std::vector<Case> cases = {{0x7F20, "Param_0x7F20_SC0", 255, 1},
                                     {0x0000, "Param_0x0000_SC0", 0, 1},
                                     {0x2ABC, "Param_0x2ABC_SC0", 65535, 0},
                                     {0x0123, "Param_0x0123_SC0", 255, 1},
                                     {0x0123, "Param_0x0123_SC1", 255, 1}};
    std::vector<ChannelRow> rows;
    for (const Case& c : cases)
        rows.push_back({c.code, {}});
    auto p = processor(5, rows);
    writeAndOpen(*p);
    EXPECT_EQ(names(107), (std::vector<std::string>{"Param_0x7F20", "Param_0x0000", "Param_0x2ABC",
                                                    "Param_0x0123", "Param_0x0123.02"}));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.scaling);
        // The rows have no object, so each has exactly one scaling item and the position alone
        // finds it.
        const Zephrin5::Item item = log.child(101, std::uint32_t(i));
        EXPECT_EQ(text(item, 1002), c.scaling);
        EXPECT_EQ(optionalValue<double>(item, 1011), 1.0);
        EXPECT_EQ(optionalValue<double>(item, 1012), 0.0);
        EXPECT_EQ(optionalValue<double>(item, 1005), 0.0);
        EXPECT_EQ(optionalValue<double>(item, 1006), c.maximum);
        EXPECT_EQ(optionalValue<std::uint8_t>(item, 1009), 0);
        EXPECT_EQ(optionalValue<std::uint8_t>(item, 1010), c.lane);
        EXPECT_EQ(optionalValue<std::uint8_t>(log.child(133, std::uint32_t(i)), 1010), c.lane);
    }
}

// The same object is logged once by its high byte and once in full, so one table needs two scaling
// items with different input factors.
TEST_F(LogWriteTest, FunctionTableOnAHighByte)
{
    // The table takes the object's raw value: 256 times the logged byte.
    auto p = processor(5, {{0x0071, {1}}, {0x2070, {1, 2}}});
    writeAndOpen(*p);
    // The first scaling keeps the plain name; the second differs in lane and factor and has to be
    // told apart by a suffix.
    EXPECT_EQ(names(102), (std::vector<std::string>{"TEMP_FT6", "TEMP_FT6.02"}));
    const Zephrin5::Item high = named(102, "TEMP_FT6");
    EXPECT_EQ(optionalValue<std::uint8_t>(high, 1010), 9);
    // A sample of 1 enters the table as 256, which is what the object's raw value would be with a
    // low byte of zero.
    EXPECT_EQ(optionalValue<double>(high, 1011), 256.0);
    EXPECT_EQ(optionalValue<double>(high, 1012), 0.0);
    const Zephrin5::Item whole = named(102, "TEMP_FT6.02");
    EXPECT_EQ(optionalValue<std::uint8_t>(whole, 1010), 0);
    // The full value needs no factor, and then none is written.
    EXPECT_FALSE(whole.hasValue(1011));
}

TEST_F(LogWriteTest, ObjectsLargerThanTwoBytesAreRefusedUnlessOptionLists)
{
    // The code logs a single byte, but what counts is the size of the object at that address,
    // which is four.
    auto p = processor(5, {{0x0060, {1, 2}}});
    EXPECT_EQ(loggertest::failure([&] { p->write(korr::String::fromUtf8(output.string())); }),
              "Writing log file: Data size of \"BIG_SC5\" exceeds supported size (2 bytes)");
    // The refusal comes while the store is being built, before anything is saved under the target
    // name.
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Segment marks depend on the file type and on a known start time; beacon marks follow them in the
// list, so their indexes shift with the number of segment marks.
TEST_F(LogWriteTest, SegmentAndBeaconMarks)
{
    struct Case
    {
        int fileType;
        std::size_t segmentMarks;
    };
    // Types 2 and 4 to 7 mark their segments; a segment without a start
    // time is left out. Beacons are marked whatever the type.
    for (const Case& c : {Case{5, 2}, Case{2, 2}, Case{7, 2}, Case{1, 0}, Case{3, 0}}) {
        SCOPED_TRACE(c.fileType);
        auto p = processor(c.fileType, {{0x0123, {1, 2}}});
        // The first segment carries the wrap flag, the second has start -1 and gets no mark, and
        // the third starts at 61001 ms, which is 1 min 1 s and 1 ms. Three segments therefore give
        // two marks.
        p->segments() = {{0, 0x8300, 0, 1}, {-1, 0x8400, 5, 0}, {61001, 0x8500, 9, 0}};
        p->setSegmentCount(3);
        vellora::Beacon beacon;
        // The bytes read as type 40, then year 24, month 12, day 31, 23:59:58 and 99 hundredths,
        // which the mark shows as 2024 and 990 ms.
        beacon.bytes = {40, 24, 12, 31, 23, 59, 58, 99, 0, 0, 0, 0};
        beacon.setTime(70000);
        p->beacons().push_back(beacon);
        // The beacon was copied into the list above, so it can be changed and added again. Types
        // 31 and 32 lie on both sides of the limit checked below.
        for (const std::uint8_t type : {31, 32}) {
            beacon.bytes[0] = type;
            beacon.setTime(80000 + type);
            p->beacons().push_back(beacon);
        }
        writeAndOpen(*p);

        std::vector<lumo::stf::MarkerRecord> marks;
        for (const Zephrin5::Item item : Zephrin5::ItemChildren(log, 137))
            marks.push_back(lumo::stf::readMarker(item));
        ASSERT_EQ(marks.size(), c.segmentMarks + 3);
        if (c.segmentMarks) {
            EXPECT_EQ(marks[0].kind, 4); // the ring log's wrap
            EXPECT_EQ(marks[0].timeSinceStart, 0u);
            EXPECT_EQ(optionalValue<std::uint32_t>(log.child(137, 0), 1163), 0x8300u);
            EXPECT_EQ(marks[1].kind, 0);
            EXPECT_EQ(marks[1].timeSinceStart, 61001u);
            EXPECT_EQ(marks[1].minute, 1);
            EXPECT_EQ(marks[1].second, 1);
            EXPECT_EQ(marks[1].milliseconds, 1);
        }
        // The first beacon, directly behind whatever segment marks the file type produced.
        const lumo::stf::MarkerRecord& high = marks[c.segmentMarks];
        EXPECT_EQ(high.kind, 40);
        EXPECT_EQ(high.kindOverride, 255);
        EXPECT_EQ(high.year, 2024);
        EXPECT_EQ(high.month, 12);
        EXPECT_EQ(high.day, 31);
        EXPECT_EQ(high.hour, 23);
        EXPECT_EQ(high.minute, 59);
        EXPECT_EQ(high.second, 58);
        EXPECT_EQ(high.milliseconds, 990);
        EXPECT_EQ(high.timeSinceStart, 70000u);
        // Up to 31 the beacon type is passed on as the override; from 32 on it is 255, and the
        // type is found in the kind alone.
        EXPECT_EQ(marks[c.segmentMarks + 1].kindOverride, 31);
        EXPECT_EQ(marks[c.segmentMarks + 2].kindOverride, 255);
    }
}

TEST_F(LogWriteTest, DescriptionAndNotesItems)
{
    struct Case
    {
        bool generate;
        std::uint32_t segments;
        const char* description;
        const char* notes;
        std::string expected;
    };
    // The ECU type in the heading is the identity's name and version together.
    const std::string head =
        "Internal log of ECU type 'TESTECU 1.23'\r\nDownloaded on 5 Mar 2024 at 9:07\r\n";
    // With generation off the given description stands alone, without heading or segment line,
    // even for three segments. The notes never become part of this text.
    for (const Case& c : {
             Case{true, 1, "", "", head},
             Case{true, 3, "Dyno", "Fuel map B", head + "3 Segments Logged\r\n\r\n\r\nDyno"},
             Case{false, 3, "Dyno", "", "Dyno"},
         }) {
        SCOPED_TRACE(c.expected);
        auto p = processor(5, {{0x0123, {1}}});
        p->setGenerateDescription(c.generate);
        p->setSegmentCount(c.segments);
        p->setDescription(korr::String(c.description));
        p->setNotes(korr::String(c.notes));
        writeAndOpen(*p);
        ASSERT_EQ(root.childCount(138), 1u);
        const Zephrin5::Item notes = root.child(138, 0);
        EXPECT_EQ(text(notes, 1135), c.expected);
        // The notes are a further item below the description item and exist only when there is
        // text. Dereferencing gives the first character, which is zero for an empty string.
        EXPECT_EQ(notes.childCount(138), *c.notes ? 1u : 0u);
        EXPECT_EQ(str(lumo::stf::readNotes(root).document), c.notes);
    }
}

TEST_F(LogWriteTest, CalibrationCopyLoadsBackAsTheCallersCalibration)
{
    const std::uint8_t data[] = {0x11, 0x22, 0x33};
    // Written before the expected bytes are taken, so the comparison is not between two untouched
    // regions.
    ASSERT_TRUE(calibration.writeBytes({0x4080, 3, 0}, data, 3, 0));
    const std::vector<std::uint8_t> expected = regionBytes(calibration);

    // A holder that is no file calibration is copied into one first.
    vellora::test::MemoryCalibration memory(0x4000, 0x100, calibration.vdf());
    // The same bytes as in the file calibration, so one expectation serves both holders.
    memory.poke(0x4080, {0x11, 0x22, 0x33});
    for (vellora::ICalibration* holder :
         std::initializer_list<vellora::ICalibration*>{&calibration, &memory}) {
        // Built directly, because the fixture's helper is tied to the fixture's own calibration.
        // No channels are needed for the copy.
        auto p = std::make_unique<LogProcessor>(5, 4096, *holder, &delegate);
        p->setRunTime(10);
        p->setResampleEnabled(false);
        writeAndOpen(*p);
        const std::optional<std::vector<std::uint8_t>> packed =
            lumo::stf::readBytes(root.child(146, 0), 1063);
        ASSERT_TRUE(packed);
        const std::optional<std::vector<std::uint8_t>> image =
            vellora::decipherCalibrationImage(*packed, 1 << 24);
        ASSERT_TRUE(image);
        std::vector<korr::String> warnings;
        // Loading needs the definition again, and the region contents are compared instead of the
        // images, since those may come from two different holders.
        const std::unique_ptr<vellora::Calibration> loaded = vellora::loadCalibrationBuffer(
            image->data(), image->size(), *calibration.vdf(), warnings);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(regionBytes(*loaded), expected);
        // The STF reader takes the item for an embedded definition and
        // finds none in it.
        EXPECT_EQ(lumo::stf::loadEmbeddedDefinition(root), nullptr);
    }
}

// The log is still written in full; what depends on a definition is left out or replaced by a
// fallback.
TEST_F(LogWriteTest, WithoutDefinitionNoEcuItemNoObjectsNoCalibrationCopy)
{
    // A holder without definition cannot be serialised: item 146 is left out.
    vellora::test::MemoryCalibration bare(0x4000, 0x100, nullptr);
    LogProcessor p(5, 4096, bare, &delegate);
    p.channels() = std::vector<LogProcessorChannel>(1);
    // With the test definition this code would be RPM. Here the name falls back to Param_0x2010.
    p.channels()[0].channel = 0x2010;
    p.channels()[0].recordSize = 2;
    p.channels()[0].comCode = vellora::EcuComCode::decode16(0x2010);
    p.setChannelCount(1);
    p.setRunTime(10);
    p.setResampleEnabled(false);
    p.setClock([] { return korr::makeDateTime(2024, 3, 5, 9, 7); });
    writeAndOpen(p);
    EXPECT_EQ(log.childCount(176), 0u);
    EXPECT_EQ(root.childCount(146), 0u);
    EXPECT_EQ(names(107), std::vector<std::string>{"Param_0x2010"});
    EXPECT_EQ(text(root.child(138, 0), 1135),
              "Internal log of ECU type 'Unknown'\r\nDownloaded on 5 Mar 2024 at 9:07\r\n");
}

// Reads the result through the log reader instead of the raw items, which shows that the links
// between channel, source and scaling can be resolved.
TEST_F(LogWriteTest, OpensAsAnStfLog)
{
    auto p = processor(5, mixedChannels());
    p->segments() = {{0, 0x8300, 0, 1}, {4000, 0x8400, 9, 0}};
    p->setSegmentCount(2);
    // The fixture's session stays unused here, as the reader opens the file itself.
    p->write(korr::String::fromUtf8(output.string()));

    lumo::stf::File file;
    ASSERT_TRUE(file.openReadOnly(korr::String::fromUtf8(output.string())))
        << str(file.lastError());
    EXPECT_EQ(file.runTime(), 12345u);
    EXPECT_EQ(file.loggerType(), 3);
    EXPECT_TRUE(file.isEcuLog());
    EXPECT_EQ(file.sourceCount(), 8u);
    EXPECT_EQ(file.outputCount(), 11u);
    EXPECT_EQ(file.markers().size(), 2u);
    ASSERT_EQ(file.ecuIdentities().size(), 1u);
    EXPECT_EQ(file.ecuIdentities()[0].name(), "TESTECU");
    // Each channel finds its own sensor, with the lane of its sample.
    struct Sensor
    {
        const char* output;
        const char* sensor;
        std::uint8_t lane;
        // Twice the gain, which makes the RPM gain of 0.5 a whole number. TPS has no stored gain
        // and reads back as 1, hence 2 in the table.
        double gainTimesTwo;
    };
    for (const Sensor& c : {Sensor{"RPM", "RPM_SC0", 0, 1.0}, Sensor{"RPM.03", "RPM_SC0", 0, 1.0},
                            Sensor{"RPM_ALT.02", "RPM_ALT_SC1", 0, 2.0},
                            Sensor{"TPS", "TPS_FT2", 1, 2.0}, Sensor{"WORD", "WORD_SC4", 9, 1024.0},
                            Sensor{"Param_0x0123", "Param_0x0123_SC0", 1, 2.0}}) {
        SCOPED_TRACE(c.output);
        const lumo::LogChannelInfoPtr output = file.outputByName(korr::String(c.output));
        ASSERT_TRUE(output);
        ASSERT_TRUE(output->sensor());
        EXPECT_EQ(str(output->sensor()->name()), c.sensor);
        EXPECT_EQ(output->sensor()->laneCode(), c.lane);
        EXPECT_EQ(2 * output->sensor()->scaling().a().toDouble(), c.gainTimesTwo);
    }
    // Every sample of a channel is one sample of the reader's source.
    const std::vector<ChannelRow> rows = mixedChannels();
    ASSERT_EQ(file.channels().sources.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The short rule is enough for these rows, because none has a 0x7F code or address 0.
        const std::size_t size = (rows[i].code & 0x2000) ? 2 : 1;
        // Bytes divided by the sample size: four bytes of a two-byte channel are two samples, and
        // the rows without data give none.
        EXPECT_EQ(file.channels().sources[i]->sampleCount(), rows[i].samples.size() / size);
    }
}

TEST_F(LogWriteTest, ChannelsOnOtherBytesOfAnObjectKeepTheirOwnScaling)
{
    // The whole of WORD, its high byte, the whole again: the high byte's
    // scaling differs, and a reader finds scalings by name.
    auto p = processor(5, {{0x2050, {1, 2}}, {0x0051, {3}}, {0x2050, {4, 5}}});
    p->write(korr::String::fromUtf8(output.string()));
    lumo::stf::File file;
    ASSERT_TRUE(file.openReadOnly(korr::String::fromUtf8(output.string())))
        << str(file.lastError());
    struct Case
    {
        const char* output;
        const char* sensor;
        std::uint8_t lane;
    };
    // The third channel logs the same bytes as the first and shares its scaling name; the one in
    // the middle has another factor and must not resolve to WORD_SC4.
    for (const Case& c : {Case{"WORD", "WORD_SC4", 0}, Case{"WORD.02", "WORD_SC4.02", 9},
                          Case{"WORD.03", "WORD_SC4", 0}}) {
        SCOPED_TRACE(c.output);
        const lumo::LogChannelInfoPtr output = file.outputByName(korr::String(c.output));
        ASSERT_TRUE(output && output->sensor());
        EXPECT_EQ(str(output->sensor()->name()), c.sensor);
        EXPECT_EQ(output->sensor()->laneCode(), c.lane);
    }
}

TEST_F(LogWriteTest, StopsAndFailuresLeaveNoFile)
{
    // A stop at each check of the write ends it with "Aborted" before the
    // save; the polls are those of the progress steps and the checks.
    int polls = 0;
    {
        // A first run that is never stopped counts the polls, so the loop below need not know how
        // many steps the writer has.
        Delegate counting;
        auto p = std::make_unique<LogProcessor>(5, 4096, calibration, &counting);
        p->setRunTime(10);
        p->setResampleEnabled(false);
        p->write(korr::String::fromUtf8(output.string()));
        polls = counting.polls;
        // Removes the file this run wrote; otherwise the checks below would find it and fail.
        std::filesystem::remove(output);
    }
    ASSERT_GT(polls, 3);
    // Stops at each poll in turn, starting with the very first. The bound leaves out the last
    // counted poll.
    for (int stop = 0; stop < polls - 1; ++stop) {
        SCOPED_TRACE(stop);
        // Resets the poll counter along with the messages; with a count carried over, the stop
        // would come too early.
        delegate = Delegate();
        delegate.stopAfter = stop;
        auto p = processor(5, {{0x0123, {1}}, {0x2010, {1, 2}}});
        EXPECT_EQ(loggertest::failure([&] { p->write(korr::String::fromUtf8(output.string())); }),
                  "Aborted");
        EXPECT_FALSE(std::filesystem::exists(output));
    }

    // A target the store cannot be saved to.
    delegate = Delegate();
    auto p = processor(5, {{0x0123, {1}}});
    // The parent folder does not exist, so everything up to the save succeeds and the save itself
    // fails.
    const std::filesystem::path missing = folder / "no such folder" / "log.stf";
    const std::string error =
        loggertest::failure([&] { p->write(korr::String::fromUtf8(missing.string())); });
    // Only the fixed start of the message is compared, because the code in the brackets is the
    // library's. The next check rules out 0, which would mean that the real error was lost.
    EXPECT_EQ(error.rfind("Failed to write zephrin file [", 0), 0u) << error;
    EXPECT_NE(error, "Failed to write zephrin file [0]");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(LogWriteTest, ReportsAndProgress)
{
    auto p = processor(5, {{0x0123, {1}}, {0x0124, {1}}, {0x0125, {1}}, {0x0126, {1}}});
    writeAndOpen(*p);
    EXPECT_EQ(delegate.messages, std::vector<std::string>{"Writing File..."});
    const std::vector<double> expected = {0.0, 0.1, 0.2, 0.2, 0.35, 0.5, 0.65, 0.9, 1.0};
    ASSERT_EQ(delegate.fractions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(delegate.fractions[i], expected[i], 1e-12) << i;
}

TEST_F(LogWriteTest, SamplesFromTheSinkFileAndMemory)
{
    // Without resampled samples the sink's samples are written: from its
    // file once it spilled, else from its memory pieces.
    struct Case
    {
        std::size_t records;
    };
    // At two bytes a record, the second case exceeds the spill limit by about 200 bytes, enough to
    // force the samples into the sink's file.
    for (const Case& c : {Case{10}, Case{vellora::DiskBufferedChannel::kSpillBytes / 2 + 100}}) {
        SCOPED_TRACE(c.records);
        auto p = processor(8, {{0x2010, {}}});
        LogProcessorChannel& channel = p->channels()[0];
        // The sink has to know the record size before the first append, since append is given a
        // bare pointer without a length.
        channel.samples.setRecordSize(2);
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < c.records; ++i) {
            const std::uint8_t record[2] = {std::uint8_t(i), std::uint8_t(i >> 8)};
            channel.samples.append(record);
            expected.insert(expected.end(), record, record + 2);
        }
        // Makes sure that the two cases really take the two different paths; the limit of 1000
        // merely separates the small one from the large one.
        EXPECT_EQ(channel.samples.hasFile(), c.records > 1000);
        // Set after the helper has filled in the row's period of 0, so the rate item holds this
        // interval instead of a rate code.
        channel.interval = 20000;
        writeAndOpen(*p);
        EXPECT_EQ(lumo::stf::readBytes(log.child(135, 0), 1063), expected);
        EXPECT_EQ(lumo::stf::valueOr<std::uint32_t>(log.child(135, 0), 1066, 0), expected.size());
        EXPECT_EQ(optionalValue<std::uint32_t>(log.child(133, 0), 10015), 20000u);
    }
}

} // namespace logprocessorwritetest
