/*
 * Downloads a file through a port's own file stream, one local operation at a time. fillDataOp
 * turns the current state into a tagged operation, executeLocal makes the matching stream call,
 * threadNotify decides whether a failed step is sent again, and onOpDone hands the bytes to the
 * output stream and picks the next state. Reads may run ahead of the main thread, so bytes read
 * from the port and bytes delivered are counted apart. Every other step holds the busy flag until
 * onOpDone has dealt with it.
 */
#include "ecu/comms/BlockXferCustomIn.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "ecu/commsapi/XferStream.h"

#include <algorithm>
#include <cstdio>

namespace vellora::comms {

namespace customxfer {

// "%1 of %2 KiB", both with two decimals.
korr::String kibText(std::uint64_t done, std::uint64_t total)
{
    // Large enough for any 64-bit count, which needs at most 20 characters here. For example, 1536
    // bytes become 1.50.
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%.2f", double(done) / 1024.0);
    std::snprintf(b, sizeof b, "%.2f", double(total) / 1024.0);
    return korr::String(korr::translate("%1 of %2 KiB")).arg(a).arg(b);
}

void buildLocal(Operation& op, std::int32_t tag, std::uint32_t timeout)
{
    setOpProgress(op, 0);
    op.command.reset();
    // Comes after the reset, so that the flag is off whatever the reset leaves.
    op.command.flags &= std::uint8_t(~CommsCommand::kBatchable);
    op.command.code = commscode::kLocal;
    setOpTag(op, tag);
    op.needsConfirmedLink = 0;
    op.timeout = timeout;
}

} // namespace customxfer

BlockXferCustomIn::BlockXferCustomIn(int fileType, std::uint16_t code, int flags,
                                     XferStream* stream, std::uint64_t rangeOffset,
                                     std::uint64_t rangeLength)
    : stream_(stream), fileType_(fileType), flags_(flags), eraseAfter_((flags & 1) != 0),
      code_(code), rangeOffset_(rangeOffset), rangeLength_(rangeLength)
{}

BlockXferCustomIn::~BlockXferCustomIn() = default;

bool BlockXferCustomIn::fillDataOp(Operation& op, KorrComms&)
{
    // The last step is still being handled, and its result may change the state that selects the
    // next one.
    if (busy_.load())
        return false;
    std::int32_t tag = 0;
    switch (state_.load()) {
    case State::Open:
        tag = -1;
        break;
    case State::Read:
        // All chunks have been read, but the main thread may not have received them all. The state
        // stays at Read until it has, so there is nothing to send yet.
        if (read_ >= total_)
            return false;
        tag = -4;
        break;
    case State::Close:
        tag = -5;
        break;
    case State::Erase:
        tag = -6;
        break;
    case State::Cancel:
        tag = -3;
        break;
    default:
        return false;
    }
    customxfer::buildLocal(op, tag, 10000);
    opOutstanding_ = 1;
    busy_.store(1);
    return true;
}

EcuError BlockXferCustomIn::executeLocal(Operation& op, KorrComms& comms)
{
    KorrCommsCanRunChecker checker(comms);
    const std::int32_t tag = opTag(op);
    if (tag == -1) {
        // A repeated open finds the stream from the first attempt and uses it again.
        if (!file_) {
            total_ = read_ = 0;
            file_ = comms.openInputStream(fileType_);
            if (!file_)
                return ecuerror::kNotSupported;
        }
        std::uint64_t size = 0;
        if (const EcuError e = file_->open(size, checker))
            return e;
        // Carries the file size to onOpDone, which recognises an empty file by it.
        setOpProgress(op, size);
        if (rangeLength_ == 0) {
            total_ = size;
            return 0;
        }
        total_ = rangeLength_;
        // Compares with the space left after the offset, because offset plus length could wrap
        // around. With size 100 and offset 40, a length of 61 exceeds the remaining 60 and is
        // refused. The first test keeps the subtraction from going below zero.
        if (rangeOffset_ > size || rangeLength_ > size - rangeOffset_)
            return ecuerror::kParameterOutOfRange;
        return file_->seek(rangeOffset_, checker);
    }
    if (tag != -4 && tag != -5 && tag != -6 && tag != -3)
        return ecuerror::kNotSupported;
    // If the open never got a stream, a later cancel step has nothing to call and succeeds.
    if (!file_)
        return 0;
    switch (tag) {
    case -4: {
        // The last chunk is cut to what is left: 2500 bytes are read as 1024, 1024 and 452.
        const auto chunk = std::uint32_t(std::min<std::uint64_t>(kChunk, total_ - read_));
        buffer_.resize(chunk);
        std::uint32_t got = 0;
        const EcuError e = file_->read(buffer_.data(), chunk, got, checker);
        // Keeps only the bytes that arrived, so a short read moves read_ on by its real length and
        // the next chunk asks for the rest.
        buffer_.resize(std::min(got, chunk));
        op.reply = buffer_;
        read_ += buffer_.size();
        busy_.store(0);
        setOpProgress(op, read_);
        if (!buffer_.empty())
            return 0;
        // Nothing read and no error would read again for ever.
        return e ? e : (ecuerror::kRx | ecuerror::kTimeout);
    }
    case -5:
        setOpProgress(op, 0);
        return file_->close(checker);
    case -6: {
        std::int32_t result = 0;
        const EcuError e = file_->erase(result, checker);
        // Widened with its sign so that a negative result survives the unsigned progress value:
        // onOpDone narrows -1 back to -1 for its message.
        setOpProgress(op, std::uint64_t(std::int64_t(result)));
        return e;
    }
    default:
        return file_->cancel(checker);
    }
}

void BlockXferCustomIn::threadNotify(Operation& op, KorrComms&, bool& retry, bool&)
{
    const State state = state_.load();
    // A finished read frees the engine to fetch the next chunk before the main thread has handled
    // this one; other steps wait for onOpDone.
    busy_.store(state != State::Read ? 1 : 0);
    if ((state == State::Open || state == State::Read) && op.error != 0) {
        // A step is sent again while its retry count is 0 to 15; at 16 the error is left to
        // onOpDone.
        if (op.error != ecuerror::kNothingToDownload && op.retryCount < kMaxResends)
            retry = true;
        busy_.store(1);
    }
}

void BlockXferCustomIn::finish(EcuError code, KorrCommsRequest& request)
{
    // The state is set before the request completes, so code run by the completion already finds
    // this transfer inactive.
    state_.store(State::Done);
    busy_.store(0);
    if (!completed_) {
        completed_ = true;
        request.complete(code);
    }
}

void BlockXferCustomIn::onOpDone(Operation& op, KorrComms& comms, bool& again,
                                 KorrCommsRequest& request)
{
    const EcuError error = op.error;
    const std::int32_t tag = opTag(op);
    switch (state_.load()) {
    case State::Open:
        if ((error == 0 && opProgress(op) == 0 && rangeLength_ == 0) ||
            error == ecuerror::kNothingToDownload) {
            request.message(korr::translate("Nothing to download"), CommsMsgInfo);
            finish(ecuerror::kNothingToDownload, request);
        } else if (error == ecuerror::kParameterOutOfRange) {
            // Kept so that the request ends with this error, not with the result of the cancel
            // step.
            failure_ = error;
            state_.store(State::Cancel);
            busy_.store(0);
        } else if (error != 0) {
            if (op.retryCount >= kMaxResends) {
                failure_ = error;
                state_.store(State::Cancel);
                busy_.store(0);
            } else {
                again = true;
                if (!(error & ecuerror::kTimeout))
                    comms.keepAliveRequest().markUnconfirmed();
            }
        } else {
            busy_.store(0);
            state_.store(code_ == 27 || code_ == 37 ? State::Erase : State::Read);
        }
        break;
    case State::Read:
        // Bytes that arrived are delivered even if the operation also carries an error.
        if (error == 0 || !op.reply.empty()) {
            if (stream_ && !op.reply.empty())
                stream_->write(op.reply.data(), std::int32_t(op.reply.size()));
            received_ += op.reply.size();
            if (total_ > 0)
                request.progress(double(received_) / double(total_));
            request.message(customxfer::kibText(received_, total_), CommsMsgDetail);
            // Tests the delivered count, not the read count, so the output stream is closed only
            // after its last chunk was written.
            if (received_ >= total_)
                state_.store(State::Close);
        } else {
            // The port gave up on a chunk: stop rather than read past it.
            failure_ = error;
            state_.store(State::Cancel);
            busy_.store(0);
        }
        break;
    case State::Close:
        if (stream_)
            stream_->close();
        if (eraseAfter_) {
            state_.store(State::Erase);
            // threadNotify left the flag set after the close step, and the erase could not be sent
            // without clearing it.
            busy_.store(0);
        } else {
            finish(0, request);
        }
        break;
    case State::Erase:
        if (error == 0) {
            finish(0, request);
        } else {
            request.message(korr::String(korr::translate("Failed to erase file (code %0)."))
                                .arg(int(std::int32_t(opProgress(op)))),
                            CommsMsgError);
            finish(ecuerror::kEraseFailed, request);
        }
        break;
    case State::Cancel:
        // A step sent before the cancel can still end in this state. It only clears the busy flag,
        // so that fillDataOp can send the cancel step, whose own end then completes the request.
        if (tag == -3)
            finish(failure_.value_or(ecuerror::kAborted), request);
        busy_.store(0);
        break;
    default:
        break;
    }
    if (!again && !completed_)
        opOutstanding_ = 0;
}

} // namespace vellora::comms
