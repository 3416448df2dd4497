/*
 * Sends a file from an XferStream to the port, one local operation at a time, by stepping through
 * open, write and close, or cancel. fillDataOp turns the current state into a tagged operation,
 * executeLocal carries it out on the port's stream, threadNotify decides on a retry, and onOpDone
 * picks the next state. busy_ gates the next operation; it reopens early between chunks, so
 * writeCount_ can run ahead of written_.
 */
#include "ecu/comms/BlockXferCustomOut.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "ecu/commsapi/XferStream.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vellora::comms {

namespace customxfer {
korr::String kibText(std::uint64_t done, std::uint64_t total);
void buildLocal(Operation& op, std::int32_t tag, std::uint32_t timeout);
} // namespace customxfer

BlockXferCustomOut::BlockXferCustomOut(int fileType, int flags, XferStream* stream)
    : stream_(stream), fileType_(fileType), flags_(flags), total_(stream ? stream->size() : 0)
{}

BlockXferCustomOut::~BlockXferCustomOut() = default;

bool BlockXferCustomOut::fillDataOp(Operation& op, KorrComms&)
{
    if (busy_.load())
        return false;
    std::int32_t tag = 0;
    switch (state_.load()) {
    case State::Open:
        tag = -1;
        break;
    case State::Write:
        // The last bytes can be taken before onOpDone has seen that chunk; nothing more is built
        // until it moves the state to Close.
        if (writeCount_ >= total_)
            return false;
        tag = -4;
        break;
    case State::Close:
        tag = -5;
        break;
    case State::Cancel:
        tag = -3;
        break;
    default:
        return false;
    }
    customxfer::buildLocal(op, tag, 4000);
    opOutstanding_ = 1;
    busy_.store(1);
    return true;
}

EcuError BlockXferCustomOut::executeLocal(Operation& op, KorrComms& comms)
{
    KorrCommsCanRunChecker checker(comms);
    const std::int32_t tag = opTag(op);
    if (tag == -1) {
        // A repeated open finds file_ set and reuses it, so written_ is reset and a stream
        // requested only while there is none.
        if (!file_) {
            written_ = 0;
            file_ = comms.openOutputStream(fileType_);
            if (!file_)
                return ecuerror::kNotSupported;
        }
        return file_->open(total_, chunkSize_, checker);
    }
    if (tag != -4 && tag != -5 && tag != -3)
        return ecuerror::kNotSupported;
    if (!file_)
        return 0;
    if (tag == -5)
        return file_->close(checker);
    if (tag == -3)
        return file_->cancel(checker);

    if (chunkSize_ == 0)
        chunkSize_ = 1024;
    // The last chunk is cut to what is left: with 2500 bytes in total, 2048 taken and a chunk size
    // of 1024, it is 452.
    const auto chunk = std::uint32_t(std::min<std::uint64_t>(chunkSize_, total_ - writeCount_));
    if (stream_)
        stream_->read(chunk_, std::int32_t(chunk));
    else
        chunk_.clear();
    busy_.store(0);
    // Set before the read can fail, so a failed step still carries the bytes taken so far;
    // onOpDone reads 0 as nothing written.
    setOpProgress(op, writeCount_);
    if (chunk_.size() != chunk)
        return ecuerror::kFileRead; // never offer the port bytes the file does not hold
    std::uint32_t written = 0;
    const EcuError e = file_->write(chunk_.data(), chunk, written, checker);
    written = std::min(written, chunk);
    writeCount_ += written;
    // The read moved the source past the whole chunk. If 1000 of 1024 bytes were taken, stepping
    // back 24 makes the next read start at the first byte not taken.
    if (written < chunk && stream_)
        stream_->seek(stream_->position() - (chunk - written));
    setOpProgress(op, writeCount_);
    return e;
}

