#include "app/sequencer/SeqItemCan.h"

#include "app/sequencer/SeqItemSerial.h"
#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SeqPortSteps.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/TimerService.h"

#include <algorithm>
#include <string>

namespace txcore {

using korr::CanPortID;
using korr::String;
using korr::translate;
using PortRef = korr::RefCountedGuardedPtr<korr::CanPort>;
using seqport::addText;
using seqport::notify;
using seqport::portIdOf;

namespace {

void addYesNo(korr::PropertyModel& model, korr::PropertyCategory* category, const char* key,
              const char* caption, const char* help, bool fallback, std::function<bool()> get,
              std::function<void(bool)> set)
{
    korr::YesNoPolicy policy;
    policy.setDefault(fallback);
    auto p =
        korr::makeProperty(policy, korr::describeProperty(key, translate(caption), translate(help)),
                           std::move(get), std::move(set));
    model.addProperty(p.get(), category);
}

// The registered port of a step's Port ID when it is open; none after
// failing the step.
PortRef resolveCanPort(SeqItem& step, const String& portId)
{
    unsigned id = 0;
    if (!portIdOf(step, portId, id))
        return {};
    PortRef port = step.env()->canPort(static_cast<int>(id));
    if (!port) {
        step.fail(translate("CAN port invalid."));
        return {};
    }
    if (!port->isOpen()) {
        step.fail(translate("CAN port is not open."));
        return {};
    }
    return port;
}

SeqPortServicesSource servicesOf(SeqItem* step)
{
    return [step]() -> SeqPortServices* {
        return step->env() ? &step->env()->portServices() : nullptr;
    };
}

} // namespace

// ---- Open CAN Port ----------------------------------------------------------

SeqItemCanOpen::SeqItemCanOpen(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Open CAN Port"));
}

void SeqItemCanOpen::setPortId(const String& id)
{
    if (id == portId_)
        return;
    portId_ = id;
    notify(this);
}

void SeqItemCanOpen::setPort(const CanPortID& port)
{
    port_ = port;
    notify(this);
}

void SeqItemCanOpen::setBitRate(std::uint32_t rate)
{
    if (rate == baud_)
        return;
    baud_ = rate;
    notify(this);
}

void SeqItemCanOpen::setAttachMonitor(bool on)
{
    if (on == monitor_)
        return;
    monitor_ = on;
    notify(this);
}

void SeqItemCanOpen::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* port = model.findOrAddCategory(String("port"), translate("Port"));
    addText(model, port, this, "port_id", "Port ID", seqport::kPortIdOpened, L"0",
            &SeqItemCanOpen::portId, &SeqItemCanOpen::setPortId);
    CanPortPropertyPolicy portPolicy;
    portPolicy.services = servicesOf(this);
    auto name = makeCanPortProperty(
        portPolicy,
        korr::describeProperty("port_name", translate("Port name"),
                               translate("Device name of the port to open.  This field is subject "
                                         "to macro replacement.")),
        [this] { return port_; }, [this](const CanPortID& v) { setPort(v); });
    model.addProperty(name.get(), port);

    korr::PropertyCategory* settings =
        model.findOrAddCategory(String("settings"), translate("Settings"));
    auto baud = korr::makeProperty(
        CanBaudPropertyPolicy(),
        korr::describeProperty("baud", translate("Baud rate"), translate("Baud rate.")),
        [this] { return baud_; }, [this](std::uint32_t v) { setBitRate(v); });
    model.addProperty(baud.get(), settings);
    addYesNo(
        model, settings, "comms_monitor", "Attach Comms Monitor", "Log I/O via comms monitor.",
        true, [this] { return monitor_; }, [this](bool v) { setAttachMonitor(v); });
}

void SeqItemCanOpen::refreshPortIdentity()
{
    const std::vector<CanPortID> present = env()->portServices().canPorts();
    bool own = false;
    const CanPortID* last = nullptr;
    for (const CanPortID& entry : present) {
        if (entry.type != port_.type || entry.name != port_.name)
            continue;
        if (entry.id == port_.id)
            own = true;
        last = &entry;
    }
    if (!own && last)
        port_.id = last->id;
}

