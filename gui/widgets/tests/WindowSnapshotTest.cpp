// Snapshots of live window trees on the (virtual) display: the children in
// their stacking order, clipped to their parents, the windows' event
// handlers as they were afterwards, and the platform's own controls as the
// screen shows them, also where the screen does not (covered, beyond the
// screen's edge, hidden). Each test writes its snapshot as a PNG into the
// build tree's screenshots folder for a reviewer to look at.
#include "gui/widgets/WindowSnapshot.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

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

// Children stacked as they are drawn: one raised above those made after it
// goes back below them, in the order of the child list.
TEST_F(Snapshot, ChildrenAreStackedInTheOrderOfTheirList)
{
    auto* green = new Swatch(root_, *wxGREEN, wxRect(10, 10, 40, 40));
    auto* blue = new Swatch(root_, *wxBLUE, wxRect(30, 30, 40, 40));
    auto* red = new Swatch(root_, *wxRED, wxRect(50, 50, 40, 40));
    show();
    green->Raise();
    korr::testing::pumpEvents();
    ASSERT_EQ(childrenInStackingOrder(root_), (std::vector<wxWindow*>{green, red, blue}));
    stackChildrenAsDrawn(root_);
    EXPECT_EQ(childrenInStackingOrder(root_), (std::vector<wxWindow*>{red, blue, green}));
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

TEST_F(Snapshot, ANativeControlShowsItsNewImage)
{
    // The platform's image control draws nothing through paint events: the
    // snapshot has the toolkit draw it, with its new image at once. Screen
    // captures read the display afresh: after the first one in the process
    // the next ones still show the control's new image.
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
        // The display shows the new image a little later; the snapshot
        // draws it at once.
        EXPECT_EQ(name(at(take("snapshot-native.png"), 40, 40)), name(colour));
        wxColour shown;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shown = at(captureScreen(picture->GetScreenRect()), 20, 20);
            return shown == colour;
        });
        EXPECT_EQ(name(shown), name(colour));
    }
}

} // namespace

namespace {

// The share of pixels of `a` whose every channel lies within `tolerance` of
// the same pixel of `b` (0 when the sizes differ). Text is anti-aliased and a
// caret may blink: snapshots and the screen are compared by this share, not
// pixel by pixel.
double matchingShare(const wxImage& a, const wxImage& b, int tolerance = 24)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return 0;
    const unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    const long pixels = long(a.GetWidth()) * a.GetHeight();
    long matching = 0;
    for (long i = 0; i < pixels; ++i, pa += 3, pb += 3)
        if (std::abs(pa[0] - pb[0]) <= tolerance && std::abs(pa[1] - pb[1]) <= tolerance &&
            std::abs(pa[2] - pb[2]) <= tolerance)
            ++matching;
    return pixels ? double(matching) / double(pixels) : 0;
}

constexpr double kSameShare = 0.98;

wxImage snapshotOf(wxWindow* window, int depth = 32)
{
    wxBitmap bitmap;
    renderWindowToBitmap(window, bitmap, depth);
    return bitmap.ConvertToImage();
}

// The pixels of `rect` (window coordinates of `window`) in a snapshot of
// `root`.
wxImage partOf(const wxImage& shot, wxWindow* root, wxWindow* window, const wxRect& rect)
{
    const wxPoint origin =
        window->ClientToScreen(wxPoint(0, 0)) - root->ClientToScreen(wxPoint(0, 0));
    return shot.GetSubImage(wxRect(origin + rect.GetPosition(), rect.GetSize()));
}

// A dialog of the platform's own controls (labels, a one-line and a
// multi-line text field) and a window that paints itself.
class NativeControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxInitAllImageHandlers();
        dialog = new wxDialog(nullptr, wxID_ANY, "native controls", wxPoint(40, 40), wxDefaultSize);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(dialog, wxID_ANY, "Engine speed limit"), 0, wxALL, 8);
        field = new wxTextCtrl(dialog, wxID_ANY, "6500", wxDefaultPosition, wxSize(240, -1));
        sizer->Add(field, 0, wxALL, 8);
        sizer->Add(new wxStaticText(dialog, wxID_ANY, "Notes"), 0, wxLEFT | wxRIGHT, 8);
        sizer->Add(new wxTextCtrl(dialog, wxID_ANY, "line one\nline two", wxDefaultPosition,
                                  wxSize(240, 80), wxTE_MULTILINE),
                   0, wxALL, 8);
        sizer->Add(new Swatch(dialog, *wxBLUE, wxRect(0, 0, 60, 20)), 0, wxALL, 8);
        dialog->SetSizerAndFit(sizer);
    }
    void TearDown() override
    {
        if (cover)
            cover->Destroy();
        dialog->Destroy();
        korr::testing::pumpEvents();
    }

    wxImage screenOf(wxWindow* window) const
    {
        return captureScreen(
            wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
    }
    // Shows the dialog and waits until the screen shows it drawn as the
    // snapshot draws it (the display shows a new window a little later).
    wxImage showAndMatch(int depth = 32)
    {
        dialog->Show();
        wxImage shot;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shot = snapshotOf(dialog, depth);
            return matchingShare(shot, screenOf(dialog)) > kSameShare;
        });
        return shot;
    }
    // The inside of the one-line field right of its text, in `shot`.
    wxImage fieldInside(const wxImage& shot) const
    {
        const wxSize size = field->GetSize();
        return partOf(shot, dialog, field, wxRect(size.x / 2, size.y / 3, size.x / 3, size.y / 3));
    }

    wxDialog* dialog = nullptr;
    wxTextCtrl* field = nullptr;
    wxFrame* cover = nullptr;
};

