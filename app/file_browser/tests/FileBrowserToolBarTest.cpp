// The file browser's tool bar over a real panel on the test display: its
// tools, the ECU selectors and folders, the root folder and the favourites.
#include "app/file_browser/FileBrowserToolBar.h"

#include "app/file_browser/FileBrowserPanel.h"
#include "app/layout_model/EcuFileFilter.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileListModel.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace filebrowsertoolbartest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

String pathText(const fs::path& path)
{
    return korr::testing::pathText(path);
}

// Only the name and version are set; they are what the selectors list and what the filters and
// folder names are made of.
vellora::InstalledEcu installed(const char* name, const char* version)
{
    vellora::InstalledEcu ecu;
    ecu.identity.setString("Name", name);
    ecu.identity.setString("Version", version);
    return ecu;
}

// The tool bar above a real panel in one frame, wired as an owner would do it. The frame owns
// both, so TearDown destroys only the frame.
class ToolBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the root itself is made: the folders of single ECUs are missing, so tests that
        // choose one meet the offer to create it.
        root = dir / "Calibrations";
        fs::create_directories(root);
        frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(10, 10), wxSize(900, 500));
        bar = new txcore::FileBrowserToolBar(frame);
        panel = new txcore::FileBrowserPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        bar->setFileTypes(String(".cal"));
        bar->setFavouritesFolder(pathText(dir / "favourites" / "cal"));
        // The bar and the panel are made apart; this ties them, and the tools then act on this
        // panel and its file list.
        bar->setPanel(panel);
        bar->buildTools();
        bar->setRootFolder(pathText(root));
        bar->setFolderWord(String("calibration"));
        bar->fillEcuNames(ecus);
        bar->fillEcuVersions(ecus);
        frame->Show();
        // The panel starts in the parent of the root folder, so a test can see whether a tool
        // really moved it to the root.
        panel->setFolder(pathText(dir.path()));
    }
    void TearDown() override { frame->Destroy(); }

    void click(const char* label)
    {
        gw::Action* action = bar->action(String(label));
        // A failed assertion leaves only this helper, not the test that called it; the return
        // still keeps the null action from being triggered.
        ASSERT_NE(action, nullptr) << label;
        gw::ActionEventArgs args;
        args.action = action;
        // The action goes through the application's one action handler, as a click on the tool
        // does, so the bar must be registered there to get it.
        gw::ActionHandler::instance().trigger(args);
    }
    void choose(wxComboBox* box, const char* text)
    {
        // The search minds the case. SetSelection sends no event by itself, so the one a user's
        // choice would cause is sent by hand.
        box->SetSelection(box->FindString(text, true));
        wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    fs::path root;
    // ECU1 stands twice, with two versions; "../up" and "a/b" hold separators that must not become
    // folders; the long name tries the limit of the selectors' width.
    const std::vector<vellora::InstalledEcu> ecus = {
        installed("ECU1", "v1"), installed("ECU1", "v2"), installed("../up", "a/b"),
        installed("A rather long ECU name that needs room", "1")};
    wxFrame* frame = nullptr;
    txcore::FileBrowserToolBar* bar = nullptr;
    txcore::FileBrowserPanel* panel = nullptr;
};

TEST_F(ToolBar, ToolsStandInOrderAndStartUnticked)
{
    EXPECT_EQ(bar->toolLabels(),
              (std::vector<String>{"Back", "Forward", "Up", "Refresh", "New Folder",
                                   "Goto Root Folder", "Set As Root Folder", "Show Folder Tree",
                                   "Show Places", "Use ECU Folders", "Use ECU Version Folders",
                                   "Add Favourite", "Remove Favourite"}));
    for (const char* toggle :
         {"Show Folder Tree", "Show Places", "Use ECU Folders", "Use ECU Version Folders"})
        EXPECT_FALSE(bar->action(String(toggle))->isChecked()) << toggle;
    // Version folders lie inside ECU folders, so this tool stays disabled until ECU folders are in
    // use.
    EXPECT_FALSE(bar->action(String("Use ECU Version Folders"))->isEnabled());
    // The shortcut follows the label after a tab.
    EXPECT_EQ(bar->action(String("Refresh"))->tooltip(), String("Refresh\tF5"));
    EXPECT_FALSE(bar->showFolderTree());
    EXPECT_TRUE(bar->showPlaces());
    EXPECT_TRUE(gw::ActionHandler::instance().isRegistered(bar));

    // One click has to change both the bar's own state and the panel's options; the second click
    // takes both back.
    click("Show Folder Tree");
    EXPECT_TRUE(bar->showFolderTree());
    EXPECT_TRUE(panel->options().showFolderTree);
    click("Show Folder Tree");
    EXPECT_FALSE(panel->options().showFolderTree);

    // This gives the history two entries, the temporary folder and the root, which is what Back
    // and Forward need to have somewhere to go.
    panel->setFolder(pathText(root));
    click("Back");
    EXPECT_EQ(panel->folder(), pathText(dir.path()));
    click("Forward");
    EXPECT_EQ(panel->folder(), pathText(root));
    click("Up");
    EXPECT_EQ(panel->folder(), pathText(dir.path()));
    click("Goto Root Folder");
    EXPECT_EQ(panel->folder(), pathText(root));
}

