// The option and parameter list views over a real session: the registered
// names a layout recreates them by, their context menus (the state items
// disabled without a writable option, one undo step per state change), the
// option cells' geometry, the parameter list's bar geometry, its switches
// written with the view and the minimum and maximum rows.
#include "app/docking/DockCaption.h"
#include "app/docking/DragFrame.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockingKinds.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemGridPainting.h"
#include "app/item_lists/ItemListViews.h"
#include "app/item_lists/OptionFullGridModel.h"
#include "app/item_lists/OptionGridModel.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewLayoutText.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace korr;

namespace item_grid_views_test {

namespace gw = korr::gui::wx;
using txcore::OptionSelectGridPanel;
using txcore::OptionsFullGridPanel;
using txcore::ParameterGridPanel;

// Flattens the menu depth first into one string per item, two spaces deeper for each submenu
// level. GetItemLabelText strips the mnemonic, so "Se&t State" is listed as "Set State", and a
// disabled entry inside it becomes "  Changed (off)". Separators leave no line.
void listItems(wxMenu& menu, const std::string& indent, std::vector<std::string>& out)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        std::string line = indent + item->GetItemLabelText().ToStdString();
        if (!item->IsEnabled())
            line += " (off)";
        out.push_back(line);
        if (wxMenu* sub = item->GetSubMenu())
            listItems(*sub, indent + "  ", out);
    }
}

