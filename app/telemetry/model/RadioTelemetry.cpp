/*
 * Turns a transmitter's CAN telemetry into a receiver definition and a calibration aspect.
 * Receiver parameters are sorted by name into channels, messages and byte offsets, and the
 * transmitter's messages are converted to DBC messages whose signals are matched to 16-bit buffer
 * words by bit position. generateRadioTelemetry does this in two passes over the same channel
 * pairs: the first creates parameters, the second sets up forwarding in a temporary calibration
 * and collects the changed options in the aspect. Both passes work on a copy, so the receiver
 * passed in stays unchanged. The buffer lists hold plain pointers into that copy, which must
 * outlive them.
 */
#include "app/telemetry/model/RadioTelemetry.h"

#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "core/units/UnitRef.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <bit>
#include <cmath>
#include <regex>

namespace korr {

namespace {

constexpr std::uint8_t kAspectWriteFlags = 2;
// Buffer offsets past a CAN FD frame are no buffer bytes.
constexpr unsigned kMaxBufferBytes = 64;

// Reads decimal digits and stops at the first value above the limit, so a long digit run cannot
// overflow. The result limit + 1 means "too large": with limit 64, "99999" gives 65. An empty
// string gives 0, which build rejects as well.
unsigned bufferNumber(const std::wstring& digits, unsigned limit)
{
    unsigned value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + unsigned(c - L'0');
        if (value > limit)
            return limit + 1;
    }
    return value;
}

// The value as a boolean: a text attribute, and an absent one, read true.
bool attributeFlag(const DbcSignal& signal, const std::string& name, bool absent)
{
    // An absent attribute yields the caller's default, which is true for "korr_is_float_output"
    // and false for "korr_reciprocal".
    const std::optional<DbcAttributeValue> value = signal.attribute(name);
    if (!value)
        return absent;
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return *integer != 0;
    // The fraction is dropped before the test, so 0.5 reads as false and -1.2 as true. NaN and
    // infinity read as false.
    if (const auto* real = std::get_if<double>(&*value))
        return std::isfinite(*real) && std::trunc(*real) != 0.0;
    return true;
}

// A numeric attribute gives an empty string, just like an absent one, so callers fall back in both
// cases.
std::string attributeText(const DbcSignal& signal, const std::string& name)
{
    const std::optional<DbcAttributeValue> value = signal.attribute(name);
    if (!value)
        return {};
    if (const auto* text = std::get_if<std::string>(&*value))
        return *text;
    return {};
}

// The signed data type of the same size and byte order as an unsigned one.
std::uint32_t signedDataType(std::uint32_t dataType)
{
    switch (dataType) {
    case 2:
        return 4;
    case 3:
        return 5;
    case 6:
        return 8;
    case 7:
        return 9;
    case 11:
        return 10;
    // Types without a listed counterpart pass through, including the signed results above: 4 stays
    // 4.
    default:
        return dataType;
    }
}

// Carries a value as text between options of two different definitions. Does nothing when either
// side is missing.
void copyValueText(vellora::Option* from, vellora::Option* to)
{
    if (from && to)
        to->writeText(from->valueText({}), {}, kAspectWriteFlags);
}

} // namespace

// ---------------------------------------------------------------------------

vellora::Parameter* CANDATAMessage::slotAt(unsigned offset) const
{
    return offset < slots_.size() ? slots_[offset] : nullptr;
}

// Grows the table only when needed and fills the gap with null, so offsets between known buffers
// read as empty. The parameter is not owned here.
void CANDATAMessage::setSlot(unsigned offset, vellora::Parameter& parameter)
{
    if (slots_.size() <= offset)
        slots_.resize(std::size_t(offset) + 1, nullptr);
    slots_[offset] = &parameter;
}

CANDATAMessage* CANDATAChannel::messageAt(unsigned index) const
{
    return index < messages_.size() ? messages_[index].get() : nullptr;
}

