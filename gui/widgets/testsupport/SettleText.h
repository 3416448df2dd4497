#pragma once
// korr::testing::settleRichText: lets GTK lay a rich text edit out and scroll
// it before a test looks at its lines or its picture: rounds of the shared
// waits (gui/graphics/testsupport/Settle.h) until GTK has given the edit the
// height the GUI library laid it out with and the position of its last
// character has stayed the same for five rounds in a row. Returns false when
// that has not happened within the waits' bound. Main thread only; needs a
// display.
namespace korr::gui::wx {
class RichTextEdit;
}

namespace korr::testing {

bool settleRichText(gui::wx::RichTextEdit* edit);

} // namespace korr::testing
