/*
 * Runs block downloads and uploads as a state machine shared by two threads under one lock. fillOp
 * builds the control steps and fillDataOp the block operations; threadNotify judges each block as
 * it arrives and decides on re-sends, and onOpDone then stores or checks the result and moves the
 * state on. The operation's tag ties a result to its block or step. Messages, progress and
 * completion are gathered in a Report while the lock is held and sent by publish after it is
 * released.
 */
#include "ecu/comms/BlockXferHandler.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/XferStream.h"

#include <algorithm>

namespace vellora::comms {

// In BlockXferHandler a tag of 0 or more on a data operation is its block number; negative tags
// mark control steps and stream grants.
std::int32_t opTag(const Operation& op)
{
    return op.privateA;
}

void setOpTag(Operation& op, std::int32_t tag)
{
    op.privateA = tag;
}

// Both halves go through uint32_t first. A low half of 0x80000000 is a negative int32_t, and
// widening it directly would fill the upper 32 bits with ones.
std::uint64_t opProgress(const Operation& op)
{
    return std::uint64_t(std::uint32_t(op.privateB)) |
           (std::uint64_t(std::uint32_t(op.privateC)) << 32);
}

void setOpProgress(Operation& op, std::uint64_t value)
{
    op.privateB = std::int32_t(std::uint32_t(value));
    op.privateC = std::int32_t(std::uint32_t(value >> 32));
}

namespace {

constexpr std::uint8_t kCapabilityByte = 20;
constexpr std::uint8_t kBlockSizeCodeByte = 18;
constexpr std::uint32_t kMaxAnnouncedBlocks = 0xFFFFFF; // 3 bytes in the header

// Needs at least 21 identity bytes, and leaves flags untouched when there are fewer. A capability
// byte of 0x96 passes and has both the CRC bit and the block-size bit set.
bool headerValid(const KorrComms& comms, std::uint8_t& flags)
{
    const auto& bytes = comms.identityBytes();
    if (bytes.size() <= kCapabilityByte)
        return false;
    flags = bytes[kCapabilityByte];
    return (flags & 0xF0) == 0x90;
}

bool isDownloadCode(std::uint16_t code)
{
    return code != 6 && code != 7;
}

} // namespace

std::uint8_t BlockXferHandler::checksumKindFor(const KorrComms& comms)
{
    std::uint8_t flags = 0;
    return headerValid(comms, flags) && (flags & 0x02) ? CommsCommand::kChecksumCrcLow
                                                       : CommsCommand::kChecksumSum;
}

// Block size 0 makes the Header step work it out anew, and a last handled block of -1 makes block
// 0 the first one expected.
void BlockXferHandler::start(XferStream* stream, std::uint16_t code, std::uint8_t checksumKind,
                             bool streamMode, KorrComms& comms)
{
    std::lock_guard guard(lock_);
    stream_ = stream;
    code_ = code;
    checksumKind_ = checksumKind;
    streamMode_ = streamMode ? 1 : 0;
    blockSize_ = 0;
    nextBlock_ = 0;
    syncCount_ = 0;
    streamOutstanding_ = 0;
    lastBlockHandled_ = -1;
    lastBlockAcknowledged_ = -1;
    // A window below 2 would grant nothing ("S" of 0) for ever.
    streamWindow_ = streamMode ? std::uint32_t(std::max(comms.portDeviceValue(), 2)) : 0;
    state_.store(State::Synchronise);
}

// True from the first data operation or the upload's "G" until finishWith clears started_.
bool BlockXferHandler::suppressKeepAlive(KorrComms&)
{
    std::lock_guard guard(lock_);
    return started_ != 0;
}

// A USB port gets 64-byte blocks and checksum kind 0 whatever the header says. Otherwise the
// transfer code gives a default, which a valid header with bit 2 set overrides: size code 3 means
// 512, and 4 or more is refused. A true result means blockSize_ is not 0, which the division in
// fillOp relies on.
bool BlockXferHandler::computeBlockSize(KorrComms& comms, Report& report)
{
    smallBlocks_ = comms.portIsUsbDevice() ? 1 : 0;
    if (smallBlocks_) {
        blockSize_ = 64;
        checksumKind_ = 0;
        return true;
    }
    blockSize_ = (code_ == 7 || code_ == 9 || code_ == 10) ? 64 : 256;
    std::uint8_t flags = 0;
    if (headerValid(comms, flags) && (flags & 0x04)) {
        const auto& bytes = comms.identityBytes();
        static constexpr std::uint32_t sizes[] = {256, 128, 64, 512};
        const std::uint8_t sizeCode = bytes[kBlockSizeCodeByte];
        blockSize_ = sizeCode < 4 ? sizes[sizeCode] : 0;
    }
    if (blockSize_ == 0) {
        report.error = korr::translate("Invalid block size in ECU header");
        finishWith(ecuerror::kParameterOutOfRange, report);
        return false;
    }
    return true;
}

// Ends the state machine but tells the request nothing yet; publish does that from the report. A
// completion code already in the report is kept.
void BlockXferHandler::finishWith(EcuError code, Report& report)
{
    state_.store(State::Done);
    started_ = 0;
    if (!report.completion)
        report.completion = code;
}

// Builds the next control step, or none while controlBusy_ is set. That flag also covers data
// operations, so a finish or abort waits until onOpDone has dealt with the block in flight. A call
// that builds nothing can still end the transfer through the report, so publish runs in that case
// too.
bool BlockXferHandler::fillOp(Operation& op, KorrComms& comms, KorrCommsRequest& request)
{
    Report report;
    bool built = false;
    {
        std::lock_guard guard(lock_);
        request_ = &request;
        if (controlBusy_)
            return false;
        CommsCommand& c = op.command;
        switch (state_.load()) {
        case State::Synchronise:
            c.reset();
            c.code = commscode::kRead;
            c.address = 0x1F00;
            c.size = 1;
            c.option = 1;
            c.flags = CommsCommand::kBatchable | CommsCommand::kForceShort;
            setOpTag(op, kTagSync);
            op.needsConfirmedLink = 1;
            report.rearm = true;
            built = true;
            break;
        case State::Header: {
            if (blockSize_ == 0 && !computeBlockSize(comms, report))
                break;
            c.reset();
            // Code 27 sends the same header command as code 8, but onResult then goes to the end
            // steps without fetching blocks.
            c.code = code_ == 27 ? 8 : code_;
            setOpTag(op, kTagHeader);
            op.needsConfirmedLink = 1;
            op.timeout = code_ == 7 ? 15000 : 1500;
            if (isUpload()) {
                const std::uint64_t size = stream_ ? stream_->size() : 0;
                // Rounds up so that a partial last block counts: 1000 bytes in blocks of 256 give
                // 1255 / 256 = 4. fillDataOp pads that block to full size.
                const std::uint64_t count = (size + blockSize_ - 1) / blockSize_;
                if (count > kMaxAnnouncedBlocks) {
                    report.error = korr::translate("File too large for a block transfer");
                    finishWith(ecuerror::kParameterOutOfRange, report);
                    break;
                }
                blockCount_ = std::uint32_t(count);
                c.size = blockCount_;
            }
            report.rearm = true;
            built = true;
            break;
        }
        case State::UploadStart:
            c.reset();
            c.code = commscode::kCommandG;
            op.timeout = 5000;
            setOpTag(op, 0);
            started_ = 1;
            built = true;
            break;
        case State::Abort:
            // The ECU is sent "Z" only if block traffic has started; before that the transfer ends
            // here without another command.
            if (started_) {
                c.reset();
                c.code = commscode::kCommandZ;
                setOpTag(op, kTagAbort);
                c.size = blockSize_;
                built = true;
            } else {
                finishWith(failure_.value_or(ecuerror::kAborted), report);
            }
            break;
        case State::Finish:
            c.reset();
            c.code = finishWithZ_ ? commscode::kCommandZ : commscode::kCommandX;
            setOpTag(op, kTagFinish);
            c.size = blockSize_;
            built = true;
            break;
        case State::EndStreamingAfterFailure:
            c.reset();
            c.code = commscode::kCommandY;
            setOpTag(op, 0);
            built = true;
            break;
        case State::EndStreaming:
            c.reset();
            c.code = finishWithZ_ ? commscode::kCommandY : commscode::kCommandY2;
            setOpTag(op, 0);
            built = true;
            break;
        default:
            break;
        }
        if (built)
            controlBusy_ = 1;
    }
    publish(report, comms, request);
    return built;
}

bool BlockXferHandler::fillDataOp(Operation& op, KorrComms& comms)
{
    std::lock_guard guard(lock_);
    // One data operation at a time. threadNotify clears dataOutstanding_, so the next block can go
    // before the main thread has handled the last one.
    if (state_.load() != State::DataBlocks || dataOutstanding_)
        return false;
    CommsCommand& c = op.command;
    c.reset();
    c.flags = 0;
    if (isDownloadCode(code_)) {
        c.option = checksumKind_;
        c.size = blockSize_;
        if (!streamMode_) {
            c.code = commscode::kChecksummedG;
        } else if (streamRemaining_ > 0 && streamOutstanding_ <= streamWindow_ / 2) {
            // Grants half a window whenever no more than half is outstanding, so the credit never
            // exceeds the window. With a window of 8 and 10 blocks, the grants are 4, 4 and, once
            // the outstanding count is back to 4, the last 2. The count is sent high byte first.
            const std::uint32_t n = std::min(streamWindow_ / 2, streamRemaining_);
            c.code = commscode::kCommandS;
            const std::uint8_t grant[4] = {std::uint8_t(n >> 24), std::uint8_t(n >> 16),
                                           std::uint8_t(n >> 8), std::uint8_t(n)};
            c.data.assign(grant, 4);
            streamRemaining_ -= n;
            streamOutstanding_ += n;
        } else {
            c.code = commscode::kListen;
        }
    } else {
        // Never past the announced count: an ECU that keeps answering "G"
        // is finished explicitly once the last block is acknowledged.
        if (nextBlock_ >= blockCount_)
            return false;
        c.code = commscode::kChecksummedPayload;
        c.option = checksumKind_;
        c.size = blockSize_;
        // Reading moves the source on, so a re-send must reuse the data already in the operation,
        // as threadNotify does by asking for a retry.
        const std::int32_t got = stream_ ? stream_->readPadded(c.data, std::int32_t(blockSize_),
                                                               code_ == 7 ? 0xFF : 0x00)
                                         : -1;
        if (got < 0) {
            // The source could not be read: send nothing made up.
            failure_ = ecuerror::kFileRead;
            state_.store(State::Abort);
            return false;
        }
    }
    // nextBlock_ is afterwards one past the block in flight. A grant carries no block and must not
    // use up a number, or the sequence check in onDataResult would fail.
    if (c.code != commscode::kCommandS)
        setOpTag(op, std::int32_t(nextBlock_++));
    else
        setOpTag(op, -1 - 4); // no block: below every control tag
    started_ = 1;
    op.needsConfirmedLink = 0;
    op.timeout = 5000;
    controlBusy_ = 1;
    dataOutstanding_ = 1;
    return true;
}

void BlockXferHandler::threadNotify(Operation& op, KorrComms& comms, bool& retry, bool&)
{
    std::lock_guard guard(lock_);
    // Once the state has moved on, for example through cancel, a failed block is not re-sent from
    // here.
    if (state_.load() != State::DataBlocks)
        return;
    const bool download = isDownloadCode(code_);
    if (op.command.code == commscode::kCommandS) {
        if (op.error != 0) {
            retry = op.retryCount < kMaxDataResends;
            if (!retry) {
                dataOutstanding_ = 0;
                failure_ = op.error;
                state_.store(State::EndStreamingAfterFailure);
            }
        } else {
            dataOutstanding_ = 0;
        }
        return;
    }
    retry = false;
    if (code_ == 8) {
        if (op.error == 0) {
            corruptCount_ = 0;
        } else if ((op.error & ecuerror::kVerify) && !questionPending_.load()) {
            if (ignoreCorrupt_) {
                // Four failed checks in a row are re-sent; the fifth clears the error, so the
                // damaged block passes as good if its reply is full length.
                if (corruptCount_ <= 3) {
                    ++corruptCount_;
                } else {
                    corruptCount_ = 0;
                    op.error = 0;
                    if (stream_)
                        stream_->markCorrupt(nextBlock_, blockSize_);
                }
            } else if (++corruptCount_ > corruptThreshold_) {
                // Failed checks add up until a block arrives without error. With the starting
                // threshold of 16, the 17th raises the question, and questionPending_ stops a
                // second one while it is open.
                questionPending_.store(1);
                askAboutCorruptBlocks(comms);
            }
        }
    }
    bool good = false;
    bool ends = false;
    if (op.error == 0) {
        if (download) {
            // A reply shorter than a block counts as a failure even without an error, and is
            // re-sent below.
            good = op.reply.size() >= blockSize_;
            if (good) {
                if (streamMode_) {
                    if (streamOutstanding_ > 0)
                        --streamOutstanding_;
                } else {
                    lastBlockAcknowledged_ = opTag(op);
                }
            }
        } else {
            const std::uint8_t answer = op.reply.empty() ? 0 : op.reply[0];
            if (answer == 'f') {
                retry = op.retryCount < kMaxDataResends;
                dataOutstanding_ = 0;
                if (!retry) {
                    failure_ = ecuerror::kInvalidResponse;
                    state_.store(State::Abort);
                }
                return;
            }
            good = true;
            // An end byte stops fillDataOp through LastBlocks. Whether it came too early is judged
            // later in onDataResult, which also rejects unknown or empty answers that pass as good
            // here.
            ends = answer == 'X' || answer == 'Z';
        }
    }
    if (good) {
        dataResends_ = 0;
        // The last block has arrived. LastBlocks stops further requests while onResult still
        // accepts this block's data.
        if (download && nextBlock_ >= blockCount_)
            state_.store(State::LastBlocks);
        if (ends)
            state_.store(State::LastBlocks);
        dataOutstanding_ = 0;
        return;
    }
    // Failed, or a short block: send again, within bounds (re-sends while
    // the user is being asked do not count).
    const bool waitingForAnswer = questionPending_.load() != 0;
    // Counts failures in a row, as a good block resets it: the 64th is still re-sent, the 65th
    // ends the transfer.
    if (!waitingForAnswer && ++dataResends_ > kMaxDataResends) {
        dataOutstanding_ = 0;
        failure_ = op.error ? op.error : (ecuerror::kRx | ecuerror::kPartialRead);
        state_.store(streamMode_ && download ? State::EndStreamingAfterFailure : State::Abort);
        return;
    }
    retry = true;
    if (!download)
        return; // the same block again
    if (streamMode_) {
        op.command.code = commscode::kListen;
    } else {
        const bool plainTimeout =
            (op.error & ecuerror::kTimeout) && !(op.error & ecuerror::kPartialRead);
        // A timeout with no partial data repeats the original request; a damaged or partly
        // received block is asked for with the other command. The tag stays the same, so the block
        // keeps its place.
        op.command.code = plainTimeout ? commscode::kChecksummedG : commscode::kChecksummedF;
    }
}

// Posts the question instead of asking here, because the caller holds the lock and the answer may
// take long. The guarded pointers are checked when the message runs and again after the answer,
// since the objects may have gone meanwhile. The lock is taken only to store the answer.
void BlockXferHandler::askAboutCorruptBlocks(KorrComms& comms)
{
    korr::GuardedPtr<BlockXferHandler> self(this);
    korr::GuardedPtr<KorrComms> engine(&comms);
    korr::GuardedPtr<KorrCommsRequest> request = request_;
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, engine,
                                                                            request]() {
        if (!self || !engine || !request)
            return;
        const IgnoreCorruptBlocks answer = engine->requestIgnoreCorruptedLogBlocks();
        if (!self || !engine || !request)
            return;
        BlockXferHandler& h = *self.get();
        {
            std::lock_guard guard(h.lock_);
            if (answer == IgnoreCorruptBlocks::Yes) {
                h.ignoreCorrupt_ = 1;
                h.corruptCount_ = 0;
            } else if (answer == IgnoreCorruptBlocks::No) {
                // The count is not reset, so after a first "no" at 17 the question returns when
                // the count reaches 33, unless a good block clears it first.
                h.corruptThreshold_ *= 2;
            }
            h.questionPending_.store(0);
            h.dataResends_ = 0;
        }
        if (answer == IgnoreCorruptBlocks::Yes)
            request->message(korr::translate("Ignoring corrupted log blocks"), CommsMsgWarning);
        else if (answer != IgnoreCorruptBlocks::No)
            request->cancel();
    }));
}

