/*
 * Moves calibration images between the application and the ECU and tracks what that does to the
 * current calibration's unsaved state. Reading, uploading, verifying, clearing and checksum
 * programming build a transaction, hand it to the host's runWithProgress and give it back to the
 * caller. After reads, uploads of the current image and clears, syncAfterTransfer renews the watch
 * and the data digest. That digest, calDataHash_, lets onCalibrationChanged tell a real edit from
 * a change that leaves the data as it was. The same change handler drives the auto store question
 * and the not-online notification, while a validator installed in the Ecu applies the value
 * limits.
 */
#include "app/mediator/CalibrationTransfers.h"

#include "app/mediator/AppServices.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/mediator/MediatorState.h"
#include "app/mediator/ValueLimits.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuStoreTransactions.h"

#include <algorithm>
#include <string>

using namespace vellora;
using korr::DialogAnswer;

namespace {

// The result of both verification functions for a difference and also for a missing image, so a
// caller can't tell the two apart by the code.
constexpr EcuError kVerifyFailed = 19;
constexpr EcuError kClearResetCode = 9;

const korr::String kLimitsText(
    "<b>Limits Exceeded</b><br/>Value(s) could not be set because they exceeded allowed "
    "limits.<br/>Enabling extended limits will allow setting values out of range.");
const korr::String kNotOnlineText("<b>ECU Not Online</b><br/>Writes to the ECU can't be "
                                  "performed if the ECU is offline.");

// Whether the two images differ. Images the comparer cannot pair (no
// definition, or other definitions) count as different: a verification
// that compared nothing must not pass.
bool compareCalibrations(ICalibration& primary, ICalibration& reference)
{
    // compare's return value and an empty result mean different things: false says the images were
    // not compared, and then an empty result proves nothing. Only a comparison that ran and found
    // nothing counts as equal.
    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    const bool compared = comparer.compare(primary, reference, result);
    return !compared || !result.empty();
}

// Ranges are half open, so ranges that merely touch do not overlap. With start 100 and end 102, a
// change at 101 of size 1 overlaps (101 < 102 and 100 < 102), while one at 102 does not, as 102 <
// 102 fails. An option without an address overlaps nothing.
bool overlaps(const EcuDataRef& range, const std::vector<ChangeDetail>& changes)
{
    if (!range.hasAddress())
        return false;
    const std::uint64_t start = range.address;
    const std::uint64_t end = range.end();
    return std::any_of(changes.begin(), changes.end(), [&](const ChangeDetail& change) {
        // Widened to 64 bits before the size is added, so that a change near the top of a 32-bit
        // address range does not wrap round to a small end.
        const std::uint64_t from = change.address;
        return from < end && start < from + change.size;
    });
}

// The identity a file is loaded by: its first one.
EcuIdentity fileIdentity(const EcuIdentityList& identities)
{
    return identities.empty() ? EcuIdentity() : identities.front();
}

} // namespace

CalibrationTransfers::CalibrationTransfers(Context context)
    : services_(context.services), frame_(context.frame), policy_(context.policy),
      dialogs_(context.dialogs), state_(context.state), host_(context.host),
      extendedLimitsChanged_(context.extendedLimitsChanged), processFlags_(context.processFlags)
{}

CalibrationTransfers::~CalibrationTransfers() = default;

Ecu* CalibrationTransfers::ecu() const
{
    // Asked of the host at each use and not kept, because the Ecu can go away; callers have to
    // allow for null.
    return host_.ecu();
}

// ---- Value limits ----

void CalibrationTransfers::installValueLimits()
{
    Ecu* target = ecu();
    if (!target)
        return;
    // The validator is stored in the Ecu and may be called after this part is gone. The guarded
    // pointer turns null then, and the value passes through as it came, marked unchanged.
    korr::GuardedPtr<CalibrationTransfers> self(this);
    target->setLimitsValidator([self](const Var& raw, ComType& object, const SiteIndex& sites) {
        if (!self) {
            LimitsValidatorResult result;
            result.value = raw;
            result.unchanged = true;
            return result;
        }
        return self->validateLimits(raw, object, sites);
    });
}

