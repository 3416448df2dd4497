#pragma once
// The CAN steps, without any ECU protocol: Open CAN Port makes a port for an
// adapter and registers it in the environment under a port id (or re-opens
// the one registered there) at a bit rate; CAN Command writes one frame
// and/or waits for one reply frame, checks it against a byte mask, stores it
// in a variable and retries the exchange on a bad reply; Flush CAN Queues
// empties the adapter's queues; Close CAN Port closes it.
//
// The CAN Command polls its port from a one-shot timer every millisecond
// until the reply, a time-out or a failure ends it; each poll blocks for at
// most one 10 ms read. A written frame's confirmation is posted to the main
// thread, so that it never re-enters the step. Its reply buffer holds at
// most kMaxReplyBuffer bytes: read-only commands that gather frames over
// retries and runs fail with a clear text past it. A failed or cancelled
// CAN Command closes its port. Main thread only.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/ports/CanPort.h"
#include "core/ports/CanPortID.h"
#include "core/ports/CommsError.h"
#include "core/runtime/time/Clocks.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class TimerSingleShot;
}

namespace txcore {

class SeqItemCanOpen : public SeqItem
{
public:
    explicit SeqItemCanOpen(SequencerModel* model);

    void defineProperties(korr::PropertyModel& model) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& id);
    const korr::CanPortID& port() const { return port_; }
    void setPort(const korr::CanPortID& port);
    std::uint32_t bitRate() const { return baud_; }
    void setBitRate(std::uint32_t rate);
    bool attachMonitor() const { return monitor_; }
    void setAttachMonitor(bool on);

    // The device number of the adapter now listed under the same kind and
    // name, when the step's own number is not listed (set in place, without
    // a change notice).
    void refreshPortIdentity();

protected:
    void run() override;
    void cancel() override;

private:
    korr::String portId_ = korr::String(L"0");
    korr::CanPortID port_;
    std::uint32_t baud_ = 1000000;
    bool monitor_ = true;
};

class SeqItemCanClose : public SeqItem
{
public:
    explicit SeqItemCanClose(SequencerModel* model);

    void defineProperties(korr::PropertyModel& model) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& id);

protected:
    void run() override;
    void cancel() override;

private:
    korr::String portId_ = korr::String(L"0");
};

class SeqItemFlushCan : public SeqItem
{
public:
    explicit SeqItemFlushCan(SequencerModel* model);

    void defineProperties(korr::PropertyModel& model) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& id);

protected:
    void run() override;
    void cancel() override;
    void onFinished() override {}

private:
    korr::String portId_ = korr::String(L"0");
    korr::GuardedPtr<korr::CanPort> port_;
};

class SeqItemCanCmd : public SeqItem
{
public:
    // The most reply bytes a command gathers.
    static constexpr std::size_t kMaxReplyBuffer = 65536;

    explicit SeqItemCanCmd(SequencerModel* model);
    ~SeqItemCanCmd() override;

    void defineProperties(korr::PropertyModel& model) override;
    void setState(SeqItemState state) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& v) { setText(portId_, v); }
    const korr::String& txId() const { return txId_; }
    void setTxId(const korr::String& v) { setText(txId_, v); }
    korr::CanMsgType txType() const { return txType_; }
    void setTxType(korr::CanMsgType type);
    const korr::String& command() const { return command_; }
    void setCommand(const korr::String& v) { setText(command_, v); }
    bool writeEnabled() const { return write_; }
    void setWriteEnabled(bool on) { setFlag(write_, on); }
    bool readEnabled() const { return read_; }
    void setReadEnabled(bool on) { setFlag(read_, on); }
    const korr::String& rxId() const { return rxId_; }
    void setRxId(const korr::String& v) { setText(rxId_, v); }
    korr::CanMsgType rxType() const { return rxType_; }
    void setRxType(korr::CanMsgType type);
    const korr::String& replyMask() const { return replyMask_; }
    void setReplyMask(const korr::String& v) { setText(replyMask_, v); }
    const korr::String& timeout() const { return timeout_; }
    void setTimeout(const korr::String& v) { setText(timeout_, v); }
    const korr::String& replyLength() const { return replyLength_; }
    void setReplyLength(const korr::String& v) { setText(replyLength_, v); }
    const korr::String& replyVariable() const { return replyVariable_; }
    void setReplyVariable(const korr::String& v) { setText(replyVariable_, v); }
    bool replyAsHex() const { return hex_; }
    void setReplyAsHex(bool on) { setFlag(hex_, on); }
    unsigned replyOffset() const { return offset_; }
    void setReplyOffset(unsigned v);
    unsigned replySliceLength() const { return sliceLength_; }
    void setReplySliceLength(unsigned v);
    bool appendReply() const { return append_; }
    void setAppendReply(bool on) { setFlag(append_, on); }
    const korr::String& retryCount() const { return retries_; }
    void setRetryCount(const korr::String& v) { setText(retries_, v); }

    // The error bits of a write status: ErrorIo for any status, with
    // ErrorOverrun (0x42), ErrorTxFull (0x81), ErrorInvalidPort (0x1C00).
    static korr::CommsErrors writeStatusFlags(unsigned status);
    // The error bits of a read status other than 0 and 0x20: ErrorRxOver
    // (0x42), ErrorInvalidPort (0x1C00), else ErrorIo.
    static korr::CommsErrors readStatusFlags(unsigned status);

    // A write's confirmation, delivered on the main thread after the call
    // that wrote.
    std::shared_ptr<korr::Signal<korr::CommsDirection, korr::CommsErrors>> portEvent;

protected:
    void run() override;
    void cancel() override;
    void onFinished() override {}

    virtual std::vector<std::uint8_t> buildCommand();
    virtual bool checkReply(const std::vector<std::uint8_t>& reply);
    virtual void startTransfer(korr::CanPort& port);

private:
    void setText(korr::String& field, const korr::String& value);
    void setFlag(bool& field, bool value);
    korr::RefCountedGuardedPtr<korr::CanPort> resolvePort();
    void attempt();
    void startReceive();
    void poll();
    void readFrames();
    void evaluateReply();
    void onPortEvent(korr::CommsDirection direction, korr::CommsErrors flags);
    void onTimeout();
    void reportCanError(korr::CommsErrors flags);
    void stopPolling();
    void closePort();

    korr::String portId_ = korr::String(L"0");
    korr::String txId_;
    korr::CanMsgType txType_ = korr::CanMsgStandard;
    korr::String command_;
    bool write_ = true;
    bool read_ = true;
    korr::String rxId_;
    korr::CanMsgType rxType_ = korr::CanMsgStandard;
    korr::String replyMask_;
    korr::String timeout_ = korr::String(L"1000");
    korr::String replyLength_;
    korr::String replyVariable_;
    bool hex_ = false;
    unsigned offset_ = 0;
    unsigned sliceLength_ = 0;
    bool append_ = false;
    korr::String retries_;

    std::uint32_t retriesDone_ = 0;
    std::uint32_t expected_ = 0;
    std::uint32_t writing_ = 0;
    korr::GuardedPtr<korr::CanPort> port_;
    std::vector<std::uint8_t> reply_;
    korr::Clock64 clock_;
    std::uint64_t start_ = 0;
    std::uint32_t waitMs_ = 0;
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> pollTimer_;
};

} // namespace txcore
