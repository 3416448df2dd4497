#include "app/logging/windows/LogDownloadDialog.h"

#include "analysis/logger/ProcessLogThread.h"
#include "analysis/logs/LogNotes.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/logging/LogDownloadNames.h"
#include "app/logging/LogFileNameFormatter.h"
#include "app/logging/windows/LogFileNameFormatDialog.h"
#include "app/logging/windows/OpenLogIn.h"
#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuDownloadLog.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TaskDialog.h"
#include "platform/shell/Launch.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cmath>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;
using vellora::EcuError;

namespace {

constexpr EcuError kAbortedFlag = 0x1000000;
constexpr EcuError kNothingToDownload = 12;
constexpr EcuError kException = 14;
constexpr EcuError kEraseFailed = 27;
constexpr int kRefreshMs = 50;
const wchar_t* const kFormatKey = L"LogDownloadDialog/auto_filename_format";
constexpr std::uint16_t kNotesItem = 138;
constexpr std::uint16_t kNotesText = 1135;

korr::String t(const char* text)
{
    return korr::translate(text);
}

// Binds the window to its help id; the window keeps its own label.
void bindHelp(const char* id, wxWindow* window)
{
    const wxString label = window->GetLabel();
    const bool labelled = dynamic_cast<korr::gui::wx::Label*>(window) ||
                          dynamic_cast<korr::gui::wx::Button*>(window) ||
                          dynamic_cast<korr::gui::wx::CheckBox*>(window);
    try {
        korr::assignHelpId(id, window);
    } catch (const std::exception&) {
        return;
    }
    if (labelled)
        window->SetLabel(label);
}

gw::Label* boldLabel(wxWindow* parent, const char* text)
{
    auto* label = new gw::Label(parent, t(text));
    wxFont font = label->GetFont();
    font.MakeBold();
    label->SetFont(font);
    return label;
}

// The task dialog of the description, shown modally: the id it ended with.
int askTask(wxWindow* parent, const gw::TaskDialogInfo& info)
{
    auto* dialog = new gw::TaskDialog(parent, info);
    const int id = dialog->ShowModal();
    dialog->Destroy();
    return id;
}

void addCommand(gw::TaskDialogInfo& info, int id, const char* text, const char* icon,
                const char* note)
{
    gw::TaskDialogInfo::addButton(info.commandLinks, id, t(text), 0, 0, gw::loadIcon(icon),
                                  t(note));
}

korr::String openOptionText(int option)
{
    switch (option) {
    case LogDownloadDialog::OpenNone:
        return t("<none>");
    case LogDownloadDialog::OpenVorm99:
        return t("VORM99");
    case LogDownloadDialog::OpenLumo:
        return t("LUMO");
    case LogDownloadDialog::OpenLumoPro:
        return t("LUMO Pro");
    case LogDownloadDialog::OpenLogPlayback:
        return t("Log Playback");
    default:
        return korr::String();
    }
}

// The user settings' file; a failure to write it is logged, not raised.
void saveUserSettings()
{
    try {
        korr::UserSettings::instance().save();
    } catch (const korr::Exception& e) {
        korr::logging::logWarning("LogDownloadDialog: ", e.message());
    }
}

korr::String logFolder()
{
    korr::String folder = korr::UserSettings::instance().folders().lastLog;
    if (folder.empty()) {
        folder = korr::programDataPath(korr::String("Logs"));
        korr::createDirectories(folder);
    }
    return folder;
}

// The download of help-generation mode: the messages and the end of a
// successful download, on a later turn of the event loop, without an ECU.
class FakeDownloadLogTransaction : public vellora::EcuDownloadLog
{
public:
    FakeDownloadLogTransaction() : vellora::EcuDownloadLog(korr::String()) {}
    bool run() override
    {
        // Nothing is queued with the comms: the transaction keeps itself
        // until it ends.
        self_ = this;
        korr::GuardedPtr<FakeDownloadLogTransaction> self(this);
        if (wxTheApp)
            wxTheApp->CallAfter([self] {
                if (self)
                    self->finish();
            });
        log(t("Receiving Log..."), vellora::CommsMsgInfo);
        return true;
    }

private:
    void finish()
    {
        log(korr::String(t("Block %0 of %1...")).arg(256).arg(256).str(), vellora::CommsMsgDetail);
        clientSignals().progress->emit(1.0);
        log(t("Log download completed."), vellora::CommsMsgInfo);
        log(korr::String(t("Read log in %1 seconds.")).arg(korr::String("2.3")).str(),
            vellora::CommsMsgInfo);
        const vellora::EcuTransactionPtr keep = std::move(self_);
        complete(0);
    }

