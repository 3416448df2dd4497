#include "ecu/transactions/EcuCalXfer.h"

#include "core/runtime/files/ReplacingFile.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"

#include <algorithm>
#include <cstdio>

namespace vellora {

namespace cal_xfer_detail {

constexpr EcuError kAlreadyInProgress = 10;

const char* const kBlockTransferMember = "HasCalBlockTransfer";

// The region's checksum field (address, size, page) when it has one with an
// address of its own.
bool checksumField(const Region& region, EcuDataRef& field)
{
    const Region::Checksum& checksum = region.checksum();
    if (!region.hasChecksum() || checksum.address == EcuDataRef::kNoAddress)
        return false;
    field = EcuDataRef{checksum.address, std::clamp<std::uint32_t>(checksum.size, 1, 8),
                       region.addressExtension()};
    return true;
}

// The number the checksum field holds, in the checksum's byte order (its
// own, else the definition's; BigEndian is most significant byte first).
std::uint64_t checksumValue(const Region& region, const Vdf& definition,
                            const std::vector<std::uint8_t>& bytes)
{
    const EndianMode order = region.checksum().byteOrder != EndianMode::Unset
                                 ? region.checksum().byteOrder
                                 : definition.endianMode();
    const std::size_t size = std::min<std::size_t>(bytes.size(), 8);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = order == EndianMode::BigEndian ? i : size - 1 - i;
        value = (value << 8) | bytes[at];
    }
    return value;
}

// Saves the image to the path through a temporary file renamed over it,
// with the extra bytes after the file's contents. 0, or the save's code.
int saveImage(Calibration& image, const korr::String& path,
              const std::vector<std::uint8_t>& extraBytes, std::vector<korr::String>& warnings)
{
    if (extraBytes.empty())
        return image.saveToPath(path, warnings);
    std::vector<std::uint8_t> bytes;
    if (const int code = image.saveToBuffer(bytes, warnings); code != 0)
        return code;
    bytes.insert(bytes.end(), extraBytes.begin(), extraBytes.end());
    try {
        korr::ReplacingFileStream out;
        out.openFor(path, korr::TFileStream::ModeCreate);
        out.write(bytes.data(), std::uint32_t(bytes.size()));
        out.commit();
    } catch (const korr::Exception& e) {
        warnings.push_back(e.message());
        return 4;
    }
    return 0;
}

// An empty image of the definition, made with the services.
std::shared_ptr<Calibration> emptyImage(const Vdf& definition, const EcuServicesPtr& services)
{
    return std::shared_ptr<Calibration>(newCalibration(definition, services));
}

} // namespace cal_xfer_detail

using namespace cal_xfer_detail;

// ---- EcuMemoryTransaction ----

bool EcuMemoryTransaction::readStep(const std::function<RequestId()>& queue, ReadHandler handler)
{
    connectRequestSignals();
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    auto answered = std::make_shared<bool>(false);
    connectGuarded(*requestSignals().memoryResult, [bytes, answered](const MemoryResult& result) {
        bytes->assign(result.command.data.begin(), result.command.data.end());
        *answered = true;
    });
    connectGuarded(*requestSignals().completed,
                   [bytes, answered, handler = std::move(handler)](EcuError code) {
                       handler(code, *bytes, *answered);
                   });
    const RequestId id = queue();
    return requestQueued(id);
}

RequestId EcuMemoryTransaction::queueRangeRead(const EcuDataRef& range)
{
    Ecu* e = ecu();
    if (!e || !e->commsApi().protocol())
        return 0;
    CommsCommand access;
    access.set(range, commscode::kRead, access.option, true);
    return e->commsApi().memoryRequest(access);
}

korr::String EcuMemoryTransaction::secondsText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", elapsedSeconds());
    return korr::String(text);
}

// ---- EcuCalXfer ----

EcuCalXfer::EcuCalXfer(const korr::String& title) : EcuMemoryTransaction(title) {}

bool EcuCalXfer::run()
{
    if (isReady())
        return startTransfer() || !isPending();
    // This transaction runs again as the connect's follow-up.
    return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
}

