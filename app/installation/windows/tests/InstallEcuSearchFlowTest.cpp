// The install wizard: its settings page, the search page over real files
// in temporary folders, the automatic mode, the one-wizard guard and the
// result list's menu.
#include "app/installation/windows/InstallEcuSearchFlow.h"

#include "app/installation/InstallEcuSearch.h"
#include "app/installation/windows/InstallEcuPageSearch.h"
#include "app/installation/windows/InstallEcuPageSearchSettings.h"
#include "app/installation/windows/VdfSearchList.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>

// A namespace of its own: the test files of the folder share unity batches.
namespace txcore::searchflowtest {
namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using korr::testing::pathText;

// Remembered folders kept in the store itself, as the user settings do.
class FolderSettings : public korr::Settings
{
public:
    explicit FolderSettings(const String& path) { setFilePath(path); }
    // Keys live beneath "folders/", so the key "vdf" reads the value "folders/vdf". A key that was
    // never stored gives the empty String passed as the default.
    String getLastFolder(const String& key) override
    {
        return value(L"folders/" + key, String()).toString();
    }
    // Each call counts, even one that stores the text already there, so a test can tell "not
    // stored" from "stored again with the same value".
    void setLastFolder(const String& key, const String& folder) override
    {
        setValue(L"folders/" + key, folder);
        ++stores;
    }
    // Tests set this back to 0 after preparing the settings, because their own call of
    // setLastFolder() counts as well.
    int stores = 0;
};

// The version is fixed at "1.00", so identities made here differ by their name alone and the tests
// can choose matching files by name.
vellora::EcuIdentity identity(const std::string& name)
{
    return vellora::EcuIdentity::legacy(String::fromUtf8(name), "1.00");
}

// Same name and version as identity() but marked as an A2L definition. A search for it passes over
// a VDF file of the same name: below, a folder with a.vdf, a.a2l and b.a2l gives two matches.
vellora::EcuIdentity a2lIdentity(const std::string& name)
{
    vellora::EcuIdentity id = identity(name);
    id.setString("DefinitionType", "a2l");
    return id;
}

// Services whose A2L files all hold the "KX9" identity; the second file's
// read waits until `running` names the search and that search is told to stop.
std::shared_ptr<vellora::EcuServices>
servicesHeldAtTheSecondRead(std::atomic<int>& reads, std::atomic<InstallEcuSearch*>& running)
{
    auto services = std::make_shared<vellora::EcuServices>();
    // The function is called on the search's thread while the test goes on in its own, so the two
    // shared values are atomic. They are captured by reference and must outlive every search that
    // uses these services.
    services->readA2lIdentities = [&reads, &running](const String&, vellora::EcuIdentityList& out) {
        // The count goes up before the wait. A test that sees `reads` at 2 therefore knows that
        // the first file is done and the second is being read.
        if (++reads == 2) {
            // The search starts inside the page change, before the test can fetch its pointer.
            // Without this wait the next loop could call isRunning() through a null pointer.
            while (!running.load()) // until the test knows the search
                std::this_thread::yield();
            // This loop ends once the search is told to stop. The search object must exist until
            // then, which holds because the wizard waits for the thread before it lets the search
            // go.
            while (running.load()->isRunning())
                std::this_thread::yield();
        }
        // The held read still succeeds after the stop, so the tests cover a search that is stopped
        // between files and not one whose read failed.
        out.push_back(a2lIdentity("KX9"));
        return true;
    };
    return services;
}

// A definition of the ECU; `description` makes files of one ECU differ.
void writeDefinition(const fs::path& path, const std::string& name,
                     const std::string& description = "")
{
    // The parent folder is made here so that tests can write into dir / "one" without preparing
    // it. A folder that already exists is no error.
    fs::create_directories(path.parent_path());
    vellora::Vdf vdf;
    vdf.setName(String::fromUtf8(name));
    vdf.setIdentity(identity(name));
    // The description is no part of the identity. Two files with "a" and "b" still match the same
    // search but differ in content, while two with the default "" hold the same definition.
    vdf.description = String::fromUtf8(description);
    vellora::saveVdfFile(vdf, pathText(path), 35);
}

// Gives the file a time one hour in the past plus `seconds`, so a larger number means a newer
// file: 20 is newer than 10. Setting the times explicitly keeps the order independent of how
// quickly the files were written.
void age(const fs::path& path, int seconds)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1) +
                                  std::chrono::seconds(seconds));
}