    vellora::EcuTransactionPtr self_;
};

} // namespace

LogDownloadMessageTraits::LogDownloadMessageTraits()
{
    Field& field = addField(korr::String());
    field.displayTextFunction = [](const LogDownloadMessage& m) { return m.text; };
    field.secondTextFunction = [](const LogDownloadMessage& m) { return m.text; };
    field.colourFunctions[korr::BackgroundColourRole] = [](const LogDownloadMessage& m,
                                                           korr::RgbaColour& colour) {
        if (m.level == 0)
            return false;
        colour = {255, 0, 0, 255};
        return true;
    };
}

// ---- Construction ----

LogDownloadDialog::LogDownloadDialog(wxWindow* parent, EcuMediator& mediator,
                                     const korr::ISession* session)
    : gw::Dialog(parent, t("Log Download"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY,
                 "LogDownloadDialog"),
      mediator_(mediator), session_(session), alive_(std::make_shared<LogDownloadDialog*>(this))
{
    destroyOnClose = true;
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    header_ =
        new gw::IconLabel(this, gw::loadIcon("icon_big_download.png"), t("Downloading Log..."));
    wxFont bold = header_->GetFont();
    bold.MakeBold();
    header_->SetFont(bold);
    sizer->Add(header_, 0, wxALL | wxEXPAND, gap);
    grid_ = new gw::ModelGridAuto(this, 0, &messages_);
    grid_->SetMinSize(wxSize(FromDIP(420), FromDIP(140)));
    sizer->Add(grid_, 1, wxLEFT | wxRIGHT | wxEXPAND, gap);
    status1_ = new gw::Label(this, t("Preparing..."));
    status2_ = new gw::Label(this, korr::String());
    progress_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                            wxGA_HORIZONTAL | wxGA_SMOOTH);
    sizer->Add(status1_, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, gap);
    sizer->Add(status2_, 0, wxLEFT | wxRIGHT | wxEXPAND, gap);
    sizer->Add(progress_, 0, wxALL | wxEXPAND, gap);
    sizer->Add(new wxStaticLine(this), 0, wxLEFT | wxRIGHT | wxEXPAND, gap);

    saveTitle_ = boldLabel(this, "Save Log As");
    sizer->Add(saveTitle_, 0, wxALL, gap);
    filePicker_ = new gw::FileBrowseEdit(this, korr::String("..."));
    filePicker_->setMessage(t("Save log file"));
    filePicker_->setWildcard(stfLogFileFilter());
    filePicker_->setStyle(wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const korr::String folder = logFolder();
    filePicker_->setDirectory(folder);
    sizer->Add(filePicker_, 0, wxLEFT | wxRIGHT | wxEXPAND, gap);
    autoName_ = new gw::CheckBox(this, t("Auto File Naming"));
    autoName_->SetValue(korr::UserSettings::instance().options().logWizardAutoFilename);
    sizer->Add(autoName_, 0, wxALL, gap);
    auto* naming = new wxFlexGridSizer(2, gap, gap);
    naming->AddGrowableCol(1);
    folderLabel_ = new gw::Label(this, t("Folder"));
    folderPicker_ = new gw::DirBrowseEdit(this, korr::String("..."));
    folderPicker_->setMessage(
        t("Select a base folder in which Internal Logging subfolders will be created."));
    folderPicker_->setValue(folder);
    formatLabel_ = new gw::Label(this, t("Format"));
    korr::String pattern("%datetime%");
    if (korr::ISettings* user = korr::installedUserSettings())
        pattern = user->value(korr::String(kFormatKey), korr::Variant(pattern)).toString();
    formatEdit_ = new gw::ButtonEdit(this, pattern, korr::String("..."));
    naming->Add(folderLabel_, 0, wxALIGN_CENTER_VERTICAL);
    naming->Add(folderPicker_, 1, wxEXPAND);
    naming->Add(formatLabel_, 0, wxALIGN_CENTER_VERTICAL);
    naming->Add(formatEdit_, 1, wxEXPAND);
    sizer->Add(naming, 0, wxLEFT | wxRIGHT | wxEXPAND, gap);
    sizer->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, gap);

    notesTitle_ = boldLabel(this, "Log File Notes");
    sizer->Add(notesTitle_, 0, wxLEFT | wxRIGHT, gap);
    notes_ = new gw::RichTextEdit(this, korr::String(), wxTE_MULTILINE);
    notes_->SetMinSize(wxSize(-1, FromDIP(60)));
    sizer->Add(notes_, 0, wxALL | wxEXPAND, gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* openInLabel = new gw::Label(this, t("Open log in: "));
    buttons->Add(openInLabel, 0, wxALIGN_CENTER_VERTICAL);
    openIn_ = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             nullptr, wxCB_READONLY);
    std::vector<int> options{OpenNone};
    if (isVorm99Installed())
        options.push_back(OpenVorm99);
    if (isLumoInstalled())
        options.push_back(OpenLumo);
    if (isLumoProInstalled())
        options.push_back(OpenLumoPro);
    options.push_back(OpenLogPlayback);
    const korr::String chosen = korr::UserSettings::instance().options().logWizardOpenInApp;
    for (int option : options) {
        const int at =
            openIn_->Append(openOptionText(option), reinterpret_cast<void*>(std::intptr_t(option)));
        if (openOptionText(option) == chosen)
            openIn_->SetSelection(at);
    }
    buttons->Add(openIn_, 0, wxLEFT, gap);
    buttons->AddStretchSpacer();
    saveButton_ = new gw::Button(this, gw::loadIcon("saveas.png"), t("Save && Open"));
    saveButton_->Disable();
    okButton_ = new gw::Button(this, t("Open Log"), 0, wxID_OK);
    okButton_->Hide();
    cancelButton_ = new gw::Button(this, t("&Cancel"), 0, wxID_CANCEL);
    for (wxWindow* b : {static_cast<wxWindow*>(saveButton_), static_cast<wxWindow*>(okButton_),
                        static_cast<wxWindow*>(cancelButton_)})
        buttons->Add(b, 0, wxLEFT, gap);
    sizer->Add(buttons, 0, wxALL | wxEXPAND, gap);
    SetSizerAndFit(sizer);
    SetMinSize(GetSize());
    CentreOnParent();

    const std::pair<const char*, wxWindow*> help[] = {
        {"LogDownloadDialog/mainLabel", header_},
        {"LogDownloadDialog/messages", grid_},
        {"LogDownloadDialog/status", status1_},
        {"LogDownloadDialog/status2", status2_},
        {"LogDownloadDialog/progressBar", progress_},
        {"LogDownloadDialog/saveLogAsLabel", saveTitle_},
        {"LogDownloadDialog/filePicker", filePicker_},
        {"LogDownloadDialog/autoFilename", autoName_},
        {"LogDownloadDialog/folderLabel", folderLabel_},
        {"LogDownloadDialog/autoDirPicker", folderPicker_},
        {"LogDownloadDialog/formatLabel", formatLabel_},
        {"LogDownloadDialog/autoFilenameFormat", formatEdit_},
        {"LogDownloadDialog/notesEdit", notes_},
        {"LogDownloadDialog/openInLabel", openInLabel},
        {"LogDownloadDialog/openInSelect", openIn_},
        {"LogDownloadDialog/saveButton", saveButton_},
        {"LogDownloadDialog/doneButton", okButton_},
        {"LogDownloadDialog/cancelButton", cancelButton_},
    };
    for (const auto& [id, window] : help)
        bindHelp(id, window);

    // The handlers; the OK and Cancel buttons end through accept and reject.
    saveButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { save(); });
    openIn_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { updateButtonLabels(); });
    autoName_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { onAutoFileNamingChanged(); });
    folderPicker_->textEdit()->textChanged.connect(
        this, [this](const korr::String&) { updateAutoFileName(); });
    formatEdit_->textEdit()->textChanged.connect(
        this, [this](const korr::String&) { updateAutoFileName(); });
    formatEdit_->button()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { editFileNameFormat(); });
    filePicker_->changed.connect(this, [this](const korr::String&) { onFileChosen(); });

    updateButtonLabels();
    onAutoFileNamingChanged();
    refreshTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { refreshProgress(); });
    refreshTimer_.Start(kRefreshMs);
    korr::GuardedPtr<LogDownloadDialog> self(this);
    CallAfter([self] {
        if (self)
            self->start();
    });
}

