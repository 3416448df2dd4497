/*
 * Loads, saves, replaces and closes the calibration of the mediator's Ecu. A load goes from open
 * through setCal to replaceCalibration, which exchanges image and definition in the Ecu; commands
 * and prompts that save end in saveCalibration. fileName_ is the file a plain save goes to and is
 * empty for an image without one, modified_ decides whether the user is asked before the image
 * goes, and vdfIdentityText_ keeps the definition's identity for comparison after an install.
 * replaceCalibration leaves the name and the flag alone, so its callers set them.
 */
#include "app/mediator/CalibrationFiles.h"

#include "app/mediator/AppServices.h"
#include "app/mediator/CalibrationFileNames.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/mediator/MediatorState.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using korr::DialogAnswer;
using vellora::Calibration;
using vellora::Ecu;

namespace {

std::filesystem::path fsPath(const korr::String& path)
{
    return std::filesystem::path(path.toStdString());
}

// An empty path does not exist, and neither does one the file system reports an error for: the
// error is swallowed and nothing is thrown.
bool exists(const korr::String& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(fsPath(path), error);
}

// The folder part of the path, empty when it has none.
std::string folderOf(const korr::String& path)
{
    return fsPath(path).parent_path().string();
}

bool folderExists(const std::string& folder)
{
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(std::filesystem::path(folder), error);
}

// With the folder "cals", "trim.cal" becomes "cals/trim.cal" and an empty name becomes "cals/".
// Without a folder the name is returned as it is.
korr::String inFolder(const std::string& folder, const korr::String& name)
{
    if (folder.empty())
        return name;
    return korr::String((std::filesystem::path(folder) / fsPath(name)).string());
}

korr::String quoted(const korr::String& path)
{
    return korr::String("\"" + path.toStdString() + "\"");
}

// Words for the result of saveToPath. Codes other than 3 and 5 share the general text, so a new
// code still gives a message.
korr::String saveFailureReason(int code)
{
    switch (code) {
    case 3:
        return korr::String("File is read only.");
    case 5:
        return korr::String("The folder does not exist.");
    default:
        return korr::String("The file could not be written.");
    }
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return korr::toLower(a) == korr::toLower(b);
}

} // namespace

CalibrationFiles::CalibrationFiles(Context context)
    : services_(context.services), frame_(context.frame), policy_(context.policy),
      dialogs_(context.dialogs), state_(context.state), host_(context.host)
{}

CalibrationFiles::~CalibrationFiles() = default;

// Null in three cases: no Ecu, no calibration in it, or one that is not a vellora::Calibration.
// Callers treat them alike, as nothing to work on.
Calibration* CalibrationFiles::currentCalibration() const
{
    Ecu* target = host_.ecu();
    return target ? dynamic_cast<Calibration*>(target->calibration()) : nullptr;
}

// Reads the fixed-length name area and strips the filling at its end, spaces as well as NULs:
// "TRIM" in an area of eight bytes comes back as four characters. Fillers inside the name stay.
// The result is empty without a name area or when the read fails.
std::string CalibrationFiles::calibrationName() const
{
    Calibration* calibration = currentCalibration();
    vellora::Vdf* definition = calibration ? calibration->vdf() : nullptr;
    if (!definition || !definition->hasCalibrationNameArea())
        return {};
    std::vector<std::uint8_t> bytes(definition->calibrationNameSize);
    vellora::EcuDataRef ref;
    ref.address = definition->calibrationNameAddress;
    ref.size = definition->calibrationNameSize;
    if (!calibration->readBytes(ref, bytes.data()))
        return {};
    std::string name(bytes.begin(), bytes.end());
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
        name.pop_back();
    return name;
}

