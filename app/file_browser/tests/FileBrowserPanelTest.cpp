// The file browser panel on the test display: the folder shows its files,
// a chosen file fills the name field and is reported, the folder tree goes
// with its option.
#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FilePlacesPanel.h"

#include "core/runtime/shell/ShellPath.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileTreeGrid.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/splitter.h>

#include <fstream>
#include <vector>

namespace filebrowserpaneltest {

using korr::String;

TEST(FileBrowserPanel, ShowsTheFolderReportsTheChosenFileAndHidesItsTree)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    std::ofstream(dir / "Fuel.ECU1.qxt") << "<template/>";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(10, 10), wxSize(700, 400));
    auto* panel = new txcore::FileBrowserPanel(frame);
    std::vector<String> folders;
    std::vector<String> files;
    panel->folderChanged.connect([&](const String& f) { folders.push_back(f); });
    panel->fileSelected.connect([&](const String& f) { files.push_back(f); });
    frame->Show();
    // The panes shown are those of its options: the tree, no places.
    EXPECT_TRUE(panel->options().showFolderTree);
    EXPECT_TRUE(panel->hasFolderSplit());
    EXPECT_FALSE(panel->options().showPlaces);
    EXPECT_FALSE(panel->places()->IsShown());
    const String folder = korr::testing::pathText(dir.path());
    panel->setFolder(folder);
    panel->setFolder(folder);
    EXPECT_EQ(folders, std::vector<String>{folder}) << "once per change";
    EXPECT_EQ(panel->folder(), folder);

    // The list reports a selected file: the name field takes its name.
    const String file = korr::testing::pathText(dir / "Fuel.ECU1.qxt");
    panel->fileList()->selectionPath.emit(korr::ShellPath::fromPath(file));
    EXPECT_EQ(files, std::vector<String>{file});
    EXPECT_EQ(panel->fileName(), "Fuel.ECU1.qxt");
    EXPECT_EQ(panel->selectedPath(), file);
    panel->setFileName(String(" "));
    EXPECT_TRUE(panel->selectedPath().empty());

    txcore::FileBrowserPanel::Options options;
    options.showFolderTree = false;
    panel->setOptions(options);
    EXPECT_FALSE(panel->folderTree()->IsShown());
    options.showFolderTree = true;
    panel->setOptions(options);
    EXPECT_TRUE(panel->folderTree()->IsShown());

    // The places start hidden and, shown, stand beside the tree; the last
    // two are the computer (the file system) and the network, and choosing
    // the computer shows the root.
    EXPECT_FALSE(panel->places()->IsShown());
    options.showPlaces = true;
    panel->setOptions(options);
    txcore::FilePlacesModel& places = panel->places()->places();
    ASSERT_GE(places.count(), 2);
    EXPECT_EQ(places.at(places.count() - 1)->displayName(), String("Network"));
    EXPECT_TRUE(panel->places()->IsShown());
    panel->places()->activated.emit(places.index(places.count() - 2, 0));
    EXPECT_EQ(panel->folder(), String("/"));
    options.showPlaces = false;
    panel->setOptions(options);
    EXPECT_FALSE(panel->places()->IsShown());
    frame->Destroy();
}

} // namespace filebrowserpaneltest
