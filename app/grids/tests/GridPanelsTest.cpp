// The table and map grid panels over a real session: their defaults,
// titles and objects, the follow and trail commands, the properties (their
// tables, limits and what is saved), the panel written into a layout and
// read back, the context menu as a list of items (GTK pop-ups are modal),
// the site commands as one undo step each, the tool bar and the soft range
// pop-up, and the fuel units.
#include "app/grids/GridPanels.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/grids/AxisHeader.h"
#include "app/grids/MetaGrid.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_views/FuelUnits.h"
#include "app/object_views/MetaModelViewToolBar.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/object_views/QuickKeysCopyFill.h"
#include "app/object_views/SelectRangePopup.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/settings/PreferenceTypes.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/KnobDialog.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace korr;

namespace grid_panels_test {

namespace gw = korr::gui::wx;

// The items of a menu as "label" lines, sub-menus indented, with "[x]" for a
// checked and "(off)" for a disabled item.
void listItems(wxMenu& menu, const std::string& indent, std::vector<std::string>& out)
{
    // Walks depth first and writes an item before its sub-menu, two blanks deeper per level. "
    // Off" is therefore an item one level down, while "Off" would be one of the menu itself; the
    // tests rely on this to tell them apart.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            out.push_back(indent + "--");
            continue;
        }
        std::string line = indent + item->GetItemLabelText().ToStdString();
        // The check state has a meaning for checkable items alone, so that is asked first. The
        // marks have a fixed order: a checked and disabled item ends in " [x] (off)".
        if (item->IsCheckable() && item->IsChecked())
            line += " [x]";
        if (!item->IsEnabled())
            line += " (off)";
        out.push_back(line);
        if (wxMenu* sub = item->GetSubMenu())
            listItems(*sub, indent + "  ", out);
    }
}

// Compares whole lines, so "  View Graph" matches neither "View Graph" nor "  View Graph (off)". A
// test that an item is absent must therefore ask for its marked forms too.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Returns the first item with the label, looking at an item before its sub-menu and going down
// before moving on. The label is the bare text, without the indent and marks that listItems adds.
// The item belongs to its menu and is gone with it.
wxMenuItem* findLabel(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().ToStdString() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* found = findLabel(*sub, label))
                return found;
    }
    return nullptr;
}

// Runs the handler of the item with that label.
bool choose(gw::MenuPopup& menu, const std::string& label)
{
    wxMenuItem* item = findLabel(menu, label);
    if (!item)
        return false;
    // The item may sit in a sub-menu, so the event is sent from the menu that owns it and not from
    // the pop-up.
    wxMenu* owner = item->GetMenu();
    // A checkable item gets the state a click would give it, the opposite of the present one; -1
    // tells wxWidgets that the item has no check state. The enabled state is not looked at here,
    // so a test that cares has to check the "(off)" mark through listItems.
    owner->SendEvent(item->GetId(), item->IsCheckable() ? !item->IsChecked() : -1);
    return true;
}

