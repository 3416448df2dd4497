// The item list panel's own behaviour over a real session: the switched
// columns lead the model's own, the sort commands reorder a list once (its
// rows keep what they hold) and "Alpha Sort" stays greyed without a live
// sort, the lock asks before the list changes, pasted names go in once each,
// the menu follows the lock, the selection travels as text and the switches
// and widths come back from a layout, and the best size stays in its bounds.
#include "app/item_lists/OptionGridModel.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewLayoutText.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/NameListClipboardData.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

using namespace korr;

namespace item_grid_panel_test {

namespace gw = korr::gui::wx;
using txcore::OptionSelectGridPanel;
using txcore::ParameterGridPanel;
using txcore::VdfItemGridPanel;

// Finds a property by its id, not its label. Nodes may have no property, and categories are never
// returned, but the children of both are still searched. The walk does not stop at a hit, so the
// last match would win if an id occurred twice; null means the id is missing.
Property* findProperty(PropertyModel& model, const char* id)
{
    Property* found = nullptr;
    // A std::function because the lambda calls itself for each child.
    std::function<void(const PropertyNode*)> walk = [&](const PropertyNode* node) {
        if (!node)
            return;
        for (const auto& child : node->children) {
            Property* property = child->property.get();
            if (property && !property->isCategory() && property->id() == String(id))
                found = property;
            walk(child.get());
        }
    };
    walk(model.root());
    return found;
}

// The labels of the menu, "  " before a submenu's, " (off)" after a
// disabled one.
void listItems(wxMenu& menu, const std::string& indent, std::vector<std::string>& out)
{
    // Goes down into submenus with two more spaces of indent, so a greyed entry of a submenu reads
    // "  Sort Ascending (off)". Tests compare whole lines, which means the indent and the suffix
    // are part of what they check.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        // The label text comes without mnemonics and shortcut keys, so tests can look for plain
        // "Lock".
        std::string line = indent + item->GetItemLabelText().ToStdString();
        if (!item->IsEnabled())
            line += " (off)";
        out.push_back(line);
        if (wxMenu* sub = item->GetSubMenu())
            listItems(*sub, indent + "  ", out);
    }
}

