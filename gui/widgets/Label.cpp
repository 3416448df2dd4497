#include "gui/widgets/Label.h"

#include <wx/sizer.h>
#include <wx/statline.h>

namespace korr::gui::wx {

Label::Label(wxWindow* parent, const String& text, long style, wxWindowID id)
    : wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, style), text_(text)
{
    Bind(wxEVT_SIZE, &Label::onSize, this);
}

void Label::SetLabel(const wxString& text)
{
    if (!wrapping_)
        text_ = String(text);
    wxStaticText::SetLabel(text);
    if (!wrapping_ && wrapWidth_ >= 0)
        Wrap(wrapWidth_);
}

void Label::Wrap(int width)
{
    wrapWidth_ = width;
    wrapping_ = true;
    wxStaticText::SetLabel(text_);
    if (width >= 0)
        wxStaticText::Wrap(width);
    wrapping_ = false;
    InvalidateBestSize();
}

void Label::setAutoWrap(bool autoWrap)
{
    autoWrap_ = autoWrap;
    if (autoWrap && GetClientSize().x > 0)
        Wrap(GetClientSize().x);
}

void Label::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (!autoWrap_ || wrapping_)
        return;
    const int width = event.GetSize().x;
    if (width > 0 && width != wrapWidth_)
        Wrap(width);
}

LabelDivider::LabelDivider(wxWindow* parent, const String& text)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (!text.IsEmpty()) {
        label_ = new wxStaticText(this, wxID_ANY, text);
        row->Add(label_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    }
    line_ = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    row->Add(line_, 1, wxALIGN_CENTER_VERTICAL);
    SetSizer(row);
}

} // namespace korr::gui::wx