// Writes the name fitted to the area and returns true only if the bytes differed. In an area of
// eight bytes "trim" is written with four spaces after it; setting it again changes nothing and
// returns false. Setting modified_ is left to the caller.
bool CalibrationFiles::setCalName(const korr::String& name)
{
    korr::logging::logInfo("EcuMediator::setCalName");
    bool changed = false;
    Calibration* calibration = currentCalibration();
    vellora::Vdf* definition = calibration ? calibration->vdf() : nullptr;
    if (definition && definition->hasCalibrationNameArea()) {
        const std::string fitted =
            fitCalibrationName(name.toStdString(), definition->calibrationNameSize);
        vellora::EcuDataRef ref;
        ref.address = definition->calibrationNameAddress;
        ref.size = definition->calibrationNameSize;
        std::vector<std::uint8_t> before(ref.size);
        calibration->readBytes(ref, before.data());
        // The comparison runs over the whole area, which the fitted text covers because
        // fitCalibrationName returns exactly that many bytes.
        if (!std::equal(before.begin(), before.end(), fitted.begin())) {
            calibration->writeBytes(ref, reinterpret_cast<const std::uint8_t*>(fitted.data()),
                                    vellora::ICalibration::kKeepStates, 0);
            changed = true;
        }
    }
    frame_.refreshTitle();
    return changed;
}

// The title is refreshed on a real change only. Methods here that write modified_ directly refresh
// the title or the frame themselves.
void CalibrationFiles::setModified(bool on)
{
    if (on == modified_)
        return;
    modified_ = on;
    frame_.refreshTitle();
}

// The image stays loaded but loses its file: the next save without a name has to ask for one, and
// the save prompt offers neither "Save" nor "Save New Version".
void CalibrationFiles::resetFileName()
{
    korr::logging::logInfo("EcuMediator::resetFileName");
    fileName_ = korr::String();
}

// True means the caller may go on: there is no Ecu, no calibration or no change, or the user saved
// or discarded. False means the image has to stay.
bool CalibrationFiles::checkAndPromptSave(SavePromptFlags how)
{
    korr::logging::logInfo("EcuMediator::checkAndPromptSave");
    Ecu* target = host_.ecu();
    if (!target)
        return true;
    if (target->calibration() && modified_)
        return promptSave(how);
    return true;
}

// With message boxes suppressed the flags answer: 4 discards, 2 saves, and neither means "Save
// As...". 4 is tested first, so 6 discards. 8 shows the dialog all the same. The automatic output
// tells promptSave that nobody was asked.
DialogAnswer CalibrationFiles::askSave(const IMediatorDialogs::TaskPrompt& prompt, bool& automatic)
{
    automatic = false;
    const unsigned answers = services_.unattendedAnswers();
    if (services_.suppressingMessageBoxes() && !(answers & 8u)) {
        automatic = true;
        if (answers & 4u)
            return DialogAnswer::No; // "Discard"
        if (answers & 2u)
            return DialogAnswer::Ok; // "Save"
        return DialogAnswer::Yes;    // "Save As..."
    }
    return dialogs_.showTaskDialog(prompt);
}

