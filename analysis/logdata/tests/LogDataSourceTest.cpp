// The data source base: opening (the open flag, the post-open steps and the
// host's notifications), the channel set it publishes (names, keys, the base
// rate), the changes of the set, markers and laps, closing, and the release
// of the last reference.
#include "analysis/logdata/LogDataSource.h"

#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logs/LogNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace logdatasourcetest {

using lumo::ChannelId;
using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogChannelPtr;
using lumo::LogDataLap;
using lumo::LogDataLapList;
using lumo::LogMarkerList;
using lumo::LogMarkerRecord;
using lumo::LogRate;
using lumo::test::FakeSource;
using lumo::test::fixedChannel;
using lumo::test::RecordingHost;

using Calls = std::vector<std::string>;

// Every log lists its three internal channels (":Time", ":LapTime", ":Lap")
// first among its own channels: each under its name and its key text.
constexpr std::size_t kInternal = 3;

// Builds a marker record with index 0 at the given time. In these tests a marker of kind 32 with
// split 0 bounds laps, one with split 1 only adds a split time, and one with enabled 0 is ignored
// by the lap computation.
LogMarkerRecord marker(lumo::TimeValue time, std::uint8_t kind, std::uint8_t split = 0,
                       std::uint8_t enabled = 1)
{
    LogMarkerRecord m(0, time);
    m.kind = kind;
    m.split = split;
    m.enabled = enabled;
    return m;
}

class LogDataSourceTest : public ::testing::Test
{
protected:
    // The host comes before the source because the source is built with its address. Members are
    // destroyed in reverse order, so the fixture lets go of the source while the host still
    // exists.
    RecordingHost host;
    korr::RCPtr<FakeSource> source{new FakeSource(&host)};

    bool open(korr::String* error = nullptr) { return source->openFile("a.log", error); }
};

// ---- Opening ----

