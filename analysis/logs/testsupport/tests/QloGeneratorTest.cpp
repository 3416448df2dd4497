// Generated PC logs read back through the channel reader streams, whole and
// in damaged copies.
#include "analysis/logs/testsupport/QloGenerator.h"

#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/compression/CompoundFile.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qlogeneratortest {

using korr::testing::pathText;
using namespace lumo;
using namespace lumo::test;

// What the streams make of a file.
struct ReadChannel
{
    // The header entry's name without its last four characters. It stays empty for a channel read
    // through the file reader, and expectChannel then leaves the id out of the comparison.
    std::string id;
    bool headerRead = false;
    bool hasStream = false;
    std::uint32_t version = 0;
    std::uint32_t code = 0;
    unsigned width = 0;
    std::size_t records = 0;
    korr::String sourceName;
    // Both vectors grow together from the same readSamples8 calls, so times[i] belongs to
    // values[i].
    std::vector<std::uint64_t> values;
    std::vector<std::uint64_t> times;
    // Read again into 2-byte elements without times, and samples read alone
    // after seeks by byte, going back and forth.
    std::vector<std::uint16_t> shortValues;
    // One value for each seek target that could be read, in the order of seekTargets. A failed
    // seek adds nothing, which makes the list shorter than the expected one and fails the
    // comparison.
    std::vector<std::uint64_t> seekValues;
};

// The samples the seeks go to: far back, forward, back by one.
std::vector<std::size_t> seekTargets(std::size_t count)
{
    // Has to come first: with a count of 0, count - 1 would wrap to the largest std::size_t.
    if (count == 0)
        return {};
    // Ten samples give 9, 0, 5, 3, 8, 3, 2. Small counts stay in range: for one sample count - 2
    // wraps to a huge number, fails the test against count and becomes 0, and with one or two
    // samples count / 3 is 0, so nothing is subtracted from it.
    return {count - 1,
            0,
            count / 2,
            count / 2 - count / 5,
            count - 2 < count ? count - 2 : 0,
            count / 3,
            count / 3 - (count > 2 ? 1 : 0)};
}

// Reads the channel again from its first sample into 2-byte elements, then
// one sample at each seek target.
void readAgain(QloReaderStream& stream, ReadChannel& channel)
{
    // The caller has read the stream to its end, so it must go back to the first byte before the
    // second pass.
    stream.seekByte(0);
    std::uint16_t shorts[100];
    while (std::uint32_t n = stream.readSamples2(shorts, nullptr, 100))
        channel.shortValues.insert(channel.shortValues.end(), shorts, shorts + n);
    // The targets come from the number of values of the first pass, so channel.values must be
    // complete before this function is called.
    for (std::size_t target : seekTargets(channel.values.size())) {
        std::uint64_t value = 0;
        // Seeks count in bytes, hence the sample index times the record size. The value is kept
        // only when the seek succeeds and exactly one sample comes back.
        if (stream.seekByte(target * stream.recordSize()) &&
            stream.readSamples8(&value, nullptr, 1) == 1)
            channel.seekValues.push_back(value);
    }
}

// What both ways of reading fill in, so that the same checks serve both. The texts are, by slot: 0
// the ECU type, 1 its version, 2 the notes, 3 the meta notes. Only readThroughFileReader sets
// endTime.
struct ReadLog
{
    bool opened = false;
    std::vector<ReadChannel> channels;
    std::deque<QloMarker> markers;
    korr::String texts[5];
    bool ecuInfo = false, notes = false, metaNotes = false;
    std::uint64_t endTime = 0;
};