bool CalibrationFiles::promptSave(SavePromptFlags flags)
{
    korr::logging::logInfo("EcuMediator::promptSave");
    IMediatorDialogs::TaskPrompt prompt;
    prompt.title = korr::String("Save Calibration");
    prompt.heading = korr::String("Save Calibration?");
    prompt.text = korr::String("Choose what to do with unsaved changes.");
    prompt.icon = korr::String("question.48x48.png");
    auto button = [](DialogAnswer id, const char* text, const char* icon, korr::String note,
                     bool isDefault, bool shorten) {
        IMediatorDialogs::TaskButton b;
        b.id = id;
        b.text = korr::String(text);
        b.icon = korr::String(icon);
        b.note = std::move(note);
        b.isDefault = isDefault;
        b.shortenNote = shorten;
        return b;
    };
    prompt.commandButtons.push_back(
        button(DialogAnswer::Yes, "Save As...", "saveas.png",
               korr::String("Save the calibration with a new file name."), true, false));
    korr::String versionName;
    if (!fileName_.empty()) {
        // Worked out once, before the loop, so the name shown on the button is the name that is
        // saved, even if the question comes up again.
        versionName = nextVersionName(fileName_);
        prompt.commandButtons.push_back(
            button(DialogAnswer::Ok, "Save", "save.png", fileName_, false, true));
        prompt.commandButtons.push_back(button(DialogAnswer::Copy, "Save New Version",
                                               "savenew.png", versionName, false, true));
    }
    if (!flags.test(SavePromptFlag::NoDiscard))
        prompt.commandButtons.push_back(
            button(DialogAnswer::No, "Discard", "delete.png",
                   korr::String("Do not save - any changes will be lost."), true, false));
    prompt.commonButtons.push_back(
        button(DialogAnswer::Cancel, "&Cancel", "", korr::String(), true, false));

    // A save that fails, or whose file dialog is cancelled, brings the question back, so changes
    // are not lost by a slip. The loop ends with a save, a discard, a cancel or a failed automatic
    // answer.
    for (;;) {
        bool automatic = false;
        const DialogAnswer answer = askSave(prompt, automatic);
        bool saved = false;
        switch (answer) {
        case DialogAnswer::Yes: // "Save As..."
            saved = saveCalibration(korr::String());
            break;
        case DialogAnswer::Ok: // "Save"
            // The button exists only with a file name, but the automatic answer can lead here
            // without one; saveCalibration then asks for a name.
            saved = saveCalibration(fileName_);
            break;
        case DialogAnswer::Copy: // "Save New Version"
            korr::logging::logInfo("saveNewVersion from task dialog");
            saved = saveCalibration(versionName);
            break;
        case DialogAnswer::No: // "Discard"
            // Clearing the flag keeps a later check from asking again. onInstallationsChanged
            // needs this: it prompts itself and then closes the calibration, which checks once
            // more.
            setModified(false);
            return true;
        default:
            return false;
        }
        if (saved)
            return true;
        // The same automatic answer would fail again: give up.
        if (automatic)
            return false;
    }
}

// Saves under the requested path, or asks for one if that is empty or its folder does not exist.
// True only when the file was written; on a cancel or a failed write fileName_ and modified_ are
// not reset to the new file.
bool CalibrationFiles::saveCalibration(const korr::String& requested)
{
    korr::logging::logInfo("EcuMediator::saveCalibration: ", requested.toStdString());
    Calibration* calibration = currentCalibration();
    if (!calibration)
        return false;
    // Open notes and a name still being edited go into the calibration first; later they would be
    // absent from the file and from the name shown in the dialog.
    frame_.saveNotesIfOpen();
    policy_.commitCalibrationNameEdit();

    korr::String name = requested;
    // A bare "trim.cal" has no folder, so the dialog proposes it in the calibrations folder. A
    // path whose folder is gone is dropped, and the current file name is proposed instead.
    if (name.empty() || !folderExists(folderOf(name))) {
        korr::String proposal;
        if (!name.empty() && folderOf(name).empty()) {
            proposal = inFolder(policy_.calibrationsFolder().toStdString(), name);
        } else {
            proposal = fileName_;
            // For an image without a file the proposal is empty too, and this turns it into the
            // calibrations folder with a separator at its end.
            if (folderOf(proposal).empty())
                proposal = inFolder(policy_.calibrationsFolder().toStdString(), proposal);
        }
        korr::String description(calibrationName());
        const korr::String before = description;
        // The description goes in and out: the user may edit the calibration name in the dialog.
        // It is written back only if a file was chosen and the text differs.
        name = dialogs_.browseCalibration(CalibrationBrowseMode::Save,
                                          korr::String("Save Calibration"), proposal, &description);
        if (!name.empty() && description != before)
            setCalName(description);
    }
    if (name.empty())
        return false;
    // Just the last extension goes: "a.b.cal" gives the name "a.b". The change is marked before
    // the write, so the flag stays on if that fails; a successful save clears it.
    if (policy_.keepCalNameAndFileNameSame()) {
        const korr::String stem(fsPath(name).stem().string());
        if (setCalName(stem))
            setModified(true);
    }

    std::vector<korr::String> warnings;
    const int result = calibration->saveToPath(name, warnings);
    if (result != 0) {
        dialogs_.showError(korr::String("Could not save file " + quoted(name).toStdString() + "\n" +
                                        saveFailureReason(result).toStdString()));
        frame_.refreshTitle();
        return false;
    }
    // Reached after a successful write only, so fileName_ keeps pointing to the last good file
    // when a save fails.
    fileName_ = name;
    policy_.addRecentFile(name);
    modified_ = false;
    frame_.refreshTitle();
    return true;
}

