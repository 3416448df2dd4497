// PC log entries assembled byte by byte and read back: channel headers and
// their block index, markers and texts.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloEntryReader.h"
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/tests/QloAssembly.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace qlofilereadtest {

using namespace qloassembly;
using korr::testing::pathText;
using lumo::QloChannelHeader;
using lumo::QloPositionRecord;

// The readers work on an opened compound file, so the tests write their entries to a temporary
// directory and open the result from there instead of passing bytes in memory.
class QloFileRead : public ::testing::Test
{
protected:
    // Writes the entries as a file and opens it.
    korr::CompoundFile& open(const std::vector<Entry>& entries)
    {
        korr::testing::writeFile(dir_ / "log.qlo", compoundFile(entries));
        // Replaces the file of an earlier call, so a reference returned before is no longer valid
        // after the next open or readHeader.
        file_ = std::make_unique<korr::CompoundFile>();
        // ASSERT_TRUE can't stand in a function that returns a value. A failed open is therefore
        // recorded, and the test goes on.
        EXPECT_TRUE(file_->open(pathText(dir_ / "log.qlo")));
        return *file_;
    }

    // The header entry "A.qcf" holding `bytes`, read; an exception's message
    // goes to `error`.
    std::optional<QloChannelHeader> readHeader(const std::string& bytes,
                                               std::string* error = nullptr)
    {
        korr::CompoundFile& file = open({{"A.qcf", bytes}});
        QloChannelHeader header(3);
        try {
            // A header can be refused in two ways: read returns false, or it throws with a
            // message. Both give nullopt here, and `error` stays as it was in the first case,
            // which lets a caller tell them apart.
            if (!header.read(file, "A.qcf"))
                return std::nullopt;
        } catch (const korr::Exception& e) {
            if (error)
                *error = e.message().toUtf8();
            return std::nullopt;
        }
        return header;
    }

    // Members are destroyed in reverse order, so the compound file goes before the directory that
    // holds it.
    korr::testing::TempDir dir_;
    std::unique_ptr<korr::CompoundFile> file_;
};

// Each case changes a few fields of a header that is otherwise accepted, and lists what the reader
// should derive from it. The description, the channel index and the record count are the same
// throughout.
TEST_F(QloFileRead, RecordFormatFields)
{
    struct Case
    {
        const char* what;
        Header header;
        std::uint32_t code, dataSize;
        // The time base is the length of a tick in seconds as a fraction: 1000 ticks per second
        // give 1/1000.
        std::uint64_t numerator, denominator;
        unsigned width;
    };
    // Starts from the default header with one position record and applies the change, so a case
    // spells out only what it is about.
    auto make = [](auto change) {
        Header h;
        h.records = {{0, 0}};
        change(h);
        return h;
    };
    const Case cases[] = {
        {"short structure", make([](Header&) {}), 2, 2, 1, 1000, 2},
        {"no ticks per second: milliseconds", make([](Header& h) { h.ticksPerSecond = 0; }), 2, 2,
         1, 1000, 2},
        {"long structure", make([](Header& h) {
             // The long structure carries its own fraction, which takes precedence over the ticks
             // per second: 3/1000000 is read as it stands.
             h.version = 2;
             h.structureSize = 36;
             h.numerator = 3;
             h.denominator = 1000000;
         }),
         2, 2, 3, 1000000, 2},
        {"long structure, zero denominator: ticks per second", make([](Header& h) {
             // The numerator 7 is dropped together with the zero denominator, and the result is
             // 1/250 and not 7/250.
             h.version = 2;
             h.structureSize = 36;
             h.ticksPerSecond = 250;
             h.numerator = 7;
         }),
         2, 2, 1, 250, 2},
        {"version 2 with the short structure", make([](Header& h) { h.version = 2; }), 2, 2, 1,
         1000, 2},
        {"version 0", make([](Header& h) { h.version = 0; }), 2, 2, 1, 1000, 2},
        {"code 0 from the data size", make([](Header& h) {
             // With code 0 the data size doubles as the type code, so 4 bytes give code 4.
             h.code = 0;
             h.dataSize = 4;
         }),
         4, 4, 1, 1000, 2},
        {"float", make([](Header& h) {
             h.code = 0x44;
             h.dataSize = 4;
         }),
         0x44, 4, 1, 1000, 2},
        {"width: the field's low byte", make([](Header& h) { h.width = 0x0103; }), 2, 2, 1, 1000,
         3},
        {"width outside the readable ones is kept", make([](Header& h) { h.width = 5; }), 2, 2, 1,
         1000, 5},
        {"structure size between 20 and 36 holds the pair", make([](Header& h) {
             // The fraction counts as present although the structure is 8 bytes shorter than the
             // full 36, so a reader must not test for 36 alone.
             h.structureSize = 28;
             h.numerator = 1;
             h.denominator = 50;
         }),
         2, 2, 1, 50, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto header = readHeader(c.header.bytes());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->valueTypeCode(), c.code);
        EXPECT_EQ(header->dataSize(), c.dataSize);
        EXPECT_EQ(header->timeBase(), (korr::RationalU64{c.numerator, c.denominator}));
        EXPECT_EQ(header->offsetWidth(), c.width);
        // The index is the 3 that readHeader passes to the constructor. It doesn't come from the
        // file.
        EXPECT_EQ(header->channelIndex(), 3u);
        EXPECT_EQ(header->description(), korr::String(L"<channel/>"));
        ASSERT_EQ(header->positionRecords().size(), 1u);
    }
}

// Separates entries that are not channel headers or are cut short, which give false, from
// recognized headers with contents that can't be used, which throw. The message texts are compared
// in full.
TEST_F(QloFileRead, RefusedHeaders)
{
    struct Case
    {
        const char* what;
        Header header;
        const char* error; // null: read gives false
    };
    auto make = [](auto change) {
        Header h;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"version 3", make([](Header& h) { h.version = 3; }),
         "QLO version not supported by this application (version=3)."},
        {"structure size 37", make([](Header& h) { h.structureSize = 37; }),
         "Unsupported record format structure size"},
        {"float code with 8 bytes", make([](Header& h) {
             // Code 0x44 is accepted with 4 bytes in the test above, so it is the size alone that
             // makes this one fail.
             h.code = 0x44;
             h.dataSize = 8;
         }),
         "Data field size mismatch with value type size"},
        {"code 0 with a size above 15", make([](Header& h) {
             // 0x14 is 20. The size can stand in for a missing code up to 15, and beyond that the
             // header is refused.
             h.code = 0;
             h.dataSize = 0x14;
         }),
         "Data field size mismatch with value type size"},
        {"position record version 1", make([](Header& h) { h.recordVersion = 1; }),
         "Unsupported 'Position Record' version: 1"},
        {"magic", make([](Header& h) { h.magic[30] = 0x1B; }), nullptr},
        {"magic of the markers", make([](Header& h) { h.magic = kMarkersMagic + "1234567"; }),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(readHeader(c.header.bytes(), &error));
        // A null error expects an empty string, so these cases also fail if read throws instead of
        // returning false.
        EXPECT_EQ(error, c.error ? c.error : "");
    }

    // Cut anywhere before the position record version: false.
    const std::string whole = Header().bytes();
    // The default description has 10 units, so it starts at byte 39 and ends at 59. The cuts fall
    // in the magic, at the edges of the fields after it, inside the text and inside the structure.
    for (std::size_t size : {0, 30, 31, 35, 38, 40, 50, 59, 64, 68})
        EXPECT_FALSE(readHeader(whole.substr(0, size))) << size;
    // A header that ends after the position record version, with no records behind it, is
    // complete.
    EXPECT_TRUE(readHeader(whole));
    // No header entry at all.
    korr::CompoundFile& file = open({{"B.qcf", whole}});
    // A missing entry is reported like an unreadable one, by false and without an exception.
    QloChannelHeader header(0);
    EXPECT_FALSE(header.read(file, "A.qcf"));
}

// The fields after the text have no fixed place, so a wrong length would shift everything behind
// it. The texts are empty, short, longer than a 4096-byte page, and a character outside the basic
// plane.
TEST_F(QloFileRead, DescriptionLengthGivesTheStructureOffset)
{
    // D = 39 + 2N: the structure follows the description's last unit.
    for (const std::u16string& description :
         {std::u16string(), std::u16string(u"<c a=\"\u00e9\"/>"), std::u16string(3000, u'x'),
          std::u16string(u"\U0001F600")}) {
        Header h;
        h.description = description;
        // Code and size differ from the defaults, so that the right value at the end shows that
        // the structure was found where it begins.
        h.code = 0x88;
        h.dataSize = 8;
        h.records = {{5, 0}};
        // 39 bytes come before the text, then 2 per unit, 20 for the short structure, 4 for the
        // record version and 24 for one record. N counts UTF-16 units and not characters: the last
        // text is one character but two units, which makes 91 bytes.
        ASSERT_EQ(h.bytes().size(), 39 + 2 * description.size() + 20 + 4 + 24);
        const auto header = readHeader(h.bytes());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->description().toUtf16(), description);
        EXPECT_EQ(header->valueTypeCode(), 0x88u);
    }
}

