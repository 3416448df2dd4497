#pragma once
// txcore::ConvertWizard ("Convert Calibration"): carries a calibration over
// to another version of its ECU definition. Pages: the calibration to
// convert (the open one or a file), a conversion template or the new ECU
// version, the warning before a conversion that involves a restricted
// definition, the unassigned items (ConvertPageUnassigned), conversion of
// the rest by address, saving the result, and the end (open the saved
// file). Every message of the conversion is appended to the new
// calibration's notes, one per line; the save page shows them.
//
// A manual conversion pairs objects by name (vellora::CalibrationConverter)
// and visits the unassigned page when something of the new definition
// stayed unassigned; a template conversion (ConversionTemplate) never does.
// The automatic conversion (runAutoConversion) fixes the target to the
// destination's definition, starts past the first pages and finishes on the
// save page. What the wizard needs of the program comes through its
// IConvertWizardHost. Modal, main thread only.
#include "app/conversion/ConversionTemplateEntry.h"
#include "core/foundation/base/String.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/VdfLookup.h"
#include "gui/windows/Wizard.h"

#include <memory>
#include <optional>

class wxNotebook;

namespace korr {
class ISettings;
class UserSettings;
} // namespace korr
namespace korr::gui::wx {
class CheckBox;
class ModelGridAuto;
class RichTextEdit;
} // namespace korr::gui::wx
namespace vellora {
class Calibration;
class EcuInstallHandler;
class Vdf;
} // namespace vellora

namespace txcore {

class CalFileBrowseEdit;
class ConversionTemplateModel;
class ConvertPageUnassigned;
class ConvertWizard;
class InstalledEcuPanel;

// What the wizard asks of the program.
class IConvertWizardHost
{
public:
    virtual ~IConvertWizardHost() = default;
    // The calibration the program holds, or null.
    virtual vellora::Calibration* currentCalibration() = 0;
    // A calibration file with its installed definition; throws
    // korr::Exception (or a standard exception) when it cannot be loaded.
    virtual std::shared_ptr<vellora::Calibration> loadCalibration(const korr::String& path) = 0;
    // The installed definition of the identities, or null.
    virtual std::shared_ptr<vellora::Vdf> definition(const vellora::EcuIdentityList& ids) = 0;
    // The templates of the template folders.
    virtual ConversionTemplateList templates() = 0;
    // Opens a saved calibration file in the program.
    virtual void openCalibration(const korr::String& path) = 0;
    // The calibration file path for a folder (empty: the base calibration
    // folder), a base name and an identity; may throw korr::Exception.
    virtual korr::String calibrationPath(const korr::String& folder, const korr::String& name,
                                         const vellora::EcuIdentity& identity) = 0;
    // The folder a converted calibration goes to when its source gives
    // none; "AutoConversion" (created) for the automatic conversion.
    virtual korr::String defaultFolder(bool automatic) = 0;
    // The store the installed-ECU list shows (null: the process-wide one).
    virtual vellora::EcuInstallHandler* store() { return nullptr; }
    // Where the embedded definitions' key is kept (null: the built-in one).
    virtual const korr::ISettings* settings() { return nullptr; }
    // The settings of the file edits (null: the application's).
    virtual korr::UserSettings* userSettings() { return nullptr; }
};

// The base name a converted file takes from its source: the file name with
// up to three extensions removed, one at a time ("x.abc.cal" gives "x",
// "a.b.c.d.cal" "a.b"); empty for an empty path.
korr::String convertedBaseName(const korr::String& path);
// A definition the conversion warns about: its "CUSTOMER_VDF" entry holds
// no value, no boolean or true, or its file name without extensions
// contains "customer" in any case.
bool isRestrictedDefinition(const vellora::Vdf& definition);

class ConvertPageSelectCal : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageSelectCal(ConvertWizard* wizard);
    bool isNextEnabled() override;
    bool isBackEnabled() override { return false; }
    // Follows whether the program holds a calibration.
    void updateStates();

    korr::gui::wx::CheckBox* useCurrentCheck() const { return useCurrent_; }
    CalFileBrowseEdit* fileEdit() const { return file_; }

private:
    korr::gui::wx::CheckBox* useCurrent_;
    CalFileBrowseEdit* file_;
};

class ConvertPageNewVersion : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageNewVersion(ConvertWizard* wizard);
    ~ConvertPageNewVersion() override;
    bool isNextEnabled() override;
    // The templates of the source's definition (and of the fixed targets).
    void refreshTemplates();
    bool manualSelected() const;
    void selectManual();
    std::optional<ConversionTemplateEntry> selectedTemplate() const;
    // The selected installed ECU's identity; empty when none.
    vellora::EcuIdentity selectedIdentity() const;
    // The fixed targets restrict and disable the installed-ECU list.
    void fixTargets();

    wxNotebook* tabs() const { return tabs_; }
    korr::gui::wx::ModelGridAuto* templateGrid() const { return grid_; }
    InstalledEcuPanel* installedEcus() const { return installed_; }
    ConversionTemplateModel& templateModel() const { return *model_; }

