#include "gui/widgets/RichTextEdit.h"

namespace korr::gui::wx {

RichTextEdit::RichTextEdit(wxWindow* parent, const String& text, long style, wxWindowID id)
    : wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, style | wxTE_RICH2,
                 wxDefaultValidator, "text")
{}

String RichTextEdit::text() const
{
    return String(GetValue());
}

void RichTextEdit::setText(const String& text)
{
    ChangeValue(text);
}

} // namespace korr::gui::wx
