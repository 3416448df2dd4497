#include "ecu/transactions/EcuFileTransactions.h"

#include "ecu/commsapi/CommsCommand.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuSynchroniseStep.h"

#include <cstdio>

namespace vellora {

korr::String secondsTextOf(double seconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", seconds);
    return korr::String::fromUtf8(buffer);
}

bool EcuSingleRequestTransaction::runRequest(const std::function<RequestId()>& queue,
                                             const char* successText, bool failWhenNotQueued)
{
    if (needsSynchronise())
        return runSubTransaction(
            korr::GuardedPtr<EcuTransaction>(makeSynchroniseTransaction(ecu(), 0)));
    connectRequestSignals();
    connectGuarded(*requestSignals().completed,
                   [this, successText](EcuError code) { onRequestDone(code, successText); });
    restartClock();
    const RequestId id = queue();
    attachRequestSignals(id);
    if (id == 0 && failWhenNotQueued)
        complete(ecuerror::kRequestNotCreated);
    return id != 0;
}

void EcuSingleRequestTransaction::onRequestDone(EcuError code, const char* successText)
{
    updateClock();
    attachRequestSignals(0);
    if (code == 0)
        log(korr::String(korr::translate(successText)).arg(secondsTextOf(elapsedSeconds())).str(),
            CommsMsgInfo);
    complete(code);
}

// ---------------------------------------------------------------------------

EcuReadEcuFile::EcuReadEcuFile(int fileId, const korr::String& path)
    : EcuSingleRequestTransaction(korr::translate("Read ECU File")), fileId_(fileId), path_(path)
{}

bool EcuReadEcuFile::run()
{
    return runRequest(
        [this] {
            return ecu() ? ecu()->commsApi().readEcuFile(EcuFileType(fileId_), path_)
                         : RequestId(0);
        },
        "Read file in %1 seconds.");
}

EcuWriteEcuFile::EcuWriteEcuFile(int fileId, const korr::String& path)
    : EcuSingleRequestTransaction(korr::translate("Write ECU File")), fileId_(fileId), path_(path)
{}

bool EcuWriteEcuFile::run()
{
    return runRequest(
        [this] {
            return ecu() ? ecu()->commsApi().writeEcuFile(EcuFileType(fileId_), path_)
                         : RequestId(0);
        },
        "Wrote file in %1 seconds.");
}

EcuEraseEcuFile::EcuEraseEcuFile(int fileId)
    : EcuSingleRequestTransaction(korr::translate("Erase ECU File")), fileId_(fileId)
{}

bool EcuEraseEcuFile::run()
{
    return runRequest(
        [this] {
            return ecu() ? ecu()->commsApi().eraseEcuFile(EcuFileType(fileId_)) : RequestId(0);
        },
        "Erased file in %1 seconds.");
}

EcuProgramGpsBeaconStartLine::EcuProgramGpsBeaconStartLine(const GpsBeaconStartLine& line)
    : EcuSingleRequestTransaction(korr::translate("Program GPS beacon start line")), line_(line)
{}

bool EcuProgramGpsBeaconStartLine::run()
{
    return runRequest(
        [this] {
            if (!ecu())
                return RequestId(0);
            // No address and no width: the port carries the line itself.
            CommsCommand access;
            access.address = EcuDataRef::kNoAddress;
            access.size = 1;
            access.code = commscode::kPortCommand2;
            std::uint8_t bytes[GpsBeaconStartLine::kBytes];
            line_.toBytes(bytes);
            access.data.assign(bytes, sizeof bytes);
            return ecu()->commsApi().memoryRequest(access, Comms::kNoMemoryRetries);
        },
        "Programmed GPS beacon in %1 seconds.", false);
}

} // namespace vellora
