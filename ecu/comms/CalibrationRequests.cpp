#include "ecu/comms/CalibrationRequests.h"

#include "ecu/comms/IProtocol.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <bit>

namespace vellora::comms {
namespace {

bool isImageRegion(const Region& region)
{
    const int kind = region.kind();
    return region.isPresent() && region.size() != 0 && kind >= 0 && kind <= 7 && kind != 5;
}

const char* const kStartTexts[] = {"Writing calibration...", "Reading calibration...",
                                   "Clearing calibration...", "Clearing calibration..."};

} // namespace

// ---- Calibration transfer ----

std::vector<EcuDataRef> XferCalRequest::calibrationRanges(const ICalibration* calibration)
{
    std::vector<EcuDataRef> out;
    const Vdf* definition = calibration ? calibration->vdf() : nullptr;
    if (!definition)
        return out;
    for (int i = 0; i < definition->regionCount(); ++i)
        if (const Region* region = definition->regionAt(i); region && isImageRegion(*region))
            out.push_back(EcuDataRef{region->start(), region->size(), 0});
    return out;
}

XferCalRequest::XferCalRequest(KorrComms& engine, ICalibration* calibration, Mode mode)
    : KorrCommsRequest(engine), calibration_(calibration), mode_(mode),
      ranges_(calibrationRanges(calibration))
{
    for (const EcuDataRef& r : ranges_)
        total_ += r.size;
}

bool XferCalRequest::startBlocks()
{
    const std::vector<std::uint8_t>& identity = engine().identityBytes();
    if (identity.size() <= 20 || (identity[20] & 0xF0) != 0x90 || !(identity[20] & 0x01))
        return false;
    blockStream_ = std::make_unique<CalXferStream>(calibration_);
    handler_ = std::make_unique<BlockXferHandler>();
    handler_->start(blockStream_.get(), mode_ == Read ? 5 : 6,
                    BlockXferHandler::checksumKindFor(engine()),
                    mode_ == Read && engine().portFastBlockTransfer(), engine());
    threadHandler_.store(handler_.get(), std::memory_order_release);
    return true;
}

bool XferCalRequest::fillOpThread(Operation& op)
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->fillDataOp(op, engine()) : false;
}

void XferCalRequest::threadNotify(Operation& op, bool& retry, bool& dropRest)
{
    if (auto* h = threadHandler_.load(std::memory_order_acquire))
        h->threadNotify(op, engine(), retry, dropRest);
}

bool XferCalRequest::hasThreadWork()
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->hasThreadWork(engine()) : false;
}

bool XferCalRequest::suppressKeepAlive()
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->suppressKeepAlive(engine()) : false;
}

void XferCalRequest::cancel()
{
    if (handler_)
        handler_->cancel();
    else
        KorrCommsRequest::cancel();
}

bool XferCalRequest::hasWork()
{
    if (isFinished())
        return false;
    if (handler_)
        return handler_->isActive();
    if (total_ == 0)
        return true;
    return region_ < ranges_.size();
}

bool XferCalRequest::fillOp(Operation& op)
{
    if (isFinished())
        return false;
    if (total_ == 0) {
        complete(0);
        return false;
    }
    if (!started_) {
        started_ = true;
        message(korr::translate(kStartTexts[mode_]), CommsMsgInfo);
        startBlocks();
    }
    if (handler_)
        return handler_->fillOp(op, engine(), *this);
    while (region_ < ranges_.size() && position_ >= ranges_[region_].size) {
        ++region_;
        position_ = 0;
    }
    if (region_ >= ranges_.size())
        return false;
    const EcuDataRef& range = ranges_[region_];
    CommsCommand& c = op.command;
    c.set(EcuDataRef{range.address + std::uint32_t(position_),
                     range.size - std::uint32_t(position_), range.page},
          writing() ? commscode::kWrite : commscode::kRead, 1, true);
    const ProtocolSpec& protocol = engine().protocolSpec();
    protocolOf(protocol).clampSize(protocol, c);
    c.size = std::max<std::uint32_t>(1, std::min<std::uint32_t>(
                                            c.size, range.size - std::uint32_t(position_)));
    if (writing()) {
        c.data.resize(c.size);
        if (!calibration_ || !calibration_->readBytes(c.dataRef(), c.data.data())) {
            complete(ecuerror::kFileRead);
            return false;
        }
    }
    op.privateA = std::int32_t(position_);
    position_ += c.size;
    ++outstanding_;
    while (region_ < ranges_.size() && position_ >= ranges_[region_].size) {
        ++region_;
        position_ = 0;
    }
    return true;
}

void XferCalRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    if (handler_) {
        handler_->onOpDone(op, engine(), again, *this);
        return;
    }
    if (op.error != 0) {
        if (op.retryCount < kMaxRetries) {
            again = true;
            return;
        }
        engine().removeOperationsOf(this);
        complete(op.error);
        return;
    }
    --outstanding_;
    done_ += op.command.size;
    if (mode_ == Read && calibration_)
        calibration_->writeBytes(
            EcuDataRef{op.command.address,
                       std::uint32_t(std::min<std::size_t>(op.data.size(), op.command.size)),
                       op.command.page},
            op.data.data(), ICalibration::kTransferState, 0);
    progress(double(done_) / double(total_));
    message(korr::String(korr::translate("%1 of %2 bytes"))
                .arg((unsigned long long)done_)
                .arg((unsigned long long)total_)
                .str(),
            CommsMsgDetail);
    if (done_ >= total_)
        complete(0);
}

void XferCalRequest::complete(EcuError code)
{
    if (isFinished())
        return;
    static const char* const done[] = {"Write calibration completed.", "Read calibration completed.",
                                       "Clear calibration completed.",
                                       "Clear calibration completed."};
    static const char* const aborted[] = {"Write calibration aborted.", "Read calibration aborted.",
                                          "Clear calibration aborted.",
                                          "Clear calibration aborted."};
    static const char* const failed[] = {"Write calibration completed with error code %0.",
                                         "Read calibration completed with error code %0.",
                                         "Clear calibration completed with error code %0.",
                                         "Clear calibration completed with error code %0."};
    if (blockStream_)
        blockStream_->close();
    if (code == 0)
        message(korr::translate(done[mode_]), CommsMsgInfo);
    else if ((code & ecuerror::kAborted) || (code & ecuerror::kKindMask) == 8)
        message(korr::translate(aborted[mode_]), CommsMsgInfo);
    else
        message(korr::String(korr::translate(failed[mode_])).arg(unsigned(code), 8, 16, '0').str(),
                CommsMsgInfo);
    KorrCommsRequest::complete(code);
}

// ---- Blob transfer ----

BlobRequest::BlobRequest(KorrComms& engine, std::shared_ptr<XferStream> stream, Mode mode,
                         const korr::String& name, std::uint32_t number, std::uint32_t capacity)
    : KorrCommsRequest(engine), stream_(std::move(stream)), mode_(mode), name_(name),
      number_(number), capacity_(capacity)
{
    if (mode_ == Write && stream_)
        dataLength_.store(std::int64_t(stream_->size()));
    if (stream_)
        stream_->seek(0);
}

bool BlobRequest::fillOp(Operation&)
{
    if (capacityChecked_.load())
        return false;
    if (!stream_) {
        active_.store(false);
        capacityChecked_.store(true);
        complete(ecuerror::kFileRead);
        return false;
    }
    if (mode_ == Write && std::uint64_t(capacity_) < std::uint64_t(dataLength_.load()) + 4) {
        message(korr::translate("Attempting to write more data than will fit into the blob."),
                CommsMsgError);
        active_.store(false);
        capacityChecked_.store(true);
        complete(ecuerror::kAborted);
        return false;
    }
    capacityChecked_.store(true);
    return false;
}

