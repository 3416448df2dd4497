// The installed-ECU panel, the picker dialog and the picker field over a
// store in a temporary folder: the lists and their selection, refresh, the
// scan, uninstall and delete through the task dialog, the context menu's
// programs, the dialog's OK button, size and geometry, and the field's
// value; the "ECU Installations" dialog on the panel and its pictures.
#include "app/installation/windows/InstalledEcuPanel.h"
#include "app/installation/windows/InstalledEcuDialog.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/installation/windows/WxInstallPrompts.h"

#include "core/foundation/paths/Paths.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxisAutoVariable.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TaskButton.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

// Builds the identity from JSON text: "beta" and "2" give {"Name":"beta","Version":"2"}. Nothing
// is escaped, so neither text may hold a quote or a backslash. The target folder must already
// exist.
korr::String writeDefinition(const std::filesystem::path& path, const std::string& name,
                             const std::string& version)
{
    vellora::Vdf vdf;
    vdf.setName(korr::String::fromUtf8(name));
    vdf.setIdentity(vellora::EcuIdentity::fromJson(R"({"Name":")" + name + R"(","Version":")" +
                                                   version + R"("})"));
    vdf.createParameter()->setName("RPM");
    vellora::saveVdfFile(vdf, korr::testing::pathText(path), 35);
    return korr::testing::pathText(path);
}

// Four installed definitions under three names, with a frame for the panel. Expected row numbers
// and counts in the tests below rest on this set, so a change to it affects nearly all of them.
class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The panel keeps its column layouts in the user settings. Handing out the fixture's
        // object makes them visible to the tests and keeps the real settings unchanged.
        settingsAccessor.emplace([this] { return &settings; });
        std::filesystem::create_directories(dir / "incoming");
        store = std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
        // The file letters run against the versions of "beta": a.vdf is version 2 and b.vdf
        // version 1. Sorting by file and sorting by version thus give opposite orders, which a
        // test uses to tell them apart.
        install("a.vdf", "beta", "2");
        install("b.vdf", "beta", "1");
        install("c.vdf", "Alpha", "7");
        install("d.vdf", "gamma", "3");
        frame = new wxFrame(nullptr, wxID_ANY, "panel", wxDefaultPosition, wxSize(600, 400));
    }
    void TearDown() override
    {
        // A test that destroys the frame itself sets the pointer to null.
        if (frame)
            frame->Destroy();
        // The destroyed frame is really deleted during these rounds. The store has to wait until
        // then, because the panel in the frame refers to it.
        korr::testing::settle(5, korr::testing::Round::Yield);
        store.reset();
        settingsAccessor.reset();
    }
    // Writes the source into "incoming" and installs it from there, so the store gets an entry for
    // a file that lies outside of it.
    vellora::InstalledEcu install(const std::string& file, const std::string& name,
                                  const std::string& version)
    {
        return vellora::installEcuFromPath(
            *store, writeDefinition(dir / "incoming" / file, name, version));
    }
    // The panel's picture for a reviewer; every row of both grids and every
    // label reads on its ground.
    void picture(InstalledEcuPanel* panel, const std::string& name)
    {
        frame->Refresh();
        korr::testing::settle(5, korr::testing::Round::Yield);
        wxBitmap shot;
        // The picture covers the panel and not the frame, so the positions below are taken
        // relative to the panel.
        gw::renderWindowToBitmap(panel, shot, 24);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(
            image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
        korr::testing::expectLabelsRead(image, panel);
        for (auto* grid : {panel->namesGrid(), panel->versionsGrid()}) {
            wxWindow* cells = grid->viewport();
            const wxPoint origin = cells->GetScreenPosition() - panel->GetScreenPosition();
            for (int row = 0; row < grid->rowCount(); ++row) {
                SCOPED_TRACE(row);
                // Rows scrolled out of view have an empty rectangle and are skipped, since nothing
                // of them is in the picture.
                wxRect rect = grid->visibleRowRect(row);
                if (rect.IsEmpty())
                    continue;
                rect.Offset(origin);
                // Deflate(1) takes one pixel off each side, so a row of 200 x 20 is checked as 198
                // x 18 and the lines at its border do not count as text.
                EXPECT_TRUE(korr::testing::readsOnItsGround(image, rect.Deflate(1)));
            }
        }
    }
    // Puts a new panel into the frame and lets it lay out and paint. It may be called again after
    // the old panel was deleted: SetSizer() replaces and deletes the sizer of the call before.
    InstalledEcuPanel* makePanel()
    {
        auto* panel = new InstalledEcuPanel(frame, store.get());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        korr::testing::settle(5, korr::testing::Round::Yield);
        return panel;
    }
    std::vector<korr::String> names(InstalledEcuPanel& panel)
    {
        return {panel.namesModel().items().begin(), panel.namesModel().items().end()};
    }
    // The versions as the grid shows them.
    std::vector<std::string> shownVersions(InstalledEcuPanel& panel)
    {
        std::vector<std::string> out;
        // The permutation gives, for each visible row, the row in the model. With the model
        // holding "2", "1" and the permutation 1, 0, the result is "1", "2".
        for (int row : panel.versionsSort().permutation())
            out.push_back(panel.versionsModel().at(row).identity.version());
        return out;
    }

    // Declared first and so destroyed last, after everything that has files in it.
    korr::testing::TempDir dir;
    korr::Settings settings;
    // Optional, so that SetUp() can install the accessor and TearDown() can remove it while
    // `settings` still exists.
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    gw::ProgramGraphicsScope graphics;
    std::unique_ptr<vellora::EcuInstallHandler> store;
    wxFrame* frame = nullptr;
    // No runner unless a test installs one.
    gw::ModalRunnerHook::Scope noRunner{nullptr};
};

