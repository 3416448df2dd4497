// A plotted channel: requests only on changed inputs, the preview stretched
// into a zoomed range, a renamed channel, the peak data setting, colours by
// source, limit columns, the plotted extent and the stored attributes.
#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/Palette.h"
#include "app/analysis_views/ChannelsModel.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace logtracetest {

using lumo::LimitColumn;
using lumo::LogTrace;
using lumo::LogTraceInfoConfig;
using lumo::PlotPoint;
using lumo::PlotPreview;
using lumo::RangeVariant;
using lumo::TimeValue;
using lumo::TracePoint;
using lumo::TracePoints;
using lumo::TRange;
using lumo::test::kMs;
using lumo::test::MemoryLog;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

// Exercises LogTrace against a real log context, along with the free functions that map previews
// and limit breaches to columns. The fixture opens a log with two channels, starts the view thread
// and points host at the context's layers, model and palette; a trace attached to host reaches all
// of these through it. Results come asynchronously, so tests that read plotted values call settle
// first. The preview tests need no log and build their points by hand.
RangeVariant times(TimeValue a, TimeValue b)
{
    return RangeVariant(TRange<TimeValue>{a, b});
}

// Builds a result from pairs of column and value, in the order given. A column may occur more than
// once, as when several samples fall into it.
TracePoints pointsOf(std::vector<std::pair<std::uint32_t, double>> list)
{
    TracePoints result;
    for (auto [column, value] : list) {
        TracePoint p;
        p.word = column;
        p.value = value;
        result.points.push_back(p);
    }
    return result;
}

// The lane side of a trace over a real context.
class Host : public lumo::ILogTraceHost
{
public:
    lumo::LogViewAsync* viewThread() const override { return view; }
    lumo::Layers* layers() const override { return layerSet; }
    lumo::ChannelsModel* channelsModel() const override { return model; }
    lumo::Palette& palette() const override { return *paletteRef; }
    // The trace's position in traces, or -1 when it is not listed. Colours depend on it, so a test
    // reorders the list to move a trace.
    int paletteIndexOf(const LogTrace* trace) const override
    {
        for (std::size_t i = 0; i < traces.size(); ++i)
            if (traces[i] == trace)
                return static_cast<int>(i);
        return -1;
    }
    const korr::ISettings* settings() const override { return settingsRef; }

    // Borrowed pointers, null until the fixture sets them. Tests null some of them to play a host
    // without layers or model, but palette() dereferences paletteRef, so that one has to be set
    // before a colour is asked for.
    lumo::LogViewAsync* view = nullptr;
    lumo::Layers* layerSet = nullptr;
    lumo::ChannelsModel* model = nullptr;
    lumo::Palette* paletteRef = nullptr;
    std::vector<const LogTrace*> traces;
    const korr::ISettings* settingsRef = nullptr;
};

class LogTraceTest : public ::testing::Test
{
protected:
    LogTraceTest()
    {
        context.addListener(&recorder);
        MemoryLog log;
        std::vector<double> saw(2'000);
        std::vector<double> flat(2'000, 7.0);
        // A tooth every 50 samples, rising from 0 to 49. At 1 ms per sample the log holds 40 teeth
        // of 50 ms, which the extent and the limit column tests count on.
        for (std::size_t i = 0; i < saw.size(); ++i)
            saw[i] = double(i % 50);
        log.addEvenly("Saw", "", kMs, saw);
        log.addEvenly("Flat", "", kMs, flat);
        log.updateDuration();
        layer = openLog(context, recorder, log, "t.qlo");
        view.start();
        host.view = &view;
        host.layerSet = &context.layers();
        host.model = &context.channelsModel();
        host.paletteRef = &context.palette();
        host.settingsRef = &settings;
    }

    LogTraceInfoConfig config(const char* channel)
    {
        LogTraceInfoConfig c;
        c.channel = channel;
        return c;
    }

    // Requests and waits for every layer's result.
    void settle(LogTrace& trace, int columns, const RangeVariant& range)
    {
        trace.request(columns, range);
        // plottedExtent returns true once the results are in. The extent itself is thrown away
        // here; callers ask for it again afterwards.
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            std::optional<std::pair<double, double>> extent;
            return trace.plottedExtent(extent);
        }));
    }

    // Members are destroyed in reverse order: host with its borrowed pointers goes first, and the
    // view goes before the layer and the context.
    lumo::LogContextImpl context{nullptr};
    ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    lumo::LogViewAsync view;
    korr::MemorySettings settings;
    Host host;
};