// Gives each test a real owner window, a settings file and a store folder, all in one temporary
// folder. The wizard is a raw pointer owned by the fixture: a test that deletes it must set `flow`
// to nullptr, because TearDown() deletes whatever is left there.
class FlowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file does not exist yet; just its path is handed over. One test later takes the
        // file's appearance as the proof that a folder was saved.
        settings = std::make_unique<FolderSettings>(pathText(dir / "settings.xml"));
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        fs::create_directories(dir / "store");
    }
    void TearDown() override
    {
        // The wizard goes before its owner window and while the settings still exist, because its
        // destruction writes the column layout into them. After a test that cleared the pointer
        // this deletes nothing.
        delete flow;
        // Destroy() on a top-level window merely queues it for deletion. The idle processing that
        // follows deletes it, so no frame is carried over into the next test.
        owner->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Makes the wizard with its default folders replaced by the fixture's list. An earlier wizard
    // is not deleted here, so a test that calls this twice must first delete the old one.
    InstallEcuSearchFlow* makeFlow(vellora::EcuServicesPtr services = nullptr)
    {
        flow = new InstallEcuSearchFlow(owner, settings.get(), pathText(dir / "store"), services);
        // The list is read when the wizard asks for it and not copied now, so a test may fill
        // `folders` before or after this call.
        flow->defaultFolders = [this] { return folders; };
        return flow;
    }
    // Runs the search page of the flow until its search finished.
    bool searchToTheEnd()
    {
        InstallEcuPageSearch* page = flow->searchPage();
        // A search that has stopped running may still have posted rows and its end signal waiting
        // in the event queue. The condition therefore pumps once more after isRunning() turns
        // false, so that the list is complete on return. No search at all counts as finished, and
        // the result is false when the wait runs out.
        return korr::testing::pumpUntil(
            [&] { return !page->search() || (!page->search()->isRunning() && pumpOnce()); });
    }
    // Returns true whatever happened, so that it can stand as the last term of the condition
    // above.
    static bool pumpOnce()
    {
        korr::testing::pumpEvents();
        return true;
    }
    // The search page's picture: its content is drawn, not a blank (the
    // status text and the two matches' first cells stand out from the
    // ground they are drawn on).
    void pictureOfTheSearchPage(const std::string& name)
    {
        InstallEcuPageSearch* page = flow->searchPage();
        // Image handlers are registered for the whole process, so the lookup keeps later tests
        // from adding a second PNG handler. wxWidgets takes ownership of the new object.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        flow->Raise();
        // Several rounds are needed because handling one event, such as a resize, can queue
        // further paint events.
        for (int i = 0; i < 5; ++i)
            wxYield();
        wxBitmap shot;
        gw::renderWindowToBitmap(page, shot, 24);
        // A failed ASSERT leaves this helper alone and not the test that called it; the test is
        // still marked as failed.
        ASSERT_TRUE(shot.IsOk());
        const wxImage picture = shot.ConvertToImage();
        picture.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
        // The areas checked below are in the page's pixels. They would point at the wrong places
        // in a picture of another size.
        ASSERT_EQ(picture.GetSize(), page->GetSize());
        // Moves an area from a window's own coordinates into the page's. With the window at (130,
        // 250) on the screen and the page at (100, 200), the area shifts by (30, 50).
        const auto inPage = [&](wxWindow* window, wxRect area) {
            area.Offset(window->GetScreenPosition() - page->GetScreenPosition());
            return area;
        };
        // An empty area is refused first, since it would mean that the row or label is not visible
        // and there is nothing to read.
        const auto reads = [&](const wxRect& area, const std::string& what) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(area.IsEmpty());
            EXPECT_TRUE(korr::testing::readsOnItsGround(picture, area));
        };
        reads(inPage(page->statusLabel(), wxRect(page->statusLabel()->GetSize())), "status");
        gw::GridViewport* cells = page->list()->viewport();
        // The caller must have at least two matches in the list, because rows 0 and 1 are both
        // looked up.
        for (int row = 0; row < 2; ++row)
            reads(inPage(cells, page->list()->visibleCellRect(row, 0)),
                  "match " + std::to_string(row));
    }
    // Tells a wizard that has asked to close from one that waits for the user. The automatic
    // mode's test depends on this difference.
    bool ended() const { return flow->closingSignalled(); }

    // Held for the fixture's whole life. The test that looks at the progress bar calls
    // onProgressTick() itself, so its value does not depend on a timer.
    const InstallEcuPageSearch::NoAnimationTicksScope noTicks{true};
    // Declared before the settings, so the folder outlives the object whose file lies in it.
    korr::testing::TempDir dir;
    gw::ProgramGraphicsScope graphics;
    std::unique_ptr<FolderSettings> settings;
    wxFrame* owner = nullptr;
    InstallEcuSearchFlow* flow = nullptr;
    // Stands for the wizard's default folders. It stays empty unless a test fills it.
    std::vector<String> folders;
};

