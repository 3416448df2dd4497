/*
 * Puts the mediator's requests on screen as dialogs, message boxes, notifications and wizards, and
 * turns what the user does into plain answers. Modal questions run to their end and return an
 * answer. Modeless windows return a small view at once and report later through a callback. Such a
 * view belongs to its dialog or notification, so the caller only borrows the pointer and must drop
 * it when the window ends. Button ids are made from DialogAnswer values and turned back on the way
 * out, and most windows sit on the application's top window.
 */
#include "app/mediator/windows/MediatorWindows.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/LocalEcuLoadPolicy.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "app/mediator/NewCalCreator.h"
#include "app/mediator/windows/CommsFailureDialog.h"
#include "app/mediator/windows/EcuPasswordDialog.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/NewCalWizard.h"
#include "app/mediator/windows/SafetyWarningDialog.h"
#include "app/ports/windows/PortSelectionDialog.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/EcuObject.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TaskDialog.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/control.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <optional>
#include <wx/clntdata.h>

namespace txcore {

using korr::DialogAnswer;
using korr::dialogAnswerFromId;
using korr::dialogAnswerId;

namespace {

// Raises the window and asks for the user's attention. The toolkit's request
// first lets the running event loop handle pending window events and fails
// without one (before the main loop starts, and in tests): then the window
// is only raised.
void requestAttention(wxTopLevelWindow& window)
{
    window.Raise();
    if (wxEventLoopBase::GetActive())
        window.RequestUserAttention();
}

// The mediator's view of one progress dialog. The dialog owns it as its
// client object, so the view dies with the dialog.
class ProgressView : public IEcuProgressView, public wxClientData
{
public:
    explicit ProgressView(EcuProgressDialog* dialog) : dialog_(dialog) {}

    EcuProgressDialog* dialog() const { return dialog_.get(); }
    // A dialog that no longer exists counts as done, so a caller waiting on the run does not wait
    // for a window that is gone.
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
    // Refresh only marks the window as needing paint; Update then paints it before returning, so
    // the dialog is brought up to date even when the caller does not get back to the event loop
    // soon.
    void paintNow() override
    {
        if (dialog_) {
            dialog_->Refresh();
            dialog_->Update();
        }
    }
    DialogAnswer showModal() override
    {
        // With no dialog left there is nobody to ask, and Cancel stands for the answer.
        if (!dialog_)
            return DialogAnswer::Cancel;
        // A run that is already over hands back its code directly, without entering a modal loop.
        // The code goes through the same conversion as one from ShowModal, so the caller sees no
        // difference.
        if (const std::optional<int> code = dialog_->endedBeforeShown())
            return dialogAnswerFromId(*code);
        return dialogAnswerFromId(dialog_->ShowModal());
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
        if (dialog_)
            requestAttention(*dialog_);
    }
    korr::Signal<>* changeConnectionClicked() override
    {
        if (!dialog_)
            return nullptr;
        // The button is added and bound on the first call only. Later calls return the same
        // signal, so one click is emitted once however often a caller asks for it.
        if (!dialog_->changeConnectionButton()) {
            korr::gui::wx::Button* button = dialog_->addChangeConnectionButton();
            // The handler keeps a bare pointer to this view. That holds because the dialog owns
            // the view as well as the button, and the view is not replaced while the dialog is up.
            button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { changeConnection_.emit(); });
        }
        return &changeConnection_;
    }

private:
    // Reads as null once the dialog is destroyed, which is why the methods above test it before
    // each use.
    korr::GuardedPtr<EcuProgressDialog> dialog_;
    korr::Signal<> changeConnection_;
};

} // namespace

IEcuProgressView* MediatorWindows::createProgressDialog(const korr::String& message,
                                                        vellora::EcuTransaction* transaction,
                                                        const vellora::TransactionSignals& signals)
{
    EcuProgressDialog* dialog = EcuProgressDialog::create(
        message, vellora::EcuTransactionPtr(transaction), signals, windowHost_);
    // Creation can yield no dialog. No view is made then, since nothing would own it, and the
    // caller has to cope with null.
    if (!dialog)
        return nullptr;
    dialog->destroyOnClose = true;
    auto* view = new ProgressView(dialog);
    // From here the dialog deletes the view. The pointer returned below is borrowed and must not
    // be deleted by the caller.
    dialog->SetClientObject(view);
    return view;
}

