#pragma once
// korr::gui::wx::EnumComboBox<E>: a read-only combo box of an enumeration's
// registered names (korr::EnumRegistry<E>), translated, in the order the
// table registered them, each item carrying its value. It starts on the item
// of the table's default value. Main thread only.
#include "core/models/properties/ChoicePolicies.h"
#include "gui/controls/DataBoundComboBox.h"

namespace korr::gui::wx {

template <class E>
class EnumComboBox : public DataBoundComboBox<E>
{
public:
    explicit EnumComboBox(wxWindow* parent) : DataBoundComboBox<E>(parent, wxCB_READONLY)
    {
        const EnumRegistry<E>& names = EnumRegistry<E>::instance();
        for (const auto& [name, value] : names.entries())
            this->append(translate(name), value);
        this->selectData(names.defaultValue());
    }
};

} // namespace korr::gui::wx