TEST_F(LogDataSourceTest, OpenPublishesChannelsMarkersAndLapsThenTellsTheHost)
{
    source->descriptions = {fixedChannel("RPM", 10), fixedChannel("Speed", 20)};
    // The two markers are given latest first, so the later check on the marker list proves a sort
    // and not just a copy.
    source->fileMarkers = {marker(90'000, 32), marker(30'000, 32)};
    source->duration = 120'000;

    korr::String error;
    ASSERT_TRUE(open(&error));
    EXPECT_TRUE(source->isOpen());
    EXPECT_EQ(source->fileName(), "a.log");
    // The order matters to a host that reads the source from its callbacks: markers are announced
    // before channels, and "opened" comes last. The laps are set by the open as well, but no
    // "laps" call is recorded for them.
    EXPECT_EQ(host.calls, (Calls{"markers", "channels", "opened"}));

    const auto state = source->channelsState();
    ASSERT_EQ(state->data.size(), 2u);
    EXPECT_EQ(state->data[1]->index(), 1);
    EXPECT_EQ(state->data[1]->source(), source.get());
    const auto names = source->channelNames();
    // Two data channels and three internal ones each add a name and a key text: 2 * 2 + 2 * 3 = 10
    // entries.
    ASSERT_EQ(names.size(), 4u + 2 * kInternal) << "each name and each key text";
    EXPECT_EQ(names[0], ":Lap") << "the internal channels sort first";
    EXPECT_EQ(names[1], ":LapTime");
    EXPECT_EQ(names[2], ":Time");
    EXPECT_EQ(names[3], "RPM");
    EXPECT_EQ(names[4], "Speed") << "key texts sort after letters";

    const auto markers = source->markerInfo();
    ASSERT_TRUE(markers);
    ASSERT_EQ(markers->markers.size(), 2u);
    EXPECT_EQ(markers->markers[0].time, 30'000) << "sorted by time";
    EXPECT_EQ(source->markers().size(), 2u);

    // No lap source has been set here, and the default kind is then 32, the kind of both file
    // markers, so both of them bound laps.
    EXPECT_EQ(source->defaultMarkerKind(), 32);
    const auto laps = source->lapInfo();
    ASSERT_TRUE(laps);
    // The laps made by the open carry revision 0, and later changes count up from there.
    EXPECT_EQ(laps->revision, 0u);
    EXPECT_EQ(laps->duration, 120'000);
    // Two lap markers cut the log into three laps: 0 to 30'000, 30'000 to 90'000, and 90'000 to
    // the duration of 120'000.
    ASSERT_EQ(laps->laps.size(), 3u);
    EXPECT_EQ(laps->laps[1].start, 30'000);
    EXPECT_EQ(laps->laps[1].end, 90'000);
}

TEST_F(LogDataSourceTest, ASecondOpenIsRefused)
{
    ASSERT_TRUE(open());
    korr::String error;
    // The refusal must come before any state is touched: the file name stays "a.log" and the
    // derived class is not asked to open again, so its counter stays at 1.
    EXPECT_FALSE(source->openFile("b.log", &error));
    EXPECT_EQ(error, "File is already open.");
    // The error pointer is optional, and a refusal without one must still just return false.
    EXPECT_FALSE(source->openFile("b.log", nullptr));
    EXPECT_EQ(source->opens, 1);
    EXPECT_EQ(source->fileName(), "a.log");
}

TEST_F(LogDataSourceTest, AFailedOrThrowingOpenClearsTheOpenFlagAndPublishesNothing)
{
    source->descriptions = {fixedChannel("RPM", 10)};
    source->openResult = false;
    korr::String error;
    EXPECT_FALSE(open(&error));
    EXPECT_EQ(error, "cannot open");
    EXPECT_FALSE(source->isOpen());
    EXPECT_TRUE(source->channelsState()->all.empty()) << "the filled copy is dropped";
    // Markers are the first thing a successful open announces, so an empty list shows that the
    // failure is settled before any notification goes out.
    EXPECT_TRUE(host.calls.empty());

    source->openResult = true;
    source->openThrows = true;
    // The exception reaches the caller unchanged, but the open flag has to be cleared on the way
    // out. Otherwise the source would refuse the next open as already open.
    EXPECT_THROW(open(), std::runtime_error);
    EXPECT_FALSE(source->isOpen());

    source->openThrows = false;
    EXPECT_TRUE(open()) << "the source can still be opened";
    // Exactly one data channel shows that the two failed attempts left nothing behind to be listed
    // a second time.
    EXPECT_EQ(source->channelsState()->data.size(), 1u);
}

TEST_F(LogDataSourceTest, ChannelsAreMadeOnlyForDescriptionsWithSamplesAndATimeBase)
{
    // Replaces the fixture's source, which has not been opened yet, with one whose services
    // include a math factory, because this test expects log math channels in the result.
    source = new FakeSource(
        &host, lumo::test::servicesWith(std::make_shared<lumo::test::FakeMathFactory>()));
    // A math description is made into a channel although its sample count is 0. The same count
    // drops "Empty" below.
    LogChannelInfoPtr math = fixedChannel("Math", 10, 0);
    math->flags |= LogChannelInfo::kMathChannel;
    LogChannelInfoPtr variable = fixedChannel("Variable", 10);
    variable->setRate(LogRate(LogRate::Variable, {1, 1}));
    LogChannelInfoPtr constant = fixedChannel("Constant", 10);
    constant->setRate(LogRate(LogRate::Constant, {1, 1}));
    LogChannelInfoPtr undefined = fixedChannel("Undefined", 10);
    undefined->setRate(LogRate(LogRate::Undefined, {1, 1}));
    // Three of the seven are skipped: "Empty" has no samples, "Off" has a period of 0, and
    // "Undefined" has no usable rate. Variable and constant rates count as a time base even
    // without a fixed period.
    source->descriptions = {
        fixedChannel("Empty", 10, 0), fixedChannel("Off", 0), math, variable, constant, undefined,
        fixedChannel("Fixed", 5)};
    // Definitions delivered apart from the descriptions join the same log math list, after the
    // math channels found among the descriptions.
    source->mathDefinitions = {fixedChannel("Defined", 0, 0)};
    ASSERT_TRUE(open());

    const auto state = source->channelsState();
    std::vector<korr::String> data;
    for (const LogChannelPtr& channel : state->data)
        data.push_back(channel->name());
    EXPECT_EQ(data, (std::vector<korr::String>{"Variable", "Constant", "Fixed"}));
    ASSERT_EQ(state->logMath.size(), 2u);
    EXPECT_EQ(state->logMath[0]->name(), "Math");
    EXPECT_EQ(state->logMath[1]->name(), "Defined");
    // Three internal, three data and two log math channels make eight.
    EXPECT_EQ(state->all.size(), kInternal + 5u);
    EXPECT_EQ(state->all[0]->name(), ":Time") << "the internal channels come first";
    EXPECT_EQ(state->all[kInternal]->name(), "Variable") << "data channels come before log maths";
}

TEST_F(LogDataSourceTest, ChannelsNamingASourceAreLinkedToItAfterTheOpen)
{
    const LogChannelInfoPtr stream = fixedChannel("stream", 10);
    // The description made from the stream refers back to it. Samples and a fixed rate are set as
    // well, because a description without them would not become a data channel and there would be
    // nothing to link.
    LogChannelInfoPtr output = LogChannelInfo::createFrom(stream);
    output->name = "out";
    output->setSampleCount(10);
    output->setRate(LogRate::fromMilliseconds(10));
    source->descriptions = {stream, output};
    ASSERT_TRUE(open());
    const LogChannelPtr linked = source->channelByName("out");
    ASSERT_TRUE(linked);
    // The link must be the very channel object of the published set, not another one built from
    // the same description.
    EXPECT_EQ(linked->sourceChannel(), source->channelByName("stream"));
}

// ---- The channel set ----

TEST_F(LogDataSourceTest, TheFirstChannelKeepsANameAndTheKeyTextReplaces)
{
    const LogChannelInfoPtr first = fixedChannel("Speed", 10);
    const LogChannelInfoPtr second = fixedChannel("Speed", 10);
    // A channel named like another channel's key text: the key text entry,
    // assigned after the name, takes that name.
    const LogChannelInfoPtr impostor =
        fixedChannel(lumo::channelIdText(ChannelId(first->identity())).narrowData(), 10);
    // The impostor goes first, so its name is already in the index when the key text of the first
    // "Speed" channel is entered. This makes it data[0] and the two "Speed" channels data[1] and
    // data[2].
    source->descriptions = {impostor, first, second};
    ASSERT_TRUE(open());

    const auto state = source->channelsState();
    const LogChannelPtr firstChannel = state->data[1];
    const LogChannelPtr secondChannel = state->data[2];
    // For equal names the earlier channel wins. The second "Speed" stays reachable through its key
    // and its key text only.
    EXPECT_EQ(source->channelByName("Speed"), firstChannel);
    EXPECT_EQ(source->channelByName(firstChannel->keyText()), firstChannel);
    EXPECT_EQ(source->channelByName(secondChannel->keyText()), secondChannel);
    EXPECT_EQ(source->channelById(secondChannel->key()), secondChannel);
    // A null identifier is a valid question with no answer: the lookup returns null.
    EXPECT_EQ(source->channelById(ChannelId()), nullptr);
    EXPECT_EQ(source->channelByName("speed"), nullptr) << "names are exact";

    const auto names = source->channelNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), korr::String("Speed")), 1);
    EXPECT_EQ(names.size(), 4u + 2 * kInternal)
        << "Speed and three key texts, one of them also a name";
}

TEST_F(LogDataSourceTest, ALaterChannelWithTheSameKeyTakesTheKeyIndex)
{
    const LogChannelInfoPtr a = fixedChannel("A", 10);
    LogChannelInfoPtr b = fixedChannel("B", 10);
    // Both channels now share one key. Unlike names, where the first entry stays, a key entry is
    // overwritten by the later channel, so "B" is found both by identifier and by key text.
    b->setIdentity(a->identity());
    source->descriptions = {a, b};
    ASSERT_TRUE(open());
    const LogChannelPtr found = source->channelById(ChannelId(a->identity()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), "B");
    EXPECT_EQ(source->channelByName(found->keyText())->name(), "B");
}

TEST_F(LogDataSourceTest, NamesSortWithoutRegardToCaseAndAnyNameFindsThemSo)
{
    LogChannelInfoPtr descriptions[] = {fixedChannel("beta", 10), fixedChannel("Alpha", 10),
                                        fixedChannel("Gamma", 10)};
    for (auto& d : descriptions) {
        d->setIdentity(korr::Uuid());
        source->descriptions.push_back(d);
    }
    ASSERT_TRUE(open());
    auto names = source->channelNames();
    // The internal channels' names and key texts aside.
    std::erase_if(names, [](const korr::String& name) { return name[0] == ':' || name[0] == '~'; });
    EXPECT_EQ(names, (std::vector<korr::String>{"Alpha", "beta", "Gamma"}));
    // The caller's order decides, not the order of the set: "delta" is missing, "GAMMA" matches
    // "Gamma" without regard to case, and "alpha" is never reached although it sorts first.
    EXPECT_EQ(source->channelByAnyName({"delta", "GAMMA", "alpha"})->name(), "Gamma");
    EXPECT_EQ(source->channelByAnyName({"delta"}), nullptr);
    EXPECT_EQ(source->channelByAnyName({}), nullptr);
}

TEST_F(LogDataSourceTest, TheBaseRateIsTheFastestEnabledFixedRateChannel)
{
    // One row gives the channel periods in order and the base rate expected from them. The
    // channels are named by position, so "c1" means the second period of the row.
    struct Case
    {
        const char* what;
        std::vector<std::int64_t> periodsMs; // 0: off; negative: disabled
        // One millisecond is 1'000'000 units here. That is also the period when no channel
        // qualifies, so the channel name is needed to tell a real 1 ms base from the default.
        lumo::TimeValue period;
        // Null stands for no base rate channel. The internal channels are in each of these sets
        // too, and the first row shows that they are not taken for one.
        const char* channel;
    };
    const Case cases[] = {
        {"no channels", {}, 1'000'000, nullptr},
        {"no fixed-rate channel", {0}, 1'000'000, nullptr},
        {"10 ms then 1 ms", {10, 1}, 1'000'000, "c1"},
        {"1 ms then 10 ms", {1, 10}, 1'000'000, "c0"},
        {"equal periods: the first in name order", {5, 5}, 5'000'000, "c0"},
        {"a disabled faster channel does not count", {20, -1}, 20'000'000, "c0"},
        {"only disabled channels", {-2}, 1'000'000, nullptr},
    };
    for (const Case& c : cases) {
        // Each row needs its own source, since an open source refuses a second open. The host is
        // declared first so that it outlives the source.
        RecordingHost caseHost;
        korr::RCPtr<FakeSource> s(new FakeSource(&caseHost));
        int i = 0;
        for (const std::int64_t ms : c.periodsMs) {
            const std::string name = "c" + std::to_string(i++);
            // The sign only carries the disabled mark, so -1 becomes a 1 ms channel with its
            // enabled flag cleared below. In {20, -1} the faster channel is passed over and the
            // base stays at 20 ms.
            LogChannelInfoPtr d = fixedChannel(name.c_str(), ms < 0 ? -ms : ms);
            if (ms == 0)
                d->setRate(LogRate(LogRate::Variable, {1, 1}));
            if (ms < 0)
                d->flags &= ~LogChannelInfo::kEnabled;
            s->descriptions.push_back(d);
        }
        ASSERT_TRUE(s->openFile("x", nullptr)) << c.what;
        EXPECT_EQ(s->basePeriod(), c.period) << c.what;
        const LogChannelPtr base = s->baseRateChannel();
        // A missing channel and a null expectation both turn into an empty string, so one
        // comparison covers both cases.
        EXPECT_EQ(base ? base->name() : korr::String(), korr::String(c.channel ? c.channel : ""))
            << c.what;
    }
}

TEST_F(LogDataSourceTest, AChannelThatLostItsSourceIsNoBaseRate)
{
    source->descriptions = {fixedChannel("slow", 10), fixedChannel("fast", 1)};
    ASSERT_TRUE(open());
    const LogChannelPtr fast = source->channelByName("fast");
    // Marking the channel alone does not publish a new set. The test therefore rebuilds the lists
    // of a clone, which leaves the published state alone, and the base moves from the 1 ms channel
    // to the 10 ms one.
    fast->markSourceGone();
    const auto copy = source->channelsState()->clone();
    copy->rebuildLists();
    EXPECT_EQ(copy->baseRateChannel, source->channelByName("slow"));
    EXPECT_EQ(copy->basePeriod, 10'000'000);
}

TEST_F(LogDataSourceTest, AddingAndRemovingChannelsPublishesNewSetsAndOldOnesStay)
{
    source->descriptions = {fixedChannel("RPM", 10)};
    ASSERT_TRUE(open());
    host.calls.clear();
    // Holding this snapshot stands for a reader that took the set before the change. It must not
    // see what is added later.
    const auto before = source->channelsState();

    LogChannelPtr added(new lumo::LogChannel(fixedChannel("Adjusted", 10), source.get()));
    source->addChannel(added);
    // Adding the same channel again leaves one entry in the list, yet the host is told to rebuild
    // both times.
    source->addChannel(added);
    EXPECT_EQ(host.calls, (Calls{"rebuild", "rebuild"}));
    const auto after = source->channelsState();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->added.size(), 1u) << "added once";
    EXPECT_EQ(source->channelByName("Adjusted"), added);
    EXPECT_EQ(before->all.size(), kInternal + 1u) << "a reader's old set is unchanged";
    EXPECT_EQ(before->byName.count("Adjusted"), 0u);
    EXPECT_EQ(after->data, before->data) << "the copy shares the channels";

    // Removal does two things: it marks the channel as having lost its source, for those who still
    // hold it, and it publishes a set without it. The snapshot taken after the adding still lists
    // the channel.
    source->removeChannel(added);
    EXPECT_TRUE(added->isSourceGone());
    EXPECT_EQ(source->channelByName("Adjusted"), nullptr);
    EXPECT_EQ(after->added.size(), 1u);

    // A channel that is not in the added list: marked, nothing published.
    const auto current = source->channelsState();
    const LogChannelPtr rpm = source->channelByName("RPM");
    source->removeChannel(rpm);
    EXPECT_TRUE(rpm->isSourceGone());
    EXPECT_EQ(source->channelsState(), current);
    // Two additions and two removals make four calls. The host is told about the second removal as
    // well, although the set stayed the same.
    EXPECT_EQ(host.calls.size(), 4u);
}

