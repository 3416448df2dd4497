// The channel list over a real session: old lists renamed from
// "Parameters" once, the selection's update rate in the properties and the
// context menu, the items that come and go with the selection and the
// expandable switch, handing every row to PC logging, the switches marking
// the layout, ranges from imported numbers, no live requests while hidden
// and none taken while the values are frozen.
#include "app/docking/DockCaption.h"
#include "app/docking/DragFrame.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewLayoutText.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textentry.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using namespace korr;

namespace channel_list_test {

namespace gw = korr::gui::wx;
using txcore::ParameterGridPanel;

// Searches the whole tree below the root. The walk doesn't stop at a hit, so with two properties
// of the same name the later one in tree order is returned. A label that isn't there gives null,
// which the tests use to prove that a property is absent.
Property* findByLabel(PropertyModel& model, const char* label)
{
    Property* found = nullptr;
    // A std::function, because the lambda calls itself by name to go down the tree.
    std::function<void(const PropertyNode*)> walk = [&](const PropertyNode* node) {
        if (!node)
            return;
        for (const auto& child : node->children) {
            Property* property = child->property.get();
            if (property && property->name() == String(label))
                found = property;
            // Nodes without a property are walked too, so properties grouped under a plain heading
            // node are still found.
            walk(child.get());
        }
    };
    walk(model.root());
    return found;
}

// Depth first, with the first match returned: an item is compared before its own submenu is
// entered. Null means that no level of the menu has the label. GetItemLabelText() leaves out
// mnemonics and accelerators, so callers pass the bare words.
wxMenuItem* findItem(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().ToStdString() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* inner = findItem(*sub, label))
                return inner;
    }
    return nullptr;
}

// Calls the item's handler directly, without a menu event. A null item from findItem() fails the
// first assertion instead of crashing, since dynamic_cast of null is null. The assertions leave
// only this function, so the calling test goes on after such a failure.
void run(wxMenuItem* item)
{
    auto* own = dynamic_cast<gw::MenuItem*>(item);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->handler);
    own->handler();
}

// Sets up a session and a visible frame whose services come from `host`, so the tests can read in
// its counters and lists what the panels asked of the application. Panels are built by make() as
// children of the frame and die with it.
class ChannelList : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The parameter is added and given its address before the base SetUp runs, so the session
        // made afterwards is built on a definition that already holds it.
        gain = vdf->createParameter();
        gain->setName(String("gain"));
        gain->setAddress(sessiontest::kCalStart + 0x12, 1);
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new txcore::testing::ServicesFrame(txcore::testing::hostServices(host), "channels",
                                                   wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        registerGridPanels();
        registerItemLists();
        // Unlike `gain`, this object isn't created here but looked up by name. If the lookup
        // fails, the fatal assertion keeps the test body from running, while TearDown still does.
        trim = vdf->findParameter(String("trim"));
        ASSERT_NE(trim, nullptr);
    }
    void TearDown() override
    {
        // The frame goes first and takes its child panels with it while the session still exists.
        // The queue is then run so that pending events are handled before the base class tears
        // down the rest.
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    // The frame owns the panel, so a test need not delete it. Every panel gets the full client
    // area: two of them lie on top of each other until the test places them itself.
    template <class Panel = ParameterGridPanel>
    Panel* make()
    {
        auto* panel = new Panel(frame);
        panel->setSession(session.get());
        panel->SetSize(frame->GetClientSize());
        return panel;
    }
    // Both ends are included, so select(panel, 0, 1) chooses two rows. The numbers are grid rows,
    // which differ from list rows once the minimum and maximum rows are shown.
    void select(ParameterGridPanel& panel, int first, int last)
    {
        ModelSelection rows;
        rows.selectRange(ModelIndex(first, 0), ModelIndex(last, 0));
        panel.grid()->setSelection(rows);
        // The properties follow the selection once the queue runs.
        korr::testing::pumpEvents();
    }
    // Fills a new menu on each call, with the items and check marks of that moment, so tests ask
    // again after a change. In run(findItem(*menuOf(panel), ...)) the temporary menu lives until
    // the whole expression is done, hence through the handler.
    std::unique_ptr<gw::MenuPopup> menuOf(ParameterGridPanel& panel)
    {
        auto menu = std::make_unique<gw::MenuPopup>();
        panel.addContextMenuItems(*menu, txcore::MenuStyle::View, nullptr);
        return menu;
    }
    // The counterpart of readView(): the text written here can be read back into a view with the
    // same session and frame.
    String writeView(wxWindow* view)
    {
        return txcore::testing::writeViewLayout(view, session.get(), frame);
    }
    wxWindow* readView(const String& text)
    {
        return txcore::testing::readViewLayout(text, session.get(), frame);
    }

    gw::ProgramGraphicsScope graphics;
    // Outlives the frame, which TearDown deletes before the members of the fixture are destroyed.
    txcore::testing::FakeHost host;
    vellora::Parameter* gain = nullptr;
    vellora::MetaObject* trim = nullptr;
    txcore::testing::ServicesFrame* frame = nullptr;
};

