#include "gui/widgets/BitmapButton.h"

#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>

namespace korr::gui::wx {

BitmapButton::BitmapButton(wxWindow* parent, const Icon& icon, long style)
    : ButtonBase(parent, wxID_ANY, String(), style | wxBU_NOTEXT, "button")
{
    Bind(wxEVT_BUTTON, &BitmapButton::onButtonEvent, this);
    setIcon(icon);
    SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));
}

// The icons and the signal go with the button; weak references see it dead
// before its window parts go.
BitmapButton::~BitmapButton() = default;

void BitmapButton::setStateBitmap(const Icon& icon, ButtonImageState state)
{
    if (icon.isEmpty())
        return;
    const wxBitmap bitmap = bitmapForWindow(icon.bitmap(this), this);
    if (bitmap.IsOk())
        DoSetBitmap(wxBitmapBundle(bitmap), state);
}

void BitmapButton::setHoverIcon(const Icon& icon)
{
    hoverIcon_ = icon;
    setStateBitmap(icon, State_Current);
}

void BitmapButton::setDisabledIcon(const Icon& icon)
{
    disabledIcon_ = icon;
    setStateBitmap(icon, State_Disabled);
}

void BitmapButton::updateBitmaps()
{
    setIcon(icon());
    setStateBitmap(hoverIcon_, State_Current);
    setStateBitmap(disabledIcon_, State_Disabled);
}

void BitmapButton::onClicked(wxCommandEvent& event)
{
    if (clicked.hasConnections())
        clicked.emit();
    else
        event.Skip();
}

} // namespace korr::gui::wx
