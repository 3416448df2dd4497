#include "gui/widgets/TextEdit.h"

namespace korr::gui::wx {

TextEdit::TextEdit(wxWindow* parent, const String& text, long style, wxWindowID id)
    : wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { commit(); });
}

void TextEdit::setText(const String& text)
{
    ChangeValue(text);
}

void TextEdit::commit()
{
    const String text(GetValue());
    entered(text);
    committed(text);
}

} // namespace korr::gui::wx
