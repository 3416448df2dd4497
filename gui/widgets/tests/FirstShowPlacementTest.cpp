// The first-show placement: a window the display reports elsewhere right
// after it showed goes back where the program put it, once; the user's drag,
// the program's own moves, a maximized window and a hidden one are left
// alone. A window that stands in for the display's reports, and a real
// dialog that opens centred on its frame.
#include "gui/widgets/FirstShowPlacement.h"

#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Dialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include <wx/frame.h>

using namespace korr::gui::wx;

namespace {

// A frame that is never put on the screen: its position is what the test
// says the display reported, its moves are written down.
class ReportedFrame : public wxFrame
{
public:
    ReportedFrame() : wxFrame(nullptr, wxID_ANY, "placed") {}

    // The display reports the window at `at` (the configure notice).
    void report(const wxPoint& at)
    {
        reported = at;
        wxMoveEvent event(at, GetId());
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }
    void tellShown(bool shown)
    {
        wxShowEvent event(GetId(), shown);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }
    bool IsMaximized() const override { return maximized; }

    std::optional<FirstShowPlacement> placement;
    std::optional<wxPoint> reported;
    std::vector<wxPoint> moves;
    bool maximized = false;
    bool buttonHeld = false;

protected:
    void DoGetPosition(int* x, int* y) const override
    {
        if (!reported) {
            wxFrame::DoGetPosition(x, y);
            return;
        }
        if (x)
            *x = reported->x;
        if (y)
            *y = reported->y;
    }
    void DoSetSize(int x, int y, int width, int height, int flags) override
    {
        const auto move = [&] {
            reported = wxPoint(x, y);
            moves.push_back(*reported);
            report(*reported);
        };
        if (placement)
            placement->programMove(move);
        else
            move();
    }
};

struct PlacementFixture : ::testing::Test
{
    PlacementFixture()
    {
        frame->placement.emplace(*frame, [this] { return frame->buttonHeld; });
        frame->Move(300, 200);
        frame->moves.clear();
    }
    ~PlacementFixture() override
    {
        frame->placement.reset();
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // The show as the GUI library reports it once GTK mapped the window.
    void show()
    {
        frame->placement->aboutToShow();
        frame->tellShown(true);
    }

    ReportedFrame* frame = new ReportedFrame;
};

} // namespace

TEST_F(PlacementFixture, AReportElsewhereAfterTheShowGoesBackOnce)
{
    struct Case
    {
        const char* what;
        wxPoint reported;
    };
    // The screen's corner, and the corner less the frame's decorations.
    for (const Case& c : {Case{"the corner", {0, 0}}, Case{"before the decorations", {-1, -20}}}) {
        SCOPED_TRACE(c.what);
        frame->moves.clear();
        show();
        EXPECT_TRUE(frame->placement->watching());
        frame->report(c.reported);
        EXPECT_EQ(frame->moves, std::vector<wxPoint>{wxPoint(300, 200)});
        EXPECT_EQ(frame->GetPosition(), wxPoint(300, 200));
        EXPECT_FALSE(frame->placement->watching());
        // A later report (the user's move through the keyboard) is kept.
        frame->report(wxPoint(40, 40));
        EXPECT_EQ(frame->moves.size(), 1u);
        frame->tellShown(false);
        frame->Move(300, 200);
    }
}

TEST_F(PlacementFixture, AWindowAlreadyElsewhereWhenItShowsGoesBack)
{
    frame->placement->aboutToShow();
    // The report came before the show (GTK's deferred show).
    frame->report(wxPoint(0, 0));
    EXPECT_TRUE(frame->moves.empty()) << "not on the screen yet";
    frame->tellShown(true);
    EXPECT_EQ(frame->moves, std::vector<wxPoint>{wxPoint(300, 200)});
}

TEST_F(PlacementFixture, TheUsersDragTheProgramsMovesAndAMaximizedWindowAreKept)
{
    // A drag: the button is down while the window moves.
    show();
    frame->buttonHeld = true;
    frame->report(wxPoint(10, 10));
    frame->buttonHeld = false;
    EXPECT_TRUE(frame->moves.empty());
    EXPECT_FALSE(frame->placement->watching());
    frame->tellShown(false);

    // The program moves the shown window: that is where it stays.
    frame->Move(300, 200);
    show();
    frame->Move(500, 100);
    frame->report(wxPoint(500, 100));
    EXPECT_EQ(frame->moves, std::vector<wxPoint>({wxPoint(300, 200), wxPoint(500, 100)}));
    frame->report(wxPoint(0, 0));
    EXPECT_EQ(frame->moves.back(), wxPoint(500, 100));
    frame->tellShown(false);

    // A maximized window goes where the window manager puts it.
    frame->moves.clear();
    frame->maximized = true;
    show();
    frame->report(wxPoint(0, 0));
    EXPECT_TRUE(frame->moves.empty());
    frame->tellShown(false);

    // Hidden, nothing is watched.
    frame->maximized = false;
    show();
    frame->tellShown(false);
    frame->report(wxPoint(0, 0));
    EXPECT_TRUE(frame->moves.empty());
}

// A real dialog on a real frame, shown again and again: each time centred
// on the frame.
TEST(DialogPlacement, ADialogOpensCentredOnItsFrameEachTime)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(200, 150), wxSize(700, 500));
    owner->Show();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return owner->IsShownOnScreen(); }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto* dialog = new Dialog(owner, "placed", wxCAPTION | wxRESIZE_BORDER);
        dialog->SetSize(300, 200);
        dialog->CentreOnParent();
        const wxRect expected = dialog->GetRect().CentreIn(owner->GetScreenRect());
        dialog->Show();
        EXPECT_TRUE(korr::testing::settleUntil(
            [&] {
                return dialog->IsShownOnScreen() && dialog->GetScreenRect() == expected &&
                       dialog->ClientToScreen(wxPoint(0, 0)) ==
                           expected.GetTopLeft() + dialog->GetClientAreaOrigin();
            },
            korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle))
            << dialog->GetScreenRect().x << "," << dialog->GetScreenRect().y;
        dialog->Destroy();
        korr::testing::runPendingCalls(1);
    }
    owner->Destroy();
    korr::testing::runPendingCalls(1);
}