// From "trim007.cal" this saves "trim008.cal" if that is free. Without a current file the next
// name is "000", which has no folder, so saveCalibration opens the dialog with it.
bool CalibrationFiles::saveNewVersion()
{
    korr::logging::logInfo("EcuMediator::saveNewVersion");
    return saveCalibration(nextVersionName(fileName_));
}

void CalibrationFiles::copyCalNameToFileName()
{
    korr::logging::logInfo("EcuMediator::copyCalNameToFileName");
    if (!currentCalibration())
        return;
    // The name comes from the calibration's data: it names a file of the
    // folder, never a way out of it.
    const korr::String path = policy_.calibrationFilePath(
        korr::String(calibrationFileStem(calibrationName())), korr::String(folderOf(fileName_)));
    // The file already bears the calibration's name, or differs in case alone, as "Trim.cal" and
    // "trim.cal" do: nothing is saved and nothing is asked.
    if (equalIgnoringCase(path.toStdString(), fileName_.toStdString()))
        return;
    if (exists(path) && !dialogs_.askYesNo(korr::String("Calibration already exists.  Overwrite?")))
        return;
    saveCalibration(path);
}

// Problems that begin with "Log Map" go to the status messages as warnings. The others are joined,
// one to a line, into a single box, and no box appears if none are left.
void CalibrationFiles::showLoadProblems(const std::vector<korr::String>& problems)
{
    std::string joined;
    for (const korr::String& problem : problems) {
        if (problem.startsWith(korr::String("Log Map"))) {
            state_.statusMessages->add(problem, vellora::CommsMsgWarning);
            continue;
        }
        if (!joined.empty())
            joined += "\n";
        joined += problem.toStdString();
    }
    if (!joined.empty())
        dialogs_.showDetails(korr::String("There were some potential problems when loading."),
                             korr::String(joined));
}

void CalibrationFiles::showLoadError(const korr::String& path, const std::exception& error)
{
    const std::string message = korr::messageOf(error).toStdString();
    dialogs_.showError(
        korr::String("Could not load file " + quoted(path).toStdString() + ":\r\n\r\n" + message));
    frame_.refreshFrame();
}

// Loads the file with whichever installed definition matches it and makes it current. The
// connection is ended before the file is looked at, so it is gone even when this returns false.
// When restoring, setCal gets an empty name, which keeps the path out of the recent files.
bool CalibrationFiles::open(const korr::String& path, bool restoring)
{
    korr::logging::logInfo("EcuMediator::open: ", path.toStdString());
    if (path.empty())
        return false;
    host_.closeConnection();
    if (!exists(path)) {
        dialogs_.showWarning(korr::String("File does not exist: " + quoted(path).toStdString()));
        return false;
    }
    std::shared_ptr<Calibration> loaded;
    // The file's definition is kept only once its calibration is current:
    // until then the Ecu may still work with the one it holds.
    std::shared_ptr<vellora::Vdf> definition = state_.definition;
    try {
        std::vector<korr::String> problems;
        loaded = vellora::loadCalibrationFileAnyDefinition(path, definition, problems,
                                                           services_.ecuServices);
        if (!loaded)
            throw korr::Exception(korr::String("No installed ECU definition matches the file."));
        showLoadProblems(problems);
    } catch (const std::exception& error) {
        showLoadError(path, error);
        return false;
    }
    // If the user cancels the save prompt, the loaded image and its definition are dropped here
    // and state_.definition still holds the one in use.
    if (!setCal(restoring ? korr::String() : path, loaded))
        return false;
    state_.definition = std::move(definition);
    // setCal clears the flag before it exchanges the image; clearing it again covers whatever the
    // host's calls set during the exchange.
    modified_ = false;
    frame_.refreshFrame();
    return true;
}

