// The calibration browser on the test display: its kinds, its root and
// starting folders, the initial path, accepting and activating, the system
// dialog, the view state file, the calibration file path, and the browse
// functions that run it.
#include "app/calibration_tools/CalBrowser.h"
#include "app/calibration_tools/CalibrationBrowse.h"

#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileBrowserToolBar.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/settings/CalBrowserSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileListModel.h"
#include "gui/windows/FileTreeGrid.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calbrowsertest {

using korr::String;
using txcore::CalBrowser;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// Paths are compared as text in nearly all tests, so expected values and the folders put into the
// settings both go through this one helper and have the same form.
String text(const fs::path& path)
{
    return korr::testing::pathText(path);
}

// Fills only the two fields that the tests depend on; everything else in the identity stays as its
// default constructor leaves it.
vellora::EcuIdentity identity(const char* name, const char* version)
{
    vellora::EcuIdentity id;
    id.setString("Name", name);
    id.setString("Version", version);
    return id;
}

// ECU1 appears twice with different versions, so a selector filled from this list has a name with
// more than one version to choose from. Only the identity of each entry is set.
std::vector<vellora::InstalledEcu> installedEcus()
{
    std::vector<vellora::InstalledEcu> list;
    for (const auto& [name, version] :
         {std::pair{"ECU1", "v2"}, std::pair{"ECU1", "v3"}, std::pair{"Other", "1.0"}}) {
        vellora::InstalledEcu ecu;
        ecu.identity = identity(name, version);
        list.push_back(ecu);
    }
    return list;
}

// Runs every test without a user: folders and settings live below a temporary folder, and modal
// dialogs are answered by the runner installed in SetUp. The members depend on their order: dir
// has to come before roaming, documents, base and settings, because their initialisers build paths
// from it, and they are destroyed before it in turn.
class CalBrowserTest : public ::testing::Test
{
protected:
    // The base folder is created and set in memory only. No settings file is written here, which
    // is what lets tests use the presence of that file as proof that the code under test saved the
    // settings.
    void SetUp() override
    {
        fs::create_directories(base);
        settings.folders().baseCal = text(base);
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(10, 10), wxSize(300, 200));
        frame->Show();
        // Decides by the dialog's type. File dialogs leave their wildcard in fileDialogs, message
        // boxes leave their text in boxes, and whatever remains goes to browserAnswer. It captures
        // this, so a test can change an answer between two calls and the next dialog gets the new
        // one.
        runner.emplace([this](wxDialog& dialog) -> int {
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                fileDialogs.push_back(String(files->GetWildcard()).toStdString());
                return fileAnswer;
            }
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog)) {
                boxes.push_back(String(box->GetMessage()).toStdString());
                return boxAnswer;
            }
            // An empty std::function would throw when called. Without an answer from the test, the
            // dialog counts as cancelled.
            if (browserAnswer)
                return browserAnswer(dialog);
            return int(wxID_CANCEL);
        });
    }
    // Browsers are locals of the test bodies and so are gone before their parent frame is
    // destroyed here. The runner and the temporary folder are members and still exist at this
    // point.
    void TearDown() override { frame->Destroy(); }

    // The same path that the settings member was built with, so this file appears exactly where a
    // save of those settings goes.
    std::string settingsFile() const { return (dir / "user_settings.xml").string(); }

    // Declared first, so it is constructed before the settings and the frame, and destroyed after
    // all the other members.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::RoamingDataOverrideScope roaming{text(dir / "roaming")};
    korr::DocumentsOverrideScope documents{text(dir / "documents")};
    fs::path base = dir / "cals";
    korr::UserSettings settings{text(dir / "user_settings.xml")};
    wxFrame* frame = nullptr;
    // Optional because it is installed in SetUp, once the frame exists, and not when the fixture
    // is constructed.
    std::optional<gw::ModalRunnerHook::Scope> runner;
    std::vector<std::string> fileDialogs;
    std::vector<std::string> boxes;
    int fileAnswer = wxID_CANCEL;
    // A question is declined unless a test sets wxID_YES beforehand. The box is answered while the
    // call that raises it is still running, so the answer has to be set before that call.
    int boxAnswer = wxID_NO;
    std::function<int(wxDialog&)> browserAnswer;
};

