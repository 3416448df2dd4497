/*
 * Checks the DBC export from two sides: the text and signal layout against expected strings, and
 * the numbers by decoding. For decoding, readDbc parses the exported text into SignalLine entries,
 * frameOf builds the bytes a unit would send from calibration memory, and SignalLine::decode must
 * then give the value the definition itself reads. The parser and decoder here are separate from
 * the exporter, so a wrong start bit or byte order shows up as a wrong number. Channels are built
 * after the options they use have been declared.
 */
#include "app/telemetry/model/CanDbc.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/tests/CanTelemetryFixture.h"
#include "app/telemetry/model/tests/DemoUnitFixture.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using korr::CanTeleChannel;
using korr::CANTeleMsg;
using korr::DbcDatabase;
using korr::DbcSignal;
using korr::test::codeOption;
using korr::test::fileText;
using korr::test::sourceRoot;
using korr::test::TelemetryDefinition;

namespace {

namespace fs = std::filesystem;

// One signal line of a DBC file, as a CAN tool reads it.
struct SignalLine
{
    std::string name;
    // Bits are numbered as byte * 8 + bit within the byte, so 7 is the top bit of byte 0 and 8 the
    // lowest bit of byte 1. For Intel signals this is the least significant bit, for Motorola ones
    // the most significant.
    unsigned start = 0;
    unsigned length = 0;
    bool intel = true;
    bool isSigned = false;
    double factor = 1.0;
    double offset = 0.0;

    // The value the signal carries in an 8-byte frame.
    double decode(const std::uint8_t* frame) const
    {
        std::uint64_t raw = 0;
        if (intel) {
            // Intel bits are collected upwards from the lowest, each placed at its own position i.
            for (unsigned i = 0; i < length; ++i) {
                const unsigned bit = start + i;
                raw |= std::uint64_t((frame[bit / 8] >> (bit % 8)) & 1) << i;
            }
        } else {
            unsigned bit = start;
            for (unsigned i = 0; i < length; ++i) {
                raw = (raw << 1) | ((frame[bit / 8] >> (bit % 8)) & 1);
                // Motorola bits run down through a byte and go on at the top of the next one:
                // after bit 0 comes 15, after bit 8 comes 23. Shifting raw left each time keeps
                // the first bit read as the highest.
                bit = bit % 8 == 0 ? bit + 15 : bit - 1;
            }
        }
        double value = double(raw);
        // Fills the bits above the signal with ones when its top bit is set: a 16-bit 0xFB2E
        // becomes -1234. Length 64 is kept out because a shift by 64 is undefined.
        if (isSigned && length < 64 && (raw >> (length - 1)) & 1)
            value = double(std::int64_t(raw | (~std::uint64_t(0) << length)));
        return value * factor + offset;
    }
};

// The messages of a DBC text: identifier -> signal lines.
std::map<std::uint32_t, std::vector<SignalLine>> readDbc(const std::string& text)
{
    std::map<std::uint32_t, std::vector<SignalLine>> messages;
    const std::regex message(R"(^BO_ (\d+) )");
    // The groups are name, start, length, byte order (1 Intel, 0 Motorola), sign, factor and
    // offset. Neither pattern reaches the line end, so the carriage return that getline leaves
    // behind does no harm.
    const std::regex signal(R"(^ SG_ (\w+) : (\d+)\|(\d+)@([01])([-+]) \(([^,]+),([^)]+)\) )");
    std::istringstream in(text);
    std::string line;
    std::uint32_t current = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, message)) {
            current = std::uint32_t(std::stoul(m[1]));
            // Creates the entry at once, so that a message without signals is counted too.
            messages[current];
        } else if (std::regex_search(line, m, signal)) {
            SignalLine s;
            s.name = m[1];
            s.start = unsigned(std::stoul(m[2]));
            s.length = unsigned(std::stoul(m[3]));
            s.intel = m[4] == "1";
            s.isSigned = m[5] == "-";
            s.factor = std::stod(m[6]);
            s.offset = std::stod(m[7]);
            messages[current].push_back(s);
        }
    }
    return messages;
}