// Searches the whole property tree by id, leaving out categories themselves but not what lies
// under them. The walk does not stop at a hit, so the last of several equal ids would be returned,
// and null when there is none. The result belongs to the model: callers keep the model in a local
// or use the property within the same expression.
Property* findProperty(PropertyModel& model, const char* id)
{
    Property* found = nullptr;
    // A std::function because the lambda has to call itself by name; it also takes the null root
    // of an empty model.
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

// The graph, slice and site target views come from a library above the
// grids: stand-ins registered under their class names enable the grids'
// items for them, as the views themselves do in the program.
template <int Kind>
class CompanionStandIn : public wxWindow
{
public:
    // The Kind parameter has no use inside the class. It makes every number a type of its own, so
    // that the four names below are registered with four different classes.
    explicit CompanionStandIn(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
};

// Runs in the SetUp of each fixture test although the registry is a single shared instance, so the
// same names are registered again and again during one run.
void registerCompanionStandIns()
{
    ViewRegistry& registry = ViewRegistry::instance();
    registry.registerView<CompanionStandIn<0>>(String("Graph3D"));
    registry.registerView<CompanionStandIn<1>>(String("TableGraphView"));
    registry.registerView<CompanionStandIn<2>>(String("MapSliceView"));
    registry.registerView<CompanionStandIn<3>>(String("MapSiteTargetView"));
}

// Gives each test a session over three maps and a table, plus a shown frame to put panels in.
// "boost" and "boost target" have the same shape, 4 columns by 3 rows, and "fuel" is 2 x 2, which
// the overlay test needs. No undo history is attached by default; tests that need one create a
// HistoryScope.
class GridPanelsTest : public sessiontest::SessionTest
{
protected:
    // An undo history on the session's ECU for the scope.
    struct HistoryScope
    {
        // The history is constructed before this body hands it to the ECU, and the destructor's
        // body detaches it before the member is destroyed, so the ECU does not keep a pointer to a
        // dead history. Writes made before the scope begins are not in it.
        explicit HistoryScope(vellora::Ecu& owner) : ecu(owner) { ecu.setCommandHistory(&history); }
        ~HistoryScope() { ecu.setCommandHistory(nullptr); }
        vellora::Ecu& ecu;
        CommandHistory history;
    };
    // The base class comes first because the maps are added to what it sets up, and the maps are
    // added before the session is made. The four objects start 0x20 bytes apart, at 0x20, 0x40,
    // 0x60 and 0x80 from the start of the calibration.
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        map = addMap("boost", sessiontest::kCalStart + 0x20, 4, 3);
        fuel = addMap("fuel", sessiontest::kCalStart + 0x40, 2, 2);
        target = addMap("boost target", sessiontest::kCalStart + 0x80, 4, 3);
        table = addTable("trim table", sessiontest::kCalStart + 0x60, 4);
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "grid panels", wxPoint(0, 0), wxSize(640, 400));
        frame->Show();
        registerGridPanels();
        registerCompanionStandIns();
    }
    // Deleting the frame also deletes the panels created in it, which is why the tests do not
    // delete them. That happens while the session and its objects still exist; the pumped events
    // clear what the windows left queued before the base class takes the session down.
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    // Without an argument the panel shows the "boost" map. The frame owns the panel, so the
    // pointer is good until TearDown.
    MapGridPanel* mapPanel(vellora::Map* object = nullptr)
    {
        auto* panel = new MapGridPanel(frame);
        panel->setViewObject(session.get(), object ? object : map);
        panel->SetSize(frame->GetClientSize());
        return panel;
    }
    // Row and column are those of the model passed in. With a panel's objectModel() they are the
    // object's own and do not follow the panel's inversion or swap.
    double cell(IMetaObjectModel& model, int row, int column)
    {
        return model.getScaled(model.makeIndex(row, column), nullptr).toDouble();
    }
    void setCell(IMetaObjectModel& model, int row, int column, double value)
    {
        model.setScaled(vellora::Var::ofDouble(value), model.makeIndex(row, column), 2);
    }
    // Builds a new menu at every call, so the lines show the state of that moment; a list taken
    // earlier does not follow later changes and has to be fetched again.
    std::vector<std::string> menuOf(CommonGridPanel& panel)
    {
        gw::MenuPopup menu;
        panel.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        std::vector<std::string> lines;
        listItems(menu, "", lines);
        return lines;
    }
    // Gives the panel's XML as text. The session scope is opened around serialize because the
    // panel's object belongs to that session, and read opens the same scope.
    String write(CommonGridPanel& panel)
    {
        ArchiveXml out(ArchiveWrite);
        {
            // The inner block ends the root element and the scope before the text is taken from
            // the archive.
            txcore::ViewSessionArchiveScope scope(out, session.get());
            ArchiveElement root(L"view", out);
            panel.serialize(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    // Counterpart of write: the text is loaded first, then the same root name "view" is entered.
    // The panel passed in may be empty, as its object comes out of the text.
    void read(CommonGridPanel& panel, const String& text)
    {
        ArchiveXml in(ArchiveRead);
        in.readFromString(text);
        txcore::ViewSessionArchiveScope scope(in, session.get());
        ArchiveElement root(L"view", in);
        panel.serialize(in);
    }

    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so the
    // frame and panels are created and deleted within it.
    gw::ProgramGraphicsScope graphics;
    vellora::Map* map = nullptr;
    vellora::Map* fuel = nullptr;
    vellora::Map* target = nullptr;
    vellora::Table* table = nullptr;
    wxFrame* frame = nullptr;
};

TEST(GridPanelTypes, NameTablesFallbacksAndComboOrder)
{
    // The lower-case text still finds "Hard Selection", so the lookup ignores case. The unknown
    // texts below do not fail: each table falls back to its own default entry.
    EXPECT_EQ(EnumRegistry<FollowMode>::instance().fromText(String("hard selection")),
              FollowMode::Hard);
    EXPECT_EQ(EnumRegistry<FollowMode>::instance().fromText(String("nonsense")), FollowMode::Off);
    EXPECT_EQ(EnumRegistry<ScalingMode>::instance().fromText(String("x")), ScalingMode::Normal);
    EXPECT_EQ(EnumRegistry<ScalingMode>::instance().toText(ScalingMode::DutyCycleHalf),
              String("Duty Cycle 1/2"));
    // "8" is the name of an entry while "9" is not, so the second falls back to Auto and is not
    // held at 8.
    EXPECT_EQ(EnumRegistry<DecimalPlaces>::instance().fromText(String("8")), DecimalPlaces(8));
    EXPECT_EQ(EnumRegistry<DecimalPlaces>::instance().fromText(String("9")), DecimalPlaces::Auto);
    EXPECT_EQ(EnumRegistry<UserTextAlign>::instance().fromText(String("?")), UserTextAlign::Left);
    const auto names = [](auto entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries)
            out.push_back(entry.first.toUtf8());
        return out;
    };
    EXPECT_EQ(names(EnumRegistry<TrailMode>::instance().sortedEntries()),
              (std::vector<std::string>{"Default", "No", "Yes"}));
    const std::vector<std::string> colours =
        names(EnumRegistry<txcore::ColourMode>::instance().sortedEntries());
    // Both names begin with "State"; the blank that follows in the first sorts before the "T" of
    // the second.
    EXPECT_LT(std::find(colours.begin(), colours.end(), "State and Gradient"),
              std::find(colours.begin(), colours.end(), "StateText"));
    // The preference's "Default" counts as yes.
    EXPECT_TRUE(resolveYesNoDefault(YesNoDefault::defaultChoice, YesNoDefault::defaultChoice));
    // The first argument is the view's own choice and the second the preference. The preference
    // decides when the first is "Default"; an explicit "no" wins over a preference of "yes".
    EXPECT_FALSE(resolveYesNoDefault(YesNoDefault::defaultChoice, YesNoDefault::no));
    EXPECT_FALSE(resolveYesNoDefault(YesNoDefault::no, YesNoDefault::yes));
}

TEST_F(GridPanelsTest, PanelsStartByTheirKindAndTitleThemselvesBySuffix)
{
    EXPECT_TRUE(ViewRegistry::instance().isRegistered(String("MapGridPanel")));
    EXPECT_TRUE(ViewRegistry::instance().isRegistered(String("TableGridPanel")));
    MapGridPanel* panel = mapPanel();
    EXPECT_TRUE(panel->toolbarVisible());
    // The orientation is a set of bits: 4 is bit 2, the Y inversion, and 1 is bit 0, the swap of X
    // and Y. A map panel starts with 4, a table panel with 0, and swapping a map gives 4 + 1 = 5
    // at the end of this test.
    EXPECT_EQ(panel->orientation(), 4);
    EXPECT_EQ(panel->objectModel(), session->metaObjectModel(map));
    EXPECT_EQ(panel->viewObject(), map);
    EXPECT_TRUE(panel->title().startsWith(String("boost")));
    EXPECT_TRUE(panel->title().endsWith(String(" Graph")));
    EXPECT_EQ(std::count(MapGridPanel::instances().begin(), MapGridPanel::instances().end(), panel),
              1);

    // Made through the registry by name, as opposed to the constructor that mapPanel calls, so the
    // name has to lead to the right class. The cast to the panel's type checks just that.
    wxWindow* made = ViewRegistry::instance().makeView(String("TableGridPanel"), frame);
    auto* grid = dynamic_cast<TableGridPanel*>(made);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->toolbarVisible());
    EXPECT_EQ(grid->orientation(), 0);
    grid->setViewObject(session.get(), table);
    EXPECT_TRUE(grid->title().endsWith(String(" Grid"))) << grid->title().toUtf8();
    EXPECT_TRUE(grid->title().startsWith(String("trim table")));
    // Deleted here and not left to the frame, because the next line checks that a destroyed panel
    // takes itself out of the list of instances.
    delete grid;
    EXPECT_TRUE(TableGridPanel::instances().empty());

    // The orientation properties: maps invert Y; none is saved.
    auto model = panel->propertyModel();
    ASSERT_NE(findProperty(*model, "invert_y"), nullptr);
    EXPECT_EQ(findProperty(*model, "invert_y")->valueText(), String("1"));
    EXPECT_EQ(findProperty(*model, "swap_xy")->valueText(), String("0"));
    // The property is not saved since the panel writes the orientation itself, as the "orient"
    // that the read-back test looks for.
    EXPECT_FALSE(findProperty(*model, "invert_y")->shouldSave());
    int changes = 0;
    panel->orientationChanged.connect([&] { ++changes; });
    // Setting the value it already has must not raise the signal; the counter stays at 0 here and
    // goes to 1 with the real change below.
    findProperty(*model, "swap_xy")->setValueText(String("0"));
    EXPECT_EQ(changes, 0);
    findProperty(*model, "swap_xy")->setValueText(String("1"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(panel->orientation(), 5);
}

TEST_F(GridPanelsTest, FollowAndTrailCommands)
{
    MapGridPanel* panel = mapPanel();
    // Each toggle switches its own mode: soft pressed twice ends at Off, while hard pressed during
    // soft goes straight to Hard without a stop at Off.
    panel->toggleFollowSoft();
    EXPECT_EQ(panel->followMode(), FollowMode::Soft);
    panel->toggleFollowSoft();
    EXPECT_EQ(panel->followMode(), FollowMode::Off);
    panel->toggleFollowSoft();
    panel->toggleFollowHard();
    EXPECT_EQ(panel->followMode(), FollowMode::Hard);

    // The follow submenu checks exactly the current mode.
    std::vector<std::string> lines = menuOf(*panel);
    // The mode here is Hard. The other two lines are asked for without a mark, and contains
    // compares whole lines, so they also show that Off and Soft are unchecked.
    EXPECT_TRUE(contains(lines, "  Hard Selection [x]"));
    EXPECT_TRUE(contains(lines, "  Off"));
    EXPECT_TRUE(contains(lines, "  Soft Selection"));
    // "None" is checked for the property's "Solid".
    findProperty(*panel->propertyModel(), "colour_mode")->setValueText(String("Solid"));
    // The menu has to be listed again because the earlier lines were taken before the colour mode
    // changed.
    lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  None [x]"));

    // Trails: "Default" with the preference on shows trails; toggling turns
    // them off; with it off toggling turns them on.
    UserSettings::instance().options().enableGridTrails = true;
    // The toggle starts from what is in effect, not from the stored mode: Default with the
    // preference on counts as on and becomes Disabled, Default with it off becomes Enabled. Either
    // way the result is an explicit mode and no longer follows the preference.
    panel->setTrailMode(TrailMode::Default);
    EXPECT_TRUE(panel->trailsEnabled());
    panel->toggleTrails();
    EXPECT_EQ(panel->trailMode(), TrailMode::Disabled);
    UserSettings::instance().options().enableGridTrails = false;
    panel->setTrailMode(TrailMode::Default);
    panel->toggleTrails();
    EXPECT_EQ(panel->trailMode(), TrailMode::Enabled);
}

TEST_F(GridPanelsTest, PropertiesHoldLayoutValuesToTheirLimits)
{
    MapGridPanel* panel = mapPanel();
    auto model = panel->propertyModel();
    struct Case
    {
        const char* id;
        const char* text;
        const char* shows;
    };
    const Case cases[] = {
        {"motion_trail_time", "2.5", "2.5"},
        // A negative time would wrap the unsigned count: held at 0.
        {"motion_trail_time", "-3", "0"},
        {"range", "1e-20", "0"},
        {"range", "20", "16"},
        {"font_size", "100", "24"},
        {"font_size", "1", "7"},
        {"min_cell_w", "99999", "2000"},
        {"min_cell_h", "-4", "0"},
        {"follow_mode", "soft selection", "Soft Selection"},
        {"follow_mode", "sideways", "Disabled"},
        {"motion_trails", "nonsense", "Default"},
        {"text_align", "Right", "Right"},
        {"decimal_places", "3", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " = " + c.text);
        Property* property = findProperty(*model, c.id);
        ASSERT_NE(property, nullptr);
        // The text goes in as a layout or a user would give it and is read back after the limits:
        // a font size of 100 shows 24 and 1 shows 7, a range of 20 shows 16. The cases run on one
        // panel in this order, so "sideways" arrives while Soft is set and shows that an unknown
        // mode turns following off.
        property->setValueText(String(c.text));
        EXPECT_EQ(property->valueText().toUtf8(), c.shows);
    }
    // The limits are the properties' own: their editors turn over them.
    {
        korr::testing::FakeEditorFactory factory;
        struct Range
        {
            const char* id;
            double lowest, span;
        };
        // The span is a width and not an upper end: the font sizes start at 7 and turn over 17
        // points, so they end at 24, the limit that the typed values above are held to.
        for (const Range& r :
             {Range{"range", 0, 16}, Range{"font_size", 7, 17}, Range{"min_font_size", 7, 17}}) {
            SCOPED_TRACE(r.id);
            Property* property = findProperty(*model, r.id);
            wxWindow* editor = property->createEditor(nullptr, panel);
            auto* knob = factory.control<korr::testing::FakeKnob>(editor);
            ASSERT_NE(knob, nullptr);
            EXPECT_DOUBLE_EQ(knob->lowest, r.lowest);
            EXPECT_DOUBLE_EQ(knob->span, r.span);
            // The editor is given back to its property before the next turn creates another one.
            property->destroyEditor(nullptr, editor);
        }
    }
    findProperty(*model, "motion_trail_time")->setValueText(String("2.5"));
    // The property is in seconds and the trail store in microseconds, so 2.5 becomes 2500000.
    EXPECT_EQ(panel->grid()->trails().trailTimeMicroseconds(), 2500000u);
    // Cell sizes are always written; unchanged choices are not.
    EXPECT_TRUE(findProperty(*model, "max_cell_w")->shouldSave());
    // position_box has not been touched, so it is left out of the layout, whereas max_cell_w above
    // is written although it is untouched too. follow_mode is written once its value differs from
    // the initial one.
    EXPECT_FALSE(findProperty(*model, "position_box")->shouldSave());
    findProperty(*model, "follow_mode")->setValueText(String("Hard Selection"));
    EXPECT_TRUE(findProperty(*model, "follow_mode")->shouldSave());
    // Only fuel maps have a scaling mode.
    EXPECT_EQ(findProperty(*model, "scaling_mode"), nullptr);
    MapGridPanel* fuelPanel = mapPanel(fuel);
    EXPECT_NE(findProperty(*fuelPanel->propertyModel(), "scaling_mode"), nullptr);
}

TEST_F(GridPanelsTest, ThePanelReadsBackWhatItWrote)
{
    MapGridPanel* panel = mapPanel();
    // Adds the swap bit to the 4 that a map panel starts with, hence the 5 read back below. The
    // tool bar is likewise switched away from its initial state, so that the loaded panel cannot
    // pass by its defaults.
    panel->setOrientationBit(0, true);
    panel->setToolbarVisible(false);
    // (A followed selection would move with the ECU: the follow mode is
    // read back in the properties test.)
    panel->setTrailMode(TrailMode::Enabled);
    panel->setSoftSelectionRange(3.5);
    panel->grid()->selection().select(ModelIndex(1, 2));
    const String text = write(*panel);
    EXPECT_NE(text.find(L"orient"), String::npos);
    EXPECT_NE(text.find(L"show_toolbar"), String::npos);
    // No overlay has been picked, so no element is written for one.
    EXPECT_EQ(text.find(L"overlay_model"), String::npos);

    // The second panel gets no object of its own: that it ends up with the same model shows that
    // the object was found again through the session from the text.
    auto* loaded = new MapGridPanel(frame);
    read(*loaded, text);
    EXPECT_EQ(loaded->orientation(), 5);
    EXPECT_FALSE(loaded->toolbarVisible());
    EXPECT_EQ(loaded->objectModel(), session->metaObjectModel(map));
    EXPECT_EQ(loaded->trailMode(), TrailMode::Enabled);
    EXPECT_DOUBLE_EQ(loaded->softSelectionRange(), 3.5);
    ASSERT_EQ(loaded->siteSelection().count(), 1);
    EXPECT_EQ(loaded->siteSelection().at(0), ModelIndex(1, 2));
    // Lets the work queued by reading finish, then writes once more. Comparing the whole text also
    // covers the values that have no check of their own here.
    korr::testing::pumpEvents();
    EXPECT_EQ(write(*loaded).toUtf8(), text.toUtf8());
}

TEST_F(GridPanelsTest, TheModelGridWithItsHeadersIsKeptWithTheTab)
{
    MapGridPanel* panel = mapPanel();
    // The model grid exists only while it is shown: this call creates it and hides the drawn grid,
    // and switching it off at the end makes modelGrid() null again. A pointer such as shown must
    // not be used past that.
    panel->setModelGridShown(true);
    MetaGrid* shown = panel->modelGrid();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(panel->grid()->IsShown());
    EXPECT_EQ(shown->objectModel(), panel->objectModel());
    ASSERT_NE(shown->xHeader(), nullptr);
    ASSERT_NE(shown->yHeader(), nullptr);
    // The header passes the object stepping and the graph switch to the panel.
    AxisHeaderWindow* header = shown->xHeader()->headerWindow();
    // Compared with the panel's answers and not with fixed values, because what matters is that
    // the header asks the panel.
    EXPECT_EQ(header->canChangeObject(), panel->canChangeObject());
    EXPECT_EQ(header->canSwitchGraphGrid(), panel->canSwitchGraphGrid());
    // The thickness belongs to the header window but has to travel with the panel: it is looked
    // for as <size>27</size> in the text and then in the header that the loaded panel creates.
    shown->xHeader()->headerWindow()->setThickness(27);
    // The panel's follow mode reaches the shown model grid.
    panel->setFollowMode(FollowMode::Soft);
    EXPECT_EQ(shown->followMode(), FollowMode::Soft);
    const String text = write(*panel);
    EXPECT_NE(text.find(L"<metagrid>"), String::npos);
    EXPECT_NE(text.find(L"<size>27</size>"), String::npos) << text.toUtf8();

    auto* loaded = new MapGridPanel(frame);
    read(*loaded, text);
    ASSERT_NE(loaded->modelGrid(), nullptr);
    EXPECT_EQ(loaded->modelGrid()->objectModel(), session->metaObjectModel(map));
    ASSERT_NE(loaded->modelGrid()->xHeader(), nullptr);
    EXPECT_EQ(loaded->modelGrid()->xHeader()->headerWindow()->thickness(), 27);
    // Read back in the model grid itself, so the mode that was saved with the panel has also been
    // passed on to the grid created during reading.
    EXPECT_EQ(loaded->modelGrid()->followMode(), FollowMode::Soft);
    EXPECT_FALSE(loaded->grid()->IsShown());

    // Switched off: the drawn grid is back.
    loaded->setModelGridShown(false);
    EXPECT_EQ(loaded->modelGrid(), nullptr);
    EXPECT_TRUE(loaded->grid()->IsShown());
}

// The axis header's font sizes are whole points edited as reals: a typed
// fraction is cut off, the knob turns over 7 .. 24.
TEST_F(GridPanelsTest, TheAxisHeadersFontSizesAreWholePoints)
{
    MapGridPanel* panel = mapPanel();
    panel->setModelGridShown(true);
    ASSERT_NE(panel->modelGrid(), nullptr);
    AxisHeaderWindow* header = panel->modelGrid()->xHeader()->headerWindow();
    // The header puts its properties into a model made here, apart from the panel's. The model is
    // a local and ends before TearDown deletes the header that it edits.
    PropertyModel model;
    header->defineProperties(model);
    struct Case
    {
        const char* id;
        const char* text;
        int points;
    };
    const Case cases[] = {
        {"font_size", "12.9", 12},     {"font_size", "100", 24},
        {"min_font_size", "8.5", 8},   {"min_font_size", "1", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " = " + c.text);
        Property* property = findProperty(model, c.id);
        ASSERT_NE(property, nullptr);
        property->setValueText(String(c.text));
        // The header is asked as well as the property: typing 12.9 has to store 12 points, and the
        // property must then show that stored value and not the typed one. 8.5 gives 8 in the same
        // way, so nothing is rounded up.
        const int points = String(c.id) == String("font_size") ? header->fontSizePoints()
                                                               : header->minFontSizePoints();
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(property->valueText(), toString(double(c.points)));
    }
    korr::testing::FakeEditorFactory factory;
    for (const char* id : {"font_size", "min_font_size"}) {
        SCOPED_TRACE(id);
        Property* property = findProperty(model, id);
        wxWindow* editor = property->createEditor(nullptr, panel);
        auto* knob = factory.control<korr::testing::FakeKnob>(editor);
        ASSERT_NE(knob, nullptr);
        EXPECT_DOUBLE_EQ(knob->lowest, 7);
        EXPECT_DOUBLE_EQ(knob->span, 17);
        property->destroyEditor(nullptr, editor);
    }
}

TEST_F(GridPanelsTest, TheContextMenuFollowsTheSelection)
{
    MapGridPanel* panel = mapPanel();
    // Starts from no selection at all, so that the items which act on selected sites show as
    // disabled.
    panel->siteSelection().clear();
    std::vector<std::string> lines = menuOf(*panel);
    for (const char* off : {"  Unchanged (off)", "  Toggle Lock on Selected Sites (off)",
                            "  Lock selected sites (off)", "  Unlock All Sites (off)",
                            "  Set Value (off)", "  Enable Site Locking (off)"})
        EXPECT_TRUE(contains(lines, off)) << off;
    EXPECT_TRUE(contains(lines, "  Locked")) << "Select stays enabled";
    // "Interpolate Rows" stands in the menu itself, so it has no indent. It appears because the
    // map has several rows; the table further down has one and gets the plain "Interpolate".
    EXPECT_TRUE(contains(lines, "Interpolate Rows"));
    EXPECT_FALSE(contains(lines, "View Units")) << "not a fuel map";
    // The tools other libraries build stay disabled.
    EXPECT_TRUE(contains(lines, "  Smooth... (off)"));
    // The map's graph and its slice are registered with the grid panels.
    EXPECT_TRUE(contains(lines, "  View Graph"));
    EXPECT_TRUE(contains(lines, "  View Slice"));
    EXPECT_FALSE(contains(lines, "  View Slice (off)"));

    panel->siteSelection().select(ModelIndex(0, 0));
    // One selected site is enough to enable the items. The list is built again, since the first
    // one holds the old state.
    lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  Unchanged"));
    EXPECT_TRUE(contains(lines, "  Set Value"));

    // A one-row table offers only the plain Interpolate.
    auto* tablePanel = new TableGridPanel(frame);
    tablePanel->setViewObject(session.get(), table);
    lines = menuOf(*tablePanel);
    EXPECT_TRUE(contains(lines, "Interpolate"));
    EXPECT_FALSE(contains(lines, "Interpolate Rows"));
    // For a table the graph item stands directly in the menu, without the indent it has in a map's
    // menu.
    EXPECT_TRUE(contains(lines, "View Graph"));
    EXPECT_FALSE(contains(lines, "View Graph (off)")) << "the table graph is registered";
    // Table grids start without their tool bar; the caption's toggle,
    // after the object button, brings it back.
    EXPECT_FALSE(tablePanel->toolbarVisible());
    // A bare tab description stands in for a docked window: handing it to the panel makes the
    // panel add its caption buttons, the object button at 0 and the tool bar toggle at 1. The size
    // is asserted before index 1 is used.
    auto tab = makeRC<txcore::DockedWindowInfo>();
    tablePanel->setDockedWindow(nullptr, tab.get());
    ASSERT_EQ(tab->buttons.size(), 2u);
    auto* toggle = dynamic_cast<txcore::DockButton*>(tab->buttons[1].get());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->tooltip(), String("Show/hide the toolbar"));
    EXPECT_FALSE(toggle->isToggled());
    // The button needs a rectangle because a click is a press and a release inside it; (4, 4) lies
    // within the 16 x 16 given here.
    toggle->setRect(wxRect(0, 0, 16, 16));
    toggle->press();
    toggle->release(wxPoint(4, 4));
    EXPECT_TRUE(tablePanel->toolbarVisible());
    // Hidden by other means, the toggle follows.
    tablePanel->setToolbarVisible(false);
    // The change came from the panel and not from the button, so the button has to be told;
    // otherwise the next click would start from the wrong state.
    EXPECT_FALSE(toggle->isToggled());
}

TEST_F(GridPanelsTest, LockToggleFollowsTheFirstSiteAndNeedsASelection)
{
    MapGridPanel* panel = mapPanel();
    IMetaObjectModel* shown = panel->displayModel();
    ASSERT_NE(shown, nullptr);
    // Nothing selected: nothing to toggle.
    panel->siteSelection().clear();
    // With an empty selection there is no first site to take the new state from, so the call has
    // to leave the whole map as it is. The loops check every site for that.
    toggleSelectedSitesLock(*panel);
    for (int r = 0; r < shown->rowCount(); ++r)
        for (int c = 0; c < shown->columnCount(); ++c)
            EXPECT_FALSE(shown->isLocked(shown->makeIndex(r, c)));
    // The first site column by column is (row 1, column 0): locked, so all
    // become unlocked.
    shown->setLocked(shown->makeIndex(1, 0), true);
    // select starts a new selection and add extends it. (0, 1) is chosen first on purpose: going
    // column by column, (1, 0) still comes first, and its lock decides for both.
    panel->siteSelection().select(ModelIndex(0, 1));
    panel->siteSelection().add(ModelIndex(1, 0));
    toggleSelectedSitesLock(*panel);
    EXPECT_FALSE(shown->isLocked(shown->makeIndex(1, 0)));
    EXPECT_FALSE(shown->isLocked(shown->makeIndex(0, 1)));
    // Now the first site is unlocked, so the same command locks both. The selected sites thus end
    // alike even when they started mixed.
    toggleSelectedSitesLock(*panel);
    EXPECT_TRUE(shown->isLocked(shown->makeIndex(1, 0)));
    EXPECT_TRUE(shown->isLocked(shown->makeIndex(0, 1)));
    unlockAllSites(*panel);
    EXPECT_FALSE(shown->isLocked(shown->makeIndex(0, 1)));

    setSelectedSitesState(*panel, 3);
    // The mask keeps the low five bits, which hold the state's number; the bits above may carry
    // something else, such as the mark of a locked site.
    EXPECT_EQ(shown->getValueState(shown->makeIndex(0, 1)) & 0x1F, 3);
    // The two sites set above are the ones with state 3, so selecting by state finds exactly
    // these.
    selectSitesWithState(*panel, 3);
    EXPECT_EQ(panel->siteSelection().count(), 2);
    // Site locking is a setting of the program and not of this panel, so the old value is kept and
    // put back at the end for the tests that follow.
    const bool locking = siteLockingEnabled();
    gw::MenuPopup menu;
    panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    ASSERT_TRUE(choose(menu, "Enable Site Locking"));
    EXPECT_NE(siteLockingEnabled(), locking);
    setSiteLockingEnabled(locking);
}

TEST_F(GridPanelsTest, ConfigurePicksTheObjectWithTheDialogOfItsKind)
{
    MapGridPanel* panel = mapPanel();
    std::vector<std::string> titles;
    // While this scope lives, a modal dialog runs the function instead of waiting for a user, and
    // the returned number is the dialog's result. That lets configure run to its end inside a
    // test.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().utf8_string());
        // Picks the fuel map in the selection dialog, so the panel must have changed from "boost"
        // to "fuel" once configure returns.
        if (auto* select = dynamic_cast<VdfObjectSelectDialog*>(&dialog))
            select->selectObject(fuel);
        return int(wxID_OK);
    });
    panel->configure();
    EXPECT_EQ(titles, (std::vector<std::string>{"Pick Map"}));
    EXPECT_EQ(panel->objectModel(), session->metaObjectModel(fuel));
    auto* tablePanel = new TableGridPanel(frame);
    tablePanel->setViewObject(session.get(), table);
    tablePanel->configure();
    // For the table just the title is checked, as the runner's pick is a map.
    EXPECT_EQ(titles.back(), "Pick Table");
}

