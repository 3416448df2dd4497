// The property grid and its panel over a small property model: the first
// row on keyboard focus, Page Down while editing, Enter committing through
// the editor key filter, Tab and Shift-Tab, filtering everything away and
// back, the description's parts and styles, remembered expansion by name,
// and screenshots of the panel and of a form, in the light and the dark
// theme.
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/PropertyForm.h"
#include "gui/windows/PropertyGridPanel.h"

#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/ValueProperty.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/tests/FakeProperty.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::FakeProperty;

namespace {

// The window as the screen shows it, once it has been painted there (its
// top left pixel is no longer the display's black).
wxImage shotOnceShown(wxWindow* window)
{
    // The last capture is returned whether or not the wait ended well, so callers test IsOk()
    // before they save it or read pixels from it.
    wxImage shot;
    korr::testing::pumpUntil(
        [&] {
            // Lets the paint events run between two captures. The argument true makes a nested
            // call return quietly instead of complaining.
            wxTheApp->Yield(true);
            shot = korr::testing::captureWindow(window);
            // IsOk() comes first so that no pixel is read from a failed capture. A failed or still
            // black shot just means another try.
            return shot.IsOk() &&
                   korr::testing::pixelAt(shot, window, window, wxPoint(2, 2)) != *wxBLACK;
        },
        std::chrono::seconds(10));
    return shot;
}

// A small form with a plain row, a check box row and a category holding an
// enabled and a disabled row, shown at `at` and saved as the screenshot
// `fileName`; gone with the object.
struct ShownForm
{
    // The form keeps a pointer to this model, so the model must outlive the form's use of it; the
    // destructor sees to that.
    PropertyModel model;
    wxFrame* frame = nullptr;
    PropertyForm* form = nullptr;
    wxImage shot;

    ShownForm(const wxPoint& at, const char* fileName)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "form", at, wxSize(360, 300));
        model.addProperty(new FakeProperty("name", "Name"));
        model.addProperty(new FakeProperty("on", "Enabled", FakeProperty::Flag));
        PropertyCategory* engine = model.findOrAddCategory("engine", "Engine");
        model.addProperty(new FakeProperty("rpm", "Idle speed"), engine);
        auto* off = new FakeProperty("lim", "Limiter");
        model.addProperty(off, engine);
        off->setEnabled(false);
        form = new PropertyForm(frame);
        form->setModel(&model);
        frame->Show();
        // Runs the update handlers of the frame and its children now instead of at idle time, so
        // that states set through them are settled before the shot is taken.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        korr::testing::runPendingCalls(1);
        shot = shotOnceShown(form);
        if (shot.IsOk())
            shot.SaveFile(korr::testing::screenshotPath(fileName).string(), wxBITMAP_TYPE_PNG);
    }
    ~ShownForm()
    {
        // Destroy() on a frame puts the deletion off, while the model member dies as soon as this
        // body ends. Without the detaching, the form could still reach a dead model.
        form->setModel(nullptr);
        frame->Destroy();
    }
    // A copy would destroy the same frame a second time.
    ShownForm(const ShownForm&) = delete;
    ShownForm& operator=(const ShownForm&) = delete;
};

// Builds the event by hand so that the tests can pass it straight to the grid's handlers, with no
// real key press and, for most of them, no keyboard focus.
wxKeyEvent keyDown(int code, bool shift = false)
{
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_shiftDown = shift;
    return event;
}

