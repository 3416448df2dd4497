#include "app/file_operations/ProcessLogDialog.h"

#include "analysis/logger/ProcessLogThread.h"
#include "app/logging/windows/OpenLogIn.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <exception>
#include <wx/weakref.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

korr::String processLogText(const char* text)
{
    return korr::translate(korr::String(text));
}

} // namespace

ProcessLogDialog::ProcessLogDialog(wxWindow* parent, korr::UserSettings& user)
    : ProgressDialog(parent, processLogText("Process Raw Log - ") + korr::String(korr::appName)),
      user_(user), thread_(std::make_unique<vellora::ProcessLogThread>())
{
    destroyOnClose = true;
    thread_->messageSignal.connect(this, [this](korr::String text) { addMessage(text); });
    thread_->progressSignal.connect(this, [this](double fraction) { setProgress(fraction); });
    thread_->finishedSignal.connect(
        this, [this](vellora::EcuError code, korr::String text) { onFinished(code, text); });
    aborted.connect(this, [this] { onAbort(); });
}

ProcessLogDialog::~ProcessLogDialog()
{
    // The path goes first, then the thread (which stops and waits for its
    // worker), then the dialog.
    temporaryPath_ = korr::String();
    thread_.reset();
}

void ProcessLogDialog::start(const korr::String& inputPath, vellora::ICalibration& calibration)
{
    addMessage(korr::String(processLogText("Processing %1")).arg(inputPath));
    Show();
    try {
        temporaryPath_ = korr::GenerateTemporaryFileName(korr::String("intlogprocessed"),
                                                         korr::specialFolderPath(1, true));
        thread_->start(inputPath, temporaryPath_, calibration);
    } catch (const std::exception& e) {
        const korr::String text = korr::messageOf(e);
        gw::showError(korr::String(processLogText("Failed to process log file: %0")).arg(text),
                      wxOK, this);
        closeDialog();
    }
}

void ProcessLogDialog::onAbort()
{
    // The run flag cleared and the worker woken: it leaves at its next
    // check, and the dialog closes without a word. A result already on its
    // way counts for nothing.
    aborted_ = true;
    if (thread_)
        thread_->stop();
}

void ProcessLogDialog::onFinished(vellora::EcuError code, const korr::String& text)
{
    if (aborted_) {
        closeDialog();
        return;
    }
    if (code == vellora::ProcessLogThread::kSucceeded) {
        finish();
        saveProcessedLog();
        return;
    }
    if (code != vellora::ProcessLogThread::kStopped)
        gw::showError(korr::String(processLogText("Failed to process log file: %0")).arg(text),
                      wxOK, this);
    closeDialog();
}

void ProcessLogDialog::saveProcessedLog()
{
    // The chooser, a child of this dialog, is gone before the dialog is
    // closed: a later modal loop deletes the closed dialog with its
    // children.
    korr::String target;
    {
        gw::FileDialog chooser(this, processLogText("Save Processed Log"), user_.logsFolder(),
                               wxString(), stfLogFileFilter(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (gw::runModalLoop(chooser, [&chooser] { return chooser.ShowModal(); }) == wxID_OK)
            target = chooser.path();
    }
    if (target.empty()) {
        // The processed log stays in the temporary file.
        closeDialog();
        return;
    }
    if (!korr::moveFile(temporaryPath_, target, true)) {
        gw::AppMessageBox(processLogText("Failed to save file."), wxOK | wxICON_INFORMATION, this);
        closeDialog();
        return;
    }
    // Nothing of the dialog is touched once it is closed.
    wxWindow* parent = GetParent();
    closeDialog();
    showOpenLogDialog(parent, target);
}

void ProcessLogDialog::closeDialog()
{
    Hide();
    Destroy();
}

void processRawLog(wxWindow* parent, vellora::Ecu* ecu, korr::UserSettings& user)
{
    if (!ecu || !ecu->calibration()) {
        gw::AppWarningMessageBox(
            processLogText(
                "You must open an appropriate calibration before you can process an internal log."),
            wxOK, parent);
        return;
    }
    korr::UserFolders& folders = user.folders();
    gw::FileDialog chooser(parent, processLogText("Process Raw Log"), folders.lastRawLog,
                           wxString(),
                           processLogText("Internal Logs (*.bin)|*.bin|All Files (*.*)|*.*"),
                           wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(chooser, [&chooser] { return chooser.ShowModal(); }) != wxID_OK)
        return;
    const korr::String path = chooser.path();
    folders.lastRawLog = korr::parentPath(path);
    user.save();
    auto* dialog = new ProcessLogDialog(parent, user);
    dialog->start(path, *ecu);
}

} // namespace txcore