TEST_F(FlowFixture, TheSettingsPageIsCompleteWithTheDefaultsOrAFolderThatExists)
{
    // The remembered folder was never created. The field still shows it, yet the page is complete,
    // because with the default folders ticked its text plays no part.
    settings->setLastFolder(L"vdf", pathText(dir / "gone"));
    makeFlow();
    InstallEcuPageSearchSettings* page = flow->settingsPage();
    EXPECT_TRUE(page->defaultFoldersBox()->GetValue());
    EXPECT_TRUE(page->subFoldersBox()->GetValue());
    EXPECT_EQ(page->folderField()->text(), pathText(dir / "gone"));
    EXPECT_FALSE(page->folderField()->IsEnabled());
    EXPECT_EQ(page->searchFolder(), pathText(dir / "store"));

    fs::create_directories(dir / "defs");
    struct Case
    {
        bool useDefault;
        fs::path folder;
        bool complete;
    };
    // With the default box ticked any text will do, even none. Without it the folder has to exist:
    // "gone" and the empty text block Next, "defs" allows it.
    const Case cases[] = {
        {true, dir / "gone", true},   {true, "", true},
        {false, dir / "gone", false}, {false, "", false},
        {false, dir / "defs", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string() + (c.useDefault ? " default" : ""));
        // The same page serves all cases, so each one sets both the box and the folder and nothing
        // carries over from the case before.
        page->defaultFoldersBox()->SetValue(c.useDefault);
        page->folderField()->setValue(pathText(c.folder));
        EXPECT_EQ(page->folderField()->IsEnabled(), !c.useDefault);
        EXPECT_EQ(page->isNextEnabled(), c.complete);
    }
}

// For a reviewer: the settings page with a folder of its own, in both themes
// as the program applies them; every label and the folder's text read.
TEST_F(FlowFixture, TheSettingsPageReadsInBothThemes)
{
    fs::create_directories(dir / "defs");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme is set before the wizard is made and ends after it is deleted at the bottom of
        // the loop, so the wizard lives under one theme from start to end.
        korr::testing::ThemeScope theme(mode);
        makeFlow();
        InstallEcuPageSearchSettings* page = flow->settingsPage();
        // Unticking the box enables the folder field, so the picture shows it in its normal and
        // not its greyed state.
        page->defaultFoldersBox()->SetValue(false);
        page->folderField()->setValue(pathText(dir / "defs"));
        flow->showFirstPage();
        flow->Show();
        flow->Raise();
        korr::testing::settle(5);
        wxBitmap shot;
        gw::renderWindowToBitmap(page, shot, 24);
        ASSERT_TRUE(shot.IsOk());
        const wxImage picture = shot.ConvertToImage();
        picture.SaveFile(
            korr::testing::screenshotPath("install-ecu-search-settings-" + look + ".png").string(),
            wxBITMAP_TYPE_PNG);
        ASSERT_EQ(picture.GetSize(), page->GetSize());
        korr::testing::expectLabelsRead(picture, page);
        wxWindow* field = page->folderField();
        // The field's rectangle in the page's coordinates, which are those of the picture. The
        // folder's text belongs to an input field, so it gets a check of its own beside the
        // labels.
        wxRect area(field->GetScreenPosition() - page->GetScreenPosition(), field->GetSize());
        EXPECT_TRUE(korr::testing::readsOnItsGround(picture, area)) << "the folder";
        // The wizard must go within the loop: the next round overwrites the pointer, and the
        // theme's scope ends here.
        delete flow;
        flow = nullptr;
        korr::testing::settle(2);
    }
}