TEST_F(NativeControls, TheSnapshotShowsWhatTheScreenShows)
{
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        const wxImage shot = showAndMatch(depth);
        shot.SaveFile(
            korr::testing::screenshotPath("snapshot-native-" + std::to_string(depth) + ".png")
                .string(),
            wxBITMAP_TYPE_PNG);
        EXPECT_GT(matchingShare(shot, screenOf(dialog)), kSameShare);
        // The bitmap: the dialog's client area at the window's scale.
        wxBitmap bitmap;
        renderWindowToBitmap(dialog, bitmap, depth);
        EXPECT_EQ(bitmap.GetDIPSize(), dialog->GetClientSize());
        EXPECT_EQ(bitmap.GetScaleFactor(), dialog->GetContentScaleFactor());
        EXPECT_EQ(bitmap.GetDepth(), depth);
    }
}

// The screen shows another window over the dialog; the snapshot still shows
// the dialog.
TEST_F(NativeControls, ACoveredWindowIsDrawnAsItLooksUncovered)
{
    const wxImage uncovered = showAndMatch();
    cover = new wxFrame(nullptr, wxID_ANY, "cover", dialog->GetScreenPosition(), dialog->GetSize(),
                        wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    cover->SetBackgroundColour(*wxRED);
    cover->Show();
    cover->Raise();
    // The screen shows the cover where the field is.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        const wxImage screen = captureScreen(field->GetScreenRect());
        const wxPoint centre(screen.GetWidth() / 2, screen.GetHeight() / 2);
        return wxColour(screen.GetRed(centre.x, centre.y), screen.GetGreen(centre.x, centre.y),
                        screen.GetBlue(centre.x, centre.y)) == *wxRED;
    }));
    const wxImage covered = snapshotOf(dialog);
    covered.SaveFile(korr::testing::screenshotPath("snapshot-covered.png").string(),
                     wxBITMAP_TYPE_PNG);
    EXPECT_GT(matchingShare(covered, uncovered), kSameShare);
    EXPECT_GT(matchingShare(fieldInside(covered), fieldInside(uncovered)), kSameShare);
}

// A dialog reaching past the screen's edges (top-level windows are kept
// within the screen's size, not within its area): the part beyond the edge
// is drawn as it was on the screen.
TEST_F(NativeControls, AWindowBeyondTheScreensEdgeIsDrawnWhole)
{
    const wxImage onScreen = showAndMatch();
    const wxSize display = wxGetDisplaySize();
    const wxSize size = dialog->GetSize();
    const wxPoint to(display.x - size.x / 4, display.y - size.y / 2);
    dialog->Move(to);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return dialog->GetScreenPosition() == to;
    }));
    // The inside of the field that is compared lies beyond the edge.
    ASSERT_GT(field->GetScreenPosition().x + field->GetSize().x / 2, display.x);
    const wxImage shot = snapshotOf(dialog);
    shot.SaveFile(korr::testing::screenshotPath("snapshot-beyond-the-screen.png").string(),
                  wxBITMAP_TYPE_PNG);
    EXPECT_GT(matchingShare(shot, onScreen), kSameShare);
    EXPECT_GT(matchingShare(fieldInside(shot), fieldInside(onScreen)), kSameShare);
}

// Nothing of a hidden window is on the screen: its snapshot is its
// background, at its size.
TEST_F(NativeControls, AHiddenWindowGivesItsBackground)
{
    const wxImage shot = snapshotOf(dialog);
    ASSERT_EQ(shot.GetSize(), dialog->GetClientSize());
    const wxColour face = dialog->GetBackgroundColour();
    wxImage plain(shot.GetSize());
    plain.SetRGB(wxRect(shot.GetSize()), face.Red(), face.Green(), face.Blue());
    EXPECT_EQ(matchingShare(shot, plain, 0), 1.0);
    EXPECT_EQ(snapshotOf(field).GetSize(), field->GetSize());
}

} // namespace