// The number counts from 1, and 0 must not be passed because the index is number - 1. Asking for
// message 5 first leaves entries 0 to 3 null, so callers of messageAt have to check for null even
// below messageCount.
CANDATAMessage& CANDATAChannel::message(unsigned number)
{
    if (messages_.size() < number)
        messages_.resize(number);
    if (!messages_[number - 1])
        messages_[number - 1] = makeRC<CANDATAMessage>(number);
    return *messages_[number - 1];
}

void CanDataChannelList::build(const vellora::Vdf& definition)
{
    channels_.clear();
    // One expression per channel, compiled when the channel is first met and kept at the same
    // index as the channel itself.
    std::vector<std::wregex> expressions(kMaxChannels);
    for (int i = 0; i < definition.parameterCount(); ++i) {
        vellora::Parameter* parameter = definition.parameterAt(i);
        if (!parameter)
            continue;
        const std::wstring name = parameter->name().toStdWString();
        std::wstring lower = name;
        for (wchar_t& c : lower)
            c = wchar_t(std::towlower(std::wint_t(c)));
        // The plain prefix and number tests sort out other parameters before any regular
        // expression is run.
        if (lower.rfind(L"candata", 0) != 0)
            continue;
        std::size_t end = 7;
        while (end < lower.size() && lower[end] >= L'0' && lower[end] <= L'9')
            ++end;
        const unsigned number = bufferNumber(lower.substr(7, end - 7), kMaxChannels);
        if (end == 7 || number == 0 || number > kMaxChannels)
            continue;
        if (channels_.size() < number)
            channels_.resize(number);
        if (!channels_[number - 1]) {
            // The channel is created before the full name is matched, so a name such as "candata3"
            // alone leaves a channel without messages.
            channels_[number - 1] = makeRC<CANDATAChannel>(number);
            const String pattern = String("^candata%1_m([0-9]{2})([wb])([0-9]+)").arg(number);
            expressions[number - 1] =
                std::wregex(pattern.toStdWString(),
                            std::regex_constants::extended | std::regex_constants::icase);
        }
        // The original spelling is matched, since the expression itself ignores case. It has no
        // end anchor, so text after the slot digits is accepted, while the message number needs
        // exactly two digits.
        std::wsmatch match;
        if (!std::regex_search(name, match, expressions[number - 1]))
            continue;
        const unsigned message = unsigned(std::stoul(match[1].str()));
        if (message == 0 || message > CANDATAChannel::kMaxMessage)
            continue;
        const unsigned width = (match[2].str() == L"w" || match[2].str() == L"W") ? 2 : 1;
        const unsigned slot = bufferNumber(match[3].str(), kMaxBufferBytes);
        // Slot 0 would lie before the message, a large slot past any frame.
        if (slot == 0 || (slot - 1) * width >= kMaxBufferBytes)
            continue;
        // Slots count from 1 and are scaled by width: w3 lands at byte 4, b3 at byte 2. The last
        // accepted slots are w32 at byte 62 and b64 at byte 63.
        channels_[number - 1]->message(message).setSlot((slot - 1) * width, *parameter);
    }
}

CANDATAChannel* CanDataChannelList::channelAt(unsigned index) const
{
    return index < channels_.size() ? channels_[index].get() : nullptr;
}

// Looks for an actual message rather than a channel, because build can create channels that hold
// none.
bool hasCanDataChannels(const vellora::Vdf& definition)
{
    CanDataChannelList list;
    list.build(definition);
    for (unsigned c = 0; c < list.channelCount(); ++c)
        if (CANDATAChannel* channel = list.channelAt(c))
            for (unsigned m = 0; m < channel->messageCount(); ++m)
                if (channel->messageAt(m))
                    return true;
    return false;
}