TEST_F(ToolBar, SelectorsMakeTheFilterAndTheEcuFolder)
{
    int asked = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) -> int {
        // Counts the dialogs and answers Yes to each, so the missing ECU folders are created on
        // the way.
        ++asked;
        return wxID_YES;
    });
    bar->setUseEcuFolders(true);
    bar->setUseVersionFolders(true);
    bar->applyNameFilter();
    EXPECT_EQ(bar->namePattern(), String("*.cal"));
    EXPECT_EQ(panel->fileList()->filter(), String("*.cal"));
    EXPECT_EQ(bar->nameSuffix(), String(".cal"));
    // With both selectors at (All) there is no ECU to name a folder after, so the panel goes to
    // the root and no question is needed.
    EXPECT_EQ(panel->folder(), pathText(root)) << "both (All): the root itself";

    choose(bar->nameSelector(), "ECU1");
    EXPECT_EQ(bar->namePattern(), String("*.ECU1.*.cal"));
    // The suffix completes the name of one file, and without a version there is no full ECU part
    // to add. The filter can put "*" in the version's place; a file name cannot.
    EXPECT_EQ(bar->nameSuffix(), String(".cal"));
    EXPECT_EQ(panel->folder(), pathText(root / "ECU1")) << "no version folder for (All)";
    EXPECT_EQ(asked, 1) << "the missing folder was offered";

    // With name and version both chosen the suffix carries them, and the version's folder is used
    // below that of the ECU.
    choose(bar->versionSelector(), "v2");
    EXPECT_EQ(bar->namePattern(), String("*.ECU1.v2.cal"));
    EXPECT_EQ(bar->nameSuffix(), String(".ECU1.v2.cal"));
    EXPECT_EQ(panel->folder(), pathText(root / "ECU1" / "v2"));

    // Separators in a definition's name or version never leave the root.
    choose(bar->nameSelector(), "../up");
    choose(bar->versionSelector(), "a/b");
    EXPECT_EQ(panel->folder(), pathText(root / ".._up" / "a_b"));
    // The three dots are the one that parts the fields and the two that begin ".._up". Filter,
    // suffix and folder use the same cleaned names, so files saved with the suffix are found by
    // the filter.
    EXPECT_EQ(bar->namePattern(), String("*..._up.a_b.cal"));
    EXPECT_EQ(bar->nameSuffix(), String("..._up.a_b.cal"));

    // Turning ECU folders off disables the version tool but keeps its tick.
    gw::Action* versions = bar->action(String("Use ECU Version Folders"));
    EXPECT_TRUE(versions->isChecked());
    click("Use ECU Folders");
    EXPECT_FALSE(bar->useEcuFolders());
    EXPECT_FALSE(versions->isEnabled());
    // The tick is kept so that turning ECU folders on again brings back the user's earlier choice.
    EXPECT_TRUE(versions->isChecked());
}

