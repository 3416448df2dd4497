// The ZR80M log decoder: its setup header (texts, byte orders, bounds), the
// record ids of its channels, the names, packing and byte masks from the ECU
// objects a comcode covers, the source, sensor and channel items it writes,
// and a whole combined file decoded into a store the STF reader opens.
#include "analysis/logger/Zr80mDecoder.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logger/testsupport/LoggerSetupWriter.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zr80mtest {

using loggertest::Bytes;
using loggertest::failure;
using lumo::DecodeZR80M;
using lumo::zr80m::ChannelEntry;
namespace stf = lumo::stf;

constexpr std::uint16_t kTidSensor = 101;
constexpr std::uint16_t kVidComcode = 10031;

// A comcode of `size` bytes (its size code) at the address.
std::uint32_t comcode(std::uint32_t address, std::uint32_t sizeCode)
{
    // The shift binds tighter than the or, so size code 2 at 0x400 gives 0x02000400. The address
    // is not masked and has to stay below 0x1000000, or it would run into the size code.
    return sizeCode << 24 | address;
}

// The defaults make a valid header without channels, so a test names only the fields it is about.
// Designated initializers have to keep the order in which the fields are declared here.
struct Header
{
    std::string text = "ZR80M LOG 01 LE";
    std::uint16_t pageSize = 256;
    std::uint16_t eccSize = 8;
    // In microseconds: 1000 is a tick of 1 ms.
    std::uint32_t tick = 1000;
    std::vector<ChannelEntry> channels;
    // Channels the count announces beyond those given.
    std::uint16_t extraCount = 0;
};

// Writes 28 fixed bytes (16 of text, then 2 + 2 + 4 + 2 + 2) and 8 bytes for each channel. Nothing
// is checked here, so faulty headers can be built on purpose.
Bytes setupBytes(const Header& h)
{
    Bytes bytes(h.text.begin(), h.text.end());
    // The 15 characters of the id are padded with a zero, which puts the page size at offset 16
    // and the tick at offset 20.
    bytes.resize(16, 0);
    // The order letters stand at positions 13 and 14. The length is tested first because compare()
    // throws when the position lies beyond the end of the text. Any ending other than BE, such as
    // XE, is written little-endian.
    const bool be = h.text.size() >= 15 && h.text.compare(13, 2, "BE") == 0;
    auto put = [&](std::uint32_t value, unsigned size) {
        // Emits the lowest byte first, or the highest first for BE: 1000 in four bytes becomes E8
        // 03 00 00 or 00 00 03 E8.
        for (unsigned i = 0; i < size; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * (be ? size - 1 - i : i))));
    };
    put(h.pageSize, 2);
    put(h.eccSize, 2);
    put(h.tick, 4);
    put(0, 2);
    // The count can promise more entries than follow. One channel with extraCount 2 announces 3,
    // while the table still holds 8 bytes.
    put(std::uint32_t(h.channels.size() + h.extraCount), 2);
    for (const ChannelEntry& c : h.channels) {
        put(c.comcode, 4);
        bytes.push_back(c.rateCode);
        bytes.push_back(c.maskOverride);
        put(0, 2);
    }
    return bytes;
}

std::string text(const korr::String& s)
{
    return s.toStdString();
}

std::string nameOf(const Zephrin5::Item& item)
{
    return text(stf::utf16Or(item, stf::VID_NAME, korr::String()));
}