TEST_F(FlowFixture, ATypedFolderThatExistsBecomesTheLastFolderUnlessItIsTheStoredOne)
{
    fs::create_directories(dir / "Defs");
    // This makes a second folder just where the file system tells upper from lower case, which the
    // last part of the test relies on.
    fs::create_directories(dir / "defs");
    settings->setLastFolder(L"vdf", pathText(dir / "Defs"));
    // The call above already counted one store, so the counter starts again before the field is
    // touched.
    settings->stores = 0;
    makeFlow();
    gw::DirBrowseEdit* field = flow->settingsPage()->folderField();

    // Trailing blanks do not make it another folder, so the stored one is recognised and nothing
    // is written.
    field->setValue(pathText(dir / "Defs") + L"  ");
    EXPECT_EQ(settings->stores, 0);
    // Half-typed folders look like this one. Text that names no existing folder leaves the
    // remembered one alone.
    field->setValue(pathText(dir / "missing"));
    EXPECT_EQ(settings->stores, 0);
    // Another folder on this file system, though its name differs only in case.
    field->setValue(pathText(dir / "defs"));
    EXPECT_EQ(settings->stores, 1);
    EXPECT_EQ(settings->getLastFolder(L"vdf"), pathText(dir / "defs"));
    EXPECT_TRUE(fs::exists(dir / "settings.xml")); // saved at once
}

TEST_F(FlowFixture, ASearchListsEveryMatchNewestFirstAndInstallsTheSelectedOne)
{
    writeDefinition(dir / "one" / "old.vdf", "KX9", "a");
    writeDefinition(dir / "one" / "new.vdf", "KX9", "b");
    // This file has another identity and must not be listed: three files are searched and two
    // match.
    writeDefinition(dir / "one" / "other.vdf", "ZZ1");
    age(dir / "one" / "old.vdf", 10);
    age(dir / "one" / "new.vdf", 20);
    makeFlow();
    flow->setIdentity(identity("KX9"));
    EXPECT_EQ(String(flow->GetTitle()), L"Install ECU: KX9 1.00");
    InstallEcuPageSearchSettings* settingsPage = flow->settingsPage();
    settingsPage->defaultFoldersBox()->SetValue(false);
    settingsPage->folderField()->setValue(pathText(dir / "one"));
    flow->showFirstPage();
    flow->Show();
    ASSERT_EQ(flow->currentPage(), settingsPage);
    EXPECT_EQ(String(flow->nextButton()->GetLabel()), L"&Next >");

    // Moving to the search page starts the search. The button's label changes with the page, since
    // Next on the last page means Install.
    ASSERT_TRUE(flow->goNext());
    InstallEcuPageSearch* page = flow->searchPage();
    ASSERT_EQ(flow->currentPage(), page);
    EXPECT_EQ(String(flow->nextButton()->GetLabel()), L"&Install");
    ASSERT_TRUE(searchToTheEnd());

    EXPECT_TRUE(page->completed());
    EXPECT_EQ(page->list()->results().count(), 2);
    // The first row is selected without any click, and as the newest match sorts to the top,
    // new.vdf is what Install would take.
    EXPECT_EQ(page->list()->currentRow(), 0);
    EXPECT_EQ(flow->selectedFile(), pathText(dir / "one" / "new.vdf"));
    // A height above zero shows that the row was laid out in the grid and not just added to the
    // model.
    EXPECT_GT(page->list()->cellRect(0, 0).height, 0);
    EXPECT_EQ(String(page->statusLabel()->GetLabel()), L"Complete.  Found 2 matches.");
    EXPECT_TRUE(page->currentFileLabel()->GetLabel().empty());
    // Brings the button up to date by a direct call, so that the check does not depend on when
    // idle time comes.
    flow->updateButtons();
    EXPECT_TRUE(flow->nextButton()->IsEnabled());

    // For a reviewer: the search page with its two matches.
    pictureOfTheSearchPage("install-ecu-search.png");

    // Install ends the wizard with OK; the selection is the file.
    ASSERT_TRUE(flow->goNext());
    EXPECT_EQ(flow->GetReturnCode(), wxID_OK);
}

// The search page in the dark theme, applied as the program applies it
// before the wizard is made.
TEST_F(FlowFixture, TheSearchPageReadsInTheDarkTheme)
{
    // Set before makeFlow(), and held by the test's scope until its end.
    korr::testing::ThemeScope theme(1);
    writeDefinition(dir / "one" / "old.vdf", "KX9", "a");
    writeDefinition(dir / "one" / "new.vdf", "KX9", "b");
    age(dir / "one" / "old.vdf", 10);
    age(dir / "one" / "new.vdf", 20);
    makeFlow();
    flow->setIdentity(identity("KX9"));
    flow->settingsPage()->defaultFoldersBox()->SetValue(false);
    flow->settingsPage()->folderField()->setValue(pathText(dir / "one"));
    flow->showFirstPage();
    flow->Show();
    ASSERT_TRUE(flow->goNext());
    ASSERT_TRUE(searchToTheEnd());
    EXPECT_EQ(flow->searchPage()->list()->results().count(), 2);
    pictureOfTheSearchPage("install-ecu-search-dark.png");
}

