// The model combo box on the display: the current index under keys, the
// wheel and the list, the display column, text and model changes, Enter, the
// change signals' order and a slot that destroys the combo, the face drawn
// through a cell renderer, and screenshots with the list open.
#include "gui/controls/ModelComboBox.h"

#include "core/models/model/ModelSelection.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/controls/ModelGridComboPopup.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;

namespace model_combo_test {

wxKeyEvent keyDown(int code)
{
    // The event names no window yet; send() fills that in.
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    return event;
}

// Whether some handler took the key (false: it was skipped on).
bool send(wxWindow* window, wxKeyEvent event)
{
    // The event came by value, so the caller's one stays as it was. Handlers may look at the event
    // object, so it has to name the window the key is meant for.
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

void wheel(wxWindow* window, int rotation)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    // One wheel step is 120, so a rotation of -60 is half a step towards the user and has to be
    // added up with another before anything moves.
    event.m_wheelDelta = 120;
    event.m_linesPerAction = 3;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Two columns: the name and a code ("A1", "B2", ...).
RCPtr<StandardItemModel> makeModel(const std::vector<const char*>& names)
{
    auto model = makeRC<StandardItemModel>();
    model->setColumnTitles({"Name", "Code"});
    int n = 0;
    for (const char* name : names) {
        // The item carries the name itself and then gets one cell for each column, with the name
        // again in the first.
        auto item = makeRC<StandardModelItem>(String(name), 7);
        item->addCell(makeRC<StandardModelItem>(String(name), 7));
        // The code comes from the row number: row 0 gives "A1" and row 2 gives "C3". The letters
        // stay within A to Z for up to 26 rows.
        item->addCell(makeRC<StandardModelItem>(
            String(std::string(1, char('A' + n)) + std::to_string(n + 1)), 7));
        model->append(item);
        ++n;
    }
    return model;
}

// What the combo told, in order: "current r,c" and "text T".
struct Recorder
{
    // Both slots write to one log, so the order between the two signals can be checked too. They
    // capture this, so a recorder must stay in place and alive as long as its combo can still
    // signal.
    explicit Recorder(ModelComboBoxBase* combo)
    {
        combo->currentChanged.connect([this](const ModelIndex& index) {
            log.push_back("current " + std::to_string(index.row()) + "," +
                          std::to_string(index.column()));
        });
        combo->textChanged.connect(
            [this](const String& text) { log.push_back("text " + text.toStdString()); });
    }
    std::vector<std::string> log;
};

// The fixture holds the model by reference count, so it outlives the combos: TearDown() deletes
// the frame with all its children, and the model goes later with the fixture.
class ModelComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "model combo", wxPoint(40, 40), wxSize(320, 260));
        panel = new wxPanel(frame);
        model = makeModel({"alpha", "beta", "gamma"});
        frame->Show();
    }
    void TearDown() override
    {
        // Deleted directly, so the combos are gone on return and none of them is left to see the
        // model go.
        delete frame;
        korr::testing::settle(2);
    }
    // Read-only and bound to the fixture's three rows unless told otherwise; style 0 makes the
    // field editable. The panel owns the combo and deletes it if the test has not done so.
    ModelComboBox* makeCombo(long style = wxCB_READONLY, Model* shown = nullptr)
    {
        auto* combo = new ModelComboBox(panel, style);
        combo->SetSize(10, 10, 200, -1);
        combo->setModel(shown ? shown : model.get());
        return combo;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    RCPtr<StandardItemModel> model;
};

