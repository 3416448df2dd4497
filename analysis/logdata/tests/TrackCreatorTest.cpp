// The track creator's thread: a newer request cancels a running computation
// and only the later track is stored and signalled; a request that arrives
// after a computation but before its track is stored drops that track; a
// log being changed ends a run and the creator waits for the next request.
#include "analysis/logdata/TrackCreator.h"
#include "analysis/logdata/testsupport/FakeTrackLog.h"
#include "analysis/logdata/testsupport/GpsCourse.h"
#include "testing/TestSupport.h"

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

using namespace lumo;
using lumo::test::FakeTrackLog;
using lumo::test::GpsCourse;
using Names = lumo::test::GpsCourseChannels;

namespace {

// Holds the reads of a log once `armed` until released, and tells when a
// read is held.
struct Gate
{
    void hold()
    {
        std::unique_lock lock(mutex);
        if (!armed)
            return;
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }
    void waitHeld()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool armed = true;
    bool held = false;
    bool released = false;
};

// Runs its own computation, then calls `after` before the creator stores
// the track.
class WrappedJob : public TrackJob
{
public:
    using TrackJob::TrackJob;
    korr::RCPtr<Track> createTrack() override
    {
        korr::RCPtr<Track> track = TrackJob::createTrack();
        if (after)
            after();
        return track;
    }
    std::function<void()> after;
};

struct TrackCreatorTest : ::testing::Test
{
    TrackCreatorTest()
    {
        lumo::test::GpsCourseOptions options;
        options.laps = 0.2;
        course = std::make_unique<GpsCourse>(options);
        for (FakeTrackLog* log : {&first, &second})
            course->addTo(*log);
        creator.trackReady.connect([this] { ++ready; });
    }
    ~TrackCreatorTest() override { creator.stop(); }

    TrackParams params() const
    {
        TrackParams p;
        p.useGps = true;
        p.latitudeChannel = Names::latitude;
        p.longitudeChannel = Names::longitude;
        p.gpsValidChannel = Names::valid;
        p.endTime = course->endTime();
        return p;
    }
    std::unique_ptr<TrackJob> job(FakeTrackLog& log) const
    {
        return std::make_unique<TrackJob>(params(), &log);
    }
    bool waitReady(int count)
    {
        return korr::testing::pumpUntil([&] { return ready >= count; });
    }

    std::unique_ptr<GpsCourse> course;
    FakeTrackLog first{"first"};
    FakeTrackLog second{"second"};
    TrackCreator creator;
    int ready = 0;
};

} // namespace

TEST_F(TrackCreatorTest, ANewerRequestCancelsTheRunningOneAndOnlyItsTrackIsStored)
{
    Gate gate;
    first.onRead = [&] { gate.hold(); };
    creator.request(job(first));
    gate.waitHeld();
    // The first computation is inside a read; the second request cancels it.
    creator.request(job(second));
    EXPECT_FALSE(creator.lastTrack());
    gate.release();

    ASSERT_TRUE(waitReady(1));
    const auto track = creator.lastTrack();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->params.layerName, korr::String("second"));
    EXPECT_EQ(track->errorText, korr::String());
    EXPECT_FALSE(track->points.empty());
    // Nothing else is signalled once the events are through.
    korr::testing::pumpEvents();
    EXPECT_EQ(ready, 1);
}

TEST_F(TrackCreatorTest, ARequestMadeBeforeTheTrackIsStoredDropsIt)
{
    auto wrapped = std::make_unique<WrappedJob>(params(), &first);
    // The computation is complete and not cancelled when the next request
    // comes; its track is outdated and must not be stored.
    wrapped->after = [this] { creator.request(job(second)); };
    creator.request(std::move(wrapped));

    ASSERT_TRUE(waitReady(1));
    EXPECT_EQ(creator.lastTrack()->params.layerName, korr::String("second"));
    korr::testing::pumpEvents();
    EXPECT_EQ(ready, 1);
}

TEST_F(TrackCreatorTest, ALogBeingChangedEndsTheRunAndTheNextRequestIsServed)
{
    first.failAfterReads = 3;
    creator.request(job(first));
    ASSERT_TRUE(korr::testing::waitUntil([&] { return first.reads.load() > 3; }));
    creator.request(job(second));
    ASSERT_TRUE(waitReady(1));
    EXPECT_EQ(creator.lastTrack()->params.layerName, korr::String("second"));

    // A job without a log stores no track, and says so.
    creator.request(std::make_unique<TrackJob>(params(), nullptr));
    ASSERT_TRUE(waitReady(2));
    EXPECT_FALSE(creator.lastTrack());
}
