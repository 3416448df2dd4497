#include "app/frame/FrameFirmware.h"

#include "app/conversion/ConversionTemplate.h"
#include "app/file_operations/IspWizard.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameConversion.h"
#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/PackageInstallHost.h"
#include "app/installation/windows/WxConversionPrompts.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/firmware/IspRequest.h"
#include "ecu/install/EcuInstallHandler.h"

#include <wx/weakref.h>

namespace txcore {

namespace {

class FrameIspHost : public IIspWizardHost
{
public:
    explicit FrameIspHost(AppMainFrame& frame) : frame_(&frame), store_(frame.installStore()) {}

    vellora::EcuInstallHandler& store() override { return store_; }
    korr::UserSettings& userSettings() override { return frame_->userSettings(); }
    std::shared_ptr<vellora::Vdf> definition(const vellora::EcuIdentityList& ids) override
    {
        if (ids.empty())
            return nullptr;
        try {
            return store_.loadDefinition(ids);
        } catch (const korr::Exception&) {
            return nullptr;
        }
    }
    std::shared_ptr<vellora::Calibration> loadCalibration(const korr::String& path) override
    {
        vellora::EcuIdentityList identities;
        if (!vellora::readCalibrationIdentity(path, identities) || identities.empty())
            throw korr::Exception(
                korr::String(korr::translate("Failed to read the calibration file %0")).arg(path));
        const std::shared_ptr<vellora::Vdf> vdf = definition(identities);
        if (!vdf)
            throw korr::Exception(
                korr::String(korr::translate("Failed to open ECU definition file for %0"))
                    .arg(identities.front().displayNameOrUnknown()));
        std::vector<korr::String> warnings;
        return vellora::loadCalibrationFile(path, *vdf, warnings);
    }
    bool installDefinitionFile(const korr::String& path) override
    {
        try {
            return !vellora::installEcuFromPath(store_, path).identity.empty();
        } catch (const korr::Exception&) {
            return false;
        }
    }
    bool installDefinitionFor(const vellora::EcuIdentity& identity) override
    {
        WxInstallPrompts prompts(frame_);
        vellora::InstalledEcu installed;
        return ChooseAndInstallEcuDefinition(identity, prompts, &installed, true);
    }
    korr::String convertCalibrationFor(wxWindow* parent,
                                       const vellora::EcuIdentityList& targets) override
    {
        return frame_ ? runConvertWizardFor(*frame_, parent, targets) : korr::String();
    }
    // The installed templates from the old calibration's definition to the
    // new one (the user picks under `parent` when several fit), over the
    // frame's store and the embedded definitions' key of its settings.
    std::shared_ptr<vellora::Calibration>
    convertByTemplate(wxWindow* parent, vellora::Calibration& old,
                      const vellora::EcuIdentity& target) override
    {
        if (!frame_)
            return nullptr;
        WxConversionPrompts prompts(parent);
        return convertAutomatically(old, target, prompts, store_.definitionLookup(),
                                    &frame_->userSettings());
    }
    void refreshMainFrame() override
    {
        if (frame_)
            frame_->refreshCommandStates();
    }

private:
    wxWeakRef<AppMainFrame> frame_;
    vellora::EcuInstallHandler& store_;
};

} // namespace

void installFirmwareWizard(AppMainFrame& frame, MediatorWindows& windows)
{
    windows.firmwareWizard = [&frame]() -> IFirmwareWindow* {
        auto* wizard =
            new IspWizard(&frame, frame.mediator(), std::make_unique<FrameIspHost>(frame));
        return wizard->windowView();
    };
}

vellora::IspRequest ispRequestOf(const FirmwareUpdateRequest& request)
{
    vellora::IspRequest out;
    if (!request.secondFirmware.empty()) {
        out.firmwarePath = request.secondFirmware;
        out.mainProcessorFirmwarePath = request.firstFirmware;
    } else {
        out.firmwarePath = request.firstFirmware;
    }
    out.calibrationPath = request.calibration;
    for (const std::string& password : request.passwords)
        out.passwords.push_back(korr::String::fromUtf8(password));
    out.convertCalibration = request.convert;
    out.erase = request.erase;
    out.forceVerify = request.forceVerify;
    return out;
}

} // namespace txcore
