#pragma once
// vellora::Enumeration: names for the values of an ECU object (an option's
// raw value 2 means wasted spark). An entry names one value, or since file
// version 3.32 a half-open range [value, upper). A value that matches no
// entry shows the invalid text ("-" by default).
//
// As a MetaObject it converts nothing (raw and real are the same value),
// steps through its entries (the amount counts entries, held to the list;
// an unmatched value steps to the first entry's value), reads and writes
// texts and answers its range: the smallest entry value to the largest
// entry's upper bound (or value). Main thread only.
#include "ecu/objects/VdfItem.h"
#include "ecu/values/FunctionString.h"

namespace vellora {

class Enumeration : public VdfItem
{
public:
    struct Entry
    {
        korr::String name;
        Var value;
        Var upper; // undefined: a single-value entry
        bool isRange() const { return upper.isDefined(); }
    };
    struct OrderedEntry
    {
        std::uint16_t position = 0;
        std::uint64_t value = 0;
        korr::String name;
    };

    Enumeration() = default;
    Enumeration(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    Enumeration(const Enumeration&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Enumeration, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<Enumeration>(*this);
    }
    Enumeration* asEnumeration() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Enumeration; }
    const char* className() const override { return "vellora::Enumeration"; }

    // ---- Entries ----
    // The first entry that matches, or -1.
    int indexOf(const Var& value) const;
    // The entry's name; the invalid text out of range.
    korr::String text(int index) const;
    using VdfItem::text;
    // The entry's value; out of range the first entry's; an empty
    // enumeration gives the undefined Var.
    Var valueAt(int index) const;
    // The first entry whose name equals the text exactly, or -1.
    int indexOfText(const korr::String& text) const;
    std::vector<korr::String> names() const;
    int count() const { return int(entries_.size()); }
    void addEntry(const korr::String& name, const Var& value)
    {
        entries_.push_back({name, value, Var()});
        entriesChanged();
    }
    void addEntry(const Var& value, const korr::String& name) { addEntry(name, value); }
    void addRange(const korr::String& name, const Var& lower, const Var& upper)
    {
        entries_.push_back({name, lower, upper});
        entriesChanged();
    }
    void clearEntries()
    {
        entries_.clear();
        entriesChanged();
    }
    const std::vector<Entry>& entries() const { return entries_; }
    const korr::String& invalidString() const { return invalidString_; }
    void setInvalidString(const korr::String& text) { invalidString_ = text; }
    void setDefaultText(const korr::String& text) { setInvalidString(text); }

    korr::String textOf(const Var& value) const { return text(indexOf(value)); }
    // The value of the entry named `text` (exactly, else ignoring case);
    // false when none.
    bool valueOf(const korr::String& text, Var& value) const;
    // adjustRaw with a whole number of entries.
    Var step(const Var& value, int steps) const;
    Var largest() const { return maximumValue(); }
    Var smallest() const { return minimumValue(); }
    // The entries as "value = text" lines.
    korr::String describe() const;
    // The longest entry name (the first of equally long ones) when it is
    // longer than `given`, else "-".
    korr::String widestText(const korr::String& given) const;

    // One lookup entry per entry (ranges kept), in entry order; the default
    // text is the invalid text when that is not empty.
    FunctionStringPtr toFunctionString() const;
    // The entries sorted by their value's 64-bit payload as unsigned,
    // largest first (floating values truncated); position is the place.
    std::vector<OrderedEntry> toOrderedList() const;

    // ---- MetaObject ----
    Var adjustRaw(const Var& raw, double amount) override;
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override { return raw; }
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override { return real; }
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override
    {
        return textOf(raw);
    }
    // Not found: ok false and the first entry's value.
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override;
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override;
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override;
    Var maximum(ICalibration* calibration = nullptr) override { return maximumValue(); }
    Var minimum(ICalibration* calibration = nullptr) override { return minimumValue(); }
    // The name; an unnamed enumeration of the definition is named (for
    // good) "Enumeration <index + 1>".
    korr::String displayName(ICalibration* calibration = nullptr) override;

    // ---- Definition records ----
    // Name, entries (from V3.32 value and upper bound as typed Vars, before
    // it the value as an int32), from V3.32 the invalid text, from V3.33
    // the identifiers and attributes; saving into older versions reports
    // what they lose. V4.00 images use the same record.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override { serializeRecord(ar); }
    // The fixed record of the oldest export format: u16 count, then per
    // entry the value as 16 bits, a 16-bit name length and the name's bytes
    // (Latin-1). Reading refuses a negative length with korr::Exception
    // "Enumeration: Invalid length value", keeping the entries read.
    void serializeOldestRecord(VdfArchive& ar);

private:
    // An axis that picks its table by an option's entry name may now find
    // another: the definition forgets which tables axes read from.
    void entriesChanged();
    Var maximumValue() const;
    Var minimumValue() const;

    std::vector<Entry> entries_;
    korr::String invalidString_ = korr::String("-");
};

} // namespace vellora
