/*
 * Maps raw values to names and back over an ordered list of entries, each a single value or a
 * half-open range. Lookups scan the list from the front, so entry order decides which of several
 * matches wins, and stepping moves by position in the list rather than by number. The rest derives
 * bounds, display texts and lookup tables from the same entries, and transfers them to and from
 * definition records, whose layout depends on the file version.
 */
#include "ecu/objects/Enumeration.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfArchive.h"

#include <algorithm>

namespace vellora {

// Tables the definition derived from axis sources may rest on these entries, so they are dropped
// after a change. An enumeration without a definition has none to drop.
void Enumeration::entriesChanged()
{
    if (vdf_)
        vdf_->dropAxisSourceTables();
}

// A range includes its lower bound and excludes its upper one: with 0 to 5 and 5 to 10, the value
// 5 finds the second entry. -1 means no entry matches.
int Enumeration::indexOf(const Var& value) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.isRange() ? (e.value <= value && value < e.upper) : e.value == value)
            return int(i);
    }
    return -1;
}

korr::String Enumeration::text(int index) const
{
    if (index < 0 || index >= count())
        return invalidString_;
    return entries_[std::size_t(index)].name;
}

// An index outside the list falls back to the first entry's value; only an empty list gives an
// undefined Var.
Var Enumeration::valueAt(int index) const
{
    if (entries_.empty())
        return Var();
    if (index < 0 || index >= count())
        return entries_.front().value;
    return entries_[std::size_t(index)].value;
}

int Enumeration::indexOfText(const korr::String& text) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == text)
            return int(i);
    return -1;
}

std::vector<korr::String> Enumeration::names() const
{
    std::vector<korr::String> list;
    list.reserve(entries_.size());
    for (const Entry& e : entries_)
        list.push_back(e.name);
    return list;
}

// An exact match anywhere in the list wins over an earlier one that differs in case; only then
// does the first case-insensitive match count. `value` is untouched when the result is false.
bool Enumeration::valueOf(const korr::String& text, Var& value) const
{
    int i = indexOfText(text);
    if (i < 0) {
        const korr::String lower = text.lower();
        for (std::size_t k = 0; k < entries_.size() && i < 0; ++k)
            if (entries_[k].name.lower() == lower)
                i = int(k);
    }
    if (i < 0)
        return false;
    value = valueAt(i);
    return true;
}

// A value that no entry holds goes to the first entry whatever `steps` is. Otherwise the move
// stops at the ends of the list: from index 1 of three entries, five steps up give index 2.
Var Enumeration::step(const Var& value, int steps) const
{
    const int i = indexOf(value);
    if (i < 0)
        return valueAt(0);
    // The sum is formed in 64 bits because index plus steps can overflow an int. A match was
    // found, so count() - 1 is at least 0 and the clamp bounds are valid.
    const std::int64_t target = std::clamp<std::int64_t>(std::int64_t(i) + steps, 0, count() - 1);
    return valueAt(int(target));
}

Var Enumeration::adjustRaw(const Var& raw, double amount)
{
    // NaN counts as no steps, and the clamp keeps the conversion to int defined for huge or
    // infinite amounts. Fractions are cut toward zero, so 2.7 moves two entries.
    const int steps = amount != amount ? 0 : int(std::clamp(amount, -2147483647.0, 2147483647.0));
    return step(raw, steps);
}

// Entries are compared by their lower values; if the chosen one is a range, its upper bound is the
// answer. An empty list gives an undefined Var.
Var Enumeration::maximumValue() const
{
    const Entry* best = nullptr;
    for (const Entry& e : entries_)
        if (!best || best->value < e.value)
            best = &e;
    if (!best)
        return Var();
    return best->isRange() ? best->upper : best->value;
}

Var Enumeration::minimumValue() const
{
    const Entry* best = nullptr;
    for (const Entry& e : entries_)
        if (!best || e.value < best->value)
            best = &e;
    return best ? best->value : Var();
}

