#include "app/mediator/windows/MediatorWindows.h"

#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/SafetyWarningDialog.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/settings.h>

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

// ---- Calibration files ----

namespace {

namespace gw = korr::gui::wx;

// The width the notes of a task dialog's command links are shortened to.
constexpr int kNoteWidth = 380;

korr::String shortenedNote(const korr::String& note)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return korr::String(wxControl::Ellipsize(note, dc, wxELLIPSIZE_MIDDLE, kNoteWidth));
}

wxWindow* mainFrame()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

gw::TaskDialog* MediatorWindows::createTaskDialog(wxWindow* parent, const TaskPrompt& prompt)
{
    gw::TaskDialogInfo info;
    info.title = prompt.title;
    info.heading = prompt.heading;
    info.text = prompt.text;
    info.icon = gw::loadIcon(prompt.icon.toStdString());
    auto add = [](std::vector<gw::ButtonDescription>& list, const TaskButton& button) {
        const korr::String note = button.shortenNote ? shortenedNote(button.note) : button.note;
        gw::TaskDialogInfo::addButton(
            list, button.id, button.text, button.isDefault ? gw::ButtonDescription::kDefault : 0, 0,
            button.icon.empty() ? gw::Icon() : gw::loadIcon(button.icon.toStdString()), note);
    };
    for (const TaskButton& button : prompt.commandButtons)
        add(info.commandLinks, button);
    for (const TaskButton& button : prompt.commonButtons)
        add(info.buttons, button);
    return new gw::TaskDialog(parent, info);
}

int MediatorWindows::showTaskDialog(const TaskPrompt& prompt)
{
    gw::TaskDialog* dialog = createTaskDialog(mainFrame(), prompt);
    int answer = dialog->ShowModal();
    dialog->Destroy();
    // Closing the dialog any other way counts as Cancel.
    bool known = false;
    for (const auto* list : {&prompt.commandButtons, &prompt.commonButtons})
        for (const TaskButton& button : *list)
            known = known || button.id == answer;
    return known ? answer : 5101;
}

korr::String MediatorWindows::browseCalibration(int mode, const korr::String& title,
                                                const korr::String& proposal, korr::String*)
{
    const wxFileName proposed(proposal);
    const long style = mode == 1 ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
    gw::FileDialog dialog(mainFrame(), title, proposed.GetPath(), proposed.GetFullName(),
                          wxString("Calibrations (*.cal)|*.cal|All files (*)|*"), style);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return korr::String();
    return korr::String(dialog.GetPath());
}

bool MediatorWindows::askYesNo(const korr::String& text)
{
    return korr::gui::wx::AppMessageBox(text, wxYES_NO | wxICON_QUESTION) == wxYES;
}

void MediatorWindows::showWarning(const korr::String& text)
{
    korr::gui::wx::AppWarningMessageBox(text, wxOK | wxICON_WARNING);
}

void MediatorWindows::showDetails(const korr::String& text, const korr::String& details)
{
    std::vector<gw::ButtonDescription> buttons(1);
    buttons[0].id = 5100;
    buttons[0].buttonFlags = gw::ButtonDescription::kDefault;
    gw::AppDetailedMessageBox(text, details, wxICON_WARNING, buttons);
}

} // namespace txcore
