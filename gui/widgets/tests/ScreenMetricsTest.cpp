/*
 * Checks the measurements that the widgets derive from DPI, font and scrollbar width, and the
 * bitmap behind buffered painting. Metrics are compared with fixed tables or with values measured
 * afresh through a DC. The bitmap is tested first by its size rules alone and then in a real
 * paint, which is captured from the screen.
 */
#include "gui/widgets/ScreenMetrics.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr::gui::wx;

namespace {

TEST(ScreenMetrics, WindowMetricsFollowTheWindowsDpi)
{
    struct Case
    {
        int dpi;
        int margin;
        int strip;
    };
    // The lengths grow with the DPI from a base at 96: 144 is one and a half times that, so the
    // margin is 4 * 1.5 = 6 and the strip 20 * 1.5 = 30.
    const Case cases[] = {{96, 4, 20}, {192, 8, 40}, {144, 6, 30}};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "metrics");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        korr::testing::FixedDpi dpi(c.dpi);
        // The scope is declared after the DPI source it points to, so it is undone first and the
        // source outlives its use.
        const DpiSourceHook::Scope fixedDpi(&dpi);
        EXPECT_EQ(margin(frame), c.margin);
        // The strip must also hold a line of text with a margin above and below. A text height of
        // 15 at 96 DPI would give max(20, 15 + 8) = 23.
        EXPECT_EQ(stripSize(frame), std::max(c.strip, textHeight() + 2 * c.margin));
    }
    frame->Destroy();
}

TEST(ScreenMetrics, TextHeightIsTpInTheGuiFont)
{
    wxBitmap bitmap(8, 8);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    EXPECT_EQ(textHeight(), dc.GetTextExtent("Tp").y);
    EXPECT_EQ(textHeightOf(dc), textHeight());
    EXPECT_EQ(guiFontLineHeight(), textHeight());
    wxFont large = dc.GetFont();
    large.SetPointSize(large.GetPointSize() * 3);
    dc.SetFont(large);
    EXPECT_GT(textHeightOf(dc), textHeight());
    EXPECT_EQ(paddedTextWidth(dc, "abc"), textWidth(dc, "abc") + 2);
    EXPECT_GT(rulerWidth(dc), 5 * textWidth(dc, "123456789-"));
    EXPECT_TRUE(defaultGuiFont().IsOk());
    EXPECT_TRUE(screenDC().IsOk());
}

TEST(ScreenMetrics, OverlayScrollbarsCountAsTheToolkitsBar)
{
    struct Case
    {
        int reported;
        int percent;
        int expected;
    };
    // Widths below 8 at 100 percent, zero and -1 included, are replaced by 17. The limit scales
    // too: at 200 percent 12 is still too narrow and becomes 17 * 2 = 34, while 16 is kept.
    const Case cases[] = {
        {0, 100, 17},  {-1, 100, 17}, {3, 100, 17},  {7, 100, 17},  {8, 100, 8},
        {14, 100, 14}, {12, 200, 34}, {16, 200, 16}, {20, 150, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reported << " at " << c.percent);
        EXPECT_EQ(scrollbarWidthFor(c.reported, c.percent), c.expected);
    }
    EXPECT_GE(scrollbarWidth(), kOverlayScrollbarLimit);
}

TEST(BufferedPaintDC, ThePaintBitmapOnlyGrows)
{
    struct Step
    {
        wxSize client;
        double scale;
        wxSize expected;
        bool kept;
    };
    // One bitmap passes through all the steps, so their order matters. It starts at no less than
    // 16 by 16 and each side grows on its own: after 100 by 50, a client of 120 by 20 gives 120 by
    // 50. A new scale factor keeps the logical size but needs a new bitmap.
    const Step steps[] = {
        {wxSize(10, 10), 1.0, wxSize(16, 16), false},
        {wxSize(10, 10), 1.0, wxSize(16, 16), true},
        {wxSize(100, 50), 1.0, wxSize(100, 50), false},
        {wxSize(30, 20), 1.0, wxSize(100, 50), true},
        {wxSize(120, 20), 1.0, wxSize(120, 50), false},
        {wxSize(0, 0), 1.0, wxSize(120, 50), true},
        // Another scale factor makes it anew.
        {wxSize(10, 10), 2.0, wxSize(120, 50), false},
    };
    wxBitmap bitmap;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.client.x << "x" << step.client.y);
        // Copies of a wxBitmap share their data, so IsSameAs() below tells whether the bitmap was
        // kept or replaced.
        const wxBitmap before = bitmap;
        BufferedPaintDC::prepareBitmap(bitmap, step.client, step.scale);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetLogicalSize(), step.expected);
        EXPECT_EQ(bitmap.GetScaleFactor(), step.scale);
        EXPECT_EQ(bitmap.IsSameAs(before), step.kept);
        EXPECT_EQ(bitmap.GetDepth(), 32);
    }
}

TEST(BufferedPaintDC, PaintsThroughTheBitmapInOneCopy)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "paint", wxPoint(40, 40), wxSize(200, 200));
    auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxBitmap buffer;
    int paints = 0;
    panel->Bind(wxEVT_PAINT, [&buffer, &paints, panel](wxPaintEvent&) {
        BufferedPaintDC dc(buffer, panel);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        ++paints;
    });
    frame->Show();
    // A frame stretches its only child over its client area, so the size is set again after
    // Show(). The buffer check at the end counts on 10 by 10, which the lower limit raises to 16
    // by 16.
    panel->SetSize(10, 10);
    panel->Refresh();
    panel->Update();
    // GTK draws into its own surface first; the server shows it a little
    // later.
    wxImage shot;
    const bool shown = korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            // Before the first paint there is nothing of the panel's to capture, so the loop just
            // tries again.
            if (paints == 0)
                return false;
            shot = captureScreen(panel->GetScreenRect());
            return shot.IsOk() &&
                   korr::testing::nearColour(
                       wxColour(shot.GetRed(5, 5), shot.GetGreen(5, 5), shot.GetBlue(5, 5)),
                       *wxRED);
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(shown);
    EXPECT_EQ(buffer.GetLogicalSize(), wxSize(16, 16));
    // Gone before the buffer and the counter are: a paint that reaches the
    // panel in a later test would draw through them.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

} // namespace
