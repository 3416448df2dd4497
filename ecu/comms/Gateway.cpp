#include "ecu/comms/Gateway.h"

#include "core/foundation/base/Logger.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/PortAdapterCan.h"
#include "ecu/commsapi/Operation.h"

#include <chrono>
#include <thread>

namespace vellora::comms {
namespace {

namespace cc = commscode;
constexpr int kLastStreamType = 14;
constexpr unsigned kNoBaudTimeoutMs = 500;

} // namespace

Gateway::Gateway(std::shared_ptr<KorrCommsFactory> factory,
                 std::shared_ptr<korr::CaptureSink> monitor)
    : factory_(std::move(factory)), protocolRecord_(protocolSpecForKind(ProtocolKind::Korr13Bit)),
      protocol_(&protocolOf(protocolRecord_)), monitorSink_(std::move(monitor))
{
    monitor_.setMonitor(monitorSink_);
    encode_.reserve(64);
    send_.reserve(128);
    receive_.reserve(128);
}

Gateway::~Gateway()
{
    if (port_) {
        port_->close();
        port_.reset();
    }
}

const korr::String& Gateway::portName() const
{
    return factory_->portName();
}

void Gateway::setRunning(bool running)
{
    running_.store(running, std::memory_order_seq_cst);
}

EcuError Gateway::open()
{
    close();
    return open(makePort());
}

std::unique_ptr<Port> Gateway::makePort()
{
    return factory_->createPort();
}

EcuError Gateway::open(std::unique_ptr<Port> made)
{
    close();
    usbDevice_ = ethernet_ = batchingCapable_ = fastBlock_ = false;
    deviceValue_ = 1;
    timeoutMultiplier_ = factory_->timeoutMultiplier();
    inputTypes_.clear();
    outputTypes_.clear();
    port_ = std::move(made);
    if (!port_)
        throw korr::Exception(korr::translate("Failed to create port"));
    port_->setMonitor(monitorSink_);
    if (auto* can = dynamic_cast<PortAdapterCan*>(port_.get()))
        can->setWriteRunChecker(&runChecker_);
    const EcuError result = port_->open();
    if (result != 0) {
        port_.reset();
        return result;
    }

    const PortTraits traits = port_->traits();
    usbDevice_ = traits.usbDevice;
    batchingCapable_ = traits.batching;
    fastBlock_ = traits.fastBlockTransfer;
    deviceValue_ = traits.deviceValue;
    ethernet_ = factory_->portKind() == PortKind::Ethernet;

    defaultTimeout_ = 300;
    minimumTimeout_ = 10;
    // 11 bits a byte: 32 and 8 byte times plus 25 ms.
    const std::uint32_t bytesPerSecond = port_->baudRate() / 11;
    if (bytesPerSecond > 0) {
        defaultTimeout_ = 32000 / bytesPerSecond + 25;
        minimumTimeout_ = 8000 / bytesPerSecond + 25;
        setTimeout(defaultTimeout_);
    } else {
        setTimeout(kNoBaudTimeoutMs);
    }

    for (int type = 1; type <= kLastStreamType; ++type) {
        if (port_->canOpenInputStream(type))
            inputTypes_.insert(type);
        if (port_->canOpenOutputStream(type))
            outputTypes_.insert(type);
    }
    resetProtocolFlags();
    return 0;
}

EcuError Gateway::reopen()
{
    return port_ ? port_->reopen() : open();
}

EcuError Gateway::close()
{
    korr::logging::logInfo("Gateway::close");
    if (port_) {
        port_->close();
        port_.reset();
    }
    return 0;
}

EcuError Gateway::isPresent()
{
    return port_ && port_->isPresent() ? 0 : ecuerror::kInvalidPort;
}

void Gateway::setTimeout(unsigned milliseconds)
{
    unsigned ms = milliseconds == 0 ? defaultTimeout_ : milliseconds;
    if (timeoutMultiplier_ > 0.1)
        ms = unsigned(double(ms) * timeoutMultiplier_);
    if (ms < minimumTimeout_)
        ms = minimumTimeout_;
    if (port_ && port_->timeout() != ms)
        port_->setTimeout(ms);
}

void Gateway::setBaudRate(std::uint32_t bitsPerSecond)
{
    if (!port_ || port_->baudRate() == bitsPerSecond)
        return;
    port_->setBaudRate(bitsPerSecond);
    std::this_thread::sleep_for(std::chrono::milliseconds(baudSettleMs_));
    korr::PortCanRunCheckerAlways always;
    port_->wait(0, true, always);
}

std::uint32_t Gateway::baudRate() const
{
    return port_ ? port_->baudRate() : 0;
}

unsigned Gateway::byteTime(unsigned bytes) const
{
    const std::uint32_t bytesPerSecond = baudRate() / 11;
    if (bytesPerSecond == 0)
        return 0;
    return unsigned(std::uint64_t(bytes) * 1000 / bytesPerSecond + 25);
}

void Gateway::setProtocol(const ProtocolSpec& protocolRecord)
{
    protocolRecord_ = protocolRecord;
    protocol_ = &protocolOf(protocolRecord_);
    resetProtocolFlags();
}

void Gateway::resetProtocolFlags()
{
    batching_.store(!ethernet_, std::memory_order_relaxed);
    protocolRecord_.shortFrames = ethernet_ ? 0 : 1;
}

void Gateway::traceFailure(korr::CommsDirection direction, EcuError word)
{
    monitor_.traceError(monitorChannel_, direction, word);
}

void Gateway::setMonitorChannelFor(std::uint16_t code)
{
    const std::uint16_t channel = code >= 11 && code <= 20 ? 19 : 10;
    if (channel != monitorChannel_) {
        monitorChannel_ = channel;
        port_->setMonitorChannel(channel);
    }
}

EcuError Gateway::writeRequest()
{
    const EcuError error = port_->write(send_);
    if (error == 0)
        return 0;
    traceFailure(korr::CommsDirection::Transmit, error);
    port_->wait(10, false, runChecker_);
    return error | ecuerror::kTx;
}

EcuError Gateway::checkReply(Operation& op, ByteSpan request, ByteSpan reply)
{
    op.reply.assign(reply.begin(), reply.end());
    const ReplyValidator validator = protocol_->replyValidator(protocolRecord_, op.command);
    if (!validator || validator(request, reply)) {
        protocol_->decodeReplyInto(protocolRecord_, op, reply);
        return 0;
    }
    traceFailure(korr::CommsDirection::Receive, ecuerror::kVerify);
    op.data.clear();
    port_->wait(100, true, runChecker_);
    return ecuerror::kVerify;
}

EcuError Gateway::receiveReply(Operation& op)
{
    if (protocol_->replyLength(protocolRecord_, op.command) == 0)
        return 0;
    receive_.clear();
    bool complete = false, attempted = false;
    while (running_.load(std::memory_order_acquire)) {
        std::size_t needed = 0;
        if (!protocol_->replyBytesNeeded(protocolRecord_, op.command, receive_, needed)) {
            complete = true;
            break;
        }
        attempted = true;
        EcuError error = port_->readAppend(receive_, needed, runChecker_);
        if (error != 0) {
            port_->wait(100, false, runChecker_);
            error |= ecuerror::kRx;
            traceFailure(korr::CommsDirection::Receive, error);
            op.data.clear();
            op.reply.clear();
            return error;
        }
    }
    if (!complete && attempted) {
        // Stopped while the reply was still coming.
        traceFailure(korr::CommsDirection::Receive, ecuerror::kClosedConnection);
        op.data.clear();
        op.reply.clear();
        return ecuerror::kClosedConnection;
    }
    if (op.command.code == cc::kShortCommand && port_->maxFrameSize() == 8) {
        korr::PortCanRunCheckerAlways always;
        port_->wait(0, true, always);
    }
    return checkReply(op, send_, receive_);
}

EcuError Gateway::transact(Operation& op, unsigned timeoutMs)
{
    if (!port_)
        return op.error = ecuerror::kInvalidPort;
    setTimeout(timeoutMs);
    setMonitorChannelFor(op.command.code);
    EcuError result = 0;
    switch (op.command.code) {
    case cc::kListen:
        send_.clear();
        result = receiveReply(op);
        break;
    case cc::kCommandY:
    case cc::kCommandY2: {
        protocol_->encodeRequest(protocolRecord_, send_, op.command);
        port_->setExpectedReplyLength(protocol_->replyLength(protocolRecord_, op.command));
        result = writeRequest();
        if (result != 0)
            break;
        port_->purge();
        port_->setTimeout(10);
        // Read until the line goes quiet; a line that keeps sending fails.
        result = ecuerror::kPartialRead;
        for (int i = 0; i < 64; ++i) {
            std::uint8_t byte = 0;
            std::size_t got = 0;
            if (port_->read(&byte, 1, got, runChecker_) != 0 || got == 0) {
                result = 0;
                break;
            }
        }
        break;
    }
    case cc::kPortCommand:
    case cc::kPortCommand2:
        result = port_->executeDeviceCommand(op, runChecker_);
        break;
    case cc::kNothing:
        result = 0;
        break;
    default:
        try {
            protocol_->encodeRequest(protocolRecord_, send_, op.command);
        } catch (const korr::Exception& e) {
            korr::logging::logError("Gateway::transact: ", e.message());
            op.data.clear();
            result = ecuerror::kException;
            break;
        }
        port_->setExpectedReplyLength(protocol_->replyLength(protocolRecord_, op.command));
        result = writeRequest();
        if (result == 0)
            result = receiveReply(op);
        break;
    }
    op.error = result;
    return result;
}

EcuError Gateway::transactBatch(Operation* const* ops, std::size_t count)
{
    if (!port_)
        return ecuerror::kInvalidPort;
    setTimeout(0);
    send_.clear();
    std::size_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        setMonitorChannelFor(ops[i]->command.code);
        protocol_->encodeRequest(protocolRecord_, encode_, ops[i]->command);
        send_.insert(send_.end(), encode_.begin(), encode_.end());
        sum += protocol_->replyLength(protocolRecord_, ops[i]->command);
    }
    port_->setExpectedReplyLength(sum);
    EcuError result = writeRequest();
    if (result != 0)
        return result;

