#include "ecu/comms/KorrCommsStatus.h"

#include "ecu/commsapi/Comms.h"

#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::comms;
using namespace std::chrono_literals;

TEST(KorrCommsStatus, ARecentFailureLastsFiveHundredMilliseconds)
{
    KorrCommsStatus status;
    const auto t0 = KorrCommsStatus::Clock::now();
    // No failure yet: no recent bit however long ago "the last" was.
    status.applyLink(false, false, false, t0);
    EXPECT_EQ(status.word(), 0u);

    status.applyLink(true, true, true, t0);
    EXPECT_EQ(status.word(),
              Comms::kStatusLocked | Comms::kStatusFailing | Comms::kStatusRecentFailure);
    struct Case
    {
        std::chrono::milliseconds after;
        bool recent;
    };
    for (const Case& c : {Case{499ms, true}, Case{500ms, false}, Case{2000ms, false}}) {
        SCOPED_TRACE(c.after.count());
        status.applyLink(false, false, false, t0 + c.after);
        EXPECT_EQ(status.word(), c.recent ? Comms::kStatusRecentFailure : 0u);
    }
    // The other bits are left as they are.
    status.set(Comms::kStatusConnected | Comms::kStatusDefinition);
    status.applyLink(false, false, true, t0 + 3000ms);
    EXPECT_EQ(status.word(),
              Comms::kStatusConnected | Comms::kStatusDefinition | Comms::kStatusRecentFailure);
    status.clear(Comms::kStatusConnected);
    EXPECT_EQ(status.word(), Comms::kStatusDefinition | Comms::kStatusRecentFailure);
}

TEST(KorrCommsStatus, ThroughputIsTheAverageOfTheLastFiveSamples)
{
    KorrCommsStatus status;
    const auto t0 = KorrCommsStatus::Clock::now();
    // Less than a second since the start: no sample.
    status.countDelivered();
    status.sampleThroughput(t0 + 900ms);
    EXPECT_EQ(status.opsPerSecond(), 0.0);

    // A sample every 2 s with 100, 200, ... 700 operations: 50, 100, ... 350
    // per second; after the seventh the first two are gone.
    for (int sample = 1; sample <= 7; ++sample) {
        for (int i = 0; i < 100 * sample; ++i)
            status.countDelivered();
        status.sampleThroughput(t0 + sample * 2s);
    }
    EXPECT_NEAR(status.opsPerSecond(), (150.0 + 200 + 250 + 300 + 350) / 5, 0.01);
}