void MediatorWindows::destroyProgressDialog(IEcuProgressView* dialog)
{
    // The cast gives null for a null pointer and for a view of another class, so both are ignored.
    // Destroying the dialog takes the view with it, so the caller's pointer is of no use
    // afterwards.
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

bool MediatorWindows::setClipboardText(const korr::String& text)
{
    // The clipboard is shared with other programs and opening it can fail while one of them holds
    // it. That is reported as false, with nothing changed.
    if (!wxTheClipboard || !wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    // Each successful Open needs its Close, or the clipboard would stay held and other programs
    // could not use it.
    wxTheClipboard->Close();
    return true;
}

void MediatorWindows::addCommsFailure(const vellora::Operation& request,
                                      const vellora::Vdf* definition)
{
    const vellora::CommsCommand& command = request.command;
    // Write and read are told apart by the command code; every other code is reported as a general
    // command.
    const CommsFailureKind kind =
        command.code == vellora::commscode::kWrite  ? CommsFailureKind::Write
        : command.code == vellora::commscode::kRead ? CommsFailureKind::Read
                                                    : CommsFailureKind::Command;
    // The definition's objects that overlap the command's data give the failure readable names
    // beside the raw address and size. Without a definition the list stays empty and the failure
    // is still reported.
    std::vector<korr::String> names;
    if (definition)
        for (const vellora::EcuObject* object : definition->objectsOverlapping(command.dataRef()))
            names.push_back(object->name());
    CommsFailureDialog::addFailure(kind, command.address, command.size, names, windowHost_);
}

// ---- Task dialogs and notifications ----

namespace {

namespace gw = korr::gui::wx;

// The width the notes of a task dialog's command links are shortened to.
constexpr int kNoteWidth = 380;

// The cut is made in the middle, so the start and the end of a long note, such as a path, both
// stay readable. The width is measured with the font set on the screen context, so the default GUI
// font must be selected before the text is measured.
korr::String shortenedNote(const korr::String& note)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return korr::String(wxControl::Ellipsize(note, dc, wxELLIPSIZE_MIDDLE, kNoteWidth));
}

// Null when there is no application object or it has no top window; the dialogs here are then made
// without a parent.
wxWindow* mainFrame()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

gw::TaskDialogInfo taskInfo(const IMediatorDialogs::TaskPrompt& prompt)
{
    gw::TaskDialogInfo info;
    info.title = prompt.title;
    info.heading = prompt.heading;
    info.text = prompt.text;
    info.icon = gw::loadIcon(prompt.icon.toStdString());
    // Command links and ordinary buttons are filled by the same steps and differ only in the list
    // they go to. The id comes from dialogAnswerId, which is what lets dialogAnswerFromId read the
    // dialog's return code as the same answer later.
    auto add = [](std::vector<gw::ButtonDescription>& list,
                  const IMediatorDialogs::TaskButton& button) {
        const korr::String note = button.shortenNote ? shortenedNote(button.note) : button.note;
        gw::TaskDialogInfo::addButton(
            list, dialogAnswerId(button.id), button.text,
            button.isDefault ? gw::ButtonDescription::kDefault : 0, 0,
            button.icon.empty() ? gw::Icon() : gw::loadIcon(button.icon.toStdString()), note);
    };
    for (const IMediatorDialogs::TaskButton& button : prompt.commandButtons)
        add(info.commandLinks, button);
    for (const IMediatorDialogs::TaskButton& button : prompt.commonButtons)
        add(info.buttons, button);
    return info;
}

// The mediator's view of a non-modal dialog of the toolkit (a task dialog
// among them). The dialog owns it as its client object until the dialog
// ends, and drops it then.
class DialogWindowView : public IMediatorWindow, public wxClientData
{
public:
    explicit DialogWindowView(gw::Dialog* dialog) : dialog_(dialog) {}
    void requestClose() override
    {
        if (dialog_)
            dialog_->Close();
    }
    void raise() override
    {
        if (dialog_)
            requestAttention(*dialog_);
    }

private:
    korr::GuardedPtr<gw::Dialog> dialog_;
};

// Shows the task dialog without waiting, on the main frame; it is destroyed
// when it closes. `closed` hears the answer it ended with (Cancel when it
// was closed without a button) and the state of its check box. `inCorner`: shown
// without taking the focus, its right and bottom edges 10 pixels inside the
// main frame's.
IMediatorWindow* showTaskWindow(const gw::TaskDialogInfo& info,
                                std::function<void(DialogAnswer answer, bool ticked)> closed,
                                bool inCorner = false)
{
    // May be null. The dialog is then made without a parent, and a corner placement is skipped
    // below.
    wxWindow* frame = mainFrame();
    auto* dialog = new gw::TaskDialog(frame, info);
    dialog->destroyOnClose = true;
    auto* view = new DialogWindowView(dialog);
    dialog->SetClientObject(view);
    // The handler captures the dialog by bare pointer, which holds because it is connected to the
    // dialog's own signal. The caller's function is moved in, as it must outlive this call.
    dialog->closed.connect([dialog, closed = std::move(closed)] {
        const DialogAnswer answer = dialogAnswerFromId(dialog->GetReturnCode());
        const bool ticked = dialog->isVerificationChecked();
        // The view goes first: whoever hears the answer may open the next
        // dialog of the kind.
        dialog->SetClientObject(nullptr);
        // An empty function is allowed, for a caller that does not need the answer; calling it
        // untested would throw.
        if (closed)
            closed(answer, ticked);
    });
    if (inCorner) {
        if (frame) {
            const wxRect area = frame->GetScreenRect();
            const wxSize size = dialog->GetSize();
            // GetRight and GetBottom name the last pixel inside the frame, hence the + 1. With a
            // frame from x 0 to 999 and a dialog 300 wide, x is 999 - 10 - 300 + 1 = 690, so the
            // dialog covers 690 to 989 and ends 10 pixels before the frame's last one. The same
            // holds downwards.
            dialog->Move(area.GetRight() - 10 - size.x + 1, area.GetBottom() - 10 - size.y + 1);
        }
        dialog->ShowWithoutActivating();
    } else {
        dialog->Show();
    }
    // Valid until the dialog closes, when the handler above deletes it. A caller that keeps the
    // pointer has to forget it when `closed` is called.
    return view;
}

// A notification that owns the mediator's view of it: the view dies with
// the notification, which lives while the toolkit lists it as open.
class NotificationView;
struct MediatorNotification : gw::Notification
{
    std::unique_ptr<NotificationView> view;
};

// Lets the mediator close a notification it does not own. A close request after the notification
// is gone finds nothing to lock and does nothing.
class NotificationView : public IMediatorWindow
{
public:
    explicit NotificationView(const std::shared_ptr<MediatorNotification>& notification)
        : notification_(notification)
    {}
    void requestClose() override
    {
        // The last reference may be this one: the view is destroyed with it.
        if (gw::NotificationPtr notification = notification_.lock())
            gw::closeNotification(notification);
    }

private:
    // Weak because the notification owns this view: a shared pointer back would form a cycle, and
    // neither would ever be freed.
    std::weak_ptr<MediatorNotification> notification_;
};

IMediatorWindow* postMediatorNotification(const korr::String& html,
                                          std::vector<IMediatorDialogs::NotificationAction> actions)
{
    auto notification = std::make_shared<MediatorNotification>();
    notification->message = html;
    // The loop binds by reference, so each callback is moved out of the list rather than copied.
    for (auto& [label, action] : actions)
        notification->buttons.push_back(gw::NotificationButton{label, {}, std::move(action)});
    // Made only now because the view needs a shared pointer to an existing notification. The raw
    // pointer is taken before the notification is handed over, and it is good only as long as the
    // notification lives.
    notification->view = std::make_unique<NotificationView>(notification);
    IMediatorWindow* view = notification->view.get();
    gw::NotificationController::instance().add(notification);
    return view;
}

} // namespace

// ---- ECU events ----

IMediatorWindow* MediatorWindows::showWentOffline(const korr::String& applicationName,
                                                  std::function<void(DialogAnswer, bool)> closed)
{
    TaskPrompt prompt;
    prompt.title = korr::translate("Warning");
    prompt.heading = korr::translate("ECU Went Offline");
    prompt.text = korr::translate("The ECU may have been reset.  The calibration working copy\nmay "
                                  "be different to the data stored in the ECU.");
    prompt.icon = korr::String("warning.48x48.png");
    // The callback gets Yes to reconnect, Refresh to verify, Close to disconnect and Cancel to
    // ignore. Closing the window without a button also gives Cancel, so it means the same as
    // Ignore and not Disconnect.
    prompt.commandButtons = {
        {DialogAnswer::Yes, korr::translate("Reconnect"), korr::String("connect.png"),
         korr::translate("Reconnect to the ECU.  You will be asked to save any changes."), true},
        {DialogAnswer::Refresh, korr::translate("Verify"), korr::String("refresh.png"),
         korr::translate("Run a calibration verification and display any differences.")},
        {DialogAnswer::Close, korr::translate("Disconnect"), korr::String("disconnect.png"),
         korr::translate("Disconnect from the ECU.")},
        {DialogAnswer::Cancel, korr::translate("Ignore"), korr::String("skip.png"),
         korr::translate("Continue anyway.")},
    };
    // taskInfo fills in no check box, so its text is set on the result. The box's state comes back
    // as the callback's second argument.
    gw::TaskDialogInfo info = taskInfo(prompt);
    info.verificationText =
        korr::String(korr::translate("Don't ask again until restarting %0")).arg(applicationName);
    return showTaskWindow(info, std::move(closed));
}

IMediatorWindow* MediatorWindows::showEpkFailure(std::function<void(DialogAnswer)> closed)
{
    TaskPrompt prompt;
    prompt.title = korr::translate("EPK Verification Failure");
    prompt.heading = korr::translate("Incorrect ECU Type Detected");
    prompt.text = korr::translate("EPK verification failure: Continued use could corrupt the ECU");
    prompt.icon = korr::String("error.48x48.png");
    // Cancel is given to Disconnect here, unlike the offline window, where Cancel means carry on.
    // Swapping the two ids would turn a plain close of the window into staying connected.
    prompt.commandButtons = {
        {DialogAnswer::Cancel, korr::translate("Disconnect"), korr::String("disconnect.png"),
         korr::translate("Disconnect from the ECU.")},
        {DialogAnswer::Ok, korr::translate("Stay Connected"), korr::String("warning.png"),
         korr::translate("Stay connected to the ECU (not reccommended).")},
    };
    // Closed without a button, it ends with Cancel: disconnected, the safe
    // answer for a unit that does not match its definition.
    return showTaskWindow(taskInfo(prompt),
                          [closed = std::move(closed)](DialogAnswer answer, bool) {
                              if (closed)
                                  closed(answer);
                          });
}

IMediatorWindow*
MediatorWindows::showAutoStoreQuestion(const korr::String& applicationName,
                                       std::function<void(DialogAnswer, bool)> closed)
{
    TaskPrompt prompt;
    prompt.title = korr::String(korr::translate("Auto Store is off - %0")).arg(applicationName);
    prompt.heading = korr::translate("Turn on Auto Store?");
    prompt.text =
        korr::translate("Changes to the calibration are currently not permanently stored.");
    prompt.icon = korr::String("warning.48x48.png");
    // Ok turns the option on. Cancel leaves it off, and so does closing the window without a
    // button.
    prompt.commandButtons = {
        {DialogAnswer::Ok, korr::translate("Turn on Auto Store"), korr::String("go.png"),
         korr::translate("Changes to the calibration will be persistent.")},
        {DialogAnswer::Cancel, korr::translate("Leave Auto Store off"), korr::String("cross.png"),
         korr::translate("You will lose any changes following ECU reset -\nunless you 'Store "
                         "Changes in ECU' from the ECU menu.")},
    };
    gw::TaskDialogInfo info = taskInfo(prompt);
    info.verificationText =
        korr::String(korr::translate("Don't ask again until %0 is restarted")).arg(applicationName);
    // Shown in the frame's corner without taking the focus, so the question does not interrupt
    // what the user is typing.
    return showTaskWindow(info, std::move(closed), true);
}

IMediatorWindow* MediatorWindows::postSecuredNotification(std::function<void()> reconnect)
{
    // The message is HTML: the tags are put around the translated parts, which keeps markup out of
    // the texts to translate.
    const korr::String html =
        korr::String("<b>") + korr::translate("ECU Is Secured") + "</b><br/>" +
        korr::translate("Some data in the ECU will not be read/write enabled.");
    std::vector<NotificationAction> actions;
    actions.emplace_back(korr::translate("Reconnect"), std::move(reconnect));
    return postMediatorNotification(html, std::move(actions));
}

IMediatorWindow* MediatorWindows::postNotification(const korr::String& text,
                                                   std::vector<NotificationAction> actions)
{
    // The text takes the same path as the HTML message above and is not escaped on the way, so
    // characters such as < in it have to be written as markup by the caller.
    return postMediatorNotification(text, std::move(actions));
}

// ---- Calibration files ----

gw::TaskDialog* MediatorWindows::createTaskDialog(wxWindow* parent, const TaskPrompt& prompt)
{
    // Only built here, neither shown nor destroyed; both are left to the caller, as showTaskDialog
    // does.
    return new gw::TaskDialog(parent, taskInfo(prompt));
}

DialogAnswer MediatorWindows::showTaskDialog(const TaskPrompt& prompt)
{
    gw::TaskDialog* dialog = createTaskDialog(mainFrame(), prompt);
    const DialogAnswer answer = dialogAnswerFromId(dialog->ShowModal());
    // The dialog was made with new and a modal end only hides it, so it has to be destroyed here,
    // after its answer was read.
    dialog->Destroy();
    // Closing the dialog any other way counts as Cancel.
    bool known = false;
    // Both button lists are searched for the answer. With a prompt that offers only Yes and No, a
    // close by the window's frame matches neither and gives Cancel, so callers must handle Cancel
    // even when they offered no such button.
    for (const auto* list : {&prompt.commandButtons, &prompt.commonButtons})
        for (const TaskButton& button : *list)
            known = known || button.id == answer;
    return known ? answer : DialogAnswer::Cancel;
}

namespace {

// The toolkit reads this as pairs of description and pattern parted by bars. Text put in front
// must therefore keep whole pairs, as browseCalibrationFor does.
const wxString kCalibrationWildcard("Calibrations (*.cal)|*.cal|All files (*)|*");

// The file dialog's choice, empty when it was cancelled.
korr::String chosenPath(gw::FileDialog& dialog)
{
    // Any result other than OK gives an empty string, so callers test the path for emptiness and
    // need no separate flag for a cancelled dialog.
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return korr::String();
    return korr::String(dialog.GetPath());
}

} // namespace

korr::String MediatorWindows::browseCalibration(CalibrationBrowseMode mode,
                                                const korr::String& title,
                                                const korr::String& proposal,
                                                korr::String* description)
{
    // A browser function that has been set replaces the file dialog altogether. It alone gets
    // `description`; the file dialog below leaves that untouched.
    if (calibrationBrowser)
        return calibrationBrowser(mode, title, proposal, description);
    // The proposal is split into the folder the dialog starts in and the file name it suggests.
    const wxFileName proposed(proposal);
    const long style =
        mode == CalibrationBrowseMode::Open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
    gw::FileDialog dialog(mainFrame(), title, proposed.GetPath(), proposed.GetFullName(),
                          kCalibrationWildcard, style);
    return chosenPath(dialog);
}

korr::String MediatorWindows::browseCalibrationFor(CalibrationBrowseMode mode,
                                                   const korr::String& title,
                                                   vellora::ICalibration* filter)
{
    // As in browseCalibration, a function that has been set answers in place of the dialog, and
    // its result is returned unchanged.
    if (calibrationBrowserFor)
        return calibrationBrowserFor(mode, title, filter);
    wxString wildcard = kCalibrationWildcard;
    // The files named for the calibration's ECU come first.
    if (const vellora::Vdf* definition = filter ? filter->vdf() : nullptr) {
        // The padding choice is held by the services of the concrete calibration class. For
        // another implementation of the interface the cast gives null and the pattern is made
        // without padding.
        const auto* calibration = dynamic_cast<const vellora::Calibration*>(filter);
        const bool padded = calibration && calibration->services().identityFilterPadding;
        const vellora::EcuIdentity& identity = definition->identity();
        const korr::String plain = vellora::wildcardFilterFor(identity, korr::String("cal"), false);
        const korr::String patterns =
            padded ? vellora::wildcardFilterFor(identity, korr::String("cal"), true) : plain;
        // The new pair goes first, and the dialog starts with the first filter. With plain text P
        // and patterns Q the result begins "ECU calibrations (P)|Q|Calibrations (*.cal)|*.cal", so
        // the general filters stay available after it. P is the unpadded form even when Q is
        // padded.
        wildcard = wxString(korr::String(korr::translate("ECU calibrations"))) + " (" +
                   wxString(plain) + ")|" + wxString(patterns) + "|" + wildcard;
    }
    // Without settings of its own the object uses the application-wide store, here for the folder
    // the dialog starts in.
    korr::UserSettings& store = settings_ ? *settings_ : korr::UserSettings::instance();
    gw::FileDialog dialog(mainFrame(), title, wxString(store.calibrationsFolder()), wxString(),
                          wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return chosenPath(dialog);
}

bool MediatorWindows::askYesNo(const korr::String& text)
{
    // The box answers the Yes button's id (not the style bit wxYES).
    return dialogAnswerFromId(korr::gui::wx::AppMessageBox(text, wxYES_NO | wxICON_QUESTION)) ==
           DialogAnswer::Yes;
}

bool MediatorWindows::confirmOkCancel(const korr::String& text)
{
    // Only the OK button counts as consent; Cancel and closing the box both give false.
    return dialogAnswerFromId(korr::gui::wx::AppMessageBox(
               text, wxOK | wxCANCEL | wxICON_EXCLAMATION, mainFrame())) == DialogAnswer::Ok;
}

bool MediatorWindows::askYesNoDefaultNo(const korr::String& text)
{
    // No is the preselected button, so pressing Enter without reading answers false.
    return dialogAnswerFromId(korr::gui::wx::AppMessageBox(
               text, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, mainFrame())) == DialogAnswer::Yes;
}

DialogAnswer MediatorWindows::askYesNoCancel(const korr::String& text)
{
    const DialogAnswer answer = dialogAnswerFromId(
        korr::gui::wx::AppMessageBox(text, wxYES_NO | wxCANCEL | wxICON_QUESTION));
    // Whatever is neither Yes nor No becomes Cancel, so callers have three cases to handle and no
    // others.
    return answer == DialogAnswer::Yes || answer == DialogAnswer::No ? answer
                                                                     : DialogAnswer::Cancel;
}

EcuPasswordAnswer MediatorWindows::askEcuPassword(int mode, const korr::String& title,
                                                  vellora::Ecu* ecu)
{
    EcuPasswordAnswer answer;
    EcuPasswordDialog dialog(mainFrame(), title, mode, ecu);
    gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    answer.choice = int(dialog.choice());
    // The password is copied only when the user chose ok, so for another choice the answer keeps
    // its initial one. The choice and the default flag are filled in either way.
    if (answer.choice == EcuPasswordDialog::ok)
        answer.password = dialog.password();
    answer.setAsDefault = dialog.setAsDefault();
    return answer;
}

IEcuProgressView* MediatorWindows::showRequestProgress(const korr::String& message,
                                                       const vellora::TransactionSignals& signals,
                                                       std::function<void()> abort)
{
    // An empty transaction pointer is passed, so the dialog follows the run through the signals
    // alone. That is the difference from createProgressDialog, which also leaves the showing to
    // its caller.
    EcuProgressDialog* dialog =
        EcuProgressDialog::create(message, vellora::EcuTransactionPtr(), signals, windowHost_);
    if (!dialog)
        return nullptr;
    dialog->destroyOnClose = true;
    // An empty function is not connected, since calling it from the dialog's signal would throw.
    if (abort)
        dialog->aborted.connect(dialog, [abort] { abort(); });
    auto* view = new ProgressView(dialog);
    dialog->SetClientObject(view);
    // Shown through the view rather than directly, so that a run already over ends the dialog
    // instead of leaving it on screen.
    view->show();
    return view;
}

void MediatorWindows::showWarning(const korr::String& text)
{
    korr::gui::wx::AppWarningMessageBox(text, wxOK | wxICON_WARNING);
}

void MediatorWindows::showDetails(const korr::String& text, const korr::String& details)
{
    // The list holds one entry, an OK button that is also the default; its other fields keep their
    // initial values.
    std::vector<gw::ButtonDescription> buttons(1);
    buttons[0].id = dialogAnswerId(DialogAnswer::Ok);
    buttons[0].buttonFlags = gw::ButtonDescription::kDefault;
    gw::AppDetailedMessageBox(text, details, wxICON_WARNING, buttons);
}

void MediatorWindows::showInformation(const korr::String& text)
{
    korr::gui::wx::AppMessageBox(text, wxOK | wxICON_INFORMATION);
}

DialogAnswer MediatorWindows::askClearCalibration(const korr::String& applicationName,
                                                  const korr::String& text, bool& setDefaults)
{
    auto* dialog = new gw::CustomDialog(mainFrame(), applicationName, text);
    dialog->useTaskLook();
    dialog->addIcon(gw::loadIcon(gw::themedBoxIconName(wxICON_QUESTION)));
    auto* box = new gw::CheckBox(
        dialog, korr::translate("Set values to defaults where defined (recommended)."));
    // `setDefaults` goes both ways: it gives the box its first state here and takes the final one
    // after the dialog ends.
    box->SetValue(setDefaults);
    dialog->newContentRow(0, wxEXPAND | wxALL);
    dialog->addToRow(box, 0, wxALL, 5);
    // Yes and No with their stock labels; No is the default.
    dialog->addButtons(gw::themedBoxButtons(wxYES_NO | wxNO_DEFAULT));
    const DialogAnswer answer = dialogAnswerFromId(dialog->ShowModal());
    // The box is a child of the dialog, so it is read before Destroy. The value is written back
    // for every answer, Cancel included, so callers should look at the answer before using it.
    setDefaults = box->GetValue();
    dialog->Destroy();
    return answer == DialogAnswer::Yes || answer == DialogAnswer::No ? answer
                                                                     : DialogAnswer::Cancel;
}

// ---- The port selection ----

bool MediatorWindows::selectPortModal()
{
    PortSelectionDialog dialog(mainFrame(), settings_, portPanelOptions);
    // The dialog lives on the stack and is gone when this returns; the result says only whether it
    // ended with OK.
    return gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) == wxID_OK;
}

IMediatorWindow* MediatorWindows::openPortSelection(std::function<void()> accepted)
{
    auto* dialog = new PortSelectionDialog(mainFrame(), settings_, portPanelOptions);
    dialog->destroyOnClose = true;
    auto* view = new DialogWindowView(dialog);
    dialog->SetClientObject(view);
    // The view goes first: the connect that OK starts may open the next one.
    const auto drop = [dialog] { dialog->SetClientObject(nullptr); };
    // Setting the client object to null deletes the view. Should an end raise more than one of
    // these signals, a later drop finds no object and does nothing.
    dialog->rejected.connect(drop);
    dialog->closed.connect(drop);
    // The callback runs after the view is deleted, so the pointer returned below must not be used
    // from inside it.
    dialog->accepted.connect([dialog, accepted = std::move(accepted)] {
        dialog->SetClientObject(nullptr);
        if (accepted)
            accepted();
    });
    dialog->Show();
    return view;
}

// ---- New calibrations and installed definitions ----

namespace {

// The installation prompts on the main frame over the mediator's store.
class StorePrompts : public WxInstallPrompts
{
public:
    StorePrompts(wxWindow* parent, vellora::EcuInstallHandler* store)
        : WxInstallPrompts(parent), store_(store)
    {}
    vellora::EcuInstallHandler& store() override
    {
        // Without a store of its own it falls back to the base class's, so store() has a reference
        // to return in both cases.
        return store_ ? *store_ : WxInstallPrompts::store();
    }

private:
    vellora::EcuInstallHandler* store_;
};

// The new calibration wizard's host when the main frame gives none: no
// calibration held, definitions loaded from the store without prompts. The
// wizard owns it as its client object.
class StoreNewCalHost : public INewCalHost, public wxClientData
{
public:
    StoreNewCalHost(korr::ISettings& settings, vellora::EcuInstallHandler* store)
        : settings_(settings), store_(store)
    {}
    std::optional<vellora::EcuIdentity> currentIdentity() const override { return std::nullopt; }
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::InstalledEcu& installed) override
    {
        // The policy is made from these prompts, so they are declared first and, being destroyed
        // in reverse order, outlive it.
        StorePrompts prompts(mainFrame(), store_);
        LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::make(
            prompts, settings_, LocalEcuLoadPolicy::defaultTemporaryFolder());
        if (VdfPtr vdf = loadInstalledDefinition(policy, installed.identity))
            return vdf;
        // A definition that does not load becomes an exception naming its install path. A normal
        // return therefore carries a definition and never a null pointer.
        throw korr::Exception(korr::String(korr::translate("Failed to load ECU definition file %0"))
                                  .arg(installed.fullInstallPath(prompts.store())));
    }

private:
    korr::ISettings& settings_;
    vellora::EcuInstallHandler* store_;
};

} // namespace

