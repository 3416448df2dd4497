#pragma once
// vellora::WriteRawCommand: one raw write into a calibration image (the
// connected ECU's or a file's) as an entry of the undo history. It keeps only
// differences over its memory range: the XOR of the old and new data bytes
// and of the old and new state bytes. Applying the differences is therefore
// both the redo and the undo, and the differences of consecutive writes to
// touching ranges of the same target combine into one entry.
//
// While the lock switch is on, the command leaves locked bytes (state bit 7)
// as they are: their differences are recorded as 0. Applying it turns the
// switch off for its own write (the differences already respect the locks
// that held when the write was made) and restores it.
//
// The target is held through a guarded pointer, and its `destroyed` signal is
// watched as well: once it is gone the command stays in the history and does
// nothing. A range the target cannot read is
// recorded as no change. Main thread only, like the calibration.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Uuid.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vellora {

class ICalibration;

// Implemented by an owner of raw writes (the ECU object) that can name the
// definition object a write came from; its history entries show that name.
class RawWriteObjectNames
{
public:
    virtual ~RawWriteObjectNames() = default;
    // The object's name, empty when none has that identifier.
    virtual korr::String rawWriteObjectName(const korr::Uuid& objectId) const = 0;
};

class WriteRawCommand : public korr::Command
{
public:
    // Records the write of `data` and `states` (one per byte of `ref`) into
    // `target`, as differences to its current bytes; does not apply it.
    WriteRawCommand(ICalibration& target, const EcuDataRef& ref, const std::uint8_t* data,
                    const std::uint8_t* states, const korr::Uuid& objectId);

    // Applies the differences (redo and undo alike); nothing once the target
    // is gone.
    void execute();
    void redo() override { execute(); }
    void undo() override { execute(); }
    // Folds `other` into this command: a raw write command of the same live
    // target whose range is the same, or lies in the same address extension
    // and overlaps or touches this one. True when folded.
    bool mergeWith(const korr::Command& other);
    // The history keeps the later command and lets it absorb the earlier.
    bool merge(korr::Command& earlier) override { return mergeWith(earlier); }
    // "hh:mm:ss.mmm: Modified "name"" with the creation time and the name of
    // the object the write came from ("Unspecified" when unknown).
    korr::String description() const override;
    // The object's name for that text, for a writer that knows it (the
    // target is then not asked).
    void setObjectName(korr::String name) { objectName_ = std::move(name); }

    // The target while it lives, else null.
    ICalibration* target() const { return watch_->alive ? target_.get() : nullptr; }
    const EcuDataRef& reference() const { return ref_; }
    // Milliseconds of the local day at creation.
    std::uint32_t creationTime() const { return creationTime_; }
    const std::vector<std::uint8_t>& dataDelta() const { return dataDelta_; }
    const std::vector<std::uint8_t>& stateDelta() const { return stateDelta_; }
    const korr::Uuid& objectId() const { return objectId_; }

private:
    // Learns of the target's destruction; dies with the command, which ends
    // its connection.
    struct TargetWatch : korr::GuardedObject
    {
        void targetDestroyed() { alive = false; }
        bool alive = true;
    };

    std::unique_ptr<TargetWatch> watch_;
    korr::GuardedPtr<ICalibration> target_;
    EcuDataRef ref_;
    std::uint32_t creationTime_ = 0;
    std::vector<std::uint8_t> dataDelta_;
    std::vector<std::uint8_t> stateDelta_;
    korr::Uuid objectId_;
    korr::String objectName_;
};

// The history text of a raw write: the time of day (milliseconds) as
// "hh:mm:ss.mmm", then ": Modified " and the object's name in double quotes
// ("Unspecified" when the name is empty).
korr::String describeRawWrite(std::uint32_t timeOfDayMs, const korr::String& objectName);

// While on (help generation), every raw write's history text shows the fixed
// time kFixedRawWriteTimeMs (00:00:42.000) in place of the command's own, so
// that screenshots come out the same on every run. Off at start; any thread.
inline constexpr std::uint32_t kFixedRawWriteTimeMs = 42000;
void setFixedRawWriteTimes(bool on);

} // namespace vellora
