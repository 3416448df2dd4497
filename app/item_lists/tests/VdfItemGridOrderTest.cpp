// The order in which a definition-item list shows its rows (sorted by name
// in the view, condensed under the first word of the names, or reordered in
// the list itself) and the Name cell's item selector that chooses a row's
// object, with Page Up and Page Down carrying the editor along the rows.
#include "app/item_lists/OptionGridModel.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewLayoutText.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

using namespace korr;

namespace vdf_item_grid_order_test {

namespace gw = korr::gui::wx;
using txcore::OptionSelectGridPanel;
using Names = std::vector<std::string>;

class VdfItemGridOrderTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Idle mode", "fan2", "Boost target", "BOOST7", "boost3 x"}) {
            vellora::Option* option = vdf->createOption();
            option->setName(String(name));
            option->setAddress(sessiontest::kCalStart + 0x20 + std::uint32_t(options.size()), 1);
            options.push_back(option);
        }
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "item order", wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        registerGridPanels();
        registerItemLists();
        panel = makePanel({"Idle mode", "fan2", "Boost target"});
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    OptionSelectGridPanel* makePanel(const std::vector<String>& names)
    {
        auto* made = new OptionSelectGridPanel(frame);
        made->setSession(session.get());
        made->SetSize(frame->GetClientSize());
        made->appendItemsByName(names);
        // Unlocked: the add row shows.
        made->grid()->setLocked(false);
        return made;
    }
    txcore::AbstractVdfItemGrid& grid() { return *panel->grid(); }
    txcore::VdfItemGridModel& items() { return *panel->model(); }
    // The Name cells as the grid shows them, top to bottom.
    Names shownNames()
    {
        Names names;
        for (int row = 0; row < grid().rowCount(); ++row)
            names.push_back(grid().cellText(row, 0).toUtf8());
        return names;
    }
    // The names the list keeps, in its own order.
    Names listNames()
    {
        Names names;
        for (int row = 0; row < items().itemCount(); ++row)
            names.push_back(items().itemName(row).toUtf8());
        return names;
    }
    bool press(int key, bool shift = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        return grid().onNavigationKey(event);
    }
    // The panel read back from its layout with one name the definition
    // does not know.
    OptionSelectGridPanel* withMissingName(const char* known, const char* unknown)
    {
        std::string xml = txcore::testing::writeViewLayout(panel, session.get(), frame).toUtf8();
        const std::size_t at = xml.find(known);
        if (at == std::string::npos)
            return nullptr;
        xml.replace(at, std::string(known).size(), unknown);
        return dynamic_cast<OptionSelectGridPanel*>(
            txcore::testing::readViewLayout(String::fromUtf8(xml), session.get(), frame));
    }

    gw::ProgramGraphicsScope graphics;
    std::vector<vellora::Option*> options;
    wxFrame* frame = nullptr;
    OptionSelectGridPanel* panel = nullptr;
};

TEST_F(VdfItemGridOrderTest, SortModesOrderTheViewWithEmptyNamesLastAndKeepTheList)
{
    // An empty row (no name) in the middle of the list.
    ASSERT_TRUE(items().insertItems(1, 1));
    const Names list{"Idle mode", "", "fan2", "Boost target"};
    ASSERT_EQ(listNames(), list);
    struct Case
    {
        ModelSortMode mode;
        Names shown;
    };
    for (const Case& c : {
             Case{ModelSortMode::Ascending, {"Boost target", "fan2", "Idle mode", ""}},
             Case{ModelSortMode::Descending, {"Idle mode", "fan2", "Boost target", ""}},
             Case{ModelSortMode::None, {"Idle mode", "", "fan2", "Boost target", ""}},
         }) {
        SCOPED_TRACE(int(c.mode));
        grid().setSortMode(c.mode);
        EXPECT_EQ(shownNames(), c.shown) << "sorted views show no add row";
        EXPECT_EQ(items().addRowShown(), c.mode == ModelSortMode::None);
        EXPECT_EQ(listNames(), list) << "the view's sort leaves the list's order";
    }
    grid().setLocked(true);
    grid().setSortMode(ModelSortMode::Ascending);
    grid().setSortMode(ModelSortMode::None);
    EXPECT_FALSE(items().addRowShown()) << "unsorted but locked";
    grid().setLocked(false);
    EXPECT_TRUE(items().addRowShown());
}