LimitsValidatorResult CalibrationTransfers::validateLimits(const Var& raw, ComType& object,
                                                           const SiteIndex& sites)
{
    // The limits can depend on the calibration's own values, so the image is passed along, or null
    // when there is none. The notification is only a side effect: the result goes back to the
    // writer whether or not one is shown.
    Ecu* target = ecu();
    LimitsValidatorResult result = applyValueLimits(raw, object, sites, extendedLimits_,
                                                    target ? target->calibration() : nullptr);
    if (result.limited)
        showLimitsViolationNotification();
    return result;
}

void CalibrationTransfers::setExtendedLimits(bool on)
{
    // Setting the same state again emits nothing. The new state is stored before the signal goes
    // out, so a listener that causes a write already gets the new limits.
    if (on == extendedLimits_)
        return;
    extendedLimits_ = on;
    extendedLimitsChanged_.emit(on);
    frame_.refreshCommands();
}

void CalibrationTransfers::showLimitsViolationNotification()
{
    ProcessFlags& flags = processFlags_;
    // One notification at a time: a transfer or an edit that limits many values would otherwise
    // post one for each. After a dismissal nothing more is posted for as long as the flag stays
    // set.
    if (flags.limitsNotification || flags.limitsNotificationDismissed)
        return;
    korr::GuardedPtr<CalibrationTransfers> self(this);
    std::vector<IMediatorDialogs::NotificationAction> actions;
    actions.emplace_back(korr::String("Enable Extended Limits"), [self] {
        if (self)
            self->setExtendedLimits(true);
    });
    // Captures the flags and not this part, so the dismissal is recorded even if the part has gone
    // by the time the user clicks. The flags must therefore outlive the notification.
    actions.emplace_back(korr::String("Dismiss Until Restart"),
                         [process = &flags] { process->limitsNotificationDismissed = true; });
    flags.limitsNotification = dialogs_.postNotification(kLimitsText, std::move(actions));
}

// ---- Transfers ----

void CalibrationTransfers::syncAfterTransfer()
{
    // Taking the transferred image in changes the calibration, which must
    // not count as an edit of the user's.
    const bool wasModified = host_.isModified();
    watchCalibration();
    // Not redundant after watchCalibration, which returns early when the same Ecu is already
    // watched and then leaves the digest as it was. Without this call the next change would be
    // measured against the data from before the transfer.
    rememberCalibrationData();
    host_.setModified(wasModified);
    frame_.refreshCommands();
}

void CalibrationTransfers::rememberCalibrationData()
{
    // Without a calibration the old digest stays; onCalibrationChanged does not compare digests in
    // that state either.
    if (Ecu* target = ecu(); target && target->calibration())
        calDataHash_ = target->calibration()->getCalDataHash();
}

void CalibrationTransfers::stopWatching()
{
    // Both are reset together, so that the next watchCalibration connects again even for the same
    // Ecu.
    calibrationWatch_.disconnect();
    watchedCalibration_ = nullptr;
}

void CalibrationTransfers::watchCalibration()
{
    // The Ecu relays the changes of whichever image it holds.
    ICalibration* calibration = ecu();
    // The watched object is the Ecu, not the image in it. An image exchanged within the same Ecu
    // therefore returns here with the connection intact, and its digest has to be renewed through
    // rememberCalibrationData.
    if (calibration == watchedCalibration_ && calibrationWatch_.isConnected())
        return;
    calibrationWatch_.disconnect();
    watchedCalibration_ = calibration;
    if (calibration) {
        calibrationWatch_ =
            calibration->calChanged.connect(this, &CalibrationTransfers::onCalibrationChanged);
        // Changes count from the data this calibration holds now: a digest
        // kept from the previous one could hide its first edit.
        calDataHash_ = calibration->getCalDataHash();
    }
}