// Shows a panel over two categories and three properties. Members are built from the top down, so
// the application object exists before the model and any window and goes last. The grid is the
// panel's and the panel is the frame's child, so destroying the frame is enough for all three.
class PropertyGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Rows: 0 "General" category, 1 Alpha, 2 Beta, 3 "Engine", 4 Speed.
        PropertyCategory* general = model.findOrAddCategory("general", "General");
        alpha = new FakeProperty("alpha", "Alpha", FakeProperty::Text, "The first.");
        beta = new FakeProperty("beta", "Beta", FakeProperty::Text, "The second.");
        model.addProperty(alpha, general);
        model.addProperty(beta, general);
        PropertyCategory* engine = model.findOrAddCategory("engine", "Engine");
        // The identifier "rpm" and the label "Speed" differ on purpose of the lookups: tests that
        // find rows by name use the label.
        speed = new FakeProperty("rpm", "Speed");
        model.addProperty(speed, engine);

        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(10, 10), wxSize(420, 360));
        panel = new PropertyGridPanel(frame);
        grid = panel->grid();
        grid->setModel(&model);
        // The row numbers in the tests hold with both categories open: two headings and three
        // properties make five rows.
        grid->expandAll(true);
        frame->Show();
        korr::testing::runPendingCalls(1);
    }
    void TearDown() override
    {
        // The deletion of a frame is put off, so the pending calls are run here, while the model
        // the grid points at still exists.
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // Delivers what was posted to the signal queue first, then the calls which that may have led
    // to. A commit by Enter is seen after this, not before.
    void runQueued()
    {
        app->emitQueuedSignals();
        korr::testing::runPendingCalls(1);
    }

    gui::wx::filtertest::ScopedFilterApp app{"propertygrid"};
    PropertyModel model;
    FakeProperty* alpha = nullptr;
    FakeProperty* beta = nullptr;
    FakeProperty* speed = nullptr;
    wxFrame* frame = nullptr;
    PropertyGridPanel* panel = nullptr;
    PropertyGrid* grid = nullptr;
};

TEST_F(PropertyGridTest, LayoutOfTheTwoColumns)
{
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 5);
    // The width follows the display's scale in whole numbers: at 125 % a width of 100 would be
    // expected as 100 * 125 / 100 = 125.
    EXPECT_EQ(grid->columnWidth(0), PropertyGrid::kNameColumnWidth * dpiPercent(grid) / 100);
    EXPECT_EQ(grid->stretchColumn(), 1);
    EXPECT_EQ(grid->selectionUnit(), 1);
    EXPECT_EQ(grid->flags(), 0x11);
    EXPECT_TRUE(grid->ellipsize());
}

TEST_F(PropertyGridTest, PanelSplitsGridOverAnEightyPixelDescription)
{
    Splitter* splitter = panel->splitter();
    EXPECT_EQ(splitter->firstWindow(), grid);
    EXPECT_EQ(splitter->secondWindow(), panel->description());
    EXPECT_TRUE(splitter->isSplit());
    // The constant is compared unscaled here and multiplied by the scale further down, where a
    // height of 80 would become 80 * 150 / 100 = 120.
    EXPECT_EQ(splitter->secondRect().height, PropertyGridPanel::kDescriptionHeight);
    // GetBottom() is the last row of pixels inside the rectangle, so a strict comparison proves
    // that the two panes do not overlap.
    EXPECT_LT(splitter->firstRect().GetBottom(), splitter->secondRect().GetTop());

    // At 150 % the box grows with its text.
    const korr::testing::DisplayScale scale(150);
    auto* scaled = new wxFrame(nullptr, wxID_ANY, "scaled", wxPoint(10, 10), wxSize(420, 500));
    // A second panel is made because the scale has to be in force when the panel is built. The
    // scale object lasts to the end of the test, past the destruction of this frame.
    auto* large = new PropertyGridPanel(scaled);
    scaled->Show();
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(large->splitter()->secondRect().height,
              PropertyGridPanel::kDescriptionHeight * 150 / 100);
    scaled->Destroy();
    korr::testing::runPendingCalls(1);
}

TEST_F(PropertyGridTest, KeyboardFocusSelectsTheFirstRowOnlyWhenNoneIs)
{
    ASSERT_TRUE(grid->selection().isEmpty());
    // Called directly, as the toolkit does when focus arrives by keyboard navigation, so the test
    // needs no real focus.
    grid->SetFocusFromKbd();
    EXPECT_EQ(grid->currentRow(), 0);
    // With row 2 selected, a second arrival of the focus must leave the selection there and not
    // jump back to row 0.
    grid->selectRow(2);
    grid->SetFocusFromKbd();
    EXPECT_EQ(grid->currentRow(), 2);
}

