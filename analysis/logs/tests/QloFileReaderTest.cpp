// PC log files opened whole: files assembled byte by byte from the layout and
// files made by the writers.
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/tests/QloAssembly.h"
#include "core/foundation/base/Exception.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qlofilereadertest {

using namespace qloassembly;
using korr::testing::pathText;
using lumo::QloFileReader;

// Both entries of a channel share such a 32-digit stem, .qcf for the header and .qcd for the data.
// Sorted by name B would come before A, so a file that stores A first tells directory order from
// name order.
const std::string A = "F0E1D2C3B4A5968778695A4B3C2D1E0F", B = "000102030405060708090A0B0C0D0E0F",
                  C = "00112233445566778899AABBCCDDEEFF";

// Milliseconds, 2-byte offsets, u16 values in two blocks: ticks 100, 110,
// 65635 and 70000, 70005.
Header offsetChannel()
{
    Header h;
    h.description = u"<channel src_name=\"rpm\"/>";
    // A record pairs a block's first tick with the byte where the block starts in the data entry.
    // A sample takes 2 + 2 bytes, so the three samples of the first block fill bytes 0 to 11 and
    // the second block starts at 12.
    h.records = {{100, 0}, {70000, 12}};
    return h;
}
std::string offsetData()
{
    Bytes d;
    // Offset and value alternate. 65535 is the largest two-byte offset and gives tick 100 + 65535
    // = 65635; tick 70000 is out of reach from 100, so it needs the second block, whose offsets
    // start again at 0.
    d.u16(0).u16(1000).u16(10).u16(1010).u16(65535).u16(1020).u16(0).u16(1030).u16(5).u16(1040);
    return d.b;
}

// Fixed rate at 10 ms per tick, four doubles.
Header fixedChannel()
{
    Header h;
    // The long header form, which carries the length of a tick as numerator and denominator, here
    // 1/100 s.
    h.version = 2;
    h.structureSize = 36;
    // Width 0 means that no offsets are stored: the data entry holds bare values, and sample n
    // lies at tick n.
    h.width = 0;
    h.code = 0x48;
    h.dataSize = 8;
    h.numerator = 1;
    h.denominator = 100;
    h.records = {{0, 0}};
    return h;
}
std::string fixedData()
{
    Bytes d;
    // The bits of 1.0 and of the next three doubles. They differ in the lowest bits alone, so a
    // value that lost precision on its way would not compare equal.
    for (int i = 0; i < 4; ++i)
        d.u64(0x3FF0000000000000ull + i);
    return d.b;
}

class QloFileReading : public ::testing::Test
{
protected:
    // Writes the entries as a file; its path.
    korr::String file(const std::vector<Entry>& entries, const char* name = "log.qlo")
    {
        // Calls without a name write to the same path again, so a test that needs two files side
        // by side has to pass a name of its own.
        korr::testing::writeFile(dir_ / name, compoundFile(entries));
        return pathText(dir_ / name);
    }

    // Whether the reader holds nothing of a file.
    static void expectClosed(const QloFileReader& reader)
    {
        // The logger serial and version are not checked here, because they are set from outside
        // and outlive a refused file.
        EXPECT_FALSE(reader.isOpen());
        EXPECT_EQ(reader.channelCount(), 0u);
        EXPECT_TRUE(reader.path().empty());
        EXPECT_TRUE(reader.markers().empty());
        EXPECT_TRUE(reader.notes().empty());
        EXPECT_TRUE(reader.metaNotes().empty());
        EXPECT_TRUE(reader.ecuType().empty());
        EXPECT_TRUE(reader.ecuVersion().empty());
        EXPECT_EQ(reader.endTime(), 0u);
    }

    korr::testing::TempDir dir_;
};