TEST_F(FlowFixture, ErrorsAreShownOnceAfterTheSearchAndNothingFoundLeavesInstallDisabled)
{
    writeDefinition(dir / "one" / "other.vdf", "ZZ1");
    // Two missing folders surround one that exists. The search has to go on past the first error,
    // and both names must end up in one message.
    folders = {pathText(dir / "missing1"), pathText(dir / "one"), pathText(dir / "missing2")};
    makeFlow();
    flow->setIdentity(identity("KX9"));
    std::vector<String> boxes;
    // The hook takes the place of the modal loop. It notes each box's title and answers OK at
    // once, so nothing waits for a user.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        boxes.push_back(box.GetTitle());
        return wxID_OK;
    });
    flow->Show();
    // Goes straight to the search page. The settings page keeps its ticked default box, so the
    // search runs over `folders`.
    flow->setPage(flow->searchPage());
    ASSERT_TRUE(searchToTheEnd());

    InstallEcuPageSearch* page = flow->searchPage();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(page->errorText().find(L"missing1"), String::npos);
    EXPECT_NE(page->errorText().find(L"missing2"), String::npos);
    EXPECT_EQ(page->list()->results().count(), 0);
    EXPECT_FALSE(page->isNextEnabled());
    // Finding nothing leaves the wizard open here, as the user opened it. The automatic mode ends
    // with Cancel in the same situation.
    EXPECT_FALSE(ended());

    // A refresh collects afresh; a silenced box keeps its message.
    const String before = page->errorText();
    {
        gw::SilentModeScope silent;
        // Emitting the button's signal starts a second search over the same folders.
        page->refreshButton()->clicked.emit();
        ASSERT_TRUE(searchToTheEnd());
        EXPECT_EQ(gw::lastMessage(), L"Some errors occurred during the search:");
    }
    // The same text as before, and not twice as long, shows that the errors of the first search
    // were dropped when the second one began.
    EXPECT_EQ(page->errorText(), before);
}

TEST_F(FlowFixture, AutomaticModeCancelsWithoutRowsAndInstallsIdenticalFilesAtOnce)
{
    struct Case
    {
        const char* name;
        int files;     // copies of the matching definition
        bool sameFile; // all copies the same bytes
        int expected;  // 0: stays open
    };
    // With no match there is nothing to ask and the wizard cancels. Two files with the same bytes
    // are interchangeable, so one is installed. Two different ones need the user's choice, so the
    // wizard stays open and the runner reports 0.
    const Case cases[] = {
        {"none", 0, true, wxID_CANCEL},
        {"identical", 2, true, wxID_OK},
        {"different", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        fs::create_directories(folder);
        for (int i = 0; i < c.files; ++i) {
            const fs::path file = folder / ("d" + std::to_string(i) + ".vdf");
            // For "identical" both copies get an empty description, for "different" they get "0"
            // and "1". The identity is the same in both cases.
            writeDefinition(file, "KX9", c.sameFile ? "" : std::to_string(i));
            // d1 is ten seconds newer than d0, so the file with the highest number sorts first.
            age(file, 10 * i);
        }
        folders = {pathText(folder)};
        makeFlow();
        int result = -1;
        // Plays the modal loop for the wizard: it shows the window, lets the search finish and
        // gives the return code if the wizard asked to close, else 0. Other dialogs are answered
        // with OK. The cast to int keeps both returns of one type, as a lambda with a deduced
        // return type requires.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            if (&dialog != flow)
                return int(wxID_OK);
            dialog.Show();
            EXPECT_TRUE(searchToTheEnd());
            return ended() ? dialog.GetReturnCode() : 0;
        });
        result = flow->runForIdentity(identity("KX9"));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(flow->currentPage(), flow->searchPage());
        if (c.files > 0) { // the newest row is the one chosen or shown
            EXPECT_EQ(flow->selectedFile(),
                      pathText(folder / ("d" + std::to_string(c.files - 1) + ".vdf")));
        }
        // Each case needs a wizard of its own, and the pointer is cleared so that TearDown() does
        // not delete the last one again.
        delete flow;
        flow = nullptr;
    }
}

