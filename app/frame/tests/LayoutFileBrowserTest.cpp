// The layout browser on the test display: the installed and working layouts'
// list (the ECU's radio button, the row it selects for an ECU version, a
// superseded read), the Browse page's preview, the questions of saving over
// a file and of opening a missing one, the state file, and pictures of the
// browser with a preview in both themes.
#include "app/frame/LayoutFileBrowser.h"

#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/layout_model/LayoutFileInfoPanel.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace layoutfilebrowsertest {

using korr::String;
using txcore::DefaultLayoutPanel;
using txcore::LayoutFileBrowser;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// The JSON and XML are pasted together without escaping, so the arguments must hold no quotes or
// markup characters. The two tabs, Fuel and Ignition, are what the preview test later counts in
// the contents tree.
void writeLayout(const fs::path& path, const char* ecu, const char* version, const char* notes = "",
                 const char* timestamp = "132000000000000000")
{
    // The folders must exist first, because an output stream creates a file but not its parents.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and a
    // browser can read it at once. An existing file of the same name is replaced.
    std::ofstream(path) << "<template txversion=\"4.0.0.0\" timestamp=\"" << timestamp
                        << "\"><identity>{\"Name\":\"" << ecu << "\",\"Version\":\"" << version
                        << "\"}</identity><notes>" << notes
                        << "</notes><tabs><tab name=\"Fuel\" current_tab=\"current_tab\"/>"
                           "<tab name=\"Ignition\"/></tabs></template>";
}

