// The object selection dialog over a definition's maps: the search
// patterns, the category tree (a parent hides its sub-categories' members),
// the state a second dialog restores, multiple selection on the current page
// only, "Select None" as an OK with nothing, placement at a point, the pick
// functions' titles, and pictures light and dark.
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/object_select/WildcardPatterns.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/settings/UserSettings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

using namespace korr;

namespace object_select_test {

namespace gw = korr::gui::wx;

std::vector<std::string> utf8(const std::vector<String>& names)
{
    // Plain std::string lists compare directly with literal vectors, and a failed EXPECT_EQ prints
    // readable names.
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(name.toUtf8());
    return out;
}

TEST(WildcardPatternsTest, SearchTextsAndTheirMatches)
{
    struct Case
    {
        const char* search;
        const char* name;
        bool matches;
    };
    // Letter case is ignored, and "?" needs one character to stand for, so "rpm?" takes "RPM1" but
    // not "Engine rpm". In a list, the text before the semicolon is not open at its end: "lam;ign"
    // takes "Base lam" but refuses "Lambda", while "lam" alone takes "Lambda Target". "*" takes
    // even an empty name, whereas an empty search matches nothing.
    const Case cases[] = {
        {"rpm?", "RPM1", true},
        {"rpm?", "xrpm2", true},
        {"rpm?", "Engine rpm", false},
        {"lam", "Lambda Target", true},
        {"lam;ign", "Ign Map", true},
        {"lam;ign", "Base lam", true},
        {"lam;ign", "Lambda", false},
        {"*", "anything", true},
        {"*", "", true},
        {"a**b", "axxb", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        const WildcardPatterns patterns = WildcardPatterns::fromSearchText(String(c.search));
        // The loop goes on after a failed row, so the message names the search and the name it
        // belongs to.
        EXPECT_EQ(patterns.matches(String(c.name)), c.matches) << c.search << " / " << c.name;
    }
    EXPECT_EQ(WildcardPatterns::fromSearchText(String("lam;ign")).count(), 2u);
    // Typed text gives a bounded number of patterns.
    std::string many;
    // A thousand entries, to go past the cap. The comparison below is exact, so a kMaxPatterns
    // raised beyond what this text can fill would need a longer text.
    for (int i = 0; i < 1000; ++i)
        many += "x;";
    EXPECT_EQ(WildcardPatterns::fromSearchText(String(many)).count(),
              WildcardPatterns::kMaxPatterns);
}

class SelectDialogTest : public ::testing::Test
{
protected:
    SelectDialogTest()
    {
        // The order of creation counts: the tests index maps[3] ("Lambda Target") and maps[4]
        // ("Ign Map"), and "RPM1" must be first in the definition's order for the sorting checks.
        for (const char* name : {"RPM1", "xrpm2", "Engine rpm", "Lambda Target", "Ign Map"}) {
            vellora::Map* map = vdf.createMap();
            map->setName(String(name));
            maps.push_back(map);
        }
        table = vdf.createTable();
        table->setName(String("Trim Table"));
        fuel = vdf.createCategory();
        fuel->setName(String("fuel"));
        fuel->setTitle(String("Fuel"));
        boost = vdf.createCategory();
        boost->setName(String("fuel.boost"));
        boost->setTitle(String("Boost"));
        boost->setParent(fuel->vdfIndex());
        // One map goes directly into the parent and another only into its sub-category, so a
        // parent that also listed its sub-category's members would show two rows instead of one.
        // The other three maps have no category.
        maps[3]->asVdfItem()->addCategory(fuel->vdfIndex());
        maps[4]->asVdfItem()->addCategory(boost->vdfIndex());
        mapList = RCPtr<VdfObjectModel<vellora::Map>>(new VdfObjectModel<vellora::Map>(&vdf));
        mapList->setTitle(String("Maps"));
        tableList = RCPtr<VdfObjectModel<vellora::Table>>(new VdfObjectModel<vellora::Table>(&vdf));
        tableList->setTitle(String("Tables"));
        // The last search, the last category and the user settings outlive a dialog and are shared
        // by the tests, so they are put back here. Sort mode and grouping are not among them: a
        // test that changes those has to restore them itself.
        VdfObjectSelectDialog::lastSearchText().clear();
        VdfObjectSelectDialog::lastCategoryName().clear();
        UserSettings::instance().options().objectSelectShowCategories = true;
        UserSettings::instance().options().objectSelectCategoriesWidth = -1;
        UserSettings::instance().options().objectSelectWidth = 0;
        UserSettings::instance().options().objectSelectHeight = 0;
        frame = new wxFrame(nullptr, wxID_ANY, "select");
    }
    ~SelectDialogTest() override
    {
        // This body runs before the members are destroyed, so the frame goes and the pending
        // events are handled while the definition and the lists still exist.
        delete frame;
        korr::testing::pumpEvents();
    }
    // Members are destroyed in reverse order: the lists go before the definition they point to,
    // and the graphics scope goes last.
    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    std::vector<vellora::Map*> maps;
    vellora::Table* table = nullptr;
    vellora::Category* fuel = nullptr;
    vellora::Category* boost = nullptr;
    RCPtr<VdfObjectModel<vellora::Map>> mapList;
    RCPtr<VdfObjectModel<vellora::Table>> tableList;
    wxFrame* frame = nullptr;
};

TEST_F(SelectDialogTest, SearchAndCategoriesFilterTheRows)
{
    VdfObjectSelectDialog dialog(frame, String("Pick Map"), &vdf);
    dialog.setList(mapList.get());
    ASSERT_TRUE(dialog.hasCategoryTree());
    ASSERT_NE(dialog.categoriesCheck(), nullptr);
    // All five maps appear in name order although they were created in another. The dialog takes
    // an empty search as no filter, unlike WildcardPatterns, where it matches nothing.
    EXPECT_EQ(
        utf8(dialog.shownNames()),
        (std::vector<std::string>{"Engine rpm", "Ign Map", "Lambda Target", "RPM1", "xrpm2"}));
    dialog.setSearchText(String("rpm?"));
    EXPECT_EQ(utf8(dialog.shownNames()), (std::vector<std::string>{"RPM1", "xrpm2"}));
    dialog.setSearchText(String("*"));
    EXPECT_EQ(dialog.shownNames().size(), 5u);
    // "Lambda Target" drops out because "lam" stands before the semicolon and so has to end the
    // name.
    dialog.setSearchText(String("lam;ign"));
    EXPECT_EQ(utf8(dialog.shownNames()), (std::vector<std::string>{"Ign Map"}));
    // Without this the search would still hide rows, and the category checks below would see both
    // filters at once.
    dialog.clearSearch();
    // The parent category shows its own member, not its sub-category's.
    dialog.selectCategory(fuel);
    EXPECT_EQ(utf8(dialog.shownNames()), (std::vector<std::string>{"Lambda Target"}));
    dialog.selectCategory(boost);
    EXPECT_EQ(utf8(dialog.shownNames()), (std::vector<std::string>{"Ign Map"}));
    dialog.selectCategory(nullptr);
    EXPECT_EQ(dialog.shownNames().size(), 5u);

    // Sorting: descending, then the definition's order.
    dialog.cycleSort();
    EXPECT_EQ(dialog.shownNames().front(), String("xrpm2"));
    dialog.cycleSort();
    EXPECT_EQ(dialog.shownNames().front(), String("RPM1"));
    // The sort mode is kept in the user settings, so a third step closes the cycle instead of
    // leaving the definition's order to the next test.
    dialog.cycleSort();
}

TEST_F(SelectDialogTest, ASecondDialogRestoresSearchCategorySortAndGrouping)
{
    {
        // The block destroys the first dialog before the settings are read and the second one is
        // built, so what is restored can only come from the shared state.
        VdfObjectSelectDialog dialog(frame, String("Pick Map"), &vdf);
        dialog.setList(mapList.get());
        dialog.setSearchText(String("a"));
        dialog.selectCategory(boost);
        dialog.cycleSort();
        dialog.setGrouped(true);
    }
    // One step on from ascending gives 2, the descending mode.
    EXPECT_EQ(int(UserSettings::instance().options().objectSelectSort), 2);
    EXPECT_TRUE(UserSettings::instance().options().objectSelectGroup);
    VdfObjectSelectDialog again(frame, String("Pick Map"), &vdf);
    again.setList(mapList.get());
    EXPECT_EQ(String(again.searchField()->GetValue()), String("a"));
    EXPECT_EQ(again.selectedCategory(), boost);
    EXPECT_EQ(again.sortState(), 2);
    // Both restored filters work together: "Lambda Target" also contains an "a", but only "Ign
    // Map" is in the boost category.
    EXPECT_EQ(utf8(again.shownNames()), (std::vector<std::string>{"Ign Map"}));
    // The fixture does not reset these two, so later tests would otherwise start descending and
    // grouped.
    UserSettings::instance().options().objectSelectSort = ModelSortMode::Ascending;
    UserSettings::instance().options().objectSelectGroup = false;
}

TEST_F(SelectDialogTest, WithoutCategoriesThereIsNoTreeAndTheDialogIsNarrow)
{
    // A separate definition is needed because the fixture's has categories. It is declared before
    // the list and the dialog, so it outlives both.
    vellora::Vdf plain;
    plain.createMap()->setName(String("only"));
    RCPtr<VdfObjectModel<vellora::Map>> list(new VdfObjectModel<vellora::Map>(&plain));
    VdfObjectSelectDialog dialog(frame, String("Pick Map"), &plain);
    dialog.setList(list.get());
    EXPECT_FALSE(dialog.hasCategoryTree());
    EXPECT_EQ(dialog.categoriesCheck(), nullptr);
    // The fixture set the stored width to 0, so 250 is not a size left behind by an earlier
    // dialog.
    EXPECT_EQ(dialog.GetSize().x, 250);
}

TEST_F(SelectDialogTest, MultipleSelectionReturnsTheCurrentPageAndNoneReturnsNothing)
{
    VdfObjectSelectDialog dialog(frame, String("Pick"), &vdf);
    dialog.setMultipleSelection(true);
    dialog.setLists({mapList.get(), tableList.get()});
    EXPECT_FALSE(dialog.okButton()->IsEnabled());
    // The tables page gets its row first, so the type check below would notice if a pick from a
    // page no longer in front were returned.
    dialog.pages()->SetSelection(1);
    dialog.selectRow(1);
    dialog.pages()->SetSelection(0);
    dialog.selectRow(1);
    // The second argument adds the row to the selection instead of replacing it, which is why two
    // objects come back.
    dialog.selectRow(2, true);
    EXPECT_TRUE(dialog.okButton()->IsEnabled());
    std::vector<vellora::MetaObject*> picked;
    dialog.selectedObjects(picked);
    ASSERT_EQ(picked.size(), 2u);
    for (vellora::MetaObject* object : picked)
        EXPECT_NE(dynamic_cast<vellora::Map*>(object), nullptr);
    dialog.selectNone();
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // An OK alone does not prove that something was picked: a caller also has to test the object
    // for null.
    EXPECT_EQ(dialog.selectedObject(), nullptr);

    dialog.selectObject(maps[3]);
    EXPECT_EQ(dialog.selectedObject(), maps[3]);
}

TEST(SelectDialogPlacement, CentredOnThePointAndKeptInside)
{
    const wxRect area(0, 0, 1000, 800);
    // Half the size is taken off the point: 500 - 100 = 400 and 400 - 50 = 350.
    EXPECT_EQ(VdfObjectSelectDialog::placeAtPoint(area, wxSize(200, 100), wxPoint(500, 400)),
              wxPoint(400, 350));
    // Centring would give (890, 740) and run over the right and bottom edges. The result keeps 2
    // pixels free there: 1000 - 200 - 2 = 798 and 800 - 100 - 2 = 698.
    EXPECT_EQ(VdfObjectSelectDialog::placeAtPoint(area, wxSize(200, 100), wxPoint(990, 790)),
              wxPoint(798, 698));
    // Centring would give (-90, -40); the left and top edges clamp to 0 without a margin.
    EXPECT_EQ(VdfObjectSelectDialog::placeAtPoint(area, wxSize(200, 100), wxPoint(10, 10)),
              wxPoint(0, 0));
}

class PickTest : public sessiontest::SessionTest
{};

TEST_F(PickTest, PickFunctionsTitleTheirDialogsAndAnswerOnOk)
{
    gw::ProgramGraphicsScope graphics;
    vellora::Map* boostMap = vdf->createMap();
    boostMap->setName(String("boost"));
    session = makeSession();
    // Without a session the answer is null and no dialog runs. This comes before the runner is
    // installed, so it adds no title.
    EXPECT_EQ(pickMap(nullptr, nullptr), nullptr);
    std::vector<std::string> titles;
    int answer = wxID_OK;
    // Stands in for the modal loop while the scope lives. It captures `answer` by reference, so
    // each assignment below decides how the next dialog ends.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().utf8_string());
        return answer;
    });
    // The runner touches nothing in the dialog, so the map returned is the one passed in as the
    // initial selection.
    EXPECT_EQ(pickMap(nullptr, session.get(), boostMap), boostMap);
    answer = wxID_CANCEL;
    EXPECT_EQ(pickMap(nullptr, session.get(), boostMap), nullptr);
    // Filled beforehand to show that a cancelled pick empties the vector rather than leaving the
    // old content.
    std::vector<vellora::MetaObject*> out{boostMap};
    EXPECT_FALSE(pickTables(nullptr, session.get(), out));
    EXPECT_TRUE(out.empty());
    answer = wxID_OK;
    EXPECT_TRUE(pickChannels(nullptr, session.get(), out));
    EXPECT_EQ(titles, (std::vector<std::string>{"Pick Map", "Pick Map", "Pick Table(s)",
                                                "Pick Channel(s)"}));
}

