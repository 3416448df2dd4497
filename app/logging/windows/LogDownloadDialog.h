#pragma once
// txcore::LogDownloadDialog, "Log Download": downloads the ECU's internal
// log, processes it into a log file and saves it.
//
// The sequence: once the window exists the dialog makes the download
// transaction and has the mediator run it, answering its two questions
// (TransferRateSwitchDialog, LogDownloadEraseDialog) and showing its
// messages (every level but progress detail in the list, at level 0; the
// detail on the second status line) and its progress. A finished download,
// or partial data the user chose to keep, is processed on a
// vellora::ProcessLogThread into a temporary file ("proclog..."), with log
// notes (dates, application, "EMS" and the definition, the ECU's serial).
// Failures end in a red line and the header; "Erase failed" (27) keeps the
// log for saving.
//
// Saving: the file picker's path (with the ".stf" extension unless it ends
// in "stf"), either named automatically from the folder and the pattern
// ("LogDownloadDialog/auto_filename_format", "%counter%" being the
// download's own counter, which advances once per saved log) or chosen in
// the picker, which turns automatic naming off. Unedited notes: the
// processed file is moved there in the background. Edited notes: a copy is
// written with the notes text of the store replaced (or appended) and the
// processed file is deleted. Saved, the window opens the log as chosen in
// "Open log in" and closes. Cancel asks before it aborts a running
// download ("Process Data" keeps what was read) or discards an unsaved log.
// Closing during processing stops the thread; the temporary file goes with
// the window.
//
// Modeless; it destroys itself when it closes. Main thread only.
#include "app/logging/windows/LogDownloadPrompts.h"
#include "app/mediator/IMediatorDialogs.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/runtime/shell/AsyncFileMove.h"
#include "ecu/commsapi/EcuError.h"
#include "gui/widgets/Dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <wx/timer.h>

class EcuMediator;
class wxComboBox;
class wxGauge;

namespace korr {
class ISession;
namespace gui::wx {
class Button;
class CheckBox;
class DirBrowseEdit;
class FileBrowseEdit;
class IconLabel;
class Label;
class ModelGridAuto;
class RichTextEdit;
class ButtonEdit;
} // namespace gui::wx
} // namespace korr
namespace vellora {
class EcuDownloadLog;
class ProcessLogThread;
} // namespace vellora

namespace txcore {

struct LogDownloadMessage
{
    korr::String text;
    std::int32_t level = 0;
};

// One untitled column; rows of a level other than 0 on opaque red.
struct LogDownloadMessageTraits : korr::FieldTraits<LogDownloadMessage>
{
    LogDownloadMessageTraits();
};

using LogDownloadMessageModel = korr::DequeModel<LogDownloadMessage, LogDownloadMessageTraits>;

class LogDownloadDialog : public korr::gui::wx::Dialog, public korr::SimpleAsyncFileOperation
{
public:
    // The entries of "Open log in" (their client data).
    enum OpenOption : int
    {
        OpenNone = 0,
        OpenVorm99 = 1,
        OpenLumo = 3,
        OpenLumoPro = 4,
        OpenLogPlayback = 5,
    };

    // `session` (may be null) fills the names' ECU placeholders.
    LogDownloadDialog(wxWindow* parent, EcuMediator& mediator,
                      const korr::ISession* session = nullptr);
    ~LogDownloadDialog() override;

    // ---- The sequence ----
    void start();
    void addMessage(const korr::String& text, std::int32_t level);
    void completeDownload(vellora::EcuError code, const korr::String& message);
    void refreshProgress();
    void showFailure(const korr::String& text);
    void showSuccess(const korr::String& text);
    // The slots of the transaction's messages and of its end.
    void onTransactionMessage(const korr::String& text, vellora::CommsMsgLevel level);
    // The transaction's and the processing's progress; the bar shows it
    // within its range (a failed port open reports -1).
    void onTransactionProgress(double fraction);
    void onTransactionComplete(vellora::EcuError code);

    // ---- The window ----
    korr::String autoFileName() const;
    void updateAutoFileName();
    void onAutoFileNamingChanged();
    void editFileNameFormat();
    void onFileChosen();
    void updateButtonLabels();
    void updateControlStates();
    void save();
    void accept() override;
    void reject() override;
    void onClose(wxCloseEvent& event) override;

