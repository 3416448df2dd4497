/*
 * Finds the CAN telemetry channels a definition declares by matching option names, and turns each
 * message to and from its clipboard text. CanTeleChannelList::rebuild makes channels from 1
 * upwards; a channel scans the options, creates a CANTeleMsg at the first slot option that names
 * its number and then hands it its slots. The message looks up its own settings in its
 * constructor, before it has slots, so widths and byte counts mean something only once the channel
 * is built. Option values stay in the definition: reads and writes go straight to the options.
 */
#include "app/telemetry/model/CanTeleChannel.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <algorithm>
#include <regex>
#include <string>

namespace korr {

namespace {

// Passed with each option write in this file.
constexpr std::uint8_t kMessageWriteFlags = 2;

vellora::Option* findOption(vellora::Vdf& vdf, const String& name)
{
    return vdf.findOption(name, false, true);
}

String twoDigits(unsigned number)
{
    return String("%1").arg(number, 2, 10, '0');
}

// A run of decimal digits, held at `limit` + 1 so that a long run cannot
// overflow.
unsigned boundedNumber(const std::wstring& digits, unsigned limit)
{
    unsigned value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + unsigned(c - L'0');
        // With limit 64, "100" runs through 1, 10 and 100 and answers 65, which the caller still
        // sees as out of range.
        if (value > limit)
            return limit + 1;
    }
    return value;
}

std::int64_t optionInteger(vellora::Option& option)
{
    return vellora::truncateToInt64(optionScaledValue(option));
}

void writeScaledUInt32(vellora::Option& option, std::uint32_t value)
{
    option.writeScaled(vellora::Var::ofUInt32(value), {}, kMessageWriteFlags);
}

// The integer an attribute text holds; false when it holds none.
bool attributeInteger(const DomElement& element, const wchar_t* name, std::int64_t& value)
{
    bool found = false;
    const String& text = element.attribute(String(name), &found);
    if (!found)
        return false;
    // stoll throws for text without a number and for one beyond 64 bits; both end as false.
    try {
        std::size_t used = 0;
        const std::string digits = text.toStdString();
        value = std::stoll(digits, &used, 10);
        // "12ab" converts to 12 but uses only two of four characters, so it is refused.
        return used == digits.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool attributeDouble(const DomElement& element, const wchar_t* name, double& value)
{
    bool found = false;
    const String& text = element.attribute(String(name), &found);
    if (!found)
        return false;
    try {
        std::size_t used = 0;
        const std::string digits = text.toStdString();
        value = std::stod(digits, &used);
        return used == digits.size();
    } catch (const std::exception&) {
        return false;
    }
}

String integerText(std::int64_t value)
{
    return String(std::to_string(value));
}

String doubleText(double value)
{
    return vellora::Var::ofDouble(value).toString();
}

} // namespace

// ---------------------------------------------------------------------------

CANTeleMsg::CANTeleMsg(const CanIdTable& table, unsigned channel, unsigned number,
                       vellora::Vdf& vdf)
    : TelemetryStream(vdf), number_(number), standard_(CanIdTable::at(table.standardIds(), number)),
      extended_(CanIdTable::at(table.extendedIds(), number))
{
    // For channel 1, message 3 the names tried are "ctele1 id3 ext", "ctele1 Extended03" and
    // "ctele1 id03 ext"; once one is found the others are not looked up.
    const String prefix = String("ctele%1").arg(channel);
    const String nn = twoDigits(number);
    for (const String& name :
         {prefix + String(" id%1 ext").arg(number), prefix + String(" Extended%1").arg(nn),
          prefix + String(" id%1 ext").arg(nn)})
        if (!extendedFlag_)
            extendedFlag_ = findOption(vdf, name);
    rate_ = findOption(vdf, prefix + String(" m%1 rate").arg(nn));
    if (!rate_)
        rate_ = findOption(vdf, prefix + String(" rate%1").arg(number));
    bytes_ = findOption(vdf, prefix + String(" m%1 bytes").arg(nn));
    disable_ = findOption(vdf, prefix + String(" m%1 disable").arg(nn));
    for (unsigned b = 1; b <= 8; ++b) {
        vellora::Option* flag = findOption(vdf, prefix + String(" m%1.%2 lsb").arg(nn).arg(b));
        if (!flag)
            flag = findOption(vdf, prefix + String(" m%1.%2 bigend").arg(nn).arg(b));
        if (!flag)
            continue;
        // Reached only for a flag that exists, so a message without byte-order options reserves no
        // flags. The names count bytes from 1, the flag positions from 0.
        reserveFlags(8);
        placeFlag(b - 1, *flag);
    }
    fixedValuesEnabled_ = !definitionHasDefine(vdf, String("DISABLE_CAN_TELE_FIXED_VALS"));
}

bool CANTeleMsg::isExtended() const
{
    return extendedFlag_ && optionScaledValue(*extendedFlag_) != 0.0;
}

CanIdAccessor* CANTeleMsg::idAccessor() const
{
    // Falls through to the standard accessor when the message is marked extended but the table has
    // no extended entry for its number.
    if (isExtended() && extended_)
        return extended_.get();
    return standard_.get();
}

bool CANTeleMsg::refersToWord(unsigned index) const
{
    const vellora::EcuComCode code = slotComCode(index);
    return code.isValid() && !code.isEmpty() && code.size() == 2;
}

unsigned CANTeleMsg::computedByteCount() const
{
    // Walks back from the last slot, so the first used one found decides. A used slot 5 gives 6
    // bytes; a used slot 4 gives 6 when its code names a 2-byte value, else 5. An odd slot counts
    // one byte whatever its code, as values of two bytes start at even slots.
    for (unsigned i = slotCount(); i-- > 0;) {
        if (!slotUsed(i))
            continue;
        if (i % 2 == 1)
            return i + 1;
        return refersToWord(i) ? i + 2 : i + 1;
    }
    return 0;
}

unsigned CANTeleMsg::byteCount() const
{
    if (!bytes_)
        return computedByteCount();
    // Clamped before the conversion, so a negative option value gives 0 instead of wrapping to a
    // huge count.
    return unsigned(std::clamp<std::int64_t>(optionInteger(*bytes_), 0, 0xFFFFFFFF));
}

void CANTeleMsg::syncByteCount()
{
    if (!bytes_)
        return;
    const unsigned computed = computedByteCount();
    // The comparison keeps an unchanged count from causing a write.
    if (optionScaledValue(*bytes_) != double(computed))
        writeScaledUInt32(*bytes_, computed);
}

unsigned CANTeleMsg::slotWidth(unsigned index) const
{
    if (!slotUsed(index))
        return 1;
    // Two bytes wide needs an even index and a code for a 2-byte value; an odd slot is always one
    // byte.
    if (index % 2 != 0 || !refersToWord(index))
        return 1;
    const unsigned next = index + 1;
    if (!slotUsed(next))
        return 2;
    // The following slot is in use. If it has a valid code of its own it sends its own byte, which
    // leaves this slot one byte; otherwise the 2-byte value still covers both.
    return slotComCode(next).isValid() ? 1 : 2;
}

String CANTeleMsg::messageText() const
{
    ArchiveXml archive(ArchiveWrite);
    archive.beginElement(L"ctele_msg");
    auto attribute = [&](const wchar_t* name, String value) {
        transferAttribute(archive, name, value);
    };
    // An attribute is written only for a setting the message has. Applying the text to another
    // message therefore leaves alone those settings that the source message lacked.
    if (CanIdAccessor* id = idAccessor())
        attribute(L"canid", integerText(id->id()));
    if (bytes_)
        attribute(L"bytes", integerText(optionInteger(*bytes_)));
    if (extendedFlag_)
        attribute(L"extended", integerText(optionInteger(*extendedFlag_)));
    if (rate_)
        attribute(L"rate", doubleText(optionScaledValue(*rate_)));
    if (disable_)
        attribute(L"disable", integerText(optionInteger(*disable_)));
    for (unsigned i = 0; i < slotCount(); ++i) {
        archive.beginElement(L"slot");
        attribute(L"idx", integerText(i));
        if (vellora::Option* flag = flagObject(i))
            attribute(L"is_lsb", integerText(optionInteger(*flag)));
        if (slotUsed(i)) {
            const vellora::Var raw = slotRawValue(i);
            // The integer payload is taken as unsigned 32 bits, so a code with its top bit set is
            // written as a positive number: 0xFFFFFFFF becomes 4294967295. applyMessageText
            // narrows it back the same way.
            const std::int64_t code = raw.isFloating() ? vellora::truncateToInt64(raw.toDouble())
                                                       : std::int64_t(std::uint32_t(raw.payload()));
            attribute(L"raw", integerText(code));
            const vellora::EcuComCode cc = slotComCode(i);
            // Names each parameter at the code's address, possibly several. applyMessageText does
            // not read these elements; a slot is restored from "raw" alone.
            if (cc.isValid() && !cc.isEmpty())
                for (int p = 0; p < definition().parameterCount(); ++p) {
                    vellora::Parameter* parameter = definition().parameterAt(p);
                    if (!parameter || parameter->address().address != cc.address())
                        continue;
                    archive.beginElement(L"param");
                    attribute(L"name", parameter->name());
                    archive.endElement();
                }
        }
        archive.endElement();
    }
    archive.endElement();
    String text;
    archive.writeToString(text, false);
    return text;
}

// Settings are applied first, then the slots in text order. Options the message lacks and
// attributes that are absent or no number are passed over, except in a slot, where both values
// default to 0.
void CANTeleMsg::applyMessageText(const String& text)
{
    try {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        const DomElement* root = archive.dom().rootElement();
        if (!root || root->name() != String("ctele_msg"))
            return;
        std::int64_t value = 0;
        double real = 0.0;
        if (bytes_ && attributeInteger(*root, L"bytes", value))
            bytes_->writeScaled(vellora::Var::ofInt64(value), {}, kMessageWriteFlags);
        if (extendedFlag_ && attributeInteger(*root, L"extended", value))
            extendedFlag_->writeScaled(vellora::Var::ofInt64(value), {}, kMessageWriteFlags);
        if (rate_ && attributeDouble(*root, L"rate", real))
            rate_->writeScaled(vellora::Var::ofDouble(real), {}, kMessageWriteFlags);
        if (disable_ && attributeInteger(*root, L"disable", value))
            disable_->writeScaled(vellora::Var::ofInt64(value), {}, kMessageWriteFlags);
        // Must follow the "extended" write above: idAccessor asks the extended option which
        // accessor applies, so with the old flag the identifier could land in the wrong one.
        if (CanIdAccessor* id = idAccessor(); id && attributeInteger(*root, L"canid", value))
            id->setId(std::uint32_t(value));
        for (const DomNode* node = root->firstChild(); node; node = node->nextSibling()) {
            const DomElement* slot = node->asElement();
            if (!slot || slot->name() != String("slot"))
                continue;
            std::int64_t index = -1;
            // The range test makes the conversion to unsigned below lossless; an index the message
            // has no slot for drops out at the null tests.
            if (!attributeInteger(*slot, L"idx", index) || index < 0 || index > 0xFFFF)
                continue;
            const unsigned i = unsigned(index);
            // A slot without "is_lsb" sets its flag to 0.
            std::int64_t lsb = 0;
            attributeInteger(*slot, L"is_lsb", lsb);
            if (vellora::Option* flag = flagObject(i))
                flag->writeScaled(vellora::Var::ofInt64(lsb), {}, kMessageWriteFlags);
            vellora::Option* option = slotObject(i);
            if (!option)
                continue;
            std::int64_t raw = 0;
            attributeInteger(*slot, L"raw", raw);
            const vellora::Var current = option->readRaw({});
            vellora::Var written = vellora::Var::ofUInt32(std::uint32_t(raw));
            // Keeps the kind of comms code the slot holds now, since the text carries only the
            // number. A slot that holds no code gets a plain 32-bit value.
            if (current.isCommCode())
                written.setType(current.code());
            option->writeRaw(written, {}, kMessageWriteFlags);
        }
    } catch (const std::exception&) {
        // A text that does not read changes what was applied so far only.
    }
}

// ---------------------------------------------------------------------------

CanTeleChannel::CanTeleChannel(unsigned channel, vellora::Vdf& vdf)
    : channel_(channel), vdf_(vdf), table_(vdf, channel, CanIdTable::Form::Telemetry)
{
    // "ctele1 m03w2" gives message 3, width 2, slot 2 and so byte offset 2. The pattern is
    // anchored only at the start, so text after the slot number does not prevent a match.
    const String pattern = String("^ctele%1 m([0-9]{2})([wb])([0-9]+)").arg(channel);
    const std::wregex slotName(pattern.toStdWString(),
                               std::regex_constants::extended | std::regex_constants::icase);
    for (int i = 0; i < vdf.optionCount(); ++i) {
        vellora::Option* option = vdf.optionAt(i);
        if (!option)
            continue;
        const String name = option->name();
        const std::wstring text = name.toStdWString();
        std::wsmatch match;
        if (!std::regex_search(text, match, slotName))
            continue;
        // Two digits at most, so neither the conversion nor the message list can grow past 99.
        const unsigned number = unsigned(std::stoul(match[1].str()));
        // Number 0 would wrap the index number - 1 used below.
        if (number == 0)
            continue;
        const unsigned width = (match[2].str() == L"w" || match[2].str() == L"W") ? 2 : 1;
        // Held at 65 for larger numbers, which the offset test below refuses for bytes (64) and
        // words (128) alike.
        const unsigned slot = boundedNumber(match[3].str(), CANTeleMsg::kMaxBytes);
        if (slot == 0)
            throw InvalidCTeleSetup(
                String(translate("CAN message %1: '%2' names slot 0; slots count from 1."))
                    .arg(number)
                    .arg(name));
        // Slot 0 has to be refused before this subtraction, which is unsigned and would wrap. Word
        // slot 32 starts at byte 62 and is the last accepted; word slot 33 starts at 64.
        const unsigned offset = (slot - 1) * width;
        if (offset >= CANTeleMsg::kMaxBytes)
            throw InvalidCTeleSetup(
                String(translate("CAN message %1: '%2' starts at byte %3, past the %4 bytes "
                                 "of the longest CAN frame."))
                    .arg(number)
                    .arg(name)
                    .arg(offset)
                    .arg(CANTeleMsg::kMaxBytes));
        // Options may come in any order, so the list grows to the highest number met and skipped
        // numbers stay null. Users of messageAt must expect such gaps.
        if (messages_.size() < number)
            messages_.resize(number);
        if (!messages_[number - 1])
            messages_[number - 1] = makeRC<CANTeleMsg>(table_, channel, number, vdf);
        // Only a slot starting at the same byte is reported: "m01w1" and "m01b1" collide at offset
        // 0, whichever comes first.
        if (vellora::Option* taken = messages_[number - 1]->addSlot(offset, *option))
            throw InvalidCTeleSetup(
                String(translate(
                           "CAN message %1 offset %2 already occupied by '%3' when adding '%4'."))
                    .arg(number)
                    .arg(offset)
                    .arg(taken->name())
                    .arg(name));
    }
    // Leaves the channel options null; rebuild takes a channel without messages as the end of the
    // list.
    if (messages_.empty())
        return;
    const String prefix = String("ctele%1").arg(channel);
    speed_ = findOption(vdf, prefix + String(" speed"));
    bitRate_ = findOption(vdf, prefix + String(" bit rate"));
    rate_ = findOption(vdf, prefix + String(" rate"));
    enable_ = findOption(vdf, prefix + String(" enable"));
}

CANTeleMsg* CanTeleChannel::messageAt(unsigned index) const
{
    return index < messages_.size() ? messages_[index].get() : nullptr;
}

void CanTeleChannelList::rebuild(vellora::ICalibration* calibration)
{
    // Cleared before building and filled only at the end through a local list, so an exception
    // from a channel leaves the list empty, not half built.
    channels_.clear();
    calibration_ = calibration;
    vellora::Vdf* vdf = calibration ? calibration->vdf() : nullptr;
    if (!vdf)
        return;
    std::vector<RCPtr<CanTeleChannel>> built;
    for (unsigned n = 1; n <= kMaxChannels; ++n) {
        RCPtr<CanTeleChannel> channel = makeRC<CanTeleChannel>(n, *vdf);
        // The first gap ends the search: with channels 1 and 3 declared, only channel 1 is listed.
        if (channel->messageCount() == 0)
            break;
        built.push_back(std::move(channel));
    }
    channels_ = std::move(built);
}

CanTeleChannel* CanTeleChannelList::channelAt(unsigned index) const
{
    return index < channels_.size() ? channels_[index].get() : nullptr;
}

bool HasCanTelemetry(vellora::ICalibration* calibration)
{
    // Builds and discards the whole list on each call, so the answer follows the current
    // definition but costs a scan of its options for each channel tried.
    try {
        CanTeleChannelList list;
        list.rebuild(calibration);
        return list.channelCount() > 0;
    } catch (const Exception& e) {
        logging::logWarning("CAN Telemetry Definition in ECU Definition File is Invalid:\n\n",
                            e.message());
        return false;
    }
}

} // namespace korr
