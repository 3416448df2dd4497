#pragma once
// Value policies of yes/no properties: "Yes"/"No" texts in a combo box, or a
// check box.
#include "core/models/properties/PropertyPolicy.h"

namespace korr {

// ---------------------------------------------------------------------------
// Booleans
// ---------------------------------------------------------------------------

// "Yes" or "No"; edited in a combo box. A text that is neither (nor any
// other word of the text-to-bool conversion) reads as false.
struct YesNoPolicy : PropertyPolicy, PolicyDefault<bool>
{
    using ValueType = bool;

    static String toText(bool value);
    static bool fromText(const String& text, bool& out);
    static Variant toVariant(bool value) { return Variant(value); }
    static bool fromVariant(const Variant& v, bool& out);

    // The combo box starts at the property's value and writes the user's
    // choice; it neither follows later changes nor shows that the edited
    // objects differ (it shows the first one's value).
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = ui::editorControls();
        if (!factory)
            return nullptr;
        ui::ComboBoxEditor* combo = factory->createComboBox(parent, style);
        if (!combo)
            return nullptr;
        combo->setItems({translate("No"), translate("Yes")});
        if (!property.isExpired())
            combo->setSelection(property.typedValue() ? 1 : 0);
        combo->selected.connect(&property, [&property](int index) {
            if (index >= 0)
                property.writeValue(index == 1);
        });
        return combo->window();
    }
};

// "1" or "0"; edited in a check box labelled with the property's name, and
// shown in grid cells as a check box that a click toggles. Reads texts as
// YesNoPolicy does.
struct BoolPropertyPolicy : PropertyPolicy, PolicyDefault<bool>
{
    using ValueType = bool;
    static constexpr bool kCheckBox = true;

    static String toText(bool value) { return String(value ? L"1" : L"0"); }
    static bool fromText(const String& text, bool& out);
    static Variant toVariant(bool value) { return Variant(value); }
    static bool fromVariant(const Variant& v, bool& out);

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = ui::editorControls();
        if (!factory)
            return nullptr;
        ui::CheckBoxEditor* box = factory->createCheckBox(parent, style);
        if (!box)
            return nullptr;
        box->setLabel(property.name());
        box->clicked.connect(&property,
                             [&property](bool checked) { property.writeValue(checked); });
        property_detail::followProperty(
            property, *box,
            [](const BoolPropertyPolicy&, ui::CheckBoxEditor& b, P& p) {
                b.setState(p.typedValue() ? ui::CheckBoxEditor::Checked
                                          : ui::CheckBoxEditor::Unchecked);
            },
            [](ui::CheckBoxEditor& b) { b.setState(ui::CheckBoxEditor::Undetermined); });
        return box->window();
    }
};

} // namespace korr