void SeqItemCanOpen::run()
{
    unsigned id = 0;
    if (!portIdOf(*this, portId_, id))
        return;
    SequencerEnv& e = *env();
    try {
        refreshPortIdentity();
    } catch (const korr::Exception& ex) {
        fail(ex.message());
    }
    const int n = static_cast<int>(id);
    PortRef port = e.canPort(n);
    if (port && !port->isOpen()) {
        e.setCanPort(n, PortRef());
        port = PortRef();
    }
    if (!port) {
        port = e.portServices().createCanPort(port_);
        e.setCanPort(n, port);
    }
    if (!port) {
        fail(translate("CAN port invalid."));
        return;
    }
    port->close();
    if (monitor_)
        port->setMonitor(e.commsMonitor());
    try {
        if (port->open(baud_, baud_) != 0) {
            fail(translate("CAN port could not be opened."));
            return;
        }
    } catch (const korr::Exception& ex) {
        fail(ex.message());
        return;
    }
    pass();
}

void SeqItemCanOpen::cancel()
{
    setState(SeqItemState::Canceled);
}

// ---- Close CAN Port ---------------------------------------------------------

SeqItemCanClose::SeqItemCanClose(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Close CAN Port"));
}

void SeqItemCanClose::setPortId(const String& id)
{
    if (id == portId_)
        return;
    portId_ = id;
    notify(this);
}

void SeqItemCanClose::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* port = model.findOrAddCategory(String("port"), translate("Port"));
    addText(model, port, this, "port_id", "Port ID", seqport::kPortIdExisting, L"0",
            &SeqItemCanClose::portId, &SeqItemCanClose::setPortId);
}

void SeqItemCanClose::run()
{
    unsigned id = 0;
    if (!portIdOf(*this, portId_, id))
        return;
    if (const PortRef port = env()->canPort(static_cast<int>(id)))
        port->close();
    pass();
}

void SeqItemCanClose::cancel()
{
    setState(SeqItemState::Canceled);
}

// ---- Flush CAN Queues -------------------------------------------------------

SeqItemFlushCan::SeqItemFlushCan(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Flush CAN Queues"));
}

void SeqItemFlushCan::setPortId(const String& id)
{
    if (id == portId_)
        return;
    portId_ = id;
    notify(this);
}

void SeqItemFlushCan::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params =
        model.findOrAddCategory(String("params"), translate("Parameters"));
    addText(model, params, this, "port_id", "Port ID", seqport::kPortIdExisting, L"0",
            &SeqItemFlushCan::portId, &SeqItemFlushCan::setPortId);
}

void SeqItemFlushCan::run()
{
    const PortRef port = resolveCanPort(*this, portId_);
    port_ = korr::GuardedPtr<korr::CanPort>(port.get());
    if (!port) {
        fail(translate("CAN port invalid (null pointer)."));
        return;
    }
    port->flush();
    pass();
}

void SeqItemFlushCan::cancel()
{
    if (korr::CanPort* port = port_.get())
        if (port->isOpen())
            port->close();
    setState(SeqItemState::Canceled);
}

// ---- CAN Command ------------------------------------------------------------

SeqItemCanCmd::SeqItemCanCmd(SequencerModel* model)
    : SeqItem(model),
      portEvent(std::make_shared<korr::Signal<korr::CommsDirection, korr::CommsErrors>>())
{
    setDefaultDescription(translate("CAN Command"));
    portEvent->connect(this,
                       [this](korr::CommsDirection d, korr::CommsErrors f) { onPortEvent(d, f); });
}

SeqItemCanCmd::~SeqItemCanCmd()
{
    stopPolling();
    portEvent->disconnect(this);
}

void SeqItemCanCmd::setText(String& field, const String& value)
{
    if (field == value)
        return;
    field = value;
    notify(this);
}

void SeqItemCanCmd::setFlag(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    notify(this);
}