TEST_F(FlowFixture, BackStopsAndWaitsForTheSearchAndReenteringStartsAfresh)
{
    // A VDF file with the right name among the A2L files. It is neither counted in the progress
    // nor listed.
    writeDefinition(dir / "one" / "a.vdf", "KX9");
    // The text in these files is never parsed as A2L, because the replaced reader gives the same
    // identity for each file.
    for (const char* name : {"a.a2l", "b.a2l"})
        korr::testing::writeFile(dir / "one" / name, "KX9");
    std::atomic<int> reads{0};
    std::atomic<InstallEcuSearch*> running{nullptr};
    auto services = servicesHeldAtTheSecondRead(reads, running);
    folders = {pathText(dir / "one")};
    makeFlow(services);
    flow->setIdentity(a2lIdentity("KX9"));
    flow->Show();
    flow->showFirstPage();
    ASSERT_TRUE(flow->goNext());
    InstallEcuPageSearch* page = flow->searchPage();
    // Publishing the pointer lets the held reader go on to its second loop, where it waits for the
    // stop.
    running = page->search();
    ASSERT_NE(running.load(), nullptr);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return reads.load() >= 2; }));
    // A tick shows how far the search got: one file of two.
    page->onProgressTick();
    // With a.a2l done and b.a2l still held, one of two files counts, which is half of the bar's
    // range.
    EXPECT_EQ(page->progressBar()->GetValue(), InstallEcuPageSearch::kProgressRange / 2);
    EXPECT_EQ(String(page->currentFileLabel()->GetLabel()), pathText(dir / "one" / "a.a2l"));

    // Going back has to tell the search to stop before waiting for it. The held read ends on that
    // signal alone, so waiting first would never return.
    ASSERT_TRUE(flow->goBack());
    EXPECT_EQ(page->search(), nullptr); // stopped, waited for and gone
    EXPECT_EQ(flow->currentPage(), flow->settingsPage());
    // Signals that the stopped search had already posted would arrive here. They must not mark the
    // page as completed.
    korr::testing::pumpEvents();
    EXPECT_FALSE(page->completed());

    // The pointer names a search that no longer exists, so it is cleared before anything can use
    // it.
    running = nullptr;
    // The wizard shares this services object, so the new function takes effect there too.
    // Replacing it is possible now because goBack() waited for the thread and nobody is calling
    // the old one.
    services->readA2lIdentities = [](const String&, vellora::EcuIdentityList& out) {
        out.push_back(a2lIdentity("KX9"));
        return true;
    };
    ASSERT_TRUE(flow->goNext());
    // The rows of the first search are gone. Those of the new one appear as events are pumped,
    // which has not happened yet, so the list is empty whatever the thread has already found.
    EXPECT_EQ(page->list()->results().count(), 0);
    ASSERT_TRUE(searchToTheEnd());
    EXPECT_EQ(page->list()->results().count(), 2);
}

TEST_F(FlowFixture, TheWizardDestroyedWhileTheSearchRunsStopsItAndHearsNothingAfter)
{
    for (const char* name : {"a.a2l", "b.a2l", "c.a2l"})
        korr::testing::writeFile(dir / "one" / name, "KX9");
    std::atomic<int> reads{0};
    std::atomic<InstallEcuSearch*> running{nullptr};
    auto services = servicesHeldAtTheSecondRead(reads, running);
    folders = {pathText(dir / "one")};
    makeFlow(services);
    flow->setIdentity(a2lIdentity("KX9"));
    flow->Show();
    // Entering the page starts the search, so its pointer can be fetched on the next line.
    flow->setPage(flow->searchPage());
    running = flow->searchPage()->search();
    ASSERT_NE(running.load(), nullptr);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return reads.load() >= 2; }));
    flow->reject();
    // Deleting works here because the search is told to stop as well; a wizard that merely waited
    // would hang on the held second read.
    delete flow; // waits for the search, whose posted signals go with it
    flow = nullptr;
    korr::testing::pumpEvents();
    // Three files are in the folder, but the third was never read: the stop takes effect between
    // two files.
    EXPECT_EQ(reads.load(), 2);
}