TEST_F(ChannelList, ListsSavedBeforeTheRenameTurnParametersIntoChannelsOnce)
{
    struct Case
    {
        const char* title;
        bool stripFlag; // saved before the flag existed
        const char* shown;
    };
    // An old list called "Parameters" becomes "Channels"; an old "Engine" keeps the user's own
    // name; a "Parameters" saved with the flag was named so after the rename and stays.
    for (const Case& c : {Case{"Parameters", true, "Channels"}, Case{"Engine", true, "Engine"},
                          Case{"Parameters", false, "Parameters"}}) {
        SCOPED_TRACE(std::string(c.title) + (c.stripFlag ? " old" : " new"));
        auto* panel = make();
        std::string text = writeView(panel).toStdString();
        // The flag must be written in the first place, or cutting it out below would change
        // nothing and the old cases would test new text.
        ASSERT_NE(text.find("need_name_upgrade"), std::string::npos);
        // An old layout is imitated by removing the element from a new one, in either spelling:
        // with content and an end tag, or self-closing.
        if (c.stripFlag)
            text = std::regex_replace(text,
                                      std::regex("<need_name_upgrade[^>]*>[^<]*</"
                                                 "need_name_upgrade>|<need_name_upgrade[^>]*/>"),
                                      "");
        ASSERT_EQ(c.stripFlag, text.find("need_name_upgrade") == std::string::npos);
        auto* copy = dynamic_cast<ParameterGridPanel*>(readView(String::fromUtf8(text)));
        ASSERT_NE(copy, nullptr);
        txcore::DockedWindowInfo tab;
        tab.title = String(c.title);
        // The title is changed in place in the struct that is passed in, at the moment the view
        // learns its docked window.
        copy->setDockedWindow(nullptr, &tab);
        EXPECT_EQ(tab.title, String(c.shown));
        // Spent after the first docking in all three cases, whether or not the title was changed.
        EXPECT_FALSE(copy->needsNameUpgrade());
        // A later title "Parameters" stays.
        tab.title = String("Parameters");
        copy->setDockedWindow(nullptr, &tab);
        EXPECT_EQ(tab.title, String("Parameters"));
        // Both panels are deleted here so that the next case starts with an empty frame.
        delete panel;
        delete copy;
    }
}