class Zr80mTest : public ::testing::Test
{
protected:
    // Adds an object to the definition the decoder was built with. Call it before open(), whose
    // channels take their names and packing from these objects. The pointer is returned so that a
    // test can add units or a mask.
    vellora::Parameter* object(const char* name, std::uint32_t address, std::uint32_t size,
                               std::uint32_t dataType)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(korr::String(name));
        p->setAddress(address, size);
        p->setDataType(dataType);
        return p;
    }

    void open(const Header& h)
    {
        // The buffer lives only until this call returns, while the tests go on to read the
        // decoder's channels and items.
        const Bytes bytes = setupBytes(h);
        decoder.openSetup(bytes.data(), bytes.size());
    }

    std::string openFailure(const Header& h)
    {
        return failure([&] { open(h); });
    }

    std::vector<Zephrin5::Item> children(std::uint16_t tid)
    {
        std::vector<Zephrin5::Item> items;
        // Keeps the order of the items under the logger item; the tests rely on it when they match
        // outputs, sensors and sources by index.
        for (Zephrin5::Item item : Zephrin5::ItemChildren(decoder.loggerItem(), tid))
            items.push_back(item);
        return items;
    }

    lumo::logger::RecordChannel& channel(std::uint16_t recordId)
    {
        // The key is the record id, not the channel's index: the first channel, if two bytes long,
        // is 0x1100.
        return *decoder.recordChannels().at(recordId);
    }

    // Declared before the decoder, which is constructed from it: members are initialized in this
    // order and destroyed in reverse.
    vellora::Vdf vdf;
    DecodeZR80M decoder{vdf};
};

// All cases run on the fixture's one decoder, so a setup that failed must not change the message
// of the next one.
TEST_F(Zr80mTest, HeaderFaultsEndTheSetupWithTheirText)
{
    Bytes tooShort = setupBytes({});
    // A header without channels is exactly 28 bytes, so 27 is the longest one that is still too
    // short.
    tooShort.resize(27);
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // The cases also fix the order of the checks: id, version and byte order come before the
    // length, so two bytes are reported as a wrong id and 15 good ones as truncated. Three
    // announced channels need 28 + 3 x 8 = 52 bytes, but one entry gives 36. Size code 6 stands
    // for 16 bytes, which is refused. The long period, 2,200,000 x 1000 = 2,200,000,000
    // microseconds, would fit 32 unsigned bits but exceeds the signed limit of 2,147,483,647.
    // Channel numbers in messages count from 0.
    const Case cases[] = {
        {"another id", setupBytes({.text = "ZR80X LOG 01 LE", .channels = {}}),
         "Invalid setup header ID."},
        {"fewer bytes than the id", Bytes{'Z', 'R'}, "Invalid setup header ID."},
        {"version 02", setupBytes({.text = "ZR80M LOG 02 LE", .channels = {}}),
         "ZR80M LOG version not supported."},
        {"neither LE nor BE", setupBytes({.text = "ZR80M LOG 01 XE", .channels = {}}),
         "Invalid setup header ID (must end with LE/BE)."},
        {"id and order only", Bytes{tooShort.begin(), tooShort.begin() + 15},
         "ZR80M setup header is truncated (15 bytes, at least 28 needed)."},
        {"one byte short", tooShort,
         "ZR80M setup header is truncated (27 bytes, at least 28 needed)."},
        {"table beyond the setup area",
         setupBytes({.channels = {{comcode(0x100, 1), 1, 0}}, .extraCount = 2}),
         "ZR80M channel table exceeds the setup area (3 channels need 52 bytes, the setup "
         "holds 36)."},
        {"tick period 0", setupBytes({.tick = 0, .channels = {{comcode(0x100, 1), 1, 0}}}),
         "Invalid logger tick period: 0 (must be positive)."},
        {"page not a multiple of 256", setupBytes({.pageSize = 300, .channels = {}}),
         "Invalid flash page size: 300 (must be a non-zero multiple of 256)."},
        {"size code 6", setupBytes({.channels = {{comcode(0x123, 6), 1, 0}}}),
         "Invalid sample size (16 bytes) in comcode (0x06000123)."},
        {"size code 0", setupBytes({.channels = {{comcode(0x123, 0), 1, 0}}}),
         "Invalid sample size (0 bytes) in comcode (0x00000123)."},
        // Rate code 15: 1000 ticks of 2.2 s.
        {"sample period beyond 32 bits",
         setupBytes({.tick = 2'200'000,
                     .channels = {{comcode(0x123, 1), 1, 0}, {comcode(0x124, 1), 15, 0}}}),
         "Sample period too long (2200000000 microseconds) for channel 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { decoder.openSetup(c.bytes.data(), c.bytes.size()); }), c.message);
    }
}

TEST_F(Zr80mTest, FieldsFollowTheNamedByteOrder)
{
    // Tick bytes 00 00 03 E8 big-endian: 1000 microseconds.
    for (const char* order : {"ZR80M LOG 01 BE", "ZR80M LOG 01 LE"}) {
        SCOPED_TRACE(order);
        const Header h{.text = order,
                       .pageSize = 512,
                       .eccSize = 16,
                       .tick = 1000,
                       .channels = {{comcode(0x100, 2), 3, 0}}};
        const Bytes bytes = setupBytes(h);
        // Checks the helper itself. If setupBytes() ignored the order and the decoder did too, the
        // expectations below would still agree with each other.
        if (h.text[13] == 'B') {
            EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 24), (Bytes{0, 0, 3, 0xE8}));
        }
        decoder.openSetup(bytes.data(), bytes.size());
        // The period is a fraction of a second. Multiplying crosswise accepts 1/1000 as well as an
        // unreduced 1000/1000000.
        EXPECT_EQ(decoder.tickPeriod().numerator * 1000, decoder.tickPeriod().denominator);
        EXPECT_EQ(decoder.pageSize(), 512u);
        EXPECT_EQ(decoder.eccSize(), 16u);
        ASSERT_EQ(decoder.header().channels.size(), 1u);
        EXPECT_EQ(decoder.header().channels[0].comcode, comcode(0x100, 2));
        // Rate code 3: every 5 ticks of 1 ms.
        EXPECT_EQ(channel(0x1100).rate(), lumo::LogRate::fromMilliseconds(5));
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(decoder.decoder(), nullptr);
        EXPECT_EQ(decoder.decoder()->ticksPerCycle(), 1000u);
    }
}