// Offers three options and helpers that build lists under one frame, but makes no panel itself,
// since the tests need different panel classes and contents.
class ItemGridPanelTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        idle = addOption("IdleMode", 0x20);
        fan = addOption("FanMode", 0x21);
        // The lower-case b is deliberate test data: by byte order this name would sort after
        // FanMode and IdleMode, while ignoring case it comes first.
        boost = addOption("boostMode", 0x22);
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "item list", wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        registerGridPanels();
        registerItemLists();
    }
    void TearDown() override
    {
        // Deletes the panels along with their parent, and does so before the base TearDown, while
        // the session they were given still exists.
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    // Names and offsets are distinct per option, because the paste tests find options by name.
    vellora::Option* addOption(const char* name, std::uint32_t offset)
    {
        vellora::Option* option = vdf->createOption();
        option->setName(String(name));
        option->setAddress(sessiontest::kCalStart + offset, 1);
        return option;
    }
    template <class Panel>
    Panel* make()
    {
        // The frame owns the panel, so a test may make one just for a single check and drop the
        // pointer. The session is set before the caller adds any items.
        auto* panel = new Panel(frame);
        panel->setSession(session.get());
        panel->SetSize(frame->GetClientSize());
        return panel;
    }
    // The objects become the rows in the order given, and the same option may appear more than
    // once.
    OptionSelectGridPanel* listOf(const std::vector<vellora::MetaObject*>& options)
    {
        auto* panel = make<OptionSelectGridPanel>();
        panel->setOptions(options);
        return panel;
    }
    static std::vector<vellora::MetaObject*> rows(VdfItemGridPanel& panel)
    {
        std::vector<vellora::MetaObject*> objects;
        // Reads the rows from the model in list order, so a check sees order and duplicates alike.
        for (int row = 0; row < panel.model()->itemCount(); ++row)
            objects.push_back(panel.model()->itemAt(row));
        return objects;
    }
    static void selectRows(VdfItemGridPanel& panel, int first, int last)
    {
        ModelSelection selection;
        // Both ends are included: 1 and 2 select two rows. One cell in column 0 is enough to count
        // its row as selected.
        selection.selectRange(ModelIndex(first, 0), ModelIndex(last, 0));
        panel.grid()->setSelection(selection);
    }
    static std::vector<std::string> menuOf(VdfItemGridPanel& panel)
    {
        // Builds a new menu on every call, since labels and greying reflect the panel at the time
        // the menu is filled. Only the text outlives the call; a test that wants to choose an item
        // has to build its own menu.
        gw::MenuPopup menu;
        panel.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        std::vector<std::string> lines;
        listItems(menu, "", lines);
        return lines;
    }
    String writeView(wxWindow* view)
    {
        return txcore::testing::writeViewLayout(view, session.get(), frame);
    }
    // Creates a second view from the text, again under the frame. Callers cast the result to the
    // panel class they expect, which gives null if another kind of view came back.
    wxWindow* readView(const String& text)
    {
        return txcore::testing::readViewLayout(text, session.get(), frame);
    }

    // As a member it is set up before SetUp makes a window and ends after TearDown has deleted the
    // frame, so it covers the whole life of every panel.
    gw::ProgramGraphicsScope graphics;
    vellora::Option* idle = nullptr;
    vellora::Option* fan = nullptr;
    vellora::Option* boost = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(ItemGridPanelTest, SwitchedColumnsLeadInTheirFixedOrder)
{
    auto* panel = make<ParameterGridPanel>();
    // Puts the name, kind 0, in second place behind one of the model's own columns, so that the
    // test can tell a column that is merely present from one that leads.
    panel->grid()->setColumns({1, 0, 2, 5});
    // The steps build on each other, so each list of kinds is the result of all switches so far.
    // Kinds 0, 13, 14, 15 and 16 are the switched ones and come first in rising order, whatever
    // order they were turned on in; 1, 2 and 5 follow unchanged.
    struct Step
    {
        VdfItemGridPanel::ColumnSwitch which;
        bool on;
        std::vector<std::int32_t> kinds;
    };
    const Step steps[] = {
        // The name alone leads; the model's columns keep their order.
        {VdfItemGridPanel::kShowName, true, {0, 1, 2, 5}},
        {VdfItemGridPanel::kShowDescription, true, {0, 16, 1, 2, 5}},
        {VdfItemGridPanel::kShowIdentifier, true, {0, 13, 16, 1, 2, 5}},
        {VdfItemGridPanel::kShowLongIdentifier, true, {0, 13, 15, 16, 1, 2, 5}},
        {VdfItemGridPanel::kShowDisplayIdentifier, true, {0, 13, 14, 15, 16, 1, 2, 5}},
        {VdfItemGridPanel::kShowName, false, {13, 14, 15, 16, 1, 2, 5}},
        {VdfItemGridPanel::kShowLongIdentifier, false, {13, 14, 16, 1, 2, 5}},
    };
    // Off and on again takes kind 0 out of second place and puts it in front: {1, 0, 2, 5} becomes
    // {0, 1, 2, 5}. The first step then sets the switch to the state it already has, which must
    // change nothing.
    panel->setShowsColumn(VdfItemGridPanel::kShowName, false);
    panel->setShowsColumn(VdfItemGridPanel::kShowName, true);
    for (const Step& step : steps) {
        panel->setShowsColumn(step.which, step.on);
        EXPECT_EQ(panel->grid()->columns(), step.kinds) << "switch " << step.which;
    }
    // The properties set the same switches.
    PropertyModel properties;
    panel->defineProperties(properties);
    Property* description = findProperty(properties, "show_col_desc");
    ASSERT_NE(description, nullptr);
    // Goes in through the property's text, as an edit would. The steps ended with 13, 14 and 16 in
    // front, so "No" takes out just the 16.
    description->setValueText(String("No"));
    EXPECT_EQ(panel->grid()->columns(), (std::vector<std::int32_t>{13, 14, 1, 2, 5}));
}

TEST_F(ItemGridPanelTest, PropertiesKeepTheirKeysAndNames)
{
    auto* panel = listOf({idle});
    PropertyModel properties;
    panel->defineProperties(properties);
    // Pairs each id with its label. A property that was renamed or dropped fails with its key in
    // the message.
    struct Row
    {
        const char* key;
        const char* name;
    };
    const Row table[] = {
        {"font_size2", "Font Size"},
        {"min_font_size", "Minimum Font Size"},
        {"max_font_size", "Maximum Font Size"},
        {"auto_font_size", "Auto Font Size"},
        {"sort_mode", "Alpha Sort"},
        {"condensed", "Condensed"},
        {"show_col_name", "Name"},
        {"show_col_ident", "Identifier"},
        {"show_col_display_ident", "Display Identifier"},
        {"show_col_long_ident", "Long Identifier"},
        {"show_col_desc", "Description"},
        {"selected", "Selected"},
    };
    for (const Row& row : table) {
        Property* property = findProperty(properties, row.key);
        ASSERT_NE(property, nullptr) << row.key;
        EXPECT_EQ(property->name(), String(row.name)) << row.key;
    }
    // Of the name and identifier switches, only the name starts out on.
    EXPECT_EQ(findProperty(properties, "show_col_name")->valueText(), String("Yes"));
    EXPECT_TRUE(panel->showsLockButton());
    EXPECT_FALSE(make<txcore::OptionsFullGridPanel>()->showsLockButton())
        << "the list of every option has no lock button";
    EXPECT_EQ(findProperty(properties, "show_col_ident")->valueText(), String("No"));
}

TEST_F(ItemGridPanelTest, WithoutALiveSortTheCommandsReorderTheListOnce)
{
    // Starts in an order that is neither ascending nor descending, so both commands have to move
    // rows.
    auto* panel = listOf({idle, boost, fan});
    PropertyModel properties;
    panel->defineProperties(properties);
    Property* sort = findProperty(properties, "sort_mode");
    ASSERT_NE(sort, nullptr);
    // The property shows a live sort of the view. This list has none: its sort commands rewrite
    // the list itself, which is why the value still reads None after sorting.
    EXPECT_FALSE(sort->isEnabled()) << "greyed without a live sort";

    gw::ActionEventArgs args;
    EXPECT_TRUE(panel->onSortAscending(false, args));
    // Ascending puts boostMode before FanMode, so upper and lower case do not matter to the order.
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{boost, fan, idle}));
    EXPECT_EQ(sort->valueText(), String("None")) << "the property stays None";
    EXPECT_TRUE(panel->onSortDescending(false, args));
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{idle, fan, boost}));
    // Reports that it was handled yet moves nothing: a reordered list holds no record of its
    // earlier order to go back to.
    EXPECT_TRUE(panel->onSortNone(false, args));
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{idle, fan, boost}));

    // Locked, the sort commands do nothing.
    panel->grid()->setLocked(true);
    // Descending is the order in place, so an ascending sort that got through the lock would be
    // seen at once.
    panel->onSortAscending(false, args);
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{idle, fan, boost}));
}