TEST_F(QloFileReading, OpensChannelsMarkersAndTexts)
{
    Header empty = offsetChannel();
    empty.records.clear(); // the channel never got a block
    const korr::String path = file({
        {"ecu_info", texts({u"ECU type", u"1.02"}), 1024},
        {A + ".qcf", offsetChannel().bytes()},
        {A + ".qcd", offsetData()},
        {C + ".qcf", empty.bytes()},
        {C + ".qcd", ""},
        {B + ".QCF", Header().bytes()}, // not a channel header name
        {B + ".qcf", fixedChannel().bytes()},
        {B + ".qcd", fixedData()},
        {"markers.qlm", markers({{1500, 1, 7, u"m1"}, {2500, 0, 0, u""}})},
        {"notes", texts({u"Line 1\r\nLine \u00e9"})},
        {"meta_notes", texts({u"<meta/>"})},
    });
    QloFileReader reader;
    expectClosed(reader);
    ASSERT_TRUE(reader.open(path));
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.path(), path);
    EXPECT_EQ(reader.ecuType(), korr::String(L"ECU type"));
    EXPECT_EQ(reader.ecuVersion(), korr::String(L"1.02"));
    EXPECT_EQ(reader.notes().toUtf16(), u"Line 1\r\nLine \u00e9");
    EXPECT_EQ(reader.metaNotes(), korr::String(L"<meta/>"));
    ASSERT_EQ(reader.markers().size(), 2u);
    EXPECT_EQ(reader.markers()[0], (lumo::QloMarker{1500, 1, 7, L"m1"}));
    // A marker made from a time alone has to equal the one assembled above with two zero numbers
    // and an empty text.
    EXPECT_EQ(reader.markers()[1], lumo::QloMarker::at(2500));

    // Directory order, the skipped channel not counted in the numbering.
    ASSERT_EQ(reader.channelCount(), 2u);
    lumo::QloReaderStream& first = reader.channel(0);
    lumo::QloReaderStream& second = reader.channel(1);
    EXPECT_EQ(first.header().channelIndex(), 0u);
    EXPECT_EQ(first.header().description(), korr::String(L"<channel src_name=\"rpm\"/>"));
    EXPECT_EQ(second.header().channelIndex(), 1u);
    EXPECT_EQ(second.header().valueTypeCode(), 0x48u);
    // Three entries end in .qcf, but C has no block and is skipped, so index 2 is already past the
    // end.
    EXPECT_THROW(reader.channel(2), std::out_of_range);

    // The data entries are open: the samples read.
    std::uint16_t values[8];
    std::uint64_t times[8];
    // The buffers have room for eight, and the return value tells how many samples were filled in;
    // the elements after that stay unset. Times come in microseconds, so tick 65635 of 1 ms reads
    // as 65635000.
    ASSERT_EQ(first.readSamples2(values, times, 8), 5u);
    EXPECT_EQ(std::vector<std::uint16_t>(values, values + 5),
              (std::vector<std::uint16_t>{1000, 1010, 1020, 1030, 1040}));
    EXPECT_EQ(std::vector<std::uint64_t>(times, times + 5),
              (std::vector<std::uint64_t>{100000, 110000, 65635000, 70000000, 70005000}));
    std::uint64_t doubles[8];
    // The times are optional: null asks for the values alone.
    ASSERT_EQ(second.readSamples8(doubles, nullptr, 8), 4u);
    EXPECT_EQ(doubles[3], 0x3FF0000000000003ull);

    // The later of the two ends.
    EXPECT_EQ(reader.endTime(), std::max(first.endTime(), second.endTime()));
    // Tick 70005 of 1 ms. The other channel has just four samples 10 ms apart and ends far
    // earlier.
    EXPECT_EQ(reader.endTime(), 70005000u);

    // The compound file stays reachable through the reader.
    EXPECT_EQ(reader.streamCount(), 11u);
    korr::CompoundFileReader* notes = reader.openStream(korr::String(L"notes"));
    ASSERT_TRUE(notes);
    reader.closeStream(notes);

    reader.close();
    expectClosed(reader);
}

