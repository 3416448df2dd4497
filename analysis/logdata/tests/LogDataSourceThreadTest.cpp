// Readers of a data source's channel set and laps on many threads while one
// writer changes them: every snapshot a reader holds stays whole and
// unchanged (run under ThreadSanitizer too).
#include "analysis/logdata/LogDataSource.h"

#include "analysis/logdata/tests/FakeLogDataSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace logdatasourcethreadtest {

using lumo::LogChannelPtr;
using lumo::test::FakeMathFactory;
using lumo::test::FakeSource;
using lumo::test::fixedChannel;
using lumo::test::RecordingHost;

// A snapshot is whole when its indexes agree with its channel list: every
// channel is found under its name's entry or its key, and the sorted names
// are the name index's keys.
bool isWhole(const lumo::LogDataSource::ChannelsStateImpl& state)
{
    // The second comparison needs a distinct key for every channel, since two channels sharing a
    // key would leave byId smaller than the list.
    if (state.names.size() != state.byName.size() || state.byId.size() != state.all.size())
        return false;
    for (const LogChannelPtr& channel : state.all) {
        const auto found = state.byId.find(channel->key());
        if (found == state.byId.end() || found->second != channel)
            return false;
        // Only the presence of the name is checked, not which channel it leads to, because of two
        // channels with the same name just one holds the entry.
        if (state.byName.count(channel->name()) != 1)
            return false;
    }
    // The distance channel is a single pointer and not a list, so it is counted by hand. With it,
    // the group sizes must add up to the full list.
    std::size_t listed = state.madeDistance ? 1 : 0;
    for (const auto* list :
         {&state.proxies, &state.mathSetC, &state.mathSetB, &state.internal, &state.data,
          &state.logMath, &state.derived, &state.mathSetA, &state.added})
        listed += list->size();
    return state.all.size() == listed;
}

TEST(LogDataSourceThreads, ReadersKeepWholeSnapshotsWhileAWriterChangesThem)
{
    constexpr int kReaders = 8;
    constexpr int kChanges = 300;

    RecordingHost host;
    // The call list is switched off for the threaded run. The lap notifications are still counted,
    // and the total is checked at the end.
    host.recording = false;
    korr::RCPtr<FakeSource> source(new FakeSource(&host));
    // "Speed" at 1 ms is faster than the 5 ms extras, so the base period is 1'000'000 in every set
    // the writer publishes, and readers can check it at any moment.
    source->descriptions = {fixedChannel("RPM", 10), fixedChannel("Speed", 1)};
    source->duration = 1000;
    ASSERT_TRUE(source->openFile("a.log", nullptr));

    std::vector<LogChannelPtr> extra;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "extra" + std::to_string(i);
        extra.emplace_back(new lumo::LogChannel(fixedChannel(name.c_str(), 5), source.get()));
    }

    std::atomic<bool> writing{true};
    std::atomic<int> broken{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            // Each reader keeps its own last revision, since the promise is that one thread never
            // sees the revisions go backwards.
            std::uint32_t lastRevision = 0;
            // Read until the writer is done, and at least a few times.
            for (int n = 0; writing.load() || n < 50; ++n) {
                const auto state = source->channelsState();
                const std::size_t count = state->all.size();
                // This copies the names, while state only refers to the shared snapshot. The
                // comparison at the end of the pass needs that independent copy.
                const auto names = state->names;
                if (!isWhole(*state))
                    broken.fetch_add(1);
                // These lookups read the current set, which may be newer than the snapshot above,
                // so they test only what holds for all sets.
                if (source->channelByName("RPM") == nullptr || source->basePeriod() != 1'000'000)
                    broken.fetch_add(1);
                const auto laps = source->lapInfo();
                // The number of laps follows from the revision, so a list paired with the revision
                // of another one is noticed. Revision 0 from the open fits too, with one lap.
                if (laps->revision < lastRevision || laps->laps.size() != 1 + laps->revision % 3)
                    broken.fetch_add(1);
                lastRevision = laps->revision;
                // What was taken before stays as it was.
                if (state->all.size() != count || state->names != names)
                    broken.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }

    for (int change = 0; change < kChanges; ++change) {
        const LogChannelPtr& channel = extra[static_cast<std::size_t>(change) % extra.size()];
        // The writer works in rounds of four: changes 0 to 3 add the extras, 4 to 7 remove and
        // replace them, and 8 to 11 add the replacements.
        if ((change / extra.size()) % 2 == 0) {
            source->addChannel(channel);
        } else {
            // Removing marks the channel; a fresh one stands in for it.
            source->removeChannel(channel);
            const std::string name = "extra" + std::to_string(change % extra.size());
            extra[static_cast<std::size_t>(change) % extra.size()] =
                new lumo::LogChannel(fixedChannel(name.c_str(), 5), source.get());
        }
        // Revision r (counted from the open's 0) has 1 + r % 3 laps.
        const std::uint32_t next = source->lapInfo()->revision + 1;
        lumo::LogDataLapList laps(1 + next % 3);
        // Equal laps would keep the revision, so the end value makes each list differ from the one
        // before. Revision 1 has two laps, revision 2 three, and revision 3 one.
        laps[0].end = next;
        source->setLaps(laps);
    }
    // The flag falls only after the last change. The threads use this function's locals by
    // reference, so they must be joined before the results are read and the locals go away.
    writing.store(false);
    for (std::thread& t : readers)
        t.join();

    EXPECT_EQ(broken.load(), 0);
    EXPECT_GE(reads.load(), kReaders * 50);
    // Each of the 300 changes raised the revision by exactly one and sent one notification, so
    // none was lost or merged.
    EXPECT_EQ(source->lapInfo()->revision, static_cast<std::uint32_t>(kChanges));
    EXPECT_EQ(host.lapNotifications.load(), kChanges);
}

