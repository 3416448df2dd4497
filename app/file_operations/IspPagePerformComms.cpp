#include "app/file_operations/IspPagePerformComms.h"

#include "app/file_operations/IspPages.h"
#include "app/installation/windows/EcuInfoPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/values/Uuid.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/firmware/FirmwareFileInfo.h"
#include "ecu/firmware/FirmwareImage.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuProgramPGM.h"
#include "ecu/transactions/EcuStoreTransactions.h"
#include "ecu/transactions/EcuUploadCoProcessorFirmware.h"
#include "ecu/transactions/EcuUploadFirmware.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;
using vellora::EcuError;

namespace {

constexpr int kCommsBorder = 5;
constexpr int kProgressRange = 100;
constexpr EcuError kAbortedByUser = 8;
constexpr EcuError kOperationFailed = 17;
// The reset code of the calibration clears (as the mediator's own clear).
constexpr EcuError kClearResetCode = 9;
// The option bits of the sequence's connections.
constexpr std::uint32_t kConnectOptionBit4 = 0x4;

void nameCommsControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

String trimmedName(const String& text)
{
    return text.trimmed();
}

} // namespace

IspPagePerformComms::IspPagePerformComms(IspWizard* wizard) : TWizardPage(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new gw::ImageWidget(this, gw::loadIconOrNone("icon_chip_big.png")), 0, wxALL,
               kCommsBorder);
    auto* label = new gw::Label(this, translate("Running firmware upgrade procedure..."));
    critical_ =
        new gw::Label(this, translate("Do not unplug or switch off the ECU during this process."));
    wxFont bold = critical_->GetFont();
    bold.SetNumericWeight(700);
    critical_->SetFont(bold);
    critical_->SetForegroundColour(*wxRED);
    critical_->Hide();
    status_ = new gw::Label(this, translate("Preparing..."));
    status2_ = new gw::Label(this, String());
    progress_ = new gw::ProgressBar(this, wxID_ANY, kProgressRange);
    nameCommsControl("IspPagePerformComms/label", label);
    nameCommsControl("IspPagePerformComms/criticalLabel", critical_);
    nameCommsControl("IspPagePerformComms/status", status_);
    nameCommsControl("IspPagePerformComms/status2", status2_);
    nameCommsControl("IspPagePerformComms/progressBar", progress_);
    for (wxWindow* row :
         std::initializer_list<wxWindow*>{label, critical_, status_, status2_, progress_})
        sizer->Add(row, 0, wxEXPAND | wxALL, kCommsBorder);
    SetSizer(sizer);

    const korr::GuardedPtr<IspPagePerformComms> self(this);
    signals_.progress->connect([self](double fraction) {
        if (self)
            self->onProgress(fraction);
    });
    signals_.logMessage->connect([self](const String& text, vellora::CommsMsgLevel level) {
        if (self)
            self->onStatusMessage(text, level);
    });
    signals_.completed->connect([self](EcuError code) {
        if (self)
            self->onClientComplete(code);
    });
    failed.connect(this, [this] { offerBackups(); });
}

IspPagePerformComms::~IspPagePerformComms()
{
    failed.disconnect(this);
}

void IspPagePerformComms::relayout()
{
    Layout();
}

void IspPagePerformComms::onEnter()
{
    // Back from a result page passes through here; only a step forward
    // starts a sequence.
    if (!owner()->goingForward())
        return;
    start();
}

void IspPagePerformComms::showResult(EcuError code)
{
    owner()->finish(code);
}

void IspPagePerformComms::abortRun()
{
    active_ = nullptr;
    // Nothing of the chain has run past the first connection, which is over:
    // the chain is let go, so that the mediator no longer sees a
    // programming under way.
    first_ = nullptr;
    rest_ = nullptr;
    if (EcuMediator* mediator = owner()->mediator())
        mediator->statusMessages().add(translate("Firmware programming aborted"),
                                       vellora::CommsMsgError);
    showResult(kAbortedByUser);
}