void EcuCalXfer::complete(EcuError code)
{
    if (code == 0 && transferResult_ != kPending && transferResult_ != 0)
        code = transferResult_;
    EcuMemoryTransaction::complete(code);
}

bool EcuCalXfer::startTransfer()
{
    Ecu* e = ecu();
    if (notRunningChecked || !e || !e->commsApi().identity().has(kBlockTransferMember)) {
        restartClock();
        return transfer();
    }
    notRunningChecked = true;
    return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuCheckNotRunning()));
}

// ---- EcuDownloadCal ----

EcuDownloadCal::EcuDownloadCal(std::uint32_t options)
    : EcuCalXfer(korr::translate("Read Calibration")), options(options)
{}

EcuDownloadCal::EcuDownloadCal(const korr::String& fileName, std::uint32_t options)
    : EcuCalXfer(korr::translate("Read Calibration")), fileName(fileName), options(options)
{}

EcuDownloadCal::EcuDownloadCal(const korr::String& title, std::uint32_t options, int)
    : EcuCalXfer(title), options(options)
{}

bool EcuDownloadCal::transfer()
{
    if (target) {
        complete(kAlreadyInProgress);
        return false;
    }
    Ecu* e = ecu();
    if (!e || !e->vdf()) {
        complete(ecuerror::kDefinitionFileError);
        return false;
    }
    target = emptyImage(*e->vdf(), e->servicesPtr());
    connectRequestSignals();
    connectGuarded(*requestSignals().completed,
                   [this](EcuError code) { onTransferComplete(code); });
    const RequestId id = e->readCalibration(target.get());
    attachRequestSignals(id);
    if (id == 0) {
        target.reset();
        complete(ecuerror::kRequestNotCreated);
        return false;
    }
    return true;
}

void EcuDownloadCal::onTransferComplete(EcuError code)
{
    updateClock();
    Ecu* e = ecu();
    std::shared_ptr<Calibration> image = std::move(target);
    target.reset();
    if (code == 0 && image) {
        // What was read is the image the session's changes start from.
        image->keepAsBaseline();
        log(korr::String(korr::translate("Read calibration in %1 seconds."))
                .arg(secondsText())
                .str(),
            CommsMsgInfo);
        if (!fileName.empty()) {
            std::vector<korr::String> warnings;
            if (saveImage(*image, fileName, extraBytes, warnings) != 0) {
                // The read succeeded but its file was not written: that is
                // not a success for the caller who asked for the file.
                for (const korr::String& w : warnings)
                    log(w, CommsMsgError);
                log(korr::String(korr::translate("Failed to save calibration to %0"))
                        .arg(fileName)
                        .str(),
                    CommsMsgError);
                code = ecuerror::kFailedWritingFile;
            }
        }
        result_ = image;
        if (!(options & kDoNotAttach) && e) {
            e->attachCalibration(image);
            e->setSynchronised(true);
        }
    }
    // A failed read leaves the Ecu's image as it was: it may hold edits not
    // saved yet, and the image read into was never shown to anyone.
    complete(code);
}

// ---- EcuSynchronizeCal ----

EcuSynchronizeCal::EcuSynchronizeCal(std::int32_t connectReason)
    : EcuDownloadCal(korr::translate("Synchronize Calibration"), 0, 0),
      connectReason_(connectReason)
{}

bool EcuSynchronizeCal::run()
{
    if (!isReady()) {
        if (Ecu* e = ecu())
            e->setContinueWithoutUnlocking(false);
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(connectReason_)));
    }
    return readRegionChecksums();
}

bool EcuSynchronizeCal::readRegionChecksums()
{
    Ecu* e = ecu();
    Vdf* definition = e ? e->vdf() : nullptr;
    if (!definition) {
        complete(ecuerror::kDefinitionFileError);
        return true;
    }
    const int count = definition->regionCount();
    if (regionChecksums.empty() && count > 0)
        log(korr::translate("Reading checksums..."), CommsMsgInfo);
    for (int i = int(regionChecksums.size()); i < count; ++i) {
        const Region* region = definition->regionAt(i);
        EcuDataRef field;
        if (!region || !checksumField(*region, field)) {
            regionChecksums.push_back(0);
            continue;
        }
        readStep(
            [this, field, i] {
                setRequestTag(i);
                return queueRangeRead(field);
            },
            [this, i](EcuError code, const std::vector<std::uint8_t>& bytes, bool answered) {
                onChecksum(i, code, bytes, answered);
            });
        return true;
    }
    return readCalibrationOrUnsecureData();
}

