// The drag frame: its size scaled to the parent and widened for a long
// title, the inactive caption without buttons that it shows, its opacity,
// and how the caption paints its icon and title.
#include "app/docking/DragFrame.h"

#include "app/docking/model/WindowlessDockArea.h"
#include "gui/graphics/DcDpi.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

using namespace txcore;

namespace {

class DragFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "area", wxPoint(30, 40), wxSize(500, 400));
        parent->Show();
        wxYield();
    }
    void TearDown() override
    {
        parent->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxFrame* parent = nullptr;
};

TEST_F(DragFrameTest, AShortTitleGetsTheScaledSizeAndALongOneAWiderFrame)
{
    const wxSize scaled = korr::gui::wx::scaleByDpi(parent, 150, 24);
    struct Case
    {
        korr::String title;
        bool wider;
    };
    const Case cases[] = {
        {"Log", false},
        {"Measurements of the second lambda probe, bank two, after the catalyst", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.ToStdString());
        DragFrame* frame = createDragFrame(parent, c.title, korr::gui::wx::Icon());
        EXPECT_EQ(frame->GetName(), "DragFrame");
        EXPECT_TRUE(frame->GetTitle().empty());
        EXPECT_EQ(frame->GetPosition(), parent->GetScreenPosition());
        EXPECT_TRUE(frame->HasFlag(wxFRAME_TOOL_WINDOW));
        EXPECT_TRUE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
        EXPECT_TRUE(frame->HasFlag(wxFRAME_NO_TASKBAR));
        EXPECT_EQ(DragFrame::opacity(), 191);

        auto* caption = dynamic_cast<DragFrameCaption*>(frame->content());
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetParent(), frame);
        EXPECT_EQ(caption->title(), c.title);
        EXPECT_TRUE(caption->IsShown());
        const int titleWidth = caption->GetTextExtent(c.title).x;
        EXPECT_EQ(caption->GetMinSize(),
                  wxSize(dragCaptionWidth(scaled.x, titleWidth), scaled.y));
        EXPECT_EQ(frame->GetBackgroundColour(), inactiveCaptionColours().background);
        EXPECT_EQ(caption->colours().background, inactiveCaptionColours().background);
        EXPECT_EQ(caption->colours().text, inactiveCaptionColours().text);
        if (c.wider) {
            EXPECT_GT(frame->GetSize().x, scaled.x);
            EXPECT_GE(frame->GetSize().x, titleWidth + 4);
        } else {
            EXPECT_EQ(frame->GetSize(), scaled);
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    EXPECT_EQ(dragCaptionWidth(150, 100), 150);
    EXPECT_EQ(dragCaptionWidth(150, 147), 151);
}

TEST_F(DragFrameTest, SetContentFillsTheFrameWithTheWindow)
{
    auto* frame = new DragFrame(parent);
    auto* other = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(80, 30));
    other->Hide();
    frame->setContent(other);
    EXPECT_EQ(frame->content(), other);
    EXPECT_EQ(other->GetParent(), frame);
    EXPECT_TRUE(other->IsShown());
    EXPECT_EQ(frame->GetMinSize(), wxSize(80, 30));
    EXPECT_EQ(frame->GetSizer()->GetItemCount(), 1u);
    frame->Destroy();
}

// An area shown by a window of the test's frame.
class FrameDockArea : public WindowlessDockArea
{
public:
    explicit FrameDockArea(wxWindow* window) : window_(window) {}
    wxWindow* areaWindow() override { return window_; }

private:
    wxWindow* window_;
};

TEST_F(DragFrameTest, OnAnAreaTheFrameFloatsOnTheAreasWindowOrOnNothing)
{
    FrameDockArea area(parent);
    DragFrame* frame = createDragFrameOnArea(area, "Trace", korr::gui::wx::Icon());
    EXPECT_EQ(frame->GetParent(), parent);
    EXPECT_TRUE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    frame->Destroy();

    WindowlessDockArea windowless;
    frame = createDragFrameOnArea(windowless, "Trace", korr::gui::wx::Icon());
    EXPECT_EQ(frame->GetParent(), nullptr);
    EXPECT_FALSE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_NE(frame->content(), nullptr);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(DragCaptionPainting, IconAtTwoThenTheTitleOnTheInactiveBackground)
{
    const DragCaptionColours colours{wxColour(200, 200, 210), wxColour(20, 20, 20)};
    wxBitmap red(16, 16, 24);
    {
        wxMemoryDC dc(red);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
    }
    struct Case
    {
        bool icon;
        int titleStart;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 20}}) {
        SCOPED_TRACE(c.icon);
        wxBitmap shot(150, 24, 24);
        {
            wxMemoryDC dc(shot);
            dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            paintDragCaption(dc, wxRect(0, 0, 150, 24), "WWWW", c.icon ? red : wxNullBitmap,
                             colours);
        }
        const wxImage image = shot.ConvertToImage();
        auto pixel = [&image](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        EXPECT_EQ(pixel(0, 0), colours.background);
        EXPECT_EQ(pixel(149, 23), colours.background);
        EXPECT_EQ(pixel(1, 12), colours.background);
        if (c.icon) {
            // 16 × 16 at x 2, centred in 24 pixels.
            EXPECT_EQ(pixel(2, 4), *wxRED);
            EXPECT_EQ(pixel(17, 19), *wxRED);
            EXPECT_EQ(pixel(2, 3), colours.background);
        }
        // The title's first column of ink lies at its start.
        int firstInk = -1;
        for (int x = c.icon ? 18 : 0; x < 150 && firstInk < 0; ++x) {
            for (int y = 0; y < 24; ++y) {
                if (pixel(x, y) != colours.background) {
                    firstInk = x;
                    break;
                }
            }
        }
        EXPECT_GE(firstInk, c.titleStart);
        EXPECT_LE(firstInk, c.titleStart + 3);
    }
}

} // namespace