void IspPagePerformComms::start()
{
    IspWizard& wizard = *owner();
    errors_.clear();
    downloadedPath_.clear();
    converted_ = false;
    if (active_) {
        gw::showError(translate("A transaction already appears to be in progress."), wxOK, this);
        return;
    }
    const String safety = translate(
        "Ensure that any equipment attached to the ECU that could be\ndamaged is disconnected "
        "(e.g. coils, injectors, pumps etc)\nbefore continuing.\n\nClick 'Yes' when it is safe "
        "to continue.");
    if (gw::AppMessageBox(safety, wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) != wxID_YES) {
        abortRun();
        return;
    }
    result_ = 1;
    complete_ = false;
    ecuChanged_ = false;
    programming_ = false;
    EcuMediator* mediator = wizard.mediator();

    bool convert = false, reset = false, engineStopped = false, preClear = false;
    bool uploadFile = false;
    uploadFile_.reset();
    const vellora::IspRequest& request = wizard.request();
    if (wizard.automatic()) {
        verify_ = request.forceVerify;
        convert = request.convertCalibration;
        reset = request.erase;
        engineStopped = preClear = true;
        if (!request.calibrationPath.empty()) {
            uploadFile = true;
            try {
                uploadFile_ = wizard.host().loadCalibration(request.calibrationPath);
            } catch (const std::exception&) {
                uploadFile_.reset();
            }
        }
    } else {
        const IspPageSelectSequence& steps = *wizard.pageSelectSequence();
        verify_ = steps.verifyChosen();
        engineStopped = steps.engineStoppedChosen();
        preClear = steps.preClearChosen();
        if (steps.calibrationStepChosen()) {
            if (wizard.uploadsCalibration()) {
                convert = wizard.pageSelectCal()->autoConvert();
                if (!convert) {
                    uploadFile = true;
                    try {
                        uploadFile_ = wizard.pageSelectCal()->loadCalibration();
                    } catch (const std::exception&) {
                        uploadFile_.reset();
                    }
                }
            } else {
                reset = preClear;
            }
        }
    }
    if (wizard.isFinxFirmware())
        engineStopped = preClear = false;
    download_ = nullptr;
    newCalibration_.reset();
    chainTitles_.clear();

    try {
        if (!mediator)
            throw korr::Exception(translate("No ECU connection."));
        const korr::GuardedPtr<IspPagePerformComms> self(this);
        auto* connect = new vellora::EcuConnect(2);
        connect->options |= kConnectOptionBit4 | vellora::EcuConnect::kOptionAllowIspRestricted;
        if (wizard.automatic())
            connect->passwords = request.passwords;
        vellora::EcuTransactionPtr head(connect);
        vellora::EcuTransaction* last = connect;
        const auto append = [&last](vellora::EcuTransaction* next) {
            last->setFollowUp(korr::GuardedPtr<vellora::EcuTransaction>(next));
            last = next;
        };
        const auto onDone = [self](vellora::EcuTransaction* step,
                                   void (IspPagePerformComms::*handler)(EcuError)) {
            step->completedSignal.connect([self, handler](EcuError code, vellora::EcuTransaction*) {
                if (IspPagePerformComms* page = self.get())
                    (page->*handler)(code);
            });
        };
        onDone(connect, &IspPagePerformComms::onConnected);
        if (engineStopped)
            append(new vellora::EcuCheckNotRunning());
        if (convert) {
            const String folder =
                korr::combinePath(korr::userDataFolder(), String("auto_isp/downloaded"));
            korr::createDirectories(folder);
            downloadedPath_ = korr::combinePath(folder, korr::Uuid(1).toString() + String(".cal"));
            auto* download = new vellora::EcuDownloadCal(downloadedPath_, 0);
            append(download);
            download_ = korr::GuardedPtr<vellora::EcuTransaction>(download);
            onDone(download, &IspPagePerformComms::convertDownloadedCalibration);
        }
        if (preClear) {
            onDone(last, &IspPagePerformComms::onPreparationDone);
            append(new vellora::EcuClearCal(false, kClearResetCode));
        }
        onDone(last, &IspPagePerformComms::onReadyToProgram);
        const String firmwarePath = wizard.firmwarePath();
        switch (wizard.firmware().kind) {
        case vellora::FirmwareFileInfo::Fin:
            // The rate after programming stays unset: a definition's port
            // records hold the protocol and its frame sizes, no baud rate.
            append(new vellora::EcuUploadFirmware(firmwarePath));
            break;
        case vellora::FirmwareFileInfo::Finx:
            append(new vellora::EcuProgramPGM(firmwarePath));
            break;
        default:
            if (!wizard.mainProcessorPath().empty()) {
                auto* base = new vellora::EcuUploadFirmware(wizard.mainProcessorPath());
                base->skipIfSameBase = true;
                append(base);
            }
            append(new vellora::EcuUploadCoProcessorFirmware(firmwarePath));
            break;
        }
        onDone(last, &IspPagePerformComms::onFirmwareDone);
        auto* reconnect = new vellora::EcuConnect(0);
        reconnect->options |= kConnectOptionBit4 | vellora::EcuConnect::kOptionForceSelect;
        append(reconnect);
        const bool resecure = wizard.automatic() && !request.passwords.empty();
        if (uploadFile) {
            if (!uploadFile_) {
                gw::showError(translate("Failed to load calibration for upload."), wxOK, this);
                return;
            }
            auto* upload = new vellora::EcuUploadCal(uploadFile_);
            upload->secureAfterWrite = resecure;
            append(upload);
        } else if (convert) {
            const std::shared_ptr<vellora::Vdf> definition =
                wizard.host().definition(wizard.firmware().identities);
            if (!definition) {
                gw::showError(
                    translate("Failed to load ECU definition file for firmware being uploaded."),
                    wxOK, this);
                return;
            }
            newCalibration_ = std::make_shared<vellora::Calibration>(definition);
            auto* upload = new vellora::EcuUploadCal(newCalibration_);
            upload->secureAfterWrite = resecure;
            append(upload);
        } else if (reset) {
            append(new vellora::EcuClearCal(true, kClearResetCode));
        } else {
            append(new vellora::EcuSynchronizeCal());
        }
        for (vellora::EcuTransaction* step = head.get(); step; step = step->followUp())
            chainTitles_.push_back(step->title());

        first_ = head;
        rest_ = vellora::EcuTransactionPtr(head->followUp());
        head->setFollowUp(korr::GuardedPtr<vellora::EcuTransaction>());
        active_ = korr::GuardedPtr<vellora::EcuTransaction>(first_.get());
        mediator->firmwareProgrammingStarted(first_);
        if (!mediator->runImmediately(first_.get(), signals_)) {
            active_ = nullptr;
            gw::showError(translate("Failed to start firmware upload sequence."), wxOK, this);
        }
    } catch (const std::exception& error) {
        active_ = nullptr;
        gw::showError(translate("Failed to start firmware upload sequence:\n") +
                          String::fromUtf8(error.what()),
                      wxOK, this);
    }
}