    receive_.clear();
    EcuError error = port_->readAppend(receive_, sum, runChecker_);
    if (error != 0) {
        port_->wait(100, false, runChecker_);
        error |= ecuerror::kRx;
        traceFailure(korr::CommsDirection::Receive, error);
    } else if (receive_.size() != sum) {
        error = ecuerror::kInvalidResponse;
    }
    if (error != 0) {
        for (std::size_t i = 0; i < count; ++i) {
            ops[i]->error = error;
            ops[i]->data.clear();
            ops[i]->reply.clear();
        }
        return error;
    }

    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Operation& op = *ops[i];
        const std::size_t length = protocol_->replyLength(protocolRecord_, op.command);
        protocol_->encodeRequest(protocolRecord_, encode_, op.command);
        const ByteSpan slice(receive_.data() + offset, length);
        op.error = checkReply(op, encode_, slice);
        if (op.error != 0)
            result = op.error;
        offset += length;
    }
    return result;
}

std::shared_ptr<PortCustomFileIStream> Gateway::openInputStream(int streamType)
{
    return port_ ? port_->openInputStream(streamType) : nullptr;
}

std::shared_ptr<PortCustomFileOStream> Gateway::openOutputStream(int streamType)
{
    return port_ ? port_->openOutputStream(streamType) : nullptr;
}

bool Gateway::endpoint(korr::String& address, std::uint16_t& port)
{
    return port_ && port_->endpoint(address, port);
}

EcuError Gateway::setEndpoint(const korr::String& address, std::uint16_t port)
{
    return port_ ? port_->setEndpoint(address, port) : ecuerror::kNoCommandExecuted;
}

} // namespace vellora::comms