void EcuSynchronizeCal::onChecksum(int region, EcuError code,
                                   const std::vector<std::uint8_t>& bytes, bool answered)
{
    if (code != 0) {
        log(korr::translate("Reading checksums failed."), CommsMsgError);
        readCalibrationOrUnsecureData();
        return;
    }
    Ecu* e = ecu();
    Vdf* definition = e ? e->vdf() : nullptr;
    const Region* r = definition ? definition->regionAt(region) : nullptr;
    if (!r) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    regionChecksums.push_back(answered ? std::uint32_t(checksumValue(*r, *definition, bytes)) : 0);
    readRegionChecksums();
}

bool EcuSynchronizeCal::readCalibrationOrUnsecureData()
{
    Ecu* e = ecu();
    if (e && (e->continueWithoutUnlocking() || connectReason_ == 4)) {
        connectRequestSignals();
        log(korr::translate("Reading Unsecure Data"), CommsMsgInfo);
        connectGuarded(*requestSignals().completed, [this](EcuError code) {
            if (code == 0)
                log(korr::translate("Read unsecure data"), CommsMsgInfo);
            else
                log(korr::translate("Failed to read unsecure data"), CommsMsgError);
            complete(code);
        });
        const RequestId id = e->commsApi().protocol() ? e->commsApi().readUnsecureData(nullptr) : 0;
        attachRequestSignals(id);
        if (id == 0)
            complete(ecuerror::kAborted);
        return true;
    }
    log(korr::translate("Reading Calibration..."), CommsMsgInfo);
    // A hand-over to the not-running check answers the check's start.
    return startTransfer() || !isPending();
}

void EcuSynchronizeCal::onTransferComplete(EcuError code)
{
    korr::GuardedPtr<IEcuMediator> host(this->host(), korr::GuardedPtr<IEcuMediator>::Untracked{});
    EcuDownloadCal::onTransferComplete(code);
    if (IEcuMediator* h = host.get())
        h->onConnected(code);
}

// ---- EcuUploadCal ----

EcuUploadCal::EcuUploadCal(std::shared_ptr<Calibration> source)
    : EcuCalXfer(korr::translate("Write Calibration")), source(std::move(source))
{}

EcuUploadCal::EcuUploadCal(const korr::String& fileName)
    : EcuCalXfer(korr::translate("Write Calibration")), fileName(fileName)
{}

EcuError EcuUploadCal::convert(const Calibration& source, const Vdf& target,
                               std::shared_ptr<Calibration>& converted)
{
    const Vdf* theirs = source.definition();
    if (!theirs)
        return ecuerror::kDefinitionFileError;
    std::shared_ptr<Calibration> image = emptyImage(target, source.servicesPtr());
    const Vdf* mine = image->definition();
    if (!mine)
        return ecuerror::kDefinitionFileError;
    std::vector<std::uint8_t> bytes;
    for (EcuObject* object : mine->ecuObjects()) {
        const EcuDataRef to = object->address();
        VdfItem* item = theirs->findItem(object->name());
        EcuObject* from = item ? item->asEcuObject() : nullptr;
        if (!from || !to.hasAddress() || to.size == 0)
            continue;
        const EcuDataRef range = from->address();
        if (!range.hasAddress() || range.size != to.size)
            continue;
        bytes.assign(range.size, 0);
        if (source.readBytes(range, bytes.data()))
            image->writeBytes(to, bytes.data(), ICalibration::kTransferState, 0);
    }
    converted = std::move(image);
    return 0;
}