// The frame the unit sends for a message: each slot's bytes as its setup
// lays them out (a word least significant byte first when its flag says so),
// taken from the memory its code names.
std::vector<std::uint8_t> frameOf(const CANTeleMsg& message, vellora::ICalibration& memory,
                                  bool littleEndian)
{
    // Gaps and unused slots keep the value 0.
    std::vector<std::uint8_t> frame(8, 0);
    for (unsigned i = 0; i < message.slotCount() && i < 8; ++i) {
        std::uint8_t fixed = 0;
        // Fixed bytes must be handled before the memory read, because slotUsed is true for them as
        // well and their code names no location.
        if (message.fixedByte(i, fixed)) {
            frame[i] = fixed;
            continue;
        }
        if (!message.slotUsed(i))
            continue;
        const vellora::EcuComCode code = message.slotComCode(i);
        std::uint8_t bytes[2] = {};
        std::uint8_t states[2] = {};
        vellora::EcuDataRef ref{code.address(), code.size(), 0};
        memory.readBytes(ref, bytes, states);
        if (message.slotWidth(i) == 2) {
            // Two separate orders meet here: the definition's byte order says which byte in memory
            // is the low one, the slot's flag says which is sent first. For 0x1234 stored
            // little-endian, low is 0x34, and the frame gets 34 12 with the flag set and 12 34
            // without.
            const std::uint8_t low = littleEndian ? bytes[0] : bytes[1];
            const std::uint8_t high = littleEndian ? bytes[1] : bytes[0];
            const bool lsbFirst = message.lsbFlag(i);
            frame[i] = lsbFirst ? low : high;
            frame[i + 1] = lsbFirst ? high : low;
            // A word fills two slots, so the second one is skipped; otherwise the next round would
            // treat it as a slot of its own.
            ++i;
        } else {
            frame[i] = bytes[0];
        }
    }
    return frame;
}

// The definition's byte order, for the objects made so far too (their
// values are to be written after).
void setByteOrder(TelemetryDefinition& d, bool littleEndian)
{
    d.vdf.setEndianMode(littleEndian ? vellora::EndianMode::LittleEndian
                                     : vellora::EndianMode::BigEndian);
    // Objects made earlier are given new raw fields under the new order. Values written before
    // this call would still lie in the old order, so tests write theirs afterwards.
    for (vellora::EcuObject* o : d.vdf.ecuObjects())
        o->buildRawField();
}

class CanDbcExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("dbc-export-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string exported(const CanTeleChannel& channel)
    {
        const fs::path file = folder_ / "out.dbc";
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(korr::exportCanTelemetryDbc(channel, korr::String::fromUtf8(file.string())));
        return fileText(file);
    }

    fs::path folder_;
};

} // namespace

TEST_F(CanDbcExport, MessagesWithoutIdentifierOrBytesAreLeftOut)
{
    // Message 1 has an identifier option that reads 0; message 2 has no identifier option and a
    // byte count of 0. Neither may leave a BO_ line or a cycle time, yet the file must still carry
    // its node and database names.
    TelemetryDefinition d;
    d.vdf.setName(korr::String("  My ECU 2 "));
    d.add("ctele1 m01b1");
    d.add("ctele1 m02b1");
    d.add("ctele1 id01", 0);
    d.add("ctele1 m02 bytes", 0, 1);
    const std::string text = exported(CanTeleChannel(1, d.vdf));
    EXPECT_EQ(text.find("BO_ "), std::string::npos);
    EXPECT_EQ(text.find("GenMsgCycleTime"), std::string::npos);
    // Outer spaces of the name are dropped and inner ones become underscores, as DBC names cannot
    // contain spaces.
    EXPECT_NE(text.find("BU_: My_ECU_2\r\n"), std::string::npos);
    EXPECT_NE(text.find("BA_ \"DBName\" \"My_ECU_2_CTele1\";\r\n"), std::string::npos);

    // The folder "no" does not exist, so the file cannot be opened and the export has to return
    // false.
    EXPECT_FALSE(korr::exportCanTelemetryDbc(
        CanTeleChannel(1, d.vdf), korr::String::fromUtf8((folder_ / "no" / "x.dbc").string())));
}