TEST_F(PanelFixture, ListsNamesIgnoringCaseAndTheVersionsOfTheSelectedName)
{
    InstalledEcuPanel* panel = makePanel();
    EXPECT_TRUE(panel->installedOnlyBox()->GetValue());
    EXPECT_EQ(korr::helpIdOf(panel->namesGrid()), "InstalledEcuPanel/namesGrid");
    EXPECT_EQ(korr::helpIdOf(panel->versionsGrid()), "InstalledEcuPanel/versionsGrid");
    EXPECT_EQ(names(*panel), (std::vector<korr::String>{"Alpha", "beta", "gamma"}));
    // Without a selected name the versions list is empty; it does not show the versions of all
    // names.
    EXPECT_EQ(panel->versionsModel().count(), 0);
    EXPECT_TRUE(panel->selectedNameVersion().first.empty());

    // Row 1 is "beta", the one name with two versions.
    panel->namesGrid()->selectRow(1);
    EXPECT_EQ(shownVersions(*panel), (std::vector<std::string>{"1", "2"}));
    // A name without a version row gives an empty second part, so a caller can tell "name chosen"
    // from "version chosen".
    EXPECT_EQ(panel->selectedNameVersion(), (EcuNameVersionPair{"beta", ""}));
    EXPECT_FALSE(panel->selectedInstalledEcu());
    // The versions' header re-sorts them: by "File", a.vdf holds version 2.
    panel->versionsGrid()->headerView()->setSortOrder(1, korr::ModelSortMode::Ascending);
    EXPECT_EQ(shownVersions(*panel), (std::vector<std::string>{"2", "1"}));
    // Puts the order by version back for the checks and the picture that follow.
    panel->versionsGrid()->headerView()->setSortOrder(0, korr::ModelSortMode::Ascending);

    ASSERT_TRUE(panel->selectNameVersion("beta", "2"));
    ASSERT_TRUE(panel->selectedInstalledEcu());
    EXPECT_EQ(panel->selectedInstalledEcu()->identity.version(), "2");
    EXPECT_EQ(panel->selectedNameVersion(), (EcuNameVersionPair{"beta", "2"}));
    // Both an unknown version of a known name and an unknown name are reported by false.
    EXPECT_FALSE(panel->selectNameVersion("beta", "9"));
    EXPECT_FALSE(panel->selectNameVersion("delta", "1"));

    // Selects by identity, which also has to switch the names grid from "beta" to "gamma" before
    // the version row can be found.
    ASSERT_TRUE(panel->selectInstalled(
        vellora::EcuIdentity::fromJson(R"({"Name":"gamma","Version":"3"})")));
    EXPECT_EQ(panel->selectedNameVersion(), (EcuNameVersionPair{"gamma", "3"}));

    // A change of the store refreshes the lists and keeps the selection.
    install("e.vdf", "delta", "1");
    // The change reaches the lists through events, so they must run before the result is read.
    korr::testing::settle(5, korr::testing::Round::Yield);
    EXPECT_EQ(names(*panel), (std::vector<korr::String>{"Alpha", "beta", "delta", "gamma"}));
    // "delta" sorts in before "gamma" and moves it from row 2 to row 3. The selection is restored
    // by name and version, not by row number.
    EXPECT_EQ(panel->selectedNameVersion(), (EcuNameVersionPair{"gamma", "3"}));

    // Activating a version row tells the owner its identity.
    std::vector<std::string> activated;
    panel->activated.connect([&](const vellora::EcuIdentity& id) { activated.push_back(id.name()); });
    // Raises the grid's signal directly, in place of a double click. Row 0 is the single version
    // of the selected "gamma".
    panel->versionsGrid()->activated(korr::ModelIndex(0, 0));
    EXPECT_EQ(activated, (std::vector<std::string>{"gamma"}));

    // The screenshot of the panel with a version selected.
    ASSERT_TRUE(panel->selectNameVersion("beta", "1"));
    picture(panel, "installed-ecu-panel.png");
}

