// The log view's options panel under the test display: a new view's
// options, a stored view's values, every box written straight into the
// view (the lap strip's row goes at once), the margin clamped, and a
// screenshot.
#include "app/analysis_views/windows/LogViewOptionsPanel.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/SegmentStrip.h"

#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

namespace logviewoptionstest {

using lumo::LogViewOption;

// Holds a shown frame with a LogViewPanel in a horizontal sizer. A test first brings the view into
// the state it wants, then calls addPanel, which puts an options panel beside it on the same
// LogViewImpl. From there a test acts on the panel's controls and reads the result back from the
// view, so both directions are covered: view to controls when the panel is built, controls to view
// afterwards.
class LogViewOptionsPanelTest : public ::testing::Test
{
protected:
    LogViewOptionsPanelTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "options", wxDefaultPosition, wxSize(900, 420));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        view = new lumo::LogViewPanel(frame);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        korr::testing::pumpUntil([&] { return view->view().usableWidth() > 100; });
    }
    // Destroy takes the child windows with it, so the view and the panels from addPanel need no
    // deletion of their own.
    ~LogViewOptionsPanelTest() override { frame->Destroy(); }

    // The frame owns the new panel. Proportion 0 keeps the panel at its own width while the view,
    // added with 1, takes the rest.
    lumo::LogViewOptionsPanel* addPanel()
    {
        auto* panel = new lumo::LogViewOptionsPanel(frame, view->view());
        frame->GetSizer()->Add(panel, 0, wxEXPAND);
        frame->Layout();
        return panel;
    }
    // SetValue on a wxCheckBox sends no event, so the event a user's click would cause is built by
    // hand. It is processed before the call returns, and callers can check the view at once.
    void click(wxCheckBox& box, bool on)
    {
        box.SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box.GetId());
        event.SetInt(on ? 1 : 0);
        event.SetEventObject(&box);
        box.ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    lumo::LogViewPanel* view = nullptr;
};

// The panel's view starts without its lap and segment strips.
TEST_F(LogViewOptionsPanelTest, ANewViewShowsEveryBoxTickedButTheViewBoxAndTheStrips)
{
    lumo::LogViewOptionsPanel* panel = addPanel();
    for (int i = 0; i < lumo::kLogViewOptionCount; ++i) {
        const LogViewOption option = LogViewOption(i);
        EXPECT_EQ(panel->checkBox(option).GetValue(),
                  option != LogViewOption::ShowViewBox && option != LogViewOption::ShowLapStrip &&
                      option != LogViewOption::ShowSegmentStrip)
            << i;
    }
    EXPECT_EQ(panel->checkBox(LogViewOption::ShowLayers).GetLabel(), "Show layers");
    EXPECT_EQ(korr::helpIdOf(&panel->checkBox(LogViewOption::ShowLapStrip)),
              "LogViewOptionsPanel/showLapStrip");
    EXPECT_EQ(korr::helpIdOf(&panel->marginSize()), "LogViewOptionsPanel/marginSize");
    EXPECT_EQ(panel->marginSize().GetValue(), view->view().tracePanel().leftMargin());
}

TEST_F(LogViewOptionsPanelTest, AStoredViewShowsItsValues)
{
    lumo::StoredLogView stored = view->view().stored();
    stored.showMarkers = false;
    stored.showViewBox = true;
    // The stored field showOverlays is the one behind the ShowLayers box.
    stored.showOverlays = false;
    stored.xmargin = 77;
    // The values must be in the view before addPanel, since this test checks what the panel picks
    // up while it is built.
    view->view().apply(stored);
    lumo::LogViewOptionsPanel* panel = addPanel();
    EXPECT_FALSE(panel->checkBox(LogViewOption::ShowMarkers).GetValue());
    EXPECT_TRUE(panel->checkBox(LogViewOption::ShowViewBox).GetValue());
    EXPECT_FALSE(panel->checkBox(LogViewOption::ShowLayers).GetValue());
    EXPECT_TRUE(panel->checkBox(LogViewOption::ShowLegends).GetValue());
    EXPECT_EQ(panel->marginSize().GetValue(), 77);
}

TEST_F(LogViewOptionsPanelTest, EveryBoxWritesItsOptionAndTheLapStripGoesAtOnce)
{
    lumo::LogViewOptionsPanel* panel = addPanel();
    lumo::LogViewImpl& impl = view->view();
    int changes = 0;
    impl.lanesChanged.connect([&] { ++changes; });
    for (int i = 0; i < lumo::kLogViewOptionCount; ++i) {
        const auto option = LogViewOption(i);
        // The options do not all start with the same value, so each is read first, flipped and
        // then put back.
        const bool was = lumo::logViewOption(impl, option);
        click(panel->checkBox(option), !was);
        EXPECT_EQ(lumo::logViewOption(impl, option), !was) << i;
        click(panel->checkBox(option), was);
        EXPECT_EQ(lumo::logViewOption(impl, option), was) << i;
    }
    // Two clicks for each box. No events are pumped before this check, so lanesChanged has to fire
    // during the click itself.
    EXPECT_EQ(changes, 2 * lumo::kLogViewOptionCount) << "each change told";

    click(panel->checkBox(LogViewOption::ShowLapStrip), true);
    // The heights are compared with each other, not with a pixel count that would depend on the
    // font.
    const int withLaps = impl.segmentStrip().GetMinSize().y;
    click(panel->checkBox(LogViewOption::ShowLapStrip), false);
    EXPECT_FALSE(impl.showLapStrip);
    EXPECT_LT(impl.segmentStrip().GetMinSize().y, withLaps) << "the laps row is gone";
    EXPECT_FALSE(impl.stored().showLapStrip) << "saved with the view";
}

TEST_F(LogViewOptionsPanelTest, TheMarginIsClampedTo4096AndSetsTheView)
{
    lumo::LogViewOptionsPanel* panel = addPanel();
    wxSpinCtrl& margin = panel->marginSize();
    margin.SetValue(5000);
    // The spin control itself cuts 5000 down to the end of its range.
    EXPECT_EQ(margin.GetValue(), 4096);
    margin.SetValue(90);
    // As with the boxes, SetValue alone tells nobody; the view's margin follows from this event.
    wxSpinEvent event(wxEVT_SPINCTRL, margin.GetId());
    event.SetPosition(90);
    event.SetEventObject(&margin);
    margin.ProcessWindowEvent(event);
    EXPECT_EQ(view->view().tracePanel().leftMargin(), 90);

    frame->Raise();
    frame->Refresh();
    frame->Update();
    // The condition is never true, so this simply runs events for 300 ms and lets the repaint
    // reach the screen before it is captured.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    wxTheApp->Yield(true);
    const wxImage shot = korr::gui::wx::captureScreen(panel->GetScreenRect());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(
        shot.IsOk() &&
        shot.SaveFile(wxString(korr::testing::screenshotPath("log_view_options.png").string()),
                      wxBITMAP_TYPE_PNG));
}

} // namespace logviewoptionstest