void CalibrationFiles::openCalibration()
{
    korr::logging::logInfo("EcuMediator::openCalibration");
    // The connection stays while the user chooses: a Cancel leaves
    // everything as it was; opening the chosen file ends it (open).
    const korr::String chosen = dialogs_.browseCalibration(
        CalibrationBrowseMode::Open, korr::String("Open Calibration"), korr::String(), nullptr);
    // A cancelled dialog gives an empty path, and open returns on that before it touches the
    // connection.
    open(chosen, false);
}

// Loads the file against the definition in use instead of looking for a matching one, and leaves
// the connection as it is. That is why a current calibration with a definition is required.
bool CalibrationFiles::openIntoCurrentCal(const korr::String& path)
{
    korr::logging::logInfo("EcuMediator::openIntoCurrentCal: ", path.toStdString());
    if (path.empty())
        return false;
    if (!exists(path)) {
        dialogs_.showWarning(korr::String("File does not exist: " + quoted(path).toStdString()));
        return false;
    }
    Calibration* current = currentCalibration();
    if (!current || !current->vdf()) {
        dialogs_.showWarning(korr::String("File is not already open to load into."));
        return false;
    }
    try {
        std::vector<korr::String> problems;
        std::shared_ptr<Calibration> loaded =
            vellora::loadCalibrationFile(path, *current->vdf(), problems, services_.ecuServices);
        showLoadProblems(problems);
        // Comes after the load inside the same block: a load that throws never gets here, and the
        // current image stays in place.
        replaceCalibration(std::move(loaded));
    } catch (const std::exception& error) {
        showLoadError(path, error);
        return false;
    }
    fileName_ = path;
    policy_.addRecentFile(path);
    modified_ = false;
    frame_.refreshFrame();
    frame_.refreshTitle();
    return true;
}

// Exchanges image and definition in the Ecu as one step; a null calibration takes both away. The
// order matters: the host lets go of the old definition's objects first, then Ecu and comms get
// the new one, and only after that does the host set itself up again and watch the new image.
void CalibrationFiles::replaceCalibration(std::shared_ptr<Calibration> calibration)
{
    Ecu* target = host_.ecu();
    if (!target)
        return;
    // The watches hold objects of the definition that goes.
    host_.onEcuVdfBeforeReset();
    // Taken before the move below, which leaves the parameter empty.
    vellora::Vdf* definition = calibration ? calibration->vdf() : nullptr;
    target->attachCalibration(std::move(calibration));
    target->setDefinition(definition);
    target->commsApi().onDefinitionLoaded(definition);
    host_.onEcuVdfReset();
    // Edits of the new image are unsaved changes.
    host_.watchCalibration();
    host_.rememberCalibrationData();
}