// The panel made in the dark theme, applied as the program applies it, with
// a version selected.
TEST_F(PanelFixture, ThePanelReadsInTheDarkTheme)
{
    // Comes before makePanel(), so that the panel and its grids are made under the dark theme.
    korr::testing::ThemeScope theme(1);
    InstalledEcuPanel* panel = makePanel();
    frame->Show();
    korr::testing::settle(5, korr::testing::Round::Yield);
    ASSERT_TRUE(panel->selectNameVersion("beta", "1"));
    picture(panel, "installed-ecu-panel-dark.png");
}

TEST_F(PanelFixture, RefreshWhileRefreshingDoesNothingAndACancelledScanReticks)
{
    InstalledEcuPanel* panel = makePanel();
    int runs = 0;
    // Called in the middle of a refresh. The nested call has to return at once; if it did the work
    // again, this function would run again and the two would call each other without end.
    panel->duringRefresh = [&] {
        ++runs;
        panel->refresh();
    };
    panel->refresh();
    EXPECT_EQ(runs, 1);
    panel->duringRefresh = nullptr;

    int scans = 0;
    bool answer = false;
    // Stands in for the scan over all files. It returns `answer`, so the same function plays first
    // a cancelled and then a successful scan.
    panel->setScanner([&](wxWindow*, InstalledEcuMap& result) {
        ++scans;
        if (answer)
            result["scanned"]["/x.vdf"].identity =
                vellora::EcuIdentity::fromJson(R"({"Name":"scanned","Version":"1"})");
        return answer;
    });
    panel->installedOnlyBox()->SetValue(false);
    // Setting the box's value is followed by a direct call of its signal, which together act as
    // the user's click.
    panel->installedOnlyBox()->toggled(false);
    // Ticking the box again after the cancelled scan must not start another one, so the count
    // stays at 1.
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(panel->installedOnlyBox()->GetValue());
    EXPECT_EQ(korr::helpIdOf(panel->namesGrid()), "InstalledEcuPanel/namesGrid");
    EXPECT_EQ(korr::helpIdOf(panel->versionsGrid()), "InstalledEcuPanel/versionsGrid");
    // After the cancelled scan the panel shows the installed definitions again and no empty list.
    EXPECT_EQ(names(*panel), (std::vector<korr::String>{"Alpha", "beta", "gamma"}));

    answer = true;
    panel->installedOnlyBox()->SetValue(false);
    panel->installedOnlyBox()->toggled(false);
    EXPECT_FALSE(panel->installedOnlyBox()->GetValue());
    // The scan's result replaces the installed names and is not merged with them.
    EXPECT_EQ(names(*panel), (std::vector<korr::String>{"scanned"}));
    // The scan is kept until the box changes.
    panel->refresh();
    // One cancelled and one successful scan make two. The refresh in between used the kept result,
    // which matters because a scan over many files is slow.
    EXPECT_EQ(scans, 2);
}

TEST_F(PanelFixture, TheGridsKeepTheirColumnsInTheSettings)
{
    // The versions grid's "File" column is set narrower than its content; the
    // names grid's one column always fills its grid, so only its stored
    // layout shows.
    InstalledEcuPanel* panel = makePanel();
    const int fileByContent = panel->versionsGrid()->columnWidth(1);
    // Any width other than the one found from the contents would do; it lets the later check tell
    // a restored column from a newly measured one.
    const int file = fileByContent - 9;
    panel->versionsGrid()->applyColWidth(1, file);
    // Taken before the panel goes, so that it can be compared with what the destruction writes.
    const korr::String namesLayout = panel->namesGrid()->columnLayoutText();
    // Deleting the panel stores both layouts. The window also leaves its sizer by itself, so the
    // frame can take the next panel.
    delete panel;
    EXPECT_EQ(settings.value(L"InstalledEcuPanel/namesGrid").toString(), namesLayout);
    EXPECT_NE(settings.value(L"InstalledEcuPanel/versionsGrid").toString().find(L"cols"),
              korr::String::npos);

    panel = makePanel();
    EXPECT_EQ(panel->versionsGrid()->columnWidth(1), file);
    delete panel;

    // A text that does not read leaves the columns as their contents give
    // them.
    settings.setValue(L"InstalledEcuPanel/versionsGrid", korr::String(L"no layout"));
    panel = makePanel();
    EXPECT_EQ(panel->versionsGrid()->columnCount(), 3);
    // The width matches the one measured at the start, so neither the unreadable text nor the
    // narrower column from before had any effect.
    EXPECT_EQ(panel->versionsGrid()->columnWidth(1), fileByContent);
}

