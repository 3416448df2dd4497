// The grid pickers: choosing through the validator, the pop-up's keys, the
// text search, stepping, the wheel's remainder, the text field's keys and
// the closing of the pop-up and the completion list.
#include "gui/controls/ModelGridPicker.h"

#include "core/models/model/ModelSelection.h"
#include "core/models/model/StandardItemModel.h"
#include "core/models/model/testsupport/ModelTestSupport.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/TransientWindow.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

wxKeyEvent pickerKey(int code)
{
    // The helper makes a key-down event; the key code alone is set here, so a test using it
    // presses no modifier on purpose.
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    return event;
}

// A rotation of 120 is one full notch because the delta is set to 120, so -60 is half a notch down
// and 300 is two and a half up. Negative rotations lead to later rows.
wxMouseEvent pickerWheel(int rotation)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    return event;
}

// Shows a picker over five rows: alpha 0, Beta 1, beta 2, gamma 3, delta 4. Beta and beta differ
// in case alone, so the row chosen tells an exact match from one that ignores case. The two
// vectors record what the picker's signals report, and most tests clear the index list after
// setting up their starting choice.
class GridPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame is made with new and never deleted directly: wxWidgets frees a top-level
        // window through Destroy, and its child windows go with it.
        frame = new wxFrame(nullptr, wxID_ANY, "picker", wxPoint(30, 30), wxSize(300, 200));
        model = makeRC<StandardItemModel>();
        for (const char* word : {"alpha", "Beta", "beta", "gamma", "delta"})
            model->append(makeRC<StandardModelItem>(String(word), 7));
        // A frame's only child would fill it: the picker sits on a panel.
        auto* panel = new wxPanel(frame);
        picker = new ModelGridPicker(panel, model.get());
        picker->SetSize(10, 10, 200, picker->GetBestSize().y);
        // An invalid index is recorded as -1, so a cleared choice can be told from row 0 and from
        // no report.
        picker->currentChanged.connect([this](const ModelIndex& index) {
            changes.push_back(index.isValid() ? index.row() : -1);
        });
        picker->currentTextChanged.connect(
            [this](const String& text) { texts.push_back(text.toStdString()); });
        frame->Show();
        korr::testing::settle(3);
    }
    void TearDown() override
    {
        // Destroy on a frame is deferred until the event loop gets a turn, so the settling after
        // it gives the windows time to go while the model, a member of the fixture, still exists.
        frame->Destroy();
        korr::testing::settle(3);
    }
    void screenshotWithThePopupOpen(const std::string& name);
    ModelIndex item(int row) { return model->index(row, 0, ModelIndex::root()); }
    // The chosen row, with -1 for no choice. This is the picker's own state and can differ from
    // gridRow(), which follows the highlight in the pop-up before anything is chosen.
    int currentRow() const
    {
        return picker->currentIndex().isValid() ? picker->currentIndex().row() : -1;
    }
    // The first selected row in the pop-up's grid, or -1 when the selection is empty.
    int gridRow() const
    {
        const ModelSelection& selection = picker->grid()->selection();
        return selection.isEmpty() ? -1 : selection.first().row();
    }
    // Calls the control's key rule directly, without sending the event through a window. The
    // field's keys have another rule, onTextKey, under which Up and Down act differently.
    void press(int code)
    {
        wxKeyEvent event = pickerKey(code);
        picker->onControlKey(event);
    }

    wxFrame* frame = nullptr;
    RCPtr<StandardItemModel> model;
    ModelGridPicker* picker = nullptr;
    std::vector<int> changes;
    std::vector<std::string> texts;
};