TEST_F(ChannelList, DifferingRatesShowTheEmptyChoiceAndOneChoiceSetsThemAll)
{
    auto* panel = make();
    panel->addObject(trim);
    panel->addObject(gain);
    panel->setUpdateRateAt(0, 2);
    panel->setUpdateRateAt(1, 5);
    select(*panel, 0, 1);
    // -1 stands for differing rates: here row 0 has 2 and row 1 has 5.
    EXPECT_EQ(panel->commonUpdateRate(), -1);
    std::shared_ptr<PropertyModel> properties = panel->propertyModel();
    Property* rate = findByLabel(*properties, "Update Rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->valueText(), String());
    // The label is in the plural for two rows; with one row it reads "Selected Channel".
    EXPECT_NE(findByLabel(*properties, "Selected Channels"), nullptr);

    auto menu = menuOf(*panel);
    // With no common rate none of the eight choices is checked, not even those of the two rates in
    // use.
    for (const char* label : {"0 (Fastest)", "1 (Half Speed)", "2 (Quarter Speed)", "3 (Default)",
                              "4", "5", "6", "7 (Slowest)"}) {
        wxMenuItem* item = findItem(*menu, label);
        ASSERT_NE(item, nullptr) << label;
        EXPECT_FALSE(item->IsChecked()) << label;
    }
    run(findItem(*menu, "7 (Slowest)"));
    EXPECT_EQ(panel->updateRateAt(0), 7);
    EXPECT_EQ(panel->updateRateAt(1), 7);
    // Read from a newly built menu, because `menu` was filled while the rates still differed.
    EXPECT_TRUE(findItem(*menuOf(*panel), "7 (Slowest)")->IsChecked());

    // The property sets them as well; a negative rate sets nothing.
    properties = panel->propertyModel();
    // Looked up again in the model fetched after the change, so the text reflects the new common
    // rate of 7.
    rate = findByLabel(*properties, "Update Rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->valueText(), String("7 (Slowest)"));
    // The property takes the same wording as the menu, and the text is turned back into the number
    // 1 for both rows.
    rate->setValueText(String("1 (Half Speed)"));
    EXPECT_EQ(panel->updateRateAt(0), 1);
    EXPECT_EQ(panel->updateRateAt(1), 1);
    // The value commonUpdateRate() gives for differing rates must not be stored as a rate when it
    // is passed back; row 0 stays at 1.
    panel->setUpdateRate(-1);
    EXPECT_EQ(panel->updateRateAt(0), 1);
}

TEST_F(ChannelList, SelectionAndExpandableDecideTheMenuAndProperties)
{
    auto* panel = make();
    panel->addObject(trim);
    // Nothing is selected yet: the items that act on chosen rows are absent, while those for the
    // whole list are there.
    auto menu = menuOf(*panel);
    EXPECT_EQ(findItem(*menu, "Update Rate"), nullptr);
    EXPECT_EQ(findItem(*menu, "Set Limits..."), nullptr);
    EXPECT_NE(findItem(*menu, "Add to PC Logging"), nullptr);
    EXPECT_NE(findItem(*menu, "Hide Min/Max Ticks"), nullptr);
    EXPECT_NE(findItem(*menu, "Hide Value Bars"), nullptr);
    // Neither item is offered while the list isn't expandable; both come once the switch is set
    // further down.
    EXPECT_EQ(findItem(*menu, "Expand All (Mins/Maxes)"), nullptr);
    EXPECT_EQ(findItem(*menu, "Collapse All (Mins/Maxes)"), nullptr);
    std::shared_ptr<PropertyModel> properties = panel->propertyModel();
    EXPECT_EQ(findByLabel(*properties, "Update Rate"), nullptr);
    EXPECT_EQ(findByLabel(*properties, "Decimal Places"), nullptr);
    for (const char* label : {"Freezable", "Expandable Min/Max", "Min/Max Ticks", "Value Bars"})
        EXPECT_NE(findByLabel(*properties, label), nullptr) << label;

    select(*panel, 0, 0);
    korr::testing::pumpEvents();
    menu = menuOf(*panel);
    EXPECT_NE(findItem(*menu, "Update Rate"), nullptr);
    EXPECT_NE(findItem(*menu, "Set Limits..."), nullptr);
    properties = panel->propertyModel();
    EXPECT_NE(findByLabel(*properties, "Selected Channel"), nullptr);
    Property* places = findByLabel(*properties, "Decimal Places");
    ASSERT_NE(places, nullptr);
    // "Auto" is the text as long as no number of places has been set; writing "3" replaces it for
    // the selected row.
    EXPECT_EQ(places->valueText(), String("Auto"));
    places->setValueText(String("3"));
    EXPECT_EQ(panel->commonDecimalPlaces(), 3);

    panel->parameterModel()->setExpandable(true);
    menu = menuOf(*panel);
    run(findItem(*menu, "Expand All (Mins/Maxes)"));
    // One channel takes three grid rows when expanded: its own, the minimum and the maximum.
    // Collapsing leaves the one.
    EXPECT_EQ(panel->grid()->model()->rowCount(), 3);
    run(findItem(*menu, "Collapse All (Mins/Maxes)"));
    EXPECT_EQ(panel->grid()->model()->rowCount(), 1);
    panel->parameterModel()->setExpandable(false);
    EXPECT_EQ(findItem(*menuOf(*panel), "Expand All (Mins/Maxes)"), nullptr);
}

TEST_F(ChannelList, AddToPcLoggingHandsEveryRowNotOnlyTheSelection)
{
    auto* panel = make();
    auto menu = menuOf(*panel);
    run(findItem(*menu, "Add to PC Logging"));
    // The handler runs for an empty list as well, but must not pass an empty set of names to the
    // host.
    EXPECT_TRUE(host.pcLoggingNames.empty()) << "an empty list asks nothing";
    panel->addObject(trim);
    panel->addObject(gain);
    // Only `gain` is selected, so finding "trim" in the result proves that the selection is
    // ignored.
    select(*panel, 1, 1);
    run(findItem(*menuOf(*panel), "Add to PC Logging"));
    // One request with both names in list order, not one request for each row.
    ASSERT_EQ(host.pcLoggingNames.size(), 1u);
    EXPECT_EQ(host.pcLoggingNames[0], (std::vector<String>{String("trim"), String("gain")}));
}

TEST_F(ChannelList, EachSwitchChangeMarksTheLayoutAndTheSameValueDoesNot)
{
    auto* panel = make();
    // Counted from here, since building the panel may already have marked the layout.
    const int before = host.layoutModifiedCount;
    ASSERT_TRUE(panel->valueBars());
    // The label names what a click will do: "Hide" while the bars are shown, "Show" while they are
    // hidden. A lookup by the wrong word would give null and fail in run().
    run(findItem(*menuOf(*panel), "Hide Value Bars"));
    EXPECT_FALSE(panel->valueBars());
    run(findItem(*menuOf(*panel), "Show Value Bars"));
    EXPECT_TRUE(panel->valueBars());
    EXPECT_EQ(host.layoutModifiedCount - before, 2);
    // The bars are already on, so the count stays at 2. The ticks switched off next bring it to 3.
    panel->setValueBars(true);
    EXPECT_EQ(host.layoutModifiedCount - before, 2);
    run(findItem(*menuOf(*panel), "Hide Min/Max Ticks"));
    EXPECT_FALSE(panel->minMaxTicks());
    EXPECT_EQ(host.layoutModifiedCount - before, 3);

    // Both switches travel with the view.
    auto* copy = dynamic_cast<ParameterGridPanel*>(readView(writeView(panel)));
    // One switch is off and the other on, so a view that merely fell back to its defaults would
    // fail one of the checks below.
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->minMaxTicks());
    EXPECT_TRUE(copy->valueBars());
}

TEST_F(ChannelList, ImportedChannelsTakeARangeOnlyFromDifferentNumbers)
{
    auto* panel = make();
    // Equal bounds give no range, but the row is still added and its rate of 4 is kept.
    panel->addChannel(trim, 5.0, 5.0, 4);
    // The same channel again makes a second entry. The bounds come in reverse order and are
    // sorted: 200 and 10 become a lower limit of 10 and an upper limit of 200.
    panel->addChannel(trim, 200.0, 10.0, 2);
    ASSERT_EQ(panel->entryCount(), 2);
    EXPECT_EQ(panel->updateRateAt(0), 4);
    EXPECT_EQ(panel->updateRateAt(1), 2);
    const korr::ParamEntry* same = panel->parameterModel()->entry(0);
    EXPECT_FALSE(same->viewRange.lowerEnabled || same->viewRange.upperEnabled);
    EXPECT_FALSE(same->alarmRange.lowerEnabled || same->alarmRange.upperEnabled);
    const korr::ParamEntry* ranged = panel->parameterModel()->entry(1);
    // The imported numbers go into both the view range and the alarm range.
    for (const korr::LimitRange* range : {&ranged->viewRange, &ranged->alarmRange}) {
        EXPECT_TRUE(range->lowerEnabled && range->upperEnabled);
        EXPECT_DOUBLE_EQ(range->lower.toDouble(), 10.0);
        EXPECT_DOUBLE_EQ(range->upper.toDouble(), 200.0);
    }
}

TEST_F(ChannelList, HiddenListsPollNothingAndFrozenValuesStandStill)
{
    auto* panel = make();
    panel->addObject(trim);
    txcore::ParameterGridModel* model = panel->parameterModel();
    // One row makes one live request. Hiding the panel drops it and showing the panel brings it
    // back, without the row being added again.
    ASSERT_EQ(model->requestCount(), 1);
    panel->Show(false);
    EXPECT_EQ(model->requestCount(), 0);
    panel->Show(true);
    EXPECT_EQ(model->requestCount(), 1);

    // Values are handed to the model directly, so the test doesn't depend on polling. The 4.0
    // taken before the freeze is what must survive the 9.0 sent during it.
    model->onLiveValue(0, 4.0);
    ecu->setFrozen(true);
    model->onLiveValue(0, 9.0);
    EXPECT_EQ(model->entry(0)->value, std::optional<double>(4.0)) << "freezable";
    // A list that isn't freezable takes values even while the unit is frozen, so the same 9.0 now
    // gets through.
    model->setFreezable(false);
    model->onLiveValue(0, 9.0);
    EXPECT_EQ(model->entry(0)->value, std::optional<double>(9.0));
    ecu->setFrozen(false);
}

// A tick of live values repaints only the value, minimum and maximum cells
// of the rows whose values changed (the whole row when an alarm limit is
// crossed), and what the list then shows is what a full repaint shows.
TEST_F(ChannelList, LiveValuesRepaintTheirCellsAndLookAsAFullRepaint)
{
    // Two lists get the same rows and values. `ticked` repaints just its dirty cells, while `full`
    // is painted whole each time and serves as the reference picture.
    ParameterGridPanel* ticked = make();
    ParameterGridPanel* full = make();
    for (ParameterGridPanel* panel : {ticked, full}) {
        // One below the other, the second starting at y 150 under a height of 140, so neither
        // covers the other. Equal sizes make their pixels comparable.
        panel->SetSize(0, panel == ticked ? 0 : 150, 460, 140);
        panel->addObject(trim);
        panel->addObject(gain);
        panel->addObject(trim);
        korr::LimitRange alarm;
        alarm.upperEnabled = true;
        alarm.upper = vellora::Var::ofDouble(50.0);
        // Only row 0 has an alarm, above 50. Row 2 shows the same channel without one, so the
        // limit belongs to the entry and not to the channel.
        panel->parameterModel()->setAlarmRange(0, alarm);
    }
    korr::testing::pumpEvents();
    // Both drawn once, laid out, before the ticks.
    for (ParameterGridPanel* panel : {ticked, full}) {
        panel->refreshIfDirty();
        panel->grid()->viewport()->Update();
    }
    // Waits until both back buffers exist and the first paint has used up the dirty cells. Cells
    // left over from it would be taken for those of the first tick.
    korr::testing::settleUntil([&] {
        return ticked->grid()->backBufferImage().IsOk() && full->grid()->backBufferImage().IsOk() &&
               ticked->grid()->dirtyCells().isEmpty();
    });
    gw::AbstractGrid& grid = *ticked->grid();
    ASSERT_TRUE(grid.dirtyCells().isEmpty());
    ASSERT_TRUE(grid.backBufferImage().IsOk());
    // Asks for one exact cell that is waiting to be painted, so it has to be called before the
    // viewport's Update().
    const auto valueCell = [&](int row, int column) {
        return grid.dirtyCells().contains(grid.makeCellIndex(row, column));
    };
    struct Tick
    {
        std::vector<double> values; // rows 0, 1 and 2; NaN: no value
        // True when this tick takes row 0 over the limit of 50 in either direction, not while it
        // stays on one side.
        bool wholeFirstRow;
        // False when row 1 gets no value or the same one as before.
        bool secondValueDrawn;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Row 0 goes 10, 40, 60, 70, 45: the step to 60 enters the alarm and the step to 45 leaves it,
    // so those two mark the whole row, while 70 stays inside and marks cells. Row 1 gets 20,
    // nothing, 25, 25, 25, so it is drawn at the first and third ticks.
    for (const Tick& t : {Tick{{10, 20, 30}, false, true}, Tick{{40, none, 35}, false, false},
                          Tick{{60, 25, none}, true, true}, Tick{{70, 25, 20}, false, false},
                          Tick{{45, 25, 20}, true, false}}) {
        SCOPED_TRACE(t.values[0]);
        for (ParameterGridPanel* panel : {ticked, full})
            for (int row = 0; row < 3; ++row)
                if (!std::isnan(t.values[std::size_t(row)]))
                    panel->parameterModel()->onLiveValue(row, t.values[std::size_t(row)]);
        // The dirty cells are checked between this call and Update(), while they are marked but
        // not yet painted.
        ticked->refreshIfDirty();
        // The whole row when the alarm state changed, else its value cells.
        EXPECT_EQ(grid.dirtyCells().contains(grid.makeCellIndex(0, gw::AbstractGrid::kWholeRow)),
                  t.wholeFirstRow);
        // When the whole row is marked its cells need not be marked one by one, so they are asked
        // for only in the other case.
        EXPECT_TRUE(t.wholeFirstRow || (valueCell(0, 1) && valueCell(0, 3) && valueCell(0, 4)));
        // Holds for a whole-row tick too: the whole row is an index of its own, and contains()
        // doesn't spread it over the single cells.
        EXPECT_FALSE(valueCell(0, 0) || valueCell(0, 2));
        EXPECT_FALSE(valueCell(1, 0) || valueCell(1, 2) || valueCell(1, 5));
        EXPECT_EQ(valueCell(1, 1), t.secondValueDrawn) << "an unchanged value is not drawn again";
        // Paints now, which also empties the dirty cells for the next tick. Without it the 25 of
        // the third tick would still look pending at the fourth.
        grid.viewport()->Update();
        // The same values drawn whole by the other list, at the same size.
        full->grid()->relayout();
        full->grid()->viewport()->Update();
        const wxImage a = grid.backBufferImage();
        const wxImage b = full->grid()->backBufferImage();
        ASSERT_TRUE(a.IsOk() && b.IsOk());
        const wxSize shownSize = grid.viewport()->GetClientSize();
        // Equal sizes are a precondition of the comparison below: std::equal is given no end for
        // the second image and would read past it if that were smaller.
        ASSERT_EQ(shownSize, full->grid()->viewport()->GetClientSize());
        const wxRect shown(wxPoint(0, 0), shownSize);
        const wxImage pa = a.GetSubImage(shown);
        const wxImage pb = b.GetSubImage(shown);
        // wxImage keeps three bytes per pixel, row after row, so width times height times three
        // covers the cropped picture.
        EXPECT_TRUE(
            std::equal(pa.GetData(), pa.GetData() + 3 * shownSize.x * shownSize.y, pb.GetData()))
            << "the partly repainted list looks as one painted whole";
        // Saving as PNG needs the handler. It is added once, and wxImage owns it from then on.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // Only the last tick has 45 in row 0, so one picture is saved, taken after all the partial
        // repaints.
        if (t.values[0] == 45)
            pa.SaveFile(korr::testing::screenshotPath("channel-list-ticked.png").string(),
                        wxBITMAP_TYPE_PNG);
    }
}

// With the minimum and maximum rows shown a grid row is not a list row:
// the grid's third row is the second channel, the child rows none.
TEST_F(ChannelList, ExpandedRowsMapToTheirOwnChannel)
{
    auto* panel = make();
    panel->addObject(trim);
    panel->addObject(gain);
    panel->parameterModel()->setExpandable(true);
    panel->expandAll(true);
    // Two channels with a minimum and a maximum row each: 2 x 3 = 6.
    ASSERT_EQ(panel->grid()->model()->rowCount(), 6);
    std::vector<int> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back(panel->grid()->listRowOf(r));
    EXPECT_EQ(rows, (std::vector<int>{0, -1, -1, 1, -1, -1}));
    // Grid row 3, counted from 0, is list row 1. Used directly as a list row it would lie past the
    // two entries.
    select(*panel, 3, 3);
    const std::vector<korr::ParamEntry*> entries = panel->selectedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->object, gain);
}

TEST_F(ChannelList, NewRowsTakeTheDefaultRate)
{
    auto* panel = make();
    panel->addObject(trim);
    // No rate was given, so the row gets 3, the one that the menu and the property mark as the
    // default.
    EXPECT_EQ(panel->updateRateAt(0), 3);
    select(*panel, 0, 0);
    EXPECT_EQ(findByLabel(*panel->propertyModel(), "Update Rate")->valueText(),
              String("3 (Default)"));
}

// "Channel" names the one selected row's channel and rebinds it; with two
// rows it is gone, while "Limits" stays.
TEST_F(ChannelList, TheChannelPropertyRebindsTheOneSelectedRow)
{
    auto* panel = make();
    panel->addObject(trim);
    // The same channel twice, so that a rebinding done by object instead of by row would show up
    // as a change in row 1.
    panel->addObject(trim);
    select(*panel, 0, 0);
    std::shared_ptr<PropertyModel> properties = panel->propertyModel();
    Property* channel = findByLabel(*properties, "Channel");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->valueText(), String("trim"));
    // The name is matched without regard to case: "GAIN" finds `gain`.
    channel->setValueText(String("GAIN"));
    EXPECT_EQ(panel->channelObjectAt(0), gain);
    EXPECT_EQ(panel->channelObjectAt(1), trim);
    EXPECT_EQ(panel->grid()->selectedListRows(), std::vector<int>{0}) << "the row stays chosen";
    // The new channel's request takes the place of the old one; two rows still make two requests.
    EXPECT_EQ(panel->parameterModel()->requestCount(), 2);
    // A name the definition does not know keeps the row.
    properties = panel->propertyModel();
    findByLabel(*properties, "Channel")->setValueText(String("no such"));
    EXPECT_EQ(panel->channelObjectAt(0), gain);

    select(*panel, 0, 1);
    ASSERT_EQ(panel->grid()->selectedListRows(), (std::vector<int>{0, 1}));
    properties = panel->propertyModel();
    EXPECT_EQ(findByLabel(*properties, "Channel"), nullptr);
    EXPECT_TRUE(panel->selectedChannel().isEmpty());
    Property* limits = findByLabel(*properties, "Limits");
    ASSERT_NE(limits, nullptr);
    // A fixed text rather than numbers, so it is the same whatever limits the entries have.
    EXPECT_EQ(limits->valueText(), String("{limits}"));
    // -1 is what listRowOf() gives for a minimum or maximum row, so looking up an entry with it
    // must be harmless.
    EXPECT_EQ(panel->entryAtRow(-1), nullptr);
}