LogDownloadDialog::~LogDownloadDialog()
{
    refreshTimer_.Stop();
    *alive_ = nullptr;
    windowView_.reset();
    if (processThread_) {
        processThread_->stop();
        processThread_->join();
        processThread_.reset();
    }
    if (fileMove_) {
        cancel();
        fileMove_.reset();
    }
    korr::UserSettings& settings = korr::UserSettings::instance();
    settings.options().logWizardOpenInApp = korr::String(openIn_->GetValue());
    saveUserSettings();
    if (!processedLogPath_.empty() && korr::pathExists(processedLogPath_))
        korr::deleteFile(processedLogPath_);
}

vellora::EcuDownloadLog* LogDownloadDialog::transaction() const
{
    return transaction_.get();
}

korr::String LogDownloadDialog::headerText() const
{
    return header_->label()->GetLabel();
}

// ---- The sequence ----

void LogDownloadDialog::start()
{
    if (transaction_) {
        gw::showError(t("A transaction already appears to be in progress."), wxOK, this);
        return;
    }
    addMessage(t("Starting download"), 0);
    processedLogPath_ = korr::String();
    auto* download = helpGenerationMode() ? new FakeDownloadLogTransaction
                                          : new vellora::EcuDownloadLog(korr::String());
    korr::GuardedPtr<LogDownloadDialog> self(this);
    download->setBeforeDownload(
        [self](korr::String& path) {
            if (self)
                self->rawLogPath(path);
        },
        this);
    download->setAskEraseLog([self]() { return self ? self->askEraseAction() : 2; });
    download->setChooseTransferRate([self](TransferRateRequest& request) {
        return self ? self->askTransferRate(request) : false;
    });
    transaction_ = download;
    vellora::TransactionSignals signals;
    signals.logMessage->connect(this,
                                [this](const korr::String& text, vellora::CommsMsgLevel level) {
                                    onTransactionMessage(text, level);
                                });
    signals.progress->connect(this, [this](double fraction) { onTransactionProgress(fraction); });
    signals.completed->connect(this, [this](EcuError code) { onTransactionComplete(code); });
    bool started = false;
    if (transaction_)
        started = mediator_.runImmediately(download, signals);
    if (!self)
        return;
    if (!started) {
        transaction_ = nullptr;
        addMessage(t("Failed to start log download sequence."), 0);
        gw::showError(t("Failed to start log download sequence."), wxOK, this);
    }
}