TEST_F(PropertyGridTest, PageDownAndUpMoveAndOpenTheValueEditor)
{
    grid->selectRow(1);
    // Selecting gives just a row; the editor still opens in column 1, the value column.
    grid->editCurrent(true);
    ASSERT_NE(grid->editor(), nullptr);
    EXPECT_EQ(grid->editedColumn(), 1);
    EXPECT_TRUE(grid->keyFilterInstalled());

    wxKeyEvent down = keyDown(WXK_PAGEDOWN);
    // The key moves the current row from 1 to 2 and an editor is open there afterwards, so editing
    // carries on down the column without a further key.
    grid->onKeyDown(down);
    EXPECT_EQ(grid->currentRow(), 2);
    ASSERT_NE(grid->editor(), nullptr);
    EXPECT_EQ(grid->editedRow(), 2);

    wxKeyEvent up = keyDown(WXK_PAGEUP);
    grid->onKeyDown(up);
    EXPECT_EQ(grid->editedRow(), 1);
}

TEST_F(PropertyGridTest, EditorKeyFilterStepsAndCommits)
{
    grid->selectRow(1);
    grid->editCurrent(true);
    // The cast doubles as a check: a text property must be edited in a plain text control, and
    // anything else yields null.
    auto* field = dynamic_cast<wxTextCtrl*>(grid->editor());
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    korr::testing::runPendingCalls(1);
    // The filter is tried with the keyboard focus in the editor, which some displays never grant,
    // so the test is skipped there instead of failing.
    if (wxWindow::FindFocus() != field)
        GTEST_SKIP() << "the display gives no keyboard focus";

    // Page Down inside the editor is the grid's and goes no further.
    wxKeyEvent down = keyDown(WXK_PAGEDOWN);
    // The results are those of the toolkit's event filters: 1 means handled, and the key stops
    // here; -1 lets it go on to the window it was meant for.
    EXPECT_EQ(grid->filterKeysFor(down), 1);
    EXPECT_EQ(grid->editedRow(), 2);

    // Enter goes on to the editor, and the commit follows from the queue.
    auto* second = dynamic_cast<wxTextCtrl*>(grid->editor());
    ASSERT_NE(second, nullptr);
    // Page Down opened an editor on another row, so the control is fetched again and given the
    // focus; the earlier pointer belongs to the editor of row 1.
    second->SetFocus();
    korr::testing::runPendingCalls(1);
    // ChangeValue() sends no text event, so the commit has to read the control's content and
    // cannot rely on having been told of the change.
    second->ChangeValue("typed");
    wxKeyEvent enter = keyDown(WXK_RETURN);
    EXPECT_EQ(grid->filterKeysFor(enter), -1);
    // The field must still exist here, because the key has yet to reach it. Closing the editor
    // inside the filter would take away the window the event is on its way to.
    EXPECT_NE(grid->editor(), nullptr);
    runQueued();
    EXPECT_EQ(grid->editor(), nullptr);
    // Row 2 is Beta, so the text lands there and not in Alpha, where editing began.
    EXPECT_EQ(beta->committed, "typed");
    EXPECT_FALSE(grid->keyFilterInstalled());
}

TEST_F(PropertyGridTest, KeysOutsideAnEditorPassTheFilter)
{
    wxKeyEvent down = keyDown(WXK_PAGEDOWN);
    // With no editor open the filter must leave the key alone and must not move the selection;
    // otherwise it would take keys meant for other windows.
    EXPECT_EQ(grid->filterKeysFor(down), -1);
    EXPECT_TRUE(grid->selection().isEmpty());
}

