#pragma once
// Value policies of properties that take one of a set of values: enumerations
// by name, choice lists and text maps, and a policy with its own default.
#include "core/models/model/Model.h"
#include "core/models/properties/PropertyPolicy.h"

namespace korr {

// ---------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------

namespace property_detail {

// A combo box over a list of values, `texts[i]` showing `values[i]`.
template <class P, class T>
wxWindow* createChoiceCombo(P& property, wxWindow* parent, int style,
                            const std::vector<String>& texts, std::vector<T> values)
{
    auto* factory = ui::editorControls();
    if (!factory)
        return nullptr;
    ui::ComboBoxEditor* combo = factory->createComboBox(parent, style);
    if (!combo)
        return nullptr;
    combo->setItems(texts);
    combo->selected.connect(&property, [&property, values](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < values.size())
            property.writeValue(values[static_cast<std::size_t>(index)]);
    });
    property_detail::followProperty(
        property, *combo,
        [values](const typename P::PolicyType&, ui::ComboBoxEditor& c, P& p) {
            const T value = p.typedValue();
            auto it = std::find(values.begin(), values.end(), value);
            c.setSelection(it == values.end() ? -1 : static_cast<int>(it - values.begin()));
        },
        [](ui::ComboBoxEditor& c) { c.setMultipleValues(); });
    return combo->window();
}

} // namespace property_detail

// The names of an enumeration's values (its text table), one registry per
// enumeration, created and filled on first use by the enumeration's
// registration function, found by argument-dependent lookup:
//
//   void registerEnum(korr::EnumRegistry<ScaleMode>& registry);
//
// The creation and the filling run once under the guarantee of function-local
// statics; afterwards the registry is only read, from any thread. Settings
// files and property editors store and show the registered texts untranslated
// (whoever shows them translates them).
template <class E>
class EnumRegistry
{
    static_assert(std::is_enum_v<E>);

public:
    using Underlying = std::underlying_type_t<E>;

    static EnumRegistry& instance()
    {
        static EnumRegistry registry = [] {
            EnumRegistry filled;
            registerEnum(filled);
            return filled;
        }();
        return registry;
    }

    void setDefault(E value) { defaultValue_ = value; }
    // A text keeps the first value registered for it (compared without
    // regard to case); a value takes the last text registered for it.
    void add(E value, const String& name)
    {
        entries_.emplace_back(name, value);
        names_.insert_or_assign(static_cast<Underlying>(value), name);
        values_.emplace(property_detail::foldCase(name), Entry{name, value});
    }

    E defaultValue() const { return defaultValue_; }
    // The text of a value; empty when it has none. `found` tells whether a
    // non-empty text was found.
    String toText(E value, bool* found = nullptr) const
    {
        auto it = names_.find(static_cast<Underlying>(value));
        const bool known = it != names_.end() && !it->second.empty();
        if (found)
            *found = known;
        return known ? it->second : String();
    }
    // The value of a text, compared without regard to case; the default,
    // with `found` false, when the table has no such text.
    E fromText(const String& text, bool* found = nullptr) const
    {
        auto it = values_.find(property_detail::foldCase(text));
        if (found)
            *found = it != values_.end();
        return it == values_.end() ? defaultValue_ : it->second.value;
    }
    String name(E value) const { return toText(value); }
    E value(const String& name) const { return fromText(name); }
    // (text, value) in registration order.
    const std::vector<std::pair<String, E>>& entries() const { return entries_; }
    // (text, value) in the order of the texts, case ignored: the items of an
    // enumeration's combo box.
    std::vector<std::pair<String, E>> sortedEntries() const
    {
        std::vector<std::pair<String, E>> sorted;
        sorted.reserve(values_.size());
        for (const auto& [folded, entry] : values_)
            sorted.emplace_back(entry.text, entry.value);
        return sorted;
    }

private:
    struct Entry
    {
        String text;
        E value;
    };

    EnumRegistry() = default;

    E defaultValue_{};
    std::map<Underlying, String> names_;
    std::map<String, Entry> values_;
    std::vector<std::pair<String, E>> entries_;
};

// The text table of an enumeration by the name its users know it by.
template <class E>
using EnumText = EnumRegistry<E>;