TEST_F(CalBrowserTest, KindsChooseTypesLabelsAndParts)
{
    // The field notes stands for three expectations at once: a notes edit exists, a button for the
    // system dialog exists, and the panel is not limited to folders. Rows with FolderOnly expect
    // the opposite of all three.
    struct Case
    {
        int kind;
        bool saving;
        const char* types;
        const char* accept;
        bool notes;
    };
    // Kinds are flags that combine. Aspect | AspectX joins both extensions with a semicolon, while
    // FolderOnly keeps the file types of its kind and changes the accept label to "&Select".
    const Case cases[] = {
        {CalBrowser::Calibration, false, ".cal", "&Open", true},
        {CalBrowser::Calibration, true, ".cal", "&Save", true},
        {CalBrowser::Profile, false, ".qpr", "&Open", true},
        {CalBrowser::Calibration | CalBrowser::FolderOnly, false, ".cal", "&Select", false},
        {CalBrowser::Profile | CalBrowser::FolderOnly, false, ".qpr", "&Select", false},
        {CalBrowser::Aspect | CalBrowser::AspectX, false, ".aspect;.aspectx", "&Open", true},
        {CalBrowser::AspectX, true, ".aspectx", "&Save", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CalBrowser browser(frame, String("Choose"), c.kind, c.saving, String(), &settings);
        // The static function and the tool bar have to agree, since the first can be asked without
        // a browser and the second belongs to the one just built.
        EXPECT_EQ(CalBrowser::fileTypes(c.kind), String(c.types));
        EXPECT_EQ(browser.toolBar()->fileTypes(), String(c.types));
        EXPECT_EQ(browser.acceptButton()->GetLabel(), c.accept);
        EXPECT_EQ(browser.cancelButton()->GetLabel(), "&Cancel");
        // wxWidgets ties the Escape key of a dialog to the button with this id, so the id matters
        // as well as the label.
        EXPECT_EQ(browser.cancelButton()->GetId(), wxID_CANCEL);
        EXPECT_EQ(browser.notesEdit() != nullptr, c.notes);
        EXPECT_EQ(browser.osDialogButton() != nullptr, c.notes);
        EXPECT_EQ(browser.panel()->foldersOnly(), !c.notes);
        // Browsers for folders have no notes edit, so the pointer must be tested first. Where the
        // edit exists, it can be typed into only when saving.
        if (browser.notesEdit())
            EXPECT_EQ(browser.notesEdit()->IsEditable(), c.saving);
    }
    // The label is a template: %0 stands where the patterns go. With *.cal it becomes "Calibration
    // Files (*.cal)|*.cal", the wildcard that the system dialog test expects.
    EXPECT_EQ(CalBrowser::wildcardLabel(CalBrowser::Calibration), "Calibration Files (%0)|%0");
    EXPECT_EQ(CalBrowser::wildcardLabel(CalBrowser::Aspect), "Aspect Files (%0)|%0");
    EXPECT_EQ(CalBrowser::wildcardLabel(CalBrowser::Profile), "Profile Files (%0)|%0");
}

TEST_F(CalBrowserTest, RootAndStartingFolderFollowTheKind)
{
    // The aspect folder lies outside the base folder and the calibration folder inside it, so a
    // browser that mixed up the two kinds would show the wrong path.
    const fs::path aspects = dir / "last aspects";
    const fs::path lastCal = base / "recent";
    fs::create_directories(aspects);
    fs::create_directories(lastCal);
    settings.folders().lastAspect = text(aspects);
    settings.folders().lastCal = text(lastCal);
    {
        CalBrowser browser(frame, String("Open Aspect"), CalBrowser::Aspect | CalBrowser::AspectX,
                           false, String(), &settings);
        EXPECT_EQ(browser.folder(), text(aspects));
        EXPECT_EQ(browser.folderWord(), "aspect");
        // No aspect root: the last aspect folder stands for it.
        EXPECT_EQ(browser.toolBar()->rootFolder(), text(aspects));
    }
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        EXPECT_EQ(browser.folder(), text(lastCal));
        // Root and starting folder differ here: the browser starts in the last folder used, but
        // its root stays the base folder above it.
        EXPECT_EQ(browser.toolBar()->rootFolder(), text(base));
        EXPECT_EQ(browser.folderWord(), "calibration");
        // The root is the first place, the user's places follow.
        const txcore::FilePlacesModel& places = browser.panel()->places()->places();
        // An assertion that stops the test, because the next lines read the place at index 0.
        ASSERT_GE(places.count(), 3);
        EXPECT_EQ(places.at(0)->pathText(), text(base));
        EXPECT_EQ(places.at(0)->displayName(), "cals");
    }
}

TEST_F(CalBrowserTest, WithoutAnyCalibrationFolderTheDefaultIsMadeAndSaved)
{
    // SetUp has set a base folder, so it is cleared along with the last one. With either left in
    // place the default would not be needed.
    settings.folders().baseCal = String();
    settings.folders().lastCal = String();
    // Holds the starting point for the last check: if the file exists afterwards, constructing the
    // browser has saved the settings.
    ASSERT_FALSE(fs::exists(settingsFile()));
    CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(), &settings);
    const fs::path made(browser.folder().toUtf8());
    EXPECT_EQ(made.filename(), "Calibrations");
    EXPECT_TRUE(fs::is_directory(made));
    // The documents override keeps the new folder inside the temporary folder. Only the documents
    // root and the last name are checked, so the levels between them are left open.
    EXPECT_NE(made.string().find((dir / "documents").string()), std::string::npos);
    // The folder goes into the settings object as well as to disk, so later users of the same
    // object find it without reading the file again.
    EXPECT_EQ(settings.folders().baseCal, browser.folder());
    EXPECT_TRUE(fs::exists(settingsFile()));
}