// For these files open() returns false instead of throwing, and it also drops what it had read
// before the refusal, such as a first channel that opened without trouble.
TEST_F(QloFileReading, RefusedFilesLeaveTheReaderClosed)
{
    Header badMagic = offsetChannel();
    badMagic.magic[0] = 'X';
    Header code5 = offsetChannel();
    code5.code = 5;
    code5.dataSize = 5;
    // The header stops before its position record version, so the reader runs out of bytes there.
    const std::string cutHeader = offsetChannel().bytes().substr(0, 70);
    // A complete channel. Two cases put it in front of the bad one, so that the refusal comes with
    // a channel already open.
    const std::vector<Entry> good = {{A + ".qcf", offsetChannel().bytes()},
                                     {A + ".qcd", offsetData()}};
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"a header without its data entry", {{A + ".qcf", offsetChannel().bytes()}}},
        {"a later channel without its data entry",
         {good[0], good[1], {B + ".qcf", fixedChannel().bytes()}, {"notes", texts({u"n"})}}},
        {"value type code 5", {{A + ".qcf", code5.bytes()}, {A + ".qcd", offsetData()}}},
        {"a wrong magic", {good[0], good[1], {B + ".qcf", badMagic.bytes()}}},
        {"no position record version", {{A + ".qcf", cutHeader}, {A + ".qcd", offsetData()}}},
    };
    // One reader goes through all the cases, so each open() also has to work after the refusal
    // before it.
    QloFileReader reader;
    reader.setLoggerSerial(L"S-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as true, so that the check below passes only if open() really returned false.
        bool opened = true;
        EXPECT_NO_THROW(opened = reader.open(file(c.entries)));
        EXPECT_FALSE(opened);
        expectClosed(reader);
    }
    // Not a compound file at all, and after it a path where there is no file.
    korr::testing::writeFile(dir_ / "plain.qlo", std::string(5000, 'x'));
    EXPECT_FALSE(reader.open(pathText(dir_ / "plain.qlo")));
    expectClosed(reader);
    EXPECT_FALSE(reader.open(pathText(dir_ / "absent.qlo")));
    expectClosed(reader);
    // The serial was set before the first refusal and has to survive all of them.
    EXPECT_EQ(reader.loggerSerial(), korr::String(L"S-1"));

    // A channel without blocks needs no data entry.
    Header empty = offsetChannel();
    // With no position records the channel is left out before its data entry matters. The same
    // single entry with records is refused in the first case above.
    empty.records.clear();
    ASSERT_TRUE(reader.open(file({{A + ".qcf", empty.bytes()}})));
    EXPECT_EQ(reader.channelCount(), 0u);
}