// Searches the whole tree and does not stop at a match, so with duplicate ids the last one in
// depth-first order wins; without a match the result is null. Categories are never returned, but
// their children are still searched. The pointer is borrowed from its node, so the model has to
// outlive its use.
Property* findProperty(PropertyModel& model, const char* id)
{
    Property* found = nullptr;
    // A std::function rather than auto, because the lambda calls itself by name through the
    // reference capture.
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

// Compares whole lines, indentation and " (off)" included: "Set State" is not found when the menu
// holds "Set State (off)", so finding the bare label also proves the item enabled.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives each test two one-byte options, a command history attached to the ecu, a session and a
// shown frame that parents the panels. Panels, options and session are passed around as raw
// pointers, so the order in SetUp and TearDown matters.
class ItemGridViews : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The options are created before the base SetUp runs, so vdf has to exist from the
        // fixture's construction on. Whatever the base then builds already finds both of them.
        idle = addOption("IdleMode", 0x20);
        fan = addOption("FanMode", 0x21);
        sessiontest::SessionTest::SetUp();
        // The ecu gets a plain pointer to a member of this fixture; TearDown has to take it back
        // while both are alive.
        ecu->setCommandHistory(&history);
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "item lists", wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        registerGridPanels();
        registerItemLists();
    }
    void TearDown() override
    {
        // Deleting the frame destroys its child panels with it. That comes first, while the
        // session, options and history they refer to still exist, and the pending events are then
        // run before the base takes the rest down.
        delete frame;
        korr::testing::pumpEvents();
        // The history is a member of this class and is destroyed before the base part, so the ecu
        // must not keep pointing at it.
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
    }
    // Each option is one byte long at kCalStart plus the offset. Offsets 0x20 and 0x21 are
    // therefore neighbours that do not overlap, and a write to one leaves the other's value alone.
    vellora::Option* addOption(const char* name, std::uint32_t offset)
    {
        vellora::Option* option = vdf->createOption();
        option->setName(String(name));
        option->setAddress(sessiontest::kCalStart + offset, 1);
        return option;
    }
    // The new panel is a child of the frame, which owns and deletes it; a test deletes a panel
    // itself only when it needs it gone earlier.
    template <class Panel>
    Panel* make()
    {
        auto* panel = new Panel(frame);
        panel->setSession(session.get());
        panel->SetSize(frame->GetClientSize());
        return panel;
    }
    // Builds a new menu on each call, so the lines show the enabled states for the selection and
    // options of that moment. Lines kept from an earlier call do not follow later changes.
    std::vector<std::string> menuOf(txcore::VdfItemGridPanel& panel)
    {
        gw::MenuPopup menu;
        panel.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        std::vector<std::string> lines;
        listItems(menu, "", lines);
        return lines;
    }
    // Both ends are included: 0 and 1 select two rows.
    void selectRows(txcore::VdfItemGridPanel& panel, int first, int last)
    {
        ModelSelection rows;
        rows.selectRange(ModelIndex(first, 0), ModelIndex(last, 0));
        panel.grid()->setSelection(rows);
    }
    String writeView(wxWindow* view)
    {
        return txcore::testing::writeViewLayout(view, session.get(), frame);
    }
    // Counterpart of writeView, using the same session so that stored names can resolve to the
    // same objects. The result is only a wxWindow; callers cast it to the class they expect and
    // check for null.
    wxWindow* readView(const String& text)
    {
        return txcore::testing::readViewLayout(text, session.get(), frame);
    }
    // Returns the whole status byte, of which the state is the low five bits, so callers mask it
    // with 0x1F. It starts at 0, which is what comes back if the read fills nothing in.
    std::uint8_t stateOf(vellora::Option* option)
    {
        std::uint8_t status = 0;
        option->readRaw(vellora::SiteIndex{}, nullptr, &status);
        return status;
    }

    // Constructed with the fixture, so it is in place before SetUp creates the frame and goes only
    // after TearDown has deleted it.
    gw::ProgramGraphicsScope graphics;
    CommandHistory history;
    vellora::Option* idle = nullptr;
    vellora::Option* fan = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(ItemGridViews, LayoutsRecreateTheListsByTheirRegisteredNames)
{
    ViewRegistry& registry = ViewRegistry::instance();
    for (const char* name : {"OptionSelectGridPanel", "OptionsGridPanel", "OptionsFullGridPanel",
                             "ParameterGridPanel", "MapGridPanel", "TableGridPanel"})
        EXPECT_TRUE(registry.isRegistered(String(name))) << name;

    auto* full = make<OptionsFullGridPanel>();
    // The class answers to two registered names, OptionsGridPanel and OptionsFullGridPanel, but
    // only the first is given for an instance and written to a layout. Both must stay registered
    // for layouts using either name to load.
    EXPECT_EQ(registry.nameOf(full), String("OptionsGridPanel"));
    const String text = writeView(full);
    EXPECT_NE(text.find(String("OptionsGridPanel")), String::npos);
    wxWindow* back = readView(text);
    EXPECT_NE(dynamic_cast<OptionsFullGridPanel*>(back), nullptr);

    // The user's list keeps its rows by name through the layout.
    auto* own = make<OptionSelectGridPanel>();
    // The order is the reverse of the one the options were created in, so a copy that filled
    // itself from the ecu instead of from the stored names would show idle first and fail.
    own->setOptions({fan, idle});
    auto* copy = dynamic_cast<OptionSelectGridPanel*>(readView(writeView(own)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->optionModel()->itemCount(), 2);
    EXPECT_EQ(copy->optionModel()->itemAt(0), fan);
    EXPECT_EQ(copy->optionModel()->itemAt(1), idle);
}

TEST(DockSizerKinds, AStoredVerticalSizerComesBackVertical)
{
    txcore::registerDockingKinds();
    // Both kinds are the same class and differ only in orientation. The name must therefore set
    // the orientation when creating, and the orientation must pick the name again in kindName, or
    // a saved vertical sizer would return as a horizontal one.
    for (const auto& [name, vertical] : std::vector<std::pair<const char*, bool>>{
             {"DockVBoxSizer", true}, {"DockHBoxSizer", false}}) {
        txcore::DockComponentPtr made = txcore::componentKinds().createComponent(String(name));
        auto* sizer = dynamic_cast<txcore::DockBoxSizer*>(made.get());
        ASSERT_NE(sizer, nullptr) << name;
        EXPECT_EQ(sizer->isVertical(), vertical) << name;
        EXPECT_EQ(txcore::componentKinds().kindName(*sizer), String(name));
    }
}

TEST_F(ItemGridViews, FullListShowsEveryOptionAndRefusesEdits)
{
    auto* panel = make<OptionsFullGridPanel>();
    // No options are set here: the list fills itself from the session, and the two rows are the
    // fixture's idle and fan.
    txcore::OptionFullGridModel* model = panel->optionModel();
    EXPECT_EQ(model->itemCount(), 2);
    EXPECT_EQ(panel->grid()->rowKind(0), txcore::AbstractVdfItemGrid::kOptionRow);
    // insertItems reports its refusal, while setItemAt returns nothing, so for the latter the
    // unchanged count is the evidence.
    EXPECT_FALSE(model->insertItems(0, 1));
    model->setItemAt(0, nullptr);
    EXPECT_EQ(model->itemCount(), 2);
    // Off line nothing is watched.
    EXPECT_EQ(model->liveCount(), 0);
}

// The full list's column widths live in the user settings: a width set on
// one list is there for the next; a stored text that does not read leaves
// the widths as they are.
TEST_F(ItemGridViews, FullListKeepsItsColumnWidthsInTheUserSettings)
{
    Settings store;
    // Declared after the store, so the hook ends before the store it points to is destroyed.
    const UserSettingsAccessorHook::Scope user([&]() -> ISettings* { return &store; });
    const String key(OptionsFullGridPanel::kGridSettingsKey);
    auto* first = make<OptionsFullGridPanel>();
    const int plain = first->grid()->columnWidth(0);
    // Set relative to the width found, so the check holds whatever the built-in width is, and 37
    // more cannot be mistaken for it.
    first->grid()->setColWidth(0, plain + 37);
    // Deleted here rather than left to the frame, because the width must be in the store before
    // the next list is made and while the hook is still in force.
    delete first;
    EXPECT_FALSE(store.value(key, Variant(String())).toString().empty());

    auto* second = make<OptionsFullGridPanel>();
    EXPECT_EQ(second->grid()->columnWidth(0), plain + 37);
    delete second;

    store.setValue(key, Variant(String("<not a width document")));
    auto* third = make<OptionsFullGridPanel>();
    // A new list starts at its built-in widths, so unreadable text gives plain, not the plain + 37
    // that the second list had.
    EXPECT_EQ(third->grid()->columnWidth(0), plain);
}

// What the full list takes from a drag: the option lists' names only, and
// without a work page no new list is made of them.
TEST_F(ItemGridViews, FullListTakesOptionNamesButNeedsAPageForANewList)
{
    auto* panel = make<OptionsFullGridPanel>();
    EXPECT_EQ(panel->dragOverResult(wxDataFormat(wxDF_TEXT)), wxDragNone);
    EXPECT_EQ(panel->dragOverResult(wxDataFormat(wxString(txcore::kOptionListDragFormat))),
              wxDragCopy);
    EXPECT_EQ(panel->openSelectionList({String("IdleMode")}), nullptr);
}

TEST_F(ItemGridViews, StateItemsNeedAWritableOptionInTheSelection)
{
    auto* panel = make<OptionSelectGridPanel>();
    panel->setOptions({idle, fan});
    std::vector<std::string> lines = menuOf(*panel);
    // With nothing selected the "Set State" entry itself stays enabled and only the six states
    // inside it are off.
    EXPECT_TRUE(contains(lines, "Default Value (off)"));
    EXPECT_TRUE(contains(lines, "Set State"));
    for (const char* state :
         {"Unchanged", "Calibrated", "Changed", "Calculated", "Pasted", "Optimised"})
        EXPECT_TRUE(contains(lines, std::string("  ") + state + " (off)")) << state;

    selectRows(*panel, 0, 1);
    lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  Calculated"));
    EXPECT_TRUE(contains(lines, "Default Value (off)")); // neither has a default
    // One selected option with a default is enough to enable the item; fan still has none.
    idle->setDefault(vellora::Var::ofDouble(3));
    EXPECT_TRUE(contains(menuOf(*panel), "Default Value"));

    // The help texts as the users know them: the first without a full stop.
    gw::MenuPopup menu;
    panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    std::vector<std::string> helps;
    // GetItemLabel keeps the mnemonic, so the submenu is found as "Se&t State" here, unlike in the
    // lines from listItems. The help texts are gathered in menu order, which the comparison
    // therefore fixes too.
    for (wxMenuItem* item : menu.GetMenuItems())
        if (wxMenu* sub = item->GetSubMenu(); sub && item->GetItemLabel() == "Se&t State")
            for (wxMenuItem* inner : sub->GetMenuItems())
                helps.push_back(inner->GetHelp().ToStdString());
    EXPECT_EQ(helps,
              (std::vector<std::string>{"Sets the state of the selected options to 'unchanged'",
                                        "Sets the state of the selected options to 'calibrated'.",
                                        "Sets the state of the selected options to 'changed'.",
                                        "Sets the state of the selected options to 'calculated'.",
                                        "Sets the state of the selected options to 'pasted'.",
                                        "Sets the state of the selected options to 'optimised'."}));
}

TEST_F(ItemGridViews, CalculatedRewritesTheSelectedOptionsAsOneUndoStep)
{
    // The last argument is the status byte to store. Both options start in state 1, with different
    // values so that a mix-up between them would show.
    ASSERT_TRUE(idle->writeRaw(vellora::Var::ofDouble(2), vellora::SiteIndex{}, 1));
    ASSERT_TRUE(fan->writeRaw(vellora::Var::ofDouble(5), vellora::SiteIndex{}, 1));
    auto* panel = make<OptionSelectGridPanel>();
    panel->setOptions({idle, fan});
    selectRows(*panel, 0, 1);
    // Taken after the two writes above, so any steps they recorded do not count towards the one
    // step expected.
    const int steps = history.rowCount();
    gw::ActionEventArgs args;
    EXPECT_TRUE(panel->onSetState(vellora::CalState::Calculated, false, args));
    EXPECT_EQ(history.rowCount(), steps + 1);
    // Calculated is stored as 3. Only the low five bits are compared, so the upper three may hold
    // anything.
    EXPECT_EQ(stateOf(idle) & 0x1F, 3);
    EXPECT_EQ(stateOf(fan) & 0x1F, 3);
    // Rewriting an option changes its state and must leave its value: 2 and 5 are still there.
    EXPECT_EQ(idle->readRaw(vellora::SiteIndex{}).toDouble(), 2);
    EXPECT_EQ(fan->readRaw(vellora::SiteIndex{}).toDouble(), 5);
    // A single undo has to bring back both options; with a step per option, one of them would
    // still be in state 3.
    history.undo();
    EXPECT_EQ(stateOf(idle) & 0x1F, 1);
    EXPECT_EQ(stateOf(fan) & 0x1F, 1);
}

TEST(ItemGridPainting, OptionCellsAndStateBars)
{
    const ui::Rect cell{10, 20, 100, 18};
    // A state bar takes 4 pixels at each side, so the background starts at 10 + 4 = 14 and is 100
    // - 8 = 92 wide. The content begins another 4 further in, at 18, and the right bar at 10 + 100
    // - 4 = 106.
    const ui::Rect background = txcore::itemgrid::optionBackground(cell);
    EXPECT_EQ(background.x, 14);
    EXPECT_EQ(background.width, 92);
    EXPECT_EQ(txcore::itemgrid::optionContent(cell).x, 18);
    const auto bars = txcore::itemgrid::optionStateBars(cell);
    EXPECT_EQ(bars.left.x, 10);
    EXPECT_EQ(bars.left.width, 4);
    EXPECT_EQ(bars.right.x, 106);
    EXPECT_EQ(bars.right.height, 18);
    // A cell narrower than a bar keeps its bars inside.
    EXPECT_EQ(txcore::itemgrid::optionStateBars(ui::Rect{0, 0, 3, 5}).right.x, 0);
}

TEST(ItemGridPainting, ValueBarsHoldTheirEndsAndCentreOnZero)
{
    const ui::Rect cell{0, 0, 102, 10}; // 100 pixels inside
    struct Case
    {
        double lower, upper, value;
        bool centre;
        int x, width;
    };
    // The inside runs from x 1 for 100 pixels. In 0 to 100 a value of 25 fills 25 pixels, while
    // 150 is held at 100 and -5 at 0. Centred on -50 to 50, zero lies at 1 + 50 = 51: 25 fills to
    // the right from there, and -50 fills from 1 up to it.
    for (const Case& c : std::vector<Case>{{0, 100, 25, false, 1, 25},
                                           {0, 100, 150, false, 1, 100},
                                           {0, 100, -5, false, 1, 0},
                                           {-50, 50, 25, true, 51, 25},
                                           {-50, 50, -50, true, 1, 50}}) {
        const auto bar = txcore::itemgrid::valueBar(cell, c.lower, c.upper, c.value, c.centre);
        EXPECT_EQ(bar.fill.x, c.x) << c.value;
        EXPECT_EQ(bar.fill.width, c.width) << c.value;
    }
    // The last two arguments are the minimum and maximum to mark. On this scale of one pixel per
    // unit they land at 1 + 10 = 11 and 1 + 90 = 91.
    const auto ticks = txcore::itemgrid::valueBar(cell, 0, 100, 50, false, 10.0, 90.0);
    EXPECT_EQ(*ticks.minimumTick, 11);
    EXPECT_EQ(*ticks.maximumTick, 91);
    // No range: nothing drawn.
    EXPECT_EQ(txcore::itemgrid::valueBar(cell, 5, 5, 5, false).fill.width, 0);
}

TEST_F(ItemGridViews, ParameterListKeepsItsSwitchesAndShowsMinimumAndMaximumRows)
{
    auto* panel = make<ParameterGridPanel>();
    txcore::ParameterGridModel* model = panel->parameterModel();
    vellora::MetaObject* trim = vdf->findParameter(String("trim"));
    ASSERT_NE(trim, nullptr);
    model->setItemAt(0, trim);
    model->onLiveValue(0, 4.0);
    model->onLiveValue(0, 9.0);
    model->setExpandable(true);
    panel->grid()->expandAll(true);
    // One item plus its two expanded child rows. Grid rows and list rows differ once a row is
    // expanded.
    ASSERT_EQ(panel->grid()->model()->rowCount(), 3);
    EXPECT_EQ(panel->grid()->listRowOf(0), 0);
    // The minimum and maximum rows belong to no list row and give -1, so a grid row has to go
    // through listRowOf before it is used as an item index.
    EXPECT_EQ(panel->grid()->listRowOf(1), -1);
    EXPECT_EQ(panel->grid()->cellText(1, 0), String("minimum"));
    EXPECT_EQ(panel->grid()->cellText(2, 0), String("maximum"));

    // One switch is now off and the other on, so a layout that mixed the two up would not pass.
    model->setFreezable(false);
    auto* copy = dynamic_cast<ParameterGridPanel*>(readView(writeView(panel)));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->parameterModel()->freezable());
    EXPECT_TRUE(copy->parameterModel()->expandable());
    ASSERT_EQ(copy->parameterModel()->itemCount(), 1);
    EXPECT_EQ(copy->parameterModel()->itemAt(0), trim);
}