TEST_F(GridPanelsTest, TheSliceComesFromTheHeadersTheYHeaderWinning)
{
    MapGridPanel* panel = mapPanel();
    // The start values differ from the expected -1 and 0, so the check shows that both are written
    // even when no header is selected.
    int axis = 0;
    int index = 5;
    panel->sliceFromHeaders(axis, index);
    EXPECT_EQ(axis, -1);
    EXPECT_EQ(index, 0);
    MetaGrid2* grid = panel->grid();
    // A site selected in the X header stands for a column: axis 1 with the column's number.
    grid->selection(MetaGrid2::XAxis).select(ModelIndex(0, 1));
    panel->sliceFromHeaders(axis, index);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(index, 1);
    // The Y header wins; the view shows Y inverted (3 rows): its top row is
    // the object's last.
    grid->selection(MetaGrid2::YAxis).select(ModelIndex(0, 0));
    // The X header's selection is still there, so the answer shows which header wins. The index is
    // the object's: of 3 rows shown upside down, shown row 0 is 3 - 1 - 0 = 2.
    panel->sliceFromHeaders(axis, index);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(index, 2);
    // Without slice views the items stay disabled and nothing opens.
    EXPECT_EQ(panel->showSlice(), nullptr);
    EXPECT_EQ(panel->graphPopup(), nullptr);
}