EcuTransactionPtr CalibrationTransfers::readCalibration()
{
    EcuTransactionPtr transaction(new EcuDownloadCal());
    korr::logging::logInfo("EcuMediator::readCalibration");
    host_.runWithProgress(transaction.get(), korr::String("Downloading calibration from ECU"),
                          [this](EcuError, EcuTransaction*) {
                              // The image read may hold another auto store value than the one
                              // before. Noting it here keeps the next edit from being taken for a
                              // switch of auto store. The callback does not look at the error
                              // code, so a failed read is followed by the same steps.
                              autoStoreOn_ = isAutoStoreOn();
                              syncAfterTransfer();
                          });
    return transaction;
}

EcuTransactionPtr CalibrationTransfers::readCalibration(const korr::String& path)
{
    // Differs from the overload without a path only in the transaction, which also writes the
    // image to the file; the steps afterwards are the same.
    EcuTransactionPtr transaction(new EcuDownloadCal(path, 0));
    korr::logging::logInfo("EcuMediator::readCalibration");
    host_.runWithProgress(transaction.get(),
                          korr::String("Downloading calibration from ECU and saving to file"),
                          [this](EcuError, EcuTransaction*) {
                              autoStoreOn_ = isAutoStoreOn();
                              syncAfterTransfer();
                          });
    return transaction;
}

EcuTransactionPtr CalibrationTransfers::uploadCurrentCalibration()
{
    korr::logging::logInfo("EcuMediator::uploadCurrentCalibration");
    Ecu* target = ecu();
    Calibration* current =
        target && target->calibration() ? asCalibration(*target->calibration()) : nullptr;
    // An empty pointer tells the caller that nothing was started: there is no Ecu, it holds no
    // image, or the image is not a Calibration.
    if (!current)
        return {};
    // The ECU stores its own checksums when it programs the image in: the
    // image sent carries the same, or a verification afterwards would find
    // every edited region's checksum field different. Checksums that are
    // right already are left alone.
    current->updateChecksums();
    // The upload keeps the image alive while it runs; the Ecu's own image
    // stays with its owner, so the upload works on a copy of it.
    EcuTransactionPtr transaction(new EcuUploadCal(std::make_shared<Calibration>(*current)));
    // The checksums were updated in the Ecu's own image before it was copied, so the image sent
    // and the one kept here agree when a later verification compares them.
    host_.runWithProgress(transaction.get(), korr::String("Uploading current calibration to ECU"),
                          [this](EcuError, EcuTransaction*) { syncAfterTransfer(); });
    return transaction;
}

EcuTransactionPtr CalibrationTransfers::verifyCalibration()
{
    EcuTransactionPtr transaction(new EcuVerifyCal());
    // In unattended runs nobody can answer a prompt, so the transaction is told to do without.
    if (services_.suppressingMessageBoxes())
        transaction->setNoPrompt(true);
    korr::logging::logInfo("EcuMediator::verifyCalibration");
    host_.runWithProgress(transaction.get(), korr::String("Verifying calibration in ECU"));
    return transaction;
}

EcuError CalibrationTransfers::showVerifyResult(ICalibration* readBack, bool silent)
{
    Ecu* target = ecu();
    // A missing Ecu is a caller's error and throws, unlike a missing image, which is an ordinary
    // failed verification.
    if (!target)
        throw korr::Exception("Invalid source ECU");
    ICalibration* own = target->calibration();
    // Without both images there is nothing to compare: the verification
    // cannot pass.
    if (!own || !readBack)
        return kVerifyFailed;
    const bool differs = compareCalibrations(*own, *readBack);
    // Silence only leaves out the windows. The comparison has already been made, and the returned
    // code is the same either way: 0 for equal images, kVerifyFailed for different ones.
    if (!silent && !services_.suppressingMessageBoxes()) {
        if (!differs) {
            dialogs_.showInformation(korr::String("No Differences"));
        } else {
            dialogs_.showWarning(korr::String("Differences Detected!"));
            dialogs_.showComparePanel(korr::String("Verification"), readBack, own);
        }
    }
    return differs ? kVerifyFailed : 0;
}