void BlockXferHandler::onDataResult(Operation& op, Report& report)
{
    const std::int32_t tag = opTag(op);
    if (isDownloadCode(code_)) {
        if (op.reply.empty() || op.reply.size() < blockSize_)
            return;
        if (tag == lastBlockHandled_)
            return; // a repeat of the block already written
        // With block 4 handled last, a second 4 is dropped above, 5 is written, and 6 stops the
        // transfer before anything is stored out of place.
        if (tag != lastBlockHandled_ + 1) {
            report.error = korr::String(korr::translate(
                                            "Block mismatch error.  Handling block %1, last block "
                                            "was %2."))
                               .arg(tag)
                               .arg(lastBlockHandled_);
            failure_ = ecuerror::kInvalidResponse;
            state_.store(streamMode_ ? State::EndStreamingAfterFailure : State::Abort);
            return;
        }
        lastBlockHandled_ = tag;
        if (stream_)
            stream_->write(op.reply.data(), std::int32_t(blockSize_));
    } else {
        const std::uint8_t answer = op.reply.empty() ? 0 : op.reply[0];
        if (answer == 'f')
            return;
        if (answer != 'G') {
            if (stream_)
                stream_->close();
            // Only "Z" on the last block is success. With 4 blocks, "Z" for tag 3 gives 0 and for
            // tag 2 kAborted; "X" gives kAborted at any block, and any other byte
            // kInvalidResponse.
            EcuError code = 0;
            if (answer != 'X' && answer != 'Z')
                code = ecuerror::kInvalidResponse;
            else if (answer == 'X' || std::uint32_t(tag) + 1 < blockCount_)
                code = ecuerror::kAborted;
            finishWith(code, report);
        } else if (std::uint32_t(tag) + 1 >= blockCount_) {
            // Every block acknowledged without an end byte: finish.
            state_.store(State::Finish);
        }
    }
    if (blockCount_ > 0) {
        // Tags start at 0, so tag 1 of 4 blocks reports 0.5 and "Block 2 of 4".
        report.fraction = double(tag + 1) / double(blockCount_);
        report.progressText =
            korr::String(korr::translate("Block %1 of %2")).arg(tag + 1).arg(blockCount_);
    }
    if (isDownloadCode(code_) && std::uint32_t(tag) + 1 == blockCount_)
        state_.store(streamMode_ ? State::EndStreaming : State::Finish);
}