TEST_F(GridPanelsTest, TransposedCopyFillRightFillsDownInTheObject)
{
    MapGridPanel* panel = mapPanel();
    // Turns the Y inversion off and the swap on, so that a shown (row, column) is the object's
    // (column, row) with nothing mirrored.
    panel->setOrientationBit(2, false);
    panel->setOrientationBit(0, true);
    IMetaObjectModel* object = panel->objectModel();
    // Object column 0: 7 at the top, then 0, 0.
    setCell(*object, 0, 0, 7);
    // On screen (swapped) the object's column 0 is row 0: sites (0, 0) to
    // (0, 2), filled to the right.
    panel->siteSelection().select(ModelIndex(0, 0));
    panel->siteSelection().add(ModelIndex(0, 1));
    panel->siteSelection().add(ModelIndex(0, 2));
    // 32 is the fill to the right on screen. Through the swap it has to run down the object's
    // column 0, from (0, 0) to (1, 0) and (2, 0).
    copyFill(*panel, 32);
    EXPECT_EQ(cell(*object, 1, 0), 7.0);
    EXPECT_EQ(cell(*object, 2, 0), 7.0);
    // The object's neighbour to the right stays 0; it would be 7 if the direction had been taken
    // in the object's terms.
    EXPECT_EQ(cell(*object, 0, 1), 0.0);

    // The copy-fill dialog's entries fill in their direction.
    int filled = 0;
    // The dialog fills nothing by itself: it hands the chosen direction to this callback, which
    // here merely records it. The same numbers name the directions as in copyFill, and 128 is the
    // one labelled "Copy Fill Down".
    QuickKeysCopyFill dialog(frame, [&](int direction) { filled = direction; });
    ASSERT_NE(dialog.action(128), nullptr);
    EXPECT_EQ(dialog.action(128)->plainLabel(), "Copy Fill Down");
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        // The choice is made while run is inside its modal loop, as a user would do it, so the
        // callback has been called by the time run returns.
        dialog.choose(64);
        return int(wxID_OK);
    });
    dialog.run();
    EXPECT_EQ(filled, 64);
}

