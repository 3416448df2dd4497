// The XY plot panel over a log in memory: the channels a new context
// brings, coalesced and ignored requests, the layout with and without the
// colour bar, clicks that move the cursor, the slope text, the image blit,
// the log map builder's property set; and pictures of the scatter, density
// and regression plots in both themes at two scales.
#include "app/analysis_views/windows/XYPlotPanel.h"
#include "app/analysis_views/windows/LogMapBuilderProperties.h"
#include "app/analysis_views/windows/LogViewPanel.h"

#include "analysis/logdata/LogFileModelImpl.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>

#include <cmath>
#include <limits>
#include <string>

namespace xyplotpaneltest {

using lumo::XYPlotPanel;
using lumo::test::kMs;
using lumo::test::MemoryLog;

// A lap of a car: lateral g against engine speed, wheel speed as value.
MemoryLog carLog(bool named = true)
{
    // The default names are the ones setLogContext is expected to pick up by itself. With named
    // false the same curves come under names it does not know, which gives a log whose channels
    // are not found.
    MemoryLog log;
    // 3,000 samples 10 ms apart make 30 seconds. The term 900 * lat² is never negative and the
    // sine reaches 1 within that time, so engine speed peaks above 7,500, and the wheel speed peak
    // is above 40 + 0.018 * 7,500 - 5 = 170. The thresholds in openCar (7,000 and 100) leave room
    // below both.
    const std::size_t n = 3'000;
    std::vector<double> lat(n), rpm(n), wheel(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / 100.0;
        lat[i] = 1.6 * std::sin(t * 0.9) * std::cos(t * 0.13);
        rpm[i] = 5'000 + 2'500 * std::sin(t * 0.4) + 900 * lat[i] * lat[i];
        wheel[i] = 40 + 0.018 * rpm[i] + 5 * std::cos(t * 1.7);
    }
    log.addEvenly(named ? "Lateral g" : "Lat", "", 10 * kMs, lat);
    log.addEvenly(named ? "Engine Spd" : "Rpm", "", 10 * kMs, rpm);
    log.addEvenly(named ? "LF Wheel Spd" : "Wheel", "", 10 * kMs, wheel);
    log.updateDuration();
    return log;
}

// Each test gets a shown frame with one panel filling it, and an own context with a recorder
// listening to it. No log is open and the panel has no context yet, so a test calls openCar and
// then setLogContext itself.
class XYPlotPanelTest : public ::testing::Test
{
protected:
    XYPlotPanelTest()
    {
        context.addListener(&recorder);
        frame = new wxFrame(nullptr, wxID_ANY, "xy", wxDefaultPosition, wxSize(560, 420));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        panel = new XYPlotPanel(frame);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // The sizer's size may reach the panel only after events have run. Tests that compare plot
        // rectangles or image sizes need the real width, so the constructor waits for more than
        // 300 pixels of the frame's 560.
        korr::testing::settleUntil([&] { return panel->GetClientSize().x > 300; });
    }
    ~XYPlotPanelTest() override { frame->Destroy(); }

    // Opens the car's log and waits for the channel list's ranges.
    void openCar(bool named = true)
    {
        // The ASSERT macros return from this function only, not from the test that called it; a
        // test would go on after a failure here, with the failure recorded.
        layer = lumo::test::openLog(context, recorder, carLog(named), "car.qlo");
        ASSERT_TRUE(layer);
        if (named)
            ASSERT_TRUE(korr::testing::pumpUntil([&] {
                // The ranges turn up some time after the log is opened. The conditions hold only
                // once all three channels have theirs, so a context set afterwards can give the
                // axes real limits. The log with the other names has none of these channels, and
                // waiting for them would run into the timeout.
                return lumo::channelValueRange(context, "Lateral g").min < 0 &&
                       lumo::channelValueRange(context, "Engine Spd").max > 7'000 &&
                       lumo::channelValueRange(context, "LF Wheel Spd").max > 100;
            }));
    }