// The list of every option sorts its view live: "Alpha Sort" is editable and
// sets the view's order, "Condensed" folds the view; the definition's list
// itself keeps its order.
TEST_F(ItemGridPanelTest, TheListOfEveryOptionSortsAndCondensesItsView)
{
    auto* panel = make<txcore::OptionsFullGridPanel>();
    PropertyModel properties;
    // Unlike the selected lists, this panel is given no items; the test checks only the state of
    // the view and its properties.
    panel->defineProperties(properties);
    Property* sort = findProperty(properties, "sort_mode");
    Property* condensed = findProperty(properties, "condensed");
    ASSERT_NE(sort, nullptr);
    ASSERT_NE(condensed, nullptr);
    EXPECT_TRUE(sort->isEnabled());
    // Set through the property and read back from both the grid and the property, so the two
    // cannot drift apart unnoticed.
    sort->setValueText(String("Descending"));
    EXPECT_EQ(panel->grid()->sortMode(), korr::ModelSortMode::Descending);
    EXPECT_EQ(sort->valueText(), String("Descending"));
    condensed->setValueText(String("Yes"));
    EXPECT_TRUE(panel->grid()->isCondensed());
    condensed->setValueText(String("No"));
    EXPECT_FALSE(panel->grid()->isCondensed());
}