TEST_F(GridPanelsTest, AbsoluteChangeRemembersItsValueAndLimits)
{
    MapGridPanel* panel = mapPanel();
    IMetaObjectModel* object = panel->objectModel();
    panel->siteSelection().select(ModelIndex(0, 0));
    std::vector<double> limits;
    // Starts at -1 so that the 0.0 expected later can come from the dialog alone.
    double shownValue = -1;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* knob = dynamic_cast<KnobDialog*>(&dialog);
        // A dialog of another kind is cancelled, so the checks below would fail instead of the
        // test waiting.
        if (!knob)
            return int(wxID_CANCEL);
        limits = {knob->minimum(), knob->maximum()};
        shownValue = knob->value();
        knob->setValue(5);
        return int(wxID_OK);
    });
    // The remembered value is kept outside the panel and survives it, so it is set to a known 0
    // before the first dialog.
    setRememberedAbsoluteChange(0);
    absoluteChange(*panel);
    EXPECT_EQ(shownValue, 0.0);
    // The limits are the full width of the object's range in both directions, the largest change
    // that can lead from one end to the other.
    const double span = object->getMaximum() - object->getMinimum();
    EXPECT_EQ(limits, (std::vector<double>{-span, span}));
    EXPECT_EQ(rememberedAbsoluteChange(), 5.0);
    // The second dialog opens with the 5 accepted in the first one.
    absoluteChange(*panel);
    EXPECT_EQ(shownValue, 5.0);
}