void BlockXferCustomOut::threadNotify(Operation& op, KorrComms&, bool& retry, bool&)
{
    const State state = state_.load();
    // After a write the next chunk may go without waiting for the main thread. Open, close and
    // cancel keep the gate shut until onOpDone has chosen the next state.
    busy_.store(state != State::Write ? 1 : 0);
    if ((state == State::Open || state == State::Write) && op.error != 0) {
        // A refused engine history log before anything went is a wrong
        // password: no use repeating it.
        const bool password =
            op.error == ecuerror::kWriteFailed && fileType_ == 5 && writeCount_ == 0;
        if (op.error != ecuerror::kFileRead && !password && op.retryCount < kMaxResends)
            retry = true;
        busy_.store(1);
    }
    if (op.error == ecuerror::kBusy)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void BlockXferCustomOut::onOpDone(Operation& op, KorrComms& comms, bool& again,
                                  KorrCommsRequest& request)
{
    const EcuError error = op.error;
    const auto complete = [&](EcuError code) {
        state_.store(State::Done);
        busy_.store(0);
        if (!completed_) {
            completed_ = true;
            request.complete(code);
        }
    };
    switch (state_.load()) {
    case State::Open:
        if (error == 0) {
            busy_.store(0);
            state_.store(State::Write);
        } else if ((error & ecuerror::kTimeout) && error != ecuerror::kBusy &&
                   ++openAttempts_ < kMaxOpenAttempts) {
            // The state stays Open, so fillDataOp builds a fresh open. Timeouts 1 to 15 come here;
            // the 16th falls through to the cancel below.
            busy_.store(0);
        } else if (!(error & ecuerror::kTimeout) && error != ecuerror::kBusy &&
                   op.retryCount < kMaxResends) {
            comms.keepAliveRequest().markUnconfirmed();
            again = true;
        } else if (error == ecuerror::kBusy && op.retryCount < kMaxResends) {
            comms.keepAliveRequest().markUnconfirmed();
            again = true;
        } else {
            // Kept for later, because the request completes only once the cancel step has run.
            finalCode_ = error;
            state_.store(State::Cancel);
            busy_.store(0);
        }
        break;
    case State::Write:
        if (error != 0) {
            const bool nothingWritten = opProgress(op) == 0;
            if (nothingWritten && error == ecuerror::kWriteFailed && fileType_ == 5) {
                request.message(korr::translate("File transfer write failure - did you specify "
                                                "the correct password?  Aborting transfer..."),
                                CommsMsgError);
                op.retryCount = kMaxResends;
                finalCode_ = ecuerror::kSecured;
            } else {
                request.message(
                    nothingWritten
                        ? korr::translate("File transfer multiple write failure, transferred 0 "
                                          "bytes.  Aborting transfer...")
                        : korr::translate("File transfer multiple write failure - aborting..."),
                    CommsMsgError);
                finalCode_ = (error == ecuerror::kWriteFailed && fileType_ == 5)
                                 ? ecuerror::kSecured
                                 : error;
            }
            state_.store(State::Cancel);
            busy_.store(0);
        } else {
            // Taken from the operation, since the comms thread may already have advanced
            // writeCount_ with a later chunk.
            written_ = opProgress(op);
            if (total_ > 0)
                request.progress(double(written_) / double(total_));
            request.message(customxfer::kibText(written_, total_), CommsMsgDetail);
            if (written_ >= total_)
                state_.store(State::Close);
        }
        break;
    case State::Close: {
        if (file_) {
            KorrCommsCanRunChecker checker(comms);
            file_->close(checker);
        }
        complete(0);
        break;
    }
    case State::Cancel:
        // A step in flight when the state turned to Cancel also ends here. It only frees busy_, so
        // that fillDataOp can send the cancel step, whose result completes the request.
        if (opTag(op) == -3)
            complete(finalCode_);
        busy_.store(0);
        break;
    default:
        break;
    }
    if (!again && !completed_)
        opOutstanding_ = 0;
}

} // namespace vellora::comms
