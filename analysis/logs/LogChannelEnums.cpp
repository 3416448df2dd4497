/*
 * Builds the name table of each enumeration on first use, and carries enumeration fields and
 * 16-bit numbers to and from archives. The serializeEnum overloads share one template that hands
 * the field to its table's transfer, so the tables decide which names an archive can hold. Numbers
 * take the archive's own 16-bit form where it has one; otherwise they are saved as decimal text
 * and loaded through parseUInt16Text, which accepts more notations than are saved.
 */
#include "analysis/logs/LogChannelEnums.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"

#include <initializer_list>
#include <sstream>
#include <string>

namespace lumo {

namespace {

// The position in the list is the value: in {"Not Set", "Retain", "Swap"}, "Swap" becomes 2. A
// name inserted in the middle would renumber all that follow, so the lists must keep the order of
// the enumerators.
template <class E>
EnumNameTable<E> makeTable(std::initializer_list<const char*> names)
{
    EnumNameTable<E> table;
    std::int32_t value = 0;
    for (const char* text : names) {
        const korr::String name(text);
        const E e = static_cast<E>(value++);
        table.byName.emplace(name, e);
        table.byValue.emplace(e, name);
        table.entries.emplace_back(name, e);
    }
    return table;
}

template <class E>
void serializeEnumField(korr::Archive& archive, E& field)
{
    enumNames<E>().transfer(archive, field);
}

// Being noreturn, it lets parseUInt16Text end without a return value.
[[noreturn]] void unknownBase(int base, const korr::String& text)
{
    throw korr::BadStringConversion(
        korr::String(korr::translate("Unknown base (%1) for conversion of \"%2\""))
            .arg(base)
            .arg(text));
}

bool isBinaryDigit(wchar_t c)
{
    return c == L'0' || c == L'1';
}

} // namespace

template <>
const EnumNameTable<LogChannelByteOrder>& enumNames<LogChannelByteOrder>()
{
    static const auto table = makeTable<LogChannelByteOrder>({"Not Set", "Retain", "Swap"});
    return table;
}

template <>
const EnumNameTable<LogChannelArithmetic>& enumNames<LogChannelArithmetic>()
{
    static const auto table =
        makeTable<LogChannelArithmetic>({"Not Set", "Unsigned", "Signed", "Float"});
    return table;
}

template <>
const EnumNameTable<LogChannelFilterType>& enumNames<LogChannelFilterType>()
{
    static const auto table = makeTable<LogChannelFilterType>(
        {"None", "Average", "Lowpass", "Highpass", "Bandpass", "Bandstop", "Guassian"});
    return table;
}

template <>
const EnumNameTable<LogChannelDeclickType>& enumNames<LogChannelDeclickType>()
{
    static const auto table = makeTable<LogChannelDeclickType>({"None", "Declick"});
    return table;
}

template <>
const EnumNameTable<LCInterpolation>& enumNames<LCInterpolation>()
{
    // Filled pair by pair, because these values start below zero and the entries do not run in
    // numeric order; makeTable would count from 0.
    static const auto table = [] {
        using I = LCInterpolation;
        const std::pair<const char*, I> names[] = {
            {"Undefined", I::Undefined}, {"Default", I::Default}, {"MultiSelect", I::MultiSelect},
            {"Hold", I::Hold},           {"Linear", I::Linear},   {"Cosine", I::Cosine},
            {"Cubic", I::Cubic}};
        EnumNameTable<I> t;
        t.defaultValue = I::Hold;
        for (const auto& [text, value] : names) {
            const korr::String name(text);
            t.byName.emplace(name, value);
            t.byValue.emplace(value, name);
            t.entries.emplace_back(name, value);
        }
        return t;
    }();
    return table;
}

void serializeEnum(korr::Archive& archive, LogChannelByteOrder& field)
{
    serializeEnumField(archive, field);
}

void serializeEnum(korr::Archive& archive, LogChannelArithmetic& field)
{
    serializeEnumField(archive, field);
}

void serializeEnum(korr::Archive& archive, LogChannelFilterType& field)
{
    serializeEnumField(archive, field);
}

void serializeEnum(korr::Archive& archive, LogChannelDeclickType& field)
{
    serializeEnumField(archive, field);
}

// The prefix or suffix picks the base and is cut off, then the remaining digits are converted:
// "0x1F" gives base 16 and "1F", so 31.
std::uint16_t parseUInt16Text(const korr::String& text)
{
    const std::wstring t = text.toStdWString();
    if (t.empty())
        return 0;
    int base = 0;
    std::wstring digits;
    // The digit after the "b" must be binary, so "bFh" passes on to the suffix test and reads as
    // hexadecimal BF, 191.
    if (t.size() >= 2 && (t[0] == L'b' || t[0] == L'B') && isBinaryDigit(t[1])) {
        base = 2;
        digits = t.substr(1);
    } else if (t.size() >= 3 && t[0] == L'0' && (t[1] == L'b' || t[1] == L'B') &&
               isBinaryDigit(t[2])) {
        base = 2;
        digits = t.substr(2);
    } else if (t[0] == L'$') {
        base = 16;
        digits = t.substr(1);
    } else if (t.size() >= 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X')) {
        base = 16;
        digits = t.substr(2);
    } else if (t.back() == L'h') {
        // Tested before the decimal branch, since "10h" also starts with a digit: it reads as 16,
        // not 10.
        base = 16;
        digits = t.substr(0, t.size() - 1);
    } else if ((t[0] >= L'0' && t[0] <= L'9') || t[0] == L'-') {
        base = 10;
        digits = t;
    }
    if (base == 2) {
        // Every character a binary digit, at most 16 of them after leading
        // zeros.
        std::uint32_t value = 0;
        for (wchar_t c : digits) {
            // Checked before doubling: 0x7FFF still grows to at most 0xFFFF, while 0x8000 would
            // need a 17th bit.
            if (!isBinaryDigit(c) || value > 0x7FFF)
                throw korr::BadStringConversion(text);
            value = value * 2 + std::uint32_t(c - L'0');
        }
        return std::uint16_t(value);
    }
    if (base == 10 || base == 16) {
        std::wistringstream stream(digits);
        std::uint16_t value = 0;
        stream >> (base == 16 ? std::hex : std::dec) >> value;
        // A number too large for 16 bits, such as "70000", sets the fail state, as does a prefix
        // with nothing after it, such as "$".
        if (stream.fail())
            throw korr::BadStringConversion(text);
        return value;
    }
    // Reached with base 0, when no notation matched.
    unknownBase(base, text);
}

void serializeUInt16(korr::Archive& archive, std::uint16_t& field)
{
    if (archive.binary() || archive.typedText()) {
        if (archive.loading())
            archive.readUInt16(field);
        else
            archive.writeUInt16(field);
        return;
    }
    if (archive.loading()) {
        korr::String text;
        archive.readText(text);
        // The field is assigned after the text has parsed, so a bad text throws and leaves the old
        // value.
        field = parseUInt16Text(text);
    } else {
        archive.writeText(korr::String(std::to_string(field)));
    }
}

} // namespace lumo
