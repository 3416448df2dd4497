#pragma once
// txcore::FileBrowserPanel: a folder browser for the layout, calibration and
// setup browsers: the folder tree on the left (shown while
// "show_folder_tree" is on), the files of the chosen folder on the right
// filtered by the file filter, and a name field under them. The options
// "use_ecu_folders" and "use_version_folders" say whether the browsers that
// own the panel keep their files in a folder per ECU and per version; the
// panel keeps them for its owner. It reports the selected file, an activated
// file and a changed folder. The user's places (addUserPlaces) stand beside
// the tree while "show_places" is on; choosing one shows its folder. Main
// thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <wx/panel.h>

class wxSplitterWindow;
class wxTextCtrl;

namespace korr::gui::wx {
class FileListGrid;
class FileTreeGrid;
} // namespace korr::gui::wx

namespace txcore {

class FilePlacesPanel;

// The places every browser offers: the user's home, desktop, documents and
// downloads folders that exist, then the file system's root.
void addUserPlaces(FilePlacesPanel& places);

class FileBrowserPanel : public wxPanel
{
public:
    struct Options
    {
        bool useEcuFolders = false;
        bool useVersionFolders = false;
        bool showFolderTree = true;
        bool showPlaces = true;
    };

    explicit FileBrowserPanel(wxWindow* parent);

    // Shows the folder in the tree and its files in the list.
    void setFolder(const korr::String& folder);
    const korr::String& folder() const { return folder_; }
    // "Name|*.ext|..." as the file dialogs take it.
    void setFilter(const korr::String& filter);
    void setOptions(const Options& options);
    const Options& options() const { return options_; }
    // The name field's text.
    korr::String fileName() const;
    void setFileName(const korr::String& name);
    // The folder joined with the name field's text; empty without a name.
    korr::String selectedPath() const;

    korr::Signal<korr::String> fileSelected;
    korr::Signal<korr::String> fileActivated;
    korr::Signal<korr::String> folderChanged;

    korr::gui::wx::FileTreeGrid* folderTree() const { return tree_; }
    korr::gui::wx::FileListGrid* fileList() const { return list_; }
    FilePlacesPanel* places() const { return places_; }

private:
    void showFolder(const korr::String& folder, bool fromTree);

    wxSplitterWindow* split_ = nullptr;
    korr::gui::wx::FileTreeGrid* tree_ = nullptr;
    korr::gui::wx::FileListGrid* list_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    FilePlacesPanel* places_ = nullptr;
    korr::String folder_;
    Options options_;
};

} // namespace txcore