void MediatorWindows::openNewCalWizard(
    const vellora::EcuIdentity* identity,
    std::function<void(std::function<std::shared_ptr<vellora::Calibration>()> make)> finished)
{
    korr::UserSettings& store = settings_ ? *settings_ : korr::UserSettings::instance();
    // A host is made only when none was given, so exactly one of the two pointers is set and the
    // dereference on the next line is valid.
    StoreNewCalHost* ownHost = newCalHost_ ? nullptr : new StoreNewCalHost(store, installs_);
    INewCalHost& host = newCalHost_ ? *newCalHost_ : *ownHost;
    auto* wizard = new NewCalWizard(mainFrame(), host, installs_);
    // The wizard holds the host by reference, so the host has to last as long as the wizard does.
    // Handing it over as the client object ties the two together; a host that was given from
    // outside is not owned here.
    if (ownHost)
        wizard->SetClientObject(ownHost);
    wizard->destroyOnClose = true;
    // The callback gets a function that makes the calibration, not the calibration itself, so it
    // can choose when the work is done. That function holds a bare pointer to the wizard, which
    // destroys itself on closing, so it must be called while the wizard still exists and not be
    // stored for later. A wizard that was cancelled calls nothing.
    wizard->finished.connect([finished = std::move(finished)](NewCalWizard* ended, bool ok) {
        if (ok && finished)
            finished([ended] { return ended->newCalibration(); });
    });
    // The identity is optional; when given, it is chosen before the wizard starts running.
    if (identity)
        wizard->selectIdentity(*identity);
    // Returns without waiting for the user; the outcome arrives through the signal connected
    // above.
    wizard->runModeless();
}

bool MediatorWindows::offerDefinitionUpdate(const vellora::InstalledEcu& installed)
{
    korr::UserSettings& store = settings_ ? *settings_ : korr::UserSettings::instance();
    // As in openVdf, the prompts come before the policy made from them so that they are destroyed
    // after it. They use this object's store when it has one.
    StorePrompts prompts(mainFrame(), installs_);
    LocalEcuLoadPolicy policy =
        LocalEcuLoadPolicy::make(prompts, store, LocalEcuLoadPolicy::defaultTemporaryFolder());
    return PromptReinstallModifiedEcu(policy, installed);
}

} // namespace txcore
