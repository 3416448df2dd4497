#pragma once
// txcore::IspWizard ("Program Firmware"): leads the user from a firmware
// image to a programmed ECU. It identifies the image (FirmwareFileInfo),
// makes sure the image's ECU definition is installed (or lets the user
// install or re-install one), lets the user decide what becomes of the
// calibration, shows the steps that will run and the port, and runs the
// programming on its working page (IspPagePerformComms), ending on the
// success or the error page.
//
// Pages in order: Auto, SelectFin, InstallVdf, BadFin, SelectCal,
// SelectSequence, PerformComms, Success, Error. A manual run starts on
// SelectFin; the page after it is decided from the images read
// (chooseNextAfterFirmware). A run started with a ready request
// (startAutomatic, a package's firmware) has two pages: Auto, then the
// working page, with no way back.
//
// The choices a user makes are kept for the rest of the run of the program
// (IspSessionChoices), never saved; the recent files of the pickers are user
// settings ("ispwizard/history/<kind>", IspFileHistory), never written in an
// automatic run. Which definition the user re-installs with which firmware
// file is kept in "isp_fin_vdf.xml" (IspFinVdfMap).
//
// The wizard serves the mediator (EcuMediator) it was made for and asks the
// program for the rest through IIspWizardHost. It is shown modeless and
// destroys itself when it closes; the most recently made wizard is
// currentFirmwareWizard() while it lives. Main thread only.
#include "app/mediator/IMediatorDialogs.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/firmware/FirmwareFileInfo.h"
#include "ecu/firmware/IspRequest.h"
#include "gui/windows/Wizard.h"

#include <map>
#include <memory>
#include <vector>

class EcuMediator;

namespace korr {
class UserSettings;
}
namespace vellora {
class Calibration;
class EcuInstallHandler;
class Vdf;
} // namespace vellora

namespace txcore {

class IspPageAuto;
class IspPageSelectFin;
class IspPageInstallVdf;
class IspPageBadFin;
class IspPageSelectCal;
class IspPageSelectSequence;
class IspPagePerformComms;
class IspPageSuccess;
class IspPageError;

// What the wizard asks of the program.
class IIspWizardHost
{
public:
    virtual ~IIspWizardHost() = default;
    // The store of installed definitions.
    virtual vellora::EcuInstallHandler& store() = 0;
    // The user settings (histories, folders, the re-install box).
    virtual korr::UserSettings& userSettings() = 0;
    // The installed definition of the identities, or null.
    virtual std::shared_ptr<vellora::Vdf> definition(const vellora::EcuIdentityList& ids) = 0;
    // A calibration file with its installed definition; throws
    // korr::Exception when it cannot be loaded.
    virtual std::shared_ptr<vellora::Calibration> loadCalibration(const korr::String& path) = 0;
    // Installs a definition file into the store; false when it was not.
    virtual bool installDefinitionFile(const korr::String& path) = 0;
    // Lets the user find and install the definition of the identity; true
    // when one was installed.
    virtual bool installDefinitionFor(const vellora::EcuIdentity& identity) = 0;
    // The conversion wizard with the identities as its target: the converted
    // file, empty when it did not end with OK.
    virtual korr::String convertCalibrationFor(wxWindow* parent,
                                               const vellora::EcuIdentityList& targets)
    {
        return korr::String();
    }
    // The conversion of a calibration by an installed conversion template
    // towards the identity (the user may choose among several); null when
    // no template applies.
    virtual std::shared_ptr<vellora::Calibration>
    convertByTemplate(wxWindow* parent, vellora::Calibration& old,
                      const vellora::EcuIdentity& target)
    {
        return nullptr;
    }
    // Asks the main frame to refresh its commands and views.
    virtual void refreshMainFrame() {}
};

// Choices kept for the rest of the run of the program.
struct IspSessionChoices
{
    bool checkEngineStopped = true;
    bool preClear = true;
    bool calibrationStep = true;
    bool autoConvert = false;
    bool dontUpload = false;
    korr::String calibrationFile;
    korr::String firmwarePath;
    korr::String mainProcessorPath;

    static IspSessionChoices& current();
};

// A recent-file list of the pickers: "ispwizard/history/<kind>" of the user
// settings, the paths joined with ';', newest first, at most kMaxEntries.
class IspFileHistory
{
public:
    static constexpr std::size_t kMaxEntries = 10;
    IspFileHistory(korr::UserSettings& settings, const char* kind);
    std::vector<korr::String> entries() const;
    // Moves (or puts) the path to the front and writes the list back.
    void add(const korr::String& path);

private:
    korr::UserSettings& settings_;
    korr::String key_;
};

// The definition file chosen for re-installing with each firmware file:
// "isp_fin_vdf.xml" in the user's program folder, an object archive whose
// element "vdf_fin" holds a "map" of "item"s, each a "key" (the firmware
// path) and a "value" (the definition path). A file that does not read, or
// is larger than kMaxFileBytes, gives an empty map; writing goes through a
// temporary file renamed over the target.
struct IspFinVdfMap
{
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    static constexpr std::size_t kMaxEntries = 4096;
    std::map<korr::String, korr::String> entries;