// Takes the streams of the compound file in their order and makes one entry per channel header,
// even when the header or its data cannot be read. The tests rely on this: they pair read and
// generated channels by index.
ReadLog readLog(const std::filesystem::path& path)
{
    ReadLog log;
    korr::CompoundFile file;
    log.opened = file.open(pathText(path));
    if (!log.opened)
        return log;
    // Counts only the channels whose data entry opened. A channel that fails leaves the number
    // free for the next header.
    std::uint32_t index = 0;
    for (std::size_t i = 0; i < file.streamCount(); ++i) {
        const std::string name = file.streamName(i);
        if (!isQloHeaderEntryName(name))
            continue;
        ReadChannel channel;
        channel.id = name.substr(0, name.size() - 4);
        auto header = std::make_unique<QloChannelHeader>(index);
        channel.headerRead = header->read(file, name);
        if (channel.headerRead) {
            // Everything needed from the header is copied here, because its ownership goes to the
            // stream below and the pointer is null afterwards.
            channel.version = header->version();
            channel.code = header->valueTypeCode();
            channel.width = header->offsetWidth();
            channel.records = header->positionRecords().size();
            channel.sourceName = header->channelInfo().sourceName;
            std::unique_ptr<QloReaderStream> stream = makeQloReaderStream(std::move(header));
            // There may be no stream for the header at all, so the pointer is tested before the
            // data entry is opened. Both failures end as hasStream false.
            channel.hasStream = stream && stream->openDataEntry(file, qloDataEntryName(name));
            if (channel.hasStream) {
                ++index;
                std::uint64_t values[64], times[64];
                // A call may return fewer than 64 samples, so only n are appended, and only a
                // return of 0 ends the loop.
                while (std::uint32_t n = stream->readSamples8(values, times, 64)) {
                    channel.values.insert(channel.values.end(), values, values + n);
                    channel.times.insert(channel.times.end(), times, times + n);
                }
                readAgain(*stream, channel);
            }
        }
        // Outside the conditions above, so that a channel that failed keeps its place in the list.
        log.channels.push_back(std::move(channel));
    }
    readQloMarkers(file, log.markers);
    log.ecuInfo = readQloTexts(file, kQloEcuInfoEntry, log.texts, 2);
    log.notes = readQloTexts(file, kQloNotesEntry, log.texts + 2, 1);
    log.metaNotes = readQloTexts(file, kQloMetaNotesEntry, log.texts + 3, 1);
    return log;
}

// The same through the file reader: one entry per channel it shows.
ReadLog readThroughFileReader(const std::filesystem::path& path)
{
    ReadLog log;
    QloFileReader reader;
    log.opened = reader.open(pathText(path));
    if (!log.opened)
        return log;
    for (std::size_t i = 0; i < reader.channelCount(); ++i) {
        // The stream belongs to the reader, which ends with this function; the entry therefore
        // takes copies of all it needs.
        QloReaderStream& stream = reader.channel(i);
        ReadChannel channel;
        const QloChannelHeader& header = stream.header();
        // The file reader shows only channels it could open, so there is no separate outcome to
        // record.
        channel.headerRead = channel.hasStream = true;
        channel.version = header.version();
        channel.code = header.valueTypeCode();
        channel.width = header.offsetWidth();
        channel.records = header.positionRecords().size();
        channel.sourceName = header.channelInfo().sourceName;
        // Opening the file has already followed the channels' chains, so the read does not count
        // on where that left the stream.
        stream.seekByte(0);
        std::uint64_t values[64], times[64];
        while (std::uint32_t n = stream.readSamples8(values, times, 64)) {
            channel.values.insert(channel.values.end(), values, values + n);
            channel.times.insert(channel.times.end(), times, times + n);
        }
        readAgain(stream, channel);
        log.channels.push_back(std::move(channel));
    }
    log.markers = reader.markers();
    log.texts[0] = reader.ecuType();
    log.texts[1] = reader.ecuVersion();
    log.texts[2] = reader.notes();
    log.texts[3] = reader.metaNotes();
    // The accessors above give texts without telling whether an entry was found, so the flags are
    // simply set; the tests compare the texts themselves.
    log.ecuInfo = log.notes = log.metaNotes = true;
    // The end time: the last sample's time over the channels.
    log.endTime = reader.endTime();
    return log;
}

// Turns ticks into whole microseconds, rounding down. Tick 5 at 1/1000 s gives 5 * 1 * 1000000 /
// 1000 = 5000. The division comes last, since dividing first would lose the fraction, and the
// product is taken in 128 bits so that large ticks do not overflow.
std::vector<std::uint64_t> microseconds(const QloGeneratedChannel& channel,
                                        const std::vector<std::uint64_t>& ticks)
{
    std::vector<std::uint64_t> times;
    for (std::uint64_t tick : ticks)
        times.push_back(static_cast<std::uint64_t>(static_cast<unsigned __int128>(tick) *
                                                   channel.format.tick.numerator * 1000000 /
                                                   channel.format.tick.denominator));
    return times;
}