// Both option lists and the parameter list with its minimum and maximum rows
// and value bars, light and dark, 100 % and 150 %.
TEST_F(ItemGridViews, PicturesOfTheListsInBothThemesAndScales)
{
    // SaveFile needs the PNG handler. Handlers are global to the process and wxImage owns them, so
    // one is added only if none is there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The status bytes 1 and 3 give the two rows different states in the pictures.
    ASSERT_TRUE(idle->writeRaw(vellora::Var::ofDouble(2), vellora::SiteIndex{}, 1));
    ASSERT_TRUE(fan->writeRaw(vellora::Var::ofDouble(1), vellora::SiteIndex{}, 3));
    vellora::MetaObject* trim = vdf->findParameter(String("trim"));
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
        // Graphics, theme and scale are set before the window is created. As locals they end in
        // reverse order when the loop body closes, after the window has been deleted.
        gw::ProgramGraphicsScope scopeGraphics;
        korr::testing::ThemeScope theme(shot.mode);
        korr::testing::DisplayScale scale(shot.scale);
        // The frame grows with the scale so that the same content fits: at 150 % it is 630 by 240
        // instead of 420 by 160.
        auto* window = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0),
                                   wxSize(420 * shot.scale / 100, 160 * shot.scale / 100));
        window->Show();
        // The panels share one window and are photographed in turn, so each is hidden afterwards
        // to keep it off the next picture. A failed ASSERT leaves only this lambda; the remaining
        // pictures are still attempted.
        const auto picture = [&](txcore::VdfItemGridPanel* panel, const char* name) {
            panel->SetSize(window->GetClientSize());
            panel->Layout();
            korr::testing::settle();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(panel, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name + suffix).string(), wxBITMAP_TYPE_PNG));
            panel->Hide();
        };
        auto* own = new OptionSelectGridPanel(window);
        own->setSession(session.get());
        own->setOptions({idle, fan});
        picture(own, "option-selection-list");
        auto* full = new OptionsFullGridPanel(window);
        full->setSession(session.get());
        picture(full, "option-full-list");
        auto* parameters = new ParameterGridPanel(window);
        parameters->setSession(session.get());
        parameters->parameterModel()->setItemAt(0, trim);
        // The smallest value is 12, the largest 75 and the last 55, so the current value coincides
        // with neither extreme.
        for (double v : {40.0, 12.0, 75.0, 55.0})
            parameters->parameterModel()->onLiveValue(0, v);
        parameters->parameterModel()->setExpandable(true);
        parameters->grid()->expandAll(true);
        parameters->setShowsBars(true);
        picture(parameters, "parameter-list-minmax");
        // Takes the three panels with it, and the pending events run while this round's theme and
        // scale still apply.
        delete window;
        korr::testing::pumpEvents();
    }
}