// The high byte of an id is the size plus 15 and the low byte is the index modulo 256: index 300
// (0x12C) with 2 bytes gives 0x11 and 0x2C. If that id is taken, 0x800 is added. Sizes 1 to 8 fill
// the high bytes 0x10 to 0x17, so a step of 8 never lands on another size.
TEST(Zr80mRecordIds, SizeAndIndexThenTheNextBankOfTheSize)
{
    using lumo::zr80m::recordIdFor;
    EXPECT_EQ(recordIdFor(300, 2, {}), 0x112C);
    EXPECT_EQ(recordIdFor(0, 8, {}), 0x1700);
    EXPECT_EQ(recordIdFor(300, 2, {0x112C}), 0x192C);
    EXPECT_EQ(recordIdFor(300, 2, {0x112C, 0x192C, 0x212C}), 0x292C);
    // The four banks for two bytes have the high bytes 0x11, 0x19, 0x21 and 0x29. With all of them
    // taken the call fails, and the message names the first id tried.
    EXPECT_EQ(failure([] {
                  recordIdFor(300, 2, {0x112C, 0x192C, 0x212C, 0x292C});
              }),
              "Too many channels of 2 bytes for one record id (0x112C).");
}

TEST_F(Zr80mTest, ChannelsOfOneSizeBeyond256KeepTheirOwnRecords)
{
    // 300 one-byte channels, then channel 300 of two bytes.
    Header h;
    // Indexes 0 to 255 take 0x1000 to 0x10FF. Index 256 would be 0x1000 again and moves to 0x1800;
    // the last, 299 (0x12B), ends at 0x182B.
    for (std::uint32_t i = 0; i < 300; ++i)
        h.channels.push_back({comcode(0x1000 + i, 1), 1, 0});
    // Index 300 keeps 0x112C in the first bank, since the one-byte channels use up no ids of its
    // size.
    h.channels.push_back({comcode(0x2000, 2), 1, 0});
    open(h);
    // A channel that reused an id would replace or lose another one and make this count smaller.
    EXPECT_EQ(decoder.recordChannels().size(), 301u);
    EXPECT_EQ(text(channel(0x1000).name()), "Param_0x01001000-src.00");
    // The suffix is only the low byte of the index, so channels 0 and 256 both end in src.00 and
    // differ by their comcode.
    EXPECT_EQ(text(channel(0x1800).name()), "Param_0x01001100-src.00");
    EXPECT_EQ(text(channel(0x182B).name()), "Param_0x0100112B-src.2B");
    EXPECT_EQ(text(channel(0x112C).name()), "Param_0x02002000-src.2C");
    EXPECT_EQ(channel(0x112C).sampleLength(), 2u);
    EXPECT_EQ(channel(0x182B).sampleLength(), 1u);
}

