/*
 * Programs an ECU with the firmware image held in an installed definition's archive. start()
 * settles the calibration question, extracts the image, writes it to a temporary file and then
 * hands either one recovery transaction or a chain of update transactions to the mediator. The
 * answer kept in convertCalibration_ decides the shape of that chain, so it has to be settled
 * first. Problems found while preparing are thrown to the caller of start(), while later ones
 * arrive as codes in the completion handlers, which also delete the temporary image.
 */
#include "app/file_operations/ReflashEcu.h"

#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuDurazuRecoverECU.h"
#include "ecu/transactions/EcuUploadFirmware.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TaskDialog.h"

#include <memory>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::DialogAnswer;
using korr::dialogAnswerId;

namespace {

korr::String updateText(const char* text)
{
    return korr::translate(korr::String(text));
}

// Removes the image file once the transfer no longer needs it.
void removeLater(vellora::EcuTransaction& transaction, const korr::String& path)
{
    // The code is ignored, so the file goes after success and failure alike. The path is captured
    // by value because the caller's string may be gone when the handler runs.
    transaction.completedSignal.connect(
        [path](vellora::EcuError, vellora::EcuTransaction*) { (void)korr::deleteFile(path); });
}

} // namespace

ReflashEcu::ReflashEcu(wxWindow* parent, EcuMediator& mediator, korr::UserSettings& user,
                       const vellora::InstalledEcu& entry, bool recovery)
    : parent_(parent), mediator_(mediator), user_(user), entry_(entry), recovery_(recovery)
{}

bool ReflashEcu::chooseCalibrationHandling()
{
    // Recovery has no calibration to carry over here: it asks nothing, and true tells start() to
    // go on.
    if (recovery_) {
        convertCalibration_ = false;
        return true;
    }
    gw::TaskDialogInfo info;
    info.title = updateText("Update ECU firmware");
    info.heading = korr::String(updateText("Updating ECU firmware to %0"))
                       .arg(entry_.identity.displayNameOrUnknown());
    info.text = updateText("Convert calibration data?");
    info.icon = gw::loadIcon("cog.48x48.png");
    // The ids given to the command links are also what ShowModal() returns, so the answer can be
    // compared with them directly.
    const int convert = dialogAnswerId(DialogAnswer::Yes);
    const int reset = dialogAnswerId(DialogAnswer::No);
    gw::TaskDialogInfo::addButton(
        info.commandLinks, convert, updateText("Convert Calibration Data"), 0, 0,
        gw::loadIcon("convert.png"), updateText("Retain binary-compatible calibration data."));
    gw::TaskDialogInfo::addButton(info.commandLinks, reset, updateText("Reset Calibration Data"), 0,
                                  0, gw::loadIcon("new.png"),
                                  updateText("Reset to factory defaults."));
    gw::TaskDialogInfo::addButton(info.buttons, dialogAnswerId(DialogAnswer::Cancel),
                                  updateText("&Cancel"));
    gw::TaskDialog dialog(parent_.get(), info);
    const int answer = dialog.ShowModal();
    convertCalibration_ = answer == convert;
    // Convert gives flag true and result true, reset gives false and true. Cancel gives false for
    // both, and start() then returns before it has created a file.
    return answer == convert || answer == reset;
}

ReflashImage ReflashEcu::readFirmwareImage(const korr::String& path, EcuMediator& mediator)
{
    // The unit's own services are used while the mediator has one, else the defaults; they supply
    // the archive keys needed below.
    const vellora::EcuServices* services =
        mediator.ecu() ? &mediator.ecu()->services() : vellora::EcuServices::defaults().get();
    // A plain definition file carries no image.
    if (!vellora::isEcuDefArchiveFile(path, *services))
        throw korr::Exception(updateText("ECU definition file does not contain firmware image."));
    const vellora::EcuDefArchive archive(path, services->definitionArchiveKeys);
    const std::vector<vellora::EcuDefItem>& items = archive.items();
    // The first firmware item in archive order decides. If it is encrypted the call throws, even
    // if a readable image follows.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != std::uint16_t(vellora::EcuDefItemKind::FirmwareImage))
            continue;
        if (items[i].encrypted)
            throw korr::Exception(updateText("Cant process encrypted firmware today."));
        return ReflashImage{items[i].name, archive.readItem(i)};
    }
    // An archive without a firmware item gets the same message as a plain definition file.
    throw korr::Exception(updateText("ECU definition file does not contain firmware image."));
}

// Builds a path of the form backup/<timestamp>-original.cal below the calibrations folder and
// creates the folder only. The file itself is written by saveOriginalCalibration once the
// calibration has been read back.
korr::String ReflashEcu::prepareBackupPath(korr::UserSettings& user)
{
    const korr::String folder =
        korr::combinePath(user.calibrationsFolder(), korr::String("backup"));
    const korr::String path = korr::combinePath(folder, korr::timestampText(korr::localNow()) +
                                                            korr::String("-original.cal"));
    // Nothing is programmed without a place for the backup.
    if (!korr::createDirectories(folder))
        throw korr::Exception(
            korr::String(updateText("Failed to save calibration to \"%0\"")).arg(path).str());
    return path;
}

