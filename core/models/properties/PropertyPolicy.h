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
#include "core/models/properties/Property.h"
#include "core/foundation/ui/PropertyEditors.h"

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
    int editorStyle = ui::kEditorStyleThemed;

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
// edited objects differ; a control that does not show it (Mixed is
// std::nullptr_t) shows the value the property reads.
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
        if constexpr (std::is_same_v<Mixed, std::nullptr_t>)
            show(*policy, *e, *p);
        else if (p->isUniform())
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

} // namespace korr