TEST_F(CanDbcExport, AMessageCarriesItsIdentifierSizeRateAndSignals)
{
    TelemetryDefinition d;
    d.vdf.setName(korr::String("ECU"));
    vellora::Parameter* speed = d.parameter("Engine Speed", 0x100, 2);
    speed->setFactor(0.5);
    codeOption(d, "ctele1 m03w1", 0x100, 2);
    d.add("ctele1 id03x b28-16", 0x1ABC, 4);
    d.add("ctele1 id03x b15-0", 0xDEF1, 4);
    d.add("ctele1 id03 ext", 1, 1);
    d.add("ctele1 m03 bytes", 2, 1);
    d.add("ctele1 m03 rate", 25);
    const std::string text = exported(CanTeleChannel(1, d.vdf));
    // The identifier is joined from its two options, 0x1ABC for bits 28-16 and 0xDEF1 for bits
    // 15-0. DBC marks an extended identifier by setting bit 31.
    const std::uint32_t id = 0x1ABCDEF1u | 0x80000000u;
    EXPECT_NE(text.find("BO_ " + std::to_string(id) + " CTele1_M3: 2 ECU\r\n"), std::string::npos)
        << text;
    // Without a byte-order flag the word goes out high byte first, so the signal is Motorola and
    // starts at the top bit of byte 0.
    EXPECT_NE(text.find(" SG_ Engine_Speed : 7|16@0+ (0.5,0)"), std::string::npos) << text;
    EXPECT_NE(text.find("BA_ \"GenMsgCycleTime\" BO_ " + std::to_string(id) + " 25;"),
              std::string::npos);
}

TEST(CanDbcSignals, ByteOrderAndStartBitFollowTheOrderTheBytesAreSent)
{
    // A 4-bit field (mask 0x0F00) of a 16-bit value in the word at offset 2.
    const struct
    {
        // The line depends on lsbFirst alone, since the definition's order affects memory and not
        // the frame. The word fills frame bytes 2 and 3, and the mask picks its bits 8-11. Sent
        // low byte first, these are bits 24-27, with Intel start 24. Sent high byte first, they
        // are bits 16-19, with Motorola start 19. The factor 256 puts back the eight bits below
        // the mask.
        bool littleEndian;
        bool lsbFirst;
        const char* line;
    } cases[] = {
        {true, true, "24|4@1+ (256,0)"},
        {true, false, "19|4@0+ (256,0)"},
        {false, true, "24|4@1+ (256,0)"},
        {false, false, "19|4@0+ (256,0)"},
    };
    for (const auto& c : cases) {
        TelemetryDefinition d;
        vellora::Parameter* field = d.parameter("Field", 0x100, 2);
        d.add("ctele1 m01b1", 0);
        vellora::Option* word = codeOption(d, "ctele1 m01w2", 0, 0);
        d.add("ctele1 m01.3 lsb", c.lsbFirst ? 1 : 0, 1);
        // Has to come before the code is written to the word, as that write uses the byte order in
        // force at the time.
        setByteOrder(d, c.littleEndian);
        field->setMask(0x0F00);
        word->writeRaw(vellora::Var(korr::test::code24(0x100, 2), vellora::VarType::CC24), {}, 2);
        CanTeleChannel channel(1, d.vdf);
        DbcDatabase database;
        const korr::DbcMessage& message =
            channel.messageAt(0)->toDbcMessage(database.addNetwork(), channel);
        ASSERT_EQ(message.signalList().size(), 1u);
        const DbcSignal& s = *message.signalList().front();
        std::ostringstream line;
        line << s.startBit << '|' << s.length << '@'
             << (s.byteOrder == DbcSignal::ByteOrder::Intel ? 1 : 0) << (s.isSigned ? '-' : '+')
             << " (" << s.factor << ',' << s.offset << ')';
        EXPECT_EQ(line.str(), c.line) << c.littleEndian << c.lsbFirst;
    }
}

TEST(CanDbcSignals, FramesDecodeToTheDefinitionsValuesInEitherByteOrder)
{
    for (const bool littleEndian : {true, false})
        for (const bool lsbFirst : {true, false}) {
            TelemetryDefinition d;
            vellora::Parameter* value = d.parameter("Temp", 0x100, 2);
            value->setDataType(9);
            value->setFlag(vellora::EcuObject::kSigned, true);
            value->setFactor(0.1);
            value->setOffsetValue(-40);
            value->setFloatingPoint(true);
            // -1234 raw in the definition's byte order.
            const std::uint16_t raw = std::uint16_t(-1234);
            d.calibration.poke(
                0x100, littleEndian
                           ? std::vector<std::uint8_t>{std::uint8_t(raw), std::uint8_t(raw >> 8)}
                           : std::vector<std::uint8_t>{std::uint8_t(raw >> 8), std::uint8_t(raw)});
            vellora::Option* word = codeOption(d, "ctele1 m01w1", 0, 0);
            vellora::Option* flag = d.add("ctele1 m01.1 lsb", 0, 1);
            vellora::Option* id = d.add("ctele1 id01", 0);
            setByteOrder(d, littleEndian);
            // The code and the two option values are written only now, after the byte order is
            // final and before the channel is built from them.
            word->writeRaw(vellora::Var(korr::test::code24(0x100, 2), vellora::VarType::CC24), {},
                           2);
            TelemetryDefinition::set(flag, lsbFirst ? 1 : 0);
            TelemetryDefinition::set(id, 0x10 << 5);
            CanTeleChannel channel(1, d.vdf);
            DbcDatabase database;
            korr::DbcNetwork& network = database.addNetwork();
            channel.messageAt(0)->toDbcMessage(network, channel);
            std::ostringstream text;
            ASSERT_TRUE(korr::DbcWriter::write(database, text));
            const auto messages = readDbc(text.str());
            ASSERT_EQ(messages.size(), 1u);
            const std::vector<std::uint8_t> frame =
                frameOf(*channel.messageAt(0), d.calibration, littleEndian);
            const double expected = value->readScaled({}).toDouble();
            // Pins the definition's own reading to a number worked out by hand, -1234 * 0.1 - 40 =
            // -163.4. Without this, an error in the test's setup could pass unseen in the
            // comparison below.
            EXPECT_NEAR(expected, -163.4, 1e-9);
            ASSERT_EQ(messages.begin()->second.size(), 1u);
            EXPECT_NEAR(messages.begin()->second.front().decode(frame.data()), expected, 1e-9)
                << "little-endian " << littleEndian << ", lsb first " << lsbFirst;
        }
}

