#include "ecu/comms/CalXferStream.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>

namespace vellora::comms {

int CalXferStream::regionCount() const
{
    Vdf* vdf = calibration_ ? calibration_->vdf() : nullptr;
    return vdf ? vdf->regionCount() : 0;
}

Region* CalXferStream::region(int index) const
{
    return calibration_->vdf()->regionAt(index);
}

bool CalXferStream::usable(const Region& region)
{
    return region.isCalibrationData();
}

std::uint64_t CalXferStream::size()
{
    std::uint64_t total = 0;
    for (int i = 0; i < regionCount(); ++i)
        if (Region* r = region(i))
            total += r->size();
    return total;
}

namespace {

// The bytes of a region that the walk moves (its size less a trailer).
std::uint64_t walkedLength(const Region& r, std::uint64_t from)
{
    if (from >= r.size())
        return 0;
    std::uint64_t length = r.size() - from;
    if (r.layoutKind() != 2 && length > r.tailLength())
        length -= r.tailLength();
    return length;
}

} // namespace

std::uint64_t CalXferStream::transferSize() const
{
    // A range stops short of the trailer only while more than the trailer
    // is left, so the walk takes every byte of each usable region.
    std::uint64_t total = 0;
    for (int i = 0; i < regionCount(); ++i)
        if (Region* r = region(i); r && usable(*r))
            total += r->size();
    return total;
}

void CalXferStream::skip()
{
    const int count = regionCount();
    while (index_ < count) {
        Region* r = region(index_);
        if (r && usable(*r) && position_ < r->size())
            return;
        position_ = 0;
        ++index_;
    }
}

bool CalXferStream::nextRange(EcuDataRef& range)
{
    skip();
    if (index_ >= regionCount())
        return false;
    Region* r = region(index_);
    const std::uint64_t length = walkedLength(*r, position_);
    if (length == 0)
        return false;
    range = EcuDataRef{std::uint32_t(r->start() + position_), std::uint32_t(length), 0};
    return true;
}

std::int32_t CalXferStream::readPadded(SmallBuffer& out, std::int32_t length, std::uint8_t fill)
{
    if (length <= 0) {
        out.clear();
        return 0;
    }
    out.resize(std::size_t(length));
    std::uint32_t done = 0;
    EcuDataRef range;
    while (done < std::uint32_t(length) && nextRange(range)) {
        const std::uint32_t n = std::min(std::uint32_t(length) - done, range.size);
        range.size = n;
        if (!calibration_->readBytes(range, out.data() + done, nullptr))
            std::fill(out.data() + done, out.data() + done + n, fill);
        done += n;
        position_ += n;
    }
    std::fill(out.data() + done, out.data() + out.size(), fill);
    return std::int32_t(done);
}

void CalXferStream::read(SmallBuffer& out, std::int32_t length)
{
    const std::int32_t n = readPadded(out, length, 0);
    out.truncate(std::size_t(std::max(n, 0)));
}

void CalXferStream::write(const std::uint8_t* data, std::int32_t length)
{
    std::uint32_t done = 0;
    EcuDataRef range;
    while (length > 0 && done < std::uint32_t(length) && nextRange(range)) {
        const std::uint32_t n = std::min(std::uint32_t(length) - done, range.size);
        range.size = n;
        calibration_->writeBytes(range, data + done, ICalibration::kTransferState, 0);
        done += n;
        position_ += n;
    }
}

bool CalXferStream::hasMore()
{
    return index_ < regionCount();
}

} // namespace vellora::comms