// Word w is whatever parameter sits at byte 2w; a word without one keeps an empty memory
// reference. The DBC message is held by pointer and must outlive the map.
RadioWordMap::RadioWordMap(const DbcMessage& dbcMessage, const CANDATAMessage& buffers)
    : message(&dbcMessage)
{
    for (unsigned w = 0; w < kWords; ++w) {
        words[w] = buffers.slotAt(2 * w);
        memory[w] = words[w] ? words[w]->address() : vellora::EcuDataRef{};
    }
}

std::uint64_t dbcSignalImage(const DbcSignal& signal)
{
    const unsigned length = signal.length;
    if (length == 0 || length > 64)
        return 0;
    // Length 64 is handled apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t mask = length == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << length) - 1;
    const int start = signal.startBit;
    if (signal.byteOrder == DbcSignal::ByteOrder::Intel) {
        if (start + int(length) > 64)
            return 0;
        // Intel bits ascend from the start bit: start 8 and length 16 give 0xFFFF00, which is
        // bytes 1 and 2.
        return mask << start;
    }
    // Motorola: the start bit is the highest bit; place the mask in the
    // big-endian image and turn that into byte order.
    const int shift = (start % 8) - 8 * (start / 8) - int(length) + 57;
    if (shift < 0 || shift + int(length) > 64)
        return 0;
    return __builtin_bswap64(mask << shift);
}

// A second word with bits ends the search with -1. Bits 8 to 23, for example, touch words 0 and 1,
// so that signal has no single buffer. An empty image also gives -1.
int dbcSignalWord(const DbcSignal& signal)
{
    const std::uint64_t image = dbcSignalImage(signal);
    int word = -1;
    for (int w = 0; w < int(RadioWordMap::kWords); ++w) {
        if (((image >> (16 * w)) & 0xFFFF) == 0)
            continue;
        if (word >= 0)
            return -1;
        word = w;
    }
    return word;
}

vellora::Parameter* makeReceiverParameter(const RadioWordMap& map, vellora::Vdf& receiver,
                                          unsigned transmitterChannel, const DbcSignal& signal)
{
    const int word = dbcSignalWord(signal);
    if (word < 0 || !map.words[std::size_t(word)])
        return nullptr;
    vellora::Parameter& buffer = *map.words[std::size_t(word)];
    const vellora::EcuDataRef& memory = map.memory[std::size_t(word)];

    std::string base = attributeText(signal, "korr_name");
    if (base.empty())
        base = signal.name;
    const String head = String::fromUtf8(base);
    String name = head + String(" (CAN%1)").arg(transmitterChannel);
    // The free name is settled before the parameter is created, so the search cannot meet the new
    // parameter itself.
    for (unsigned n = 1; receiver.findParameter(name, false, true); ++n)
        name = head + String(" (CAN%1.%2)").arg(transmitterChannel).arg(n);

    vellora::Parameter* parameter = receiver.createParameter();
    parameter->setName(name);
    parameter->setDataType(signal.isSigned ? signedDataType(buffer.dataType()) : buffer.dataType());
    parameter->setAddress(memory.address, memory.size);
    parameter->setPage(memory.page);
    parameter->setFlag(vellora::EcuObject::kSigned, signal.isSigned);

    // Zero means no mask: a 16-bit signal that fits one word fills it completely, and longer ones
    // were turned away above.
    std::uint64_t mask = 0;
    if (signal.length < 16) {
        const std::uint64_t image = dbcSignalImage(signal);
        const std::uint64_t low = (image >> (16 * word)) & 0xFF;
        const std::uint64_t high = (image >> (16 * word + 8)) & 0xFF;
        // The first message byte becomes the high byte of the mask. Image 0xF0FF in word 0 gives
        // low 0xFF and high 0xF0, hence mask 0xFFF0.
        mask = (low << 8) | high;
    }
    double factor = signal.factor;
    if (mask) {
        parameter->setMask(mask);
        // Makes up for the masked bits keeping their position in the word. Mask 0xFFF0 has four
        // trailing zeros, so a factor of 1 becomes 1/16.
        factor /= std::ldexp(1.0, std::countr_zero(mask));
    }
    parameter->setFactor(factor);
    parameter->setOffsetValue(signal.offset);
    parameter->setUnitRef(
        units::UnitRef::fromScriptId(String::fromUtf8(attributeText(signal, "korr_units"))));
    parameter->setDescription(String::fromUtf8(attributeText(signal, "korr_description")));
    const std::string format = attributeText(signal, "korr_format");
    if (!format.empty())
        parameter->setDisplayFormat(String::fromUtf8(format));
    // Real values for an IEEE signal and for one the transmitter shows as
    // real.
    parameter->setFloatingPoint(signal.valueType == 1 || signal.valueType == 2 ||
                                attributeFlag(signal, "korr_is_float_output", true));
    parameter->setReciprocal(attributeFlag(signal, "korr_reciprocal", false));
    return parameter;
}

