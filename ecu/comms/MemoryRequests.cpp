#include "ecu/comms/MemoryRequests.h"

#include "ecu/comms/IProtocol.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/UserScalar.h"

#include <algorithm>

namespace vellora::comms {

// ---- RwRequest ----

RwRequest::RwRequest(KorrComms& engine, const CommsCommand& command)
    : KorrCommsRequest(engine), command_(command), buffer_(command.size, 0)
{
    if (command_.code == commscode::kRaw)
        buffer_.clear();
}

bool RwRequest::hasWork()
{
    if (isFinished())
        return false;
    if (command_.code == commscode::kRaw)
        return offset_ == 0;
    return offset_ < command_.size;
}

bool RwRequest::fillOp(Operation& op)
{
    if (!hasWork())
        return false;
    if (command_.code == commscode::kRaw) {
        op.command = command_;
        op.needsConfirmedLink = 0;
        op.privateA = 0;
        offset_ = 1;
        ++outstanding_;
        return true;
    }
    CommsCommand c = command_;
    c.address = command_.address + offset_;
    c.size = command_.size - offset_;
    if (maxOpLength_ >= 0)
        c.size = std::min<std::uint32_t>(c.size, std::uint32_t(maxOpLength_));
    const ProtocolSpec& protocol = engine().protocolSpec();
    protocolOf(protocol).clampSize(protocol, c);
    c.size = std::max<std::uint32_t>(1, std::min(c.size, command_.size - offset_));
    if (first_) {
        first_ = false;
        multiOp_ = c.size != command_.size;
    }
    c.data.clear();
    if (command_.code == commscode::kWrite) {
        const std::size_t have = command_.data.size();
        const std::size_t from = std::min<std::size_t>(offset_, have);
        const std::size_t n = std::min<std::size_t>(c.size, have - from);
        c.data.assign(command_.data.data() + from, n);
        c.data.resize(c.size);
    }
    op.command = c;
    op.privateA = std::int32_t(offset_);
    op.needsConfirmedLink = command_.code == commscode::kRead ? 0 : 1;
    offset_ += c.size;
    ++outstanding_;
    return true;
}

void RwRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    if (op.error != 0) {
        if (maxRetries_ < 0 || op.retryCount < std::uint32_t(maxRetries_)) {
            again = true;
            return;
        }
        engine().removeOperationsOf(this);
        complete(op.error);
        return;
    }
    --outstanding_;
    lastStamp_ = op.timestamp;
    const std::size_t at = std::size_t(std::max(op.privateA, 0));
    if (multiOp_) {
        for (std::size_t i = 0; i < op.data.size() && at + i < buffer_.size(); ++i)
            buffer_[at + i] = op.data[i];
    } else {
        buffer_ = op.data.toVector();
    }
    if (command_.size)
        progress(double(at) / double(command_.size));
    if (!hasWork() && outstanding_ == 0) {
        result_.command = command_;
        result_.command.data.assign(buffer_);
        result_.timestamp = lastStamp_;
        signals().memoryResult->emit(result_);
        complete(0);
    }
}

// ---- DownloadUnsecureDataRequest ----

std::vector<EcuDataRef> DownloadUnsecureDataRequest::mergeRanges(std::vector<EcuDataRef> ranges)
{
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                                [](const EcuDataRef& r) { return !r.hasAddress() || r.size == 0; }),
                 ranges.end());
    std::stable_sort(ranges.begin(), ranges.end(), [](const EcuDataRef& a, const EcuDataRef& b) {
        return a.page != b.page ? a.page < b.page : a.address < b.address;
    });
    for (std::size_t i = ranges.size(); i-- > 1;) {
        EcuDataRef& first = ranges[i - 1];
        const EcuDataRef& next = ranges[i];
        const std::uint64_t end = std::uint64_t(first.address) + first.size;
        if (first.page != next.page || end < next.address)
            continue;
        const std::uint64_t nextEnd = std::uint64_t(next.address) + next.size;
        first.size = std::uint32_t(std::max(end, nextEnd) - first.address);
        ranges.erase(ranges.begin() + std::ptrdiff_t(i));
    }
    return ranges;
}

DownloadUnsecureDataRequest::DownloadUnsecureDataRequest(KorrComms& engine, Vdf* definition)
    : KorrCommsRequest(engine), definition_(definition)
{
    std::vector<EcuDataRef> ranges;
    if (definition) {
        ranges = definition->unsecurePages();
        // A user scalar's scaling follows the values of its two options:
        // without them every value it scales would show wrongly.
        for (int i = 0; i < definition->userScalarCount(); ++i)
            if (const UserScalar* scalar = definition->userScalarAt(i))
                for (const MetaObject* source :
                     {scalar->scaleOptionObject(), scalar->offsetOptionObject()})
                    if (source)
                        ranges.push_back(source->address());
        if (ComType* logRate = definition->findValueObject("log rate"))
            ranges.push_back(logRate->address());
    }
    ranges_ = mergeRanges(std::move(ranges));
    for (const EcuDataRef& r : ranges_)
        total_ += r.size;
}

bool DownloadUnsecureDataRequest::fillOp(Operation& op)
{
    if (!hasWork())
        return false;
    EcuDataRef& range = ranges_.front();
    CommsCommand c;
    c.set(range, commscode::kRead, 1, true);
    const ProtocolSpec& protocol = engine().protocolSpec();
    protocolOf(protocol).clampSize(protocol, c);
    if (c.address != range.address || c.size > range.size || c.size == 0)
        return false;
    op.command = c;
    op.needsConfirmedLink = 1;
    range.address += c.size;
    range.size -= c.size;
    if (range.size == 0)
        ranges_.erase(ranges_.begin());
    return true;
}

void DownloadUnsecureDataRequest::countDone(std::uint32_t bytes)
{
    done_ += bytes;
    if (total_)
        progress(double(done_) / double(total_));
    // A skipped range counts as done too: the last one still ends the request.
    if (done_ >= total_ && ranges_.empty())
        complete(0);
}

void DownloadUnsecureDataRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    if (op.error != 0) {
        engine().keepAliveRequest().markUnconfirmed();
        if (op.retryCount > kRetries) {
            message(korr::String(korr::translate("Failed to read address 0x%0, size %1"))
                        .arg(unsigned(op.command.address), 8, 16, '0')
                        .arg(unsigned(op.command.size))
                        .str(),
                    CommsMsgError);
            op.error = kSkippedError;
            reportFailure(kSkippedError);
            countDone(op.command.size);
        } else {
            again = true;
        }
        return;
    }
    if (Vdf* definition = definition_.get())
        if (ICalibration* calibration = definition->calibration())
            calibration->writeBytes(
                EcuDataRef{op.command.address, std::uint32_t(op.data.size()), op.command.page},
                op.data.data(), 0, 0);
    countDone(op.command.size);
}

} // namespace vellora::comms
