/*
 * Carries out the installation flow's questions and progress with windows, all under the one
 * parent that parentWindow() resolves on each call. An installation's work runs on a worker thread
 * while a nested event loop keeps the main thread handling events, and its exceptions come back to
 * the caller. Settings trouble never stops the flow: folders read as empty and failed saves are
 * dropped. The picker and the search wizard are reached through global hooks, and an empty hook
 * counts as a cancelled answer.
 */
#include "app/installation/windows/WxInstallPrompts.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/ProgressDialog.h"
#include "gui/windows/TaskDialog.h"
#include "gui/windows/Toaster.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

korr::Settings* fullSettings()
{
    return dynamic_cast<korr::Settings*>(korr::installedUserSettings());
}

// The progress of one installation in a ProgressDialog with its log.
class WxInstallProgress : public InstallProgress
{
public:
    explicit WxInstallProgress(wxWindow* parent)
        : dialog_(new gw::ProgressDialog(parent, korr::String(L"Install ECU Definition"),
                                         gw::ProgressDialog::ShowLog))
    {}

    ~WxInstallProgress() override { close(); }

    // Blocks the caller until work has finished, though events are still handled meanwhile. work
    // runs off the main thread, so it must not touch windows directly. Can be called again on the
    // same object, as each call has its own loop and thread.
    bool run(const korr::String& message, const std::function<void()>& work) override
    {
        if (dialog_) {
            dialog_->addMessage(message, gw::ProgressDialog::PlainLevel, true);
            dialog_->setProgress(-1.0);
        }
        std::exception_ptr failure;
        std::atomic<bool> done{false};
        {
            // The other windows wait; the dialog stays responsive.
            wxWindowDisabler disabler(dialog_.get());
            if (dialog_)
                dialog_->Show();
            wxGUIEventLoop loop;
            std::thread worker([&] {
                try {
                    // An exception leaving a thread function would terminate the program, so it is
                    // kept here and rethrown on the main thread after the join.
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
                // Must be set before the exit call is queued. In the reverse order the loop could
                // end while done is still false, and the next Run() would have nothing left to end
                // it.
                done = true;
                // The loop is left on the main thread, because CallAfter queues the call there.
                wxTheApp->CallAfter([&loop] {
                    if (loop.IsRunning())
                        loop.Exit();
                });
            });
            // Work that finishes before this test skips the loop altogether; if the loop ends for
            // another reason while work still runs, it is started again.
            while (!done) {
                loop.Run();
            }
            worker.join();
            // The call that ended the loop may still be queued: let it run
            // against a loop that is no longer running.
            wxTheApp->ProcessPendingEvents();
        }
        // By now the other windows are enabled again and the thread is joined, so the caller can
        // show the error in a window of its own.
        if (failure)
            std::rethrow_exception(failure);
        // False means that the dialog was hidden or destroyed meanwhile, not that the work failed;
        // failure arrives as an exception.
        return dialog_ && dialog_->IsShown();
    }

    void addLine(const korr::String& text, bool error) override
    {
        if (dialog_)
            dialog_->addMessage(text,
                                error ? gw::ProgressDialog::ErrorLevel
                                      : gw::ProgressDialog::PlainLevel,
                                true);
    }

    void setFull() override
    {
        if (dialog_)
            dialog_->setProgress(1.0);
    }

    void waitForUser() override
    {
        if (!dialog_)
            return;
        dialog_->finish();
        // run() showed the dialog without modality, so it is hidden first and ShowModal can show
        // it again as a modal one.
        dialog_->Hide();
        gw::runModalLoop(*dialog_, [this] { return dialog_->ShowModal(); });
    }

    void close() override
    {
        if (dialog_) {
            gw::ProgressDialog* dialog = dialog_.get();
            // Cleared before Destroy() so that a second close(), such as the destructor's after an
            // explicit one, does nothing.
            dialog_ = nullptr;
            dialog->Destroy();
        }
    }

private:
    // Weak, as the toolkit may destroy the dialog first; the reference then turns null, and each
    // method tests it before use.
    wxWeakRef<gw::ProgressDialog> dialog_;
};

} // namespace

WxInstallPrompts::WxInstallPrompts(wxWindow* parent) : parent_(parent) {}