void IspPagePerformComms::onConnected(EcuError code)
{
    // The checks ask the user: they run once the completion is delivered.
    const korr::GuardedPtr<IspPagePerformComms> self(this);
    CallAfter([self, code] {
        IspPagePerformComms* page = self.get();
        if (!page)
            return;
        if (code != 0) {
            // Nothing runs any more; the status lines keep the reason.
            page->active_ = nullptr;
            page->first_ = nullptr;
            return;
        }
        try {
            page->runChecks();
        } catch (const korr::Exception& error) {
            gw::showError(String::fromUtf8(error.what()), wxOK, page);
            if (page->active_)
                page->active_->abort();
            page->active_ = nullptr;
        } catch (const std::exception& error) {
            gw::showError(String::fromUtf8(error.what()), wxOK, page);
            if (page->active_)
                page->active_->abort();
            page->active_ = nullptr;
        } catch (...) {
            gw::showError(translate("Unspecified Exception"), wxOK, page);
            if (page->active_)
                page->active_->abort();
            page->active_ = nullptr;
        }
    });
}

bool IspPagePerformComms::coProcessorAllows(const String& connectedName, bool& coProImage)
{
    IspWizard& wizard = *owner();
    coProImage = false;
    vellora::FirmwareImageInfo image;
    try {
        image = vellora::identifyFirmwareImage(wizard.firmwarePath());
    } catch (const std::exception& error) {
        gw::showError(translate("An error occurred reading firmware image:\n\n") +
                          String::fromUtf8(error.what()),
                      wxOK, this);
        return true;
    }
    coProImage = image.description.toStdWString().find(L"CoPro") != std::wstring::npos;
    EcuMediator* mediator = wizard.mediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    // A malformed version of the unit's throws into the checks' guard.
    if (!ecu ||
        !vellora::coProcessorDowngradeRisk(connectedName.toUtf8(), ecu->coProVersion().toUtf8(),
                                           image.versionText.toUtf8()))
        return true;
    gw::TaskDialogInfo info;
    info.title = translate("Warning");
    info.icon = gw::loadIconOrNone("warning.48x48.png");
    info.heading = translate("CoPro Version Incompatibility - Continue?");
    const vellora::Vdf* definition = ecu->vdf();
    info.text =
        String(translate("Programming CoPro version prior to 00x35 into %0 may render the ECU "
                         "unusable."))
            .arg((definition ? definition->name() + definition->version() : connectedName));
    gw::TaskDialogInfo::addButton(
        info.commandLinks, wxID_YES, translate("Program Anyway"), 0, 0,
        gw::loadIconOrNone("warning.png"),
        translate("The ECU may become permanently secured - only do this if you know what you "
                  "are doing."));
    gw::TaskDialogInfo::addButton(
        info.commandLinks, wxID_NO, translate("Abort"), gw::ButtonDescription::kDefault, 0,
        gw::loadIconOrNone("delete.png"), translate("Don't program the ECU."));
    int answer = 0;
    {
        gw::TaskDialog dialog(this, info);
        answer = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    }
    if (answer == wxID_YES)
        return true;
    if (active_)
        active_->abort();
    return false;
}