// Numbers in a file may claim far more than is there. The reader must not size its memory by them,
// and a count that can't be met has to end in a refusal or in the part that exists.
TEST_F(QloFileRead, CountsFromTheFileAreCheckedBeforeAllocating)
{
    // A description count beyond the entry's bytes: the header is refused.
    Header h;
    std::string bytes = h.bytes();
    const std::uint32_t huge = 0x7FFFFFFF;
    // The description's unit count lies at byte 35, right before the text. 0x7FFFFFFF units would
    // take almost 4 GiB.
    std::memcpy(bytes.data() + 35, &huge, 4);
    EXPECT_FALSE(readHeader(bytes));

    // An entry claiming far more bytes than its chain holds: the count fits
    // the claimed length, and the read fails where the chain ends, having
    // taken memory only for the units that are there.
    Entry claimed{"A.qcf", bytes};
    // The copies of the length are set alike, so the claim doesn't contradict itself. At 2 to the
    // 40th bytes it exceeds what the count asks for, and a check against the length alone would
    // let the count pass.
    for (auto& copy : claimed.lengths)
        copy = 1ull << 40;
    {
        korr::CompoundFile& file = open({claimed});
        QloChannelHeader header(0);
        EXPECT_FALSE(header.read(file, "A.qcf"));
    }

    // Position records of such an entry: those of its first page, which the
    // chain holds whole (the 83 header bytes leave room for 167).
    for (int i = 0; i < 200; ++i)
        h.records.push_back({std::uint64_t(i), std::uint64_t(i) * 10});
    // Only the content is replaced and the false lengths stay. 83 bytes plus 200 records of 24
    // make 4883, which runs 787 bytes into a second page.
    claimed.content = h.bytes();
    korr::CompoundFile& file = open({claimed});
    QloChannelHeader header(0);
    ASSERT_TRUE(header.read(file, "A.qcf"));
    // 4013 bytes are left after the header, enough for 167 records and 5 bytes. The record split
    // by the page end is dropped, while the header itself stays readable.
    EXPECT_EQ(header.positionRecords().size(), (4096u - 83) / 24);
}

