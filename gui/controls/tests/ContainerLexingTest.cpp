/*
 * Checks that a styled text control gets its styles from a callback. The callback logs each range
 * it is asked for and styles it by character class, and the digits read back from the control show
 * what was applied. The callback is installed before any text is coloured.
 */
#include "gui/controls/ContainerLexing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/stc/stc.h>

namespace {

struct Call
{
    std::size_t start;
    std::size_t length;
    int initialStyle;
};

// Digits style 3, letters 4, the rest 0.
std::vector<std::uint8_t> digitsAndLetters(std::string_view text, std::size_t start,
                                           std::size_t length)
{
    std::vector<std::uint8_t> styles;
    // Offsets count from the start of the whole text, and the answer holds one style per byte of
    // the range, the style of text[start] first.
    for (std::size_t i = start; i < start + length; ++i) {
        const char c = text[i];
        styles.push_back(c >= '0' && c <= '9' ? 3 : (c >= 'a' && c <= 'z') ? 4 : 0);
    }
    return styles;
}

std::string stylesOf(wxStyledTextCtrl& editor)
{
    std::string out;
    for (int i = 0; i < editor.GetLength(); ++i)
        out += char('0' + editor.GetStyleAt(i));
    return out;
}

} // namespace

TEST(ContainerLexing, TheContainerStylesFromTheLineOfTheLastStyledPosition)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lexing");
    auto* editor = new wxStyledTextCtrl(frame);
    std::vector<Call> calls;
    korr::gui::wx::styleByContainer(
        *editor, [&](std::string_view text, std::size_t start, std::size_t length, int initial) {
            calls.push_back({start, length, initial});
            return digitsAndLetters(text, start, length);
        });
    EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_CONTAINER);

    editor->SetText("a1\nb22");
    editor->Colourise(0, -1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().start, 0u);
    EXPECT_EQ(calls.back().initialStyle, 0);
    EXPECT_EQ(stylesOf(*editor), "430433");

    // An edit on the second line restyles from that line's start, in the
    // style of the byte before it.
    calls.clear();
    // The x lands between the two 2s, so the styles stay valid up to byte 5. The request still
    // goes back to byte 3, just after the newline, whose style 0 is the initial one.
    editor->InsertText(5, "x");
    EXPECT_EQ(editor->GetEndStyled(), 5);
    editor->Colourise(editor->GetEndStyled(), -1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().start, 3u);
    EXPECT_EQ(calls.front().initialStyle, 0);
    EXPECT_EQ(stylesOf(*editor), "4304343");
    frame->Destroy();
}
