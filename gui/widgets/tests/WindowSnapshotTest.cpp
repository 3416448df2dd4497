// Snapshots of live window trees on the (virtual) display: the children in
// their stacking order, clipped to their parents, and the windows' event
// handlers as they were afterwards. Each test writes its snapshot as a PNG
// into the build tree's screenshots folder for a reviewer to look at.
#include "gui/widgets/WindowSnapshot.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statbmp.h>

using namespace korr::gui::wx;

namespace {

// A window that paints itself in one colour, and can run a step while it is
// painted into a snapshot.
class Swatch : public wxWindow
{
public:
    Swatch(wxWindow* parent, const wxColour& colour, const wxRect& rect)
        : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE),
          colour_(colour)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(colour_));
            dc.Clear();
            if (PaintOverride::find(this) && duringSnapshot)
                duringSnapshot();
        });
    }
    std::function<void()> duringSnapshot;

private:
    wxColour colour_;
};

class Snapshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "snapshot", wxPoint(20, 20), wxSize(200, 160));
        // The frame's only child fills it; the snapshot's root sits inside.
        auto* holder = new wxWindow(frame_, wxID_ANY);
        root_ = new Swatch(holder, *wxWHITE, wxRect(10, 10, 120, 100));
    }
    void show()
    {
        frame_->Show();
        frame_->Raise();
        korr::testing::pumpUntil([&] { return root_->IsShownOnScreen(); });
        korr::testing::pumpEvents();
    }
    void TearDown() override { frame_->Destroy(); }

    wxImage take(const char* file)
    {
        wxBitmap bitmap;
        renderWindowToBitmap(root_, bitmap);
        EXPECT_TRUE(bitmap.IsOk());
        bitmap.SaveFile(korr::testing::screenshotPath(file).string(), wxBITMAP_TYPE_PNG);
        return bitmap.ConvertToImage();
    }
    static wxColour at(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* frame_ = nullptr;
    Swatch* root_ = nullptr;
};

TEST_F(Snapshot, ChildrenInStackingOrder)
{
    auto* green = new Swatch(root_, *wxGREEN, wxRect(10, 10, 40, 40));
    new Swatch(root_, *wxBLUE, wxRect(30, 30, 40, 40));
    show();
    wxImage image = take("snapshot-stacking.png");
    ASSERT_EQ(image.GetSize(), wxSize(120, 100));
    EXPECT_EQ(at(image, 5, 5), *wxWHITE);
    EXPECT_EQ(at(image, 15, 15), *wxGREEN);
    EXPECT_EQ(at(image, 35, 35), *wxBLUE); // the one made last is on top
    EXPECT_EQ(at(image, 65, 65), *wxBLUE);

    green->Raise();
    korr::testing::pumpEvents();
    image = take("snapshot-raised.png");
    EXPECT_EQ(at(image, 35, 35), *wxGREEN);
    EXPECT_EQ(at(image, 65, 65), *wxBLUE);
}

TEST_F(Snapshot, ChildrenAreClippedToTheirParents)
{
    auto* parent = new Swatch(root_, *wxBLUE, wxRect(10, 10, 50, 50));
    new Swatch(parent, *wxRED, wxRect(30, 30, 60, 60)); // mostly outside its parent
    show();
    const wxImage image = take("snapshot-clipped.png");
    EXPECT_EQ(at(image, 15, 15), *wxBLUE);
    EXPECT_EQ(at(image, 50, 50), *wxRED);   // inside the parent
    EXPECT_EQ(at(image, 70, 70), *wxWHITE); // outside the parent: clipped
}

TEST_F(Snapshot, EveryWindowGetsItsHandlerBack)
{
    auto* a = new Swatch(root_, *wxGREEN, wxRect(10, 10, 30, 30));
    auto* b = new Swatch(root_, *wxBLUE, wxRect(50, 10, 30, 30));
    auto* inner = new Swatch(b, *wxRED, wxRect(5, 5, 10, 10));
    // The first child hides the second while the snapshot is taken.
    int seen = 0;
    a->duringSnapshot = [&] {
        ++seen;
        EXPECT_NE(PaintOverride::find(b), nullptr);
        EXPECT_EQ(PaintOverride::find(b)->previousHandler(), b);
        b->Hide();
    };
    show();
    take("snapshot-hidden.png");
    EXPECT_GE(seen, 1);
    for (wxWindow* w : std::initializer_list<wxWindow*>{root_, a, b, inner}) {
        EXPECT_EQ(w->GetEventHandler(), w);
        EXPECT_EQ(PaintOverride::find(w), nullptr);
    }
}

TEST_F(Snapshot, IntoAnotherContextAtTheOrigin)
{
    new Swatch(root_, *wxRED, wxRect(0, 0, 10, 10));
    show();
    wxBitmap target(130, 110, 32);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        renderWindowToDc(root_, dc);
    }
    const wxImage image = target.ConvertToImage();
    EXPECT_EQ(at(image, 5, 5), *wxRED);
    EXPECT_EQ(at(image, 50, 50), *wxWHITE);
    EXPECT_EQ(at(image, 125, 105), *wxBLACK); // beyond the window
}

TEST_F(Snapshot, ANativeControlIsReadAfreshEachTime)
{
    // A native image control draws nothing through paint events: snapshots
    // and screen captures copy it from the screen. After the first copy in
    // the process the next ones still show the control's new image.
    const auto filled = [](const wxColour& colour) {
        wxImage image(40, 40);
        image.SetRGB(wxRect(0, 0, 40, 40), colour.Red(), colour.Green(), colour.Blue());
        return wxBitmap(image);
    };
    auto* picture = new wxStaticBitmap(root_, wxID_ANY, filled(*wxRED), wxPoint(20, 20));
    show();
    const auto name = [](const wxColour& colour) { return colour.GetAsString().ToStdString(); };
    for (const wxColour& colour : {*wxRED, *wxBLUE}) {
        SCOPED_TRACE(name(colour));
        picture->SetBitmap(filled(colour));
        // The display shows the new image a little later.
        wxColour shown;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shown = at(take("snapshot-native.png"), 40, 40);
            return shown == colour;
        });
        EXPECT_EQ(name(shown), name(colour));
        EXPECT_EQ(name(at(captureScreen(picture->GetScreenRect()), 20, 20)), name(colour));
    }
}

} // namespace