wxWindow* WxInstallPrompts::parentWindow() const
{
    if (parent_ != nullptr)
        return parent_;
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

korr::String WxInstallPrompts::appDisplayName() const
{
    return korr::String(korr::appName);
}

korr::DialogAnswer WxInstallPrompts::askTask(const TaskPrompt& prompt)
{
    gw::TaskDialogInfo info;
    info.title = prompt.title;
    info.heading = prompt.instruction;
    info.text = prompt.content;
    info.icon = gw::loadIcon(prompt.icon.toStdString());
    // Each command's answer becomes a button id here, and dialogAnswerFromId turns the pressed id
    // back into an answer below.
    for (const TaskCommand& command : prompt.commands)
        gw::TaskDialogInfo::addButton(info.commandLinks, korr::dialogAnswerId(command.id),
                                      command.text, 0, 0, gw::loadIcon(command.icon.toStdString()),
                                      command.note);
    if (prompt.cancelButton)
        gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String(L"&Cancel"));
    gw::TaskDialog dialog(parentWindow(), info);
    const korr::DialogAnswer answer = korr::dialogAnswerFromId(dialog.ShowModal());
    // Closing the dialog any other way counts as Cancel.
    if (answer == korr::DialogAnswer::Cancel || prompt.command(answer) == nullptr)
        return korr::DialogAnswer::Cancel;
    return answer;
}

bool WxInstallPrompts::chooseFile(const FilePrompt& prompt, FileChoice& choice)
{
    if (fileAnswer)
        return fileAnswer(prompt, choice);
    gw::FileDialog dialog(parentWindow(), prompt.title, prompt.folder, wxString(), prompt.filter,
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // On cancel, choice is left as the caller passed it.
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return false;
    choice.path = korr::String(dialog.GetPath());
    choice.folder = korr::String(dialog.GetDirectory());
    return true;
}

korr::String WxInstallPrompts::lastFolder(const korr::String& key)
{
    korr::Settings* settings = fullSettings();
    if (settings == nullptr)
        return korr::String();
    try {
        return settings->getLastFolder(key);
    } catch (const korr::Exception&) {
        return korr::String();
    }
}

void WxInstallPrompts::storeLastFolder(const korr::String& key, const korr::String& folder)
{
    korr::Settings* settings = fullSettings();
    if (settings == nullptr)
        return;
    try {
        settings->setLastFolder(key, folder);
        // Saved at once, so the folder does not depend on a later save.
        settings->saveIfDirty();
    } catch (const korr::Exception&) {
        // The store logged it; the folder is only a convenience.
    }
}

std::unique_ptr<InstallProgress> WxInstallPrompts::openProgress()
{
    return std::make_unique<WxInstallProgress>(parentWindow());
}

void WxInstallPrompts::announce(const Announcement& announcement)
{
    gw::NotificationController& host = gw::NotificationController::instance();
    if (host.hasMainWindow()) {
        auto notification = std::make_shared<gw::Notification>();
        notification->icon = gw::loadIcon(announcement.icon.toStdString());
        notification->message = announcement.hostText;
        host.add(notification);
        // The panel is looked at only after add(), and may still be null; the closing time is then
        // not set.
        if (notification->panel)
            notification->panel->setAutoClose(announcement.milliseconds);
        return;
    }
    wxWindow* owner = parentWindow();
    // With neither a main window nor an owner, the announcement is dropped.
    if (owner == nullptr)
        return;
    auto* toaster = new gw::SimpleToaster(owner);
    toaster->setText(announcement.title, announcement.message);
    toaster->setIcon(gw::loadIcon(announcement.icon.toStdString()));
    toaster->fit();
    // Nothing here keeps or deletes the toaster, so it has to destroy itself once hidden.
    toaster->setDestroyOnHide();
    toaster->setAutoHide();
    toaster->show(300, 1);
}

bool WxInstallPrompts::pickInstalled(const vellora::EcuIdentity* preselect,
                                     vellora::InstalledEcu& chosen)
{
    const InstalledEcuPickerRunner& runner = InstalledEcuPickerRunnerHook::get();
    return runner ? runner(parentWindow(), preselect, chosen) : false;
}

bool WxInstallPrompts::searchFlowOpen()
{
    const DefinitionSearchRunner& runner = DefinitionSearchRunnerHook::get();
    // isOpen and run are tested separately, since a runner may have either one unset.
    return runner.isOpen ? runner.isOpen() : false;
}

korr::DialogAnswer WxInstallPrompts::runSearchFlow(const vellora::EcuIdentity& identity,
                                                   bool skipSettings, korr::String& chosenFile)
{
    const DefinitionSearchRunner& runner = DefinitionSearchRunnerHook::get();
    if (!runner.run)
        return korr::DialogAnswer::Cancel;
    return korr::dialogAnswerFromId(runner.run(parentWindow(), identity, skipSettings, chosenFile));
}

} // namespace txcore
