#pragma once
// korr::gui::wx::DataBoundComboBox<T>: a combo box (ComboBox.h) whose items
// each carry a value of T beside their text, and its relative on the native
// combo, korr::gui::wx::DataBoundComboBoxNative<T> (ComboBoxNative.h); both
// are DataBoundComboBoxBase<T, Base>.
//
// The value is the item's client data, so T is a whole number, an
// enumeration or a pointer. Items are appended as (text, value);
// selectData(value) selects the first item that carries the value (false,
// changing nothing, when none does); currentValue() is the chosen item's.
// After the base's change signals, selectionChanged(value) tells each change
// of the selection to an item (none, -1, is not told) while the combo lives.
// It hides the base's selectionChanged(index), which stays reachable as
// BaseCombo::selectionChanged. Read-only unless made with another style.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ComboBoxNative.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korr::gui::wx {

// What fits into an item's client data and comes back unchanged.
template <class T>
concept ComboItemValue = (std::is_integral_v<T> || std::is_enum_v<T> ||
                          std::is_pointer_v<T>)&&sizeof(T) <= sizeof(void*);

template <ComboItemValue T, class Base>
class DataBoundComboBoxBase : public Base
{
public:
    using Entry = std::pair<String, T>;
    using BaseCombo = Base;

    explicit DataBoundComboBoxBase(wxWindow* parent, long style = wxCB_READONLY)
        : Base(parent, style)
    {}

    static void* toData(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return const_cast<void*>(static_cast<const void*>(value));
        else
            return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
    }
    static T fromData(void* data)
    {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<T>(data);
        else
            return static_cast<T>(reinterpret_cast<std::intptr_t>(data));
    }

    using Base::append;
    void append(const String& text, T value) { Base::append(text, toData(value)); }
    void append(const std::vector<Entry>& entries)
    {
        for (const Entry& entry : entries)
            append(entry.first, entry.second);
    }

    // The value of item n; T{} outside the items.
    T value(int n) const
    {
        return n >= 0 && n < this->count() ? fromData(this->clientData(n)) : T{};
    }
    // The chosen item's value; nothing while no item is chosen.
    std::optional<T> currentValue() const
    {
        const int n = this->selection();
        if (n < 0)
            return std::nullopt;
        return value(n);
    }
    // The item carrying `value`, -1 for none.
    int find(T value) const
    {
        void* data = toData(value);
        for (int n = 0; n < this->count(); ++n) {
            if (this->clientData(n) == data)
                return n;
        }
        return -1;
    }
    // True when the chosen item carries the value or the first item that
    // does was selected; false, changing nothing, when none carries it.
    bool selectData(T value)
    {
        const int current = this->selection();
        if (current >= 0 && this->clientData(current) == toData(value))
            return true;
        const int n = find(value);
        if (n < 0)
            return false;
        this->setSelection(n);
        return true;
    }

    Signal<const T&> selectionChanged;

protected:
    void onSelectionChanged(int index) override
    {
        GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
        Base::onSelectionChanged(index);
        if (alive && index >= 0)
            selectionChanged.emit(value(index));
    }
};

template <ComboItemValue T>
class DataBoundComboBox : public DataBoundComboBoxBase<T, ComboBox>
{
public:
    using DataBoundComboBoxBase<T, ComboBox>::DataBoundComboBoxBase;
};

template <ComboItemValue T>
class DataBoundComboBoxNative : public DataBoundComboBoxBase<T, ComboBoxNative>
{
public:
    using DataBoundComboBoxBase<T, ComboBoxNative>::DataBoundComboBoxBase;
};

} // namespace korr::gui::wx