TEST_F(PanelFixture, PanelDestroyedWhileItsScanRunsIsLeftAlone)
{
    // The scan runs an event loop in which the panel's window may go (its
    // dialog closed): the refresh that started it touches nothing after.
    InstalledEcuPanel* panel = makePanel();
    // The weak reference turns null when the window is deleted, so the test can ask about the
    // panel without touching it.
    wxWeakRef<wxWindow> alive(panel);
    panel->setScanner([&](wxWindow*, InstalledEcuMap& result) {
        result["scanned"]["/x.vdf"].identity =
            vellora::EcuIdentity::fromJson(R"({"Name":"scanned","Version":"1"})");
        // Destroy() just queues the frame. The rounds below delete it with its panel while the
        // scanner is still running, as closing the dialog during a scan would do.
        frame->Destroy();
        // Keeps TearDown() from destroying the frame a second time.
        frame = nullptr;
        korr::testing::settle(5, korr::testing::Round::Yield);
        // Reports success with a row in the result, so the refresh has something it would show if
        // it went on with the panel.
        return true;
    });
    panel->installedOnlyBox()->SetValue(false);
    panel->installedOnlyBox()->toggled(false);
    // Confirms that the window really went during the scan; otherwise the test would prove
    // nothing.
    EXPECT_FALSE(alive);
    // The store's next change reaches no dead panel.
    install("e.vdf", "delta", "1");
    // Lets the store's change signal be handled. A connection left over from the deleted panel
    // would be called here.
    korr::testing::settle(5, korr::testing::Round::Yield);
}

TEST_F(PanelFixture, ScanOfTheStoreFolderFindsEveryDefinitionFile)
{
    // A file in the store's folder that is not installed.
    writeDefinition(dir / "store" / "loose.vdf", "loose", "1");
    InstalledEcuMap found;
    // Reads the files of the folder and not the store's list of entries, which is why the loose
    // file is found beside the installed ones.
    ASSERT_TRUE(InstalledEcuPanel::getAllVdfFiles(frame, found, EcuFilterOptions::fromBits(7),
                                                  store.get()));
    EXPECT_EQ(found.count("loose"), 1u);
    EXPECT_EQ(found.count("beta"), 1u);
    // The result is grouped by name and then by file, so the two versions of "beta" share one
    // group with two entries.
    EXPECT_EQ(found["beta"].size(), 2u);
}

TEST_F(PanelFixture, UninstallRemovesTheEntryAndDeleteAlsoTheFile)
{
    InstalledEcuPanel* panel = makePanel();
    std::vector<int> offered;
    int answer = wxID_CANCEL;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        offered.clear();
        auto& dialog = static_cast<gw::TaskDialog&>(shown);
        // Collects the command buttons alone. Other buttons that the dialog made fail the cast and
        // are left out.
        for (wxWindow* button : dialog.madeButtons)
            if (auto* link = dynamic_cast<gw::TaskButton*>(button))
                offered.push_back(link->GetId());
        return answer;
    });

    // Nothing selected: nothing asked.
    panel->uninstallSelected();
    EXPECT_TRUE(offered.empty());

    ASSERT_TRUE(panel->selectNameVersion("beta", "1"));
    // A copy, because the selected row and its entry go away with the uninstall while the file's
    // path is still needed afterwards.
    const vellora::InstalledEcu one = *panel->selectedInstalledEcu();
    panel->uninstallSelected();
    // "Uninstall" and "Delete".
    EXPECT_EQ(offered, (std::vector<int>{wxID_OK, wxID_DELETE}));
    // The answer was still Cancel, so the question alone changes nothing.
    EXPECT_EQ(store->installations().size(), 4u);

    answer = wxID_OK;
    panel->uninstallSelected();
    EXPECT_EQ(store->installations().size(), 3u);
    // Uninstalling takes the entry off the list but leaves the file on the disk. This is the
    // difference from Delete, checked further down.
    EXPECT_TRUE(korr::isRegularFile(one.fullInstallPath(*store)));

    answer = wxID_DELETE;
    ASSERT_TRUE(panel->selectNameVersion("beta", "2"));
    const vellora::InstalledEcu two = *panel->selectedInstalledEcu();
    panel->uninstallSelected();
    EXPECT_FALSE(korr::pathExists(two.fullInstallPath(*store)));
    EXPECT_EQ(store->installations().size(), 2u);
    korr::testing::settle(5, korr::testing::Round::Yield);
    // With both versions gone, the name "beta" goes from the list as well.
    EXPECT_EQ(names(*panel), (std::vector<korr::String>{"Alpha", "gamma"}));

    // A vanished file is removed without asking.
    ASSERT_TRUE(panel->selectNameVersion("gamma", "3"));
    // Removes the file behind the store's back, so the entry points to nothing.
    korr::deleteFile(panel->selectedInstalledEcu()->fullInstallPath(*store));
    // A mark that the runner would clear. Finding 42 afterwards shows that no dialog was opened.
    offered = {42};
    panel->uninstallSelected();
    EXPECT_EQ(offered, (std::vector<int>{42}));
    // Four at the start, less one uninstalled, one deleted and one vanished, leaves "Alpha".
    EXPECT_EQ(store->installations().size(), 1u);
}

