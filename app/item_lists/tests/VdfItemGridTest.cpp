// The grid of a definition-item list over a real session: its lock and the
// empty add row, the Tab walk through its key handling, the column weights
// kept across column changes, the state a layout stores with the view, and
// one layout per animation tick however many values changed.
#include "app/item_lists/OptionGridModel.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewLayoutText.h"
#include "app/workspace/PropertiesPanel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/FontSettings.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <string>
#include <vector>

using namespace korr;

namespace vdf_item_grid_test {

namespace gw = korr::gui::wx;
using txcore::OptionSelectGridPanel;

// Walks the whole tree depth first. A category is not returned itself, but the walk still goes
// into its children. It doesn't stop at a hit, so with a duplicate id the last one visited wins,
// and null means the id wasn't found. The pointer belongs to the model and must not be used after
// it.
Property* findProperty(PropertyModel& model, const char* id)
{
    Property* found = nullptr;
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

// Shows three options in a grid panel inside a real frame. The panel is filled in a fixed order
// that the tests count on: row 0 is IdleMode, row 1 FanMode and row 2 BoostMode.
class VdfItemGridTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        for (const char* name : {"IdleMode", "FanMode", "BoostMode"}) {
            vellora::Option* option = vdf->createOption();
            option->setName(String(name));
            // options.size() is read before the push, so the three sit on adjacent addresses:
            // kCalStart + 0x20, + 0x21 and + 0x22.
            option->setAddress(sessiontest::kCalStart + 0x20 + std::uint32_t(options.size()), 1);
            options.push_back(option);
        }
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "item grid", wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        registerGridPanels();
        registerItemLists();
        panel = new OptionSelectGridPanel(frame);
        panel->setSession(session.get());
        panel->SetSize(frame->GetClientSize());
        panel->appendItemsByName({"IdleMode", "FanMode", "BoostMode"});
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        // The frame takes the panel with it. This comes before the base TearDown because the panel
        // was given a raw pointer to the session.
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    txcore::AbstractVdfItemGrid& grid() { return *panel->grid(); }
    // Calls the key handler directly with a made-up event, so the outcome doesn't depend on
    // keyboard focus. The result tells whether the grid took the key.
    bool press(int key, bool shift)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        return grid().onNavigationKey(event);
    }
    String writeView(wxWindow* view)
    {
        return txcore::testing::writeViewLayout(view, session.get(), frame);
    }
    wxWindow* readView(const String& text)
    {
        return txcore::testing::readViewLayout(text, session.get(), frame);
    }

    // A member rather than a local of SetUp, so that it outlives the frame, which TearDown deletes
    // before the members are destroyed.
    gw::ProgramGraphicsScope graphics;
    std::vector<vellora::Option*> options;
    wxFrame* frame = nullptr;
    OptionSelectGridPanel* panel = nullptr;
};

// The grid counts as locked when its own lock, the page's lock or a ban on editing says so, and
// lockChanged reports changes of that combined state, not calls of the setters. Unlocked, the
// model has four rows, three options and the add row; locked, it has three.
TEST_F(VdfItemGridTest, AddRowOnlyWhileUnlockedAndLockChangesSignalled)
{
    std::vector<bool> signalled;
    grid().lockChanged.connect([&](bool locked) { signalled.push_back(locked); });
    txcore::VdfItemGridModel& model = *panel->model();
    grid().setLocked(false);
    EXPECT_EQ(model.rowCount(), 4) << "unlocked and unsorted: the add row";
    grid().setLocked(true);
    EXPECT_EQ(model.rowCount(), 3);
    // The grid is locked already, so the page's lock changes nothing and sends no signal. Clearing
    // the grid's own lock after it sends none either.
    grid().setPageLocked(true);
    grid().setLocked(false);
    EXPECT_TRUE(grid().isLocked()) << "the page still locks it";
    EXPECT_EQ(model.rowCount(), 3);
    grid().setPageLocked(false);
    EXPECT_EQ(model.rowCount(), 4);
    // Five setter calls give two signals: the first setLocked(false) finds the grid unlocked,
    // setLocked(true) sends true, and false comes when the page's lock, the last one left, is
    // lifted.
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));

    grid().setEditable(false);
    grid().setLocked(false);
    EXPECT_TRUE(grid().isLocked()) << "a list that may not be edited stays locked";
    EXPECT_EQ(model.rowCount(), 3);
}

