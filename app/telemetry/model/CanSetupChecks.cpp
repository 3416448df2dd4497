/*
 * Answers questions about a CAN setup for display: channel names, whether messages conflict, and
 * readable reports of what is sent and received. The enabled test and the identifier lookup are
 * shared building blocks; the conflict check uses both, and the report reuses the identifier
 * lookup and the channel name. The functions keep no state, so each call reads the options again
 * and reflects their current values.
 */
#include "app/telemetry/model/CanSetupChecks.h"

#include "app/telemetry/model/CanIdTable.h"
#include "app/telemetry/model/CanRxChannel.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/Var.h"

#include <cstdio>
#include <string>

namespace korr {

namespace {

// The channel number a row's second cell gives; 0 when it gives none.
unsigned channelOfCell(const String& cell)
{
    // One leading plus sign is accepted, so "+3" gives 3, while "-3" or "3a" gives 0. The limit of
    // nine digits keeps the sum within 32 bits, as 999999999 still fits.
    std::string text = cell.trimmed().toUtf8();
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    if (text.empty() || text.size() > 9)
        return 0;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + unsigned(c - '0');
    }
    return value;
}

String messageNumbers(const char* text, unsigned first, unsigned second)
{
    return String(translate(text)).arg(first).arg(second);
}

} // namespace

String canChannelName(const vellora::Vdf& vdf, unsigned channelNumber)
{
    String name;
    for (const std::vector<String>& row : vdf.systemConstants()) {
        if (row.size() < 3 || row[0] != String("CAN_CHANNEL_NAME") || row[2].empty())
            continue;
        // Channel 0 is excluded because an unreadable cell also gives 0 and would otherwise match.
        // The loop runs on after a hit, so the last matching row decides the name.
        if (channelNumber != 0 && channelOfCell(row[1]) == channelNumber)
            name = row[2];
    }
    return name;
}

String canChannelTabName(const vellora::Vdf& vdf, unsigned channelNumber)
{
    const String name = canChannelName(vdf, channelNumber);
    return name.empty() ? String(String(translate("CAN %1")).arg(channelNumber)) : name;
}

bool isCanMessageEnabled(const CANTeleMsg& message)
{
    vellora::Option* disable = message.disableOption();
    // The option says "disabled", so its sense is inverted here: 0 means enabled, and a message
    // without the option counts as enabled.
    return !disable || optionScaledValue(*disable) == 0.0;
}

std::uint32_t canMessageId(const CANTeleMsg& message)
{
    const CanIdAccessor* id = message.idAccessor();
    // A message without an accessor gets identifier 0, so two enabled messages of this kind count
    // as duplicates in the check below.
    return id ? id->id() : 0;
}