TEST_F(SelectDialogTest, PicturesLightAndDark)
{
    // Image handlers are global to the process and saving a PNG needs one, so it is added only if
    // no earlier code did.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true}) {
        // Set before the dialog is built, and still in force when it is destroyed at the end of
        // the pass.
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        UserSettings::instance().options().objectSelectSort = ModelSortMode::Ascending;
        UserSettings::instance().options().objectSelectGroup = false;
        // On the heap because Destroy() deletes the dialog later, from the event loop; the second
        // pumpEvents lets that happen before the next pass.
        auto* dialog = new VdfObjectSelectDialog(frame, String("Pick Map"), &vdf);
        dialog->setLists({mapList.get(), tableList.get()});
        dialog->categoryTree()->ExpandAll();
        dialog->setSearchText(String("a"));
        dialog->Show();
        korr::testing::pumpEvents();
        wxBitmap shot;
        gw::renderWindowToBitmap(dialog, shot, 24);
        ASSERT_TRUE(shot.IsOk());
        shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(dark ? "object-select-dark.png"
                                               : "object-select-light.png")
                .string(),
            wxBITMAP_TYPE_PNG);
        dialog->Destroy();
        korr::testing::pumpEvents();
        VdfObjectSelectDialog::lastSearchText().clear();
    }
}

} // namespace object_select_test