TEST_F(CalBrowserTest, InitialPathOpensAFolderOrAFilesFolderWithItsName)
{
    const fs::path sub = base / "sub";
    fs::create_directories(sub);
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, text(sub),
                           &settings);
        EXPECT_EQ(browser.folder(), text(sub));
        EXPECT_EQ(browser.panel()->fileName(), "");
    }
    {
        // The file does not exist, only its folder does. The path is still split at the last part,
        // and an extension already present is not added again: path() gives "new one.cal" and not
        // "new one.cal.cal".
        CalBrowser browser(frame, String("Save"), CalBrowser::Calibration, true,
                           text(sub / "new one.cal"), &settings);
        EXPECT_EQ(browser.folder(), text(sub));
        EXPECT_EQ(browser.panel()->fileName(), "new one.cal");
        EXPECT_EQ(browser.path(), text(sub / "new one.cal"));
    }
}

// The program's calibration folder lies four levels down the tree, deeper
// than the browser's folder tree is wide: the tree still opens at its left
// edge with the folder selected, every label starting whole, at 100 and at
// 150 %, to open and to save, in both themes (pictures of the save form).
TEST_F(CalBrowserTest, TheFolderTreeOpensAtItsLeftEdgeWithTheLabelsWhole)
{
    // wxImage can write a format only when its handler is registered. Looking first avoids a
    // second registration, and AddHandler takes ownership of the new object.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path deep = dir / "documents" / "KORR" / "TXv4" / "Calibrations";
    fs::create_directories(deep / "Track days");
    korr::testing::writeFile(deep / "Base map.ECU1.v2.cal", "c");
    settings.folders().baseCal = text(deep);
    // Two themes, two scales and two forms make eight browsers. Only the save form is captured,
    // which gives four pictures, and their names carry theme and scale so that none overwrites
    // another.
    for (const int mode : {0, 1}) {
        const korr::testing::ThemeScope theme(mode);
        for (const int scale : {100, 150}) {
            // Theme and scale are both in place before the browser is constructed, so its layout
            // is made under them and not changed afterwards.
            const korr::testing::DisplayScale display(scale);
            for (const bool saving : {false, true}) {
                const std::string form = std::string(mode ? "dark " : "light ") +
                                         std::to_string(scale) + (saving ? "% save" : "% open");
                SCOPED_TRACE(form);
                CalBrowser browser(frame, String(saving ? "Save" : "Open"), CalBrowser::Calibration,
                                   saving, String(), &settings);
                // Shown without a modal loop, so the runner is not involved and the test pumps the
                // events itself.
                browser.Show();
                gw::FileTreeGrid* tree = browser.panel()->folderTree();
                ASSERT_NE(tree, nullptr);
                // The tree selects its folder while events are processed, not during construction.
                // The test stops if that does not happen, because the scroll position means
                // nothing before the selection has settled.
                ASSERT_TRUE(korr::testing::pumpUntil(
                    [&] { return !tree->selectionPending() && tree->selectedPath().isValid(); }));
                // One more round of events, so that work queued by the selection, such as a late
                // scroll, is done before the view is measured.
                korr::testing::pumpEvents();
                EXPECT_EQ(tree->selectedPath().fileSystemPath(), text(deep));
                // The deepest label makes the column wider than the view, so
                // the tree could scroll sideways; it must not.
                EXPECT_GT(tree->columnWidth(0), tree->viewport()->GetClientSize().x);
                EXPECT_EQ(tree->viewStart().x, 0);
                if (saving) {
                    const wxImage picture = korr::testing::settledCapture(&browser);
                    picture.SaveFile(
                        korr::testing::screenshotPath(std::string("calibration_browser_") +
                                                      (mode ? "dark_" : "light_") +
                                                      std::to_string(scale) + ".png")
                            .string(),
                        wxBITMAP_TYPE_PNG);
                }
                browser.Hide();
            }
        }
    }
}

