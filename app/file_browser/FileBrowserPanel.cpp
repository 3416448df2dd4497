/*
 * Keeps an address bar, a places pane, a folder tree, a file list and a name field on one current
 * location. A folder with a file-system path is held as text in folder_; a shell folder without
 * one is held in shellItem_ while folder_ stays empty, so currentItemPath() is the way to ask for
 * either. Choices made in the panes, typed paths and history steps lead to showFolder(), which
 * brings the panes into line, records history unless told not to, and announces the change last.
 * The name field is read separately: its text is either a filter for the list or the name from
 * which selectedPath() builds a path.
 */
#include "app/file_browser/FileBrowserPanel.h"

#include "app/file_browser/FileNameText.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileAddressBar.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileTreeGrid.h"
#include <wx/utils.h>

#include <filesystem>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace txcore {

namespace gw = korr::gui::wx;
namespace fs = std::filesystem;
using korr::String;

namespace {

// A path that cannot be examined, for example for lack of rights, counts as no folder: the
// error_code overload returns false where the plain one would throw.
bool isFolderPath(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// Paths go to and come from the system byte for byte: a name's bytes that
// are no UTF-8 travel as U+DC80-U+DCFF.
String text(const fs::path& path)
{
    return korr::native_path::fromPath(path);
}

fs::path pathOf(const String& text)
{
    return korr::native_path::toPath(text);
}

// The path without "." and ".." steps and without a trailing separator.
fs::path normalised(const fs::path& path)
{
    // The work is done on the text alone, without looking at the disk or following links:
    // "/data/a/../b/" becomes "/data/b/" here and "/data/b" after the loop.
    fs::path out = path.lexically_normal();
    std::string s = out.string();
    // The size test keeps the root, which is a single "/", from being trimmed to nothing.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return fs::path(s);
}

} // namespace

FileBrowserPanel::FileBrowserPanel(wxWindow* parent, bool foldersOnly)
    : wxPanel(parent, wxID_ANY), foldersOnly_(foldersOnly)
{
    address_ = new gw::FileAddressBar(this);
    // A path equal to the current location is dropped, so the bar announcing what is already shown
    // neither loads the list again nor adds a history entry.
    address_->pathChanged.connect(this, [this](const korr::ShellPath& path) {
        if (path.isValid() && !path.equals(currentItemPath()))
            setFolder(path);
    });
    split_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxSP_LIVE_UPDATE | wxSP_3DSASH);
    tree_ = new gw::FileTreeGrid(split_);
    list_ = new gw::FileListGrid(split_);
    split_->SplitVertically(tree_, list_, 220);
    split_->SetMinimumPaneSize(80);
    // Without wxTE_PROCESS_ENTER the control would not send wxEVT_TEXT_ENTER, and Enter would not
    // reach confirmName().
    name_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_PROCESS_ENTER);
    name_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { confirmName(); });
    places_ = new FilePlacesPanel(this);
    addUserPlaces(*places_);
    fitPlaces();
    places_->placeSelected.connect(
        this, [this](const korr::ShellPath& path) { showFolder(path.fileSystemPath(), false); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(places_, 0, wxEXPAND | wxRIGHT, 4);
    row->Add(split_, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(address_, 0, wxEXPAND | wxBOTTOM, 4);
    sizer->Add(row, 1, wxEXPAND);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, korr::translate(String("Name:"))), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    nameRow->Add(name_, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(nameRow, 0, wxEXPAND | wxALL, 4);
    // The list is only taken out of the splitter, not destroyed, so showFolder() and setFilter()
    // can go on using list_ without asking for the mode.
    if (foldersOnly_) {
        // The address bar and the folder tree alone.
        split_->Unsplit(list_);
        places_->Hide();
        sizer->Show(nameRow, false);
        options_.showPlaces = false;
    } else {
        // The panes shown are those the options name.
        places_->Show(options_.showPlaces);
        if (!options_.showFolderTree)
            split_->Unsplit(tree_);
    }
    SetSizer(sizer);

    // The flag says that the tree made the choice, so showFolder() does not send the selection
    // back to it.
    tree_->pathChanged.connect(
        this, [this](const korr::ShellPath& path) { showFolder(path.fileSystemPath(), true); });
    // A selected folder, or an item without a file-system path, leaves the name field as it was. A
    // link to a regular file passes, since is_regular_file follows links.
    list_->selectionPath.connect(this, [this](const korr::ShellPath& path) {
        const korr::String file = path.fileSystemPath();
        std::error_code error;
        if (file.empty() || !fs::is_regular_file(pathOf(file), error))
            return;
        onListSelection(path);
        fileSelected.emit(file);
    });
    list_->fileActivated.connect(this, [this](const korr::String& file) {
        // A double-clicked file: its name in the field, then confirmed.
        setFileName(text(pathOf(file).filename()));
        confirmName();
    });
    list_->folderActivated.connect(
        this, [this](const korr::String& folder) { showFolder(folder, false); });
}

// The desktop and documents folders are left out when their path is empty or no directory is
// there. "Computer" and "Network" are added without such a check, after the other two.
void addUserPlaces(FilePlacesPanel& places)
{
    const PlaceFolders folders = PlaceFolders::ofUser();
    const std::pair<const korr::String*, const char*> shown[] = {{&folders.desktop, "Desktop"},
                                                                 {&folders.documents, "Documents"}};
    for (const auto& [folder, name] : shown) {
        std::error_code error;
        if (!folder->empty() && fs::is_directory(pathOf(*folder), error))
            places.addPlace(korr::ShellPath::fromPath(*folder),
                            korr::translate(korr::String(name)));
    }
    places.addPlace(korr::ShellPath::fromPath(korr::String("/")),
                    korr::translate(korr::String("Computer")));
    places.addPlace(korr::ShellPath::networkRoot(), korr::translate(korr::String("Network")));
}

// The places pane as wide as its widest name, so that no name is cut.
void FileBrowserPanel::fitPlaces()
{
    // The cached size has to go first, since the contents have just changed. The -1 leaves the
    // height to the sizer, and Layout() hands the new width out.
    places_->InvalidateBestSize();
    places_->SetMinSize(wxSize(places_->contentsSize().x, -1));
    Layout();
}

void FileBrowserPanel::clearPlaces()
{
    places_->places().clear();
    fitPlaces();
}

korr::RCPtr<FilePlaceItem>
FileBrowserPanel::addPlace(const String& name, const korr::ShellPath& path, const gw::Icon& icon)
{
    // The pane's own addPlace() gives no result used here, so a refusal is recognised by an
    // unchanged count. After a successful call the new place is taken from the last row.
    const int before = places_->places().count();
    places_->addPlace(path, name.empty() ? std::optional<String>() : std::optional<String>(name),
                      icon);
    fitPlaces();
    if (places_->places().count() == before)
        return korr::RCPtr<FilePlaceItem>();
    return places_->places().at(places_->places().count() - 1);
}

void FileBrowserPanel::removePlace(const korr::RCPtr<FilePlaceItem>& item)
{
    FilePlacesModel& places = places_->places();
    // The item is found by identity, not by path or name, so another place with the same target
    // stays. Returning at once also avoids walking on with rows that have moved up.
    for (int row = 0; row < places.count(); ++row)
        if (places.at(row).get() == item.get()) {
            places.removeRow(row);
            fitPlaces();
            return;
        }
}

void FileBrowserPanel::addShellPlace(const korr::ShellPath& path)
{
    places_->addPlace(path, std::nullopt);
    fitPlaces();
}

void FileBrowserPanel::onListSelection(const korr::ShellPath& chosen)
{
    // Selected folders are not counted. With two files and a folder selected the field gets the
    // two quoted names; with one file or none it gets the plain name of the item just chosen.
    std::vector<String> names;
    for (const korr::ShellPath& path : list_->selectedPaths())
        if (path.isFile())
            names.push_back(path.displayName());
    if (names.size() > 1)
        setFileName(quotedNames(names));
    else
        setFileName(chosen.displayName());
}

void FileBrowserPanel::confirmName()
{
    // The folder part is handled before the pattern. A relative one is joined to the current
    // folder, so "logs" typed in "/data" leads to "/data/logs". When that is no folder the panel
    // stays where it is, yet the pattern is still applied.
    if (const std::optional<NameFilter> filter = nameFilterOf(fileName())) {
        if (!filter->folder.empty()) {
            fs::path folder = pathOf(filter->folder);
            if (folder.is_relative() && !folder_.empty())
                folder = pathOf(folder_) / folder;
            if (isFolderPath(folder))
                showFolder(text(normalised(folder)), false);
        }
        // The field is emptied once the filter is set, so that the pattern is not taken for a file
        // name by selectedPath() or by the next Enter.
        setFilter(filter->pattern);
        setFileName(String());
        return;
    }
    // The path is worked out after this signal, so a name or folder changed by one of its handlers
    // is what fileActivated reports. With no usable path only activated is sent.
    activated.emit();
    const String path = selectedPath();
    if (!path.empty())
        fileActivated.emit(path);
}

void FileBrowserPanel::setFolder(const korr::ShellPath& item)
{
    if (!item.isValid())
        return;
    korr::ShellPath folder = item;
    if (item.isFile())
        folder = item.parent();
    const String path = folder.fileSystemPath();
    if (!path.empty()) {
        showFolder(path, false);
        return;
    }
    // A shell folder without a file-system path (the network folder).
    wxBusyCursor busy;
    // The tree is not touched for such a folder. The signal carries an empty string here, so a
    // listener that needs the location must ask currentItemPath().
    folder_ = String();
    shellItem_ = folder;
    list_->setFolder(folder);
    address_->applyPath(folder);
    history_.push(folder);
    folderChanged.emit(folder_);
}

korr::ShellPath FileBrowserPanel::currentItemPath() const
{
    if (folder_.empty())
        return shellItem_;
    return korr::ShellPath::fromPath(folder_);
}

// Tries in turn a place name, the folder itself, its creation, and its nearest existing parent.
// Place names are tried only for relative text, so an absolute path is not mistaken for one.
bool FileBrowserPanel::navigate(const String& typed, bool acceptShellNames, bool offerCreate)
{
    const String trimmedText = typed.trimmed();
    if (trimmedText.empty())
        return false;
    fs::path path = pathOf(trimmedText);
    if (path.is_relative()) {
        if (acceptShellNames) {
            // Letter case is ignored, and the first place with the name wins, even over a
            // subfolder of the current folder that is called the same.
            for (const korr::RCPtr<FilePlaceItem>& place : places_->places().items())
                if (place && place->displayName().IsSameAs(trimmedText, false)) {
                    setFolder(place->path());
                    return true;
                }
        }
        if (folder_.empty())
            return false;
        path = pathOf(folder_) / path;
    }
    path = normalised(path);
    const String wanted = text(path);
    // Already there counts as success, but nothing is read again and no signal is sent.
    // Normalising first lets "/data/./x/" match "/data/x".
    if (wanted == folder_)
        return true;
    if (isFolderPath(path) || path == path.root_path()) {
        showFolder(wanted, false);
        return true;
    }
    if (offerCreate) {
        String question(korr::translate(String("The folder \"%1\" does not exist.  Create it?")));
        question.Replace("%1", korr::displayPathText(wanted));
        if (gw::AppMessageBox(question, wxYES_NO | wxICON_QUESTION, this) == wxID_YES) {
            std::error_code error;
            fs::create_directories(path, error);
            // The folder is looked for instead of trusting the return value: create_directories
            // returns false without an error when nothing had to be made. After a failure the
            // panel stays on its old folder and does not fall back to a parent.
            if (!error && isFolderPath(path)) {
                showFolder(wanted, false);
                return true;
            }
            String warning(error ? korr::translate(String("Failed to create \"%1\": ")) +
                                       String::fromUtf8(error.message())
                                 : korr::translate(String("Failed to create \"%1\".")));
            warning.Replace("%1", korr::displayPathText(wanted));
            gw::AppWarningMessageBox(warning, wxOK | wxICON_WARNING, this);
            return false;
        }
    }
    // With only "/data" existing, "/data/a/b" is tried as "/data/a" and then "/data", which is
    // shown. The path of a file ends in its folder in the same way.
    for (fs::path parent = path.parent_path(); !parent.empty(); parent = parent.parent_path()) {
        if (isFolderPath(parent)) {
            showFolder(text(parent), false);
            return true;
        }
        // The parent of the root is the root itself, so the path would never become empty and the
        // loop needs this way out.
        if (parent == parent.root_path())
            break;
    }
    return false;
}

void FileBrowserPanel::back()
{
    const korr::ShellPath path = history_.back();
    if (path.isValid())
        showPath(path);
}

void FileBrowserPanel::forward()
{
    const korr::ShellPath path = history_.forward();
    if (path.isValid())
        showPath(path);
}

// A history entry shown again, without recording it.
void FileBrowserPanel::showPath(const korr::ShellPath& path)
{
    const String folder = path.fileSystemPath();
    if (!folder.empty()) {
        showFolder(folder, false, false);
        return;
    }
    folder_ = String();
    shellItem_ = path;
    list_->setFolder(path);
    address_->applyPath(path);
    folderChanged.emit(folder_);
}

void FileBrowserPanel::up()
{
    if (folder_.empty())
        return;
    // The root is its own parent, so the comparison makes this a no-op there.
    const fs::path parent = pathOf(folder_).parent_path();
    if (!parent.empty() && parent != pathOf(folder_))
        showFolder(text(parent), false);
}

void FileBrowserPanel::refresh()
{
    if (split_->IsSplit() && tree_->IsShown())
        tree_->refresh();
    list_->refresh();
}

void FileBrowserPanel::setFolder(const korr::String& folder)
{
    showFolder(folder, false);
}

// Loads a folder given by its path; record is false when a history entry is replayed, because
// pushing it again would alter the history being walked. Whether the folder exists is left to the
// callers.
void FileBrowserPanel::showFolder(const korr::String& folder, bool fromTree, bool record)
{
    // This also ends the echo when a pane announces the folder it was just given. The comparison
    // is by text, so "/data" and "/data/" count as different folders.
    if (folder.empty() || folder == folder_)
        return;
    wxBusyCursor busy;
    // Both members are set before any pane is updated, so a pane that reports back during the
    // update is compared with the new location, not the old one.
    folder_ = folder;
    shellItem_ = korr::ShellPath();
    const korr::ShellPath path = korr::ShellPath::fromPath(folder);
    if (!fromTree)
        tree_->selectPath(path, true);
    list_->setFolder(path);
    address_->applyPath(path);
    if (record)
        history_.push(path);
    folderChanged.emit(folder_);
}

void FileBrowserPanel::setFilter(const korr::String& filter)
{
    list_->setFilter(filter);
}

void FileBrowserPanel::setOptions(const Options& options)
{
    options_ = options;
    // The owner's ECU and version folder flags are kept, while the pane flags are overridden to
    // match what this mode shows. Returning here keeps the list from being split in again.
    if (foldersOnly_) {
        // The tree is all there is.
        options_.showFolderTree = true;
        options_.showPlaces = false;
        return;
    }
    if (places_->IsShown() != options.showPlaces) {
        places_->Show(options.showPlaces);
        Layout();
    }
    // Splitting again puts the sash at 220, whatever its place was before the tree was hidden; an
    // owner wanting the old place sets it afterwards.
    if (options.showFolderTree && !split_->IsSplit())
        split_->SplitVertically(tree_, list_, 220);
    else if (!options.showFolderTree && split_->IsSplit())
        split_->Unsplit(tree_);
}

korr::String FileBrowserPanel::fileName() const
{
    // The field alone would lose bytes that are no UTF-8, so the edited text is combined with the
    // name last put there.
    return korr::pathFromEditedText(exactName_, korr::String(name_->GetValue()));
}

void FileBrowserPanel::setFileName(const korr::String& name)
{
    // The field shows bytes that are no UTF-8 as U+FFFD; the name they stand
    // for is kept beside it.
    exactName_ = name;
    // ChangeValue sends no text event, unlike SetValue, so filling the field by code does not look
    // like typing.
    name_->ChangeValue(korr::displayPathText(name));
}

korr::String FileBrowserPanel::selectedPath(const korr::String& suffix) const
{
    if (foldersOnly_)
        return folder_;
    const String name = fileName().trimmed();
    if (name.empty())
        return String();
    // When the field still names the file chosen in the list, the list's own path is returned,
    // without joining or completing anything.
    const String chosen = list_->selectedPathText();
    if (!chosen.empty() && text(pathOf(chosen).filename()) == name)
        return chosen;
    fs::path path = pathOf(name);
    if (path.is_relative()) {
        if (folder_.empty())
            return String();
        path = pathOf(folder_) / path;
    }
    std::error_code error;
    // An existing item keeps its name even without the suffix. Otherwise only the last part is
    // completed: for "sub/run" in "/data" the folder "/data/sub" stays and "run" is passed to
    // completedName().
    if (suffix.empty() || fs::exists(path, error))
        return text(path);
    return text(path.parent_path() / pathOf(completedName(text(path.filename()), suffix)));
}

korr::String FileBrowserPanel::selectedPath() const
{
    if (foldersOnly_)
        return folder_;
    const korr::String name = fileName().trimmed();
    if (name.empty() || folder_.empty())
        return korr::String();
    // The path operator drops the left side when the right one is absolute: "/data" with "a.txt"
    // gives "/data/a.txt", with "/tmp/a.txt" it gives "/tmp/a.txt".
    return text(pathOf(folder_) / pathOf(name));
}

bool FileBrowserPanel::hasFolderSplit() const
{
    return split_ && split_->IsSplit();
}

int FileBrowserPanel::folderSplitPosition() const
{
    // The 0 stands for a splitter that is not split, so it is no position to store and restore.
    return hasFolderSplit() ? split_->GetSashPosition() : 0;
}

void FileBrowserPanel::setFolderSplitPosition(int position)
{
    if (hasFolderSplit())
        split_->SetSashPosition(position);
}

} // namespace txcore