TEST_F(FlowFixture, TheDefaultFoldersAreTheStoreTheLastFolderAndTheRegistrysFolder)
{
    korr::testing::TempDir registry;
    // Points the registry functions at a temporary folder for this test, so the entry written
    // below does not touch the user's own settings. The scope must start before the key is
    // created.
    const korr::platform::RegistryFolderScope registryFolder(registry.path().string());
    korr::platform::RegKey key = 0;
    ASSERT_EQ(korr::platform::regCreateKey(korr::platform::HKEY_CURRENT_USER,
                                           L"Software\\KORR\\Vellora",
                                           korr::platform::KEY_ALL_ACCESS, key),
              0u);
    korr::platform::regSetString(key, L"Dir", L"/data/definitions");
    // The key is closed before the wizard is made, so the wizard opens and reads it on its own.
    korr::platform::regCloseKey(key);
    settings->setLastFolder(L"vdf", pathText(dir / "defs"));
    // Made directly and not through makeFlow(), which would replace the very function under test.
    flow = new InstallEcuSearchFlow(owner, settings.get(), pathText(dir / "store"));
    // The order matters as well as the content: store, remembered folder, registry folder. None of
    // them is checked for existence, since neither "defs" nor "/data/definitions" was made here.
    EXPECT_EQ(flow->defaultFolders(),
              (std::vector<String>{pathText(dir / "store"), pathText(dir / "defs"),
                                   L"/data/definitions"}));
}

TEST_F(FlowFixture, ANewerMatchArrivingKeepsTheRowTheUserChoseCurrent)
{
    writeDefinition(dir / "one" / "old.vdf", "KX9", "a");
    writeDefinition(dir / "one" / "new.vdf", "KX9", "b");
    age(dir / "one" / "old.vdf", 10);
    age(dir / "one" / "new.vdf", 20);
    makeFlow();
    VdfSearchList* list = flow->searchPage()->list();
    // Rows are added by hand and no search runs, so the order in which they arrive is under the
    // test's control.
    list->addResult(VdfSearchResult(pathText(dir / "one" / "old.vdf")));
    list->selectFirstRow();
    ASSERT_EQ(list->selectedPath(), pathText(dir / "one" / "old.vdf"));
    // The new file sorts in above the chosen one.
    list->addResult(VdfSearchResult(pathText(dir / "one" / "new.vdf")));
    EXPECT_EQ(list->selectedPath(), pathText(dir / "one" / "old.vdf"));
    // The selection follows the file and not the row number: the chosen file moves from row 0 to
    // row 1 when the newer one takes its place.
    EXPECT_EQ(list->currentRow(), 1);
    // Column 2 holds the file's path. Asking the sorted model gives the row as the user sees it.
    EXPECT_EQ(list->sorted().text(list->sorted().index(0, 2), korr::DisplayRole),
              pathText(dir / "one" / "new.vdf"));
}

TEST_F(FlowFixture, OnlyOneWizardAtATimeAndTheRunnerKnowsIt)
{
    // The hook installs the wizard's runner for this test, and the prompts answer through it
    // whether a wizard is open.
    const DefinitionSearchRunnerHook::Scope search(definitionSearchWizardRunner());
    WxInstallPrompts prompts(owner);
    EXPECT_EQ(currentInstallEcuSearchFlow(), nullptr);
    EXPECT_FALSE(prompts.searchFlowOpen());
    makeFlow();
    EXPECT_EQ(currentInstallEcuSearchFlow(), flow);
    EXPECT_TRUE(prompts.searchFlowOpen());
    delete flow;
    flow = nullptr;
    // Destroying the wizard clears the global pointer, so a new one can be opened and nobody is
    // left with a dead window.
    EXPECT_EQ(currentInstallEcuSearchFlow(), nullptr);
    EXPECT_FALSE(prompts.searchFlowOpen());
}

// The runner's wizard reads files with the services it was given (the
// program's: they tell A2L files by their identity), or the defaults.
TEST_F(FlowFixture, TheRunnersWizardSearchesWithTheRunnersServices)
{
    auto services = std::make_shared<vellora::EcuServices>();
    services->readA2lIdentities = [](const String&, vellora::EcuIdentityList& out) {
        out.push_back(a2lIdentity("KX9"));
        return true;
    };
    struct Case
    {
        const char* what;
        vellora::EcuServicesPtr given;
        vellora::EcuServicesPtr used;
    };
    // The objects are compared by pointer. The second case therefore also requires that defaults()
    // hands out the same shared object at each call.
    const Case cases[] = {
        {"given", services, services},
        {"none", nullptr, vellora::EcuServices::defaults()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DefinitionSearchRunner runner = definitionSearchWizardRunner(c.given);
        std::vector<vellora::EcuServicesPtr> seen;
        // Answers Cancel at once and notes the services of the wizard it was shown. The cast keeps
        // other dialogs out of the count.
        const korr::gui::wx::ModalRunnerHook::Scope modal([&](wxDialog& dialog) {
            if (auto* shown = dynamic_cast<InstallEcuSearchFlow*>(&dialog))
                seen.push_back(shown->services());
            return int(wxID_CANCEL);
        });
        String chosen;
        EXPECT_EQ(runner.run(owner, a2lIdentity("KX9"), true, chosen), int(wxID_CANCEL));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.used);
        // Cancel must leave the output text untouched, so the caller cannot mistake it for a
        // chosen file.
        EXPECT_TRUE(chosen.empty());
        // Lets pending events run before the next case makes its own wizard.
        korr::testing::pumpEvents();
    }
}

