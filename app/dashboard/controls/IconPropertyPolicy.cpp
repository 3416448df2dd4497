/*
 * Lets a view's icon be picked in a dialog and converts it between its property forms: text,
 * variant and archive. The editor's button leads to the policy's choice function, for which
 * chooseViewIcon can do the work, and a chosen icon is written back to the property. The
 * conversions from text and variant return false on unusable input and leave the target icon
 * untouched.
 */
#include "app/dashboard/controls/IconPropertyPolicy.h"

#include "app/docking/ITabDialogHost.h"
#include "app/views/ViewServices.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"

namespace txcore {

std::optional<korr::gui::wx::Icon> chooseViewIcon(wxWindow* view, wxWindow* parent,
                                                  const korr::gui::wx::Icon& current,
                                                  const korr::String& title)
{
    // A null view, missing services and a dialog that cannot be made all end in nullopt, the same
    // answer as a cancel, so a caller cannot tell them apart.
    const ViewServices* services = view ? viewServicesOf(view) : nullptr;
    if (!services || !services->tabDialogs)
        return std::nullopt;
    std::unique_ptr<IIconDialog> dialog = services->tabDialogs->createIconDialog(parent, title);
    if (!dialog)
        return std::nullopt;
    if (!current.isEmpty())
        dialog->setIcon(current);
    if (dialog->showModal() != korr::DialogAnswer::Ok)
        return std::nullopt;
    return dialog->icon();
}

using korr::String;
using korr::gui::wx::Icon;

bool IconPropertyPolicy::fromText(const String& text, Icon& out)
{
    // Trimming comes first, so a text of blanks alone clears the icon just as an empty one does.
    const String name = text.trimmed();
    if (name.empty()) {
        out = Icon();
        return true;
    }
    // Loaded into a local, so that neither an exception nor an empty result changes `out`.
    Icon icon;
    try {
        icon = korr::gui::wx::loadIcon(name.toUtf8());
    } catch (const korr::Exception&) {
        return false;
    }
    if (icon.isEmpty())
        return false;
    out = icon;
    return true;
}

korr::Variant IconPropertyPolicy::toVariant(const Icon& icon)
{
    // The variant takes the icon as its korr::ui::Icon base; fromVariant wraps it into the wx type
    // again.
    return korr::Variant(static_cast<const korr::ui::Icon&>(icon));
}

bool IconPropertyPolicy::fromVariant(const korr::Variant& v, Icon& out)
{
    if (!v.isIcon())
        return false;
    out = Icon(v.toIcon());
    return true;
}

korr::gui::wx::ButtonEdit* IconPropertyPolicy::createButtonEdit(wxWindow* parent)
{
    return new korr::gui::wx::ButtonEdit(parent, String(), String("..."), wxBORDER_NONE);
}

void IconPropertyPolicy::connectPressed(korr::gui::wx::ButtonEdit* edit,
                                        std::function<void()> pressed)
{
    edit->button()->clicked.connect(edit, std::move(pressed));
}

IconProperty::IconProperty(IconPropertyPolicy policy, korr::PropertyDescriptionPtr description,
                           IconGetter getter, IconSetter setter)
    : Base(std::move(policy), std::move(description), std::move(getter), std::move(setter))
{}

void IconProperty::serialize(korr::Archive& archive)
{
    if (archive.loading()) {
        Icon icon;
        icon.serialize(archive);
        // Loading goes through writeValue, so the restored icon reaches the owner as a property
        // write does.
        writeValue(icon);
        return;
    }
    Icon icon = typedValue();
    icon.serialize(archive);
}

} // namespace txcore
