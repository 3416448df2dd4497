// The task button: the frame's colours and pixels in every state of both
// themes (pure), its size, fonts and colours as a window, how hover and focus
// repaint it, where its clicks go, and screenshots of it hovered and focused.
#include "gui/widgets/TaskButton.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/tests/TestIcons.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::nearColour;

namespace {

// Distinct colours for the entries the dark frame reads.
wxColour taskDarkEntry(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_APPWORKSPACE:
        return wxColour(12, 12, 12);
    case wxSYS_COLOUR_BTNSHADOW:
        return wxColour(16, 16, 16);
    case wxSYS_COLOUR_BTNFACE:
        return wxColour(15, 15, 15);
    case wxSYS_COLOUR_HIGHLIGHT:
        return wxColour(13, 13, 13);
    default:
        return wxColour(99, 99, 99);
    }
}

RgbaColour taskDarkPalette(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_APPWORKSPACE:
        return RgbaColour{37, 37, 38, 255};
    case wxSYS_COLOUR_BTNFACE:
        return RgbaColour{45, 45, 48, 255};
    case wxSYS_COLOUR_BTNSHADOW:
        return RgbaColour{62, 62, 66, 255};
    case wxSYS_COLOUR_HIGHLIGHT:
        return RgbaColour{28, 151, 234, 255};
    case wxSYS_COLOUR_WINDOWTEXT:
        return RgbaColour{241, 241, 241, 255};
    default:
        return platformSystemColour(entry);
    }
}

wxColour taskAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

std::string taskText(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

wxImage taskFrameImage(int w, int h, bool hovered, bool focused, bool dark)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 1, 2, 3);
    paintTaskButtonFrame(image, hovered, focused, dark, &taskDarkEntry);
    return image;
}

void taskSend(wxWindow* window, wxEvent& event)
{
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

} // namespace

TEST(TaskButtonFrame, LightColourSetsAndNoFrameWhenIdle)
{
    struct Case
    {
        bool hovered, focused;
        wxColour border, fillTop, fillBottom, innerTop;
    };
    const Case cases[] = {
        {true, false, {185, 215, 252}, {253, 254, 255}, {243, 248, 255}, {253, 254, 255}},
        {true, true, {125, 162, 206}, {221, 236, 253}, {194, 220, 253}, {235, 244, 253}},
        {false, true, {218, 218, 218}, {249, 249, 249}, {241, 241, 241}, {251, 251, 252}},
    };
    const int w = 60, h = 34;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("hovered ") + (c.hovered ? "1" : "0") + " focused " +
                     (c.focused ? "1" : "0"));
        ASSERT_TRUE(taskButtonColourSet(c.hovered, c.focused).has_value());
        const wxImage image = taskFrameImage(w, h, c.hovered, c.focused, false);
        // The outer border covers the edge pixels fully away from the corners.
        EXPECT_EQ(taskText(taskAt(image, 0, h / 2)), taskText(c.border));
        EXPECT_EQ(taskText(taskAt(image, w - 1, h / 2)), taskText(c.border));
        EXPECT_EQ(taskText(taskAt(image, w / 2, 0)), taskText(c.border));
        // The inner outline starts with its top colour; the fill runs from
        // its top to its bottom colour.
        EXPECT_TRUE(nearColour(taskAt(image, w / 2, 1), c.innerTop))
            << taskText(taskAt(image, w / 2, 1));
        EXPECT_TRUE(nearColour(taskAt(image, w / 2, 2), c.fillTop, 2))
            << taskText(taskAt(image, w / 2, 2));
        EXPECT_TRUE(nearColour(taskAt(image, w / 2, h - 3), c.fillBottom, 2))
            << taskText(taskAt(image, w / 2, h - 3));
        // The rounded corner is anti-aliased: its pixel is neither white nor
        // the border.
        EXPECT_NE(taskText(taskAt(image, 0, 0)), taskText(c.border));
    }
    EXPECT_FALSE(taskButtonColourSet(false, false).has_value());
    const wxImage idle = taskFrameImage(w, h, false, false, false);
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(0, h / 2), wxPoint(w / 2, 1), wxPoint(w / 2, 2),
                            wxPoint(w - 1, h - 1)})
        EXPECT_EQ(taskText(taskAt(idle, p.x, p.y)), taskText(*wxWHITE)) << p.x << "," << p.y;
}

