#pragma once
// txcore::IconDialogItem is one such choice and also the stored icon of a tab
// button: a kind, a size, a name, and the icon built from them on first use.
//
// Custom icon names come from files that travel with packages, so a name that
// could leave the custom folder (a separator, "..", a control character) is
// never used as a file name: such an entry builds no icon and has no file.
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr {
class UserSettings;
class ModelProxySort;
class ModelProxyReflow;
} // namespace korr

namespace korr::gui::wx {
class Button;
class CheckBox;
class GridKbdFindController;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

class IconDialogCellRenderer;

// The sizes of icon choices: Small selects "custom_icons", Dialog
// "custom_dlg_icons" and the 48-pixel variant of standard icons.
struct IconDialogSizes
{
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
    IconDialogItem(Kind kind, korr::String name, IconDialogSizes::Size size);
    // An embedded choice holding the icon, named by its source's resource name.
    IconDialogItem(const korr::gui::wx::Icon& icon, IconDialogSizes::Size size);

    Kind kind() const { return kind_; }
    IconDialogSizes::Size size() const { return size_; }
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
    IconDialogSizes::Size size_ = IconDialogSizes::Small;
    korr::String name_;
    mutable bool built_ = false;
    mutable korr::gui::wx::Icon icon_;
    mutable bool labelled_ = false;
    mutable korr::String label_;
};

// An entry's display text is its label, its second text its name, no other
// text; it shows its icon. Its cells are enabled (flags 5), not editable.
struct IconDialogItemModelTraits : korr::FieldTraits<IconDialogItem>
{
    IconDialogItemModelTraits();
};

// The picker's entries in order. Setting data on the row just after the last
// appends an empty entry first; removing a selection goes from the highest
// row down; a move that would take a row off either end changes nothing.
class IconDialogItemModel : public korr::VectorModel<IconDialogItem, IconDialogItemModelTraits>
{
public:
    IconDialogItemModel() { setPrototype(IconDialogItem()); }
};

// The icon picker: "[none]", the built-in catalogues of its size (the older
// images only with "Show Legacy Icons") and the user's own icon files, laid
// out in as many columns as the grid's width takes. "Install Icon..." and
// "Install Icon (verbatim)..." copy a file the user picks into the custom
// folder (the first marks it to follow the theme); "Delete Icon" removes the
// selected custom file. Enter or a double click accepts. The caller
// preselects, runs it and reads selectedItem.
class IconDialog : public korr::gui::wx::Dialog
{
public:
    using Size = IconDialogSizes::Size;
    static constexpr Size Small = IconDialogSizes::Small;
    static constexpr Size Dialog = IconDialogSizes::Dialog;

    IconDialog(wxWindow* parent, const korr::String& title, Size size);
    ~IconDialog() override;

    Size size() const { return size_; }
    // The entry of the current cell; kind None, no name and this dialog's
    // size when there is none.
    IconDialogItem selectedItem() const;
    // Makes the first entry equal to `item` current, or clears the current
    // cell; then updates "Delete Icon".
    void selectItem(const IconDialogItem& item);
    // The entry a resource icon came from; icons without a resource name
    // (from files, embedded) match nothing.
    void selectIcon(const korr::gui::wx::Icon& icon);

    // Refills the entries, keeping the selected one when it is still there.
    void refreshList();
    // Asks for a file and installs it (autoTheme: "Install Icon...").
    void installIcon(bool autoTheme);
    // The steps after the file chooser: the file is read, refused with a
    // message box when it is no icon, else copied and selected.
    void installIconFile(const korr::String& path, bool autoTheme);
    // Removes the selected custom entry's file and refills the list.
    void deleteIcon();

    // Shows it through the program's modal loop (where tests answer).
    int runModal();

    // The store of "last_icons_folder"; the application's unless set.
    void setUserSettings(korr::UserSettings* settings) { userSettings_ = settings; }

    IconDialogItemModel& entries() const { return *entries_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    // The grid's cell renderer (the grid holds it).
    IconDialogCellRenderer* cellRenderer() const { return renderer_; }
    korr::gui::wx::CheckBox* showLegacyIcons() const { return legacy_; }
    korr::gui::wx::Button* installVerbatimButton() const { return installVerbatim_; }
    korr::gui::wx::Button* installButton() const { return install_; }
    korr::gui::wx::Button* deleteButton() const { return delete_; }
    int columns() const;
    wxSize cellSize() const { return {cellWidth_, cellHeight_}; }

    // The grid's columns for a client width: at least one.
    static int columnsFor(int clientWidth, int cellWidth);

    void onCharHook(wxKeyEvent& event) override;

private:
    int currentEntry() const;
    void updateDeleteButton();
    void measureCell();
    void onGridSize();

    Size size_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    IconDialogCellRenderer* renderer_ = nullptr;
    korr::gui::wx::CheckBox* legacy_ = nullptr;
    korr::gui::wx::Button* installVerbatim_ = nullptr;
    korr::gui::wx::Button* install_ = nullptr;
    korr::gui::wx::Button* delete_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
    std::unique_ptr<IconDialogItemModel> entries_;
    std::unique_ptr<korr::ModelProxySort> sort_;
    std::unique_ptr<korr::ModelProxyReflow> reflow_;
    std::unique_ptr<korr::gui::wx::GridKbdFindController> finder_;
    korr::SettingsPropertyList settings_;
    korr::UserSettings* userSettings_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};

// The built-in catalogue of a kind (Standard or Legacy) and size, in order.
const std::vector<const char*>& iconCatalogue(IconDialogItem::Kind kind, IconDialog::Size size);

// True when a stored custom icon name is a plain file name: not empty, no
// folder separator, not "." or "..", no control character.
bool isPlainIconFileName(const korr::String& name);
// True when a path names a file right inside one of the custom icon folders,
// with "..", links and the like resolved first: the only icon files that a
// file from outside (a tab buttons file) may have the program read.
bool isInstalledIconPath(const korr::String& path);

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