// Each test gets a fresh temporary folder with four installed layouts, three working ones and one
// in "layouts". The tests state these counts as plain numbers, so a layout added here changes what
// they expect.
class LayoutFileBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // There is deliberately a gap at V1r04: the tests ask for that version to see which
        // neighbour is chosen.
        writeLayout(dir / "installed" / "ECU.V1r02.qxt", "ECU", "V1r02");
        writeLayout(dir / "installed" / "ECU.V1r05.qxt", "ECU", "V1r05");
        writeLayout(dir / "installed" / "ECU.V2r00.qxt", "ECU", "V2r00");
        writeLayout(dir / "installed" / "Other.V1r00.qxt", "Other", "V1r00");
        // The timestamps rise from file to file, so V1r05 is the latest working layout of "ECU"
        // and the one of "Other" is the newest of all three. The tests of order and of the
        // selected row rest on this.
        writeLayout(dir / "working" / "default.ECU.V1r02.qxt", "ECU", "V1r02", "",
                    "132000000000000000");
        writeLayout(dir / "working" / "default.ECU.V1r05.qxt", "ECU", "V1r05", "",
                    "133000000000000000");
        writeLayout(dir / "working" / "default.Other.V1r00.qxt", "Other", "V1r00", "",
                    "134000000000000000");
        writeLayout(dir / "layouts" / "Cruise.ECU.V1r05.qxt", "ECU", "V1r05",
                    "Cruise and idle work");
        // The last layout folder kept in the settings is where the Browse page starts and what the
        // first place shows, so file names typed without a folder end up in "layouts".
        user.setLastTabs(korr::testing::pathText(dir / "layouts"));
        // Modal dialogs are answered here instead of waiting for a user. The lambda captures the
        // fixture and reads the answer when a dialog comes up, so a test can change it between two
        // calls of accept. The text is recorded for message dialogs only; another kind of dialog
        // would get the same answer without leaving a trace in the list.
        runner.emplace([this](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                boxes.push_back(box->GetMessage().utf8_string());
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook goes first because its lambda points into the fixture. The calls still queued
        // then run while the folder and the settings exist, rather than in the middle of the next
        // test.
        runner.reset();
        korr::testing::runPendingCalls();
    }
    // Points the panel at the test's folders and waits for its read.
    void use(DefaultLayoutPanel& panel)
    {
        // The reading happens in the background, so the list can't be judged before the wait below
        // has ended.
        panel.setFolders(korr::testing::pathText(dir / "installed"),
                         korr::testing::pathText(dir / "working"));
        panel.refresh();
        settle(panel);
    }
    // The fatal assertion leaves only this helper, not the test that called it: after a timeout
    // the test goes on and its own checks fail as well. The calls still pending once the panel is
    // idle are run too, so that what follows from the read has happened on return.
    void settle(DefaultLayoutPanel& panel)
    {
        ASSERT_TRUE(
            korr::testing::pumpUntil([&] { return !panel.busy(); }, std::chrono::seconds(20)));
        korr::testing::runPendingCalls();
    }
    // Just the file name is compared, which is enough to tell the two folders apart, since working
    // layouts begin with "default." here. Without a selection the result is empty.
    std::string selectedName(const DefaultLayoutPanel& panel) const
    {
        return fs::path(panel.selectedPath().toUtf8()).filename().string();
    }

    // Members are built in this order and destroyed in reverse, so the graphics scope outlives
    // everything below it, and the dialog hook, declared last, goes before the answer and the list
    // that its lambda uses.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings user;
    std::vector<std::string> boxes;
    int answer = wxID_NO;
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

TEST_F(LayoutFileBrowserTest, WithoutAnIdentityOnlyTheInstalledAndAllWorkingLayoutsShow)
{
    // The last argument chooses the mode: false opens a layout, true saves one. Only the opening
    // browser has the installed page and its panel.
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    DefaultLayoutPanel* panel = browser.defaultPanel();
    ASSERT_NE(panel, nullptr);
    use(*panel);
    EXPECT_FALSE(panel->ecuRadio()->IsShown());
    EXPECT_EQ(panel->source(), DefaultLayoutPanel::installedLayouts);
    EXPECT_TRUE(browser.isInstalledPageSelected());
    EXPECT_EQ(panel->model().count(), 4);
    EXPECT_EQ(panel->list()->GetItemCount(), 4);
    // Nothing to match: nothing is selected.
    EXPECT_TRUE(panel->selectedPath().empty());
    // Open mode has the box, checked.
    EXPECT_TRUE(browser.closeExistingLayout());
    EXPECT_FALSE(browser.saveCurrentTabOnly());

    // An identity, and then none again: the ECU's radio follows.
    panel->setEcuIdentity(String("ECU"), String("V1r04"));
    settle(*panel);
    EXPECT_TRUE(panel->ecuRadio()->IsShown());
    EXPECT_EQ(panel->ecuRadio()->GetLabel(), "ECU Working Layouts");
    EXPECT_EQ(panel->source(), DefaultLayoutPanel::ecuWorkingLayouts);
    EXPECT_EQ(panel->model().count(), 2);
    // The latest of the ECU's working layouts.
    EXPECT_EQ(selectedName(*panel), "default.ECU.V1r05.qxt");
    // An empty name and version count as no identity, so the panel must leave the source whose
    // radio button disappears and return to the installed layouts.
    panel->setEcuIdentity(String(), String());
    settle(*panel);
    EXPECT_FALSE(panel->ecuRadio()->IsShown());
    EXPECT_EQ(panel->source(), DefaultLayoutPanel::installedLayouts);
}

TEST_F(LayoutFileBrowserTest, TheInstalledListSelectsTheVersionOrTheNearestOne)
{
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    DefaultLayoutPanel* panel = browser.defaultPanel();
    use(*panel);
    struct Case
    {
        const char* version;
        const char* selected;
    };
    // An exact match wins, as with V1r05. V1r04 lies between V1r02 and V1r05 and takes the lower
    // one, not the closer number. V0r01 is below all of them, so the lowest, V1r02, is taken.
    const Case cases[] = {
        {"V1r04", "ECU.V1r02.qxt"}, {"V0r01", "ECU.V1r02.qxt"}, {"V1r05", "ECU.V1r05.qxt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        panel->setEcuIdentity(String("ECU"), String(c.version));
        // The identity switches the source to the ECU's working layouts, so the installed list has
        // to be chosen again in each round, and after the identity, not before it.
        panel->setSource(DefaultLayoutPanel::installedLayouts);
        settle(*panel);
        EXPECT_EQ(selectedName(*panel), c.selected);
        // The preview shows the selected row.
        EXPECT_EQ(browser.infoPanel()->info().path, panel->selectedPath());
        EXPECT_EQ(browser.selectedPath(), panel->selectedPath());
    }
    // No working layout of this ECU: back to the installed ones, the ECU's
    // radio disabled.
    panel->setEcuIdentity(String("Lonely"), String("V1r00"));
    settle(*panel);
    EXPECT_EQ(panel->source(), DefaultLayoutPanel::installedLayouts);
    EXPECT_FALSE(panel->ecuRadio()->IsEnabled());
}

TEST_F(LayoutFileBrowserTest, OnlyTheLatestOfTwoQuickReadsFillsTheList)
{
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    DefaultLayoutPanel* panel = browser.defaultPanel();
    panel->setFolders(korr::testing::pathText(dir / "installed"),
                      korr::testing::pathText(dir / "working"));
    panel->setSource(DefaultLayoutPanel::installedLayouts);
    // Each change of source starts a read with the next generation number, even while the earlier
    // one is still running. A result carries the number it was started with, and that is how an
    // outdated one is recognized.
    const std::uint64_t first = panel->generation();
    panel->setSource(DefaultLayoutPanel::allWorkingLayouts);
    EXPECT_EQ(panel->generation(), first + 1);
    settle(*panel);
    ASSERT_EQ(panel->model().count(), 3);
    for (const txcore::LayoutFileInfo& info : panel->model().items())
        EXPECT_NE(info.path.toUtf8().find("working"), std::string::npos) << info.path;
    // A late answer of the first read changes nothing.
    auto late = std::make_shared<txcore::EnumeratedLayouts>();
    late->generation = first;
    late->layouts.emplace_back(korr::testing::pathText(dir / "installed" / "ECU.V1r02.qxt"));
    panel->takeResult(late);
    ASSERT_EQ(panel->model().count(), 3);
    EXPECT_EQ(panel->model().text(korr::ModelIndex(0, 0), korr::DisplayRole), "ECU V1r02");
    // The working layouts open in the order of their dates, the newest last.
    EXPECT_EQ(panel->list()->GetItemText(2, 0), "Other V1r00");
    // An answer of the latest read with no files empties the list.
    auto none = std::make_shared<txcore::EnumeratedLayouts>();
    // With the current number the result is taken, even though this read has already delivered
    // once. An empty result replaces the rows instead of being passed over.
    none->generation = panel->generation();
    panel->takeResult(none);
    EXPECT_EQ(panel->model().count(), 0);
    EXPECT_EQ(panel->list()->GetItemCount(), 0);
}

// Builds a row without a file. An empty identity text leaves the identity unset, so that the name
// and version given beside it can be tested alone.
txcore::LayoutFileInfo layoutRow(const char* identityJson, const char* ecu, const char* version,
                                 std::uint64_t timestamp = 0, const char* timeText = "")
{
    txcore::LayoutFileInfo info;
    if (*identityJson) {
        // This has to be a non-fatal check: a fatal assertion returns without a value, which a
        // function with a result doesn't allow.
        EXPECT_TRUE(info.identity.parseJson(identityJson)) << identityJson;
    }
    info.ecuName = String(ecu);
    info.ecuVersion = String(version);
    info.timestamp = timestamp;
    info.timeText = String(timeText);
    return info;
}

TEST(DefaultLayoutModel, TheVersionColumnNamesTheEcuAndTheDateOneSortsByTheTimestamp)
{
    // The identity goes before the plain name and version. One with only a Serial shows "Unknown"
    // although M1 and V1 stand beside it; one with a name and version shows those. Without an
    // identity the name is shown, with the version if there is one, and a row with nothing at all
    // reads "Any".
    const struct
    {
        const char* identity;
        const char* ecu;
        const char* version;
        const char* shown;
    } cases[] = {
        {"", "", "", "Any"},
        {"{\"Serial\":\"17\"}", "M1", "V1", "Unknown"},
        {"{\"Name\":\"M1\",\"Version\":\"V2r00\"}", "", "", "M1 V2r00"},
        {"", "M1", "", "M1"},
        {"", "M1", "V1r05", "M1 V1r05"},
    };
    korr::RCPtr<txcore::DefaultLayoutModel> model(new txcore::DefaultLayoutModel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        model->assign({layoutRow(c.identity, c.ecu, c.version)});
        EXPECT_EQ(model->text(korr::ModelIndex(0, 0), korr::DisplayRole), c.shown);
    }
    EXPECT_EQ(model->columnTitle(0), "Version");
    EXPECT_EQ(model->columnTitle(1), "Date");
    // The column ids start at 1, one more than the column's index, and the header and the cells
    // must give the same one.
    for (int column : {0, 1}) {
        const korr::ModelIndex index(0, column);
        EXPECT_EQ(model->columnHeaderData(index, korr::ColumnIdRole).toInt(), column + 1);
        EXPECT_EQ(model->data(index, korr::ColumnIdRole).toInt(), column + 1);
    }
    // The version column offers no sort value, unlike the date column, whose key is the bare
    // timestamp.
    EXPECT_TRUE(model->data(korr::ModelIndex(0, 0), korr::SortRole).isEmpty());

    // Date texts that order the other way round than their timestamps, and
    // names that differ in letter case.
    model->assign({layoutRow("", "beta", "", 300, "01/01/2020 10:00"),
                   layoutRow("", "Alpha", "", 100, "12/31/2021 09:00"),
                   layoutRow("", "alpha", "", 200, "06/15/2021 08:00")});
    const korr::Variant key = model->data(korr::ModelIndex(0, 1), korr::SortRole);
    EXPECT_TRUE(key.isUInt64());
    EXPECT_EQ(key.toUInt64(), 300u);
    // Joins one column's texts from top to bottom, each ended by a semicolon, so that a whole
    // order is compared as one string.
    const auto order = [&](int column) {
        std::string text;
        for (int row = 0; row < model->count(); ++row)
            text += model->text(korr::ModelIndex(row, column), korr::DisplayRole).toUtf8() + ";";
        return text;
    };
    model->sortRows(txcore::DefaultLayoutModel::dateColumn, true);
    EXPECT_EQ(order(0), "Alpha;alpha;beta;");
    model->sortRows(txcore::DefaultLayoutModel::dateColumn, false);
    EXPECT_EQ(order(0), "beta;alpha;Alpha;");
    // By name without regard to case: "beta" after both "alpha"s.
    model->sortRows(txcore::DefaultLayoutModel::versionColumn, true);
    // "Alpha;" and "alpha;" take 6 characters each, so "beta;" begins at 12 whichever of the two
    // comes first. Their order among themselves is left open because they compare as equal, which
    // the next line checks.
    EXPECT_EQ(order(0).substr(12), "beta;");
    EXPECT_EQ(model->traits().compare(model->at(0), model->at(1), 0), 0);
    model->sortRows(txcore::DefaultLayoutModel::versionColumn, false);
    EXPECT_EQ(order(0).substr(0, 5), "beta;");
}

// Without a kept geometry the browser opens over its parent, and inside the
// screen however near its edge the parent stands.
TEST_F(LayoutFileBrowserTest, TheBrowserOpensOverItsParentInsideTheScreen)
{
    // A user data folder of its own: no state file of another test.
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    const wxRect screen = wxGetClientDisplayRect();
    // The first parent stands near the top left corner. The second begins 300 pixels from the
    // right edge and 200 from the bottom, so at 1200 by 700 it reaches past the screen, and a
    // browser merely centred over it would do so too.
    for (const wxPoint at : {wxPoint(screen.x + 40, screen.y + 40),
                             wxPoint(screen.GetRight() - 300, screen.GetBottom() - 200)}) {
        SCOPED_TRACE(at.x);
        auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", at, wxSize(1200, 700));
        parent->Show();
        // The parent has to be really on the screen before the browser takes its place from it.
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return parent->IsShownOnScreen(); },
                                             std::chrono::seconds(20)));
        korr::testing::runPendingCalls();
        {
            // The browser lives in a block of its own because it is on the stack: it must be gone
            // before its parent, which would otherwise delete it as a child window.
            LayoutFileBrowser browser(parent, user, String("Open Layout"), false);
            const wxRect place = browser.GetRect();
            EXPECT_TRUE(screen.Contains(place)) << place.x << "," << place.y;
            // Centring is checked for the first parent only, since the second one's browser has to
            // be moved off the centre to fit the screen. The 2 pixels allow for the halving of odd
            // sizes.
            if (at.x == screen.x + 40) {
                const wxRect over = parent->GetRect();
                EXPECT_NEAR(place.x + place.width / 2, over.x + over.width / 2, 2);
                EXPECT_NEAR(place.y + place.height / 2, over.y + over.height / 2, 2);
            }
        }
        // Top-level windows are deleted later, not within this call, so the pending calls are run
        // before the next round.
        parent->Destroy();
        korr::testing::runPendingCalls();
    }
}

