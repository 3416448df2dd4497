// The setup file of a CAN telemetry channel (".cts"): a structured-storage
// document whose item 198 holds the channel settings (1003 the version
// "00V01", 10013 speed in Hz, 12003 bit rate, 1150 rate, 1097 enable), and
// as its children, per used data slot, a slot item (100: name "CAN<m>
// Byte<k>" or "CAN<m> Word<k>" with m the message index, code, code kind,
// offset, storage type, byte order, the message identifier and the bytes the
// value covers) followed, for each parameter at the slot's memory, by its
// scaling item and a parameter item naming it and linking the two; then one
// item 122 per message (byte count, rate, enabled).
//
// The import looks the parameters up by name, so a setup survives a new
// definition version. Bounds of a file from another user: at most 8192 slot
// items and 8192 parameter items are read (99 messages of 64 bytes give
// fewer), names are cut at 1024 characters, and the message index of a
// name must be a message of the channel; the rest is ignored. Nothing is
// written before the file has been read whole. A message without standard
// identifier options writes identifier 0 and the import leaves it alone.
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/TelemetrySetupIds.h"
#include "app/telemetry/model/TelemetrySetupRecords.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "platform/files/FileSystem.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace korr {

namespace cts {
namespace {

// Passed with each option write of the import.
constexpr std::uint8_t kImportWriteFlags = 2;
constexpr std::uint16_t kMessageItem = 122;
constexpr std::uint16_t kSpeed = 10013;
constexpr std::uint16_t kBitRate = 12003;
constexpr std::uint16_t kRate = 1150;
constexpr std::uint16_t kEnable = 1097;
constexpr std::uint16_t kStorageType = 6050;
constexpr std::uint16_t kByteOrder = 6045;
constexpr std::uint16_t kStandardId = 1124;
constexpr std::uint16_t kExtendedId = 1144;
constexpr std::uint16_t kByteMask = 1090;
constexpr std::uint16_t kByteCount = 1041;
// Slot items of a full channel stay below this: 99 messages of 64 bytes make 6336.
constexpr std::uint32_t kMaxItems = 8192;
constexpr std::size_t kMaxNameLength = 1024;

// The storage data type of a value type (a Var type code).
std::uint8_t storageDataType(std::uint32_t type)
{
    switch (type) {
    case 1:
        return 11;
    case 2:
        return 7;
    case 3:
        return 24;
    case 4:
        return 3;
    case 8:
        return 20;
    case 17:
        return 35;
    case 34:
        return 27;
    case 35:
        return 28;
    case 36:
        return 29;
    case 68:
        return 1;
    case 72:
        return 0;
    case 129:
        return 10;
    case 130:
        return 9;
    case 131:
        return 26;
    case 132:
        return 5;
    case 136:
        return 22;
    default:
        return 255;
    }
}

// Reads a value only when its stored size is exactly that of T; absent or differently sized values
// give none. T at a call must therefore match what exportSetup put there: the channel's rate is a
// double, a message's rate a 64-bit integer under the same number.
template <class T>
std::optional<T> value(const Zephrin5::LegacySession& session, std::uint16_t vid)
{
    T out{};
    if (ZP5_getValue(session.currentItem(), vid, &out, sizeof out) != sizeof out)
        return std::nullopt;
    return out;
}

// Stores the bytes of content as they are, so T fixes the size in the file. The casts at the calls
// are part of the file format and cannot be dropped.
template <class T>
void put(Zephrin5::LegacySession& session, std::uint16_t vid, T content)
{
    ZP5_setValue(session.currentItem(), vid, &content, sizeof content);
}

String itemName(const Zephrin5::LegacySession& session)
{
    std::u16string text = session.getString(teleids::kName);
    // Cuts before the conversion, counting UTF-16 units.
    if (text.size() > kMaxNameLength)
        text.resize(kMaxNameLength);
    return String::fromUtf16(text.data(), text.size());
}

// The message index a slot item's name gives: the number after "CAN" (up to
// a blank); none for a name of another form. A name starting "CAN" without
// a number raises the text conversion error.
std::optional<std::int64_t> messageIndexOf(const String& name)
{
    const std::wstring text = name.toStdWString();
    if (text.rfind(L"CAN", 0) != 0)
        return std::nullopt;
    const std::size_t end = text.find(L' ', 3);
    // "CAN3 Word2" has its blank at position 4, so one character is taken and the index is 3, the
    // fourth message. Without a blank the rest of the name is the number.
    const std::wstring digits = text.substr(3, end == std::wstring::npos ? end : end - 3);
    return String(digits).toInt64();
}

std::int64_t optionInteger(vellora::Option& option)
{
    return vellora::truncateToInt64(optionScaledValue(option));
}

void writeScaled(vellora::Option* option, const vellora::Var& content)
{
    if (option)
        option->writeScaled(content, {}, kImportWriteFlags);
}

// The writes of an import announced once, at the end.
class WriteBatch
{
public:
    explicit WriteBatch(vellora::ICalibration& calibration) : calibration_(calibration)
    {
        calibration_.retain();
    }
    // Runs on an exception too, so the calibration is released however the import ends.
    ~WriteBatch() { calibration_.release(); }
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

private:
    vellora::ICalibration& calibration_;
};

// What the file says of one message, gathered while reading and written only afterwards. The three
// vectors run in parallel, one entry per slot, and stay empty until size() is called.
struct MessageRecord
{
    std::uint32_t extended = 0;
    std::int64_t rate = 0;
    std::uint32_t byteCount = 0;
    std::uint32_t id = 0;
    bool hasId = false;
    std::uint32_t disabled = 0;
    bool sized = false;
    std::vector<vellora::Parameter*> parameters;
    std::vector<vellora::Var> raws;
    std::vector<std::uint8_t> flags;

