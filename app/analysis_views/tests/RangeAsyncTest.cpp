// A log view's range kept in both kinds: conversions by the layer's log,
// superseded ones ignored, layers without data refused.
#include "app/analysis_views/RangeAsync.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include <gtest/gtest.h>

namespace rangeasynctest {

using lumo::RangeAsync;
using lumo::RangeVariant;
using lumo::TimeValue;
using lumo::TRange;
using lumo::test::drivenLog;
using lumo::test::kMs;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

// Hands ranges to a RangeAsync and reads back both its time and its distance form. The given form
// is stored at once; the other arrives through the layer's log while the test pumps, and
// isConverting turns false when it is there. A null layer starts no conversion.
TEST(RangeAsync, WithoutALayerTheRangeIsKeptButNotConverted)
{
    RangeAsync range;
    range.convert(RangeVariant(TRange<TimeValue>{5, 9}), nullptr);
    EXPECT_EQ(range.timeRange(), (TRange<TimeValue>{5, 9}));
    EXPECT_FALSE(range.isConverting());
    EXPECT_FALSE(range.requestConversion(RangeVariant(TRange<double>{1, 2}), nullptr));
}

TEST(RangeAsync, OnlyTheLastConversionCounts)
{
    lumo::LogContextImpl context(nullptr);
    ViewEventRecorder recorder;
    context.addListener(&recorder);
    const lumo::LayerPtr layer = openLog(context, recorder, drivenLog(), "r.qlo");

    RangeAsync range;
    std::vector<RangeVariant> converted;
    range.setConverted([&](RangeAsync&, const RangeVariant& r) { converted.push_back(r); });
    range.convert(RangeVariant(TRange<TimeValue>{0, 100 * kMs}), layer.get());
    // Requested before any pumping, so the first conversion is still open and gets superseded; its
    // result must not reach the callback.
    range.convert(RangeVariant(TRange<TimeValue>{100 * kMs, 300 * kMs}), layer.get());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !range.isConverting(); }));
    ASSERT_EQ(converted.size(), 1u);
    // In the driven log 100 ms lies at distance 1 and 300 ms at 6.
    EXPECT_EQ(converted[0], RangeVariant(TRange<double>{1.0, 6.0}));
    EXPECT_EQ(range.valueRange(), (TRange<double>{1.0, 6.0}));
    EXPECT_EQ(range.timeRange(), (TRange<TimeValue>{100 * kMs, 300 * kMs}));

    // And back from a distance range.
    range.convert(RangeVariant(TRange<double>{3.0, 10.0}), layer.get());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !range.isConverting(); }));
    // The inverse on the same log: distance 3 is reached at 200 ms and 10 at 400 ms.
    EXPECT_EQ(range.timeRange(), (TRange<TimeValue>{200 * kMs, 400 * kMs}));
}

} // namespace rangeasynctest