void SeqItemCanCmd::setTxType(korr::CanMsgType type)
{
    if (type == txType_)
        return;
    txType_ = type;
    notify(this);
}

void SeqItemCanCmd::setRxType(korr::CanMsgType type)
{
    if (type == rxType_)
        return;
    rxType_ = type;
    notify(this);
}

void SeqItemCanCmd::setReplyOffset(unsigned v)
{
    if (v == offset_)
        return;
    offset_ = v;
    notify(this);
}

void SeqItemCanCmd::setReplySliceLength(unsigned v)
{
    if (v == sliceLength_)
        return;
    sliceLength_ = v;
    notify(this);
}

void SeqItemCanCmd::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    using C = SeqItemCanCmd;
    korr::PropertyCategory* p = model.findOrAddCategory(String("params"), translate("Parameters"));
    const auto text = [&](const char* key, const char* caption, const char* help,
                          const wchar_t* fallback, const String& (C::*get)() const,
                          void (C::*set)(const String&)) {
        addText(model, p, this, key, caption, help, fallback, get, set);
    };
    const auto type = [&](const char* key, const char* caption, const char* help,
                          korr::CanMsgType C::*field) {
        auto prop = korr::makeProperty(
            korr::EnumLocalPolicy<korr::CanMsgType>(),
            korr::describeProperty(key, translate(caption), translate(help)),
            [this, field] { return this->*field; },
            [this, field](korr::CanMsgType v) {
                if (field == &C::txType_)
                    setTxType(v);
                else
                    setRxType(v);
            });
        model.addProperty(prop.get(), p);
    };
    const auto flag = [&](const char* key, const char* caption, const char* help, bool fallback,
                          bool C::*field) {
        addYesNo(
            model, p, key, caption, help, fallback, [this, field] { return this->*field; },
            [this, field](bool v) { setFlag(this->*field, v); });
    };
    const auto count = [&](const char* key, const char* caption, const char* help,
                           unsigned C::*field) {
        korr::UnsignedIntPolicy policy;
        policy.setDefault(0);
        auto prop = korr::makeProperty(
            policy, korr::describeProperty(key, translate(caption), translate(help)),
            [this, field] { return this->*field; },
            [this, field](unsigned v) {
                if (field == &C::offset_)
                    setReplyOffset(v);
                else
                    setReplySliceLength(v);
            });
        model.addProperty(prop.get(), p);
    };
    const char* const mask =
        "Reply mask string for checking if the result conforms to a given structure.  This is a "
        "list of bytes in hexadecimal, separated by spaces.  ? characters indicate bytes that are "
        "allowed to change.  This field is subject to macro replacement.";
    const char* const arbitration =
        "CAN arbitration ID.  Prefix with '0x' for hexadecimal.  This field is subject to macro "
        "replacement.";
    text("port_id", "Port ID", seqport::kPortIdExisting, L"0", &C::portId, &C::setPortId);
    text("can_id", "CAN Tx ID", arbitration, L"", &C::txId, &C::setTxId);
    type("can_msgtype", "Message Type (Tx)", "CAN message type", &C::txType_);
    text("can_cmd", "Command",
         "Command string (CAN frame data).  This is a list of bytes in hexadecimal, separated by "
         "spaces.  e.g. 00 11 ad cd.   This field is subject to macro replacement.",
         L"", &C::command, &C::setCommand);
    flag("can_wren", "Enable Write",
         "Enable write of the CAN frame.  If data is empty, a zero length frame will be sent.",
         true, &C::write_);
    flag("can_rden", "Enable Read",
         "Enable read of a CAN frame with an arbitration ID matching the CAN ID field.", true,
         &C::read_);
    text("can_rx_id", "CAN Rx ID", arbitration, L"", &C::rxId, &C::setRxId);
    type("can_msgtype_rx", "Message Type (Rx)", "CAN message type (receive)", &C::rxType_);
    text("reply_mask", "Reply Mask", mask, L"", &C::replyMask, &C::setReplyMask);
    text("rxtimeout", "Timeout [ms]",
         "Milliseconds after which test will fail if no data is received.  May be zero/empty for "
         "an infinite timeout.  This field is subject to macro replacement.",
         L"1000", &C::timeout, &C::setTimeout);
    text("rxlen", "Reply Length",
         "Expected number of bytes to read.  If this is zero then no reply is expected and the "
         "item will complete following writing data.  This field is subject to macro "
         "replacement.",
         L"", &C::replyLength, &C::setReplyLength);
    text("reply_var", "Reply Variable",
         "Variable name in which to store reply byte array.  This field is subject to macro "
         "replacement.",
         L"", &C::replyVariable, &C::setReplyVariable);
    flag("convert_rx_to_string", "Reply As Hex String",
         "Converts the reply value to a hex string instead of a byte array", false, &C::hex_);
    count("reply_var_offset", "Reply Var Offset",
          "Slice the result byte array from the given offset", &C::offset_);
    count("reply_var_length", "Reply Var Length",
          "Slice the result byte array to the given offset, if 0, slices up to the end of the "
          "array",
          &C::sliceLength_);
    flag("append_reply_var", "Append Reply Var", "Append the result to the reply variable", false,
         &C::append_);
    text("can_retries", "Retry Count",
         "Number of times to repeat the command following failure.  This field is subject to "
         "macro replacement.",
         L"", &C::retryCount, &C::setRetryCount);
}