void BlobRequest::finishOnThread(Operation& op, EcuError code)
{
    // No wire operation is left: a local one takes the code to the main
    // thread, where onOpDone completes the request.
    localCode_.store(code);
    op.command.code = commscode::kLocal;
    op.command.address = 0;
    op.command.size = 0;
    op.needsConfirmedLink = 0;
    inFlight_ = true;
}

bool BlobRequest::fillOpThread(Operation& op)
{
    if (inFlight_ || !active_.load() || !capacityChecked_.load())
        return false;
    if (maxChunk_ == 0) {
        maxChunk_ = mode_ == Write ? engine().blobWriteChunk() : engine().blobReadChunk();
        if (maxChunk_ == 0) {
            // No "BLOB_RW_SIZE" for the port: the protocol's own lengths.
            const ProtocolSpec& protocol = engine().protocolSpec();
            maxChunk_ = std::max<std::uint32_t>(mode_ == Write ? protocol.writeLength : protocol.readLength,
                                                1);
        }
    }
    std::uint32_t offset = 0;
    std::int64_t remaining = 0;
    const bool headerPhase = headerDone_ < 4;
    if (headerPhase) {
        offset = headerDone_;
        remaining = 4 - std::int64_t(offset);
        if (mode_ == Write) {
            header_ = std::uint32_t(dataLength_.load() + 4);
            for (int i = 0; i < 4; ++i)
                headerBytes_[i] = std::uint8_t(header_ >> (24 - 8 * i));
        }
    } else {
        const std::uint64_t pos = stream_->position();
        offset = std::uint32_t(pos + 4);
        remaining = mode_ == Write ? dataLength_.load() - std::int64_t(pos)
                                   : std::int64_t(header_) - std::int64_t(offset);
        remaining = std::max<std::int64_t>(remaining, 0);
    }
    std::uint32_t n = std::uint32_t(std::min<std::int64_t>(remaining, maxChunk_));
    if (n > 1)
        n = std::bit_floor(n);
    op.command.extra = number_;
    op.timeout = 2000;
    op.needsConfirmedLink = 1;
    if (n == 0 || abort_.load()) {
        if (mode_ == Write && !endSent_) {
            op.command.set(EcuDataRef{offset, n, 0}, commscode::kBlockCommand, 1, false);
            op.command.extra = number_;
            endSent_ = true;
            inFlight_ = true;
            return true;
        }
        finishOnThread(op, abort_.load() ? ecuerror::kAborted : 0);
        return true;
    }
    if (mode_ == Write) {
        op.command.set(EcuDataRef{offset, n, 0}, commscode::kBlockWrite, 1, false);
        op.command.extra = number_;
        if (headerPhase) {
            op.command.data.assign(headerBytes_ + offset, n);
        } else {
            stream_->read(op.command.data, std::int32_t(n));
            if (op.command.data.size() < n) {
                abort_.store(true);
                finishOnThread(op, ecuerror::kFileRead);
                return true;
            }
        }
    } else {
        op.command.set(EcuDataRef{offset, n, 0}, commscode::kBlockRead, 1, false);
        op.command.extra = number_;
    }
    op.timeout = 2000;
    op.needsConfirmedLink = 1;
    inFlight_ = true;
    return true;
}

EcuError BlobRequest::executeLocal(Operation&)
{
    return localCode_.load();
}

// The operation after which the transfer is over: onOpDone completes the
// request on it (earlier operations may still be on their way).
void BlobRequest::finalOp(Operation& op)
{
    op.privateB = kFinal;
    active_.store(false);
}