// The "..." button of "Limits" opens the dialog for the selection; OK
// writes the limits to every selected entry, Cancel to none.
TEST_F(ChannelList, TheLimitsButtonSetsTheSelectedEntries)
{
    auto* panel = make();
    panel->addObject(trim);
    panel->addObject(gain);
    // Row 2 repeats the channel of row 0 but isn't selected. Limits stored by channel instead of
    // by entry would reach it.
    panel->addObject(trim);
    select(*panel, 0, 1);
    std::shared_ptr<PropertyModel> properties = panel->propertyModel();
    Property* limits = findByLabel(*properties, "Limits");
    ASSERT_NE(limits, nullptr);
    wxWindow* editor = limits->createEditor(nullptr, frame);
    auto* edit = dynamic_cast<gw::ButtonEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), String("{limits}"));

    // Cancel comes first, while the entries have no limits yet. After OK they would be set
    // already, and Cancel could no longer be seen to write nothing.
    for (const int answer : {korr::LimitsDialog::kCancelId, korr::LimitsDialog::kOkId}) {
        SCOPED_TRACE(answer);
        int shown = 0;
        // Stands in for the modal loop: the function gets the dialog, and what it returns counts
        // as the user's answer. The hook lasts for one turn of the loop.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            ++shown;
            // A cast to a reference throws if some other dialog was opened, so a wrong dialog
            // can't pass unnoticed.
            auto& limitsDialog = dynamic_cast<korr::LimitsDialog&>(dialog);
            korr::LimitRange range;
            range.lowerEnabled = range.upperEnabled = true;
            range.lower = vellora::Var::ofDouble(2.0);
            range.upper = vellora::Var::ofDouble(9.0);
            // Filled in for Cancel as well, so that round shows that entered limits are dropped,
            // not just that an untouched dialog does nothing.
            limitsDialog.setAlarmRange(range);
            // As the user does: the changed limits go to every entry.
            for (const korr::LimitsDialog::LimitControls* limit :
                 {&limitsDialog.alarmControls().lower, &limitsDialog.alarmControls().upper})
                if (limit->setOnAll)
                    limit->setOnAll->SetValue(true);
            return answer;
        });
        const int before = host.layoutModifiedCount;
        edit->button()->clicked.emit();
        EXPECT_EQ(shown, 1);
        const bool ok = answer == korr::LimitsDialog::kOkId;
        for (int row : {0, 1})
            EXPECT_EQ(panel->entryAtRow(row)->alarmRange.upperEnabled, ok) << row;
        EXPECT_FALSE(panel->entryAtRow(2)->alarmRange.upperEnabled) << "not selected";
        // One mark for the dialog as a whole, although two entries changed; Cancel marks nothing.
        EXPECT_EQ(host.layoutModifiedCount - before, ok ? 1 : 0);
    }
    if (panel->entryAtRow(0)->alarmRange.upperEnabled) {
        EXPECT_DOUBLE_EQ(panel->entryAtRow(0)->alarmRange.upper.toDouble(), 9.0);
    }
    editor->Destroy();

    // Without a selection nothing opens.
    panel->selectNone();
    int shown = 0;
    // The hook is kept in place although no dialog is expected: one that did open would be counted
    // instead of blocking the test.
    const gw::ModalRunnerHook::Scope none([&](wxDialog&) {
        ++shown;
        return int(korr::LimitsDialog::kOkId);
    });
    panel->openLimitsDialog();
    EXPECT_EQ(shown, 0);
}