// propertiesShownElsewhere() turns false for the grid whose panel is the current provider, so
// handing the properties panel to a second list flips the answer of both. After clear() neither
// list is the provider and both answer true.
TEST_F(VdfItemGridTest, KnowsWhileThePropertiesPanelShowsItsOwnProperties)
{
    auto* properties = txcore::PropertiesPanel::obtain(frame);
    EXPECT_TRUE(grid().propertiesShownElsewhere());
    properties->showProvider(panel, false);
    EXPECT_FALSE(grid().propertiesShownElsewhere());
    auto* other = new OptionSelectGridPanel(frame);
    other->setSession(session.get());
    EXPECT_TRUE(other->grid()->propertiesShownElsewhere());
    properties->showProvider(other, false);
    EXPECT_TRUE(grid().propertiesShownElsewhere());
    EXPECT_FALSE(other->grid()->propertiesShownElsewhere());
    properties->clear();
    EXPECT_TRUE(grid().propertiesShownElsewhere());
    EXPECT_TRUE(other->grid()->propertiesShownElsewhere());
    other->Destroy();
    properties->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(VdfItemGridTest, IdentifierColumnsShowTheDefinitionEntrysTexts)
{
    options[0]->setIdentifiers(String("ID_IDLE"), String("Idle mode switch"), String("IDLE"));
    // setColumns takes column ids, while the model's index takes the position in that list:
    // position 1 is id 13, position 2 is id 14 and position 3 is id 15. Id 14 shows the third
    // argument of setIdentifiers and id 15 the second.
    grid().setColumns({0, 13, 14, 15});
    txcore::VdfItemGridModel& model = *panel->model();
    EXPECT_EQ(model.text(model.index(0, 1), 0), String("ID_IDLE"));
    EXPECT_EQ(model.text(model.index(0, 2), 0), String("IDLE"));
    EXPECT_EQ(model.text(model.index(0, 3), 0), String("Idle mode switch"));
    for (int column = 1; column <= 3; ++column)
        EXPECT_TRUE(model.columnTitle(column).empty());
}

// As (row, column) the walk is (0,0), Shift+Tab to (0,1), Tab to (1,0), Shift+Tab back to (0,1).
// On the first name there is no earlier row to go back to, so Shift+Tab moves right instead.
TEST_F(VdfItemGridTest, TabWalksTheCellsAndShiftTabOnTheFirstNameGoesRight)
{
    grid().selectRow(0);
    ASSERT_EQ(grid().currentColumn(), 0);
    EXPECT_TRUE(press(WXK_TAB, true));
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(grid().currentColumn(), 1);
    EXPECT_TRUE(press(WXK_TAB, false));
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(grid().currentColumn(), 0);
    EXPECT_TRUE(press(WXK_TAB, true));
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(grid().currentColumn(), 1);
    EXPECT_FALSE(press('A', false)) << "other keys are left to the dispatcher";
}

// Weights belong to the column id, not to the place on the axis. Id 13 loses its cell when it is
// hidden and gets its 0.5 back when shown again, until a reset drops the kept weights.
TEST_F(VdfItemGridTest, HiddenColumnKeepsItsShareAndResetGivesDefaults)
{
    grid().setColumns({0, 1, 2, 13});
    gui::GridAxis& axis = grid().columnAxis();
    ASSERT_EQ(axis.count(), 4);
    // One weight for each shown column in the order given to setColumns, so 0.5 goes to id 13.
    const float mine[] = {3.0f, 1.0f, 1.0f, 0.5f};
    axis.setRelativeSizes(mine, 4);
    grid().setColumns({0, 1, 2});
    EXPECT_EQ(axis.count(), 3);
    grid().setColumns({0, 1, 2, 13});
    EXPECT_FLOAT_EQ(axis.cellValue(3), 0.5f);
    EXPECT_FLOAT_EQ(axis.cellValue(0), 3.0f);
    grid().resetColumnWeights();
    EXPECT_FLOAT_EQ(axis.cellValue(0), 2.0f);
    EXPECT_FLOAT_EQ(axis.cellValue(1), 1.8f);
    EXPECT_FLOAT_EQ(axis.cellValue(3), 1.0f);
}

TEST_F(VdfItemGridTest, LayoutRestoresCurrentCellWeightsAndLock)
{
    grid().setColumns({0, 1, 2, 13});
    const float mine[] = {3.0f, 1.0f, 1.0f, 0.25f};
    grid().columnAxis().setRelativeSizes(mine, 4);
    grid().setLocked(true);
    grid().selectRow(2);
    // The column step comes first: from row 2, column 0 this reaches row 2, column 1, the pair
    // looked for in the text.
    grid().moveCursor(1, 0);
    const String text = writeView(panel);
    const std::string xml = text.toUtf8();
    EXPECT_NE(xml.find("<selection row=\"2\" col=\"1\""), std::string::npos) << xml;
    // 0.25 has an exact binary form, so the written digits lose nothing and the weight read back
    // can be compared with the same number.
    EXPECT_NE(xml.find("v=\"0.25000000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<locked>"), std::string::npos) << xml;

    // The text is read into a second panel, so the checks below can't pass on state left in the
    // first one.
    auto* again = dynamic_cast<OptionSelectGridPanel*>(readView(text));
    ASSERT_NE(again, nullptr);
    again->SetSize(frame->GetClientSize());
    EXPECT_EQ(again->model()->itemCount(), 3);
    EXPECT_TRUE(again->grid()->isLocked());
    EXPECT_EQ(again->grid()->currentRow(), 2);
    EXPECT_EQ(again->grid()->currentColumn(), 1);
    // columnWeight takes the column id, unlike cellValue of the axis, which takes the position. Id
    // 13 is the fourth column here.
    EXPECT_DOUBLE_EQ(again->grid()->columnWeight(13), 0.25);
    EXPECT_DOUBLE_EQ(again->grid()->columnWeight(0), 3.0);
}

// A name the session doesn't know keeps its row: itemAt gives null, yet the row still counts and
// shows the stored name, so the entry isn't lost from the list.
TEST_F(VdfItemGridTest, UnknownNameStaysAsMissingRowGreyedWhileASessionIsSet)
{
    std::string xml = writeView(panel).toUtf8();
    const std::size_t at = xml.find("BoostMode");
    ASSERT_NE(at, std::string::npos) << xml;
    // Nine is the length of BoostMode. The new name is one character longer, which is fine because
    // replace() moves the rest of the text along.
    xml.replace(at, 9, "NoSuchMode");
    auto* again = dynamic_cast<OptionSelectGridPanel*>(readView(String::fromUtf8(xml)));
    ASSERT_NE(again, nullptr);
    txcore::VdfItemGridModel& model = *again->model();
    ASSERT_EQ(model.itemCount(), 3);
    EXPECT_EQ(model.itemAt(2), nullptr);
    EXPECT_EQ(model.text(model.index(2, 0), 0), String("NoSuchMode"));
    // The missing row is marked on its name cell alone: that cell is Highlighted and lacks Bit2,
    // while column 2 of the same row and the name of a known option have Bit2.
    const ModelFlags name = model.flags(model.index(2, 0));
    EXPECT_TRUE(name.test(ModelFlag::Highlighted));
    EXPECT_FALSE(name.test(ModelFlag::Bit2));
    EXPECT_TRUE(model.flags(model.index(2, 2)).test(ModelFlag::Bit2));
    EXPECT_TRUE(model.flags(model.index(0, 0)).test(ModelFlag::Bit2));
}

// markDirty notes a change and the shared timer's tick does the layout, so two marks are settled
// by one tick. That relayoutIfDirty() then finds nothing to do shows that the tick has done the
// work.
TEST_F(VdfItemGridTest, OneLayoutPerTickWhileShown)
{
    txcore::VdfItemGridModel& model = *panel->model();
    model.markDirty();
    model.markDirty();
    // The signal is emitted by hand, so the test needn't wait for the real timer.
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_FALSE(model.needsRepaint());
    EXPECT_FALSE(grid().relayoutIfDirty()) << "nothing changed since the tick";

    panel->Hide();
    model.markDirty();
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_TRUE(model.needsRepaint()) << "a hidden list waits until it is shown";
}

// Puts the preference "Auto Font Size on Lists" for its life.
struct AutoFontPreference
{
    // The old value is taken in the initialiser, before the body overwrites it. The destructor
    // puts it back even when a failed ASSERT leaves the test early, so the shared settings don't
    // carry over into other tests.
    explicit AutoFontPreference(YesNoDefault value)
        : before(UserSettings::instance().options().autoSizeParamLists)
    {
        UserSettings::instance().options().autoSizeParamLists = value;
    }
    ~AutoFontPreference() { UserSettings::instance().options().autoSizeParamLists = before; }
    YesNoDefault before;
};

// A grid's own yes or no wins over the preference, and defaultChoice falls back on it. The last
// two cases set the two against each other to show this.
TEST_F(VdfItemGridTest, DefaultAutoFontSizeFollowsThePreference)
{
    struct Case
    {
        YesNoDefault mode, preference;
        bool expected;
    };
    const Case cases[] = {
        {YesNoDefault::defaultChoice, YesNoDefault::yes, true},
        {YesNoDefault::defaultChoice, YesNoDefault::no, false},
        {YesNoDefault::yes, YesNoDefault::no, true},
        {YesNoDefault::no, YesNoDefault::yes, false},
    };
    for (const Case& c : cases) {
        // Built anew in each pass, so the preference is restored before the next case sets its
        // own.
        AutoFontPreference preference(c.preference);
        grid().setAutoFontSize(c.mode);
        EXPECT_EQ(grid().isAutoFontSize(), c.expected) << int(c.mode) << " " << int(c.preference);
    }
}

// A size of 15 is used as given and 0 takes the system's size. The user's minimum then raises
// both: with 20 stored, 0 and 12 each end at 20.
TEST_F(VdfItemGridTest, FixedSizeZeroIsTheSystemSizeNeverBelowTheUserMinimum)
{
    AutoFontPreference preference(YesNoDefault::no);
    grid().setAutoFontSize(YesNoDefault::no);
    grid().setFontSize(15);
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 15.0);
    grid().setFontSize(0);
    const double system =
        wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), system);

    // Declared before the hook's scope and so destroyed after it; the lambda can't hand out a
    // store that is gone.
    Settings store;
    const UserSettingsAccessorHook::Scope user([&]() -> ISettings* { return &store; });
    store.setValue(minFontSizeKey(), Variant(String("20")));
    // The size is 0 already, so the call has to work out the font again although the number is
    // unchanged. Otherwise the new minimum would not show.
    grid().setFontSize(0);
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 20.0);
    grid().setFontSize(12);
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 20.0);
}

