#include "app/sequencer/SeqItemSerial.h"

#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SeqPortSteps.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/models/properties/PropertyModel.h"
#include "core/ports/SerialPortAsync.h"
#include "core/runtime/threads/TimerService.h"

namespace txcore {

using korr::String;
using korr::translate;

using seqport::addEnum;
using seqport::addText;
using seqport::notify;
using seqport::portIdOf;

// ---- Open Serial Port -------------------------------------------------------

SeqItemSerialOpen::SeqItemSerialOpen(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Open Serial Port"));
}

#define KORR_SEQ_SETTER(Class, name, member, Type)                                                 \
    void Class::name(Type value)                                                                   \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        notify(this);                                                                              \
    }

KORR_SEQ_SETTER(SeqItemSerialOpen, setPortId, portId_, const String&)
KORR_SEQ_SETTER(SeqItemSerialOpen, setPortName, portName_, const String&)
KORR_SEQ_SETTER(SeqItemSerialOpen, setBaudRate, baud_, const String&)
KORR_SEQ_SETTER(SeqItemSerialOpen, setParity, parity_, korr::SerialPortBase::Parity)
KORR_SEQ_SETTER(SeqItemSerialOpen, setDataBits, dataBits_, korr::SerialPortBase::DataBits)
KORR_SEQ_SETTER(SeqItemSerialOpen, setStopBits, stopBits_, korr::SerialPortBase::StopBits)
KORR_SEQ_SETTER(SeqItemSerialOpen, setFlowControl, flow_, korr::SerialPortBase::FlowControl)
KORR_SEQ_SETTER(SeqItemSerialClose, setPortId, portId_, const String&)

#undef KORR_SEQ_SETTER

void SeqItemSerialOpen::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* port = model.findOrAddCategory(String("port"), translate("Port"));
    addText(model, port, this, "port_id", "Port ID", seqport::kPortIdOpened, L"0",
            &SeqItemSerialOpen::portId, &SeqItemSerialOpen::setPortId);
    SeqItemSerialPortPolicy namePolicy;
    namePolicy.services = [this]() -> SeqPortServices* {
        return env() ? &env()->portServices() : nullptr;
    };
    auto name = korr::makeProperty(
        korr::PropertyPolicyWithDefault<String, SeqItemSerialPortPolicy>(String(L"\\\\.\\COM1"),
                                                                         namePolicy),
        korr::describeProperty(
            "port_name", translate("Port name"),
            translate("Device name of the port to open.  For COM ports it is generally best to "
                      "prefix this name with \\\\.\\.  e.g. \\\\.\\COM1.  This field is subject "
                      "to macro replacement.")),
        [this] { return portName_; }, [this](const String& v) { setPortName(v); });
    model.addProperty(name.get(), port);

    korr::PropertyCategory* settings =
        model.findOrAddCategory(String("settings"), translate("Settings"));
    addText(model, settings, this, "baud", "Baud rate",
            "Baud rate.  This field is subject to macro replacement.", L"38400",
            &SeqItemSerialOpen::baudRate, &SeqItemSerialOpen::setBaudRate);
    addEnum(model, settings, this, "parity", "Parity", "Serial port parity setting.",
            &SeqItemSerialOpen::parity, &SeqItemSerialOpen::setParity);
    addEnum(model, settings, this, "databits", "Data bits", "Serial port data bits setting.",
            &SeqItemSerialOpen::dataBits, &SeqItemSerialOpen::setDataBits);
    addEnum(model, settings, this, "stopbits", "Stop bits", "Serial port stop bits setting.",
            &SeqItemSerialOpen::stopBits, &SeqItemSerialOpen::setStopBits);
    addEnum(model, settings, this, "flowctrl", "Flow control", "Serial port flow control setting.",
            &SeqItemSerialOpen::flowControl, &SeqItemSerialOpen::setFlowControl);
}

