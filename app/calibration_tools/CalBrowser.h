#pragma once
// txcore::CalBrowser: the modal dialog in which the user chooses a
// calibration, profile or aspect file, or a folder, to open or to save to.
// The file browser's tool bar (FileBrowserToolBar) stands above its panel
// (FileBrowserPanel); beside the list a notes pane previews the notes of the
// selected calibration (editable when saving); "OS File Dialog" hands the
// choice to the system's file chooser.
//
// Calibrations live below the base calibration folder ("base_cal", else
// "last_cal", else "Calibrations" in the program's documents folder), one
// folder per ECU name and below it one per version when the folder switches
// are on, in files named "<base>.<ECU>.<version>.cal". ECU names and versions
// come from definitions: as folders they pass through ecuFolderName (no
// separators, no "." or ".." folder), so no definition leads outside the
// base folder; in file names their separators become '_'.
//
// The browser's view state (places and tree shown, the folder switches, the
// geometry and the splitter) is applied from "calbrowser_settings.xml" only
// when that file exists, and written back when the browser is destroyed.
// Without the file the panel shows its own panes (the folder tree, no
// places) and the tools are ticked as it shows them, so that the state
// written at the end, and shown at the next opening, is the one the user saw.
// Favourite folders are link files in "favourites/cal" of the user's data
// folder, shared by every kind. The browser never writes the last folders;
// its callers do after a choice. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <optional>
#include <wx/gdicmn.h>

class wxButton;
class wxStaticText;

namespace korr {
class UserSettings;
}
namespace korr::gui::wx {
class RichTextEdit;
class SplitterLayout;
} // namespace korr::gui::wx
namespace vellora {
class EcuIdentity;
class Vdf;
} // namespace vellora

namespace txcore {

class FileBrowserPanel;
class FileBrowserToolBar;

class CalBrowser : public korr::gui::wx::Dialog
{
public:
    // The kinds, a bit set.
    enum Kind : int
    {
        Calibration = 1,
        Profile = 2,
        FolderOnly = 4,
        Aspect = 8,
        AspectX = 16,
    };

    // `settings` null: the application's user settings.
    CalBrowser(wxWindow* parent, const korr::String& title, int kind, bool saving,
               const korr::String& initialPath, korr::UserSettings* settings = nullptr);
    ~CalBrowser() override;

    // Focuses the name edit (its text selected), then runs the modal loop
    // (ModalLoop.h): wxID_OK on a choice, else wxID_CANCEL.
    int ShowModal() override;

    // The chosen path: the panel's selection completed with the tool bar's
    // name suffix.
    korr::String path() const;
    korr::String folder() const;
    korr::String notes() const;
    void setNotes(const korr::String& text);
    void setEcu(const vellora::EcuIdentity& identity);
    void setEcu(const vellora::Vdf& definition);
    void lockEcu(const vellora::EcuIdentity& identity);
    // An empty name selects "(All)" for both.
    void setEcuName(const korr::String& name);
    void setEcuVersion(const korr::String& version);
    void setFileName(const korr::String& name);
    // Shows the folder as choosing it in the browser does: its files in the
    // list, the folder in the tree, the address bar and the history, kept as
    // folder(). A relative path is taken below the folder shown. False, and
    // nothing changed, when it names no existing folder.
    bool setFolder(const korr::String& folder);

    bool saving() const { return saving_; }
    int kind() const { return kind_; }
    // The root, starting folder and word of the kind.
    korr::String rootFolder();
    korr::String folderWord() const;

    // The accept button: a folder named exists (folder-only), else
    // activate(). Ends the dialog with wxID_OK on a choice.
    void accept() override;
    // The name edit confirmed: an empty name does nothing; a folder is
    // entered; a missing file is refused when opening; an existing one is
    // offered for overwriting when saving. True when the dialog ended OK.
    bool activate();
    // The system's file dialog in the browser's place; ends the browser with
    // its result.
    void runOsFileDialog();
    // Rebuilds the places: the root, Desktop, Documents, Computer, Network
    // and one per favourite.
    void fillPlaces();
    // The notes of the file (a folder or nothing: cleared).
    void previewNotes(const korr::String& file);

    // A stored geometry text made to fit the area: its size scaled from the
    // text scale it was kept at to `dpiPercent` (when it names one), at least
    // `least` (unless the area is smaller), at most the area, wholly inside
    // it; nothing for a text without a positive size.
    static std::optional<wxRect> fitStoredGeometry(const korr::String& text, const wxSize& least,
                                                   const wxRect& area, int dpiPercent = 0);

    // A stored splitter state ("first,second", each pane's size or -1 for a
    // pane that takes the rest) made to fit a splitter at most `length`
    // pixels long whose panes are at least `minPane`: each fixed size moved
    // inside the splitter so that both panes keep their least size; nothing
    // for other text, for two free panes or for a splitter too small for two
    // panes.
    static std::optional<korr::String> checkedSplitState(const korr::String& text, int length,
                                                         int minPane);

    // The file patterns and labels of the kind.
    static korr::String fileTypes(int kind);
    static korr::String wildcardLabel(int kind);

    // The folder switches as "calbrowser_settings.xml" holds them (true when
    // absent).
    static bool useEcuFolders();
    static bool useVersionFolders();
    static void setUseEcuFolders(bool on);
    static void setUseVersionFolders(bool on);
    // The path of a new calibration file: in `folder` when given, else below
    // the base calibration folder in the ECU's (and version's) folder as the
    // switches say; the file "<base>.<ECU>.<version>.cal". Raises
    // korr::Exception when no base folder is known.
    static korr::String calibrationFilePath(const korr::String& folder,
                                            const korr::String& baseName,
                                            const korr::String& ecuName,
                                            const korr::String& version,
                                            korr::UserSettings* settings = nullptr);
    static korr::String calibrationFilePath(const korr::String& folder,
                                            const korr::String& baseName,
                                            const vellora::EcuIdentity& identity,
                                            korr::UserSettings* settings = nullptr);

    FileBrowserToolBar* toolBar() const { return toolBar_; }
    FileBrowserPanel* panel() const { return panel_; }
    korr::gui::wx::RichTextEdit* notesEdit() const { return notesEdit_; }
    wxButton* osDialogButton() const { return osDialogButton_; }
    wxButton* acceptButton() const { return acceptButton_; }
    wxButton* cancelButton() const { return cancelButton_; }
    korr::gui::wx::SplitterLayout* splitter() const { return splitter_; }

private:
    void showInitialPath(const korr::String& path);
    void onRootFolderChanged(const korr::String& root);
    void loadViewState();
    void saveViewState();
    korr::UserSettings& settings() const;

    korr::UserSettings* settings_ = nullptr;
    int kind_ = Calibration;
    bool saving_ = false;
    FileBrowserToolBar* toolBar_ = nullptr;
    FileBrowserPanel* panel_ = nullptr;
    korr::gui::wx::SplitterLayout* splitter_ = nullptr;
    wxStaticText* notesLabel_ = nullptr;
    korr::gui::wx::RichTextEdit* notesEdit_ = nullptr;
    wxButton* osDialogButton_ = nullptr;
    wxButton* acceptButton_ = nullptr;
    wxButton* cancelButton_ = nullptr;
    // The stored geometry, fitted to its display, until the browser shows.
    std::optional<wxRect> storedRect_;
};

} // namespace txcore