korr::CommsErrors SeqItemCanCmd::writeStatusFlags(unsigned status)
{
    korr::CommsErrors flags;
    if (status == 0)
        return flags;
    flags.set(korr::ErrorIo);
    if (status & 0x42)
        flags.set(korr::ErrorOverrun);
    if (status & 0x81)
        flags.set(korr::ErrorTxFull);
    if (status & 0x1C00)
        flags.set(korr::ErrorInvalidPort);
    return flags;
}

korr::CommsErrors SeqItemCanCmd::readStatusFlags(unsigned status)
{
    korr::CommsErrors flags;
    if (status & 0x42)
        flags.set(korr::ErrorRxOver);
    if (status & 0x1C00)
        flags.set(korr::ErrorInvalidPort);
    if (flags.none())
        flags.set(korr::ErrorIo);
    return flags;
}

PortRef SeqItemCanCmd::resolvePort()
{
    return resolveCanPort(*this, portId_);
}

void SeqItemCanCmd::run()
{
    const PortRef port = resolvePort();
    port_ = korr::GuardedPtr<korr::CanPort>(port.get());
    retriesDone_ = 0;
    attempt();
}

void SeqItemCanCmd::attempt()
{
    const PortRef port(port_.get());
    if (!port) {
        fail(translate("CAN port invalid (null pointer)."));
        return;
    }
    stopPolling();
    if (!port->isOpen()) {
        fail(translate("CAN port is not open."));
        return;
    }
    waitMs_ = 0;
    writing_ = 0;
    if (write_) {
        startTransfer(*port);
    } else if (read_) {
        startReceive();
    } else {
        fail(translate("CAN command is not configured for either read or write."));
    }
}

std::vector<std::uint8_t> SeqItemCanCmd::buildCommand()
{
    String error;
    std::vector<std::uint8_t> bytes = SequencerEnv::parseBytes(command_, &error);
    if (!error.empty()) {
        fail(error);
        return {};
    }
    return bytes;
}