// Makes the calibration current after asking about changes to the old one; false means the old one
// stays. An empty name stands for an image without a file, as after the wizard, and is not added
// to the recent files.
bool CalibrationFiles::setCal(const korr::String& name, std::shared_ptr<Calibration> calibration)
{
    korr::logging::logInfo("EcuMediator::setCal: ", name.toStdString());
    Ecu* target = host_.ecu();
    if (!target)
        return false;
    if (target->calibration() && !checkAndPromptSave())
        return false;
    // The prompt is already over here, so the redraw is not locked while a dialog waits. There is
    // no return between the lock and the unlock below.
    frame_.lockRedraw();
    if (target->calibration())
        frame_.closeCalibrationViews(false);
    // Name and flag are cleared before the exchange, so code called during it does not find the
    // old file's name beside the new image.
    fileName_ = korr::String();
    modified_ = false;
    replaceCalibration(std::move(calibration));
    if (target->calibration()) {
        fileName_ = name;
        if (!name.empty())
            policy_.addRecentFile(name);
    }
    frame_.refreshFrame();
    frame_.unlockRedraw();
    frame_.refreshTitle();
    return true;
}

// Brings an image back without tying it to the file it came from, so a later save asks for a name
// and does not overwrite that file.
bool CalibrationFiles::restoreCal(const korr::String& path)
{
    korr::logging::logInfo("EcuMediator::restoreCal: ", path.toStdString());
    if (!open(path, true))
        return false;
    fileName_ = korr::String();
    return true;
}

bool CalibrationFiles::closeCalibration()
{
    korr::logging::logInfo("EcuMediator::closeCalibration");
    Ecu* target = host_.ecu();
    // An Ecu without a calibration has nothing to close, which counts as success.
    if (target && !target->calibration())
        return true;
    // The prompt is the mediator's own, so a host that closes its views
    // without asking still never loses unsaved changes.
    if (!checkAndPromptSave() || !frame_.closeCalibrationViews(false))
        return false;
    replaceCalibration(nullptr);
    fileName_ = korr::String();
    modified_ = false;
    frame_.refreshFrame();
    return true;
}

// True at once if the calibration's own file still exists. Otherwise the user is helped to find
// one, and an empty path from the scan ends it with false.
bool CalibrationFiles::openMatchingCal(int mode)
{
    korr::logging::logInfo("EcuMediator::openMatchingCal");
    Ecu* target = host_.ecu();
    if (!target || !target->calibration())
        return false;
    if (Calibration* calibration = currentCalibration())
        if (exists(calibration->filePath()))
            return true;
    const korr::String path = dialogs_.scanForCalibration(*target->calibration(), mode);
    return !path.empty() && openIntoCurrentCal(path);
}

void CalibrationFiles::startNewCalWizard(const vellora::EcuIdentity* identity)
{
    // The wizard may call back after this object is gone; the guarded pointer is null then and the
    // result is ignored.
    korr::GuardedPtr<CalibrationFiles> self(this);
    dialogs_.openNewCalWizard(identity, [self](std::function<std::shared_ptr<Calibration>()> make) {
        if (!self)
            return;
        try {
            // The calibration is made inside the try block, so an error while making it ends in
            // the message below and leaves the current one alone. The empty name marks it as not
            // saved yet.
            self->setCal(korr::String(), make());
        } catch (const std::exception& error) {
            self->dialogs_.showDetails(korr::String("Could not create new calibration."),
                                       korr::messageOf(error));
        }
    });
}

void CalibrationFiles::newCalibration()
{
    korr::logging::logInfo("EcuMediator::newCalibration");
    // Unlike openCalibration, this ends the connection before the user has chosen anything.
    host_.closeConnection();
    startNewCalWizard(nullptr);
}

