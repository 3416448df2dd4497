// The PC log writers: their bytes against the layout assembled by hand, and
// written channels read back.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/QloStreamWriter.h"
#include "analysis/logs/tests/QloAssembly.h"
#include "core/foundation/compression/CompoundFile.h"
#include "testing/FileSizeLimit.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
namespace qlofilewritetest {

using namespace qloassembly;
using korr::testing::pathText;
using lumo::QloChannelFormat;
using lumo::QloChannelHeader;
using lumo::QloPositionRecord;
using lumo::QloStreamWriter;

// The UUID 00 01 02 ... 0F.
korr::Uuid countingUuid()
{
    // A fixed identifier makes the entry names known in advance, so the tests can look the entries
    // up by name.
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return korr::Uuid::fromBytes(bytes);
}
// The writer's id() is the 16 bytes as upper-case hex digits without separators, and both entry
// names start with it.
const std::string kCountingName = "000102030405060708090A0B0C0D0E0F";

std::string entryBytes(korr::CompoundFile& file, const std::string& name)
{
    // A missing entry gives a text of its own, which keeps it apart from an entry that exists but
    // is empty. An empty entry still goes through read(), with size 0, and that has to succeed.
    korr::CompoundFileReader* entry = file.openStream(name);
    if (!entry)
        return "<none>";
    std::string bytes(entry->length(), '\0');
    EXPECT_TRUE(entry->read(bytes.data(), bytes.size()));
    file.closeStream(entry);
    return bytes;
}

// A sample's value bytes: n, n+1, ... (little-endian).
std::string valueBytes(std::uint32_t size, std::uint64_t n)
{
    // Byte i is n * 3 + i, cut to eight bits: sample 2 with four bytes is 6, 7, 8, 9. Neighbouring
    // samples therefore differ in every byte, and a swapped or shifted sample shows.
    std::string bytes;
    for (std::uint32_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(n * 3 + i));
    return bytes;
}

// writeChannel() leaves the finished file open in read_, where header() and data() look. A test
// that writes more than one file closes read_ before the next, since they all use the same path.
class QloWrite : public ::testing::Test
{
protected:
    std::filesystem::path path() const { return dir_ / "log.qlo"; }

    // One channel written straight into a compound file: the samples at
    // `ticks`, one by one or in one batch, closed or left open (the file
    // then copied as it stands).
    void writeChannel(const QloChannelFormat& format, const std::vector<std::uint64_t>& ticks,
                      bool closeChannel = true, bool batch = false)
    {
        // The checks in this helper end the helper alone when they fail; the calling test goes on
        // with whatever read_ holds.
        korr::CompoundFile file;
        ASSERT_TRUE(file.create(pathText(path())));
        QloStreamWriter writer(format);
        ASSERT_TRUE(writer.open(file, countingUuid()));
        EXPECT_EQ(writer.id(), kCountingName);
        // A batch needs at least one tick, because the addresses of the first sample are taken
        // below.
        if (batch) {
            // Tick and value lie side by side in one array. The writer gets the address of the
            // first of each and a common stride, so it has to step by sizeof(Sample) and not by
            // the size of a value.
            struct Sample
            {
                std::uint64_t tick;
                char value[8];
            };
            std::vector<Sample> samples(ticks.size());
            for (std::size_t i = 0; i < ticks.size(); ++i) {
                samples[i].tick = ticks[i];
                const std::string v = valueBytes(writer.dataSize(), i);
                // Values are at most eight bytes long, so they fit; shorter ones leave the rest of
                // the field zero.
                std::memcpy(samples[i].value, v.data(), v.size());
            }
            ASSERT_TRUE(writer.writeSamples(samples.size(), &samples.front().tick,
                                            samples.front().value, sizeof(Sample)));
        } else {
            for (std::size_t i = 0; i < ticks.size(); ++i)
                ASSERT_TRUE(writer.writeSample(ticks[i], valueBytes(writer.dataSize(), i).data()));
        }
        if (closeChannel) {
            // The channel goes first: closing it still writes into its entries, which needs the
            // compound file open.
            writer.close();
            file.close();
        } else {
            // Without the flush, samples still held in memory would be absent from the copy.
            ASSERT_TRUE(file.flush());
            std::filesystem::copy_file(path(), dir_ / "copy.qlo",
                                       std::filesystem::copy_options::overwrite_existing);
            // The copy takes over the path while the compound file keeps working on the file it
            // has open. What writer.close() adds afterwards therefore does not reach the file that
            // is read below.
            std::filesystem::rename(dir_ / "copy.qlo", path());
            writer.close();
        }
        ASSERT_TRUE(read_.open(pathText(path())));
    }

