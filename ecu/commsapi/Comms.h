#pragma once
// vellora::Comms: the interface of a protocol engine, as the comms API drives
// it. The core is what every engine has: connect and disconnect, the current
// definition, the request results and signal sets, identification, the
// calibration read and write, firmware programming, memory requests, the
// write cache, live data and the notifier that the main thread runs. The
// operations that queue requests answer the request's id, or 0 when nothing
// was queued. Besides the operations the core holds the published status
// word, the ECU identity copies that identification fills and a guarded
// pointer to the current definition.
//
// What only some engines have is a capability (CommsCapabilities.h: baud
// rates, link tuning, security, the calibration store, block transfers, ECU
// files, recovery) that an engine implements as a further base; a caller
// asks for one with capability<C>() and gets null when the engine has none.
//
// Every operation runs on the main thread; an engine's own threads stay
// behind it.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <vector>

namespace vellora {

class Vdf;
class ICalibration;

using RequestId = std::uint64_t;

// How disconnect stops the engine.
enum class DisconnectMode : int
{
    // Stop only: the next notifier run joins the engine's thread and
    // reports the disconnection.
    Stop = 0,
    // Stop and wait for the engine's thread; the disconnection is reported
    // before disconnect returns.
    StopAndWait = 1,
};

// The processor a firmware upload is for. The engines of this system
// program the main processor this way (the co-processor has its own
// transfer, CommsTransfers::uploadCoProcessorFile) and do not read it.
enum class FirmwareTarget : int
{
    MainProcessor = 0,
};

class Comms
{
public:
    // Status word bits.
    static constexpr std::uint32_t kStatusConnected = 0x01;
    static constexpr std::uint32_t kStatusDefinition = 0x02;
    static constexpr std::uint32_t kStatusLocked = 0x04;
    static constexpr std::uint32_t kStatusRecentFailure = 0x08;
    static constexpr std::uint32_t kStatusFailing = 0x10;
    // The retry count of a memory request unless the caller gives one.
    static constexpr int kDefaultMemoryRetries = 16;
    // A memory request sent once and never again after a failure (a write
    // the unit answers by resetting, a command the port carries itself).
    static constexpr int kNoMemoryRetries = 0;

    virtual ~Comms() = default;

    // ---- Connection ----
    virtual EcuError connect() = 0;
    virtual void disconnect(DisconnectMode how) = 0;
    // Adopts a definition, or drops it (null).
    virtual void onEcuDefinitionLoaded(Vdf* definition) = 0;
    // True while the engine refuses new requests.
    virtual bool isStopping() const = 0;

    // ---- Requests ----
    virtual void cancelRequest(RequestId id) = 0;
    // The request's signals, to connect to; false for an unknown id.
    virtual bool requestResult(RequestId id, TransactionSignals& out) = 0;
    // Gives the queued request the caller's signal set and answers the
    // request's copy; null when no request has the id.
    virtual TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals) = 0;
    virtual RequestId identify() = 0;
    // Whether identify ends by itself when the unit does not answer (the
    // engine's own retries are bounded). False for an engine that keeps
    // identifying until the request is cancelled: the connect then bounds
    // the wait itself (EcuConnect).
    virtual bool identifyEndsByItself() const { return false; }
    // Reads the ECU's calibration into the calibration.
    virtual RequestId readCalibration(ICalibration* calibration) = 0;
    // Writes the calibration to the ECU; clearFirst: the full image after a
    // clear to defaults.
    virtual RequestId writeCalibration(ICalibration* calibration, bool clearFirst) = 0;
    // Programs a firmware file into the ECU.
    virtual RequestId uploadFirmwareFile(const korr::String& path, FirmwareTarget target) = 0;
    // Programs a firmware file together with the identity the file names
    // (engines that program by identity: the XCP engine's flash programming
    // or its external flash library). By default the plain upload to the
    // main processor.
    virtual RequestId uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity)
    {
        (void)identity;
        return uploadFirmwareFile(path, FirmwareTarget::MainProcessor);
    }
    // A memory request for the access descriptor's range, by its code: 2
    // (commscode::kRead) reads the range from the ECU, 3 (kWrite) writes the
    // descriptor's bytes to it; an engine may know further codes (the XCP
    // engine sends 40, kRaw, as one command packet) and answers 0 for any
    // other. retries: how often a failed operation is sent again; maxOpLength
    // caps the bytes of one operation (negative: no limit).
    virtual RequestId memoryRequest(const CommsCommand& access, int retries = kDefaultMemoryRetries,
                                    int maxOpLength = -1) = 0;

    // ---- Write cache and live data ----
    virtual void writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void writeCacheFlush() = 0;
    virtual bool writeCacheContains(const EcuDataRef& ref) = 0;
    virtual bool writeCacheIdle() = 0;
    // Rebuilds the live-data requests from the data listener registry.
    virtual void refreshLiveData() = 0;
    // The live data's base period in ms.
    virtual void setMeasurementRate(double rate) = 0;
    // The base period in use (0.0 when the engine keeps none).
    virtual double measurementRate() const { return 0.0; }
    // The largest packet the link carries (0: not known).
    virtual std::uint32_t maxPacketSize() const { return 0; }

    // The main thread's turn: finished operations go to their requests.
    virtual void notifyMainThread() = 0;

    // ---- Capabilities ----
    // The engine as one of the capability interfaces, or null when it has
    // not got it.
    template <class Capability>
    Capability* capability()
    {
        return dynamic_cast<Capability*>(this);
    }
    template <class Capability>
    const Capability* capability() const
    {
        return dynamic_cast<const Capability*>(this);
    }

    // ---- State ----
    // The published status word (bits above).
    std::uint32_t status() const { return publishedStatus_; }
    // What identification found.
    const std::vector<std::uint8_t>& identityBytes() const { return identityBytes_; }
    const EcuIdentity& baseIdentity() const { return baseIdentity_; }
    const EcuIdentity& extendedIdentity() const { return extendedIdentity_; }
    Vdf* definition() const { return definition_.get(); }

    // Other names of the operations above.
    RequestId uploadFirmware(const korr::String& path, FirmwareTarget target)
    {
        return uploadFirmwareFile(path, target);
    }

protected:
    std::uint32_t publishedStatus_ = 0;
    std::vector<std::uint8_t> identityBytes_;
    EcuIdentity baseIdentity_;
    EcuIdentity extendedIdentity_;
    korr::GuardedPtr<Vdf> definition_;
};

} // namespace vellora
