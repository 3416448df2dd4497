#include "gui/widgets/ButtonEdit.h"

#include "gui/widgets/Button.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

namespace korr::gui::wx {

namespace {

wxSize guiTextExtent(const wxString& text)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(text);
}

} // namespace

ButtonEdit::ButtonEdit(wxWindow* parent, const String& text, const String& buttonLabel,
                       long textStyle)
    : Panel(parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Enter commits the field.
    textEdit_ = new TextEdit(this, text, textStyle | wxTE_PROCESS_ENTER);
    row->Add(textEdit_, 1, wxEXPAND);
    textEdit_->setMargins(2, 2, 0, 0);
    button_ = new Button(this, buttonLabel, wxBU_EXACTFIT);
    row->Add(button_, 0, wxEXPAND);

    const int h = guiFontLineHeight();
    const int w = guiTextExtent(buttonLabel).x;
    button_->SetMinSize(wxSize(std::max(w, h) + 8, h + 8));
    textEdit_->SetMinSize(wxSize(2, h + 8));
    button_->InvalidateBestSize();
    textEdit_->InvalidateBestSize();
    button_->SetSize(button_->GetBestSize());
    InvalidateBestSize();
    SetSizerAndFit(row);
}

String ButtonEdit::text() const
{
    return String(textEdit_->GetValue());
}

void ButtonEdit::setValue(const String& text)
{
    textEdit_->SetValue(text);
}

bool ButtonEdit::SetFont(const wxFont& font)
{
    if (!Panel::SetFont(font))
        return false;
    if (textEdit_)
        textEdit_->SetFont(font);
    if (button_)
        button_->SetFont(font);
    return true;
}

void ButtonEdit::DoSetToolTip(wxToolTip* tip)
{
    Panel::DoSetToolTip(tip);
    if (textEdit_)
        textEdit_->SetToolTip(tip ? tip->GetTip() : wxString());
}

} // namespace korr::gui::wx