    // Called from both the slot pass and the parameter pass; only the first call allocates, since
    // another would wipe the slots already read.
    void size(unsigned slots)
    {
        if (sized)
            return;
        sized = true;
        parameters.assign(slots, nullptr);
        // A slot the file has no item for keeps this plain 0, which the import then writes to its
        // option.
        raws.assign(slots, vellora::Var(0, vellora::VarType::UInt16));
        flags.assign(slots, 0);
    }
};

// The byte a parameter item's byte mask names.
std::optional<unsigned> bytePosition(std::uint8_t mask)
{
    // Accepts the masks the export makes: one bit for a byte, two adjacent bits for a word at an
    // even byte. Mask 12 (bits 2 and 3) gives 2; mask 24 (bits 3 and 4) straddles two words and
    // gives none. Mask 0 also gives none.
    switch (mask) {
    case 1:
    case 3:
        return 0;
    case 2:
        return 1;
    case 4:
    case 12:
        return 2;
    case 8:
        return 3;
    case 16:
    case 48:
        return 4;
    case 32:
        return 5;
    case 64:
    case 192:
        return 6;
    case 128:
        return 7;
    default:
        return std::nullopt;
    }
}

} // namespace
} // namespace cts

// Builds the document in memory and touches the path only at the end, so a slot refused halfway
// leaves an existing file as it was. Values go to the session's current item: each slot or message
// item entered must be left again before the next one is appended, or it would nest.
void CanTeleChannel::exportSetup(const String& path) const
{
    Zephrin5::LegacySession session;
    if (!appendAndEnter(session, teleids::kDetailsItem))
        throw Exception(
            String(translate("The telemetry setup could not be saved to '%1'.")).arg(path));
    ZP5_setValue(session.currentItem(), Zephrin5::VID_VERSION, "00V01", 5);
    if (speed_) {
        bool ok = false;
        const double hz = parseFrequency(speed_->valueText({}), ok);
        // The limit is 2^31, so the conversion to 32 bits is always defined. The fraction is
        // dropped, which importSetup repeats when it looks for the matching speed; without a
        // usable frequency no speed is stored.
        if (ok && std::isfinite(hz) && std::abs(hz) < 2147483648.0)
            cts::put(session, cts::kSpeed, std::int32_t(hz));
    }
    if (bitRate_)
        cts::put(session, cts::kBitRate, optionScaledValue(*bitRate_));
    if (rate_)
        cts::put(session, cts::kRate, optionScaledValue(*rate_));
    if (enable_)
        cts::put(session, cts::kEnable, std::uint8_t(cts::optionInteger(*enable_)));

    for (const RCPtr<CANTeleMsg>& message : messages_) {
        if (!message)
            continue;
        // Names in the file count messages from 0 but slots from 1: slot 4 of message 1 is "CAN0
        // Byte5", or "CAN0 Word3" when it is two bytes wide.
        const unsigned index = message->messageNumber() - 1;
        for (unsigned slot = 0; slot < message->slotCount(); ++slot) {
            if (!message->slotUsed(slot))
                continue;
            vellora::Option& option = *message->slotObject(slot);
            std::uint8_t fixedByte = 0;
            const bool fixed = message->fixedByte(slot, fixedByte);
            // A fixed value is carried as a code of the invalid kind, and writeComCode is told of
            // it through `fixed`.
            const vellora::EcuComCode code =
                fixed ? vellora::EcuComCode(fixedByte, vellora::EcuComCode::kInvalid)
                      : message->slotComCode(slot);
            const vellora::EcuDataRef memory = code.toDataRef();
            if (memory.size > 2)
                throw InvalidCTeleSetup(
                    String(translate("Cannot export values larger than 2 bytes")));
            const unsigned width = message->slotWidth(slot);
            const int kind = int(option.rawType() & vellora::VarType::SizeMask);

            std::vector<vellora::Parameter*> parameters;
            // Several parameters may share one address; each gets its own scaling and parameter
            // item below.
            if (memory.hasAddress())
                for (int p = 0; p < vdf_.parameterCount(); ++p)
                    if (vellora::Parameter* parameter = vdf_.parameterAt(p);
                        parameter && parameter->address().address == memory.address)
                        parameters.push_back(parameter);

            appendAndEnter(session, teleids::kSlotGroupItem);
            const String name = width == 1
                                    ? String(String("CAN%1 Byte%2").arg(index).arg(slot + 1))
                                    : String(String("CAN%1 Word%2").arg(index).arg(slot / 2 + 1));
            session.setString(teleids::kName, name.toUtf16());
            writeComCode(kind, fixed, session, code);
            cts::put(session, teleids::kSlotIndex, std::uint16_t(slot));
            // Without a parameter the size, 1 or 2 bytes, serves as the type code; otherwise the
            // first parameter at the address decides.
            const std::uint32_t type =
                parameters.empty() ? memory.size : (parameters.front()->rawType() & 0xFF);
            cts::put(session, cts::kStorageType, cts::storageDataType(type));
            cts::put(session, cts::kByteOrder, std::uint8_t(message->lsbFlag(slot) ? 1 : 0));
            const CanIdAccessor* standard = message->standardId();
            const std::uint32_t id = standard ? standard->id() : 0;
            // Identifiers are stored left-aligned: 29 bits shifted by 3 fill 32 bits, 11 bits
            // shifted by 5 fill 16. Standard 0x123 becomes 0x2460. All ones is stored unshifted.
            // Which of the two values is present tells the import whether the message is extended,
            // so only one may be written.
            if (message->extendedOption() && optionScaledValue(*message->extendedOption()) != 0)
                cts::put(session, cts::kExtendedId,
                         id == 0xFFFFFFFFu ? id : std::uint32_t(id << 3));
            else
                cts::put(session, cts::kStandardId,
                         (id & 0xFFFF) == 0xFFFF ? std::uint16_t(0xFFFF) : std::uint16_t(id << 5));
            // One bit per byte covered: a word at slot 2 gives 4 | 8 = 12, a single byte there 4.
            // The mask has eight bits, so slots from 8 on store 0.
            std::uint8_t mask = 0;
            if (slot < 8) {
                mask = std::uint8_t(1u << slot);
                if (slot % 2 == 0 && memory.size == 2 && width == 2)
                    mask = std::uint8_t(mask | (1u << (slot + 1)));
            }
            cts::put(session, cts::kByteMask, mask);
            // Taken while the slot item is still current; the parameter items written after
            // leaving it refer back to the slot through this mark.
            const std::int32_t slotMark = ZP5_createBookmark(session.currentItem());
            session.leaveItem();

            const unsigned valueBits = memory.size * 8;
            // Negative when the slot sends less than the whole value: one byte of a 2-byte value
            // gives 8 - 16 = -8. Otherwise 0.
            const int shift = width * 8 < valueBits ? int(width * 8) - int(valueBits) : 0;
            for (vellora::Parameter* parameter : parameters) {
                // The scaling item comes first because the parameter item needs its mark for the
                // link.
                const std::int32_t scaling = writeScalingRecord(
                    session, *parameter, memory.size == 1, shift, message->lsbFlag(slot));
                writeParameterReference(session, *parameter, slotMark, scaling, code, kind);
            }
        }
    }

    // One item per list entry, gaps included as empty items: the import pairs item i with message
    // i by position alone, so skipping a gap would shift the settings of all later messages.
    for (const RCPtr<CANTeleMsg>& message : messages_) {
        appendAndEnter(session, cts::kMessageItem);
        if (message) {
            if (vellora::Option* bytes = message->byteCountOption())
                cts::put(session, cts::kByteCount, std::uint16_t(cts::optionInteger(*bytes)));
            if (vellora::Option* rate = message->rateOption())
                cts::put(session, cts::kRate, std::int64_t(cts::optionInteger(*rate)));
            // The file stores "enabled", the option "disabled", hence the inversion.
            if (vellora::Option* disable = message->disableOption())
                cts::put(session, cts::kEnable,
                         std::uint8_t(cts::optionInteger(*disable) == 0 ? 1 : 0));
        }
        session.leaveItem();
    }

    std::vector<std::uint8_t> image;
    if (!session.saveToMemory(image) ||
        !platform::writeFileReplacing(path.toUtf8(), image.data(), image.size()))
        throw Exception(
            String(translate("The telemetry setup could not be saved to '%1'.")).arg(path));
}

