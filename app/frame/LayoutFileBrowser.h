#pragma once
// The layout browser: the modal dialog in which the user picks a layout file
// to open or names one to save. In open mode its first page lists the
// installed layouts and the working layouts (DefaultLayoutPanel); its
// "Browse" page is a folder browser of ".qxt" files. Both pages preview the
// selected layout (LayoutFileInfoPanel). The information of the listed files
// is read by a worker thread (DefaultLayoutEnumeratorThread); a newer read
// supersedes an older one. The dialog keeps its folder options and geometry
// in "open_layout_browser.xml" or "save_layout_browser.xml" in the user data
// folder. Every part carries its help identifier as its window name.
// Main thread only.
#include "app/layout_model/DefaultLayouts.h"
#include "app/layout_model/LayoutFileInfo.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxRadioButton;
class wxSplitterWindow;
class wxTextCtrl;

namespace korr {
class UserSettings;
}

namespace txcore {

class FileBrowserPanel;
class FileBrowserToolBar;
class LayoutFileInfoPanel;

// The path with ".qxt" added unless it ends so (in any case).
korr::String withLayoutExtension(const korr::String& path);

// What the layout browser keeps between uses: the element "settings" with
// the attributes use_ecu_folders, use_version_folders, show_folder_tree,
// show_places, geometry ("x,y,width,height"), split_state (the sash between
// the folder tree and the file list, kept only while the tree is shown) and
// info_splitter.
struct LayoutBrowserState
{
    bool useEcuFolders = false;
    bool useVersionFolders = false;
    bool showFolderTree = true;
    bool showPlaces = true;
    korr::String geometry;
    korr::String splitState;
    korr::String infoSplitter;
};

// A state file larger than this is not read.
inline constexpr std::size_t kMaxLayoutBrowserStateBytes = 64 * 1024;

// Reads a state file's text over `state`: an attribute that is missing keeps
// the value `state` held. False, with `state` unchanged, when the text is not
// XML or holds no "settings". Raises nothing.
bool parseLayoutBrowserState(const korr::String& xml, LayoutBrowserState& state);
// "x,y,width,height" as a rectangle; nothing unless it is four whole numbers
// with a positive width and height.
std::optional<wxRect> parseWindowGeometry(const korr::String& text);
// A stored sash position for a splitter `length` pixels long whose panes are
// at least `minPane` wide: a whole number, moved inside the splitter so that
// both panes keep their least width; nothing for other text or a splitter
// too small for two panes.
std::optional<int> parseSashPosition(const korr::String& text, int length, int minPane);
// The rectangle made to fit the area: its size at least `minSize` and at most
// the area's, then moved so that it lies wholly inside the area.
wxRect clampWindowGeometry(wxRect rect, const wxRect& area, const wxSize& minSize);

// The columns of the installed and working layouts' list: "Version" (id 1)
// and "Date" (id 2, ordered by its sort value, the timestamp).
struct DefaultLayoutModelTraits : korr::FieldTraits<LayoutFileInfo>
{
    DefaultLayoutModelTraits();

    // The ECU the layout is for: the identity's display name ("Unknown"
    // without one) when it has members, else the ECU name, with a blank
    // and the ECU version when there is one; "Any" when that is empty.
    static korr::String version(const LayoutFileInfo& info);
    // The time text of the layout's timestamp.
    static korr::String date(const LayoutFileInfo& info);

    // A column with a sort value (SortRole) orders by it, any other by its
    // text without regard to case.
    int compare(const LayoutFileInfo& a, const LayoutFileInfo& b, int column) const;
};

// The rows of the installed and working layouts' list, one LayoutFileInfo
// each.
class DefaultLayoutModel : public korr::DequeModel<LayoutFileInfo, DefaultLayoutModelTraits>
{
public:
    enum Column
    {
        versionColumn = 0,
        dateColumn = 1
    };
    // The ids the columns carry (ColumnIdRole).
    enum ColumnId
    {
        versionId = 1,
        dateId = 2
    };

    // Replaces every row, in the order given, and resets.
    void assign(std::vector<LayoutFileInfo> rows);
    // Puts the rows in the order of a column, ascending or descending, and
    // resets; rows that compare equal may change places.
    void sortRows(int column, bool ascending);
};

class DefaultLayoutPanel : public wxPanel
{
public:
    enum Source
    {
        installedLayouts = 0,
        allWorkingLayouts = 1,
        ecuWorkingLayouts = 2
    };

    DefaultLayoutPanel(wxWindow* parent, korr::UserSettings& settings);
    ~DefaultLayoutPanel() override;

    // An empty name hides the ECU's radio button.
    void setEcuIdentity(const korr::String& ecuName, const korr::String& ecuVersion);
    void setCurrentLayoutPath(const korr::String& path) { currentPath_ = path; }
    // Lists the selected source's files and starts reading them.
    void refresh();
    void setSource(Source source);
    Source source() const;

    LayoutFileInfo selectedInfo() const;
    const korr::String& selectedPath() const { return selectedPath_; }
    const DefaultLayoutModel& model() const { return *model_; }
    // While the worker reads the listed files.
    bool busy() const { return busy_; }
    std::uint64_t generation() const { return generation_; }