    // Waits until the panel's latest request is computed and its image is
    // of the plot's size.
    bool settled()
    {
        // An idle thread alone is not enough: a stored image may stem from an earlier layout.
        // Comparing width and height with the present plotRect rules that out. The answer is false
        // when the wait times out.
        return korr::testing::pumpUntil([&] {
            lumo::XYPlotImage image;
            return !panel->requestPending() && !panel->isBusy() && panel->thread().image(image) &&
                   image.width == panel->plotRect().width &&
                   image.height == panel->plotRect().height;
        });
    }

    // settled, and no further request for a while (the channels' ranges
    // and peak data arrive on their own after the log loaded, each asking
    // for a new image).
    bool quiet()
    {
        // A round passes when the request count stays the same over 300 ms of event handling. A
        // late range or peak notice raises the count and starts another round, and after 20
        // rounds, at least 6 seconds, the method gives up. Tests that count requests exactly or
        // compare two clicks need this rather than settled.
        for (int round = 0; round < 20; ++round) {
            const int sent = panel->requestsSent();
            if (!settled())
                return false;
            korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
            if (panel->requestsSent() == sent && settled())
                return true;
        }
        return false;
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    wxFrame* frame = nullptr;
    XYPlotPanel* panel = nullptr;
};

TEST_F(XYPlotPanelTest, ANewContextBringsTheCarChannelsOrClearsXAndY)
{
    openCar();
    // A value channel set by hand does not survive a context that has the car's channels: "Kept"
    // must have given way to "LF Wheel Spd" below.
    panel->setValueChannel("Kept");
    panel->setLogContext(&context);
    EXPECT_EQ(panel->xAxis().name, "Lateral g");
    EXPECT_EQ(panel->yAxis().name, "Engine Spd");
    EXPECT_EQ(panel->valueAxis().name, "LF Wheel Spd");
    EXPECT_LT(panel->xAxis().range().min, 0.0);
    EXPECT_GT(panel->yAxis().range().max, 7'000.0);

    // The second context lives on this test's stack, while the panel belongs to the fixture and
    // lives longer. That is why the test ends by setting the context to null, before `other` is
    // destroyed.
    lumo::LogContextImpl other{nullptr};
    lumo::test::ViewEventRecorder otherRecorder;
    other.addListener(&otherRecorder);
    lumo::test::openLog(other, otherRecorder, carLog(false), "plain.qlo");
    panel->setLogContext(&other);
    EXPECT_EQ(panel->xAxis().name, "");
    EXPECT_EQ(panel->yAxis().name, "");
    EXPECT_EQ(panel->valueAxis().name, "LF Wheel Spd") << "the value channel stays";
    panel->setLogContext(nullptr);
}

// A view written into a layout and read back, as the workspace stores it.
std::string writeLayout(lumo::XYPlotView& view)
{
    // The archive's mode decides the direction: serialize is the same call here and in readLayout,
    // so a field is written and read under one name. The element "view" around it stands for the
    // parent element that a view is stored in.
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"view");
    view.serialize(out);
    out.endElement();
    std::string text;
    out.toText(text);
    return text;
}

void readLayout(lumo::XYPlotView& view, const std::string& text)
{
    // ASSERT_TRUE can only be used in a function returning void, so the text comes in as a
    // parameter and the result is left in the view. A document without the "view" root fails
    // before the view is touched.
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadBytes(text.data(), text.data() + text.size());
    ASSERT_TRUE(in.beginElement(L"view"));
    view.serialize(in);
    in.endElement();
}

TEST_F(XYPlotPanelTest, TheViewKeepsItsPlotInASavedLayout)
{
    openCar();
    // The scope lasts until the end of the test, so all three views are created, filled and read
    // while it is in force.
    lumo::LogViewContextHook::Scope hook(&context);
    auto* view = new lumo::XYPlotView(frame);
    XYPlotPanel& plot = view->plot();
    plot.setXChannel("Engine Spd");
    plot.setYChannel("LF Wheel Spd");
    plot.setValueChannel("Lateral g");
    plot.showValueScatter();
    plot.setMarkerKind(1);
    plot.setMarkerSize(5.5);
    plot.setMarkerFilled(false);
    plot.setShowRegression(true);
    plot.setDensityBlur(3);
    plot.setPerLayer(true);
    // The lap, end lap and layer index differ from one another (2, 4 and 1), so two fields
    // exchanged on writing or reading would show up in the checks below.
    lumo::DataRangeSettings range;
    range.mode = 128;
    range.fixedRange = {2'000 * kMs, 9'500 * kMs};
    range.lap = 2;
    range.endLap = 4;
    range.layerIndex = 1;
    plot.setDataRange(range);
    const std::string text = writeLayout(*view);

    auto* loaded = new lumo::XYPlotView(frame);
    readLayout(*loaded, text);
    const XYPlotPanel& back = loaded->plot();
    EXPECT_EQ(back.xAxis().name, "Engine Spd");
    EXPECT_EQ(back.yAxis().name, "LF Wheel Spd");
    EXPECT_EQ(back.valueAxis().name, "Lateral g");
    // Only the original plot was given its channels by setter. The loaded one must come to the
    // same range from the layout's text and the context.
    EXPECT_EQ(back.xAxis().range(), plot.xAxis().range());
    const lumo::XYPlotSettings& s = back.settings();
    EXPECT_EQ(s.markerKind, 1);
    EXPECT_EQ(s.markerSize, 5.5);
    EXPECT_FALSE(s.markerFilled);
    // The next three checks together describe the mode chosen by showValueScatter: no density
    // image, no solid colour, points instead.
    EXPECT_FALSE(s.density);
    EXPECT_FALSE(s.solidColour);
    EXPECT_TRUE(s.densityAsPoints);
    EXPECT_TRUE(s.showRegression);
    EXPECT_EQ(s.densityBlur, 3.0);
    EXPECT_TRUE(s.perLayer);
    const lumo::DataRangeSettings& r = loaded->plot().rangeHandler().settings();
    EXPECT_EQ(r.mode, 128);
    EXPECT_EQ(r.fixedRange, range.fixedRange);
    EXPECT_EQ(r.lap, 2);
    EXPECT_EQ(r.endLap, 4);
    EXPECT_EQ(r.layerIndex, 1);
    // This also covers what the checks above do not name: a value that is written but not read
    // back would come out differently the second time, unless it happened to equal the default.
    EXPECT_EQ(writeLayout(*loaded), text) << "written again, the same layout";

    // A hand-made layout: a user range is kept over the channel's own;
    // numbers out of bounds are held to them, one that is not a number
    // keeps the value it would replace.
    const std::string edited =
        "<view><xy_plot marker_size=\"9999\" density_blur=\"nan\">"
        "<x_axis name=\"Engine Spd\" user_range=\"1\" user_min=\"1000\" user_max=\"2000\"/>"
        "</xy_plot></view>";
    auto* third = new lumo::XYPlotView(frame);
    // The blur is set to 2 before reading, so that the "nan" in the text has a known value to
    // leave alone. If it were taken over, the later comparison with 2.0 would fail, since NaN
    // equals nothing.
    third->plot().setDensityBlur(2);
    readLayout(*third, edited);
    // The channel itself goes beyond 7,000, so 1,000 to 2,000 can only come from the user range.
    // The marker size of 9,999 ends at the upper bound.
    EXPECT_EQ(third->plot().xAxis().range(), (lumo::XYPlotRange{1000, 2000}));
    EXPECT_EQ(third->plot().settings().markerSize, lumo::kXYPlotMaxMarkerSize);
    EXPECT_EQ(third->plot().settings().densityBlur, 2.0);
    for (lumo::XYPlotView* v : {view, loaded, third})
        v->Destroy();
}

TEST_F(XYPlotPanelTest, RequestsAreCoalescedAndAHiddenPanelSendsNone)
{
    openCar();
    panel->setLogContext(&context);
    // Ranges that are still arriving would send requests of their own and spoil the exact counts
    // below, so the test starts from a quiet panel.
    ASSERT_TRUE(quiet());
    int sent = panel->requestsSent();
    for (int i = 0; i < 10; ++i)
        panel->requestThreadDataLater();
    int notices = 0;
    korr::SignalConnectionTemporary c = panel->settingsChanged.connect([&] { ++notices; });
    // Three calls give two notices: the size changes to 4, the kind changes to 0, and the repeated
    // kind changes nothing. This counts on the panel not starting with either value.
    panel->setMarkerSize(4);
    panel->setMarkerKind(0);
    panel->setMarkerKind(0);
    EXPECT_EQ(notices, 2) << "an unchanged setting notifies nothing";
    // Requests go out only when events are handled. The ten explicit ones and those of the two
    // changed settings are all waiting by now, and together they become one.
    korr::testing::settle(5);
    EXPECT_EQ(panel->requestsSent(), sent + 1);

    sent = panel->requestsSent();
    panel->Hide();
    // The request made while hidden is neither sent nor counted. Showing the panel again sends
    // exactly one, so its image catches up with whatever changed meanwhile.
    panel->requestThreadDataLater();
    korr::testing::settle(5);
    EXPECT_EQ(panel->requestsSent(), sent);
    panel->Show();
    korr::testing::settle(5);
    EXPECT_EQ(panel->requestsSent(), sent + 1);
    c.disconnect();
}

TEST_F(XYPlotPanelTest, SolidColourDropsTheColourBarAndTheOldImage)
{
    openCar();
    panel->setLogContext(&context);
    ASSERT_TRUE(settled());
    const wxRect withBar = panel->plotRect();
    panel->setSolidColour(true);
    const wxRect solid = panel->plotRect();
    // The bar takes its space above the plot. Without it the top edge moves up and the height
    // grows, while the bottom edge stays where it was.
    EXPECT_LT(solid.y, withBar.y);
    EXPECT_GT(solid.height, withBar.height);
    EXPECT_EQ(solid.GetBottom(), withBar.GetBottom());
    // No events have been handled since setSolidColour, so the thread still holds the image of the
    // lower plot. Handling events before this point could replace it and make the comparison below
    // fail.
    lumo::XYPlotImage image;
    ASSERT_TRUE(panel->thread().image(image));
    EXPECT_NE(image.height, solid.height) << "the old image no longer fits and is not drawn";
    ASSERT_TRUE(settled());
}

TEST_F(XYPlotPanelTest, AClickMovesTheCursorToTheNearestSampleClampedIntoThePlot)
{
    openCar();
    panel->setLogContext(&context);
    panel->setSolidColour(true);
    // Both clicks must be looked up against the same axis ranges and image. A range arriving
    // between them could move the sample nearest to the left edge.
    ASSERT_TRUE(quiet());
    const wxRect plot = panel->plotRect();
    // Far outside on the left: clamped to the plot's left edge, where it
    // finds the same sample as a click on that edge, on the left half.
    panel->clickAt(wxPoint(plot.x - 200, plot.y + plot.height / 2));
    const lumo::TimeValue t = context.logFileModel().impl().cursor().time;
    EXPECT_GT(t, 0);
    // The cursor goes back to 0 so that the second click has to move it again. Without this the
    // equality would hold even if that click did nothing.
    context.logFileModel().impl().setCursor(lumo::XPosition::fromTime(0));
    panel->clickAt(wxPoint(plot.x, plot.y + plot.height / 2));
    EXPECT_EQ(context.logFileModel().impl().cursor().time, t);
    // The left edge is the low end of the lateral g axis, so the sample found there must be
    // negative. A lookup that mirrored the axis would find a positive one.
    lumo::SampleCursor reader(layer->logFile()->channelByName("Lateral g"));
    EXPECT_LT(reader.valueAt(t).toDouble(), 0.0);
}

TEST(XYPlotPanel, TheSlopeText)
{
    // 2.5 and -0.125 are exact in binary, so the expected texts hold no rounding digits and show
    // that trailing zeros are left out.
    const struct
    {
        double slope;
        const char* text;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), "invalid"},
                 {std::numeric_limits<double>::infinity(), "\u221e"},
                 {-std::numeric_limits<double>::infinity(), "-\u221e"},
                 {2.5, "2.5"},
                 {-0.125, "-0.125"}};
    for (const auto& c : cases)
        EXPECT_EQ(lumo::slopeText(c.slope), korr::String(c.text)) << c.text;
}