void LogDownloadDialog::rawLogPath(korr::String& path)
{
    vellora::Ecu* ecu = mediator_.ecu();
    vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr;
    if (!vdf)
        return;
    path =
        korr::combinePath(korr::specialFolderPath(1), rawLogFileName(vdf->name(), vdf->version()));
}

int LogDownloadDialog::askEraseAction()
{
    LogDownloadEraseDialog dialog(this);
    return eraseActionFor(dialog.ShowModal());
}

bool LogDownloadDialog::askTransferRate(TransferRateRequest& request)
{
    vellora::Ecu* ecu = mediator_.ecu();
    std::int32_t chosen = 0;
    if (std::optional<std::int32_t> remembered = TransferRateSwitchDialog::rememberedRate(ecu)) {
        chosen = *remembered;
    } else {
        korr::GuardedPtr<LogDownloadDialog> self(this);
        int end = wxID_CANCEL;
        std::int32_t rate = 0;
        {
            TransferRateSwitchDialog dialog(this, request, ecu);
            end = dialog.ShowModal();
            rate = dialog.rate();
        }
        if (!self)
            return false;
        if (end == wxID_CANCEL) {
            if (vellora::EcuDownloadLog* running = transaction_.get())
                running->abort();
        } else if (end == wxID_OK) {
            chosen = rate;
        }
    }
    if (chosen != 0)
        request.rate = static_cast<std::uint32_t>(chosen);
    return chosen != 0;
}

void LogDownloadDialog::onTransactionMessage(const korr::String& text, vellora::CommsMsgLevel level)
{
    if (level == vellora::CommsMsgDetail) {
        statusText_ = text;
        statusChanged_ = true;
        return;
    }
    addMessage(text, 0);
    status1_->SetLabel(text);
    statusText_ = korr::String();
    statusChanged_ = true;
}

void LogDownloadDialog::onTransactionProgress(double fraction)
{
    progressFraction_ = fraction;
}

