/*
 * Saves a logging setup as a store of items and reads such a store back into a setup, from a file
 * or from memory. Saving goes through fillStore, which checks the addresses and then writes the
 * identity, the conditions and one item per slot. Loading goes through readStore, which first
 * compares the stored identity with the definition's: for the same ECU the stored addresses are
 * kept, for another one importSlot looks the parameters up by name and moves the codes. Slots that
 * cannot be carried over are emptied and added to the caller's error model.
 */
#include "app/logging/InternalLoggingSetupFile.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/values/BytePack.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstring>

namespace txcore {

// Own names: the folder builds its sources together.
namespace lsf {
namespace {

using vellora::EcuComCode;
using vellora::EcuDataRef;

// Writes of one import or export land as one batch of changes.
class CalibrationBatch
{
public:
    // A null calibration is accepted and makes both ends do nothing. The release in the destructor
    // also runs when a read throws partway.
    explicit CalibrationBatch(vellora::ICalibration* calibration) : calibration_(calibration)
    {
        if (calibration_)
            calibration_->retain();
    }
    ~CalibrationBatch()
    {
        if (calibration_)
            calibration_->release();
    }
    CalibrationBatch(const CalibrationBatch&) = delete;
    CalibrationBatch& operator=(const CalibrationBatch&) = delete;

private:
    vellora::ICalibration* calibration_;
};

// Checks the new child's handle at once, so callers can write to it without testing; a failed
// append ends the whole save with the parent's error text.
Zephrin5::Item append(Zephrin5::Item parent, std::uint16_t kind)
{
    Zephrin5::Item child = parent.appendChild(kind);
    if (!child.handle())
        throw Zephrin5::Exception(parent.lastErrorText());
    return child;
}

void setUtf8(Zephrin5::Item item, std::uint16_t vid, const std::string& text)
{
    ZP5_setUtf8(item.handle(), vid, text.c_str());
}

// Address in the low 24 bits, size code from bit 24, and the flag bits 0x38 moved up to bits 29 to
// 31 for a literal. Literal 0x2A without flags becomes 0x0100002A. A code that encode32 cannot
// express is stored as 0.
std::uint32_t code32(const EcuComCode& code)
{
    // A literal is its value at a one-byte address; addresses keep 24 bits.
    if (!code.isValid())
        return (code.address() & 0xFFFFFFu) | (1u << 24) |
               (std::uint32_t(code.flags() & 0x38u) << 26);
    EcuComCode plain(code.address() & 0xFFFFFFu, code.flags());
    return plain.encode32().value_or(0);
}

double conditionValue(vellora::Option& option, vellora::ICalibration* calibration)
{
    const vellora::Var value = option.readScaled({}, calibration);
    return value.isUndefined() ? 0.0 : value.toDouble();
}

// Always five bytes, as fileIdentity accepts no other length: "12" is padded with three spaces,
// "1.2.34" is cut to "1.2.3", and a character beyond one byte becomes a question mark.
std::string versionBytes(const korr::String& version)
{
    std::string bytes(5, ' ');
    const std::wstring wide = version.ToStdWstring();
    for (std::size_t i = 0; i < wide.size() && i < 5; ++i)
        bytes[i] = wide[i] < 0x100 ? char(wide[i]) : '?';
    return bytes;
}

// What the slot records, by name: the linked parameter's stored name, with
// the bytes it covers in brackets when it covers part of the parameter;
// the option's value text without a linked parameter.
korr::String slotText(const vellora::InternalLoggingSetup& log, int slot, vellora::Option& option,
                      const EcuComCode& code, vellora::ICalibration* calibration)
{
    vellora::EcuObject* linked = log.linkedObject(slot, calibration);
    if (!linked)
        return option.valueText({}, calibration);
    korr::String text = linked->name();
    const EcuDataRef whole = linked->address(-1);
    const EcuDataRef part = code.toDataRef();
    // No brackets when the slot covers the whole parameter, or when the parameter is longer than
    // the 8 bytes a one-byte mask can select from.
    if (part == whole || whole.size > 8 || part.size >= whole.size)
        return text;
    const std::uint32_t offset = part.address - whole.address;
    // Bytes are numbered from the least significant one, so big-endian parameters count from the
    // far end. For one byte at offset 1 of a 4-byte parameter, low is 4 - 1 - 1 = 2 when
    // big-endian and 1 otherwise.
    const std::uint32_t low = log.definition()->endianMode() == vellora::EndianMode::BigEndian
                                  ? whole.size - offset - part.size
                                  : offset;
    korr::String selector;
    if (part.size == 1) {
        // A single byte is given as a mask with one bit set, so low = 2 makes 0x04.
        selector = korr::BytePack(std::uint8_t(1u << low), std::uint8_t(whole.size)).toString();
    } else {
        // A run, high byte first: the form the byte pack reads back.
        selector = korr::String::Format("B%u-%u", unsigned(low + part.size - 1), unsigned(low));
    }
    return text + " [" + selector + "]";
}

// The stored code keeps 24 address bits: a channel above them would come
// back pointing at other memory, so the setup is refused before anything is
// written (the file already there stays as it was).
void checkStorableAddresses(const vellora::InternalLoggingSetup& log,
                            vellora::ICalibration* calibration)
{
    for (int slot = 0; slot < log.slotCount(); ++slot) {
        const EcuComCode code = log.slotComcode(slot, calibration);
        // Literals and empty slots name no memory, so they pass whatever their value; 0xFFFFFF is
        // the last address that is accepted.
        if (!code.isValid() || code.isEmpty() || code.address() <= 0xFFFFFFu)
            continue;
        vellora::Option* option = log.channel(slot);
        const korr::String name =
            option ? slotText(log, slot, *option, code, calibration) : korr::String();
        throw korr::Exception(
            korr::String(korr::translate("Channel %0 \"%1\" at address 0x%2 cannot be stored in a "
                                         "logging setup file: its addresses end at 0xFFFFFF."))
                .arg(slot + 1)
                .arg(name)
                .arg(korr::String::Format("%08X", unsigned(code.address())))
                .str());
    }
}

// Needs a setup with a definition, which is used without a test. The calibration is passed along
// to each read, so the stored values are those of that calibration.
void fillStore(Zephrin5::Session& session, const vellora::InternalLoggingSetup& log)
{
    const vellora::Vdf& vdf = *log.definition();
    vellora::ICalibration* calibration = vdf.calibration();
    // Has to come before the first item is made and before either caller saves.
    checkStorableAddresses(log, calibration);
    Zephrin5::Item root(ZP5_getRoot(session.handle()));
    Zephrin5::Item setup = append(root, kLsfSetupItem);

    Zephrin5::Item identity = append(setup, kLsfIdentityItem);
    setUtf8(identity, kLsfName, vdf.name().toUtf8());
    const std::string version = versionBytes(vdf.version());
    identity.setBytes(Zephrin5::VID_VERSION, version.data(), version.size());
    if (const std::string json = vdf.identity().toJson(); !json.empty())
        setUtf8(identity, kLsfIdentity, json);

    // Empty condition and slot items under the root, one per condition and
    // per slot: part of the layout readers of the format expect.
    if (!log.conditions().empty())
        root.appendChildren(kLsfConditionItem, std::uint32_t(log.conditions().size()));
    if (log.slotCount() > 0)
        root.appendChildren(kLsfSlotItem, std::uint32_t(log.slotCount()));

    for (vellora::Option* option : log.conditions()) {
        Zephrin5::Item item = append(setup, kLsfConditionItem);
        item.setUtf16(kLsfName, option->displayName(calibration).toUtf16());
        const double value = conditionValue(*option, calibration);
        item.setBytes(kLsfConditionValue, &value, sizeof value);
    }

    // Empty slots get an item too, because readStore pairs items and slots by position; leaving
    // one out would shift all slots after it.
    for (int slot = 0; slot < log.slotCount(); ++slot) {
        Zephrin5::Item item = append(setup, kLsfSlotItem);
        const EcuComCode code = log.slotComcode(slot, calibration);
        const std::uint32_t raw = code32(code);
        item.setBytes(kLsfCode, &raw, sizeof raw);
        if (vellora::Option* rate = log.rate(slot)) {
            const vellora::Var value = rate->readRaw({}, calibration);
            // Only the low byte of the raw rate is stored, so 255 survives and 300 would come back
            // as 44. An undefined rate is stored as 0.
            const std::uint8_t low = std::uint8_t(value.isUndefined() ? 0 : value.toInt32());
            item.setBytes(kLsfRate, &low, 1);
        }
        vellora::Option* option = log.channel(slot);
        // An empty slot keeps just its code and rate; a literal below also gets its text, but no
        // object list, since it covers no memory.
        if (!option || code.isEmpty())
            continue;
        item.setUtf16(kLsfName, slotText(log, slot, *option, code, calibration).toUtf16());
        if (!code.isValid())
            continue;
        for (vellora::EcuObject* object : vdf.objectsOverlapping(code.toDataRef())) {
            Zephrin5::Item entry = append(item, kLsfObjectItem);
            entry.setUtf16(kLsfName, object->name().toUtf16());
            // Stays 0 when the conversion throws, so the object is still listed by name.
            std::uint32_t objectCode = 0;
            try {
                objectCode = code32(EcuComCode::fromDataRef(object->address(-1)));
            } catch (const std::domain_error&) {
                // An object no code can hold (an odd size) names no memory.
            }
            entry.setBytes(kLsfCode, &objectCode, sizeof objectCode);
        }
    }
}

// An empty result stands for a missing, empty or oversized value. Callers then test for the exact
// length they need, so a value of the wrong length reads as 0 or as no version.
std::vector<std::uint8_t> valueBytes(Zephrin5::Item item, std::uint16_t vid)
{
    const std::uint64_t size = ZP5_getValueSize(item.handle(), vid);
    // Values this file reads are a few bytes; anything large is not ours.
    if (size == 0 || size > 64)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
    ZP5_getValue(item.handle(), vid, bytes.data(), size);
    return bytes;
}

korr::String utf16Text(Zephrin5::Item item, std::uint16_t vid)
{
    const std::u16string text = item.utf16(vid);
    return korr::String::fromUtf16(text.data(), text.size());
}

korr::String utf8Text(Zephrin5::Item item, std::uint16_t vid)
{
    const std::uint64_t size = ZP5_getValueSize(item.handle(), vid);
    if (size == 0 || size > (1u << 20))
        return {};
    // One byte more than the value leaves room for the terminator; the text is then cut at its
    // first null character.
    std::string text(std::size_t(size) + 1, '\0');
    ZP5_getUtf8(item.handle(), vid, text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    return korr::String::fromUtf8(text);
}

// The stored JSON identity comes first. If it is absent or yields nothing, one is built from the
// name and the five version bytes, whose padding spaces are kept. Without an identity item the
// result is empty.
vellora::EcuIdentity fileIdentity(Zephrin5::Item setup)
{
    Zephrin5::Item identity = setup.firstChild(kLsfIdentityItem);
    if (identity.isDetached())
        return {};
    vellora::EcuIdentity result;
    if (identity.hasValue(kLsfIdentity))
        result = vellora::EcuIdentity::fromJson(utf8Text(identity, kLsfIdentity).toUtf8());
    if (result.empty()) {
        const std::vector<std::uint8_t> version = valueBytes(identity, Zephrin5::VID_VERSION);
        korr::String versionText;
        if (version.size() == 5)
            for (std::uint8_t byte : version)
                versionText += wchar_t(byte);
        result = vellora::EcuIdentity::legacy(utf16Text(identity, kLsfName), versionText);
    }
    return result;
}

// True when the range lies wholly inside the parameter on the same page. For 4 bytes at 0x1000, 2
// bytes at 0x1002 end at 0x1003 and fit, while 4 bytes there end at 0x1005 and do not.
bool fits(const EcuDataRef& ref, const EcuDataRef& parameter)
{
    // The last address is computed in 64 bits, since a range near the top of the 32-bit space
    // would wrap to a small number and seem to fit. A size of 0 counts as the address alone.
    const std::uint64_t last = parameter.size == 0
                                   ? parameter.address
                                   : std::uint64_t(parameter.address) + parameter.size - 1;
    const std::uint64_t refLast =
        ref.size == 0 ? ref.address : std::uint64_t(ref.address) + ref.size - 1;
    return ref.hasAddress() && ref.page == parameter.page && ref.address >= parameter.address &&
           refLast <= last;
}

// Decides between the code in the file and the parameter of that name in this definition. The slot
// first gets the file's code, which is then kept, replaced by an adjusted one, or cleared by
// reject.
void importSlot(const vellora::InternalLoggingSetup& log, int slot, Zephrin5::Item item,
                bool sameIdentity, LogSetupChannelErrorModel& errors, vellora::Vdf& definition)
{
    vellora::ICalibration* calibration = definition.calibration();
    const korr::String entry = utf16Text(item, kLsfName);
    korr::String name = entry;
    korr::String selector;
    // Splits "Name [selector]" as slotText writes it. Without a closing bracket the rest of the
    // text is the selector.
    if (const int open = entry.Find('['); open != wxNOT_FOUND) {
        name = entry.Left(std::size_t(open));
        korr::String rest = entry.Mid(std::size_t(open) + 1);
        if (const int close = rest.Find(']'); close != wxNOT_FOUND)
            rest = rest.Left(std::size_t(close));
        selector = rest;
    }
    // The space that slotText puts before the bracket has to go, or the lookup would search for a
    // name with a trailing blank.
    name.Trim(true).Trim(false);
    vellora::Parameter* parameter =
        name.empty() ? nullptr : definition.findParameter(name, false, false);

    // Empties the slot and keeps the file's code, raw value and texts in the record, so the list
    // can still show what was lost.
    const auto reject = [&](const EcuComCode& code, std::uint32_t raw, const char* error) {
        log.setSlotComcode(slot, EcuComCode(), calibration);
        LogSetupChannelError record;
        record.row = slot;
        record.name = name;
        record.entry = entry;
        record.code = code;
        record.rawCode = raw;
        record.error = korr::translate(error);
        errors.append(record);
    };

    if (!item.hasValue(kLsfCode)) {
        // Without a stored code only the name counts. If that is not found either, a null
        // parameter is passed on and the slot ends up empty.
        log.linkSlot(slot, parameter, calibration);
        return;
    }
    const std::vector<std::uint8_t> bytes = valueBytes(item, kLsfCode);
    std::uint32_t raw = 0;
    if (bytes.size() == 4)
        std::memcpy(&raw, bytes.data(), 4);
    const EcuComCode fileCode = EcuComCode::decode32(raw);
    log.setSlotComcode(slot, fileCode, calibration);
    // For the same ECU the address is still right without a name, so the code stays. For another
    // ECU a named entry with a code is rejected, while one without a name keeps the file's
    // address.
    if (!parameter) {
        if (!sameIdentity && !name.empty() && raw != 0)
            reject(fileCode, raw, "Missing");
        return;
    }
    const EcuDataRef own = parameter->address(-1);
    EcuDataRef expected = fileCode.toDataRef();
    if (!selector.empty()) {
        korr::BytePack pack(0, std::uint8_t(std::min<std::uint32_t>(own.size, 8)));
        pack.parse(selector);
        // Only for another ECU is the part worked out again from the parameter's own place; for
        // the same ECU the file's range already is that part.
        if (!sameIdentity)
            expected = definition.adjustComCode(EcuComCode::fromDataRef(own), pack).toDataRef();
    } else if (own.size == fileCode.size()) {
        // Equal sizes mean the whole parameter was recorded, so its address here replaces the
        // file's: 2 bytes stored at 0x1000 move to 0x2000 if the parameter lies there now. With
        // different sizes the file's range is kept for the test below.
        expected = own;
    }
    if (fits(expected, own)) {
        EcuComCode code = EcuComCode::fromDataRef(expected);
        // Address and size come from the adjusted range, but the flag bits 0x38 come from the
        // file, as a plain data range does not carry them over.
        code =
            EcuComCode(code.address(), std::uint8_t(code.sizeCode() | (fileCode.flags() & 0x38)));
        log.setSlotComcode(slot, code, calibration);
        log.cacheLinkedObject(slot, parameter);
    } else if (sameIdentity) {
        // The file's code, already in the slot, is kept although it reaches outside the parameter;
        // only the link is added.
        log.cacheLinkedObject(slot, parameter);
    } else {
        reject(fileCode, raw, "Address + Size Mismatch");
    }
}

// Throws before any write when the setup item is missing, and quietly does nothing when the
// definition has no calibration to write to.
void readStore(Zephrin5::LegacySession& session, const vellora::InternalLoggingSetup& log,
               LogSetupChannelErrorModel& errors, vellora::Vdf& definition)
{
    Zephrin5::Item root(ZP5_getRoot(session.handle()));
    Zephrin5::Item setup = root.firstChild(kLsfSetupItem);
    if (!setup.handle() || setup.isDetached())
        throw korr::Exception(korr::translate("Failed to locate data in the file"));
    vellora::ICalibration* calibration = definition.calibration();
    if (!calibration)
        return;
    const CalibrationBatch batch(calibration);

    const bool sameIdentity =
        vellora::EcuIdentity::matches(fileIdentity(setup), definition.identity());

    // Only children of the setup item are read, so the empty items that fillStore places under the
    // root play no part here.
    for (Zephrin5::Item item : Zephrin5::ItemChildren(setup, kLsfConditionItem)) {
        const korr::String name = utf16Text(item, kLsfName);
        const std::vector<std::uint8_t> bytes = valueBytes(item, kLsfConditionValue);
        double value = 0;
        if (bytes.size() == 8)
            std::memcpy(&value, bytes.data(), 8);
        // Conditions are matched by display name without regard to case, not by position. Names
        // unknown to this setup are ignored, and a stored value that is not 8 bytes long is
        // written as 0.
        for (vellora::Option* option : log.conditions())
            if (option->displayName(calibration).IsSameAs(name, false))
                option->writeScaled(vellora::Var::ofDouble(value), {}, 2, calibration);
    }

    const std::uint32_t slotItems = setup.childCount(kLsfSlotItem);
    // Runs to the smaller of the two counts: a file with 8 slot items leaves slot 8 and later as
    // they were.
    for (int slot = 0; slot < log.slotCount() && std::uint32_t(slot) < slotItems; ++slot) {
        Zephrin5::Item item = setup.childAt(kLsfSlotItem, std::uint32_t(slot));
        if (!item.handle() || item.isDetached())
            continue;
        if (log.channel(slot))
            importSlot(log, slot, item, sameIdentity, errors, definition);
        // Written even when the channel was rejected above, so the rate survives for a channel
        // chosen later. Without a stored rate the current one stays.
        if (vellora::Option* rate = log.rate(slot); rate && item.hasValue(kLsfRate)) {
            const std::vector<std::uint8_t> bytes = valueBytes(item, kLsfRate);
            const std::uint8_t value = bytes.size() == 1 ? bytes[0] : 0;
            rate->writeRaw(vellora::Var::ofUInt32(value), {}, 2, calibration);
        }
    }
}

} // namespace
} // namespace lsf

LogSetupChannelErrorTraits::LogSetupChannelErrorTraits()
{
    addField(korr::translate("Row")).displayTextFunction = [](const LogSetupChannelError& e) {
        return korr::String::Format("%u", unsigned(e.row));
    };
    addField(korr::translate("Entry")).displayTextFunction = [](const LogSetupChannelError& e) {
        return e.entry;
    };
    addField(korr::translate("Error")).displayTextFunction = [](const LogSetupChannelError& e) {
        return e.error;
    };
    // The header shows the titles.
    for (Field& field : fields)
        field.headerDataFunction = [title = field.title](int role) {
            return role == korr::DisplayRole ? korr::Variant(title) : korr::Variant();
        };
}

std::vector<std::uint8_t> internalLoggingSetupImage(const vellora::InternalLoggingSetup& log)
{
    Zephrin5::LegacySession session;
    lsf::fillStore(session, log);
    std::vector<std::uint8_t> image;
    if (!session.saveToMemory(image))
        throw korr::Exception(korr::translate("Failed to save file"));
    session.close();
    return image;
}

void exportInternalLoggingSetup(const vellora::InternalLoggingSetup& log, const korr::String& path)
{
    Zephrin5::LegacySession session;
    lsf::fillStore(session, log);
    // The result is kept so that the session is closed before a failed save throws.
    const int result = session.save(Zephrin5::Location::path(path.toUtf16()));
    session.close();
    if (result != ZP5_OK)
        throw korr::Exception(korr::translate("Failed to save file"), path);
}

// Parameters are looked up in the definition and values go to its calibration, while the slots
// come from the setup. Errors are added to the model without clearing it first.
void importInternalLoggingSetup(const vellora::InternalLoggingSetup& log, const korr::String& path,
                                LogSetupChannelErrorModel& errors, vellora::Vdf& definition)
{
    Zephrin5::LegacySession session;
    if (session.open(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
        throw korr::Exception(korr::translate("Failed to open file"));
    lsf::readStore(session, log, errors, definition);
    session.close();
}

void importInternalLoggingSetupImage(const vellora::InternalLoggingSetup& log,
                                     const std::vector<std::uint8_t>& image,
                                     LogSetupChannelErrorModel& errors, vellora::Vdf& definition)
{
    Zephrin5::LegacySession session;
    // The session is given a pointer into the caller's image; it is closed before the function
    // returns, while that buffer is still alive.
    if (session.open(Zephrin5::Location::memory(static_cast<const void*>(image.data()),
                                                image.size())) != ZP5_OK)
        throw korr::Exception(korr::translate("Failed to open file"));
    lsf::readStore(session, log, errors, definition);
    session.close();
}

} // namespace txcore