TEST(ComponentDragData, NamesTravelAsLinesAndArriveBounded)
{
    // The second name contains a space, which must survive: only a line end separates names.
    txcore::ComponentDragData data(txcore::kOptionListDragFormat,
                                   {String("IdleMode"), String("Fan Mode")});
    EXPECT_EQ(data.GetFormat().GetId(), wxString(txcore::kOptionListDragFormat));
    EXPECT_EQ(data.names(), (std::vector<String>{String("IdleMode"), String("Fan Mode")}));
    // What another program hands over: empty lines dropped, a name too long
    // left out, the count bounded.
    std::string text = "a\n\n" + std::string(2000, 'x') + "\nb";
    // The length passed leaves out the terminating zero, so the data has to be read by its size.
    // The 2000-character name is skipped without ending the reading, and "b" after it still
    // arrives.
    data.SetData(text.size(), text.data());
    EXPECT_EQ(data.names(), (std::vector<String>{String("a"), String("b")}));
    text.clear();
    // Every line is the same name, so the result also shows that duplicates are kept and counted;
    // the list stops at exactly kMaxNames.
    for (int i = 0; i < 20000; ++i)
        text += "n\n";
    data.SetData(text.size(), text.data());
    EXPECT_EQ(data.names().size(), txcore::ComponentDragData::kMaxNames);
}

