#pragma once
// txcore::FileBrowserToolBar: the tool strip above a FileBrowserPanel. It
// drives the panel's navigation (back, forward, up, refresh, new folder, the
// root folder), shows or hides its folder tree and places, narrows the list
// to one ECU name and version through two selectors, moves the panel into
// the per-ECU and per-version folders below the root folder when those are
// in use, and keeps the favourite folders (FavouriteLinks).
//
// Set up in this order: setFileTypes, setFavouritesFolder, setPanel,
// buildTools, setRootFolder, setFolderWord, fillEcuNames, fillEcuVersions.
// The flags start as: no folder tree, places shown, no ECU or version
// folders, with every toggle tool unticked and "Use ECU Version Folders"
// disabled; none reaches the panel until the owner calls the setters.
//
// ECU names and versions come from definitions: as folder names their '/'
// and '\' become '_' and a "." or ".." adds no folder (ecuFolderName), and
// the same replacement holds in the file patterns and suffixes, so that no
// definition leads the browser outside the root folder.
//
// "Refresh" re-reads both the folder tree (when shown) and the file list.
// "Goto Root Folder" goes to the root folder; "Set As Root Folder" makes the
// current folder the root and reports it (rootFolderChanged); the panel's
// goToRootRequested and setRootRequested signals say the same to its owner.
// The tools show their labels below their icons while the whole bar fits its
// width that way; a narrower bar (a small window, a large text scale) shows
// icons only, with the labels as tips, so that the selectors stay in view,
// and what still does not fit is offered through its overflow button. Main
// thread only.
#include "app/file_browser/FavouriteLinks.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Menu.h"

#include "ecu/install/EcuInstallHandler.h"

#include <memory>
#include <optional>
#include <vector>
#include <wx/gdicmn.h>

class wxComboBox;

namespace vellora {
class EcuIdentity;
} // namespace vellora

namespace korr::gui::wx {
class Action;
}

namespace txcore {

class FileBrowserPanel;
class FilePlaceItem;

class FileBrowserToolBar : public korr::gui::wx::AuiToolBar
{
public:
    explicit FileBrowserToolBar(wxWindow* parent);
    ~FileBrowserToolBar() override;

    // ";"-separated extensions (".cal", ".aspect;.aspectx").
    void setFileTypes(const korr::String& types) { fileTypes_ = types; }
    const korr::String& fileTypes() const { return fileTypes_; }
    void setFavouritesFolder(const korr::String& folder);
    void setPanel(FileBrowserPanel* panel);
    FileBrowserPanel* panel() const { return panel_; }
    void buildTools();
    void setRootFolder(const korr::String& folder) { rootFolder_ = folder; }
    const korr::String& rootFolder() const { return rootFolder_; }
    // The word of the messages: "calibration", "profile", "aspect".
    void setFolderWord(const korr::String& word) { folderWord_ = word; }

    // The installed ECUs' names and the selected name's versions: from the
    // registry of installed definitions, or from the list given (which the
    // later refills keep using).
    void fillEcuNames();
    void fillEcuNames(const std::vector<vellora::InstalledEcu>& installed);
    void fillEcuVersions();
    void fillEcuVersions(const std::vector<vellora::InstalledEcu>& installed);
    void applyNameFilter();
    // The wildcard list of the selected name and version ("*.cal" for both
    // "(All)"), and the file-name suffix (the plain types for an "(All)").
    korr::String namePattern() const;
    korr::String nameSuffix() const;
    void setEcuName(const korr::String& name);
    void setEcuVersion(const korr::String& version);
    void lockEcu(const vellora::EcuIdentity& identity);

    void setShowFolderTree(bool on);
    void setShowPlaces(bool on);
    void setUseEcuFolders(bool on);
    void setUseVersionFolders(bool on);
    bool showFolderTree() const { return showFolderTree_; }
    bool showPlaces() const { return showPlaces_; }
    bool useEcuFolders() const { return useEcuFolders_; }
    bool useVersionFolders() const { return useVersionFolders_; }
    // Moves the panel into the selected ECU's (and version's) folder below
    // the root, asking for a root when there is none.
    void applyEcuFolders();
    // Keeps the favourite selector on the favourite of the shown folder.
    void onPanelFolderChanged(const korr::ShellPath& path);
    // One place per favourite, with the star icon and its name; a favourite
    // added or removed later adds or removes its place too.
    void addFavouritePlaces();

    // The tools' handlers.
    void refresh();
    void goToRootFolder();
    void setAsRootFolder();
    void addFavourite();
    void removeFavourite();

    FavouriteLinks& favourites() { return favourites_; }
    wxComboBox* nameSelector() const { return nameSelector_; }
    wxComboBox* versionSelector() const { return versionSelector_; }
    wxComboBox* favouriteSelector() const { return favouriteSelector_; }
    // The tool of a label ("Back", "Use ECU Folders", ...); null when absent.
    korr::gui::wx::Action* action(const korr::String& label) const;
    // The labels of the tools in the order they stand.
    std::vector<korr::String> toolLabels() const;

    // A selector's size after a refill: the larger of before and the best
    // size in both directions, the width at most 120 pixels scaled.
    static wxSize selectorSize(const wxSize& before, const wxSize& best, int dpiPercent);
    // Whether the labels go below the icons: when the bar laid out with them
    // (`widthWithText` pixels) fits the width it has.
    static bool showsTextFor(int available, int widthWithText)
    {
        return widthWithText > 0 && widthWithText <= available;
    }
    // Whether the labels are shown below the icons now; the width the bar
    // needs with them.
    bool showsToolText() const { return showsText_; }
    int widthWithText() const { return widthWithText_; }

    korr::Signal<korr::String> rootFolderChanged;
    korr::Signal<> favouritesChanged;

private:
    korr::gui::wx::Action* addTool(const char* icon, const char* label, const char* tooltip,
                                   bool toggle, std::function<void(bool)> run);
    void sizeSelector(wxComboBox* box);
    void relayout();
    void setToolText(bool on);
    void fitToolText(int available);
    void refillFavouriteSelector();
    korr::String selectorText(const wxComboBox* box) const;

    FileBrowserPanel* panel_ = nullptr;
    std::optional<std::vector<vellora::InstalledEcu>> installed_;
    FavouriteLinks favourites_;
    korr::String fileTypes_;
    korr::String rootFolder_;
    korr::String folderWord_;
    bool showFolderTree_ = false;
    bool showPlaces_ = true;
    bool useEcuFolders_ = false;
    bool useVersionFolders_ = false;
    wxComboBox* nameSelector_ = nullptr;
    wxComboBox* versionSelector_ = nullptr;
    wxComboBox* favouriteSelector_ = nullptr;
    std::vector<std::unique_ptr<korr::gui::wx::Action>> actions_;
    // The places of the favourites, row for row; empty until
    // addFavouritePlaces.
    std::vector<korr::RCPtr<FilePlaceItem>> favouritePlaces_;
    bool placesShown_ = false;
    korr::gui::wx::Action* showTreeTool_ = nullptr;
    korr::gui::wx::Action* showPlacesTool_ = nullptr;
    korr::gui::wx::Action* ecuFoldersTool_ = nullptr;
    korr::gui::wx::Action* versionFoldersTool_ = nullptr;
    bool showsText_ = true;
    int widthWithText_ = 0;
    bool fitting_ = false;
};

} // namespace txcore