TEST_F(VdfItemGridTest, AutoSizeFillsWideRoomUpToTheMaximumAndShrinksInNarrowRoom)
{
    AutoFontPreference preference(YesNoDefault::no);
    grid().setAutoFontSize(YesNoDefault::yes);
    frame->SetClientSize(1600, 300);
    // Sized by hand, so that the new width is in force when autoSizeFont() measures, without
    // waiting for a size event.
    panel->SetSize(frame->GetClientSize());
    grid().autoSizeFont();
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 24.0);

    // A new limit resizes the text at once, with no autoSizeFont() call in between.
    grid().setMaxFontSize(14);
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 14.0);

    frame->SetClientSize(240, 300);
    panel->SetSize(frame->GetClientSize());
    grid().autoSizeFont();
    // The exact size depends on the machine's fonts, so a range is checked: below the 14 of the
    // wide window and not under 7.
    EXPECT_LT(grid().GetFont().GetFractionalPointSize(), 14.0);
    EXPECT_GE(grid().GetFont().GetFractionalPointSize(), 7.0);
}

TEST_F(VdfItemGridTest, AppearancePropertiesSizeTheGridsText)
{
    AutoFontPreference preference(YesNoDefault::no);
    // Held for the whole test, because the raw Property pointers below point into this model.
    std::shared_ptr<PropertyModel> properties = panel->propertyModel();
    ASSERT_NE(properties, nullptr);
    Property* size = findProperty(*properties, "font_size2");
    Property* maximum = findProperty(*properties, "max_font_size");
    Property* minimum = findProperty(*properties, "min_font_size");
    Property* automatic = findProperty(*properties, "auto_font_size");
    ASSERT_TRUE(size && maximum && minimum && automatic);
    size->setValueText(String("16"));
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 16.0);
    // Automatic sizing is still off here, so this shows that the limits bind a fixed size too: 40
    // ends at 24.
    size->setValueText(String("40"));
    EXPECT_DOUBLE_EQ(grid().GetFont().GetFractionalPointSize(), 24.0) << "held to the limits";
    maximum->setValueText(String("12"));
    EXPECT_DOUBLE_EQ(grid().maxFontSize(), 12.0);
    minimum->setValueText(String("8"));
    EXPECT_DOUBLE_EQ(grid().minFontSize(), 8.0);
    automatic->setValueText(String("Yes"));
    EXPECT_EQ(grid().autoFontSize(), YesNoDefault::yes);
    EXPECT_LE(grid().GetFont().GetFractionalPointSize(), 12.0);
}