    std::string header() { return entryBytes(read_, kCountingName + ".qcf"); }
    std::string data() { return entryBytes(read_, kCountingName + ".qcd"); }

    // Declared before read_, so read_ is destroyed first and lets go of its file before the
    // directory is destroyed.
    korr::testing::TempDir dir_;
    korr::CompoundFile read_;
};

TEST_F(QloWrite, HeaderBytes)
{
    struct Case
    {
        const char* what;
        QloChannelFormat format;
        Header expected;
    };
    // Each expected header starts from the defaults of Header, and a case changes just the fields
    // in which it differs. The first case changes nothing, so the defaults describe two-byte
    // values at 1 ms with two-byte offsets.
    auto expect = [](auto change) {
        Header h;
        h.description = u"d";
        change(h);
        return h;
    };
    const Case cases[] = {
        {"milliseconds, automatic width", {2, {1, 1000}, 255, L"d"}, expect([](Header&) {})},
        {"reduced first", {4, {2, 2000}, 255, L"d"}, expect([](Header& h) {
             // 2/2000 is reduced to 1/1000 before the form is chosen. Unreduced, the numerator
             // above 1 would call for the long form.
             h.code = 4;
             h.dataSize = 4;
         })},
        {"microseconds: automatic width 4", {0x44, {1, 1000000}, 255, L"d"}, expect([](Header& h) {
             // A million ticks per second still fits the short form, but the automatic choice
             // moves from two to four bytes per offset.
             h.code = 0x44;
             h.dataSize = 4;
             h.ticksPerSecond = 1000000;
             h.width = 4;
         })},
        {"2^32 ticks per second: long form", {8, {1, 1ull << 32}, 255, L"d"}, expect([](Header& h) {
             // 2^32 does not fit the 32-bit ticks per second, so the long form is needed. It has
             // 36 bytes instead of 20, the extra 16 being the two 64-bit numbers of the fraction.
             h.version = 2;
             h.structureSize = 36;
             h.code = 8;
             h.dataSize = 8;
             h.ticksPerSecond = 0; // the denominator's low 32 bits
             h.width = 4;
             h.numerator = 1;
             h.denominator = 1ull << 32;
         })},
        {"numerator above 1: long form", {0x81, {3, 1000}, 1, L"d"}, expect([](Header& h) {
             // 3/1000 s per tick is no whole number of ticks per second, so the fraction has to be
             // stored, although both numbers are small.
             h.version = 2;
             h.structureSize = 36;
             h.code = 0x81;
             h.dataSize = 1;
             h.width = 1;
             h.numerator = 3;
             h.denominator = 1000;
         })},
        {"width 8", {0x88, {1, 1000}, 8, L"d"}, expect([](Header& h) {
             h.code = 0x88;
             h.dataSize = 8;
             h.width = 8;
         })},
        {"fixed rate: long form and its only record",
         {2, {1, 1000}, 0, L"d"},
         expect([](Header& h) {
             // With a fixed rate the record is there before any sample is written, and no further
             // one follows it.
             h.version = 2;
             h.structureSize = 36;
             h.width = 0;
             h.numerator = 1;
             h.denominator = 1000;
             h.records = {{0, 0}};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No ticks, so the header is seen as it stands right after opening and closing, and the
        // data entry exists but is empty.
        writeChannel(c.format, {});
        EXPECT_EQ(header(), c.expected.bytes());
        EXPECT_EQ(data(), "");
        read_.close();
    }
}

TEST_F(QloWrite, BlocksOpenWhenTheGapPassesTheLargestOffset)
{
    struct Case
    {
        const char* what;
        unsigned width;
        std::vector<std::uint64_t> ticks;
        // The tick at which a block opens, and the byte in the data entry where it starts.
        std::vector<Header::Record> records;
        // What is stored in front of each value: the distance from the tick of the sample's block,
        // or 0 if the sample is earlier than that tick.
        std::vector<std::uint64_t> offsets;
    };
    // In the first case samples take 4 bytes. 65545 - 10 = 65535 still fits; 65546 is one too far
    // and opens a block at byte 3 * 4 = 12. 65540 lies before that block's tick and is stored as
    // 0, without a new block. 200000 - 65546 = 134454 is too far again, so the third block starts
    // at byte 5 * 4 = 20.
    const Case cases[] = {
        {"2-byte offsets",
         2,
         {10, 20, 65545, 65546, 65540, 200000},
         {{10, 0}, {65546, 12}, {200000, 20}},
         {0, 10, 65535, 0, 0, 0}},
        {"1-byte offsets", 1, {0, 255, 256, 300}, {{0, 0}, {256, 6}}, {0, 255, 0, 44}},
        {"3-byte offsets",
         3,
         {5, 5 + 0xFFFFFF, 6 + 0xFFFFFF},
         {{5, 0}, {6 + 0xFFFFFF, 10}},
         {0, 0xFFFFFF, 0}},
        {"8-byte offsets never open a block", 8, {1, ~0ull, 0}, {{1, 0}}, {0, ~0ull - 1, 0}},
        {"fixed rate: one block, no offsets", 0, {50, 1000000, 3}, {{0, 0}}, {}},
    };
    // Both ways of writing have to give the same bytes, so the cases run through each.
    for (const bool batch : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(batch ? "in one batch" : "one by one");
            writeChannel({2, {1, 1000}, static_cast<std::uint8_t>(c.width), L""}, c.ticks, true,
                         batch);
            Header h;
            h.description.clear();
            h.width = c.width;
            // Width 0 needs the long form, because only that one carries the fraction; width 8
            // stays with the short form.
            if (c.width == 0 || c.width == 8) {
                h.version = c.width == 0 ? 2 : 1;
                h.structureSize = c.width == 0 ? 36 : 20;
                if (c.width == 0) {
                    h.numerator = 1;
                    h.denominator = 1000;
                }
            }
            h.records = c.records;
            EXPECT_EQ(header(), h.bytes());
            Bytes samples;
            // With width 0 nothing is put before the value, and the empty offset list must not be
            // indexed.
            for (std::size_t i = 0; i < c.ticks.size(); ++i)
                samples.le(c.width ? c.offsets[i] : 0, c.width).raw(valueBytes(2, i));
            EXPECT_EQ(data(), samples.b);
            read_.close();
        }
}

TEST_F(QloWrite, ALongBatchWritesTheBytesOfSingleSamples)
{
    // Enough samples for several pieces, with blocks opening inside them.
    std::vector<std::uint64_t> ticks;
    // Steps are 1, 2 or 3 ticks, so about 7000 of them cover some 14000 ticks and stay within a
    // two-byte offset. The step of 70000 at i = 7000, 14001, 21002 and 28003 does not, which gives
    // five blocks.
    std::uint64_t t = 3;
    for (int i = 0; i < 30000; ++i) {
        t += i % 7001 == 7000 ? 70000 : 1 + i % 3;
        ticks.push_back(t);
    }
    std::string singleHeader, singleData;
    // Single samples go first, since their bytes are what the batch is compared with.
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in one batch" : "one by one");
        writeChannel({4, {1, 1000}, 2, L""}, ticks, true, batch);
        if (!batch) {
            singleHeader = header();
            singleData = data();
            // Two bytes of offset and four of value for each sample, 180000 in all. A new block
            // adds nothing to the data entry.
            EXPECT_EQ(singleData.size(), ticks.size() * 6);
        } else {
            EXPECT_EQ(header(), singleHeader);
            EXPECT_EQ(data(), singleData);
        }
        read_.close();
    }
}

TEST_F(QloWrite, AnUnclosedChannelEndsWithAShortRecord)
{
    // 70000 is more than 65535 past 10, so a second block opens after two samples of 4 bytes, at
    // byte 8. The channel is left open, so that block is still the last one.
    writeChannel({2, {1, 1000}, 2, L""}, {10, 20, 70000, 70001}, false);
    Header h;
    h.description.clear();
    h.records = {{10, 0}, {70000, 8}};
    // Until the channel is closed, the last record in the header is incomplete.
    h.lastCut = true;
    EXPECT_EQ(header(), h.bytes());
    // An incomplete last record does not make read() fail; it is left out of the list. The samples
    // from byte 8 on then count as part of the block at tick 10.
    QloChannelHeader parsed(0);
    ASSERT_TRUE(parsed.read(read_, kCountingName + ".qcf"));
    ASSERT_EQ(parsed.positionRecords().size(), 1u); // its samples fall into the block before
    EXPECT_EQ(parsed.positionRecords()[0].tick, 10u);
}

TEST_F(QloWrite, RefusedFormatsDropTheirSamples)
{
    const QloChannelFormat formats[] = {
        {5, {1, 1000}, 2, L""}, // no such value type
        {0, {1, 1000}, 2, L""}, // nor this
        {2, {1, 1000}, 5, L""}, // no such offset width
        {2, {0, 1000}, 2, L""}, // ticks of no length
    };
    korr::CompoundFile file;
    ASSERT_TRUE(file.create(pathText(path())));
    for (const QloChannelFormat& format : formats) {
        // Each refused writer is tried on the same compound file, so one refusal must not spoil it
        // for the next.
        QloStreamWriter writer(format);
        EXPECT_FALSE(writer.open(file));
        // A writer that did not open answers false and takes nothing. The text has eight bytes,
        // enough for the largest value.
        EXPECT_FALSE(writer.writeSample(1, "abcdefgh"));
    }
    // A zero denominator fails like any reduction by it.
    QloStreamWriter writer({2, {1, 0}, 2, L""});
    // A caller has to expect both outcomes: a numerator of 0 is refused with false, a denominator
    // of 0 with an exception.
    EXPECT_THROW(writer.open(file), std::exception);
}

// Written channels of every value type read back, over offset widths, time
// bases and gap patterns: the header through the reader, the samples by the
// layout (block k runs from record k's position to the next record's).
TEST_F(QloWrite, RoundTrips)
{
    // Each combination of width, time base and gaps writes one file with a channel for every one
    // of these types.
    const std::uint32_t codes[] = {1, 2, 3, 4, 8, 0x44, 0x48, 0x81, 0x82, 0x83, 0x84, 0x88};
    const unsigned widths[] = {0, 1, 2, 3, 4, 8, 255};
    // In turn: ticks of 1 ms, a fraction that reduces to 1/1000000, a denominator beyond 32 bits,
    // and ticks longer than a second with a numerator above 1.
    const korr::RationalU64 timeBases[] = {{1, 1000}, {2, 2000000}, {1, 1ull << 33}, {7, 3}};
    enum Gaps
    {
        Regular,
        Large,
        Backwards
    };
    auto ticksOf = [](Gaps gaps) {
        std::vector<std::uint64_t> ticks;
        std::uint64_t t = 1000;
        for (int i = 0; i < 40; ++i) {
            ticks.push_back(t);
            // A large gap of 2^33 + 17 is too long even for four-byte offsets. It follows every
            // fifth sample, but the one after sample 39 has no sample behind it, so seven gaps
            // part the 40 samples into eight blocks.
            t += gaps == Large && i % 5 == 4 ? (1ull << 33) + 17 : 5 + i % 2;
            // Every fourth sample steps back by 25. Sample 3 moves from 1016 to 991, before its
            // block's tick 1000, while sample 7 moves from 1038 to 1013 and stays after it. Both
            // cases are thus covered.
            if (gaps == Backwards && i % 4 == 3)
                ticks.back() -= 25;
        }
        return ticks;
    };

    for (unsigned width : widths)
        for (const korr::RationalU64& timeBase : timeBases)
            for (Gaps gaps : {Regular, Large, Backwards}) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << ", time base " << timeBase.numerator << "/"
                             << timeBase.denominator << ", gaps " << gaps);
                const std::vector<std::uint64_t> ticks = ticksOf(gaps);
                std::vector<std::string> names;
                {
                    // The writer has a scope of its own, so the log is finished and released
                    // before it is read.
                    lumo::QloFileWriter writer;
                    ASSERT_TRUE(writer.create(pathText(path())));
                    for (std::uint32_t code : codes) {
                        QloStreamWriter& channel = writer.channel(writer.addChannel(
                            {code, timeBase, static_cast<std::uint8_t>(width), L"<channel/>"}));
                        ASSERT_TRUE(channel.isOpen());
                        names.push_back(channel.id());
                        for (std::size_t i = 0; i < ticks.size(); ++i)
                            ASSERT_TRUE(channel.writeSample(
                                ticks[i], valueBytes(channel.dataSize(), i).data()));
                    }
                    ASSERT_TRUE(writer.close());
                }

                korr::CompoundFile file;
                ASSERT_TRUE(file.open(pathText(path())));
                // A header and a data entry for each channel and nothing else: markers, notes and
                // ECU texts get no entry unless they are written.
                ASSERT_EQ(file.streamCount(), 2 * std::size(codes));
                for (std::size_t c = 0; c < std::size(codes); ++c) {
                    SCOPED_TRACE(codes[c]);
                    EXPECT_EQ(file.streamName(2 * c), names[c] + ".qcf");
                    EXPECT_EQ(file.streamName(2 * c + 1), names[c] + ".qcd");
                    QloChannelHeader header(0);
                    ASSERT_TRUE(header.read(file, names[c] + ".qcf"));
                    EXPECT_EQ(header.valueTypeCode(), codes[c]);
                    EXPECT_EQ(header.timeBase(), timeBase.normalised());
                    // What the automatic choice should give: two bytes for 1/1000 and 7/3, four
                    // for 1/1000000 and 1/2^33.
                    const unsigned w =
                        width != 255 ? width : (timeBase.normalised().denominator <= 1000 ? 2 : 4);
                    ASSERT_EQ(header.offsetWidth(), w);
                    const std::uint32_t size = header.dataSize();
                    const std::string bytes = entryBytes(file, names[c] + ".qcd");
                    // Samples follow one another without padding or block marks; where a block
                    // starts is known from the header alone.
                    ASSERT_EQ(bytes.size(), ticks.size() * (w + size));

                    // Every sample once, in order, at its tick; one earlier
                    // than its block's tick reads at the block's tick.
                    const auto& records = header.positionRecords();
                    ASSERT_FALSE(records.empty());
                    std::size_t n = 0;
                    for (std::size_t k = 0; k < records.size(); ++k) {
                        const std::uint64_t end =
                            k + 1 < records.size() ? records[k + 1].position : bytes.size();
                        // A block has to start exactly where the samples counted so far end, so
                        // there is neither a hole nor an overlap between blocks.
                        ASSERT_EQ(records[k].position, n * (w + size));
                        for (std::uint64_t at = records[k].position, inBlock = 0; at < end;
                             at += w + size, ++n, ++inBlock) {
                            // Fixed rate: sample n of a block is n ticks on.
                            std::uint64_t offset = inBlock;
                            if (w != 0) {
                                offset = 0;
                                // Copies the w low bytes into a zeroed 64-bit number, which gives
                                // the stored value on a little-endian machine.
                                std::memcpy(&offset, bytes.data() + at, w);
                            }
                            // At a fixed rate the ticks passed to the writer do not count, and the
                            // sample's number is its tick. Otherwise a sample that lies before its
                            // block's tick reads at that tick: 991 in a block at 1000 gives 1000.
                            const std::uint64_t expected =
                                w == 0 ? n : std::max(ticks[n], records[k].tick);
                            EXPECT_EQ(records[k].tick + offset, expected) << n;
                            EXPECT_EQ(bytes.substr(at + w, size), valueBytes(size, n)) << n;
                        }
                    }
                    EXPECT_EQ(n, ticks.size());

                    // The same samples through a reader stream.
                    auto owned = std::make_unique<QloChannelHeader>(0);
                    ASSERT_TRUE(owned->read(file, names[c] + ".qcf"));
                    // The stream takes over a second header of its own; this copy of the records
                    // serves the comparison below.
                    const std::vector<QloPositionRecord> kept = records;
                    auto stream = lumo::makeQloReaderStream(std::move(owned));
                    ASSERT_TRUE(stream);
                    ASSERT_TRUE(stream->openDataEntry(file, names[c] + ".qcd"));
                    // One element more than was written, so a stream that returned a sample too
                    // many would be noticed in the count.
                    std::vector<std::uint64_t> values(ticks.size() + 1), times(ticks.size() + 1);
                    // The eight-byte call works for the shorter types too and fills the upper
                    // bytes with zeros, as the comparison below expects.
                    ASSERT_EQ(stream->readSamples8(values.data(), times.data(),
                                                   static_cast<std::uint32_t>(values.size())),
                              ticks.size());
                    std::size_t k = 0;
                    for (std::size_t i = 0; i < ticks.size(); ++i) {
                        // Sample i starts at byte i * (w + size), and the block changes once the
                        // next record's position is reached. With 4-byte samples and a record at
                        // byte 20, sample 5 is the first of the new block.
                        while (k + 1 < kept.size() && kept[k + 1].position <= i * (w + size))
                            ++k;
                        const std::uint64_t tick = w == 0 ? i : std::max(ticks[i], kept[k].tick);
                        // The expected time goes through the stream's own conversion, so this
                        // checks which tick a sample gets, not the arithmetic of the time base.
                        EXPECT_EQ(times[i], stream->ticksToMicroseconds(tick)) << i;
                        std::uint64_t expected = 0;
                        std::memcpy(&expected, valueBytes(size, i).data(), size);
                        EXPECT_EQ(values[i], expected) << i;
                    }
                    // The regular and backward ticks span 214 at most, within even a one-byte
                    // offset, so they stay in one block at every width.
                    if (w == 0 || w == 8 || gaps != Large)
                        EXPECT_EQ(records.size(), 1u);
                    else
                        EXPECT_EQ(records.size(), 8u); // a block per large gap
                }
            }
}

TEST_F(QloWrite, FileWriterEntries)
{
    const std::filesystem::path target = dir_ / "run.qlo";
    lumo::QloFileWriter writer;
    // A channel may be added before there is a file. It is kept and opens when create() succeeds.
    const std::size_t early = writer.addChannel({2, {1, 1000}, 255, L"<channel src_name=\"a\"/>"});
    EXPECT_FALSE(writer.channel(early).isOpen()); // no file yet
    ASSERT_TRUE(writer.create(pathText(target)));
    EXPECT_TRUE(writer.channel(early).isOpen());
    ASSERT_TRUE(writer.writeEcuInfo(L"ECU type", L"2.10"));
    const std::size_t late = writer.addChannel({0x84, {1, 1000}, 255, L""});
    ASSERT_TRUE(writer.channel(early).writeSample(5, "\x01\x02"));
    ASSERT_TRUE(writer.channel(late).writeSample(6, "\x01\x02\x03\x04"));
    ASSERT_TRUE(writer.addMarker(lumo::QloMarker::at(1500)));
    ASSERT_TRUE(writer.addMarker({2500, 2, 9, L"second"}));
    ASSERT_TRUE(writer.appendNote(L"Notes \u00e9"));
    ASSERT_TRUE(writer.flush());
    // The identifiers have to be fetched before close(), which drops the channels.
    const std::string early_id = writer.channel(early).id();
    const std::string late_id = writer.channel(late).id();
    EXPECT_NE(early_id, late_id);
    EXPECT_EQ(early_id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(early_id.size(), 32u);
    // Until it is closed the log is a temporary file beside its path.
    EXPECT_FALSE(std::filesystem::exists(target));
    // The one directory entry here is the temporary file; after close() the single entry is the
    // finished log in its place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1);
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(writer.channelCount(), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1);

    korr::CompoundFile file;
    ASSERT_TRUE(file.open(pathText(target)));
    // Entries stand in the order in which they came into being: the early channel at create(),
    // then the ECU texts, the late channel, the markers at the first marker and the notes at the
    // first note.
    const std::vector<std::string> order = {
        early_id + ".qcf", early_id + ".qcd", "ecu_info", late_id + ".qcf",
        late_id + ".qcd",  "markers.qlm",     "notes"};
    ASSERT_EQ(file.streamCount(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(file.streamName(i), order[i]);
    EXPECT_EQ(entryBytes(file, "ecu_info"), texts({u"ECU type", u"2.10"}));
    EXPECT_EQ(entryBytes(file, "notes"), texts({u"Notes \u00e9"}));
    EXPECT_EQ(entryBytes(file, "markers.qlm"),
              markers({{1500, 0, 0, u""}, {2500, 2, 9, u"second"}}));
    std::deque<lumo::QloMarker> read;
    lumo::readQloMarkers(file, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1], (lumo::QloMarker{2500, 2, 9, L"second"}));

    // A log that cannot be created keeps none; nothing is left behind.
    lumo::QloFileWriter failing;
    // The parent directory does not exist, so the temporary file cannot be made either.
    EXPECT_FALSE(failing.create(pathText(dir_ / "missing" / "run.qlo")));
    EXPECT_FALSE(failing.isOpen());
    EXPECT_FALSE(failing.addMarker(lumo::QloMarker::at(1)));
}

TEST_F(QloWrite, ASecondLogClosesTheFirst)
{
    {
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(pathText(dir_ / "first.qlo")));
        writer.addChannel({1, {1, 1000}, 255, L""});
        ASSERT_TRUE(writer.channel(0).writeSample(1, "x"));
        ASSERT_TRUE(writer.create(pathText(dir_ / "second.qlo")));
        // The channels belonged to the first log; create() closes that one and starts the second
        // without any.
        EXPECT_EQ(writer.channelCount(), 0u);
        korr::CompoundFile first;
        // The first log is complete at its path while the writer is still busy with the second.
        ASSERT_TRUE(first.open(pathText(dir_ / "first.qlo")));
        EXPECT_EQ(first.streamCount(), 2u);
        ASSERT_TRUE(writer.appendNote(L"n"));
    } // the destructor closes the second
    korr::CompoundFile second;
    ASSERT_TRUE(second.open(pathText(dir_ / "second.qlo")));
    // The note is the only entry, so nothing of the first log's channel was carried over.
    EXPECT_EQ(second.streamCount(), 1u);
}

// The disk fills while a log is written (the file may grow no further than
// a limit lowered after the first samples): the write that fails stops the
// log, and closing it, with the disk still full, moves what was written
// before the failure over the path: every channel reads back its samples
// from the first on, in order, and no temporary file is left.
TEST_F(QloWrite, AFullDiskKeepsWhatWasWrittenBeforeIt)
{
    {
        // A finished log already stands at the path, so the later rounds have to replace a file
        // and not merely create one.
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(pathText(path())));
        writer.addChannel({1, {1, 1000}, 255, L""});
        ASSERT_TRUE(writer.channel(0).writeSample(1, "x"));
        ASSERT_TRUE(writer.close());
    }

    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        // Counts the samples handed to each channel, including the ones whose write failed, and so
        // gives the upper limit for what may be read back.
        std::vector<std::uint64_t> offered(static_cast<std::size_t>(channels), 0);
        bool failed = false;
        bool closed = false;
        {
            lumo::QloFileWriter writer;
            ASSERT_TRUE(writer.create(pathText(path())));
            for (int c = 0; c < channels; ++c)
                writer.addChannel({0x84, {1, 1000}, 255, L"<channel/>"});
            const auto write = [&](std::uint64_t tick) {
                bool ok = true;
                for (int c = 0; c < channels; ++c) {
                    const auto value = static_cast<std::uint32_t>(tick * 10 + c);
                    // The write comes before the && so that every channel gets its sample even
                    // after another one has failed in the same round.
                    ok = writer.channel(c).writeSample(tick, &value) && ok;
                    ++offered[std::size_t(c)];
                }
                return ok;
            };
            // The first samples reach the disk before it fills.
            for (std::uint64_t tick = 0; tick < 3000; ++tick)
                ASSERT_TRUE(write(tick));
            // Brings the first 3000 samples of each channel to the disk, which is what the lower
            // limit in the check below relies on.
            ASSERT_TRUE(writer.flush());
            // 3000 samples of 6 bytes are 18000 bytes a channel, so three channels with 54000
            // bytes are still below the 98304 allowed. The limit is in force until the end of this
            // scope and so covers close() as well.
            korr::testing::FileSizeLimit limit(96 * 1024);
            // The failure may arrive as a false result or as an exception, and either one ends the
            // loop. 200000 samples would need 1.2 million bytes a channel, so the limit is reached
            // long before.
            try {
                for (std::uint64_t tick = 3000; !failed && tick < 200000; ++tick)
                    failed = !write(tick);
            } catch (const korr::CompoundFileException& e) {
                failed = true;
                EXPECT_NE(e.message().toStdString().find("Write failure"), std::string::npos)
                    << e.message().toStdString();
            }
            closed = writer.close();
        }
        EXPECT_TRUE(failed);
        EXPECT_TRUE(closed);
        // Counts the regular files left in the directory: the log alone, with no temporary file
        // beside it.
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1u);

        lumo::QloFileReader reader;
        ASSERT_TRUE(reader.open(pathText(path())));
        ASSERT_EQ(reader.channelCount(), std::size_t(channels));
        for (int c = 0; c < channels; ++c) {
            SCOPED_TRACE(c);
            lumo::QloReaderStream& stream = reader.channel(std::size_t(c));
            // Room for every tick the loops could have offered, so the buffer does not cut the
            // count short.
            std::vector<std::uint64_t> values(200000), times(200000);
            const std::uint32_t n = stream.readSamples8(values.data(), times.data(), 200000);
            EXPECT_GE(n, 3000u);
            EXPECT_LE(n, offered[std::size_t(c)]);
            // The ticks were written as 0, 1, 2 and so on, so the sample's index is also its tick,
            // and its value follows from index and channel. A lost or repeated sample in the
            // middle would shift all those after it.
            for (std::uint32_t i = 0; i < n; ++i) {
                ASSERT_EQ(times[i], stream.ticksToMicroseconds(i)) << i;
                ASSERT_EQ(values[i], i * 10u + unsigned(c)) << i;
            }
        }
    }
}

} // namespace qlofilewritetest