// The channel read as the generator says it reads.
void expectChannel(const QloGeneratedChannel& generated, const ReadChannel& read)
{
    SCOPED_TRACE(generated.sourceName.toStdString());
    // The measure is what can be read back, not what was generated: a channel that was not closed
    // has fewer readable samples than it was given.
    const QloReadableSamples expected = readableSamples(generated);
    if (!read.id.empty())
        EXPECT_EQ(read.id, generated.id);
    // Without a header and a stream the fields below hold only defaults. The assertion leaves this
    // function alone; the caller's loop goes on with the next channel.
    ASSERT_TRUE(read.headerRead);
    ASSERT_TRUE(read.hasStream);
    EXPECT_EQ(read.code, generated.format.valueTypeCode);
    EXPECT_EQ(read.width, generated.format.offsetWidth);
    // Version 2 goes with a tick numerator other than 1 or an offset width of 0. A tick of 1/1000
    // with width 2 is version 1; 1/1000000 with width 0 is version 2.
    const bool longForm = generated.format.tick.numerator != 1 || generated.format.offsetWidth == 0;
    EXPECT_EQ(read.version, longForm ? 2u : 1u);
    // The header holds one position record per readable block.
    EXPECT_EQ(read.records, expected.blocks);
    EXPECT_EQ(read.sourceName, generated.sourceName);
    EXPECT_EQ(read.values, expected.values);
    EXPECT_EQ(read.times, microseconds(generated, expected.ticks));
    // Reading into 2-byte elements keeps the low 16 bits of a value: 0x12345 is expected as
    // 0x2345.
    std::vector<std::uint16_t> shorts;
    for (std::uint64_t value : expected.values)
        shorts.push_back(static_cast<std::uint16_t>(value));
    EXPECT_EQ(read.shortValues, shorts);
    std::vector<std::uint64_t> sought;
    for (std::size_t target : seekTargets(expected.values.size()))
        sought.push_back(expected.values[target]);
    EXPECT_EQ(read.seekValues, sought);
}

// Each test gets its own directory and a newly generated log, written to path(). log_ stays in
// memory as the reference that the readings are compared with.
class QloGenerated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QloGeneratorOptions options;
        // The seed and the sample count are repeated in SameOptionsSameBytes and must stay equal
        // there. CoversTheCasesItPromises checks that this choice still yields the special cases.
        options.seed = 45;
        options.samples = 1200;
        log_ = generateQlo(options);
        ASSERT_TRUE(writeQlo(log_, pathText(path())));
    }
    std::filesystem::path path() const { return dir_ / "generated.qlo"; }

    korr::testing::TempDir dir_;
    QloGeneratedLog log_;
};

TEST_F(QloGenerated, EveryChannelReadsBackAsWritten)
{
    const ReadLog read = readLog(path());
    ASSERT_TRUE(read.opened);
    ASSERT_EQ(read.channels.size(), log_.channels.size());
    for (std::size_t i = 0; i < log_.channels.size(); ++i)
        expectChannel(log_.channels[i], read.channels[i]);

    // The reading collects markers in a deque and the generator in a vector, so one is copied to
    // compare them, order included.
    EXPECT_EQ(std::vector<QloMarker>(read.markers.begin(), read.markers.end()), log_.markers);
    EXPECT_TRUE(read.ecuInfo && read.notes && read.metaNotes);
    EXPECT_EQ(read.texts[0], log_.ecuType);
    EXPECT_EQ(read.texts[1], log_.ecuVersion);
    EXPECT_EQ(read.texts[2], log_.notes);
    EXPECT_EQ(read.texts[3], log_.metaNotes);
}

TEST_F(QloGenerated, TheFileReaderShowsTheSame)
{
    const ReadLog read = readThroughFileReader(path());
    ASSERT_TRUE(read.opened);
    ASSERT_EQ(read.channels.size(), log_.channels.size());
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < log_.channels.size(); ++i) {
        expectChannel(log_.channels[i], read.channels[i]);
        // The expected end is the greatest of the channels' last sample times. A channel without
        // samples has no last time and is passed over.
        if (!read.channels[i].times.empty())
            end = std::max(end, read.channels[i].times.back());
    }
    EXPECT_EQ(read.endTime, end);
    EXPECT_EQ(std::vector<QloMarker>(read.markers.begin(), read.markers.end()), log_.markers);
    EXPECT_EQ(read.texts[0], log_.ecuType);
    EXPECT_EQ(read.texts[1], log_.ecuVersion);
    EXPECT_EQ(read.texts[2], log_.notes);
    EXPECT_EQ(read.texts[3], log_.metaNotes);
}