TEST_F(Zr80mTest, ObjectsCoveringAComcodeSetItsPacking)
{
    // Data type numbers: 11 u8, 7 u16 LE, 6 u16 BE, 3 u32 LE, 1 float LE,
    // 34 float BE, 20 u64 LE.
    struct Case
    {
        const char* name;
        // Name, address, size in bytes and data type, in the order in which the objects are
        // created. The first object covering the comcode names the channel.
        std::vector<std::tuple<const char*, std::uint32_t, std::uint32_t, std::uint32_t>> objects;
        std::uint32_t code;
        std::uint8_t maskOverride;
        std::string channelName;
        // Bit i stands for byte i of the written range. 0 means the channel is recorded whole, and
        // then the source item has no mask value at all.
        std::uint32_t byteMask;
        std::uint32_t byteOffset;
        // The comcode after widening to the covering objects; it differs from `code` when only
        // part of an object is recorded.
        std::uint32_t writtenCode;
        // The raw type has the size of the recorded bytes, not of the widened range: one byte of a
        // word is type 11.
        std::uint8_t typeCode;
    };
    // The objects' ranges are joined while they fit in 8 bytes. A (0x300-0x303) and B
    // (0x304-0x305) give 6 bytes, written with size code 5 for 8; the recorded bytes 0x302-0x305
    // are bits 2 to 5, so mask 0x3C and offset 2. Wide ends at 0x304 and Low at 0x305, 9 bytes
    // together, so Low is dropped and the recorded byte is number 7 of Wide, mask 0x80. Objects
    // that disagree on byte order or on float against integer force a mask even for a whole range,
    // and the raw type becomes a little-endian integer.
    const Case cases[] = {
        {"no object",
         {},
         comcode(0x300, 2),
         0,
         "Param_0x02000300-src.00",
         0,
         0,
         comcode(0x300, 2),
         7},
        {"one object of the same range",
         {{"RPM", 0x300, 2, 7}},
         comcode(0x300, 2),
         0,
         "RPM-src.00",
         0,
         0,
         comcode(0x300, 2),
         7},
        {"a mask override splits a whole channel",
         {{"RPM", 0x300, 2, 7}},
         comcode(0x300, 2),
         0x03,
         "RPM-src.00",
         0x03,
         0,
         comcode(0x300, 2),
         7},
        {"the high byte of a word widens to the word",
         {{"RPM", 0x300, 2, 7}},
         comcode(0x301, 1),
         0,
         "RPM-src.00",
         0x02,
         1,
         comcode(0x300, 2),
         11},
        {"a widened range of 6 bytes is written as 8",
         {{"A", 0x300, 4, 3}, {"B", 0x304, 2, 7}},
         comcode(0x302, 4),
         0,
         "A-src.00",
         0x3C,
         2,
         comcode(0x300, 5),
         3},
        {"an object beyond 8 bytes with the others is set aside",
         {{"Wide", 0x2FD, 8, 20}, {"Low", 0x304, 2, 7}},
         comcode(0x304, 1),
         0,
         "Wide-src.00",
         0x80,
         7,
         comcode(0x2FD, 5),
         11},
        {"the object that names the channel may be set aside",
         {{"Block", 0x300, 16, 11}, {"Byte", 0x304, 1, 11}},
         comcode(0x304, 1),
         0,
         "Block-src.00",
         0,
         0,
         comcode(0x304, 1),
         11},
        {"big-endian word",
         {{"Speed", 0x300, 2, 6}},
         comcode(0x300, 2),
         0,
         "Speed-src.00",
         0,
         0,
         comcode(0x300, 2),
         6},
        {"float",
         {{"Lambda", 0x300, 4, 1}},
         comcode(0x300, 4),
         0,
         "Lambda-src.00",
         0,
         0,
         comcode(0x300, 4),
         1},
        {"big-endian float",
         {{"Lambda", 0x300, 4, 34}},
         comcode(0x300, 4),
         0,
         "Lambda-src.00",
         0,
         0,
         comcode(0x300, 4),
         34},
        {"float and integer mixed are split",
         {{"Lambda", 0x300, 4, 1}, {"Raw", 0x300, 4, 3}},
         comcode(0x300, 4),
         0,
         "Lambda-src.00",
         0x0F,
         0,
         comcode(0x300, 4),
         3},
        {"mixed byte orders are split",
         {{"Speed", 0x300, 2, 6}, {"Raw", 0x300, 2, 7}},
         comcode(0x300, 2),
         0,
         "Speed-src.00",
         0x03,
         0,
         comcode(0x300, 2),
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh definition for each case: the objects share addresses, so those of an earlier
        // case would cover the next comcode too.
        vellora::Vdf definition;
        for (const auto& [name, address, size, type] : c.objects) {
            vellora::Parameter* p = definition.createParameter();
            p->setName(korr::String(name));
            p->setAddress(address, size);
            p->setDataType(type);
        }
        DecodeZR80M processor(definition);
        const Bytes bytes = setupBytes({.channels = {{c.code, 1, c.maskOverride}}});
        processor.openSetup(bytes.data(), bytes.size());
        // The id follows the recorded size, not the written one: four bytes widened to eight are
        // still found under 0x1300.
        const std::uint16_t id = std::uint16_t((lumo::zr80m::comcodeSize(c.code) + 15) << 8);
        const lumo::logger::RecordChannel& ch = *processor.recordChannels().at(id);
        EXPECT_EQ(text(ch.name()), c.channelName);
        EXPECT_EQ(ch.byteMask(), c.byteMask);
        EXPECT_EQ(ch.byteOffset(), c.byteOffset);
        // Big-endian channels are not reversed either; their order shows in the type code, 6 or
        // 34.
        EXPECT_FALSE(ch.reverse());
        const Zephrin5::Item source = stf::attachedChild(processor.loggerItem(), stf::TID_SOURCE);
        EXPECT_EQ(nameOf(source), c.channelName);
        EXPECT_EQ(stf::valueOr<std::uint32_t>(source, kVidComcode, 0), c.writtenCode);
        EXPECT_EQ(stf::valueOr<std::uint8_t>(source, stf::VID_TYPE_CODE, 0), c.typeCode);
        EXPECT_EQ(stf::optionalValue<std::uint32_t>(source, stf::VID_BYTE_MASK),
                  c.byteMask ? std::optional<std::uint32_t>(c.byteMask) : std::nullopt);
    }
}

// The object is a float by its type number but three bytes long. The setup fails instead of
// falling back to an integer type.
TEST_F(Zr80mTest, AFloatOfAnotherSizeHasNoRawType)
{
    object("Odd", 0x300, 3, 1);
    EXPECT_EQ(openFailure({.channels = {{comcode(0x300, 3), 1, 0}}}),
              "Raw data type could not be handled");
}

TEST_F(Zr80mTest, ItemsOfEachChannelAndItsObjects)
{
    // RPM and Flags cover the same word in opposite byte orders, so each of the two channels on it
    // has two outputs.
    vellora::Parameter* rpm = object("RPM", 0x400, 2, 7);
    rpm->setUnits(korr::units::UnitRef(korr::String("rpm")));
    vellora::Parameter* flags = object("Flags", 0x400, 2, 6);
    flags->setMask(0x0FF0);
    // RPM twice (two channels), then an address no object covers.
    open({.tick = 2000,
          .channels = {
              {comcode(0x400, 2), 2, 0}, {comcode(0x400, 2), 4, 0}, {comcode(0x500, 1), 1, 0}}});

    const auto sources = children(stf::TID_SOURCE);
    // Fatal, because the lines below index the three sources.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(nameOf(sources[0]), "RPM-src.00");
    EXPECT_EQ(nameOf(sources[1]), "RPM-src.01");
    EXPECT_EQ(nameOf(sources[2]), "Param_0x01000500-src.02");
    // The source items carry no 16-bit id: the lookup keeps what was set.
    EXPECT_FALSE(stf::hasValue(sources[0], stf::VID_LOGGER_WORD));
    EXPECT_EQ(stf::readRate({1, 1000}, sources[0]), lumo::LogRate::fromMilliseconds(8));
    EXPECT_EQ(*stf::readNarrow(sources[0], stf::VID_IDENTITY, 64),
              "{" + channel(0x1100).identifier().toStdString() + "}");
    EXPECT_EQ(channel(0x1100).sourceItemPath().back().item.handle(), sources[0].handle());

    const auto outputs = children(stf::TID_OUTPUT);
    const auto sensors = children(kTidSensor);
    std::vector<std::string> outputNames, sensorNames;
    for (const auto& item : outputs)
        outputNames.push_back(nameOf(item));
    for (const auto& item : sensors)
        sensorNames.push_back(nameOf(item));
    // Outputs run channel by channel, and within a channel in the order of the objects. A name
    // used before gets a suffix, RPM.1, so names stay distinct. A comcode without an object still
    // gets one output, named like its source.
    EXPECT_EQ(outputNames, (std::vector<std::string>{"RPM", "Flags", "RPM.1", "Flags.1",
                                                     "Param_0x01000500-src.02"}));
    // A sensor is named after its output plus the record id in hex. The third channel has index 2
    // and one byte, hence 1002.
    EXPECT_EQ(sensorNames,
              (std::vector<std::string>{"RPM__1100", "Flags__1100", "RPM.1__1101", "Flags.1__1101",
                                        "Param_0x01000500-src.02__1002"}));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(outputNames[i]);
        EXPECT_EQ(ZP5_getReference(outputs[i].handle(), stf::REF_SOURCE), sources[i < 2   ? 0
                                                                                  : i < 4 ? 1
                                                                                          : 2]
                                                                              .handle());
        // The output points at the name value of its own sensor, not just at the item, which is
        // why the value id is checked as well.
        EXPECT_EQ(ZP5_getReference(outputs[i].handle(), stf::REF_MATH), sensors[i].handle());
        EXPECT_EQ(ZP5_getReferenceVid(outputs[i].handle(), stf::REF_MATH), stf::VID_NAME);
    }
    // Sample periods in microseconds: rate 2 every 4 ticks, 4 every 8, 1 every 2.
    const std::int32_t periods[] = {8000, 8000, 16000, 16000, 4000};
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(stf::valueOr<std::int32_t>(outputs[i], stf::VID_RATE_MICROSECONDS, 0),
                  periods[i]);

    struct Placement
    {
        std::uint8_t order, start, length, kind;
        bool operator==(const Placement&) const = default;
    };
    // The fallbacks 9 and 99 match no expected value, so a missing value fails the comparison.
    auto placement = [](const Zephrin5::Item& item) {
        return Placement{stf::valueOr<std::uint8_t>(item, stf::VID_BYTE_ORDER, 9),
                         stf::valueOr<std::uint8_t>(item, stf::VID_BIT_START, 99),
                         stf::valueOr<std::uint8_t>(item, stf::VID_BIT_LENGTH, 99),
                         stf::valueOr<std::uint8_t>(item, stf::VID_ARITHMETIC, 9)};
    };
    // RPM: little-endian, the whole word. Flags: big-endian, mask 0x0FF0:
    // its lowest bit is bit 4 of the second byte in memory.
    EXPECT_EQ(placement(outputs[0]), (Placement{1, 0, 16, 1}));
    // Bits count through memory from the first byte: bit 4 of the second byte is 8 + 4 = 12. The
    // mask 0x0FF0 has 8 bits set, which is the length.
    EXPECT_EQ(placement(outputs[1]), (Placement{0, 12, 8, 1}));
    EXPECT_EQ(text(stf::utf16Or(outputs[0], stf::VID_UNITS, korr::String())), "rpm");
    // Values with nothing behind them are left out, not written as empty: Flags has no units, and
    // the uncovered comcode has no bit placement.
    EXPECT_FALSE(stf::hasValue(outputs[1], stf::VID_UNITS));
    EXPECT_FALSE(stf::hasValue(outputs[4], stf::VID_BIT_START));

    EXPECT_TRUE(decoder.checkLoggerType());
    EXPECT_FALSE(decoder.loggerItem().isDetached());
}