TEST_F(VdfItemGridOrderTest, TheSelectionStaysOnItsItemAcrossSortAndCondense)
{
    grid().setRootSelection(ModelSelection(items().index(1, 0)));
    for (const auto mode : {ModelSortMode::Ascending, ModelSortMode::Descending}) {
        grid().setSortMode(mode);
        ASSERT_EQ(grid().selectedObjects().size(), 1u);
        EXPECT_EQ(grid().selectedObjects()[0], options[1]);
        EXPECT_EQ(grid().itemOfGridRow(grid().currentRow()), options[1]);
    }
    grid().setSortMode(ModelSortMode::None);
    grid().setCondensed(true);
    ASSERT_EQ(grid().selectedObjects().size(), 1u);
    EXPECT_EQ(grid().selectedObjects()[0], options[1]);
}

TEST_F(VdfItemGridOrderTest, CondensedRowsFoldUnderTheFirstWordAsTheFirstRowSpellsIt)
{
    delete panel;
    panel = makePanel({"boost3 x", "Idle mode", "BOOST7", "Boost target", "fan2"});
    grid().setLocked(true);
    grid().setCondensed(true);
    // "boost3 x", "BOOST7" and "Boost target" share the key; single rows
    // stay rows of their own.
    EXPECT_EQ(shownNames(), (Names{"boost", "Idle mode", "fan2"}));
    EXPECT_EQ(grid().itemOfGridRow(0), nullptr) << "a heading holds no item";
    EXPECT_EQ(grid().editorFor(0, 0, false), nullptr);
    EXPECT_EQ(grid().editorFor(0, 1, false), nullptr);
    grid().expandAll(true);
    EXPECT_EQ(shownNames(),
              (Names{"boost", "boost3 x", "BOOST7", "Boost target", "Idle mode", "fan2"}));
    EXPECT_EQ(grid().itemOfGridRow(2), options[3]);

    // Sorted and condensed: the groups form over the sorted rows.
    grid().setSortMode(ModelSortMode::Descending);
    grid().expandAll(true);
    EXPECT_EQ(shownNames(),
              (Names{"Idle mode", "fan2", "BOOST", "BOOST7", "boost3 x", "Boost target"}));
    grid().setCondensed(false);
    grid().setSortMode(ModelSortMode::None);
    EXPECT_EQ(shownNames(), (Names{"boost3 x", "Idle mode", "BOOST7", "Boost target", "fan2"}));
}

TEST_F(VdfItemGridOrderTest, SortItemsReordersTheListAroundRowsWhoseObjectIsMissing)
{
    OptionSelectGridPanel* again = withMissingName("fan2", "NoSuchOption");
    ASSERT_NE(again, nullptr);
    delete panel;
    panel = again;
    panel->SetSize(frame->GetClientSize());
    ASSERT_EQ(listNames(), (Names{"Idle mode", "NoSuchOption", "Boost target"}));
    panel->appendItemsByName({"BOOST7", "boost3 x"});
    struct Case
    {
        ModelSortMode order;
        Names list;
    };
    for (const Case& c : {
             Case{ModelSortMode::Ascending,
                  {"Boost target", "NoSuchOption", "boost3 x", "BOOST7", "Idle mode"}},
             Case{ModelSortMode::Descending,
                  {"Idle mode", "NoSuchOption", "BOOST7", "boost3 x", "Boost target"}},
             Case{ModelSortMode::None,
                  {"Idle mode", "NoSuchOption", "BOOST7", "boost3 x", "Boost target"}},
         }) {
        SCOPED_TRACE(int(c.order));
        int contentChanges = 0;
        auto connection = items().contentChanged.connect([&] { ++contentChanges; });
        grid().sortItems(c.order);
        connection.disconnect();
        EXPECT_EQ(listNames(), c.list);
        EXPECT_EQ(items().itemAt(1), nullptr) << "the missing row keeps its place and name";
        EXPECT_EQ(shownNames().front(), c.list.front()) << "the view shows the list's order";
        EXPECT_EQ(contentChanges, c.order == ModelSortMode::None ? 0 : 1);
    }
}

