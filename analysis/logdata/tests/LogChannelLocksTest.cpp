// The channel lock and what it guards: the lock order check against the
// source's write lock, copy-on-write description setters with their
// notifications sent after the lock is released, the value-to-time table and
// the peak data.
#include "analysis/logdata/LogChannel.h"

#include "analysis/logdata/tests/SampleCursorTestSource.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace logchannellockstest {

using lumo::LCInterpolation;
using lumo::LogChannel;
using lumo::LogChannelInfoFields;
using lumo::LogChannelPtr;
using lumo::ValueTimeEntry;
using lumo::test::SampleList;
using lumo::test::SampleSource;

// Records each notification and whether the notified channel's lock was
// held by the notifying thread at that moment.
class LockWatchingHost : public lumo::test::RecordingHost
{
public:
    void channelChanged(LogChannel* channel) override { note("channelChanged", channel); }
    void baseUnitsChanged() override { record("baseUnitsChanged"); }
    void limitsChanged() override { record("limitsChanged"); }
    void peakDataChanged(LogChannel* channel) override { note("peakDataChanged", channel); }

    // The lock's owner is compared with the calling thread, so a channel lock held by some other
    // thread does not count. A null channel is recorded without a check.
    void note(const char* what, LogChannel* channel)
    {
        record(what);
        if (channel && channel->channelLockOwner() == korr::currentThreadId())
            heldWhileNotified = true;
    }

    bool heldWhileNotified = false;
};

class LogChannelLocksTest : public ::testing::Test
{
protected:
    LogChannelPtr channel(const char* name = "Speed")
    {
        SampleList list;
        list.add(0, 1.0);
        list.add(10, 2.0);
        return source_->addChannel(name, list);
    }

    // Declared before source_, which is given its address: members are destroyed in reverse order,
    // so the host is still there when source_ lets go of the source.
    LockWatchingHost host_;
    korr::RCPtr<SampleSource> source_{new SampleSource(&host_)};
};

// Turns the outcome of a call into text that can be compared: the message of a korr::Exception, or
// "no failure" when f returns. An exception of another type passes through.
std::string lockingFailure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const korr::Exception& e) {
        return e.message().toStdString();
    }
    return "no failure";
}

TEST_F(LogChannelLocksTest, TakingTheChannelLockUnderTheSourcesWriteLockIsRefused)
{
    const LogChannelPtr speed = channel();
    // Kept as a list because the same calls run twice: refused under the write lock, then accepted
    // once it is released. The lambdas hold speed by reference.
    const std::function<void()> lockingCalls[] = {
        [&] { speed->timeAtValue(korr::TypedNumber::fromDouble(1.0)); },
        [&] { speed->setIntSetting(LCInterpolation::Linear); },
        [&] { speed->setValueToTime({}); },
        [&] { speed->peakDataVersion(); },
        [&] {
            speed->setStatistics({0, 1}, 0, true, 0.5, 0.1);
        },
        [&] { speed->markDistanceSource(); },
    };
    const int version = speed->descriptionVersion();
    source_->underWriteLock([&] {
        for (const auto& call : lockingCalls) {
            EXPECT_EQ(lockingFailure(call), "Lock ordering violation");
            // An owner of 0 means that no thread holds the lock, so the check must refuse before
            // it takes the lock, not after.
            EXPECT_EQ(speed->channelLockOwner(), 0u) << "nothing was taken";
        }
        // Another thread takes the channel lock as usual meanwhile.
        std::thread other([&] {
            // The order check looks at what the calling thread holds. This thread does not hold
            // the write lock, so both calls pass. Cosine differs from the Linear of the refused
            // call, so the later check can tell which one took effect.
            speed->setIntSetting(LCInterpolation::Cosine);
            speed->timeAtValue(korr::TypedNumber::fromDouble(1.0));
        });
        // The join runs with the write lock still held, so the test would hang if either call on
        // the other thread had to wait for that lock.
        other.join();
        // Reading the description takes only its pointer's lock.
        EXPECT_EQ(speed->description()->interpolation, LCInterpolation::Cosine);
    });
    // One version for the Cosine change on the other thread; the six refused calls added none.
    EXPECT_EQ(speed->descriptionVersion(), version + 1);
    // Once the write lock is released the same calls pass.
    for (const auto& call : lockingCalls)
        EXPECT_EQ(lockingFailure(call), "no failure");

    // A channel of a source that is gone is no longer checked against it.
    const LogChannelPtr gone = channel("gone");
    gone->markSourceGone();
    source_->underWriteLock([&] { EXPECT_EQ(gone->timeAtValue({}), 0); });
}