TEST(XYPlotPanel, TheImageGoesOnlyInto24And32BitBitmaps)
{
    lumo::XYPlotImage image;
    image.width = image.height = 4;
    image.pixels.assign(4 * 4 * 4, 0);
    // Four bytes make a pixel, red first and alpha last: pixel 5 has its red at byte 20 and its
    // alpha at byte 23. Green and blue stay 0 from the assign above.
    for (std::size_t i = 0; i < 16; ++i) {
        image.pixels[i * 4] = 255; // opaque red
        image.pixels[i * 4 + 3] = 255;
    }
    for (const int depth : {24, 32}) {
        // Placed at (2, 2), the 4 by 4 image covers columns and rows 2 to 5. So (3, 3) lies inside
        // with a neighbour on each side, and (0, 0) lies outside.
        wxBitmap target(8, 8, depth);
        ASSERT_TRUE(target.IsOk());
        EXPECT_TRUE(lumo::drawXYPlotImage(target, image, 1, 1, 2, 2, wxRect(0, 0, 8, 8))) << depth;
        const wxImage read = target.ConvertToImage();
        EXPECT_GE(read.GetRed(3, 3), 250) << depth << ": the filter blurs a little";
        EXPECT_EQ(read.GetRed(0, 0), 0) << depth << ": outside the image";
        EXPECT_EQ(read.GetGreen(3, 3), 0) << depth;
    }
    // The two refusals are tested apart: a good image into a bitmap of 1 bit, then an image
    // without pixels into a bitmap whose depth is accepted.
    wxBitmap mono(8, 8, 1);
    EXPECT_FALSE(lumo::drawXYPlotImage(mono, image, 1, 1, 0, 0, wxRect(0, 0, 8, 8)));
    wxBitmap target(8, 8, 32);
    EXPECT_FALSE(
        lumo::drawXYPlotImage(target, lumo::XYPlotImage(), 1, 1, 0, 0, wxRect(0, 0, 8, 8)));
}