// ---- Markers and laps ----

TEST(LogDataLaps, LapsFollowTheLapMarkersOfTheLapSource)
{
    // The expected laps are start and end pairs, with one list of split times for each lap.
    struct Case
    {
        const char* what;
        LogMarkerList markers;
        std::vector<std::pair<lumo::TimeValue, lumo::TimeValue>> laps;
        std::vector<std::vector<lumo::TimeValue>> splits;
    };
    const Case cases[] = {
        {"no markers: one lap", {}, {{0, 150}}, {{}}},
        {"one lap marker", {marker(60, 32)}, {{0, 60}, {60, 150}}, {{}, {}}},
        {"two lap markers",
         {marker(20, 32), marker(70, 32)},
         {{0, 20}, {20, 70}, {70, 150}},
         {{}, {}, {}}},
        {"a disabled marker is left out", {marker(60, 32, 0, 0)}, {{0, 150}}, {{}}},
        {"splits and other kinds give split times",
         {marker(10, 32, 1), marker(20, 32), marker(30, 5), marker(40, 32, 1)},
         {{0, 20}, {20, 150}},
         {{10}, {30, 40}}},
    };
    for (const Case& c : cases) {
        // Kind 32 is the lap source and 150 the end of the log. In the last row only the marker at
        // 20 bounds a lap. The split at 10 falls into the first lap, and the other kind at 30 and
        // the split at 40 into the second. Split times are log times, not offsets from the lap
        // start.
        const LogDataLapList laps = lumo::computeLaps(c.markers, 32, 150);
        ASSERT_EQ(laps.size(), c.laps.size()) << c.what;
        for (std::size_t i = 0; i < laps.size(); ++i) {
            EXPECT_EQ(laps[i].start, c.laps[i].first) << c.what << " lap " << i;
            EXPECT_EQ(laps[i].end, c.laps[i].second) << c.what << " lap " << i;
            EXPECT_EQ(laps[i].duration, c.laps[i].second - c.laps[i].first) << c.what;
            EXPECT_EQ(laps[i].splits, c.splits[i]) << c.what << " lap " << i;
        }
    }
}