    // The folders listed: the installed layouts' and the working layouts'.
    korr::String installedFolder() const;
    korr::String workingFolder() const;
    void setFolders(const korr::String& installed, const korr::String& working);

    // Selects a row as the user does (-1 clears).
    void selectRow(int row);
    void activateRow(int row);

    korr::Signal<LayoutFileInfo> selectionChanged;
    korr::Signal<korr::String> activated;

    wxRadioButton* ecuRadio() const { return ecu_; }
    wxListCtrl* list() const { return list_; }

    // The result of a read; a result of an older request is dropped.
    void takeResult(const std::shared_ptr<EnumeratedLayouts>& result);

private:
    // A copy of the rows in the list's order.
    std::vector<LayoutFileInfo> rows() const;
    void fillList();
    void applyAutomaticSelection();
    void stopEnumeration();

    korr::UserSettings& settings_;
    wxRadioButton* installed_ = nullptr;
    wxRadioButton* allWorking_ = nullptr;
    wxRadioButton* ecu_ = nullptr;
    wxListCtrl* list_ = nullptr;
    korr::RCPtr<DefaultLayoutModel> model_;
    korr::String ecuName_;
    korr::String ecuVersion_;
    korr::String selectedPath_;
    korr::String currentPath_;
    korr::String installedFolder_;
    korr::String workingFolder_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<DefaultLayoutEnumeratorThread> thread_;
    std::vector<std::unique_ptr<DefaultLayoutEnumeratorThread>> stopping_;
    bool busy_ = false;
    bool userSelected_ = false;
    bool filling_ = false;
    // The newest layouts last, as the list opens.
    int sortColumn_ = DefaultLayoutModel::dateColumn;
    bool sortAscending_ = true;
};

class LayoutFileBrowser : public korr::gui::wx::Dialog
{
public:
    LayoutFileBrowser(wxWindow* parent, korr::UserSettings& settings, const korr::String& title,
                      bool saveMode, const korr::String& fileName = korr::String());
    ~LayoutFileBrowser() override;

    void setNotes(const korr::String& notes);
    korr::String notes() const;
    void setFileName(const korr::String& path);
    void setEcuIdentity(const vellora::EcuIdentity& identity);
    void setEcuName(const vellora::EcuIdentity& identity);
    void setEcuNameAndVersion(const korr::String& name, const korr::String& version);
    void setCancelLabel(const korr::String& label);
    void selectBrowsePage();
    void clearSaveCurrentTabOnly();

    korr::String selectedPath() const;
    std::vector<korr::String> selectedPaths() const { return {selectedPath()}; }
    korr::String browsedFolder() const;
    bool saveCurrentTabOnly() const;
    bool closeExistingLayout() const;
    bool isInstalledPageSelected() const;
    bool saveMode() const { return saveMode_; }

    int ShowModal() override;
    // Shows it through the program's modal loop (where tests answer).
    int runModal();
    // The accept button's work: may end the dialog with OK.
    void accept() override;

    // The state file of this mode in the user data folder.
    korr::String stateFilePath() const;
    // Writes the browser's four options, the geometry and the splitter to the
    // state file; a failure is ignored.
    void saveState();
    // Applies the state file when it exists: a missing, unreadable, too
    // large or broken file leaves everything as it is, without a message.
    // The geometry is fitted to the display.
    void loadState();
    // The places: the last layout folder (when set), the desktop, the
    // documents, the computer and the network.
    void fillPlaces();
    // Keeps the folder as the last layout folder in the user settings.
    void rememberFolder(const korr::String& folder);
    // The Browse page's preview of a file, read by the worker.
    void previewFile(const korr::String& path);
    const LayoutFileInfo& fileInfo() const { return fileInfo_; }
    bool previewBusy() const { return previewThread_ != nullptr; }

    DefaultLayoutPanel* defaultPanel() const { return defaults_; }
    FileBrowserPanel* fileBrowser() const { return browser_; }
    FileBrowserToolBar* browserToolBar() const { return toolBar_; }
    LayoutFileInfoPanel* infoPanel() const { return info_; }
    wxNotebook* tabs() const { return tabs_; }
    wxTextCtrl* notesEdit() const { return notes_; }
    wxButton* acceptButton() const { return accept_; }
    wxButton* cancelButton() const { return cancel_; }

private:
    void prepareToShow();
    void showPageInfo();
    void takePreview(const std::shared_ptr<EnumeratedLayouts>& result);

    korr::UserSettings& settings_;
    bool saveMode_ = false;
    wxNotebook* tabs_ = nullptr;
    DefaultLayoutPanel* defaults_ = nullptr;
    wxPanel* browsePage_ = nullptr;
    FileBrowserPanel* browser_ = nullptr;
    FileBrowserToolBar* toolBar_ = nullptr;
    wxSplitterWindow* infoSplit_ = nullptr;
    LayoutFileInfoPanel* info_ = nullptr;
    wxTextCtrl* notes_ = nullptr;
    wxCheckBox* option_ = nullptr;
    wxButton* accept_ = nullptr;
    wxButton* cancel_ = nullptr;
    LayoutFileInfo fileInfo_;
    korr::String previewPath_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<DefaultLayoutEnumeratorThread> previewThread_;
    std::vector<std::unique_ptr<DefaultLayoutEnumeratorThread>> stopping_;
};

} // namespace txcore