// Several lists selected at once edit their rates, limits and decimal
// places together; the channel is one list's own.
TEST_F(ChannelList, SeveralListsShareRateLimitsAndDecimalsButNotTheChannel)
{
    auto* first = make();
    auto* second = make();
    for (ParameterGridPanel* panel : {first, second}) {
        panel->addObject(trim);
        select(*panel, 0, 0);
    }
    // The other list keeps the default of 3, so the joined rate property starts out with differing
    // values.
    first->setUpdateRateAt(0, 1);
    std::shared_ptr<PropertyModel> a = first->propertyModel();
    std::shared_ptr<PropertyModel> b = second->propertyModel();
    // Joins the same property of both lists into one. An empty result after both were found means
    // that the property itself declined to be joined. `a` and `b` hold the models for as long as
    // the properties are in use.
    const auto multiOf = [&](const char* label) {
        Property* both[] = {findByLabel(*a, label), findByLabel(*b, label)};
        EXPECT_TRUE(both[0] && both[1]) << label;
        return both[0] && both[1] ? both[0]->makeMulti(both, 2) : RefCountedGuardedPtr<Property>();
    };
    // Each list has a "Channel" property, as the check inside multiOf() shows, but the two can't
    // be edited as one.
    EXPECT_FALSE(multiOf("Channel"));

    RefCountedGuardedPtr<Property> rate = multiOf("Update Rate");
    ASSERT_TRUE(rate);
    EXPECT_FALSE(rate->isUniform());
    rate->setValueText(String("6"));
    EXPECT_EQ(first->updateRateAt(0), 6);
    EXPECT_EQ(second->updateRateAt(0), 6);
    RefCountedGuardedPtr<Property> places = multiOf("Decimal Places");
    ASSERT_TRUE(places);
    places->setValueText(String("2"));
    EXPECT_EQ(first->commonDecimalPlaces(), 2);
    EXPECT_EQ(second->commonDecimalPlaces(), 2);

    RefCountedGuardedPtr<Property> limits = multiOf("Limits");
    ASSERT_TRUE(limits);
    EXPECT_FALSE(limits->isUniform()) << "each names its own list";
    // Fetched twice from the same list, the property equals itself, so the difference seen above
    // comes from the list and not from the fetching.
    EXPECT_TRUE(findByLabel(*a, "Limits")->equals(*findByLabel(*first->propertyModel(), "Limits")));
    wxWindow* editor = limits->createEditor(nullptr, frame);
    auto* edit = dynamic_cast<gw::ButtonEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    int shown = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        ++shown;
        korr::LimitRange range;
        range.lowerEnabled = true;
        range.lower = vellora::Var::ofDouble(1.0);
        auto& limitsDialog = dynamic_cast<korr::LimitsDialog&>(dialog);
        limitsDialog.setViewRange(range);
        // The check box may be null, so it is ticked only when the dialog has one.
        if (wxCheckBox* all = limitsDialog.viewControls().lower.setOnAll)
            all->SetValue(true);
        return int(korr::LimitsDialog::kOkId);
    });
    // A single click must open one dialog and write its lower view limit to both lists; a dialog
    // for each list would make `shown` 2.
    edit->button()->clicked.emit();
    EXPECT_EQ(shown, 1) << "one dialog for both lists";
    EXPECT_TRUE(first->entryAtRow(0)->viewRange.lowerEnabled);
    EXPECT_TRUE(second->entryAtRow(0)->viewRange.lowerEnabled);
    editor->Destroy();
}