void LogDownloadDialog::refreshProgress()
{
    // The comms engine reports a port that failed to open as progress -1:
    // the bar stays within its range whatever it is told.
    const double fraction = std::isfinite(progressFraction_)
                                ? std::clamp(progressFraction_, 0.0, 1.0)
                                : 0.0;
    const int value = static_cast<int>(progress_->GetRange() * fraction);
    if (progress_->GetValue() != value)
        progress_->SetValue(value);
    if (statusChanged_) {
        status2_->SetLabel(statusText_);
        statusChanged_ = false;
    }
}

void LogDownloadDialog::addMessage(const korr::String& text, std::int32_t level)
{
    const int last = messages_.count() - 1;
    const bool follow = last < 0 || grid_->isRowVisible(last);
    messages_.append({text, level});
    if (follow)
        grid_->scrollToBottom();
}

void LogDownloadDialog::onTransactionComplete(EcuError code)
{
    if (helpGenerationMode()) {
        completeDownload(code, korr::String());
        return;
    }
    if (!transaction_)
        return;
    if (code == 0) {
        startProcessing();
        return;
    }
    const bool aborted = code == kAbortedFlag;
    const korr::String listText = aborted ? t("The log download was aborted.")
                                          : t("An error occurred when downloading the log.");
    const korr::String headerText = aborted ? listText : korr::String();
    addMessage(listText, 0);
    showFailure(headerText);
    korr::GuardedPtr<LogDownloadDialog> self(this);
    if (wxTheApp)
        wxTheApp->Yield(true);
    if (!self)
        return;
    const bool partial = transaction_ && transaction_->hasNewData();
    bool process = false;
    if (processPartialData_) {
        process = partial;
    } else if (partial) {
        process = gw::AppMessageBox(listText + t("\n\nWould you like to try and create a log from\n"
                                                 "the downloaded data anyway?"),
                                    wxYES_NO | wxICON_WARNING, this) == wxID_YES;
        if (!self)
            return;
    }
    if (process)
        startProcessing();
    else
        completeDownload(code, headerText);
}

void LogDownloadDialog::startProcessing()
{
    if (vellora::EcuDownloadLog* download = transaction_.get())
        rawLogFile_ = download->targetPath();
    onProcessStatus(t("Processing log..."));
    try {
        processedLogPath_ = korr::GenerateTemporaryFileName(korr::String("proclog"));
        notesAtProcessing_ = notes_->text();
        lumo::LogNotes notes;
        notes.setDates();
        notes.setApplication(
            applicationInfoFor(applicationDisplayName(), korr::String(korr::appVersion)));
        notes.setLoggerTypeEms();
        vellora::Ecu* ecu = mediator_.ecu();
        if (vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr) {
            notes.setLoggerType(vdf->name() + vdf->version());
            notes.setLoggerSerial(mediator_.serialNumber());
        }
        notes.toXml(notesXml_);
        if (!ecu)
            throw korr::Exception(t("No ECU is available to process the log."));
        processThread_ = std::make_unique<vellora::ProcessLogThread>();
        processThread_->messageSignal.connect(this,
                                              [this](korr::String text) { onProcessStatus(text); });
        processThread_->progressSignal.connect(
            this, [this](double fraction) { onTransactionProgress(fraction); });
        processThread_->finishedSignal.connect(this, [this](EcuError code, korr::String message) {
            onProcessFinished(code, message);
        });
        processThread_->start(rawLogFile_, processedLogPath_, *ecu, notesAtProcessing_, notesXml_);
    } catch (const korr::Exception& e) {
        completeDownload(kException, e.message());
    }
}

void LogDownloadDialog::onProcessStatus(const korr::String& text)
{
    statusText_ = text;
    statusChanged_ = true;
    addMessage(text, 0);
}

void LogDownloadDialog::onProcessFinished(EcuError code, const korr::String& message)
{
    statusText_ = message;
    statusChanged_ = true;
    completeDownload(code, message);
}

void LogDownloadDialog::completeDownload(EcuError code, const korr::String& message)
{
    onProcessStatus(t("Processing Complete."));
    transaction_ = nullptr;
    if (processThread_) {
        processThread_->stop();
        processThread_->join();
        processThread_.reset();
    }
    bool success = false;
    korr::String text;
    if (code == kEraseFailed) {
        addMessage(t("Log was downloaded but failed to erase log"), 3);
        success = true;
    } else if (code == 0) {
        showSuccess(t("Download Succeeded."));
        success = true;
    } else if (code == kNothingToDownload) {
        text = message.empty() ? t("No log data is available for download.") : message;
    } else {
        text = t("Processing of the downloaded log failed:\n\n") +
               (message.empty() ? t("The internal log download procedure failed.") : message);
    }
    if (success) {
        progressFraction_ = 1.0;
        progress_->SetValue(progress_->GetRange());
        downloaded_ = true;
        updateControlStates();
        updateButtonLabels();
    } else {
        addMessage(text, 3);
        showFailure(text);
        progressFraction_ = 0.0;
        progress_->SetValue(0);
    }
    status1_->Disable();
    status2_->Disable();
    progress_->Disable();
}

