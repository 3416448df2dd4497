/*
 * Binds a channel's settings and data slots to options found by name, then moves their values to
 * and from setup files. The constructor fixes the option pointers that the other methods work
 * through. Export fills an in-memory session through the parameter builder and TeleDetailsWriter,
 * and saves it last. Import lets TeleDetailsReader finish with the file before the first option is
 * written, and slotRaw turns its entries into raw option values. SerialTeleChannelList builds
 * channels by number until one has no slots.
 */
#include "app/telemetry/model/SerialTeleChannel.h"

#include "app/telemetry/model/TeleDetails.h"
#include "app/telemetry/model/TelemetryParameters.h"
#include "app/telemetry/model/TelemetrySetupIds.h"
#include "app/telemetry/model/TelemetrySetupRecords.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace korr {

namespace {

// The state a calibration stores with an import's writes: changed by the user.
constexpr std::uint8_t kImportWriteFlags = 2;

std::wregex namePattern(const char* format, unsigned channel)
{
    const String pattern = String(format).arg(channel);
    return std::wregex(pattern.toStdWString(),
                       std::regex_constants::extended | std::regex_constants::icase);
}

} // namespace

const char* SerialTeleChannel::settingSuffix(Setting setting)
{
    // Indexed by Setting, so the order has to follow the enum: Baud is 1 and gives " baud",
    // AlternativePort is 2 and gives " chan 0". An entry added to one without the other would bind
    // options to the wrong settings.
    static constexpr const char* suffixes[SettingCount] = {
        " count",   " baud",        " chan 0", " channel",   " checksum all", " checksum inv",
        " disable", " uart enable", " header", " mode 9bit", " mode odd",     " mode parity"};
    return setting < SettingCount ? suffixes[setting] : "";
}

SerialTeleChannel::SerialTeleChannel(unsigned channel, vellora::Vdf& vdf)
    : TelemetryStream(vdf), channel_(channel)
{
    for (unsigned s = 0; s < SettingCount; ++s) {
        const String name = String("tele%1%2").arg(channel).arg(settingSuffix(Setting(s)));
        settings_[s] = vdf.findOption(name, false, true);
    }

    // Exactly two digits are required, so std::stoul below yields 0 to 99 and cannot overflow. The
    // space after the channel number keeps channel 1 from claiming "tele11 data01".
    const std::wregex data = namePattern("^tele%1 data([0-9]{2})$", channel);
    const std::wregex flag = namePattern("^tele%1 data([0-9]{2}) bigend$", channel);
    for (int i = 0; i < vdf.optionCount(); ++i) {
        vellora::Option* option = vdf.optionAt(i);
        if (!option)
            continue;
        const String name = option->name();
        const std::wstring text = name.toStdWString();
        std::wsmatch match;
        // Both tests fill the same match object, so match[1] holds the slot digits of whichever
        // pattern fitted. It points into text, which must stay alive until then.
        const bool isData = std::regex_match(text, match, data);
        if (!isData && !std::regex_match(text, match, flag))
            continue;
        const unsigned number = unsigned(std::stoul(match[1].str()));
        if (number == 0)
            throw InvalidSerialTelemetrySetup(
                String(translate("Telemetry channel %1: '%2' names slot 0; slots count from 1."))
                    .arg(channel)
                    .arg(name));
        const unsigned index = number - 1;
        vellora::Option* taken = isData ? placeSlot(index, *option) : placeFlag(index, *option);
        if (taken)
            throw InvalidSerialTelemetrySetup(
                String(translate(
                    "Telemetry channel %1, offset %2 already occupied by '%3' when adding '%4'."))
                    .arg(channel)
                    .arg(index)
                    .arg(taken->name())
                    .arg(name));
    }
    fixedValuesEnabled_ = !definitionHasDefine(vdf, String("DISABLE_SERIAL_TELE_FIXED_VALS"));
}

unsigned SerialTeleChannel::leadingSlotCount() const
{
    // Counting stops at the first gap: with slots 0, 1 and 3 used the result is 2.
    unsigned count = 0;
    while (count < slotCount() && slotUsed(count))
        ++count;
    return count;
}