// Covers a closed channel, one whose last record is incomplete, and one without records. The last
// two are still accepted as headers.
TEST_F(QloFileRead, PositionRecords)
{
    Header h;
    h.records = {{100, 0}, {70000, 40}, {140000, 88}};
    const auto closed = readHeader(h.bytes());
    ASSERT_TRUE(closed);
    const std::vector<QloPositionRecord> expected = {
        {100, 0, 0xFFFF, 0, -1, 0}, {70000, 40, 0xFFFF, 0, -1, 0}, {140000, 88, 0xFFFF, 0, -1, 0}};
    EXPECT_EQ(closed->positionRecords(), expected);
    EXPECT_TRUE(closed->sorted());
    EXPECT_EQ(closed->firstTick(), 100u);
    EXPECT_EQ(closed->uniformStep(), 0u); // only fixed-rate channels have one

    // A channel that was not closed: its last record has 16 bytes and is dropped.
    h.lastCut = true;
    // The two complete records before the cut one must come through unchanged.
    const auto unclosed = readHeader(h.bytes());
    ASSERT_TRUE(unclosed);
    EXPECT_EQ(unclosed->positionRecords(),
              std::vector<QloPositionRecord>(expected.begin(), expected.begin() + 2));

    // No records at all.
    h.records.clear();
    const auto none = readHeader(h.bytes());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->positionRecords().empty());
    // With no records there is nothing to point at, so the result is null. A channel with at least
    // one record gives a record for any of the ticks tried in the next test.
    EXPECT_EQ(none->findRecord(5), nullptr);
    // 0 is also a possible first tick, so a caller has to look at the records to tell an empty
    // channel from one that starts at 0.
    EXPECT_EQ(none->firstTick(), 0u);
}