void LogDownloadDialog::setHeader(const char* icon, const korr::String& text)
{
    header_->image()->setIcon(gw::loadIcon(icon));
    header_->label()->SetLabel(text);
    Layout();
}

void LogDownloadDialog::showFailure(const korr::String& text)
{
    setHeader("icon_big_error.png", text);
}

void LogDownloadDialog::showSuccess(const korr::String& text)
{
    setHeader("icon_big_success.png", text.empty() ? t("Succeeded.") : text);
}

// ---- Naming ----

korr::String LogDownloadDialog::autoFileName() const
{
    if (helpGenerationMode())
        return korr::String("2023-12-25-23-59-00.") + stfLogExtension();
    return formatLogFileName(session_, logDownloadCounter(), korr::String(".") + stfLogExtension(),
                             formatEdit_->text());
}

void LogDownloadDialog::updateAutoFileName()
{
    const korr::String name = autoFileName();
    formatEdit_->SetToolTip(korr::String("Example: %1").arg(name).str());
    if (korr::ISettings* user = korr::installedUserSettings())
        user->setValue(korr::String(kFormatKey), korr::Variant(formatEdit_->text()));
    const korr::String path = korr::combinePath(folderPicker_->path(), name);
    if (autoName_->GetValue())
        filePicker_->setFileName(path);
}

void LogDownloadDialog::onAutoFileNamingChanged()
{
    const bool on = autoName_->GetValue();
    for (wxWindow* w : {static_cast<wxWindow*>(folderLabel_), static_cast<wxWindow*>(folderPicker_),
                        static_cast<wxWindow*>(formatLabel_), static_cast<wxWindow*>(formatEdit_)})
        w->Enable(on);
    if (on)
        updateAutoFileName();
}

void LogDownloadDialog::editFileNameFormat()
{
    LogFileNameFormatDialog dialog(this, session_);
    dialog.setExtension(korr::String(".") + stfLogExtension());
    dialog.setPattern(formatEdit_->text());
    if (dialog.ShowModal() == wxID_OK) {
        formatEdit_->setValue(dialog.pattern());
        updateAutoFileName();
    }
}

void LogDownloadDialog::onFileChosen()
{
    targetPath_ = filePicker_->value();
    overwriteConfirmed_ = korr::pathExists(targetPath_);
    const korr::String folder = filePicker_->options().directory;
    korr::UserSettings& settings = korr::UserSettings::instance();
    if (!folder.empty() && folder != settings.folders().lastLog) {
        settings.folders().lastLog = folder;
        saveUserSettings();
    }
    autoName_->SetValue(false);
    onAutoFileNamingChanged();
}

void LogDownloadDialog::updateButtonLabels()
{
    if (downloaded_)
        cancelButton_->SetLabel(t("Discard"));
    saveButton_->SetLabel(openIn_->GetSelection() == 0 ? t("Save && Close") : t("Save && Open"));
    okButton_->SetLabel(t("Open Log"));
    Layout();
}

void LogDownloadDialog::updateControlStates()
{
    saveButton_->Enable(!filePicker_->value().empty() && downloaded_);
    if (saved_)
        for (wxWindow* w :
             {static_cast<wxWindow*>(notesTitle_), static_cast<wxWindow*>(notes_),
              static_cast<wxWindow*>(saveTitle_), static_cast<wxWindow*>(filePicker_),
              static_cast<wxWindow*>(autoName_), static_cast<wxWindow*>(folderLabel_),
              static_cast<wxWindow*>(folderPicker_), static_cast<wxWindow*>(formatLabel_),
              static_cast<wxWindow*>(formatEdit_)})
            w->Disable();
}

// ---- Saving ----

void LogDownloadDialog::save()
{
    if (saved_)
        return;
    targetPath_ = withDefaultExtension(filePicker_->value(), stfLogExtension());
    if (!overwriteConfirmed_ && korr::pathExists(targetPath_)) {
        korr::GuardedPtr<LogDownloadDialog> self(this);
        const int answer = gw::AppMessageBox(
            korr::String("%0\n\nalready exists.  Overwrite?").arg(targetPath_).str(),
            wxYES_NO | wxICON_QUESTION, this);
        if (!self || answer != wxID_YES)
            return;
    }
    saveButton_->Disable();
    writeLogFile();
}