TEST_F(GridPickerTest, ARefusingValidatorKeepsThePopupAndTheChoice)
{
    // Chosen before the validator is set. The choice is reported, so the list is cleared to leave
    // just what follows.
    ASSERT_TRUE(picker->select(item(1)));
    changes.clear();
    picker->setSelectionValidator(
        [](GridPicker&, const ModelIndex& index) { return index.row() != 3; });

    picker->openPopup();
    ASSERT_TRUE(picker->isPopupShown());
    // Opening puts the grid's selection on the current item, which is where the two Down keys
    // below start: 1, 2, 3.
    EXPECT_EQ(gridRow(), 1);
    EXPECT_FALSE(picker->select(item(3)));
    EXPECT_TRUE(picker->isPopupShown());
    // Enter on the refused row from the grid: the pop-up stays open too.
    press(WXK_DOWN);
    press(WXK_DOWN);
    ASSERT_EQ(gridRow(), 3);
    press(WXK_RETURN);
    EXPECT_TRUE(picker->isPopupShown());
    // The highlight is on row 3, but the choice stays at row 1 and neither refusal is reported.
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(changes.empty());

    // The current item is always accepted, and an allowed row is taken.
    EXPECT_TRUE(picker->select(item(1)));
    // An accepted selection closes the pop-up even when it leaves the choice as it was.
    EXPECT_FALSE(picker->isPopupShown());
    EXPECT_TRUE(picker->select(item(4)));
    // Just one report: choosing row 1 again by code was silent, and row 4 was a real change.
    EXPECT_EQ(changes, std::vector<int>{4});
}

// The same choice is silent when made by select() but reported when the user makes it in the grid,
// so a receiver can act on a repeated pick.
TEST_F(GridPickerTest, ChoosingTheCurrentItemFromTheGridReportsItAgain)
{
    ASSERT_TRUE(picker->select(item(2)));
    changes.clear();
    // Chosen again by code: nothing.
    EXPECT_TRUE(picker->select(item(2)));
    EXPECT_TRUE(changes.empty());

    picker->openPopup();
    ASSERT_EQ(gridRow(), 2);
    press(WXK_RETURN);
    EXPECT_FALSE(picker->isPopupShown());
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(texts.back(), "beta");
    EXPECT_EQ(picker->textField()->text(), "beta");

    // Activating the row (double click) is the same choice.
    picker->openPopup();
    // Fires the grid's activation signal by hand with the row's index, in place of a real double
    // click.
    picker->grid()->rootActivated(item(2));
    EXPECT_EQ(changes, (std::vector<int>{2, 2}));
}