EcuError CalibrationTransfers::showVerifyRangeResult(ICalibration* written, ICalibration* readBack)
{
    // Compares the two images it is given and does not touch the Ecu's own, so it needs no Ecu. A
    // match returns 0 without showing anything.
    if (!written || !readBack)
        return kVerifyFailed;
    const bool differs = compareCalibrations(*written, *readBack);
    if (differs) {
        dialogs_.showWarning(korr::String("Differences Detected!"));
        dialogs_.showComparePanel(korr::String("Verification"), readBack, written);
    }
    return differs ? kVerifyFailed : 0;
}

EcuTransactionPtr CalibrationTransfers::clearCalibration(ClearMode mode)
{
    korr::logging::logInfo("EcuMediator::clearCalibration");
    // The mode decides only when message boxes are suppressed. Otherwise the value is set to true
    // further down and handed to the dialog as its starting choice.
    bool setDefaults = mode == ClearMode::Defaults;
    if (!services_.suppressingMessageBoxes()) {
        // Unsaved changes are offered for saving before the question about clearing. Cancelling
        // either returns an empty pointer, with the file name still in place.
        if (!host_.checkAndPromptSave())
            return {};
        setDefaults = true;
        const DialogAnswer answer = dialogs_.askClearCalibration(
            services_.applicationName,
            korr::String("This will clear the data in the ECU.\n\nContinue?"), setDefaults);
        if (answer != DialogAnswer::Yes)
            return {};
    }
    EcuTransactionPtr transaction(new EcuClearCal(setDefaults, kClearResetCode));
    if (Ecu* target = ecu(); target && target->calibration())
        if (Calibration* image = asCalibration(*target->calibration()))
            image->setFilePath(korr::String());
    // The image and the host both forget the file before the clear runs. With an empty name a
    // later save goes through the calibration browser instead of writing the cleared data over the
    // file that held the old calibration.
    host_.setFileName(korr::String());
    frame_.refreshTitle();
    // A reset to defaults hands the Ecu the image it wrote: taken in as a
    // read's image is, it is no edit of the user's.
    host_.runWithProgress(transaction.get(), korr::String("Clearing calibration in ECU"),
                          [this](EcuError, EcuTransaction*) { syncAfterTransfer(); });
    return transaction;
}

EcuTransactionPtr CalibrationTransfers::commitCalibration()
{
    EcuTransactionPtr transaction(new EcuProgramChecksum());
    korr::logging::logInfo("EcuMediator::commitCalibration");
    // Without a calibration the transaction is returned without having been run, so a non-null
    // pointer does not mean that anything was programmed.
    if (Ecu* target = ecu(); target && target->calibration())
        host_.runWithProgress(transaction.get(), korr::String("Programming Checksum"));
    return transaction;
}

// ---- Automatic storing ----

void CalibrationTransfers::lookUpAutoStoreAgain()
{
    // Only the flag is dropped; the next autoStoreObject call searches the definition again and
    // overwrites the kept pointer.
    autoStoreLookedUp_ = false;
}

void CalibrationTransfers::calibrationReset()
{
    // The kept option was found in the definition in use until now. Both the flag and the pointer
    // are cleared, so that an option of a replaced definition is not used any more.
    autoStoreLookedUp_ = false;
    autoStoreObject_ = nullptr;
    watchCalibration();
}

void CalibrationTransfers::closeAutoStoreQuestion()
{
    if (autoStoreQuestion_)
        autoStoreQuestion_->requestClose();
    // Lets a later edit raise the question again.
    autoStorePromptPosted_ = false;
}

void CalibrationTransfers::noteAutoStoreState()
{
    autoStoreOn_ = isAutoStoreOn();
}

Option* CalibrationTransfers::autoStoreObject()
{
    Ecu* target = ecu();
    if (!target || !target->calibration() || !target->vdf())
        return nullptr;
    // The flag is separate from the pointer so that a search without a result is remembered too:
    // null with the flag set means that the definition has no such option, and it is not searched
    // again at every edit. A call without a calibration or definition returns before this and
    // leaves the flag alone.
    if (!autoStoreLookedUp_) {
        autoStoreLookedUp_ = true;
        Vdf* vdf = target->vdf();
        autoStoreObject_ = vdf->findOption(korr::String("Auto EE"), false, true);
        if (!autoStoreObject_)
            autoStoreObject_ = vdf->findOption(korr::String("Auto EE wrt"), false, true);
    }
    return autoStoreObject_;
}