TEST_F(PropertyGridTest, TabOpensAndShiftTabClosesTheEditor)
{
    grid->selectRow(4);
    wxNavigationKeyEvent forward;
    forward.SetDirection(true);
    forward.SetFromTab(true);
    // Tab reaches a window as a navigation event, so one is sent to the viewport, the child that
    // would get it, and the grid has to react from there.
    grid->viewport()->GetEventHandler()->ProcessEvent(forward);
    ASSERT_NE(grid->editor(), nullptr);
    EXPECT_EQ(grid->editedRow(), 4);

    wxNavigationKeyEvent back;
    // A false direction is what Shift-Tab produces. It closes the editor here instead of opening
    // one on the row above.
    back.SetDirection(false);
    back.SetFromTab(true);
    grid->viewport()->GetEventHandler()->ProcessEvent(back);
    EXPECT_EQ(grid->editor(), nullptr);
}

TEST_F(PropertyGridTest, AFilterMayHideEverythingAndClearingKeepsTheExpansion)
{
    // The tree proxy lists the visible rows flat under the root, so Engine is row 3 there. Closing
    // it hides Speed and leaves 5 - 1 = 4 rows.
    grid->setExpanded(grid->tree().index(3, 0, ModelIndex::root()), false);
    ASSERT_EQ(grid->rowCount(), 4);

    // Categories are asked about as well, so refusing everything leaves no heading behind.
    grid->setFilter([](const ModelIndex&) { return false; });
    EXPECT_EQ(grid->rowCount(), 0);

    // The callable sees indexes of the property model.
    grid->setFilter([this](const ModelIndex& index) {
        Property* p = model.propertyAt(index);
        // Categories are let through by their kind; without that clause Beta's heading would be
        // refused. The null test covers an index that has no property.
        return p && (p->isCategory() || p->name() == "Beta");
    });
    // General, Beta and Engine remain. Alpha and Speed are refused, which moves Beta from row 2 up
    // to row 1.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->cellText(1, 0), "Beta");

    // An empty callable means no filter at all, which differs from one that accepts everything:
    // the hiding proxy is then taken out and has no source model.
    grid->setFilter(PropertyGrid::Filter());
    EXPECT_FALSE(grid->isFiltered());
    // Four rows and not five: Engine was closed before the filters came and is still closed after
    // they went.
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->hideProxy().sourceModel(), nullptr);
}

TEST_F(PropertyGridTest, FilteringAwayTheEditedRowClosesItsEditor)
{
    grid->selectRow(2);
    grid->editCurrent(true);
    ASSERT_NE(grid->editor(), nullptr);
    // The row under the open editor vanishes, so the editor has to go with it. The pending calls
    // are run before the checks to let any delayed closing finish.
    grid->setFilter([](const ModelIndex&) { return false; });
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->editor(), nullptr);
    // A key filter left behind would go on seeing keys with no editor to serve.
    EXPECT_FALSE(grid->keyFilterInstalled());
}