TEST(LogDataLaps, MarkerTimesAreMeasuredFromThePreviousLapMarker)
{
    // Nothing is measured before the first lap marker at 10, so the split at 5 and that marker
    // itself get zeros. The split at 25 gets 25 - 10 = 15, and the lap marker at 40 gets 40 - 10 =
    // 30, because splits do not move the starting point.
    LogMarkerList markers = {marker(5, 32, 1), marker(10, 32), marker(25, 32, 1), marker(40, 32),
                             marker(45, 7)};
    // A stale value on a marker of another kind must be reset to 0, so the function has to write
    // every record and not just those that count.
    markers[4].lapTime = 99;
    lumo::computeMarkerTimes(markers, 32);
    const std::vector<std::pair<lumo::TimeValue, lumo::TimeValue>> expected = {
        {0, 0}, {0, 0}, {0, 15}, {30, 0}, {0, 0}};
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].lapTime, expected[i].first) << i;
        EXPECT_EQ(markers[i].splitTime, expected[i].second) << i;
    }
}

TEST(LogDataLaps, LapRangeCoversTheListTheWholeLogAndNothingElse)
{
    korr::RCPtr<lumo::LogDataLapInfo> info(new lumo::LogDataLapInfo);
    info->duration = 150;
    // One marker at 60 gives two laps, so the valid indexes are 0 and 1.
    info->laps = lumo::computeLaps({marker(60, 32)}, 32, 150);
    EXPECT_EQ(lumo::lapRange(info.get(), 1), (lumo::TRange<lumo::TimeValue>{60, 150}));
    // Index -1 means the whole log, from 0 to the duration. Other indexes outside the list, and a
    // null lap information, give an empty range.
    EXPECT_EQ(lumo::lapRange(info.get(), -1), (lumo::TRange<lumo::TimeValue>{0, 150}));
    EXPECT_EQ(lumo::lapRange(info.get(), 2), (lumo::TRange<lumo::TimeValue>{}));
    EXPECT_EQ(lumo::lapRange(info.get(), -2), (lumo::TRange<lumo::TimeValue>{}));
    EXPECT_EQ(lumo::lapRange(nullptr, 0), (lumo::TRange<lumo::TimeValue>{}));
}