TEST(TaskButtonFrame, DarkRectanglesAndTinySizes)
{
    struct Case
    {
        bool hovered, focused;
        int fill, outline;
    };
    const Case cases[] = {
        {false, false, wxSYS_COLOUR_APPWORKSPACE, wxSYS_COLOUR_APPWORKSPACE},
        {true, false, wxSYS_COLOUR_BTNSHADOW, wxSYS_COLOUR_BTNSHADOW},
        {true, true, wxSYS_COLOUR_BTNSHADOW, wxSYS_COLOUR_HIGHLIGHT},
        {false, true, wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_HIGHLIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill * 100 + c.outline);
        const wxImage image = taskFrameImage(30, 20, c.hovered, c.focused, true);
        EXPECT_EQ(taskText(taskAt(image, 15, 10)), taskText(taskDarkEntry(c.fill)));
        for (const wxPoint p : {wxPoint(0, 0), wxPoint(29, 19), wxPoint(15, 0), wxPoint(0, 10)})
            EXPECT_EQ(taskText(taskAt(image, p.x, p.y)), taskText(taskDarkEntry(c.outline)));
    }
    // Sizes below the insets are clamped: painted, not crashed.
    for (const wxSize size : {wxSize(1, 1), wxSize(2, 5), wxSize(3, 3), wxSize(4, 1)}) {
        for (bool dark : {false, true}) {
            const wxImage image = taskFrameImage(size.x, size.y, true, true, dark);
            EXPECT_NE(taskText(taskAt(image, 0, 0)), taskText(wxColour(1, 2, 3)));
        }
    }
}

class TaskButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "task buttons");
        frame->SetSize(500, 400);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(TaskButtonTest, SizeFollowsIconTitleAndNote)
{
    auto* plain = new TaskButton(frame, 7001, {Icon(), "&Replace the file", "", ""});
    wxScreenDC dc;
    dc.SetFont(plain->titleFont());
    const wxSize title = dc.GetTextExtent("Replace the file");
    const int half = dc.GetCharHeight() / 2;
    EXPECT_EQ(plain->GetMinSize(), wxSize(10 + title.x + 42, 10 + title.y + half));
    EXPECT_EQ(plain->GetSize(), plain->GetMinSize());
    EXPECT_TRUE(plain->noteLines().empty());
    EXPECT_EQ(plain->GetId(), 7001);
    EXPECT_TRUE(plain->GetLabel().empty());

    // An icon adds its width + 5; a note 5 + its height, and half a
    // character height of the note font; a long note widens the column.
    const String note = "A much longer note line than the title itself\n\nthird";
    auto* full =
        new TaskButton(frame, wxID_OK, {test::squareIcon(10), "Replace the file", note, "Extra"});
    EXPECT_TRUE(full->GetLabel().empty());
    dc.SetFont(full->noteFont());
    wxCoord nw = 0, nh = 0, line = 0;
    dc.GetMultiLineTextExtent(note, &nw, &nh, &line);
    const int column = std::max(title.x + 42, int(nw) + 24);
    dc.SetFont(full->extraFont());
    const wxSize extraText = dc.GetTextExtent("Extra");
    EXPECT_EQ(full->GetMinSize(),
              wxSize(10 + 16 + 5 + column,
                     10 + title.y + 5 + nh + 5 + extraText.y + dc.GetCharHeight() / 2));
    EXPECT_EQ(full->noteLines(), (std::vector<String>{"A much longer note line than the title "
                                                      "itself",
                                                      "", "third"}));
    EXPECT_EQ(full->noteLineHeight(), line);

    // An extra text gets room below the note, so that it is not cut off.
    auto* extra = new TaskButton(frame, wxID_ANY, {Icon(), "Replace the file", "", "Extra"});
    dc.SetFont(extra->extraFont());
    const wxSize extraSize = dc.GetTextExtent("Extra");
    EXPECT_EQ(extra->GetMinSize().y, 10 + title.y + 5 + extraSize.y + dc.GetCharHeight() / 2);
}

