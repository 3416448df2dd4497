// The store output of decoded logger data: the beacon items and their
// limit across runs, the items and values written for channels and status
// data, the "~Z:" clones of setup outputs (reference chains that loop
// included), samples from memory and from a spill file, storage failures
// that are reported, and a decoded run written, saved and read back through
// the STF file object.
#include "analysis/logger/LoggerStoreOutput.h"

#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/LoggerProcessor.h"
#include "analysis/logger/SourceLookup.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loggerstoreoutputtest {

using korr::logging::Level;
using lumo::LogNotes;
using lumo::logger::ChannelSequenceDecoderTable;
using lumo::logger::LoggerProcessor;
using lumo::logger::LoggerStoreOutput;
using lumo::logger::RecordChannel;
using lumo::logger::SourceLookup;
using lumo::test::FlashImageWriter;
using lumo::test::LogPage;
namespace stf = lumo::stf;
using Bytes = std::vector<std::uint8_t>;

// Logger type of the item written under in this file. The store, the outputs and SourceLookup have
// to be given the same one, or they look below different items.
constexpr std::uint16_t kLogger = 6;

// 4-byte, 1-byte, next tick, 2-byte: a frame of 7 bytes and 2 ticks.
const std::vector<std::uint16_t> kTable = {0x1301, 0x1001, 0x00FF, 0x1101, 0xFFFF};

// In the order of kTable a frame holds 01 02 03 n for 0x1301, n for 0x1001 and n 80 for 0x1101,
// where n is the frame number. A sample taken from the wrong offset or frame therefore shows in
// its bytes.
Bytes frames(std::size_t count)
{
    Bytes bytes;
    for (std::size_t f = 0; f < count; ++f) {
        const auto n = std::uint8_t(f);
        bytes.insert(bytes.end(), {1, 2, 3, n, n, n, 0x80});
    }
    return bytes;
}

