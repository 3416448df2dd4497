#pragma once
// txcore::TabButtonSet: the tab buttons of one ECU definition, each a layout
// file the user opens with one click from the tool bar or the "Layout File
// Buttons" menu, with the icon the user chose for it. The buttons are kept
// per definition in the user data folder
// ("tab_buttons/tab_buttons.<ECU>[.<version>].qtb"), an XML file that
// packages also carry:
//
//   <tab_buttons><ecu_name/><ecu_version/>
//     <buttons><item><path/>(<icon_name/>|<icon_file/>|<icon_standard/>|<img/>)</item>...
//
// icon_name holds a resource image, icon_file a file of the custom icon
// folder, icon_standard a themed image of the standard catalogue and img an
// icon itself. A set is copied whole; the tab buttons dialog edits a copy.
// Main thread only (the icons).
#include "app/frame/IconDialog.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/graphics/Icon.h"

#include <memory>

namespace korr {
class Archive;
}

namespace vellora {
class Vdf;
}

namespace txcore {

class TabButtonItem
{
public:
    TabButtonItem() = default;
    TabButtonItem(korr::String path, IconDialogItem choice);

    // One "item" element of the file; loading builds the icon at once.
    void serialize(korr::Archive& archive);
    // The icon built again from the choice, at Small size.
    void rebuildIcon();

    korr::String path;
    IconDialogItem iconChoice;
    korr::gui::wx::Icon icon;
};

// Three read-only columns: the icon, the layout's name, the whole path.
struct TabButtonItemTraits : korr::FieldTraits<TabButtonItem>
{
    TabButtonItemTraits();
};
using TabButtonModel = korr::DequeModel<TabButtonItem, TabButtonItemTraits>;

class TabButtonSet
{
public:
    TabButtonSet();
    TabButtonSet(const TabButtonSet& other);
    TabButtonSet& operator=(const TabButtonSet& other);
    ~TabButtonSet();

    // The set of the definition: its name and version, and the buttons of
    // its file when there is one.
    static std::unique_ptr<TabButtonSet> loadFor(const vellora::Vdf& definition);
    // The file of the definition's buttons: "tab_buttons." + the trimmed
    // ECU name + ("." + the version text when there is one) + ".qtb" in the
    // user data folder's "tab_buttons".
    static korr::String filePath(const vellora::Vdf& definition);
    // The label of a button: the layout file's name without any extension
    // ("Fuel" for ".../Fuel.ECU.1.2.qxt"), blanks trimmed.
    static korr::String buttonLabel(const korr::String& path);

    // Reads the file, replacing the buttons; false on any error (what was
    // read before it stays).
    bool load(const korr::String& path);
    // Writes the file through a temporary file; false on any error.
    bool save(const korr::String& path);
    void serialize(korr::Archive& archive);

    korr::String ecuName;
    korr::String ecuVersion;
    TabButtonModel& buttons() const { return *buttons_; }

private:
    std::unique_ptr<TabButtonModel> buttons_;
};

} // namespace txcore