TEST_F(GridPanelsTest, TheToolBarReadsAndWritesTheView)
{
    MapGridPanel* panel = mapPanel();
    MetaModelViewToolBar* bar = panel->toolBar();
    panel->setFollowMode(FollowMode::Soft);
    // A click on the follow tool turns any following off, and from Off it goes to Hard: the soft
    // mode set before is not brought back, as the icon names show.
    bar->clickTool(MetaModelViewToolBar::FollowTool);
    EXPECT_EQ(panel->followMode(), FollowMode::Off);
    EXPECT_STREQ(bar->followIconName(), "follow-off.png");
    bar->clickTool(MetaModelViewToolBar::FollowTool);
    EXPECT_STREQ(bar->followIconName(), "follow-hard.png");
    // The 3D graph's tools are not a grid's.
    EXPECT_EQ(bar->FindTool(MetaModelViewToolBar::SelectionModeTool), nullptr);
    EXPECT_EQ(bar->FindTool(MetaModelViewToolBar::RotationModeTool), nullptr);
    // Trails at "Default" with the preference on: a click turns them off.
    UserSettings::instance().options().enableGridTrails = true;
    panel->setTrailMode(TrailMode::Default);
    // The same rule as for the panel's own toggle: Default with the preference on counts as
    // showing trails, so one click disables them.
    bar->clickTool(MetaModelViewToolBar::TrailsTool);
    EXPECT_EQ(panel->trailMode(), TrailMode::Disabled);
    UserSettings::instance().options().enableGridTrails = false;
    // No log map: "Value" alone, disabled.
    ASSERT_EQ(bar->valueModeChoice()->GetCount(), 1u);
    EXPECT_EQ(bar->valueModeChoice()->GetString(0), "Value");
    EXPECT_FALSE(bar->valueModeChoice()->IsEnabled());
    // Adds a half before the cut to a whole number, as a factor such as 1.15 times 100 can come
    // out just below 115. The widths follow that percentage: at 150 the choice is 120 * 150 / 100
    // = 180 wide.
    const int percent = int(bar->GetDPIScaleFactor() * 100 + 0.5);
    EXPECT_GE(bar->valueModeHost()->GetMinSize().x, 141 * percent / 100);
    EXPECT_EQ(bar->valueModeChoice()->GetMinSize().x, 120 * percent / 100);
    // The follow drop-down.
    std::unique_ptr<gw::MenuPopup> follow = bar->makeDropDownMenu(MetaModelViewToolBar::FollowTool);
    ASSERT_NE(follow, nullptr);
    std::vector<std::string> lines;
    listItems(*follow, "", lines);
    // The complete list is compared, so a line added or moved in the drop-down shows up here.
    // Unlike the follow submenu of the context menu, its lines carry no check mark.
    EXPECT_EQ(lines, (std::vector<std::string>{"Follow ECU", "--", "Off [Manual Selection]",
                                               "Hard Selection", "Soft Selection"}));
    ASSERT_TRUE(choose(*follow, "Soft Selection"));
    EXPECT_EQ(panel->followMode(), FollowMode::Soft);

    // The soft range pop-up reports into the view.
    SelectRangePopup* popup = bar->openRangePopup();
    ASSERT_NE(popup, nullptr);
    // 500 on the slider gives a range of 8, half of the 16 that the range property is limited to.
    popup->slider()->setValue(500);
    EXPECT_DOUBLE_EQ(panel->softSelectionRange(), 8.0);
    // The pop-up is a window of its own, so it is destroyed here and not left open for the next
    // test.
    popup->Destroy();
}

TEST_F(GridPanelsTest, FuelUnitsTickByScalingModeAndAskTheDutyCycle)
{
    MapGridPanel* panel = mapPanel(fuel);
    IMetaObjectModel* object = panel->objectModel();
    std::vector<std::string> lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  View default [x]"));
    // Rescaling is disabled while the default view is on; the check mark on "View default" shows
    // the Normal scaling mode.
    EXPECT_TRUE(contains(lines, "  Rescale Fuel Map (off)"));

    std::vector<std::string> labels;
    int answer = wxID_OK;
    int pick = 2;
    // The runner holds answer and pick by reference, so changing these variables later changes how
    // the next dialog is answered.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        labels.clear();
        std::vector<wxRadioButton*> radios;
        // The radio buttons may lie inside nested panels, so all descendants are visited. They are
        // gathered in the order of the children, which makes pick an index into the labels: 2 is
        // the third one, "2:", and leads to DutyCycleDouble.
        std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                if (auto* radio = dynamic_cast<wxRadioButton*>(child)) {
                    radios.push_back(radio);
                    labels.push_back(radio->GetLabel().utf8_string());
                }
                walk(child);
            }
        };
        walk(&dialog);
        // A pick out of range leaves the dialog's own selection alone.
        if (pick >= 0 && std::size_t(pick) < radios.size())
            radios[std::size_t(pick)]->SetValue(true);
        return answer;
    });
    viewFuelDutyCycle(*panel);
    EXPECT_EQ(object->getScalingMode(), ScalingMode::DutyCycleDouble);
    EXPECT_EQ(labels, (std::vector<std::string>{"\u00BD: (e.g. Sequential 4 Cylinder 4 Stroke)",
                                                "1:   (e.g. Rotary / Semi-sequential)",
                                                "2:   (e.g. Banked Always Inject)"}));
    lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  View duty cycle [x]"));
    EXPECT_FALSE(contains(lines, "  View default [x]"));
    answer = wxID_CANCEL;
    pick = 0;
    // This time the first button is set but the dialog is cancelled, so the mode must stay at
    // DutyCycleDouble.
    viewFuelDutyCycle(*panel);
    EXPECT_EQ(object->getScalingMode(), ScalingMode::DutyCycleDouble);
    viewFuelDefault(*panel);
    EXPECT_EQ(object->getScalingMode(), ScalingMode::Normal);
    // The seven commands, bound by id.
    std::vector<std::string> bound;
    bindFuelCommands([&](txcore::CommandId id, auto) {
        bound.emplace_back(id.id());
        return true;
    });
    EXPECT_EQ(bound.size(), 7u);
    EXPECT_EQ(bound.front(), "actions/context/fuel/viewRaw");
}

} // namespace grid_panels_test