bool EcuUploadCal::transfer()
{
    updateClock();
    connectRequestSignals();
    Ecu* e = ecu();
    if (!e || !e->vdf()) {
        complete(ecuerror::kDefinitionFileError);
        return false;
    }
    Vdf& definition = *e->vdf();
    if (!source) {
        std::vector<korr::String> warnings;
        // The ECU's definition when the file is for it, else the installed
        // definition of the file's identity.
        std::shared_ptr<Vdf> holder = std::make_shared<Vdf>(definition);
        std::unique_ptr<Calibration> loaded =
            loadCalibrationFileAnyDefinition(fileName, holder, warnings, e->servicesPtr());
        for (const korr::String& w : warnings)
            log(w, CommsMsgWarning);
        if (!loaded) {
            log(korr::String(korr::translate("Failed to load calibration %0")).arg(fileName).str(),
                CommsMsgError);
            complete(ecuerror::kFileRead);
            return false;
        }
        source = std::shared_ptr<Calibration>(std::move(loaded));
    }
    const Vdf* theirs = source->definition();
    if (!theirs || !EcuIdentity::matches(theirs->identity(), definition.identity())) {
        if (!e->synchronised()) {
            // The write runs again after the synchronise.
            return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuSynchronizeCal(0)));
        }
        log(korr::String(korr::translate("Converting calibration data from %0 to %1..."))
                .arg(theirs ? theirs->identity().displayNameOrUnknown() : korr::String("Unknown"))
                .arg(definition.identity().displayNameOrUnknown())
                .str(),
            CommsMsgInfo);
        std::shared_ptr<Calibration> converted;
        if (const EcuError code = converter ? converter(*source, definition, converted)
                                            : convert(*source, definition, converted);
            code != 0 || !converted) {
            log(korr::translate(
                    "Can not program calibration: could not convert calibration for this ECU."),
                CommsMsgError);
            complete(code != 0 ? code : ecuerror::kIncorrectEcuType);
            return false;
        }
        source = std::move(converted);
        log(korr::translate("Conversion completed."), CommsMsgInfo);
    }
    theirs = source->definition();
    if (!theirs || !EcuIdentity::matches(theirs->identity(), definition.identity())) {
        log(korr::translate(
                "Can not program calibration: could not convert calibration for this ECU."),
            CommsMsgError);
        complete(ecuerror::kIncorrectEcuType);
        return false;
    }
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onWritten(code); });
    const RequestId id = e->writeCalibration(source.get(), false);
    return requestQueued(id);
}

void EcuUploadCal::onWritten(EcuError code)
{
    updateClock();
    Ecu* e = ecu();
    if (code == 0) {
        log(korr::String(korr::translate("Wrote calibration in %1 seconds."))
                .arg(secondsText())
                .str(),
            CommsMsgInfo);
        if (e)
            e->setSynchronised(true);
    }
    writeResult = code;
    transferResult_ = code;
    const Vdf* definition = e ? e->vdf() : nullptr;
    if (secureAfterWrite && source && definition && Ecu::hasPassword(*source, *definition)) {
        connectRequestSignals();
        connectGuarded(*requestSignals().completed, [this](EcuError) {
            if (!programEe())
                complete(writeResult);
        });
        const RequestId id = e->writeSecstat();
        attachRequestSignals(id);
        if (id != 0)
            return;
    }
    if (!programEe())
        complete(writeResult);
}

void EcuUploadCal::onEeCommit(EcuError)
{
    complete(writeResult);
}

// ---- EcuVerifyCal ----

EcuVerifyCal::EcuVerifyCal() : EcuCalXfer(korr::translate("Verify Calibration")) {}

bool EcuVerifyCal::run()
{
    if (!isReady()) {
        log(korr::translate("Cannot verify when disconnected."), CommsMsgError);
        complete(ecuerror::kOperationFailed);
        return true;
    }
    return startTransfer() || !isPending();
}

