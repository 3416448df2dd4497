#include "app/mediator/windows/EcuProgressDialog.h"

#include "app/mediator/windows/EcuBaudRateControls.h"
#include "core/foundation/ui/ColourContrast.h"
#include "ecu/transactions/EcuErrorText.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

const wxColour kWarningTint(255, 127, 0);
const wxColour kErrorTint(255, 0, 0);

} // namespace

wxColour ecuLogBackground(const wxColour& tint, const wxColour& window)
{
    return korr::gui::wx::mixColours(tint, window, 0.5);
}

wxColour ecuLogTextColour(const wxColour& background)
{
    const wxColour black(0, 0, 0);
    const wxColour white(255, 255, 255);
    const bool darkText = korr::gui::wx::isLightSurface(background);
    const wxColour chosen = darkText ? black : white;
    const korr::RgbaColour back = korr::RgbaColour::fromWxColour(background);
    if (korr::ui::contrastRatio(korr::RgbaColour::fromWxColour(chosen), back) >=
        korr::gui::wx::kProgressLogContrast)
        return chosen;
    // Near the threshold the luminance sum misjudges greys: the other one
    // then reads, as one of black and white always does by 4.5:1.
    return darkText ? white : black;
}

EcuProgressDialog::EcuProgressDialog(wxWindow* parent, const korr::String& title,
                                     const vellora::EcuTransactionPtr& transaction,
                                     IEcuWindowHost* host)
    : ProgressDialog(parent, title, ShowLog, wxID_ANY, kStyle), host_(host)
{
    if (vellora::EcuTransaction* t = transaction.get()) {
        setTxnControl(new vellora::EcuTxnControl);
        t->setControl(control_.guarded());
        vellora::EcuTxnControl* control = control_.get();
        aborted.connect(control, [control] { control->abortRequested.emit(); });
    }

    // Two lines of status fit.
    wxMemoryDC dc;
    dc.SetFont(statusLabel()->GetFont());
    statusLabel()->SetMinSize(wxSize(-1, static_cast<int>(2.2 * dc.GetCharHeight())));

    Layout();
    SetSize(korr::gui::wx::scaleByDpi(this, 600, 600));
    Centre(wxBOTH);
}

EcuProgressDialog::~EcuProgressDialog() = default;

EcuProgressDialog* EcuProgressDialog::create(const korr::String& firstMessage,
                                             const vellora::EcuTransactionPtr& transaction,
                                             const vellora::TransactionSignals& signals,
                                             IEcuWindowHost* host)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const vellora::EcuTransaction* t = transaction.get();
    auto* dialog = new EcuProgressDialog(top, t ? t->title() : korr::String(), transaction, host);
    dialog->connectSignals(signals);
    dialog->addMessage(firstMessage, PlainLevel, true);
    dialog->connectAbortToTransaction(transaction);
    return dialog;
}

void EcuProgressDialog::connectSignals(const vellora::TransactionSignals& signals)
{
    if (signals.progress)
        signals.progress->connect(this, [this](double value) { setProgress(value); });
    // `completed` carries the run's final result, 0 included (`failed` only
    // the failures, just before it).
    if (signals.completed)
        signals.completed->connect(this, [this](vellora::EcuError code) { onError(code); });
    if (signals.logMessage)
        signals.logMessage->connect(this,
                                    [this](const korr::String& text, vellora::CommsMsgLevel level) {
                                        onLogMessage(text, level);
                                    });
    // The comms layer's one GUI request asks for the baud-rate controls.
    if (signals.guiMessage)
        signals.guiMessage->connect(
            this, [this](const korr::String& text) { onGuiMessage(text, kBaudRateRequest); });
}

void EcuProgressDialog::connectAbortToTransaction(const vellora::EcuTransactionPtr& transaction)
{
    if (vellora::EcuTransaction* t = transaction.get())
        aborted.connect(t, [t] { t->abort(); });
}

void EcuProgressDialog::endWith(int code)
{
    if (IsModal())
        endModal(code);
    else if (IsShown())
        Close();
    else
        // Closing a dialog its owner is about to show would destroy it under
        // the owner.
        endedBeforeShown_ = code;
}

void EcuProgressDialog::onError(vellora::EcuError code)
{
    if (code == 0) {
        if (!hadErrors_ && !hadWarnings_) {
            endWith(wxID_OK);
            return;
        }
        finish();
        setStatus(korr::translate(hadErrors_ ? "Succeeded (with errors - see log)"
                                             : "Succeeded (with warnings - see log)"));
        return;
    }
    setStatus(korr::String(korr::translate("Error: %1")).arg(vellora::ecuErrorText(code)));
    finish();
    if (code & vellora::ecuerror::kAborted)
        endWith(wxID_ABORT);
}

wxTextAttr EcuProgressDialog::lineStyle(const wxColour& tint) const
{
    wxTextAttr style = defaultTextAttr();
    // The log's own background, the surface the line is drawn on: GTK's
    // text view in the native look, the theme's window colour otherwise.
    const wxColour background = ecuLogBackground(tint, logBackground());
    style.SetBackgroundColour(background);
    style.SetTextColour(ecuLogTextColour(background));
    return style;
}

wxTextAttr EcuProgressDialog::warningStyle() const
{
    return lineStyle(kWarningTint);
}

wxTextAttr EcuProgressDialog::errorStyle() const
{
    return lineStyle(kErrorTint);
}

void EcuProgressDialog::onLogMessage(const korr::String& text, int level)
{
    switch (level) {
    case vellora::CommsMsgDetail:
        setStatus(text);
        break;
    case vellora::CommsMsgWarning:
        appendStyledLine(text, warningStyle());
        hadWarnings_ = true;
        break;
    case vellora::CommsMsgError:
        appendStyledLine(text, errorStyle());
        hadErrors_ = true;
        break;
    default:
        appendStyledLine(text, defaultTextAttr());
        break;
    }
}

void EcuProgressDialog::onGuiMessage(const korr::String&, int request)
{
    if (request == kBaudRateRequest)
        showBaudRateControls();
}

void EcuProgressDialog::showBaudRateControls()
{
    if (baudRateControls_)
        return;
    baudRateControls_ = new EcuBaudRateControls(this, host_);
    contentSizer()->Add(baudRateControls_, 0, wxEXPAND);
    const wxSize before = GetSize();
    Fit();
    Layout();
    const wxSize fitted = GetSize();
    if (fitted.x < before.x)
        SetSize(before.x, fitted.y);
}

korr::gui::wx::Button* EcuProgressDialog::addChangeConnectionButton()
{
    if (!changeConnection_) {
        changeConnection_ =
            new korr::gui::wx::Button(this, korr::translate("Change Connection..."));
        buttonSizer()->Insert(0, changeConnection_, 0, wxEXPAND);
        Layout();
    }
    return changeConnection_;
}

void EcuProgressDialog::setTxnControl(
    const korr::RefCountedGuardedPtr<vellora::EcuTxnControl>& control)
{
    if (control_.get() == control.get())
        return;
    control_ = control;
}

} // namespace txcore
