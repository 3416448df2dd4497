/*
 * Records a raw write as XOR differences against the target's bytes and states at construction,
 * then applies them by reading the range, XORing and writing it back. Because XOR is its own
 * inverse, one routine serves redo and undo, and nothing tracks which of the two comes next.
 * Merging folds another command's differences into this one, widening the range when the two
 * differ. The history text is built on demand from the creation time and an object name.
 */
#include "ecu/calibration/WriteRawCommand.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/objects/ICalibration.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <atomic>

namespace vellora {

namespace write_raw_command_detail {

std::uint32_t timeOfDayMs()
{
    // The largest value, 23:59:59.999, gives 86399999, which fits an int before the cast.
    const korr::platform::CalendarTime now = korr::platform::localTime();
    return std::uint32_t(((now.hour * 3600 + now.minute * 60 + now.second) * 1000) +
                         now.millisecond);
}

// `delta` placed at `offset` in `length` zero bytes.
std::vector<std::uint8_t> widened(const std::vector<std::uint8_t>& delta, std::uint64_t offset,
                                  std::uint64_t length)
{
    std::vector<std::uint8_t> out(std::size_t(length), 0);
    std::copy(delta.begin(), delta.end(), out.begin() + std::ptrdiff_t(offset));
    return out;
}

// The caller must ensure that `offset` plus the delta's length stays within `into`; nothing is
// checked here.
void xorInto(std::vector<std::uint8_t>& into, const std::vector<std::uint8_t>& delta,
             std::uint64_t offset)
{
    for (std::size_t i = 0; i < delta.size(); ++i)
        into[std::size_t(offset) + i] ^= delta[i];
}

} // namespace write_raw_command_detail

namespace {
std::atomic<bool> fixedRawWriteTimes{false};
}

// Both deltas start as zeros over the full range, so each early return leaves a valid command that
// changes nothing. `data` and `states` must each hold `ref.size` bytes; they are read only here
// and not kept.
WriteRawCommand::WriteRawCommand(ICalibration& target, const EcuDataRef& ref,
                                 const std::uint8_t* data, const std::uint8_t* states,
                                 const korr::Uuid& objectId)
    : watch_(std::make_unique<TargetWatch>()), target_(&target), ref_(ref),
      creationTime_(write_raw_command_detail::timeOfDayMs()), dataDelta_(ref.size, 0),
      stateDelta_(ref.size, 0), objectId_(objectId)
{
    target.destroyed.connect(watch_.get(), &TargetWatch::targetDestroyed);
    std::vector<std::uint8_t> current(ref.size, 0);
    std::vector<std::uint8_t> currentStates(ref.size, 0);
    // A range the target cannot read is one it refuses to write: no change.
    if (ref.size == 0 || !target.readBytes(ref, current.data(), currentStates.data()))
        return;
    const bool skipLocked = Calibration::lockSwitch();
    for (std::size_t i = 0; i < ref.size; ++i) {
        if (skipLocked && (currentStates[i] & ICalibration::kStateLocked))
            continue; // never changes a locked byte
        dataDelta_[i] = std::uint8_t(current[i] ^ data[i]);
        stateDelta_[i] = std::uint8_t(currentStates[i] ^ states[i]);
    }
}

void WriteRawCommand::execute()
{
    ICalibration* target = this->target();
    if (!target || ref_.size == 0)
        return;
    // Stays off until the function returns. A write that set the lock bit leaves its bytes locked,
    // and its undo must still reach them.
    Calibration::LockSwitchOff unlocked;
    std::vector<std::uint8_t> data(ref_.size, 0);
    std::vector<std::uint8_t> states(ref_.size, 0);
    // Writing back what could not be read would store garbage.
    if (!target->readBytes(ref_, data.data(), states.data()))
        return;
    // With a delta of 0x02, a byte of 0x10 becomes 0x12, and the next call turns it back into
    // 0x10.
    for (std::size_t i = 0; i < ref_.size; ++i) {
        data[i] ^= dataDelta_[i];
        states[i] ^= stateDelta_[i];
    }
    // A target that stores no states with its bytes still takes the bytes.
    if (!target->writeBytesWithStates(ref_, data.data(), states.data()))
        target->writeBytes(ref_, data.data(), ICalibration::kKeepStates, 0);
}

bool WriteRawCommand::mergeWith(const korr::Command& command)
{
    using namespace write_raw_command_detail;
    const auto* other = dynamic_cast<const WriteRawCommand*>(&command);
    // Merging a command with itself would cancel its differences to zero. The null test comes
    // before the comparison because two commands whose targets are gone would otherwise compare
    // equal.
    if (!other || other == this || !target() || other->target() != target())
        return false;
    if (other->ref_ == ref_) {
        // Steps 0x10 to 0x12 (delta 0x02) and 0x12 to 0x17 (delta 0x05) combine to 0x07, which
        // leads from 0x10 straight to 0x17. The order of folding does not matter.
        xorInto(dataDelta_, other->dataDelta_, 0);
        xorInto(stateDelta_, other->stateDelta_, 0);
        return true;
    }
    // Ranges of different address extensions never meet, whatever their
    // addresses.
    if (other->ref_.page != ref_.page)
        return false;
    const std::uint64_t start = ref_.address;
    const std::uint64_t otherStart = other->ref_.address;
    // Strictly less, so ranges that merely touch go on to merge. A gap is refused, hence each byte
    // of the union belongs to at least one of the ranges.
    if (ref_.end() < otherStart || other->ref_.end() < start)
        return false;
    const std::uint64_t unionStart = std::min(start, otherStart);
    const std::uint64_t unionLength = std::max(ref_.end(), other->ref_.end()) - unionStart;
    // The size is stored in 32 bits; the sums are done in 64 so that this test sees the true
    // length.
    if (unionLength > 0xFFFFFFFFu)
        return false;

    // For 4 bytes at 0x100 and 2 at 0x104 the union is 6 bytes from 0x100, with offsets 0 and 4.
    // Both vectors are complete before any member changes, so a failed allocation leaves the
    // command as it was.
    std::vector<std::uint8_t> data = widened(dataDelta_, start - unionStart, unionLength);
    std::vector<std::uint8_t> states = widened(stateDelta_, start - unionStart, unionLength);
    xorInto(data, other->dataDelta_, otherStart - unionStart);
    xorInto(states, other->stateDelta_, otherStart - unionStart);
    dataDelta_ = std::move(data);
    stateDelta_ = std::move(states);
    ref_.address = std::uint32_t(unionStart);
    ref_.size = std::uint32_t(unionLength);
    return true;
}

korr::String WriteRawCommand::description() const
{
    // A name set on the command wins. Otherwise the target is asked, if it is alive and can name
    // objects; a null target fails the cast and the name stays empty.
    korr::String name = objectName_;
    if (name.empty())
        if (const auto* names = dynamic_cast<const RawWriteObjectNames*>(target()))
            name = names->rawWriteObjectName(objectId_);
    return describeRawWrite(fixedRawWriteTimes.load() ? kFixedRawWriteTimeMs : creationTime_, name);
}

void setFixedRawWriteTimes(bool on)
{
    fixedRawWriteTimes.store(on);
}

korr::String describeRawWrite(std::uint32_t timeOfDayMs, const korr::String& objectName)
{
    // For example, 3723004 ms is 3723 s, shown as 01:02:03.004.
    const unsigned seconds = timeOfDayMs / 1000;
    const korr::String time = korr::String("%1:%2:%3.%4")
                                  .arg(seconds / 3600, 2, 10, '0')
                                  .arg(seconds / 60 % 60, 2, 10, '0')
                                  .arg(seconds % 60, 2, 10, '0')
                                  .arg(timeOfDayMs % 1000, 3, 10, '0');
    // The name goes in last, so a place marker inside it is not replaced by the time.
    return korr::String("%1: Modified \"%2\"")
        .arg(time)
        .arg(objectName.empty() ? korr::String("Unspecified") : objectName);
}

} // namespace vellora
