#pragma once
// The serial steps: Open Serial Port records a device name and line settings
// under a port id of the sequence and opens the device; Serial Command writes
// a byte string to the port of an id and, when a reply length is given,
// waits for that many bytes, checks them against a reply mask, stores them
// in a variable and writes again on a bad reply (Retry Count times); Close
// Serial Port closes the port of an id.
//
// The ports are the environment's shared SerialPortAsync objects, one per
// id. A Serial Command reopens a closed port with the recorded name and
// settings; a failed or cancelled one closes it. A reply longer than
// kMaxReplyLength bytes is refused before anything is written, so that a
// length from a macro cannot grow the receive buffer without bound. Main
// thread only.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/ports/CommsError.h"
#include "core/ports/SerialSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korr {
class SerialPortAsync;
class TimerSingleShot;
} // namespace korr

namespace txcore {

class SeqItemSerialOpen : public SeqItem
{
public:
    explicit SeqItemSerialOpen(SequencerModel* model);

    void defineProperties(korr::PropertyModel& model) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& id);
    const korr::String& portName() const { return portName_; }
    void setPortName(const korr::String& name);
    const korr::String& baudRate() const { return baud_; }
    void setBaudRate(const korr::String& baud);
    korr::SerialPortBase::Parity parity() const { return parity_; }
    void setParity(korr::SerialPortBase::Parity parity);
    korr::SerialPortBase::DataBits dataBits() const { return dataBits_; }
    void setDataBits(korr::SerialPortBase::DataBits bits);
    korr::SerialPortBase::StopBits stopBits() const { return stopBits_; }
    void setStopBits(korr::SerialPortBase::StopBits bits);
    korr::SerialPortBase::FlowControl flowControl() const { return flow_; }
    void setFlowControl(korr::SerialPortBase::FlowControl flow);

protected:
    void run() override;
    void cancel() override;

private:
    korr::String portId_ = korr::String(L"0");
    korr::String portName_ = korr::String(L"\\\\.\\COM1");
    korr::String baud_ = korr::String(L"38400");
    korr::SerialPortBase::Parity parity_ = korr::SerialPortBase::ParityNone;
    korr::SerialPortBase::DataBits dataBits_ = korr::SerialPortBase::DataBits8;
    korr::SerialPortBase::StopBits stopBits_ = korr::SerialPortBase::StopBitsOne;
    korr::SerialPortBase::FlowControl flow_ = korr::SerialPortBase::FlowNone;
};

class SeqItemSerialClose : public SeqItem
{
public:
    explicit SeqItemSerialClose(SequencerModel* model);

    void defineProperties(korr::PropertyModel& model) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& id);

protected:
    void run() override;
    void cancel() override;

private:
    korr::String portId_ = korr::String(L"0");
};

class SeqItemSerialCmd : public SeqItem
{
public:
    // The longest reply a command waits for.
    static constexpr std::uint32_t kMaxReplyLength = 65536;

    explicit SeqItemSerialCmd(SequencerModel* model);
    ~SeqItemSerialCmd() override;

    void defineProperties(korr::PropertyModel& model) override;
    void setState(SeqItemState state) override;

    const korr::String& portId() const { return portId_; }
    void setPortId(const korr::String& id) { setText(portId_, id); }
    const korr::String& command() const { return command_; }
    void setCommand(const korr::String& text) { setText(command_, text); }
    const korr::String& replyMask() const { return replyMask_; }
    void setReplyMask(const korr::String& text) { setText(replyMask_, text); }
    const korr::String& timeout() const { return timeout_; }
    void setTimeout(const korr::String& text) { setText(timeout_, text); }
    const korr::String& replyLength() const { return replyLength_; }
    void setReplyLength(const korr::String& text) { setText(replyLength_, text); }
    const korr::String& replyVariable() const { return replyVariable_; }
    void setReplyVariable(const korr::String& text) { setText(replyVariable_, text); }
    const korr::String& retryCount() const { return retries_; }
    void setRetryCount(const korr::String& text) { setText(retries_, text); }

    // Error flags by name, each followed by one blank.
    static std::string errorText(korr::CommsErrors flags);

protected:
    void run() override;
    void cancel() override;
    void onFinished() override;

    virtual std::vector<std::uint8_t> buildCommand();
    virtual bool checkReply(const std::vector<std::uint8_t>& received);
    virtual void startTransfer(korr::SerialPortAsync& port);

private:
    void setText(korr::String& field, const korr::String& value);
    std::shared_ptr<korr::SerialPortAsync> resolvePort();
    void attempt();
    void evaluateReply();
    void onDataReady();
    void onWritten(unsigned count, const korr::SerialPortError& error);
    void onTimeout();
    void onSerialError(korr::CommsErrors flags);
    void stopTimer();
    void closePort();

    korr::String portId_ = korr::String(L"0");
    korr::String command_;
    korr::String replyMask_;
    korr::String timeout_ = korr::String(L"1000");
    korr::String replyLength_;
    korr::String replyVariable_;
    korr::String retries_;

    std::int64_t toWrite_ = 0;
    std::uint32_t retriesDone_ = 0;
    std::uint32_t expected_ = 0;
    std::weak_ptr<korr::SerialPortAsync> port_;
    std::vector<std::uint8_t> received_;
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> timer_;
};

} // namespace txcore