void SeqItemCanCmd::startTransfer(korr::CanPort& port)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = buildCommand();
    } catch (const std::exception& e) {
        stopPolling();
        failWithException(e);
        return;
    }
    if (state() != SeqItemState::Running)
        return;
    std::uint32_t txId = 0;
    if (!txId_.empty()) {
        bool ok = true;
        txId = env()->toUInt(txId_, &ok);
        if (!ok) {
            fail(translate("Failed to convert CAN Tx ID to a valid number"));
            return;
        }
    }
    if (!read_ && bytes.empty()) {
        // Nothing to write and nothing to wait for: no event would end the step.
        fail(translate("No command to write and reply length is zero."));
        return;
    }
    if (bytes.size() > 8) {
        if (SequencerModel* m = model())
            m->traceStamped(translate(
                "Warning: Attempted to send >8 bytes of CAN data.  Truncated to 8 bytes."));
        bytes.resize(8);
    }
    writing_ = static_cast<std::uint32_t>(bytes.size());
    if (writing_ != 0) {
        reply_.clear();
        korr::CanFrame frame;
        frame.id = txId;
        frame.type = txType_;
        frame.flags = 0;
        frame.length = static_cast<std::uint8_t>(writing_);
        std::copy(bytes.begin(), bytes.end(), frame.data);
        const korr::CommsErrors flags = writeStatusFlags(port.write(frame));
        const std::weak_ptr<korr::Signal<korr::CommsDirection, korr::CommsErrors>> event =
            portEvent;
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([event, flags] {
            if (const auto signal = event.lock())
                signal->emit(korr::CommsDirection::Transmit, flags);
        }));
    }
    startReceive();
}

void SeqItemCanCmd::startReceive()
{
    if (!read_ || state() != SeqItemState::Running)
        return;
    SequencerEnv& e = *env();
    bool ok = true;
    std::uint32_t length = 0;
    if (!replyLength_.empty()) {
        length = e.toUInt(replyLength_, &ok);
        if (!ok) {
            fail(translate("Failed to convert reply length to a valid number"));
            return;
        }
    }
    if (length != 0 && !timeout_.empty()) {
        waitMs_ = e.toUInt(timeout_, &ok);
        if (!ok) {
            fail(translate("Failed to convert timeout to a valid number"));
            return;
        }
    }
    expected_ = length;
    start_ = clock_.update();
    poll();
}

void SeqItemCanCmd::poll()
{
    stopPolling();
    if (state() != SeqItemState::Running)
        return;
    const std::uint64_t elapsed = clock_.update() - start_;
    if (elapsed > waitMs_) {
        onTimeout();
        return;
    }
    readFrames();
    if (state() != SeqItemState::Running)
        return;
    if (SequencerModel* m = model()) {
        pollTimer_ = m->timers().scheduleAfter(1);
        pollTimer_->fired.connect(this, [this] { poll(); });
    }
}

void SeqItemCanCmd::readFrames()
{
    const PortRef port(port_.get());
    if (!port)
        return;
    std::uint32_t rxId = 0;
    if (!rxId_.empty()) {
        bool ok = true;
        rxId = env()->toUInt(rxId_, &ok);
        if (!ok) {
            fail(translate("Failed to convert CAN Rx ID to a valid number"));
            return;
        }
    }
    for (;;) {
        korr::CanFrame frame;
        std::uint64_t stamp = 0;
        const unsigned status = port->read(frame, stamp, 10);
        if (status == korr::CanStatus::NothingRead)
            return;
        if (status != 0) {
            reportCanError(readStatusFlags(status));
            return;
        }
        const bool match = rxId_.empty() || (frame.id == rxId && frame.type == rxType_);
        if (!match)
            continue;
        const std::size_t length = std::min<std::size_t>(frame.length, 8);
        if (reply_.size() + length > kMaxReplyBuffer) {
            fail(String(translate("The reply data exceeds the limit of %0 bytes."))
                     .arg(static_cast<unsigned>(kMaxReplyBuffer))
                     .str());
            return;
        }
        reply_.insert(reply_.end(), frame.data, frame.data + length);
        evaluateReply();
        return;
    }
}