void SeqItemSerialOpen::run()
{
    unsigned id = 0;
    if (!portIdOf(*this, portId_, id))
        return;
    SequencerEnv& e = *env();
    bool ok = true;
    const String name = e.expandMacros(portName_, &ok);
    if (!ok) {
        fail(translate("Failed to format port name macros."));
        return;
    }
    const unsigned baud = e.toUInt(baud_, &ok);
    if (!ok) {
        fail(translate("Failed to convert baudrate to a valid number"));
        return;
    }
    const int n = static_cast<int>(id);
    e.setSerialPortName(n, name);
    const std::shared_ptr<korr::SerialPortAsync> port = e.serialPort(n);
    if (!port) {
        fail(String(L"Serial port invalid."));
        return;
    }
    // The fields after flow control (time-outs, RTS pulse) stay as the
    // environment holds them for the id.
    korr::SerialPortBase::Settings settings = e.serialSettings(n);
    settings.baudRate = baud;
    settings.dataBits = dataBits_;
    settings.parity = parity_;
    settings.stopBits = stopBits_;
    settings.flowControl = flow_;
    e.setSerialSettings(n, settings);
    if (port->isOpen())
        port->close();
    if (port->open(name.toStdString(), settings).any()) {
        fail(String(L"Serial port could not be opened."));
        return;
    }
    pass();
}

void SeqItemSerialOpen::cancel()
{
    setState(SeqItemState::Canceled);
}

// ---- Close Serial Port ------------------------------------------------------

SeqItemSerialClose::SeqItemSerialClose(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Close Serial Port"));
}

void SeqItemSerialClose::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* port = model.findOrAddCategory(String("port"), translate("Port"));
    addText(model, port, this, "port_id", "Port ID", seqport::kPortIdExisting, L"0",
            &SeqItemSerialClose::portId, &SeqItemSerialClose::setPortId);
}

void SeqItemSerialClose::run()
{
    unsigned id = 0;
    if (!portIdOf(*this, portId_, id))
        return;
    if (const std::shared_ptr<korr::SerialPortAsync> port = env()->serialPort(static_cast<int>(id)))
        port->close();
    pass();
}

void SeqItemSerialClose::cancel()
{
    setState(SeqItemState::Canceled);
}

// ---- Serial Command ---------------------------------------------------------

SeqItemSerialCmd::SeqItemSerialCmd(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Serial Command"));
}

SeqItemSerialCmd::~SeqItemSerialCmd()
{
    stopTimer();
    if (const std::shared_ptr<korr::SerialPortAsync> port = port_.lock()) {
        port->written.disconnect(this);
        port->dataReady.disconnect(this);
    }
}

void SeqItemSerialCmd::setText(String& field, const String& value)
{
    if (field == value)
        return;
    field = value;
    notify(this);
}

void SeqItemSerialCmd::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params =
        model.findOrAddCategory(String("params"), translate("Parameters"));
    using C = SeqItemSerialCmd;
    addText(model, params, this, "port_id", "Port ID", seqport::kPortIdExisting, L"0", &C::portId,
            &C::setPortId);
    addText(model, params, this, "serial_cmd", "Command",
            "Command string.  This is a list of bytes in hexadecimal, separated by spaces.  e.g. "
            "00 11 ad cd.   This field is subject to macro replacement.",
            L"", &C::command, &C::setCommand);
    addText(model, params, this, "reply_mask", "Reply mask",
            "Reply mask string for checking if the result conforms to a given structure.  This is "
            "a list of bytes in hexadecimal, separated by spaces.  ? characters indicate bytes "
            "that are allowed to change.  This field is subject to macro replacement.",
            L"", &C::replyMask, &C::setReplyMask);
    addText(model, params, this, "rxtimeout", "Timeout [ms]",
            "Milliseconds after which test will fail if no data is received.  May be zero/empty "
            "for an infinite timeout.  This field is subject to macro replacement.",
            L"1000", &C::timeout, &C::setTimeout);
    addText(model, params, this, "rxlen", "Reply Length",
            "Expected number of bytes to read.  If this is zero then no reply is expected and the "
            "item will complete following writing data.  This field is subject to macro "
            "replacement.",
            L"", &C::replyLength, &C::setReplyLength);
    addText(model, params, this, "reply_var", "Reply Variable",
            "Variable name in which to store reply byte array.  This field is subject to macro "
            "replacement.",
            L"", &C::replyVariable, &C::setReplyVariable);
    addText(model, params, this, "serial_retries", "Retry Count",
            "Number of times to repeat the serial command following failure.  This field is "
            "subject to macro replacement.",
            L"", &C::retryCount, &C::setRetryCount);
}