TEST_F(LayoutFileBrowserTest, TheBrowsePagePreviewsTheChosenFileAndOpensOnlyWhatExists)
{
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    browser.selectBrowsePage();
    EXPECT_FALSE(browser.isInstalledPageSelected());
    EXPECT_EQ(fs::path(browser.browsedFolder().toUtf8()), dir / "layouts");
    const String file = korr::testing::pathText(dir / "layouts" / "Cruise.ECU.V1r05.qxt");
    browser.previewFile(file);
    // The call returns before the file has been read; until then this text stands in place of the
    // notes.
    EXPECT_EQ(browser.infoPanel()->notesText()->GetValue(), "Reading File...");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return browser.fileInfo().path == file; },
                                         std::chrono::seconds(20)));
    EXPECT_EQ(browser.infoPanel()->notesText()->GetValue(), "Cruise and idle work");
    // Every row of the contents tree, at every level.
    auto& contents = browser.infoPanel()->contents();
    // The lambda calls itself, which needs a named type such as std::function, because one
    // declared with auto can't be used inside its own initializer. The loop's bound is copied
    // first, since n grows with the rows found below. Two tabs without children give 2.
    std::function<int(const korr::ModelIndex&)> rows = [&](const korr::ModelIndex& parent) {
        int n = contents.rowCount(parent);
        for (int r = 0, count = n; r < count; ++r)
            n += rows(contents.index(r, 0, parent));
        return n;
    };
    EXPECT_EQ(rows(korr::ModelIndex::root()), 2);

    // Nothing entered: accepting does nothing.
    browser.fileBrowser()->setFileName(String());
    browser.accept();
    EXPECT_TRUE(boxes.empty());
    // A missing file: the warning, the dialog stays.
    browser.fileBrowser()->setFileName(String("Missing.qxt"));
    // The dialog is not run as a modal one, so its return code is what tells whether accept ended
    // it. It is set to 0 beforehand, and a 0 afterwards means that the dialog stayed.
    browser.SetReturnCode(0);
    browser.accept();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Selected file does not exist.");
    EXPECT_EQ(browser.GetReturnCode(), 0);
    browser.fileBrowser()->setFileName(String("Cruise.ECU.V1r05.qxt"));
    browser.accept();
    EXPECT_EQ(browser.GetReturnCode(), wxID_OK);
    // The name typed was bare; the result is the full path in the folder being browsed.
    EXPECT_EQ(browser.selectedPaths(), std::vector<String>{file});
}