bool generateRadioTelemetry(const vellora::Vdf& receiver, vellora::ICalibration& transmitter,
                            const String& definitionPath, const String& aspectPath)
{
    auto copy = std::make_shared<vellora::Vdf>(receiver);

    vellora::Category* generated = copy->findCategory(String("generated"));
    if (!generated) {
        generated = copy->createCategory();
        generated->setName(String("generated"));
        generated->setTitle(String(translate("Generated")));
    }
    vellora::Category* radio = copy->findCategory(String("generated_radio_telemetry"));
    if (radio) {
        // Runs from the end because each removal shifts the parameters behind it down by one
        // index.
        for (int i = copy->parameterCount(); i-- > 0;)
            if (vellora::Parameter* p = copy->parameterAt(i); p && p->isInCategory(radio))
                copy->removeParameter(i);
    } else {
        radio = copy->createCategory();
        radio->setName(String("generated_radio_telemetry"));
        radio->setTitle(String(translate("Radio Telemetry")));
        radio->setParent(generated->vdfIndex());
    }
    const std::int32_t radioIndex = radio->vdfIndex();

    CanTeleChannelList sent;
    sent.rebuild(&transmitter);
    // Collected only after the earlier generated parameters are gone, so no list entry can point
    // to a removed one. It must be built from the copy, as the new parameters and the forwarding
    // both refer to its buffers.
    CanDataChannelList buffers;
    buffers.build(*copy);

    // Serves only as a holder for the converted messages during this run and is not written out.
    DbcDatabase database;
    DbcNetwork& network = database.addNetwork();
    for (unsigned i = 0; i < sent.channelCount(); ++i) {
        CanTeleChannel* channel = sent.channelAt(i);
        CANDATAChannel* candata = buffers.channelAt(i);
        if (!channel || !candata)
            continue;
        for (unsigned j = 0; j < channel->messageCount(); ++j) {
            CANTeleMsg* message = channel->messageAt(j);
            CANDATAMessage* buffer = candata->messageAt(j);
            if (!message || !buffer)
                continue;
            const DbcMessage& dbc = message->toDbcMessage(network, *channel);
            const RadioWordMap map(dbc, *buffer);
            // Signals without a single buffer word return null and are passed over without an
            // error.
            for (const auto& signal : dbc.signalList())
                if (vellora::Parameter* p =
                        makeReceiverParameter(map, *copy, channel->channelNumber(), *signal))
                    p->addCategory(radioIndex);
        }
    }

    // The receiver's settings are written into a calibration of the copy,
    // from which the aspect takes them.
    vellora::Calibration calibration(copy);
    // Puts the previous calibration back on every way out, exceptions included. Being declared
    // after the local calibration, it is destroyed first, so the definition never keeps a pointer
    // to a dead calibration.
    struct Attached
    {
        vellora::Vdf& vdf;
        vellora::ICalibration* before;
        ~Attached() { vdf.attachCalibration(before); }
    } attached{*copy, copy->calibration()};
    copy->attachCalibration(&calibration);
    vellora::CalibrationAspect aspect;
    aspect.setIdentities({copy->identity()});
    for (unsigned i = 0; i < sent.channelCount(); ++i) {
        CanTeleChannel* channel = sent.channelAt(i);
        CANDATAChannel* candata = buffers.channelAt(i);
        if (!channel || !candata)
            continue;
        // The copy's own telemetry channel with the transmitter's channel number. When it has no
        // messages, nothing is forwarded, though the parameters from the first pass remain.
        CanTeleChannel forward(channel->channelNumber(), *copy);
        if (forward.messageCount() == 0)
            continue;
        const std::pair<vellora::Option*, vellora::Option*> settings[] = {
            {channel->speedOption(), forward.speedOption()},
            {channel->bitRateOption(), forward.bitRateOption()},
            {channel->rateOption(), forward.rateOption()}};
        for (const auto& [from, to] : settings)
            if (from && to) {
                // The value has to be written before the option is added, since the aspect takes
                // it from the calibration.
                copyValueText(from, to);
                aspect.addObject(*to, calibration);
            }
        // The receiver's message count is the bound, so transmitter messages beyond it are not
        // forwarded.
        for (unsigned k = 0; k < forward.messageCount(); ++k) {
            CANTeleMsg* source = channel->messageAt(k);
            CANTeleMsg* target = forward.messageAt(k);
            CANDATAMessage* buffer = candata->messageAt(k);
            if (!source || !target || !buffer)
                continue;
            // The four words of an 8-byte message; the same byte offset selects the sending slot
            // and the receive buffer.
            for (unsigned offset = 0; offset < 8; offset += 2) {
                vellora::Option* slot = target->slotObject(offset);
                vellora::Parameter* word = buffer->slotAt(offset);
                if (!slot || !word)
                    continue;
                // Points the slot at the buffer's memory, so the receiver sends on what it
                // received. When no raw value results, the slot keeps its present value but still
                // goes into the aspect.
                const vellora::Var raw =
                    comCodeRaw(*slot, vellora::EcuComCode::fromDataRef(word->wholeDataRef()));
                if (raw.isDefined())
                    slot->writeRaw(raw, {}, kAspectWriteFlags);
                aspect.addObject(*slot, calibration);
            }
            const std::pair<vellora::Option*, vellora::Option*> values[] = {
                {source->extendedOption(), target->extendedOption()},
                {source->rateOption(), target->rateOption()},
                {source->byteCountOption(), target->byteCountOption()}};
            for (const auto& [from, to] : values)
                if (from && to) {
                    copyValueText(from, to);
                    aspect.addObject(*to, calibration);
                }
            CanIdAccessor* from = source->idAccessor();
            CanIdAccessor* to = target->idAccessor();
            if (from && to) {
                to->setId(from->id());
                // An identifier may be spread over several options, so each part is added once the
                // whole identifier has been set.
                for (const CanIdPart& part : to->parts())
                    aspect.addObject(*part.option, calibration);
            }
        }
    }

    // Falls back to the receiver's own file version when the transmitter has no definition.
    const std::int32_t version =
        transmitter.vdf() ? transmitter.vdf()->fileVersion() : copy->fileVersion();
    try {
        vellora::saveVdfFile(*copy, definitionPath, version);
    } catch (const std::exception&) {
        return false;
    }
    try {
        // Caught in two forms because each carries its text differently, message() or what(); both
        // are rethrown with the path in front.
        aspect.save(aspectPath);
    } catch (const Exception& e) {
        throw Exception(String(translate("The aspect could not be saved to \"%1\": %2"))
                            .arg(aspectPath)
                            .arg(e.message()));
    } catch (const std::exception& e) {
        throw Exception(String(translate("The aspect could not be saved to \"%1\": %2"))
                            .arg(aspectPath)
                            .arg(e.what()));
    }
    return true;
}

} // namespace korr
