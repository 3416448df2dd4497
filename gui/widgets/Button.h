#pragma once
// korr::gui::wx::Button: the toolkit's push button, a ButtonBase with a text,
// an image or both, whose clicks are a signal, in the theme's colours.
//
// A click emits `clicked` when a slot is connected, and then the wxEVT_BUTTON
// event ends at the button; without slots the event goes on to the parent's
// handlers as usual. In the dark theme the button takes the theme's button
// text (entry 18) and face (entry 15); a bitmap beside a label sits 3 pixels
// closer to it (margins -3, -3).
//
// The makers give the standard OK (wxID_OK, translated "&Ok") and Cancel
// (wxID_CANCEL, translated "&Cancel") buttons with the process-wide OK and
// Cancel icon (else bitmap, else none). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/ButtonBase.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

namespace korr::gui::wx {

class Button : public ButtonBase, public GuardedObject
{
public:
    // The two-step form (no window yet).
    Button();
    // A text button.
    Button(wxWindow* parent, const String& label, long style = 0, wxWindowID id = wxID_ANY);
    // A text with the icon on its left (its disabled look for the disabled
    // state); an empty label shows the icon only (wxBU_NOTEXT).
    Button(wxWindow* parent, const Icon& icon, const String& label, long style = 0,
           wxWindowID id = wxID_ANY);
    // An image and no text.
    Button(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id = wxID_ANY,
           long style = wxBU_EXACTFIT);
    ~Button() override;

    // Emitted when the button is clicked.
    Signal<> clicked;

protected:
    // Emits `clicked` when it has slots (the event ends here), else lets the
    // event go on to the parent.
    virtual void onClicked(wxCommandEvent& event);

private:
    void bindClick();
    void applyThemeDefaults();
    void onButtonEvent(wxCommandEvent& event) { onClicked(event); }

    wxDECLARE_DYNAMIC_CLASS(Button);
};

// The process-wide OK and Cancel icons and their bitmap fallbacks, empty
// until the application sets them.
Icon& okIcon();
Icon& cancelIcon();
wxBitmap& okBitmap();
wxBitmap& cancelBitmap();
// Sets the four for its life and puts the ones before back when it ends.
class StandardButtonImagesScope
{
public:
    StandardButtonImagesScope(const Icon& ok, const Icon& cancel, const wxBitmap& okFallback,
                              const wxBitmap& cancelFallback);
    ~StandardButtonImagesScope();
    StandardButtonImagesScope(const StandardButtonImagesScope&) = delete;
    StandardButtonImagesScope& operator=(const StandardButtonImagesScope&) = delete;

private:
    Icon ok_;
    Icon cancel_;
    wxBitmap okFallback_;
    wxBitmap cancelFallback_;
};

Button* makeOkButton(wxWindow* parent);
Button* makeLabelledOkButton(wxWindow* parent, const String& label);
Button* makeCancelButton(wxWindow* parent);
Button* makeLabelledCancelButton(wxWindow* parent, const String& label);

} // namespace korr::gui::wx