TEST_F(ItemGridPanelTest, SortingAChannelListMovesEachRowsSettingsWithIt)
{
    // The parameter comes from the base fixture's definition. The cast is needed because the
    // lookup returns a more general type, and it gives null if the name belongs to something else.
    vellora::Parameter* trim = dynamic_cast<vellora::Parameter*>(vdf->findItem(String("trim")));
    ASSERT_NE(trim, nullptr);
    vellora::Parameter* other = vdf->createParameter();
    other->setName(String("Afr"));
    other->setAddress(sessiontest::kCalStart + 0x40, 1);
    auto* panel = make<ParameterGridPanel>();
    panel->addObject(trim);
    panel->addObject(other);
    // The rates differ so that they can be told apart: trim gets 5 in row 0 and Afr gets 2 in row
    // 1. Sorting swaps the rows, so 2 then 5 is right, while 5 then 2 would mean the rates had
    // stayed with the row numbers.
    panel->setUpdateRateAt(0, 5);
    panel->setUpdateRateAt(1, 2);
    ASSERT_TRUE(panel->sortItems(ModelSortMode::Ascending));
    ASSERT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{other, trim}));
    EXPECT_EQ(panel->updateRateAt(0), 2);
    EXPECT_EQ(panel->updateRateAt(1), 5);
}

TEST_F(ItemGridPanelTest, PastedNamesGoInOnceEachAndUnknownOnesAreSkipped)
{
    auto* panel = listOf({idle});
    // The cases run on one list and each starts from the rows the last one left. Row -1 appends.
    // In the third case IdleMode is already listed and skipped, so boostMode alone goes in at row
    // 1 and pushes the second idle down to row 2.
    struct Case
    {
        std::vector<const char*> names;
        int row;
        bool skipExisting;
        std::vector<vellora::MetaObject*> expected;
    };
    const Case cases[] = {
        // A name twice goes in once; an unknown name is skipped.
        {{"FanMode", "nothing", "FanMode"}, -1, false, {idle, fan}},
        // A name the list holds goes in again, at the row given.
        {{"IdleMode"}, 0, false, {idle, idle, fan}},
        // Unless asked to skip what is listed.
        {{"IdleMode", "boostMode"}, 1, true, {idle, boost, idle, fan}},
    };
    for (const Case& c : cases) {
        std::vector<String> names;
        for (const char* name : c.names)
            names.emplace_back(name);
        panel->pasteNames(names, c.row, c.skipExisting);
        EXPECT_EQ(rows(*panel), c.expected) << c.names.front();
    }
}