TEST_F(LayoutFileBrowserTest, SavingOverAFileAsksAndNoKeepsTheDialog)
{
    LayoutFileBrowser browser(nullptr, user, String("Save Layout"), true);
    EXPECT_EQ(browser.defaultPanel(), nullptr) << "no installed page when saving";
    EXPECT_TRUE(browser.closeExistingLayout()) << "true without the box";
    // A full path is taken apart: the field shows just "Cruise", without the ECU, the version and
    // the extension.
    browser.setFileName(korr::testing::pathText(dir / "layouts" / "Cruise.ECU.V1r05.qxt"));
    EXPECT_EQ(browser.fileBrowser()->fileName(), "Cruise");
    browser.setNotes(String("my notes"));
    EXPECT_EQ(browser.notes(), "my notes");
    browser.SetReturnCode(0);
    // "Cruise" gets the extension and exists: the question, No stays.
    browser.fileBrowser()->setFileName(String("Cruise.ECU.V1r05.qxt"));
    answer = wxID_NO;
    browser.accept();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "\"Cruise.ECU.V1r05.qxt\" already exists.  Overwrite?");
    EXPECT_EQ(browser.GetReturnCode(), 0);
    // The dialog is still open after No, so a second accept asks again and this time gets Yes.
    answer = wxID_YES;
    browser.accept();
    EXPECT_EQ(browser.GetReturnCode(), wxID_OK);
    // A new name ends at once.
    boxes.clear();
    LayoutFileBrowser other(nullptr, user, String("Save Layout"), true);
    other.fileBrowser()->setFileName(String("New"));
    other.accept();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(other.GetReturnCode(), wxID_OK);
    // "New" gets the extension and the folder from the settings, which makes it "New.qxt" in
    // "layouts".
    EXPECT_EQ(fs::path(other.selectedPath().toUtf8()), dir / "layouts" / "New.qxt");
}