TEST_F(Zr80mTest, EcuInfoFromTheDefinitionAndTheLoggerItemRequired)
{
    vdf.setName(korr::String("ZR80M-Test"));
    vdf.setVersion(korr::String("1.23.4"));
    // Built after the name and version are set, and its loggerInfo() is read before any setup is
    // opened.
    DecodeZR80M named(vdf);
    EXPECT_EQ(text(named.loggerInfo().name), "ZR80M-Test");
    const Bytes bytes = setupBytes({.channels = {{comcode(0x100, 1), 1, 0}}});
    named.openSetup(bytes.data(), bytes.size());
    ASSERT_TRUE(named.checkLoggerType());
    const Zephrin5::Item info = stf::attachedChild(named.loggerItem(), stf::TID_ECU_INFO);
    EXPECT_EQ(stf::readUtf8(info, stf::VID_NAME).value_or(""), "ZR80M-Test");
    char version[5] = {};
    // The version field holds five bytes without a terminator, so "1.23.4" is cut to "1.23." and
    // the string is built with an explicit length.
    ASSERT_EQ(ZP5_getValue(info.handle(), stf::VID_VERSION, version, 5), 5u);
    EXPECT_EQ(std::string(version, 5), "1.23.");
    EXPECT_EQ(stf::valueOr<std::uint8_t>(named.loggerItem(), stf::VID_ECU_LOG, 0), 1);

    std::vector<std::string> posted;
    named.messageSignal.connect(
        [&](const korr::String& t, korr::logging::Level) { posted.push_back(text(t)); });
    // With the logger item gone, the check returns false and posts exactly one message. The first
    // check ran before the signal was connected.
    ZP5_deleteItems(named.rootItem().handle(), lumo::logger::kEcuLoggerType);
    EXPECT_FALSE(named.checkLoggerType());
    EXPECT_EQ(posted, std::vector<std::string>{"Invalid logger type in setup file."});
}