TEST_F(ToolBar, TheOwnerSetsOrLocksTheEcu)
{
    bar->setEcuName(String("ECU1"));
    bar->setEcuVersion(String("v1"));
    EXPECT_EQ(bar->namePattern(), String("*.ECU1.v1.cal"));
    // An empty version or name means (All), not an ECU without one: the field becomes "*", or
    // drops out of the pattern when the name is empty too.
    bar->setEcuVersion(String());
    EXPECT_EQ(bar->namePattern(), String("*.ECU1.*.cal"));
    bar->setEcuName(String());
    EXPECT_EQ(bar->namePattern(), String("*.cal"));
    // Setting the ECU from code filters the list at once, as a choice by the user does.
    EXPECT_EQ(panel->fileList()->filter(), String("*.cal"));

    vellora::EcuIdentity identity;
    identity.setString("Name", "ECU 9");
    identity.setString("Version", "r2");
    // This ECU is not among those the selectors were filled with: locking replaces the list with
    // this one entry, leaving nothing else to choose. The blank in "ECU 9" stays in the suffix and
    // the filter.
    bar->lockEcu(identity);
    EXPECT_EQ(bar->nameSelector()->GetCount(), 1u);
    EXPECT_EQ(bar->versionSelector()->GetStringSelection(), "r2");
    EXPECT_EQ(bar->nameSuffix(), String(".ECU 9.r2.cal"));
    EXPECT_EQ(panel->fileList()->filter(), String("*.ECU 9.r2.cal"));
}

TEST_F(ToolBar, WithoutARootTheUserIsAsked)
{
    // SetUp gave the bar a root; without one, turning ECU folders on has to ask where they should
    // lie.
    bar->setRootFolder(String());
    std::vector<String> roots;
    bar->rootFolderChanged.connect([&](const String& folder) { roots.push_back(folder); });
    String question;
    int answer = wxID_NO;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            question = String(box->GetMessage());
        return answer;
    });
    click("Use ECU Folders");
    // The word "calibration" comes from setFolderWord, and the folder proposed is the one the
    // panel shows now.
    EXPECT_EQ(question, "A base calibration folder has not been configured.\nSet it to the "
                        "current folder?\n\"" +
                            pathText(dir.path()) + "\"");
    // Without a root there is nowhere to put ECU folders, so after No both the state and the tick
    // of the tool go back to off.
    EXPECT_FALSE(bar->useEcuFolders()) << "No turns ECU folders off";
    EXPECT_FALSE(bar->action(String("Use ECU Folders"))->isChecked());
    EXPECT_TRUE(roots.empty());

    answer = wxID_YES;
    click("Use ECU Folders");
    EXPECT_TRUE(bar->useEcuFolders());
    EXPECT_EQ(roots, std::vector<String>{pathText(dir.path())});
    // After Yes the bar only reports the folder. An owner that wants it as the root has to pass it
    // back through setRootFolder; here nobody does, so the root stays empty.
    EXPECT_TRUE(bar->rootFolder().empty()) << "the owner keeps the new root";

    panel->setFolder(pathText(root));
    // Unlike the answer to the question, this tool sets the bar's own root at once and reports it
    // as well.
    click("Set As Root Folder");
    EXPECT_EQ(bar->rootFolder(), pathText(root));
    EXPECT_EQ(roots.back(), pathText(root));
}

