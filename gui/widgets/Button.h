#pragma once
// korr::gui::wx::Button: the toolkit's push button, with a text, an image or
// both, whose clicks are a signal. It uses only the GUI library's button API
// (labels, bitmaps, SetDefault, wxEVT_BUTTON), so that a toolkit-drawn base
// can take its place without changing callers. Enabled and disabled as any
// window. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

#include <wx/bmpbndl.h>
#include <wx/button.h>

namespace korr::gui::wx {

class Button : public wxButton, public GuardedObject
{
public:
    // An image and no text.
    Button(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id = wxID_ANY,
           long style = wxBU_EXACTFIT);
    // A text button.
    Button(wxWindow* parent, const String& label, long style = 0, wxWindowID id = wxID_ANY);
    // A text with the icon on its left; an empty label shows the icon only.
    Button(wxWindow* parent, const Icon& icon, const String& label, long style = 0,
           wxWindowID id = wxID_ANY);

    // Shows the icon (the empty icon removes the image).
    void setIcon(const Icon& icon);
    const Icon& icon() const { return icon_; }

    // Emitted when the button is clicked.
    Signal<> clicked;

private:
    void bindClick();

    Icon icon_;
};

// The standard OK (wxID_OK, "&Ok") and Cancel (wxID_CANCEL, "&Cancel")
// buttons, and an OK button with a label of the caller's.
Button* makeOkButton(wxWindow* parent);
Button* makeLabelledOkButton(wxWindow* parent, const String& label);
Button* makeCancelButton(wxWindow* parent);

} // namespace korr::gui::wx
