#pragma once
// txcore::EcuProgressDialog: the progress dialog every ECU operation of the
// mediator runs under. It follows the run's signal set (progress, final
// result, log lines, GUI requests), forwards the user's abort to the run's
// transactions through one shared vellora::EcuTxnControl, and decides itself
// whether it closes when the run ends:
//   - 0 with nothing logged at the warning or error level: it ends at once
//     with 5100 (EndModal when modal, Close otherwise);
//   - 0 after errors (or, without errors, warnings): it stays open, done,
//     with "Succeeded (with errors - see log)" (or "with warnings");
//   - any other code: "Error: " and the code's text, done; a code carrying
//     the aborted flag (0x1000000) ends it at once with 5115, any other
//     leaves it open so that the log can be read.
// Log levels: 1 sets the status line only, 2 and 3 append in the warning and
// error styles and mark the run, anything else appends plainly. The styles
// tint the log's own background (the surface actually drawn, which in the
// native look is GTK's and need not be the theme's window colour) and take
// black or white text that reads on the tint. A GUI
// request (the signal set's guiMessage, request 0) adds the baud-rate
// controls once; they go to the IEcuWindowHost the dialog is made with.
//
// The button aborts while the run goes on (the base emits `aborted`, then
// rejects with 5101); Escape and the close box reject without an abort and
// the operation goes on. Every connection is guarded: the dialog may outlive
// the run and the run the dialog. A run that ends the dialog before it was
// ever shown (one that completes inside its start) leaves it in place, with
// the code kept for its owner, who shows it yet. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/EcuTxnControl.h"
#include "gui/windows/ProgressDialog.h"

#include <optional>
#include <wx/colour.h>
#include <wx/textctrl.h>

namespace korr::gui::wx {
class Button;
}

namespace txcore {

class EcuBaudRateControls;
class IEcuWindowHost;

class EcuProgressDialog : public korr::gui::wx::ProgressDialog
{
public:
    // A GUI request for the baud-rate controls.
    static constexpr int kBaudRateRequest = 0;

    // With a live transaction the dialog makes the run's control, gives it
    // to the transaction and turns `aborted` into the control's
    // abortRequested. `host` (may be null) outlives the dialog.
    EcuProgressDialog(wxWindow* parent, const korr::String& title,
                      const vellora::EcuTransactionPtr& transaction, IEcuWindowHost* host);
    ~EcuProgressDialog() override;

    // The dialog of a transaction's run, over the application's top window
    // and titled with the transaction's title: connected to the signals,
    // the first message logged, `aborted` also connected to the
    // transaction's abort. Not shown yet.
    static EcuProgressDialog* create(const korr::String& firstMessage,
                                     const vellora::EcuTransactionPtr& transaction,
                                     const vellora::TransactionSignals& signals,
                                     IEcuWindowHost* host);

    // Progress to setProgress, the final result to onError, log lines to
    // onLogMessage and GUI requests to onGuiMessage.
    void connectSignals(const vellora::TransactionSignals& signals);
    // `aborted` to the transaction's abort, when it is alive.
    void connectAbortToTransaction(const vellora::EcuTransactionPtr& transaction);

    void onError(vellora::EcuError code);
    void onLogMessage(const korr::String& text, int level);
    void onGuiMessage(const korr::String& text, int request);

    // The baud-rate controls below the log, made on the first call; the
    // dialog grows to fit them but never becomes narrower.
    void showBaudRateControls();
    // The "Change Connection..." button at the start of the button row, made
    // on the first call; the caller binds its click.
    korr::gui::wx::Button* addChangeConnectionButton();

    void clearStayOpen() { stayOpen_ = false; }
    bool stayOpen() const { return stayOpen_; }
    // Keeps the control (storing the one held already does nothing).
    void setTxnControl(const korr::RefCountedGuardedPtr<vellora::EcuTxnControl>& control);
    vellora::EcuTxnControl* txnControl() const { return control_.get(); }

    EcuBaudRateControls* baudRateControls() const { return baudRateControls_; }
    korr::gui::wx::Button* changeConnectionButton() const { return changeConnection_; }
    bool hadErrors() const { return hadErrors_; }
    // The code the run ended the dialog with before it was shown, if it did.
    std::optional<int> endedBeforeShown() const { return endedBeforeShown_; }
    bool hadWarnings() const { return hadWarnings_; }

    // The log styles of the warning and error lines.
    wxTextAttr warningStyle() const;
    wxTextAttr errorStyle() const;

private:
    // Ends with the code: EndModal when modal, Close when shown, otherwise
    // keeps the code for the owner.
    void endWith(int code);
    wxTextAttr lineStyle(const wxColour& tint) const;

    IEcuWindowHost* host_;
    EcuBaudRateControls* baudRateControls_ = nullptr;
    korr::gui::wx::Button* changeConnection_ = nullptr;
    korr::RefCountedGuardedPtr<vellora::EcuTxnControl> control_;
    std::optional<int> endedBeforeShown_;
    bool stayOpen_ = true;
    bool hadErrors_ = false;
    bool hadWarnings_ = false;
};

// The background of a warning or error line: the tint mixed half and half
// with the colour the log is drawn on (logBackground).
wxColour ecuLogBackground(const wxColour& tint, const wxColour& window);
// The text colour on that background: black when its luminance
// (0.587 G + 0.299 R + 0.114 B, truncated) is above 127, else white; when
// that one stands out from the background by less than 4.5:1 (greys near
// the threshold) the other, which then does.
wxColour ecuLogTextColour(const wxColour& background);

} // namespace txcore
