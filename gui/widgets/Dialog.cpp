/*
 * Runs a dialog's life from showing to ending. Buttons, Escape and the window's close request lead
 * through accept or reject into endModal, which emits the ending signals and leaves the modal loop
 * or hides the window. The flags ending_, closingSignalled_ and endingModal_ tell the nested Show
 * and onClose calls what is already under way, so their order in endModal matters.
 */
#include "gui/widgets/Dialog.h"

#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>

namespace korr::gui::wx {

Dialog::Dialog(wxWindow* parent, const String& title, long style, wxWindowID id,
               const wxString& name)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, style, name)
{
    CentreOnParent(wxBOTH);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { onCharHook(event); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) { onClose(event); });
    Bind(wxEVT_BUTTON, &Dialog::onButton, this);
    SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));
}

Dialog::~Dialog() = default;

void Dialog::accept()
{
    endModal(okId);
}

void Dialog::reject()
{
    endModal(cancelId);
}

void Dialog::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (handleEscape())
        return;
    // Not skipped, so the GUI library's own Escape handling of dialogs does
    // not close it; the focused control still receives the key.
    event.DoAllowNextEvent();
}

bool Dialog::handleEscape()
{
    reject();
    return true;
}

void Dialog::onButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == GetAffirmativeId()) {
        accept();
    } else if (id == wxID_APPLY) {
        if (Validate())
            TransferDataFromWindow();
    } else if (id == GetEscapeId() || (id == wxID_CANCEL && GetEscapeId() == wxID_ANY)) {
        reject();
    } else {
        event.Skip();
    }
}

bool Dialog::emitEnding(int code)
{
    GuardedPtr<Dialog> self(this);
    if (code == cancelId)
        rejected.emit();
    else if (code == okId)
        accepted.emit();
    return bool(self);
}

void Dialog::endModal(int code)
{
    // Slots and the close event raised by hiding can lead back here through accept or reject; the
    // first code wins.
    if (ending_)
        return;
    GuardedPtr<Dialog> self(this);
    const bool wasEnding = ending_;
    ending_ = true;
    closingSignalled_ = true;
    // A modal dialog leaves its loop first and signals afterwards; a modeless one signals while
    // still visible, so its slots run before it is hidden.
    if (IsModal()) {
        // GTK's EndModal hides the dialog after it left the modal state:
        // that hiding still belongs to a modal dialog.
        endingModal_ = true;
        EndModal(code);
        if (self)
            endingModal_ = false;
        emitEnding(code);
    } else {
        SetReturnCode(code);
        if (emitEnding(code)) {
            Show(false);
            if (self && destroyOnClose)
                Destroy();
        }
    }
    if (self)
        ending_ = wasEnding;
}

void Dialog::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    placement_.programMove([&] { wxDialog::DoSetSize(x, y, width, height, sizeFlags); });
}

bool Dialog::Show(bool show)
{
    GuardedPtr<Dialog> self(this);
    bool wasShown = false;
    if (show && !IsShown())
        placement_.aboutToShow();
    if (show)
        closingSignalled_ = false;
    else if (destroyOnClose && !IsModal() && !endingModal_)
        wasShown = IsShown();
    const bool result = wxDialog::Show(show);
    if (self && wasShown)
        Close(false);
    return result;
}

void Dialog::onClose(wxCloseEvent& event)
{
    // A close request outside an ending only starts one and is not skipped. The close event sent
    // while endModal hides the dialog finds ending_ set and goes on to closed.
    if (!ending_) {
        reject();
        return;
    }
    GuardedPtr<Dialog> self(this);
    // endModal sets this flag before it emits, so rejected does not follow accepted; a Show(true)
    // during the ending clears it again.
    if (!closingSignalled_) {
        closingSignalled_ = true;
        rejected.emit();
    }
    if (!self)
        return;
    closed.emit();
    if (!self)
        return;
    if (destroyOnClose || !event.CanVeto())
        Destroy();
    else
        event.Skip();
}

} // namespace korr::gui::wx