void SeqItemCanCmd::evaluateReply()
{
    stopPolling();
    if (expected_ == 0)
        reply_.clear();
    try {
        if (checkReply(reply_)) {
            pass();
            return;
        }
        std::uint32_t limit = 0;
        if (!replyLength_.empty()) {
            bool ok = true;
            limit = env()->toUInt(retries_, &ok);
            if (!ok) {
                fail(translate("Failed to convert retry count to a valid number"));
                return;
            }
        }
        if (retriesDone_ < limit) {
            ++retriesDone_;
            // From the timer service's next pass rather than from here: a
            // queue of frames that never conform would otherwise nest one
            // attempt in the other, as deep as the retry count.
            if (SequencerModel* m = model()) {
                pollTimer_ = m->timers().scheduleAfter(0);
                pollTimer_->fired.connect(this, [this] { attempt(); });
            }
            return;
        }
    } catch (const std::exception& e) {
        failWithException(e);
        return;
    }
    if (state() != SeqItemState::Failed)
        fail(translate("Retry count exceeded."));
}

bool SeqItemCanCmd::checkReply(const std::vector<std::uint8_t>& reply)
{
    String error;
    const bool ok = SequencerEnv::checkReply(replyMask_, reply, &error);
    if (!error.empty() && model())
        model()->traceStamped(error);
    if (!ok)
        return false;
    const std::size_t start = std::min<std::size_t>(offset_, reply.size());
    std::size_t count = reply.size() - start;
    if (sliceLength_ != 0 && start + sliceLength_ <= reply.size())
        count = sliceLength_;
    const auto first = reply.begin() + static_cast<std::ptrdiff_t>(start);
    const std::vector<std::uint8_t> slice(first, first + static_cast<std::ptrdiff_t>(count));
    if (replyVariable_.empty())
        return true;
    SequencerEnv& e = *env();
    if (hex_) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::wstring text;
        for (std::uint8_t b : slice) {
            text += static_cast<wchar_t>(kDigits[b >> 4]);
            text += static_cast<wchar_t>(kDigits[b & 0xF]);
        }
        String value(text);
        if (append_)
            value = e.checkedVariable(replyVariable_).toString() + value;
        e.setVariable(replyVariable_, korr::Variant(value));
    } else {
        korr::Variant::Bytes value;
        if (append_) {
            const korr::Variant current = e.checkedVariable(replyVariable_);
            if (current.isBytes()) {
                std::string held;
                current.toStdString(held);
                value.assign(held.begin(), held.end());
            }
        }
        value.insert(value.end(), slice.begin(), slice.end());
        e.setVariable(replyVariable_, korr::Variant(value));
    }
    return true;
}

void SeqItemCanCmd::onPortEvent(korr::CommsDirection direction, korr::CommsErrors flags)
{
    if (flags.any())
        reportCanError(flags);
    if (direction == korr::CommsDirection::Transmit) {
        writing_ = 0;
        if (expected_ == 0)
            pass();
    }
}

void SeqItemCanCmd::onTimeout()
{
    reportCanError(korr::ErrorTimeout);
}

void SeqItemCanCmd::reportCanError(korr::CommsErrors flags)
{
    if (state() != SeqItemState::Running)
        return;
    const std::string text = SeqItemSerialCmd::errorText(flags);
    const String message =
        text.empty() ? translate("CAN error.")
                     : String(translate("CAN error: %0")).arg(String::fromUtf8(text)).str();
    const PortRef port(port_.get());
    if (!port) {
        if (model())
            model()->traceStamped(message);
        fail(translate("Invalid port (null pointer)."));
    } else if (!port->isOpen()) {
        if (model())
            model()->traceStamped(message);
        fail(translate("CAN port was closed."));
    } else {
        fail(message);
    }
}

void SeqItemCanCmd::stopPolling()
{
    if (korr::TimerSingleShot* shot = pollTimer_.get())
        shot->fired.disconnect(this);
    pollTimer_.reset();
}

void SeqItemCanCmd::closePort()
{
    if (korr::CanPort* port = port_.get())
        if (port->isOpen())
            port->close();
}

void SeqItemCanCmd::setState(SeqItemState state)
{
    if (state == SeqItemState::Failed) {
        stopPolling();
        closePort();
    }
    SeqItem::setState(state);
}

void SeqItemCanCmd::cancel()
{
    stopPolling();
    closePort();
    setState(SeqItemState::Canceled);
}

} // namespace txcore