TEST_F(GridPickerTest, EnterWithNothingSelectedOnlyCloses)
{
    ASSERT_TRUE(picker->select(item(0)));
    changes.clear();
    picker->openPopup();
    // Opening selected row 0, so the selection has to be emptied for Enter to find nothing.
    picker->grid()->clearSelection();
    press(WXK_RETURN);
    EXPECT_FALSE(picker->isPopupShown());
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(GridPickerTest, TextSelectsExactlyThenIgnoringCaseAndClearsWithoutMatch)
{
    struct Case
    {
        const char* text;
        int row;
    };
    // The cases run on one picker, each starting from the choice the last one left. With "beta"
    // the exact match at row 2 wins although Beta stands earlier; "Beta" then moves back to row 1.
    // "DELTA" has no exact match and falls back to row 4. "epsilon" matches nothing and clears the
    // choice.
    const Case cases[] = {
        {"gamma", 3}, {"beta", 2},     {"Beta", 1}, {"DELTA", 4},
        {"Alpha", 0}, {"epsilon", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        picker->selectByText(c.text);
        EXPECT_EQ(currentRow(), c.row);
    }
    // The current item's own text searches nothing (it would find "Beta").
    picker->select(item(2));
    changes.clear();
    picker->selectByText("beta");
    EXPECT_EQ(currentRow(), 2);
    EXPECT_TRUE(changes.empty());
}

TEST_F(GridPickerTest, TypingCompletesAndCommittingSelectsTheText)
{
    TextEdit* field = picker->textField();
    // ChangeValue sets the text without sending wxEVT_TEXT, so the event below is sent by hand and
    // the picker sees one typed change.
    field->ChangeValue("GAMMA");
    wxCommandEvent typed(wxEVT_TEXT, field->GetId());
    typed.SetEventObject(field);
    field->ProcessWindowEvent(typed);
    ASSERT_TRUE(picker->isCompletionShown());
    EXPECT_EQ(picker->completion().indexes().size(), 1u);
    // Committing closes the list and looks the text up ignoring case: GAMMA finds row 3, and the
    // field then takes the item's own spelling.
    field->commit();
    EXPECT_FALSE(picker->isCompletionShown());
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(field->text(), "gamma");
    EXPECT_EQ(texts, std::vector<std::string>{"gamma"});
}

TEST_F(GridPickerTest, UpAndDownOpenThePopupOnTheNeighbouringRow)
{
    struct Case
    {
        int current;
        int key;
        int row;
    };
    // With the pop-up closed, the key opens it one row away from the current item. The ends hold:
    // Up from 0 stays at 0 and Down from 4 stays at 4. With no choice, Down lands on row 0.
    const Case cases[] = {
        {1, WXK_DOWN, 2}, {1, WXK_UP, 0}, {0, WXK_UP, 0}, {4, WXK_DOWN, 4}, {-1, WXK_DOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        picker->setCurrentIndex(c.current >= 0 ? item(c.current) : ModelIndex());
        press(c.key);
        EXPECT_TRUE(picker->isPopupShown());
        EXPECT_EQ(gridRow(), c.row);
        // Closed again so that the next key opens the pop-up; in an open one it would move the
        // selection instead.
        picker->closePopup();
    }
    // Neither setCurrentIndex nor moving the highlight is reported; the choice has to come from
    // select(), Enter, a step or the like.
    EXPECT_TRUE(changes.empty());
    press(WXK_F4);
    EXPECT_TRUE(picker->isPopupShown());
    press(WXK_ESCAPE);
    EXPECT_FALSE(picker->isPopupShown());
}

TEST_F(GridPickerTest, PopupKeysMoveTheSelectionWithinTheRows)
{
    // Twenty more rows make 25, numbered 0 to 24, enough for several pages.
    for (int i = 0; i < 20; ++i)
        model->append(makeRC<StandardModelItem>(String("item ") + String(std::to_string(i)), 7));
    picker->openPopup();
    struct Case
    {
        int key;
        int row;
    };
    // From row 0 (nothing chosen: the first row).
    const Case cases[] = {
        {WXK_DOWN, 0}, {WXK_DOWN, 1}, {WXK_PAGEDOWN, 11}, {WXK_PAGEDOWN, 21}, {WXK_PAGEDOWN, 24},
        {WXK_UP, 23},  {WXK_HOME, 0}, {WXK_PAGEUP, 0},    {WXK_END, 24},
    };
    // The keys build on one another. The first Down has no selection to move from and takes row 0.
    // A page is ten rows: 1, 11, 21, and then 31 is held at the last row, 24. Page Up from row 0
    // stays there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        press(c.key);
        EXPECT_EQ(gridRow(), c.row);
    }
    EXPECT_TRUE(picker->isPopupShown());
    // Moving through the pop-up is not choosing: no item is current until one is accepted.
    EXPECT_FALSE(picker->currentIndex().isValid());
}

TEST_F(GridPickerTest, SteppingStaysWithinTheRows)
{
    struct Case
    {
        int from;
        int rows;
        int to;
        bool reported;
    };
    // The target is the row plus the step, held between 0 and 4: 3 + 5 = 8 becomes 4, and 2 - 9 =
    // -7 becomes 0. No choice counts as row -1, so one step reaches row 0. A step that ends where
    // it began reports nothing.
    const Case cases[] = {
        {-1, 1, 0, true}, {0, 2, 2, true},  {3, 5, 4, true},
        {4, 1, 4, false}, {2, -9, 0, true}, {0, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        picker->setCurrentIndex(c.from >= 0 ? item(c.from) : ModelIndex());
        // Drops the report left by the previous case's step.
        changes.clear();
        picker->step(c.rows);
        EXPECT_EQ(currentRow(), c.to);
        EXPECT_EQ(!changes.empty(), c.reported);
    }
}

TEST_F(GridPickerTest, HalfWheelDeltasStepOncePerTwoEvents)
{
    picker->setCurrentIndex(item(0));
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i) {
        wxMouseEvent event = pickerWheel(-60);
        picker->onWheel(event);
        rows.push_back(currentRow());
    }
    // The first -60 is kept as a remainder, and the second completes -120 and moves one row. The
    // pair repeats, ending on row 2 with nothing left over.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(picker->wheelRemainder(), 0);
    // Two and a half notches up: two steps, half a notch kept.
    wxMouseEvent up = pickerWheel(300);
    picker->onWheel(up);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(picker->wheelRemainder(), 60);

    // With the pop-up shown the notches scroll its grid; the choice stays.
    for (int i = 0; i < 30; ++i)
        model->append(makeRC<StandardModelItem>(String("more"), 7));
    // The model now has 35 rows, more than the pop-up shows at once, so its grid has room to
    // scroll.
    picker->openPopup();
    ASSERT_TRUE(picker->isPopupShown());
    korr::testing::settle(3);
    const int top = picker->grid()->viewStart().y;
    wxMouseEvent down = pickerWheel(-300);
    picker->onWheel(down);
    EXPECT_GT(picker->grid()->viewStart().y, top);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(picker->isPopupShown());
}

// In the field, Up and Down change the choice at once and leave the pop-up closed, where the
// control's own rule would open it. Enter reports the field's text, here that of the item stepped
// to.
TEST_F(GridPickerTest, FieldKeysStepAndEnterReportsTheText)
{
    std::vector<std::string> entered;
    picker->textEntered.connect([&](const String& text) { entered.push_back(text.toStdString()); });
    picker->select(item(1));
    wxKeyEvent down = pickerKey(WXK_DOWN);
    picker->onTextKey(down);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_FALSE(picker->isPopupShown());
    wxKeyEvent up = pickerKey(WXK_UP);
    picker->onTextKey(up);
    picker->onTextKey(up);
    EXPECT_EQ(currentRow(), 0);
    wxKeyEvent enter = pickerKey(WXK_RETURN);
    picker->onTextKey(enter);
    EXPECT_EQ(entered, std::vector<std::string>{"alpha"});
}

TEST_F(GridPickerTest, TheCompletionListChoosesAndTheFieldFollows)
{
    // The text may match anywhere in an item: "amm" is found inside gamma and in no other row.
    picker->showCompletions("amm");
    ASSERT_TRUE(picker->isCompletionShown());
    ASSERT_EQ(picker->completion().indexes().size(), 1u);
    // While the list is shown the field's keys go to it.
    wxKeyEvent enter = pickerKey(WXK_RETURN);
    // Enter takes the list's entry without an arrow key first, and the list closes.
    picker->onTextKey(enter);
    EXPECT_FALSE(picker->isCompletionShown());
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(picker->textField()->text(), "gamma");
    // Filter mode 1: an empty text lists everything.
    picker->showCompletions("");
    EXPECT_EQ(picker->completion().indexes().size(), 5u);
}

TEST_F(GridPickerTest, TabMovesTheFocusOnOnlyWhenAskedTo)
{
    wxKeyEvent tab = pickerKey(WXK_TAB);
    // Tab is turned down by default; the result becomes true once tab navigation is enabled.
    EXPECT_FALSE(picker->onControlKey(tab));
    picker->enableTabNavigation();
    wxKeyEvent again = pickerKey(WXK_TAB);
    EXPECT_TRUE(picker->onControlKey(again));
    EXPECT_TRUE(picker->tabNavigates());
}

TEST_F(GridPickerTest, AnotherModelForgetsTheChoiceAndIsOffered)
{
    picker->select(item(3));
    changes.clear();
    auto other = makeRC<StandardItemModel>();
    for (const char* word : {"one", "two"})
        other->append(makeRC<StandardModelItem>(String(word), 7));
    picker->setModel(other.get());
    // The old index belongs to the old model, so the choice is dropped, and this is done without a
    // report.
    EXPECT_FALSE(picker->currentIndex().isValid());
    EXPECT_TRUE(changes.empty());
    picker->showCompletions("");
    EXPECT_EQ(picker->completion().indexes().size(), 2u);
    picker->closeCompletions();
    // A model given to the grid itself is offered too.
    picker->grid()->setModel(model.get());
    picker->showCompletions("et");
    // Beta and beta contain "et", while neither "one" nor "two" does, so two matches show that the
    // list now reads the grid's new model.
    EXPECT_EQ(picker->completion().indexes().size(), 2u);
}

TEST_F(GridPickerTest, HidingClosesThePopupAndTheCompletionList)
{
    picker->openPopup();
    ASSERT_TRUE(picker->isPopupShown());
    picker->Hide();
    EXPECT_FALSE(picker->isPopupShown());
    // Shown again because the second half needs a visible picker to open the completion list on.
    picker->Show();
    picker->showCompletions("a");
    ASSERT_TRUE(picker->isCompletionShown());
    picker->Hide();
    EXPECT_FALSE(picker->isCompletionShown());
}

TEST_F(GridPickerTest, TakingTheGridAwayClosesItsPopup)
{
    picker->openPopup();
    ASSERT_TRUE(picker->isPopupShown());
    picker->setGrid(nullptr);
    // The pop-up exists to show the grid, so it cannot stay open once the grid is gone.
    EXPECT_FALSE(picker->isPopupShown());
    // Keys and the wheel find no grid and change nothing.
    wxMouseEvent wheel = pickerWheel(-120);
    picker->onWheel(wheel);
    press(WXK_DOWN);
    EXPECT_TRUE(changes.empty());
}

// The text signal comes before currentChanged. When a receiver deletes the picker there,
// selectByText must return without touching its members or sending the second signal.
TEST_F(GridPickerTest, AReceiverMayDestroyThePickerOnTheTextSignal)
{
    bool reported = false;
    picker->currentChanged.connect([&](const ModelIndex&) { reported = true; });
    // Clearing the fixture's pointer keeps later code off the deleted window; TearDown needs the
    // frame alone.
    picker->currentTextChanged.connect([this](const String&) {
        delete picker;
        picker = nullptr;
    });
    // The weak reference turns null when the window is destroyed, which a plain pointer would not
    // show.
    wxWeakRef<wxWindow> watch(picker);
    picker->selectByText("gamma");
    EXPECT_FALSE(watch);
    EXPECT_FALSE(reported);
}

TEST_F(GridPickerTest, ADisplayWindowReplacesTheOneBefore)
{
    auto* first = new Label(frame, "first");
    picker->setDisplayWindow(first);
    // The picker adopts the window by moving it from the frame into its inner panel.
    EXPECT_EQ(first->GetParent(), picker->innerPanel());
    wxWeakRef<wxWindow> watch(first);
    // Setting the same window again must not destroy it as the one being replaced.
    picker->setDisplayWindow(first);
    EXPECT_TRUE(watch);
    picker->setDisplayWindow(new Label(frame, "second"));
    // Leaves time for the replaced window's destruction, which need not happen inside the call.
    korr::testing::settle(3);
    EXPECT_FALSE(watch);
}

// The picker made in the dark theme, applied as the program applies it.
class DarkGridPickerTest : public GridPickerTest
{
protected:
    void SetUp() override
    {
        // The theme has to be in force before the base SetUp creates the windows, and TearDown
        // undoes the two in reverse order.
        theme.emplace(1);
        GridPickerTest::SetUp();
    }
    void TearDown() override
    {
        GridPickerTest::TearDown();
        theme.reset();
    }
    // Optional, so that the scope starts in SetUp and ends in TearDown rather than living as long
    // as the fixture object.
    std::optional<korr::testing::ThemeScope> theme;
};

// Shared by the light and dark tests. It captures the picker with its pop-up from the screen and
// checks pixels in that image, so the windows must really be painted.
void GridPickerTest::screenshotWithThePopupOpen(const std::string& name)
{
    // Saving as PNG needs its image handler registered first.
    wxInitAllImageHandlers();
    picker->select(item(3));
    picker->openPopup();
    ASSERT_TRUE(picker->isPopupShown());
    korr::testing::settle(3);
    // One rectangle around both windows. Its corner is the image's origin, so screen positions
    // below have it subtracted before they are used as pixels.
    const wxRect shown = picker->GetScreenRect().Union(picker->popup()->GetScreenRect());
    wxImage image;
    // A capture may fail at first, so it is retried, with pending events handled before each
    // attempt.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        image = captureScreen(shown);
        return image.IsOk();
    }));
    // Saved before the checks so that a picture is there when one fails; the last capture replaces
    // it at the end.
    image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    // The chosen row stands out from its neighbours, left of their texts.
    AbstractModelGrid* grid = picker->grid();
    const auto pixelOfRow = [&](int row) {
        const wxRect cell = grid->cellRect(row, 0);
        // Cell rectangles are in the grid's scrolled content: adding the grid's screen position
        // and taking off the view start gives the screen place. The point lies one pixel inside
        // the cell at half height.
        const wxPoint at = grid->GetScreenPosition() - shown.GetPosition() - grid->viewStart() +
                           wxPoint(cell.x + 1, cell.y + cell.height / 2);
        return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y),
                        image.GetBlue(at.x, at.y));
    };
    EXPECT_NE(pixelOfRow(3), pixelOfRow(2));
    EXPECT_EQ(pixelOfRow(2), pixelOfRow(4));
    // The field shows the chosen item's text, tall enough for its line.
    EXPECT_EQ(picker->textField()->GetValue(), "gamma");
    EXPECT_GE(picker->textField()->GetSize().y, picker->textField()->GetBestSize().y);
    // Every row's text reads on it, the chosen one's included, and the
    // field's text on the field.
    for (int row = 0; row < grid->rowCount(); ++row) {
        SCOPED_TRACE(row);
        wxRect cell = grid->cellRect(row, 0);
        cell.Offset(grid->GetScreenPosition() - shown.GetPosition() - grid->viewStart());
        // One pixel is cut from each side to keep the cell's edges out of the check.
        EXPECT_TRUE(korr::testing::readsOnItsGround(image, cell.Deflate(1)));
    }
    // The field: GTK's own entry, its text selected in GTK's selection pair
    // (3.8 : 1 in its light variant); GTK may restyle it a few turns later.
    wxWindow* field = picker->textField();
    const wxRect fieldRect(field->GetScreenPosition() - shown.GetPosition(), field->GetSize());
    // Each attempt captures afresh into the same image, so the check after it looks at the last
    // capture. The limit of 3.0 leaves room below the 3.8 named above.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        image = captureScreen(shown);
        return bool(korr::testing::readsOnItsGround(image, fieldRect, 3.0));
    }));
    EXPECT_TRUE(korr::testing::readsOnItsGround(image, fieldRect, 3.0));
    image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

