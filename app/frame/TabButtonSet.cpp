/*
 * Keeps one ECU definition's tab buttons in memory and moves them to and from an XML file. A
 * single serialize path serves both directions: load and save open the archive, the set walks its
 * items, and each item transfers its own path and icon choice. The choice is what gets stored,
 * while the drawable icon is derived from it and has to be rebuilt after a change. Bulk changes go
 * straight to the model's items and are followed by one reset signal, so attached views refresh
 * once.
 */
#include "app/frame/TabButtonSet.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"

#include <filesystem>
#include <system_error>

namespace txcore {

using korr::String;

// ---- TabButtonItem ----

TabButtonItem::TabButtonItem(String p, IconDialogItem choice)
    : path(std::move(p)), iconChoice(std::move(choice))
{
    rebuildIcon();
}

// Nothing calls this when iconChoice is assigned from outside, so code that changes the choice
// must call it before the item is drawn again.
void TabButtonItem::rebuildIcon()
{
    icon = makeItemIcon(iconChoice, IconDialog::Small);
}

// Saving writes the path and at most one icon element, picked by the kind of the choice. Loading
// tries the icon elements in a fixed order, so their presence in the file decides the kind.
void TabButtonItem::serialize(korr::Archive& archive)
{
    korr::transferElement(archive, L"path", path);
    if (!archive.loading()) {
        String name = iconChoice.name();
        switch (iconChoice.kind()) {
        case IconDialogItem::Legacy:
            korr::transferElement(archive, L"icon_name", name);
            break;
        case IconDialogItem::Custom:
            korr::transferElement(archive, L"icon_file", name);
            break;
        case IconDialogItem::Standard:
            // Not in the older form, whose readers skip it.
            korr::transferElement(archive, L"icon_standard", name);
            break;
        case IconDialogItem::Embedded: {
            korr::gui::wx::Icon stored = iconChoice.icon();
            korr::ArchiveElement element(L"img", archive);
            if (element)
                stored.serialize(archive);
            break;
        }
        // An item without an icon gets no icon element, which loading turns back into an empty
        // choice.
        case IconDialogItem::None:
            break;
        }
        return;
    }
    // All three names are read first and the first one that isn't empty wins: icon_name, then
    // icon_file, then icon_standard. The embedded image is looked at only when all three are
    // empty.
    String legacy, file, standard;
    korr::transferElement(archive, L"icon_name", legacy);
    korr::transferElement(archive, L"icon_file", file);
    korr::transferElement(archive, L"icon_standard", standard);
    if (!legacy.empty()) {
        iconChoice = IconDialogItem(IconDialogItem::Legacy, legacy, IconDialog::Small);
    } else if (!file.empty()) {
        // A name from a package that could leave the custom folder is no icon.
        iconChoice = isPlainIconFileName(file)
                         ? IconDialogItem(IconDialogItem::Custom, file, IconDialog::Small)
                         : IconDialogItem();
    } else if (!standard.empty()) {
        iconChoice = IconDialogItem(IconDialogItem::Standard, standard, IconDialog::Small);
    } else {
        // The file comes from outside (packages carry it): an icon file it
        // names is read only from the custom icon folders.
        korr::gui::wx::Icon stored;
        if (korr::ArchiveElement element(L"img", archive); element)
            stored.serialize(archive, isInstalledIconPath);
        iconChoice =
            stored.isEmpty() ? IconDialogItem() : IconDialogItem(stored, IconDialog::Small);
    }
    // Runs for each branch above, including the empty choice, so the icon matches what was just
    // read.
    rebuildIcon();
}

TabButtonItemTraits::TabButtonItemTraits()
{
    Field& icon = addField(String());
    icon.displayTextFunction = [](const TabButtonItem&) { return String(); };
    // An item without an icon gives an empty variant instead of an empty image.
    icon.dataFunctions[korr::ImageRole] = [](const TabButtonItem& item) {
        return item.icon.isEmpty() ? korr::Variant() : korr::Variant(item.icon);
    };
    icon.showsIcon = true;
    icon.flags = 0;
    addField(korr::translate("Name")).displayTextFunction = [](const TabButtonItem& item) {
        return TabButtonSet::buttonLabel(item.path);
    };
    addField(korr::translate("Path")).displayTextFunction = [](const TabButtonItem& item) {
        return item.path;
    };
}

// ---- TabButtonSet ----

TabButtonSet::TabButtonSet() : buttons_(std::make_unique<TabButtonModel>()) {}

// The model sits behind a unique_ptr, so a copy needs its own model filled with the same items.
// Editing the copy then leaves the source alone.
TabButtonSet::TabButtonSet(const TabButtonSet& other)
    : ecuName(other.ecuName), ecuVersion(other.ecuVersion),
      buttons_(std::make_unique<TabButtonModel>())
{
    buttons_->items() = other.buttons_->items();
}

TabButtonSet& TabButtonSet::operator=(const TabButtonSet& other)
{
    if (this != &other) {
        ecuName = other.ecuName;
        ecuVersion = other.ecuVersion;
        // The items are replaced inside the existing model, so references from buttons() and
        // attached views stay valid. Assigning to items() bypasses the model's signals, hence the
        // reset that follows.
        buttons_->items() = other.buttons_->items();
        buttons_->emitReset();
    }
    return *this;
}

TabButtonSet::~TabButtonSet() = default;

// The result is a usable set in each case: with no file it has no buttons, and a failed load is
// ignored, which keeps the items read up to the error.
std::unique_ptr<TabButtonSet> TabButtonSet::loadFor(const vellora::Vdf& definition)
{
    auto set = std::make_unique<TabButtonSet>();
    set->ecuName = definition.name().trimmed();
    set->ecuVersion = definition.version();
    const String path = filePath(definition);
    // With an error code the check reports failure as "not a regular file" instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path.toUtf8(), error))
        (void)set->load(path);
    return set;
}

// A definition named " ABC " with version "1.2" gives "tab_buttons.ABC.1.2.qtb"; without a version
// it is "tab_buttons.ABC.qtb".
String TabButtonSet::filePath(const vellora::Vdf& definition)
{
    String name = String("tab_buttons.") + definition.name().trimmed();
    const String version = definition.version();
    if (!version.empty())
        name += String(".") + version;
    return korr::userDataPath(String("tab_buttons"), false) + String("/") + name + String(".qtb");
}

String TabButtonSet::buttonLabel(const String& path)
{
    const std::string name = std::filesystem::path(path.toUtf8()).filename().string();
    // The cut is at the first dot, not the last. Without a dot, find returns npos and substr keeps
    // the whole name.
    return String::fromUtf8(name.substr(0, name.find('.'))).trimmed();
}

void TabButtonSet::serialize(korr::Archive& archive)
{
    korr::ArchiveElement root(L"tab_buttons", archive);
    if (!root)
        throw korr::Exception(korr::translate("Not a tab buttons file"));
    korr::transferElement(archive, L"ecu_name", ecuName);
    korr::transferElement(archive, L"ecu_version", ecuVersion);
    korr::ArchiveElement list(L"buttons", archive);
    if (!list)
        return;
    if (archive.loading()) {
        for (korr::ArchiveElementIterator it(L"item", archive); it.next();) {
            TabButtonItem item;
            item.serialize(archive);
            // Appends, so a caller that wants replacement must clear the items first, as load
            // does. An item is added once it has been read completely; an exception inside one
            // leaves the earlier items in place.
            buttons_->items().push_back(std::move(item));
        }
        return;
    }
    for (TabButtonItem& item : buttons_->items()) {
        korr::ArchiveElement element(L"item", archive);
        if (element)
            item.serialize(archive);
    }
}

bool TabButtonSet::load(const String& path)
{
    buttons_->items().clear();
    bool ok = true;
    try {
        korr::ArchiveXml archive(path, korr::ArchiveRead);
        serialize(archive);
    } catch (const korr::Exception&) {
        ok = false;
    }
    // Sent after a failure too, because the old items are gone by then and some new ones may have
    // arrived.
    buttons_->emitReset();
    return ok;
}

bool TabButtonSet::save(const String& path)
{
    try {
        std::error_code error;
        // Passing the error code keeps a filesystem exception from escaping, since the handler
        // below catches korr::Exception only.
        std::filesystem::create_directories(std::filesystem::path(path.toUtf8()).parent_path(),
                                            error);
        korr::ArchiveXml archive(path, korr::ArchiveWrite);
        archive.setPretty(true);
        serialize(archive);
        // Reached only when everything was serialized; an exception on the way skips the commit.
        archive.commit();
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

} // namespace txcore
