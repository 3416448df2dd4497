#include "app/frame/FrameConversion.h"

#include "app/calibration_tools/CalBrowser.h"
#include "app/calibration_tools/ConvTemplateBuilder.h"
#include "app/calibration_tools/ConvertWizard.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/installation/FileConflicts.h"
#include "app/installation/windows/FileConflictDialog.h"
#include "app/installation/windows/WxConversionPrompts.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "app/settings/UserSettings.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/weakref.h>

namespace txcore {

namespace {

class FrameConvertHost : public IConvertWizardHost
{
public:
    explicit FrameConvertHost(AppMainFrame& frame) : frame_(&frame) {}

    vellora::Calibration* currentCalibration() override
    {
        EcuMediator* mediator = frame_ ? frame_->mediator() : nullptr;
        vellora::Ecu* unit = mediator ? mediator->ecu() : nullptr;
        return unit ? dynamic_cast<vellora::Calibration*>(unit->calibration()) : nullptr;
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
    std::shared_ptr<vellora::Vdf> definition(const vellora::EcuIdentityList& ids) override
    {
        if (!frame_ || ids.empty())
            return nullptr;
        try {
            return frame_->installStore().loadDefinition(ids);
        } catch (const korr::Exception&) {
            return nullptr;
        }
    }
    ConversionTemplateList templates() override
    {
        WxConversionPrompts prompts(frame_);
        return findTemplates(prompts);
    }
    void openCalibration(const korr::String& path) override
    {
        if (EcuMediator* mediator = frame_ ? frame_->mediator() : nullptr)
            mediator->open(path, false);
    }
    korr::String calibrationPath(const korr::String& folder, const korr::String& name,
                                 const vellora::EcuIdentity& identity) override
    {
        return CalBrowser::calibrationFilePath(folder, name, identity, userSettings());
    }
    korr::String defaultFolder(bool automatic) override
    {
        return automatic ? korr::programDataPath(korr::String("AutoConversion"), true)
                         : korr::programDataPath(korr::String("calibrations"), false);
    }
    vellora::EcuInstallHandler* store() override { return frame_ ? &frame_->installStore() : nullptr; }
    const korr::ISettings* settings() override { return userSettings(); }
    korr::UserSettings* userSettings() override
    {
        return frame_ ? &frame_->userSettings() : nullptr;
    }

private:
    wxWeakRef<AppMainFrame> frame_;
};

} // namespace

bool installConversionTemplate(AppMainFrame& frame, const korr::String& path)
{
    const korr::String folder =
        korr::combinePath(korr::userDataFolder(), korr::String("conversion templates"));
    korr::createDirectories(folder);
    korr::String target = korr::combinePath(folder, korr::fileName(path));
    if (korr::pathExists(target)) {
        bool forAll = false;
        const ConflictAnswer answer =
            askFileConflict(&frame, FileConflict{-1, korr::fileName(path), target}, 0, forAll);
        if (answer == ConflictAnswer::New)
            target = conflictRenamedPath(target);
        else if (answer != ConflictAnswer::Replace)
            return false;
    }
    if (!korr::copyFile(path, target, true)) {
        korr::gui::wx::showError(korr::translate("Failed to install conversion template"), wxOK,
                                 &frame);
        return false;
    }
    korr::gui::wx::AppMessageBox(korr::translate("Installed conversion template"),
                                 wxOK | wxICON_INFORMATION, &frame);
    return true;
}

void registerConversionDialogs()
{
    AppMainFrame::registerDialog(cmd::convertCalibration, [](AppMainFrame& frame) -> wxDialog* {
        return new ConvertWizard(&frame, std::make_unique<FrameConvertHost>(frame));
    });
}

ConvTemplateBuilderFrame* openConversionTemplateBuilder(AppMainFrame& frame)
{
    ConvTemplateBuilderContext context;
    vellora::EcuInstallHandler* installs = &frame.installStore();
    context.store = installs;
    context.lookup = [installs](const vellora::EcuIdentityList& ids) {
        return installs->loadDefinition(ids);
    };
    context.settings = &frame.userSettings();
    // An automated call's save question is answered from the installed
    // file-options word, as the mediator's is.
    context.boxesSuppressed = [] { return korr::gui::wx::SilentModeScope::active(); };
    context.answerFlags = [] { return korr::gui::wx::fileOptionsWord(); };
    context.frameCommand = [f = &frame](CommandId id) {
        return f->actions() ? f->actions()->find(id) : nullptr;
    };
    auto* builder = new ConvTemplateBuilderFrame(&frame, std::move(context));
    builder->Show();
    return builder;
}

void installConvertWizard(AppMainFrame& frame, MediatorWindows& windows)
{
    windows.convertWizard = [&frame](int, vellora::Calibration* calibration) {
        FrameConvertHost host(frame);
        vellora::Calibration* source = host.currentCalibration();
        if (!calibration || !source || source == calibration)
            return korr::DialogAnswer::Cancel;
        // The wizard converts into the calibration the mediator holds on to.
        const std::shared_ptr<vellora::Calibration> into(calibration, [](vellora::Calibration*) {});
        ConvertWizard wizard(&frame, host);
        const int answer = wizard.runAutoConversion(*source, into);
        return answer == wxID_OK ? korr::DialogAnswer::Ok : korr::DialogAnswer::Cancel;
    };
}

korr::String runConvertWizardFor(AppMainFrame& frame, wxWindow* parent,
                                 const vellora::EcuIdentityList& targets)
{
    FrameConvertHost host(frame);
    ConvertWizard wizard(parent ? parent : &frame, host);
    wizard.setTargetIdentities(targets);
    return wizard.run() == wxID_OK ? wizard.convertedFilePath() : korr::String();
}

} // namespace txcore