TEST_F(GridPickerTest, ScreenshotWithThePopupOpen)
{
    screenshotWithThePopupOpen("grid-picker-light.png");
}

TEST_F(DarkGridPickerTest, ScreenshotWithThePopupOpen)
{
    screenshotWithThePopupOpen("grid-picker-dark.png");
}

TEST_F(GridPickerTest, ThePopupIsAsWideAsThePickerAndAtMostTwelveRowsHigh)
{
    // The first pass has 5 rows and the second 25, on either side of the twelve-row limit.
    for (int extra : {0, 20}) {
        SCOPED_TRACE(extra);
        for (int i = 0; i < extra; ++i)
            model->append(makeRC<StandardModelItem>(String("more"), 7));
        picker->openPopup();
        ASSERT_TRUE(picker->isPopupShown());
        const gui::GridAxis& rows = picker->grid()->rowAxis();
        const int rowSize = int(rows.cellSize(0)) + rows.spacing();
        const wxRect shown = picker->popup()->GetScreenRect();
        EXPECT_EQ(shown.width, picker->GetSize().x);
        // Five rows give 5 * rowSize + 2 and twenty-five give 12 * rowSize + 2, where a row's size
        // includes the spacing.
        EXPECT_EQ(shown.height, std::min(picker->grid()->rowCount(), 12) * rowSize + 2);
        // GetBottom is the last pixel row inside a rectangle, so the pop-up overlaps the picker's
        // bottom edge by one pixel instead of leaving a gap.
        EXPECT_EQ(shown.y, picker->GetScreenRect().GetBottom());
        picker->closePopup();
    }
}