TEST_F(PropertyGridTest, DescriptionShowsNameIdentifierAndHint)
{
    grid->selectRow(2);
    RichTextEdit* text = panel->description();
    // The parts are the label, the identifier, an empty line and the hint. Beta has a hint, so all
    // of them appear.
    EXPECT_EQ(text->GetValue(), "Beta\nbeta\n\nThe second.");
    wxTextAttr style;
    // Position 1 is the "e" of the label "Beta". The label and its line break take positions 0 to
    // 4, so position 6 is the "e" of the identifier "beta".
    ASSERT_TRUE(text->GetStyle(1, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    ASSERT_TRUE(text->GetStyle(6, style));
    EXPECT_EQ(style.GetFontSize(), 7);
    EXPECT_NE(style.GetFontWeight(), wxFONTWEIGHT_BOLD);

    grid->clearSelection();
    EXPECT_EQ(text->GetValue(), "");
}

TEST_F(PropertyGridTest, ExpansionIsRestoredByName)
{
    grid->setExpanded(grid->tree().index(3, 0, ModelIndex::root()), false);
    // The panel has noted the change as soon as the grid closed the category, with the label as
    // the key.
    EXPECT_EQ(panel->expansionByName().at("Engine"), false);
    // Rows below the top level are not remembered.
    EXPECT_EQ(panel->expansionByName().count("Alpha"), 0u);

    // The model is filled again with new categories of the same names, and
    // one renamed.
    model.clear();
    // Engine now comes first, so going by row number would close the wrong category. The other one
    // keeps its identifier "general" but is labelled "Common", which the panel has no closed state
    // for.
    PropertyCategory* engine = model.findOrAddCategory("engine", "Engine");
    model.addProperty(new FakeProperty("rpm", "Speed"), engine);
    PropertyCategory* renamed = model.findOrAddCategory("general", "Common");
    model.addProperty(new FakeProperty("alpha", "Alpha"), renamed);
    // Tells the views that the content was replaced; the rows have to be rebuilt before the
    // expansion can be set on them.
    model.emitReset();
    // Opens everything, so that a closed Engine afterwards can come just from the restoring. The
    // remembered state must survive this call.
    grid->expandAll(true);
    panel->restoreExpansion();
    // Engine is row 0 and closed again, so its child takes no row and "Common" is row 1, still
    // open. Had Engine stayed open, row 1 would be Speed.
    EXPECT_FALSE(grid->isExpanded(grid->makeCellIndex(0, 0)));
    EXPECT_TRUE(grid->isExpanded(grid->makeCellIndex(1, 0)));
}

TEST_F(PropertyGridTest, PanelStyleSimplifiesTheThemedBorderUnderACustomTheme)
{
    struct Case
    {
        long style;
        bool custom;
        long expected;
    };
    // The border changes in just one combination, the themed border under a custom theme. A panel
    // without a border stays so, and tab traversal is added in all three cases.
    const Case cases[] = {
        {wxBORDER_THEME, false, wxBORDER_THEME | wxTAB_TRAVERSAL},
        {wxBORDER_THEME, true, wxBORDER_SIMPLE | wxTAB_TRAVERSAL},
        {wxBORDER_NONE, true, wxBORDER_NONE | wxTAB_TRAVERSAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropertyGridPanel::panelStyle(c.style, c.custom), c.expected);
}

TEST(PropertyGridDescription, ColoursOfBothThemes)
{
    // Stands in for the system's colours so that the result does not depend on the display. Any
    // entry besides these four gives magenta, which would show up in the comparisons.
    const auto system = [](int entry) {
        switch (entry) {
        case wxSYS_COLOUR_WINDOW:
            return wxColour(255, 255, 255);
        case wxSYS_COLOUR_WINDOWTEXT:
            return wxColour(20, 20, 20);
        case wxSYS_COLOUR_BTNFACE:
            return wxColour(45, 45, 48);
        case wxSYS_COLOUR_BTNTEXT:
            return wxColour(241, 241, 241);
        default:
            // The tool tip pair is not taken in either theme.
            return wxColour(255, 0, 255);
        }
    };
    const DescriptionColours light = descriptionColours(false, system);
    EXPECT_EQ(light.background, wxColour(255, 255, 255));
    EXPECT_EQ(light.text, wxColour(20, 20, 20));
    const DescriptionColours dark = descriptionColours(true, system);
    EXPECT_EQ(dark.background, wxColour(45, 45, 48));
    EXPECT_EQ(dark.text, wxColour(241, 241, 241));
    // A platform whose window text does not read on its window colour.
    const DescriptionColours odd = descriptionColours(false, [](int entry) {
        // Dark grey 50 on darker grey 30 has a contrast of only about 1.3 to 1, so the text colour
        // is given up for white, while a readable pair is taken as it is.
        return entry == wxSYS_COLOUR_WINDOW ? wxColour(30, 30, 30) : wxColour(50, 50, 50);
    });
    EXPECT_EQ(odd.text, *wxWHITE);
}

// The description box on the screen: the grid's own surface in the light
// theme (not the tool tips' black), the dark face in the dark one, and its
// text readable on it in both.
TEST_F(PropertyGridTest, TheDescriptionReadsOnTheThemesSurface)
{
    for (bool darkTheme : {false, true}) {
        SCOPED_TRACE(darkTheme ? "dark" : "light");
        // Stays empty in the light pass. In the dark one it is filled before the frame is made and
        // lasts to the end of the pass, so the windows live wholly within their theme.
        std::optional<korr::testing::ThemeScope> theme;
        if (darkTheme)
            theme.emplace(1);
        auto* shownFrame =
            new wxFrame(nullptr, wxID_ANY, "description", wxPoint(10, 10), wxSize(420, 360));
        auto* shownPanel = new PropertyGridPanel(shownFrame);
        shownPanel->grid()->setModel(&model);
        shownPanel->grid()->expandAll(true);
        shownFrame->Show();
        // Row 2 is Beta, whose label, identifier and hint give the box some text to measure.
        shownPanel->grid()->selectRow(2);
        korr::testing::runPendingCalls(1);
        RichTextEdit* description = shownPanel->description();
        // Asked for after the theme was switched, so the expected colour is that of the theme in
        // force.
        const wxColour surface =
            systemColour(darkTheme ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_WINDOW);
        const wxSize size = description->GetSize();
        // The capture covers the panel, so the box's place in it is the difference of the two
        // screen positions.
        const wxPoint origin = description->GetScreenPosition() - shownPanel->GetScreenPosition();
        wxImage shot;
        wxColour ground;
        wxColour text;
        // The display shows the text a little later than the panel.
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                shot = korr::testing::captureWindow(shownPanel);
                if (!shot.IsOk())
                    return false;
                // Below the last line of text.
                ground = korr::testing::pixelAt(shot, shownPanel, description,
                                                wxPoint(size.x - 4, size.y - 3));
                // Takes the colour in the box that stands out most from the ground as the text's,
                // since the smoothed edges of letters have weaker shades in between.
                text = korr::testing::strongestAgainst(shot, wxRect(origin, size), ground);
                // A blank box fails on the contrast and a box not yet painted fails on the ground,
                // so both must hold in the same shot. The ratio 4.5 is the usual minimum for
                // normal text.
                return korr::testing::nearColour(ground, surface, 4) &&
                       korr::testing::contrastRatio(text, ground) >= 4.5;
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(shot.IsOk());
        // The wait may also end by running out of time, so both conditions are tested again, this
        // time with the colours in the message.
        EXPECT_TRUE(korr::testing::nearColour(ground, surface, 4))
            << ground.GetAsString(wxC2S_CSS_SYNTAX) << " " << surface.GetAsString(wxC2S_CSS_SYNTAX);
        EXPECT_GE(korr::testing::contrastRatio(text, ground), 4.5);
        // The model goes on to the next pass, so this grid lets go of it before its frame's
        // deletion is put off.
        shownPanel->grid()->setModel(nullptr);
        shownFrame->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

using Switch = ValueProperty<bool, BoolPropertyPolicy>;

// Adds a "Display" category with two switches, "Show axes" on and "Show
// legend" off, below the fixture's rows (rows 5 to 7).
std::pair<Switch*, Switch*> addSwitches(PropertyModel& model)
{
    // Nothing here tells a grid about the new rows; callers set the model on their grid afterwards
    // and expand it again. The returned pointers serve to read the values and are not to be
    // deleted.
    PropertyCategory* display = model.findOrAddCategory("display", "Display");
    auto* axes = new Switch("axes", "Show axes", "Draws the axes.", BoolPropertyPolicy(), true);
    auto* legend = new Switch("legend", "Show legend", "", BoolPropertyPolicy(), false);
    model.addProperty(axes, display);
    model.addProperty(legend, display);
    return {axes, legend};
}

TEST_F(PropertyGridTest, SwitchesAreCheckBoxesToggledInTheirCell)
{
    const auto [axes, legend] = addSwitches(model);
    grid->setModel(&model);
    grid->expandAll(true);
    korr::testing::runPendingCalls(1);
    // The five rows of the fixture, the new heading and two switches. The heading is row 5, so the
    // switches are rows 6 and 7.
    ASSERT_EQ(grid->rowCount(), 8);
    const ModelIndex axesValue = grid->makeCellIndex(6, 1);
    // The value is the box alone: checkable, no "1" or "0" beside it.
    EXPECT_TRUE(grid->isCheckBoxRow(6));
    EXPECT_FALSE(grid->isCheckBoxRow(1));
    EXPECT_NE(grid->cellState(6, 1) & AbstractModelGrid::kStateChecked, 0);
    EXPECT_EQ(grid->cellState(7, 1) & AbstractModelGrid::kStateChecked, 0);
    EXPECT_TRUE(grid->cellText(6, 1).empty());
    EXPECT_EQ(grid->model()->text(grid->makeCellIndex(6, 0), DisplayRole), String("Show axes"));

    const auto clickAt = [&](const wxPoint& point) {
        // A click is a press and a release at the same point, and the button counts as down in the
        // first of them alone.
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.m_x = point.x;
            event.m_y = point.y;
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(grid->viewport());
            grid->viewport()->ProcessWindowEvent(event);
        }
        korr::testing::runPendingCalls(1);
    };
    const auto press = [&](int code) {
        wxKeyEvent event = keyDown(code);
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
    };
    const auto boxCentre = [&](int row) {
        // Asks the renderer for the box instead of assuming a place, so the click follows
        // alignment and scale. Cell rectangles are in the coordinates of the whole content, hence
        // the view's start is subtracted to get a point in the viewport.
        const wxRect box = toWxRect(grid->cellRenderer().checkBoxRect(
            toUiRect(grid->cellRect(row, 1)), grid->alignmentForColumn(1), grid));
        return box.GetPosition() + wxPoint(box.width / 2, box.height / 2) - grid->viewStart();
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool axesOn;
        bool legendOn;
    };
    // The steps build on one another, starting from on and off: the click turns axes off, the name
    // click selects row 7 and changes nothing, Space turns legend on, and Enter turns axes back
    // on. Reordering them would change the expected values.
    const Step steps[] = {
        {"a click on the box toggles it", [&] { clickAt(boxCentre(6)); }, false, false},
        {"a click on the name only selects",
         [&] {
             const wxRect name = grid->cellRect(7, 0);
             clickAt(name.GetPosition() + wxPoint(4, name.height / 2) - grid->viewStart());
         },
         false, false},
        {"Space toggles the selected row", [&] { press(WXK_SPACE); }, false, true},
        {"Enter too",
         [&] {
             grid->selectRow(6);
             press(WXK_RETURN);
         },
         true, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(axes->typedValue(), step.axesOn) << step.what;
        EXPECT_EQ(legend->typedValue(), step.legendOn) << step.what;
        EXPECT_EQ(grid->editor(), nullptr) << step.what << ": no editor opens over a box";
    }

    // A disabled switch, or one the panel's rule refuses, keeps its value.
    axes->setEnabled(false);
    // The value was on after the last step and has to stay on. The row also reports its box as
    // read-only.
    clickAt(boxCentre(6));
    EXPECT_TRUE(axes->typedValue());
    EXPECT_TRUE(grid->model()->flags(axesValue).test(ModelFlag::CheckReadOnly));
    axes->setEnabled(true);
    // The grid keeps this rule beyond the test's own variables, so it holds the property through a
    // guarded pointer and not a bare one.
    grid->setRowEnabled([legendValue = RefCountedGuardedPtr<Property>(legend)](
                            const Model& m, const ModelIndex& index) {
        // The rule is handed the property model and an index of it, which is what makes the cast
        // valid.
        return static_cast<const PropertyModel&>(m).propertyAt(index) != legendValue.get();
    });
    // Both ways of toggling are tried against the rule, since mouse and keyboard arrive by
    // different events.
    clickAt(boxCentre(7));
    grid->selectRow(7);
    press(WXK_SPACE);
    EXPECT_TRUE(legend->typedValue());
    // The rule refuses one row; the other switch, enabled again, still toggles from on to off.
    clickAt(boxCentre(6));
    EXPECT_FALSE(axes->typedValue());
}

TEST_F(PropertyGridTest, Screenshots)
{
    wxLogStderr toStderr;
    // Messages go to the error output, because the usual graphical log would open a dialog that
    // waits for a user. The target is a local object, so the previous one is put back before the
    // test ends.
    wxLog* previousLog = wxLog::SetActiveTarget(&toStderr);
    // The handler is registered once per process; another test may have added it already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    addSwitches(model);
    grid->setModel(&model);
    grid->expandAll(true);
    grid->selectRow(2);
    korr::testing::runPendingCalls(1);
    // The screen's pixels: the native fields draw only there.
    const wxImage shot = shotOnceShown(panel);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile(korr::testing::screenshotPath("property-grid.png").string(), wxBITMAP_TYPE_PNG);

    {
        const ShownForm form(wxPoint(450, 10), "property-form.png");
        EXPECT_TRUE(form.shot.IsOk());
    }
    wxLog::SetActiveTarget(previousLog);
}

TEST_F(PropertyGridTest, DarkThemeScreenshots)
{
    // The dark theme as the program applies it (the application's mode, the
    // toolkit's dark variant and the theme's colours), with windows made
    // afterwards taking their colours from it.
    wxLogStderr toStderr;
    wxLog* previousLog = wxLog::SetActiveTarget(&toStderr);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::testing::ThemeScope theme(1);
    // The sum of the three channels is held against 384, an average of 128: (45, 45, 48) gives 138
    // and is dark, (241, 241, 241) gives 723 and is not.
    const auto dark = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 3 * 128; };

    auto* darkFrame =
        new wxFrame(nullptr, wxID_ANY, "dark grid", wxPoint(10, 400), wxSize(420, 360));
    auto* darkPanel = new PropertyGridPanel(darkFrame);
    PropertyGrid* darkGrid = darkPanel->grid();
    addSwitches(model);
    darkGrid->setModel(&model);
    darkGrid->expandAll(true);
    darkFrame->Show();
    darkGrid->selectRow(2);
    korr::testing::runPendingCalls(1);
    const wxImage shot = shotOnceShown(darkPanel);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile(korr::testing::screenshotPath("property-grid-dark.png").string(),
                  wxBITMAP_TYPE_PNG);

    // Declared after the theme, so it is destroyed before it and the form never outlives the dark
    // colours it was made with.
    const ShownForm shownForm(wxPoint(450, 400), "property-form-dark.png");
    const wxImage& formShot = shownForm.shot;
    PropertyForm* form = shownForm.form;
    ASSERT_TRUE(formShot.IsOk());

    {
        // Both take the dark ground, and the description its light-on-dark
        // pair.
        EXPECT_TRUE(dark(korr::testing::pixelAt(formShot, form, form, wxPoint(2, 2))));
        RichTextEdit* description = darkPanel->description();
        EXPECT_TRUE(dark(description->GetBackgroundColour()));
        EXPECT_FALSE(dark(description->GetForegroundColour()));
        // Probes near the top right corner of the viewport, 4 pixels in and 2 down, away from the
        // labels at the left.
        const wxRect row = darkGrid->viewport()->GetScreenRect();
        EXPECT_TRUE(dark(korr::testing::pixelAt(shot, darkPanel, darkGrid->viewport(),
                                                wxPoint(row.width - 4, 2))));
    }
    darkFrame->Destroy();
    korr::testing::runPendingCalls(1);
    wxLog::SetActiveTarget(previousLog);
}

} // namespace