std::string SeqItemSerialCmd::errorText(korr::CommsErrors flags)
{
    static const std::pair<korr::CommsError, const char*> kNames[] = {
        {korr::ErrorRxOver, "ErrorRxOver "},
        {korr::ErrorOverrun, "ErrorOverrun "},
        {korr::ErrorRxParity, "ErrorRxParity "},
        {korr::ErrorFrame, "ErrorFrame "},
        {korr::ErrorBreak, "ErrorBreak "},
        {korr::ErrorTxFull, "ErrorTxFull "},
        {korr::ErrorIo, "ErrorIo "},
        {korr::ErrorMode, "ErrorMode "},
        {korr::ErrorTimeout, "ErrorTimeout "},
        {korr::ErrorUnsupportedSettings, "ErrorUnsupportedSettings "},
        {korr::ErrorInvalidSettings, "ErrorInvalidSettings "},
        {korr::ErrorInvalidTimeouts, "ErrorInvalidTimeouts "},
        {korr::ErrorPortInUse, "ErrorPortInUse "},
        {korr::ErrorInvalidPort, "ErrorInvalidPort "},
        {korr::ErrorFailed, "ErrorFailed "},
    };
    std::string text;
    for (const auto& [flag, name] : kNames)
        if (flags.test(flag))
            text += name;
    return text;
}

void SeqItemSerialCmd::run()
{
    port_ = resolvePort();
    retriesDone_ = 0;
    attempt();
}

std::shared_ptr<korr::SerialPortAsync> SeqItemSerialCmd::resolvePort()
{
    unsigned id = 0;
    if (!portIdOf(*this, portId_, id))
        return {};
    SequencerEnv& e = *env();
    const int n = static_cast<int>(id);
    std::shared_ptr<korr::SerialPortAsync> port = e.serialPort(n);
    if (!port) {
        fail(String(L"Serial port invalid."));
        return {};
    }
    const korr::SerialPortBase::Settings settings = e.serialSettings(n);
    if (port->isOpen()) {
        port->setSettings(settings);
    } else if (port->open(e.serialPortName(n).toStdString(), settings).any()) {
        fail(String(L"Serial port could not be opened."));
        return {};
    }
    port->written.disconnect(this);
    port->dataReady.disconnect(this);
    port->written.connect(
        this, [this](unsigned count, korr::SerialPortError error) { onWritten(count, error); });
    port->dataReady.connect(this, [this] { onDataReady(); });
    return port;
}

void SeqItemSerialCmd::attempt()
{
    const std::shared_ptr<korr::SerialPortAsync> port = port_.lock();
    if (!port) {
        fail(translate("Serial port invalid (null pointer)."));
        return;
    }
    stopTimer();
    if (!port->isOpen()) {
        fail(translate("Serial port is not open."));
        return;
    }
    startTransfer(*port);
}

void SeqItemSerialCmd::startTransfer(korr::SerialPortAsync& port)
{
    std::vector<std::uint8_t> command;
    try {
        command = buildCommand();
    } catch (const std::exception& e) {
        stopTimer();
        failWithException(e);
        return;
    }
    SequencerEnv& e = *env();
    bool ok = true;
    expected_ = 0;
    if (!replyLength_.empty()) {
        expected_ = e.toUInt(replyLength_, &ok);
        if (!ok) {
            expected_ = 0;
            fail(translate("Failed to convert reply length to a valid number"));
            return;
        }
    }
    if (expected_ > kMaxReplyLength) {
        fail(String(translate("Reply length %0 is larger than the limit of %1 bytes."))
                 .arg(expected_)
                 .arg(kMaxReplyLength)
                 .str());
        expected_ = 0;
        return;
    }
    if (expected_ != 0 && !timeout_.empty()) {
        const unsigned ms = e.toUInt(timeout_, &ok);
        if (!ok) {
            fail(translate("Failed to convert timeout to a valid number"));
            return;
        }
        if (SequencerModel* m = model()) {
            timer_ = m->timers().scheduleAfter(ms);
            timer_->fired.connect(this, [this] { onTimeout(); });
        }
    }
    toWrite_ = static_cast<std::int64_t>(command.size());
    if (!command.empty()) {
        received_.clear();
        port.cancelPending();
        port.write(command);
    } else if (expected_ == 0) {
        fail(translate("No command to write and reply length is zero."));
    }
}

std::vector<std::uint8_t> SeqItemSerialCmd::buildCommand()
{
    bool ok = true;
    const String text = env()->expandMacros(command_, &ok);
    if (!ok) {
        fail(translate("Macro formatting failed on command."));
        return {};
    }
    String error;
    std::vector<std::uint8_t> bytes = SequencerEnv::parseBytes(text, &error);
    if (!error.empty()) {
        fail(error);
        return {};
    }
    return bytes;
}

