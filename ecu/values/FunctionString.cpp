#include "ecu/values/FunctionString.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/CountedList.h"
#include "platform/zephrin5/Zephrin5.h"

#include <algorithm>
#include <cmath>

namespace vellora {
namespace function_string_detail {

// The value rounded half away from zero when floating (a half float through
// a float), as a 64-bit integer.
std::int64_t roundedInteger(const Var& value)
{
    if (value.code() == VarType::Half)
        return truncateToInt64(std::round(double(value.convertedTo(VarType::Float).asFloat())));
    if (value.isFloating())
        return truncateToInt64(std::round(value.toDouble()));
    return std::int64_t(value.payload());
}

bool matchesRange(const FunctionString::Entry& e, const Var& value)
{
    if (e.upper.isUndefined() || e.lower == e.upper)
        return roundedInteger(value) == roundedInteger(e.lower);
    return e.lower <= value && value < e.upper;
}

void transferLookupVar(korr::Archive& ar, const wchar_t* payloadName, const wchar_t* typeName,
                 Var& value)
{
    std::uint64_t payload = value.payload();
    std::uint32_t type = value.type();
    if (ar.binary()) {
        korr::transfer(ar, payload);
        korr::transfer(ar, type);
    } else {
        korr::transferElement(ar, payloadName, payload);
        korr::transferElement(ar, typeName, type);
    }
    if (ar.loading())
        value = Var(payload, type & 0xFF);
}

void transferLookupEntry(korr::Archive& ar, FunctionString::Entry& e)
{
    transferLookupVar(ar, L"a", L"a_t", e.lower);
    transferLookupVar(ar, L"b", L"b_t", e.upper);
    if (ar.binary())
        korr::transfer(ar, e.text);
    else
        korr::transferElement(ar, L"text", e.text);
}

std::uint64_t storedValueSize(ZP5_Item* item, std::uint16_t vid)
{
    return ZP5_getValueSize(item, vid);
}

} // namespace function_string_detail
using namespace function_string_detail;

void FunctionString::setEntries(std::vector<Entry> entries)
{
    entries_ = std::move(entries);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.lower < b.lower; });
}

korr::String FunctionString::text(const Var& value) const
{
    if (entries_.empty())
        return defaultText_;
    if (rangeMatching_) {
        for (const Entry& e : entries_)
            if (matchesRange(e, value))
                return e.text;
        return defaultText_;
    }
    if (value == entries_.front().lower || value < entries_.front().lower)
        return entries_.front().text;
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        if (!(entries_[i].lower >= value))
            continue;
        const double g = entries_[i - 1].lower.toDouble();
        const double f = entries_[i].lower.toDouble();
        return (value.toDouble() - g) / (f - g) <= 0.5 ? entries_[i - 1].text : entries_[i].text;
    }
    return defaultText_;
}

void FunctionString::serialize(korr::Archive& ar)
{
    if (ar.binary())
        korr::transfer(ar, defaultText_);
    else
        korr::transferElement(ar, L"error_text", defaultText_);
    if (ar.binary()) {
        // Each entry takes at least its four numbers' bytes.
        korr::transferCountedList(ar, entries_, 24, transferLookupEntry);
        return;
    }
    if (ar.loading())
        entries_.clear();
    korr::transferElementList(ar, L"map", entries_, transferLookupEntry);
}

bool FunctionString::writeTo(const Zephrin5::Item& item) const
{
    if (item.isDetached())
        return false;
    if (item.setUtf16(kValueText, defaultText_.toUtf16()) != ZP5_OK)
        return false;
    if (item.childCount(kEntryItem) > 0 && item.deleteChildren(kEntryItem) != ZP5_OK)
        return false;
    if (entries_.empty())
        return true;
    if (item.appendChildren(kEntryItem, std::uint32_t(entries_.size())) != ZP5_OK)
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        Zephrin5::Item child = item.child(kEntryItem, std::uint32_t(i));
        ZP5_Item* h = child.handle();
        if (!h)
            return false;
        const std::uint16_t code = std::uint16_t(e.lower.convertedTo(VarType::UInt16).payload());
        const double lower = e.lower.toDouble();
        bool ok = ZP5_setValue(h, kValueLower16, &code, sizeof code) == ZP5_OK &&
                  ZP5_setValue(h, kValueLower, &lower, sizeof lower) == ZP5_OK &&
                  child.setUtf16(kValueText, e.text.toUtf16()) == ZP5_OK;
        if (e.upper.isDefined()) {
            const double upper = e.upper.toDouble();
            ok = ok && ZP5_setValue(h, kValueUpper, &upper, sizeof upper) == ZP5_OK;
        }
        if (!ok)
            return false;
    }
    return true;
}

void FunctionString::readFrom(const Zephrin5::Item& item)
{
    entries_.clear();
    if (item.isDetached())
        return;
    defaultText_ = korr::String::fromUtf16(item.utf16(kValueText).data(),
                                           item.utf16(kValueText).size());
    std::vector<Entry> entries;
    const std::uint32_t n = item.childCount(kEntryItem);
    for (std::uint32_t i = 0; i < n; ++i) {
        Zephrin5::Item child = item.child(kEntryItem, i);
        ZP5_Item* h = child.handle();
        if (!h || child.isDetached())
            continue;
        Entry e;
        std::uint16_t code = 0;
        if (storedValueSize(h, kValueLower16) == sizeof code &&
            ZP5_getValue(h, kValueLower16, &code, sizeof code) == sizeof code)
            e.lower = Var(code, VarType::UInt16);
        double d = 0.0;
        if (storedValueSize(h, kValueLower) == sizeof d &&
            ZP5_getValue(h, kValueLower, &d, sizeof d) == sizeof d)
            e.lower = Var::ofDouble(d);
        if (storedValueSize(h, kValueUpper) == sizeof d &&
            ZP5_getValue(h, kValueUpper, &d, sizeof d) == sizeof d)
            e.upper = Var::ofDouble(d);
        const std::u16string text = child.utf16(kValueText);
        e.text = korr::String::fromUtf16(text.data(), text.size());
        entries.push_back(std::move(e));
    }
    setEntries(std::move(entries));
}

} // namespace vellora