// Acts on the present state, which may have changed since the operation was built. Abort and
// Finish therefore check the tag: a late block result is ignored there, and onOpDone frees
// controlBusy_ so that fillOp can send the real step. Runs under the lock taken by onOpDone.
void BlockXferHandler::onResult(Operation& op, bool& again, Report& report)
{
    const EcuError error = op.error;
    const std::int32_t tag = opTag(op);
    const auto giveUp = [&](EcuError code) {
        report.error = korr::String(korr::translate("Block transfer failed; no answer from the ECU"));
        finishWith(code ? code : ecuerror::kOperationFailed, report);
    };
    switch (state_.load()) {
    case State::Synchronise:
        if (error == 0) {
            // The same read is repeated until five have succeeded; only then is the header sent.
            if (++syncCount_ < kSyncReads) {
                again = true;
            } else {
                state_.store(State::Header);
                controlBusy_ = 0;
                dataOutstanding_ = 0;
            }
        } else if (error != ecuerror::kAborted) {
            if (op.retryCount >= kMaxControlResends)
                giveUp(error);
            else
                again = true;
        }
        break;
    case State::Header: {
        if (error != 0 || op.reply.size() != 4) {
            if (op.reply.size() == 4 && op.reply[0] == 0xFF && op.reply[1] == 0xFF &&
                op.reply[2] == 0xFF && op.reply[3] == 0xFF)
                report.rearm = true;
            if (op.retryCount >= kMaxControlResends)
                giveUp(error ? error : ecuerror::kInvalidResponse);
            else
                again = true;
            break;
        }
        if (isUpload()) {
            state_.store(State::UploadStart);
            break;
        }
        // The block count comes high byte first: 00 00 01 2C is 300 blocks.
        const std::uint32_t count = (std::uint32_t(op.reply[0]) << 24) |
                                    (std::uint32_t(op.reply[1]) << 16) |
                                    (std::uint32_t(op.reply[2]) << 8) | op.reply[3];
        blockCount_ = count;
        if (count == 0 && code_ != 27) {
            report.error = korr::translate("Nothing to download");
            finishWith(ecuerror::kNothingToDownload, report);
            break;
        }
        dataOutstanding_ = 0;
        streamRemaining_ = count;
        if (code_ == 27)
            state_.store(streamMode_ ? State::EndStreaming : State::Finish);
        else
            state_.store(State::DataBlocks);
        break;
    }
    case State::UploadStart:
        if (error != 0) {
            // The start command has set started_, so the abort that follows sends "Z" instead of
            // ending at once.
            if (op.retryCount >= kMaxControlResends)
                state_.store(State::Abort);
            else
                again = true;
        } else {
            state_.store(State::DataBlocks);
        }
        break;
    case State::DataBlocks:
    case State::LastBlocks:
        // Grants have a negative tag and are skipped; failed blocks were already dealt with in
        // threadNotify.
        if (tag >= 0 && error == 0)
            onDataResult(op, report);
        break;
    case State::Abort:
        if (tag == kTagAbort) {
            if (error != 0 && op.retryCount < kMaxControlResends)
                again = true;
            else
                finishWith(failure_.value_or(ecuerror::kAborted), report);
        }
        break;
    case State::Finish:
        if (tag == kTagFinish) {
            if (error != 0 && op.retryCount < kMaxControlResends)
                again = true;
            else
                finishWith(failure_.value_or(0), report);
        }
        break;
    case State::EndStreamingAfterFailure:
        if (error != 0 && op.retryCount < kMaxControlResends)
            again = true;
        else
            state_.store(State::Abort);
        break;
    case State::EndStreaming:
        if (error != 0 && op.retryCount < kMaxControlResends)
            again = true;
        else
            state_.store(error ? State::Abort : State::Finish);
        break;
    default:
        break;
    }
}