// Selected channels dragged with the toolkit's tracking from one list to
// another land at the end of the other (again when listed there already);
// dropped on their own list, or hidden, they add nothing.
class ChannelDrag : public ChannelList
{
protected:
    // Two lists lie side by side, `from` with trim and gain and `to` with gain. The clock is
    // pinned and the window under the pointer is chosen by the test, so a drag depends on neither
    // real time nor the real mouse position.
    void SetUp() override
    {
        ChannelList::SetUp();
        pinnedTick.set(1000);
        wxTheApp->SetTopWindow(frame);
        from = make();
        to = make();
        from->SetSize(0, 0, 240, 300);
        to->SetSize(240, 0, 240, 300);
        from->addObject(trim);
        from->addObject(gain);
        to->addObject(gain);
        // Gives the same window for any point. It reads `hovered` at each call, so a test can
        // change the target without a new hook.
        finder.emplace([this](const wxPoint&) { return hovered; });
    }
    void TearDown() override
    {
        // The drag handler is shared by the whole program. A test that stopped in the middle of a
        // drag would otherwise leave its drag running for the next one.
        if (gw::DragEventHandler::instance().handler())
            gw::DragEventHandler::instance().end(true);
        // The hook and the top window are taken back before the base TearDown deletes the frame,
        // so neither refers to a window that is gone.
        finder.reset();
        wxTheApp->SetTopWindow(nullptr);
        pinnedTick.release();
        ChannelList::TearDown();
    }
    // Handled at once, not queued: on return the drag has already reacted. Positions are in the
    // frame's coordinates, with y fixed at 10.
    void mouse(wxEventType type, int x)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 10));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // A drag from `from` released over `over`; whether it started.
    bool dragTo(wxWindow* over)
    {
        // False means that there was nothing to drag. No mouse events follow then, and the clock
        // stays as it was.
        if (!from->beginRowDrag(1, frame->ClientToScreen(wxPoint(10, 10))))
            return false;
        hovered = over;
        pinnedTick.set(1300);
        // The press was at x 10 and tick 1000, so after a fresh SetUp this motion is 30 pixels and
        // 300 ticks away. The target has to be set before it, since the motions look for the
        // window.
        mouse(wxEVT_MOTION, 40);
        mouse(wxEVT_MOTION, 41);
        mouse(wxEVT_LEFT_UP, 41);
        return true;
    }
    // In list order with repeats kept, so the tests can see both where a channel landed and that
    // it was added again.
    std::vector<vellora::MetaObject*> objectsOf(ParameterGridPanel& panel)
    {
        std::vector<vellora::MetaObject*> objects;
        for (int row = 0; row < panel.entryCount(); ++row)
            objects.push_back(panel.channelObjectAt(row));
        return objects;
    }

    korr::platform::PinnedTick pinnedTick;
    ParameterGridPanel* from = nullptr;
    ParameterGridPanel* to = nullptr;
    // Null until a drag names its target.
    wxWindow* hovered = nullptr;
    // Optional, so that the hook can begin in SetUp and end in TearDown before the windows go,
    // instead of living as long as the fixture.
    std::optional<gw::DragEventHandler::WindowFinderHook::Scope> finder;
};