TEST_F(CalBrowserTest, NamesWithBytesThatAreNoUtf8AreListedChosenAndSavedWithoutLoss)
{
    namespace np = korr::native_path;
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text. The rows put such a byte in the file
    // name, in both names, and in the folder name only. A hex escape in C++ runs on over following
    // hex digits, so the character after one must not be such a digit; here it is a dot or the
    // end.
    struct Case
    {
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"plain", "x\xff.cal"},
        {"odd\xfe", "x\xff.cal"},
        {"odd\xfe", "plain.cal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.file);
        const fs::path folder = base / c.folder;
        fs::create_directories(folder);
        const fs::path file = folder / c.file;
        korr::testing::writeFile(file, "x");
        // The form that keeps the bytes. Paths in this test are compared with it, or with other
        // results of fromPath, and not with the text shown in the field.
        const String exact = np::fromPath(file);
        {
            CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false,
                               np::fromPath(folder), &settings);
            EXPECT_EQ(browser.folder(), np::fromPath(folder));
            gw::FileListGrid& list = *browser.panel()->fileList();
            // Looks through all rows again at each call, since the list may still be filling while
            // events are pumped.
            const auto listed = [&] {
                for (int at = 0; at < list.fileModel()->rowCount(); ++at)
                    if (list.fileModel()->pathAt(at).fileSystemPath() == exact)
                        return true;
                return false;
            };
            ASSERT_TRUE(korr::testing::pumpUntil(listed, std::chrono::seconds(10)));
            // The user's click on the file's row.
            for (int at = 0; at < list.fileModel()->rowCount(); ++at) {
                list.selectRow(at);
                if (!list.selectedPaths().empty() &&
                    list.selectedPaths().front().fileSystemPath() == exact)
                    break;
            }
            // The field shows the name as text; the browser chooses the file.
            EXPECT_EQ(String(browser.panel()->nameEdit()->GetValue()),
                      korr::displayPathText(np::fromPath(fs::path(c.file))));
            EXPECT_EQ(browser.path(), exact);
            // The way back is checked too: the browser's text, turned into a path again, has to
            // reach the real file on disk.
            EXPECT_TRUE(fs::is_regular_file(np::toPath(browser.path())));
            EXPECT_TRUE(browser.activate());
            EXPECT_EQ(browser.GetReturnCode(), wxID_OK);
        }
        {
            // The file's own path given: its folder and name come back whole.
            CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, exact,
                               &settings);
            EXPECT_EQ(browser.folder(), np::fromPath(folder));
            EXPECT_EQ(browser.path(), exact);
        }
        {
            // A base name typed in that folder saves there.
            CalBrowser browser(frame, String("Save"), CalBrowser::Calibration, true,
                               np::fromPath(folder), &settings);
            browser.setFileName(String("typed"));
            EXPECT_TRUE(browser.activate());
            EXPECT_EQ(browser.path(), np::fromPath(folder / "typed.cal"));
            // The browser only chooses the path, so the test does the writing. It writes through
            // the browser's path and then looks through the file system's own path, which succeeds
            // only if both name the same file.
            korr::testing::writeFile(np::toPath(browser.path()), "saved");
            EXPECT_TRUE(fs::is_regular_file(folder / "typed.cal"));
            // The second and third rows share a folder. If this file stayed, the third row would
            // meet the overwrite question, which is answered with No, and both its activation and
            // the check for empty boxes would fail.
            fs::remove(folder / "typed.cal");
        }
        // The message after << is evaluated only when the check fails. Then boxes has an entry, so
        // front() is valid.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

TEST_F(CalBrowserTest, ActivatingEntersFoldersRefusesMissingFilesAndAsksBeforeOverwriting)
{
    fs::create_directories(base / "inner");
    korr::testing::writeFile(base / "there.cal", "x");
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, text(base),
                           &settings);
        // An empty name does nothing.
        EXPECT_FALSE(browser.activate());
        // A typed folder is entered, the dialog stays.
        browser.setFileName(String("inner"));
        browser.accept();
        // Entering a folder is not a choice of file, so the dialog must not have ended with OK.
        EXPECT_NE(browser.GetReturnCode(), wxID_OK);
        EXPECT_EQ(browser.folder(), text(base / "inner"));
        // The browser is still in the folder just entered. Without going back, there.cal would be
        // looked for in inner, where it does not exist.
        browser.panel()->navigate(text(base), false, false);
        browser.setFileName(String("gone.cal"));
        EXPECT_FALSE(browser.activate());
        // The count starts with the browser, so one box also proves that neither the empty name
        // nor the typed folder raised a message.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Selected file does not exist.");
        browser.setFileName(String("there.cal"));
        // The earlier refusal leaves the browser usable: the same object accepts a file that
        // exists.
        EXPECT_TRUE(browser.activate());
        EXPECT_EQ(browser.GetReturnCode(), wxID_OK);
        EXPECT_EQ(browser.path(), text(base / "there.cal"));
    }
    boxes.clear();
    // The casts give both entries the same type, which the braced list needs. The first round
    // refuses the overwrite and the second allows it.
    for (const int answer : {int(wxID_NO), int(wxID_YES)}) {
        boxAnswer = answer;
        CalBrowser browser(frame, String("Save"), CalBrowser::Calibration, true, text(base),
                           &settings);
        browser.setFileName(String("there.cal"));
        // Answering No makes activate() return false, so the caller can tell that nothing was
        // accepted.
        EXPECT_EQ(browser.activate(), answer == wxID_YES);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "\"there.cal\" already exists.  Overwrite?");
        // A new file needs no question.
        const std::size_t asked = boxes.size();
        browser.setFileName(String("fresh"));
        EXPECT_TRUE(browser.activate());
        EXPECT_EQ(boxes.size(), asked);
        EXPECT_EQ(browser.path(), text(base / "fresh.cal"));
    }
}

TEST_F(CalBrowserTest, FolderOnlyAcceptsAnExistingFolder)
{
    CalBrowser browser(frame, String("Folder"), CalBrowser::Calibration | CalBrowser::FolderOnly,
                       false, text(base), &settings);
    // No name is entered. Where files are chosen an empty name does nothing, but here the current
    // folder is itself the answer.
    browser.accept();
    EXPECT_EQ(browser.GetReturnCode(), wxID_OK);
    EXPECT_EQ(browser.path(), text(base));
}