TEST_F(QloFileReading, RefusalsWithAMessageThrow)
{
    Header v3 = offsetChannel();
    v3.version = 3;
    Header width5 = offsetChannel();
    width5.width = 5;
    Header record1 = offsetChannel();
    record1.recordVersion = 1;
    struct Case
    {
        const char* what;
        Header header;
        const char* message;
    };
    const Case cases[] = {
        {"version 3", v3, "QLO version not supported by this application (version=3)."},
        {"offset width 5", width5, "Invalid offset size"},
        {"position record version 1", record1, "Unsupported 'Position Record' version: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QloFileReader reader;
        // Channel A is complete and comes first, so it is already open when the header of B makes
        // open() throw.
        const std::vector<Entry> entries = {{A + ".qcf", offsetChannel().bytes()},
                                            {A + ".qcd", offsetData()},
                                            {B + ".qcf", c.header.bytes()},
                                            {B + ".qcd", offsetData()}};
        // Stays empty if nothing is thrown, so a missing exception fails the comparison as well.
        std::string message;
        try {
            reader.open(file(entries));
        } catch (const korr::Exception& e) {
            message = e.message().toUtf8();
        }
        EXPECT_EQ(message, c.message);
        // What was opened so far stays until the reader is closed or
        // opens again.
        EXPECT_EQ(reader.channelCount(), 1u);
        // The reader still holds the file of the failed open(), so the next one is written under
        // another name and does not replace it.
        ASSERT_TRUE(reader.open(file(
            {{A + ".qcf", offsetChannel().bytes()}, {A + ".qcd", offsetData()}}, "other.qlo")));
        // One and not two: the new open() lets go of the channel that the failed one had left.
        EXPECT_EQ(reader.channelCount(), 1u);
    }
}

TEST_F(QloFileReading, Markers)
{
    std::string cut = markers({{1500, 1, 0, u"first"}, {2500, 2, 0, u"second"}});
    // The entry now ends inside the second marker. An incomplete marker is dropped whole, while
    // the complete one before it is kept.
    cut.resize(cut.size() - 3);
    struct Case
    {
        const char* what;
        std::string entry;
        std::size_t count;
    };
    // None of these entries makes open() fail: a marker list that cannot be read costs markers,
    // not the log.
    const Case cases[] = {
        {"version 1 gives none", markers({{1500, 1, 0, u"first"}}, 1), 0},
        {"a cut marker ends the list", cut, 1},
        {"the magic only", markers({}), 0},
        {"cut inside the version", markers({}).substr(0, 26), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QloFileReader reader;
        ASSERT_TRUE(reader.open(file({{"markers.qlm", c.entry}})));
        ASSERT_EQ(reader.markers().size(), c.count);
        if (c.count)
            EXPECT_EQ(reader.markers()[0], (lumo::QloMarker{1500, 1, 0, L"first"}));
        // Reading again appends.
        reader.readMarkers();
        // open() has already read the list once, so one marker becomes two and an empty list stays
        // empty. The list is cleared by open(), not by readMarkers().
        EXPECT_EQ(reader.markers().size(), 2 * c.count);
    }
}

TEST_F(QloFileReading, ASecondOpenShowsOnlyItsOwnFile)
{
    const korr::String full = file(
        {
            {"ecu_info", texts({u"ECU type", u"1.02"}), 1024},
            {A + ".qcf", offsetChannel().bytes()},
            {A + ".qcd", offsetData()},
            {B + ".qcf", fixedChannel().bytes()},
            {B + ".qcd", fixedData()},
            {"markers.qlm", markers({{1500, 1, 0, u"m1"}})},
            {"notes", texts({u"notes"})},
            {"meta_notes", texts({u"<meta/>"})},
        },
        "full.qlo");
    const korr::String bare =
        file({{B + ".qcf", fixedChannel().bytes()}, {B + ".qcd", fixedData()}}, "bare.qlo");
    // A compound file without entries is still a log that opens.
    const korr::String none = file({}, "none.qlo");

    // The files are opened from the fullest to the empty one, so anything left over from the file
    // before would show.
    QloFileReader reader;
    ASSERT_TRUE(reader.open(full));
    reader.setLoggerVersion(L"v1.5");
    EXPECT_EQ(reader.channelCount(), 2u);
    EXPECT_EQ(reader.markers().size(), 1u);

    ASSERT_TRUE(reader.open(bare));
    EXPECT_EQ(reader.path(), bare);
    ASSERT_EQ(reader.channelCount(), 1u);
    // This is the type of B. Channel 0 of the full file was A, which has another type.
    EXPECT_EQ(reader.channel(0).header().valueTypeCode(), 0x48u);
    EXPECT_TRUE(reader.markers().empty());
    EXPECT_TRUE(reader.notes().empty());
    EXPECT_TRUE(reader.metaNotes().empty());
    EXPECT_TRUE(reader.ecuType().empty());
    EXPECT_TRUE(reader.ecuVersion().empty());
    EXPECT_EQ(reader.endTime(), reader.channel(0).endTime());
    EXPECT_EQ(reader.loggerVersion(), korr::String(L"v1.5")); // the owner's

    // No channels at all: end time 0.
    ASSERT_TRUE(reader.open(none));
    EXPECT_EQ(reader.channelCount(), 0u);
    EXPECT_EQ(reader.endTime(), 0u);
    EXPECT_EQ(reader.streamCount(), 0u);
}

TEST_F(QloFileReading, CountsFromTheFileAreCheckedBeforeAllocating)
{
    // Texts and a marker whose counts run far past their entries; then the
    // same in entries whose three lengths claim a terabyte the chains do not
    // hold.
    Bytes huge;
    // The count announces 2147483647 characters, and a single one follows.
    huge.u32(0x7FFFFFFF).u16('x');
    Bytes hugeMarker;
    // The marker is complete up to the length of its text, which claims 4294967295 characters with
    // nothing behind it. A byte size worked out from it in 32 bits would wrap around.
    hugeMarker.raw(kMarkersMagic).u32(0).u64(1).u32(1).u32(0).u32(0xFFFFFFFF);
    for (const bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "claimed lengths" : "true lengths");
        // The meta notes start with a good text followed by a broken one, and the good one has to
        // be kept.
        std::vector<Entry> entries = {{"ecu_info", huge.b, 1024},
                                      {"notes", huge.b},
                                      {"meta_notes", texts({u"kept"}) + huge.b},
                                      {"markers.qlm", hugeMarker.b},
                                      {A + ".qcf", offsetChannel().bytes()},
                                      {A + ".qcd", offsetData()}};
        // The meta notes and the channel header keep their true lengths; the other entries claim
        // 2^40 bytes in all copies of the length.
        if (claimed)
            for (Entry& e : entries)
                if (e.name != "meta_notes" && e.name != A + ".qcf")
                    for (auto& copy : e.lengths)
                        copy = 1ull << 40;
        QloFileReader reader;
        // A text that cannot be read is left empty and does not make the file a refused one.
        ASSERT_TRUE(reader.open(file(entries)));
        EXPECT_TRUE(reader.ecuType().empty());
        EXPECT_TRUE(reader.notes().empty());
        EXPECT_EQ(reader.metaNotes(), korr::String(L"kept"));
        EXPECT_TRUE(reader.markers().empty());
        // A data entry claiming more than its chain holds reads no further
        // than the chain.
        ASSERT_EQ(reader.channelCount(), 1u);
        std::uint16_t values[64];
        // There is room for 64 samples, but the 20 bytes of data hold five. Under a claimed length
        // the reader may stop earlier, so the check is an upper bound there.
        const std::uint32_t read = reader.channel(0).readSamples2(values, nullptr, 64);
        if (claimed)
            EXPECT_LE(read, 5u);
        else
            EXPECT_EQ(read, 5u);
    }
}

TEST_F(QloFileReading, WriterMadeFiles)
{
    const std::filesystem::path target = dir_ / "written.qlo";
    std::vector<std::string> ids;
    {
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(pathText(target)));
        // Width 255 leaves the choice to the writer, which takes two-byte offsets for ticks of 1
        // ms.
        const std::size_t rpm =
            writer.addChannel({2, {1, 1000}, 255, L"<channel src_name=\"rpm\"/>"});
        const std::size_t unused = writer.addChannel({0x84, {1, 1000}, 2, L""});
        const std::size_t fixed = writer.addChannel({0x44, {1, 100}, 0, L""});
        ASSERT_TRUE(writer.writeEcuInfo(L"ECU type", L"2.10"));
        const std::uint16_t rpmValues[] = {800, 850, 900};
        // 70000 - 5 = 69995 is more than 65535, so a second block opens at 70000 and the last
        // sample is stored there with offset 10. That makes the two position records expected
        // below.
        const std::uint64_t rpmTicks[] = {5, 70000, 70010}; // a gap past the largest offset
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writer.channel(rpm).writeSample(rpmTicks[i], &rpmValues[i]));
        for (std::uint32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(writer.channel(fixed).writeSample(i, &i));
        ASSERT_TRUE(writer.addMarker(lumo::QloMarker::at(1500)));
        ASSERT_TRUE(writer.addMarker({2500, 2, 9, L"second"}));
        ASSERT_TRUE(writer.appendNote(L"Notes \u00e9"));
        for (std::size_t c : {rpm, unused, fixed})
            ids.push_back(writer.channel(c).id());
        // The log reaches its path only when the writer closes it, so this has to come before the
        // reader opens it.
        ASSERT_TRUE(writer.close());
    }

    QloFileReader reader;
    ASSERT_TRUE(reader.open(pathText(target)));
    EXPECT_EQ(reader.ecuType(), korr::String(L"ECU type"));
    EXPECT_EQ(reader.ecuVersion(), korr::String(L"2.10"));
    EXPECT_EQ(reader.notes(), korr::String(L"Notes \u00e9"));
    EXPECT_EQ(reader.markers(),
              (std::deque<lumo::QloMarker>{lumo::QloMarker::at(1500), {2500, 2, 9, L"second"}}));
    // The channel without samples has no block and is left out.
    ASSERT_EQ(reader.channelCount(), 2u);
    lumo::QloReaderStream& rpm = reader.channel(0);
    lumo::QloReaderStream& fixed = reader.channel(1);
    EXPECT_EQ(rpm.header().positionRecords().size(), 2u);
    EXPECT_EQ(fixed.header().valueTypeCode(), 0x44u);
    EXPECT_EQ(reader.endTime(), 70010000u);

    std::uint16_t values[4];
    std::uint64_t times[4];
    ASSERT_EQ(rpm.readSamples2(values, times, 4), 3u);
    EXPECT_EQ(std::vector<std::uint16_t>(values, values + 3),
              (std::vector<std::uint16_t>{800, 850, 900}));
    EXPECT_EQ(std::vector<std::uint64_t>(times, times + 3),
              (std::vector<std::uint64_t>{5000, 70000000, 70010000}));
    // Four-byte values come back as raw bits with no conversion to a floating-point number, so the
    // integers written above can be compared directly.
    std::uint32_t floats[4];
    ASSERT_EQ(fixed.readSamples4(floats, times, 4), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(floats, floats + 3),
              (std::vector<std::uint32_t>{0, 1, 2}));
    // A tick lasts 1/100 s, which is 10000 microseconds.
    EXPECT_EQ(std::vector<std::uint64_t>(times, times + 3),
              (std::vector<std::uint64_t>{0, 10000, 20000}));
}

} // namespace qlofilereadertest