void BlockXferHandler::onOpDone(Operation& op, KorrComms& comms, bool& again,
                                KorrCommsRequest& request)
{
    Report report;
    {
        std::lock_guard guard(lock_);
        request_ = &request;
        onResult(op, again, report);
        const bool running = state_.load() != State::Done && !completed_ && !report.completion;
        // An operation to be sent again keeps controlBusy_ set, so fillOp cannot slip another step
        // in between.
        if (running && !again) {
            controlBusy_ = 0;
            const State s = state_.load();
            // A download also ends early when its stream wants no more data, even if blocks
            // remain.
            const bool noMore = !stream_ || !stream_->hasMore();
            if ((s == State::DataBlocks || s == State::LastBlocks) && noMore &&
                isDownloadCode(code_) && code_ != 27)
                state_.store(streamMode_ ? State::EndStreaming : State::Finish);
        }
    }
    publish(report, comms, request);
}

// Called without the lock, since the request's handlers run code outside this class. Each call may
// destroy the request, so alive is tested again before the next, and completion comes last.
void BlockXferHandler::publish(const Report& report, KorrComms& comms, KorrCommsRequest& request)
{
    korr::GuardedPtr<KorrCommsRequest> alive(&request);
    if (report.rearm)
        comms.keepAliveRequest().markUnconfirmed();
    if (!report.error.empty())
        request.message(report.error, CommsMsgError);
    if (alive && !report.progressText.empty())
        request.message(report.progressText, CommsMsgDetail);
    if (alive && report.fraction >= 0)
        request.progress(report.fraction);
    if (alive && report.completion && !completed_) {
        // Set before the call, so that a nested publish cannot complete the request twice.
        completed_ = true;
        if (*report.completion == 0 && code_ == 7)
            comms.resetLinkState();
        request.complete(*report.completion);
    }
}

} // namespace vellora::comms