TEST_F(CalBrowserTest, TheSystemDialogsAnswerEndsTheBrowser)
{
    korr::testing::writeFile(base / "picked.cal", "x");
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, text(base),
                           &settings);
        // The runner answers the system dialog with fileAnswer, which is wxID_CANCEL, and the
        // browser takes over that result as its own return code.
        browser.runOsFileDialog();
        ASSERT_EQ(fileDialogs.size(), 1u);
        EXPECT_EQ(fileDialogs[0], "Calibration Files (*.cal)|*.cal");
        EXPECT_EQ(browser.GetReturnCode(), wxID_CANCEL);
    }
    {
        // The ECU chosen narrows the system dialog's filter too.
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, text(base),
                           &settings);
        browser.toolBar()->fillEcuNames(installedEcus());
        // With ECU folders on, choosing an ECU would also lead to folders for it, which do not
        // exist here. Off, only the file filter is affected.
        browser.toolBar()->setUseEcuFolders(false);
        browser.setEcu(identity("ECU1", "v2"));
        browser.runOsFileDialog();
        // The list carries on from the block above, so the second dialog is the entry at index 1.
        ASSERT_EQ(fileDialogs.size(), 2u);
        EXPECT_EQ(fileDialogs[1], "Calibration Files (*.ECU1.v2.cal)|*.ECU1.v2.cal");
    }
}

TEST_F(CalBrowserTest, TheEcuChosenNamesTheFileAndItsFolders)
{
    // The switches come from the view state file.
    korr::CalBrowserSettings::setUseEcuFolders(true);
    korr::CalBrowserSettings::setUseVersionFolders(true);
    CalBrowser browser(frame, String("Save"), CalBrowser::Calibration, true, String(), &settings);
    browser.toolBar()->fillEcuNames(installedEcus());
    EXPECT_TRUE(browser.toolBar()->useEcuFolders());
    // The missing folders are offered for creation.
    boxAnswer = wxID_YES;
    browser.setEcu(identity("ECU1", "v2"));
    EXPECT_EQ(browser.folder(), text(base / "ECU1" / "v2"));
    EXPECT_EQ(browser.toolBar()->nameSelector()->GetStringSelection(), "ECU1");
    EXPECT_EQ(browser.toolBar()->versionSelector()->GetStringSelection(), "v2");
    browser.setFileName(String("walk"));
    // The name is built in steps: "walk", then ".ECU1.v2" for the identity, then ".cal" for the
    // kind, below the folders ECU1 and v2.
    EXPECT_EQ(browser.path(), text(base / "ECU1" / "v2" / "walk.ECU1.v2.cal"));
    // The static function gets no folder and has to arrive at the same path from the settings
    // alone, so both ways must keep to one rule for folders and names.
    EXPECT_EQ(browser.path(), CalBrowser::calibrationFilePath(String(), String("walk"),
                                                              identity("ECU1", "v2"), &settings));
    // Locked, the selectors offer the one ECU.
    browser.lockEcu(identity("Solo", "9"));
    EXPECT_EQ(browser.toolBar()->nameSelector()->GetCount(), 1u);
    EXPECT_EQ(browser.toolBar()->nameSelector()->GetStringSelection(), "Solo");
}

