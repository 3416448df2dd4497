#pragma once
// The calibration transfer transactions: reading the ECU's calibration into
// a new image (EcuDownloadCal, "Read Calibration"), synchronising after a
// connect (EcuSynchronizeCal: region checksums, then the calibration or the
// unsecure data), writing an image or a file (EcuUploadCal, converted to the
// ECU's definition version when needed), verifying the ECU against the PC
// copy (EcuVerifyCal), clearing it or resetting it to defaults
// (EcuClearCal), reading the region checksums (EcuReadChecksums) and
// reading or clearing one array object (EcuReadArray, EcuClearArray).
//
// The bytes move in the comms engine's calibration requests; these
// transactions prepare the images, order the steps, time them and report.
// Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellora {

class Calibration;
class ComType;
class ICalibration;
class Vdf;

// A transaction with one-range memory reads: the step helper shared by the
// transfer transactions.
class EcuMemoryTransaction : public EcuTransaction
{
protected:
    using EcuTransaction::EcuTransaction;

    // A read step: fresh request signals; the bytes the read brings back are
    // kept and handed with its code to `handler(code, bytes, answered)`
    // when it completes (`answered`: a result arrived). `queue` answers the
    // request id; 0 completes the transaction with 15. Answers whether a
    // request was queued.
    using ReadHandler =
        std::function<void(EcuError code, const std::vector<std::uint8_t>& bytes, bool answered)>;
    bool readStep(const std::function<RequestId()>& queue, ReadHandler handler);
    // The read of the range (access kind 2, one element) with the engine's
    // default retries and no length limit; 0 without comms.
    RequestId queueRangeRead(const EcuDataRef& range);
    // The elapsed seconds in the general floating-point format (2.5 reads
    // "2.5").
    korr::String secondsText() const;
};

// The common base: connect when the ECU is not ready, check once that the
// controlled system is not running on units with block transfer, then
// transfer.
class EcuCalXfer : public EcuMemoryTransaction
{
public:
    explicit EcuCalXfer(const korr::String& title);

    bool run() override;
    // Queues the transfer; false when it completed instead.
    virtual bool transfer() = 0;
    // Whether the transfer is followed by programming EE.
    virtual bool needsEeProgramming() const = 0;

    // A failed transfer is what the transaction reports, also when the EE
    // programming after it succeeds.
    void complete(EcuError code) override;

    bool notRunningChecked = false;

protected:
    bool startTransfer();
    // The transfer's code, once it is known.
    EcuError transferResult_ = kPending;
};

class EcuDownloadCal : public EcuCalXfer
{
public:
    // options bit: keep the image read away from the Ecu.
    static constexpr std::uint32_t kDoNotAttach = 0x1;

    explicit EcuDownloadCal(std::uint32_t options = 0);
    EcuDownloadCal(const korr::String& fileName, std::uint32_t options);

    bool transfer() override;
    bool needsEeProgramming() const override { return false; }
    virtual void onTransferComplete(EcuError code);

    // The image being read into (null when no read runs).
    std::shared_ptr<Calibration> target;
    // Where the image read is saved (empty: not saved).
    korr::String fileName;
    std::uint32_t options = 0;
    // Saved after the file's own contents when not empty.
    std::vector<std::uint8_t> extraBytes;
    // The image of the last successful read (also when it is not attached).
    std::shared_ptr<Calibration> result() const { return result_; }

protected:
    EcuDownloadCal(const korr::String& title, std::uint32_t options, int);

private:
    std::shared_ptr<Calibration> result_;
};

class EcuSynchronizeCal : public EcuDownloadCal
{
public:
    explicit EcuSynchronizeCal(std::int32_t connectReason = 0);

    bool run() override;
    void onTransferComplete(EcuError code) override;

    // The checksum values read, one per region (0 for a region without a
    // checksum field).
    std::vector<std::uint32_t> regionChecksums;
    std::int32_t connectReason() const { return connectReason_; }

private:
    // Each answers whether the synchronise is under way (or completed).
    bool readRegionChecksums();
    void onChecksum(int region, EcuError code, const std::vector<std::uint8_t>& bytes,
                    bool answered);
    bool readCalibrationOrUnsecureData();