void BlobRequest::threadNotify(Operation& op, bool& retry, bool& dropRest)
{
    retry = false;
    dropRest = false;
    if (!inFlight_)
        return;
    if (op.command.code == commscode::kLocal) {
        inFlight_ = false;
        finalOp(op);
        return;
    }
    if (!active_.load())
        return;
    if (op.error != 0) {
        if (op.retryCount < kMaxResends && !abort_.load()) {
            ++op.retryCount;
            retry = true;
            return;
        }
        inFlight_ = false;
        finalOp(op);
        return;
    }
    inFlight_ = false;
    const bool headerPhase = headerDone_ < 4;
    if (mode_ == Write) {
        if (op.command.code == commscode::kBlockCommand)
            finalOp(op);
        else if (headerPhase)
            headerDone_ += op.command.size;
        return;
    }
    if (!headerPhase) {
        const std::uint64_t before = stream_->position();
        const std::size_t n = std::min<std::size_t>(op.data.size(), op.command.size);
        stream_->write(op.data.data(), std::int32_t(n));
        if (stream_->position() - before < n) {
            abort_.store(true);
            op.error = ecuerror::kFailedWritingFile;
            finalOp(op);
            return;
        }
        if (stream_->position() + 4 >= header_)
            finalOp(op); // everything is in
        return;
    }
    for (std::size_t i = 0; i < op.data.size() && headerDone_ < 4; ++i)
        headerBytes_[headerDone_++] = op.data[i];
    if (headerDone_ < 4)
        return;
    header_ = (std::uint32_t(headerBytes_[0]) << 24) | (std::uint32_t(headerBytes_[1]) << 16) |
              (std::uint32_t(headerBytes_[2]) << 8) | headerBytes_[3];
    if (header_ == 0xFFFFFFFF)
        header_ = 0;
    dataLength_.store(header_);
    if (header_ > capacity_ && capacity_ != 0) {
        op.error = kLengthOverflow;
        finalOp(op);
    } else if (header_ <= 4) {
        finalOp(op); // nothing stored
    }
}

void BlobRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    if (op.privateB == kFinal) {
        if (op.command.code == commscode::kLocal)
            op.error = localCode_.load();
        if (abort_.load() && op.error == 0)
            op.error = ecuerror::kAborted;
        if (op.error == 0 && mode_ == Read && dataLength_.load() <= 4) {
            message(korr::translate("Nothing to download"), CommsMsgInfo);
            complete(ecuerror::kNothingToDownload);
            return;
        }
        complete(op.error);
        return;
    }
    if (!active_.load())
        return; // the final operation completes the request
    if (op.error != 0) {
        message(korr::String(korr::translate(mode_ == Write ? "Error writing blob at address %0."
                                                            : "Error reading blob at address %0."))
                    .arg(unsigned(op.command.address), 8, 16, '0')
                    .str(),
                CommsMsgError);
        return;
    }
    const std::int64_t length = dataLength_.load();
    if (length >= 0) {
        const double at = double(op.command.address) + op.command.size;
        const double whole = double(mode_ == Write ? length + 4 : length);
        message(korr::String(korr::translate("%1 of %2 KiB"))
                    .arg(at / 1024.0, 'f', 2)
                    .arg(whole / 1024.0, 'f', 2)
                    .str(),
                CommsMsgDetail);
        if (whole > 0)
            progress(std::min(at / whole, 1.0));
    }
}

void BlobRequest::complete(EcuError code)
{
    if (isFinished())
        return;
    active_.store(false);
    if (stream_)
        stream_->close();
    const bool reading = mode_ == Read;
    if (code == 0)
        message(korr::translate(reading ? "Blob read completed." : "Blob write completed."),
                CommsMsgInfo);
    else if (code & ecuerror::kAborted)
        message(korr::translate(reading ? "Blob read aborted." : "Blob write aborted."),
                CommsMsgInfo);
    else
        message(korr::String(korr::translate(reading ? "Blob read failed with code 0x%1."
                                                     : "Blob write failed with code 0x%1."))
                    .arg(unsigned(code), 0, 16)
                    .str(),
                CommsMsgError);
    KorrCommsRequest::complete(code);
}

} // namespace vellora::comms