TEST_F(VdfItemGridOrderTest, TheNameSelectorChoosesTheRowsObjectOnlyWhileTheAddRowShows)
{
    // The add row's Name cell.
    const int addRow = items().itemCount();
    grid().selectRow(addRow);
    wxWindow* opened = grid().editorFor(addRow, 0, true);
    ASSERT_NE(opened, nullptr);
    MetaObjectSelector* selector = grid().itemSelector();
    ASSERT_EQ(opened, selector);
    EXPECT_TRUE(grid().isSelectorOpen());
    EXPECT_EQ(selector->currentObject(), nullptr);
    ASSERT_EQ(selector->lists().size(), 1u) << "the definition's options are the candidates";

    selector->selectObject(options[3]);
    EXPECT_EQ(listNames(), (Names{"Idle mode", "fan2", "Boost target", "BOOST7"}));
    EXPECT_EQ(selector->currentObject(), options[3]);

    // A name typed in part clears the selector's choice: the row stays.
    selector->setSearchText(String("BOO"));
    EXPECT_EQ(listNames(), (Names{"Idle mode", "fan2", "Boost target", "BOOST7"}));

    // On an existing row a choice replaces the row's object.
    grid().closeEditor(CloseEditorAction::Cancel);
    EXPECT_FALSE(grid().isSelectorOpen());
    EXPECT_FALSE(selector->IsShown()) << "kept for the next cell, hidden";
    grid().selectRow(1);
    ASSERT_EQ(grid().editorFor(1, 0, true), selector) << "the same selector again";
    EXPECT_EQ(selector->currentObject(), options[1]);
    selector->selectObject(options[4]);
    EXPECT_EQ(listNames(), (Names{"Idle mode", "boost3 x", "Boost target", "BOOST7"}));
    grid().closeEditor(CloseEditorAction::Cancel);

    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        grid().setLocked(!sorted);
        grid().setSortMode(sorted ? ModelSortMode::Ascending : ModelSortMode::None);
        grid().selectRow(0);
        EXPECT_EQ(grid().editorFor(0, 0, true), nullptr) << "locked or sorted: no selector";
    }
}

TEST_F(VdfItemGridOrderTest, SeveralChosenObjectsFillTheRowOrAreAppendedAtTheAddRow)
{
    struct Case
    {
        int row;
        Names list;
    };
    for (const Case& c : {
             Case{3, {"Idle mode", "fan2", "Boost target", "BOOST7", "boost3 x"}},
             Case{1, {"Idle mode", "BOOST7", "boost3 x", "Boost target"}},
         }) {
        SCOPED_TRACE(c.row);
        delete panel;
        panel = makePanel({"Idle mode", "fan2", "Boost target"});
        grid().selectRow(c.row);
        ASSERT_NE(grid().editorFor(c.row, 0, true), nullptr);
        grid().itemSelector()->objectsChosen.emit(
            std::vector<vellora::MetaObject*>{options[3], nullptr, options[4]});
        EXPECT_EQ(listNames(), c.list);
        EXPECT_FALSE(grid().isSelectorOpen());
        EXPECT_TRUE(items().addRowShown());
    }
}

TEST_F(VdfItemGridOrderTest, PageKeysCarryTheEditorAlongTheRows)
{
    grid().selectRow(0);
    ASSERT_NE(grid().editorFor(0, 0, true), nullptr);
    EXPECT_TRUE(press(WXK_PAGEDOWN));
    EXPECT_EQ(grid().currentRow(), 1);
    ASSERT_TRUE(grid().isSelectorOpen());
    EXPECT_EQ(grid().editedRow(), 1);
    EXPECT_EQ(grid().itemSelector()->currentObject(), options[1]);
    EXPECT_TRUE(press(WXK_PAGEDOWN));
    EXPECT_TRUE(press(WXK_PAGEDOWN));
    EXPECT_EQ(grid().currentRow(), 3) << "the add row";
    ASSERT_TRUE(grid().isSelectorOpen());
    EXPECT_EQ(grid().itemSelector()->currentObject(), options[2])
        << "an empty row starts from the object above";
    EXPECT_EQ(listNames(), (Names{"Idle mode", "fan2", "Boost target"})) << "nothing chosen";
    EXPECT_FALSE(press(WXK_PAGEDOWN)) << "the last row: nothing moves";
    EXPECT_TRUE(press(WXK_PAGEUP));
    EXPECT_EQ(grid().currentRow(), 2);
    EXPECT_EQ(grid().itemSelector()->currentObject(), options[2]);

    // The Value editor moves the same way, also without a selector.
    grid().closeEditor(CloseEditorAction::Cancel);
    grid().selectRow(0);
    grid().moveCursor(1, 0);
    ASSERT_EQ(grid().currentColumn(), 1);
    EXPECT_TRUE(press(WXK_PAGEDOWN));
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_NE(grid().editor(), nullptr);
    EXPECT_FALSE(grid().isSelectorOpen());
    EXPECT_EQ(grid().editedRow(), 1);
    EXPECT_EQ(grid().editedColumn(), 1);
}