// Gives the value in the byte order of the host and in the length of its type. The type at the
// call is thus part of the expectation: std::uint32_t(540) asks for a stored value of 4 bytes.
template <class T>
Bytes bytesOf(T value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A missing value comes back as no bytes, so comparing two missing values passes. Where presence
// matters, compare with known bytes.
Bytes valueOf(const Zephrin5::Item& item, std::uint16_t vid)
{
    return stf::readBytes(item, vid).value_or(Bytes{});
}

std::u16string nameOf(const Zephrin5::Item& item)
{
    return item.utf16(stf::VID_NAME);
}

// A processor over a setup store whose beacons go into the store after each
// run; messages are kept.
class StoreProcessor : public LoggerProcessor
{
public:
    // Hides the session() of the base class: the outputs made here work on this store and not on
    // the one the processor has itself.
    Zephrin5::Session session;
    LogNotes notes;
    korr::String summary{"Warning: one"};
    std::vector<std::pair<std::string, Level>> messages;
    // What the output returned after each run, in run order.
    std::vector<bool> beaconWrites;

    StoreProcessor()
    {
        messageSignal.connect([this](const korr::String& text, Level level) {
            messages.emplace_back(text.toStdString(), level);
        });
        // The logger item has to exist before an output is used, as nothing is written without it.
        stf::childOrAppend(root(), kLogger);
    }

    Zephrin5::Item root() const { return Zephrin5::Item(ZP5_getRoot(session.handle())); }
    Zephrin5::Item logger() const { return stf::attachedChild(root(), kLogger); }
    // Makes a new output at each call, so nothing is carried from one run to the next except what
    // is in the store. The beacon limit across runs has to be counted from the items there.
    LoggerStoreOutput output() { return LoggerStoreOutput(*this, root(), kLogger); }
    bool checkLoggerType() override { return true; }
    void classify(RecordChannel&) override {}
    // Reached from processLogRun. It takes the place of the base version, which goes through the
    // output given to setStoreOutput.
    void writeRunBeacons() override { beaconWrites.push_back(output().writeRunBeacons()); }
    // Writes with the notes and the summary held here and not with those of the base class. The
    // result is false if a storage call failed or the logger item is missing.
    bool store() { return output().writeChannels(notes, summary); }

    bool runImage(const FlashImageWriter& image)
    {
        // The stream refers to the bytes of the image, which has to live until the run is decoded.
        // A temporary passed by the caller does.
        korr::TConstMemRefStream source(image.bytes().data(), std::uint32_t(image.bytes().size()));
        return processLogRun(source, 0);
    }
};

// A run of `count` type-1 beacons on pages of 2048 bytes.
FlashImageWriter beaconRun(std::size_t count)
{
    // The processor that reads this image has to be given the same page geometry, 2048 and 0.
    FlashImageWriter image(2048, 0);
    while (count > 0) {
        LogPage page(2048, 1);
        // A page takes beacons while at least 14 bytes are free, 12 for the beacon and 2 behind
        // it. The loop lowers the count that the outer loop tests, so the rest goes on to a new
        // page, and a count of 0 gives no page at all.
        for (; count > 0 && page.room() >= 12 + 2; --count)
            page.beacon(1, 10);
        page.endBeacons();
        image.addPage(page);
    }
    return image;
}

TEST(LoggerStoreBeacons, TheLimitCountsWhatTheLoggerItemHoldsAndEveryRun)
{
    const std::string prefix = "Attempting to insert an excessive beacon count ";
    // The total is what the item holds plus the run. 4500 + 6000 = 10500 exceeds 5000, so 500
    // beacons of the run are kept. In the third row the first 3000 fit and the second run makes
    // 6000, so 2000 of it are kept.
    const struct
    {
        // May be above the limit already: with 5200 no item is removed and none of the 10 new ones
        // is added, and the message names 5200 as the count left. A total of exactly 5000 brings
        // no message.
        std::uint32_t existing;
        std::vector<std::size_t> runs;
        std::uint32_t stored;
        std::vector<std::string> messages;
    } cases[] = {
        {4500, {6000}, 5000, {prefix + "10500.  Truncating to 5000"}},
        {5200, {10}, 5200, {prefix + "5210.  Truncating to 5200"}},
        {0, {3000, 3000}, 5000, {prefix + "6000.  Truncating to 5000"}},
        {0, {5000}, 5000, {}},
        {4990, {5}, 4995, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        StoreProcessor processor;
        processor.setPageGeometry(2048, 0);
        processor.setDecoder(
            std::make_unique<ChannelSequenceDecoderTable>(processor.recordChannels(), kTable));
        // Put in before the first run, so they count towards the limit like items of an earlier
        // processing.
        processor.logger().appendChildren(stf::TID_MARKER, c.existing);
        for (const std::size_t run : c.runs)
            EXPECT_TRUE(processor.runImage(beaconRun(run)));
        EXPECT_EQ(processor.logger().childCount(stf::TID_MARKER), c.stored);
        // A truncated run still counts as written. The loop below checks that the message about it
        // has the level Info.
        EXPECT_EQ(processor.beaconWrites, std::vector<bool>(c.runs.size(), true));
        std::vector<std::string> texts;
        for (const auto& [text, level] : processor.messages) {
            EXPECT_EQ(level, Level::Info);
            texts.push_back(text);
        }
        EXPECT_EQ(texts, c.messages);
    }
}

TEST(LoggerStoreBeacons, EachBeaconItemHoldsItsDateTimeAndType)
{
    const struct
    {
        std::uint8_t type;
        std::array<std::uint8_t, 7> fields; // year - 2000, month, day, h, m, s, 1/100
        // Has to be stored unchanged over the 32-bit range; a value near the top such as
        // 0xFFFFFFF0 would show a narrower conversion.
        std::uint32_t ms;
        // Types up to 31 are stored as they are, while 32 and 40 become 255. Value 1074 keeps the
        // full type beside it.
        std::uint8_t lowType; // 6047
    } cases[] = {
        {2, {24, 5, 17, 12, 30, 15, 50}, 250, 2},
        {40, {0, 1, 1, 0, 0, 0, 0}, 300, 255},
        {31, {99, 12, 31, 23, 59, 59, 99}, 0xFFFFFFF0, 31},
        {32, {1, 2, 3, 4, 5, 6, 7}, 7, 255},
    };
    StoreProcessor processor;
    processor.setPageGeometry(256, 0);
    processor.setDecoder(
        std::make_unique<ChannelSequenceDecoderTable>(processor.recordChannels(), kTable));
    FlashImageWriter image(256, 0);
    LogPage page(256, 1);
    for (const auto& c : cases)
        page.beacon(c.type, c.ms, c.fields);
    page.endBeacons();
    image.addPage(page);
    ASSERT_TRUE(processor.runImage(image));

    ASSERT_EQ(processor.logger().childCount(stf::TID_MARKER), std::size(cases));
    std::uint32_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The items are expected in the order of the beacons on the page, so the index runs along
        // with the cases.
        const Zephrin5::Item item = processor.logger().childAt(stf::TID_MARKER, index++);
        // The hundredths are stored as milliseconds: 50 gives 500 and 99 gives 990, which needs 16
        // bits. The year is stored in full, so 24 gives 2024. The other date and time fields keep
        // their single byte.
        const std::pair<std::uint16_t, Bytes> expected[] = {
            {1067, bytesOf(std::uint16_t(c.fields[6] * 10))},
            {1068, {c.fields[5]}},
            {1069, {c.fields[4]}},
            {1070, {c.fields[3]}},
            {1071, {c.fields[2]}},
            {1072, {c.fields[1]}},
            {1073, bytesOf(std::uint16_t(2000 + c.fields[0]))},
            {1074, {c.type}},
            {6047, {c.lowType}},
            {1018, bytesOf(c.ms)},
        };
        for (const auto& [vid, bytes] : expected)
            EXPECT_EQ(valueOf(item, vid), bytes) << vid;
        // The buffer has room for more than the ten expected values, so an additional value raises
        // the count and is noticed.
        std::vector<std::uint16_t> vids(16);
        vids.resize(ZP5_getValueList(item.handle(), vids.data(), std::uint32_t(vids.size())));
        EXPECT_EQ(vids.size(), std::size(expected));
    }
}

// ---- Channels, status data and clones ----

// A setup of three sources (0x1301 "Wide", 0x1001 "Narrow", 0x1101
// "Middle", 20 ms each), outputs over them, and what an earlier processing
// left; a run of 27 frames whose page also carries a status record for
// 0x1001 and three stored beacons.
class DecodedRun : public ::testing::Test
{
protected:
    StoreProcessor processor;

    DecodedRun()
    {
        processor.setPageGeometry(256, 8);
        // Has to be set before the lookup below, which takes the tick period. A frame of 2 ticks
        // lasts 20 ms, which agrees with the 20000 microseconds that source() stores.
        processor.setTickPeriod({1, 100}); // 10 ms a tick
        processor.setDecoder(
            std::make_unique<ChannelSequenceDecoderTable>(processor.recordChannels(), kTable));

        const Zephrin5::Item logger = processor.logger();
        // The mask has one bit for each byte of a sample: 0x0F for 4 bytes, 0x03 for 2 and 0x01
        // for 1. The sources are added out of id order, so the order of the written items can be
        // told from that of the setup.
        wide_ = source(0x1301, "Wide", 0x0F, 4);
        narrow_ = source(0x1001, "Narrow", 0x01, 1);
        source(0x1101, "Middle", 0x03, 2);
        const Zephrin5::Item sensor = named(logger, 101, "NarrowScale");
        // NarrowOut points at the source itself and has a math reference. Chain reaches the source
        // only through NarrowOut and has no math reference. Their proxy indexes 0 and 3 differ, so
        // a clone that takes the wrong one shows.
        const Zephrin5::Item narrowOut = output("NarrowOut", 0, narrow_);
        refer(narrowOut, stf::REF_MATH, sensor);
        output("Chain", 3, narrowOut);
        // Lies over status data but has no proxy index, which excludes it from cloning. WideOut is
        // the opposite case: it has an index, but no status record exists for its source.
        output("Hidden", std::nullopt, narrow_);
        output("WideOut", 0, wide_);
        // Made without a link because LoopB does not exist yet; the reference added after it
        // closes the circle. Following the links of either output leads to no source, and the
        // writing has to end all the same.
        const Zephrin5::Item loopA = output("LoopA", 0, Zephrin5::Item());
        const Zephrin5::Item loopB = output("LoopB", 0, loopA);
        refer(loopA, stf::REF_SOURCE, loopB);
        // This output, the two items after it and the old notes stand for an earlier result. The
        // tests expect them to be replaced and not kept beside the new items.
        output("~Z:Old", 0, narrow_);
        named(logger, stf::TID_CHANNEL_PROPERTIES, "Stale");
        named(logger, stf::TID_SOURCE_NO_RATE, "~Z:Gone");
        const Zephrin5::Item notes = processor.root().appendChild(stf::TID_NOTES);
        notes.setUtf16(stf::VID_TEXT, u"old summary");
        notes.appendChild(stf::TID_NOTES).setUtf16(stf::VID_TEXT, u"<old/>");

        // Needs the sources in the store and the record channels of the decoder, so it comes after
        // both.
        const SourceLookup lookup(processor.root(), kLogger, processor.tickPeriod());
        processor.outputChannels() = lookup.collectChannels(processor.recordChannels());

        FlashImageWriter image(256, 8);
        LogPage page(256, 1);
        // The status record gives 0x1001 the value 0x42 at the 100 ms of the status beacon. The
        // beacons at 250 and 300 ms that follow do not change that time.
        page.dataIndexBeacon(0, 0)
            .statusBeacon(1, 100)
            .statusRecord({{0x1001, {0x42}}})
            .beacon(2, 250, {24, 5, 17, 12, 30, 15, 50})
            .beacon(40, 300)
            .endBeacons();
        const Bytes data = frames(27);
        // 27 * 7 = 189 bytes have to fit behind the beacons, or the counts expected in the tests
        // would not hold. The checks are EXPECT ones because gtest does not support ASSERT in a
        // constructor.
        EXPECT_EQ(page.frameData(data), data.size());
        image.addPage(page);
        EXPECT_TRUE(processor.runImage(image));
        EXPECT_EQ(processor.totalCycles(), 27u);
    }

    static Zephrin5::Item named(const Zephrin5::Item& parent, std::uint16_t tid, const char* name)
    {
        const Zephrin5::Item item = parent.appendChild(tid);
        stf::writeUtf16(item, stf::VID_NAME, korr::String(name));
        return item;
    }
    // Returns void because ASSERT_EQ needs that. The reference goes over the name of the target,
    // while those of the clones are expected to go over the identity.
    static void refer(const Zephrin5::Item& from, std::uint16_t id, const Zephrin5::Item& to)
    {
        ASSERT_EQ(ZP5_createReference(from.handle(), id, stf::VID_NAME, to.handle()), ZP5_OK);
    }
    Zephrin5::Item source(std::uint16_t id, const char* name, std::uint32_t mask,
                          std::uint8_t length)
    {
        const Zephrin5::Item item = named(processor.logger(), stf::TID_SOURCE, name);
        stf::writeExact<std::uint16_t>(item, stf::VID_LOGGER_WORD, id);
        // The stored width comes from the argument's type, so the parameter types for mask and
        // length, 32 and 8 bits, are part of the stored form.
        stf::writeExact(item, stf::VID_BYTE_MASK, mask);
        stf::writeExact(item, stf::VID_BYTE_LENGTH, length);
        stf::writeExact<std::int32_t>(item, stf::VID_RATE_MICROSECONDS, 20000);
        return item;
    }
    // Without a proxy index the value is left out, which is not the same as an index of 0. A
    // linked item without a handle leaves out the source reference.
    Zephrin5::Item output(const char* name, std::optional<std::int16_t> proxy,
                          const Zephrin5::Item& linked)
    {
        const Zephrin5::Item item = named(processor.logger(), stf::TID_OUTPUT, name);
        // Each output gets an identity of its own, which the tests compare with that of the clone.
        stf::writeNarrow(item, stf::VID_IDENTITY,
                         korr::Uuid(korr::Uuid::CreateNew).toPackedString());
        if (proxy)
            stf::writeExact(item, stf::VID_PROXY_INDEX, *proxy);
        if (linked.handle())
            refer(item, stf::REF_SOURCE, linked);
        return item;
    }
    // Returns the first match, or an item without a handle if there is none. A second item of the
    // same name goes unseen here, so the tests check the full lists of names() as well.
    Zephrin5::Item child(std::uint16_t tid, const std::u16string& name) const
    {
        for (const Zephrin5::Item item : Zephrin5::ItemChildren(processor.logger(), tid))
            if (nameOf(item) == name)
                return item;
        return Zephrin5::Item();
    }
    std::vector<std::u16string> names(std::uint16_t tid) const
    {
        std::vector<std::u16string> all;
        for (const Zephrin5::Item item : Zephrin5::ItemChildren(processor.logger(), tid))
            all.push_back(nameOf(item));
        return all;
    }

    Zephrin5::Item wide_;
    Zephrin5::Item narrow_;
};

TEST_F(DecodedRun, TheItemsAndValuesWritten)
{
    ASSERT_TRUE(processor.store());
    const Zephrin5::Item logger = processor.logger();
    // The channels come in the order of their ids, 0x1001, 0x1101 and 0x1301, and not in that of
    // the setup. The value and the time data of the status record follow them.
    EXPECT_EQ(names(stf::TID_DATA), (std::vector<std::u16string>{u"Narrow", u"Middle", u"Wide",
                                                                 u"~Z:Narrow", u"~T:~Z:Narrow"}));
    // The full lists also show that "Stale" and "~Z:Gone" have been removed. The time channel gets
    // data but no properties item.
    EXPECT_EQ(names(stf::TID_CHANNEL_PROPERTIES),
              (std::vector<std::u16string>{u"Narrow", u"Middle", u"Wide", u"~Z:Narrow"}));
    EXPECT_EQ(names(stf::TID_SOURCE_NO_RATE), (std::vector<std::u16string>{u"~Z:Narrow"}));

    const Zephrin5::Item timeData = child(stf::TID_DATA, u"~T:~Z:Narrow");
    // The time source lies below the time data item, with its own time base and samples below it,
    // so it is reached step by step from there.
    const Zephrin5::Item time = stf::attachedChild(timeData, lumo::logger::TID_STATUS_TIME);
    const Zephrin5::Item base = stf::attachedChild(time, stf::TID_TIME_BASE);
    const Zephrin5::Item status = child(stf::TID_SOURCE_NO_RATE, u"~Z:Narrow");
    const Zephrin5::Item properties = child(stf::TID_CHANNEL_PROPERTIES, u"Wide");
    // The value and time channels that the run made for the status record of 0x1001. Their
    // identifiers are stored in braces, which are added here for the comparison.
    const auto& pair = processor.statusPairs().at(0x1001);
    const std::string timeId = "{" + pair.time->identifier().toStdString() + "}";
    const std::string valueId = "{" + pair.value->identifier().toStdString() + "}";
    // The rows compare raw bytes, so the width counts as well as the number. 27 samples of 4 bytes
    // make the data size of 108, and the one time sample is the 100 ms of the status beacon in 4
    // bytes.
    const struct
    {
        const char* where;
        Zephrin5::Item item;
        std::uint16_t vid;
        Bytes bytes;
    } cases[] = {
        // 27 frames of 20 ms.
        {"logger", logger, stf::VID_RUN_TIME, bytesOf(std::uint32_t(540))},
        {"data", child(stf::TID_DATA, u"Wide"), stf::VID_DATA_START, bytesOf(std::uint64_t(0))},
        {"data", child(stf::TID_DATA, u"Wide"), stf::VID_DATA_SIZE, bytesOf(std::uint32_t(108))},
        {"data", child(stf::TID_DATA, u"~Z:Narrow"), stf::VID_DATA, {0x42}},
        {"properties", properties, stf::VID_ADDRESS_BYTE, {0}},
        {"properties", properties, stf::VID_RATE_MICROSECONDS, bytesOf(std::int32_t(20000))},
        {"properties", properties, stf::VID_RATE_TABLE, {4}},
        {"time source", time, stf::VID_IDENTITY, Bytes(timeId.begin(), timeId.end())},
        {"time source", time, stf::VID_NAME, valueOf(timeData, stf::VID_NAME)},
        {"time source", time, stf::VID_BYTE_LENGTH, {4}},
        {"time source", time, stf::VID_BYTE_MASK, bytesOf(std::uint32_t(0x0F))},
        {"time base", base, 13508, bytesOf(std::uint64_t(1))},
        {"time base", base, 13509, bytesOf(std::uint64_t(1000))},
        {"time base", base, 13510, bytesOf(std::uint64_t(0))},
        {"time base", base, 13511, bytesOf(std::uint64_t(1))},
        {"time samples", stf::attachedChild(time, stf::TID_DATA), stf::VID_DATA,
         bytesOf(std::uint32_t(100))},
        {"status", status, stf::VID_IDENTITY, Bytes(valueId.begin(), valueId.end())},
        {"status", status, 1051, bytesOf(std::uint16_t(254))},
        {"status", status, 10015, bytesOf(std::int32_t(-1))},
        {"status", status, stf::VID_BYTE_LENGTH, {1}},
        {"status", status, stf::VID_BYTE_MASK, bytesOf(std::uint32_t(1))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(c.item, c.vid), c.bytes) << c.where << " " << c.vid;

    // Compares handles, so the reference has to lead to this very item and not to one with equal
    // values. The status source and its data item share the one time source.
    EXPECT_EQ(ZP5_getReference(status.handle(), stf::REF_TIME_SOURCE), time.handle());
    EXPECT_EQ(ZP5_getReferenceVid(status.handle(), stf::REF_TIME_SOURCE), stf::VID_IDENTITY);
    EXPECT_EQ(ZP5_getReference(child(stf::TID_DATA, u"~Z:Narrow").handle(), stf::REF_TIME_SOURCE),
              time.handle());

    const Zephrin5::Item notes = stf::attachedChild(processor.root(), stf::TID_NOTES);
    EXPECT_EQ(notes.utf16(stf::VID_TEXT), u"Warning: one");
    // 27 samples in each of three channels make 81, and the one status value makes 82. Its time
    // sample is not counted.
    EXPECT_EQ(processor.notes.value("notes/main/log/total_samples"), korr::String("82"));
    // Compared with the notes as they are after the writing, so the total entered by it is part of
    // the stored text.
    EXPECT_EQ(stf::attachedChild(notes, stf::TID_NOTES).utf16(stf::VID_TEXT),
              processor.notes.toText().toUtf16());
}

TEST_F(DecodedRun, OutputsOverStatusDataGetClones)
{
    ASSERT_TRUE(processor.store());
    // "~Z:Old" is gone; "Chain" reaches "Narrow" through "NarrowOut"; the
    // loop and the outputs without proxy index or status data get none.
    EXPECT_EQ(names(stf::TID_OUTPUT),
              (std::vector<std::u16string>{u"NarrowOut", u"Chain", u"Hidden", u"WideOut", u"LoopA",
                                           u"LoopB", u"~Z:NarrowOut", u"~Z:Chain"}));
    const Zephrin5::Item status = child(stf::TID_SOURCE_NO_RATE, u"~Z:Narrow");
    for (const std::u16string name : {u"NarrowOut", u"Chain"}) {
        SCOPED_TRACE(name.size());
        const Zephrin5::Item original = child(stf::TID_OUTPUT, name);
        const Zephrin5::Item clone = child(stf::TID_OUTPUT, u"~Z:" + name);
        EXPECT_EQ(valueOf(clone, stf::VID_SHOWN), Bytes{0});
        EXPECT_EQ(valueOf(clone, 10015), bytesOf(std::int32_t(-1)));
        EXPECT_EQ(valueOf(clone, stf::VID_PROXY_INDEX), valueOf(original, stf::VID_PROXY_INDEX));
        // A clone takes over the proxy index but not the identity. With a copied identity, a
        // reference over the identity could not tell the clone from its original.
        EXPECT_NE(valueOf(clone, stf::VID_IDENTITY), valueOf(original, stf::VID_IDENTITY));
        // 36 characters of a UUID and two braces.
        EXPECT_EQ(valueOf(clone, stf::VID_IDENTITY).size(), 38u);
        // The clone points at the status source directly. This holds for the clone of "Chain" too,
        // which does not go through the clone of "NarrowOut" although its original goes through
        // "NarrowOut".
        EXPECT_EQ(ZP5_getReference(clone.handle(), stf::REF_SOURCE), status.handle());
        EXPECT_EQ(ZP5_getReferenceVid(clone.handle(), stf::REF_SOURCE), stf::VID_IDENTITY);
        // Also passes when both references are null, as for "Chain". The two checks after the loop
        // settle which case holds for which clone.
        EXPECT_EQ(ZP5_getReference(clone.handle(), stf::REF_MATH),
                  ZP5_getReference(original.handle(), stf::REF_MATH));
        // The original gets a reference to its clone, so the clone can be found without going by
        // the name prefix.
        EXPECT_EQ(ZP5_getReference(original.handle(), lumo::logger::REF_STATUS_CLONE),
                  clone.handle());
        EXPECT_EQ(ZP5_getReferenceVid(original.handle(), lumo::logger::REF_STATUS_CLONE),
                  stf::VID_IDENTITY);
    }
    EXPECT_NE(ZP5_getReference(child(stf::TID_OUTPUT, u"~Z:NarrowOut").handle(), stf::REF_MATH),
              nullptr);
    EXPECT_EQ(ZP5_getReference(child(stf::TID_OUTPUT, u"~Z:Chain").handle(), stf::REF_MATH),
              nullptr);

    // A second writing replaces the clones instead of adding to them.
    ASSERT_TRUE(processor.store());
    // Six outputs of the setup and two clones, the same number as after the first writing.
    EXPECT_EQ(names(stf::TID_OUTPUT).size(), 8u);
}

TEST_F(DecodedRun, ReadsBackAsAnStfLog)
{
    ASSERT_TRUE(processor.store());
    korr::testing::TempDir dir;
    const std::filesystem::path path = dir / "run.stf";
    // Saved to disk and opened through another object, so the checks below cover what a reader
    // gets and not the items in memory.
    ASSERT_EQ(processor.session.save(
                  Zephrin5::Location::path(korr::String::fromUtf8(path.string()).toUtf16())),
              ZP5_OK);

    stf::File file;
    file.setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    ASSERT_TRUE(file.openReadOnly(korr::String::fromUtf8(path.string()))) << file.lastError();
    EXPECT_EQ(file.runTime(), 540u);
    EXPECT_EQ(file.userNotes(), korr::String("Warning: one"));

    // Gives null for a name that is missing; the callers check that with ASSERT_NE before they use
    // the source.
    const auto sourceNamed = [&](const char* name) -> stf::Source* {
        for (const auto& source : file.channels().sources)
            if (source->description()->name == korr::String(name))
                return source.get();
        return nullptr;
    };
    // Reads one sample, so the width has to be the sample length of the source: the buffer has
    // just that size.
    const auto raw = [](const stf::Source& source, std::uint64_t index, std::size_t width) {
        Bytes bytes(width);
        stf::readRaw(source, index, 1, bytes.data());
        return bytes;
    };
    const stf::Source* wide = sourceNamed("Wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->sampleCount(), 27u);
    // Index 26 is the last of the 27 samples and carries its frame number in the fourth byte.
    EXPECT_EQ(raw(*wide, 26, 4), (Bytes{1, 2, 3, 26}));
    const stf::Source* middle = sourceNamed("Middle");
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(raw(*middle, 5, 2), (Bytes{5, 0x80}));

    const stf::Source* status = sourceNamed("~Z:Narrow");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(raw(*status, 0, 1), Bytes{0x42});
    ASSERT_TRUE(status->timeSource);
    // The stored 100 ms come back in nanoseconds: 100 * 1000000.
    EXPECT_EQ(status->timeSource->timeAt(0), 100'000'000);

    std::vector<std::pair<std::uint8_t, std::uint32_t>> markers;
    for (const auto& marker : file.markers())
        markers.emplace_back(marker.kind, marker.timeSinceStart);
    // The status beacon is kept as a marker too, so there are three, at 100, 250 and 300 ms.
    EXPECT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers.front().second, 100u);
    EXPECT_EQ(markers.back().second, 300u);

    const stf::Output* clone = nullptr;
    for (const auto& output : file.channels().outputs)
        if (output->description()->name == korr::String("~Z:NarrowOut"))
            clone = output.get();
    ASSERT_NE(clone, nullptr);
    // The link is stored as a reference over the identity, which has to be resolved again when the
    // file is read.
    ASSERT_TRUE(clone->linked());
    EXPECT_EQ(clone->linked()->description()->name, korr::String("~Z:Narrow"));
}

// ---- Samples and failures ----

TEST(LoggerStoreSamples, FromMemoryAndFromTheSpillFile)
{
    // 4 bytes a sample: 0x40000 samples reach the spill size; one rolled
    // back steps the file back.
    for (const std::uint32_t count : {3u, 0x40000u}) {
        SCOPED_TRACE(count);
        RecordChannel channel(0x1301);
        channel.setByteMask(0x0F);
        Bytes expected;
        // Runs to count inclusive and so writes one sample more than is wanted; the rollback after
        // the loop takes that one away.
        for (std::uint32_t i = 0; i <= count; ++i) {
            // The product wraps at 32 bits and, as the factor is odd, differs for every i. A lost
            // or exchanged sample therefore shows.
            const Bytes sample = bytesOf(i * 2654435761u);
            channel.setSample(sample.data(), sample.size());
            expected.insert(expected.end(), sample.begin(), sample.end());
        }
        channel.rollback();
        expected.resize(expected.size() - 4);
        // 3 samples are 12 bytes and stay in memory, while 0x40000 * 4 = 1048576 bytes go to the
        // file.
        EXPECT_EQ(channel.samples().hasFile(), count > 3);

        Zephrin5::Session session;
        const Zephrin5::Item item = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(135);
        // The same call serves both kinds of storage, and the item has to look the same whichever
        // one held the samples.
        ASSERT_EQ(channel.writeTo(item), ZP5_OK);
        EXPECT_EQ(valueOf(item, stf::VID_DATA_SIZE), bytesOf(std::uint32_t(count * 4)));
        EXPECT_EQ(valueOf(item, stf::VID_DATA), expected);
    }
}

TEST(LoggerStoreFailures, AFailedStorageCallIsReported)
{
    StoreProcessor processor;
    // The map owns the channel and outputChannels gets only the plain pointer, so the channel has
    // to stay in the map until the writing is done.
    auto& slot = processor.recordChannels()[0x1301];
    slot = std::make_unique<RecordChannel>(0x1301);
    slot->setName(korr::String("Wide"));
    const Bytes sample = {1, 2, 3, 4};
    // Enough samples for a spill file, which the check after the loop confirms. With samples in
    // memory there would be no file to remove.
    for (std::uint32_t i = 0; i < 0x40000; ++i)
        slot->setSample(sample.data(), sample.size());
    ASSERT_TRUE(slot->samples().hasFile());
    processor.outputChannels().push_back(slot.get());
    // The spill file is gone before the store takes it.
    slot->finish();
    // Makes the storage call that takes the samples fail, while the channel still states that it
    // has a file.
    korr::deleteFile(slot->samples().fileName());

    EXPECT_FALSE(processor.store());
    ASSERT_FALSE(processor.messages.empty());
    EXPECT_EQ(processor.messages.front().second, Level::Error);
    // With position 0 rfind looks at the start alone, so a result of 0 means that the text begins
    // with the prefix.
    EXPECT_EQ(processor.messages.front().first.rfind("Zephrin Error: ", 0), 0u)
        << processor.messages.front().first;
    // The rest is written all the same.
    EXPECT_EQ(processor.logger().childCount(stf::TID_CHANNEL_PROPERTIES), 1u);
}

TEST(LoggerStoreFailures, WithoutALoggerItemNothingIsWritten)
{
    StoreProcessor processor;
    // Takes away the item that the constructor made; the root stays. Both ways of writing then
    // return false, and even the notes, which lie below the root and not below the logger item,
    // are not made.
    ZP5_deleteItem(processor.logger().handle());
    EXPECT_FALSE(processor.store());
    EXPECT_FALSE(processor.output().writeRunBeacons());
    EXPECT_EQ(ZP5_getItemCount(processor.root().handle(), stf::TID_NOTES), 0u);
}

TEST(LoggerStoreFailures, ARunTimeBeyondTheTimeValuesEndsTheWriting)
{
    StoreProcessor processor;
    // Ticks of 4 s over 4294967295 cycles come to far more than the 32-bit run time can hold,
    // which ends at 4294967295 ms.
    processor.setTickPeriod({4, 1});
    processor.setTotalCycles(0xFFFFFFFF);
    // Catches the exception by hand to look at its text. It leaves store() without becoming a
    // message and a false result, so a caller meets two kinds of failure.
    try {
        processor.store();
        ADD_FAILURE() << "no failure";
    } catch (const korr::narrow_cast_error& e) {
        const std::string text = e.what();
        // " failed" has 7 characters; the text in front of it is left open.
        EXPECT_EQ(text.substr(text.size() - 7), " failed");
    }
}

TEST(LoggerStoreProcessor, TheProcessorsOutputWritesIntoItsSession)
{
    // Leaves writeRunBeacons as it is, so the beacons go through the output given to
    // setStoreOutput and not through a test's own override as in StoreProcessor.
    struct Processor : LoggerProcessor
    {
        bool checkLoggerType() override { return true; }
        void classify(RecordChannel&) override {}
    } processor;
    // Has to name the type of the item appended below, because loggerItem() is expected to find
    // that item.
    processor.setLoggerType(kLogger);
    processor.session().reset();
    stf::childOrAppend(processor.rootItem(), kLogger);
    // The notes item and the one nested in it exist before the writing and are empty, and the
    // writing has to fill them.
    processor.rootItem().appendChild(stf::TID_NOTES).appendChild(stf::TID_NOTES);
    auto output = std::make_unique<lumo::logger::ProcessorStoreOutput>();
    // Taken before the pointer is moved. The object itself stays where it is, so the reference
    // holds as long as the processor keeps the output.
    const lumo::logger::ProcessorStoreOutput& store = *output;
    processor.setStoreOutput(std::move(output));
    processor.setPageGeometry(2048, 0);
    processor.setDecoder(
        std::make_unique<ChannelSequenceDecoderTable>(processor.recordChannels(), kTable));
    const FlashImageWriter image = beaconRun(3);
    korr::TConstMemRefStream source(image.bytes().data(), std::uint32_t(image.bytes().size()));
    EXPECT_TRUE(processor.processLogRun(source, 0));
    // The beacons went out with the run above; this call writes the rest, here the notes, as there
    // are no output channels.
    processor.writeChannels();
    EXPECT_FALSE(store.failed());
    EXPECT_EQ(processor.loggerItem().childCount(stf::TID_MARKER), 3u);
    // Compared with the processor's own notes, which this output has to fetch itself, whereas
    // StoreProcessor hands its notes over.
    const Zephrin5::Item notes = stf::attachedChild(processor.rootItem(), stf::TID_NOTES);
    EXPECT_EQ(stf::attachedChild(notes, stf::TID_NOTES).utf16(stf::VID_TEXT),
              processor.logNotes().toText().toUtf16());
}

} // namespace loggerstoreoutputtest
