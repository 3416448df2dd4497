#pragma once
// txcore::FileBrowserPanel: a folder browser for the layout, calibration and
// setup browsers: the folder tree on the left (shown while
// "show_folder_tree" is on), the files of the chosen folder on the right
// filtered by the file filter, and a name field under them. The options
// "use_ecu_folders" and "use_version_folders" say whether the browsers that
// own the panel keep their files in a folder per ECU and per version; the
// panel keeps them for its owner. It reports the selected file, an activated
// file and a changed folder. The user's places (addUserPlaces) stand beside
// the tree while "show_places" is on; choosing one shows its folder.
//
// An address bar above shows the folder. The panel keeps a back/forward
// history of the folders shown (FolderHistory). Enter in the name field
// confirms it (activated, and fileActivated with the chosen path), unless the
// text holds a wildcard: then it filters the list instead and may move to a
// folder first (see FileNameText.h). Several files chosen in the list fill
// the field with their names, each quoted. navigate() goes to a typed folder
// and offers to create a missing one. Main thread only.
#include "app/file_browser/FavouriteLinks.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/graphics/Icon.h"

#include <wx/panel.h>

class wxSplitterWindow;
class wxTextCtrl;

namespace korr::gui::wx {
class FileAddressBar;
class FileListGrid;
class FileTreeGrid;
} // namespace korr::gui::wx

namespace txcore {

class FilePlaceItem;
class FilePlacesPanel;

// The places every browser offers: the user's desktop and documents folders
// (of XDG) that exist, "Computer" (the file system's root) and "Network"
// (the shell's network folder, empty here).
void addUserPlaces(FilePlacesPanel& places);

class FileBrowserPanel : public wxPanel
{
public:
    struct Options
    {
        bool useEcuFolders = false;
        bool useVersionFolders = false;
        bool showFolderTree = true;
        bool showPlaces = false;
    };

    // With `foldersOnly` the panel shows only the address bar and the folder
    // tree, and the chosen path is the folder.
    explicit FileBrowserPanel(wxWindow* parent, bool foldersOnly = false);
    bool foldersOnly() const { return foldersOnly_; }

    // Shows the folder in the tree and its files in the list.
    void setFolder(const korr::String& folder);
    const korr::String& folder() const { return folder_; }
    // "Name|*.ext|..." as the file dialogs take it.
    void setFilter(const korr::String& filter);
    void setOptions(const Options& options);
    const Options& options() const { return options_; }
    // The name field's text; a name put there keeps the bytes the field
    // shows as U+FFFD, also when the text around them is edited.
    korr::String fileName() const;
    void setFileName(const korr::String& name);
    // The folder joined with the name field's text; empty without a name.
    korr::String selectedPath() const;
    // The same, for a name field naming no existing item completed with the
    // suffix (completedName); an absolute name is taken as it is, and a name
    // equal to the file chosen in the list gives that file.
    korr::String selectedPath(const korr::String& suffix) const;

    // A shell item; a file goes to its folder.
    void setFolder(const korr::ShellPath& item);
    korr::ShellPath currentItemPath() const;
    korr::String currentFolder() const { return folder_; }
    // Goes to a folder given as text (trimmed, "~" not expanded). A missing
    // folder whose root exists is offered for creation when `offerCreate` is
    // set; declined or not offered, the nearest existing parent is shown.
    // With `acceptShellNames` a text that is no path may name a place by
    // its shown name. False when no folder was shown.
    bool navigate(const korr::String& text, bool acceptShellNames, bool offerCreate);
    void back();
    void forward();
    void up();
    // Re-reads the folder tree when shown, and the file list.
    void refresh();
    const FolderHistory& history() const { return history_; }

    // The name field confirmed (Enter, or a file double-clicked).
    void confirmName();
    wxTextCtrl* nameEdit() const { return name_; }
    korr::gui::wx::FileAddressBar* addressBar() const { return address_; }

    // The places shown in the places pane.
    void clearPlaces();
    // The place added (null when the pane refused it).
    korr::RCPtr<FilePlaceItem> addPlace(const korr::String& name, const korr::ShellPath& path,
                                        const korr::gui::wx::Icon& icon = korr::gui::wx::Icon());
    // Nothing for a place the pane does not show.
    void removePlace(const korr::RCPtr<FilePlaceItem>& item);
    // A place named and drawn as the shell shows it.
    void addShellPlace(const korr::ShellPath& path);

    korr::Signal<> activated;
    // The tool bar asks to go to the root folder, or to make the folder the
    // root (for the owner, which keeps the root in its settings).
    korr::Signal<> goToRootRequested;
    korr::Signal<korr::String> setRootRequested;
    korr::Signal<korr::String> fileSelected;
    korr::Signal<korr::String> fileActivated;
    korr::Signal<korr::String> folderChanged;

    // The splitter between the folder tree and the file list: whether it is
    // split (the tree shown beside the list) and where its sash is. A
    // position is applied only while it is split.
    bool hasFolderSplit() const;
    int folderSplitPosition() const;
    void setFolderSplitPosition(int position);
    wxSplitterWindow* folderSplitter() const { return split_; }

    korr::gui::wx::FileTreeGrid* folderTree() const { return tree_; }
    korr::gui::wx::FileListGrid* fileList() const { return list_; }
    FilePlacesPanel* places() const { return places_; }

private:
    void showFolder(const korr::String& folder, bool fromTree, bool record = true);
    void onListSelection(const korr::ShellPath& chosen);
    void showPath(const korr::ShellPath& path);
    void fitPlaces();

    korr::gui::wx::FileAddressBar* address_ = nullptr;
    FolderHistory history_;
    wxSplitterWindow* split_ = nullptr;
    korr::gui::wx::FileTreeGrid* tree_ = nullptr;
    korr::gui::wx::FileListGrid* list_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    FilePlacesPanel* places_ = nullptr;
    korr::String folder_;
    // The name the field shows (bytes that are no UTF-8 shown as U+FFFD).
    korr::String exactName_;
    bool foldersOnly_ = false;
    // The folder shown when it has no file-system path.
    korr::ShellPath shellItem_;
    Options options_;
};

} // namespace txcore