TEST_F(PanelFixture, DeleteOfAReadOnlyFileShowsTheErrorAndKeepsTheEntry)
{
    const vellora::InstalledEcu entry = store->installations().front();
    const korr::String path = entry.fullInstallPath(*store);
    // The flag makes the deletion fail in a way that the test can undo later.
    ASSERT_TRUE(korr::setReadOnly(path, true));
    int boxes = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++boxes;
        return int(wxID_OK);
    });
    // The return value is true while the entry stays in the store and false once it is gone, as
    // the second call below shows. A caller must not read it as "deleted".
    EXPECT_TRUE(DeleteInstalledEcu(*store, entry, frame));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(korr::isRegularFile(path));
    EXPECT_EQ(store->installations().size(), 4u);
    // Without the flag the same entry can be deleted, which shows that the failed attempt left it
    // usable. No further box appears.
    korr::setReadOnly(path, false);
    EXPECT_FALSE(DeleteInstalledEcu(*store, entry, frame));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(store->installations().size(), 3u);
}

TEST_F(PanelFixture, ContextMenuStartsProgramsFromArgumentVectors)
{
    InstalledEcuPanel* panel = makePanel();
    std::vector<std::vector<std::string>> started;
    // Notes the arguments instead of starting a program. Returning true reports a successful
    // start.
    const InstalledEcuPanel::LauncherHook::Scope launcher(
        [&](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        });
    ASSERT_TRUE(panel->selectNameVersion("Alpha", "7"));
    const int row = panel->selectedVersionRow();
    const korr::String path = panel->selectedInstalledEcu()->fullInstallPath(*store);

    korr::testing::TempDir registry;
    // Optional, so that the redirected registry can end before the test does. It starts empty,
    // which means that no edit command is registered.
    std::optional<korr::platform::RegistryFolderScope> registryFolder(std::in_place,
                                                                      registry.path().string());
    // The edit command is kept after it was first looked up. It must be dropped after each change
    // of the registry, or the menu would go on showing the earlier state.
    resetDefinitionEditCommand();
    {
        std::unique_ptr<wxMenu> menu(panel->makeVersionsMenu(row));
        ASSERT_TRUE(menu);
        // Without a registered editor the menu leaves out "Edit" altogether.
        EXPECT_EQ(menu->GetMenuItemCount(), 1u);
        EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Open containing folder");
        // A click beside the rows gives -1, for which there is no menu. The caller owns the menu
        // that it gets for a real row.
        EXPECT_FALSE(panel->makeVersionsMenu(-1));
    }
    korr::platform::RegKey key = 0;
    ASSERT_EQ(korr::platform::regCreateKey(korr::platform::HKEY_CLASSES_ROOT,
                                           L"Vdf File\\shell\\edit\\command",
                                           korr::platform::KEY_ALL_ACCESS, key),
              0u);
    // The null name writes the key's default value, where a file type's command is kept. The
    // program's path holds a blank on purpose, so that splitting at blanks alone would break it.
    korr::platform::regSetString(key, nullptr, L"\"/opt/my editor/edit\" \"%1\"");
    korr::platform::regCloseKey(key);
    resetDefinitionEditCommand();
    {
        std::unique_ptr<wxMenu> menu(panel->makeVersionsMenu(row));
        ASSERT_EQ(menu->GetMenuItemCount(), 2u);
        EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Edit");
        // "Edit" is run before the folder item, so it is the first entry in `started`.
        EXPECT_TRUE(gw::runMenuItemHandler(*menu, menu->FindItemByPosition(1)->GetId()));
        EXPECT_TRUE(gw::runMenuItemHandler(*menu, menu->FindItemByPosition(0)->GetId()));
    }
    // The redirection ends first and the kept command is dropped after it. In the other order a
    // lookup in between could bring the test's editor back into later tests.
    registryFolder.reset();
    resetDefinitionEditCommand();

    ASSERT_EQ(started.size(), 2u);
    // The quoted path with its blank arrives as one argument and %1 is replaced by the file. The
    // quotes themselves are gone, because the arguments go to the program as a list and not
    // through a shell.
    EXPECT_EQ(started[0], (std::vector<std::string>{"/opt/my editor/edit", path.toUtf8()}));
    EXPECT_EQ(started[1][0], "gdbus");
    // The folder is shown by a D-Bus call to the desktop's file manager, whose ShowItems method
    // can mark the file in its folder.
    EXPECT_EQ(started[1][8], "org.freedesktop.FileManager1.ShowItems");
}