TEST_F(CalBrowserTest, ViewStateIsAppliedOnlyFromAnExistingFileAndWrittenAtTheEnd)
{
    const fs::path file(korr::CalBrowserSettings::filePath().toUtf8());
    // The first round below is about a missing file, so the test stops if one is already there.
    ASSERT_FALSE(fs::exists(file));
    // No file: the panel keeps its own panes (the tree, no places) and the
    // tools show them; closed and opened again, the browser shows the same.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "reopened" : "first");
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        txcore::FileBrowserPanel& panel = *browser.panel();
        txcore::FileBrowserToolBar& bar = *browser.toolBar();
        EXPECT_TRUE(panel.hasFolderSplit());
        EXPECT_FALSE(panel.places()->IsShown());
        EXPECT_TRUE(bar.showFolderTree());
        EXPECT_FALSE(bar.showPlaces());
        EXPECT_TRUE(bar.action(String("Show Folder Tree"))->isChecked());
        EXPECT_FALSE(bar.action(String("Show Places"))->isChecked());
        EXPECT_FALSE(bar.useEcuFolders());
        EXPECT_FALSE(bar.action(String("Use ECU Folders"))->isChecked());
        // In the second round the file exists already, so the check after this would fail.
        if (again)
            break;
        // The browser is still alive here, so the file is not written at construction but when the
        // browser ends.
        EXPECT_FALSE(fs::exists(file));
    }
    ASSERT_TRUE(fs::exists(file));
    std::optional<korr::CalBrowserViewState> written =
        korr::CalBrowserSettings::readViewState(text(file));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->useEcuFolders, false);
    EXPECT_EQ(written->showFolderTree, true);
    EXPECT_EQ(written->showPlaces, false);
    EXPECT_TRUE(written->geometry && !written->geometry->empty());
    EXPECT_TRUE(written->splitState.has_value());
    {
        // What the user turns on is what the next browser shows.
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        // Changed through the tool bar only. The end of this block destroys the browser, which
        // stores both switches for the next one.
        browser.toolBar()->setShowPlaces(true);
        browser.toolBar()->setShowFolderTree(false);
    }
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        EXPECT_TRUE(browser.panel()->places()->IsShown());
        EXPECT_FALSE(browser.panel()->hasFolderSplit());
        EXPECT_TRUE(browser.toolBar()->action(String("Show Places"))->isChecked());
        EXPECT_FALSE(browser.toolBar()->action(String("Show Folder Tree"))->isChecked());
    }

    // Both switches are the reverse of what the last browser stored, so the checks below can pass
    // only if this text was read. The geometry reaches far beyond any display and must not prevent
    // that.
    korr::testing::writeFile(
        file, "<settings><show_places>0</show_places><show_folder_tree>1</show_folder_tree>"
              "<geometry>-90000,-90000,99999,99999</geometry></settings>");
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        EXPECT_FALSE(browser.toolBar()->showPlaces());
        EXPECT_TRUE(browser.toolBar()->showFolderTree());
        EXPECT_FALSE(browser.panel()->options().showPlaces);
    }
    // A stored geometry is fitted to its display.
    struct Fit
    {
        const char* text;
        std::optional<wxRect> fitted;
    };
    const wxRect area(0, 0, 1280, 1024);
    // With an area of 1280 by 1024 and a minimum of 320 by 240, the third row is pushed back
    // inside: 1280 - 400 = 880 and 1024 - 300 = 724. A size too large is cut to the area and one
    // too small is raised to the minimum, but a width of zero is refused.
    const Fit fits[] = {
        {"10,20,700,500", wxRect(10, 20, 700, 500)},
        {"-90000,-90000,99999,99999", wxRect(0, 0, 1280, 1024)},
        {"1200,1000,400,300", wxRect(880, 724, 400, 300)},
        {"5,5,100,100", wxRect(5, 5, 320, 240)},
        {"5,5,0,100", std::nullopt},
        {"", std::nullopt},
    };
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.text);
        EXPECT_EQ(CalBrowser::fitStoredGeometry(String(fit.text), wxSize(320, 240), area),
                  fit.fitted);
    }
    // Kept at 100 %, shown at 150 %.
    EXPECT_EQ(CalBrowser::fitStoredGeometry(String("10,20,640,480,0,0,0,-1,100"), wxSize(320, 240),
                                            area, 150),
              wxRect(10, 20, 960, 720));
    // A file too large to be a state is not read.
    korr::testing::writeFile(file, "<settings><show_places>1</show_places>"
                                   "<show_folder_tree>0</show_folder_tree>" +
                                       std::string(korr::CalBrowserSettings::kMaxFileBytes, ' ') +
                                       "</settings>");
    EXPECT_FALSE(korr::CalBrowserSettings::readViewState(text(file)));
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        EXPECT_FALSE(browser.toolBar()->showPlaces());
        EXPECT_TRUE(browser.toolBar()->showFolderTree());
        EXPECT_FALSE(browser.panel()->places()->IsShown());
    }
}

TEST_F(CalBrowserTest, AStoredSplitterStateIsCheckedBeforeItIsApplied)
{
    // No value in checked means that the text is refused; otherwise it is the text after
    // correction.
    struct Case
    {
        const char* text;
        std::optional<const char*> checked;
    };
    // A splitter of at most 400 pixels, panes of at least 24.
    const Case cases[] = {
        {"-1,80", "-1,80"},           {"120,-1", "120,-1"},     {"200,100", "200,100"},
        {"-1,99999999999", "-1,376"}, {"-1,0", "-1,24"},        {"0,0", "24,24"},
        {"-1,-1", std::nullopt},      {"-2,80", std::nullopt},  {"-1,80,5", std::nullopt},
        {"-1", std::nullopt},         {"", std::nullopt},       {"a,b", std::nullopt},
        {"-1,8x", std::nullopt},      {"-1,1e3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<String> checked =
            CalBrowser::checkedSplitState(String(c.text), 400, 24);
        // Stops here when only one side has a value, so that the comparison below can read both.
        ASSERT_EQ(checked.has_value(), c.checked.has_value());
        if (checked)
            EXPECT_EQ(*checked, String(*c.checked));
    }
    // Too small for two panes: nothing.
    EXPECT_FALSE(CalBrowser::checkedSplitState(String("-1,80"), 40, 24));

    // From the file: broken text leaves the splitter as it was; a pane too
    // large for the browser is made to fit it.
    const fs::path file(korr::CalBrowserSettings::filePath().toUtf8());
    // The state of a browser that found no file, kept as the measure for the broken text below.
    String fresh;
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        fresh = browser.splitter()->stateText();
    }
    // Written after the block has ended, because a browser writes this file itself when it is
    // destroyed and would replace the text.
    korr::testing::writeFile(file, "<settings><split_state>-1,zz</split_state></settings>");
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        EXPECT_EQ(browser.splitter()->stateText(), fresh);
    }
    korr::testing::writeFile(file, "<settings><split_state>-1,2000000000</split_state></settings>");
    {
        CalBrowser browser(frame, String("Open"), CalBrowser::Calibration, false, String(),
                           &settings);
        // The first pane keeps the -1 from the file; only the second, which has a fixed size, is
        // made smaller.
        EXPECT_EQ(browser.splitter()->sizing().firstSize, -1);
        EXPECT_LT(browser.splitter()->sizing().secondSize, browser.GetClientSize().y);
        EXPECT_GT(browser.splitter()->sizing().secondSize, 0);
    }
}