void SeqItemSerialCmd::onWritten(unsigned count, const korr::SerialPortError& error)
{
    if (error.any()) {
        onSerialError(error);
        return;
    }
    if (state() != SeqItemState::Running) {
        toWrite_ = 0;
        return;
    }
    toWrite_ = std::max<std::int64_t>(0, toWrite_ - static_cast<std::int64_t>(count));
    if (toWrite_ == 0 && expected_ == 0)
        pass();
}

void SeqItemSerialCmd::onDataReady()
{
    const std::shared_ptr<korr::SerialPortAsync> port = port_.lock();
    if (!port)
        return;
    try {
        for (;;) {
            korr::SerialPortAsync::Received entry = port->takeReceived();
            if (entry.bytes.empty() && entry.error.none())
                return;
            if (entry.error.any()) {
                onSerialError(entry.error);
                continue;
            }
            received_.insert(received_.end(), entry.bytes.begin(), entry.bytes.end());
            if (received_.size() >= expected_) {
                evaluateReply();
                return;
            }
        }
    } catch (const std::exception& e) {
        failWithException(e);
    }
}

void SeqItemSerialCmd::evaluateReply()
{
    stopTimer();
    if (expected_ == 0)
        received_.clear();
    if (checkReply(received_)) {
        pass();
        return;
    }
    std::uint32_t allowed = 0;
    if (!replyLength_.empty()) {
        bool ok = true;
        allowed = env()->toUInt(retries_, &ok);
        if (!ok) {
            fail(translate("Failed to convert retry count to a valid number"));
            return;
        }
    }
    if (retriesDone_ < allowed) {
        ++retriesDone_;
        attempt();
        return;
    }
    if (state() != SeqItemState::Failed)
        fail(translate("Retry count exceeded."));
}

bool SeqItemSerialCmd::checkReply(const std::vector<std::uint8_t>& received)
{
    bool ok = true;
    const String mask = env()->expandMacros(replyMask_, &ok);
    if (!ok) {
        fail(translate("Macro formatting failed on reply mask."));
        return false;
    }
    String error;
    const bool conforms = SequencerEnv::checkReply(mask, received, &error);
    if (!error.empty() && model())
        model()->traceStamped(error);
    if (conforms && !replyVariable_.empty())
        env()->setVariable(replyVariable_,
                           korr::Variant(korr::Variant::Bytes(received.begin(), received.end())));
    return conforms;
}

void SeqItemSerialCmd::onTimeout()
{
    timer_.reset();
    if (const std::shared_ptr<korr::SerialPortAsync> port = port_.lock())
        port->cancelPending();
    onSerialError(korr::ErrorTimeout);
}

void SeqItemSerialCmd::onSerialError(korr::CommsErrors flags)
{
    if (state() != SeqItemState::Running)
        return;
    const std::string text = errorText(flags);
    const String message =
        text.empty() ? translate("Serial error.")
                     : String(translate("Serial error: %0")).arg(String::fromUtf8(text)).str();
    const std::shared_ptr<korr::SerialPortAsync> port = port_.lock();
    if (!port) {
        if (model())
            model()->traceStamped(message);
        fail(translate("Invalid port (null pointer)."));
    } else if (!port->isOpen()) {
        if (model())
            model()->traceStamped(message);
        fail(translate("Serial port was closed."));
    } else {
        fail(message);
    }
}

void SeqItemSerialCmd::stopTimer()
{
    if (korr::TimerSingleShot* shot = timer_.get())
        shot->fired.disconnect(this);
    timer_.reset();
}

void SeqItemSerialCmd::closePort()
{
    if (const std::shared_ptr<korr::SerialPortAsync> port = port_.lock())
        if (port->isOpen())
            port->close();
}

void SeqItemSerialCmd::cancel()
{
    stopTimer();
    closePort();
    setState(SeqItemState::Canceled);
}

void SeqItemSerialCmd::setState(SeqItemState state)
{
    if (state == SeqItemState::Failed) {
        stopTimer();
        closePort();
    }
    SeqItem::setState(state);
}

void SeqItemSerialCmd::onFinished()
{
    if (const std::shared_ptr<korr::SerialPortAsync> port = port_.lock()) {
        port->written.disconnect(this);
        port->dataReady.disconnect(this);
    }
}

} // namespace txcore