TEST(LogMapBuilderProperties, CategoriesAndKeysInTheirOrder)
{
    korr::PropertyModel model;
    auto options = std::make_shared<lumo::LogMapBuilderOptions>();
    lumo::addLogMapBuilderProperties(model, options, lumo::ChannelPropertyPolicy());
    const korr::String prefix("lumo/LogMapBuilderOptions/");
    // The four filter categories repeat the same keys, so a key's identifier does not tell which
    // filter it belongs to; only its place under the category does. The order is therefore part of
    // what is checked.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"channels", {"xChannel", "yChannel", "valueChannel"}},
        {"options", {"valueLatency", "valueMin", "valueMax", "windowSize"}},
        {"filter1", {"filterChannel", "filterMin", "filterMax", "filterHold"}},
        {"filter2", {"filterChannel", "filterMin", "filterMax", "filterHold"}},
        {"filter3", {"filterChannel", "filterMin", "filterMax", "filterHold"}},
        {"filter4", {"filterChannel", "filterMin", "filterMax", "filterHold"}},
    };
    // This has to be an ASSERT: with more rows than expected the loop would index past the end of
    // the table. The same goes for the key count of each category.
    ASSERT_EQ(model.rowCount(), int(expected.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        const korr::ModelIndex category = model.index(row, 0);
        EXPECT_EQ(model.text(category, korr::IdentifierTextRole),
                  prefix + korr::String(expected[std::size_t(row)].first.c_str()));
        const auto& keys = expected[std::size_t(row)].second;
        ASSERT_EQ(model.rowCount(category), int(keys.size()));
        for (int k = 0; k < int(keys.size()); ++k)
            EXPECT_EQ(model.text(model.index(k, 0, category), korr::IdentifierTextRole),
                      prefix + korr::String(keys[std::size_t(k)].c_str()));
    }
    // The fields edit the shared options.
    model.propertyAt(model.index(1, 0, model.index(2, 0)))->setValueText("-4");
    // Row 2 of the model is "filter1", after "channels" and "options", and row 1 below it is
    // "filterMin". The text "-4" must therefore arrive as a number in the first filter of the
    // options the test still holds.
    EXPECT_EQ(options->filters[0].filterMin, -4.0);
}

