#pragma once
// The "Running script..." window of an asynchronous script that yields: its
// Cancel asks the script to stop at its next yield. Made by the script on its
// first yield of a run and destroyed when the run ends.
#include "gui/widgets/Dialog.h"

class wxButton;

namespace txcore {

class AsyncScript;

class AsyncScriptCancelDialog : public korr::gui::wx::Dialog
{
public:
    AsyncScriptCancelDialog(wxWindow* parent, AsyncScript& script);

    wxButton* cancelButton() const { return cancel_; }
    // Cancel: the script's cancel.
    void onCancel();

private:
    korr::GuardedPtr<AsyncScript> script_;
    wxButton* cancel_ = nullptr;
};

} // namespace txcore
