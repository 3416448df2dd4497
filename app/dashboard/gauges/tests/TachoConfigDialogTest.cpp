// The tachometer's configuration dialog over two tachometers of one document:
// its pages and lists, the global style reaching every tachometer that has
// not set its own, the font-size and decimals rows, the title both ways, the
// multiplier's decade steps and the tick counts held to their bounds.
#include "app/dashboard/gauges/TachoConfigDialog.h"

#include "app/dashboard/gauges/GaugeThreshold.h"
#include "app/dashboard/gauges/GaugeThresholdsPanel.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/base/Attachments.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/controls/ColourPicker.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/TabControl.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>

#include <cfloat>
#include <optional>
#include <string>
#include <vector>

namespace tacho_config_dialog_test {

using korr::String;
using txcore::TachoConfigDialog;
using txcore::TachoSetting;
using txcore::GaugeThresholdList;
using txcore::TachoView;
namespace gw = korr::gui::wx;

// Two tachometers sit in one frame over one document and session, but only the first one's dialog
// is opened, so the second shows how far an edit travels: a global one reaches it, a local one
// must not. Tests drive the dialog's controls and then read the outcome from a view's style or
// renderer, or change the view and read the controls. SetUp has to install the settings accessor,
// the gradients and the session before it creates the views.
class TachoConfigDialogTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Points the program's settings at the fixture's own `settings`, which is where the OK
        // test later looks for the dialog's stored geometry.
        accessor.emplace([this]() -> korr::ISettings* { return &settings; });
        gw::addPresetGradients();
        session = makeSession();
        txcore::ViewServices services;
        // Only the address goes in. `document` is a fixture member, so it is still alive when
        // TearDown() deletes the frame.
        services.document = &document;
        frame = new txcore::testing::ServicesFrame(services, "tachos", wxPoint(40, 40),
                                                   wxSize(600, 300));
        first = new TachoView(frame);
        second = new TachoView(frame);
        for (TachoView* view : {first, second})
            view->setSession(session.get());
        frame->Show();
        first->configure();
        dialog = first->configDialog();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests use
        // `dialog` without checking it again. TearDown() still runs.
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // The windows go first, while the session and settings they were given still exist; the
        // base class takes its own things down afterwards.
        delete frame;
        SessionTest::TearDown();
    }

    // Sends the button's command event straight to its handlers, without a mouse.
    // ProcessWindowEvent() is synchronous, so the effects can be checked as soon as this returns.
    static void click(gw::Button* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // Lists the ids of the top-level rows in row order. Children of a row are not visited, because
    // index() is called without a parent.
    static std::vector<std::string> keysOf(const korr::PropertyModel& model)
    {
        std::vector<std::string> keys;
        for (int row = 0; row < model.rowCount(); ++row)
            keys.push_back(model.propertyAt(model.index(row, 0))->id().toUtf8());
        return keys;
    }
    // Sets the colour and then raises the picker's signal by hand, passing the colour read back
    // from the picker, so listeners hear what it now holds.
    static void pick(gw::ColourPicker& picker, const korr::ColourRgba& colour)
    {
        picker.setColour(gw::SmartColour(colour));
        picker.colourChanged(picker.colour());
    }
    // Picks a colour in the Colours page's editor of the row of `key`, as
    // the user does.
    void pickColour(const char* key, const korr::ColourRgba& colour)
    {
        const korr::PropertyModel& model = dialog->colours()->model();
        // The row found in the model is also used as the grid's row when the editor is requested;
        // column 1 is the value column.
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.propertyAt(model.index(row, 0))->id() == key) {
                auto* picker =
                    dynamic_cast<gw::ColourPicker*>(dialog->colours()->grid()->editorFor(row, 1, false));
                // An ASSERT here leaves only this helper. The calling test records the failure and
                // carries on with its next line.
                ASSERT_NE(picker, nullptr) << key;
                pick(*picker, colour);
                return;
            }
        // Reached only when no row has the key, since a match returns from inside the loop.
        FAIL() << key;
    }
    // The view's own style, not the shared one; that is its parent().
    txcore::TachoStyle& styleOf(TachoView* view) { return view->renderer().style(); }
    txcore::TachoConfigGeneral& general() { return *dialog->general(); }

    // Optional so that SetUp() can create it after the base class is ready. Being declared first,
    // it is destroyed last among these members.
    std::optional<korr::UserSettingsAccessorHook::Scope> accessor;
    korr::Attachments document;
    // A member, so it exists before SetUp() adds the preset gradients.
    korr::gui::wx::ProgramGraphicsScope graphics;
    txcore::testing::ServicesFrame* frame = nullptr;
    TachoView* first = nullptr;
    TachoView* second = nullptr;
    TachoConfigDialog* dialog = nullptr;
};

