// The file browser panel's history, name field and typed folders on the test
// display, driven through the real panel and its lists.
#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileNameText.h"

#include "core/runtime/shell/ShellPath.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Label.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace filebrowserpanelnavigationtest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

String pathText(const fs::path& path)
{
    return korr::testing::pathText(path);
}

// The texts a box shows.
String boxText(wxDialog& dialog)
{
    // A message box need not have child windows to read, so its message is asked for directly; any
    // other dialog is searched for labels.
    if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(box->GetMessage());
    String all;
    // A std::function, because the lambda calls itself by name to reach labels at any depth. The
    // texts are joined in the order the children are listed, with nothing between them.
    std::function<void(wxWindow*)> read = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* label = dynamic_cast<gw::Label*>(child))
                all += label->text();
            read(child);
        }
    };
    read(&dialog);
    return all;
}

// A browser panel in a shown frame over a temporary folder with five subfolders and three files.
// The frame owns the panel, so destroying the frame is all the cleaning up the windows need.
class BrowserPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C", "D", "sub"})
            fs::create_directories(dir / name);
        std::ofstream(dir / "base.ECU1.v2.cal") << "x";
        std::ofstream(dir / "other.cal") << "x";
        std::ofstream(dir / "sub" / "page.qpr") << "x";
        frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(10, 10), wxSize(800, 500));
        panel = new txcore::FileBrowserPanel(frame);
        // Counts each time the panel confirms a choice, so a test can tell a name that was
        // accepted from one that only changed the filter or folder.
        panel->activated.connect([this] { ++confirmed; });
        frame->Show();
        // This is the first entry of the history, so tests that count entries start at one, not
        // zero.
        panel->setFolder(pathText(dir.path()));
    }
    void TearDown() override { frame->Destroy(); }
    void typeAndEnter(const char* text)
    {
        // ChangeValue sends no text event, unlike SetValue, so the Enter event below is the only
        // thing the panel reacts to.
        panel->nameEdit()->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, panel->nameEdit()->GetId());
        enter.SetEventObject(panel->nameEdit());
        panel->nameEdit()->GetEventHandler()->ProcessEvent(enter);
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    wxFrame* frame = nullptr;
    txcore::FileBrowserPanel* panel = nullptr;
    int confirmed = 0;
};

// The entries are the temporary folder, A and B. Back twice and forward once stands on A, so
// opening D replaces B and the count stays 3, with D at index 2.
TEST_F(BrowserPanel, GoingBackThenElsewhereDropsTheForwardFolders)
{
    panel->setFolder(pathText(dir / "A"));
    panel->setFolder(pathText(dir / "B"));
    panel->setFolder(pathText(dir / "B"));
    EXPECT_EQ(panel->history().entries().size(), 3u) << "the current folder again adds none";
    panel->back();
    panel->back();
    EXPECT_EQ(panel->folder(), pathText(dir.path()));
    panel->forward();
    EXPECT_EQ(panel->folder(), pathText(dir / "A"));
    panel->setFolder(pathText(dir / "D"));
    ASSERT_EQ(panel->history().entries().size(), 3u);
    EXPECT_TRUE(
        panel->history().entries()[2].equals(korr::ShellPath::fromPath(pathText(dir / "D"))));
    EXPECT_FALSE(panel->history().canGoForward());
    // Up goes to the parent of the folder shown, here D, whatever the history holds.
    panel->up();
    EXPECT_EQ(panel->folder(), pathText(dir.path()));
}

TEST_F(BrowserPanel, WildcardNamesFilterInsteadOfConfirming)
{
    // A name with a wildcard becomes the list's filter; the name field's file stays empty, so the
    // pattern cannot be taken for a file to open or save.
    typeAndEnter("*.cal");
    EXPECT_EQ(panel->fileList()->filter(), String("*.cal"));
    EXPECT_TRUE(panel->fileName().empty());
    EXPECT_EQ(confirmed, 0);

    // The part before the last slash is a folder, taken from the folder shown, and only the rest
    // becomes the filter.
    typeAndEnter("sub/*.qpr");
    EXPECT_EQ(panel->folder(), pathText(dir / "sub"));
    EXPECT_EQ(panel->fileList()->filter(), String("*.qpr"));
    EXPECT_TRUE(panel->fileName().empty());

    // Without a wildcard Enter confirms. The panel is in "sub" by now, where SetUp put page.qpr.
    typeAndEnter("page.qpr");
    EXPECT_EQ(confirmed, 1);
}