void LogDownloadDialog::writeLogFile()
{
    if (fileMove_) {
        gw::showError(t("Move already appears to be in progress."), wxOK, this);
        return;
    }
    const korr::String source = processedLogPath_;
    const korr::String folder = korr::parentPath(targetPath_);
    korr::GuardedPtr<LogDownloadDialog> self(this);
    while (!folder.empty() && !korr::directoryExists(folder)) {
        korr::createDirectories(folder);
        if (korr::directoryExists(folder))
            break;
        gw::TaskDialogInfo info;
        info.title = applicationDisplayName();
        info.heading = t("Target Folder Error");
        info.text =
            korr::pathExists(folder)
                ? korr::String(t("A file exists with the same name as the target folder:\n%0"))
                      .arg(folder)
                      .str()
                : korr::String(t("Could not create the target folder: %0")).arg(folder).str();
        info.icon = gw::loadIcon("error.48x48.png");
        addCommand(info, wxID_RETRY, "Retry", "redo.png", "Retry creating the folder.");
        addCommand(info, wxID_OPEN, "Explore", "search.png", "Show in file explorer.");
        gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
        const int answer = askTask(this, info);
        if (!self)
            return;
        if (answer == wxID_OPEN) {
            // The folder is one argument of the file manager, never a command.
            korr::platform::launchDetached({"xdg-open", korr::nativeBytesOfPath(folder)});
        } else if (answer != wxID_RETRY) {
            saveButton_->Enable();
            return;
        }
    }
    if (notes_->text() != notesAtProcessing_) {
        setHeader("icon_big_info.png", t("Writing Log File..."));
        if (writeNotesCopy(source)) {
            korr::deleteFile(source);
            onSaved();
        } else {
            saveButton_->Enable();
        }
        return;
    }
    setHeader("icon_big_info.png", t("Moving Log File..."));
    fileMove_ = std::make_unique<korr::AsyncFileMove>(source, targetPath_, this);
    if (!fileMove_->start()) {
        fileMove_.reset();
        showFailure(korr::String(t("Failed to move log file (%0): %1"))
                        .arg(korr::String("0"))
                        .arg(t("The move could not be started."))
                        .str());
        saveButton_->Enable();
    }
}

bool LogDownloadDialog::writeNotesCopy(const korr::String& source)
{
    try {
        Zephrin5::LegacySession store;
        if (store.open(Zephrin5::Location::path(source.toUtf16())) != ZP5_OK)
            throw korr::Exception(t("Failed to open the processed log."));
        ZP5_Item* root = ZP5_getRoot(store.handle());
        ZP5_Item* notesItem = root ? ZP5_getItem(root, kNotesItem, 0) : nullptr;
        store.setCurrentItem(notesItem ? notesItem : root);
        std::u16string text = store.getString(kNotesText);
        const std::u16string edited = notes_->text().toUtf16();
        const std::u16string before = notesAtProcessing_.toUtf16();
        bool replaced = false;
        if (!before.empty()) {
            for (std::size_t at = text.find(before); at != std::u16string::npos;
                 at = text.find(before, at + edited.size())) {
                text.replace(at, before.size(), edited);
                replaced = true;
            }
        }
        if (!replaced)
            text += edited;
        (void)store.setString(kNotesText, text);
        if (store.save(Zephrin5::Location::path(targetPath_.toUtf16())) != ZP5_OK)
            throw korr::Exception(t("Failed to save the log file."));
        return true;
    } catch (const std::exception&) {
        showFailure(t("Failed to write log file"));
        return false;
    }
}

void LogDownloadDialog::onSaved()
{
    saved_ = true;
    advanceLogDownloadCounter();
    updateButtonLabels();
    updateControlStates();
    showSuccess(t("Save Succeeded."));
    saveButton_->Hide();
    okButton_->Show();
    Layout();
    accept();
}

void LogDownloadDialog::onProgress(double fraction)
{
    std::weak_ptr<LogDownloadDialog*> alive = alive_;
    if (wxTheApp)
        wxTheApp->CallAfter([alive, fraction] {
            if (auto dialog = alive.lock(); dialog && *dialog)
                (*dialog)->progressFraction_ = fraction;
        });
}