TEST_F(ChannelDrag, SelectedChannelsLandAtTheEndOfTheOtherList)
{
    select(*from, 0, 1);
    const int before = host.layoutModifiedCount;
    // Over a child window of the other list's grid: the list takes them.
    ASSERT_TRUE(
        dragTo(to->grid()->GetChildren().empty() ? to->grid() : to->grid()->GetChildren().front()));
    // The first `gain` was there before; trim and gain follow in their own order, and the repeat
    // isn't filtered out. The source keeps its rows.
    EXPECT_EQ(objectsOf(*to), (std::vector<vellora::MetaObject*>{gain, trim, gain}));
    EXPECT_EQ(objectsOf(*from), (std::vector<vellora::MetaObject*>{trim, gain}));
    // Two channels dropped together mark the layout once.
    EXPECT_EQ(host.layoutModifiedCount - before, 1);
    EXPECT_EQ(gw::DragEventHandler::instance().handler(), nullptr);

    // Its own list takes nothing.
    ASSERT_TRUE(dragTo(from->grid()));
    EXPECT_EQ(from->entryCount(), 2);
}

TEST_F(ChannelDrag, HiddenOrNoChannelsAreNotDraggedAndOtherDataIsPassedOn)
{
    EXPECT_FALSE(dragTo(to)) << "no selection";
    gain->setFlag(vellora::EcuObject::kHidden, true);
    select(*from, 1, 1);
    // The one selected channel is hidden, which leaves nothing to carry, so no drag can begin.
    EXPECT_FALSE(from->canDragSelection());
    EXPECT_FALSE(dragTo(to));
    select(*from, 0, 1);
    // With a visible channel selected beside the hidden one the drag starts and takes only the
    // visible one: `to` grows from {gain} to {gain, trim}.
    ASSERT_TRUE(dragTo(to));
    EXPECT_EQ(objectsOf(*to), (std::vector<vellora::MetaObject*>{gain, trim})) << "hidden left";
    gain->setFlag(vellora::EcuObject::kHidden, false);

    // Data without the channel format goes on to the parent.
    gw::DragInfo info;
    gw::DragDropEvent drop(gw::EVT_DRAG_DROP, &info);
    // False says that no handler took the event, which is what lets it travel on to the parent.
    EXPECT_FALSE(to->GetEventHandler()->ProcessEvent(drop));
    EXPECT_EQ(to->entryCount(), 2);
}

