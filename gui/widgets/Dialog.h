#pragma once
// korr::gui::wx::Dialog: the base of the system's dialog windows. It ends a
// dialog, modal or modeless, in one re-entry-safe way (endModal), tells the
// owner how it ended (accepted, rejected, closed), handles the OK, Apply and
// Cancel buttons and Escape, can destroy a modeless dialog when it ends, and
// takes the theme's button face and text colours. Slots may destroy the
// dialog: after every emission it checks that it still exists before it
// touches itself again. Main thread only.
//
// The themed size grip has no GTK form (GTK draws the resize handle of a
// resizable dialog itself), so the dialog paints none. A dialog opens where
// it was put, centred on its parent by default, also under a window manager
// that GTK at times leaves it at the screen's corner with
// (FirstShowPlacement).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/FirstShowPlacement.h"

#include <wx/dialog.h>

namespace korr::gui::wx {

class Dialog : public wxDialog, public GuardedObject
{
public:
    Dialog(wxWindow* parent, const String& title, long style = wxDEFAULT_DIALOG_STYLE,
           wxWindowID id = wxID_ANY, const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~Dialog() override;

    // The codes accept and reject end the dialog with.
    int okId = wxID_OK;
    int cancelId = wxID_CANCEL;

    // The dialog ended with okId.
    Signal0 accepted;
    // The dialog ended with cancelId, or was closed while ending before
    // either signal was emitted.
    Signal0 rejected;
    // Emitted when the dialog is closed.
    Signal0 closed;

    // A modeless dialog destroys itself when it ends or is closed.
    bool destroyOnClose = false;

    virtual void accept();
    virtual void reject();
    // Escape is consumed when handleEscape returns true; every other key, and
    // Escape otherwise, goes on to the focused control.
    virtual void onCharHook(wxKeyEvent& event);
    // Rejects the dialog and returns true. Dialogs that keep Escape for
    // themselves return false.
    virtual bool handleEscape();
    virtual void onClose(wxCloseEvent& event);

    bool Show(bool show = true) override;

    // Ends the dialog with the code: a modal one leaves its loop, a modeless
    // one is hidden (and destroyed with destroyOnClose); then accepted or
    // rejected is emitted for okId or cancelId. A request while the dialog is
    // already ending is ignored.
    void endModal(int code);

    bool closingSignalled() const { return closingSignalled_; }
    bool ending() const { return ending_; }

    // Where the dialog was put when it first showed (centred on its parent
    // unless the dialog placed itself): it stays there.
    const FirstShowPlacement& placement() const { return placement_; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void onButton(wxCommandEvent& event);
    // Emits the signal of the code; false when a slot destroyed the dialog.
    bool emitEnding(int code);

    bool closingSignalled_ = false;
    bool ending_ = false;
    bool endingModal_ = false;
    FirstShowPlacement placement_{*this};
};

} // namespace korr::gui::wx