bool EcuVerifyCal::transfer()
{
    if (readBack) {
        complete(kAlreadyInProgress);
        return false;
    }
    Ecu* e = ecu();
    if (!e || !e->vdf()) {
        complete(ecuerror::kDefinitionFileError);
        return false;
    }
    e->commsApi().writeCacheFlush();
    // The image lives on a private copy of the definition.
    readBack = emptyImage(*e->vdf(), e->servicesPtr());
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onRead(code); });
    const RequestId id = e->readCalibration(readBack.get());
    return requestQueued(id);
}

void EcuVerifyCal::onRead(EcuError code)
{
    updateClock();
    if (code == 0)
        log(korr::String(korr::translate("[Verify] Read calibration in %1 seconds."))
                .arg(secondsText())
                .str(),
            CommsMsgInfo);
    EcuError result = code;
    if (IEcuMediator* h = host())
        result = h->showVerifyResult(readBack.get(), noPrompt());
    readBack.reset();
    complete(result);
}

// ---- EcuClearCal ----

EcuClearCal::EcuClearCal(bool toDefaults, EcuError resetCode)
    : EcuCalXfer(korr::translate("Clear Calibration")), toDefaults(toDefaults), resetCode(resetCode)
{}

void EcuClearCal::resetObjectToDefault(ComType& object, ICalibration& image)
{
    const std::vector<Var>& defaults = object.defaults();
    if (defaults.empty() || !object.address().hasAddress())
        return;
    const int sites = std::max(object.siteCount(&image), 1);
    for (int site = 0; site < sites; ++site)
        object.setReal(defaults[std::min<std::size_t>(std::size_t(site), defaults.size() - 1)],
                       site, &image);
}

void EcuClearCal::resetToDefaults(Calibration& image)
{
    Vdf* definition = image.definition();
    if (!definition)
        return;
    for (int i = 0; i < definition->valueObjectCount(); ++i)
        if (ComType* object = definition->valueObjectAt(i))
            resetObjectToDefault(*object, image);
}

bool EcuClearCal::transfer()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onCleared(code); });
    Ecu* e = ecu();
    RequestId id = 0;
    if (toDefaults) {
        if (!e || !e->vdf()) {
            complete(ecuerror::kDefinitionFileError);
            return false;
        }
        defaults_ = emptyImage(*e->vdf(), e->servicesPtr());
        {
            // One change set for the whole reset.
            defaults_->retain();
            resetToDefaults(*defaults_);
            // The unit stores its own checksums as it programs the image
            // in: the image carries the same, so that it is what the unit
            // holds afterwards.
            defaults_->updateChecksums();
            defaults_->release();
        }
        id = e->writeCalibration(defaults_.get(), true);
    } else if (e) {
        id = e->clearCalibration();
    }
    return requestQueued(id);
}

void EcuClearCal::onCleared(EcuError code)
{
    updateClock();
    if (code == 0) {
        log(korr::String(korr::translate("Cleared calibration in %1 seconds."))
                .arg(secondsText())
                .str(),
            CommsMsgInfo);
        if (Ecu* e = ecu()) {
            // The unit now holds the whole defaults image: it becomes the
            // calibration held for it, as a read's image does, so that no
            // window goes on showing the values the unit no longer has.
            if (toDefaults && defaults_) {
                defaults_->keepAsBaseline();
                e->attachCalibration(defaults_);
            }
            e->setSynchronised(true);
        }
    }
    defaults_.reset();
    transferResult_ = code;
    if (!programEe())
        complete(code);
}

void EcuClearCal::onEeCommit(EcuError code)
{
    if (resetCode == ecuerror::kSecured)
        if (IEcuMediator* h = host())
            h->promptResetEcu(ResetPrompt::AfterSecuredClear);
    complete(code);
}

// ---- EcuReadChecksums ----

EcuReadChecksums::EcuReadChecksums() : EcuMemoryTransaction(korr::translate("Read Checksums")) {}

bool EcuReadChecksums::run()
{
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
    readNext();
    return true;
}