TEST_F(ToolBar, FavouritesAreAddedFollowedAndRemoved)
{
    fs::create_directories(dir / "TXv4 maps");
    panel->setFolder(pathText(dir / "TXv4 maps"));
    String title;
    String proposed;
    // The runner reads the typed text and the answer anew for each dialog, so changing them
    // prepares the next prompt.
    String typed = "Maps";
    int answer = wxID_OK;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        title = String(dialog.GetTitle());
        if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(&dialog)) {
            // The proposal has to be read before the typed text replaces it in the prompt.
            proposed = String(prompt->GetValue());
            prompt->SetValue(typed);
        }
        return answer;
    });
    int changes = 0;
    bar->favouritesChanged.connect([&] { ++changes; });

    // Two ways to add nothing: the prompt is cancelled although a name stands in it, then
    // confirmed with blanks only.
    answer = wxID_CANCEL;
    click("Add Favourite");
    typed = "  ";
    answer = wxID_OK;
    click("Add Favourite");
    EXPECT_EQ(bar->favourites().count(), 0) << "cancelled or empty: none added";
    EXPECT_EQ(title, String("TXv4 - Add Favourite"));
    // The name proposed is that of the folder shown, without its path.
    EXPECT_EQ(proposed, String("TXv4 maps"));

    bar->addFavouritePlaces();
    // Counted while there are no favourites, so this is the number of the desktop's own places. A
    // new favourite is appended and gets this number as its row.
    const int places = panel->places()->places().count();
    typed = "Maps";
    click("Add Favourite");
    ASSERT_EQ(bar->favourites().count(), 1);
    ASSERT_EQ(panel->places()->places().count(), places + 1) << "the favourite is a place";
    EXPECT_EQ(panel->places()->places().at(places)->displayName(), String("Maps"));
    // The two tries that added nothing must not have reported a change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->favouriteSelector()->GetSelection(), 0);
    const fs::path link(bar->favourites().at(0).linkFile.toUtf8());
    EXPECT_TRUE(fs::is_regular_file(link));

    // The selector follows the folder: cleared elsewhere, back on return.
    panel->setFolder(pathText(dir.path()));
    EXPECT_EQ(bar->favouriteSelector()->GetSelection(), wxNOT_FOUND);
    // Choosing a favourite opens its target folder, which selects the same entry again.
    choose(bar->favouriteSelector(), "Maps");
    EXPECT_EQ(panel->folder(), pathText(dir / "TXv4 maps"));

    bar->addFavouritePlaces();
    // The favourite became a place when it was added; putting all favourites in again must skip
    // those already there.
    EXPECT_EQ(panel->places()->places().count(), places + 1) << "listed once";

    // A link that cannot be deleted stays.
    fs::rename(link, dir / "moved");
    fs::create_directories(link / "inside");
    click("Remove Favourite");
    // The link is still on the disk, so dropping only the row would let it come back at the next
    // load.
    EXPECT_EQ(bar->favourites().count(), 1);
    fs::remove_all(link);
    fs::rename(dir / "moved", link);
    click("Remove Favourite");
    EXPECT_EQ(bar->favourites().count(), 0);
    EXPECT_FALSE(fs::exists(link));
    // One change for adding and one for the removal that worked; the removal that failed reports
    // none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bar->favouriteSelector()->GetCount(), 0u);
    EXPECT_EQ(panel->places()->places().count(), places) << "its place goes with it";
}

