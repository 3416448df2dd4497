#include "gui/widgets/Button.h"

namespace korr::gui::wx {

Button::Button(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id, long style)
    : wxButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, style)
{
    if (image.IsOk())
        SetBitmap(image);
    bindClick();
}

Button::Button(wxWindow* parent, const String& label, long style, wxWindowID id)
    : wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, style)
{
    bindClick();
}

Button::Button(wxWindow* parent, const Icon& icon, const String& label, long style, wxWindowID id)
    : wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize,
               label.IsEmpty() ? style | wxBU_EXACTFIT : style)
{
    setIcon(icon);
    bindClick();
}

void Button::setIcon(const Icon& icon)
{
    icon_ = icon;
    const wxBitmapBundle bundle = toBitmapBundle(icon);
    if (bundle.IsOk()) {
        SetBitmap(bundle);
        SetBitmapPosition(wxLEFT);
    } else if (GetBitmap().IsOk()) {
        SetBitmap(wxBitmapBundle());
    }
    InvalidateBestSize();
}

void Button::bindClick()
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        clicked();
        event.Skip();
    });
}

Button* makeOkButton(wxWindow* parent)
{
    return makeLabelledOkButton(parent, String("&Ok"));
}

Button* makeLabelledOkButton(wxWindow* parent, const String& label)
{
    return new Button(parent, label, 0, wxID_OK);
}

Button* makeCancelButton(wxWindow* parent)
{
    return new Button(parent, String("&Cancel"), 0, wxID_CANCEL);
}

} // namespace korr::gui::wx
