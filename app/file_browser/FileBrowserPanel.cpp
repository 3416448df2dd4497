#include "app/file_browser/FileBrowserPanel.h"

#include "app/file_browser/FilePlacesPanel.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileTreeGrid.h"

#include <filesystem>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

namespace txcore {

namespace gw = korr::gui::wx;

FileBrowserPanel::FileBrowserPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    split_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxSP_LIVE_UPDATE | wxSP_3DSASH);
    tree_ = new gw::FileTreeGrid(split_);
    list_ = new gw::FileListGrid(split_);
    split_->SplitVertically(tree_, list_, 220);
    split_->SetMinimumPaneSize(80);
    name_ = new wxTextCtrl(this, wxID_ANY);
    places_ = new FilePlacesPanel(this);
    addUserPlaces(*places_);
    places_->placeSelected.connect(
        this, [this](const korr::ShellPath& path) { showFolder(path.fileSystemPath(), false); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(places_, 0, wxEXPAND | wxRIGHT, 4);
    row->Add(split_, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND);
    sizer->Add(name_, 0, wxEXPAND | wxTOP, 4);
    SetSizer(sizer);

    tree_->pathChanged.connect(
        this, [this](const korr::ShellPath& path) { showFolder(path.fileSystemPath(), true); });
    list_->selectionPath.connect(this, [this](const korr::ShellPath& path) {
        const korr::String file = path.fileSystemPath();
        std::error_code error;
        if (file.empty() || !std::filesystem::is_regular_file(file.toUtf8(), error))
            return;
        name_->ChangeValue(
            korr::String::fromUtf8(std::filesystem::path(file.toUtf8()).filename().string()));
        fileSelected.emit(file);
    });
    list_->fileActivated.connect(this,
                                 [this](const korr::String& file) { fileActivated.emit(file); });
    list_->folderActivated.connect(
        this, [this](const korr::String& folder) { showFolder(folder, false); });
}

void addUserPlaces(FilePlacesPanel& places)
{
    const PlaceFolders folders = PlaceFolders::ofUser();
    const std::pair<const korr::String*, const char*> shown[] = {{&folders.home, "Home"},
                                                                 {&folders.desktop, "Desktop"},
                                                                 {&folders.documents, "Documents"},
                                                                 {&folders.downloads, "Downloads"}};
    for (const auto& [folder, name] : shown) {
        std::error_code error;
        if (!folder->empty() && std::filesystem::is_directory(folder->toUtf8(), error))
            places.addPlace(korr::ShellPath::fromPath(*folder),
                            korr::translate(korr::String(name)));
    }
    places.addPlace(korr::ShellPath::fromPath(korr::String("/")),
                    korr::translate(korr::String("File System")));
}

void FileBrowserPanel::setFolder(const korr::String& folder)
{
    showFolder(folder, false);
}

void FileBrowserPanel::showFolder(const korr::String& folder, bool fromTree)
{
    if (folder.empty() || folder == folder_)
        return;
    folder_ = folder;
    const korr::ShellPath path = korr::ShellPath::fromPath(folder);
    if (!fromTree)
        tree_->selectPath(path, true);
    list_->setFolder(path);
    folderChanged.emit(folder_);
}

void FileBrowserPanel::setFilter(const korr::String& filter)
{
    list_->setFilter(filter);
}

void FileBrowserPanel::setOptions(const Options& options)
{
    options_ = options;
    if (places_->IsShown() != options.showPlaces) {
        places_->Show(options.showPlaces);
        Layout();
    }
    if (options.showFolderTree && !split_->IsSplit())
        split_->SplitVertically(tree_, list_, 220);
    else if (!options.showFolderTree && split_->IsSplit())
        split_->Unsplit(tree_);
}

korr::String FileBrowserPanel::fileName() const
{
    return korr::String(name_->GetValue());
}

void FileBrowserPanel::setFileName(const korr::String& name)
{
    name_->ChangeValue(name);
}

korr::String FileBrowserPanel::selectedPath() const
{
    const korr::String name = fileName().trimmed();
    if (name.empty() || folder_.empty())
        return korr::String();
    return korr::String::fromUtf8(
        (std::filesystem::path(folder_.toUtf8()) / name.toUtf8()).string());
}

} // namespace txcore