void IspPagePerformComms::runChecks()
{
    IspWizard& wizard = *owner();
    EcuMediator* mediator = wizard.mediator();
    if (verify_) {
        VerifyEcuInfoDialog dialog(this);
        dialog.setMediator(mediator);
        const int answer = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
        if (answer != wxID_OK) {
            abortRun();
            return;
        }
    }
    bool aborted = false;
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    if (ecu) {
        const String firmwareName =
            trimmedName(String::fromUtf8(wizard.firmware().identity().name()));
        const String connectedName = ecu->vdf() ? trimmedName(ecu->vdf()->name()) : String();
        bool coProImage = false;
        if (wizard.isBinFirmware())
            aborted = !coProcessorAllows(connectedName, coProImage);
        if (!aborted && !coProImage &&
            vellora::ecuTypeNeedsConfirmation(firmwareName.toUtf8(), connectedName.toUtf8())) {
            const String question =
                String(translate("The ECU type in the firmware [%0] does not match the type of "
                                 "the connected ECU [%1].\nProgramming an incorrect firmware "
                                 "type could damage the ECU.\n\nDo you want to continue?\n"))
                    .arg(firmwareName)
                    .arg(connectedName);
            aborted = gw::AppMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION,
                                        this) != wxID_YES;
        }
    }
    if (aborted) {
        abortRun();
        return;
    }
    active_ = korr::GuardedPtr<vellora::EcuTransaction>(rest_.get());
    if (mediator)
        mediator->firmwareProgrammingStarted(rest_);
    if (!mediator || !mediator->runImmediately(rest_.get(), signals_)) {
        active_ = nullptr;
        showResult(kOperationFailed);
    }
}

void IspPagePerformComms::onPreparationDone(EcuError code)
{
    critical_->Show();
    relayout();
    if (code == 0)
        ecuChanged_ = true;
}

void IspPagePerformComms::onReadyToProgram(EcuError code)
{
    critical_->Show();
    relayout();
    if (code == 0) {
        programming_ = true;
        ecuChanged_ = true;
    }
}

void IspPagePerformComms::onFirmwareDone(EcuError)
{
    programming_ = false;
    const String definition = owner()->reinstallDefinitionPath();
    if (!definition.empty())
        owner()->host().installDefinitionFile(definition);
}