TEST_F(TachoConfigDialogTest, ItsPagesAndListsInOrder)
{
    EXPECT_EQ(dialog->GetTitle(), "Tachometer Configuration");
    // A modal dialog would hold SetUp() inside configure(); this one stays open beside the tests
    // while they work on it.
    EXPECT_FALSE(dialog->IsModal());
    // The size is given for 100 % and scaled to the dialog's display: 380 x 500 becomes 570 x 750
    // at 150 %.
    EXPECT_EQ(dialog->GetSize(), gw::scaleByDpi(dialog, 380, 500));
    gw::TabControl* tabs = dialog->tabs();
    ASSERT_EQ(tabs->pageCount(), 4);
    const char* captions[] = {"General", "Thesholds", "Colours", "Appearance"};
    const char* names[] = {"TachoConfigGeneral", "TachoConfigThresholds", "TachoConfigColours",
                           "TachoConfigAppearance"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->pageInfo(tabs->pageAt(i)).caption, String(captions[i]));
        EXPECT_EQ(tabs->windowAt(i)->GetName(), names[i]);
    }
    // Copied into vectors of std::string so they compare directly with keysOf(). The comparison
    // covers order as well as content.
    const std::vector<std::string> colours(txcore::tachoColourPageKeys().begin(),
                                           txcore::tachoColourPageKeys().end());
    const std::vector<std::string> appearance(txcore::tachoAppearancePageKeys().begin(),
                                              txcore::tachoAppearancePageKeys().end());
    EXPECT_EQ(keysOf(dialog->colours()->model()), colours);
    EXPECT_EQ(keysOf(dialog->appearance()->model()), appearance);
    // The two comparisons above take their expectation from the program's own key lists and would
    // follow any change to them. These literals pin the ends of one list and the length of the
    // other.
    EXPECT_EQ(colours.front(), "background_colour");
    EXPECT_EQ(colours.back(), "bezel_inner_gradient");
    EXPECT_EQ(appearance.size(), 26u);
    // 180 pixels at 100 %, so 270 at 150 %; the integer division drops any fraction.
    EXPECT_EQ(dialog->colours()->grid()->nameWidth(), 180 * gw::dpiPercent(dialog) / 100);

    const std::pair<wxWindow*, const char*> helpIds[] = {
        {dialog->titleEdit(), "TachoConfigDialog/title"},
        {dialog->tabs(), "TachoConfigDialog/tabs"},
        {dialog->general(), "TachoConfigDialog/pageGeneral"},
        {dialog->thresholdsPage(), "TachoConfigDialog/pageThresholds"},
        {dialog->colours(), "TachoConfigDialog/pageColours"},
        {dialog->appearance(), "TachoConfigDialog/pageAppearance"},
        {dialog->editGlobal(), "TachoConfigDialog/editGlobal"},
        {dialog->okButton(), "TachoConfigDialog/okButton"}};
    for (const auto& [window, id] : helpIds)
        EXPECT_EQ(korr::helpIdOf(window), id);

    // The ranges of the General page's numbers.
    const struct
    {
        gw::SpinBoxDouble* spin;
        double minimum;
        double maximum;
    } ranges[] = {{general().multiplier(), -DBL_MAX, DBL_MAX},
                  {general().majorTicks(), -DBL_MAX, DBL_MAX},
                  {general().fontSize(), 0, 120},
                  {general().innerFontSize(), -DBL_MAX, DBL_MAX},
                  {general().valueFontSize(), 0, 120},
                  {general().labelDecimals(), 0, 8},
                  {general().valueDecimals(), 0, 8}};
    // A row with -DBL_MAX ... DBL_MAX means the spin box itself holds nothing back and the number
    // is bounded further on, in the style. The tests of the font sizes and tick counts below rely
    // on that.
    for (const auto& r : ranges) {
        EXPECT_EQ(r.spin->minimum(), r.minimum);
        EXPECT_EQ(r.spin->maximum(), r.maximum);
    }
}