TEST_F(BrowserPanel, ADoubleClickedFileFillsTheNameAndConfirms)
{
    std::vector<String> chosen;
    panel->fileActivated.connect([&](const String& file) { chosen.push_back(file); });
    // Emitting the list's own signal stands for the double click and takes the same way through
    // the panel, without mouse events or waiting for the list to fill.
    panel->fileList()->fileActivated.emit(pathText(dir / "other.cal"));
    EXPECT_EQ(panel->fileName(), String("other.cal"));
    EXPECT_EQ(panel->folder(), pathText(dir.path()));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(chosen, std::vector<String>{pathText(dir / "other.cal")});
}

TEST_F(BrowserPanel, TypedNamesAreCompletedWithTheSuffix)
{
    // The suffix is added once: "new.cal" already ends with the last part of ".ECU1.v2.cal", so
    // the whole suffix replaces its ".cal", and a name with the full suffix stays as it is. A name
    // that exists as typed is kept, be it a file (other.cal) or a folder (sub).
    const struct
    {
        const char* typed;
        const char* suffix;
        fs::path expected;
    } cases[] = {
        {"base", ".ECU1.v2.cal", dir / "base.ECU1.v2.cal"},
        {"new", ".ECU1.v2.cal", dir / "new.ECU1.v2.cal"},
        {"new.cal", ".ECU1.v2.cal", dir / "new.ECU1.v2.cal"},
        {"new.ECU1.v2.cal", ".ECU1.v2.cal", dir / "new.ECU1.v2.cal"},
        {"new", ".cal", dir / "new.cal"},
        {"new", "", dir / "new"},
        {"other.cal", ".ECU1.v2.cal", dir / "other.cal"}, // it exists
        {"sub", ".cal", dir / "sub"},
    };
    for (const auto& c : cases) {
        panel->setFileName(String(c.typed));
        EXPECT_EQ(panel->selectedPath(String(c.suffix)), pathText(c.expected))
            << c.typed << " + " << c.suffix;
    }
    // An absolute name is not put below the panel's folder, and its own folder "x" need not exist
    // to get the suffix.
    panel->setFileName(pathText(dir / "x" / "abs"));
    EXPECT_EQ(panel->selectedPath(String(".cal")), pathText(dir / "x" / "abs.cal"));
}

TEST_F(BrowserPanel, AMissingFolderIsOfferedForCreation)
{
    std::vector<String> asked;
    // The runner reads this variable at every dialog, so setting it later changes the reply to the
    // next question.
    int answer = wxID_NO;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        asked.push_back(boxText(dialog));
        return answer;
    });
    // Both "new" and "deeper" are missing, which tells the nearest existing parent (A) from the
    // direct one.
    const fs::path missing = dir / "A" / "new" / "deeper";
    // Declining still counts as success, as the panel did go somewhere: to A.
    EXPECT_TRUE(panel->navigate(pathText(missing), false, true));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "The folder \"" + pathText(missing) + "\" does not exist.  Create it?");
    EXPECT_EQ(panel->folder(), pathText(dir / "A")) << "No: the nearest existing parent";
    EXPECT_FALSE(fs::exists(missing));

    answer = wxID_YES;
    // Blanks around the path and a slash at its end are dropped before it is used, and Yes creates
    // both missing levels.
    EXPECT_TRUE(panel->navigate(String("  ") + pathText(missing) + "/ ", false, true));
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_EQ(panel->folder(), pathText(missing));

    // Below a plain file no folder can be made: the warning and its reason.
    std::ofstream(dir / "file") << "x";
    asked.clear();
    // The answer is still Yes, so two dialogs come: the offer, then the warning that creating
    // failed. Only the start of the warning is compared, since the reason after the colon is the
    // system's text.
    EXPECT_FALSE(panel->navigate(pathText(dir / "file" / "sub"), false, true));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(
        asked[1].StartsWith("Failed to create \"" + pathText(dir / "file" / "sub") + "\": "))
        << asked[1];
    EXPECT_EQ(panel->folder(), pathText(missing)) << "the folder stays";

    // Without the offer no question comes.
    asked.clear();
    // With the last argument false the nearest existing parent is taken silently, and the missing
    // folder is not made.
    EXPECT_TRUE(panel->navigate(pathText(dir / "B" / "gone"), false, false));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(panel->folder(), pathText(dir / "B"));
    // The place name "Computer" is understood as well as a path, and leads to the root of the file
    // system.
    EXPECT_TRUE(panel->navigate(String("Computer"), true, false));
    EXPECT_EQ(panel->folder(), String("/"));
}