bool CalibrationTransfers::isAutoStoreOn()
{
    Option* object = autoStoreObject();
    if (!object)
        return false;
    // An option was found, so the Ecu and its calibration exist here. An undefined value and 0
    // both count as off; any other number, such as 1, counts as on.
    const Var value = object->readRaw(SiteIndex{}, ecu()->calibration());
    return !value.isUndefined() && value.toDouble() != 0.0;
}

void CalibrationTransfers::toggleAutoStore()
{
    // The check also does the lookup, so setAutoStore then finds the option known and, off line,
    // writes to the calibration.
    if (autoStoreObject())
        setAutoStore(!isAutoStoreOn());
}

bool CalibrationTransfers::setAutoStore(bool on)
{
    korr::logging::logInfo("EcuMediator::setAutoStore");
    Ecu* target = ecu();
    const bool known = autoStoreLookedUp_ && autoStoreObject_;
    // With the connection open the switch goes to the ECU as a transaction, and the result is that
    // of the transaction.
    if (!known || (target && target->commsApi().isOpen())) {
        Option* object = autoStoreObject();
        if (!object)
            return false;
        EcuTransactionPtr transaction(new EcuWriteValues(object, {Var::ofDouble(on ? 1.0 : 0.0)}));
        return host_.runWithProgress(
            transaction.get(),
            korr::String(on ? "Turning on Auto Store" : "Turning off Auto Store"));
    }
    // Off line the switch is a value of the calibration like any other.
    Option* object = autoStoreObject();
    if (!object)
        return false;
    // The target can't be null here, since autoStoreObject returns null without an Ecu. The write
    // raises the usual change signal, so switching off line marks the calibration as modified if
    // its data changes.
    object->writeScaled(Var::ofInt32(on ? 1 : 0), SiteIndex{}, 0, target->calibration());
    return true;
}

void CalibrationTransfers::onCalibrationChanged(const std::vector<ChangeDetail>& changes)
{
    if (changes.empty())
        return;
    Ecu* target = ecu();
    ICalibration* calibration = target ? target->calibration() : nullptr;
    if (!calibration)
        return;
    const korr::String hash = calibration->getCalDataHash();
    // Writing 5 over 5 leaves the digest equal and the calibration unmodified. Changing 5 to 7
    // sets modified, and changing it back to 5 does not clear it, because each digest is compared
    // with the latest one and not with that of the saved file.
    if (hash != calDataHash_) {
        calDataHash_ = hash;
        host_.setModified(true);
    }
    // Runs even when the digest is unchanged, so the main frame is told the auto store state after
    // every reported change.
    calChangedCheckAutoEE(changes);
    CommsApi& comms = target->commsApi();
    // Posted only while the connection is open but the unit is not identified, and not again while
    // one is held. A closed connection is ordinary off-line editing and gives no notice.
    if (comms.isOpen() && comms.state() != CommsState::Identified && !notOnlineNotification_)
        notOnlineNotification_ = dialogs_.postNotification(kNotOnlineText, {});
}

void CalibrationTransfers::closeNotOnlineNotification()
{
    if (notOnlineNotification_)
        notOnlineNotification_->requestClose();
}