TEST(LogDataMarkers, SortInTheMarkerOrder)
{
    // The order is time, then kind, then split, then name. The unnamed split marker tells the last
    // two apart: it comes after "b", while a comparison by name first would put its empty name
    // ahead.
    LogMarkerList markers = {marker(20, 1), marker(10, 2), marker(10, 1), marker(10, 1, 1)};
    markers[2].name = "b";
    LogMarkerRecord named = marker(10, 1);
    named.name = "a";
    markers.push_back(named);
    lumo::sortMarkers(markers);
    EXPECT_EQ(markers[0].name, "a");
    EXPECT_EQ(markers[1].name, "b");
    EXPECT_EQ(markers[2].split, 1);
    EXPECT_EQ(markers[3].kind, 2);
    EXPECT_EQ(markers[4].time, 20);
}

TEST(LogDataMarkers, ANewRecordHasTheDefaultsAndAFreshIdentifier)
{
    const LogMarkerRecord empty;
    EXPECT_EQ(empty.index, -1);
    EXPECT_EQ(empty.time, 0);
    const LogMarkerRecord a(3, 500);
    EXPECT_EQ(a.index, 3);
    EXPECT_EQ(a.time, 500);
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.enabled, 1);
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(a.split, 0);
    EXPECT_TRUE(a.countsForLaps());
    EXPECT_FALSE(a.id.isNull());
    // Default construction makes an identifier too, so two records differ even before anything is
    // filled in.
    EXPECT_NE(a.id, empty.id);
}

