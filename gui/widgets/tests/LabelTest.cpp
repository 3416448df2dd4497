// How labels paint (natively, by themselves, through a buffer), the divider
// rule, the one layout pass after a burst of resizes, the style operations;
// the rotated label's measure and the file label.
#include "gui/widgets/Label.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/BitmapBuffer.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/FileBrowseLabel.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/RotatedLabel.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Fixture that gives each test its own frame as the parent for its widgets. The widgets are made
// with plain new and not deleted by the tests: a wxWidgets parent window deletes its children, so
// destroying the frame frees them.
class Labels : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "labels"); }
    void TearDown() override { frame->Destroy(); }

    // The label drawn over white.
    static wxImage drawn(Label* label)
    {
        // The bitmap takes the client size, so a test has to size the label before calling this;
        // an empty size would give no usable bitmap.
        wxBitmap bitmap(label->GetClientSize());
        {
            // The block ends the DC's life before the conversion below: a bitmap should not be
            // read while it is still selected into a memory DC.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // Calling render() directly needs neither a paint event nor a shown frame.
            label->render(dc);
        }
        return bitmap.ConvertToImage();
    }

    // The match is exact, so a pixel blended at a glyph's edge does not count. At least one pixel
    // has to carry the full colour.
    static bool hasColour(const wxImage& image, const wxColour& colour)
    {
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ==
                    colour)
                    return true;
        return false;
    }

    // The first x of the rule's colour on the middle row; -1 when none.
    static int ruleStart(const wxImage& image)
    {
        const wxColour shadow = systemColour(16);
        // For the 21 pixel high dividers of these tests this is row 10, with ten rows above and
        // ten below.
        const int y = image.GetHeight() / 2;
        for (int x = 0; x < image.GetWidth(); ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == shadow)
                return x;
        return -1;
    }

    wxFrame* frame = nullptr;
};

// A panel that counts its layout passes.
class CountingPanel : public wxPanel
{
public:
    explicit CountingPanel(wxWindow* parent) : wxPanel(parent) {}
    // Counts on entry, then lets the base class do the real layout, so the children still get
    // their sizes.
    bool Layout() override
    {
        ++layouts;
        return wxPanel::Layout();
    }
    int layouts = 0;
};

// Stands in for the file dialog: browse() runs its whole path, but the modal window is replaced by
// the answer the test has set. The answer left at its default acts as a cancelled dialog.
class ChosenFileLabel : public FileBrowseLabel
{
public:
    using FileBrowseLabel::FileBrowseLabel;
    DialogAnswer answer;
    // Holds the filter index the dialog was last asked to start with; -1 means that it was not
    // asked.
    int shownWithFilter = -1;

protected:
    DialogAnswer runDialog(int filterIndex) override
    {
        shownWithFilter = filterIndex;
        return answer;
    }
};

} // namespace

TEST_F(Labels, NativeUnlessTheLabelDrawsADivider)
{
    // The class factory returns a bare wxObject pointer that belongs to the caller, hence the cast
    // and the unique_ptr.
    std::unique_ptr<wxPaintEvent> paint(
        static_cast<wxPaintEvent*>(wxCreateDynamicObject("wxPaintEvent")));
    ASSERT_TRUE(paint);
    auto* label = new Label(frame, "Plain");
    label->SetSize(80, 20);
    paint->SetEventObject(label);
    label->ProcessWindowEvent(*paint);
    // A skipped event is one that the label's handler passed on, which leaves the painting to the
    // native control.
    EXPECT_TRUE(paint->GetSkipped());

    auto* divider = new LabelDivider(frame, "Section");
    divider->SetSize(200, 20);
    EXPECT_TRUE(divider->divider());
    EXPECT_TRUE(divider->paintsItself());
}

TEST_F(Labels, DividerRuleStartsAfterTheTextAndOneAverageCharacter)
{
    auto* empty = new LabelDivider(frame);
    empty->SetSize(200, 21);
    // (The line's end may be blended into its first pixel.)
    EXPECT_NEAR(ruleStart(drawn(empty)), 0, 1);

    auto* titled = new LabelDivider(frame, "Section");
    titled->SetSize(200, 21);
    wxBitmap scratch(1, 1);
    // A memory DC needs a bitmap for measuring, but one pixel is enough, as text extents do not
    // depend on its size. The label's font has to be set first, otherwise the DC's default font
    // would be measured.
    wxMemoryDC dc(scratch);
    dc.SetFont(titled->GetFont());
    // With a text 50 pixels wide and an average character of 7, the rule should start at x = 57,
    // give or take the one pixel allowed below.
    const int expected = dc.GetTextExtent("Section").x + dc.GetCharWidth();
    EXPECT_NEAR(ruleStart(drawn(titled)), expected, 1);
}

