#pragma once
// Value policies: how a PropertyBase2<Access, T, Policy> writes its value as
// text, reads it back, turns it into and out of a Variant, compares it with
// its default and edits it.
//
// A policy is a plain record that each property holds its own copy of, so two
// properties of one type can differ in radix, decimals, default or editor
// style. Every policy starts with the save mode and the editor style
// (PropertyPolicy) and provides, for its ValueType T:
//
//   String toText(const T&) const;
//   bool fromText(const String&, T& out) const;      // false: the text changes nothing
//   Variant toVariant(const T&) const;
//   bool fromVariant(const Variant&, T& out) const;  // non-text Variants
//   bool isDefault(const T&) const;
//   bool same(const T&, const T&) const;
//   template <class P> wxWindow* createEditor(P& property, wxWindow* parent, int style) const;
//
// The property gives Variants of a text kind to fromText and every other
// Variant to fromVariant.
//
// Editors are the toolkit's controls (PropertyEditors.h). The property's
// write path is connected to the control's signal, and an EditorUpdater keeps
// the control showing the property's value while both exist.
#include "core/foundation/base/String.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/Model.h"
#include "core/models/properties/Property.h"
#include "core/ui/PropertyEditors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace korr {

// ---------------------------------------------------------------------------
// Common parts
// ---------------------------------------------------------------------------

enum PropertySaveMode : int
{
    SaveNever = 0,
    SaveAlways = 1,
    // When the value is not the default.
    SaveIfChanged = 2,
};

struct PropertyPolicy
{
    int saveMode = SaveIfChanged;
    // The style of editors made through createEditor(host, parent).
    int editorStyle = gui::wx::kEditorStyleThemed;

    template <class T>
    static bool same(const T& a, const T& b)
    {
        return a == b;
    }
};

// The default value of policies that have one; without one no value is the
// default.
template <class T>
struct PolicyDefault
{
    T defaultValue{};
    bool hasDefault = false;

    bool isDefault(const T& value) const { return hasDefault && value == defaultValue; }
    void setDefault(const T& value)
    {
        defaultValue = value;
        hasDefault = true;
    }
};

namespace property_detail {

// The control a policy's editor is, while both it and the property live.
// Connected to the property's changedSignal, so the control follows changes
// made elsewhere. `Show` puts a value on the control, `Mixed` shows that the
// edited objects differ.
template <class P, class Control, class Show, class Mixed>
struct EditorUpdater
{
    const typename P::PolicyType* policy;
    GuardedPtr<Control> editor;
    GuardedPtr<P> property;
    Show show;
    Mixed mixed;

    void operator()() const
    {
        Control* e = editor.get();
        P* p = property.get();
        if (!e || !p || p->isExpired())
            return;
        if (p->isUniform())
            show(*policy, *e, *p);
        else
            mixed(*e);
    }
};

// Shows the property's value on the control now and after each change.
template <class P, class Control, class Show, class Mixed>
void followProperty(P& property, Control& control, Show show, Mixed mixed)
{
    EditorUpdater<P, Control, Show, Mixed> updater{&property.policy(), &control, &property,
                                                   std::move(show), std::move(mixed)};
    updater();
    // Tracked by the control, so the connection ends with the editor.
    property.changedSignal.connect(&control, [updater] { updater(); });
}

template <class Control>
wxWindow* windowOf(Control* control)
{
    return control ? control->window() : nullptr;
}

// Variant conversions of the value types that ChoicePolicy carries.
template <class T>
Variant toVariant(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return Variant(static_cast<std::int32_t>(value));
    else
        return Variant(value);
}

template <class T>
bool fromVariant(const Variant& v, T& out)
{
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
        out = v.toBool(&ok);
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(v.toInt(&ok));
    } else if constexpr (std::is_floating_point_v<T>) {
        out = static_cast<T>(v.toDouble(&ok));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        out = static_cast<T>(v.toInt(&ok));
    } else if constexpr (std::is_integral_v<T>) {
        out = static_cast<T>(v.toUInt(&ok));
    } else {
        out = T(v.toString(&ok));
    }
    return ok;
}

// Lower-case key of the case-blind name lookups.
String foldCase(const String& text);

} // namespace property_detail

// ---------------------------------------------------------------------------
// Booleans
// ---------------------------------------------------------------------------

// "Yes" or "No"; edited in a combo box.
struct YesNoPolicy : PropertyPolicy, PolicyDefault<bool>
{
    using ValueType = bool;