void ReflashEcu::saveOriginalCalibration(EcuMediator& mediator, const korr::String& path,
                                         vellora::EcuTransaction& transaction,
                                         vellora::EcuError code)
{
    // A failed read-back leaves nothing worth saving, and it is not reported from here.
    if (code != 0)
        return;
    vellora::Ecu* ecu = mediator.ecu();
    vellora::ICalibration* image = ecu ? ecu->calibration() : nullptr;
    bool saved = false;
    if (image) {
        // Declared outside the inner block so that a copy lives until saveToPath() has finished
        // with it.
        std::unique_ptr<vellora::Calibration> copy;
        // An object that already is a Calibration is saved directly; any other ICalibration is
        // first copied into one, since saveToPath() is called on that type.
        auto* calibration = dynamic_cast<vellora::Calibration*>(image);
        if (!calibration) {
            copy = vellora::copyCalibration(*image, ecu->servicesPtr());
            calibration = copy.get();
        }
        std::vector<korr::String> warnings;
        saved = calibration && calibration->saveToPath(path, warnings) == 0;
    }
    // Covers a missing ECU or calibration, a copy that could not be made and a save that returned
    // a code other than 0.
    if (!saved)
        throw korr::Exception(
            korr::String(updateText("Failed to save calibration to \"%0\"")).arg(path).str());
    transaction.log(
        korr::String(updateText("Saved backup of calibration to \"%0\"")).arg(path).str(),
        vellora::CommsMsgInfo);
}

void ReflashEcu::start()
{
    // Asked before anything is read or written, so a cancel leaves no trace.
    if (!chooseCalibrationHandling())
        return;
    const ReflashImage image = readFirmwareImage(entry_.installPath, mediator_);
    // The transfer reads the image from a file of its own.
    const korr::String imagePath = korr::GenerateTemporaryFileName(korr::String("fin"));
    // A failed write may leave part of a file behind, which is removed before the throw. No
    // transaction exists yet that would clean it up.
    if (!korr::writeFile(imagePath, image.bytes.data(), image.bytes.size())) {
        (void)korr::deleteFile(imagePath);
        // Names the image as the archive does; the temporary path would mean nothing to the user.
        throw korr::Exception(korr::String(updateText("Failed to write firmware image \"%0\""))
                                  .arg(image.name)
                                  .str());
    }
    if (recovery_)
        startRecovery(imagePath);
    else
        startUpdate(imagePath);
}

void ReflashEcu::startRecovery(const korr::String& imagePath)
{
    vellora::EcuTransactionPtr recover(
        new vellora::EcuDurazuRecoverECU(imagePath, entry_.identity));
    // Connected before the transaction is handed over, so its completion cannot be missed.
    removeLater(*recover, imagePath);
    // The handler gets its own weak reference, because this ReflashEcu may be gone before the
    // recovery ends and the window may be too.
    const wxWeakRef<wxWindow> parent = parent_;
    mediator_.runWithProgress(
        recover.get(), updateText("Recover ECU"),
        [parent](vellora::EcuError code, vellora::EcuTransaction*) {
            if (code != 0)
                return;
            // Recovery has no follow-up that reconnects: the unit must be power-cycled by hand
            // first, hence the instructions.
            gw::AppMessageBox(
                updateText("Recovery flash process complete.\n\nPlease turn the WakeSwitch "
                           "off and wait 20 seconds for the ECU to power down, then turn "
                           "the WakeSwitch on and reconnect."),
                wxOK | wxICON_INFORMATION, parent.get());
        });
}

// Converting runs read-back, program, reconnect, synchronise and upload of the backup, in that
// order. Resetting runs program, reconnect and synchronise.
void ReflashEcu::startUpdate(const korr::String& imagePath)
{
    // Built back to front: each step is the follow-up of the one before.
    vellora::EcuTransactionPtr program(new vellora::EcuUploadFirmware(imagePath, entry_.identity));
    removeLater(*program, imagePath);
    // `head` is the step the mediator starts with. It stays at the programming step unless a
    // read-back is put in front.
    vellora::EcuTransactionPtr head = program;
    korr::String backupPath;
    if (convertCalibration_) {
        // Done before anything is handed to the mediator, so a backup folder that cannot be
        // created stops the update while the ECU is still untouched.
        backupPath = prepareBackupPath(user_);
        vellora::EcuTransactionPtr readBack(new vellora::EcuSynchronizeCal());
        readBack->setFollowUp(korr::GuardedPtr<vellora::EcuTransaction>(program.get()));
        // Captured in place of `this`, which may not live until the read-back completes; the
        // mediator has to.
        EcuMediator* mediator = &mediator_;
        readBack->completedSignal.connect(
            [mediator, backupPath](vellora::EcuError code, vellora::EcuTransaction* step) {
                saveOriginalCalibration(*mediator, backupPath, *step, code);
            });
        // A read-back that fails leaves the image unused.
        readBack->completedSignal.connect(
            [imagePath](vellora::EcuError code, vellora::EcuTransaction*) {
                if (code != 0)
                    (void)korr::deleteFile(imagePath);
            });
        head = readBack;
    }
    auto* reconnect = new vellora::EcuConnect(0);
    // Added to the options the constructor set, not put in their place. The derived pointer is
    // kept for this access.
    reconnect->options |= kReconnectExtraOptions;
    vellora::EcuTransactionPtr connect(reconnect);
    program->setFollowUp(korr::GuardedPtr<vellora::EcuTransaction>(connect.get()));
    // A second object, not the read-back used again: that one already has the programming step as
    // its follow-up, and linking it here would close a loop.
    vellora::EcuTransactionPtr synchronise(new vellora::EcuSynchronizeCal());
    connect->setFollowUp(korr::GuardedPtr<vellora::EcuTransaction>(synchronise.get()));
    if (convertCalibration_) {
        // Only the path is settled at this point. The file behind it is written when the read-back
        // completes, several steps before this upload has its turn.
        vellora::EcuTransactionPtr restore(new vellora::EcuUploadCal(backupPath));
        synchronise->setFollowUp(korr::GuardedPtr<vellora::EcuTransaction>(restore.get()));
    }
    // Only the first step is handed over; the others are reached through the follow-ups linked
    // above.
    mediator_.runWithProgress(head.get(), updateText("Program Firmware"));
}

} // namespace txcore
