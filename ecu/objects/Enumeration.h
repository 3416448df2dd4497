#pragma once
// vellora::Enumeration: the texts of the values of a selection, in entry
// order, with a default text for values without an entry. An entry names one
// value, or a range of values from its value up to its maximum (both
// included). Main thread only.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class Enumeration : public VdfItem
{
public:
    struct Entry
    {
        Var value;
        korr::String text;
        // Undefined for an entry of one value.
        Var maximum;

        bool matches(const Var& v) const
        {
            if (maximum.isUndefined())
                return value == v;
            return !(v < value) && !(maximum < v);
        }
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

    void addEntry(const Var& value, const korr::String& text)
    {
        entries_.push_back({value, text, Var()});
    }
    void addRange(const Var& minimum, const Var& maximum, const korr::String& text)
    {
        entries_.push_back({minimum, text, maximum});
    }
    const std::vector<Entry>& entries() const { return entries_; }
    void setDefaultText(const korr::String& text) { defaultText_ = text; }
    const korr::String& defaultText() const { return defaultText_; }

    // The text of the first entry that holds the value, else the default
    // text.
    korr::String textOf(const Var& value) const;
    // The value of the first entry whose text equals the text (exactly,
    // then without regard to case); false when none.
    bool valueOf(const korr::String& text, Var& value) const;
    // The entry `steps` places away from the value's entry, held to the
    // list; the value unchanged when it has no entry.
    Var step(const Var& value, int steps) const;
    Var largest() const;
    Var smallest() const;
    // The entries as "value = text" lines.
    korr::String describe() const;

private:
    std::vector<Entry> entries_;
    korr::String defaultText_;
};

} // namespace vellora