TEST_F(ItemGridPanelTest, ALockedListAsksBeforeItsItemsChange)
{
    auto* panel = listOf({idle, fan});
    panel->grid()->setLocked(true);
    std::vector<std::string> asked;
    int answer = wxID_NO;
    // Answers the question and keeps its text, so the length of asked tells how often the user was
    // asked. answer is captured by reference and switched to Yes halfway through.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            asked.push_back(box->GetMessage().utf8_string());
        else
            asked.push_back(dialog.GetTitle().utf8_string());
        return answer;
    });
    selectRows(*panel, 0, 0);
    EXPECT_FALSE(panel->deleteSelection());
    EXPECT_EQ(asked, (std::vector<std::string>{"View is locked.  Unlock the view?"}));
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{idle, fan})) << "No keeps the list";
    EXPECT_TRUE(panel->grid()->isLocked());
    // The result counts the names that went in, so a refusal gives 0, though the question was
    // still asked a second time.
    EXPECT_EQ(panel->pasteNames({String("boostMode")}, -1, false), 0);
    EXPECT_EQ(asked.size(), 2u);

    answer = wxID_YES;
    // The selection outlived the refusal, so row 0 is deleted without being selected again. Yes
    // unlocks the list and the same call goes on to delete; it also stays unlocked, which is why
    // the paste below asks nothing and the count remains 3.
    EXPECT_TRUE(panel->deleteSelection());
    EXPECT_FALSE(panel->grid()->isLocked());
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{fan}));
    // Unlocked, nothing is asked.
    panel->pasteNames({String("boostMode")}, -1, false);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(rows(*panel), (std::vector<vellora::MetaObject*>{fan, boost}));

    // A list that may not be edited stays locked without asking.
    panel->makeEditable(false);
    // The runner would still answer Yes here, so the refusal comes from the panel itself and not
    // from the user.
    EXPECT_FALSE(panel->ensureUnlocked());
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(ItemGridPanelTest, LockItemToggleAndInsertFollowTheLock)
{
    auto* panel = listOf({idle, fan});
    // Brings the add row up to date by hand. It is asserted because the Lock and Insert commands
    // below depend on it being there.
    panel->grid()->updateAddRow();
    ASSERT_TRUE(panel->model()->addRowShown());
    std::vector<std::string> lines = menuOf(*panel);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Lock"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Insert"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  Sort Ascending"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "  Sort None"), lines.end())
        << "no Sort None without a live sort";
    // This entry is greyed rather than left out, unlike Sort None, so the line has to carry the
    // suffix.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Reset Column Widths (off)"), lines.end())
        << "nothing selected";

    // Insert puts an empty row before the selected one.
    selectRows(*panel, 1, 1);
    gw::ActionEventArgs args;
    EXPECT_TRUE(panel->onInsert(false, args));
    ASSERT_EQ(panel->model()->itemCount(), 3);
    // The empty row took index 1, the selected one, and moved fan from 1 to 2, while the row above
    // stayed where it was.
    EXPECT_EQ(panel->model()->itemAt(0), idle);
    EXPECT_EQ(panel->model()->itemAt(2), fan);

    // The command locks an unlocked list, but cannot unlock one: there is no
    // add row then. The menu item toggles in every state.
    EXPECT_TRUE(panel->onLockGrid(false, args));
    EXPECT_TRUE(panel->grid()->isLocked());
    // False means the command did not handle the call; the list stays locked.
    EXPECT_FALSE(panel->onLockGrid(false, args));
    EXPECT_FALSE(panel->onInsert(false, args));
    lines = menuOf(*panel);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Unlock"), lines.end());
    // While the list is locked, Insert leaves the menu altogether, whereas the sort entries stay
    // and are greyed.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Insert"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  Sort Ascending (off)"), lines.end());
    // A menu of its own, because the item is chosen below and has to exist while its event is
    // handled. The label gives the id, and the event is sent to the menu as if the item had been
    // clicked.
    gw::MenuPopup menu;
    panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    const int unlock = menu.FindItem("Unlock");
    ASSERT_NE(unlock, wxNOT_FOUND);
    wxCommandEvent chosen(wxEVT_MENU, unlock);
    menu.ProcessEvent(chosen);
    EXPECT_FALSE(panel->grid()->isLocked());
}

TEST_F(ItemGridPanelTest, SelectionTextAndSwitchesComeBackFromTheLayout)
{
    auto* panel = listOf({idle, fan, boost});
    selectRows(*panel, 1, 2);
    // The text is kept while the selection is cleared and must bring back rows 1 and 2 on its own.
    const String selected = panel->selectionText();
    EXPECT_FALSE(selected.empty());
    EXPECT_EQ(session->currentObject(), fan) << "the first selected row's object is current";
    panel->selectNone();
    panel->setSelectionText(selected);
    EXPECT_EQ(panel->grid()->selectedListRows(), (std::vector<int>{1, 2}));
    // Rows 1 and 2 are still selected at this point, so text that cannot be read must neither
    // clear the selection nor replace it.
    panel->setSelectionText(String("not a selection"));
    EXPECT_EQ(panel->grid()->selectedListRows(), (std::vector<int>{1, 2}))
        << "bad text changes nothing";

    // The identifier column, kind 13, has to be shown before it can be given a weight.
    panel->setShowsColumn(VdfItemGridPanel::kShowIdentifier, true);
    panel->grid()->setColumnWeight(13, 0.75);
    panel->grid()->applyColumnWeights();
    auto* back = dynamic_cast<OptionSelectGridPanel*>(readView(writeView(panel)));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->showsColumn(VdfItemGridPanel::kShowIdentifier));
    EXPECT_EQ(back->grid()->columns(), panel->grid()->columns());
    // Compared with the weight the first panel holds after applying, not with 0.75, as applying
    // may adjust it; the small tolerance allows for the trip through text.
    EXPECT_NEAR(back->grid()->columnWeight(13), panel->grid()->columnWeight(13), 1e-6);
}