    static String toText(bool value);
    static bool fromText(const String& text, bool& out);
    static Variant toVariant(bool value) { return Variant(value); }
    static bool fromVariant(const Variant& v, bool& out);

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = gui::wx::editorControls();
        if (!factory)
            return nullptr;
        gui::wx::ComboBoxEditor* combo = factory->createComboBox(parent, style);
        if (!combo)
            return nullptr;
        combo->setItems({translate("No"), translate("Yes")});
        combo->selected.connect(&property, [&property](int index) {
            if (index >= 0)
                property.writeValue(index == 1);
        });
        property_detail::followProperty(
            property, *combo,
            [](const YesNoPolicy&, gui::wx::ComboBoxEditor& c, P& p) {
                c.setSelection(p.typedValue() ? 1 : 0);
            },
            [](gui::wx::ComboBoxEditor& c) { c.setSelection(-1); });
        return combo->window();
    }
};

// "1" or "0"; edited in a check box labelled with the property's name.
struct BoolPropertyPolicy : PropertyPolicy, PolicyDefault<bool>
{
    using ValueType = bool;

    static String toText(bool value) { return String(value ? L"1" : L"0"); }
    static bool fromText(const String& text, bool& out);
    static Variant toVariant(bool value) { return Variant(value); }
    static bool fromVariant(const Variant& v, bool& out);

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = gui::wx::editorControls();
        if (!factory)
            return nullptr;
        gui::wx::CheckBoxEditor* box = factory->createCheckBox(parent, style);
        if (!box)
            return nullptr;
        box->setLabel(property.name());
        box->clicked.connect(&property,
                             [&property](bool checked) { property.writeValue(checked); });
        property_detail::followProperty(
            property, *box,
            [](const BoolPropertyPolicy&, gui::wx::CheckBoxEditor& b, P& p) {
                b.setState(p.typedValue() ? gui::wx::CheckBoxEditor::Checked
                                          : gui::wx::CheckBoxEditor::Unchecked);
            },
            [](gui::wx::CheckBoxEditor& b) { b.setState(gui::wx::CheckBoxEditor::Undetermined); });
        return box->window();
    }
};

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// Doubles shown with a number of decimals, with optional fixed digits and an
// empty text standing for NaN. With decimals d >= 0 every value read is
// rounded to d decimals, halves away from zero.
struct RealPropertyPolicy : PropertyPolicy, PolicyDefault<double>
{
    using ValueType = double;

    int decimals = -1;
    int fixedDigits = -1;
    bool emptyIsNaN = false;

    String toText(double value) const;
    bool fromText(const String& text, double& out) const;
    static Variant toVariant(double value) { return Variant(value); }
    bool fromVariant(const Variant& v, double& out) const;
    // Two NaNs are the same value.
    static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
    double round(double value) const;

    // The number of decimal places of a value (0 to 15).
    static int decimalPlaces(double value);

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = gui::wx::editorControls();
        if (!factory)
            return nullptr;
        gui::wx::NumberEditor* edit =
            factory->createNumberEdit(parent, style, gui::wx::NumberEditor::Real);
        if (!edit)
            return nullptr;
        edit->committed.connect(&property,
                                [&property](const String& text) { property.setValueText(text); });
        property_detail::followProperty(
            property, *edit,
            [](const RealPropertyPolicy&, gui::wx::NumberEditor& e, P& p) {
                e.setText(p.valueText());
            },
            [](gui::wx::NumberEditor& e) { e.setText(String()); });
        return edit->window();
    }
};