void CalibrationTransfers::calChangedCheckAutoEE(const std::vector<ChangeDetail>& changes)
{
    bool on = false;
    if (Option* object = autoStoreObject()) {
        Ecu* target = ecu();
        const Var value = object->readRaw(SiteIndex{}, target->calibration());
        on = !value.isUndefined() && value.toDouble() != 0.0;
        // A change that touches the option itself does not raise the question: a user who has just
        // turned auto store off should not be asked at once to turn it on. Off line there is no
        // ECU to store anything, so nothing is asked either.
        if (!on && target->commsApi().isOpen() && !autoStorePromptPosted_ &&
            !overlaps(object->wholeDataRef(target->calibration()), changes)) {
            korr::GuardedPtr<CalibrationTransfers> self(this);
            // This runs inside the change signal, so the question is posted to come up outside it.
            // The guarded pointer covers the part being gone by then.
            frame_.postToMainThread([self] {
                if (self)
                    self->askToTurnOnAutoEE();
            });
        }
    }
    // Going from on to off clears the prompt mark, so a later edit of another value may ask again.
    // An unchanged state keeps the mark, which limits the question to once per stretch of auto
    // store being off.
    if (on != autoStoreOn_) {
        autoStoreOn_ = on;
        if (!on)
            autoStorePromptPosted_ = false;
    }
    frame_.autoStoreStateChanged(on);
}

void CalibrationTransfers::askToTurnOnAutoEE()
{
    // Several edits can post this call before the first one runs, because the mark is only set
    // below. The later calls find the question open and stop here.
    if (processFlags_.askAutoStoreSuppressed || autoStoreQuestion_)
        return;
    korr::logging::logInfo("EcuMediator::askToTurnOnAutoEE");
    autoStorePromptPosted_ = true;
    korr::GuardedPtr<CalibrationTransfers> self(this);
    autoStoreQuestion_ = dialogs_.showAutoStoreQuestion(
        services_.applicationName,
        [self, process = &processFlags_](DialogAnswer button, bool ticked) {
            // The tick counts whichever button closed the question, and it is recorded through the
            // captured flags even when this part no longer exists. Turning auto store on needs the
            // part itself.
            if (ticked)
                process->askAutoStoreSuppressed = true;
            // Ok: "Turn on Auto Store".
            if (button == DialogAnswer::Ok && self) {
                // Set before the write, so that the change it causes is not seen as a switch. If
                // the write fails, the next change finds the option off, differs from this value
                // and clears the prompt mark, so the edit after that can ask again.
                self->autoStoreOn_ = true;
                self->setAutoStore(true);
            }
        });
}

// ---- Writing calibration files to the ECU ----

EcuTransactionPtr CalibrationTransfers::writeCalibration()
{
    korr::logging::logInfo("EcuMediator::writeCalibration");
    Ecu* target = ecu();
    // On line the browser gets the current calibration as a filter; off line it gets null. An
    // empty path means that no file was chosen.
    ICalibration* filter = target && target->commsApi().isOpen() ? target->calibration() : nullptr;
    const korr::String path = dialogs_.browseCalibrationFor(
        CalibrationBrowseMode::Upload, korr::String("Choose a calibration file to upload"), filter);
    if (path.empty())
        return {};
    return uploadCalibrationFile(path);
}

Calibration* CalibrationTransfers::calibrationMatching(const EcuIdentityList& identities) const
{
    // Gives the current calibration if the file's first identity matches its definition, else
    // null. A file without identities matches nothing, so it is not taken for the current
    // calibration by way of an empty identity.
    Calibration* own = host_.currentCalibration();
    const Vdf* definition = own ? own->vdf() : nullptr;
    if (!definition || identities.empty())
        return nullptr;
    return EcuIdentity::matches(fileIdentity(identities), definition->identity()) ? own : nullptr;
}

std::shared_ptr<Calibration> CalibrationTransfers::loadForUpload(const korr::String& path,
                                                                 const EcuIdentityList& identities,
                                                                 std::shared_ptr<Vdf>& definition)
{
    std::vector<korr::String> problems;
    std::shared_ptr<Calibration> loaded;
    if (Calibration* own = calibrationMatching(identities)) {
        Ecu* target = ecu();
        // On line the file must be for the ECU's definition (a file for
        // another ECU is refused); off line a file that does not fit it is
        // loaded with its own definition instead.
        if (target && target->commsApi().isOpen())
            loaded = loadCalibrationFile(path, *own->vdf(), problems, services_.ecuServices);
        else
            loaded = tryLoadCalibrationFile(path, *own->vdf(), problems, services_.ecuServices);
    }
    // Problems noted in the first attempt belong to a load that was given up and are dropped.
    // `definition` is set only on this path, starting from the one the mediator keeps; if it is
    // still null afterwards, the file was loaded with the current calibration's definition and the
    // caller has none to install.
    if (!loaded) {
        problems.clear();
        definition = state_.definition;
        loaded =
            loadCalibrationFileAnyDefinition(path, definition, problems, services_.ecuServices);
    }
    if (loaded)
        host_.showLoadProblems(problems);
    return loaded;
}