TEST_F(ItemGridViews, DroppedNamesAddOnlyOptionsAndSelectThem)
{
    auto* panel = make<OptionSelectGridPanel>();
    panel->addOption(fan);
    EXPECT_EQ(panel->dragOverResult(wxDataFormat(wxDF_UNICODETEXT)), wxDragNone);
    EXPECT_EQ(panel->dragOverResult(wxDataFormat(wxString(txcore::kOptionListDragFormat))),
              wxDragCopy);
    // Only "IdleMode" counts: "nothing" matches no object and "trim" is a parameter, not an
    // option. The return value is the number of options added.
    EXPECT_EQ(panel->dropNames({String("IdleMode"), String("nothing"), String("trim")}), 1);
    ASSERT_EQ(panel->optionModel()->itemCount(), 2);
    EXPECT_EQ(panel->optionModel()->itemAt(1), idle);
    // The added option goes below fan, and only its row is selected, so the user sees what the
    // drop brought.
    EXPECT_EQ(panel->grid()->selectedListRows(), std::vector<int>{1});
    EXPECT_EQ(panel->dropNames({String("nothing")}), 0);
}

// An option list's selected rows dragged with the toolkit's tracking: a
// frame naming the option (or "Multiple Items") follows the pointer, another
// list takes the names at its end, the list itself takes none of its own,
// and a locked list lends none.
class OptionDrag : public ItemGridViews
{
protected:
    void SetUp() override
    {
        ItemGridViews::SetUp();
        // The tick is pinned before any drag begins, so the time a drag has lasted is set by the
        // test and not by the machine's speed.
        pinnedTick.set(1000);
        wxTheApp->SetTopWindow(frame);
        from = make<OptionSelectGridPanel>();
        to = make<OptionSelectGridPanel>();
        from->SetSize(0, 0, 240, 300);
        to->SetSize(240, 0, 240, 300);
        // The two lists start out different: the other one holds only idle, so an accepted drop of
        // fan shows as a second row.
        from->setOptions({fan, idle});
        to->addOption(idle);
        // Replaces the lookup of the window under the pointer. The position is ignored and the
        // current value of hovered is returned, so the real pointer has no influence on the drop
        // target.
        finder.emplace([this](const wxPoint&) { return hovered; });
    }
    void TearDown() override
    {
        // A failed assertion can leave a test with its drag still running. It is ended here,
        // before the panels it refers to are deleted.
        if (gw::DragEventHandler::instance().handler())
            gw::DragEventHandler::instance().end(true);
        // The lambda captures this fixture, so the hook is removed before the base takes the
        // windows down.
        finder.reset();
        wxTheApp->SetTopWindow(nullptr);
        pinnedTick.release();
        ItemGridViews::TearDown();
    }
    // Sends the event straight to the frame's handler, with x in the frame's client coordinates
    // and y fixed at 10. ProcessEvent is synchronous, so its direct effects can be checked on
    // return.
    void mouse(wxEventType type, int x)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 10));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    static std::vector<vellora::MetaObject*> objectsOf(OptionSelectGridPanel& panel)
    {
        std::vector<vellora::MetaObject*> objects;
        for (int row = 0; row < panel.optionModel()->itemCount(); ++row)
            objects.push_back(panel.optionModel()->itemAt(row));
        return objects;
    }

    korr::platform::PinnedTick pinnedTick;
    OptionSelectGridPanel* from = nullptr;
    OptionSelectGridPanel* to = nullptr;
    wxWindow* hovered = nullptr;
    // Optional because the hook must begin in SetUp and end in TearDown, not with the fixture's
    // own lifetime.
    std::optional<gw::DragEventHandler::WindowFinderHook::Scope> finder;
};

