/*
 * Switches a control to container lexing and binds one handler that, at each style request, backs
 * up to a line start, runs the styler and writes its answer back run by run.
 */
#include "gui/controls/ContainerLexing.h"

#include <wx/stc/stc.h>

#include <algorithm>

namespace korr::gui::wx {

void styleByContainer(wxStyledTextCtrl& editor, ContainerStyler styler)
{
    editor.SetLexer(wxSTC_LEX_CONTAINER);
    wxStyledTextCtrl* const target = &editor;
    editor.Bind(wxEVT_STC_STYLENEEDED, [target, styler](wxStyledTextEvent& event) {
        const int line = target->LineFromPosition(target->GetEndStyled());
        const int start = target->PositionFromLine(line);
        // A request that ends before the line start gives an empty range; a negative length would
        // turn huge as std::size_t.
        const int end = std::max(start, event.GetPosition());
        const int initialStyle = start > 0 ? target->GetStyleAt(start - 1) : 0;
        // The view below points into raw, so raw must live until the styler returns.
        const wxCharBuffer raw = target->GetTextRaw();
        const std::string_view text(raw.data(), raw.length());
        const std::vector<std::uint8_t> styles =
            styler(text, std::size_t(start), std::size_t(end - start), initialStyle);
        const std::size_t count = std::min(styles.size(), std::size_t(end - start));
        target->StartStyling(start);
        // One call per run of equal styles.
        std::size_t i = 0;
        while (i < count) {
            std::size_t j = i + 1;
            while (j < count && styles[j] == styles[i])
                ++j;
            target->SetStyling(int(j - i), styles[i]);
            i = j;
        }
    });
}

} // namespace korr::gui::wx