EcuTransactionPtr CalibrationTransfers::uploadCalibrationFile(const korr::String& path)
{
    korr::logging::logInfo("EcuMediator::uploadCalibrationFile: ", path.toStdString());
    if (path.empty())
        return {};
    Ecu* target = ecu();
    if (!target)
        return {};
    // The identities are read before the file is loaded, because they decide whether saving is
    // offered and which definition the load uses.
    EcuIdentityList identities;
    readCalibrationIdentity(path, identities);
    // A write that succeeds makes the ECU's calibration hold the file: its
    // unsaved changes are offered for saving first.
    if (calibrationMatching(identities) && !host_.checkAndPromptSave())
        return {};

    std::shared_ptr<Calibration> loaded;
    try {
        std::shared_ptr<Vdf> definition;
        loaded = loadForUpload(path, identities, definition);
        if (!loaded)
            return {};
        // Without a calibration the ECU takes the file's definition. On line
        // the definition of the unit identified stays: the write checks the
        // file against it, which a replaced one would wave through.
        if (definition && definition.get() != target->vdf() && !target->calibration() &&
            !(target->commsApi().isOpen() && target->vdf()))
            host_.setVdf(definition);
        // Reached only after a successful load, so a file that can't be read does not enter the
        // recent files.
        policy_.addRecentFile(path);
    } catch (const std::exception& error) {
        // Failures from loading or from installing the definition end in one message box and an
        // empty pointer; no transaction has been created yet.
        const std::string message = korr::messageOf(error).toStdString();
        dialogs_.showError(korr::String("Could not load calibration file \"" + path.toStdString() +
                                        "\":\r\n\r\n" + message));
        return {};
    }

    EcuTransactionPtr transaction(new EcuUploadCal(loaded));
    // Connected before the transaction runs, so its completion can't be missed. The captures are
    // copies, since the callback may run after this call has returned; the shared pointer keeps
    // the written image alive for onFileUploaded to copy from.
    transaction->completedSignal.connect(
        this, [this, path, identities, loaded](EcuError code, EcuTransaction*) {
            onFileUploaded(code, path, identities, loaded);
        });
    host_.runWithProgress(transaction.get(), korr::String("Writing calibration to ECU"));
    return transaction;
}

void CalibrationTransfers::onFileUploaded(EcuError code, const korr::String& path,
                                          const EcuIdentityList& identities,
                                          const std::shared_ptr<Calibration>& written)
{
    if (code == 0) {
        // Matched again instead of relying on the check before the upload, as the current
        // calibration may have been replaced or closed meanwhile. If the file belongs to another
        // definition, the current calibration keeps its data, name and modified state.
        if (Calibration* own = calibrationMatching(identities)) {
            // The ECU now holds the file: so does its calibration, which the
            // file name and the saved state describe from here on. Without
            // taking the file in, a later save would write the old image
            // over the file just written.
            own->copyFrom(*written);
            own->setFilePath(path);
            // Taken after copyFrom, so the file's data become the base for later edits. The
            // modified state is cleared last, which also undoes a mark that the copying itself may
            // have set through the change signal.
            calDataHash_ = own->getCalDataHash();
            // Goes before setModified, because setting the name does not refresh the title while a
            // change of the modified state does; the refreshed title then shows the new name.
            host_.setFileName(path);
            host_.setModified(false);
        }
    }
    // Also done after a failed upload, as the commands may depend on the state of the connection.
    frame_.refreshCommands();
}