// Unlike valueOf, this matches exact case only. For an unknown text `ok` is false and the result
// is still the first entry's value, so callers must check `ok`.
Var Enumeration::textToRaw(const korr::String& text, bool& ok, ICalibration*)
{
    int i = indexOfText(text);
    ok = i >= 0;
    if (!ok)
        i = 0;
    return valueAt(i);
}

void Enumeration::rawRange(Var& minimum, Var& maximum, ICalibration* calibration)
{
    minimum = rawFromReal(minimumValue(), calibration);
    maximum = rawFromReal(maximumValue(), calibration);
}

void Enumeration::realRange(Var& minimum, Var& maximum, int, ICalibration*)
{
    minimum = minimumValue();
    maximum = maximumValue();
}

// The first entry's type stands for the whole list.
std::uint32_t Enumeration::rawType(ICalibration*) const
{
    return entries_.empty() ? VarType::Int32 : entries_.front().value.code();
}

// The generated name is kept in name_, so it no longer follows a later change of index_ and
// serializeRecord stores it like a given one. Index 0 yields "Enumeration 1".
korr::String Enumeration::displayName(ICalibration*)
{
    if (!name_.empty() || index_ < 0)
        return name_;
    name_ = korr::String("Enumeration ") + korr::String(std::to_string(index_ + 1));
    return name_;
}

korr::String Enumeration::describe() const
{
    korr::String text;
    for (const Entry& e : entries_) {
        if (!text.empty())
            text += "\n";
        text += e.value.toString();
        if (e.isRange())
            text += korr::String(" - ") + e.upper.toString();
        text += korr::String(" = ") + e.name;
    }
    return text;
}

korr::String Enumeration::widestText(const korr::String& given) const
{
    const Entry* widest = nullptr;
    for (const Entry& e : entries_)
        if (!widest || e.name.size() > widest->name.size())
            widest = &e;
    if (widest && widest->name.size() > given.size())
        return widest->name;
    return korr::String("-");
}

FunctionStringPtr Enumeration::toFunctionString() const
{
    FunctionStringPtr result(new FunctionString);
    std::vector<FunctionString::Entry> list;
    list.reserve(entries_.size());
    for (const Entry& e : entries_)
        list.push_back({e.value, e.upper, e.name});
    // Entry order is kept: the lookup entries are taken as they are.
    result->setEntriesInOrder(std::move(list));
    if (!invalidString_.empty())
        result->setDefaultText(invalidString_);
    return result;
}

// Lists the entries by descending value, with equal values in entry order; ranges appear by their
// lower bound alone. Values 1, 3, 2 come out as 3, 2, 1 at positions 0, 1, 2.
std::vector<Enumeration::OrderedEntry> Enumeration::toOrderedList() const
{
    std::vector<OrderedEntry> list;
    list.reserve(entries_.size());
    for (const Entry& e : entries_) {
        // Integers are compared by their unsigned payload, floating values after truncation to an
        // unsigned integer.
        const std::uint64_t value =
            e.value.isFloating() ? truncateToUInt64(e.value.toDouble()) : e.value.payload();
        list.push_back({0, value, e.name});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const OrderedEntry& a, const OrderedEntry& b) { return a.value > b.value; });
    // Positions are numbered only now, since the sort would have moved them.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].position = std::uint16_t(i);
    return list;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

namespace enumeration_detail {

using vdfversion::v3;

// A value as the int32 of the files before V3.32: floating values truncated
// toward zero, integers by their low 32 bits.
std::int32_t oldValueOf(const Var& value)
{
    // For example, -2.7 becomes -2, and an integer payload of 0x100000005 becomes 5.
    if (value.isFloating())
        return truncateToInt32(value.toDouble());
    return std::int32_t(std::uint32_t(value.payload()));
}

} // namespace enumeration_detail
using namespace enumeration_detail;