void CanTeleChannel::importSetup(const String& path, std::vector<String>& missing)
{
    importSetup(Zephrin5::Location::path(path.toUtf16()), missing);
}

// Reads in three passes into one record per message: slot items (codes, flags, identifier),
// parameter items (names resolved in this definition) and message items (size, rate, enabled).
// Only then is the session closed and the calibration written.
void CanTeleChannel::importSetup(const Zephrin5::Location& source, std::vector<String>& missing)
{
    Zephrin5::LegacySession session;
    if (session.open(source) != ZP5_OK)
        throw Exception(String(translate("Failed to open file")));
    if (!session.enterItem(teleids::kDetailsItem, 0))
        throw Exception(String(translate("Failed to locate telemetry details in the file")));
    // Kept because the passes below move the session's current item; they list items through this
    // pointer. The channel's values have to be read here, while the details item is still current.
    ZP5_Item* details = session.currentItem();

    const double bitRate = cts::value<double>(session, cts::kBitRate).value_or(0.0);
    const double rate = cts::value<double>(session, cts::kRate).value_or(0.0);
    const std::int32_t speed = cts::value<std::int32_t>(session, cts::kSpeed).value_or(0);
    const std::uint8_t enable = cts::value<std::uint8_t>(session, cts::kEnable).value_or(0);

    std::vector<cts::MessageRecord> records(messages_.size());
    std::vector<String> notFound;
    // Gives null for a name of another form, an index outside the channel and a gap. A record
    // returned therefore has a message at the same index, which the passes below rely on.
    auto recordOf = [&](const String& name) -> cts::MessageRecord* {
        const std::optional<std::int64_t> index = cts::messageIndexOf(name);
        if (!index || *index < 0 || *index >= std::int64_t(records.size()) ||
            !messages_[std::size_t(*index)])
            return nullptr;
        return &records[std::size_t(*index)];
    };

    const std::uint32_t slotItems =
        std::min(ZP5_getItemCount(details, teleids::kSlotGroupItem), cts::kMaxItems);
    for (std::uint32_t i = 0; i < slotItems; ++i) {
        ZP5_Item* item = ZP5_getItem(details, teleids::kSlotGroupItem, i);
        if (!Zephrin5::isValidItem(item) || !session.setCurrentItem(item))
            continue;
        cts::MessageRecord* record = recordOf(cts::itemName(session));
        if (!record)
            continue;
        // The record's position in the vector is the message's index.
        const CANTeleMsg& message = *messages_[std::size_t(record - records.data())];
        const std::optional<std::uint32_t> code =
            cts::value<std::uint32_t>(session, teleids::kCode);
        const std::uint8_t kind = cts::value<std::uint8_t>(session, teleids::kCodeKind).value_or(2);
        const std::optional<std::uint16_t> offset =
            cts::value<std::uint16_t>(session, teleids::kSlotIndex);
        const std::uint8_t flag = cts::value<std::uint8_t>(session, cts::kByteOrder).value_or(0);
        // A code without its slot index, or the reverse, is ignored. The index comes from the
        // file, so it is checked against the slots of this definition before use.
        if (code && offset) {
            record->size(message.slotCount());
            if (*offset < record->raws.size()) {
                // Kinds 3 and 4 keep the full code with its type. Any other kind, or none, is a
                // 16-bit value: 0x12345 becomes 0x2345.
                record->raws[*offset] =
                    kind == 3   ? vellora::Var(*code, vellora::VarType::CC24)
                    : kind == 4 ? vellora::Var(*code, vellora::VarType::CC32)
                                : vellora::Var(*code & 0xFFFF, vellora::VarType::UInt16);
                record->flags[*offset] = flag;
            }
        }
        // Undoes the shift of the export: 0x2460 >> 5 is 0x123, and the unshifted 0xFFFF gives
        // 0x7FF. The identifier is repeated on each slot item, so the last one read for a message
        // counts.
        if (const auto standard = cts::value<std::uint16_t>(session, cts::kStandardId)) {
            record->id = *standard >> 5;
            record->extended = 0;
            record->hasId = true;
        } else if (const auto extended = cts::value<std::uint32_t>(session, cts::kExtendedId)) {
            record->id = *extended >> 3;
            record->extended = 255;
            record->hasId = true;
        }
    }

    const std::uint32_t parameterItems =
        std::min(ZP5_getItemCount(details, teleids::kDescriptionItem), cts::kMaxItems);
    for (std::uint32_t i = 0; i < parameterItems; ++i) {
        ZP5_Item* item = ZP5_getItem(details, teleids::kDescriptionItem, i);
        if (!Zephrin5::isValidItem(item) || !session.setCurrentItem(item))
            continue;
        const String name = cts::itemName(session);
        if (name.empty())
            continue;
        vellora::Parameter* parameter = vdf_.findParameter(name, false, true);
        if (!parameter) {
            // The name is reported, and its slot falls back on the code stored in the file.
            missing.push_back(name);
            continue;
        }
        // Moves the current item from the parameter to the slot it belongs to. The name and byte
        // mask read next are the slot's, so the parameter's own name has to be read before this.
        if (!session.followReference(teleids::kFirstReference))
            continue;
        cts::MessageRecord* record = recordOf(cts::itemName(session));
        if (!record)
            continue;
        record->size(messages_[std::size_t(record - records.data())]->slotCount());
        const std::optional<unsigned> position =
            cts::bytePosition(cts::value<std::uint8_t>(session, cts::kByteMask).value_or(0));
        // With several parameters linked to one slot, the last one found in the definition is
        // kept. A slot without a position here, as with mask 0, is written from its stored code.
        if (position && *position < record->parameters.size())
            record->parameters[*position] = parameter;
    }

    const std::uint32_t messageItems = ZP5_getItemCount(details, cts::kMessageItem);
    // Bounded by the messages of this channel, whatever count the file holds.
    for (std::uint32_t i = 0; i < messageItems && i < records.size(); ++i) {
        ZP5_Item* item = ZP5_getItem(details, cts::kMessageItem, i);
        if (!Zephrin5::isValidItem(item) || !session.setCurrentItem(item))
            continue;
        cts::MessageRecord& record = records[i];
        const CANTeleMsg* message = messages_[i].get();
        // Starts from the present settings, so an item lacking the enabled value or the rate
        // leaves them as they are. A missing byte count becomes 8 instead.
        if (message && message->disableOption())
            record.disabled = optionScaledValue(*message->disableOption()) != 0 ? 1 : 0;
        if (message && message->rateOption())
            record.rate = cts::optionInteger(*message->rateOption());
        record.byteCount = cts::value<std::uint16_t>(session, cts::kByteCount).value_or(8);
        // Only the low 32 bits count, read as signed: 0xFFFFFFFF gives -1.
        if (const auto stored = cts::value<std::int64_t>(session, cts::kRate))
            record.rate = std::int32_t(std::uint32_t(std::uint64_t(*stored)));
        const bool enabled = cts::value<std::uint8_t>(session, cts::kEnable)
                                 .value_or(record.disabled == 0 ? 1 : 0) != 0;
        record.disabled = enabled ? 0 : 1;
    }
    session.close();

    vellora::ICalibration* calibration = vdf_.calibration();
    // Tested before the first write, so this failure too leaves the calibration unchanged.
    if (!calibration)
        throw Exception(String(translate("Calibration is not bound to ECU definition.")));
    // Lives to the end of the function and so spans all writes below.
    cts::WriteBatch batch(*calibration);
    cts::writeScaled(bitRate_, vellora::Var::ofDouble(bitRate));
    if (speed_)
        if (const vellora::Enumeration* names = speed_->enumeration()) {
            const auto& entries = names->entries();
            // The speed is an option chosen by name, so the stored Hz has to be matched to an
            // entry. Both sides drop the fraction: an entry of 83333.33 Hz was stored as 83333 and
            // matches again. The search runs from the last entry, which wins among equals; without
            // a match the speed stays as it is.
            for (std::size_t e = entries.size(); e-- > 0;) {
                bool ok = false;
                const double hz = parseFrequency(entries[e].name, ok);
                if (ok && std::isfinite(hz) && std::trunc(hz) == double(speed)) {
                    speed_->writeText(entries[e].name, {}, cts::kImportWriteFlags);
                    break;
                }
            }
        }
    cts::writeScaled(rate_, vellora::Var::ofDouble(rate));
    cts::writeScaled(enable_, vellora::Var::ofInt32(enable != 0 ? 1 : 0));

    for (std::size_t m = 0; m < messages_.size(); ++m) {
        CANTeleMsg* message = messages_[m].get();
        if (!message)
            continue;
        const cts::MessageRecord& record = records[m];
        if (CanIdAccessor* standard = message->standardId())
            standard->setId(record.id);
        cts::writeScaled(message->extendedOption(), vellora::Var::ofUInt32(record.extended));
        cts::writeScaled(message->rateOption(), vellora::Var::ofInt64(record.rate));
        cts::writeScaled(message->byteCountOption(), vellora::Var::ofUInt32(record.byteCount));
        cts::writeScaled(message->disableOption(), vellora::Var::ofUInt32(record.disabled));
        // The file named no slot of this message: its settings above are written, its slots and
        // flags keep their values.
        if (!record.sized)
            continue;
        for (unsigned slot = 0; slot < message->slotCount() && slot < record.raws.size(); ++slot) {
            if (vellora::Option* option = message->slotObject(slot)) {
                vellora::Var raw;
                // A parameter found by name comes first, because its address is taken from this
                // definition and stays right when the variable has moved since the export. The
                // code from the file is used only when no parameter was linked.
                if (vellora::Parameter* parameter = record.parameters[slot]) {
                    raw = comCodeRaw(*option,
                                     vellora::EcuComCode::fromDataRef(parameter->wholeDataRef()));
                } else if (record.raws[slot].isCommCode()) {
                    raw = comCodeRaw(*option, record.raws[slot].toComCode());
                } else {
                    // A value that is no comms code, such as the 0 of a slot not in the file,
                    // takes the option's own raw type.
                    raw = vellora::Var(record.raws[slot].payload(), option->rawType());
                }
                // An undefined result leaves the slot's option untouched; its byte-order flag is
                // still written.
                if (raw.isDefined())
                    option->writeRaw(raw, {}, cts::kImportWriteFlags);
            }
            if (vellora::Option* flag = message->flagObject(slot))
                flag->writeScaled(vellora::Var::ofInt32(record.flags[slot]), {},
                                  cts::kImportWriteFlags);
        }
    }
}

} // namespace korr