// Sends events to the windows themselves, so it covers the routing that the tests calling
// onControlKey, onTextKey and onWheel pass by.
TEST_F(GridPickerTest, EventsReachTheRulesThroughTheWindows)
{
    picker->select(item(1));
    // A key at the field steps; at the pop-up's grid it moves the selection.
    wxKeyEvent down = pickerKey(WXK_DOWN);
    picker->textField()->ProcessWindowEvent(down);
    EXPECT_EQ(currentRow(), 2);
    // The button follows the field's rule, not the control's as well.
    wxKeyEvent atButton = pickerKey(WXK_UP);
    picker->button()->ProcessWindowEvent(atButton);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_FALSE(picker->isPopupShown());
    wxKeyEvent downAgain = pickerKey(WXK_DOWN);
    picker->textField()->ProcessWindowEvent(downAgain);
    ASSERT_EQ(currentRow(), 2);
    wxKeyEvent f4 = pickerKey(WXK_F4);
    picker->textField()->ProcessWindowEvent(f4);
    ASSERT_TRUE(picker->isPopupShown());
    ASSERT_EQ(gridRow(), 2);
    wxKeyEvent gridDown = pickerKey(WXK_DOWN);
    picker->grid()->ProcessWindowEvent(gridDown);
    EXPECT_EQ(gridRow(), 3);
    // Navigation keys not from Tab move the pop-up's selection too.
    wxNavigationKeyEvent back;
    // Backward counts as Up, so the selection goes from row 3 to row 2.
    back.SetDirection(false);
    back.SetFromTab(false);
    picker->ProcessWindowEvent(back);
    EXPECT_EQ(gridRow(), 2);
    wxKeyEvent enter = pickerKey(WXK_RETURN);
    picker->grid()->ProcessWindowEvent(enter);
    EXPECT_FALSE(picker->isPopupShown());
    // In order: select(1), Down in the field to 2, Up at the button to 1, Down to 2, and Enter in
    // the grid on row 2, reported again though already current.
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 1, 2, 2}));
    // A press on the inner panel opens the pop-up.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    picker->innerPanel()->ProcessWindowEvent(press);
    EXPECT_TRUE(picker->isPopupShown());
}