// Integers in a radix: 2 as "0b" and 32 binary digits, 16 as "0x" and 8
// upper-case hexadecimal digits, 8 and 10 as plain digits, and -1 reading the
// base from the text (written in decimal). Negative values show their 32-bit
// two's complement in radix 2 and 16.
template <class T>
struct IntegerPolicy : PropertyPolicy, PolicyDefault<T>
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "32-bit integers at most");
    using ValueType = T;

    int radix = 10;
    // Edit with the knob instead of the number edit.
    bool alternativeEditor = false;

    String toText(T value) const
    {
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
        switch (radix) {
        case 2:
            return String(L"0b") + FormatArgs::unsignedText(bits, 32, 2, '0');
        case 16:
            return String(L"0x") + FormatArgs::unsignedText(bits, 8, 16, '0');
        case 8:
            return FormatArgs::unsignedText(bits, 0, 8, ' ');
        default:
            return std::is_signed_v<T> ? FormatArgs::signedText(value, 0, 10, ' ')
                                       : FormatArgs::unsignedText(bits, 0, 10, ' ');
        }
    }
    bool fromText(const String& text, T& out) const
    {
        String digits = text.trimmed();
        if (radix == 2 && digits.length() > 2 && digits[0] == L'0' &&
            (digits[1] == L'b' || digits[1] == L'B'))
            digits = digits.mid(2);
        bool ok = true;
        std::int64_t value;
        // Radix 10 and the automatic one read a sign; the others carry
        // 32-bit patterns.
        if (std::is_signed_v<T> && (radix == 10 || radix == -1))
            value = digits.toInt(&ok, radix);
        else if (std::is_signed_v<T>)
            value = static_cast<std::int32_t>(digits.toUInt(&ok, radix));
        else
            value = digits.toUInt(&ok, radix);
        if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(value);
        return true;
    }
    static Variant toVariant(T value)
    {
        if constexpr (std::is_signed_v<T>)
            return Variant(static_cast<std::int32_t>(value));
        else
            return Variant(static_cast<std::uint32_t>(value));
    }
    static bool fromVariant(const Variant& v, T& out)
    {
        bool ok = false;
        std::int64_t value;
        if constexpr (std::is_signed_v<T>)
            value = v.toInt(&ok);
        else
            value = v.toUInt(&ok);
        if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(value);
        return true;
    }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = gui::wx::editorControls();
        if (!factory)
            return nullptr;
        if (alternativeEditor) {
            gui::wx::KnobEditor* knob = factory->createKnobEdit(parent, style);
            if (!knob)
                return nullptr;
            knob->changed.connect(&property, [&property](double value) {
                const double r = std::round(value);
                if (r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max())
                    property.writeValue(static_cast<T>(r));
            });
            property_detail::followProperty(
                property, *knob,
                [](const IntegerPolicy&, gui::wx::KnobEditor& k, P& p) {
                    k.setValue(static_cast<double>(p.typedValue()));
                },
                [](gui::wx::KnobEditor& k) { k.setText(String()); });
            return knob->window();
        }
        gui::wx::NumberEditor* edit = factory->createNumberEdit(
            parent, style,
            std::is_signed_v<T> ? gui::wx::NumberEditor::Signed : gui::wx::NumberEditor::Unsigned);
        if (!edit)
            return nullptr;
        edit->committed.connect(&property,
                                [&property](const String& text) { property.setValueText(text); });
        property_detail::followProperty(
            property, *edit,
            [](const IntegerPolicy&, gui::wx::NumberEditor& e, P& p) {
                e.setNumber(static_cast<double>(p.typedValue()));
            },
            [](gui::wx::NumberEditor& e) { e.setText(String()); });
        return edit->window();
    }
};

using UnsignedIntPolicy = IntegerPolicy<unsigned>;
using UInt16Policy = IntegerPolicy<std::uint16_t>;
using SignedIntPolicy = IntegerPolicy<int>;

// A 16-bit unsigned value within bounds, edited in a spin box. Values read
// from text or Variants are limited to the bounds.
struct BoundedIntPolicy : PropertyPolicy, PolicyDefault<std::uint16_t>
{
    using ValueType = std::uint16_t;

    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0xFFFF;

    static String toText(std::uint16_t value) { return toString(unsigned(value)); }
    bool fromText(const String& text, std::uint16_t& out) const;
    static Variant toVariant(std::uint16_t value) { return Variant(unsigned(value)); }
    bool fromVariant(const Variant& v, std::uint16_t& out) const;
    std::uint16_t limit(std::int64_t value) const;

    template <class P>
    wxWindow* createSpinBox(P& property, wxWindow* parent, int style) const
    {
        auto* factory = gui::wx::editorControls();
        if (!factory)
            return nullptr;
        gui::wx::SpinBoxEditor* spin = factory->createSpinBox(parent, style, minimum, maximum);
        if (!spin)
            return nullptr;
        spin->changed.connect(&property, [&property](int value) {
            property.writeValue(property.policy().limit(value));
        });
        property_detail::followProperty(
            property, *spin,
            [](const BoundedIntPolicy&, gui::wx::SpinBoxEditor& s, P& p) {
                s.setValue(p.typedValue());
            },
            [](gui::wx::SpinBoxEditor& s) { s.setText(String()); });
        return spin->window();
    }
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createSpinBox(property, parent, style);
    }
};

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

struct TextPolicyBase : PropertyPolicy
{
    using ValueType = String;

    static String toText(const String& value) { return value; }
    static bool fromText(const String& text, String& out)
    {
        out = text;
        return true;
    }
    static Variant toVariant(const String& value) { return Variant(value); }
    static bool fromVariant(const Variant& v, String& out)
    {
        bool ok = false;
        out = v.toString(&ok);
        return ok;
    }

protected:
    template <class P, class Edit>
    static wxWindow* follow(P& property, Edit* edit)
    {
        if (!edit)
            return nullptr;
        edit->committed.connect(&property,
                                [&property](const String& text) { property.setValueText(text); });
        property_detail::followProperty(
            property, *edit,
            [](const typename P::PolicyType&, Edit& e, P& p) { e.setText(p.typedValue()); },
            [](Edit& e) { e.setText(String()); });
        return edit->window();
    }
};

// A text edited in a text edit.
struct StringPropertyPolicy : TextPolicyBase, PolicyDefault<String>
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = gui::wx::editorControls();
        return factory ? follow(property, factory->createTextEdit(parent, style)) : nullptr;
    }
};