TEST_F(LogChannelLocksTest, SettersInstallCopiesAndNotifyAfterUnlocking)
{
    const LogChannelPtr speed = channel();
    struct Case
    {
        const char* name;
        std::function<bool()> change;
        std::vector<std::string> notifications;
        // How far descriptionVersion must advance. It is kept apart from the result of change,
        // since marking a distance source is expected to add no version whatever it returns.
        int versions;
    };
    const korr::units::UnitRef kmh("km/h", "speed");
    // The cases run in this order on one channel and build on each other: the repeated flags and
    // unit need the case before them, the reset needs Cubic to be set, and mph is ignored because
    // km/h is already there.
    const std::vector<Case> cases = {
        {"list flags", [&] { return speed->setListFlags(false, true); }, {"channelChanged"}, 1},
        {"same list flags", [&] { return speed->setListFlags(false, true); }, {}, 0},
        {"interpolation",
         [&] { return speed->setIntSetting(LCInterpolation::Cubic); },
         {"channelChanged"},
         1},
        {"default interpolation", [&] { return speed->resetIntSetting(); }, {"channelChanged"}, 1},
        {"unit", [&] { return speed->setUnit(kmh); }, {"channelChanged", "baseUnitsChanged"}, 1},
        {"same unit", [&] { return speed->setUnit(kmh); }, {}, 0},
        {"unit if unset",
         [&] { return speed->setUnitIfUnset(korr::units::UnitRef("mph")); },
         {},
         0},
        {"display unit", [&] { return speed->setDisplayUnit(kmh, 2.0, 1.0); }, {}, 1},
        {"distance source", [&] { return speed->markDistanceSource(); }, {}, 0},
        {"distance source again", [&] { return speed->markDistanceSource(); }, {}, 0},
        {"statistics",
         [&] {
             return speed->setStatistics({1, 2}, 1, true, 1.5, 0.5);
         },
         {"limitsChanged"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holding the old description keeps its address in use, so a new one cannot be allocated
        // there and the pointer comparison below is reliable.
        const lumo::LogChannelInfoPtr before = speed->description();
        const lumo::LogChannelInfoFields old = *before;
        const int version = speed->descriptionVersion();
        host_.calls.clear();
        const bool changed = c.change();
        EXPECT_EQ(host_.calls, c.notifications);
        EXPECT_EQ(speed->descriptionVersion(), version + c.versions);
        const bool installed = speed->description() != before;
        EXPECT_EQ(installed, changed);
        // The old description a reader may still hold is left as it was.
        EXPECT_EQ(before->flags, old.flags);
        EXPECT_EQ(before->interpolation, old.interpolation);
    }
    const lumo::LogChannelInfoPtr d = speed->description();
    EXPECT_EQ(d->flags &
                  (LogChannelInfoFields::kListFlagFirst | LogChannelInfoFields::kListFlagSecond),
              LogChannelInfoFields::kListFlagSecond);
    EXPECT_TRUE(d->flags & LogChannelInfoFields::kDistanceSource);
    EXPECT_EQ(d->unitForValues(), kmh);
    EXPECT_EQ(d->displayGain(), 2.0);
    // The reset puts interpolation back to the description's own interpolate value, here after
    // Cubic had replaced it.
    EXPECT_EQ(d->interpolation, d->interpolate);
    EXPECT_FALSE(host_.heldWhileNotified);

    // Statistics are asked for once; the source is asked to process each
    // time.
    const int version = speed->descriptionVersion();
    speed->requestStatistics();
    speed->requestStatistics();
    EXPECT_EQ(speed->descriptionVersion(), version + 1);
    EXPECT_TRUE(speed->description()->flags & LogChannelInfoFields::kStatisticsRequested);
}

TEST_F(LogChannelLocksTest, TimeAtValueLooksUpTheTable)
{
    const LogChannelPtr distance = channel("Distance");
    // Without a table the answer is 0, which a caller cannot tell from a real time of 0.
    EXPECT_EQ(distance->timeAtValue(korr::TypedNumber::fromDouble(5.0)), 0) << "no table";
    // The entries are given in ascending order of value. The answer is the time of the last entry
    // not above the value: for 25, the entries 10 and 20 qualify, so it is 200. A value below 10
    // gets the first entry's time.
    distance->setValueToTime({{korr::TypedNumber::fromDouble(10.0), 100},
                              {korr::TypedNumber::fromDouble(20.0), 200},
                              {korr::TypedNumber::fromDouble(30.0), 300}});
    const struct
    {
        korr::TypedNumber value;
        lumo::TimeValue time;
    } cases[] = {
        {korr::TypedNumber::fromDouble(5.0), 100},  // below the first
        {korr::TypedNumber::fromDouble(10.0), 100}, // equal
        {korr::TypedNumber::fromDouble(25.0), 200}, // between: the entry before
        {korr::TypedNumber::fromDouble(30.0), 300}, // the last
        {korr::TypedNumber::fromDouble(99.0), 300}, // above the last
        {korr::TypedNumber::fromInt64(20), 200},    // an integer against doubles
        {korr::TypedNumber::fromInt64(-4), 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(distance->timeAtValue(c.value), c.time) << c.value.toDouble();

    // A changed channel forgets its table.
    distance->notifyChanged();
    EXPECT_EQ(distance->timeAtValue(korr::TypedNumber::fromDouble(25.0)), 0);
}

TEST_F(LogChannelLocksTest, PeakDataAreSparseAndEachReplacementCountsAVersion)
{
    const LogChannelPtr speed = channel();
    EXPECT_EQ(speed->peakDataVersion(), 1);
    EXPECT_EQ(speed->peakBucketSize(), 0);

    lumo::PeakData peaks;
    peaks.bucketSize = 16;
    peaks.set(3, {1.5f, 7});
    peaks.set(1030, {-2.0f, 9}); // the third block; the second stays unallocated
    host_.calls.clear();
    speed->replacePeakData(std::move(peaks));
    EXPECT_EQ(host_.calls, std::vector<std::string>{"peakDataChanged"});
    EXPECT_FALSE(host_.heldWhileNotified);
    EXPECT_EQ(speed->peakDataVersion(), 2);
    EXPECT_EQ(speed->peakBucketSize(), 16);
    // The count is the highest position set plus one, 1030 + 1, although only two positions were
    // written.
    EXPECT_EQ(speed->peakCount(), 1031u);

    lumo::PeakEntry buffer[8];
    // Reading starts at position 1, so buffer[2] holds position 3. Position 1 was never set and
    // reads as NaN, but it still counts among the four entries.
    EXPECT_EQ(speed->readPeakData(1, buffer, 4), 4u);
    EXPECT_TRUE(std::isnan(buffer[0].value));
    EXPECT_EQ(buffer[2].value, 1.5f);
    EXPECT_EQ(buffer[2].index, 7);
    // Positions 1028, 1029 and 1030 are left, so 3 entries come back although there is room for 8,
    // and buffer[2] is position 1030.
    EXPECT_EQ(speed->readPeakData(1028, buffer, 8), 3u) << "up to the last entry";
    EXPECT_TRUE(std::isnan(buffer[0].value)) << "a position in an unwritten block";
    EXPECT_EQ(buffer[2].index, 9);
    EXPECT_EQ(speed->readPeakData(1031, buffer, 8), 0u);

    speed->replacePeakData({});
    EXPECT_EQ(speed->peakDataVersion(), 3);
    speed->clearPeakData();
    EXPECT_EQ(speed->peakBucketSize(), 0);
    EXPECT_EQ(speed->peakCount(), 0u);
}

TEST_F(LogChannelLocksTest, LastErrorFallsBackToTheRootOfTheSourceChain)
{
    const lumo::LogChannelInfoPtr root = lumo::LogChannelInfo::create();
    root->errorText = "stream unreadable";
    const lumo::LogChannelInfoPtr adjusted = lumo::LogChannelInfo::createFrom(root);
    const LogChannelPtr channel(new LogChannel(adjusted));
    korr::String message, detail;
    // lastError returns false when there is an error and true when there is none. The text stands
    // on root only, so the channel reaches it through the parent of its own description, and both
    // outputs receive it.
    EXPECT_FALSE(channel->lastError(message, detail));
    EXPECT_EQ(message, korr::String("stream unreadable"));
    EXPECT_EQ(detail, message);
    // Clearing the text on root is enough: the fallback reads root at the time of the call, and
    // message is overwritten with an empty text.
    root->errorText.clear();
    EXPECT_TRUE(channel->lastError(message, detail));
    EXPECT_TRUE(message.empty());
}

} // namespace logchannellockstest