TEST_F(ModelComboTest, KeysAndWheelStepTheCurrentRowWithinTheRows)
{
    ModelComboBox* combo = makeCombo();
    struct Step
    {
        const char* what;
        int key;      // 0: the wheel
        int rotation; // the wheel's rotation (away from the user is positive)
        int row;      // the current row after it
    };
    // Each step starts from the row the one before reached: 0, 1, 2, 2, 2, 1, 0, 0. At both ends
    // the row stays, with no wrapping.
    const Step steps[] = {
        {"Up with none selects the first", WXK_UP, 0, 0},
        {"Down", WXK_DOWN, 0, 1},
        {"Down", WXK_DOWN, 0, 2},
        {"Down at the last stays", WXK_DOWN, 0, 2},
        {"wheel towards the user steps on", 0, -120, 2},
        {"wheel away steps back", 0, 120, 1},
        {"Up", WXK_UP, 0, 0},
        {"Up at the first stays", WXK_UP, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The key must count as handled even where the row cannot move, so an arrow at an end is
        // not passed on.
        if (step.key)
            EXPECT_TRUE(send(combo, keyDown(step.key)));
        else
            wheel(combo, step.rotation);
        EXPECT_EQ(combo->currentIndex().row(), step.row);
        EXPECT_EQ(combo->text(), model->item(step.row)->text());
    }
    // Other keys go on: no type-ahead.
    EXPECT_FALSE(send(combo, keyDown('G')));
    // Row 2 is "gamma", so a jump to the typed letter would show here.
    EXPECT_EQ(combo->currentIndex().row(), 0);
}

TEST_F(ModelComboTest, WithoutRowsKeysAndTheWheelDoNothing)
{
    auto empty = makeRC<StandardItemModel>();
    ModelComboBox* combo = makeCombo(wxCB_READONLY, empty.get());
    // No model at all, beside the combo whose model has no rows: two different ways to have
    // nothing to step to.
    ModelComboBox* unbound = new ModelComboBox(panel, wxCB_READONLY);
    for (ModelComboBox* c : {combo, unbound}) {
        Recorder recorder(c);
        send(c, keyDown(WXK_DOWN));
        send(c, keyDown(WXK_UP));
        wheel(c, -120);
        wheel(c, 120);
        // Wrapping round has to cope with a row count of zero as well.
        c->nextWrapping();
        EXPECT_FALSE(c->currentIndex().isValid());
        EXPECT_TRUE(recorder.log.empty());
        EXPECT_EQ(c->text(), "");
    }
}

TEST_F(ModelComboTest, TheWheelRemainderIsSharedByEveryModelCombo)
{
    ModelComboBox* first = makeCombo();
    ModelComboBox* second = makeCombo();
    // The remainder is shared state that outlives a single combo, so a part step left by an
    // earlier test is cleared first.
    ModelComboBoxBase::wheelRemainder() = 0;
    wheel(first, -60);
    EXPECT_FALSE(first->currentIndex().isValid());
    // Half a step on each adds up to one step on the second.
    wheel(second, -60);
    EXPECT_FALSE(first->currentIndex().isValid());
    // -60 from the first combo and -60 from this one make -120, one whole step. It goes to the
    // combo that got the completing event; with none current before, that selects row 0.
    EXPECT_EQ(second->currentIndex().row(), 0);
    // The whole step has been taken out of the sum: -120 + 120 = 0.
    EXPECT_EQ(ModelComboBoxBase::wheelRemainder(), 0);
    // While the list is open the wheel scrolls it, through the popups' own
    // remainder.
    second->ShowPopup();
    // Showing the list may need some rounds of the event loop, and the wheel takes the other way
    // only once the list is open.
    ASSERT_TRUE(korr::testing::settleUntil([&] { return second->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    ModelGridComboPopupBase::wheelRemainder() = 0;
    // Sent to the combo as before. The half step has to turn up in the popup's remainder and leave
    // both the combo's row and its own remainder alone.
    wheel(second, -60);
    EXPECT_EQ(second->currentIndex().row(), 0);
    EXPECT_EQ(ModelComboBoxBase::wheelRemainder(), 0);
    EXPECT_EQ(ModelGridComboPopupBase::wheelRemainder(), -60);
    second->HidePopup();
}

TEST_F(ModelComboTest, AnIndexOfAnotherColumnShowsItsRowInTheDisplayColumn)
{
    ModelComboBox* combo = makeCombo();
    combo->setDisplayColumn(1);
    Recorder recorder(combo);
    // The index points into column 0, but the combo keeps the row and swaps in its display column:
    // (1, 0) becomes (1, 1), whose text is "B2".
    combo->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(combo->currentIndex().row(), 1);
    EXPECT_EQ(combo->currentIndex().column(), 1);
    EXPECT_EQ(combo->text(), "B2");
    // The same row again tells nothing; moving keeps the display column.
    combo->setCurrentIndex(model->index(1, 0));
    // One row down from (1, 1) is (2, 1), with the text "C3".
    send(combo, keyDown(WXK_DOWN));
    EXPECT_EQ(combo->currentIndex().column(), 1);
    EXPECT_EQ(combo->text(), "C3");
    // The invalid index clears.
    combo->setCurrentIndex(ModelIndex());
    EXPECT_FALSE(combo->currentIndex().isValid());
    EXPECT_EQ(combo->text(), "");
    // Three changes make three pairs, with the index told before the text. The repeated row adds
    // no entry. Clearing tells row and column -1 and then an empty text.
    const std::vector<std::string> expected = {"current 1,1", "text B2",       "current 2,1",
                                               "text C3",     "current -1,-1", "text "};
    EXPECT_EQ(recorder.log, expected);
}

TEST_F(ModelComboTest, ValueSelectsByTextAndAnEditableFieldKeepsTheText)
{
    struct Case
    {
        long style;
        const char* value;
        int row;
        const char* shown;
    };
    // The search by text ignores case, so "GAMMA" finds row 2 in both styles. A read-only combo
    // then shows the item's own spelling, while the editable one keeps what was set. "delta"
    // matches no row: the index becomes invalid, and the editable field still shows the text.
    const Case cases[] = {
        {wxCB_READONLY, "beta", 1, "beta"},
        {wxCB_READONLY, "GAMMA", 2, "gamma"},
        {0, "GAMMA", 2, "GAMMA"},
        {0, "delta", -1, "delta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ModelComboBox* combo = makeCombo(c.style);
        combo->setValue(c.value);
        EXPECT_EQ(combo->currentIndex().row(), c.row);
        EXPECT_EQ(combo->text(), c.shown);
        combo->Destroy();
    }
}

TEST_F(ModelComboTest, ModelChangesRefreshTheTextOfTheBoundModelOnly)
{
    ModelComboBox* combo = makeCombo();
    combo->setCurrentIndex(model->index(1, 0));
    // Changes the current row behind the combo's back; the new text can reach it only through the
    // model's own notice.
    model->setData(model->index(1, 0), Variant(String("bravo")), DisplayRole);
    EXPECT_EQ(combo->text(), "bravo");

    auto other = makeModel({"one", "two"});
    // The new model has other rows, so a current row is chosen afresh below.
    combo->setModel(other.get());
    combo->setCurrentIndex(other->index(0, 0));
    EXPECT_EQ(combo->text(), "one");
    // The model left behind is no longer followed.
    model->setData(model->index(0, 0), Variant(String("apple")), DisplayRole);
    EXPECT_EQ(combo->text(), "one");
    // Binding the same model again keeps the row and the following.
    combo->setModel(other.get());
    // Binding the model already in use must not reset the current row.
    EXPECT_EQ(combo->currentIndex().row(), 0);
    other->setData(other->index(0, 0), Variant(String("uno")), DisplayRole);
    EXPECT_EQ(combo->text(), "uno");
    // A model that dies before the combo leaves nothing behind.
    other.reset();
    // The test has given up its own reference to the bound model by now. Nothing is checked
    // afterwards: getting through the rebinding is the test.
    combo->setModel(model.get());
}

// A point of the open list's grid on that row, for the pointer.
wxPoint pointOnRow(ModelGrid* grid, int row)
{
    // Looks down the list pixel by pixel at x = 4 and takes the first point on the wanted row. If
    // the row is not in view the result is (-1, -1), so callers check that y is not negative
    // before using the point.
    for (int y = 0; y < grid->GetClientSize().y; ++y) {
        ModelIndex index;
        if (grid->cellAtClientPoint(index, 4, y) && index.row() == row)
            return wxPoint(4, y);
    }
    return wxPoint(-1, -1);
}

TEST_F(ModelComboTest, ChoosingInTheListTellsTheNewCurrentOnce)
{
    ModelComboBox* combo = makeCombo();
    Recorder recorder(combo);
    combo->ShowPopup();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    // The pointer rests on "gamma" and is released there.
    const wxPoint onGamma = pointOnRow(combo->popup()->grid(), 2);
    ASSERT_GE(onGamma.y, 0);
    // These two calls take the place of real pointer input: the first marks the row under the
    // point, the second takes the marked row as the choice.
    combo->popup()->selectAt(onGamma);
    combo->popup()->commit();
    // Committing also closes the list, which may take further rounds of the event loop.
    EXPECT_TRUE(korr::testing::settleUntil([&] { return !combo->IsPopupShown(); }));
    EXPECT_EQ(combo->currentIndex().row(), 2);
    EXPECT_EQ(combo->text(), "gamma");
    // One pair in all, so the row is not told once for the marking and again for the choice.
    const std::vector<std::string> expected = {"current 2,0", "text gamma"};
    EXPECT_EQ(recorder.log, expected);
}

TEST_F(ModelComboTest, AListClosedWithoutAChoiceKeepsTheCurrentItem)
{
    struct Case
    {
        const char* what;
        int openedOn; // -1: nothing current
    };
    for (const Case& c : {Case{"from an item", 0}, Case{"from none", -1}}) {
        SCOPED_TRACE(c.what);
        ModelComboBox* combo = makeCombo();
        // Set before the recorder is connected, so that this change does not end up in the log.
        if (c.openedOn >= 0)
            combo->setCurrentIndex(model->index(c.openedOn, 0));
        Recorder recorder(combo);
        combo->ShowPopup();
        ASSERT_TRUE(korr::testing::settleUntil([&] { return combo->IsPopupShown(); },
                                               korr::testing::kEventWait,
                                               korr::testing::Round::YieldPendingIdle));
        const wxPoint onGamma = pointOnRow(combo->popup()->grid(), 2);
        ASSERT_GE(onGamma.y, 0);
        // The pointer passes over "gamma"; the list is then dismissed.
        combo->popup()->selectAt(onGamma);
        // Closes the list without taking the marked row, unlike commit() in the test above.
        combo->Dismiss();
        EXPECT_TRUE(korr::testing::settleUntil([&] { return !combo->IsPopupShown(); }));
        // An invalid index has row -1, so the same comparison serves for the case with nothing
        // current.
        EXPECT_EQ(combo->currentIndex().row(), c.openedOn);
        EXPECT_EQ(combo->text(), c.openedOn >= 0 ? "alpha" : "");
        EXPECT_TRUE(recorder.log.empty());
        combo->Destroy();
        // Lets pending events run out before the next combo opens its list.
        korr::testing::settle(2);
    }
}

TEST_F(ModelComboTest, EnterChoosesTheCurrentAndTellsItWithTheListClosed)
{
    ModelComboBox* combo = makeCombo();
    int entered = 0;
    combo->enterPressed.connect([&] { ++entered; });
    combo->setCurrentIndex(model->index(1, 0));
    for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
        SCOPED_TRACE(key);
        entered = 0;
        // Empties the popup's own value first. Row 1 can then come only from the key under test
        // and not from the key tried before it.
        combo->popup()->choose(ModelIndex());
        EXPECT_TRUE(send(combo, keyDown(key)));
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(combo->popup()->value().row(), 1);
    }
    // With the list open Enter only chooses.
    combo->ShowPopup();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    entered = 0;
    // Enter is still handled when the list is open, but it belongs to the list then, so
    // enterPressed stays silent.
    EXPECT_TRUE(send(combo, keyDown(WXK_RETURN)));
    EXPECT_EQ(entered, 0);
    combo->HidePopup();
}

TEST_F(ModelComboTest, TheFieldsEnterMovesTheFocusWithoutASlot)
{
    ModelComboBox* combo = makeCombo(0);
    // Created after the combo, and therefore the next window in the tab order.
    auto* next = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 60));
    wxTextCtrl* field = combo->GetTextCtrl();
    ASSERT_TRUE(field);
    field->SetFocus();
    korr::testing::settleUntil([&] { return wxWindow::FindFocus() == field; },
                               korr::testing::kDisplayWait);
    // In an editable combo Enter arrives as a command event from the inner text field and not as a
    // key on the combo. No slot is connected to enterPressed here, and in that case the focus must
    // move on.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(korr::testing::settleUntil([&] { return wxWindow::FindFocus() == next; }));
}

TEST_F(ModelComboTest, ASlotThatDestroysTheComboEndsTheRound)
{
    ModelComboBox* combo = makeCombo();
    // Tells whether the combo still exists without touching it.
    GuardedPtr<ModelComboBoxBase> alive(combo);
    int texts = 0;
    // Deletes the combo while it is still handling the key and giving the signal. The text signal
    // would normally come next, so after this slot the combo must check that it still exists
    // before going on.
    combo->currentChanged.connect([&](const ModelIndex&) { delete combo; });
    combo->textChanged.connect([&](const String&) { ++texts; });
    send(combo, keyDown(WXK_DOWN));
    EXPECT_FALSE(alive);
    // The second signal was dropped with the combo that would have given it.
    EXPECT_EQ(texts, 0);
}

TEST_F(ModelComboTest, AnyBorderButNoneGivesWayToTheDefault)
{
    struct Case
    {
        long border;
        long expected;
    };
    // An expected value of 0 does not mean that the border bits must be 0. It marks the cases in
    // which the requested border has to be gone, whatever default takes its place.
    const Case cases[] = {
        {wxBORDER_NONE, wxBORDER_NONE},
        {wxBORDER_SIMPLE, 0},
        {wxBORDER_SUNKEN, 0},
        {wxBORDER_RAISED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border);
        auto* combo = new ModelComboBox(panel, wxCB_READONLY | c.border);
        const long border = combo->GetWindowStyleFlag() & wxBORDER_MASK;
        if (c.expected == wxBORDER_NONE)
            EXPECT_EQ(border, wxBORDER_NONE);
        else
            EXPECT_NE(border, c.border);
        // This flag was not passed in; the combo adds it by itself.
        EXPECT_TRUE(combo->HasFlag(wxTE_PROCESS_ENTER));
        EXPECT_EQ(combo->GetName(), "comboBox");
        combo->Destroy();
    }
}

// Records where and how the face asks it to draw.
class RecordingRenderer : public DefaultGridCellRenderer
{
public:
    void drawContent(ui::GridCellRenderInfo& record, int parts) override
    {
        // The grid side hands over the general record; the cell rectangle, row, column and text
        // are read through the concrete type.
        GridCellRenderInfo& info = GridCellRenderInfo::of(record);
        calls.push_back({info.cellRect, info.row, info.column, info.text, parts});
        // The base class still draws, so recording does not change what appears on the face.
        DefaultGridCellRenderer::drawContent(record, parts);
    }
    struct Call
    {
        wxRect area;
        int row;
        int column;
        String text;
        int parts;
    };
    std::vector<Call> calls;
};

TEST_F(ModelComboTest, TheCellRendererDrawsTheCurrentItemOverTheTextArea)
{
    // Both entries must be long for the list to have one type. 0 leaves the border to the combo's
    // default.
    for (long border : {long(wxBORDER_NONE), 0L}) {
        SCOPED_TRACE(border);
        ModelComboBox* combo = makeCombo(wxCB_READONLY | border);
        RCPtr<RecordingRenderer> renderer = makeRC<RecordingRenderer>();
        EXPECT_FALSE(combo->usesCellRenderer());
        combo->setCellRenderer(renderer.get());
        EXPECT_TRUE(combo->usesCellRenderer());
        // Compared by address: the open list has to draw with the very same renderer as the face.
        EXPECT_EQ(&combo->popup()->grid()->cellRenderer(), renderer.get());
        const wxSize size = combo->GetClientSize();
        // Drawing into a bitmap of the client size lets the test call paintFace() whenever it
        // likes, without waiting for a paint event.
        wxBitmap bitmap(size);
        wxMemoryDC dc(bitmap);
        // No current item: only the face.
        combo->paintFace(dc);
        // With no current item there is no cell to draw, so the renderer must not be called even
        // with an empty text.
        EXPECT_TRUE(renderer->calls.empty());
        combo->setCurrentIndex(model->index(1, 0));
        combo->paintFace(dc);
        ASSERT_EQ(renderer->calls.size(), 1u);
        const RecordingRenderer::Call& call = renderer->calls.front();
        // The text area is the client area less the drop-down button, and one pixel less on each
        // side when there is a border. For a client area of 200 by 24 and a button 17 wide that is
        // (0, 0) with 183 by 24, or (1, 1) with 181 by 22.
        wxRect expected(wxPoint(0, 0), size);
        expected.width -= combo->GetButtonSize().x;
        if ((combo->GetWindowStyleFlag() & wxBORDER_MASK) != wxBORDER_NONE)
            expected.Deflate(1);
        EXPECT_EQ(call.area, expected);
        EXPECT_EQ(call.row, 1);
        // The display column was not set, and column 0 is what the combo starts with.
        EXPECT_EQ(call.column, 0);
        EXPECT_EQ(call.text, "beta");
        EXPECT_EQ(call.parts, ModelComboBoxBase::kFaceCellParts);
        combo->Destroy();
    }
}

void paintMark(void* data, wxDC& dc, const wxRect& rect)
{
    // The data pointer comes back untyped, exactly as given to setPaintCallback(). It must point
    // to a vector of wxRect, since the cast cannot check that.
    auto* painted = static_cast<std::vector<wxRect>*>(data);
    painted->push_back(rect);
    dc.SetBrush(*wxRED_BRUSH);
    dc.DrawRectangle(rect);
}

TEST_F(ModelComboTest, ThePaintCallbackDrawsAReadOnlyFaceOnly)
{
    std::vector<wxRect> painted;
    for (long style : {long(wxCB_READONLY), 0L}) {
        SCOPED_TRACE(style);
        painted.clear();
        ModelComboBox* combo = makeCombo(style);
        // Installed on both styles: the read-only combo has to call it and the editable one has to
        // pass it over.
        combo->setPaintCallback(&painted, &paintMark);
        wxBitmap bitmap(100, 20);
        wxMemoryDC dc(bitmap);
        const wxRect rect(1, 1, 80, 18);
        // Called directly with a rectangle of the test's choice, so that the callback's rectangle
        // can be compared exactly.
        combo->popup()->PaintComboControl(dc, rect);
        if (style == wxCB_READONLY) {
            ASSERT_EQ(painted.size(), 1u);
            EXPECT_EQ(painted.front(), rect);
        } else {
            EXPECT_TRUE(painted.empty());
        }
        // Taking the callback away paints the plain face again.
        painted.clear();
        // A null callback means none, and painting must then not try to call it.
        combo->setPaintCallback(nullptr, nullptr);
        combo->popup()->PaintComboControl(dc, rect);
        EXPECT_TRUE(painted.empty());
        combo->Destroy();
    }
}

TEST_F(ModelComboTest, TheFontReachesTheList)
{
    ModelComboBox* combo = makeCombo();
    wxFont font = combo->GetFont();
    // Larger than whatever the combo starts with, so the list cannot match by having the same
    // default.
    font.SetPointSize(font.GetPointSize() + 6);
    combo->SetFont(font);
    EXPECT_EQ(combo->popup()->grid()->GetFont().GetPointSize(), font.GetPointSize());
}

// The list's columns take its width in proportion to their content: with
// room for every text none is cut, at 100 % and 150 % (the combo's font
// stands in for the GUI font at 150 %). A combo narrower than the texts
// opens a list as wide as they need.
TEST_F(ModelComboTest, ListColumnsFitTheirTextsWhenThereIsRoom)
{
    // Declared outside the loops, so the model outlives each combo that is bound to it.
    auto words = makeModel({"Engine speed", "Throttle angle", "Coolant temperature",
                            "Intake air temperature", "Lambda"});
    for (const int scale : {100, 150}) {
        // 200 at 100 % and 300 at 150 % stand for a combo of ordinary width. 90 is not scaled and
        // is meant to be narrower than the texts.
        for (const int comboWidth : {200 * scale / 100, 90}) {
            SCOPED_TRACE(::testing::Message() << scale << " % " << comboWidth);
            // 96 dpi is 100 %, so 150 % gives 144.
            korr::testing::FixedDpi dpi(96 * scale / 100);
            // In force until the end of this round, so the combo is created, measured and
            // destroyed under the same resolution.
            const DpiSourceHook::Scope fixedDpi(&dpi);
            ModelComboBox* combo = makeCombo(wxCB_READONLY, words.get());
            combo->SetFont(combo->GetFont().Scaled(scale / 100.0f));
            combo->SetSize(10, 10, comboWidth, -1);
            combo->ShowPopup();
            ASSERT_TRUE(korr::testing::settleUntil([&] { return combo->IsPopupShown(); },
                                                   korr::testing::kEventWait,
                                                   korr::testing::Round::YieldPendingIdle));
            korr::testing::settle(5);
            ModelGrid* grid = combo->popup()->grid();
            wxWindow* viewport = grid->viewport();
            ASSERT_TRUE(viewport);
            wxClientDC dc(grid);
            // The texts have to be measured in the font the list draws with, or the widths would
            // not be comparable with the columns.
            dc.SetFont(grid->GetFont());
            int right = 0;
            for (int column = 0; column < grid->columnCount(); ++column) {
                // Each column is measured by itself, as the widths follow the content and not an
                // equal share.
                int widest = 0;
                for (int row = 0; row < grid->rowCount(); ++row)
                    widest = std::max(widest, dc.GetTextExtent(grid->cellText(row, column)).x);
                // The text and a margin on either side.
                EXPECT_GE(grid->columnWidth(column), widest + 4) << column;
                right += grid->columnWidth(column);
            }
            // The columns lie inside the list's visible width.
            EXPECT_LE(right, viewport->GetClientSize().x);
            // Narrow texts must not make the list narrower than the combo; it may only be wider.
            EXPECT_GE(combo->GetPopupWindow()->GetSize().x, combo->GetSize().x);
            combo->HidePopup();
            // Taken down inside the loop, while the fixed resolution still holds and before the
            // next combo opens a list of its own.
            combo->Destroy();
            korr::testing::settle(2);
        }
    }
}

TEST_F(ModelComboTest, ScreenshotsWithTheListOpen)
{
    // Each picture in its theme as the program applies it, at 100 % and
    // 150 % (the combo's font scaled as the GUI font would be).
    wxInitAllImageHandlers();
    // Two scales and two modes make four pictures. Mode 0 is light and mode 1 dark, as the file
    // names below show.
    for (int scale : {100, 150})
        for (int mode : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << mode << " " << scale);
            // The theme and the resolution are set before the combo is created, so that it is
            // built with them.
            korr::testing::ThemeScope theme(mode);
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);
            auto words = makeModel({"Engine speed", "Throttle angle", "Coolant temperature",
                                    "Intake air temperature", "Lambda"});
            ModelComboBox* combo = makeCombo(wxCB_READONLY, words.get());
            combo->SetFont(combo->GetFont().Scaled(scale / 100.0f));
            combo->SetSize(10, 10, 200 * scale / 100, -1);
            // Row 2, "Coolant temperature", gives the closed face a text and the list a current
            // row.
            combo->setCurrentIndex(words->index(2, 0));
            combo->ShowPopup();
            ASSERT_TRUE(korr::testing::settleUntil([&] { return combo->IsPopupShown(); },
                                                   korr::testing::kEventWait,
                                                   korr::testing::Round::YieldPendingIdle));
            korr::testing::settle(10);
            wxWindow* list = combo->GetPopupWindow();
            ASSERT_TRUE(list);
            // One rectangle around the combo and its list, in screen coordinates. The list gets
            // two more pixels on each side.
            const wxRect shown = combo->GetScreenRect().Union(list->GetScreenRect().Inflate(2));
            // The combo paints its own face: with the list open it takes the
            // border colour (entry 16) once it has painted again.
            const wxPoint inside = combo->GetScreenPosition() - shown.GetPosition() +
                                   wxPoint(combo->GetSize().x / 2, 2);
            // Reads one pixel near the top edge at the middle of the combo, away from the text,
            // and allows a small difference in colour.
            const auto faceOpen = [&](const wxImage& shot) {
                return korr::testing::nearColour(wxColour(shot.GetRed(inside.x, inside.y),
                                                          shot.GetGreen(inside.x, inside.y),
                                                          shot.GetBlue(inside.x, inside.y)),
                                                 systemColour(16), 8);
            };
            wxImage image;
            // Takes a new picture in each round, because the repaint with the open list may come
            // later than the list itself. The result is not used here; the checks below judge the
            // last picture taken.
            korr::testing::settleUntil(
                [&] {
                    image = captureScreen(shown);
                    // In light mode any valid picture will do. In dark mode the wait goes on until
                    // the face has its open colour.
                    return image.IsOk() && (!mode || faceOpen(image));
                },
                korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle);
            ASSERT_TRUE(image.IsOk());
            // Dark at 150 % gives "model-combo-box-dark-150.png"; at 100 % the number is left out.
            const std::string name =
                std::string(mode ? "model-combo-box-dark" : "model-combo-box-light") +
                (scale == 100 ? "" : "-150") + ".png";
            image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
            // Checked after saving, so a picture that fails the check is still there to look at.
            if (mode)
                EXPECT_TRUE(faceOpen(image));
            // The list is closed before the combo goes, and the settling clears the screen for the
            // next picture.
            combo->HidePopup();
            combo->Destroy();
            korr::testing::settle(2);
        }
}

} // namespace model_combo_test