TEST_F(LayoutFileBrowserTest, NamesWithBytesThatAreNoUtf8AreSavedToWhole)
{
    namespace np = korr::native_path;
    // The bytes 0xfe and 0xff occur in no valid UTF-8 text, though file systems that treat names
    // as plain bytes accept them. Paths therefore go through native_path here and not through the
    // UTF-8 conversion used in the other tests.
    const fs::path odd = dir / "layouts" / "odd\xfe";
    fs::create_directories(odd);
    std::ofstream(odd / "x\xff.qxt") << "<layout/>";
    LayoutFileBrowser browser(nullptr, user, String("Save Layout"), true);
    // The folder of a path given is shown, its name put in the field.
    browser.setFileName(np::fromPath(odd / "x\xff.qxt"));
    EXPECT_EQ(browser.fileBrowser()->currentFolder(), np::fromPath(odd));
    EXPECT_EQ(browser.fileBrowser()->fileName(), np::fromPath(fs::path("x\xff")));
    // The file exists: the question names it as text; Yes saves over it.
    answer = wxID_YES;
    browser.accept();
    ASSERT_EQ(boxes.size(), 1u);
    // The question shows a display form of the name, because a message must be valid text. The
    // path returned below is compared through native_path and must still carry the original bytes,
    // or another file would be written.
    EXPECT_EQ(String::fromUtf8(boxes[0]),
              String("\"") + korr::displayPathText(np::fromPath(fs::path("x\xff.qxt"))) +
                  String("\" already exists.  Overwrite?"));
    EXPECT_EQ(browser.GetReturnCode(), wxID_OK);
    EXPECT_EQ(np::toPath(browser.selectedPath()), odd / "x\xff.qxt");
    // A new name typed there saves there.
    LayoutFileBrowser other(nullptr, user, String("Save Layout"), true);
    other.fileBrowser()->setFolder(np::fromPath(odd));
    other.fileBrowser()->setFileName(String("New"));
    other.accept();
    EXPECT_EQ(other.GetReturnCode(), wxID_OK);
    EXPECT_EQ(np::toPath(other.selectedPath()), odd / "New.qxt");
}

TEST_F(LayoutFileBrowserTest, TheStateFileKeepsTheOptionsAndGeometryPerMode)
{
    const fs::path state = fs::path(korr::userDataFolder().toUtf8()) / "open_layout_browser.xml";
    // Both modes keep a state file of their own in the user data folder, which is not part of the
    // test's temporary folder. What an earlier test left there would change the starting values.
    fs::remove(state);
    {
        LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
        txcore::FileBrowserPanel::Options options;
        options.showFolderTree = false;
        options.useEcuFolders = true;
        browser.fileBrowser()->setOptions(options);
        // The size given here, 700 by 500, is what the second browser must open with. The file is
        // looked at after the block, when the browser is gone and its state has been written.
        browser.SetSize(10, 20, 700, 500);
    }
    ASSERT_TRUE(fs::exists(state));
    std::ifstream in(state);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<settings"), std::string::npos) << text;
    EXPECT_NE(text.find("show_folder_tree=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("geometry="), std::string::npos) << text;
    {
        LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
        EXPECT_FALSE(browser.fileBrowser()->options().showFolderTree);
        EXPECT_TRUE(browser.fileBrowser()->options().useEcuFolders);
        EXPECT_EQ(browser.GetSize(), wxSize(700, 500));
    }
    // A broken file leaves the defaults.
    std::ofstream(state) << "<settings show_folder_tree=";
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    EXPECT_TRUE(browser.fileBrowser()->options().showFolderTree);
}

// Pictures of the browser with a preview, as the user sees it.
TEST_F(LayoutFileBrowserTest, PictureOfTheBrowserWithAPreview)
{
    // wxWidgets needs a handler to write PNG files. It is looked up first so that it isn't added
    // twice, and the library owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true}) {
        // The theme is set before the browser is built, so the browser's windows are created under
        // it, and they are destroyed before the theme is put back.
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        LayoutFileBrowser browser(nullptr, user, String("Open Layout for ECU V1r04"), false);
        browser.setCancelLabel(String("Use Empty Layout"));
        DefaultLayoutPanel* panel = browser.defaultPanel();
        panel->setFolders(korr::testing::pathText(dir / "installed"),
                          korr::testing::pathText(dir / "working"));
        panel->setEcuIdentity(String("ECU"), String("V1r04"));
        panel->setSource(DefaultLayoutPanel::installedLayouts);
        settle(*panel);
        // The window is shown, laid out and given a turn of the event loop before the picture is
        // taken; otherwise it could show panes without their final sizes.
        browser.Show();
        browser.Layout();
        wxTheApp->Yield(true);
        wxBitmap shot;
        gw::renderWindowToBitmap(&browser, shot, 24);
        EXPECT_GT(shot.GetWidth(), 500);
        shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(dark ? "layout_browser_dark.png"
                                               : "layout_browser_light.png")
                .string(),
            wxBITMAP_TYPE_PNG);
        browser.Hide();
    }
}

} // namespace layoutfilebrowsertest