// A text that is shown but not edited.
struct ReadOnlyStringPolicy : TextPolicyBase
{
    static bool isDefault(const String&) { return false; }

    template <class P>
    wxWindow* createEditor(P&, wxWindow*, int) const
    {
        return nullptr;
    }
};

// A file or folder name edited in a browse edit.
struct BrowsePolicyBase : TextPolicyBase
{
    String title;
    String filter;
    int flags = 0;

    static bool isDefault(const String&) { return false; }

protected:
    template <class P>
    wxWindow* createBrowseEdit(P& property, wxWindow* parent, int style, bool folder) const
    {
        auto* factory = gui::wx::editorControls();
        if (!factory)
            return nullptr;
        gui::wx::FileBrowseEditor::Options options;
        options.folder = folder;
        options.title = title;
        options.filter = filter;
        options.flags = flags;
        return follow(property, factory->createFileBrowseEdit(parent, style, options));
    }
};

struct DirPolicy : BrowsePolicyBase
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createBrowseEdit(property, parent, style, true);
    }
};

struct FilenamePolicy : BrowsePolicyBase
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createBrowseEdit(property, parent, style, false);
    }
};

// ---------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------

namespace property_detail {

// A combo box over a list of values, `texts[i]` showing `values[i]`.
template <class P, class T>
wxWindow* createChoiceCombo(P& property, wxWindow* parent, int style,
                            const std::vector<String>& texts, std::vector<T> values)
{
    auto* factory = gui::wx::editorControls();
    if (!factory)
        return nullptr;
    gui::wx::ComboBoxEditor* combo = factory->createComboBox(parent, style);
    if (!combo)
        return nullptr;
    combo->setItems(texts);
    combo->selected.connect(&property, [&property, values](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < values.size())
            property.writeValue(values[static_cast<std::size_t>(index)]);
    });
    property_detail::followProperty(
        property, *combo,
        [values](const typename P::PolicyType&, gui::wx::ComboBoxEditor& c, P& p) {
            const T value = p.typedValue();
            auto it = std::find(values.begin(), values.end(), value);
            c.setSelection(it == values.end() ? -1 : static_cast<int>(it - values.begin()));
        },
        [](gui::wx::ComboBoxEditor& c) { c.setSelection(-1); });
    return combo->window();
}

} // namespace property_detail

// The names of an enumeration's values, one registry per enumeration,
// created and filled on first use by the enumeration's registration
// function, found by argument-dependent lookup:
//
//   void registerEnum(korr::EnumRegistry<ScaleMode>& registry);
template <class E>
class EnumRegistry
{
    static_assert(std::is_enum_v<E>);

public:
    using Underlying = std::underlying_type_t<E>;

    static EnumRegistry& instance()
    {
        static EnumRegistry registry;
        if (registry.names_.empty())
            registerEnum(registry);
        return registry;
    }

    void setDefault(E value) { defaultValue_ = value; }
    // The first name of a value and the first value of a name win.
    void add(E value, const String& name)
    {
        entries_.emplace_back(name, value);
        names_.emplace(static_cast<Underlying>(value), name);
        values_.emplace(property_detail::foldCase(name), value);
    }

    E defaultValue() const { return defaultValue_; }
    // The name of a value; empty when it has none.
    String name(E value) const
    {
        auto it = names_.find(static_cast<Underlying>(value));
        return it == names_.end() ? String() : it->second;
    }
    // The value of a name, ignoring letter case; the default when unknown.
    E value(const String& name) const
    {
        auto it = values_.find(property_detail::foldCase(name));
        return it == values_.end() ? defaultValue_ : it->second;
    }
    // (name, value) in registration order.
    const std::vector<std::pair<String, E>>& entries() const { return entries_; }

private:
    EnumRegistry() = default;

    E defaultValue_{};
    std::map<Underlying, String> names_;
    std::map<String, E> values_;
    std::vector<std::pair<String, E>> entries_;
};

// An enumeration by its registered names; an unknown name gives the
// enumeration's default.
template <class E>
struct EnumPolicy : PropertyPolicy
{
    using ValueType = E;

    static String toText(E value) { return EnumRegistry<E>::instance().name(value); }
    static bool fromText(const String& text, E& out)
    {
        out = EnumRegistry<E>::instance().value(text.trimmed());
        return true;
    }
    static Variant toVariant(E value) { return property_detail::toVariant(value); }
    static bool fromVariant(const Variant& v, E& out)
    {
        return property_detail::fromVariant(v, out);
    }
    static bool isDefault(E) { return false; }

    // A combo box of every registered name, ordered by name.
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        std::vector<std::pair<String, E>> entries = EnumRegistry<E>::instance().entries();
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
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