// The windows prompts installing into a store of the test's own.
class StorePrompts : public WxInstallPrompts
{
public:
    // The prompts keep a reference and do not own the handler, so the handler must outlive them.
    StorePrompts(wxWindow* parent, vellora::EcuInstallHandler& store)
        : WxInstallPrompts(parent), store_(store)
    {}
    vellora::EcuInstallHandler& store() override { return store_; }

private:
    vellora::EcuInstallHandler& store_;
};

TEST_F(FlowFixture, InstallingTheSelectionCopiesItIntoTheStoreAndLoadsIt)
{
    writeDefinition(dir / "one" / "a.vdf", "KX9");
    // Uses the folder that the wizard was given as its store, so both work on the same place.
    vellora::EcuInstallHandler store(pathText(dir / "store"));
    StorePrompts prompts(owner, store);
    folders = {pathText(dir / "one")};
    makeFlow();
    flow->setIdentity(identity("KX9"));
    // Without a selection the call returns null instead of installing anything. The store is later
    // found to hold one entry, so this first call added none.
    EXPECT_EQ(flow->installSelected(prompts), nullptr); // nothing selected
    flow->Show();
    flow->setPage(flow->searchPage());
    ASSERT_TRUE(searchToTheEnd());
    ASSERT_EQ(flow->selectedFile(), pathText(dir / "one" / "a.vdf"));

    // Runs the whole chain: the selected file is installed into the prompts' store and the
    // definition is loaded and returned.
    const std::shared_ptr<vellora::Vdf> loaded = flow->installSelected(prompts);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name(), L"KX9");
    ASSERT_EQ(store.installations().size(), 1u);
    // The entry remembers where the definition came from, which is the file in the searched folder
    // and not its copy in the store.
    EXPECT_EQ(store.installations().front().originalPath, pathText(dir / "one" / "a.vdf"));
    korr::testing::pumpEvents();
}

TEST_F(FlowFixture, TheColumnLayoutIsKeptInTheSettings)
{
    makeFlow();
    // The layout is written when the wizard is destroyed, so the setting can be read just after
    // this line.
    delete flow;
    flow = nullptr;
    const String layout = settings->value(L"InstallEcuSearch/cols").toString();
    EXPECT_NE(layout.find(L"cols"), String::npos) << layout;
    settings->setValue(L"InstallEcuSearch/cols", String(L"no layout"));
    makeFlow(); // a text that does not read leaves the columns as they are
    EXPECT_EQ(flow->searchPage()->list()->columnCount(), 3);
}

TEST_F(FlowFixture, TheRowMenuShowsTheFileAndNoMenuBelowTheRows)
{
    writeDefinition(dir / "one" / "a.vdf", "KX9");
    makeFlow();
    VdfSearchList* list = flow->searchPage()->list();
    list->addResult(VdfSearchResult(pathText(dir / "one" / "a.vdf")));
    std::vector<String> menus;
    std::vector<String> shown;
    // Stands in for the popup menu: it notes the first item's text and returns that command's id
    // as though the user had picked it.
    list->menuRunner = [&](wxMenu& menu) {
        menus.push_back(menu.FindItemByPosition(0)->GetItemLabelText());
        return VdfSearchList::kOpenContainingFolderId;
    };
    // Takes the place of the file manager. Returning true reports that the file was shown.
    list->fileShower = [&](const String& path) {
        shown.push_back(path);
        return true;
    };
    list->onContextMenu(korr::ModelIndex(1, 0)); // below the last row
    list->onContextMenu(korr::ModelIndex());
    EXPECT_TRUE(menus.empty());
    // The model index has to come from the sorted model, as a click in the grid would give it.
    list->onContextMenu(list->sorted().index(0, 2));
    EXPECT_EQ(menus, std::vector<String>{L"Open Containing Folder"});
    EXPECT_EQ(shown, std::vector<String>{pathText(dir / "one" / "a.vdf")});
}

} // namespace
} // namespace txcore::searchflowtest