    // ---- State ----
    bool transactionAlive() const { return !transaction_.isNull(); }
    bool downloaded() const { return downloaded_; }
    bool saved() const { return saved_; }
    bool processing() const { return processThread_ != nullptr; }
    const korr::String& rawLogFile() const { return rawLogFile_; }
    const korr::String& processedLogPath() const { return processedLogPath_; }
    const korr::String& targetPath() const { return targetPath_; }
    const korr::String& notesXml() const { return notesXml_; }
    double progressFraction() const { return progressFraction_; }
    LogDownloadMessageModel& messages() { return messages_; }
    vellora::EcuDownloadLog* transaction() const;

    // ---- Controls ----
    korr::gui::wx::IconLabel* header() const { return header_; }
    korr::gui::wx::ModelGridAuto* messageGrid() const { return grid_; }
    korr::gui::wx::Label* statusLine() const { return status1_; }
    korr::gui::wx::Label* statusLine2() const { return status2_; }
    wxGauge* progressBar() const { return progress_; }
    korr::gui::wx::FileBrowseEdit* filePicker() const { return filePicker_; }
    korr::gui::wx::CheckBox* autoNamingBox() const { return autoName_; }
    korr::gui::wx::DirBrowseEdit* folderPicker() const { return folderPicker_; }
    korr::gui::wx::ButtonEdit* formatEdit() const { return formatEdit_; }
    korr::gui::wx::RichTextEdit* notesEdit() const { return notes_; }
    wxComboBox* openInChoice() const { return openIn_; }
    korr::gui::wx::Button* saveButton() const { return saveButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }

    // The text of the header.
    korr::String headerText() const;
    // The mediator's view of the window; it dies with the window.
    IMediatorWindow* windowView();

private:
    class WindowView;
    // Transaction providers and slots.
    void rawLogPath(korr::String& path);
    int askEraseAction();
    bool askTransferRate(TransferRateRequest& request);
    void startProcessing();
    void onProcessStatus(const korr::String& text);
    void onProcessFinished(vellora::EcuError code, const korr::String& message);
    void setHeader(const char* icon, const korr::String& text);

    // Saving.
    void writeLogFile();
    bool writeNotesCopy(const korr::String& source);
    void onSaved();
    void openLog(const korr::String& path);
    void onProgress(double fraction) override;
    void onFinished(bool succeeded, std::uint32_t errorCode) override;
    void onMoveFinished(bool succeeded, std::uint32_t errorCode);

    EcuMediator& mediator_;
    const korr::ISession* session_;
    korr::GuardedPtr<vellora::EcuDownloadLog> transaction_;
    LogDownloadMessageModel messages_;
    std::unique_ptr<vellora::ProcessLogThread> processThread_;
    std::unique_ptr<korr::AsyncFileMove> fileMove_;
    // Reached by the move's thread: the dialog while it lives.
    std::shared_ptr<LogDownloadDialog*> alive_;
    korr::String rawLogFile_;
    korr::String processedLogPath_;
    korr::String notesAtProcessing_;
    korr::String notesXml_;
    korr::String targetPath_;
    double progressFraction_ = 0.0;
    korr::String statusText_;
    bool statusChanged_ = false;
    bool processPartialData_ = false;
    bool downloaded_ = false;
    bool saved_ = false;
    bool overwriteConfirmed_ = false;
    wxTimer refreshTimer_;
    std::unique_ptr<IMediatorWindow> windowView_;

    korr::gui::wx::IconLabel* header_ = nullptr;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Label* status1_ = nullptr;
    korr::gui::wx::Label* status2_ = nullptr;
    wxGauge* progress_ = nullptr;
    korr::gui::wx::Label* saveTitle_ = nullptr;
    korr::gui::wx::FileBrowseEdit* filePicker_ = nullptr;
    korr::gui::wx::CheckBox* autoName_ = nullptr;
    korr::gui::wx::Label* folderLabel_ = nullptr;
    korr::gui::wx::DirBrowseEdit* folderPicker_ = nullptr;
    korr::gui::wx::Label* formatLabel_ = nullptr;
    korr::gui::wx::ButtonEdit* formatEdit_ = nullptr;
    korr::gui::wx::Label* notesTitle_ = nullptr;
    korr::gui::wx::RichTextEdit* notes_ = nullptr;
    wxComboBox* openIn_ = nullptr;
    korr::gui::wx::Button* saveButton_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
};

// The mediator's one download window: shown when open, else made on the
// parent (the main frame) and shown without waiting.
IMediatorWindow* openLogDownloadWindow(wxWindow* parent, EcuMediator& mediator,
                                       const korr::ISession* session);

} // namespace txcore
