/*
 * Connects a font selection held by a property to its editor, to archives and to editing several
 * objects at once. Text and Variant input end in refuse, which throws, so a new value arrives
 * through typed writes only: from the editor's signal or from serialize. Both check that the
 * property is writable before they call writeValue. makeMulti gathers the font properties of
 * several objects into one.
 */
#include "gui/controls/FontProperty.h"

#include "core/foundation/archive/Archive.h"
#include "gui/controls/FontSelector.h"

#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

[[noreturn]] void refuse(const char* message)
{
    throw PropertyError(translate(String(message)));
}

constexpr const char* kFromString = "Font: Property not convertable from string";
constexpr const char* kFromVariant = "Font: Property not convertable from variant";

} // namespace

// ---- FontPropertyPolicy ----------------------------------------------------

FontPropertyPolicy::FontPropertyPolicy() : font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT))
{
    saveMode = SaveAlways;
}

FontPropertyPolicy::FontPropertyPolicy(const wxFont& defaultFont) : font(defaultFont)
{
    saveMode = SaveAlways;
}

bool FontPropertyPolicy::fromText(const String&, FontSelection&)
{
    // refuse does not return, so no result is needed and the output selection stays untouched.
    refuse(kFromString);
}

bool FontPropertyPolicy::fromVariant(const Variant&, FontSelection&)
{
    refuse(kFromVariant);
}

wxWindow* FontPropertyPolicy::createSelector(
    PropertyBase2<IntToType<1>, FontSelection, FontPropertyPolicy>& property, wxWindow* parent,
    const FontSelection& shown, const wxFont& defaultFont)
{
    auto* selector = new FontSelector(parent, translate(String("Pick Font")), shown, defaultFont);
    // Property and editor can go in either order, so each handler checks guarded pointers before
    // use. A choice made after the property has gone or become read-only is dropped.
    GuardedPtr<PropertyBase2<IntToType<1>, FontSelection, FontPropertyPolicy>> guard(&property);
    selector->selectionChanged.connect(selector, [guard](const FontSelection& chosen) {
        if (auto* p = guard.get(); p && !p->isReadOnly())
            p->writeValue(chosen);
    });
    GuardedPtr<FontSelector> shownIn(selector);
    // Keeps the editor in step with changes made elsewhere. FontSelector::setSelection does not
    // emit selectionChanged, so this cannot loop back into writeValue.
    property.changedSignal.connect(selector, [guard, shownIn](const FontSelection& value) {
        if (shownIn && guard)
            shownIn->setSelection(value);
    });
    return selector;
}

// ---- FontPropertyBase ------------------------------------------------------

void FontPropertyBase::setValueText(const String&)
{
    // This test must precede refuse, or writing text to an expired property would throw instead of
    // doing nothing.
    if (isReadOnly() || isExpired())
        return;
    refuse(kFromString);
}

void FontPropertyBase::setValue(const Variant&)
{
    refuse(kFromVariant);
}

void FontPropertyBase::serialize(Archive& archive)
{
    ArchiveElement element(L"font", archive);
    if (!element)
        return;
    if (!archive.loading()) {
        FontSelection selection = typedValue();
        selection.serialize(archive);
        return;
    }
    // Fields the element lacks keep what the property holds.
    FontSelection selection = isExpired() ? FontSelection(policy().font) : typedValue();
    selection.serialize(archive);
    // A read-only property still reads its element but discards the result.
    if (!isReadOnly())
        writeValue(selection);
}

RefCountedGuardedPtr<Property> FontPropertyBase::makeMulti(Property* const* properties, int count)
{
    if (description()->flags() & PropertyDescription::kNoMultiEdit)
        return {};
    using Multi = MultiProperty<FontPropertyBase>;
    std::vector<GuardedPtr<FontPropertyBase>> members;
    for (int i = 0; i < count; ++i) {
        auto* p = dynamic_cast<FontPropertyBase*>(properties[i]);
        // One property of another kind, or a null one, rules out the combined property altogether.
        if (!p)
            return {};
        // A property that already stands for several contributes its members, not itself: a multi
        // of A and B together with C gives A, B, C rather than a nested multi.
        if (auto* multi = dynamic_cast<Multi*>(p)) {
            for (const GuardedPtr<FontPropertyBase>& member : multi->members())
                members.push_back(member);
        } else {
            members.emplace_back(p);
        }
    }
    if (members.empty())
        return {};
    return RefCountedGuardedPtr<Property>(new Multi(std::move(members)));
}

// ---- FontProperty ----------------------------------------------------------

FontSelection FontProperty::typedValue() const
{
    // Tested before the getter runs, since the getter belongs to an owner that may be gone.
    if (isExpired())
        throw ObjectExpiredException();
    return getter_();
}

} // namespace korr::gui::wx