// The demo unit's CAN telemetry channel 1 exported as DBC: the committed
// golden file, and frames made from the unit's memory decode to its values.
TEST_F(CanDbcExport, TheDemoUnitsChannelMatchesItsGoldenFileAndDecodes)
{
    korr::test::DemoUnit demo;
    vellora::Vdf* vdf = demo.vdf.get();
    vellora::test::MemoryCalibration& memory = demo.memory;
    const std::pair<const char*, double> values[] = {
        {"Engine Speed", 3456}, {"Coolant Temp", -12.3}, {"Throttle", 45.6}, {"Lambda", 0.987}};
    // The values are written in real units, so the parameters' own scaling produces the raw bytes
    // that the frames are later built from.
    for (const auto& [name, real] : values)
        ASSERT_TRUE(vdf->findParameter(korr::String(name))
                        ->writeScaled(vellora::Var::ofDouble(real), {}, 2))
            << name;
    vdf->findOption(korr::String("Fuel Type"))->writeScaled(vellora::Var::ofDouble(2), {}, 2);
    vdf->findOption(korr::String("Launch Control"))->writeScaled(vellora::Var::ofDouble(1), {}, 2);

    korr::CanTeleChannelList list;
    list.rebuild(&memory);
    ASSERT_EQ(list.channelCount(), 1u);
    const CanTeleChannel& channel = *list.channelAt(0);
    const std::string text = exported(channel);
    // Compares the whole text, so a change in layout, order or line ends fails here even when the
    // numbers still decode.
    EXPECT_EQ(text, fileText(sourceRoot() / "app/telemetry/model/tests/golden/demo-ctele1.dbc"));

    const auto messages = readDbc(text);
    ASSERT_EQ(messages.size(), 2u);
    std::size_t decoded = 0;
    for (unsigned m = 0; m < channel.messageCount(); ++m) {
        const CANTeleMsg& message = *channel.messageAt(m);
        // The demo unit's words are read from memory as little-endian.
        const std::vector<std::uint8_t> frame = frameOf(message, memory, true);
        // at() throws when the exported identifier differs from the message's own, which fails the
        // test instead of quietly checking nothing.
        const auto& lines = messages.at(message.idAccessor()->id());
        for (const SignalLine& line : lines) {
            ++decoded;
            // A fixed byte has no ECU object to compare with, so its signal is checked against the
            // constant itself.
            if (line.name == "Fixed_0x41") {
                EXPECT_EQ(line.decode(frame.data()), 0x41);
                continue;
            }
            vellora::EcuObject* object = nullptr;
            // The file holds only cleaned names, so each object's name goes through the same
            // cleaning before it is compared; "Engine Speed" is found as Engine_Speed.
            for (vellora::EcuObject* o : vdf->ecuObjects())
                if (korr::sanitizeDbcName(o->name()) == line.name)
                    object = o;
            ASSERT_NE(object, nullptr) << line.name;
            EXPECT_NEAR(line.decode(frame.data()), object->readScaled({}).toDouble(), 1e-9)
                << line.name;
        }
    }
    // Guards the loop above: a signal line that readDbc failed to match would otherwise just be
    // left unchecked.
    EXPECT_EQ(decoded, 7u);
}