unsigned SerialTeleChannel::byteCount() const
{
    const unsigned leading = leadingSlotCount();
    vellora::Option* count = countOption();
    if (!count)
        return leading;
    // A negative count compares as a large unsigned number.
    const auto limit = static_cast<unsigned>(vellora::truncateToInt64(optionScaledValue(*count)));
    // With 6 leading slots, a count of 4 gives 4 and a count of 10 gives 6.
    return std::min(leading, limit);
}

void SerialTeleChannel::syncByteCount()
{
    vellora::Option* count = countOption();
    if (!count)
        return;
    const unsigned leading = leadingSlotCount();
    if (optionScaledValue(*count) != double(leading))
        writeOptionInteger(*count, std::int32_t(leading));
}

namespace {

// The low byte of the option's integer value.
std::uint8_t lowByte(vellora::Option& option)
{
    // Wraps rather than clamps: 300 gives 44 and -1 gives 255.
    return std::uint8_t(std::uint64_t(vellora::truncateToInt64(optionScaledValue(option))) & 0xFF);
}

// The option's value text as an unsigned decimal number; false for any
// other text.
bool decimalText(vellora::Option& option, std::uint32_t& value)
{
    const std::string text = option.valueText({}).trimmed().toUtf8();
    // The largest 32-bit value, 4294967295, has ten digits. The length limit also keeps the 64-bit
    // sum below from overflowing.
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + unsigned(c - '0');
    }
    // Ten digits can still be too large, as in 4294967296.
    if (number > 0xFFFFFFFFu)
        return false;
    value = std::uint32_t(number);
    return true;
}

void writeUnsigned(vellora::Option* option, std::uint32_t value, std::uint32_t type)
{
    if (option)
        option->writeScaled(vellora::Var(value, type), {}, kImportWriteFlags);
}

// The slot entry as the raw value of a data option of `bytes` bytes; the
// empty code when the address does not fit the option's form.
std::uint64_t slotRaw(const TeleSlotEntry& entry, unsigned bytes)
{
    // A fixed entry has 0x7F as its high byte and the low eight bits of the value below it: 0x1A5
    // becomes 0x7FA5.
    if (entry.fixed)
        return 0x7F00u | (entry.fixedValue & 0xFF);
    const vellora::EcuComCode& code = entry.code;
    if (bytes >= 4)
        return code.encode32().value_or(0);
    if (bytes == 3)
        return code.encode24().value_or(0);
    // Options of one or two bytes get the 16-bit form, used here for addresses up to 0x1FFF and
    // sizes up to 2; a code at 0x2000 gives 0.
    if (code.address() > 0x1FFF || code.size() > 2)
        return 0;
    return code.encode16();
}

} // namespace

void SerialTeleChannel::writeSetup(Zephrin5::LegacySession& session) const
{
    session.gotoRoot();
    if (!appendAndEnter(session, teleids::kDetailsItem))
        return;
    // A setting without an option is left out of the file, and the reader then supplies its
    // default.
    auto byteOf = [&session](std::uint16_t vid, vellora::Option* option) {
        if (option)
            session.setUInt8(vid, lowByte(*option));
    };
    byteOf(teleids::kHeaderByte, headerOption());
    byteOf(teleids::kChecksumAll, checksumAllOption());
    byteOf(teleids::kChecksumInverted, checksumInvertedOption());
    // Baud is taken from the option's text. Text that is not a plain decimal number leaves the
    // value out, and the reader then reports 9600.
    std::uint32_t baud = 0;
    if (baudOption() && decimalText(*baudOption(), baud))
        session.setUInt32(teleids::kBaud, baud);
    byteOf(teleids::kByteCount, countOption());
    byteOf(teleids::kMode9Bit, mode9BitOption());
    byteOf(teleids::kModeOdd, modeOddOption());
    byteOf(teleids::kModeParity, modeParityOption());
    byteOf(teleids::kUartEnable, uartEnableOption());
    byteOf(teleids::kChannel, channelOption());
    const unsigned bytes = byteCount();
    // Two more than the data bytes, so 6 bytes are stored as 8. The reader sizes its slot table
    // from this value.
    session.setUInt8(teleids::kFrameSize, std::uint8_t((bytes + 2) % 256));
    ZP5_createBookmark(session.currentItem());

    // build() has to run before the writer, which walks the groups held by the builder. The
    // details item is still current, so the writer's items land beneath it.
    TelemetryParameterBuilder builder(
        *this, definition().endianMode() == vellora::EndianMode::LittleEndian, bytes);
    builder.build();
    TeleDetailsWriter(builder, session).writeAll();
    session.gotoRoot();
}