namespace grid_panels_test {

// Hands a one-byte sample straight to the ECU's data listeners, as if it had just been received.
// The 64-bit time goes out as two halves, the low 32 bits first.
void sendSample(vellora::Ecu& ecu, std::uint32_t address, std::uint8_t value, std::uint64_t time)
{
    ecu.commsApi().dataListeners().dispatch({address, 1, 0}, &value, std::uint32_t(time),
                                            std::uint32_t(time >> 32));
}

// The map grid panel as the user sees it: tool bar, axis headers, values in
// colour, the live position box and a trail, light and dark, 100 % and 150 %.
TEST(GridPanelPictures, MapGridPanelWithToolBarHeadersAndLiveBox)
{
    // Saving a PNG needs the handler, and wxWidgets keeps added handlers for the whole run, so it
    // is added just once. wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"map-grid-panel-light-100", 0, 100}, Shot{"map-grid-panel-dark-100", 1, 100},
          Shot{"map-grid-panel-light-150", 0, 150}, Shot{"map-grid-panel-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // The theme and scale are in force before the frame is created and end after it is deleted
        // at the bottom of the loop, so one shot does not leak into the next.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        editors_test::MapFixture f;
        auto model = f.mapOf(10, 8, 0x3000, true);
        // Fills 8 rows by 10 columns with values from 20 to 79 that jump between neighbours, so
        // the gradient shows many colours: row 7, column 9 gives (77 + 63) % 60 + 20 = 40.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 10; ++c)
                model->setScaled(vellora::Var::ofDouble((r * 11 + c * 7) % 60 + 20),
                                 model->makeIndex(r, c), std::uint8_t((r + c) % 3));
        // The frame grows with the scale, to 1080 x 570 at 150 %, so both scales show the same
        // part of the grid.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "panel", wxPoint(0, 0),
                                  wxSize(720 * shot.scale / 100, 380 * shot.scale / 100));
        auto* panel = new MapGridPanel(frame);
        // The model is set directly; there is no session in this test, unlike in the fixture's.
        panel->setModel(model.get());
        frame->Show();
        panel->SetSize(frame->GetClientSize());
        panel->Layout();
        // Places the cells now, so that the grid has its geometry before the first sample arrives.
        panel->grid()->layoutNow();
        panel->setTrailMode(TrailMode::Enabled);
        panel->grid()->trails().setInfinite(false);
        panel->grid()->trails().setTrailTime(4.0);
        panel->setFollowMode(FollowMode::Hard);
        std::uint64_t t = 0;
        // Seven steps 0.2 seconds apart, from 200000 to 1400000 microseconds, so that the whole
        // path still lies within the 4 second trail. The value at 0x20 climbs from 2 to 8 while
        // the one at 0x21 falls from 6 to 3, which makes the trail run at a slant.
        for (int step = 0; step <= 6; ++step) {
            t += 200000;
            sendSample(f.ecu, 0x20, std::uint8_t(2 + step), t);
            sendSample(f.ecu, 0x21, std::uint8_t(6 - step / 2), t + 1);
        }
        korr::testing::settle();
        // The tick is called by hand so that the picture does not depend on when a timer fires.
        // Settling before it lets the samples arrive, and settling after it lets the repaint
        // happen.
        panel->grid()->onTick();
        korr::testing::settle();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(panel, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
            wxBITMAP_TYPE_PNG));
        // Deleted here because the model, the ECU fixture and the theme and scale scopes of this
        // turn end with the loop body, and the panel must not outlive them.
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace grid_panels_test

namespace grid_panels_test {

// The colour overlay picked by its property: the grid shows the overlay's
// cells (an object of another shape is not shown), the overlay is written
// as "overlay_model" and read back, and "None" clears it.
TEST_F(GridPanelsTest, TheOverlayPropertyShowsWritesAndClearsTheOverlay)
{
    MapGridPanel* panel = mapPanel();
    IMetaObjectModel* targetModel = session->metaObjectModel(target);
    ASSERT_NE(targetModel, nullptr);
    setCell(*targetModel, 0, 0, 77);
    auto model = panel->propertyModel();
    // The pointer belongs to model, which is kept for the whole test; the same property is used
    // for all the picks below.
    Property* overlay = findProperty(*model, "overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->valueText().toUtf8(), "None");
    EXPECT_FALSE(overlay->shouldSave());

    overlay->setValueText(String("boost target"));
    EXPECT_EQ(panel->overlayObject(), target);
    EXPECT_EQ(overlay->valueText().toUtf8(), "boost target");
    ASSERT_NE(panel->grid()->proxy(), nullptr);
    // The grid does not get the target's model itself but the panel's own overlay proxy, so this
    // is compared with the panel's member and not with targetModel.
    EXPECT_EQ(panel->grid()->proxy()->overlayModel(), &panel->overlayProxy());
    const String text = write(*panel);
    EXPECT_NE(text.find(L"overlay_model"), String::npos);
    // The overlay comes after the properties.
    EXPECT_GT(text.find(L"overlay_model"), text.find(L"show_toolbar"));

    auto* loaded = new MapGridPanel(frame);
    read(*loaded, text);
    EXPECT_EQ(loaded->overlayObject(), target);
    ASSERT_NE(loaded->grid()->proxy(), nullptr);
    // The loaded panel uses its own proxy and not the first panel's, although both show the same
    // target.
    EXPECT_EQ(loaded->grid()->proxy()->overlayModel(), &loaded->overlayProxy());

    // The fuel map has another shape: remembered, not shown by the grid.
    overlay->setValueText(String("fuel"));
    // The pick is kept even though 2 x 2 does not fit 4 x 3: the panel still names "fuel" as its
    // overlay, and it is the grid's proxy that stays without one.
    EXPECT_EQ(panel->overlayObject(), fuel);
    EXPECT_EQ(panel->grid()->proxy()->overlayModel(), nullptr);

    overlay->setValueText(String("None"));
    EXPECT_EQ(panel->overlayObject(), nullptr);
    EXPECT_EQ(panel->grid()->proxy()->overlayModel(), nullptr);
    // With the overlay cleared nothing is written for it, so a panel read from this text starts
    // without an overlay.
    EXPECT_EQ(write(*panel).find(L"overlay_model"), String::npos);
}

// The two gradient properties edit the grid's own gradients.
TEST_F(GridPanelsTest, TheGradientPropertiesEditTheGridsGradients)
{
    MapGridPanel* panel = mapPanel();
    auto model = panel->propertyModel();
    for (const char* id : {"gradient_fill", "gradient_axis"}) {
        SCOPED_TRACE(id);
        auto* property = dynamic_cast<SmartGradientProperty*>(findProperty(*model, id));
        ASSERT_NE(property, nullptr);
        const gw::Gradient red(gw::GradientNode(gw::SmartColour(ColourRgba{255, 0, 0, 255}), 0.0),
                               gw::GradientNode(gw::SmartColour(ColourRgba{128, 0, 0, 255})));
        gw::SmartGradient picked;
        picked.setGradient(red);
        // The value is set on the property, yet the check below reads the grid, so it shows that
        // the property edits the grid's gradient and not a copy.
        property->setOwnValue(picked);
        // std::as_const selects the reading form of the getters. The id decides which of the two
        // gradients the property must have changed.
        const gw::SmartGradient& grid = std::string(id) == "gradient_fill"
                                            ? std::as_const(*panel->grid()).valueGradient()
                                            : std::as_const(*panel->grid()).axisGradient();
        EXPECT_EQ(grid.value().colourAt(0.0), (ColourRgba{255, 0, 0, 255}));
    }
}

// The view's menu flag off: no view items and no "Enable Site Locking";
// "View Session Changes" only for an object with changes this session.
TEST_F(GridPanelsTest, TheMenuFlagAndSessionChangesGateTheirItems)
{
    MapGridPanel* panel = mapPanel();
    panel->siteSelection().select(ModelIndex(0, 0));
    std::vector<std::string> lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  View Graph"));
    // Either mark is accepted because the setting belongs to the program and its state is not
    // fixed by this test. For the same reason both forms are ruled out once the flag is off.
    EXPECT_TRUE(contains(lines, "  Enable Site Locking") ||
                contains(lines, "  Enable Site Locking [x]"));
    panel->setMenuEnabled(false);
    lines = menuOf(*panel);
    EXPECT_FALSE(contains(lines, "  View Graph"));
    EXPECT_FALSE(contains(lines, "  Enable Site Locking"));
    EXPECT_FALSE(contains(lines, "  Enable Site Locking [x]"));
    panel->setMenuEnabled(true);

    // Without an undo history the session knows of no change: the item
    // stays out; its toggle flips the proxy's view all the same.
    MetaObjectModelProxy* proxy = panel->grid()->proxy();
    ASSERT_NE(proxy, nullptr);
    ASSERT_FALSE(proxy->hasSessionChanges());
    lines = menuOf(*panel);
    EXPECT_FALSE(contains(lines, "View Session Changes"));
    // Works even though the menu does not offer the item. It stays on for the rest of the test,
    // which is why the item is checked when it appears later.
    panel->toggleSessionChanges();
    EXPECT_TRUE(panel->sessionChangesShown());
    EXPECT_TRUE(proxy->differenceMode());

    // The session's changes are the writes its ECU's history holds as done.
    HistoryScope history(*ecu);
    // The session's check goes by object: this write is in the same history, but on "fuel", so the
    // "boost" proxy still has no changes.
    setCell(*session->metaObjectModel(fuel), 0, 0, 9);
    EXPECT_FALSE(proxy->hasSessionChanges()) << "another object's write";
    // Row 2, column 3 is the last site of the 4 x 3 map, in the object's own terms.
    setCell(*panel->objectModel(), 2, 3, 40);
    EXPECT_TRUE(proxy->hasSessionChanges());
    EXPECT_TRUE(contains(menuOf(*panel), "View Session Changes [x]"));
    // An undone write no longer counts and a redone one counts again, so the answer follows the
    // history's position and not just the fact that something was written.
    history.history.undo();
    EXPECT_FALSE(proxy->hasSessionChanges()) << "undone";
    history.history.redo();
    EXPECT_TRUE(proxy->hasSessionChanges());
}

// The grid in hexadecimal and with the session's changes, as the user turns
// them on from its menu after an edit: pictures light and dark, 100 % and
// 150 %, and the texts they show.
TEST_F(GridPanelsTest, HexAndSessionChangeTextsAsTheUserSeesThem)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Attached before the edit below, as a write made earlier would not count as a change of the
    // session.
    HistoryScope history(*ecu);
    IMetaObjectModel& model = *session->metaObjectModel(map);
    const double before = cell(model, 1, 2);
    // One edit for all four shots. 18 is 12 in hexadecimal, so the same change must read "+12h"
    // and later "+18".
    setCell(model, 1, 2, before + 18);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* shotFrame = new wxFrame(nullptr, wxID_ANY, "grid texts", wxPoint(0, 0),
                                      wxSize(460 * shot.scale / 100, 240 * shot.scale / 100));
        // Each shot gets a new panel, so raw values and the comparison are off again at its start,
        // while the edit in the map remains.
        auto* panel = new MapGridPanel(shotFrame);
        panel->setViewObject(session.get(), map);
        // The map's few cells at the size of a larger map's.
        panel->grid()->setMaxFontSize(11.0 * shot.scale / 100);
        shotFrame->Show();
        panel->SetSize(shotFrame->GetClientSize());
        panel->Layout();
        panel->grid()->layoutNow();
        MetaObjectModelProxy* proxy = panel->grid()->proxy();
        ASSERT_NE(proxy, nullptr);
        // Takes a row and column of the object and maps them to the shown site first. Y is
        // inverted in a map panel, so the object's (2, 0) is shown in the top row; without the
        // mapping the wrong cell would be read.
        const auto textAt = [&](int row, int column) {
            return proxy->text(proxy->mapFromSource(ModelIndex(row, column)), DisplayRole)
                .toStdString();
        };
        // ASSERT_TRUE returns from the lambda alone, so a failed picture is reported and the test
        // goes on to the next texts.
        const auto picture = [&](const std::string& what) {
            panel->grid()->markForRepaint();
            korr::testing::settle();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(panel, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("grid-texts-" + what + "-" + shot.name + ".png")
                    .string(),
                wxBITMAP_TYPE_PNG));
        };
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        ASSERT_TRUE(choose(menu, "Show Raw Values"));
        char hex[8];
        // The expected text is built from the value before the edit, with two digits at least: 18
        // gives "12h" and an empty cell "00h".
        std::snprintf(hex, sizeof hex, "%02Xh", unsigned(before + 18));
        EXPECT_EQ(textAt(1, 2), hex);
        EXPECT_EQ(textAt(2, 0), "00h");
        picture("hex");
        // A new menu is built because the first one was filled before raw values were switched on.
        gw::MenuPopup again;
        panel->addContextMenuItems(again, txcore::MenuStyle::View, nullptr);
        ASSERT_TRUE(choose(again, "View Session Changes"));
        // With the comparison on, a changed cell shows its signed difference and an unchanged one
        // "=". The raw display is still on, so the difference is hexadecimal.
        EXPECT_EQ(textAt(1, 2), "+12h");
        EXPECT_EQ(textAt(0, 0), "=");
        picture("compare-hex");
        // Turns off the raw display alone; the comparison stays, and the same difference now reads
        // in decimal.
        panel->toggleRawValues();
        EXPECT_EQ(textAt(1, 2), "+18");
        EXPECT_EQ(textAt(0, 0), "=");
        picture("compare");
        delete shotFrame;
        korr::testing::pumpEvents();
    }
}

