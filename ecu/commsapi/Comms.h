#pragma once
// vellora::Comms: the interface of a protocol engine, as the comms API drives
// it: connect and disconnect, the current definition, baud-rate controls,
// the operations that queue requests (each answers the request's id, or 0
// when nothing was queued), the write cache, live data and the notifier
// that the main thread runs. Besides the operations it holds the published
// status word, the ECU identity copies that identification fills and a
// guarded pointer to the current definition.
//
// Every operation runs on the main thread; an engine's own threads stay
// behind it.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/ProtocolSpec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class Vdf;
class ICalibration;
class EcuObject;
struct BlobEntry;

namespace comms {
class XferStream;
}

using RequestId = std::uint64_t;

class Comms
{
public:
    // Status word bits.
    static constexpr std::uint32_t kStatusConnected = 0x01;
    static constexpr std::uint32_t kStatusDefinition = 0x02;
    static constexpr std::uint32_t kStatusLocked = 0x04;
    static constexpr std::uint32_t kStatusRecentFailure = 0x08;
    static constexpr std::uint32_t kStatusFailing = 0x10;

    virtual ~Comms() = default;

    virtual EcuError connect() = 0;
    // 1: stop and wait for the engine's thread; otherwise stop only.
    virtual void disconnect(int how) = 0;
    // Adopts a definition, or drops it (null).
    virtual void onEcuDefinitionLoaded(Vdf* definition) = 0;
    virtual const ProtocolSpec& protocolSpec() const = 0;
    virtual void setBaudSearch(bool allowed) = 0;
    virtual void changeBaudRate(std::uint32_t rate) = 0;
    virtual std::uint32_t currentBaudRate() const = 0;
    virtual std::uint32_t initialBaudRate() const = 0;
    virtual void resetThrottle() = 0;
    virtual double opsPerSecond() const = 0;
    virtual void cancelRequest(RequestId id) = 0;
    // The request's signals, to connect to; false for an unknown id.
    virtual bool requestResult(RequestId id, TransactionSignals& out) = 0;
    virtual RequestId identify() = 0;
    virtual RequestId readSecurityState() = 0;
    virtual RequestId setPassword(const korr::String& password) = 0;
    virtual RequestId clearPassword() = 0;
    virtual RequestId destroySecureCalibration() = 0;
    virtual RequestId readCalibration(ICalibration* calibration) = 0;
    virtual RequestId writeCalibration(ICalibration* calibration, bool flag) = 0;
    virtual RequestId clearCalibration(ICalibration* calibration) = 0;
    virtual RequestId uploadFirmware(const korr::String& path, int target) = 0;
    virtual RequestId uploadFirmwareParts(const korr::String& path, int selection) = 0;
    virtual RequestId programFirmware(const korr::String& path) = 0;
    virtual RequestId downloadEcuLog(const korr::String& path, bool flag) = 0;
    virtual RequestId eraseEcuLog() = 0;
    virtual RequestId switchBaudRate(std::uint32_t rate) = 0;
    virtual RequestId downloadBootloaderCode(const korr::String& path) = 0;
    virtual RequestId downloadApplicationCode(const korr::String& path) = 0;
    virtual RequestId downloadBootloaderImage(const korr::String& path) = 0;
    virtual RequestId downloadApplicationImage(const korr::String& path) = 0;
    virtual RequestId programControl() = 0;
    virtual RequestId downloadUnsecureData(EcuObject* object) = 0;
    virtual RequestId writeBlob(const BlobEntry& blob,
                                std::shared_ptr<comms::XferStream> stream) = 0;
    virtual RequestId readBlob(const BlobEntry& blob,
                               std::shared_ptr<comms::XferStream> stream) = 0;
    virtual RequestId uploadHistoryLog(const korr::String& path) = 0;
    virtual RequestId downloadHistoryLog(const korr::String& path) = 0;
    virtual RequestId uploadFile(int fileType, const korr::String& path) = 0;
    virtual RequestId downloadFile(int fileType, const korr::String& path) = 0;
    virtual RequestId downloadFileRange(int fileType, const korr::String& path, std::int64_t offset,
                                        std::int64_t length) = 0;
    virtual RequestId eraseFile(int fileType) = 0;
    virtual RequestId readMemory(const CommsCommand& command) = 0;
    virtual RequestId writeMemory(const CommsCommand& command) = 0;
    virtual void writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void writeCacheFlush() = 0;
    virtual void refreshLiveData() = 0;
    virtual bool writeCacheContains(const EcuDataRef& ref) = 0;
    virtual bool writeCacheIdle() = 0;
    // The main thread's turn: finished operations go to their requests.
    virtual void notifyMainThread() = 0;
    virtual void setLiveDataOption(int value) = 0;
    virtual void setWriteCacheOption(bool hold) = 0;
    virtual void setBatching(bool enabled) = 0;
    virtual bool isStopping() const = 0;
    // The live data's base period in ms.
    virtual void setMeasurementRate(double rate) = 0;
    // The base period in use (0.0 when the engine keeps none).
    virtual double measurementRate() const { return 0.0; }
    // The largest packet the link carries (0: not known).
    virtual std::uint32_t maxPacketSize() const { return 0; }
    // A memory request with its retry count and largest operation (negative:
    // no limit); engines without these controls queue the plain request.
    virtual RequestId memoryRequest(const CommsCommand& command, int retries, int maxOpLength)
    {
        (void)retries;
        (void)maxOpLength;
        return writeMemory(command);
    }
    // Gives the queued request the caller's signal set and answers the
    // request's copy; null when no request has the id.
    virtual TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals)
    {
        (void)id;
        (void)signals;
        return nullptr;
    }
    // Uploads a firmware file together with the identity the file names
    // (engines that program by identity: the XCP engine's flash programming
    // or its external flash library). By default the plain upload to the
    // main processor.
    virtual RequestId uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity)
    {
        (void)identity;
        return uploadFirmware(path, 0);
    }
    // Uploads a recovery image to a unit that cannot identify itself; 0
    // when the engine has no recovery.
    virtual RequestId openForRecovery(const korr::String& path, const EcuIdentityList& identities)
    {
        (void)path;
        (void)identities;
        return 0;
    }

    // The published status word (bits above).
    std::uint32_t status() const { return publishedStatus_; }
    // What identification found.
    const std::vector<std::uint8_t>& identityBytes() const { return identityBytes_; }
    const EcuIdentity& baseIdentity() const { return baseIdentity_; }
    const EcuIdentity& extendedIdentity() const { return extendedIdentity_; }
    Vdf* definition() const { return definition_.get(); }

protected:
    std::uint32_t publishedStatus_ = 0;
    std::vector<std::uint8_t> identityBytes_;
    EcuIdentity baseIdentity_;
    EcuIdentity extendedIdentity_;
    korr::GuardedPtr<Vdf> definition_;
};

} // namespace vellora