private:
    wxNotebook* tabs_;
    korr::gui::wx::ModelGridAuto* grid_;
    InstalledEcuPanel* installed_;
    std::unique_ptr<ConversionTemplateModel> model_;
};

class ConvertPageCustomerVdf : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageCustomerVdf(ConvertWizard* wizard);
    bool isNextEnabled() override;
    korr::gui::wx::CheckBox* continueAnywayCheck() const { return continue_; }

private:
    korr::gui::wx::CheckBox* continue_;
};

class ConvertPageConvertAddr : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageConvertAddr(ConvertWizard* wizard);
    korr::gui::wx::CheckBox* convertByAddressCheck() const { return byAddress_; }

private:
    korr::gui::wx::CheckBox* byAddress_;
};

class ConvertPageSave : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageSave(ConvertWizard* wizard);
    bool isNextEnabled() override;
    // The browse dialog set to the destination's identity, its notes shown,
    // a default path when the edit is empty.
    void initialise(vellora::Calibration& destination);
    // Writes the destination to the edit's path, asking before a new folder
    // and before overwriting; false when it was not saved.
    bool save(vellora::Calibration& destination);

    CalFileBrowseEdit* fileEdit() const { return file_; }
    korr::gui::wx::RichTextEdit* notesEdit() const { return notes_; }

private:
    CalFileBrowseEdit* file_;
    korr::gui::wx::RichTextEdit* notes_;
};

class ConvertPageComplete : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageComplete(ConvertWizard* wizard);
    korr::gui::wx::CheckBox* openConvertedCheck() const { return open_; }

private:
    korr::gui::wx::CheckBox* open_;
};

class ConvertWizard : public korr::gui::wx::Wizard
{
public:
    ConvertWizard(wxWindow* parent, IConvertWizardHost& host);
    // The wizard keeps the host.
    ConvertWizard(wxWindow* parent, std::unique_ptr<IConvertWizardHost> host);
    ~ConvertWizard() override;

    // Converts `source` into `destination` (a new calibration of the
    // connected unit's definition) and runs the wizard: the toolkit's OK
    // code when the user finished.
    int runAutoConversion(vellora::Calibration& source,
                          std::shared_ptr<vellora::Calibration> destination);
    void setTargetIdentities(const vellora::EcuIdentityList& identities);
    const vellora::EcuIdentityList& targetIdentities() const { return targets_; }
    korr::String convertedFilePath() const;
    // The path chosen on the first page; empty when the open calibration is
    // the source.
    korr::String sourcePath() const;
    korr::gui::wx::WizardPage* startPage() const;
    // Runs modally from the start page.
    int run();

    bool goNext() override;

    IConvertWizardHost& host() const { return host_; }
    vellora::CalibrationConverter& converter() { return converter_; }
    vellora::Calibration* source() const { return source_; }
    const std::shared_ptr<vellora::Calibration>& destination() const { return destination_; }
    bool isAutomatic() const { return automatic_; }

    ConvertPageSelectCal* selectCalPage() const { return selectCal_; }
    ConvertPageNewVersion* newVersionPage() const { return newVersion_; }
    ConvertPageCustomerVdf* customerVdfPage() const { return customer_; }
    ConvertPageUnassigned* unassignedPage() const { return unassigned_; }
    ConvertPageConvertAddr* convertAddrPage() const { return convertAddr_; }
    ConvertPageSave* savePage() const { return save_; }
    ConvertPageComplete* completePage() const { return complete_; }

private:
    bool takeSource();
    bool isRestricted();
    korr::gui::wx::WizardPage* prepareConversion();
    korr::gui::wx::WizardPage* pageAfterPreparing(bool manual) const;
    void convertByAddress();
    void appendNote(const korr::String& message);
    void entered();

    std::unique_ptr<IConvertWizardHost> ownedHost_;
    IConvertWizardHost& host_;
    vellora::CalibrationConverter converter_;
    vellora::Calibration* source_ = nullptr;
    std::shared_ptr<vellora::Calibration> loadedSource_;
    std::shared_ptr<vellora::Calibration> destination_;
    korr::gui::wx::WizardPage* start_ = nullptr;
    vellora::EcuIdentityList targets_;
    bool automatic_ = false;

    ConvertPageSelectCal* selectCal_;
    ConvertPageNewVersion* newVersion_;
    ConvertPageCustomerVdf* customer_;
    ConvertPageUnassigned* unassigned_;
    ConvertPageConvertAddr* convertAddr_;
    ConvertPageSave* save_;
    ConvertPageComplete* complete_;
};

} // namespace txcore