// The lookup works in three ways, by division for a uniform step, by search for sorted ticks and
// by a walk for unsorted ones. They differ when a tick falls exactly on the start of a block, and
// the cases hold on to that difference.
TEST_F(QloFileRead, FindRecord)
{
    struct Case
    {
        const char* what;
        unsigned width;
        std::vector<std::uint64_t> ticks;
        std::uint32_t step;
        std::uint64_t tick;
        // The expected record as an index into positionRecords, which is also the pointer
        // difference taken below.
        std::ptrdiff_t found;
    };
    // With a step of 100, tick 250 gives (250 - 100) / 100 = 1, tick 200 gives 1 as well, and 9999
    // is limited to the last index. The search in sorted ticks picks the last record before the
    // tick, so 200 gives index 0 and 300 gives 1. The walk does accept a block that starts on the
    // tick. A tick before the first record gives index 0 in each of the three.
    const Case cases[] = {
        {"uniform: before the first", 0, {100, 200, 300}, 100, 40, 0},
        {"uniform: inside", 0, {100, 200, 300}, 100, 250, 1},
        {"uniform: on a start", 0, {100, 200, 300}, 100, 200, 1},
        {"uniform: past the last", 0, {100, 200, 300}, 100, 9999, 2},
        {"uneven fixed rate has no step", 0, {100, 200, 350}, 0, 200, 0},
        {"single", 2, {100}, 0, 5, 0},
        {"sorted: before the first", 2, {100, 200, 300}, 0, 40, 0},
        {"sorted: inside", 2, {100, 200, 300}, 0, 250, 1},
        {"sorted: a later block's start lands on the block before", 2, {100, 200, 300}, 0, 200, 0},
        {"sorted: past the last", 2, {100, 200, 300}, 0, 301, 2},
        {"sorted: on the last start", 2, {100, 200, 300}, 0, 300, 1},
        {"unsorted: the walk finds the block that starts there",
         2,
         {100, 300, 400, 200},
         0,
         300,
         1},
        {"unsorted: stops at the first later record", 2, {100, 300, 200}, 0, 250, 0},
        {"unsorted: before all", 2, {100, 300, 50}, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Header h;
        // Width 0 stands for a fixed rate, the one kind of channel that can have a uniform step.
        // Ticks 100, 200, 350 are uneven, so that case has step 0 and behaves like the sorted
        // ones.
        h.width = c.width;
        for (std::uint64_t t : c.ticks)
            h.records.push_back({t, 0});
        const auto header = readHeader(h.bytes());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->uniformStep(), c.step);
        const QloPositionRecord* found = header->findRecord(c.tick);
        ASSERT_TRUE(found);
        // findRecord returns a pointer into the header's own records, so it is valid no longer
        // than the header.
        EXPECT_EQ(found - header->positionRecords().data(), c.found);
        EXPECT_EQ(header->nextRecord(&header->positionRecords().back()), nullptr);
        // The last record has no successor, and with a single record the first is also the last,
        // so null is expected there too.
        EXPECT_EQ(header->nextRecord(&header->positionRecords().front()),
                  header->positionRecords().size() > 1 ? &header->positionRecords()[1] : nullptr);
    }
}

