// The model grid popup of combo controls: sizing, the text search, the
// pointer's hover and choice, the shared wheel remainder.
#include "gui/controls/ModelGridComboPopup.h"

#include "core/models/model/ModelSelection.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combo.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class GridComboPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(30, 30), wxSize(300, 200));
        combo = new wxComboCtrl(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1));
        popup = new ModelGridComboPopup(combo);
        combo->SetPopupControl(popup);
        model = makeRC<StandardItemModel>();
        for (const char* word : {"Beta", "alpha", "beta", "gamma"})
            model->append(makeRC<StandardModelItem>(String(word), 7));
        popup->grid()->setModel(model.get());
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        for (int i = 0; i < 3; ++i) {
            wxYield();
            wxTheApp->ProcessPendingEvents();
        }
    }
    int selectedRow()
    {
        const ModelSelection& selection = popup->grid()->selection();
        return selection.isEmpty() ? -1 : selection.first().row();
    }

    wxFrame* frame = nullptr;
    wxComboCtrl* combo = nullptr;
    ModelGridComboPopup* popup = nullptr;
    RCPtr<StandardItemModel> model;
};

TEST_F(GridComboPopupTest, TextSelectsTheItemUnlessOnlyTheCaseDiffers)
{
    EXPECT_EQ(popup->GetStringValue(), "");
    popup->SetStringValue("gamma");
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(popup->GetStringValue(), "gamma");
    popup->grid()->setSelection(ModelSelection(model->index(2, 0)));
    // "BETA" is the shown text in another case: no search (which would find
    // "Beta" first).
    popup->SetStringValue("BETA");
    EXPECT_EQ(selectedRow(), 2);
    // A text no item has leaves the selection.
    popup->SetStringValue("delta");
    EXPECT_EQ(selectedRow(), 2);
    popup->SetStringValue("ALPHA");
    EXPECT_EQ(selectedRow(), 1);
}

TEST(ComboPopupWidth, ContentAndChromeWithinTheComboAndTheDisplay)
{
    struct Case
    {
        int minWidth, content, chrome, maxWidth;
        int expected;
    };
    const Case cases[] = {
        {200, 120, 4, 1000, 200},    // narrower content: the combo's width
        {100, 180, 4, 1000, 184},    // wider content: the popup grows to it
        {100, 1500, 21, 1000, 1000}, // no wider than the display
        {300, 1500, 4, 200, 1504},   // a display narrower than the combo limits nothing
        {100, 0, 4, 0, 100},         // no display known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minWidth << " " << c.content << " " << c.maxWidth);
        EXPECT_EQ(comboPopupWidth(c.minWidth, c.content, c.chrome, c.maxWidth), c.expected);
    }
}

