#pragma once
// The pages of the firmware update before programming (see IspWizard.h):
// - IspPageAuto: an automatic run's summary of what will happen;
// - IspPageSelectFin: the firmware file, the main-processor file a
//   co-processor image may bring, the definition to re-install; leaving it
//   by Next or Back checks the file ("fin", "bin" or "finx" in any case);
// - IspPageInstallVdf: the firmware's definition is not installed, or the
//   two images do not go together; Next only once it is installed or with
//   "Program ECU anyway";
// - IspPageBadFin: the image names no ECU; Next only with "Program ECU
//   anyway" and a Yes to the warning;
// - IspPageSelectCal: what the ECU holds afterwards (a file, its own
//   calibration converted, or nothing uploaded);
// - IspPageSelectSequence: the port and the steps that will run.
// Every message box is a refusal that keeps its page. Main thread only.
#include "app/file_operations/IspWizard.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <memory>

namespace korr::gui::wx {
class Button;
class CheckBox;
class FileBrowseEdit;
class IconLabel;
class Label;
class RadioButton;
} // namespace korr::gui::wx
namespace vellora {
class Calibration;
}
class wxBoxSizer;
class wxWindow;

namespace txcore {

class CalFileBrowseEdit;
class PortSelector;
class VdfFileBrowseEdit;

// The warning shown before anything is programmed (the warning dialog, the
// automatic page and the firmware page): the warning icon beside its text.
wxBoxSizer* makeIspWarningBlock(wxWindow* parent);
korr::String ispWarningText();

class IspPageAuto : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPageAuto(IspWizard* wizard);
    // The summary of the wizard's automatic request.
    void updateText();
    korr::gui::wx::Label* label() const { return label_; }

private:
    korr::gui::wx::Label* label_ = nullptr;
};

class IspPageSelectFin : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPageSelectFin(IspWizard* wizard);

    void onEnter() override;
    bool isNextEnabled() override;
    bool TransferDataFromWindow() override;

    void updateForFirmware(const vellora::FirmwareFileInfo& info);
    void setFirmwarePath(const korr::String& path);
    void setMainProcessorPath(const korr::String& path);

    korr::gui::wx::FileBrowseEdit* firmwarePicker() const { return firmware_; }
    korr::gui::wx::FileBrowseEdit* mainProcessorPicker() const { return mainProcessor_; }
    korr::gui::wx::Label* mainProcessorLabel() const { return mainLabel_; }
    korr::gui::wx::CheckBox* reinstallCheck() const { return reinstall_; }
    VdfFileBrowseEdit* definitionPicker() const { return definition_; }

private:
    void onFirmwareTextChanged();
    void fillDefinitionFromMap(const korr::String& firmwarePath);

    korr::gui::wx::FileBrowseEdit* firmware_ = nullptr;
    korr::gui::wx::Label* mainLabel_ = nullptr;
    korr::gui::wx::FileBrowseEdit* mainProcessor_ = nullptr;
    korr::gui::wx::CheckBox* reinstall_ = nullptr;
    VdfFileBrowseEdit* definition_ = nullptr;
    IspFinVdfMap map_;
    bool mapRead_ = false;
    bool definitionChangedByUser_ = false;
};

class IspPageInstallVdf : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPageInstallVdf(IspWizard* wizard);

    bool canGoNext() override;
    bool isNextEnabled() override;
    void updateForIdentity(const vellora::EcuIdentity& identity);
    void showIncompatibleBase(const vellora::EcuIdentityList& firmware,
                              const vellora::EcuIdentityList& base);
    void onInstall();

    bool installed() const { return installed_; }
    korr::gui::wx::IconLabel* label() const { return label_; }
    korr::gui::wx::Button* installButton() const { return install_; }
    korr::gui::wx::CheckBox* programAnywayCheck() const { return anyway_; }

private:
    korr::gui::wx::IconLabel* label_ = nullptr;
    korr::gui::wx::Button* install_ = nullptr;
    korr::gui::wx::CheckBox* anyway_ = nullptr;
    vellora::EcuIdentity identity_;
    bool installed_ = false;
};

class IspPageBadFin : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPageBadFin(IspWizard* wizard);
    bool canGoNext() override;
    bool isNextEnabled() override;
    korr::gui::wx::CheckBox* programAnywayCheck() const { return anyway_; }

private:
    korr::gui::wx::CheckBox* anyway_ = nullptr;
};

class IspPageSelectCal : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPageSelectCal(IspWizard* wizard);

    bool isNextEnabled() override;
    bool canGoNext() override;
    void setEcuIdentity(const vellora::EcuIdentityList& identities);
    // The picked file as a calibration; throws korr::Exception when it does
    // not load.
    std::shared_ptr<vellora::Calibration> loadCalibration();
    void onConvert();
    // The choices' enabling.
    void updateStates();

    bool autoConvert() const;
    bool dontUpload() const;
    korr::gui::wx::RadioButton* programFileRadio() const { return programFile_; }
    CalFileBrowseEdit* filePicker() const { return file_; }
    korr::gui::wx::Button* convertButton() const { return convert_; }
    korr::gui::wx::RadioButton* autoConvertRadio() const { return autoConvert_; }
    korr::gui::wx::RadioButton* dontUploadRadio() const { return dontUpload_; }

private:
    void pickFile();

    korr::gui::wx::RadioButton* programFile_ = nullptr;
    CalFileBrowseEdit* file_ = nullptr;
    korr::gui::wx::Button* convert_ = nullptr;
    korr::gui::wx::RadioButton* autoConvert_ = nullptr;
    korr::gui::wx::RadioButton* dontUpload_ = nullptr;
    vellora::EcuIdentityList identities_;
};

class IspPageSelectSequence : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPageSelectSequence(IspWizard* wizard);

    void setCalibrationStepsPossible(bool possible) { calibrationStepsPossible_ = possible; }
    bool calibrationStepsPossible() const { return calibrationStepsPossible_; }
    void updateSteps();
    void onEnter() override;
    bool TransferDataFromWindow() override;

    // The steps as shown and ticked.
    bool verifyChosen() const;
    bool engineStoppedChosen() const;
    bool preClearChosen() const;
    bool calibrationStepChosen() const;
    korr::String calibrationStepLabel() const;

    PortSelector* portSelector() const { return port_; }
    korr::gui::wx::CheckBox* verifyCheck() const { return verify_; }
    korr::gui::wx::CheckBox* engineStoppedCheck() const { return engineStopped_; }
    korr::gui::wx::CheckBox* preClearCheck() const { return preClear_; }
    korr::gui::wx::CheckBox* programFirmwareCheck() const { return programFirmware_; }
    korr::gui::wx::CheckBox* calibrationCheck() const { return calibration_; }

private:
    void remember();

    PortSelector* port_ = nullptr;
    korr::gui::wx::CheckBox* verify_ = nullptr;
    korr::gui::wx::CheckBox* engineStopped_ = nullptr;
    korr::gui::wx::Label* engineStoppedNote_ = nullptr;
    korr::gui::wx::CheckBox* preClear_ = nullptr;
    korr::gui::wx::Label* preClearNote_ = nullptr;
    korr::gui::wx::CheckBox* programFirmware_ = nullptr;
    korr::gui::wx::CheckBox* calibration_ = nullptr;
    bool calibrationStepsPossible_ = true;
};

} // namespace txcore