// Offers to reload when the installed definition for the current calibration has changed. Nothing
// happens without a calibration, an installation store or a matching installation.
void CalibrationFiles::onInstallationsChanged()
{
    Calibration* calibration = currentCalibration();
    vellora::EcuInstallHandler* installs = services_.installHandler;
    if (!calibration || !calibration->vdf() || !installs)
        return;
    vellora::InstalledEcu installed;
    if (!installs->findInstallation(vellora::EcuIdentityList{calibration->vdf()->identity()},
                                    installed))
        return;
    // Compares the installed identity with the text definitionReset stored. Equal texts mean the
    // change concerned another definition, so the user is not disturbed.
    if (installed.identity.toJson() == vdfIdentityText_)
        return;

    Ecu* target = host_.ecu();
    const bool connected = target && target->commsApi().state() != vellora::CommsState::Closed;
    IMediatorDialogs::TaskPrompt prompt;
    prompt.title = services_.applicationName;
    prompt.heading = korr::String("Reload ECU Definition?");
    prompt.text = korr::String("The ECU definition file for the current ECU was reinstalled.");
    prompt.icon = korr::String("question.48x48.png");
    IMediatorDialogs::TaskButton reload;
    reload.id = DialogAnswer::Ok;
    reload.text = korr::String("Reload");
    reload.icon = korr::String("go.png");
    reload.note = korr::String(connected ? "The ECU connection will be restarted."
                                         : "The calibration file will be re-loaded.");
    prompt.commandButtons.push_back(reload);
    IMediatorDialogs::TaskButton cancel;
    cancel.id = DialogAnswer::Cancel;
    cancel.text = korr::String("&Cancel");
    prompt.commonButtons.push_back(cancel);
    if (dialogs_.showTaskDialog(prompt) != DialogAnswer::Ok)
        return;

    if (!checkAndPromptSave())
        return;
    // Identity and path are copied, because closing below may destroy the calibration they come
    // from.
    const vellora::EcuIdentity identity = calibration->vdf()->identity();
    const korr::String source = calibration->filePath();
    if (!host_.closeCalibration())
        return;
    // Three ways back: a connection is made anew, else the file is opened again, else the wizard
    // starts with the old identity. The connection state is the one found before the closing.
    if (connected)
        host_.doConnect();
    else if (exists(source))
        open(source, false);
    else
        startNewCalWizard(&identity);
}

// False both when nothing is installed and when the user declines. The record tells them apart: it
// is filled as soon as an installation is found, whatever the answer, and left untouched
// otherwise.
bool CalibrationFiles::checkInstalledVdf(const vellora::EcuIdentity& identity,
                                         vellora::InstalledEcu* record)
{
    vellora::EcuInstallHandler* installs = services_.installHandler;
    vellora::InstalledEcu installed;
    if (!installs || !installs->findInstallation(vellora::EcuIdentityList{identity}, installed))
        return false;
    const bool answer = dialogs_.offerDefinitionUpdate(installed);
    if (record)
        *record = installed;
    return answer;
}

// Runs the wizard and then writes the result to the "backup" folder. The return value speaks for
// the wizard alone: a failed write shows an error and still gives true.
bool CalibrationFiles::convertCalibration(int mode, Calibration* calibration)
{
    korr::logging::logInfo("EcuMediator::convertCalibration");
    if (!calibration || dialogs_.runConvertWizard(mode, calibration) != DialogAnswer::Ok)
        return false;
    const std::filesystem::path folder = fsPath(policy_.calibrationsFolder()) / "backup";
    std::error_code error;
    // An error here is not looked at; without the folder the save below fails and is reported
    // there.
    std::filesystem::create_directories(folder, error);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 16 bytes with its final NUL: eight digits, a T and six digits. Year first,
    // so the files sort by time.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
    std::vector<korr::String> warnings;
    const korr::String path((folder / (std::string(stamp) + "-merged.cal")).string());
    if (calibration->saveToPath(path, warnings) != 0)
        dialogs_.showError(korr::String("Could not save file " + quoted(path).toStdString()));
    return true;
}

// Keeps the identity as text, not as a pointer, so it can still be compared after the definition
// itself is gone. Empty without an Ecu or a definition.
void CalibrationFiles::definitionReset()
{
    Ecu* target = host_.ecu();
    if (vellora::Vdf* vdf = target ? target->vdf() : nullptr)
        vdfIdentityText_ = vdf->identity().toJson();
    else
        vdfIdentityText_.clear();
}
