// The model grid popup of combo controls: sizing, the text search, the
// pointer's hover and choice, the shared wheel remainder.
#include "gui/controls/ModelGridComboPopup.h"

#include "core/models/model/ModelSelection.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combo.h>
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

TEST_F(GridComboPopupTest, AdjustedSizeFollowsTheGridAndTheLimits)
{
    const wxSize best = popup->grid()->GetBestSize();
    const int extra = 16 * dpiPercent(popup) / 100;
    struct Case
    {
        int minWidth, prefHeight, maxHeight;
        wxSize expected;
    };
    const Case cases[] = {
        // A preferred height below 16 takes the maximum.
        {10, 10, 1000, wxSize(best.x + 2, best.y + extra)},
        {10, 10, 20, wxSize(best.x + 2, 20)},
        // A usable preferred height below the maximum limits it.
        {10, 30, 1000, wxSize(best.x + 2, std::min(best.y + extra, 30))},
        // A preferred height at the maximum is not below it.
        {best.x + 50, 40, 40, wxSize(best.x + 50, std::min(best.y + extra, 40))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minWidth << " " << c.prefHeight << " " << c.maxHeight);
        EXPECT_EQ(popup->GetAdjustedSize(c.minWidth, c.prefHeight, c.maxHeight), c.expected);
    }
}

TEST_F(GridComboPopupTest, HoverSelectsAndReleaseChooses)
{
    combo->Popup();
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    ASSERT_TRUE(popup->IsShown());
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