// readQloMarkers reports no errors here: a missing entry, another version and an entry without
// markers all leave the list empty, and a damaged end keeps what came before it.
TEST_F(QloFileRead, Markers)
{
    const std::vector<Marker> list = {{1500, 1, 7, u"first"}, {2500, 0, 0, u""}};
    std::string cut = markers({{1500, 1, 7, u"first"}, {2500, 0, 0, u""}, {3500, 3, 0, u"cut"}});
    // One byte less is enough to make the third marker incomplete. The two before it have to be
    // kept.
    cut.resize(cut.size() - 1);
    std::string wrongMagic = markers(list);
    // A changed first byte of the magic must not stop the reading, unlike in a channel header,
    // where a changed byte leads to a refusal.
    wrongMagic[0] = 'X';
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        std::size_t count;
    };
    const Case cases[] = {
        {"two", {{"markers.qlm", markers(list)}}, 2},
        {"a cut marker ends the list", {{"markers.qlm", cut}}, 2},
        {"the magic is not compared", {{"markers.qlm", wrongMagic}}, 2},
        {"version 1 gives none", {{"markers.qlm", markers(list, 1)}}, 0},
        {"no entry", {{"notes", texts({u"n"})}}, 0},
        {"header only", {{"markers.qlm", markers({})}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::deque<lumo::QloMarker> read;
        lumo::readQloMarkers(open(c.entries), read);
        ASSERT_EQ(read.size(), c.count);
        // The markers are compared with the start of `list`, so a case has to begin with the same
        // markers and can't expect more than two.
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(read[i].time, list[i].time);
            EXPECT_EQ(read[i].number, list[i].number);
            EXPECT_EQ(read[i].reserved, list[i].reserved);
            EXPECT_EQ(read[i].text.toUtf16(), list[i].text);
        }
    }
}

// readQloTexts fills an array of strings in file order and returns whether it got the number asked
// for. Line breaks and characters outside the basic plane must come through unchanged.
TEST_F(QloFileRead, Texts)
{
    std::string cut = texts({u"ECU type", u"1.02"});
    // Two bytes are one UTF-16 unit, so the text "1.02" lacks its last character while its count
    // still includes it.
    cut.resize(cut.size() - 2);
    korr::CompoundFile& file = open({
        {"ecu_info", texts({u"ECU type", u"1.02"}), 1024},
        {"notes", texts({u"Line 1\r\nLine \u00e9 \U0001F600"})},
        {"meta_notes", texts({u""})},
        {"cut", cut},
    });
    korr::String info[2];
    EXPECT_TRUE(lumo::readQloTexts(file, "ecu_info", info, 2));
    EXPECT_EQ(info[0], korr::String(L"ECU type"));
    EXPECT_EQ(info[1], korr::String(L"1.02"));
    // The old value shows that an empty text is a successful read that overwrites, in contrast to
    // a text that couldn't be read.
    korr::String notes, meta = L"old";
    EXPECT_TRUE(lumo::readQloTexts(file, "notes", &notes, 1));
    EXPECT_EQ(notes.toUtf16(), u"Line 1\r\nLine \u00e9 \U0001F600");
    EXPECT_TRUE(lumo::readQloTexts(file, "meta_notes", &meta, 1));
    EXPECT_EQ(meta, korr::String());

    // A text cut short leaves its string as it was.
    korr::String partial[2] = {L"a", L"b"};
    // False doesn't mean that nothing was changed: the first string has already been replaced when
    // the second one fails. A caller that needs both or none has to read into temporaries.
    EXPECT_FALSE(lumo::readQloTexts(file, "cut", partial, 2));
    EXPECT_EQ(partial[0], korr::String(L"ECU type"));
    EXPECT_EQ(partial[1], korr::String(L"b"));
    EXPECT_FALSE(lumo::readQloTexts(file, "absent", partial, 1));
}