TEST_F(LogDataSourceTest, EqualLapsKeepTheRevisionAndSendNothing)
{
    source->fileMarkers = {marker(60, 32)};
    source->duration = 150;
    ASSERT_TRUE(open());
    host.calls.clear();
    const auto first = source->lapInfo();
    ASSERT_EQ(first->laps.size(), 2u);

    source->setLaps(first->laps);
    // The same pointer comes back, so equal laps do not even replace the snapshot. Readers can
    // take a changed revision as a real change.
    EXPECT_EQ(source->lapInfo(), first);
    EXPECT_EQ(host.lapNotifications.load(), 0);

    LogDataLapList changed = first->laps;
    // The lap bounds stay the same here. A difference in the split times alone is enough to
    // publish.
    changed[1].splits.push_back(100);
    source->setLaps(changed);
    const auto second = source->lapInfo();
    EXPECT_EQ(second->revision, first->revision + 1);
    // setLaps gets only the list, so the new snapshot has to carry the duration over from the one
    // before.
    EXPECT_EQ(second->duration, 150);
    EXPECT_EQ(second->laps, changed);
    EXPECT_EQ(first->laps[1].splits.size(), 0u) << "the old snapshot is unchanged";
    EXPECT_EQ(host.lapNotifications.load(), 1);

    // A lap holding a NaN never equals another: each setting is a change.
    changed[0].pairedValue = std::numeric_limits<double>::quiet_NaN();
    source->setLaps(changed);
    source->setLaps(changed);
    // One step for the added split time and one for each of the two settings with the NaN make
    // three.
    EXPECT_EQ(source->lapInfo()->revision, first->revision + 3);
    EXPECT_EQ(host.lapNotifications.load(), 3);
}