TEST_F(LogTraceTest, RequestsOnlyWhenAnInputChanged)
{
    LogTrace trace;
    trace.attach(&host, config("Saw"));
    ASSERT_EQ(trace.layerCount(), 1u);
    EXPECT_EQ(trace.info().isLane, 0);
    const RangeVariant all = times(0, 2'000 * kMs);
    settle(trace, 100, all);
    // The first read has the channel ask for its statistics and peak data,
    // which come on their own thread and count as changes of the channel. A
    // round counts only where the channel stayed as it was throughout.
    const lumo::LogChannelPtr saw = layer->logFile()->channelByName(korr::String("Saw"));
    ASSERT_TRUE(saw);
    // What marks a change of the channel. If any of these moves during a round, a request may be
    // due to that and not to the test's own inputs.
    const auto versions = [&] {
        return std::make_tuple(saw->descriptionVersion(), saw->peakDataVersion(),
                               saw->compiledVersion(), saw->sampleCount());
    };
    bool checked = false;
    for (int round = 0; round < 100 && !checked; ++round) {
        const auto before = versions();
        // The round before ended at 120 columns and half the range, so each round first returns to
        // 100 columns over the whole log and takes its count from there.
        settle(trace, 100, all);
        const int settled = trace.plot(0)->requestCount();
        for (int i = 0; i < 3; ++i)
            trace.request(100, all);
        const int repeated = trace.plot(0)->requestCount();
        trace.request(120, all);
        const int wider = trace.plot(0)->requestCount();
        // Only the range differs from the call before, which makes this the second new request
        // after settled.
        trace.request(120, times(0, 1'000 * kMs));
        const int shorter = trace.plot(0)->requestCount();
        // The counts are judged only after this check, so a round the channel disturbed is dropped
        // without a failure.
        if (versions() != before) {
            // The condition is never true, so this pumps for the full 10 ms and lets pending
            // changes arrive before the next try.
            korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(10));
            continue;
        }
        EXPECT_EQ(repeated, settled) << "repaints without a change ask nothing";
        EXPECT_EQ(wider, settled + 1);
        EXPECT_EQ(shorter, settled + 2);
        checked = true;
    }
    // Without this the test would pass with nothing compared if all 100 rounds were disturbed.
    EXPECT_TRUE(checked) << "the channel never stayed still for a round";
    EXPECT_EQ(trace.sampleCount(5), 0) << "beyond the layers";
    std::vector<PlotPoint> out;
    EXPECT_FALSE(trace.points(5, 99, 100, all, 0, 1, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(LogTraceTest, ARenamedChannelPlotsOnAfterSetChannel)
{
    LogTrace trace;
    trace.attach(&host, config("Saw"));
    const RangeVariant all = times(0, 2'000 * kMs);
    settle(trace, 50, all);
    std::optional<std::pair<double, double>> extent;
    trace.plottedExtent(extent);
    ASSERT_TRUE(extent);
    // The top of a saw tooth, 49 from i % 50.
    EXPECT_EQ(extent->second, 49.0);
    trace.setChannel("Flat");
    settle(trace, 50, all);
    // Cleared so that the extent of Saw cannot stand in for a missing one of Flat.
    extent.reset();
    EXPECT_TRUE(trace.plottedExtent(extent));
    ASSERT_TRUE(extent);
    EXPECT_EQ(*extent, (std::pair{7.0, 7.0}));
    // One request for each settle: setChannel makes none itself, and the next request notices the
    // changed channel.
    EXPECT_EQ(trace.plot(0)->requestCount(), 2);
}

TEST_F(LogTraceTest, PeakDataFollowsTheSetting)
{
    LogTrace trace;
    trace.attach(&host, config("Saw"));
    trace.request(10, times(0, 2'000 * kMs));
    EXPECT_TRUE(trace.plot(0)->lastRequestUsedPeakData()) << "absent: on";
    settings.setValue("Logs/enablePeakData", korr::Variant(false));
    // The width goes from 10 to 11 so that an input changes and a new request is made; the flag
    // tells only of the latest one.
    trace.request(11, times(0, 2'000 * kMs));
    EXPECT_FALSE(trace.plot(0)->lastRequestUsedPeakData());
    EXPECT_TRUE(lumo::peakDataEnabled(nullptr));
}

TEST_F(LogTraceTest, ColoursBySource)
{
    LogTrace first;
    LogTrace second;
    // The order gives first the palette position 0 and second the position 1.
    host.traces = {&first, &second};
    first.attach(&host, config("Saw"));
    second.attach(&host, config("Flat"));
    lumo::Layers& layers = context.layers();
    lumo::Palette& palette = context.palette();
    // No override, no channel colour: the layer's palette colour by
    // position; moving the trace changes it.
    ASSERT_FALSE(first.info().useChannelColour);
    EXPECT_EQ(first.colour(0), layers.displaySettings(0).displayColour(0, 0, palette));
    EXPECT_EQ(second.colour(0), layers.displaySettings(0).displayColour(1, 0, palette));
    host.traces = {&second, &first};
    // The new position counts at once, with no new config or lookup, because the colour asks the
    // host on each call.
    EXPECT_EQ(first.colour(0), layers.displaySettings(0).displayColour(1, 0, palette));
    // Override: the user colour.
    LogTraceInfoConfig c = config("Saw");
    c.colourOverride = 1;
    c.userColour.setColour({10, 20, 30, 255});
    first.setConfig(c);
    EXPECT_EQ(first.colour(0), korr::gui::wx::colourWord(10, 20, 30, 255));
    // The channel colour wins over the override.
    context.channelsModel().setColour("Saw",
                                      korr::gui::wx::SmartColour(korr::RgbaColour{1, 2, 3, 255}));
    context.channelsModel().setGlobalColour("Saw", true);
    // The trace takes over the model's global colour when it looks its channel up, so a change in
    // the model needs this call before useChannelColour shows it.
    first.lookupChannel();
    ASSERT_TRUE(first.info().useChannelColour);
    EXPECT_EQ(first.colour(0), korr::gui::wx::colourWord(1, 2, 3, 255));
    // Without a layer set, the palette's colour at (position, layer).
    host.layerSet = nullptr;
    second.setConfig(config("Flat"));
    // second now stands at position 0 in the host's list, and the 1 is the layer passed to colour.
    EXPECT_EQ(second.colour(1), palette.colourWord(0, 1));
    LogTrace loose;
    // A trace that was never attached has no host to ask and so no position.
    EXPECT_EQ(loose.paletteIndex(), -1);
}

TEST_F(LogTraceTest, RangeFollowsTheChannelsModelOrTheUserRange)
{
    LogTrace trace;
    LogTraceInfoConfig c = config("Saw");
    c.userMinimum = -5;
    c.userMaximum = 5;
    lumo::ChannelLimits view;
    view.minimum = {true, 40.0};
    view.maximum = {true, 10.0};
    context.channelsModel().setViewRange("Saw", view);
    trace.attach(&host, c);
    // The view limits run from 40 down to 10, and the range must still come out with its lower end
    // first.
    const auto [lo, hi] = trace.range();
    EXPECT_LE(lo, hi) << "an inverted view range is swapped";
    // With autoRange off the user's -5 to 5 applies, although the model still holds a view range
    // for Saw.
    c.autoRange = 0;
    trace.setConfig(c);
    EXPECT_EQ(trace.range(), (std::pair{-5.0, 5.0}));
    // Taken away before attach, so bare has nowhere to look up limits and keeps the 2 and 3 of its
    // own config.
    host.model = nullptr;
    LogTrace bare;
    LogTraceInfoConfig d = config("Saw");
    d.channelMinimum = 2;
    d.channelMaximum = 3;
    bare.attach(&host, d);
    EXPECT_EQ(bare.range(), (std::pair{2.0, 3.0})) << "without a model the values stay";
}

TEST(LogTracePreview, ATwoTimesZoomStretchesThePreviewUntilTheResultComes)
{
    PlotPreview preview;
    // 100 columns over 1000 make 10 units of time a column. The mapping below is a factor and an
    // offset: over 250 to 750 a column is 5 units, so old column 50, at time 500, lands on 2 × 50
    // - 50 = 50.
    preview.columns = 100;
    preview.range = times(0, 1000);
    preview.points = pointsOf({{0, 0.0}, {10, 1.0}, {50, 0.5}, {99, 1.0}});
    // The same range: columns kept.
    EXPECT_EQ(lumo::previewColumnMapping(preview, 100, times(0, 1000)), (std::pair{1.0, 0.0}));
    // Zoomed in 2x on the first half: stretched by 2.
    EXPECT_EQ(lumo::previewColumnMapping(preview, 100, times(0, 500)), (std::pair{2.0, 0.0}));
    // Zoomed 2x about the middle: stretched and shifted left by 50.
    EXPECT_EQ(lumo::previewColumnMapping(preview, 100, times(250, 750)), (std::pair{2.0, -50.0}));
    EXPECT_FALSE(lumo::previewColumnMapping(preview, 100, RangeVariant(TRange<double>{0, 1})))
        << "another axis kind";

    std::vector<PlotPoint> out;
    lumo::plotPoints(TracePoints(), preview, 10, 100, times(250, 750), 0.0, 1.0, out);
    // Columns 10 and 50 map to -30 (dropped) and 50; 99 maps beyond.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].column, 50);
    // The value 0.5 in a range from 0 to 1 sits half way down a height of 10.
    EXPECT_DOUBLE_EQ(out[0].row, 5.0);

    // A partial result up to column 40 keeps the preview only beyond it.
    lumo::plotPoints(pointsOf({{0, 1.0}, {40, 0.0}}), preview, 10, 100, times(0, 500), 0.0, 1.0,
                     out);
    // Both points are the result's own. At a factor of 2 the preview's columns 0 and 10 land on 0
    // and 20, which the result already covers, and 50 and 99 land on 100 and 198, past the width.
    ASSERT_EQ(out.size(), 2u);
    // Rows count from the top: the upper end of the range, 1, is row 0 and the lower end, 0, is
    // row 10.
    EXPECT_EQ(out[0].row, 0.0);
    EXPECT_EQ(out[1].row, 10.0);
}

TEST(LogTracePreview, LimitColumnsFromResultsAndPreviews)
{
    std::vector<LimitColumn> out;
    const std::optional<double> low = 0.0;
    const std::optional<double> high = 10.0;
    // Column 0 has one value inside the limits and one above and is listed once; column 3 breaks
    // the lower limit; column 4 stays inside. The call returns true for a real result and false
    // when it falls back to the preview.
    const TracePoints result = pointsOf({{0, 5}, {0, 12}, {1, 12}, {3, -1}, {4, 5}});
    EXPECT_TRUE(lumo::limitColumnsOf(result, PlotPreview(), 10, times(0, 10), low, high, out));
    EXPECT_EQ(out, (std::vector<LimitColumn>{{0, false}, {1, false}, {3, false}}));

    PlotPreview preview;
    preview.columns = 10;
    preview.range = times(0, 10);
    preview.points = pointsOf({{1, 20}, {2, 20}, {4, 5}, {5, 20}});
    // Zoomed 2x: the run of columns 1 and 2 covers 2, 3 and 4; 5 lands on 10
    // which lies beyond.
    EXPECT_FALSE(lumo::limitColumnsOf(TracePoints(), preview, 10, times(0, 5), low, high, out));
    // Old columns 1 and 2 map to 2 and 4. Column 3 has no point of its own but lies within the
    // run, so it is filled in.
    EXPECT_EQ(out, (std::vector<LimitColumn>{{2, false}, {3, false}, {4, false}}));
    // A limit that is not set cannot be broken, and one side is enough. A NaN value breaks
    // neither.
    EXPECT_TRUE(lumo::breaksLimits(-1, low, std::nullopt));
    EXPECT_FALSE(lumo::breaksLimits(std::nan(""), low, high));
}

TEST_F(LogTraceTest, LimitColumnsOnlyWithAnAlarmPair)
{
    LogTrace trace;
    trace.attach(&host, config("Saw"));
    const RangeVariant all = times(0, 2'000 * kMs);
    settle(trace, 40, all);
    std::vector<LimitColumn> out;
    EXPECT_FALSE(trace.limitColumns(40, all, out)) << "no alarm limits";
    lumo::ChannelLimits alarm;
    // Only the maximum is set, which is enough for limit columns to be asked for.
    alarm.maximum = {true, 45.0};
    context.channelsModel().setAlarmLimits("Saw", alarm);
    EXPECT_TRUE(trace.limitColumns(40, all, out));
    // 2000 ms over 40 columns is 50 ms each, a full saw tooth, so each column holds a 49 above the
    // limit of 45.
    EXPECT_EQ(out.size(), 40u) << "every column reaches 49";
}

TEST_F(LogTraceTest, AttributesAreStoredInOrderAndReadBack)
{
    LogTrace trace;
    LogTraceInfoConfig c = config("Saw");
    c.autoRange = 0;
    c.userMinimum = -2;
    c.userMaximum = 8;
    c.axisColumn = 3;
    c.axisHeight = 50;
    c.colourOverride = 1;
    c.userColour.setColour({0x12, 0x34, 0x56, 255});
    trace.attach(&host, c);
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    // The trace writes attributes into the element that is open, so the element has to begin
    // before serialize and end after it.
    out.beginElement(L"trace");
    trace.serialize(out);
    out.endElement();
    std::string text;
    out.toText(text);
    const char* keys[] = {"channel",           "minimum",        "maximum",         "draw_alarms",
                          "draw_alarm_bounds", "auto_minmax",    "user_minimum",    "user_maximum",
                          "percent_mul",       "percent_offset", "colour_override", "user_colour",
                          "draw_axis",         "draw_hlines",    "axis_column"};
    std::size_t at = 0;
    for (const char* key : keys) {
        // Each search starts behind the last hit, so a key out of order is not found. The leading
        // space keeps minimum from matching inside user_minimum.
        const std::size_t found = text.find(std::string(" ") + key + "=\"", at);
        ASSERT_NE(found, std::string::npos) << key << " in " << text;
        at = found + 1;
    }

    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadBytes(text.data(), text.data() + text.size());
    ASSERT_TRUE(in.beginElement(L"trace"));
    LogTrace back;
    // Starts from another channel and an otherwise default config, so the values checked below
    // have to come from the text.
    back.attach(&host, config("x"));
    // The same serialize reads here, as the document was opened with ArchiveRead.
    back.serialize(in);
    EXPECT_EQ(back.channel(), "Saw");
    EXPECT_EQ(back.info().axisColumn, 3);
    // The key list above does not name the axis height; this is where its storage is checked.
    EXPECT_EQ(back.info().axisHeight, 50);
    EXPECT_EQ(back.info().userMinimum, -2);
    EXPECT_EQ(back.info().autoRange, 0);
    EXPECT_EQ(back.info().userColour.value(), (korr::RgbaColour{0x12, 0x34, 0x56, 255}));
}

} // namespace logtracetest