// ---- A whole log ----------------------------------------------------------------

class Zr80mLogTest : public Zr80mTest
{
protected:
    // Declared before the two paths, which are initialized from it.
    korr::testing::TempDir dir;
    std::filesystem::path input = dir / "log.bin";
    std::filesystem::path output = dir / "log.stf";
};

TEST_F(Zr80mLogTest, ACombinedFileBecomesAnStfLog)
{
    object("RPM", 0x400, 2, 7);
    // Two channels every tick: frames of 1000 x (2 + 1) bytes.
    const Bytes setup = setupBytes(
        {.tick = 1000, .channels = {{comcode(0x400, 2), 0, 0}, {comcode(0x500, 1), 0, 0}}});
    // Rate code 0 records at every tick, so a cycle of 1000 ticks holds 1000 x 3 bytes.
    constexpr std::uint32_t kFrame = 3000;
    Bytes frames;
    for (std::uint32_t f = 0; f < 2; ++f)
        for (std::uint32_t t = 0; t < 1000; ++t)
            frames.insert(frames.end(), {std::uint8_t(t), std::uint8_t(f), std::uint8_t(t + 1)});
    // Page and ECC size have to equal the header's defaults, 256 and 8, by which the decoder reads
    // the image.
    lumo::test::FlashImageWriter image(256, 8);
    image.addRunPages(1, frames, kFrame);
    const Bytes file = lumo::test::combinedLogFile(setup, image.take());
    korr::testing::writeFile(
        input, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));

    std::vector<std::string> errors;
    decoder.messageSignal.connect([&](const korr::String& t, korr::logging::Level level) {
        if (level == korr::logging::Level::Error)
            errors.push_back(text(t));
    });
    // No open() here: the setup is the first part of the combined file, and this call reads it
    // along with the flash image.
    ASSERT_TRUE(
        decoder.processCombinedFile(korr::String(input.string()), korr::String(output.string())));
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(decoder.totalCycles(), 2u);
    auto& rpm = channel(0x1100);
    const std::vector<Bytes> samples = loggertest::samplesOf(rpm);
    ASSERT_EQ(samples.size(), 2000u);
    // Sample 1001 is tick 1 of the second frame: low byte 1, frame number 1. It shows that the
    // samples continue across the frame boundary.
    EXPECT_EQ(samples[1001], (Bytes{1, 1}));

    stf::File log;
    // No definition is supplied, so the names and outputs found below come from the log itself.
    log.setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    ASSERT_TRUE(log.openReadOnly(korr::String(output.string()))) << text(log.lastError());
    std::vector<std::string> names;
    for (const auto& source : log.channels().sources)
        names.push_back(text(source->description()->name));
    EXPECT_EQ(names, (std::vector<std::string>{"RPM-src.00", "Param_0x01000500-src.01"}));
    EXPECT_NE(log.outputByName(korr::String("RPM")), nullptr);
}