TEST_F(PanelFixture, PickerDialogAllowsOkOnlyWithAVersionRowAndKeepsItsGeometry)
{
    {
        InstalledEcuPickerDlg dialog(frame, korr::String(), store.get());
        EXPECT_EQ(dialog.GetTitle(), "Select ECU");
        // 320 x 320, wider when the versions' columns need it.
        EXPECT_EQ(dialog.GetSize().y, gw::scaleByDpi(&dialog, 320, 320).y);
        EXPECT_GE(dialog.GetSize().x, gw::scaleByDpi(&dialog, 320, 320).x);
        EXPECT_FALSE(dialog.okAllowed());
        dialog.panel()->namesGrid()->selectRow(0);
        // A name alone names no single definition, so OK stays blocked until a version row is
        // selected.
        EXPECT_FALSE(dialog.okAllowed());
        ASSERT_TRUE(dialog.selectNameVersion("beta", "2"));
        EXPECT_TRUE(dialog.okAllowed());
        // Loads the definition file of the selected row, so the version is checked in the file's
        // content and not just in the list.
        std::shared_ptr<vellora::Vdf> vdf = dialog.selectedDefinition();
        ASSERT_TRUE(vdf);
        EXPECT_EQ(vdf->identity().version(), "2");
        // A size unlike the default, so the second dialog can show that it was restored. It is
        // stored when the dialog goes at the end of this block.
        dialog.SetSize(560, 380);
    }
    EXPECT_FALSE(settings.value(InstalledEcuPickerDlg::kGeometryKey).toString().empty());
    InstalledEcuPickerDlg again(frame, korr::String("Choose"), store.get());
    EXPECT_EQ(again.GetTitle(), "Choose");
    EXPECT_EQ(again.GetSize(), wxSize(560, 380)) << "a geometry that fits is kept";
}

// Under the program's update-UI mode the shown dialog's OK button follows the
// selection from the idle time alone.
TEST_F(PanelFixture, PickerOkFollowsTheSelectionThroughTheProgramsUpdates)
{
    // Set before the dialog is made and held until the test ends. The button is updated through
    // update events in this mode.
    const gw::UiUpdateModeScope programMode;
    frame->Show();
    auto* dialog = new InstalledEcuPickerDlg(frame, korr::String(), store.get());
    dialog->Show();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return dialog->okButton()->IsShownOnScreen(); }));
    // Waits until the button has the wanted state and gives false when the time runs out. Nothing
    // here calls an update directly, so a true result means that idle time did the work.
    auto okSettlesTo = [&](bool enabled) {
        return korr::testing::settleUntil(
            [&] { return dialog->okButton()->IsEnabled() == enabled; }, korr::testing::kEventWait,
            korr::testing::Round::YieldPendingIdle);
    };
    // Checked first, because the later change to enabled would mean little if the button had been
    // enabled from the start.
    EXPECT_TRUE(okSettlesTo(false));
    ASSERT_TRUE(dialog->selectNameVersion("beta", "2"));
    EXPECT_TRUE(okSettlesTo(true));
    // Going back to disabled shows that the state follows the selection both ways.
    dialog->panel()->versionsGrid()->clearSelection();
    EXPECT_TRUE(okSettlesTo(false));
    dialog->Destroy();
}

TEST_F(PanelFixture, PickerFieldTakesTheRowChosenInTheDialog)
{
    auto* picker = new InstalledEcuPicker(frame, store.get());
    // Set before the signal is connected, so it is not part of the count.
    picker->setValue(EcuNameVersionPair{"beta", "1"});
    EXPECT_EQ(picker->text(), korr::String("beta 1"));
    int changes = 0;
    picker->changed.connect([&] { ++changes; });

    std::string preselected;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        auto& dialog = static_cast<InstalledEcuPickerDlg&>(shown);
        // Read before the selection is changed, to see which row the dialog opened with. It should
        // be the field's present value.
        preselected = dialog.panel()->selectedNameVersion().second;
        dialog.selectNameVersion("gamma", "3");
        return int(wxID_OK);
    });
    picker->choose();
    EXPECT_EQ(preselected, "1");
    EXPECT_EQ(picker->value(), (EcuNameVersionPair{"gamma", "3"}));
    EXPECT_EQ(picker->text(), korr::String("gamma 3"));
    EXPECT_EQ(picker->identity().name(), "gamma");
    // The dialog's answer changes name, version and text together but tells the owner once.
    EXPECT_EQ(changes, 1);

    // The same row again, or Cancel: no change.
    picker->choose();
    // The inner hook takes over from the one above until it goes out of scope, so the next dialog
    // is cancelled.
    const gw::ModalRunnerHook::Scope cancelling([](wxDialog&) { return int(wxID_CANCEL); });
    picker->choose();
    EXPECT_EQ(changes, 1);

    // A path without a readable definition empties the field; the earlier "gamma 3" must not stay
    // behind as though it belonged to that path.
    picker->setPath(korr::testing::pathText(dir / "incoming" / "missing.vdf"));
    EXPECT_TRUE(picker->text().empty());
    EXPECT_TRUE(picker->identity().empty());
}

