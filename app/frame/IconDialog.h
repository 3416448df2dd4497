#pragma once
// txcore::IconDialogItem is one such choice and also the stored icon of a tab
// button: a kind, a size, a name, and the icon built from them on first use.
//
// Custom icon names come from files that travel with packages, so a name that
// could leave the custom folder (a separator, "..", a control character) is
// never used as a file name: such an entry builds no icon and has no file.
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <functional>
#include <memory>
#include <vector>

namespace txcore {

// The icon picker. Its sizes select the custom icon folder and, for standard
// icons, the 48-pixel variant; the picker's window is not built yet, so the
// choices are made through the functions below.
class IconDialog
{
public:
    enum Size
    {
        Small = 0,
        Dialog = 1,
    };
};

class IconDialogItem
{
public:
    enum Kind
    {
        None = -1,
        Legacy = 0,
        Standard = 1,
        Custom = 2,
        Embedded = 3,
    };

    IconDialogItem() = default;
    // No icon yet: it is built on first use.
    IconDialogItem(Kind kind, korr::String name, IconDialog::Size size);
    // An embedded choice holding the icon, named by its source's resource name.
    IconDialogItem(const korr::gui::wx::Icon& icon, IconDialog::Size size);

    Kind kind() const { return kind_; }
    IconDialog::Size size() const { return size_; }
    const korr::String& name() const { return name_; }
    bool built() const { return built_; }

    // The icon, built once (makeItemIcon at the item's size).
    const korr::gui::wx::Icon& icon() const;
    // iconDisplayName of the name, computed once.
    const korr::String& label() const;
    // For a custom entry the full path of its file in the custom folder of
    // its size; empty otherwise (and for a name that could leave the folder).
    korr::String customFilePath() const;

    // The same entry: equal kind, name and size.
    bool sameEntry(const IconDialogItem& other) const;
    friend bool operator==(const IconDialogItem& a, const IconDialogItem& b)
    {
        return a.sameEntry(b);
    }

private:
    Kind kind_ = None;
    IconDialog::Size size_ = IconDialog::Small;
    korr::String name_;
    mutable bool built_ = false;
    mutable korr::gui::wx::Icon icon_;
    mutable bool labelled_ = false;
    mutable korr::String label_;
};

// The built-in catalogue of a kind (Standard or Legacy) and size, in order.
const std::vector<const char*>& iconCatalogue(IconDialogItem::Kind kind, IconDialog::Size size);

// True when a stored custom icon name is a plain file name: not empty, no
// folder separator, not "." or "..", no control character.
bool isPlainIconFileName(const korr::String& name);

// The icon of a choice: none, a resource image, a themed standard image
// (the 48-pixel one at Dialog size) or the custom file; an embedded item's
// own icon. A custom file that does not load is reported (iconErrorReporter)
// and gives the empty icon.
korr::gui::wx::Icon makeItemIcon(const IconDialogItem& item, IconDialog::Size size);

// Where the failures of building custom icons go (the main frame's status
// messages); without one they are dropped. Returns the one before.
using IconErrorReporter = std::function<void(const korr::String& message)>;
IconErrorReporter setIconErrorReporter(IconErrorReporter reporter);

// "custom_icons" (Small) or "custom_dlg_icons" (Dialog) in the user data
// folder, created when missing.
korr::String customIconFolder(IconDialog::Size size);
// Copies the file into the custom folder of the size under its own name
// (".autotheme" appended with autoTheme), replacing a file of that name;
// written under a temporary name and renamed when complete. False on failure;
// `installedPath` is the target either way.
bool installCustomIconFile(const korr::String& source, korr::String& installedPath,
                           IconDialog::Size size, bool autoTheme);
// Reads an icon file (".svg", ".png", ".ico", each optionally followed by
// ".autotheme"); throws korr::Exception with the user's message.
korr::gui::wx::Icon loadIconFile(const korr::String& path, bool autoTheme);
// The name without ".autotheme" and then without ".png", ".ico" or ".svg".
korr::String iconDisplayName(const korr::String& name);
// iconDisplayName of the icon's name.
korr::String iconLabel(const korr::gui::wx::Icon& icon);

} // namespace txcore
