#pragma once
// korr::gui::wx::Button: a push button showing an image and no text, whose
// clicks are a signal. Enabled and disabled as any window. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/bmpbndl.h>
#include <wx/button.h>

namespace korr::gui::wx {

class Button : public wxButton, public GuardedObject
{
public:
    Button(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id = wxID_ANY,
           long style = wxBU_EXACTFIT);

    // Emitted when the button is clicked.
    Signal<> clicked;
};

} // namespace korr::gui::wx