void EcuReadChecksums::readNext()
{
    Ecu* e = ecu();
    Vdf* definition = e ? e->vdf() : nullptr;
    if (!definition) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    const int count = definition->regionCount();
    if (checksums.empty() && count > 0)
        log(korr::translate("Reading checksums..."), CommsMsgInfo);
    for (int i = int(checksums.size()); i < count; ++i) {
        const Region* region = definition->regionAt(i);
        EcuDataRef field;
        if (!region || !checksumField(*region, field)) {
            checksums.emplace_back();
            continue;
        }
        readStep(
            [this, field, i] {
                setRequestTag(i);
                return queueRangeRead(field);
            },
            [this, i, field](EcuError code, const std::vector<std::uint8_t>& bytes, bool answered) {
                if (code != 0) {
                    complete(code);
                    return;
                }
                Ecu* ecuNow = ecu();
                Vdf* definitionNow = ecuNow ? ecuNow->vdf() : nullptr;
                const Region* r = definitionNow ? definitionNow->regionAt(i) : nullptr;
                if (!r) {
                    complete(ecuerror::kDefinitionFileError);
                    return;
                }
                if (!answered) {
                    checksums.emplace_back();
                } else {
                    if (ICalibration* image = ecuNow->calibration();
                        image && bytes.size() >= field.size)
                        image->writeBytes(field, bytes.data(), ICalibration::kTransferState, 0);
                    checksums.push_back(Var::ofUInt64(checksumValue(*r, *definitionNow, bytes)));
                }
                readNext();
            });
        return;
    }
    log(korr::translate("Read checksums."), CommsMsgInfo);
    complete(0);
}

// ---- EcuReadArray ----

EcuReadArray::EcuReadArray(const korr::String& title, const EcuArrayLocation& location,
                           std::uint32_t count)
    : EcuMemoryTransaction(title), location_(location), count_(count)
{}

bool EcuReadArray::run()
{
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
    if (bytes.empty())
        bytes.reserve(std::size_t(location_.elementSize) * count_);
    readNext();
    return true;
}

void EcuReadArray::readNext()
{
    if (index >= count_) {
        complete(0);
        return;
    }
    const EcuDataRef element{
        std::uint32_t(location_.address + std::uint64_t(index) * location_.elementSize),
        location_.elementSize, location_.page};
    readStep(
        [this, element] {
            setRequestTag(std::int32_t(index));
            return queueRangeRead(element);
        },
        [this, element](EcuError code, const std::vector<std::uint8_t>& read, bool answered) {
            if (code != 0) {
                complete(code);
                return;
            }
            if (!answered || read.size() < element.size) {
                complete(ecuerror::kReadFailed);
                return;
            }
            bytes.insert(bytes.end(), read.begin(), read.begin() + element.size);
            if (Ecu* e = ecu(); e && e->calibration())
                e->calibration()->writeBytes(element, read.data(), ICalibration::kTransferState, 0);
            ++index;
            readNext();
        });
}

// ---- EcuClearArray ----

EcuClearArray::EcuClearArray(const korr::String& title, const EcuArrayLocation& location,
                             std::uint32_t count, std::vector<std::uint8_t> value)
    : EcuMemoryTransaction(title), location_(location), count_(count), value_(std::move(value))
{
    value_.resize(location_.elementSize, 0);
}

bool EcuClearArray::run()
{
    if (!isReady())
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
    clearNext();
    return true;
}

void EcuClearArray::clearNext()
{
    if (index >= count_) {
        complete(0);
        return;
    }
    Ecu* e = ecu();
    const EcuDataRef element{
        std::uint32_t(location_.address + std::uint64_t(index) * location_.elementSize),
        location_.elementSize, location_.page};
    if (e && e->calibration())
        e->calibration()->writeBytes(element, value_.data(), ICalibration::kTransferState, 0);
    auto queue = [this, e, element]() -> RequestId {
        setRequestTag(std::int32_t(index));
        if (!e || !e->commsApi().protocol())
            return 0;
        CommsCommand access;
        access.set(element, commscode::kWrite, access.option, true);
        access.data.assign(value_.data(), value_.size());
        return e->commsApi().memoryRequest(access);
    };
    requestStep(queue, [this](EcuError code) {
        if (code != 0) {
            complete(code);
            return;
        }
        ++index;
        clearNext();
    });
}

} // namespace vellora
