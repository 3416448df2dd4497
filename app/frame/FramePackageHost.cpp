/*
 * Answers the package builder from the frame as it is at the moment of each call: the session, the
 * definition store and the tab buttons are looked up anew, so a session changed between two calls
 * shows in the next answer. A missing session, definition or calibration gives an empty value or
 * false, never an error. The saving methods report failure as false, while templateTargets throws
 * for a template it cannot read. readTabButtons and writeTabButtons belong together: both go by
 * the position of a button in its file. The dialogs are entered as factories, and each dialog made
 * gets a host of its own.
 */
#include "app/frame/FramePackageHost.h"

#include "app/conversion/ConversionTemplate.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/IconDialog.h"
#include "app/frame/TabButtonSet.h"
#include "app/installation/Package.h"
#include "app/installation/windows/TxBackupPackageDialog.h"
#include "app/installation/windows/TxPackageDialog.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/firmware/FirmwareIdentity.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuInstallHandler.h"

namespace txcore {

using korr::String;

FramePackageHost::FramePackageHost(AppMainFrame& frame, const korr::ISettings& settings)
    : frame_(frame), settings_(settings)
{}

vellora::EcuIdentity FramePackageHost::definitionIdentity() const
{
    Session* session = frame_.session();
    const vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    return vdf ? vdf->identity() : vellora::EcuIdentity();
}

String FramePackageHost::definitionFile() const
{
    Session* session = frame_.session();
    const vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    return vdf ? vdf->filePath() : String();
}

bool FramePackageHost::hasCalibration() const
{
    Session* session = frame_.session();
    return session && session->calibration();
}

String FramePackageHost::calibrationFile() const
{
    Session* session = frame_.session();
    // The session hands out its calibration as an interface, and the file path is read from
    // vellora::Calibration. Another implementation gives an empty path here although
    // hasCalibration is true, so an empty path does not mean that there is no calibration.
    auto* calibration =
        session ? dynamic_cast<vellora::Calibration*>(session->calibration()) : nullptr;
    return calibration ? calibration->filePath() : String();
}

// Copies the calibration, turns the copy into bytes and writes them to the path. False stands for
// no calibration, a failed copy, a korr::Exception or a failed write; other exceptions reach the
// caller.
bool FramePackageHost::saveCalibrationCopy(const String& path)
{
    Session* session = frame_.session();
    vellora::ICalibration* source = session ? session->calibration() : nullptr;
    if (!source)
        return false;
    try {
        // A copy, so that the session's calibration keeps its own file name.
        const std::unique_ptr<vellora::Calibration> copy =
            vellora::copyCalibration(*source, nullptr);
        if (!copy)
            return false;
        // The whole image is built in memory before the file is touched, so a failure while
        // building it leaves an existing file at the path as it was.
        const std::vector<std::uint8_t> bytes = copy->saveToBuffer();
        return korr::writeFile(path, bytes.data(), bytes.size());
    } catch (const korr::Exception&) {
        return false;
    }
}

bool FramePackageHost::saveTabLayout(const String& path)
{
    return frame_.saveLayoutFile(path);
}

bool FramePackageHost::saveTabButtons(const String& path)
{
    TabButtonSet* buttons = frame_.tabButtons();
    return buttons && buttons->save(path);
}

bool FramePackageHost::canSaveColourScheme() const
{
    return frame_.userSettings().colourTables() != nullptr;
}

bool FramePackageHost::saveColourScheme(const String& path)
{
    // Checked again here, so a caller that did not ask canSaveColourScheme first gets false
    // without a log entry; a failed save is logged.
    if (!canSaveColourScheme())
        return false;
    try {
        frame_.userSettings().saveColourScheme(path);
        return true;
    } catch (const std::exception& e) {
        korr::logging::logError("Package: the colour scheme was not saved to \"", path,
                                "\": ", e.what());
        return false;
    }
}

// Appends one entry for each button in file order and does not clear the vector first. The file is
// loaded into a local set, so the frame's own buttons stay as they are, and a file that does not
// load leaves the vector unchanged.
bool FramePackageHost::readTabButtons(const String& path, std::vector<PackageTabButton>& buttons)
{
    TabButtonSet set;
    if (!set.load(path))
        return false;
    for (int i = 0; i < set.buttons().count(); ++i) {
        const TabButtonItem& item = set.buttons().at(i);
        PackageTabButton button;
        button.layout = item.path;
        // Only a custom icon with a name has a file to pack. For any other choice iconFile keeps
        // its default, which tells the caller that there is no icon file to take along.
        if (item.iconChoice.kind() == IconDialogItem::Custom && !item.iconChoice.name().empty())
            button.iconFile =
                korr::combinePath(customIconFolder(IconDialogSizes::Small), item.iconChoice.name());
        buttons.push_back(button);
    }
    return true;
}

// Replaces the layout reference of each button and saves the result to the target; the rest of
// each item stays as loaded. The layouts must come in the order readTabButtons gave: layouts[0]
// goes to the first button, layouts[1] to the second. With three buttons and two layouts it
// returns false and the target is not written.
bool FramePackageHost::writeTabButtons(const String& path, const std::vector<String>& layouts,
                                       const String& target)
{
    TabButtonSet set;
    if (!set.load(path) || static_cast<std::size_t>(set.buttons().count()) != layouts.size())
        return false;
    // The counts were found equal above, so the index stays within the layouts.
    for (int i = 0; i < set.buttons().count(); ++i)
        set.buttons().at(i).path = layouts[static_cast<std::size_t>(i)];
    return set.save(target);
}

String FramePackageHost::userFolder() const
{
    return korr::userDataFolder();
}

String FramePackageHost::definitionStoreFolder() const
{
    vellora::EcuInstallHandler* store = frame_.installHandler();
    // The frame's own store goes first and the shared instance stands in for it. identifyFirmware
    // chooses the same way, so the folder and the lookup speak of the same store; keep the two
    // alike.
    return store ? store->folder() : vellora::EcuInstallHandler::instance().folder();
}

std::string FramePackageHost::packageKey() const
{
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no argument, and not the free function.
    return txcore::packageKey(settings_);
}

// Fills the result in stages, and an early return tells how far it got: knownKind false for
// another extension, knownKind with an empty identity for a file that could not be identified, and
// definitionInstalled only after a lookup with a real identity.
FirmwareIdentification FramePackageHost::identifyFirmware(const String& path)
{
    FirmwareIdentification found;
    // Lower case first, so that "X.BIN" is taken as "bin".
    const String kind = korr::extensionText(path).Lower();
    found.knownKind = kind == L"fin" || kind == L"bin" || kind == L"finx";
    if (!found.knownKind)
        return found;
    vellora::EcuIdentity identity;
    try {
        if (!vellora::readFirmwareIdentity(path, identity) || identity.empty())
            return found;
    } catch (const korr::Exception&) {
        // Unreadable: packing it fails with its own message.
        return found;
    }
    found.identity = identity;
    vellora::EcuInstallHandler* store = frame_.installHandler();
    vellora::InstalledEcu installed;
    // Only whether an installation was found is kept; the details written to the local are
    // dropped.
    found.definitionInstalled = (store ? *store : vellora::EcuInstallHandler::instance())
                                    .findInstallation({identity}, installed);
    return found;
}

vellora::EcuIdentity FramePackageHost::definitionFileIdentity(const String& path)
{
    const vellora::EcuServices* services = frame_.ecuServices();
    const vellora::EcuIdentityList identities =
        services ? vellora::identitiesOfFile(path, *services) : vellora::identitiesOfFile(path);
    // A file may yield several identities and the first one stands for it. The check for an empty
    // list must stay, since front() on an empty list is undefined.
    return identities.empty() ? vellora::EcuIdentity() : identities.front();
}

std::optional<vellora::EcuIdentity> FramePackageHost::calibrationIdentity(const String& path)
{
    vellora::EcuIdentityList identities;
    if (!vellora::readCalibrationIdentity(path, identities) || identities.empty())
        return std::nullopt;
    return identities.front();
}

// Gives one identity per template entry, in order and with duplicates kept: entries for A, B and A
// give three targets. As a failed read throws, an empty result means a template that was read and
// has no entries.
std::vector<vellora::EcuIdentity> FramePackageHost::templateTargets(const String& path)
{
    ConversionTemplateList entries;
    if (!ConversionTemplate::readEntry(path, entries))
        throw korr::Exception(String(korr::translate("Cannot read %0")).arg(path));
    std::vector<vellora::EcuIdentity> targets;
    for (const ConversionTemplateEntry& entry : entries)
        targets.push_back(entry.targetIdentity);
    return targets;
}

namespace {

// The plain host pointer and keepAlive refer to the same object, so the pointer holds for as long
// as some copy of the services keeps keepAlive. The host itself refers to the frame and its
// settings, which must outlive it.
PackageDialogServices packageServices(AppMainFrame& frame)
{
    PackageDialogServices services;
    auto host = std::make_shared<FramePackageHost>(frame, frame.userSettings());
    services.host = host.get();
    services.keepAlive = host;
    services.settings = &frame.userSettings();
    return services;
}

} // namespace

// Only enters the factories; a dialog and its host come into being when a factory is called. The
// frame is passed as the parent window, and wxWidgets destroys child windows along with their
// parent.
void registerPackageDialogs()
{
    AppMainFrame::registerDialog(cmd::createPackage, [](AppMainFrame& frame) -> wxDialog* {
        return new TxPackageDialog(&frame, packageServices(frame));
    });
    AppMainFrame::registerDialog(cmd::createBackupPackage, [](AppMainFrame& frame) -> wxDialog* {
        return new TxBackupPackageDialog(&frame, packageServices(frame));
    });
}

} // namespace txcore