TEST_F(PanelFixture, ScannedRowIsInstalledWhenPickedAndTheFlowGetsItsInstallation)
{
    InstalledEcuPanel* panel = makePanel();
    const korr::String loose = writeDefinition(dir / "incoming" / "loose.vdf", "loose", "4");
    // Gives a single file that lies outside the store, as a scan of the disk would, with its own
    // path as the install path.
    panel->setScanner([&](wxWindow*, InstalledEcuMap& result) {
        vellora::InstalledEcu entry(loose);
        entry.installPath = loose;
        entry.identity = vellora::EcuIdentity::fromJson(R"({"Name":"loose","Version":"4"})");
        result["loose"][loose.toUtf8()] = entry;
        return true;
    });
    panel->installedOnlyBox()->SetValue(false);
    panel->installedOnlyBox()->toggled(false);
    ASSERT_TRUE(panel->selectNameVersion("loose", "4"));
    // The row can be selected although it is not installed. This is the state in which picking it
    // has to install it.
    EXPECT_FALSE(store->isInstalled({panel->selectedInstalledEcu()->identity}));
    panel->installSelectedIfNeeded();
    // The selection still names the same identity after the installation, so a caller can go on
    // with the row.
    EXPECT_TRUE(store->isInstalled({panel->selectedInstalledEcu()->identity}));
    const std::size_t count = store->installations().size();
    // The second call finds the identity installed and adds no further entry.
    panel->installSelectedIfNeeded();
    EXPECT_EQ(store->installations().size(), count);

    // The flow's picker: the preselected identity is selected, Cancel
    // chooses nothing, OK gives the installation of the row.
    const InstalledEcuPickerRunnerHook::Scope picker(installedEcuPickerDialogRunner(store.get()));
    WxInstallPrompts prompts(frame);
    vellora::InstalledEcu chosen;
    EcuNameVersionPair preselected;
    int answer = wxID_CANCEL;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        // Notes the row that the dialog opened with, which must be the identity handed in by the
        // caller.
        preselected = static_cast<InstalledEcuPickerDlg&>(shown).panel()->selectedNameVersion();
        return answer;
    });
    const vellora::EcuIdentity gamma =
        vellora::EcuIdentity::fromJson(R"({"Name":"gamma","Version":"3"})");
    // Cancel is reported by false, and the caller then has no installation to use.
    EXPECT_FALSE(prompts.pickInstalled(&gamma, chosen));
    EXPECT_EQ(preselected, (EcuNameVersionPair{"gamma", "3"}));
    answer = wxID_OK;
    ASSERT_TRUE(prompts.pickInstalled(&gamma, chosen));
    EXPECT_EQ(chosen.identity.name(), "gamma");
    EXPECT_FALSE(chosen.installPath.empty());
}

TEST_F(PanelFixture, TheInstallationsDialogShowsThePanelAndGoesWhenClosed)
{
    frame->Show();
    // A weak reference, because the dialog deletes itself after closing and the test must be able
    // to see that.
    wxWeakRef<InstalledEcuDialog> dialog = new InstalledEcuDialog(frame, store.get());
    EXPECT_EQ(dialog->GetTitle(), "ECU Installations");
    // Compares the addresses: the panel works on the store it was given and not on one of its own.
    EXPECT_EQ(&dialog->panel()->store(), store.get());
    dialog->Show();
    korr::testing::settle(5, korr::testing::Round::Yield);
    EXPECT_EQ(names(*dialog->panel()), (std::vector<korr::String>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(dialog->closeButton()->GetLabelText(), "Close");
    // The panel takes the room the button leaves.
    const wxRect panel = dialog->panel()->GetRect();
    const wxRect close = dialog->closeButton()->GetRect();
    EXPECT_LE(panel.GetBottom(), close.GetTop());
    // Without this lower limit a panel squeezed to a thin strip above the button would pass the
    // check before.
    EXPECT_GT(panel.height, dialog->GetClientSize().y / 2);
    // Close ends it and takes it away.
    wxCommandEvent click(wxEVT_BUTTON, dialog->closeButton()->GetId());
    click.SetEventObject(dialog->closeButton());
    dialog->closeButton()->ProcessWindowEvent(click);
    // Closing queues the deletion, which happens in idle time. Idle processing is therefore run in
    // each round until the weak reference is null.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !dialog;
    });
    EXPECT_FALSE(dialog);
}

