#include "gui/widgets/Label.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <wx/dcclient.h>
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
    if (wrapping_) {
        wxStaticText::SetLabel(text);
        return;
    }
    text_ = String(text);
    Wrap(wrapWidth_);
}

bool Label::SetFont(const wxFont& font)
{
    const bool outer = !wrapping_;
    wrapping_ = true;
    const bool changed = wxStaticText::SetFont(font);
    wrapping_ = !outer;
    // The minimum size the control took at creation is that of the old font.
    if (changed && outer)
        Wrap(wrapWidth_);
    return changed;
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
    // The minimum size follows the wrapped text (it was the unwrapped one's
    // at creation).
    const wxSize best = GetBestSize();
    SetMinSize(autoWrap_ ? wxSize(-1, best.y) : best);
}

wxSize Label::DoGetBestSize() const
{
    const wxSize native = wxStaticText::DoGetBestSize();
    wxClientDC dc(const_cast<Label*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(GetLabelText());
    return wxSize(std::max(native.x, text.x), std::max(native.y, text.y));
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

void Label::setOwnerDraw(bool ownerDraw)
{
    if (ownerDraw == ownerDraw_)
        return;
    ownerDraw_ = ownerDraw;
    Refresh();
}

bool Label::paintsItself() const
{
    return ownerDraw_ || isCustomTheme();
}

void Label::render(wxDC& dc) const
{
    dc.SetFont(GetFont());
    // Entry 17: the system's grey text.
    dc.SetTextForeground(IsThisEnabled() ? GetForegroundColour() : systemColour(17));
    const wxSize size = GetClientSize();
    dc.DrawLabel(GetLabelText(), wxRect(0, 0, size.x, size.y),
                 static_cast<int>(GetWindowStyle() & 0x0F00), -1);
}

void Label::onPaint(wxPaintEvent& event)
{
    if (!paintsItself()) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    render(dc);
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

// clang-format off
wxBEGIN_EVENT_TABLE(Label, wxStaticText)
    EVT_PAINT(Label::onPaint)
wxEND_EVENT_TABLE()

} // namespace korr::gui::wx
// clang-format on
