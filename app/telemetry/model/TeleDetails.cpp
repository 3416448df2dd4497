/*
 * Stores a telemetry setup as nested items of a session and reads it back into a header, a slot
 * table and a list of unresolved names. The writer puts per-slot descriptions directly under the
 * details item, then adds slot groups that carry descriptions of their own. The reader uses the
 * groups when there are any and otherwise takes the direct descriptions by position. Both sides
 * work relative to the session's current item, so a writer that enters an item has to leave it
 * again. The slot table is sized before it is filled, and entries outside it are dropped.
 */
#include "app/telemetry/model/TeleDetails.h"

#include "app/telemetry/model/TelemetrySetupIds.h"
#include "app/telemetry/model/TelemetrySetupRecords.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>

namespace korr {

namespace {

// The argument's type decides how many bytes are stored, which is why callers cast explicitly.
// Changing a cast changes the file layout and has to be matched by the type given to fetch.
template <class T>
void store(ZP5_Item* item, std::uint16_t vid, T value)
{
    ZP5_setValue(item, vid, &value, sizeof value);
}

// The fallback covers a missing value and also one whose reported length differs from T: a
// two-byte value fetched as std::uint8_t yields the fallback, not its low byte.
template <class T>
T fetch(ZP5_Item* item, std::uint16_t vid, T fallback)
{
    T value{};
    return ZP5_getValue(item, vid, &value, sizeof value) == sizeof value ? value : fallback;
}

void storeText(ZP5_Item* item, std::uint16_t vid, const String& text)
{
    const std::u16string units = text.toUtf16();
    ZP5_setUtf16(item, vid, units.c_str());
}

std::uint32_t code32(const vellora::EcuComCode& code)
{
    return code.encode32().value_or(0);
}

// The code of one byte, or of the object's whole memory.
vellora::EcuComCode byteCode(std::uint32_t address)
{
    return vellora::EcuComCode(address, 1);
}

// The size is rounded up to the next listed one, so 5 bytes give 8, and anything above 16 gives
// 32. An object without an address gives an empty code.
vellora::EcuComCode wholeCode(const vellora::EcuObject& object)
{
    const vellora::EcuDataRef memory = object.address();
    if (!memory.hasAddress())
        return {};
    vellora::EcuComCode code(memory.address, 0);
    const std::uint64_t size = object.byteSize();
    for (const std::uint32_t held : {1u, 2u, 3u, 4u, 8u, 16u, 32u})
        if (size <= held || held == 32u) {
            code.setSize(held);
            break;
        }
    return code;
}

// Closes the session when the read ends, however it ends.
struct SessionCloser
{
    // Declared first in read, so the session is closed on the exceptions too. Item pointers taken
    // from it must not be kept past that call.
    Zephrin5::LegacySession& session;
    ~SessionCloser() { session.close(); }
};

} // namespace

void writeDescription(Zephrin5::LegacySession& session, unsigned slot, const sdlm::ParamSetup& d)
{
    // When the item cannot be entered nothing is written and the current item stays as it was. The
    // paths below each leave the item once, so the caller's position is restored.
    if (!appendAndEnter(session, teleids::kDescriptionItem))
        return;
    ZP5_Item* item = session.currentItem();
    store(item, teleids::kSlotIndex, std::uint16_t(slot));
    storeText(item, teleids::kName, d.name);
    // A placeholder carries just its slot, name and two codes; units, scaling, range and tables
    // are left out.
    if (d.placeholder) {
        store(item, teleids::kCode, code32(d.comCode));
        store(item, teleids::kFirstCode, code32(d.objectComCode));
        session.leaveItem();
        return;
    }
    storeText(item, teleids::kUnits, d.units);
    store(item, teleids::kBigEndian, std::uint8_t(d.bigEndian));
    store(item, teleids::kSigned, std::uint8_t(d.isSigned));
    store(item, teleids::kRealValued, std::uint8_t(d.realValued));
    ZP5_setValue(item, teleids::kFormat, d.format.c_str(), 0);
    store(item, teleids::kScalingFlag, std::uint8_t(1));
    // The 16-bit copy keeps the low half of a wider mask, 0x12345 becoming 0x2345; the value
    // stored next keeps the mask uncut.
    store(item, teleids::kMask16, std::uint16_t(d.bitmask));
    store(item, teleids::kMask64, d.bitmask);
    vellora::writeScalingValues(Zephrin5::Item(item), d.scaling);
    // The mark is present only for scalings that are not valid linear ones; otherwise it is
    // absent, not zero.
    if (!vellora::isValidLinearScaling(d.scaling))
        store(item, teleids::kRationalMark, std::uint8_t(1));
    // Keeps the sign in one byte: -1 is stored as 0xFF.
    store(item, teleids::kDecimals, std::uint8_t(std::int8_t(d.decimalPlaces)));
    store(item, teleids::kCode, code32(d.comCode));
    store(item, teleids::kFirstCode, code32(d.objectComCode));
    writeRange(session, d.minimum, d.maximum);
    if (d.functionTable)
        writeFunctionTable(session, *d.functionTable, d.bitOffset, d.referenceConversion);
    if (d.enumeration && appendAndEnter(session, teleids::kEnumerationItem)) {
        d.enumeration->toFunctionString()->writeTo(Zephrin5::Item(session.currentItem()));
        session.leaveItem();
    }
    session.leaveItem();
}

TeleDetailsWriter::TeleDetailsWriter(const TelemetryParameterBuilder& builder,
                                     Zephrin5::LegacySession& session)
    : builder_(builder), session_(session)
{}

void TeleDetailsWriter::writeAll()
{
    writeChannelGroups();
    writeSlots();
}

void TeleDetailsWriter::writeChannelGroups()
{
    // Only the first description of an entry is written, and entries without one are skipped.
    // These items sit directly under the details item, where readChannelsFlat looks; readSlots
    // does not look at them.
    for (const TelemetrySlotGroup& entry : builder_.perSlot())
        if (!entry.descriptions.empty() && !entry.descriptions.front().isEmpty())
            writeChannel(entry.firstSlot, entry.descriptions.front());
}

void TeleDetailsWriter::writeSlots()
{
    for (const TelemetrySlotGroup& group : builder_.groups())
        writeSlot(group);
}

void TeleDetailsWriter::writeSlot(const TelemetrySlotGroup& group)
{
    if (!appendAndEnter(session_, teleids::kSlotGroupItem))
        return;
    ZP5_Item* item = session_.currentItem();
    store(item, teleids::kSlotIndex, std::uint16_t(group.firstSlot));
    store(item, teleids::kCode, code32(group.code));
    store(item, teleids::kFirstCode, code32(group.firstCode));
    store(item, teleids::kWidth, std::uint16_t(group.width));
    storeText(item, teleids::kName, String("Slot.%1").arg(group.firstSlot));
    // readSlots fetches this value as 64 bits, and fetch turns any other stored length into 0. The
    // fixed mark below is written either way, and it alone decides whether the value is used.
    if (group.fixed)
        store(item, teleids::kFixedValue, group.fixedValue);
    store(item, teleids::kFixedGroup, std::uint16_t(group.fixed ? 1 : 0));
    for (const sdlm::ParamSetup& channel : group.descriptions)
        writeChannel(group.firstSlot, channel);
    session_.leaveItem();
}

void TeleDetailsWriter::writeChannel(unsigned slot, const sdlm::ParamSetup& channel)
{
    writeDescription(session_, slot, channel);
}

void TeleDetailsReader::read(const String& path)
{
    Zephrin5::LegacySession session;
    read(session, Zephrin5::Location::path(path.toUtf16()));
}

void TeleDetailsReader::read(Zephrin5::LegacySession& session, const Zephrin5::Location& source)
{
    const SessionCloser closer{session};
    // Results of an earlier read are dropped before the file is opened, so a failed read leaves no
    // stale slots or names.
    header_ = {};
    slots_.clear();
    missing_.clear();
    if (session.open(source) != ZP5_OK)
        throw Exception(translate("Failed to open file"));
    ZP5_Item* root = ZP5_getRoot(session.handle());
    ZP5_Item* details = root ? ZP5_getItem(root, teleids::kDetailsItem, 0) : nullptr;
    // The details item has to become current here, because readHeader and both slot readers start
    // from the session's current item.
    if (!details || ZP5_isItemDetached(details) || !session.setCurrentItem(details))
        throw Exception(translate("Failed to locate telemetry details in the file"));
    readHeader(session);
    // The table must have its size before the slot readers run, since set ignores indexes beyond
    // it. The size is one byte, so at most 255 slots; a file without it gives none.
    slots_.assign(fetch<std::uint8_t>(details, teleids::kFrameSize, 0), TeleSlotEntry{});
    if (ZP5_getItemCount(details, teleids::kSlotGroupItem) > 0)
        readSlots(session);
    else
        readChannelsFlat(session);
}

void TeleDetailsReader::readHeader(Zephrin5::LegacySession& session)
{
    ZP5_Item* item = session.currentItem();
    // Any nonzero byte counts as set, so a stored 2 is imported as 1.
    auto flag = [item](std::uint16_t vid) { return fetch<std::uint8_t>(item, vid, 0) != 0; };
    header_.header = fetch<std::uint8_t>(item, teleids::kHeaderByte, 0);
    header_.checksumAll = flag(teleids::kChecksumAll);
    header_.checksumInverted = flag(teleids::kChecksumInverted);
    header_.baud = fetch<std::uint32_t>(item, teleids::kBaud, 9600);
    header_.count = fetch<std::uint8_t>(item, teleids::kByteCount, 0);
    header_.mode9Bit = flag(teleids::kMode9Bit);
    header_.modeOdd = flag(teleids::kModeOdd);
    header_.modeParity = flag(teleids::kModeParity);
    header_.uartEnable = flag(teleids::kUartEnable);
    header_.channel = fetch<std::uint8_t>(item, teleids::kChannel, 0);
}

vellora::EcuObject* TeleDetailsReader::resolve(const String& name)
{
    return vdf_.findParameter(name, false, true);
}

void TeleDetailsReader::readSlots(Zephrin5::LegacySession& session)
{
    ZP5_Item* details = session.currentItem();
    const bool littleEndian = vdf_.endianMode() == vellora::EndianMode::LittleEndian;
    // The cap bounds the loop whatever count the file reports; widths and descriptions are capped
    // the same way below.
    const std::uint32_t groups =
        std::min<std::uint32_t>(ZP5_getItemCount(details, teleids::kSlotGroupItem), kMaxGroups);
    for (std::uint32_t g = 0; g < groups; ++g) {
        ZP5_Item* item = ZP5_getItem(details, teleids::kSlotGroupItem, g);
        if (!item || ZP5_isItemDetached(item))
            continue;
        // A group without an index gets 0xFFFF, which lies beyond the largest table, so its
        // entries are dropped by set.
        const unsigned s = fetch<std::uint16_t>(item, teleids::kSlotIndex, 0xFFFF);
        const unsigned c =
            std::min<unsigned>(fetch<std::uint16_t>(item, teleids::kWidth, 0), kMaxWidth);
        const std::uint32_t first = fetch<std::uint32_t>(item, teleids::kCode, 0);
        const vellora::EcuComCode groupCode = vellora::EcuComCode::decode32(first);
        const bool fixed = fetch<std::uint16_t>(item, teleids::kFixedGroup, 0) == 1;
        // A fixed group fills its first slot and no other, whatever its width.
        if (fixed) {
            set(s, {nullptr, groupCode, true, fetch<std::uint64_t>(item, teleids::kFixedValue, 0)});
            continue;
        }

        struct Channel
        {
            sdlm::ParamSetup setup;
            vellora::EcuObject* object = nullptr;
        };
        std::vector<Channel> channels;
        const std::uint32_t count = std::min<std::uint32_t>(
            ZP5_getItemCount(item, teleids::kDescriptionItem), kMaxDescriptions);
        for (std::uint32_t d = 0; d < count; ++d) {
            Channel channel;
            channel.setup = sdlm::ParamSetup::read(
                Zephrin5::Item(ZP5_getItem(item, teleids::kDescriptionItem, d)));
            // The name is cut before the lookup, so the missing list shows the cut form as well.
            if (channel.setup.name.size() > kMaxNameLength)
                channel.setup.name = channel.setup.name.substr(0, kMaxNameLength);
            channel.object = resolve(channel.setup.name);
            // A name used by several groups is reported once.
            if (!channel.object &&
                std::find(missing_.begin(), missing_.end(), channel.setup.name) == missing_.end())
                missing_.push_back(channel.setup.name);
            channels.push_back(std::move(channel));
        }

        // Taken after the vector is complete, because push_back may move its elements. The first
        // description is the starting point, and while the choice has no object the next one that
        // resolves replaces it.
        const Channel* choice = channels.empty() ? nullptr : &channels.front();
        for (const Channel& channel : channels) {
            if (!choice->object && channel.object)
                choice = &channel;
            else if (channel.setup.objectComCode.value() > choice->setup.objectComCode.value() &&
                     choice->setup.objectComCode.value() < c)
                choice = &channel;
        }
        // With no object to place, the group's own code goes into its first slot and the group's
        // other slots are not touched.
        if (!choice || !choice->object) {
            set(s, {nullptr, groupCode});
            continue;
        }

        // The stream's bytes lie in memory order when the description's byte
        // order agrees with the definition's, else reversed; each is found
        // again in the object as the definition now places it.
        vellora::EcuObject* object = choice->object;
        const vellora::EcuDataRef memory = object->address();
        const std::uint64_t size = object->byteSize();
        const bool reversed = choice->setup.bigEndian != littleEndian;
        const std::int64_t stored = choice->setup.objectComCode.address();
        for (unsigned i = 0; i < c; ++i) {
            const unsigned position = reversed ? c - 1 - i : i;
            const std::int64_t address = std::int64_t(groupCode.address()) + position;
            // The byte's offset from the object's address as stored in the file. With 0x100
            // stored, a byte at 0x102 has offset 2; if the object now starts at 0x2000 and has 4
            // bytes, the slot gets 0x2002. An offset of 4 is outside, so that slot keeps address
            // 0x102 without an object. Signed arithmetic lets a byte below the stored address come
            // out negative instead of wrapping.
            const std::int64_t k = address - stored;
            if (memory.hasAddress() && k >= 0 && std::uint64_t(k) < size)
                set(s + i, {object, byteCode(std::uint32_t(memory.address + k))});
            else
                set(s + i, {nullptr, byteCode(std::uint32_t(address))});
        }
    }
}

void TeleDetailsReader::readChannelsFlat(Zephrin5::LegacySession& session)
{
    ZP5_Item* details = session.currentItem();
    const std::uint32_t count =
        std::min<std::uint32_t>(ZP5_getItemCount(details, teleids::kDescriptionItem), slotCount());
    // The position among the items is the slot index here; the stored slot index is not read. A
    // detached item is skipped but still uses up its position.
    for (std::uint32_t position = 0; position < count; ++position) {
        const Zephrin5::Item item(ZP5_getItem(details, teleids::kDescriptionItem, position));
        if (item.isDetached())
            continue;
        const std::u16string units = item.utf16(teleids::kName);
        String name = String::fromUtf16(units.data(), units.size());
        if (name.size() > kMaxNameLength)
            name = name.substr(0, kMaxNameLength);
        // The slot gets the code of the whole object, not of a single byte as in readSlots.
        if (vellora::EcuObject* object = resolve(name))
            set(position, {object, wholeCode(*object)});
        else
            missing_.push_back(name);
    }
}

void TeleDetailsReader::set(unsigned index, const TeleSlotEntry& entry)
{
    // Groups may reach past the table, as one of width 4 at slot 6 does in a table of 8; the
    // excess is ignored.
    if (index < slots_.size())
        slots_[index] = entry;
}

TeleSlotEntry TeleDetailsReader::slot(unsigned index) const
{
    // An index past the end gives an empty entry, so a channel with more slots than the file can
    // be walked to its end.
    return index < slots_.size() ? slots_[index] : TeleSlotEntry{};
}

} // namespace korr