TEST(FileBrowserPanelFolders, FolderOnlyShowsTheTreeAndChoosesTheFolder)
{
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    fs::create_directories(dir / "A");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "folders", wxPoint(10, 10), wxSize(400, 400));
    auto* panel = new txcore::FileBrowserPanel(frame, true);
    frame->Show();
    panel->setFolder(pathText(dir / "A"));
    // With folders only, the result is the folder itself: the suffix is for file names and is not
    // added.
    EXPECT_EQ(panel->selectedPath(String(".cal")), pathText(dir / "A"));
    EXPECT_FALSE(panel->fileList()->IsShown());
    // In this mode the tree is the only way to choose, so setOptions has to put showFolderTree
    // back on.
    txcore::FileBrowserPanel::Options options;
    options.showFolderTree = false;
    panel->setOptions(options);
    EXPECT_TRUE(panel->options().showFolderTree) << "the tree cannot be removed";
    EXPECT_FALSE(panel->options().showPlaces);
    frame->Destroy();
}

TEST(FileNameText, NameFiltersAndQuotedNames)
{
    const struct
    {
        const char* text;
        bool filter;
        const char* folder;
        const char* pattern;
    } cases[] = {
        {"*.cal", true, "", "*.cal"},
        {"sub/*.qpr", true, "sub", "*.qpr"},
        {"/abs/dir/a?c", true, "/abs/dir", "a?c"},
        {"/*.cal", true, "/", "*.cal"},
        {"sub\\*.qpr", true, "", "sub\\*.qpr"},
        {"sub*/", false, "", ""},
        {"plain.cal", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto filter = txcore::nameFilterOf(String(c.text));
        // An assertion that stops the test, because the value is read below when a filter is
        // expected.
        ASSERT_EQ(filter.has_value(), c.filter) << c.text;
        if (filter) {
            EXPECT_EQ(filter->folder, String(c.folder)) << c.text;
            EXPECT_EQ(filter->pattern, String(c.pattern)) << c.text;
        }
    }
    EXPECT_EQ(txcore::quotedNames({String("a.cal"), String("b c.cal")}),
              String("\"a.cal\" \"b c.cal\""));
    // Matching ignores case and covers the whole name: "*" takes any run of characters, "?"
    // exactly one.
    EXPECT_TRUE(txcore::matchesWildcard(String("Base.ECU1.V2.CAL"), String("*.ecu1.*.cal")));
    EXPECT_FALSE(txcore::matchesWildcard(String("base.ECU2.cal"), String("*.ECU1.*.cal")));
    EXPECT_TRUE(txcore::matchesWildcard(String("abc"), String("a?c")));
}

TEST(FileNameText, EcuNamesAndVersionsStayOneFolder)
{
    // Each separator becomes "_", so "../../etc" turns into the single name ".._.._etc" and cannot
    // climb out of its parent. A name of dots alone would still mean a folder above or the same
    // one, so it gives an empty name. Trimming takes only the outer blanks: "ECU 1" keeps its
    // inner one.
    const struct
    {
        const char* text;
        bool trim;
        const char* folder;
    } cases[] = {
        {"ECU1", true, "ECU1"},
        {" ECU 1 ", true, "ECU 1"},
        {" ECU 1 ", false, " ECU 1 "},
        {"../../etc", true, ".._.._etc"},
        {"a/b\\c", true, "a_b_c"},
        {"..", true, ""},
        {" . ", true, ""},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txcore::ecuFolderName(String(c.text), c.trim), String(c.folder)) << c.text;
}

} // namespace filebrowserpanelnavigationtest