// The open walks the channels' chains towards their ends all together
// through the file's view: the end times are those of an open that reads
// each link, on the log and on its copies with a broken chain and unequal
// lengths, and the samples read after it are the same.
TEST_F(QloGenerated, EndTimesWalkedTogetherAreThoseOfLinksReadOneByOne)
{
    std::vector<std::filesystem::path> files = {path()};
    for (QloDamage damage : {QloDamage::BrokenChain, QloDamage::UnequalLengths})
        for (std::size_t channel : {0u, 5u}) {
            // The list already holds the intact file, so the copies are named damaged1 to damaged4
            // and none overwrites another.
            files.push_back(dir_ / ("damaged" + std::to_string(files.size()) + ".qlo"));
            ASSERT_GE(
                writeDamagedQlo(log_, pathText(path()), pathText(files.back()), damage, channel),
                0);
        }
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Puts the file's end time, then each channel's end time and values, into one list, so
        // that a single comparison covers both ways of opening.
        auto ends = [&file](bool view) {
            QloFileReader reader;
            // Must come before the open, which is where the links are walked.
            reader.setReaderLinkView(view);
            // EXPECT and not ASSERT, because a fatal assertion cannot return from a lambda that
            // yields a value.
            EXPECT_TRUE(reader.open(pathText(file)));
            std::vector<std::uint64_t> times = {reader.endTime()};
            for (std::size_t i = 0; i < reader.channelCount(); ++i) {
                times.push_back(reader.channel(i).endTime());
                reader.channel(i).seekByte(0);
                std::uint64_t values[64];
                while (std::uint32_t n = reader.channel(i).readSamples8(values, nullptr, 64))
                    times.insert(times.end(), values, values + n);
            }
            return times;
        };
        const std::vector<std::uint64_t> byReads = ends(false);
        // Equality alone would also hold for two readings that found no channels; this asks for
        // more entries than the log has channels.
        EXPECT_GT(byReads.size(), log_.channels.size());
        EXPECT_EQ(ends(true), byReads);
    }
}

TEST_F(QloGenerated, CoversTheCasesItPromises)
{
    // What the other tests rely on: the generator still makes these.
    bool gapOpensBlock = false, tickBack = false, threeBytes = false, eightBytes = false,
         microsecondLongForm = false;
    for (const QloGeneratedChannel& channel : log_.channels) {
        const QloReadableSamples readable = readableSamples(channel);
        const unsigned size = qloDataSize(channel.format.valueTypeCode);
        threeBytes = threeBytes || size == 3;
        eightBytes = eightBytes || size == 8;
        microsecondLongForm = microsecondLongForm || (channel.format.tick.denominator == 1000000 &&
                                                      channel.format.tick.numerator == 1 &&
                                                      channel.format.offsetWidth == 0);
        // Judged by the number of blocks alone: some channel with two-byte offsets and a tick
        // denominator of 1000 must need more than one.
        if (channel.format.offsetWidth == 2 && channel.format.tick.denominator == 1000)
            gapOpensBlock = gapOpensBlock || readable.blocks > 1;
        QloSampleSource source(channel);
        std::uint64_t tick, value, previous = 0;
        while (source.next(tick, value)) {
            // The start of the channel is left out, as there is no earlier tick to compare with.
            // Any later tick below its predecessor counts as a step back.
            tickBack = tickBack || (source.index() > 1 && tick < previous);
            previous = tick;
        }
    }
    EXPECT_TRUE(gapOpensBlock && tickBack && threeBytes && eightBytes && microsecondLongForm);
    // The last channel is left unclosed on purpose: part of its samples must be readable, but not
    // all, or the tests would not cover an unfinished recording.
    EXPECT_FALSE(log_.channels.back().closed);
    EXPECT_LT(readableSamples(log_.channels.back()).values.size(), log_.channels.back().samples);
    EXPECT_GT(readableSamples(log_.channels.back()).values.size(), 0u);
}

