/*
 * Fills telemetry setup records into a session whose current item acts as a cursor. appendAndEnter
 * moves the cursor down to a new child, put and putText write values into it, and leaveItem moves
 * it back up, so each successful enter needs exactly one leave before the next sibling is added.
 * writeScalingRecord hands back a bookmark while writeParameterReference takes bookmarks and turns
 * them into references, which means a target must exist before the description that points to it.
 */
#include "app/telemetry/model/TelemetrySetupRecords.h"

#include "app/telemetry/model/TelemetrySetupIds.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace korr {

namespace {

// The stored size is sizeof(T), so the argument's type is part of the file format:
// std::uint8_t(kind) stores one byte, a double eight. Keep the casts at the call sites.
template <class T>
void put(ZP5_Item* item, std::uint16_t vid, T value)
{
    ZP5_setValue(item, vid, &value, sizeof value);
}

void putText(ZP5_Item* item, std::uint16_t vid, const String& text)
{
    // The converted text needs a name here, because c_str() points into it and must stay valid
    // during the call.
    const std::u16string units = text.toUtf16();
    ZP5_setUtf16(item, vid, units.c_str());
}

// Moves the payload and keeps the type: 0x0300 with bits -8 becomes 3. Floating values come back
// unchanged, and so do shifts of 64 or more either way, which C++ leaves undefined for a 64-bit
// operand.
vellora::Var shifted(const vellora::Var& value, int bits)
{
    if (bits == 0 || value.isFloating() || bits >= 64 || bits <= -64)
        return value;
    const std::uint64_t payload = bits > 0 ? value.payload() << bits : value.payload() >> -bits;
    return vellora::Var(payload, value.type());
}

} // namespace

bool appendAndEnter(Zephrin5::LegacySession& session, std::uint16_t key)
{
    ZP5_Item* current = session.currentItem();
    if (!current || ZP5_appendItems(current, key, 1) != ZP5_OK)
        return false;
    // The append puts the new child last under its key, so the last index finds it even when
    // siblings with the same key exist. Call leaveItem only after a true result, since a false one
    // has not moved the cursor.
    ZP5_Item* child = ZP5_getItem(current, key, ZP5_INDEX_LAST);
    return child && session.setCurrentItem(child);
}

// An integer extreme is stored twice because a double cannot hold every 64-bit integer exactly;
// the type code and payload keep the full value. An undefined extreme gives 0.0 in the double.
void writeRange(Zephrin5::LegacySession& session, const vellora::Var& minimum,
                const vellora::Var& maximum)
{
    ZP5_Item* item = session.currentItem();
    put(item, teleids::kMinimum, minimum.isDefined() ? minimum.toDouble() : 0.0);
    put(item, teleids::kMaximum, maximum.isDefined() ? maximum.toDouble() : 0.0);
    if (!minimum.isFloating()) {
        put(item, teleids::kMinimumType, vellora::storageTypeCode(minimum.code(), false));
        put(item, teleids::kMinimumRaw, minimum.payload());
    }
    if (!maximum.isFloating()) {
        put(item, teleids::kMaximumType, vellora::storageTypeCode(maximum.code(), false));
        put(item, teleids::kMaximumRaw, maximum.payload());
    }
}

void writeFunctionTable(Zephrin5::LegacySession& session, const vellora::FunctionTable& table,
                        int bitOffset, const vellora::RationalFunction& conversion)
{
    for (const vellora::FunctionTable::Entry& e : table.entries()) {
        // A refused entry ends the table, and the entries already written stay in place.
        if (!appendAndEnter(session, teleids::kTableEntryItem))
            return;
        ZP5_Item* item = session.currentItem();
        const vellora::Var input = shifted(e.raw, bitOffset);
        // This field takes the input before the shift, the type and payload below take it after.
        // With raw 0x0300 and bitOffset -8 the field holds 768 and the payload 3.
        put(item, teleids::kEntryInput, std::int16_t(vellora::truncateToInt32(e.raw.toDouble())));
        put(item, teleids::kEntryInputType, vellora::storageTypeCode(input.code(), false));
        put(item, teleids::kEntryInputRaw, input.payload());
        put(item, teleids::kEntryOutput, conversion.evaluate(e.real).toDouble());
        session.leaveItem();
    }
}

// `fixed` counts only for kinds other than 4 and 3, which are tested first. A fixed byte at
// address 0x41 becomes 0x7F41. A code that does not fit the 32-bit or 24-bit form becomes 0, the
// same number as an empty slot.
std::uint32_t encodeComCode(int kind, bool fixed, const vellora::EcuComCode& code)
{
    if (kind == 4)
        return code.encode32().value_or(0);
    if (kind == 3)
        return code.encode24().value_or(0);
    if (fixed)
        return 0x7F00u | (code.address() & 0xFF);
    return code.encode16();
}

void writeComCode(int kind, bool fixed, Zephrin5::LegacySession& session,
                  const vellora::EcuComCode& code)
{
    ZP5_Item* item = session.currentItem();
    // The code is stored as 32 bits whatever its kind, so a reader needs the kind beside it to
    // know which form it has.
    put(item, teleids::kCode, encodeComCode(kind, fixed, code));
    put(item, teleids::kCodeKind, std::uint8_t(kind));
}