// A colour a tachometer has not set is looked up in the parent style, which both share. Switching
// to global editing makes the Colours and Appearance pages show that parent instead of the first
// view's style, so one pick changes each view that still inherits the colour.
TEST_F(TachoConfigDialogTest, EditGlobalSettingsRecoloursEveryTachometerThatHasNotSetItsOwn)
{
    const korr::ColourRgba own{10, 20, 30, 255};
    // The second tachometer sets its own tick colour, in its editor.
    korr::Property* secondTick = styleOf(second).property(String("tick_colour"));
    // The second tachometer has no open dialog, so its property is asked for an editor directly,
    // with the frame as parent and no grid.
    auto* picker = dynamic_cast<gw::ColourPicker*>(secondTick->createEditor(nullptr, frame));
    ASSERT_NE(picker, nullptr);
    pick(*picker, own);
    // The editor goes back to the property that created it.
    secondTick->destroyEditor(nullptr, picker);
    ASSERT_EQ(styleOf(second).colourValue(txcore::TachoColour::Tick), own);
    ASSERT_TRUE(dialog->editGlobal()->IsEnabled());
    // No click event is sent: setting the box is expected to switch the pages at once. General and
    // thresholds belong to one view, so they are disabled meanwhile.
    dialog->editGlobal()->SetValue(true);
    EXPECT_FALSE(dialog->general()->IsEnabled());
    EXPECT_FALSE(dialog->thresholdsPage()->IsEnabled());
    // Compares addresses: the page must show the very style object the views inherit from, not an
    // equal copy.
    EXPECT_EQ(dialog->colours()->shownStyle(), styleOf(first).parent());
    EXPECT_EQ(dialog->appearance()->shownStyle(), styleOf(first).parent());

    const korr::ColourRgba red{0xC0, 0x10, 0x20, 255};
    pickColour("background_colour", red);
    pickColour("tick_colour", red);
    EXPECT_EQ(styleOf(first).colourValue(txcore::TachoColour::Background), red);
    EXPECT_EQ(styleOf(second).colourValue(txcore::TachoColour::Background), red);
    // The first never set a tick colour of its own, so it reads the parent's new one.
    EXPECT_EQ(styleOf(first).colourValue(txcore::TachoColour::Tick), red);
    // The second set its own tick colour: it keeps it.
    EXPECT_EQ(styleOf(second).colourValue(txcore::TachoColour::Tick), own);

    dialog->editGlobal()->SetValue(false);
    EXPECT_TRUE(dialog->general()->IsEnabled());
    EXPECT_TRUE(dialog->thresholdsPage()->IsEnabled());
    // Back to the first view's own style, so later edits on the page stay local again.
    EXPECT_EQ(dialog->colours()->shownStyle(), &styleOf(first));
}

