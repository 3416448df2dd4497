#include "app/mediator/windows/MediatorWindows.h"

#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/SafetyWarningDialog.h"
#include "gui/widgets/Button.h"
#include "gui/windows/AppMessageBox.h"

#include <optional>
#include <wx/clntdata.h>

namespace txcore {

namespace {

// The mediator's view of one progress dialog. The dialog owns it as its
// client object, so the view dies with the dialog.
class ProgressView : public IEcuProgressView, public wxClientData
{
public:
    explicit ProgressView(EcuProgressDialog* dialog) : dialog_(dialog) {}

    EcuProgressDialog* dialog() const { return dialog_.get(); }
    bool isDone() const override { return !dialog_ || dialog_->isFinished(); }
    void show() override
    {
        if (!dialog_)
            return;
        // A run over before the dialog was shown has nothing left to show.
        if (const std::optional<int> code = dialog_->endedBeforeShown())
            dialog_->endModal(*code);
        else
            dialog_->Show();
    }
    void paintNow() override
    {
        if (dialog_) {
            dialog_->Refresh();
            dialog_->Update();
        }
    }
    int showModal() override
    {
        if (!dialog_)
            return wxID_CANCEL;
        if (const std::optional<int> code = dialog_->endedBeforeShown())
            return *code;
        return dialog_->ShowModal();
    }
    void abort() override
    {
        if (dialog_)
            dialog_->onAbortClicked();
    }
    bool stayOpen() const override { return dialog_ && dialog_->stayOpen(); }
    void clearStayOpen() override
    {
        if (dialog_)
            dialog_->clearStayOpen();
    }
    void requestClose() override
    {
        if (dialog_)
            dialog_->Close();
    }
    void raise() override
    {
        if (dialog_) {
            dialog_->Raise();
            dialog_->RequestUserAttention();
        }
    }
    korr::Signal<>* changeConnectionClicked() override
    {
        if (!dialog_)
            return nullptr;
        if (!dialog_->changeConnectionButton()) {
            korr::gui::wx::Button* button = dialog_->addChangeConnectionButton();
            button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { changeConnection_.emit(); });
        }
        return &changeConnection_;
    }

private:
    korr::GuardedPtr<EcuProgressDialog> dialog_;
    korr::Signal<> changeConnection_;
};

} // namespace

IEcuProgressView* MediatorWindows::createProgressDialog(const korr::String& message,
                                                        vellora::EcuTransaction* transaction,
                                                        const vellora::TransactionSignals& signals)
{
    EcuProgressDialog* dialog =
        EcuProgressDialog::create(message, vellora::EcuTransactionPtr(transaction), signals);
    if (!dialog)
        return nullptr;
    dialog->destroyOnClose = true;
    auto* view = new ProgressView(dialog);
    dialog->SetClientObject(view);
    return view;
}

void MediatorWindows::destroyProgressDialog(IEcuProgressView* dialog)
{
    if (auto* view = dynamic_cast<ProgressView*>(dialog); view && view->dialog())
        view->dialog()->Destroy();
}

bool MediatorWindows::confirmSafetyWarning()
{
    return SafetyWarningDialog::confirm(settings_);
}

void MediatorWindows::showError(const korr::String& text)
{
    korr::gui::wx::AppMessageBox(text, wxOK | wxICON_ERROR);
}

} // namespace txcore
