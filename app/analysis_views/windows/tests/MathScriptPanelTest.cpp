// The math script panel under the test display: positions converted between
// the model's UTF-16 units and the editor's bytes, the marks of errors and
// notes (indicator 0 over the right bytes, re-marked on every change, notes
// never marked), the call tip of the resting pointer and the colouring of
// function names; the math channel dialog's script as large as its text
// fields at 100 % and 150 %.
#include "app/analysis_views/windows/MathScriptPanel.h"

#include "analysis/math/MathScriptLexer.h"
#include "analysis/math/MathServices.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <wx/frame.h>
#include <wx/image.h>

namespace mathscriptpaneltest {

using lumo::MathScriptPanel;

TEST(MathScriptPanelPositions, Utf16UnitsAndBytesConvertBothWays)
{
    // "a°b😀c": 'a' 1 byte, '°' 2 bytes, 'b', the emoji 4 bytes (2 units).
    const std::string text = "a\xC2\xB0"
                             "b\xF0\x9F\x98\x80"
                             "c";
    struct Case
    {
        std::int32_t units;
        int bytes;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 4}, Case{5, 8}, Case{6, 9}}) {
        EXPECT_EQ(lumo::bytePositionOfUtf16(text, c.units), c.bytes) << c.units;
        EXPECT_EQ(lumo::utf16PositionOfByte(text, c.bytes), c.units) << c.bytes;
    }
    // Inside the emoji's pair, past the end, negative: clamped.
    EXPECT_EQ(lumo::bytePositionOfUtf16(text, 4), 4);
    EXPECT_EQ(lumo::bytePositionOfUtf16(text, 99), 9);
    EXPECT_EQ(lumo::bytePositionOfUtf16(text, -3), 0);
    EXPECT_EQ(lumo::utf16PositionOfByte(text, 99), 6);
    EXPECT_EQ(lumo::utf16PositionOfByte(text, -1), 0);
}

class MathScriptPanelTest : public ::testing::Test
{
protected:
    MathScriptPanelTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "maths", wxDefaultPosition, wxSize(500, 300));
        panel = new MathScriptPanel(frame);
        frame->Show();
        frame->Layout();
        korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    ~MathScriptPanelTest() override { frame->Destroy(); }

    bool marked(int byte)
    {
        panel->editor().SetIndicatorCurrent(0);
        return panel->editor().IndicatorValueAt(0, byte) != 0;
    }

    wxFrame* frame = nullptr;
    MathScriptPanel* panel = nullptr;
};

TEST_F(MathScriptPanelTest, ErrorsAreMarkedOverTheirBytesAndNotesNever)
{
    // The error at units 3..5 ("bc") lies after a two-byte "°".
    panel->setScript(korr::String::fromUtf8("a\xC2\xB0+bc+d"));
    panel->addErrorRange(3, 2, korr::String("bad"));
    EXPECT_FALSE(marked(3)) << "the '+' before it";
    EXPECT_TRUE(marked(4));
    EXPECT_TRUE(marked(5));
    EXPECT_FALSE(marked(6));
    // A second error re-marks both; a note marks nothing.
    panel->addErrorRange(0, 1, korr::String("first"));
    panel->addNoteRange(6, 1, korr::String("note"));
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(4));
    EXPECT_FALSE(marked(7)) << "the note's byte";
    panel->clearErrorRanges();
    for (int byte = 0; byte < panel->editor().GetTextLength(); ++byte)
        EXPECT_FALSE(marked(byte)) << byte;
}

TEST_F(MathScriptPanelTest, TheRestingPointerShowsTheErrorABlankLineAndTheNote)
{
    panel->setScript(korr::String("abc + def"));
    panel->addErrorRange(0, 3, korr::String("Unknown channel"));
    panel->addNoteRange(1, 2, korr::String("A note"));
    korr::gui::wx::CodeEditor& editor = panel->editor();
    const wxPoint at = editor.PointFromPosition(1) + wxPoint(2, 2);
    wxStyledTextEvent dwell(wxEVT_STC_DWELLSTART, editor.GetId());
    dwell.SetX(at.x);
    dwell.SetY(at.y);
    panel->onDwellStart(dwell);
    EXPECT_TRUE(editor.isCallTipShown());
    EXPECT_EQ(panel->model().hoverText(1), "Unknown channel\n\nA note");
    wxStyledTextEvent end(wxEVT_STC_DWELLEND, editor.GetId());
    panel->onDwellEnd(end);
    EXPECT_FALSE(editor.isCallTipShown());
    // Far below the text: no position, no tip.
    dwell.SetX(at.x + 400);
    dwell.SetY(at.y + 200);
    panel->onDwellStart(dwell);
    EXPECT_FALSE(editor.isCallTipShown());
}