TEST_F(GridComboPopupTest, AdjustedSizeFollowsTheContentAndTheLimits)
{
    const int extra = 16 * dpiPercent(popup) / 100;
    popup->fitColumnsToContent();
    ASSERT_EQ(popup->contentWidths().size(), 1u);
    const int content = popup->contentWidths()[0];
    // The widest word and the renderer's margins.
    wxClientDC dc(popup->grid());
    dc.SetFont(popup->grid()->GetFont());
    EXPECT_GT(content, dc.GetTextExtent("gamma").x);
    const int rows = popup->grid()->GetBestSize().y;
    struct Case
    {
        int minWidth, prefHeight, maxHeight;
        int height;
    };
    const Case cases[] = {
        // A preferred height below 16 takes the maximum.
        {10, 10, 1000, rows + extra},
        {10, 10, 20, 20},
        // A usable preferred height below the maximum limits it.
        {10, 30, 1000, std::min(rows + extra, 30)},
        // A preferred height at the maximum is not below it.
        {content + 50, 40, 40, std::min(rows + extra, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.minWidth << " " << c.prefHeight << " " << c.maxHeight);
        const wxSize size = popup->GetAdjustedSize(c.minWidth, c.prefHeight, c.maxHeight);
        EXPECT_EQ(size.y, c.height);
        // The content and the grid's frame, at least the combo's width.
        EXPECT_GE(size.x, content + popup->grid()->GetWindowBorderSize().x);
        EXPECT_GE(size.x, c.minWidth);
        if (c.minWidth > content + 100)
            EXPECT_EQ(size.x, c.minWidth);
    }
    // Rows taller than the popup leave room for the vertical scroll bar.
    const int open = popup->GetAdjustedSize(10, 10, 1000).x;
    const int clipped = popup->GetAdjustedSize(10, 10, 20).x;
    EXPECT_GT(clipped, open);
}

TEST_F(GridComboPopupTest, HoverSelectsAndReleaseChooses)
{
    combo->Popup();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return popup->IsShown(); },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    int chosen = 0;
    popup->chosen.connect([&] { ++chosen; });
    ModelGrid* grid = popup->grid();
    wxWindow* viewport = grid->viewport();
    ASSERT_NE(viewport, nullptr);
    const auto send = [&](wxEventType type, int row) {
        const wxRect cell = grid->cellRectInViewport(row, 0);
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(cell.x + 3, cell.y + cell.height / 2));
        event.SetEventObject(viewport);
        viewport->GetEventHandler()->ProcessEvent(event);
    };
    for (const int row : {0, 1, 3}) {
        send(wxEVT_MOTION, row);
        EXPECT_EQ(selectedRow(), row);
        EXPECT_EQ(popup->hover().row(), row);
    }
    // The grid's own events come in its coordinates.
    {
        const wxRect cell = grid->cellRectInViewport(2, 0);
        const wxPoint inViewport(cell.x + 3, cell.y + cell.height / 2);
        wxMouseEvent event(wxEVT_MOTION);
        event.SetPosition(grid->ScreenToClient(viewport->ClientToScreen(inViewport)));
        event.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(selectedRow(), 2);
        EXPECT_EQ(popup->hover().row(), 2);
    }
    send(wxEVT_MOTION, 3);
    // Below the last row: nothing is hovered anew, and the release there
    // still chooses the row hovered last.
    const wxRect last = grid->cellRectInViewport(3, 0);
    const wxPoint below(last.x + 3, last.GetBottom() + 3);
    ASSERT_LT(below.y, viewport->GetClientSize().y);
    {
        const wxPoint inGrid = grid->ScreenToClient(viewport->ClientToScreen(below));
        ModelIndex none;
        ASSERT_FALSE(grid->cellAtClientPoint(none, inGrid.x, inGrid.y) && none.isValid());
    }
    wxMouseEvent off(wxEVT_MOTION);
    off.SetPosition(below);
    off.SetEventObject(viewport);
    viewport->GetEventHandler()->ProcessEvent(off);
    EXPECT_EQ(popup->hover().row(), 3);
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(popup->value().isValid());
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(below);
    release.SetEventObject(viewport);
    viewport->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(popup->value().row(), 3);
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_FALSE(combo->IsPopupShown());
}

TEST_F(GridComboPopupTest, WheelRemainderIsSharedByEveryPopup)
{
    auto* other = new ModelGridComboPopup(frame);
    ModelGridComboPopupBase::wheelRemainder() = 0;
    const auto wheel = [](ModelGridComboPopup* target, int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        target->onWheel(event);
    };
    // A list taller than the popup's grid, scrolled a little way down.
    for (int i = 0; i < 60; ++i)
        model->append(makeRC<StandardModelItem>(String::Format("item %d", i), 7));
    popup->SetSize(200, 100);
    popup->Layout();
    ModelGrid* grid = popup->grid();
    grid->ScrollLines(3);
    const int top = grid->viewStart().y;
    ASSERT_GT(top, 0);

    // Half a notch over one popup and three quarters over another make one
    // notch: the list goes up one line, a quarter is kept.
    wheel(popup, 60);
    EXPECT_EQ(ModelGridComboPopupBase::wheelRemainder(), 60);
    EXPECT_EQ(grid->viewStart().y, top);
    wheel(other, 90);
    EXPECT_EQ(ModelGridComboPopupBase::wheelRemainder(), 30);
    wheel(popup, 90);
    EXPECT_EQ(ModelGridComboPopupBase::wheelRemainder(), 0);
    EXPECT_LT(grid->viewStart().y, top);
    EXPECT_GT(grid->viewStart().y, 0);
    ModelGridComboPopupBase::wheelRemainder() = 0;
    other->Destroy();
}

} // namespace
