#pragma once
// The transactions that move one numbered file of the ECU's file store and
// the GPS beacon's start line:
// - vellora::EcuReadEcuFile ("Read ECU File") reads ECU file `fileId` into
//   the PC file `path`;
// - vellora::EcuWriteEcuFile ("Write ECU File") writes the PC file into it;
// - vellora::EcuEraseEcuFile ("Erase ECU File") erases it;
// - vellora::EcuProgramGpsBeaconStartLine ("Program GPS beacon start line")
//   sends a start/finish line to the ECU's GPS lap beacon (a request of
//   kind 38 whose payload is the 40 bytes of the line).
//
// Each first synchronises the PC image with the ECU when it does not match
// (the "Synchronize Calibration" sub-transaction, connect reason 0), then
// queues its one request and completes with the request's code, logging
// "Read file in %1 seconds." (and the like) on success. A request that is
// not queued completes with 15; the GPS kind then answers false from run
// without completing, and the host reports 17.
//
// Main thread only.
#include "ecu/commsapi/GpsBeaconStartLine.h"
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>
#include <functional>

namespace vellora {

// The common steps of the single-request kinds.
class EcuSingleRequestTransaction : public EcuTransaction
{
public:
    using EcuTransaction::EcuTransaction;

protected:
    // Synchronises first when needed; otherwise queues the request (a
    // callable answering its id) and completes with its code, logging
    // `successText` ("%1": the elapsed seconds) on success. Answers what
    // `run` answers. With `failWhenNotQueued` off, a request that is not
    // queued leaves the transaction pending and answers false.
    bool runRequest(const std::function<RequestId()>& queue, const char* successText,
                    bool failWhenNotQueued = true);

private:
    void onRequestDone(EcuError code, const char* successText);
};

class EcuReadEcuFile : public EcuSingleRequestTransaction
{
public:
    EcuReadEcuFile(int fileId, const korr::String& path);
    bool run() override;

    int fileId() const { return fileId_; }
    const korr::String& path() const { return path_; }

private:
    std::int32_t fileId_;
    korr::String path_;
};

class EcuWriteEcuFile : public EcuSingleRequestTransaction
{
public:
    EcuWriteEcuFile(int fileId, const korr::String& path);
    bool run() override;

    int fileId() const { return fileId_; }
    const korr::String& path() const { return path_; }

private:
    std::int32_t fileId_;
    korr::String path_;
};

class EcuEraseEcuFile : public EcuSingleRequestTransaction
{
public:
    explicit EcuEraseEcuFile(int fileId);
    bool run() override;

    int fileId() const { return fileId_; }

private:
    std::int32_t fileId_;
};

class EcuProgramGpsBeaconStartLine : public EcuSingleRequestTransaction
{
public:
    explicit EcuProgramGpsBeaconStartLine(const GpsBeaconStartLine& line);
    bool run() override;

    const GpsBeaconStartLine& line() const { return line_; }

private:
    GpsBeaconStartLine line_;
};

// "%g" of the value: the shortest general form of the elapsed seconds.
korr::String secondsTextOf(double seconds);

} // namespace vellora
