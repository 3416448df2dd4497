/*
 * Drives a header view with hand-made mouse, click, paint and size events and checks its clicks,
 * scroll offset, sort marks, column widths and signals. The fixture records click events on their
 * way to the view, so a test can compare what was clicked with what the view then did. Events go
 * in at three levels: to the inner native window for divider drags, to the view for presses and
 * releases, or as a finished click event when just the sorting matters. The last test uses no
 * fixture, since its views are destroyed from within their own signals.
 */
#include "gui/grids/HeaderView.h"
#include "gui/grids/KorrWxHeaderCtrl.h"

#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A header of three items 50 pixels wide, 30 high.
class HeaderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(300, 100));
        // A frame sizes its only child to fill it: the header sits on a panel.
        header = new HeaderView(new wxPanel(frame));
        header->SetSize(0, 0, 200, 30);
        for (int i = 0; i < 3; ++i) {
            header->insertItem(i, String::fromUtf8("c") + String(wxString::Format("%d", i)));
            // Item 0 covers x 0 to 49, item 1 50 to 99 and item 2 100 to 149; 150 to 199 stays
            // free for clicks beside the items.
            header->setItemWidth(i, 50);
        }
        header->Bind(KORR_EVT_HEADER_CLICK, [this](KorrWxHeaderEvent& event) {
            clicks.push_back(event.item());
            // Without Skip() the event would end here and the view's own click handling, which the
            // sort tests rely on, would not run.
            event.Skip();
        });
    }
    void TearDown() override { frame->Destroy(); }

    // Goes to the view itself, so x counts from the view's left edge and not from that of the
    // scrolled inner window.
    void mouse(wxEventType type, int x, int y = 10)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(header);
        header->GetEventHandler()->ProcessEvent(event);
    }
    // Skips press and release and sends the resulting event, so the sort tests do not depend on
    // hit testing.
    void click(int column)
    {
        KorrWxHeaderEvent event(KORR_EVT_HEADER_CLICK, header->GetId());
        event.setItem(column);
        header->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    HeaderView* header = nullptr;
    std::vector<int> clicks;
};

} // namespace

TEST_F(HeaderFixture, ClickOnlyWhenPressedAndReleasedOnOneItem)
{
    struct Case
    {
        // Given as the x of the inner window, which is negative once scrolled to the right. With
        // -40, x 20 is 20 + 40 = 60 in the items, hence item 1, and x 5 is 45, hence item 0.
        int scroll;
        int downX, upX;
        int upY;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 10, 40, 10, {0}},   // both in item 0
        {0, 60, 99, 10, {1}},   // both in item 1, at its last pixel
        {0, 10, 60, 10, {}},    // pressed on 0, released on 1
        {0, 170, 170, 10, {}},  // right of the last item
        {0, 10, 10, 40, {}},    // released below the header
        {-40, 20, 20, 10, {1}}, // scrolled 40 to the right: x 20 is item 1
        {-40, 5, 5, 10, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scroll << " " << c.downX << "->" << c.upX);
        clicks.clear();
        // setScrollOffset() takes the grid's positive offset, so the sign is turned round.
        header->setScrollOffset(-c.scroll);
        mouse(wxEVT_LEFT_DOWN, c.downX);
        mouse(wxEVT_LEFT_UP, c.upX, c.upY);
        EXPECT_EQ(clicks, c.expected);
        // A release forgets the pressed item even if it sent no click; otherwise the next release
        // could pair with an old press.
        EXPECT_EQ(header->pressedItem(), -1);
    }
    // A release without a press sends nothing.
    clicks.clear();
    // The last case left the header scrolled by 40.
    header->setScrollOffset(0);
    mouse(wxEVT_LEFT_UP, 10);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HeaderFixture, PaintMovesTheNativeHeaderToTheOffsetAndEraseFills)
{
    frame->Show();
    header->setScrollOffset(30); // the grid scrolled 30 to the right
    EXPECT_EQ(header->scrollOffset(), -30);
    const wxRect placed = header->nativeHeader()->GetRect();
    EXPECT_EQ(placed.x, -30);
    EXPECT_EQ(placed.y, 0);
    // The inner window is wider by the offset, 200 + 30, so that its right edge still reaches the
    // view's at 200.
    EXPECT_EQ(placed.width, 230);
    EXPECT_EQ(placed.height, 30);
    EXPECT_TRUE(header->nativeHeader()->IsShown());
    // A paint of the control puts a displaced inner window back, and
    // painting again neither shrinks nor moves it further.
    header->nativeHeader()->SetSize(0, 0, 20, 30);
    header->Refresh();
    // Refresh() just marks the window for painting, so the events have to be run until the paint
    // has put the inner window back.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return header->nativeHeader()->GetRect() == placed;
    }));
    header->Refresh();
    header->Update();
    korr::testing::pumpEvents();
    EXPECT_EQ(header->nativeHeader()->GetRect(), placed);

    header->SetBackgroundColour(wxColour(10, 200, 30));
    wxBitmap bitmap(8, 8, 24);
    wxMemoryDC dc(bitmap);
    // White first, so that the colour read below can come from the erase handler alone.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxEraseEvent erase(header->GetId(), &dc);
    header->GetEventHandler()->ProcessEvent(erase);
    // The bitmap has to be released from the DC before it is converted.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(4, 4), image.GetGreen(4, 4), image.GetBlue(4, 4)),
              wxColour(10, 200, 30));
}