// One routine both loads and saves, so the order of the transfers is the file layout. When saving
// to an older version, whatever the layout cannot hold is reported as a warning and left out, and
// the save goes on.
void Enumeration::serializeRecord(VdfArchive& ar)
{
    const std::int32_t id = ar.version();
    const bool loading = ar.loading();
    ar.text(name_);
    std::uint32_t n = std::uint32_t(entries_.size());
    // Each entry takes at least its name's length and a value.
    ar.count(n, 8);
    // The loop below fills these blank entries in place, so loading replaces the former list.
    if (loading)
        entries_.assign(n, Entry());
    for (Entry& e : entries_) {
        ar.text(e.name);
        if (id >= v3(32)) {
            ar.typedVar(e.value);
            ar.typedVar(e.upper);
            continue;
        }
        // Only the lower bound of a range is stored below: 10 to 20 is saved as the single value
        // 10.
        if (!loading && e.isRange())
            ar.warn(korr::translate(
                "Range based enumerations not supported in VDF versions prior to 3.32"));
        std::int32_t value = oldValueOf(e.value);
        ar.int32(value);
        if (loading) {
            e.value = Var::ofInt32(value);
            e.upper = Var();
        }
    }
    if (id >= v3(32))
        ar.text(invalidString_);
    else if (!loading && invalidString_ != "-")
        ar.warn(korr::translate(
            "Enumeration: invalid string not supported in VDF versions prior to 3.32"));
    if (id >= v3(33)) {
        transferIdentifiers(ar);
        transferAttributes(ar);
    } else if (!loading) {
        if (!attributes().empty())
            ar.warn(korr::translate(
                "Enumeration: Attributes not supported in Vdf file versions < 3.33"));
        if (!identifier().empty())
            ar.warn(korr::translate(
                "Enumeration: 'Identifier' field not supported in VDF versions prior to 3.33"));
        if (!longIdentifier().empty())
            ar.warn(korr::translate(
                "Enumeration: 'LongIdentifier' field not supported in VDF versions prior to 3.33"));
        if (!displayIdentifier().empty())
            ar.warn(korr::translate("Enumeration: 'DisplayIdentifier' field not supported in VDF "
                                    "versions prior to 3.33"));
    }
    if (loading)
        nameLoaded();
}

// Transfers just values and names, without the enumeration's own name, the invalid text or upper
// bounds. Values are 16-bit and names are length-prefixed with one byte per character.
void Enumeration::serializeOldestRecord(VdfArchive& ar)
{
    std::uint16_t n = std::uint16_t(std::min<std::size_t>(entries_.size(), 0xFFFF));
    ar.uint16(n);
    if (!ar.loading()) {
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& e = entries_[i];
            std::uint16_t value = std::uint16_t(e.value.convertedTo(VarType::Int16).payload());
            ar.uint16(value);
            std::string bytes;
            // Characters above 255 have no single-byte form here and become question marks.
            for (wchar_t ch : e.name.toStdWString())
                bytes += char(std::uint32_t(ch) < 256 ? ch : L'?');
            // The length is capped at 0x7FFF because loading reads it as a signed number and
            // rejects negative ones.
            std::uint16_t length = std::uint16_t(std::min<std::size_t>(bytes.size(), 0x7FFF));
            ar.uint16(length);
            ar.bytes(bytes.data(), length);
        }
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int16_t value = 0, length = 0;
        ar.int16(value);
        ar.int16(length);
        // Must come before the buffer is sized: a negative length converted to size_t would ask
        // for an enormous allocation.
        if (length < 0)
            throw korr::Exception(korr::translate("Enumeration: Invalid length value"));
        std::string bytes(std::size_t(length), '\0');
        ar.bytes(bytes.data(), bytes.size());
        std::wstring name;
        // Going through uint8_t keeps bytes from 0x80 up positive where char is signed, so 0xE9
        // becomes character 0xE9.
        for (char ch : bytes)
            name += wchar_t(std::uint8_t(ch));
        // Widening through int64 extends the sign, so a stored -1 gives a payload with all 64 bits
        // set before the Int16 code is applied.
        addEntry(korr::String(name), Var(std::uint64_t(std::int64_t(value)), VarType::Int16));
    }
}

} // namespace vellora