TEST_F(VdfItemGridOrderTest, MissingObjectsNameCellIsGreyedOnlyWhileASessionIsSet)
{
    OptionSelectGridPanel* again = withMissingName("fan2", "NoSuchOption");
    ASSERT_NE(again, nullptr);
    txcore::VdfItemGridModel& model = *again->model();
    ASSERT_EQ(model.itemAt(1), nullptr);
    struct Case
    {
        int row;
        int column;
        bool greyed;
    };
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{1, 2, false}, Case{0, 0, false},
                          Case{2, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        const ModelFlags flags = model.flags(model.index(c.row, c.column));
        EXPECT_TRUE(flags.test(ModelFlag::Enabled)) << "every cell is selectable";
        EXPECT_EQ(flags.test(ModelFlag::Highlighted), c.greyed);
        EXPECT_EQ(flags.test(ModelFlag::Bit2), !c.greyed) << "64 instead of 4, never both";
    }
}

TEST_F(VdfItemGridOrderTest, ADisabledObjectsCellsAreGreyedWhileASessionIsSet)
{
    options[1]->setOption(0);
    txcore::VdfItemGridModel& model = items();
    for (int column = 0; column < model.columnCount(); ++column) {
        SCOPED_TRACE(column);
        const ModelFlags off = model.flags(model.index(1, column));
        EXPECT_TRUE(off.test(ModelFlag::Highlighted));
        EXPECT_FALSE(off.test(ModelFlag::Bit2)) << "64 instead of 4";
        EXPECT_TRUE(off.test(ModelFlag::Enabled)) << "still selectable";
        EXPECT_FALSE(model.flags(model.index(0, column)).test(ModelFlag::Highlighted));
        EXPECT_NE(grid().cellState(1, column) & gw::AbstractGrid::kStateGrayed, 0)
            << "the grid draws it greyed";
    }
    EXPECT_EQ(grid().cellText(1, 0), String("fan2")) << "a disabled item still shows its name";

    options[1]->setOption(1);
    EXPECT_FALSE(model.flags(model.index(1, 0)).test(ModelFlag::Highlighted));
    options[1]->setOption(0);
    panel->setSession(nullptr);
    model.setItemAt(0, options[1]);
    EXPECT_FALSE(model.flags(model.index(0, 0)).test(ModelFlag::Highlighted))
        << "without a session nothing is greyed";
    options[1]->setOption(1);
}

TEST_F(VdfItemGridOrderTest, ASessionChangeOrTheListsEndDropsAnOpenSelector)
{
    grid().selectRow(1);
    ASSERT_NE(grid().editorFor(1, 0, true), nullptr);
    panel->setSession(nullptr);
    EXPECT_EQ(grid().editor(), nullptr) << "the rows went with the session";
    EXPECT_EQ(items().itemCount(), 0);
    panel->setSession(session.get());
    panel->appendItemsByName({"fan2"});
    grid().selectRow(0);
    ASSERT_NE(grid().editorFor(0, 0, true), nullptr);
    delete panel;
    panel = nullptr;
    korr::testing::pumpEvents();
}

// The condensed list with the item selector open on the add row, light and
// dark at 100 % and 150 %.
TEST_F(VdfItemGridOrderTest, PicturesOfTheCondensedListWithTheSelectorOpen)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* theme;
        int mode;
        int scale;
    };
    for (const Shot& shot : {Shot{"light", 0, 100}, Shot{"dark", 1, 100}, Shot{"light", 0, 150},
                             Shot{"dark", 1, 150}}) {
        const std::string suffix =
            std::string("-") + shot.theme + "-" + std::to_string(shot.scale) + ".png";
        SCOPED_TRACE(suffix);
        gw::ProgramGraphicsScope scopeGraphics;
        korr::testing::ThemeScope theme(shot.mode);
        korr::testing::DisplayScale scale(shot.scale);
        auto* window = new wxFrame(nullptr, wxID_ANY, "condensed", wxPoint(0, 0),
                                   wxSize(420 * shot.scale / 100, 200 * shot.scale / 100));
        window->Show();
        auto* list = new OptionSelectGridPanel(window);
        list->setSession(session.get());
        list->appendItemsByName({"Idle mode", "Boost target", "BOOST7", "boost3 x", "fan2"});
        list->grid()->setLocked(false);
        list->SetSize(window->GetClientSize());
        list->Layout();
        txcore::AbstractVdfItemGrid& shown = *list->grid();
        shown.setCondensed(true);
        shown.expandAll(true);
        korr::testing::settle();
        const int addRow = shown.rowCount() - 1;
        shown.selectRow(addRow);
        ASSERT_NE(shown.editorFor(addRow, 0, true), nullptr);
        shown.itemSelector()->setObject(options[4]);
        korr::testing::settle();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(list, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("item-list-condensed-selector" + suffix).string(),
            wxBITMAP_TYPE_PNG));
        shown.closeEditor(CloseEditorAction::Cancel);
        delete window;
        korr::testing::pumpEvents();
    }
}

} // namespace vdf_item_grid_order_test