TEST_F(LogDataSourceTest, SetMarkersPublishesThemWithTheirTimesAndRebuildsTheLaps)
{
    source->duration = 100;
    ASSERT_TRUE(open());
    host.calls.clear();
    const auto firstLaps = source->lapInfo();
    ASSERT_EQ(firstLaps->laps.size(), 1u);
    const auto firstMarkers = source->markerInfo();

    // The markers arrive without times. Publishing fills in the lap time of the second as 70 - 30
    // = 40, and the rebuilt laps are 0 to 30, 30 to 70 and 70 to 100.
    source->setMarkers({marker(30, 32), marker(70, 32)});
    EXPECT_EQ(host.calls, (Calls{"markers", "laps"}));
    const auto markers = source->markerInfo();
    ASSERT_EQ(markers->markers.size(), 2u);
    EXPECT_EQ(markers->markers[1].lapTime, 40);
    EXPECT_TRUE(firstMarkers->markers.empty());
    const auto laps = source->lapInfo();
    EXPECT_EQ(laps->revision, firstLaps->revision + 1);
    EXPECT_EQ(laps->laps.size(), 3u);
    EXPECT_EQ(source->lapAt(2), (lumo::TRange<lumo::TimeValue>{0, 0}))
        << "lapAt reads the host's lap information";
    // The recording host does not pick up the new laps by itself. Only after this assignment does
    // lapAt find the third lap.
    host.laps = laps;
    EXPECT_EQ(source->lapAt(2), (lumo::TRange<lumo::TimeValue>{70, 100}));
}

TEST_F(LogDataSourceTest, TheLapSourceReportsWhetherItChanged)
{
    EXPECT_EQ(source->lapSource(), 0);
    // The return value tells the caller whether anything changed, so setting the same kind again
    // gives false. A lap source of 7 then replaces 32 as the default marker kind.
    EXPECT_TRUE(source->setLapSource(7));
    EXPECT_FALSE(source->setLapSource(7));
    EXPECT_EQ(source->defaultMarkerKind(), 7);
}

// ---- Base operations, closing and release ----

TEST_F(LogDataSourceTest, ChangeNotificationsGoToTheHost)
{
    source->channelChanged(nullptr);
    source->channelUnitsChanged(nullptr);
    source->channelLimitsChanged(nullptr);
    source->channelPeakDataChanged(nullptr);
    // Four calls give five entries, because a change of units is reported as a general channel
    // change first and as a change of the base units after it.
    EXPECT_EQ(host.calls, (Calls{"channelChanged", "channelChanged", "baseUnitsChanged",
                                 "limitsChanged", "peakDataChanged"}));
    EXPECT_EQ(source->hostFileName(), "host.log");

    // The host is optional. Without one the notifications go nowhere, the host's file name is
    // empty, and the current lap information falls back to the source's own.
    korr::RCPtr<FakeSource> alone(new FakeSource(nullptr));
    alone->channelUnitsChanged(nullptr);
    alone->addChannel(nullptr);
    EXPECT_EQ(alone->hostFileName(), "");
    EXPECT_EQ(alone->currentLapInfo(), alone->lapInfo());
}

TEST_F(LogDataSourceTest, SaveCallsSaveAsWithItsArgumentsSwapped)
{
    korr::String error;
    // The derived class stores the name it was given and writes "saved" into the error string, so
    // the two checks show that each argument arrived in its proper place.
    EXPECT_TRUE(source->save("b.log", &error));
    EXPECT_EQ(source->savedAs, "b.log");
    EXPECT_EQ(error, "saved");
}