    std::int32_t connectReason_ = 0;
};

class EcuUploadCal : public EcuCalXfer
{
public:
    // Converts a calibration to another definition: 0 with the converted
    // image, or the code of the failure.
    using Converter = std::function<EcuError(const Calibration& source, const Vdf& target,
                                             std::shared_ptr<Calibration>& converted)>;

    explicit EcuUploadCal(std::shared_ptr<Calibration> source);
    explicit EcuUploadCal(const korr::String& fileName);

    bool transfer() override;
    bool needsEeProgramming() const override { return true; }
    void onEeCommit(EcuError code) override;

    std::shared_ptr<Calibration> source;
    EcuError writeResult = kPending;
    bool secureAfterWrite = false;
    korr::String fileName;
    // The conversion of a source of another definition version; empty: the
    // built-in conversion (convert).
    Converter converter;

    // The built-in conversion between definition versions: copies every
    // object of the target definition whose name the source definition
    // knows and whose data has the same size, and fails with 5 when either
    // image lacks a definition. The converted image has the source's
    // services.
    static EcuError convert(const Calibration& source, const Vdf& target,
                            std::shared_ptr<Calibration>& converted);

private:
    void onWritten(EcuError code);
};

class EcuVerifyCal : public EcuCalXfer
{
public:
    EcuVerifyCal();

    bool run() override;
    bool transfer() override;
    bool needsEeProgramming() const override { return false; }

    std::shared_ptr<Calibration> readBack;

private:
    void onRead(EcuError code);
};

// A successful reset to defaults makes the defaults image it wrote the
// Ecu's calibration (the unit holds the whole of it); either clear sets the
// synchronised mark.
class EcuClearCal : public EcuCalXfer
{
public:
    EcuClearCal(bool toDefaults, EcuError resetCode);

    bool transfer() override;
    bool needsEeProgramming() const override { return true; }
    void onEeCommit(EcuError code) override;

    bool toDefaults = false;
    EcuError resetCode = 0;

    // Sets every value object of the image's definition that has a default
    // value to it (the defaults are engineering values; an object with
    // fewer defaults than elements repeats its last one).
    static void resetToDefaults(Calibration& image);
    static void resetObjectToDefault(ComType& object, ICalibration& image);

private:
    void onCleared(EcuError code);
    std::shared_ptr<Calibration> defaults_;
};

class EcuReadChecksums : public EcuMemoryTransaction
{
public:
    EcuReadChecksums();

    bool run() override;

    // One per region: the value read, or an undefined value for a region
    // without a checksum field.
    std::vector<Var> checksums;

private:
    void readNext();
};

// Where an array lies: the first element's address, the element size and
// the page.
struct EcuArrayLocation
{
    std::uint32_t address = EcuDataRef::kNoAddress;
    std::uint32_t elementSize = 1;
    std::uint16_t page = 0;
};

class EcuReadArray : public EcuMemoryTransaction
{
public:
    EcuReadArray(const korr::String& title, const EcuArrayLocation& location, std::uint32_t count);

    bool run() override;

    std::vector<std::uint8_t> bytes;
    std::uint32_t index = 0;
    const EcuArrayLocation& location() const { return location_; }
    std::uint32_t count() const { return count_; }

private:
    void readNext();

    EcuArrayLocation location_;
    std::uint32_t count_ = 0;
};

// Clears an array element by element: each element gets `value` (its raw
// bytes, cut or zero-padded to the element size), written into the Ecu's
// calibration image and to the ECU, one write per element.
class EcuClearArray : public EcuMemoryTransaction
{
public:
    EcuClearArray(const korr::String& title, const EcuArrayLocation& location, std::uint32_t count,
                  std::vector<std::uint8_t> value);

    bool run() override;

    std::uint32_t index = 0;
    const EcuArrayLocation& location() const { return location_; }
    std::uint32_t count() const { return count_; }

private:
    void clearNext();

    EcuArrayLocation location_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> value_;
};

} // namespace vellora