// An option list sizing its text automatically: in a wide window the names
// grow the text, in a narrow one with the identifier column shown the long
// identifier brings it down; light and dark, 100 % and 150 %.
TEST_F(VdfItemGridTest, PicturesOfTheAutomaticSizeInBothThemesAndScales)
{
    // Saving as PNG needs this handler, and the check keeps it from being added twice. wxImage
    // owns it from here on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    options[0]->setIdentifiers(String("ID_IDLE_MODE_SWITCH"), String(), String());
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
        // Declared first and so destroyed last: the theme and the scale are put back while these
        // graphics still exist.
        gw::ProgramGraphicsScope scopeGraphics;
        korr::testing::ThemeScope theme(shot.mode);
        korr::testing::DisplayScale scale(shot.scale);
        // The widths are for 100 %: at 150 % a width of 640 makes a frame of 960 by 225. The
        // comparisons with 400 use the unscaled number, so both scales show the same columns.
        for (const int width : {640, 320}) {
            auto* window = new wxFrame(nullptr, wxID_ANY, "auto size", wxPoint(0, 0),
                                       wxSize(width * shot.scale / 100, 150 * shot.scale / 100));
            window->Show();
            auto* list = new OptionSelectGridPanel(window);
            list->setSession(session.get());
            list->appendItemsByName({"IdleMode", "FanMode", "BoostMode"});
            if (width < 400)
                list->grid()->setColumns({0, 13, 1, 2});
            list->grid()->setAutoFontSize(YesNoDefault::yes);
            list->SetSize(window->GetClientSize());
            list->Layout();
            // Settled once so that the list has its final size before the text is measured, and
            // again below so that the picture shows the new font.
            korr::testing::settle();
            list->grid()->autoSizeFont();
            korr::testing::settle();
            EXPECT_LE(list->grid()->GetFont().GetFractionalPointSize(), 24.0);
            EXPECT_GE(list->grid()->GetFont().GetFractionalPointSize(), 7.0);
            wxBitmap bitmap;
            gw::renderWindowToBitmap(list, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            // Gives names such as item-list-auto-font-narrow-dark-150.png, so the eight pictures
            // don't overwrite one another.
            const std::string name =
                std::string("item-list-auto-font-") + (width > 400 ? "wide" : "narrow") + suffix;
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
            delete window;
            korr::testing::pumpEvents();
        }
    }
}

} // namespace vdf_item_grid_test