// The reader presents the pages of an entry as one run of bytes. The test checks reads over a page
// end, the exact end of the entry, and that a failed call leaves the position alone.
TEST_F(QloFileRead, EntryReaderPagesAndSeeks)
{
    std::string content(3 * 4096 + 100, '\0');
    // 7 * 4096 is a multiple of 256, so i * 7 alone would give identical pages. The term i / 251
    // makes them differ, and a read from the wrong page is noticed.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    korr::CompoundFile& file = open({{"data", content, 512}});
    korr::CompoundFileReader* entry = file.openStream("data");
    ASSERT_TRUE(entry);
    lumo::QloEntryReader reader(entry);
    std::string got(5000, '\0');
    ASSERT_TRUE(reader.read(got.data(), 5000)); // across a page end
    EXPECT_EQ(got, content.substr(0, 5000));
    // Reading nothing succeeds, and the null pointer isn't needed for it.
    EXPECT_TRUE(reader.read(nullptr, 0));
    ASSERT_TRUE(reader.seek(4090));
    // Bytes 4090 to 4099 lie on both sides of the page end at 4096, this time after a seek and not
    // in a read from the start.
    ASSERT_TRUE(reader.read(got.data(), 10));
    EXPECT_EQ(got.substr(0, 10), content.substr(4090, 10));
    EXPECT_TRUE(reader.seek(content.size())); // the length: nothing left to read
    char byte;
    EXPECT_FALSE(reader.read(&byte, 1));
    // One past the length is refused, and the position stays at the end, where the last good seek
    // put it.
    EXPECT_FALSE(reader.seek(content.size() + 1));
    EXPECT_EQ(reader.position(), content.size());
    ASSERT_TRUE(reader.seek(content.size() - 3));
    // Three bytes are left and four are asked for. The read fails as a whole and uses up none of
    // them, as the next read of three shows.
    EXPECT_FALSE(reader.read(got.data(), 4));
    ASSERT_TRUE(reader.read(got.data(), 3));
    EXPECT_EQ(got.substr(0, 3), content.substr(content.size() - 3));
    // The stream is given back to the file that opened it once the reader is done with it.
    file.closeStream(entry);
}