TEST_F(ItemGridPanelTest, CopiedNamesPasteIntoAnotherList)
{
    auto* from = listOf({idle, fan});
    auto* to = listOf({boost});
    selectRows(*from, 0, 1);
    from->copy();
    korr::testing::pumpEvents();
    // With nothing selected, paste adds at the end, so boost stays first. With row 0 selected, as
    // further down, the names go in before that row.
    to->selectNone();
    to->paste();
    EXPECT_EQ(rows(*to), (std::vector<vellora::MetaObject*>{boost, idle, fan}));
    // Text from another program: names between line breaks, tabs and commas.
    {
        // The clipboard is open only inside this block. It has to be closed again before paste()
        // opens it for itself.
        wxClipboardLocker clipboard;
        // The locker can only be tested with operator!, so the double negation turns that into
        // "opened".
        ASSERT_TRUE(!!clipboard);
        // The clipboard takes over the data object, so it is not deleted here. The comma and tab
        // stand side by side on purpose: the gap between them must not become a row.
        wxTheClipboard->SetData(new wxTextDataObject("FanMode,\tnothing\r\nboostMode"));
    }
    selectRows(*to, 0, 0);
    to->paste();
    // Both known names go in although boost and fan are already listed, and in the order of the
    // text, ahead of the row that was selected.
    EXPECT_EQ(rows(*to), (std::vector<vellora::MetaObject*>{fan, boost, boost, idle, fan}));
}

// Needs neither session nor window, because the size is worked out from plain numbers. The first
// number is the scaling in percent and the second the row count. The first case gives 100 / 0.4 +
// 100 = 350 wide; the second gives 40 / 0.4 + 100 = 200, which is raised to the least width of
// 300.
TEST(ItemListSize, BestSizeFollowsTheRowsWithinItsBounds)
{
    struct Case
    {
        txcore::ItemListSizeInput input;
        wxSize expected;
    };
    const Case cases[] = {
        // Fewer than two rows: the tallest height.
        {{100, 1, 20, 1, 0.4, {100}}, wxSize(350, 400)},
        {{100, 1, 20, 1, 0.4, {40}}, wxSize(300, 400)},
        // Rows below the tallest height; the name over its share, plus p.
        {{100, 5, 20, 2, 0.5, {200}}, wxSize(500, 110)},
        // No share known: 0.4; never wider than 800 at 96 DPI.
        {{100, 50, 20, 0, 0, {100, 1000}}, wxSize(800, 400)},
        // At 150 %: bounds and the added p scale.
        {{150, 100, 30, 0, 0.5, {100}}, wxSize(450, 600)},
        {{150, 100, 30, 0, 0.5, {2000}}, wxSize(1200, 600)},
    };
    // In the fourth case 1000 / 0.4 is 2500, far over the limit, so the width is cut to 800. At
    // 150 % the least width is 450, the greatest 1200 and the tallest height 600: 100 / 0.5 + 150
    // = 350 is raised to 450, and 2000 / 0.5 is cut to 1200.
    for (const Case& c : cases)
        EXPECT_EQ(txcore::bestItemListSize(c.input), c.expected)
            << c.input.dpiPercent << " " << c.input.rowCount;
}

TEST_F(ItemGridPanelTest, TheViewTakesItsBestSizeFromItsRows)
{
    auto* panel = listOf({idle, fan, boost});
    // Checks bounds instead of exact sizes, since the width of the names depends on the font in
    // use.
    panel->updateBestSize();
    EXPECT_GE(panel->bestWidth(), 300);
    EXPECT_LE(panel->bestWidth(), 800);
    EXPECT_GT(panel->bestHeight(), 0);
    EXPECT_LE(panel->bestHeight(), 400);
}

} // namespace item_grid_panel_test