// Returns the first problem found, or an empty text. Duplicate identifiers are looked for across
// all enabled messages before mixed identifier kinds, and the state of the current message comes
// last, so a conflict elsewhere hides the hint that the current message is disabled.
String canTelemetryProblem(const CanTeleChannel& channel, const CANTeleMsg* current)
{
    const unsigned count = channel.messageCount();
    // Gives null for a missing message as well as for a disabled one, so both loops skip the two
    // cases alike.
    const auto enabledAt = [&channel](unsigned index) -> const CANTeleMsg* {
        const CANTeleMsg* message = channel.messageAt(index);
        return message && isCanMessageEnabled(*message) ? message : nullptr;
    };
    for (unsigned i = 0; i < count; ++i) {
        const CANTeleMsg* first = enabledAt(i);
        if (!first)
            continue;
        const std::uint32_t id = canMessageId(*first);
        for (unsigned j = 0; j < count; ++j) {
            const CANTeleMsg* other = j == i ? nullptr : enabledAt(j);
            // Just the numeric identifiers are compared, so a standard 0x100 and an extended 0x100
            // are duplicates. If messages 2 and 5 collide, the outer loop reaches 2 first and the
            // text names 2, then 5.
            if (other && canMessageId(*other) == id)
                return messageNumbers("Message %1 uses the same CAN ID as Message %2.", i + 1,
                                      j + 1);
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        const CANTeleMsg* first = enabledAt(i);
        if (!first)
            continue;
        const bool extended = first->isExtended();
        for (unsigned j = 0; j < count; ++j) {
            const CANTeleMsg* other = j == i ? nullptr : enabledAt(j);
            if (other && other->isExtended() != extended)
                return extended ? messageNumbers(
                                      "Message %1 has an extended CAN ID, Message %2 does not.",
                                      i + 1, j + 1)
                                : messageNumbers(
                                      "Message %1 has an extended CAN ID, Message %2 does not.",
                                      j + 1, i + 1);
        }
    }
    if (current && !isCanMessageEnabled(*current))
        return String(translate("Current message is not enabled."));
    return String();
}

String canIdShownText(const CanIdAccessor* id, bool extended, bool hexIds)
{
    // Without an accessor the text is empty instead of showing an identifier of 0.
    return id ? id->idText(extended, hexIds ? 16 : 10) : String();
}

TelemetryDetails canTelemetryReport(const CanTeleChannel& channel)
{
    TelemetryDetails doc;
    doc.title =
        String(translate("Telemetry information for CAN channel %1")).arg(channel.channelNumber());
    const String name = canChannelName(channel.definition(), channel.channelNumber());
    if (!name.empty())
        doc.title += String(": ") + name;
    for (unsigned m = 0; m < channel.messageCount(); ++m) {
        // A missing message still adds its section, with no title or rows, so section m stays the
        // one for message m + 1.
        TelemetryDetails::Section section;
        const CANTeleMsg* message = channel.messageAt(m);
        if (message) {
            const std::uint32_t id = canMessageId(*message);
            const bool extended = message->isExtended();
            section.title = String(translate("CAN message %1")).arg(m + 1) +
                            String(translate("<br />CAN ID: %1 (%2) - %3"))
                                .arg(canIdText(id, extended, 16))
                                .arg(canIdText(id, extended, 10))
                                .arg(translate(extended ? "extended" : "standard"));
            for (unsigned i = 0; i < message->slotCount(); ++i) {
                const unsigned width = message->slotWidth(i);
                // A referenced object takes precedence; a slot in use without one shows its raw
                // value as a fixed row, and any other slot becomes an empty row. Every slot thus
                // gives one row, in slot order.
                if (vellora::EcuObject* object = message->referencedObject(i))
                    section.rows.push_back(TelemetryDetails::row(*object, width, i, true));
                else if (message->slotUsed(i))
                    section.rows.push_back(
                        TelemetryDetails::fixedRow(message->slotRawValue(i), width, i));
                else
                    section.rows.push_back(TelemetryDetails::emptyRow(width, i));
            }
        }
        doc.sections.push_back(std::move(section));
    }
    if (vellora::Option* speed = channel.speedOption())
        doc.footer += String(translate("CAN Speed: %1<br />")).arg(speed->valueText({}));
    if (vellora::Option* bitRate = channel.bitRateOption()) {
        const std::int64_t value = vellora::truncateToInt64(optionScaledValue(*bitRate));
        char digits[24];
        // The mask limits the output to 32 bits, so a negative value shows as eight digits, -1 as
        // FFFFFFFF. Small values are padded to four digits: 28 shows as 001C.
        std::snprintf(digits, sizeof digits, "%04llX",
                      static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
        doc.footer += String(translate("CAN Bit Rate: 0x%1<br />")).arg(digits);
    }
    doc.footer += String(translate("All CAN codes are displayed as 16 or 32 bit values.<br />"));
    doc.footer += String(translate("A '*' indicates that the value transmitted is the most "
                                   "significant byte of a 2 byte value."));
    return doc;
}

String canRxWordsText(const CANRxMessage& message, vellora::ICalibration* calibration)
{
    String text;
    for (unsigned i = 0; i < CANRxMessage::kWordCount; ++i) {
        // The separator is added before the word is looked up, so a missing or undefined word
        // still leaves its place in the text. If just the second word is absent, two spaces stand
        // between the first and the third.
        if (i > 0)
            text += String(" ");
        vellora::Parameter* word = message.word(i);
        if (!word)
            continue;
        // The value is converted to the word's raw type before formatting, so the digits follow
        // that type and not the type the read returned.
        const vellora::Var raw = word->peekRaw(0, calibration);
        if (raw.isUndefined())
            continue;
        const String hex = raw.convertedTo(word->rawType(calibration)).toHexString();
        text += hex.mid(2);
    }
    return text;
}

} // namespace korr
