// The log context of a hosted log view: its listeners, the first log's layer
// and view, and the parts it owns.
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/Layers.h"

#include <gtest/gtest.h>

namespace logcontextimpltest {

using lumo::test::drivenLog;
using lumo::test::kMs;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

// Adding a listener again must not register it a second time, or the one view change would be
// counted twice.
TEST(LogContextImpl, AListenerTwiceHearsEachEventOnce)
{
    lumo::LogContextImpl context(nullptr);
    ViewEventRecorder recorder;
    context.addListener(&recorder);
    context.addListener(&recorder);
    context.ranges().setView(lumo::RangeVariant(lumo::TRange<lumo::TimeValue>{0, 5}));
    EXPECT_EQ(recorder.count("ViewTime"), 1);
}

// The first listener removes the second while an event is being delivered. The second is due after
// it in that same delivery, so its count of 0 shows that the removal takes effect at once and not
// from the next event on. At the second view change the removal runs again for a listener already
// gone, which must do no harm.
TEST(LogContextImpl, AListenerRemovedInItsHandlerHearsNothingMore)
{
    lumo::LogContextImpl context(nullptr);
    ViewEventRecorder first;
    ViewEventRecorder second;
    context.addListener(&first);
    context.addListener(&second);
    first.onEvent = [&](const std::string&) { context.removeListener(&second); };
    context.ranges().setView(lumo::RangeVariant(lumo::TRange<lumo::TimeValue>{0, 5}));
    context.ranges().setView(lumo::RangeVariant(lumo::TRange<lumo::TimeValue>{0, 6}));
    EXPECT_EQ(first.count("ViewTime"), 2);
    EXPECT_EQ(second.count("ViewTime"), 0);
}

TEST(LogContextImpl, TheFirstLogShowsWholeAndASecondLeavesTheView)
{
    lumo::LogContextImpl context(nullptr);
    ViewEventRecorder recorder;
    context.addListener(&recorder);
    EXPECT_EQ(context.palette().layerCount(), 1);

    const lumo::LayerPtr first = openLog(context, recorder, drivenLog(), "first.qlo");
    ASSERT_EQ(context.layers().count(), 1u);
    // The view runs from 0 to the end of the log, here 500 ms, and setting it is told once.
    EXPECT_EQ(context.ranges().view().request,
              lumo::RangeVariant(lumo::TRange<lumo::TimeValue>{0, 500 * kMs}));
    EXPECT_EQ(recorder.count("ViewTime"), 1);
    // The view's distance arrives from the log's loader.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("ViewCorrelated") == 1; }));
    EXPECT_TRUE(recorder.view.hasDistance());
    EXPECT_DOUBLE_EQ(recorder.view.distance.end, 15.0);

    lumo::test::MemoryLog longer = drivenLog();
    // The 900 ms spacing makes this log longer than the first, so fitting the view again would
    // change its end and show up in the checks below.
    longer.addEvenly("Late", "", 900 * kMs, {1, 2});
    longer.updateDuration();
    openLog(context, recorder, longer, "second.qlo");
    EXPECT_EQ(recorder.count("ViewTime"), 1);
    EXPECT_EQ(context.ranges().view().request,
              lumo::RangeVariant(lumo::TRange<lumo::TimeValue>{0, 500 * kMs}));
}

TEST(LogContextImpl, TheChannelsModelIsMadeOnceOnFirstRequest)
{
    lumo::LogContextImpl context(nullptr);
    ViewEventRecorder recorder;
    context.addListener(&recorder);
    openLog(context, recorder, drivenLog(), "first.qlo");
    // First asked for after the log is open, so the model has to pick up channels that were loaded
    // before it existed.
    lumo::ChannelsModel& model = context.channelsModel();
    // Compares addresses: a second request must give the same object, not an equal one.
    EXPECT_EQ(&context.channelsModel(), &model);
    EXPECT_GE(model.findRow(korr::String("Speed")), 0);
    EXPECT_EQ(model.channelLabel(korr::String("Speed")).toUtf8(), "Speed [km/h]");
}

TEST(LogContextImpl, DialogsGoThroughTheirHooks)
{
    lumo::LogContextImpl context(nullptr);
    context.showPaletteDialog(); // no hook: nothing
    int palettes = 0;
    std::string properties;
    // The hooks write to palettes and properties by reference. Both are declared before the scopes
    // and so are destroyed after them.
    lumo::PaletteDialogHook::Scope paletteHook([&](lumo::LogContextImpl& c) {
        // The hook is handed the very context the dialog was asked of.
        EXPECT_EQ(&c, &context);
        ++palettes;
    });
    lumo::ChannelPropertiesHook::Scope propertiesHook(
        [&](lumo::LogContextImpl&, const korr::String& name) { properties = name.toUtf8(); });
    context.showPaletteDialog();
    context.showChannelProperties(korr::String("Speed"));
    EXPECT_EQ(palettes, 1);
    EXPECT_EQ(properties, "Speed");
}

} // namespace logcontextimpltest