TEST_F(ChannelDrag, TheFrameNamesOneChannelOrMultipleItemsAndALockedListLendsNone)
{
    // No names give an empty text, neither a channel name nor "Multiple Items".
    EXPECT_EQ(txcore::VdfItemGridPanel::dragImageText({}), String());
    struct Case
    {
        int last;
        const char* shown;
    };
    for (const Case& c : {Case{0, "trim"}, Case{1, "Multiple Items"}}) {
        SCOPED_TRACE(c.shown);
        // A last row of 0 selects one channel and shows its name; 1 selects two and shows the
        // general text.
        select(*from, 0, c.last);
        ASSERT_TRUE(from->beginRowDrag(1, frame->ClientToScreen(wxPoint(10, 10))));
        EXPECT_EQ(from->dragImage(), nullptr) << "nothing shows before the drag starts";
        hovered = frame;
        pinnedTick.set(1300);
        mouse(wxEVT_MOTION, 40);
        mouse(wxEVT_MOTION, 41);
        auto* image = dynamic_cast<txcore::DragFrame*>(from->dragImage());
        ASSERT_NE(image, nullptr);
        auto* caption = dynamic_cast<txcore::DockCaption*>(image->content());
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->title(), String(c.shown));
        EXPECT_TRUE(image->IsShown());
        // The pointer's last position was (41, 10) in the frame; with the offset of (8, 8) the
        // image stands at (49, 18), converted to the screen.
        EXPECT_EQ(image->GetPosition(), frame->ClientToScreen(wxPoint(41, 10)) + wxPoint(8, 8))
            << "beside the pointer";
        mouse(wxEVT_LEFT_UP, 41);
        korr::testing::pumpEvents();
        EXPECT_EQ(from->dragImage(), nullptr) << "gone with the drag";
        // Sets the clock back so that the next case again has 300 ticks between the press and the
        // motion.
        pinnedTick.set(1000);
    }

    from->grid()->setLocked(true);
    select(*from, 0, 1);
    EXPECT_FALSE(from->canDragSelection());
    EXPECT_FALSE(dragTo(to));
    // Still just the gain from SetUp. Unlocking below makes the same selection draggable again, so
    // the lock alone was the reason.
    EXPECT_EQ(to->entryCount(), 1);
    from->grid()->setLocked(false);
    EXPECT_TRUE(from->canDragSelection());
}

TEST_F(ChannelDrag, ADragOfTheWholeViewCarriesEveryRow)
{
    // Only gain is selected, so trim among the names shows that the selection plays no part here.
    select(*from, 1, 1);
    txcore::DockSourceQueryEvent begin;
    begin.beginning = true;
    from->GetEventHandler()->ProcessEvent(begin);
    auto* data = dynamic_cast<gw::ComponentDragData*>(begin.makeData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->names(), (std::vector<String>{String("trim"), String("gain")}))
        << "all rows, not only the selection";

    // Asked again during the same drag: the same data; a new drag takes the
    // rows afresh.
    txcore::DockSourceQueryEvent again;
    from->GetEventHandler()->ProcessEvent(again);
    // The same pointer, not merely equal names: the data is made once for a drag and given again
    // to later queries.
    EXPECT_EQ(again.makeData(), data);
    from->addObject(trim);
    txcore::DockSourceQueryEvent next;
    next.beginning = true;
    from->GetEventHandler()->ProcessEvent(next);
    auto* fresh = dynamic_cast<gw::ComponentDragData*>(next.makeData());
    ASSERT_NE(fresh, nullptr);
    // The trim added since counts as a third name although it is listed already, and it appears
    // only because `beginning` was set.
    EXPECT_EQ(fresh->names().size(), 3u);
}

// Enter on the panel writes what was typed into the Value cell's editor to
// the channel; Escape closes the editor and drops it. (The row itself shows
// the live value, which only the unit on line sends.)
TEST_F(ChannelList, EnterOnThePanelKeepsTheEditAndEscapeDropsIt)
{
    ParameterGridPanel* panel = make();
    panel->addObject(trim);
    korr::testing::pumpEvents();
    // Reads the channel itself and not the row, which would show a live value.
    const auto value = [&] { return trim->readScaled(vellora::SiteIndex{}).toDouble(); };
    struct Case
    {
        int key;
        const char* typed;
        bool goesOn;
        double kept;
    };
    // The order matters: Escape must leave the 9 of the case before it, so the typed 3 can be seen
    // to be dropped. Either Enter key writes the value and lets the key go on, while Escape is
    // used up.
    for (const Case& c : {Case{WXK_RETURN, "7", true, 7.0}, Case{WXK_NUMPAD_ENTER, "9", true, 9.0},
                          Case{WXK_ESCAPE, "3", false, 9.0}}) {
        SCOPED_TRACE(c.key);
        select(*panel, 0, 0);
        wxWindow* editor = panel->grid()->editorFor(0, 1, false);
        ASSERT_NE(editor, nullptr);
        // wxTextEntry isn't a window class but a second base of the text control, hence the
        // dynamic_cast from the window found by name.
        auto* field = dynamic_cast<wxTextEntry*>(
            wxWindow::FindWindowByName("AbstractKnobEdit::edit_", editor));
        ASSERT_NE(field, nullptr);
        // Selects the old text so that the typed digit replaces it instead of being added to it.
        field->SelectAll();
        field->WriteText(wxString(c.typed)); // as typed
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        // Sent to the panel and not to the text field, since it is the panel's handling of the key
        // that is tested.
        key.SetEventObject(panel);
        // Starts from a known state, so GetSkipped() afterwards tells what the handler decided.
        key.Skip(false);
        panel->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(panel->grid()->editor(), nullptr);
        EXPECT_EQ(key.GetSkipped(), c.goesOn);
        korr::testing::pumpEvents();
        // Checked after the queue has run, so a write that was merely queued would also be seen,
        // including an unwanted one after Escape.
        EXPECT_DOUBLE_EQ(value(), c.kept);
    }
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    panel->GetEventHandler()->ProcessEvent(other);
    EXPECT_TRUE(other.GetSkipped()) << "other keys go on";
}

} // namespace channel_list_test