void IspPagePerformComms::convertDownloadedCalibration(EcuError code)
{
    if (code != 0)
        return;
    IspWizard& wizard = *owner();
    std::shared_ptr<vellora::Calibration> converted;
    {
        wxBusyCursor busy;
        onStatusMessage(translate("Converting Calibration..."), vellora::CommsMsgInfo);
        try {
            const std::shared_ptr<vellora::Calibration> old =
                wizard.host().loadCalibration(downloadedPath_);
            converted = wizard.host().convertByTemplate(this, *old, wizard.firmware().identity());
            if (!converted) {
                const std::shared_ptr<vellora::Vdf> definition =
                    wizard.host().definition(wizard.firmware().identities);
                if (definition) {
                    auto made = std::make_shared<vellora::Calibration>(definition);
                    vellora::EcuClearCal::resetToDefaults(*made);
                    vellora::CalibrationConverter converter;
                    converter.convert(*made, *old);
                    converted = made;
                }
            }
        } catch (const std::exception&) {
            converted.reset();
        }
    }
    if (converted && newCalibration_ && newCalibration_->copyFrom(*converted)) {
        converted_ = true;
        return;
    }
    if (download_)
        download_->abort();
    if (wizard.automatic() && !wizard.request().passwords.empty())
        secureAndDisconnect();
    onStatusMessage(translate("The calibration conversion failed - aborted firmware upload."),
                    vellora::CommsMsgError);
}

void IspPagePerformComms::secureAndDisconnect()
{
    EcuMediator* mediator = owner()->mediator();
    if (!mediator)
        return;
    secure_ = vellora::EcuTransactionPtr(new vellora::EcuSecureAndDisconnect());
    mediator->runImmediately(secure_.get(), vellora::TransactionSignals());
}

void IspPagePerformComms::onStatusMessage(const String& text, vellora::CommsMsgLevel level)
{
    if (level == vellora::CommsMsgDetail) {
        status2_->SetLabel(text);
    } else {
        status_->SetLabel(text);
        status2_->SetLabel(String());
    }
    if (level == vellora::CommsMsgError)
        errors_ += text + String("\n");
}

void IspPagePerformComms::onProgress(double fraction)
{
    if (!std::isfinite(fraction))
        return;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    progress_->SetValue(int(kProgressRange * clamped));
    if (fraction == 1.0) {
        for (wxWindow* window :
             std::initializer_list<wxWindow*>{status_, status2_, progress_, this}) {
            window->Refresh();
            window->Update();
        }
    }
}

void IspPagePerformComms::onClientComplete(EcuError code)
{
    // The first connection's end goes to onConnected; only the rest counts.
    if (!active_ || active_.get() == first_.get())
        return;
    IspWizard& wizard = *owner();
    critical_->Hide();
    relayout();
    active_ = nullptr;
    result_ = code;
    complete_ = true;
    // The chain is let go once its completion has been delivered: the
    // mediator then sees the programming over.
    {
        const korr::GuardedPtr<IspPagePerformComms> self(this);
        CallAfter([self] {
            if (IspPagePerformComms* page = self.get()) {
                page->first_ = nullptr;
                page->rest_ = nullptr;
            }
        });
    }
    wizard.host().refreshMainFrame();
    showResult(code);
    EcuMediator* mediator = wizard.mediator();
    const bool passwords = wizard.automatic() && !wizard.request().passwords.empty();
    if (code != 0) {
        if (wizard.automatic() && ecuChanged_ &&
            (converted_ || (!downloadedPath_.empty() && korr::pathExists(downloadedPath_))) &&
            mediator && passwords)
            secureAndDisconnect();
        const korr::GuardedPtr<IspPagePerformComms> self(this);
        CallAfter([self] {
            if (self)
                self->failed.emit();
        });
        return;
    }
    if (wizard.notConnected() && mediator) {
        const korr::GuardedPtr<EcuMediator> alive(mediator);
        CallAfter([alive] {
            if (EcuMediator* m = alive.get())
                m->closeConnection();
        });
    }
}