// Readers of snapshots and lookups while one thread changes the math set,
// the added channels and the distance channel, and finally closes the file.
TEST(LogDataSourceThreads, ReadersRaceMathSetsAddedChannelsDistanceAndClose)
{
    constexpr int kReaders = 6;
    constexpr int kChanges = 200;

    RecordingHost host;
    host.recording = false;
    korr::RCPtr<FakeSource> source(
        new FakeSource(&host, lumo::test::servicesWith(std::make_shared<FakeMathFactory>())));
    source->descriptions = {fixedChannel("V", 10), fixedChannel("W", 10)};
    ASSERT_TRUE(source->openFile("a.log", nullptr));

    std::vector<lumo::LogChannelInfoPtr> maths1, maths2;
    for (int i = 0; i < 3; ++i) {
        lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
        d->name = korr::String("m") + korr::String(std::to_string(i));
        d->script = "1";
        if (i < 2)
            maths1.push_back(d);
        // The first set has m0 and m1, the second m0, m1 and m2. They share the descriptions of
        // the first two, so switching between them keeps two definitions and makes m2 come and go.
        maths2.push_back(d);
    }

    std::atomic<bool> writing{true};
    std::atomic<int> broken{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            for (int n = 0; writing.load() || n < 50; ++n) {
                const auto state = source->channelsState();
                const std::size_t count = state->all.size();
                if (!isWhole(*state))
                    broken.fetch_add(1);
                // "V" comes from the file and must be found in every set. That includes the set
                // after the close, because readers run until the flag falls and that happens
                // later.
                if (!source->channelByName("V"))
                    broken.fetch_add(1);
                // There is no distance channel until the writer makes the first one. The pointer
                // held here keeps the channel usable while the writer replaces it.
                if (const LogChannelPtr distance = source->distanceChannel())
                    (void)distance->description();
                (void)source->channelByAnyName({"m0", "w"});
                (void)source->channelNames();
                if (state->all.size() != count)
                    broken.fetch_add(1);
            }
        });
    }

    LogChannelPtr extra(new lumo::LogChannel(fixedChannel("extra", 5), source.get()));
    lumo::DistanceChannelOptions options;
    options.integrateSpeed = true;
    for (int change = 0; change < kChanges; ++change) {
        // Even changes set the three maths and odd ones the two, so the set differs at each step.
        source->setMathSet(lumo::LogDataSource::MathSet::B, change % 2 ? maths1 : maths2, nullptr);
        // Of every three changes the first adds the extra channel, the second removes it and makes
        // a fresh one, since removal marks the old one for good, and the third leaves it alone.
        if (change % 3 == 0) {
            source->addChannel(extra);
        } else if (change % 3 == 1) {
            source->removeChannel(extra);
            extra = new lumo::LogChannel(fixedChannel("extra", 5), source.get());
        }
        // The speed channel alternates between "W" and "V", so each pass asks for a distance
        // channel with other options than the last.
        options.speedNames = {change % 2 ? "V" : "W"};
        source->makeDistanceChannel(options);
    }
    // The file is closed while the readers are still running, so lookups and snapshots overlap
    // with the marking of the channels.
    source->closeFile();
    writing.store(false);
    for (std::thread& t : readers)
        t.join();

    EXPECT_EQ(broken.load(), 0);
    // The closed source still publishes a set, and each channel in it must be marked, whichever
    // group it belongs to. The last change, 199, removed the extra channel, so it is not among
    // them.
    for (const LogChannelPtr& channel : source->channelsState()->all)
        EXPECT_TRUE(channel->isSourceGone()) << channel->name();
}

} // namespace logdatasourcethreadtest