TEST_F(HeaderFixture, ClicksCycleTheSortOrder)
{
    struct Case
    {
        int defaultOrder;
        std::vector<int> orders; // the mark after each click
    };
    // Clicks go through 1, 2, 0 and start at the default order. A default of 2 thus leaves out 1:
    // 2, 0, 2. A default of 0 starts at 1 like a default of 1.
    const Case cases[] = {
        {0, {1, 2, 0, 1}},
        {1, {1, 2, 0}},
        {2, {2, 0, 2}},
    };
    header->setSortable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultOrder);
        // Clears the mark of the previous case before the slot is connected, so this change is not
        // counted among the clicks' changes.
        header->setSortOrder(1, 0);
        header->setDefaultSortOrder(1, c.defaultOrder);
        std::vector<int> changes;
        auto connection = header->sortChanged.connect([&](int column, int order) {
            EXPECT_EQ(column, 1);
            changes.push_back(order);
        });
        std::vector<int> marks;
        for (std::size_t i = 0; i < c.orders.size(); ++i) {
            click(1);
            marks.push_back(header->sortOrder(1));
        }
        // The slot refers to this round's vector; left connected, it would write to a dead one in
        // the next round.
        connection.disconnect();
        EXPECT_EQ(marks, c.orders);
        EXPECT_EQ(changes, c.orders);
    }
}

TEST_F(HeaderFixture, SortMarkIsOnOneColumnAndClickSortingIsGated)
{
    std::vector<int> clicked;
    header->columnClicked.connect([&](int column) { clicked.push_back(column); });
    int changes = 0;
    header->sortChanged.connect([&](int, int) { ++changes; });

    // Without click sorting a click only reports the column.
    click(0);
    EXPECT_EQ(header->sortedColumn(), -1);
    EXPECT_EQ(changes, 0);

    header->setSortable(true);
    // Limits click sorting to column 2. A click on column 0 is still reported by columnClicked but
    // sets no mark.
    header->setSortableColumn(2);
    click(0);
    EXPECT_EQ(header->sortedColumn(), -1);
    click(2);
    EXPECT_EQ(header->sortedColumn(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicked, (std::vector<int>{0, 0, 2}));

    // Marking another column clears the first; the same mark again is quiet.
    header->setSortOrder(0, 2);
    EXPECT_EQ(header->sortOrder(0), 2);
    EXPECT_EQ(header->sortOrder(2), 0);
    header->setSortOrder(0, 2);
    // Moving the mark from column 2 to 0 counts as one change, not two, and repeating it adds
    // none.
    EXPECT_EQ(changes, 2);
    // Out-of-range columns and orders change nothing or mean none.
    header->setSortOrder(7, 1);
    EXPECT_EQ(header->sortedColumn(), 0);
    // An order outside 0 to 2 is taken as none and so removes the mark of column 0.
    header->setSortOrder(0, 9);
    EXPECT_EQ(header->sortedColumn(), -1);
}

TEST_F(HeaderFixture, FitLastColumnNeverBelowOnePixelAndNoRecursion)
{
    int resized = 0;
    header->columnResized.connect([&](int column, int width) {
        ++resized;
        // The slot calls back into the resize it is told about. If that call took effect, the
        // width would be 105 and the signal would come again.
        header->setColumnWidth(column, width + 5); // ignored while the change runs
    });
    header->SetSize(0, 0, 200, 30);
    header->fitColumns();
    // 200 - 50 - 50 = 100.
    EXPECT_EQ(header->itemWidth(2), 100);
    EXPECT_EQ(resized, 1);
    header->SetSize(0, 0, 60, 30);
    header->fitColumns();
    // 60 - 100 is negative, so the width stops at 1 and the other columns keep theirs.
    EXPECT_EQ(header->itemWidth(2), 1);
    EXPECT_EQ(header->itemWidth(0), 50);

    // Deleted from the back so that the indices stay valid. Item 0 is then the last column and
    // gets the whole width of 60.
    header->deleteItem(2);
    header->deleteItem(1);
    header->fitColumns();
    EXPECT_EQ(header->itemWidth(0), 60);
}

TEST_F(HeaderFixture, DraggingADividerResizesAndIsNoClick)
{
    std::vector<std::pair<int, int>> resized;
    header->columnResized.connect(
        [&](int column, int width) { resized.emplace_back(column, width); });
    wxWindow* strip = header->nativeHeader();
    const auto stripMouse = [&](wxEventType type, int x, bool left) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 10));
        event.SetLeftDown(left);
        event.SetEventObject(strip);
        strip->GetEventHandler()->ProcessEvent(event);
    };
    // One pixel beside the edge at 100 still takes hold of the divider. The width follows from the
    // pointer and the item's left edge at 50, not from the distance moved: 120 - 50 = 70, then 130
    // - 50 = 80.
    stripMouse(wxEVT_LEFT_DOWN, 101, true); // item 1's right edge
    stripMouse(wxEVT_MOTION, 120, true);
    stripMouse(wxEVT_LEFT_UP, 130, false);
    EXPECT_EQ(header->itemWidth(1), 80);
    EXPECT_EQ(header->itemWidth(0), 50);
    // The motion and the release each report a width, as the release was at another x than the
    // last motion.
    EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{1, 70}, {1, 80}}));
    EXPECT_TRUE(clicks.empty());

    // A vetoed start leaves the width alone and is no click either; a press
    // inside an item clicks.
    header->Bind(KORR_EVT_HEADER_BEGIN_RESIZE, [](KorrWxHeaderEvent& event) { event.Veto(); });
    // 48 is inside item 0 but near enough to its edge at 50 to start a resize, which the handler
    // now vetoes.
    stripMouse(wxEVT_LEFT_DOWN, 48, true);
    stripMouse(wxEVT_MOTION, 90, true);
    stripMouse(wxEVT_LEFT_UP, 40, false);
    EXPECT_EQ(header->itemWidth(0), 50);
    EXPECT_TRUE(clicks.empty());
    // The veto is still bound, but 20 is too far from a divider to ask for a resize.
    stripMouse(wxEVT_LEFT_DOWN, 20, true);
    stripMouse(wxEVT_LEFT_UP, 40, false);
    EXPECT_EQ(clicks, (std::vector<int>{0}));
}

