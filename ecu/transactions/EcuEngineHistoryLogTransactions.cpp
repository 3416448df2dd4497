#include "ecu/transactions/EcuEngineHistoryLogTransactions.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/TempFiles.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuFileTransactions.h"
#include "ecu/transactions/EcuSynchroniseStep.h"
#include "ecu/values/Var.h"

#include <vector>

namespace vellora {

namespace {
const char* const kHasEhl = "HAS_EHL";
const char* const kEditEnableName = "EHL Edit Enable";

bool supportsEhl(const Ecu* e)
{
    return e && e->vdf() && e->vdf()->findSystemConstant(kHasEhl);
}

EcuObject* editEnableObject(const Ecu* e)
{
    return e && e->vdf() ? e->vdf()->findParameterNoCase(kEditEnableName) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Download
// ---------------------------------------------------------------------------

EcuDownloadEngineHistoryLog::EcuDownloadEngineHistoryLog(const korr::String& targetPath)
    : EcuTransaction(korr::translate("Read Engine History Log")), targetPath_(targetPath)
{}

bool EcuDownloadEngineHistoryLog::run()
{
    if (needsSynchronise())
        return runSubTransaction(
            korr::GuardedPtr<EcuTransaction>(makeSynchroniseTransaction(ecu(), 0)));
    if (!supportsEhl(ecu())) {
        log(korr::translate("ECU definition file does not report that EHL is supported."),
            CommsMsgError);
        complete(ecuerror::kNotSupported);
        return false;
    }
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onRead(code); });
    restartClock();
    const RequestId id = ecu()->commsApi().readEngineHistoryLog(targetPath_);
    return requestQueued(id);
}

void EcuDownloadEngineHistoryLog::onRead(EcuError code)
{
    updateClock();
    attachRequestSignals(0);
    // Only a complete read is wrapped: after a failure the engine may have
    // left a partial file, or none.
    if (code != 0) {
        complete(code);
        return;
    }
    log(korr::String(korr::translate("Read engine history log in %1 seconds."))
            .arg(secondsTextOf(elapsedSeconds()))
            .str(),
        CommsMsgInfo);
    std::vector<std::uint8_t> bytes;
    {
        korr::TFileStream in(targetPath_, korr::TFileStream::ModeOpenRead);
        const std::uint64_t size = in.size();
        if (size > kMaxLogBytes) {
            complete(ecuerror::kInvalidResponse);
            return;
        }
        bytes.resize(std::size_t(size));
        if (!bytes.empty())
            in.read(bytes.data(), std::uint32_t(bytes.size()));
    }
    const EcuServicesPtr services = ecu() ? ecu()->servicesPtr() : nullptr;
    korr::RCPtr<EngineHistoryLog> history(new EngineHistoryLog(services));
    std::unique_ptr<Calibration> calibration;
    if (ICalibration* source = ecu() ? ecu()->calibration() : nullptr)
        calibration = copyCalibration(*source, services);
    history->setCalibration(korr::GuardedPtr<ICalibration>(calibration.get()));
    history->setData(bytes.data(), int(bytes.size()));
    history->save(targetPath_);
    complete(code);
}

// ---------------------------------------------------------------------------
// Write
// ---------------------------------------------------------------------------

EcuWriteEngineHistoryLog::EcuWriteEngineHistoryLog(const korr::String& sourcePath,
                                                   int editEnableValue)
    : EcuTransaction(korr::translate("Write Engine History Log")),
      editEnableValue_(std::uint16_t(editEnableValue)), sourcePath_(sourcePath)
{}

EcuWriteEngineHistoryLog::~EcuWriteEngineHistoryLog()
{
    deleteTempFile();
}

RequestId EcuWriteEngineHistoryLog::writeLock(const EcuObject& lock, std::uint16_t value)
{
    Ecu* e = ecu();
    if (!e)
        return 0;
    const EcuRaw raw = lock.encodeRaw(Var::ofUInt32(value), lock.rawType());
    return e->writeValue(lock, 0, raw, 0, Ecu::WriteMode::Merged, 2);
}

void EcuWriteEngineHistoryLog::deleteTempFile()
{
    if (tempPath_.empty())
        return;
    if (korr::pathExists(tempPath_))
        korr::deleteFile(tempPath_);
    tempPath_.clear();
}

bool EcuWriteEngineHistoryLog::run()
{
    Ecu* e = ecu();
    if (!isReady() || !e || !e->calibration() || !e->synchronised())
        return runSubTransaction(
            korr::GuardedPtr<EcuTransaction>(makeSynchroniseTransaction(ecu(), 0)));
    if (!supportsEhl(e)) {
        log(korr::translate("ECU definition file does not report that EHL is supported."),
            CommsMsgError);
        complete(ecuerror::kNotSupported);
        return false;
    }
    EcuObject* lock = editEnableObject(e);
    if (!lock) {
        writeStep();
        return isPending();
    }
    return requestStep(
        [this, lock] { return writeLock(*lock, editEnableValue_); },
        [this](EcuError code) {
            updateClock();
            attachRequestSignals(0);
            if (code != 0) {
                complete(code);
                return;
            }
            writeStep();
        });
}

void EcuWriteEngineHistoryLog::writeStep()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onWritten(code); });
    RequestId id = 0;
    try {
        deleteTempFile();
        tempPath_ = korr::newTempFileName("ehl");
        korr::RCPtr<EngineHistoryLog> history(
            new EngineHistoryLog(ecu() ? ecu()->servicesPtr() : nullptr));
        history->load(sourcePath_);
        {
            korr::TFileStream out(tempPath_, korr::TFileStream::ModeCreate);
            const std::vector<std::uint8_t>& data = history->data();
            if (!data.empty())
                out.write(data.data(), std::uint32_t(data.size()));
            out.close();
        }
        restartClock();
        id = ecu() ? ecu()->commsApi().writeEngineHistoryLog(tempPath_) : 0;
    } catch (const korr::Exception& error) {
        log(error.message(), CommsMsgError);
        complete(ecuerror::kException);
        return;
    }
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
}

void EcuWriteEngineHistoryLog::onWritten(EcuError code)
{
    updateClock();
    attachRequestSignals(0);
    if (code == 0)
        log(korr::String(korr::translate("Wrote engine history log in %1 seconds."))
                .arg(secondsTextOf(elapsedSeconds()))
                .str(),
            CommsMsgInfo);
    writeResult_ = code;
    EcuObject* lock = editEnableObject(ecu());
    if (!lock) {
        complete(writeResult_);
        return;
    }
    // The lock is closed whatever the write answered; the write's code is
    // the result.
    requestStep([this, lock] { return writeLock(*lock, 0); },
                [this](EcuError) {
                    attachRequestSignals(0);
                    complete(writeResult_);
                });
}

} // namespace vellora