TEST_F(LogDataSourceTest, StatisticsAreNeededWhileAStatisticsRangeIsEmpty)
{
    // The display range as stored says nothing about the statistics.
    LogChannelInfoPtr ranged = fixedChannel("Ranged", 10);
    ranged->storedMinimum = 0.0;
    ranged->storedMaximum = 5.0;
    source->descriptions = {ranged};
    ASSERT_TRUE(open());
    EXPECT_TRUE(source->anyChannelNeedsStatistics());
    // The internal channels have no figures yet either: give them some.
    for (const LogChannelPtr& internal : source->channelsState()->internal)
        internal->setStatistics({0.0, 1.0}, 0, false, 0.5, 0.5);
    // With the internal channels filled in, "Ranged" alone keeps the answer true, which shows that
    // its stored range of 0 to 5 is not taken for statistics.
    EXPECT_TRUE(source->anyChannelNeedsStatistics());

    const LogChannelPtr channel = source->channelByName("Ranged");
    channel->setStatistics({1.0, 4.0}, 0, false, 2.5, 1.0);
    EXPECT_FALSE(source->anyChannelNeedsStatistics()) << "figures loaded from a cache count";

    // The description is changed on a deep copy and then set as a whole, so a holder of the old
    // one sees no change.
    LogChannelInfoPtr empty = channel->description()->cloneDeep();
    // A range whose ends are equal counts as empty, and one such range is enough to ask for
    // statistics again.
    empty->autoRangeA = {4.0, 4.0};
    channel->setDescription(empty);
    EXPECT_TRUE(source->anyChannelNeedsStatistics());
}

TEST_F(LogDataSourceTest, TheLogDateComesFromTheNotesElseFromTheFile)
{
    korr::DateTime date;
    source->logDate(date);
    EXPECT_TRUE(date.isEmpty()) << "no notes, no file name";

    lumo::LogNotes notes;
    notes.setValue("notes/main/dates/created", "2024-03-04 10:00:00");
    source->notesText = notes.toText();
    // loggedDate looks at the logged entry alone and leaves the date empty without one, while
    // logDate goes on to the created date.
    source->loggedDate(date);
    EXPECT_TRUE(date.isEmpty()) << "nothing logged";
    source->logDate(date);
    EXPECT_EQ(date, korr::makeDateTime(2024, 3, 4, 10, 0)) << "the created date";

    // Both dates are now present, and the logged one wins in logDate. The date variable still
    // holds the created date, so the next check also shows that it is overwritten.
    notes.setValue("notes/main/dates/logged", "2024-03-05 14:07:06");
    source->notesText = notes.toText();
    source->loggedDate(date);
    EXPECT_EQ(date, korr::makeDateTime(2024, 3, 5, 14, 7, 6));
    source->logDate(date);
    EXPECT_EQ(date, korr::makeDateTime(2024, 3, 5, 14, 7, 6));
}

TEST_F(LogDataSourceTest, CloseMarksTheChannelsAndMakesTheSourceInactive)
{
    source->descriptions = {fixedChannel("RPM", 10)};
    ASSERT_TRUE(open());
    const LogChannelPtr rpm = source->channelByName("RPM");
    // One call clears the open flag, runs the derived close once, marks the channels and switches
    // the source to inactive. The channel is fetched beforehand to show that holders outside the
    // source learn of it.
    source->closeFile();
    EXPECT_FALSE(source->isOpen());
    EXPECT_EQ(source->closes, 1);
    EXPECT_TRUE(rpm->isSourceGone());
    EXPECT_FALSE(source->isActive());
    EXPECT_EQ(source->activeCalls, std::vector<bool>{false});
    EXPECT_TRUE(open()) << "a closed source opens again";
}

TEST_F(LogDataSourceTest, ASourceThatMayNotBeDeactivatedStaysActive)
{
    source->setDeactivatable(false);
    // The request is dropped without an error: the state stays active and the derived class hears
    // nothing.
    source->setActive(false);
    EXPECT_TRUE(source->isActive());
    EXPECT_TRUE(source->activeCalls.empty());
    source->setDeactivatable(true);
    source->setActive(false);
    source->setActive(false);
    source->setActive(true);
    // Three calls follow, but the repeated deactivation is no change, so only two transitions
    // reach the derived class.
    EXPECT_EQ(source->activeCalls, (std::vector<bool>{false, true}));
}

TEST(LogDataSourceRelease, ChannelsThatOutliveTheirSourceReportItGone)
{
    RecordingHost host;
    korr::RCPtr<FakeSource> source(new FakeSource(&host));
    source->descriptions = {fixedChannel("RPM", 10)};
    ASSERT_TRUE(source->openFile("a.log", nullptr));
    const LogChannelPtr rpm = source->channelByName("RPM");
    const auto state = source->channelsState();
    // This drops the last reference without a closeFile call. The channel and the snapshot held
    // here do not keep the source alive, so its release has to mark the channels for those who
    // still hold them.
    source = nullptr;
    EXPECT_TRUE(rpm->isSourceGone());
    EXPECT_EQ(state->all.size(), kInternal + 1u) << "a held snapshot outlives the source";
}

} // namespace logdatasourcetest
