#pragma once
// The engine history log (EHL) transactions:
// - vellora::EcuDownloadEngineHistoryLog ("Read Engine History Log") reads
//   the ECU's EHL into `targetPath` and, after a successful read, replaces
//   the raw bytes there by an engine history log file holding the bytes and
//   a copy of the ECU's calibration. A read of more than 1 MiB completes
//   with 25 ("Invalid response from ECU"); a failed read completes with its
//   code and leaves the target as the engine left it.
// - vellora::EcuWriteEngineHistoryLog ("Write Engine History Log") writes
//   the history data of such a file back into the ECU. When the definition
//   has "EHL Edit Enable" the object is written with the edit value first
//   and with 0 afterwards; the result is the data write's code even when
//   closing the lock fails. The raw data goes to the engine through a
//   temporary file, deleted at the next write and by the destructor.
//
// Both need the definition's "HAS_EHL" (16 without it) and synchronise the
// PC image with the ECU first when it does not match.
//
// Main thread only.
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>

namespace vellora {

class EcuObject;

class EcuDownloadEngineHistoryLog : public EcuTransaction
{
public:
    // The largest log the ECU can hold.
    static constexpr std::uint64_t kMaxLogBytes = 1048576;

    explicit EcuDownloadEngineHistoryLog(const korr::String& targetPath);

    bool run() override;

    const korr::String& targetPath() const { return targetPath_; }

private:
    void onRead(EcuError code);

    korr::String targetPath_;
};

class EcuWriteEngineHistoryLog : public EcuTransaction
{
public:
    EcuWriteEngineHistoryLog(const korr::String& sourcePath, int editEnableValue);
    ~EcuWriteEngineHistoryLog() override;

    bool run() override;

    const korr::String& sourcePath() const { return sourcePath_; }
    const korr::String& tempPath() const { return tempPath_; }
    EcuError writeResult() const { return writeResult_; }

private:
    void writeStep();
    void onWritten(EcuError code);
    void deleteTempFile();
    // The write of the value into "EHL Edit Enable".
    RequestId writeLock(const EcuObject& lock, std::uint16_t value);

    std::uint16_t editEnableValue_;
    korr::String sourcePath_;
    korr::String tempPath_;
    EcuError writeResult_ = 1;
};

} // namespace vellora