TEST_F(OptionDrag, TheFrameNamesTheOptionsAndOnlyTheOtherListTakesThem)
{
    struct Case
    {
        int last;
        const char* shown;
        bool overOther;
        std::vector<vellora::MetaObject*> otherAfter;
    };
    // The cases share the lists, so their order matters. The first drags row 0 to the other list,
    // making it idle, fan. The second drags both rows over their own list, so the other list must
    // still hold what the first case left.
    for (const Case& c :
         {Case{0, "FanMode", true, {idle, fan}}, Case{1, "Multiple Items", false, {idle, fan}}}) {
        SCOPED_TRACE(c.shown);
        selectRows(*from, 0, c.last);
        ASSERT_TRUE(from->beginRowDrag(1, frame->ClientToScreen(wxPoint(10, 10))));
        EXPECT_EQ(from->dragImage(), nullptr) << "nothing shows before the drag starts";
        // Over a child window of a list's grid: the list's panel answers.
        wxWindow* grid = (c.overOther ? to : from)->grid();
        // Uses the grid itself if it has no child windows.
        hovered = grid->GetChildren().empty() ? grid : grid->GetChildren().front();
        // The drag began at 1000, so 300 ticks have passed by the first motion, without any real
        // waiting.
        pinnedTick.set(1300);
        mouse(wxEVT_MOTION, 40);
        mouse(wxEVT_MOTION, 41);
        EXPECT_TRUE(from->isDraggingOwnRows());
        auto* image = dynamic_cast<txcore::DragFrame*>(from->dragImage());
        ASSERT_NE(image, nullptr);
        auto* caption = dynamic_cast<txcore::DockCaption*>(image->content());
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->title(), String(c.shown));
        EXPECT_TRUE(image->IsShown());
        // The frame follows the latest motion, x 41 and not 40, and sits 8 pixels right of and
        // below the pointer.
        EXPECT_EQ(image->GetPosition(), frame->ClientToScreen(wxPoint(41, 10)) + wxPoint(8, 8))
            << "beside the pointer";
        mouse(wxEVT_LEFT_UP, 41);
        korr::testing::pumpEvents();
        EXPECT_EQ(from->dragImage(), nullptr) << "gone with the drag";
        EXPECT_EQ(gw::DragEventHandler::instance().handler(), nullptr);
        EXPECT_FALSE(from->isDraggingOwnRows());
        EXPECT_EQ(objectsOf(*to), c.otherAfter);
        EXPECT_EQ(objectsOf(*from), (std::vector<vellora::MetaObject*>{fan, idle}))
            << "the list keeps its rows and takes none of its own";
        // Puts the clock back so that the next case also begins its drag 300 ticks before its
        // first motion.
        pinnedTick.set(1000);
    }

    // Rows are selected while the grid is locked, so the refusal comes from the lock and not from
    // an empty selection. Unlocking alone makes the same selection draggable again.
    from->grid()->setLocked(true);
    selectRows(*from, 0, 1);
    EXPECT_FALSE(from->canDragSelection());
    EXPECT_FALSE(from->beginRowDrag(1, frame->ClientToScreen(wxPoint(10, 10))));
    from->grid()->setLocked(false);
    EXPECT_TRUE(from->canDragSelection());
}

TEST_F(ItemGridViews, ParameterListPropertiesSetTheModelsSwitches)
{
    auto* panel = make<ParameterGridPanel>();
    // The shared pointer is held for the whole test because the two Property pointers below are
    // borrowed from this model.
    std::shared_ptr<PropertyModel> properties = panel->propertyModel();
    ASSERT_NE(properties, nullptr);
    Property* freezable = findProperty(*properties, "freezable");
    Property* minmax = findProperty(*properties, "expandable_minmax");
    ASSERT_NE(freezable, nullptr);
    ASSERT_NE(minmax, nullptr);
    // Switches are set as the texts "0" and "1", and each takes effect in the list's model at
    // once, with no separate step to apply it.
    freezable->setValueText(String("0"));
    EXPECT_FALSE(panel->parameterModel()->freezable());
    minmax->setValueText(String("1"));
    EXPECT_TRUE(panel->parameterModel()->expandable());
}

} // namespace item_grid_views_test
