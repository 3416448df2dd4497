// The DBC export of a CAN telemetry channel: the database filled from the
// channel's messages and their parameter descriptions, then written.
#include "app/telemetry/model/CanDbc.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/TelemetryParameters.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"

#include <bit>
#include <cmath>

namespace korr {

namespace {

// An undefined value reads as 0, so a missing scaling coefficient or a missing limit goes into the
// signal as 0.
double coefficient(const vellora::Var& value)
{
    return value.isDefined() ? value.toDouble() : 0.0;
}

// Whether the group's bytes go out least significant first. A group of one
// slot carries the flag of its slot (the builder's swap flag is relative to
// the definition's byte order there); a group merged from several slots
// carries the order its bytes lie in memory as its swap flag.
bool sentLsbFirst(const TelemetryParameterBuilder& builder, const TelemetrySlotGroup& group)
{
    // The builder must already be built, because the slot widths are read from it. A group wider
    // than its first slot is a merged one: a 2-byte group starting at a 1-byte slot returns
    // `swap`, while a 2-byte group on a single 2-byte slot returns `lsbFirst`. The bounds check
    // comes first so that the slot index is valid.
    const auto& perSlot = builder.perSlot();
    const bool merged =
        group.firstSlot < perSlot.size() && group.width > perSlot[group.firstSlot].width;
    return merged ? group.swap : group.lsbFirst;
}

void addSignal(DbcMessage& message, const TelemetrySlotGroup& group, bool lsbFirst,
               const sdlm::ParamSetup& description)
{
    DbcSignal& signal = message.addSignal();
    // The attributes keep the name as the description gives it, while `signal.name` below gets the
    // sanitized form.
    signal.setTextAttribute("korr_name", description.name.toUtf8());
    signal.setTextAttribute("korr_units", description.units.toUtf8());
    signal.setTextAttribute("korr_description", description.furtherText.toUtf8());
    signal.setTextAttribute("korr_format", description.format);
    signal.setIntAttribute("korr_is_float_output", description.realValued ? 1 : 0);

    signal.name = sanitizeDbcName(description.name);
    signal.unit = description.units.toUtf8();
    signal.byteOrder = lsbFirst ? DbcSignal::ByteOrder::Intel : DbcSignal::ByteOrder::Motorola;
    signal.isSigned = description.isSigned;
    const vellora::RationalFunction& scaling = description.scaling;
    const double d = coefficient(scaling.d());
    // A denominator of 0, which is also what an undefined one reads as, is replaced by 1 so that
    // neither division fails. With a = 1, b = -400 and d = 10 the factor is 0.1 and the offset
    // -40.
    const double divisor = d != 0.0 ? d : 1.0;
    signal.factor = coefficient(scaling.a()) / divisor;
    signal.offset = coefficient(scaling.b()) / divisor;
    signal.minimum = coefficient(description.minimum);
    signal.maximum = coefficient(description.maximum);
    // IEEE values only where the raw value is one: an object's floating flag
    // says its values are computed and shown as reals, whatever its raw type.
    const bool ieee = description.object
                          ? (description.object->rawType() & vellora::VarType::FloatingBit) != 0
                          : description.floatingPoint;
    if (ieee)
        signal.valueType = group.width == 8 ? 2 : 1;

    unsigned lo = 0;
    unsigned length = group.width * 8;
    // The signal spans from the lowest to the highest set bit of the mask, gaps included. Mask
    // 0x0FF0 gives lo = 4 and length = 63 - 52 - 4 + 1 = 8. A zero mask means the full width of
    // the group.
    if (const std::uint64_t mask = description.bitmask) {
        lo = unsigned(std::countr_zero(mask));
        length = unsigned(63 - std::countl_zero(mask)) - lo + 1;
        if (lo > 0) {
            // A reader of the DBC gets the field already shifted down by `lo` bits, so the factor
            // has to grow by 2^lo to give the same real value. A factor of 0.0625 with lo = 4
            // becomes 1; the tolerance turns a result that misses 1 by rounding into exactly 1.
            signal.factor *= std::ldexp(1.0, int(lo));
            if (std::abs(signal.factor - 1.0) < 1e-12)
                signal.factor = 1.0;
        }
    }
    signal.length = std::uint16_t(length);
    const unsigned first = group.firstSlot * 8;
    // Intel signals start at their lowest bit, Motorola signals at their highest, counted inside a
    // byte. For mask 0x0FF0 in a group at slot 1, Intel gives 8 + 4 = 12 and Motorola 8 + (11 & 7)
    // = 11.
    signal.startBit = std::uint16_t(lsbFirst ? first + lo : first + ((lo + length - 1) & 7));

    if (const vellora::Enumeration* names = description.enumeration) {
        for (const vellora::Enumeration::Entry& entry : names->entries()) {
            vellora::Var raw = entry.value;
            // The value table is keyed by raw values, so the entry's real value is converted back
            // through the object when there is one. A raw value that stays undefined ends up under
            // key 0.
            if (description.object)
                raw = description.object->rawFromReal(entry.value);
            std::uint64_t value = 0;
            if (raw.isFloating())
                value = std::uint64_t(vellora::truncateToUInt64(raw.toDouble()));
            else if (raw.isDefined())
                value = raw.payload();
            // The key must match the shifted field, not the whole raw value: with mask 0xF0, raw
            // 0x20 becomes key 2.
            if (description.bitmask)
                value >>= lo;
            signal.valueTable[std::uint32_t(value)] = entry.name.toUtf8();
        }
    }
}

} // namespace

// Appends the message to the network and returns it there, so that the caller can add the
// transmitter and the cycle time.
DbcMessage& CANTeleMsg::toDbcMessage(DbcNetwork& network, const CanTeleChannel& channel) const
{
    DbcMessage& message = network.addMessage();
    message.setName(
        String(String("CTele%1_M%2").arg(channel.channelNumber()).arg(number_)).toUtf8());
    const CanIdAccessor* id = idAccessor();
    message.setId((id ? id->id() : 0) | (isExtended() ? DbcMessage::kExtendedBit : 0));
    const double size = bytes_ ? optionScaledValue(*bytes_) : 8.0;
    // Clamping comes before the cast because converting an out-of-range double to a 16-bit integer
    // is undefined.
    message.setSize(std::uint16_t(std::clamp(std::trunc(size), 0.0, 65535.0)));

    TelemetryParameterBuilder builder(
        *this, definition().endianMode() == vellora::EndianMode::LittleEndian, byteCount());
    // Groups and slot widths are read from the builder after this call. A group with several
    // descriptions yields one signal for each, all over the same bytes.
    builder.build();
    for (const TelemetrySlotGroup& group : builder.groups()) {
        const bool lsbFirst = sentLsbFirst(builder, group);
        for (const sdlm::ParamSetup& description : group.descriptions)
            addSignal(message, group, lsbFirst, description);
    }
    return message;
}

bool exportCanTelemetryDbc(const CanTeleChannel& channel, const String& path)
{
    DbcDatabase database;
    DbcNetwork& network = database.addNetwork();
    const std::string node = sanitizeDbcName(channel.definition().name().trimmed());
    network.setName(node + "_" +
                    String(String(translate("CTele%1")).arg(channel.channelNumber())).toUtf8());
    network.setNodeNames({node});
    for (unsigned i = 0; i < channel.messageCount(); ++i) {
        const CANTeleMsg* message = channel.messageAt(i);
        if (!message)
            continue;
        const CanIdAccessor* id = message->idAccessor();
        // A message is left out when it has both identifier 0 and no bytes; one of the two alone
        // still exports it.
        if ((id ? id->id() : 0) == 0 && message->byteCount() == 0)
            continue;
        DbcMessage& dbc = message->toDbcMessage(network, channel);
        dbc.setTransmitter(node);
        if (vellora::Option* rate = message->rateOption())
            dbc.setCycleTime(vellora::truncateToInt64(optionScaledValue(*rate)));
    }
    return DbcWriter::writeFile(database, path.toUtf8());
}

} // namespace korr