// Archives an enumeration value: a binary archive holds its integer, a text
// archive its text (a value without text writes the empty text; a text not in
// the table reads as the default value).
template <class ArchiveT, class E>
requires std::is_enum_v<E>
void transferEnumText(ArchiveT& archive, E& value)
{
    if (archive.binary()) {
        auto raw = static_cast<std::int32_t>(value);
        transfer(archive, raw);
        value = static_cast<E>(raw);
        return;
    }
    String text;
    if (archive.loading()) {
        transfer(archive, text);
        value = EnumRegistry<E>::instance().fromText(text.trimmed());
    } else {
        text = EnumRegistry<E>::instance().toText(value);
        transfer(archive, text);
    }
}

// An enumeration by its registered names; an unknown name gives the
// enumeration's default. Its Variant is the value's text. A value is the
// default when the policy has one (setDefault) and the value equals it.
template <class E>
struct EnumPolicy : PropertyPolicy, PolicyDefault<E>
{
    using ValueType = E;

    static String toText(E value) { return EnumRegistry<E>::instance().name(value); }
    static bool fromText(const String& text, E& out)
    {
        out = EnumRegistry<E>::instance().value(text.trimmed());
        return true;
    }
    static Variant toVariant(E value) { return Variant(toText(value)); }
    // Texts come through fromText; numbers convert to the value.
    static bool fromVariant(const Variant& v, E& out)
    {
        return property_detail::fromVariant(v, out);
    }

    // A combo box of every registered text, in text order, case ignored.
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        const std::vector<std::pair<String, E>> entries =
            EnumRegistry<E>::instance().sortedEntries();
        std::vector<String> texts;
        std::vector<E> values;
        for (const auto& [name, value] : entries) {
            texts.push_back(translate(name));
            values.push_back(value);
        }
        return property_detail::createChoiceCombo(property, parent, style, texts,
                                                  std::move(values));
    }
};

// A value chosen from a list of (text, value) choices; texts match exactly,
// and an unknown text gives the fallback value.
template <class T>
struct ChoicePolicy : PropertyPolicy
{
    using ValueType = T;

    std::vector<std::pair<String, T>> choices;
    T fallback{};

    String toText(const T& value) const
    {
        for (const auto& [text, v] : choices)
            if (v == value)
                return text;
        return String();
    }
    bool fromText(const String& text, T& out) const
    {
        out = fallback;
        for (const auto& [t, v] : choices) {
            if (t == text) {
                out = v;
                break;
            }
        }
        return true;
    }
    static Variant toVariant(const T& value) { return property_detail::toVariant(value); }
    static bool fromVariant(const Variant& v, T& out)
    {
        return property_detail::fromVariant(v, out);
    }
    static bool isDefault(const T&) { return false; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        std::vector<String> texts;
        std::vector<T> values;
        for (const auto& [text, value] : choices) {
            texts.push_back(text);
            values.push_back(value);
        }
        return property_detail::createChoiceCombo(property, parent, style, texts,
                                                  std::move(values));
    }
};

// An integer shown by the text of its entry; its Variant is that text too.
// An unknown text gives 0.
template <class T = int>
struct StringMapPolicy : PropertyPolicy
{
    using ValueType = T;

    std::vector<std::pair<T, String>> entries;

    String toText(T value) const
    {
        for (const auto& [v, text] : entries)
            if (v == value)
                return text;
        return String();
    }
    bool fromText(const String& text, T& out) const
    {
        out = T(0);
        for (const auto& [v, t] : entries) {
            if (t == text) {
                out = v;
                break;
            }
        }
        return true;
    }
    Variant toVariant(T value) const { return Variant(toText(value)); }
    static bool fromVariant(const Variant& v, T& out)
    {
        return property_detail::fromVariant(v, out);
    }
    static bool isDefault(T) { return false; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        std::vector<String> texts;
        std::vector<T> values;
        for (const auto& [value, text] : entries) {
            texts.push_back(text);
            values.push_back(value);
        }
        return property_detail::createChoiceCombo(property, parent, style, texts,
                                                  std::move(values));
    }
};

// Policy P with an explicit default value.
template <class T, class P>
struct PropertyPolicyWithDefault : P
{
    T defaultValue{};

    PropertyPolicyWithDefault() = default;
    explicit PropertyPolicyWithDefault(T value, P policy = P())
        : P(std::move(policy)), defaultValue(std::move(value))
    {}

    bool isDefault(const T& value) const { return this->same(value, defaultValue); }
};

// The sort modes by name: "None", "Ascending", "Descending".
void registerEnum(EnumRegistry<ModelSortMode>& registry);

} // namespace korr