// A stored size of -1 means "use the font size". The row then shows the font size while the style
// keeps -1, which is why each step checks both the control and the style.
TEST_F(TachoConfigDialogTest, FontSizeRowsFollowFontSize)
{
    general().fontSize()->setValue(20);
    // The box has to be off before the row can hold a size of its own.
    general().valueUsesFontSize()->SetValue(false);
    general().valueFontSize()->setValue(30);
    EXPECT_EQ(styleOf(first).real(TachoSetting::ValueFontSize), 30);

    general().valueUsesFontSize()->SetValue(true);
    EXPECT_EQ(styleOf(first).real(TachoSetting::ValueFontSize), -1.0);
    // The 30 entered before is gone from the row; it shows the font size, 20.
    EXPECT_EQ(general().valueFontSize()->value(), 20);
    EXPECT_FALSE(general().valueFontSize()->IsEnabled());
    // A later font size shows there and stores nothing for it.
    general().fontSize()->setValue(24);
    EXPECT_EQ(styleOf(first).real(TachoSetting::FontSize), 24);
    EXPECT_EQ(general().valueFontSize()->value(), 24);
    EXPECT_EQ(styleOf(first).real(TachoSetting::ValueFontSize), -1.0);

    // Font size and value font size are held to 0 ... 120; the inner one
    // takes any number, and the style keeps its own bounds: a negative size
    // is "the next size in the chain", so the row shows "Use 'Font size'".
    general().fontSize()->setValue(500);
    // Cut by the spin box, whose range ends at 120.
    EXPECT_EQ(general().fontSize()->value(), 120);
    general().innerUsesFontSize()->SetValue(false);
    general().innerFontSize()->setValue(150);
    // 150 passes because the inner row's spin box has no such limit.
    EXPECT_EQ(styleOf(first).real(TachoSetting::InnerFontSize), 150);
    EXPECT_TRUE(general().innerFontSize()->IsEnabled());
    general().innerFontSize()->setValue(-50);
    // -50 is stored as -1, not as typed. The row then falls back to the font size, which the 500
    // above left at 120.
    EXPECT_EQ(styleOf(first).real(TachoSetting::InnerFontSize), -1.0);
    EXPECT_TRUE(general().innerUsesFontSize()->GetValue());
    EXPECT_EQ(general().innerFontSize()->value(), 120);
}

// Automatic decimals are stored as -1, a number outside the row's range of 0 to 8, so the row has
// to show something else: 2.
TEST_F(TachoConfigDialogTest, AutoDecimalsStoreMinusOneAndShowTwo)
{
    general().labelDecimalsAuto()->SetValue(false);
    general().labelDecimals()->setValue(4);
    EXPECT_EQ(styleOf(first).integer(TachoSetting::TickDecimalPlaces), 4);
    EXPECT_TRUE(general().labelDecimals()->IsEnabled());

    general().labelDecimalsAuto()->SetValue(true);
    EXPECT_EQ(styleOf(first).integer(TachoSetting::TickDecimalPlaces), -1);
    EXPECT_FALSE(general().labelDecimals()->IsEnabled());
    // The renderer's announcement refreshed the dialog.
    EXPECT_EQ(general().labelDecimals()->value(), 2);
}

TEST_F(TachoConfigDialogTest, TheTitleRenamesTheViewAndFollowsIt)
{
    // ChangeValue() sends no text event, so the field starts empty without renaming the view.
    dialog->titleEdit()->ChangeValue(String());
    // One pass for each letter typed: the view takes the new title at every change and does not
    // wait for OK.
    for (const char* typed : {"R", "RP", "RPM"}) {
        dialog->titleEdit()->setText(String(typed));
        EXPECT_EQ(first->title(), String(typed));
    }
    // The other direction: a title set on the view shows up in the open dialog.
    first->setTitle(String("Engine"));
    EXPECT_EQ(String(dialog->titleEdit()->GetValue()), String("Engine"));
}

// A step goes to the power of ten next to the value's own decade. 250 lies in the decade of 100,
// so up gives 1000 and down gives 10; 5 lies in the decade of 1, giving 10 and 0.1. A negative
// value keeps its sign, so up takes -5 to -10, away from zero. Zero has no decade and becomes 1
// either way.
TEST_F(TachoConfigDialogTest, MultiplierStepsByDecadesKeepingItsSign)
{
    const struct
    {
        double value;
        double up;
        double down;
    } cases[] = {{5, 10, 0.1}, {0, 1, 1}, {-5, -10, -0.1}, {250, 1000, 10}};
    gw::SpinBoxDouble* spin = general().multiplier();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        spin->setValue(c.value);
        click(spin->spinButton()->upButton());
        EXPECT_DOUBLE_EQ(first->renderer().multiplier(), c.up);
        // The up click moved the value, so it is set again to start the down step from the same
        // number.
        spin->setValue(c.value);
        click(spin->spinButton()->downButton());
        EXPECT_DOUBLE_EQ(first->renderer().multiplier(), c.down);
    }
}

