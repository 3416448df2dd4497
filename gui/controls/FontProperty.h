#pragma once
// Font properties: a value of type FontSelection, edited in a FontSelector.
//
// FontPropertyPolicy holds, besides the save mode and the editor style, the
// font that defaults stand for (the view's own font): the text form is the
// selection's description over it ("Default: <face> (<style>)" or "<face>
// (<style>)"), and the Variant form is that text. A font has no text or
// Variant to be set from: setting one from text throws PropertyError
// ("Font: Property not convertable from string") unless the property is
// read-only (its owner gone), when nothing happens; setting one from a
// Variant always throws ("Font: Property not convertable from variant").
// The stored selection is never changed by either.
//
// In archives the selection is the element "font" inside the property's
// own; an element without it leaves the font as it is, and a selection read
// is set only when it differs from the current one (the fonts and the four
// fields compared), like every other write. The editor is a FontSelector
// titled "Pick Font" over the current selection; the selection chosen in
// it is written the same way, so choosing the font already set calls no
// setter. The property of several views exists only when every member is a
// font property and the description allows editing several at once.
// Main thread only.
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyError.h"
#include "core/models/properties/PropertyPolicy.h"
#include "gui/graphics/FontSelection.h"

#include <functional>

namespace korr::gui::wx {

struct FontPropertyPolicy : PropertyPolicy
{
    using ValueType = FontSelection;

    FontPropertyPolicy();
    explicit FontPropertyPolicy(const wxFont& defaultFont);

    // The font a selection's defaults stand for; the editor shows it.
    wxFont font;

    String toText(const FontSelection& value) const { return value.describe(font); }
    // Throw PropertyError.
    static bool fromText(const String& text, FontSelection& out);
    static bool fromVariant(const Variant& value, FontSelection& out);
    Variant toVariant(const FontSelection& value) const { return Variant(toText(value)); }
    static bool isDefault(const FontSelection&) { return false; }
    static bool same(const FontSelection& a, const FontSelection& b) { return a == b; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        return createSelector(property, parent,
                              property.isUniform() ? property.typedValue() : FontSelection(font),
                              font);
    }

private:
    static wxWindow*
    createSelector(PropertyBase2<IntToType<1>, FontSelection, FontPropertyPolicy>& property,
                   wxWindow* parent, const FontSelection& shown, const wxFont& defaultFont);
};

// The font property's own behaviour, shared by the property of one view
// and that of several.
class FontPropertyBase : public PropertyBase2<IntToType<1>, FontSelection, FontPropertyPolicy>
{
public:
    using Base = PropertyBase2<IntToType<1>, FontSelection, FontPropertyPolicy>;

    FontPropertyBase(FontPropertyPolicy policy, PropertyDescriptionPtr description)
        : Base(std::move(policy), std::move(description))
    {}

    void setValueText(const String& text) override;
    void setValue(const Variant& value) override;
    void serialize(Archive& archive) override;
    RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count) override;
};

// A font property over a getter and a setter of its owner.
class FontProperty : public FontPropertyBase
{
public:
    using Getter = std::function<FontSelection()>;
    using Setter = std::function<void(const FontSelection&)>;

    FontProperty(FontPropertyPolicy policy, PropertyDescriptionPtr description, Getter getter,
                 Setter setter)
        : FontPropertyBase(std::move(policy), std::move(description)), getter_(std::move(getter)),
          setter_(std::move(setter))
    {}

    // Throws ObjectExpiredException once the property expired.
    FontSelection typedValue() const override;
    void setTypedValue(const FontSelection& value) override { setter_(value); }
    bool isReadOnly() const override { return isExpired(); }

private:
    Getter getter_;
    Setter setter_;
};

} // namespace korr::gui::wx
