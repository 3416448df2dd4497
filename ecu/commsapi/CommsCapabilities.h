#pragma once
// The capabilities of a protocol engine beyond the core of vellora::Comms:
// interfaces an engine implements as further bases when it has what they
// name, and that a caller asks for with Comms::capability<C>(). The native
// engine has them all but recovery; the XCP engine has recovery only. A
// caller that finds a capability missing acts as if the request had not been
// queued (id 0) or the query had no answer (0).
//
//   CommsBaudControl       the link's baud rate and the ECU's transfer rate
//   CommsLinkTuning        pacing, throughput, merged reads, held writes,
//                          several commands per packet
//   CommsSecurity          the security state, the password, the secure
//                          calibration and the unsecure data
//   CommsCalibrationStore  the ECU's calibration cleared to defaults, and
//                          committed to its permanent store
//   CommsTransfers         block transfers: firmware parts, co-processor
//                          firmware, logs, code images, blobs, history logs
//   CommsEcuFiles          the files an ECU keeps, by file type
//   CommsRecovery          firmware into a unit that cannot identify itself
//
// Each operation that queues a request answers its id, or 0 when nothing
// was queued. Main thread only, as the core.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <memory>

namespace vellora {

class EcuObject;
struct BlobEntry;

namespace comms {
class XferStream;
}

// The files an ECU keeps, by the type number the file transfers carry.
// Other numbers are carried as they are (an ECU may know more).
enum class EcuFileType : int
{
    LoggerSetup = 0,
    LogFile = 1,
    Firmware = 2,
    EcuDefinition = 3,
    Bootloader = 4,
    EngineHistoryLog = 5,
    LogStreamSetup = 6,
    EnhancedLoggerSetup = 7,
    ExtensionEcuDefinition = 8,
    EcuIdentity = 9,
    Qls = 10,
    Qld = 11,
    Qli = 12,
    Qlr = 13,
    Qlb = 14,
};

class CommsBaudControl
{
public:
    // For the next identification: no forced rate; whether the engine may
    // search for the ECU's rate.
    virtual void setBaudSearch(bool allowed) = 0;
    // With a definition loaded the engine's thread switches the link to the
    // rate; without one the next identification uses it.
    virtual void changeBaudRate(std::uint32_t rate) = 0;
    // The rate of the last delivered operation.
    virtual std::uint32_t currentBaudRate() const = 0;
    // The rate when the definition was loaded.
    virtual std::uint32_t initialBaudRate() const = 0;
    // Switches the ECU's transfer rate through its "TXBaudEx" object; 0 when
    // the connection has no definition or no such object.
    virtual RequestId switchBaudRate(std::uint32_t rate) = 0;

protected:
    ~CommsBaudControl() = default;
};

class CommsLinkTuning
{
public:
    // Lets the engine's pacing start again from no throttle.
    virtual void resetThrottle() = 0;
    // Operations delivered per second, averaged.
    virtual double opsPerSecond() const = 0;
    // Merged live-data reads.
    virtual void setReadOptimization(bool on) = 0;
    // Write-cache writes held open so that neighbouring writes merge.
    virtual void setWriteOptimization(bool on) = 0;
    // Several commands per packet.
    virtual void setMultiplePackets(bool on) = 0;

    // Other names of the operations above.
    void setLiveDataOption(bool on) { setReadOptimization(on); }
    void setWriteCacheOption(bool hold) { setWriteOptimization(hold); }
    void setBatching(bool enabled) { setMultiplePackets(enabled); }

protected:
    ~CommsLinkTuning() = default;
};

class CommsSecurity
{
public:
    virtual RequestId readSecurityState() = 0;
    // Unlocks with, or sets, the password (needs a definition).
    virtual RequestId writePassword(const korr::String& password) = 0;
    // Only while the ECU is not secured.
    virtual RequestId clearPassword() = 0;
    // Only while the ECU is secured.
    virtual RequestId destroySecureCalibration() = 0;
    // Reads the unsecure data areas of the object's definition (null: the
    // current definition's).
    virtual RequestId readUnsecureData(EcuObject* object) = 0;