// On screen the native label draws its text and the rule follows it.
TEST_F(Labels, DividerRuleShowsOnScreen)
{
    auto* divider = new LabelDivider(frame, "Section");
    frame->SetClientSize(240, 40);
    divider->SetSize(0, 0, 240, 21);
    frame->Show();
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(divider->GetFont());
    const int start = dc.GetTextExtent("Section").x + dc.GetCharWidth();
    wxColour seen;
    // Painting on screen happens some time after Show(), so the check is a condition tried for up
    // to five seconds. A capture that fails counts as not shown yet and does not fail the test.
    const bool shown = korr::testing::pumpUntil(
        [&] {
            // Lets the waiting paint events run before the capture; the argument makes a nested
            // Yield return quietly.
            wxTheApp->Yield(true);
            const wxRect rect = divider->GetScreenRect();
            const wxImage shot = captureScreen(rect);
            if (!shot.IsOk())
                return false;
            // Right of the text the column shows the background and the
            // rule, which may be blended over two rows.
            const int x = (start + rect.width) / 2;
            // The top pixel of the column serves as the background, so the loop starts at row 1.
            // With start = 60 and a width of 240 the column is x = 150, halfway between the end of
            // the text and the right edge.
            const wxColour background(shot.GetRed(x, 0), shot.GetGreen(x, 0), shot.GetBlue(x, 0));
            for (int y = 1; y < rect.height; ++y) {
                // Kept outside the lambda so that a failure can print the last colour looked at.
                seen = wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
                // The tolerance of 8 keeps small differences in the background from passing for
                // the rule.
                if (!korr::testing::nearColour(seen, background, 8))
                    return true;
            }
            return false;
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(shown) << seen.GetAsString().ToStdString();
}

// The same disabled label is drawn twice. Drawn directly it takes the grey system colour in place
// of its own red; drawn through the buffer it keeps the red.
TEST_F(Labels, DisabledGreyOnlyWithoutBuffer)
{
    auto* label = new Label(frame, "WWWW");
    label->SetSize(80, 24);
    label->SetForegroundColour(wxColour(200, 0, 0));
    label->setOwnerDraw(true);
    label->Enable(false);
    const wxImage direct = drawn(label);
    EXPECT_FALSE(hasColour(direct, wxColour(200, 0, 0)));
    EXPECT_TRUE(hasColour(direct, systemColour(17)));

    label->setDoubleBuffered();
    // Stops the test here if there is no buffer, since the checks below dereference it.
    ASSERT_NE(label->buffer(), nullptr);
    // This drawing also fills the buffer: afterwards it has the label's client size and is no
    // longer dirty.
    const wxImage buffered = drawn(label);
    EXPECT_TRUE(hasColour(buffered, wxColour(200, 0, 0)));
    EXPECT_EQ(label->buffer()->size(), label->GetClientSize());
    EXPECT_FALSE(label->bufferDirty());
    // A new text makes the image stale.
    label->SetLabel("MMMM");
    EXPECT_TRUE(label->bufferDirty());
}

// Nests the label two panels deep and counts both the layout events it sends and the layout passes
// of the outermost panel. Resizes post a request that is handled with the pending events, so
// several in a row end in one pass.
TEST_F(Labels, BurstOfResizesLaysTheOuterWindowOutOnce)
{
    auto* outer = new CountingPanel(frame);
    auto* inner = new wxPanel(outer);
    auto* outerSizer = new wxBoxSizer(wxVERTICAL);
    outerSizer->Add(inner, 1, wxEXPAND);
    outer->SetSizer(outerSizer);
    auto* label = new Label(inner, "one two three four five six seven eight nine ten eleven");
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->Add(label, 0, wxEXPAND);
    inner->SetSizer(innerSizer);
    label->setWrap(true);

    int events = 0;
    label->Bind(EVT_UPDATE_LAYOUT, [&](UpdateLayoutEvent& event) {
        ++events;
        // Skip() lets the event go on to further handlers; without it this counting handler would
        // end the search for them.
        event.Skip();
    });
    // Building the windows and turning on the wrap can already have queued a request. It is worked
    // off here and both counters are reset, so that the numbers below belong to the two resizes
    // alone.
    wxTheApp->ProcessPendingEvents();
    outer->layouts = 0;
    events = 0;

    const int line = label->GetCharHeight();
    // Both widths are too narrow for the text, so each resize wraps it anew. The first leaves a
    // request pending and the second joins it.
    label->SetSize(60, line);
    label->SetSize(50, line);
    EXPECT_TRUE(label->layoutPending());
    // Nothing has been laid out yet, because the request is still waiting in the event queue.
    EXPECT_EQ(outer->layouts, 0);
    // The wrapped text's height, which it was not given.
    EXPECT_GT(label->GetMinSize().y, line);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(outer->layouts, 1);
    EXPECT_FALSE(label->layoutPending());

    // Handled: the next request posts again.
    label->requestLayoutUpdate();
    // Had the pending mark stayed set after the first pass, this request would have been dropped
    // and the count would still be 1.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, 2);
}

TEST_F(Labels, SetAlignmentReplacesOnlyTheAlignmentBits)
{
    auto* label = new Label(frame, "Text", wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    label->setAlignment(wxALIGN_RIGHT);
    // The mask 0x0F00 covers the four alignment bits of wxWidgets. The label starts with 0x0100
    // for the horizontal centre and should now hold 0x0200 alone; the style bit outside the mask
    // has to survive.
    EXPECT_EQ(label->GetWindowStyleFlag() & 0x0F00, long(wxALIGN_RIGHT));
    EXPECT_TRUE(label->GetWindowStyleFlag() & wxST_NO_AUTORESIZE);
    label->enableAutoResize();
    EXPECT_FALSE(label->GetWindowStyleFlag() & wxST_NO_AUTORESIZE);
    label->setStyleBits(wxST_ELLIPSIZE_END);
    EXPECT_TRUE(label->GetWindowStyleFlag() & wxST_ELLIPSIZE_END);
    label->clearStyleBits(wxST_ELLIPSIZE_END);
    EXPECT_FALSE(label->GetWindowStyleFlag() & wxST_ELLIPSIZE_END);
    // Setting and clearing another style bit must leave the alignment as it was.
    EXPECT_EQ(label->GetWindowStyleFlag() & 0x0F00, long(wxALIGN_RIGHT));
    // 0x0400 is no bit of the alignment this replaces.
    label->setStyleBits(0x0400);
    label->setAlignment(wxALIGN_CENTRE_VERTICAL);
    // Before the call the masked bits are 0x0200 | 0x0400 = 0x0600. The right alignment is taken
    // out, 0x0400 stays and 0x0800 comes in, which gives 0x0C00.
    EXPECT_EQ(label->GetWindowStyleFlag() & 0x0F00, 0x0400L | wxALIGN_CENTRE_VERTICAL);
}

namespace {

// An assert handler is a plain function pointer and cannot capture a test's locals, so the
// messages are collected in this static list. It outlives a test and has to be cleared before use.
std::vector<wxString>& assertMessages()
{
    static std::vector<wxString> messages;
    return messages;
}

// Takes the place of the library's assert handler: it stores the message and returns, so the code
// that raised the assert carries on and no dialog opens.
void recordAssert(const wxString&, int, const wxString&, const wxString&, const wxString& message)
{
    assertMessages().push_back(message);
}

} // namespace

TEST_F(Labels, RotatedLabelSwapsItsExtentAndAddsTheBorder)
{
    auto* label = new RotatedLabel(frame, "Axis title");
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(label->GetFont());
    // Measured unrotated and without a border; the expected sizes below are all built from this
    // one.
    const wxSize text = dc.GetTextExtent("Axis title");

    label->SetWindowStyleFlag(wxBORDER_SIMPLE);
    label->setVertical();
    EXPECT_EQ(label->angle(), 90);
    // At 90 degrees width and height change places, and the simple border adds one pixel on each
    // side. A text of 60 x 15 gives 17 x 62.
    EXPECT_EQ(label->GetBestSize(), wxSize(text.y + 2, text.x + 2));
    // Turning the label also resized it; no SetSize() was called here.
    EXPECT_EQ(label->GetSize(), label->GetBestSize());

    label->SetWindowStyleFlag(wxBORDER_SUNKEN);
    label->setAngle(180);
    // Half a turn keeps width and height in place. The sunken border adds two pixels on each side,
    // so 60 x 15 becomes 64 x 19.
    EXPECT_EQ(label->GetBestSize(), wxSize(text.x + 4, text.y + 4));

    // Two border styles at once are none the label knows.
    assertMessages().clear();
    // The recording handler covers just the calls that may assert, and the previous one is put
    // back before the results are checked, so later asserts are reported as usual.
    const wxAssertHandler_t previous = wxSetAssertHandler(recordAssert);
    label->SetWindowStyleFlag(wxBORDER_SIMPLE | wxBORDER_SUNKEN);
    label->setAngle(0);
    const wxSize unknown = label->GetBestSize();
    wxSetAssertHandler(previous);
    // An unknown border adds nothing: the size falls back to that of the bare text.
    EXPECT_EQ(unknown, text);
    // Has to stop the test when the list is empty, as front() on an empty vector is undefined.
    ASSERT_FALSE(assertMessages().empty());
    EXPECT_EQ(assertMessages().front(), "unknown border style");

    EXPECT_FALSE(label->AcceptsFocus());
    label->SetWindowStyleFlag(wxBORDER_NONE);
    label->SetLabel("Longer axis title");
    EXPECT_EQ(label->GetLabel(), "Longer axis title");
    // The angle is still 0 and the border is gone, so the width is that of the text and can have
    // grown only through the longer title.
    EXPECT_GT(label->GetBestSize().x, text.x);
}

TEST_F(Labels, RotatedLabelFollowsItsColour)
{
    auto* label = new RotatedLabel(frame, "Axis");
    EXPECT_EQ(label->GetForegroundColour(), *wxBLACK);
    // The label takes the given colour's source: a change of the source
    // reaches it.
    SmartColour source(ColourRgba{170, 0, 0, 255});
    SmartColour following(&source);
    label->setTextColour(following);
    EXPECT_EQ(label->GetForegroundColour(), wxColour(170, 0, 0));
    // The label itself is not called again, so the new colour can reach it only through the link
    // from following back to source.
    source.setColour(ColourRgba{0, 0, 170, 255});
    EXPECT_EQ(label->GetForegroundColour(), wxColour(0, 0, 170));
}

TEST_F(Labels, FileBrowseLabelShowsTheNameAndReportsDropsAndChoices)
{
    auto* label = new ChosenFileLabel(frame, "Browse", Icon());
    int changes = 0;
    String last;
    label->changed.connect([&](const String& path) {
        ++changes;
        last = path;
    });

    // A path set from code shows its last part as the name and the full path as the tooltip, but
    // sends no changed signal, as the count of 0 below confirms.
    label->setFileName("/data/logs/run.log");
    EXPECT_EQ(label->nameLabel()->GetLabel(), "run.log");
    ASSERT_NE(label->GetToolTip(), nullptr);
    EXPECT_EQ(label->GetToolTip()->GetTip(), "/data/logs/run.log");
    // The name is a window of its own inside the label, so it needs the tooltip as well to show it
    // when the pointer rests on the name.
    ASSERT_NE(label->nameLabel()->GetToolTip(), nullptr);
    EXPECT_EQ(label->nameLabel()->GetToolTip()->GetTip(), "/data/logs/run.log");
    EXPECT_EQ(changes, 0);

    wxArrayString names;
    names.Add("/tmp/first.cal");
    names.Add("/tmp/second.cal");
    // Two files are dropped, but the first alone is taken, and the signal comes once.
    EXPECT_TRUE(label->dropTarget()->OnDropFiles(0, 0, names));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(last, String("/tmp/first.cal"));
    EXPECT_EQ(label->nameLabel()->GetLabel(), "first.cal");

    // Cancelled: nothing changes.
    label->options().wildcard = "Logs|*.log|Calibrations|*.cal";
    // The wildcard is a list of description and pattern pairs. "*.cal" is the pattern of the
    // second pair, so the dialog has to open with filter index 1.
    label->options().filterPattern = "*.cal";
    EXPECT_FALSE(label->browse());
    EXPECT_EQ(label->shownWithFilter, 1);
    EXPECT_EQ(changes, 1);

    // The answer holds the accepted flag, the paths, the directory and the index of the chosen
    // filter. Index 0 is turned back into its pattern, so filterPattern changes from "*.cal" to
    // "*.log".
    label->answer = {true, {"/home/me/new.log"}, "/home/me", 0};
    EXPECT_TRUE(label->browse());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(last, String("/home/me/new.log"));
    EXPECT_EQ(label->options().paths, (std::vector<String>{"/home/me/new.log"}));
    EXPECT_EQ(label->options().directory, String("/home/me"));
    EXPECT_EQ(label->options().filterPattern, String("*.log"));
    EXPECT_EQ(label->nameLabel()->GetLabel(), "new.log");

    // Several files: they are the paths, the path is empty.
    label->options().style = wxFD_OPEN | wxFD_MULTIPLE;
    label->answer = {true, {"/d/a.log", "/d/b.log"}, "/d", 0};
    EXPECT_TRUE(label->browse());
    EXPECT_EQ(changes, 3);
    // No single path can stand for two files, so the signal carries an empty string and a listener
    // has to read options().paths.
    EXPECT_EQ(last, String());
    EXPECT_EQ(label->fileName(), String());
    EXPECT_EQ(label->options().paths, (std::vector<String>{"/d/a.log", "/d/b.log"}));
}

// A picture of the self-drawn labels for a reviewer in each theme, drawn on
// the background they take there: plain, right-aligned, disabled, buffered
// and disabled, a divider with and without text. The enabled texts read at
// 4.5 : 1.
TEST_F(Labels, ScreenshotsInBothThemes)
{
    // Without the image handlers the sheet could not be saved as PNG at the end.
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // Set before the windows are made and in force to the end of the pass, so creation and
        // drawing both happen under the same theme. That is also why the sheet has its own frame:
        // the fixture's was made earlier.
        korr::testing::ThemeScope theme(mode);
        auto* sheetFrame = new wxFrame(nullptr, wxID_ANY, "labels");
        auto* surface = new Panel(sheetFrame);
        struct Row
        {
            Label* label;
            bool enabled;
            bool buffered;
        };
        auto* right = new Label(surface, "Right-aligned", wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        // The order matters: the checks below rely on row 1 being the right-aligned label and on
        // rows 4 and 5 being the dividers.
        const std::vector<Row> rows = {
            {new Label(surface, "Self-drawn label"), true, false},
            {right, true, false},
            {new Label(surface, "Disabled label"), false, false},
            {new Label(surface, "Disabled, buffered"), false, true},
            {new LabelDivider(surface, "Section"), true, false},
            {new LabelDivider(surface), true, false},
        };
        const wxColour ground = surface->backgroundColour();
        const int width = 240;
        const int height = 22;
        wxBitmap sheet(width, height * static_cast<int>(rows.size()));
        wxMemoryDC dc(sheet);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Label* label = rows[i].label;
            label->SetSize(width, height);
            label->setOwnerDraw(true);
            label->Enable(rows[i].enabled);
            if (rows[i].buffered)
                label->setDoubleBuffered();
            // Each label draws from its own (0, 0), so the origin is moved down by one row height
            // each time; row 3 starts at y = 66.
            dc.SetDeviceOrigin(0, static_cast<int>(i) * height);
            label->render(dc);
        }
        // Releases the bitmap from the DC before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = sheet.ConvertToImage();
        // The right-aligned text ends at the right edge, not at the left.
        const wxColour rightInk =
            korr::testing::strongestAgainst(image, wxRect(width - 40, height, 40, height), ground);
        // The area searched is the last 40 pixels of row 1, x from 200 to 239. A text aligned left
        // by mistake would leave it empty and the contrast near 1.
        EXPECT_GE(korr::testing::contrastRatio(rightInk, ground), 4.5);
        // The enabled texts read on their ground; the disabled ones show.
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const wxColour ink = korr::testing::strongestAgainst(
                image, wxRect(0, static_cast<int>(i) * height, width, height), ground);
            // Disabled text is meant to look faint, so it has to reach 1.5 only. Row 5 is left out
            // of this loop because it has no text.
            EXPECT_GE(korr::testing::contrastRatio(ink, ground), rows[i].enabled ? 4.5 : 1.5)
                << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << ground.GetAsString(wxC2S_HTML_SYNTAX);
        }
        // Both dividers' rules show on the ground.
        for (const int row : {4, 5}) {
            SCOPED_TRACE(row);
            // The last 30 pixels lie well to the right of "Section", so whatever stands out there
            // is the rule and not the text.
            const wxColour rule = korr::testing::strongestAgainst(
                image, wxRect(width - 30, row * height, 30, height), ground);
            EXPECT_GE(korr::testing::contrastRatio(rule, ground), 1.5)
                << rule.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << ground.GetAsString(wxC2S_HTML_SYNTAX);
        }
        EXPECT_TRUE(image.SaveFile(
            korr::testing::screenshotPath("labels-" + look + ".png").string(), wxBITMAP_TYPE_PNG));
        // Destroy() on a frame only schedules its deletion; the idle pass carries it out while
        // this theme is still in force.
        sheetFrame->Destroy();
        wxTheApp->ProcessIdle();
    }
}