void writeParameterReference(Zephrin5::LegacySession& session, vellora::EcuObject& object,
                             std::int32_t firstBookmark, std::int32_t secondBookmark,
                             const vellora::EcuComCode& code, int kind)
{
    if (!appendAndEnter(session, teleids::kDescriptionItem))
        return;
    ZP5_Item* item = session.currentItem();
    putText(item, teleids::kName, object.name());
    putText(item, teleids::kUnits, object.units());
    // An invalid code is taken as a fixed byte, so with a 16-bit kind the low byte of its address
    // is stored under 0x7F00.
    writeComCode(kind, !code.isValid(), session, code);
    if (ZP5_Item* target = ZP5_getBookmark(session.handle(), firstBookmark))
        ZP5_createReference(item, teleids::kFirstReference, teleids::kName, target);
    if (ZP5_Item* target = ZP5_getBookmark(session.handle(), secondBookmark))
        ZP5_createReference(item, teleids::kSecondReference, teleids::kName, target);
    session.leaveItem();
}

std::int32_t writeScalingRecord(Zephrin5::LegacySession& session, vellora::EcuObject& object,
                                bool firstFlag, int bitShift, bool secondFlag)
{
    vellora::ComType* typed = object.asComType();
    vellora::RationalFunction scaling;
    if (typed)
        scaling = typed->scalingFunction();
    // A user scalar's scaling is combined with the one from the ComType, if there is one; an
    // object that is neither keeps the default-constructed function.
    if (vellora::UserScalar* scalar = object.userScalar())
        scaling = scalar->scalingInfo().compose(scaling);
    const vellora::FunctionTable* table = object.functionTable();
    // A function table takes precedence over any scaling. Without one, the rational item is used
    // only when the scaling is not a valid linear one.
    const std::uint16_t key = table ? vellora::kFunctionTableItem
                              : vellora::isValidLinearScaling(scaling)
                                  ? vellora::kScalingItem
                                  : vellora::kRationalScalingItem;
    if (!appendAndEnter(session, key))
        return -1;
    ZP5_Item* item = session.currentItem();
    const std::int32_t bookmark = ZP5_createBookmark(item);
    if (table) {
        putText(item, teleids::kName, object.name() + "_FT");
        writeRange(session, object.minimum(), object.maximum());
        // The sign is turned because a positive bitShift means right here but left in
        // writeFunctionTable. With bitShift 8, an input of 0x0300 is stored as 3.
        writeFunctionTable(session, *table, -bitShift, vellora::RationalFunction());
        put(item, teleids::kScalingFlag, std::uint8_t(firstFlag));
        put(item, teleids::kSecondFlag, std::uint8_t(secondFlag));
    } else {
        putText(item, teleids::kName, object.name() + "_SC");
        writeRange(session, object.minimum(), object.maximum());
        put(item, teleids::kSigned, std::uint8_t(object.isSigned()));
        if (std::uint64_t mask = object.mask()) {
            // The mask follows the shift unless secondFlag is set: 0x0F00 becomes 0x000F for
            // bitShift 8 and 0xF000 for -4. Shifts of 64 or more give 0 explicitly, as C++ does
            // not define them. A mask that ends up 0 is still written, since the test above looks
            // at the unshifted one.
            if (!secondFlag && bitShift != 0)
                mask = bitShift >= 64 || bitShift <= -64 ? 0
                       : bitShift > 0                    ? mask >> bitShift
                                                         : mask << -bitShift;
            put(item, teleids::kMask16, std::uint16_t(mask));
            put(item, teleids::kMask64, mask);
        }
        vellora::writeScalingValues(Zephrin5::Item(item), scaling);
        put(item, teleids::kScalingFlag, std::uint8_t(firstFlag));
        // Unlike the table branch, which writes both flags each time, this one leaves the second
        // flag out unless it is set and the first is clear.
        if (secondFlag && !firstFlag)
            put(item, teleids::kSecondFlag, std::uint8_t(1));
    }
    session.leaveItem();
    return bookmark;
}

// "500 kHz" gives 500000. An unknown unit leaves the number unscaled with ok still true, while
// text that starts with a space or a sign has no leading number and gives 0 with ok false.
double parseFrequency(const String& text, bool& ok)
{
    const std::string all = text.toUtf8();
    std::size_t end = 0;
    while (end < all.size() &&
           (std::isdigit(static_cast<unsigned char>(all[end])) || all[end] == '.'))
        ++end;
    const std::string number = all.substr(0, end);
    char* stop = nullptr;
    double value = number.empty() ? 0.0 : std::strtod(number.c_str(), &stop);
    // The digit run may hold several points, so strtod has to use all of it: "1.2.3" stops at the
    // second point and is refused.
    ok = !number.empty() && stop == number.c_str() + number.size();
    if (!ok)
        value = 0.0;
    std::string unit = String(all.substr(end)).trimmed().toUtf8();
    for (char& c : unit)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (unit == "mhz")
        value *= 1000000.0;
    else if (unit == "khz")
        value *= 1000.0;
    return value;
}

} // namespace korr