namespace layoutfilebrowsertest {

TEST(LayoutBrowserState, ReadsWhatIsPresentAndKeepsTheRest)
{
    struct Case
    {
        const char* xml;
        bool read;
        bool showTree;
        bool ecuFolders;
        const char* geometry;
    };
    // The parser fills a state that already holds values: the folder tree on, the ECU folders off
    // and the geometry "old". An empty settings element counts as read although it changes
    // nothing, while a foreign root, a broken text or an empty one returns false and must leave
    // every value as it was.
    const Case cases[] = {
        {"<settings use_ecu_folders=\"1\" use_version_folders=\"1\" show_folder_tree=\"0\" "
         "show_places=\"1\" geometry=\"1,2,700,500\" info_splitter=\"300\"/>",
         true, false, true, "1,2,700,500"},
        // Missing attributes keep what the state held.
        {"<settings show_folder_tree=\"0\"/>", true, false, false, "old"},
        {"<settings/>", true, true, false, "old"},
        // Not the state: nothing changes.
        {"<other show_folder_tree=\"0\"/>", false, true, false, "old"},
        {"<settings show_folder_tree=", false, true, false, "old"},
        {"", false, true, false, "old"},
        {"\xff\xfe<", false, true, false, "old"},
    };
    for (const Case& c : cases) {
        // A new state for each case, or the values read in one would pass for kept ones in the
        // next.
        txcore::LayoutBrowserState state;
        state.geometry = String("old");
        EXPECT_EQ(txcore::parseLayoutBrowserState(String::fromUtf8(c.xml), state), c.read) << c.xml;
        EXPECT_EQ(state.showFolderTree, c.showTree) << c.xml;
        EXPECT_EQ(state.useEcuFolders, c.ecuFolders) << c.xml;
        EXPECT_EQ(state.geometry, String(c.geometry)) << c.xml;
    }
}

TEST(LayoutBrowserState, GeometryIsFourNumbersAndIsFittedToTheDisplay)
{
    // A negative origin is valid, since a display may lie left of or above the primary one. A
    // width or height of zero or less is not, and a number too large to hold refuses the whole
    // text instead of being cut down.
    EXPECT_EQ(txcore::parseWindowGeometry(String("10,-20,700,500")), wxRect(10, -20, 700, 500));
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,0,4", "1,2,3,-4",
                            "1,2,99999999999999999999,4", "1, 2,3,4x"})
        EXPECT_FALSE(txcore::parseWindowGeometry(String(bad))) << bad;

    const wxRect area(0, 0, 1280, 1024);
    const wxSize min(560, 360);
    // For a window of 800 by 600 the last fitting origin is 1280 - 800 = 480 across and 1024 - 600
    // = 424 down, so 5000 becomes 480 and 900 becomes 424. Negative origins become 0, the area's
    // own edge.
    const std::pair<wxRect, wxRect> fitted[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},
        // Off the display: moved back onto it.
        {{5000, -3000, 800, 600}, {480, 0, 800, 600}},
        {{-900, 900, 800, 600}, {0, 424, 800, 600}},
        // Larger than the display: as large as it; smaller than the least.
        {{0, 0, 20000, 20000}, {0, 0, 1280, 1024}},
        {{10, 10, 20, 20}, {10, 10, 560, 360}},
    };
    for (const auto& [in, out] : fitted)
        EXPECT_EQ(txcore::clampWindowGeometry(in, area, min), out)
            << in.x << "," << in.y << "," << in.width << "," << in.height;
    // A display beside the primary one keeps its own origin.
    EXPECT_EQ(txcore::clampWindowGeometry({0, 0, 800, 600}, {1280, 0, 1920, 1080}, min),
              wxRect(1280, 0, 800, 600));
}