TEST_F(PanelFixture, InstallationsDialogPictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    frame->Show();
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            // Theme and scale are set before the dialog is made and end with the round, so the
            // four pictures do not affect each other.
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            auto* dialog = new InstalledEcuDialog(frame, store.get());
            dialog->Show();
            // A selected row also puts the selection's colours into the picture, in each theme.
            ASSERT_TRUE(dialog->panel()->selectNameVersion("beta", "2"));
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(300);
            const std::filesystem::path picture = korr::testing::screenshotPath(
                std::string("ecu-installations-") + (theme ? "dark-" : "light-") +
                std::to_string(scale) + ".png");
            wxBitmap shot;
            gw::renderWindowToBitmap(dialog, shot, 24);
            ASSERT_TRUE(shot.IsOk());
            const wxImage image = shot.ConvertToImage();
            EXPECT_TRUE(image.SaveFile(picture.string(), wxBITMAP_TYPE_PNG));
            korr::testing::expectLabelsRead(image, dialog);
            // Destroyed and pumped away while its theme and scale still hold, so no old dialog is
            // repainted under the next round's settings.
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

// The picker opens at a size that shows all it holds, light and dark, at
// 100 % and 150 %: no button or check box is cut at the dialog's edge or
// squeezed below its own size, none overlaps another, and the versions'
// columns fit their grid side by side (no column cut or pushed out of view).
TEST_F(PanelFixture, PickerDialogFitsWhatItHolds)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    frame->Show();
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            SCOPED_TRACE(std::to_string(theme) + "/" + std::to_string(scale));
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            // The dialog of the round before stored its size when it went. Left in place, that
            // size would be used again and the test would no longer see what the dialog chooses by
            // itself.
            settings.remove(korr::String(InstalledEcuPickerDlg::kGeometryKey));
            auto* dialog = new InstalledEcuPickerDlg(frame, korr::String(), store.get());
            ASSERT_TRUE(dialog->selectNameVersion("beta", "2"));
            dialog->Show();
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(300);

            // The smallest size is scaled with the display, so the same limit serves both 100 %
            // and 150 %.
            const wxSize least = gw::scaleByDpi(dialog, 320, 320);
            EXPECT_GE(dialog->GetSize().x, least.x);
            EXPECT_GE(dialog->GetSize().y, least.y);
            // The client area in screen coordinates, to compare with the controls' screen
            // rectangles. The controls have different parents, so their own positions could not be
            // compared directly.
            const wxRect client(dialog->GetClientAreaOrigin() + dialog->GetScreenPosition(),
                                dialog->GetClientSize());
            InstalledEcuPanel* panel = dialog->panel();
            std::vector<wxWindow*> controls;
            // The check box and two buttons belong to the panel and the other two buttons to the
            // dialog itself, so both lists of children are searched.
            for (wxWindow* child : panel->GetChildren())
                if (dynamic_cast<gw::Button*>(child) || dynamic_cast<gw::CheckBox*>(child))
                    controls.push_back(child);
            for (wxWindow* child : dialog->GetChildren())
                if (dynamic_cast<gw::Button*>(child))
                    controls.push_back(child);
            // A fixed count catches a control that was lost or given another parent; the loop
            // below would otherwise pass over it in silence.
            ASSERT_EQ(controls.size(), 5u) << "check box, Install, Uninstall, OK, Cancel";
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const wxRect rect = controls[i]->GetScreenRect();
                SCOPED_TRACE(controls[i]->GetLabel().ToStdString());
                EXPECT_TRUE(client.Contains(rect)) << "cut at the edge";
                EXPECT_GE(rect.width, controls[i]->GetBestSize().x) << "squeezed";
                // Starts after `i`, so each pair is compared once and no control with itself: five
                // controls give ten pairs.
                for (std::size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(rect.Intersects(controls[j]->GetScreenRect()))
                        << controls[j]->GetLabel().ToStdString();
            }
            // The columns share the grid's width by their contents' widths:
            // none is cut while the grid is as wide as their sum.
            const gw::ModelGridAuto* versions = panel->versionsGrid();
            const auto* axis =
                dynamic_cast<const korr::gui::GridAxisAutoVariable*>(&versions->columnAxis());
            // The sum of widths exists just for this kind of axis, so another one ends the test
            // here instead of leading to a null pointer below.
            ASSERT_NE(axis, nullptr);
            // The sum may be fractional while the grid's width is in whole pixels, so it is
            // rounded up: 241.3 needs 242 pixels.
            EXPECT_GE(versions->viewport()->GetClientSize().x, int(std::ceil(axis->weightSum())))
                << "columns cut";

            const std::filesystem::path picture = korr::testing::screenshotPath(
                std::string("select-ecu-") + (theme ? "dark-" : "light-") + std::to_string(scale) +
                ".png");
            wxBitmap shot;
            gw::renderWindowToBitmap(dialog, shot, 24);
            ASSERT_TRUE(shot.IsOk());
            const wxImage image = shot.ConvertToImage();
            EXPECT_TRUE(image.SaveFile(picture.string(), wxBITMAP_TYPE_PNG));
            korr::testing::expectLabelsRead(image, dialog);
            // The dialog must be gone before the next round, and its geometry is stored on the
            // way, which is why each round begins by removing that setting.
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace
} // namespace txcore