// A slot of any of the view's signals may destroy the view (a grid closed
// from a click on its header): the view and its control stop there.
TEST(HeaderViewDestroyedTest, ASlotMayDestroyTheViewFromEachSignal)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(300, 100));
    auto* panel = new wxPanel(frame);
    // The input that makes the signal of a case fire.
    enum Gesture { Click, Drag, RightClick, Resize };
    const struct
    {
        const char* name;
        Gesture gesture;
        // The signals differ in their parameters, so each case wraps the callback in a slot that
        // fits. The slot holds its own copy, which outlives the call to connect.
        std::function<void(HeaderView&, std::function<void()>)> connect;
    } cases[] = {
        {"sortOrderChanged", Click,
         [](HeaderView& v, std::function<void()> f) {
             v.sortOrderChanged.connect([f](int, int) { f(); });
         }},
        {"sortChanged", Click,
         [](HeaderView& v, std::function<void()> f) {
             v.sortChanged.connect([f](int, int) { f(); });
         }},
        {"columnClicked", Click,
         [](HeaderView& v, std::function<void()> f) {
             v.columnClicked.connect([f](int) { f(); });
         }},
        {"columnRightClicked", RightClick,
         [](HeaderView& v, std::function<void()> f) {
             v.columnRightClicked.connect([f](int) { f(); });
         }},
        {"columnResized", Drag,
         [](HeaderView& v, std::function<void()> f) {
             v.columnResized.connect([f](int, int) { f(); });
         }},
        {"columnResized while the last column is fitted", Resize,
         [](HeaderView& v, std::function<void()> f) {
             v.columnResized.connect([f](int, int) { f(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new view, since the one before was destroyed.
        auto* view = new HeaderView(panel);
        view->SetSize(0, 0, 200, 30);
        view->insertItem(0, "c0");
        view->setSortable(true);
        view->setFitLastColumn(true);
        // Connected after the setup, because fitting the column already changes its width and
        // would destroy the view too early.
        c.connect(*view, [view] { view->Destroy(); });
        // Turns null when the view is destroyed; the plain pointer must not be used without asking
        // it first.
        const wxWeakRef<HeaderView> alive(view);
        const auto send = [&](wxEventType type, int x) {
            // A slot may have destroyed the view during an earlier event of the gesture, for
            // example in the motion of a drag; the rest is then left out.
            if (!alive)
                return;
            wxWindow* strip = view->nativeHeader();
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(x, 10));
            event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
            event.SetEventObject(strip);
            strip->GetEventHandler()->ProcessEvent(event);
        };
        if (c.gesture == Resize) {
            view->SetSize(0, 0, 250, 30);
            // SetSize may itself deliver the size event and end the view. If it did not, the event
            // is sent by hand; 250 instead of 200 gives the fitted column a new width to report.
            if (alive) {
                wxSizeEvent event(wxSize(250, 30), view->GetId());
                event.SetEventObject(view);
                view->GetEventHandler()->ProcessEvent(event);
            }
        } else if (c.gesture == RightClick) {
            send(wxEVT_RIGHT_UP, 40);
        } else if (c.gesture == Click) {
            send(wxEVT_LEFT_DOWN, 40);
            send(wxEVT_LEFT_UP, 40);
        } else {
            // The single column is fitted to 200, so its right edge is in reach at 199.
            send(wxEVT_LEFT_DOWN, 199); // the divider of the one column
            send(wxEVT_MOTION, 150);
            send(wxEVT_LEFT_UP, 150);
        }
        // A child window is deleted within Destroy(), so the reference is already null here
        // without running the event loop.
        EXPECT_FALSE(alive);
    }
    frame->Destroy();
}