void IspPagePerformComms::offerBackups()
{
    IspWizard& wizard = *owner();
    if (!wizard.automatic())
        return;
    if (wizard.mediator() && !wizard.request().passwords.empty())
        return;
    const int answer = gw::AppMessageBox(
        translate("Firmware Programming Failed.\n\nSave a backup of original and/or converted "
                  "calibrations? [Recommended]"),
        wxYES_NO | wxICON_ERROR, this);
    if (answer != wxID_YES)
        return;
    const String folder = wizard.host().userSettings().calibrationsFolder();
    const String wildcard = String(translate("Calibration Files (*.%0)|*.%0")).arg(String("cal"));
    const auto choose = [&](const String& title, const String& proposal) {
        wxFileDialog dialog(this, title, folder, proposal, wildcard,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
            return String();
        return String(dialog.GetPath());
    };
    const auto nameFor = [](const vellora::Calibration* calibration) {
        const vellora::Vdf* definition = calibration ? calibration->vdf() : nullptr;
        return definition
                   ? definition->name() + String(" ") + definition->version() + String(".cal")
                   : String("calibration.cal");
    };
    if (!downloadedPath_.empty() && korr::pathExists(downloadedPath_)) {
        std::shared_ptr<vellora::Calibration> downloaded;
        try {
            downloaded = wizard.host().loadCalibration(downloadedPath_);
        } catch (const std::exception&) {
            downloaded.reset();
        }
        const String target = choose(translate("Save Backup of Downloaded Calibration"),
                                     String("downloaded_backup.") + nameFor(downloaded.get()));
        if (!target.empty()) {
            // Through a new file renamed over the target.
            const String part = target + String(".part");
            if (!korr::copyFile(downloadedPath_, part, true) ||
                !korr::moveFile(part, target, false))
                gw::showError(String(translate("Failed to save calibration to \"%0\"")).arg(target),
                              wxOK, this);
        }
    }
    if (converted_ && newCalibration_) {
        const String target = choose(translate("Save Backup of Converted Calibration"),
                                     String("converted_backup.") + nameFor(newCalibration_.get()));
        std::vector<String> warnings;
        if (!target.empty() && newCalibration_->saveToPath(target, warnings) != 0)
            gw::showError(String(translate("Failed to save calibration to \"%0\"")).arg(target),
                          wxOK, this);
    }
}

bool IspPagePerformComms::canCancel()
{
    if (!active_)
        return true;
    String question =
        translate("Are you sure you wish to abort the firmware programming procedure?");
    if (ecuChanged_)
        question +=
            translate("\r\nThis is not advisable and may result in the ECU becoming unusable.");
    if (gw::AppMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxID_YES)
        return false;
    const korr::GuardedPtr<IspPagePerformComms> self(this);
    if (active_)
        active_->abort();
    if (!self)
        return true;
    if (EcuMediator* mediator = owner()->mediator())
        mediator->closeConnectionAndWait();
    return true;
}

// ---- The result pages ----

namespace {

wxTextCtrl* makeMessageLog(wxWindow* parent)
{
    return new wxTextCtrl(parent, wxID_ANY, String(), wxDefaultPosition, wxSize(-1, 120),
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
}

} // namespace

IspResultPage::IspResultPage(IspWizard* wizard) : TWizardPage(wizard) {}

void IspResultPage::onEnter()
{
    EcuMediator* mediator = owner()->mediator();
    if (!log_)
        return;
    log_->ChangeValue(mediator ? statusMessagesText(mediator->statusMessages().messages())
                               : String());
    log_->ShowPosition(log_->GetLastPosition());
}

IspPageSuccess::IspPageSuccess(IspWizard* wizard) : IspResultPage(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new gw::ImageWidget(this, gw::loadIconOrNone("icon_big_success.png")), 0, wxALL,
             kCommsBorder);
    row->Add(new gw::Label(this, translate("In System Programming was a success.")), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, kCommsBorder);
    sizer->Add(row, 0, wxEXPAND);
    log_ = makeMessageLog(this);
    sizer->Add(log_, 1, wxEXPAND | wxALL, kCommsBorder);
    SetSizer(sizer);
}

IspPageError::IspPageError(IspWizard* wizard) : IspResultPage(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new gw::ImageWidget(this, gw::loadIconOrNone("icon_big_error.png")), 0, wxALL,
             kCommsBorder);
    row->Add(new gw::Label(this, translate("In System Programming failed.")), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, kCommsBorder);
    sizer->Add(row, 0, wxEXPAND);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, translate("Error Information"));
    error_ = new gw::Label(group->GetStaticBox(), String(" "));
    group->Add(error_, 0, wxEXPAND | wxALL, kCommsBorder);
    log_ = makeMessageLog(group->GetStaticBox());
    group->Add(log_, 1, wxEXPAND | wxALL, kCommsBorder);
    sizer->Add(group, 1, wxEXPAND | wxALL, kCommsBorder);
    SetSizer(sizer);
}

void IspPageError::showResult(const String& text)
{
    error_->SetLabel(text);
    error_->Wrap(std::max(GetClientSize().x - 8 * kCommsBorder, 200));
    Layout();
}

} // namespace txcore