    // Other names of the operations above.
    RequestId setPassword(const korr::String& password) { return writePassword(password); }
    RequestId downloadUnsecureData(EcuObject* object) { return readUnsecureData(object); }

protected:
    ~CommsSecurity() = default;
};

class CommsCalibrationStore
{
public:
    // Clears the ECU's calibration to its defaults.
    virtual RequestId clearCalibration(ICalibration* calibration) = 0;
    // The programming command that commits the calibration to the ECU's
    // permanent store.
    virtual RequestId programControl() = 0;

protected:
    ~CommsCalibrationStore() = default;
};

// "write"/"upload" moves from the PC to the ECU, "read"/"download" from the
// ECU to the PC; each path names the PC file.
class CommsTransfers
{
public:
    // The main firmware, as uploadFirmwareFile with the same arguments.
    virtual RequestId uploadFirmwareParts(const korr::String& path, FirmwareTarget selection) = 0;
    virtual RequestId uploadCoProcessorFile(const korr::String& path) = 0;
    // erase: the ECU erases the log once it is read.
    virtual RequestId downloadLog(const korr::String& path, bool erase) = 0;
    virtual RequestId eraseLog() = 0;
    // The ECU's bootloader code read into the file.
    virtual RequestId downloadBootloaderCode(const korr::String& path) = 0;
    // The other code images read from the ECU: application code,
    // co-processor bootloader code, co-processor application code (the
    // names below say which).
    virtual RequestId downloadBlock3(const korr::String& path) = 0;
    virtual RequestId downloadBlock4(const korr::String& path) = 0;
    virtual RequestId downloadBlock5(const korr::String& path) = 0;
    virtual RequestId writeBlob(const BlobEntry& blob,
                                std::shared_ptr<comms::XferStream> source) = 0;
    virtual RequestId readBlob(const BlobEntry& blob,
                               std::shared_ptr<comms::XferStream> target) = 0;
    virtual RequestId writeEngineHistoryLog(const korr::String& path) = 0;
    virtual RequestId readEngineHistoryLog(const korr::String& path) = 0;

    // Other names of the operations above.
    RequestId programFirmware(const korr::String& path) { return uploadCoProcessorFile(path); }
    RequestId downloadEcuLog(const korr::String& path, bool erase)
    {
        return downloadLog(path, erase);
    }
    RequestId eraseEcuLog() { return eraseLog(); }
    RequestId downloadApplicationCode(const korr::String& path) { return downloadBlock3(path); }
    RequestId downloadBootloaderImage(const korr::String& path) { return downloadBlock4(path); }
    RequestId downloadApplicationImage(const korr::String& path) { return downloadBlock5(path); }
    RequestId uploadHistoryLog(const korr::String& path) { return writeEngineHistoryLog(path); }
    RequestId downloadHistoryLog(const korr::String& path) { return readEngineHistoryLog(path); }

protected:
    ~CommsTransfers() = default;
};

class CommsEcuFiles
{
public:
    virtual RequestId writeEcuFile(EcuFileType type, const korr::String& path) = 0;
    virtual RequestId readEcuFile(EcuFileType type, const korr::String& path) = 0;
    // The bytes [offset, offset + length) of the ECU's file.
    virtual RequestId readEcuFilePartial(EcuFileType type, const korr::String& path,
                                         std::int64_t offset, std::int64_t length) = 0;
    virtual RequestId eraseEcuFile(EcuFileType type) = 0;

    // Other names of the operations above.
    RequestId uploadFile(EcuFileType type, const korr::String& path)
    {
        return writeEcuFile(type, path);
    }
    RequestId downloadFile(EcuFileType type, const korr::String& path)
    {
        return readEcuFile(type, path);
    }
    RequestId downloadFileRange(EcuFileType type, const korr::String& path, std::int64_t offset,
                                std::int64_t length)
    {
        return readEcuFilePartial(type, path, offset, length);
    }
    RequestId eraseFile(EcuFileType type) { return eraseEcuFile(type); }

protected:
    ~CommsEcuFiles() = default;
};

class CommsRecovery
{
public:
    // Uploads a recovery image to a unit that cannot identify itself, for
    // the identities the image may be for.
    virtual RequestId openForRecovery(const korr::String& path,
                                      const EcuIdentityList& identities) = 0;

protected:
    ~CommsRecovery() = default;
};

} // namespace vellora
