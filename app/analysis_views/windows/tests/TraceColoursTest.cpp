// The colour a trace is drawn in, read back from the pixels of the rendered
// lanes in the light and the dark theme, against the colour every swatch of
// that trace shows: its legend row and the lane configuration's "Colour"
// cell and colour picker. Four channels in one lane cover the rule: by
// place in the lane from the theme's palette (first and second), the
// channel's own colour when it is drawn on every layer ("Global Colour"),
// and a trace's own colour (colour override).
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogLaneConfigPanel.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/tests/ShownLogView.h"

#include "analysis/logdata/Palette.h"
#include "app/analysis_views/LogViewMath.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "gui/controls/ColourPicker.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace korr {
// Colours in failure messages as "#RRGGBB".
static void PrintTo(const RgbaColour& c, std::ostream* out)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    *out << text;
}
} // namespace korr

namespace tracecolourstest {

using korr::ColourRgba;
using lumo::test::kMs;

std::string text(const ColourRgba& c)
{
    return ::testing::PrintToString(c);
}

bool near(const wxImage& image, int x, int y, const ColourRgba& c, int tolerance)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    return std::abs(image.GetRed(x, y) - c.red) <= tolerance &&
           std::abs(image.GetGreen(x, y) - c.green) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.blue) <= tolerance;
}

ColourRgba rgb(ColourRgba c)
{
    c.alpha = 255;
    return c;
}

class TraceColoursTest : public ::testing::TestWithParam<int>
{};

TEST_P(TraceColoursTest, EveryTraceIsDrawnInTheColourItsSwatchesShow)
{
    korr::testing::ThemeScope theme(GetParam());
    lumo::LogContextImpl context(nullptr, korr::gui::wx::isDarkTheme());
    lumo::test::ViewEventRecorder recorder;
    context.addListener(&recorder);
    // Flat channels at 2, 4, 6 and 8, so that each trace is one row of the
    // lane's fixed 0 to 10 axis.
    const char* names[] = {"First", "Second", "Own", "Chosen"};
    lumo::test::MemoryLog log;
    for (int i = 0; i < 4; ++i)
        log.addEvenly(names[i], "", 10 * kMs, std::vector<double>(100, 2.0 + 2 * i));
    log.updateDuration();
    lumo::test::openLog(context, recorder, log, "flat.qlo");

    // The frame and its views go before the context they show.
    const lumo::test::ShownLogView shown(context, "colours", wxSize(700, 460));
    lumo::LogViewImpl& view = shown.view();
    ASSERT_TRUE(shown.readyWith("Chosen"));
    lumo::ChannelsModel& channels = *view.channelsModel();
    const ColourRgba magenta{0xEE, 0x33, 0x77, 255};
    const ColourRgba orange{0xFF, 0x88, 0x00, 255};
    channels.setColour(korr::String("Own"), korr::gui::wx::SmartColour(magenta));
    channels.setGlobalColour(korr::String("Own"), true);

    lumo::LogLane* lane = view.logLane(0);
    ASSERT_NE(lane, nullptr);
    for (const char* name : names)
        ASSERT_TRUE(lane->addChannel(korr::String(name))) << name;
    lumo::LogTraceInfoConfig chosen = lane->trace(3)->info();
    chosen.colourOverride = 1;
    chosen.userColour = korr::gui::wx::SmartColour(orange);
    lane->trace(3)->setConfig(chosen);
    lane->multiAxis = false;
    lane->autoRangeOn = false;
    lane->userMinimum = 0;
    lane->userMaximum = 10;
    view.zoomAll();

    const lumo::Palette& palette = view.palette();
    const auto paletteColour = [&](int row) {
        const auto word = palette.colourWord(row, 0);
        return ColourRgba{korr::gui::wx::redOf(word), korr::gui::wx::greenOf(word),
                          korr::gui::wx::blueOf(word), 255};
    };
    const ColourRgba expected[] = {paletteColour(0), paletteColour(1), magenta, orange};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            ASSERT_NE(expected[i], expected[j]) << "the case needs four colours";

    const auto plotted = [&] {
        std::optional<std::pair<double, double>> extent;
        for (std::size_t i = 0; i < lane->traces(); ++i)
            if (!lane->trace(i)->plottedExtent(extent))
                return false;
        return true;
    };
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            view.tracePanel().refresh();
            return plotted();
        },
        std::chrono::seconds(20)));
    view.tracePanel().refresh();
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    wxBitmap bitmap;
    korr::gui::wx::renderWindowToBitmap(&view.tracePanel(), bitmap);
    const wxImage image = bitmap.ConvertToImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(
        korr::testing::screenshotPath(GetParam() ? "trace_colours_dark.png" : "trace_colours.png")
            .string(),
        wxBITMAP_TYPE_PNG);

    auto* config = new lumo::LogLaneConfigPanel(shown.frame(), view);
    const wxRect area = lane->area();
    const wxRect legend = lane->legendRectangle();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string(names[i]) + " expected " + text(expected[i]));
        EXPECT_EQ(rgb(korr::gui::wx::rgbaColour(lane->trace(std::size_t(i))->colour(0))),
                  expected[i]);
        // The trace's row, along the left half of the lane (clear of the
        // cursor line and the legend): its line's colour.
        const double row = lumo::valueRow(2.0 + 2 * i, lumo::ValueWindow{0, 10}, area.height);
        const int y = area.y + int(std::floor(row));
        int columns = 0;
        int drawn = 0;
        for (int x = area.x + 20; x < area.x + area.width / 2; x += 7, ++columns)
            drawn += near(image, x, y, expected[i], 8) ? 1 : 0;
        EXPECT_GE(drawn * 10, columns * 9)
            << drawn << " of " << columns << " columns at row " << y << " show the colour; "
            << "the first shows "
            << text(ColourRgba::fromWxColour(wxColour(image.GetRed(area.x + 20, y),
                                                      image.GetGreen(area.x + 20, y),
                                                      image.GetBlue(area.x + 20, y))));
        // Its legend swatch: a 10 x 10 square in the legend box.
        int swatch = 0;
        for (int x = legend.x; x < legend.GetRight(); ++x)
            for (int yy = legend.y; yy < legend.GetBottom(); ++yy)
                swatch += near(image, x, yy, expected[i], 8) ? 1 : 0;
        EXPECT_GE(swatch, 60) << "the legend's swatch";
        // The lane configuration: the row's "Colour" cell, and the picker
        // with that row selected.
        EXPECT_EQ(rgb(config->swatchColour({0, i})), expected[i]);
        config->select({{0, i}});
        EXPECT_EQ(rgb(config->colour().colour().value()), expected[i]) << "the colour picker";
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, TraceColoursTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Dark" : "Light");
                         });

} // namespace tracecolourstest