// Writes the seed inputs of the PC log fuzz target, assembled byte by byte,
// into the folder named by KORR_QLO_SEEDS. Run on demand:
//   analysis_logs_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
TEST(QloFileSeeds, DISABLED_WriteFuzzSeeds)
{
    const char* folder = std::getenv("KORR_QLO_SEEDS");
    // Without a folder there is nowhere to write, so the run counts as skipped and not as failed.
    if (!folder)
        GTEST_SKIP() << "KORR_QLO_SEEDS is not set";
    const auto write = [folder](const char* name, const std::string& bytes) {
        korr::testing::writeFile(std::filesystem::path(folder) / name, bytes);
    };
    // A channel is a pair of entries with the same name, the header in .qcf and the samples in
    // .qcd. The two names keep the channels of the full file apart.
    const std::string A = "000102030405060708090A0B0C0D0E0F",
                      B = "F0E1D2C3B4A5968778695A4B3C2D1E0F";
    Header h1; // milliseconds, 2-byte offsets, u16 values, two blocks
    h1.description = u"<channel src_name=\"rpm\" address=\"4096\" size=\"2\" comcode=\"0\" "
                     u"comcode32=\"0\" signed=\"false\"/>";
    // The second block starts at byte 12 of the samples: the first holds three pairs of a 2-byte
    // offset and a 2-byte value. One of its offsets is 65535, the largest that fits the width.
    h1.records = {{100, 0}, {70000, 12}};
    Bytes d1;
    d1.u16(0).u16(1000).u16(10).u16(1010).u16(65535).u16(1020).u16(0).u16(1030).u16(5).u16(1040);
    Header h2; // fixed rate, long structure, doubles
    h2.version = 2;
    h2.structureSize = 36;
    // At a fixed rate the samples carry no offsets, so the data below consists of four 8-byte
    // values and nothing else.
    h2.width = 0;
    h2.code = 0x48;
    h2.dataSize = 8;
    h2.numerator = 1;
    h2.denominator = 100;
    h2.records = {{0, 0}};
    Bytes d2;
    // The bits are those of 1.0 as an IEEE 754 double, and adding i gives the next larger doubles.
    for (int i = 0; i < 4; ++i)
        d2.u64(0x3FF0000000000000ull + i);
    const std::vector<Entry> full = {
        {"ecu_info", texts({u"ECU type", u"1.02"}), 1024},
        {A + ".qcf", h1.bytes()},
        {A + ".qcd", d1.b},
        {B + ".qcf", h2.bytes()},
        {B + ".qcd", d2.b},
        {"markers.qlm", markers({{1500, 1, 0, u"m1"}, {2500, 0, 0, u""}})},
        {"notes", texts({u"notes"})},
        {"meta_notes", texts({u"<meta/>"})},
    };
    write("full.qlo", compoundFile(full));

    // The seeds from here on are copies of the first header with one aspect changed, so that the
    // rest of the file stays well formed and the input gets as far as the code for that aspect.
    Header unclosed = h1;
    unclosed.lastCut = true;
    write("unclosed.qlo", compoundFile({{A + ".qcf", unclosed.bytes()}, {A + ".qcd", d1.b}}));
    Header badMagic = h1;
    badMagic.magic[0] = 'X';
    write("bad_magic.qlo", compoundFile({{A + ".qcf", badMagic.bytes()}, {A + ".qcd", d1.b}}));
    Header code5 = h1;
    code5.code = 5;
    code5.dataSize = 5;
    write("code5.qlo", compoundFile({{A + ".qcf", code5.bytes()}, {A + ".qcd", d1.b}}));
    Header v3 = h1;
    v3.version = 3;
    write("version3.qlo", compoundFile({{A + ".qcf", v3.bytes()}, {A + ".qcd", d1.b}}));
    Header widths = h1;
    widths.width = 3;
    widths.code = 0x83;
    widths.dataSize = 3;
    // A sample now takes 6 bytes, a 3-byte offset and a 3-byte value, so the blocks start 6 bytes
    // apart. The ticks 0, 5, 2 are out of order, which leads the lookup to its walk.
    widths.records = {{0, 0}, {5, 6}, {2, 12}};
    write("unsorted_width3.qlo", compoundFile({{A + ".qcf", widths.bytes()}, {A + ".qcd", d1.b}}));
    Entry unequal{A + ".qcf", h1.bytes()};
    // The three copies of the length disagree: one is too short, one matches the content and one
    // is far too long.
    unequal.lengths[0] = 10;
    unequal.lengths[1] = h1.bytes().size();
    unequal.lengths[2] = 1u << 30;
    write("unequal_lengths.qlo", compoundFile({unequal, {A + ".qcd", d1.b}}));
    std::string broken = compoundFile({{A + ".qcf", h1.bytes(), 64}, {A + ".qcd", d1.b}});
    put64(broken, 4096, 8); // the header entry's first link points back
    write("broken_chain.qlo", broken);
    write("markers_v1.qlo", compoundFile({{"markers.qlm", markers({{1, 1, 1, u"x"}}, 1)}}));
    // A compound file without entries is the smallest input, a log with neither channels nor
    // texts.
    write("no_channels.qlo", compoundFile({}));
}

} // namespace qlofilereadtest