TEST_F(QloGenerated, SameOptionsSameBytes)
{
    QloGeneratorOptions options;
    options.seed = 45;
    options.samples = 1200;
    QloGeneratedLog again = generateQlo(options);
    ASSERT_TRUE(writeQlo(again, pathText(dir_ / "again.qlo")));
    // Compares whole files, so nothing that changes between runs, such as the clock, may get into
    // the output.
    EXPECT_EQ(korr::testing::readFile(dir_ / "again.qlo"), korr::testing::readFile(path()));
}

TEST_F(QloGenerated, DamagedCopies)
{
    struct Case
    {
        const char* what;
        QloDamage damage;
        std::size_t channel;
    };
    const Case cases[] = {
        {"bad file magic", QloDamage::FileMagic, 0},
        {"bad channel magic", QloDamage::ChannelMagic, 2},
        {"broken chain", QloDamage::BrokenChain, 0},
        {"three unequal lengths", QloDamage::UnequalLengths, 3},
        {"value type code 5", QloDamage::ValueCode5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto copy = dir_ / "damaged.qlo";
        // Returns the index of the channel that was damaged, or a negative number on failure. The
        // checks below go by this index and not by the one asked for.
        const int damaged =
            writeDamagedQlo(log_, pathText(path()), pathText(copy), c.damage, c.channel);
        ASSERT_GE(damaged, 0);
        const ReadLog read = readLog(copy);
        // With the file's own magic broken nothing opens, so there are no channels to check.
        if (c.damage == QloDamage::FileMagic) {
            EXPECT_FALSE(read.opened);
            continue;
        }
        ASSERT_TRUE(read.opened);
        ASSERT_EQ(read.channels.size(), log_.channels.size());
        for (std::size_t i = 0; i < log_.channels.size(); ++i) {
            // Damage to one channel must leave the others readable in full.
            if (static_cast<int>(i) != damaged) {
                expectChannel(log_.channels[i], read.channels[i]);
                continue;
            }
            const ReadChannel& channel = read.channels[i];
            const QloReadableSamples all = readableSamples(log_.channels[i]);
            switch (c.damage) {
            case QloDamage::ChannelMagic:
                EXPECT_FALSE(channel.headerRead);
                break;
            case QloDamage::BrokenChain:
                // The samples before the break, and no more.
                ASSERT_TRUE(channel.hasStream);
                EXPECT_GT(channel.values.size(), 0u);
                EXPECT_LT(channel.values.size(), all.values.size());
                // The length comes from the first range, so this checks that the samples read are
                // the beginning of the full list.
                EXPECT_TRUE(
                    std::equal(channel.values.begin(), channel.values.end(), all.values.begin()));
                break;
            // The header itself still reads and reports the code; it is the stream that cannot be
            // had for it.
            case QloDamage::ValueCode5:
                EXPECT_TRUE(channel.headerRead);
                EXPECT_EQ(channel.code, 5u);
                EXPECT_FALSE(channel.hasStream);
                break;
            // Only the unequal lengths get here, and they must not cost a single sample: the
            // channel reads like an intact one.
            default:
                expectChannel(log_.channels[i], channel);
            }
        }
        EXPECT_EQ(read.markers.size(), log_.markers.size());

        // The file reader refuses a file with a channel it cannot read, and
        // shows the others like the streams.
        const ReadLog whole = readThroughFileReader(copy);
        // A broken chain or unequal lengths do not keep the file from opening; a channel without a
        // usable header or stream does.
        const bool refused =
            c.damage == QloDamage::ChannelMagic || c.damage == QloDamage::ValueCode5;
        EXPECT_EQ(whole.opened, !refused);
        if (whole.opened) {
            ASSERT_EQ(whole.channels.size(), read.channels.size());
            // Compared with the streams' reading and not with the generated log, so that it also
            // holds for the channel cut short by a broken chain.
            for (std::size_t i = 0; i < read.channels.size(); ++i)
                EXPECT_EQ(whole.channels[i].values, read.channels[i].values);
        }
    }
}

} // namespace qlogeneratortest