TEST_F(Zr80mLogTest, TheStfReaderFindsEachObjectInTheSample)
{
    // One word at 0x400 read three ways: little-endian, big-endian, and the
    // big-endian bits 4-11. Mixed byte orders split the channel.
    object("RPM", 0x400, 2, 7);
    object("Speed", 0x400, 2, 6);
    object("Flags", 0x400, 2, 6)->setMask(0x0FF0);
    const Bytes setup = setupBytes({.tick = 1000, .channels = {{comcode(0x400, 2), 0, 0}}});
    Bytes frames;
    // The same two bytes at every tick, so one raw value stands for all samples; a frame is 1000 x
    // 2 bytes.
    for (std::uint32_t t = 0; t < 1000; ++t)
        frames.insert(frames.end(), {0x12, 0x34});
    lumo::test::FlashImageWriter image(256, 8);
    image.addRunPages(1, frames, 2000);
    const Bytes file = lumo::test::combinedLogFile(setup, image.take());
    korr::testing::writeFile(
        input, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    ASSERT_TRUE(
        decoder.processCombinedFile(korr::String(input.string()), korr::String(output.string())));

    stf::File log;
    log.setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    ASSERT_TRUE(log.openReadOnly(korr::String(output.string()))) << text(log.lastError());
    // The stored bytes 12 34 as the reader's raw word.
    const std::uint64_t raw = 0x3412;
    struct Case
    {
        const char* name;
        std::uint64_t value;
    };
    // RPM takes the raw word as it is and Speed swaps its bytes to 0x1234. Flags swaps them too
    // and then takes bits 4 to 11: (0x1234 & 0x0FF0) >> 4 = 0x23.
    for (const Case& c : {Case{"RPM", 0x3412}, Case{"Speed", 0x1234}, Case{"Flags", 0x23}}) {
        SCOPED_TRACE(c.name);
        const lumo::LogChannelInfoPtr output = log.outputByName(korr::String(c.name));
        ASSERT_NE(output, nullptr);
        lumo::FieldLayout layout;
        // The layout is built from what the log stores for this output, so this checks the written
        // byte order and bit placement from the reader's side.
        output->buildFieldLayout(layout);
        EXPECT_EQ(lumo::applyFieldSteps(layout, raw), c.value);
    }
}

} // namespace zr80mtest