TEST_F(LayoutFileBrowserTest, ARemovedOrUnusableStateFileLeavesTheDefaultsSilently)
{
    const fs::path state = fs::path(korr::userDataFolder().toUtf8()) / "save_layout_browser.xml";
    {
        LayoutFileBrowser browser(nullptr, user, String("Save Layout"), true);
        txcore::FileBrowserPanel::Options options;
        options.showPlaces = false;
        options.useVersionFolders = true;
        browser.fileBrowser()->setOptions(options);
    }
    ASSERT_TRUE(fs::exists(state));
    {
        LayoutFileBrowser browser(nullptr, user, String("Save Layout"), true);
        EXPECT_FALSE(browser.fileBrowser()->options().showPlaces);
    }
    // The expected values come from a default Options object and not from constants, so the test
    // still holds if a default changes.
    const txcore::FileBrowserPanel::Options defaults;
    // Each call builds a new browser, because the state file is read when one opens.
    const auto expectDefaults = [&](const char* what) {
        LayoutFileBrowser browser(nullptr, user, String("Save Layout"), true);
        EXPECT_EQ(browser.fileBrowser()->options().showPlaces, defaults.showPlaces) << what;
        EXPECT_EQ(browser.fileBrowser()->options().useVersionFolders, defaults.useVersionFolders)
            << what;
    };
    fs::remove(state);
    expectDefaults("removed");
    // Too large to be a state: not read at all.
    {
        // The padding alone is as long as the limit, so the tags around it push the file over it.
        // The text is otherwise well formed and holds values other than the defaults, which leaves
        // its size as the one reason to ignore it. The block closes the stream before the browser
        // opens.
        std::ofstream out(state);
        out << "<settings show_places=\"0\" use_version_folders=\"1\" pad=\"";
        out << std::string(txcore::kMaxLayoutBrowserStateBytes, 'x') << "\"/>";
    }
    expectDefaults("too large");
    // A folder where the file should be.
    fs::remove(state);
    fs::create_directories(state);
    expectDefaults("a folder");
    fs::remove(state);
    EXPECT_TRUE(boxes.empty());
}