TEST_F(TaskButtonTest, FontsAndColoursOfBothThemes)
{
    korr::testing::SystemColourScope colours(&taskDarkPalette);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        graphics.graphics().themeMode = mode;
        auto* button = new TaskButton(frame, wxID_ANY, {Icon(), "Title", "Note", ""});
        EXPECT_EQ(button->titleFont().GetPointSize(), 12);
        EXPECT_EQ(button->noteFont().GetPointSize(), 9);
        EXPECT_EQ(button->extraFont().GetPointSize(), 9);
        EXPECT_EQ(button->noteFont().GetFaceName(), button->titleFont().GetFaceName());
        if (mode == 0) {
            EXPECT_EQ(button->titleColour(), wxColour(0, 51, 153));
            EXPECT_EQ(button->noteColour(), wxColour(0, 51, 153));
            EXPECT_EQ(button->extraColour(), *wxBLACK);
        } else {
            EXPECT_EQ(button->titleColour(), wxColour(122, 192, 255));
            EXPECT_EQ(button->noteColour(), wxColour(241, 241, 241));
            EXPECT_EQ(button->extraColour(), wxColour(241, 241, 241));
        }
        button->Destroy();
    }
}

// The title is chosen against the face it is drawn on in every state: the
// light blue only on the dark faces, the dark blue where a dark mode's
// workspace is light (the GTK light variant under the dark mode).
TEST(TaskButtonFaces, TheTitleReadsOnEveryFace)
{
    const SystemColourLookup dark = [](int entry) {
        const RgbaColour c = taskDarkPalette(entry);
        return wxColour(c.red, c.green, c.blue);
    };
    const SystemColourLookup lightWorkspace = [](int entry) {
        return entry == wxSYS_COLOUR_APPWORKSPACE ? *wxWHITE : wxColour(60, 60, 64);
    };
    struct Case
    {
        const char* name;
        bool dark;
        SystemColourLookup system;
        wxColour restingTitle;
    };
    const Case cases[] = {
        {"light", false, dark, wxColour(0, 51, 153)},
        {"dark", true, dark, wxColour(122, 192, 255)},
        {"dark mode, light workspace", true, lightWorkspace, wxColour(0, 51, 153)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(headingColour(taskButtonFace(false, false, c.dark, c.system)), c.restingTitle);
        for (bool hovered : {false, true})
            for (bool focused : {false, true}) {
                SCOPED_TRACE(std::string(hovered ? "hovered " : "") + (focused ? "focused" : ""));
                const wxColour face = taskButtonFace(hovered, focused, c.dark, c.system);
                EXPECT_GE(korr::testing::contrastRatio(headingColour(face), face), 4.5);
            }
    }
    // The faces are those the frame painter fills: the centre of a painted
    // button of each state.
    for (bool darkTheme : {false, true})
        for (bool hovered : {false, true})
            for (bool focused : {false, true}) {
                wxImage image(40, 40);
                paintTaskButtonFrame(image, hovered, focused, darkTheme, dark);
                const wxColour centre(image.GetRed(20, 20), image.GetGreen(20, 20),
                                      image.GetBlue(20, 20));
                EXPECT_TRUE(
                    nearColour(centre, taskButtonFace(hovered, focused, darkTheme, dark), 3))
                    << darkTheme << hovered << focused;
            }
}

TEST_F(TaskButtonTest, HoverAndFocusRepaintAndClicksGoOn)
{
    auto* button = new TaskButton(frame, 7002, {Icon(), "Title", "", ""});
    wxTheApp->Yield(true);
    int parentSaw = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetId(), 7002);
        ++parentSaw;
    });

    const auto paintNow = [&] {
        button->Refresh();
        button->Update();
        wxTheApp->Yield(true);
    };
    paintNow();
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    taskSend(button, enter);
    EXPECT_TRUE(button->isHovered());
    EXPECT_TRUE(button->canvas().isBackgroundDirty());
    paintNow();
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    taskSend(button, leave);
    EXPECT_FALSE(button->isHovered());
    EXPECT_TRUE(button->canvas().isBackgroundDirty());
    paintNow();
    wxFocusEvent focus(wxEVT_SET_FOCUS, button->GetId());
    taskSend(button, focus);
    EXPECT_TRUE(button->canvas().isBackgroundDirty());

    // Mouse events go on to the button base: a click is a button command.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(5, 5));
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        taskSend(button, event);
    }
    EXPECT_EQ(parentSaw, 1);
    int slotSaw = 0;
    button->clicked.connect([&] { ++slotSaw; });
    EXPECT_TRUE(button->SendClickEvent());
    EXPECT_EQ(slotSaw, 1);
    EXPECT_EQ(parentSaw, 1);
}

