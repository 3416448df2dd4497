#pragma once
// korr::gui::wx::styleByContainer: hands the colouring of a styled text
// control's text to its container. The GUI library registers no lexer by
// name, so a lexer of the program's own is a function of plain text: the
// control is set to container lexing and, whenever it needs styles up to a
// position, the function styles from the start of the line that holds the
// last styled position (in the style of the byte before it) up to there.
// The function answers one style number per byte of the range; a shorter
// answer styles what it covers.
//
// Text positions are the control's (bytes of UTF-8 text). Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class wxStyledTextCtrl;

namespace korr::gui::wx {

using ContainerStyler = std::function<std::vector<std::uint8_t>(
    std::string_view text, std::size_t start, std::size_t length, int initialStyle)>;

void styleByContainer(wxStyledTextCtrl& editor, ContainerStyler styler);

} // namespace korr::gui::wx