// The "Default Value" submenu: offered for the items of a definition that
// keeps defaults, enabled when the item has default data; its reset writes
// the default into every site as one undo step.
TEST_F(GridPanelsTest, TheDefaultValueResetsEverySiteAsOneUndoStep)
{
    HistoryScope history(*ecu);
    MapGridPanel* panel = mapPanel();
    IMetaObjectModel& model = *panel->objectModel();
    std::vector<std::string> lines = menuOf(*panel);
    // The submenu is there before any default exists, since the definition can keep defaults; its
    // reset is disabled until the map has one.
    EXPECT_TRUE(contains(lines, "Default Value"));
    EXPECT_TRUE(contains(lines, "  Reset to Defaults (off)"));
    gw::ActionEventArgs args;
    EXPECT_FALSE(panel->onDefaultsReset(true, args)) << "no default data";

    map->setDefault(vellora::Var::ofDouble(7));
    setCell(model, 1, 2, 30);
    setCell(model, 0, 0, 12);
    // Taken after the two edits, so the reset must add exactly one step to this position however
    // many sites it writes.
    const int steps = history.history.position();
    lines = menuOf(*panel);
    EXPECT_TRUE(contains(lines, "  Reset to Defaults"));
    gw::MenuPopup menu;
    // The menu is built after the default has been set, so its reset item is the enabled one that
    // the line check above found.
    panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    ASSERT_TRUE(choose(menu, "Reset to Defaults"));
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            EXPECT_EQ(cell(model, row, column), 7.0) << row << ", " << column;
    EXPECT_EQ(history.history.position(), steps + 1);
    // One undo has to restore all sites together: the edited ones go back to 30 and 12, and the
    // untouched (2, 3) to 0.
    history.history.undo();
    EXPECT_EQ(cell(model, 1, 2), 30.0);
    EXPECT_EQ(cell(model, 0, 0), 12.0);
    EXPECT_EQ(cell(model, 2, 3), 0.0);
    // The frame's command runs the same reset.
    EXPECT_TRUE(panel->onDefaultsReset(true, args));
    EXPECT_EQ(cell(model, 1, 2), 7.0);

    // A definition that keeps no defaults offers no submenu.
    vdf->noDefaultValues = true;
    EXPECT_FALSE(contains(menuOf(*panel), "Default Value"));
    // Put back so that the definition leaves the test as it came in.
    vdf->noDefaultValues = false;
}

} // namespace grid_panels_test