    static korr::String filePath();
    static IspFinVdfMap parse(const std::string& xml);
    static IspFinVdfMap read(const korr::String& path);
    // Raises korr::Exception when the file cannot be written.
    void write(const korr::String& path) const;
};

class IspWizard : public korr::gui::wx::Wizard
{
public:
    IspWizard(wxWindow* parent, EcuMediator* mediator, IIspWizardHost& host);
    // The wizard keeps the host.
    IspWizard(wxWindow* parent, EcuMediator* mediator, std::unique_ptr<IIspWizardHost> host);
    ~IspWizard() override;

    // The most recently made wizard while it lives.
    static IspWizard* currentFirmwareWizard();

    // The mediator's view of the wizard; it dies with the wizard.
    IFirmwareWindow* windowView();
    bool onProgrammingPage() const;
    bool onLastPage() const;
    bool onFirstPage() const;
    // Shows the wizard without waiting, raised.
    void show();

    void startAutomatic(const vellora::IspRequest& request);
    void readFirmware(const korr::String& path);
    void setMainProcessorFirmware(const korr::String& path);
    void rereadFirmware();
    void setReinstallDefinition(const korr::String& path, bool on);
    korr::String reinstallDefinitionPath() const;
    void chooseNextAfterFirmware();
    void finish(vellora::EcuError code);

    bool autoConvertRequested() const;
    bool uploadsCalibration() const;
    bool isBinFirmware() const { return firmware_.kind == vellora::FirmwareFileInfo::Bin; }
    bool isFinxFirmware() const { return firmware_.kind == vellora::FirmwareFileInfo::Finx; }
    bool showingFirmwarePage() const;
    bool showingPerformPage() const;

    void setPage(korr::gui::wx::WizardPage* page) override;
    korr::gui::wx::WizardPage* firstPage() const;
    // The title: "Program Firmware", or "Program Firmware - <ECU name>" once
    // an image with a name is read.
    void updateTitle();

    EcuMediator* mediator() const { return mediator_.get(); }
    IIspWizardHost& host() { return host_; }
    bool automatic() const { return automatic_; }
    bool notConnected() const { return notConnected_; }
    const vellora::IspRequest& request() const { return request_; }
    const vellora::FirmwareFileInfo& firmware() const { return firmware_; }
    const vellora::FirmwareFileInfo& mainProcessor() const { return mainProcessor_; }
    const korr::String& firmwarePath() const { return firmwarePath_; }
    const korr::String& mainProcessorPath() const { return mainProcessorPath_; }
    // The installed-definition query of the wizard's store.
    vellora::InstalledQuery installedQuery();

    IspPageAuto* pageAuto() const { return auto_; }
    IspPageSelectFin* pageSelectFin() const { return selectFin_; }
    IspPageInstallVdf* pageInstallVdf() const { return installVdf_; }
    IspPageBadFin* pageBadFin() const { return badFin_; }
    IspPageSelectCal* pageSelectCal() const { return selectCal_; }
    IspPageSelectSequence* pageSelectSequence() const { return selectSequence_; }
    IspPagePerformComms* pagePerformComms() const { return performComms_; }
    IspPageSuccess* pageSuccess() const { return success_; }
    IspPageError* pageError() const { return error_; }

private:
    class WindowView;
    void readInto(const korr::String& path, vellora::FirmwareFileInfo& info, korr::String& stored,
                  bool firmware);
    void onInstallationsChanged();

    korr::GuardedPtr<EcuMediator> mediator_;
    IIspWizardHost& host_;
    std::unique_ptr<IIspWizardHost> ownedHost_;
    vellora::FirmwareFileInfo firmware_;
    vellora::FirmwareFileInfo mainProcessor_;
    korr::String firmwarePath_;
    korr::String mainProcessorPath_;
    bool notConnected_ = false;
    bool automatic_ = false;
    vellora::IspRequest request_;
    korr::String reinstallPath_;
    bool reinstall_ = false;
    bool busy_ = false;
    wxSize nextMinSize_;
    bool nextDressed_ = false;
    std::unique_ptr<IFirmwareWindow> windowView_;

    IspPageAuto* auto_ = nullptr;
    IspPageSelectFin* selectFin_ = nullptr;
    IspPageInstallVdf* installVdf_ = nullptr;
    IspPageBadFin* badFin_ = nullptr;
    IspPageSelectCal* selectCal_ = nullptr;
    IspPageSelectSequence* selectSequence_ = nullptr;
    IspPagePerformComms* performComms_ = nullptr;
    IspPageSuccess* success_ = nullptr;
    IspPageError* error_ = nullptr;
};

} // namespace txcore