TEST_F(ToolBar, SelectorsWidenToAtMostTheirLimitAndNeverNarrow)
{
    // The width grows to the best one but not past 120 pixels at 100 percent, and never shrinks: a
    // best of 300 gives 120, a best of 60 leaves 80. The limit grows with the scale, so 150
    // percent allows 120 * 150 / 100 = 180. The height is the larger of the two and has no limit.
    const struct
    {
        wxSize before, best;
        int dpi;
        wxSize expected;
    } cases[] = {
        {{80, 20}, {60, 24}, 100, {80, 24}},
        {{80, 20}, {100, 18}, 100, {100, 20}},
        {{80, 20}, {300, 20}, 100, {120, 20}},
        {{120, 30}, {400, 20}, 150, {180, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txcore::FileBrowserToolBar::selectorSize(c.before, c.best, c.dpi), c.expected);
    const int before = bar->nameSelector()->GetSize().x;
    choose(bar->nameSelector(), "A rather long ECU name that needs room");
    EXPECT_GE(bar->nameSelector()->GetSize().x, before);
    // The same limit, worked out for the display the test runs on, so the check holds at any
    // scale.
    EXPECT_LE(bar->nameSelector()->GetSize().x, gw::dpiPercent(bar) * 120 / 100);
}

TEST(FileBrowserToolBarText, LabelsGoBelowTheIconsOnlyWhenTheWholeBarFits)
{
    // An exact fit still shows the labels (1100 of 1100), and one pixel less drops them. A width
    // of 0 is no usable measure, so it gives no labels even with 900 pixels free.
    const struct
    {
        int available, withText;
        bool text;
    } cases[] = {{1200, 1100, true}, {1100, 1100, true}, {1099, 1100, false}, {900, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(txcore::FileBrowserToolBar::showsTextFor(c.available, c.withText), c.text)
            << c.available << " " << c.withText;
}

TEST_F(ToolBar, ANarrowBarDropsItsLabelsAndKeepsTheSelectorsInView)
{
    const int withText = bar->widthWithText();
    // The frame widths below are set 40 pixels to either side of this one, which means nothing if
    // it is 0.
    ASSERT_GT(withText, 0);
    const auto inView = [this](wxWindow* control) {
        const wxRect shown = control->GetRect();
        // The rectangle is in the bar's client coordinates, and GetRight is the last pixel inside
        // it, so it must be less than the client width, not equal.
        return control->IsShown() && shown.GetRight() < bar->GetClientSize().x;
    };
    // Wide enough: the labels stand below the icons, and the bar is taller.
    frame->SetClientSize(withText + 40, 500);
    frame->Layout();
    // The labels may be switched while pending events are handled, so the events must run before
    // the state is read.
    korr::testing::settle();
    ASSERT_TRUE(bar->showsToolText());
    const int tall = bar->GetSize().y;
    EXPECT_TRUE(inView(bar->favouriteSelector()));
    // Narrower: icons only, every selector still in view, and back again.
    frame->SetClientSize(withText - 40, 500);
    frame->Layout();
    korr::testing::settle();
    EXPECT_FALSE(bar->showsToolText());
    // Without the labels the bar also gives back their height, which the panel below it gains.
    EXPECT_LT(bar->GetSize().y, tall);
    for (wxWindow* control :
         {bar->nameSelector(), bar->versionSelector(), bar->favouriteSelector()})
        EXPECT_TRUE(inView(control)) << control->GetName();
    // Back at the first width the labels must return: dropping them may not last.
    frame->SetClientSize(withText + 40, 500);
    frame->Layout();
    korr::testing::settle();
    EXPECT_TRUE(bar->showsToolText());
}

TEST(FileBrowserToolBarPicture, TheBrowserWithItsToolsPlacesAndFavourite)
{
    // Saving as PNG needs its image handler; the check keeps a second one from being added when
    // another test has done it already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    fs::create_directories(dir / "Calibrations" / "ECU1");
    for (const char* name : {"base.ECU1.v2.cal", "race.ECU1.v2.cal", "notes.txt"})
        std::ofstream(dir / "Calibrations" / "ECU1" / name) << "x";
    // Four pictures, one for each scale and theme, each with windows of its own. The temporary
    // folder is shared by all of them, and so are the favourites saved in it.
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Theme and scale are set before the windows are made, so these are built with them,
            // and both last until the end of the pass, after the frame is gone.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // At 100 % a wide browser has room for the labels below the
            // tools; at 150 % the browser takes the whole of a 1280-pixel
            // display, and the tools drop their labels to fit.
            auto* frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(0, 0),
                                      wxSize(scale == 100 ? 1800 : 1280, 420 * scale / 100));
            auto* bar = new txcore::FileBrowserToolBar(frame);
            auto* panel = new txcore::FileBrowserPanel(frame);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(bar, 0, wxEXPAND);
            sizer->Add(panel, 1, wxEXPAND);
            frame->SetSizer(sizer);
            bar->setFileTypes(String(".cal"));
            bar->setFavouritesFolder(pathText(dir / "fav"));
            bar->setPanel(panel);
            bar->buildTools();
            bar->setRootFolder(pathText(dir / "Calibrations"));
            bar->fillEcuNames({installed("ECU1", "v2")});
            bar->fillEcuVersions();
            panel->setFolder(pathText(dir / "Calibrations" / "ECU1"));
            // The favourite saved in the first pass is on the disk for the later ones; adding it
            // each time would list it up to four times.
            if (bar->favourites().count() == 0)
                bar->favourites().add(panel->currentItemPath(), String("ECU1 maps"));
            bar->addFavouritePlaces();
            bar->setShowFolderTree(true);
            bar->setShowPlaces(true);
            // Filters the list to "*.ECU1.*.cal", which leaves out notes.txt and gives the two
            // rows waited for below.
            bar->setEcuName(String("ECU1"));
            frame->Show();
            frame->Layout();
            // The two ECU1 calibrations are listed before the picture.
            EXPECT_TRUE(korr::testing::pumpUntil(
                [&] { return panel->fileList()->fileModel()->rowCount() == 2; }));
            korr::testing::settle();
            wxBitmap shot;
            gw::renderWindowToBitmap(frame, shot, 24);
            EXPECT_GT(shot.GetWidth(), 500);
            // Checks that the two frame widths do what they were chosen for; if it fails, the
            // width needed for the labels is printed.
            EXPECT_EQ(bar->showsToolText(), scale == 100) << bar->widthWithText();
            shot.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(std::string("file_browser_toolbar_") +
                                              (mode ? "dark_" : "light_") + std::to_string(scale) +
                                              ".png")
                    .string(),
                wxBITMAP_TYPE_PNG);
            frame->Destroy();
            // Destroying a frame only marks it for deletion at a later idle moment; letting the
            // events run now removes it while its theme and scale are still in force.
            korr::testing::settle();
        }
}

} // namespace filebrowsertoolbartest