// Three top rows of two children each.
class SmallTree : public korr::testing::TreeModel
{
public:
    SmallTree() : TreeModel(3, 2, 1) {}
    // Taken from the row count, so an index without rows has nothing to expand.
    bool hasChildren(const ModelIndex& index) const override { return rowCount(index) > 0; }
};

// In a tree the grid's rows number the visible lines, while the picker's choice is an index of the
// model with its parent. This follows one child through both numberings.
TEST(GridPickerTreeTest, RightExpandsAndAChildIsChosenByItsRootIndex)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(30, 30), wxSize(300, 200));
    RCPtr<SmallTree> tree = makeRC<SmallTree>();
    auto* picker = new GridPicker(frame);
    picker->SetSize(10, 10, 200, 24);
    auto* grid = new TreeGridAuto(frame, wxVSCROLL | wxBORDER_NONE);
    grid->setModel(tree.get());
    picker->setGrid(grid);
    // The grid was created on the frame; setGrid moves it into the pop-up.
    EXPECT_EQ(grid->GetParent(), picker->popup());
    std::vector<ModelIndex> chosen;
    picker->currentChanged.connect([&](const ModelIndex& index) { chosen.push_back(index); });
    frame->Show();

    auto press = [&](int code) {
        wxKeyEvent event = pickerKey(code);
        picker->onControlKey(event);
    };
    press(WXK_DOWN);
    ASSERT_TRUE(picker->isPopupShown());
    EXPECT_EQ(grid->rowCount(), 3);
    press(WXK_RIGHT);
    // Down opened the pop-up on top row 0, and Right unfolds its two children: 3 + 2 = 5 rows. The
    // next Down reaches grid row 1, the first child.
    EXPECT_EQ(grid->rowCount(), 5);
    press(WXK_DOWN);
    press(WXK_RETURN);
    ASSERT_EQ(chosen.size(), 1u);
    // Refers into the vector, so it must be read before the step below, whose report adds an
    // element and may move the others.
    const ModelIndex& child = chosen[0];
    EXPECT_EQ(child.row(), 0);
    EXPECT_EQ(tree->parent(child).row(), 0);
    EXPECT_EQ(picker->currentIndex(), child);

    // Reopened, the chosen child is the grid's selection; a step goes to the
    // next row of the grid, its sibling.
    picker->openPopup();
    ASSERT_FALSE(grid->selection().isEmpty());
    EXPECT_EQ(grid->selection().first().row(), 1);
    // From grid row 1 to grid row 2, which is child 1 of the same parent.
    picker->step(1);
    EXPECT_EQ(tree->parent(picker->currentIndex()).row(), 0);
    EXPECT_EQ(picker->currentIndex().row(), 1);
    // No fixture cleans up here. The turns of the event loop let the deferred destruction run
    // while the tree and the vector captured by the receiver still exist.
    frame->Destroy();
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
    }
}

} // namespace
