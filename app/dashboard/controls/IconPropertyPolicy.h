#pragma once
// The icon of a view as a property (the label's, a button's, a sequencer's).
//
// Its text form is the icon's name: the resource name of a program icon,
// the path of an icon read from a file, empty without an icon. Typing a text
// sets the program icon of that name; an empty text clears the icon; a name
// the program has no icon of changes nothing. Its editor is a button edit
// showing the text form, whose "..." button runs the owner's icon choice
// (`choose`, which answers the chosen icon, or nothing when the user
// cancelled) and sets the icon chosen; without a choice the button does
// nothing. No icon is the default.
//
// IconProperty stores the icon in layouts in the icons' archive form
// (korr::gui::wx::Icon::serialize: program icons by name, file icons by path,
// others by their pixels) instead of its text. Main thread only.
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyPolicy.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/ButtonEdit.h"

#include <functional>
#include <optional>

class wxWindow;

namespace txcore {

// A view's icon choice: the program's icon dialog (the view's tab dialogs)
// titled `title`, over `parent`, started at `current`; nothing without the
// dialogs, or when the user cancels.
std::optional<korr::gui::wx::Icon> chooseViewIcon(wxWindow* view, wxWindow* parent,
                                                  const korr::gui::wx::Icon& current,
                                                  const korr::String& title);

struct IconPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = korr::gui::wx::Icon;
    using Choice = std::function<std::optional<korr::gui::wx::Icon>(
        wxWindow* parent, const korr::gui::wx::Icon& current)>;

    Choice choose;

    static korr::String toText(const ValueType& icon) { return icon.name(); }
    static bool fromText(const korr::String& text, ValueType& out);
    static korr::Variant toVariant(const ValueType& icon);
    static bool fromVariant(const korr::Variant& v, ValueType& out);
    static bool isDefault(const ValueType& icon) { return icon.isEmpty(); }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        korr::gui::wx::ButtonEdit* edit = createButtonEdit(parent);
        korr::GuardedPtr<P> guard(&property);
        Choice chooser = choose;
        connectPressed(edit, [guard, chooser, edit] {
            P* p = guard.get();
            if (!p || p->isReadOnly() || !chooser)
                return;
            const std::optional<ValueType> chosen = chooser(edit, p->typedValue());
            if (chosen && guard)
                guard->writeValue(*chosen);
        });
        korr::property_detail::followProperty(
            property, *edit,
            [](const IconPropertyPolicy&, korr::gui::wx::ButtonEdit& e, P& p) {
                e.setValue(toText(p.typedValue()));
            },
            [](korr::gui::wx::ButtonEdit& e) { e.setValue(korr::String()); });
        return edit;
    }

    static korr::gui::wx::ButtonEdit* createButtonEdit(wxWindow* parent);
    static void connectPressed(korr::gui::wx::ButtonEdit* edit, std::function<void()> pressed);
};

using IconGetter = std::function<korr::gui::wx::Icon()>;
using IconSetter = std::function<void(const korr::gui::wx::Icon&)>;

class IconProperty
    : public korr::Property2<korr::PropertyAccessor<IconGetter, IconSetter>, IconPropertyPolicy>
{
public:
    using Base =
        korr::Property2<korr::PropertyAccessor<IconGetter, IconSetter>, IconPropertyPolicy>;

    IconProperty(IconPropertyPolicy policy, korr::PropertyDescriptionPtr description,
                 IconGetter getter, IconSetter setter);

    void serialize(korr::Archive& archive) override;
};

} // namespace txcore