TEST_F(TaskButtonTest, EraseEventsEndAtTheButtonAndPaintNothing)
{
    auto* button = new TaskButton(frame, wxID_ANY, {Icon(), "Title", "", ""});
    button->SetBackgroundColour(*wxRED);
    wxBitmap bitmap(8, 8, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    wxEraseEvent erase(button->GetId(), &dc);
    erase.SetEventObject(button);
    // Handled, not skipped: the platform gets no chance to erase either.
    EXPECT_TRUE(button->ProcessWindowEvent(erase));
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(taskText(taskAt(bitmap.ConvertToImage(), 4, 4)), taskText(*wxBLUE));
}

TEST(TaskButtonScreenshots, HoveredAndFocusedInBothThemes)
{
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The theme as the program applies it.
        korr::testing::ThemeScope theme(mode);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "task buttons");
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(mode == 1 ? systemColour(wxSYS_COLOUR_APPWORKSPACE) : *wxWHITE);
        auto* column = new wxBoxSizer(wxVERTICAL);
        std::vector<TaskButton*> buttons;
        for (const char* title : {"Normal", "Hovered", "Focused", "Hovered and focused"}) {
            auto* button = new TaskButton(
                panel, wxID_ANY,
                {test::squareIcon(200), title, "The note of the task\nin two lines", "Extra text"});
            column->Add(button, 0, wxEXPAND | wxALL, 4);
            buttons.push_back(button);
        }
        panel->SetSizer(column);
        column->SetSizeHints(frame);
        frame->Move(20, 20);
        frame->Show();
        buttons[2]->SetFocus();
        wxTheApp->Yield(true);
        // The real focus may not reach a window on a shared display; the
        // painting asks for it, so the focused pair is checked only when it
        // holds.
        const bool focused = wxWindow::FindFocus() == buttons[2];
        for (TaskButton* button : buttons) {
            wxMouseEvent crossing(button == buttons[1] || button == buttons[3]
                                      ? wxEVT_ENTER_WINDOW
                                      : wxEVT_LEAVE_WINDOW);
            taskSend(button, crossing);
        }
        wxBitmap shot;
        renderWindowToBitmap(panel, shot, 24);
        wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        // The last button hovered and focused: a second capture, its button
        // pasted into the first.
        buttons[3]->SetFocus();
        wxTheApp->Yield(true);
        const bool bothFocused = focused && wxWindow::FindFocus() == buttons[3];
        wxBitmap second;
        renderWindowToBitmap(panel, second, 24);
        const wxRect last = buttons[3]->GetRect();
        image.Paste(second.ConvertToImage().GetSubImage(last), last.x, last.y);
        image.SaveFile(korr::testing::screenshotPath(std::string("task-buttons-") +
                                                     (mode == 1 ? "dark" : "light") + ".png")
                           .string(),
                       wxBITMAP_TYPE_PNG);

        const auto pixel = [&](TaskButton* button, wxPoint inside) {
            return taskText(korr::testing::pixelAt(image, panel, button, inside));
        };
        const int mid = buttons[0]->GetSize().y / 2;
        struct Expected
        {
            int button;
            bool needsFocus;
            wxColour light, dark;
        };
        const Expected expected[] = {
            {0, false, *wxWHITE, systemColour(wxSYS_COLOUR_APPWORKSPACE)},
            {1, false, wxColour(185, 215, 252), systemColour(wxSYS_COLOUR_BTNSHADOW)},
            {2, true, wxColour(218, 218, 218), systemColour(wxSYS_COLOUR_HIGHLIGHT)},
            {3, true, wxColour(125, 162, 206), systemColour(wxSYS_COLOUR_HIGHLIGHT)},
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.button);
            if (e.needsFocus && !(e.button == 2 ? focused : bothFocused))
                continue;
            EXPECT_EQ(pixel(buttons[e.button], {0, mid}), taskText(mode == 1 ? e.dark : e.light));
            // The title, the note and the extra text read on the face inside
            // that outline.
            const wxColour face = korr::testing::pixelAt(image, panel, buttons[e.button],
                                                         {buttons[e.button]->GetSize().x - 4, mid});
            for (const wxColour& ink :
                 {buttons[e.button]->titleColour(), buttons[e.button]->noteColour(),
                  buttons[e.button]->extraColour()})
                EXPECT_GE(korr::testing::contrastRatio(ink, face), 4.5)
                    << taskText(ink) << " on " << taskText(face);
        }
        if (mode == 1) {
            EXPECT_EQ(pixel(buttons[1], {40, 2}), taskText(systemColour(wxSYS_COLOUR_BTNSHADOW)));
        }
        // The icon sits at the default border, centred on the title line.
        const int m = defaultBorder();
        EXPECT_EQ(pixel(buttons[0], {m + 8, m + 4}), taskText(wxColour(200, 20, 30)));
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}