void SerialTeleChannel::exportSetup(const String& path) const
{
    Zephrin5::LegacySession session;
    writeSetup(session);
    if (session.save(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
        throw Exception(
            String(translate("The telemetry setup could not be saved to '%1'.")).arg(path));
}

void SerialTeleChannel::importSetup(const String& path, std::vector<String>& missing,
                                    const vellora::Vdf& definition)
{
    importSetup(Zephrin5::Location::path(path.toUtf16()), missing, definition);
}

void SerialTeleChannel::importSetup(const Zephrin5::Location& source, std::vector<String>& missing,
                                    const vellora::Vdf& definition)
{
    TeleDetailsReader reader(definition);
    {
        // The inner block ends the session before any option is written; the reader keeps its
        // results in its own members.
        Zephrin5::LegacySession session;
        reader.read(session, source);
    }
    if (!definition.calibration())
        throw Exception(translate("Calibration is not bound to ECU definition."));

    // A value absent from the file arrives as the reader's default and is still written over what
    // the option held.
    const TeleDetailsHeader& h = reader.header();
    writeUnsigned(headerOption(), h.header, vellora::VarType::UInt8);
    writeUnsigned(checksumInvertedOption(), h.checksumInverted, vellora::VarType::UInt8);
    writeUnsigned(checksumAllOption(), h.checksumAll, vellora::VarType::UInt8);
    // Written as text, the form in which writeSetup reads it.
    if (vellora::Option* baud = baudOption())
        baud->writeText(String("%1").arg(h.baud), {}, kImportWriteFlags);
    writeUnsigned(countOption(), h.count, vellora::VarType::UInt32);
    writeUnsigned(mode9BitOption(), h.mode9Bit, vellora::VarType::UInt8);
    writeUnsigned(modeOddOption(), h.modeOdd, vellora::VarType::UInt8);
    writeUnsigned(modeParityOption(), h.modeParity, vellora::VarType::UInt8);
    writeUnsigned(uartEnableOption(), h.uartEnable, vellora::VarType::UInt8);
    writeUnsigned(channelOption(), h.channel, vellora::VarType::UInt8);

    for (unsigned i = 0; i < slotCount(); ++i) {
        vellora::Option* option = slotObject(i);
        if (!option)
            continue;
        // The size bits of the option's type select the code form in slotRaw, so the same entry is
        // encoded differently for two-, three- and four-byte options.
        const std::uint32_t type = option->rawType();
        const unsigned bytes = type & vellora::VarType::SizeMask;
        option->writeRaw(vellora::Var(slotRaw(reader.slot(i), bytes), type), {}, kImportWriteFlags);
    }
    missing = reader.missing();
}

void SerialTeleChannelList::rebuild(vellora::ICalibration* calibration)
{
    channels_.clear();
    calibration_ = calibration;
    vellora::Vdf* vdf = calibration ? calibration->vdf() : nullptr;
    if (!vdf)
        return;
    // Channels gather in a local list, so a constructor that throws leaves channels_ cleared,
    // although calibration_ is already set.
    std::vector<RCPtr<SerialTeleChannel>> built;
    for (unsigned n = 1; n <= kMaxChannels; ++n) {
        RCPtr<SerialTeleChannel> channel = makeRC<SerialTeleChannel>(n, *vdf);
        // Data slots for channels 1 and 3 but none for 2 yield channel 1 alone.
        if (channel->slotCount() == 0)
            break;
        built.push_back(std::move(channel));
    }
    channels_ = std::move(built);
}

SerialTeleChannel* SerialTeleChannelList::channelAt(unsigned index) const
{
    return index < channels_.size() ? channels_[index].get() : nullptr;
}

bool HasSerialTelemetry(vellora::ICalibration* calibration)
{
    try {
        // Building the list is the test itself; a null calibration gives an empty list and so
        // false.
        SerialTeleChannelList list;
        list.rebuild(calibration);
        return list.count() > 0;
    } catch (const Exception& e) {
        logging::logWarning("Serial Telemetry Definition in ECU Definition File is Invalid:\n\n",
                            e.message());
        return false;
    }
}

} // namespace korr