void savePicture(wxWindow& window, const std::string& name)
{
    window.Refresh();
    window.Update();
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    wxTheApp->Yield(true);
    // The picture is read from the screen, not from the window, so the window must be visible and
    // painted by now. Hence the forced repaint and the 300 ms of event handling before it.
    const wxImage shot = korr::gui::wx::captureScreen(window.GetScreenRect());
    // The handler is added once per process, however many pictures are saved, and wxImage owns it
    // from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(korr::testing::screenshotPath(name).string()),
                                             wxBITMAP_TYPE_PNG))
        << name;
}

// Scatter coloured by the value, density with blur, and solid points with
// the regression line and the cursor's crosshair, side by side.
TEST_F(XYPlotPanelTest, PicturesOfScatterDensityAndRegression)
{
    openCar();
    context.logFileModel().impl().setCursor(lumo::XPosition::fromTime(1'234 * kMs));
    for (const int mode : {0, 1})
        for (const int percent : {100, 150}) {
            // The four rounds end in "", "_150", "_dark" and "_dark_150", so no picture overwrites
            // another.
            const std::string suffix =
                std::string(mode ? "_dark" : "") + (percent == 150 ? "_150" : "");
            SCOPED_TRACE(suffix);
            // Theme and scale are set before the frame is built, so its panels are created under
            // them. Both scopes end with the round, after the frame has been destroyed.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale scale(percent);
            // The frame grows with the scale, 800 by 350 at 100 percent and 1,200 by 525 at 150,
            // so that the pictures show the same layout.
            auto* shown = new wxFrame(nullptr, wxID_ANY, "xy", wxPoint(10, 10),
                                      wxSize(percent * 8, percent * 7 / 2));
            auto* sizer = new wxBoxSizer(wxHORIZONTAL);
            XYPlotPanel* plots[3];
            for (XYPlotPanel*& p : plots) {
                p = new XYPlotPanel(shown);
                sizer->Add(p, 1, wxEXPAND);
            }
            shown->SetSizer(sizer);
            shown->Show();
            shown->Layout();
            korr::testing::settleUntil([&] { return plots[2]->IsShownOnScreen(); });
            for (XYPlotPanel* p : plots)
                p->setLogContext(&context);
            plots[0]->showValueScatter();
            plots[1]->setDensityImage(true);
            plots[1]->setDensityBlur(3);
            plots[2]->setSolidColour(true);
            plots[2]->setShowRegression(true);
            for (XYPlotPanel* p : plots) {
                // settled looks at the fixture's `panel`, so that is pointed at each plot in turn.
                // The fixture's own panel is still owned by its frame, and the pointer is cleared
                // afterwards because these plots go with `shown`.
                panel = p;
                EXPECT_TRUE(settled());
            }
            panel = nullptr;
            savePicture(*shown, "xy_plot" + suffix + ".png");
            EXPECT_TRUE(std::isfinite(plots[2]->thread().slope()));
            shown->Destroy();
            // Destroying a top-level window only marks it for deletion at idle time. Handling
            // events here lets it go before the next round puts its frame in the same place.
            korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
        }
}

} // namespace xyplotpaneltest