TEST_F(MathScriptPanelTest, FunctionNamesOfTheKeywordListAreColouredAsFunctions)
{
    panel->setKeywords(0, korr::String("abs min"));
    panel->setScript(korr::String::fromUtf8("\xC2\xB0 + abs(x) + nix"));
    panel->restyle();
    korr::gui::wx::CodeEditor& editor = panel->editor();
    // "abs" starts at byte 5, after the two bytes of "°".
    EXPECT_EQ(editor.GetStyleAt(0), editor.GetStyleAt(1)) << "both bytes of one character";
    EXPECT_EQ(editor.GetStyleAt(5), int(lumo::MathScriptStyle::FunctionName));
    EXPECT_EQ(editor.GetStyleAt(7), int(lumo::MathScriptStyle::FunctionName));
    EXPECT_EQ(editor.GetStyleAt(14), int(lumo::MathScriptStyle::Identifier));
}

} // namespace mathscriptpaneltest

namespace mathscriptpaneltest {

// The height of the rows of `rect` in `image` holding ink: a pixel that differs from the
// rectangle's background (its top-left pixel) by more than a third of the
// range in a channel.
int inkHeight(const wxImage& image, const wxRect& rect)
{
    const wxRect r = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    const int red = image.GetRed(r.x, r.y);
    const int green = image.GetGreen(r.x, r.y);
    const int blue = image.GetBlue(r.x, r.y);
    int top = -1;
    int bottom = -1;
    for (int y = r.y; y <= r.GetBottom(); ++y)
        for (int x = r.x; x <= r.GetRight(); ++x)
            if (std::abs(image.GetRed(x, y) - red) > 85 ||
                std::abs(image.GetGreen(x, y) - green) > 85 ||
                std::abs(image.GetBlue(x, y) - blue) > 85) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// The math channel dialog's expression editor draws its text as large as
// the dialog draws its own, at 100 % and at 150 %, in the light and the
// dark theme: the label's word "Expression:", typed as the script, is as
// high in both.
class MathEditorTextSize : public ::testing::TestWithParam<std::tuple<int, int>>
{};

TEST_P(MathEditorTextSize, TheScriptIsAsLargeAsTheDialogsText)
{
    const auto [percent, dark] = GetParam();
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::ThemeScope theme(dark);
    korr::testing::DisplayScale scale(percent);
    lumo::LogContextImpl context(lumo::makeAnalysisServices());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "maths", wxDefaultPosition, wxSize(300, 200));
    frame->Show();
    {
        lumo::MathChannelDialog dialog(frame, context);
        wxWindow* label = wxWindow::FindWindowByLabel("&Expression:", &dialog);
        ASSERT_NE(label, nullptr);
        dialog.scriptPanel().setScript(korr::String("Expression:"));
        dialog.Move(0, 0);
        dialog.Show();
        // No caret in the editor: the focus on a button.
        dialog.checkButton().SetFocus();
        korr::testing::settle(10);
        // What the screen shows, as the user sees it.
        const wxImage image = korr::gui::wx::captureScreen(dialog.GetScreenRect());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        image.SaveFile(korr::testing::screenshotPath(std::string("math_channel_dialog_") +
                                                     (dark ? "dark_" : "") +
                                                     std::to_string(percent) + ".png")
                           .string(),
                       wxBITMAP_TYPE_PNG);

        const auto inDialog = [&](wxWindow& window) {
            return wxRect(dialog.ScreenToClient(window.GetScreenPosition()), window.GetSize());
        };
        // The editor's first two lines, clear of its frame and its fold
        // margin.
        korr::gui::wx::CodeEditor& editor = dialog.scriptPanel().editor();
        wxRect script = inDialog(editor);
        script.x += editor.GetMarginWidth(2) + 4;
        script.width = std::min(script.width - editor.GetMarginWidth(2) - 8, label->GetSize().x);
        script.y += 2;
        script.height = 2 * editor.TextHeight(0);
        const int labelInk = inkHeight(image, inDialog(*label));
        const int scriptInk = inkHeight(image, script);
        ASSERT_GT(labelInk, 0) << "no text in the label";
        EXPECT_GE(scriptInk, labelInk - 1)
            << "the script's letters are " << scriptInk << " pixels high, the label's " << labelInk;
        dialog.Hide();
    }
    frame->Destroy();
    korr::testing::settle(2);
}

INSTANTIATE_TEST_SUITE_P(Scales, MathEditorTextSize,
                         ::testing::Combine(::testing::Values(100, 150), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return (std::get<1>(info.param) ? "DarkAt" : "LightAt") +
                                    std::to_string(std::get<0>(info.param));
                         });

} // namespace mathscriptpaneltest
