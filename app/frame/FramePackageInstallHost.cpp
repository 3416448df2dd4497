/*
 * Serves a package installation from the frame. Folders, the package key and tab-button files go
 * through an inner FramePackageHost, so that building and installing agree on them. prepareRestore
 * comes before a backup restore and can refuse it; finishRestore comes after it and reads again
 * what the restore may have replaced. The file operations of a restore sit in one slot shared by
 * all hosts, with the disk as the fallback. The installer entered at the end makes a host for each
 * package, which lives only for that one installPackage call.
 */
#include "app/frame/FramePackageInstallHost.h"

#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameFirmware.h"
#include "app/installation/Package.h"
#include "app/installation/windows/TxPackageInstallDialog.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/SmartValue.h"
#include "ecu/firmware/IspRequest.h"
#include "ecu/install/EcuInstallHandler.h"

#include <wx/app.h>

namespace txcore {

using korr::String;

namespace {

// Returns a reference to the one static pointer, so that the setter can assign through it and
// restoreOperations reads the same slot. Null means the disk's operations.
RestoreFileOperations*& restoreOps()
{
    static RestoreFileOperations* ops = nullptr;
    return ops;
}

} // namespace

FramePackageInstallHost::FramePackageInstallHost(AppMainFrame& frame)
    : frame_(frame), packageHost_(frame, frame.userSettings())
{}

String FramePackageInstallHost::userFolder() const
{
    return packageHost_.userFolder();
}

String FramePackageInstallHost::definitionStoreFolder() const
{
    return packageHost_.definitionStoreFolder();
}

String FramePackageInstallHost::temporaryFolder() const
{
    return korr::tempPath();
}

std::string FramePackageInstallHost::packageKey() const
{
    return packageHost_.packageKey();
}

String FramePackageInstallHost::tabLayoutFolder()
{
    korr::UserSettings& settings = frame_.userSettings();
    const String folder = settings.layoutsFolder();
    // Comes after the folder is asked for, so that any setting changed by then, that call
    // included, is written before the installer uses the folder.
    settings.saveIfDirty();
    return folder;
}

// The installation's own result is dropped: true means that no standard exception came out of it.
bool FramePackageInstallHost::registerDefinition(const String& path)
{
    vellora::EcuInstallHandler* store = frame_.installHandler();
    try {
        (void)vellora::installEcuFromPath(store ? *store : vellora::EcuInstallHandler::instance(),
                                          path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FramePackageInstallHost::canApplyColourScheme() const
{
    return frame_.userSettings().colourTables() != nullptr;
}

// Works in two steps, loading and then saving, and returns true only when neither failed. A
// circular reference in the scheme is logged but still counts as applied.
bool FramePackageInstallHost::applyColourScheme(const String& path)
{
    if (!canApplyColourScheme())
        return false;
    korr::UserSettings& user = frame_.userSettings();
    // Handlers are tried in order, so the circular reference must stay ahead of std::exception:
    // the first goes on to the save, the second ends with false.
    try {
        // A scheme that does not read changes no colour.
        user.loadColourScheme(path);
    } catch (const korr::gui::wx::CircularReferenceError& e) {
        // The refused entry kept its default; the rest of the scheme applies.
        korr::logging::logError("Package: colour scheme \"", path, "\": ", e.what());
    } catch (const std::exception& e) {
        korr::logging::logError("Package: colour scheme \"", path, "\" not applied: ", e.what());
        return false;
    }
    // The scheme is already in the live settings here, so false from this step means that the
    // colours changed but were not stored.
    try {
        // A store without a file of its own has nowhere to keep them.
        if (!user.filePath().empty())
            user.save();
    } catch (const std::exception& e) {
        korr::logging::logError("Package: the settings were not saved: ", e.what());
        return false;
    }
    return true;
}

bool FramePackageInstallHost::readTabButtons(const String& path,
                                             std::vector<PackageTabButton>& buttons)
{
    return packageHost_.readTabButtons(path, buttons);
}

bool FramePackageInstallHost::writeTabButtons(const String& path,
                                              const std::vector<String>& layouts,
                                              const String& target)
{
    return packageHost_.writeTabButtons(path, layouts, target);
}

void FramePackageInstallHost::reloadTabLayout()
{
    frame_.loadTabButtons();
    (void)frame_.loadWorkingLayout();
}

bool FramePackageInstallHost::prepareRestore()
{
    EcuMediator* mediator = frame_.mediator();
    // Without a mediator there is nothing to offer for saving, and the restore may go on. False
    // from the prompt tells the caller not to start it.
    return !mediator || mediator->checkAndPromptSave();
}

void FramePackageInstallHost::finishRestore()
{
    // The restore may have put back the definition store's files, its list
    // among them: the store takes that list instead of the one it held.
    vellora::EcuInstallHandler* store = frame_.installHandler();
    // A list that cannot be read is logged and does not stop the rest, so the settings and the
    // workspace are still brought up to date.
    try {
        (void)(store ? *store : vellora::EcuInstallHandler::instance()).reload();
    } catch (const korr::Exception& e) {
        korr::logging::logError(e.message());
    }
    // The settings come before the commands, the menu and the workspace, so that whatever these
    // take from them is the restored value.
    frame_.userSettings().load();
    frame_.refreshPortCommands();
    frame_.rebuildRecentFilesMenu();
    frame_.loadWorkspace();
}

bool FramePackageInstallHost::firmwareUpdateAvailable() const
{
    return frame_.mediator() != nullptr;
}

bool FramePackageInstallHost::firmwareUpdateRunning() const
{
    const EcuMediator* mediator = frame_.mediator();
    // False without a mediator too, so this alone does not say that an update can be started;
    // firmwareUpdateAvailable does.
    return mediator && !mediator->isFirmwareProgrammingIdle();
}

void FramePackageInstallHost::startFirmwareUpdate(const FirmwareUpdateRequest& request)
{
    // Without a mediator the request is dropped with no report, hence the separate query for
    // availability.
    if (EcuMediator* mediator = frame_.mediator())
        mediator->programFirmwareWith(ispRequestOf(request));
}

RestoreFileOperations& FramePackageInstallHost::restoreOperations()
{
    return restoreOps() ? *restoreOps() : diskFileOperations();
}

// Keeps the pointer without owning it: the object must live until another one or null is set. The
// change reaches every host, those already made included.
void FramePackageInstallHost::setRestoreOperations(RestoreFileOperations* ops)
{
    restoreOps() = ops;
}

void registerPackageInstall()
{
    AppMainFrame::registerPackageInstaller([](AppMainFrame& frame, const String& path) {
        FramePackageInstallHost host(frame);
        Session* session = frame.session();
        korr::GuardedPtr<vellora::Vdf> definition(session ? session->vdf() : nullptr);
        // Opens over the application's top window where there is one, and over the frame when
        // there is no application object or it names no top window.
        wxWindow* parent = wxTheApp && wxTheApp->GetTopWindow() ? wxTheApp->GetTopWindow()
                                                                : static_cast<wxWindow*>(&frame);
        (void)installPackage(parent, path, definition, host);
    });
}

} // namespace txcore