void LogDownloadDialog::onFinished(bool succeeded, std::uint32_t errorCode)
{
    std::weak_ptr<LogDownloadDialog*> alive = alive_;
    if (wxTheApp)
        wxTheApp->CallAfter([alive, succeeded, errorCode] {
            if (auto dialog = alive.lock(); dialog && *dialog)
                (*dialog)->onMoveFinished(succeeded, errorCode);
        });
}

void LogDownloadDialog::onMoveFinished(bool succeeded, std::uint32_t errorCode)
{
    fileMove_.reset();
    if (succeeded) {
        onSaved();
        return;
    }
    showFailure(korr::String(t("Failed to move log file (%0): %1"))
                    .arg(korr::String(std::to_string(errorCode)))
                    .arg(korr::winErrorText(errorCode))
                    .str());
    saveButton_->Enable();
}

void LogDownloadDialog::openLog(const korr::String& path)
{
    const int selected = openIn_->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(openIn_->GetClientData(selected)))) {
    case OpenVorm99:
        openInVorm99(path);
        break;
    case OpenLumo:
        openInLumo(path);
        break;
    case OpenLumoPro:
        openInLumoPro(path);
        break;
    case OpenLogPlayback:
        openInLogPlayback(path);
        break;
    default:
        break;
    }
}

void LogDownloadDialog::accept()
{
    if (saved_)
        openLog(targetPath_);
    gw::Dialog::accept();
}

void LogDownloadDialog::reject()
{
    korr::GuardedPtr<LogDownloadDialog> self(this);
    if (saved_ || !downloaded_) {
        if (!transaction_) {
            gw::Dialog::reject();
            return;
        }
        gw::TaskDialogInfo info;
        info.title = t("Log Download");
        info.heading = t("Process incomplete log data?");
        info.text = t("The log download is incomplete - process data anyway?");
        info.icon = gw::loadIcon("warning.48x48.png");
        addCommand(info, wxID_YES, "Process Data", "save.png",
                   "Process the data downloaded so far.");
        addCommand(info, wxID_NO, "Abort Download", "delete.png", "Abort the log download.");
        gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
        const int answer = askTask(this, info);
        if (!self)
            return;
        if (answer == wxID_YES) {
            processPartialData_ = true;
            if (vellora::EcuDownloadLog* running = transaction_.get())
                running->abort();
        } else if (answer == wxID_NO) {
            gw::Dialog::reject();
        }
        return;
    }
    gw::TaskDialogInfo info;
    info.title = t("Save Downloaded Log?");
    info.heading = t("The downloaded log was not saved.");
    info.text = t("The log was downloaded but has not been saved yet.");
    info.icon = gw::loadIcon("warning.48x48.png");
    addCommand(info, wxID_YES, "Save Log File", "save.png", "Save the log file now.");
    addCommand(info, wxID_NO, "Discard Log File", "delete.png",
               "Don't save the log and close Log Download.");
    gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
    const int answer = askTask(this, info);
    if (!self)
        return;
    if (answer == wxID_YES)
        save();
    else if (answer == wxID_NO)
        gw::Dialog::reject();
}

void LogDownloadDialog::onClose(wxCloseEvent& event)
{
    if (fileMove_)
        cancel();
    if (processThread_) {
        processThread_->stop();
    } else if (transaction_ && event.CanVeto()) {
        transaction_->abort();
        event.Veto();
        return;
    }
    gw::Dialog::onClose(event);
}

// ---- The mediator's window ----

class LogDownloadDialog::WindowView : public IMediatorWindow
{
public:
    explicit WindowView(LogDownloadDialog* dialog) : dialog_(dialog) {}
    void requestClose() override
    {
        if (dialog_)
            dialog_->Close();
    }
    void raise() override
    {
        if (dialog_) {
            dialog_->Show();
            dialog_->Raise();
        }
    }

private:
    korr::GuardedPtr<LogDownloadDialog> dialog_;
};

IMediatorWindow* LogDownloadDialog::windowView()
{
    if (!windowView_)
        windowView_ = std::make_unique<WindowView>(this);
    return windowView_.get();
}

IMediatorWindow* openLogDownloadWindow(wxWindow* parent, EcuMediator& mediator,
                                       const korr::ISession* session)
{
    auto* dialog = new LogDownloadDialog(parent, mediator, session);
    dialog->Show();
    return dialog->windowView();
}

} // namespace txcore