// The number must be brought within the bounds before it becomes an int, as converting 1e300
// directly is undefined in C++. Fractions are cut, not rounded: 7.9 gives 7. Major ticks end at
// 100 and minor ones at 50, so 75 is kept for the first and becomes 50 for the second.
TEST_F(TachoConfigDialogTest, TickCountsAreHeldToTheStylesBoundsFirst)
{
    const struct
    {
        double typed;
        int major;
        int minor;
    } cases[] = {{7.9, 7, 7}, {1e300, 100, 50}, {-1e300, 0, 0}, {75, 75, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        general().majorTicks()->setValue(c.typed);
        general().minorTicks()->setValue(c.typed);
        EXPECT_EQ(styleOf(first).integer(TachoSetting::MajorTicks), c.major);
        EXPECT_EQ(styleOf(first).integer(TachoSetting::MinorTicks), c.minor);
    }
}

TEST_F(TachoConfigDialogTest, PagesFollowTheRendererAndThresholdsReachIt)
{
    first->renderer().setInnerLabel(String("rpm"));
    first->renderer().setMultiplier(1000);
    // Both values were set on the renderer, so the open page must have refreshed itself from its
    // change signal.
    EXPECT_EQ(String(general().innerLabel()->GetValue()), String("rpm"));
    EXPECT_EQ(general().multiplier()->value(), 1000);

    dialog->thresholds()->addThreshold();
    EXPECT_EQ(first->renderer().thresholds().size(), 1u);
    // Thresholds belong to one tachometer and are not shared through the document.
    EXPECT_TRUE(second->renderer().thresholds().empty());

    // The General page edits the view itself, never the global style.
    general().showValue()->SetValue(false);
    EXPECT_FALSE(styleOf(first).flag(TachoSetting::ShowValue));
    EXPECT_TRUE(styleOf(second).flag(TachoSetting::ShowValue));
}

TEST_F(TachoConfigDialogTest, OkKeepsTheEditsAndStoresTheGeometry)
{
    general().innerLabel()->setText(String("boost"));
    click(dialog->okButton());
    // wxWidgets deletes a destroyed top-level window in idle time, so idle processing and the
    // pending events have to run before the view can report that its dialog is gone.
    wxTheApp->ProcessIdle();
    korr::testing::pumpEvents();
    EXPECT_EQ(first->configDialog(), nullptr);
    EXPECT_EQ(first->renderer().innerLabel(), String("boost"));
    // Only checked for being there, since the geometry itself depends on the display.
    EXPECT_FALSE(settings.value(String("TachoConfigDialog/geometry")).toString().empty());
}

// The four pages in both themes at 100 % and 150 %, to look at.
TEST_F(TachoConfigDialogTest, Screenshots)
{
    // wxImage keeps its handlers in a global list and owns them, so one is added only when none is
    // there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const char* pages[] = {"general", "thresholds", "colours", "appearance"};
    for (int theme : {0, 1})
        for (int percent : {100, 150}) {
            // Theme and scale are set before the windows are created, and end with the loop pass,
            // after the frame is gone.
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(percent);
            txcore::ViewServices services;
            services.document = &document;
            auto* shown = new txcore::testing::ServicesFrame(services, "shots", wxPoint(20, 20),
                                                             wxSize(400, 300));
            auto* view = new TachoView(shown);
            view->setSession(session.get());
            view->setInputObject(vdf->findParameter(String("trim")));
            view->renderer().setInnerLabel(String("rpm"));
            // One default threshold gives the thresholds page an entry to show.
            GaugeThresholdList bands(1);
            view->renderer().setThresholds(bands);
            shown->Show();
            view->configure();
            TachoConfigDialog* config = view->configDialog();
            ASSERT_NE(config, nullptr);
            for (int page = 0; page < 4; ++page) {
                config->tabs()->setSelection(page);
                // Lets the newly selected page finish layout and painting before it is captured.
                korr::testing::settle();
                wxBitmap bitmap;
                gw::renderWindowToBitmap(config, bitmap);
                // Theme 1 is the dark one: the first page at 150 % becomes
                // "tacho-config-general-dark-150.png".
                const std::string name = std::string("tacho-config-") + pages[page] +
                                         (theme ? "-dark-" : "-light-") +
                                         std::to_string(percent) + ".png";
                EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                    korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG))
                    << name;
            }
            shown->Destroy();
            // Destroy() only queues the frame. Running idle here deletes it while this pass's
            // theme and scale still apply.
            wxTheApp->ProcessIdle();
        }
}

} // namespace tacho_config_dialog_test