TEST_F(CalBrowserTest, CalibrationFilePathTrimsFoldersAndKeepsThemInsideTheBase)
{
    // The same name and version give two results: folder is trimmed, while file keeps the spaces.
    struct Case
    {
        bool ecuFolders;
        bool versionFolders;
        const char* name;
        const char* version;
        const char* folder; // below the base folder
        const char* file;
    };
    // "ECU 1 " gives the folder "ECU 1" but the file "base.ECU 1 .cal". A version folder needs an
    // ECU folder above it, so it is dropped when those are off or the name is empty. Slashes and
    // backslashes become underscores: "../up" gives ".._up", and with the dot before it
    // "base..._up". Names that are only "." or ".." vanish from both folder and file.
    const Case cases[] = {
        {true, true, "ECU 1 ", "", "ECU 1", "base.ECU 1 .cal"},
        {true, true, "ECU1", "v2", "ECU1/v2", "base.ECU1.v2.cal"},
        {true, false, "ECU1", "v2", "ECU1", "base.ECU1.v2.cal"},
        {false, true, "ECU1", "v2", "", "base.ECU1.v2.cal"},
        {true, true, "", "v2", "", "base.v2.cal"},
        // Names from definitions never lead out of the base folder.
        {true, true, "../up", "a/b", ".._up/a_b", "base..._up.a_b.cal"},
        {true, true, "..", ".", "", "base.cal"},
        {true, true, "E\\1", " 2 ", "E_1/2", "base.E_1. 2 .cal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.version);
        // The function tested is static and there is no browser to hold the switches, so it reads
        // them from the stored settings. They have to be set before each call.
        korr::CalBrowserSettings::setUseEcuFolders(c.ecuFolders);
        korr::CalBrowserSettings::setUseVersionFolders(c.versionFolders);
        const fs::path expected = (std::string(c.folder).empty() ? base : base / c.folder) / c.file;
        EXPECT_EQ(CalBrowser::calibrationFilePath(String(), String("base"), String(c.name),
                                                  String(c.version), &settings),
                  text(expected));
    }
    // A folder given is used as it is.
    EXPECT_EQ(CalBrowser::calibrationFilePath(text(dir / "x"), String("base"), String("ECU1"),
                                              String("v2"), &settings),
              text(dir / "x" / "base.ECU1.v2.cal"));
}

TEST_F(CalBrowserTest, BrowseFunctionRemembersTheFolderOnlyWhenChosenAndChanged)
{
    const fs::path sub = base / "sub";
    fs::create_directories(sub);
    korr::testing::writeFile(sub / "a.cal", "x");
    // The two kinds start in different folders, so a result stored under the wrong kind would be
    // noticed at the end.
    settings.folders().lastCal = text(sub);
    settings.folders().lastProfile = text(base);
    String notes("before");

    // Cancelled: nothing chosen, nothing changed.
    EXPECT_EQ(txcore::browseCalibrationFile(frame, String("Open Calibration"),
                                            vellora::EcuIdentity(), 1, 0, String(), &notes,
                                            &settings),
              "");
    EXPECT_EQ(notes, "before");
    EXPECT_EQ(settings.folders().lastCal, text(sub));
    EXPECT_FALSE(fs::exists(settingsFile()));

    // Chosen in the last folder: nothing to save.
    browserAnswer = [](wxDialog& dialog) {
        auto* browser = dynamic_cast<CalBrowser*>(&dialog);
        if (!browser)
            return int(wxID_CANCEL);
        browser->setFileName(String("a.cal"));
        browser->setNotes(String("after"));
        browser->accept();
        return browser->GetReturnCode();
    };
    EXPECT_EQ(txcore::browseCalibrationFile(frame, String("Open Calibration"),
                                            vellora::EcuIdentity(), 1, 0, String(), &notes,
                                            &settings),
              text(sub / "a.cal"));
    EXPECT_EQ(notes, "after");
    // The folder chosen equals the last one already stored, so there is no change that would need
    // a save.
    EXPECT_FALSE(fs::exists(settingsFile()));

    // Profiles: the folder goes to the last profile folder.
    korr::testing::writeFile(sub / "p.qpr", "x");
    // This browser starts in the last profile folder, which is the base, and moves to sub before
    // choosing. That move is the change that must be stored.
    browserAnswer = [](wxDialog& dialog) {
        auto* browser = dynamic_cast<CalBrowser*>(&dialog);
        if (!browser)
            return int(wxID_CANCEL);
        EXPECT_EQ(browser->kind(), CalBrowser::Profile);
        EXPECT_FALSE(browser->saving());
        browser->panel()->navigate(browser->panel()->folder() + String("/sub"), false, false);
        browser->setFileName(String("p.qpr"));
        browser->accept();
        return browser->GetReturnCode();
    };
    // Mode bits other than bit 1 do not make a save browser.
    EXPECT_EQ(txcore::browseCalibrationFile(frame, String("Open Profile"), vellora::EcuIdentity(),
                                            17, txcore::BrowseProfiles, String(), nullptr,
                                            &settings),
              text(sub / "p.qpr"));
    EXPECT_EQ(settings.folders().lastProfile, text(sub));
    // Choosing a profile must leave the calibration folder alone.
    EXPECT_EQ(settings.folders().lastCal, text(sub));
    EXPECT_TRUE(fs::exists(settingsFile()));
}

TEST_F(CalBrowserTest, CalibrationEditCompletesSavedNamesWithTheEcusExtension)
{
    txcore::CalFileBrowseEdit edit(frame, String("..."), {identity("ECU1", "v2")}, &settings);
    struct Case
    {
        long style;
        const char* typed;
        const char* value;
    };
    // Saving turns "/tmp/base" into "/tmp/base.ECU1.v2.cal". A name that has the ending already,
    // in whatever case, is left as typed and not extended twice. An empty name stays empty, and
    // opening completes nothing.
    const Case cases[] = {
        {wxFD_SAVE, "/tmp/base", "/tmp/base.ECU1.v2.cal"},
        {wxFD_SAVE, "/tmp/base.ECU1.v2.cal", "/tmp/base.ECU1.v2.cal"},
        {wxFD_SAVE, "/tmp/BASE.ecu1.V2.CAL", "/tmp/BASE.ecu1.V2.CAL"},
        {wxFD_SAVE, "", ""},
        {wxFD_OPEN, "/tmp/base", "/tmp/base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit.setStyle(c.style);
        edit.setFileName(String(c.typed));
        EXPECT_EQ(edit.value(), String(c.value));
    }
    // Without an ECU there is no name or version to add, so only the plain extension remains.
    txcore::CalFileBrowseEdit plain(frame, String("..."), {}, &settings);
    plain.setStyle(wxFD_SAVE);
    plain.setFileName(String("/tmp/x"));
    EXPECT_EQ(plain.value(), "/tmp/x.cal");

    // Browsing: cancelled leaves the edit; chosen fills it.
    edit.setStyle(wxFD_SAVE);
    // Clears what the last row left in the edit, so that an empty value after the cancelled browse
    // is meaningful. No browserAnswer is set yet, so the runner cancels.
    edit.setFileName(String());
    EXPECT_FALSE(edit.browse());
    EXPECT_EQ(edit.value(), "");
    browserAnswer = [](wxDialog& dialog) {
        auto* browser = dynamic_cast<CalBrowser*>(&dialog);
        if (!browser)
            return int(wxID_CANCEL);
        // The edit's save style has to reach the browser it opens.
        EXPECT_TRUE(browser->saving());
        browser->setFileName(String("chosen"));
        browser->accept();
        return browser->GetReturnCode();
    };
    settings.folders().lastCal = text(base);
    EXPECT_TRUE(edit.browse());
    // Only the folder is compared, which shows that browsing started in the last calibration
    // folder set above; the completed file name is left open.
    EXPECT_EQ(fs::path(edit.value().toUtf8()).parent_path(), base);
}

TEST_F(CalBrowserTest, DefinitionEditOffersEveryKind)
{
    // Entries are pairs of label and pattern. The first covers all three types together, and one
    // for each type follows.
    EXPECT_EQ(txcore::VdfFileBrowseEdit::definitionWildcard(),
              "ECU Definition Files (*.ecudef;*.vdf;*.a2l)|*.ecudef;*.vdf;*.a2l"
              "|Ecudef Files (*.ecudef)|*.ecudef|VDF Files (*.vdf)|*.vdf|A2L Files (*.a2l)|*.a2l");
    // Set before the edit is constructed, since its options are expected to hold this folder
    // straight away.
    settings.folders().lastVdf = text(base);
    // The system dialog's answer stands in for the user.
    struct Edit : txcore::VdfFileBrowseEdit
    {
        using VdfFileBrowseEdit::VdfFileBrowseEdit;
        DialogAnswer answer;
        DialogAnswer runDialog(int) override { return answer; }
    };
    Edit edit(frame, String("..."), &settings);
    EXPECT_EQ(edit.options().directory, text(base));
    EXPECT_EQ(edit.options().wildcard, txcore::VdfFileBrowseEdit::definitionWildcard());
    // The answer still has its default, which counts as not chosen, so nothing may be stored.
    EXPECT_FALSE(edit.browse());
    EXPECT_FALSE(fs::exists(settingsFile()));
    // Neither the folder nor the file is created: browse() takes over the dialog's answer even
    // though nothing exists at that path.
    const fs::path chosen = dir / "defs" / "unit.ecudef";
    edit.answer.chosen = true;
    edit.answer.paths = {text(chosen)};
    edit.answer.directory = text(chosen.parent_path());
    EXPECT_TRUE(edit.browse());
    EXPECT_EQ(edit.value(), text(chosen));
    // The setting now holds the full path of the file and not just its folder, although a folder
    // was accepted as its value above.
    EXPECT_EQ(settings.folders().lastVdf, text(chosen));
    EXPECT_TRUE(fs::exists(settingsFile()));
}

} // namespace calbrowsertest