TEST(LayoutBrowserState, SashPositionsAreWholeNumbersKeptInsideTheSplitter)
{
    struct Case
    {
        const char* text;
        int length;
        std::optional<int> sash;
    };
    // Each pane keeps at least 80, so in a length of 800 the sash stays between 80 and 800 - 80 =
    // 720: 5 becomes 80 and 100000 becomes 720. A length of 150 can't hold two panes of 80, so
    // there is no position at all. Text that isn't wholly a number, or is too large for one, gives
    // none either.
    const Case cases[] = {
        {"300", 800, 300},
        // Beyond either end: both panes keep their least width.
        {"5", 800, 80},
        {"-40", 800, 80},
        {"100000", 800, 720},
        {"99999999999999999999", 800, std::nullopt},
        {"", 800, std::nullopt},
        {"12px", 800, std::nullopt},
        // Too small a splitter for two panes: nothing is applied.
        {"100", 150, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(txcore::parseSashPosition(String(c.text), c.length, 80), c.sash) << c.text;
}

TEST_F(LayoutFileBrowserTest, TheFolderSplitIsKeptOnlyWhileTheTreeIsShown)
{
    const fs::path state = fs::path(korr::userDataFolder().toUtf8()) / "open_layout_browser.xml";
    fs::remove(state);
    // Reads the file anew at each call, since every browser that closes in this test may have
    // changed it.
    const auto stateText = [&] {
        std::ifstream in(state);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    int stored = 0;
    {
        LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
        // The window isn't shown here, so it is sized and laid out by hand. The splitter needs its
        // real width before the sash is set, or 310 might not fit and be moved.
        browser.SetSize(10, 20, 1000, 600);
        browser.Layout();
        browser.fileBrowser()->Layout();
        ASSERT_TRUE(browser.fileBrowser()->hasFolderSplit());
        browser.fileBrowser()->setFolderSplitPosition(310);
        stored = browser.fileBrowser()->folderSplitPosition();
        EXPECT_EQ(stored, 310);
    }
    EXPECT_NE(stateText().find("split_state=\"310\""), std::string::npos) << stateText();
    {
        LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
        // The stored position is checked after the window is shown and has settled, when the
        // splitter has its final width.
        browser.Show();
        korr::testing::settle();
        EXPECT_EQ(browser.fileBrowser()->folderSplitPosition(), stored);
        // Without the tree there is no split to keep.
        txcore::FileBrowserPanel::Options options = browser.fileBrowser()->options();
        options.showFolderTree = false;
        browser.fileBrowser()->setOptions(options);
        EXPECT_FALSE(browser.fileBrowser()->hasFolderSplit());
    }
    // The entry must be gone, not left at 310 from the browser before.
    EXPECT_EQ(stateText().find("split_state"), std::string::npos) << stateText();

    // A position past the splitter's end comes back inside it.
    std::ofstream(state) << "<settings geometry=\"10,20,1000,600\" split_state=\"90000\"/>";
    {
        LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
        browser.Show();
        korr::testing::settle();
        const wxSplitterWindow* split = browser.fileBrowser()->folderSplitter();
        EXPECT_GT(browser.fileBrowser()->folderSplitPosition(), 0);
        // The sash may go no further right than the splitter's inner width less the least width of
        // a pane, so that the right pane stays visible.
        EXPECT_LE(browser.fileBrowser()->folderSplitPosition(),
                  split->GetClientSize().x - split->GetMinimumPaneSize());
    }
    fs::remove(state);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LayoutFileBrowserTest, AStoredGeometryOffTheDisplayComesBackOntoIt)
{
    const fs::path state = fs::path(korr::userDataFolder().toUtf8()) / "open_layout_browser.xml";
    // This rectangle starts left of the display, lies below it and is far wider than it. The
    // position and the width both have to be corrected, but the width must not fall under the
    // browser's minimum.
    std::ofstream(state) << "<settings geometry=\"-30000,40000,90000,700\"/>";
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect r = browser.GetRect();
    EXPECT_TRUE(area.Contains(r.GetTopLeft())) << r.x << "," << r.y;
    EXPECT_LE(r.width, area.width);
    EXPECT_GE(r.width, browser.GetMinSize().x);
    fs::remove(state);
}

TEST_F(LayoutFileBrowserTest, PlacesStartWithTheLastLayoutFolder)
{
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    // The reference stays in use after the places are filled again, so it shows the new rows
    // without being fetched a second time.
    txcore::FilePlacesModel& places = browser.fileBrowser()->places()->places();
    std::vector<std::string> paths;
    for (int row = 0; row < places.count(); ++row)
        paths.push_back(places.at(row)->pathText().toUtf8());
    // Stops the test here if places are missing, as front() on an empty vector is undefined.
    ASSERT_GE(paths.size(), 2u);
    EXPECT_LE(paths.size(), 5u);
    EXPECT_EQ(fs::path(paths.front()), dir / "layouts");
    // The computer: the file system's root.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/"), paths.end());

    // A last folder that is gone is no place.
    user.setLastTabs(korr::testing::pathText(dir / "gone"));
    browser.fillPlaces();
    ASSERT_GT(places.count(), 0);
    EXPECT_NE(fs::path(places.at(0)->pathText().toUtf8()), dir / "gone");

    // A folder remembered is the first place of the next browser.
    browser.rememberFolder(korr::testing::pathText(dir / "installed"));
    // The folder goes into the settings object that the browsers share, which is how the next one
    // comes to know it.
    EXPECT_EQ(fs::path(user.lastTabs().toUtf8()), dir / "installed");
    LayoutFileBrowser next(nullptr, user, String("Open Layout"), false);
    EXPECT_EQ(fs::path(next.fileBrowser()->places()->places().at(0)->pathText().toUtf8()),
              dir / "installed");
}

TEST_F(LayoutFileBrowserTest, OfTwoQuickSelectionsOnlyTheSecondIsPreviewed)
{
    // The first file is large, so that its read ends last.
    const fs::path big = dir / "layouts" / "Big.ECU.V1r05.qxt";
    {
        // The block closes the stream, so all 20000 tabs are on the disk before the preview reads
        // them.
        std::ofstream out(big);
        out << "<template txversion=\"4.0.0.0\" timestamp=\"132000000000000000\"><identity>"
               "{\"Name\":\"ECU\",\"Version\":\"V1r05\"}</identity><notes>big</notes><tabs>";
        for (int i = 0; i < 20000; ++i)
            out << "<tab name=\"T" << i << "\"/>";
        out << "</tabs></template>";
    }
    const String second = korr::testing::pathText(dir / "layouts" / "Cruise.ECU.V1r05.qxt");
    LayoutFileBrowser browser(nullptr, user, String("Open Layout"), false);
    browser.selectBrowsePage();
    browser.previewFile(korr::testing::pathText(big));
    // No events are handled between the two calls, so the first read can't deliver its result
    // before the second file is asked for.
    browser.previewFile(second);
    EXPECT_EQ(browser.infoPanel()->notesText()->GetValue(), "Reading File...");
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return !browser.previewBusy(); }, std::chrono::seconds(20)));
    // Let every worker, the first one's too, deliver what it has.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds of 20 milliseconds give the slow first read time to come in after the second.
        // Without this wait the checks below could pass simply because it hadn't arrived yet.
        wxMilliSleep(20);
        korr::testing::runPendingCalls();
    }
    EXPECT_EQ(browser.fileInfo().path, second);
    EXPECT_EQ(browser.infoPanel()->notesText()->GetValue(), "Cruise and idle work");

    // A folder, or nothing, clears the preview.
    browser.previewFile(korr::testing::pathText(dir / "layouts"));
    EXPECT_TRUE(browser.fileInfo().path.empty());
    EXPECT_NE(browser.infoPanel()->notesText()->GetValue(), "Cruise and idle work");
}

} // namespace layoutfilebrowsertest
