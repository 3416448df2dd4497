// The combo box and its list popup on the display: selection and text, the
// order of the change signals, type-ahead, the keys and the wheel, Enter's
// focus move, the popup's keys and mouse, its size rules, and screenshots of
// a combo with its list open in the light and the dark theme.
#include "gui/controls/ComboBox.h"

#include "gui/controls/ComboFace.h"
#include "gui/controls/ListViewComboPopup.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// The theme the controls ask for (0 light, 1 dark) while the scope lives.
class ComboThemeScope
{
public:
    // The hook is attached first and the mode set afterwards in the body, so a control must be
    // built after the scope to see the mode. The tests declare the scope ahead of their
    // ComboFixture for that reason, and reverse destruction then keeps the theme in force until
    // the fixture is gone.
    explicit ComboThemeScope(int mode) : attached_(&graphics_) { graphics_.themeMode = mode; }

private:
    // Must stay declared before attached_, which is built from its address and so has to be
    // destroyed first.
    AppGraphics graphics_;
    AppGraphicsHook::Scope attached_;
};

// A frame holding a combo and a text field after it.
struct ComboFixture
{
    // Items are indexed 0 to 2, and the empty value leaves a new combo at selection -1. Two of the
    // default items share the letter b, which the type-ahead tests rely on. Style 0 gives an
    // editable combo with a text field, wxCB_READONLY one without.
    explicit ComboFixture(long style = wxCB_READONLY,
                          std::vector<String> items = {"alpha", "beta", "bravo"})
    {
        // The frame owns the panel and through it the combo and the text field, so the fixture
        // deletes none of them itself. The raw pointers are valid until the destructor or until a
        // test destroys a control.
        frame = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(40, 40), wxSize(320, 200));
        auto* panel = new wxPanel(frame);
        combo = new ComboBox(panel, String(), items, style);
        // Created after the combo, which makes it the next control in tab order and the place
        // Enter moves the focus to.
        next = new wxTextCtrl(panel, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(combo, 0, wxEXPAND | wxALL, 8);
        sizer->Add(next, 0, wxEXPAND | wxALL, 8);
        panel->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        korr::testing::settle(3);
    }
    ~ComboFixture()
    {
        // Destroy() on a top-level window queues the deletion for idle time, so the event loop has
        // to run once more before the next test builds its own frame.
        frame->Destroy();
        korr::testing::settle(3);
    }

    wxFrame* frame;
    ComboBox* combo;
    wxTextCtrl* next;
};

// A key-down as the library makes it: the key code (letters as capitals)
// and the character typed.
wxKeyEvent keyDown(int code, wxChar typed = WXK_NONE, long time = 0, int modifiers = 0)
{
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    // Without a typed character a code below 256 doubles as the character: keyDown(WXK_RETURN)
    // carries 13. Codes such as WXK_DOWN lie above that range and keep WXK_NONE. A character
    // passed in wins, so keyDown('B', 'b') has code 66 and character 98.
    event.m_uniChar = typed == WXK_NONE && code < 256 ? wxChar(code) : typed;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    // Buffered type-ahead measures the pause between keys by this stamp, so a test can set the
    // clock without waiting.
    event.SetTimestamp(time);
    return event;
}

// Takes the event by value, so setting the event object leaves the caller's copy alone.
// ProcessEvent runs the handlers before it returns, which is why most tests check the selection on
// the very next line. The popup's opening and closing are waited for instead.
void send(wxWindow* window, wxKeyEvent event)
{
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Sends the capital as key code and the letter as typed, as a real key-down does. The time matters
// just to the buffered search.
void typeLetter(ComboBox* combo, char letter, long time = 0)
{
    send(combo, keyDown(std::toupper(letter), wxChar(letter), time));
}

// Every change signal of a combo as text lines.
struct ComboRecorder : GuardedObject
{
    // All three signals write to one log, so the order of its lines is the order in which the
    // combo emitted them. Connect it after the fixture is built: what happened during construction
    // is then not in the log.
    explicit ComboRecorder(ComboBox* combo)
    {
        combo->selectionChanged.connect(
            this, [this](int n) { log.push_back("selection " + std::to_string(n)); });
        combo->textChanged.connect(
            this, [this](const String& text) { log.push_back("text " + text.utf8_string()); });
        // The suffix shows that the item's client data came with the signal. Null data adds
        // nothing, so an item without data logs "item beta" and a cleared selection logs "item "
        // with the trailing blank.
        combo->itemSelected.connect(this, [this](const String& text, void* data) {
            log.push_back("item " + text.utf8_string() + (data ? " data" : ""));
        });
    }
    // The tests clear it between steps, so that each comparison covers the signals of one action.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

} // namespace

TEST(ComboBox, SelectionAndSignalsInOrder)
{
    ComboFixture f;
    ComboBox* combo = f.combo;
    EXPECT_EQ(combo->GetName(), "comboBox");
    // The combo has to ask for Enter itself, since the fixture passes no such style.
    EXPECT_NE(combo->GetWindowStyleFlag() & wxTE_PROCESS_ENTER, 0);
    ComboRecorder r(combo);
    // From -1 to 2 is a change and runs the full round: index first, then text, then item with
    // data.
    combo->setSelection(2);
    EXPECT_EQ(r.log, (Log{"selection 2", "text bravo", "item bravo"}));
    EXPECT_EQ(combo->selection(), 2);
    EXPECT_EQ(combo->text(), "bravo");

    r.log.clear();
    // A round is sent for a real change alone. An index at or past the count is ignored, neither
    // clamped to the last item nor taken as a request to clear.
    combo->setSelection(2); // already selected
    combo->setSelection(3); // == count
    combo->setSelection(99);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(combo->selection(), 2);

    // Unlike the out-of-range values above, -1 is a valid argument and means no selection. It
    // sends the same three signals with empty text and null data.
    combo->setSelection(-1);
    EXPECT_EQ(r.log, (Log{"selection -1", "text ", "item "}));
    EXPECT_EQ(combo->selection(), -1);
    EXPECT_EQ(combo->text(), "");

    EXPECT_EQ(combo->itemText(1), "beta");
    // Both ends out of range give an empty string, so a caller may pass selection() straight in
    // even when it is -1.
    EXPECT_EQ(combo->itemText(3), "");
    EXPECT_EQ(combo->itemText(-1), "");
}

TEST(ComboBox, SetTextOfAReadOnlyAndAnEditableCombo)
{
    {
        ComboFixture f;
        ComboRecorder r(f.combo);
        // A text that equals an item selects that item, with the same round of signals as
        // setSelection(1).
        f.combo->setText("beta");
        EXPECT_EQ(f.combo->selection(), 1);
        EXPECT_EQ(r.log, (Log{"selection 1", "text beta", "item beta"}));
        r.log.clear();
        // Read-only: a text no item has shows nothing.
        f.combo->setText("gamma");
        EXPECT_EQ(f.combo->text(), "");
        EXPECT_EQ(f.combo->selection(), -1);
        EXPECT_EQ(r.log, (Log{"selection -1", "text ", "item "}));
    }
    {
        // Style 0 makes the combo editable. Free text is then kept although no item matches, and
        // the selection drops to -1.
        ComboFixture f(0);
        ComboRecorder r(f.combo);
        f.combo->setText("beta");
        EXPECT_EQ(r.log, (Log{"selection 1", "text beta", "item beta"}));
        r.log.clear();
        // The signals carry the item that matched, not the one before.
        f.combo->setText("bravo");
        EXPECT_EQ(r.log, (Log{"selection 2", "text bravo", "item bravo"}));
        r.log.clear();
        // The selection goes from 2 to -1 while the text signal still carries the free text, so a
        // listener must not take -1 to mean an empty field.
        f.combo->setText("free text");
        EXPECT_EQ(f.combo->text(), "free text");
        EXPECT_EQ(f.combo->selection(), -1);
        EXPECT_EQ(r.log, (Log{"selection -1", "text free text", "item free text"}));
        r.log.clear();
        f.combo->setText("free text"); // unchanged: nothing
        EXPECT_TRUE(r.log.empty());
        // Typing in the field is no selection change.
        f.combo->GetTextCtrl()->SetValue("typed");
        korr::testing::settle(1);
        EXPECT_TRUE(r.log.empty());
    }
}

TEST(ComboBox, ClientDataAndSelectData)
{
    // Starts without items, so the data of each one comes from append() or setClientData(). The
    // addresses of the locals serve as distinct identities and are not read through.
    ComboFixture f(wxCB_READONLY, {});
    int a = 0, b = 0, unknown = 0;
    f.combo->append("a", &a);
    f.combo->append("b", &b);
    EXPECT_EQ(f.combo->clientData(1), &b);
    EXPECT_EQ(f.combo->clientData(2), nullptr);
    EXPECT_EQ(f.combo->clientData(-1), nullptr);
    // With two items index 5 must neither grow the list nor store the pointer. That
    // selectData(&unknown) returns false further down confirms it.
    f.combo->setClientData(5, &unknown); // out of range: nothing

    ComboRecorder r(f.combo);
    EXPECT_TRUE(f.combo->selectData(&b));
    EXPECT_EQ(f.combo->selection(), 1);
    EXPECT_EQ(r.log, (Log{"selection 1", "text b", "item b data"}));
    r.log.clear();
    // The result says whether an item has this data, not whether the selection moved: true here,
    // though no signal is sent. A miss returns false and leaves the selection where it was.
    EXPECT_TRUE(f.combo->selectData(&b)); // already the chosen one
    EXPECT_FALSE(f.combo->selectData(&unknown));
    EXPECT_EQ(f.combo->selection(), 1);
    EXPECT_TRUE(r.log.empty());

    // A number can stand in for the pointer. The overload taking std::intptr_t finds an entry
    // stored as the same value cast to void*.
    f.combo->setClientData(0, reinterpret_cast<void*>(std::intptr_t(42)));
    EXPECT_TRUE(f.combo->selectData(std::intptr_t(42)));
    EXPECT_EQ(f.combo->selection(), 0);

    // Clearing the items takes the selection and the shown text with them, so no index is left
    // pointing into an empty list.
    f.combo->clear();
    EXPECT_EQ(f.combo->count(), 0);
    EXPECT_EQ(f.combo->selection(), -1);
    EXPECT_EQ(f.combo->text(), "");
}

TEST(ComboBox, ASlotThatDestroysTheComboEndsTheRound)
{
    ComboFixture f;
    // The weak reference turns null when the window is deleted, so it can tell that the combo is
    // gone without touching f.combo, which dangles by then.
    wxWeakRef<wxWindow> combo(f.combo);
    std::vector<std::string> later;
    // Destroy() on a child window deletes it at once, here inside setSelection() and before the
    // second signal. The rest of the round must therefore notice the deletion and stop, or it
    // would emit from a dead object.
    f.combo->selectionChanged.connect([&](int) { f.combo->Destroy(); });
    f.combo->textChanged.connect([&](const String&) { later.push_back("text"); });
    f.combo->itemSelected.connect([&](const String&, void*) { later.push_back("item"); });
    f.combo->setSelection(1);
    EXPECT_FALSE(combo);
    EXPECT_TRUE(later.empty());
}

TEST(ComboBox, InitialLetterCyclesThroughItems)
{
    ComboFixture f;
    // The search starts after the current item and wraps. From beta (1) the letter b finds bravo
    // (2), the next b passes the end and comes back to beta (1), and the a wraps again to alpha
    // (0).
    f.combo->setSelection(1); // beta
    typeLetter(f.combo, 'b');
    EXPECT_EQ(f.combo->text(), "bravo");
    typeLetter(f.combo, 'b');
    EXPECT_EQ(f.combo->text(), "beta");
    typeLetter(f.combo, 'a');
    EXPECT_EQ(f.combo->text(), "alpha");

    // An editable combo leaves letters to its field.
    ComboFixture editable(0);
    editable.combo->setSelection(1);
    typeLetter(editable.combo, 'b');
    // Bravo would have matched as well, so an unchanged 1 shows that the combo did not search.
    EXPECT_EQ(editable.combo->selection(), 1);
}

TEST(ComboBox, BufferedTypeAheadFindsTheClosestItem)
{
    ComboFixture f;
    f.combo->typeAheadBuffered = true;
    // The stamps are 400 ms apart, so the three letters gather in one buffer. "brv" is not the
    // start of any item, yet bravo is still found: the buffered search settles for the nearest
    // match.
    typeLetter(f.combo, 'b', 10000);
    typeLetter(f.combo, 'r', 10400);
    typeLetter(f.combo, 'v', 10800);
    EXPECT_EQ(f.combo->typeAhead().text, "brv");
    EXPECT_EQ(f.combo->text(), "bravo");
    // More than 2 s later: a new buffer.
    typeLetter(f.combo, 'a', 12801);
    // The letter before came 2001 ms after the v at 10800, just past the limit, and dropped "brv".
    // These two follow at short distances and extend the new buffer to "alp".
    typeLetter(f.combo, 'l', 12900);
    typeLetter(f.combo, 'p', 13000);
    EXPECT_EQ(f.combo->typeAhead().text, "alp");
    EXPECT_EQ(f.combo->text(), "alpha");
}

TEST(ComboBox, ArrowKeysAndAltDown)
{
    ComboFixture f;
    f.combo->setSelection(0);
    // Down steps the closed combo itself and does not open the list. From 0 it goes to 1, then 2,
    // and the third press stays at 2 because the arrows do not wrap, unlike the letter search.
    send(f.combo, keyDown(WXK_DOWN));
    EXPECT_EQ(f.combo->selection(), 1);
    EXPECT_FALSE(f.combo->IsPopupShown());
    send(f.combo, keyDown(WXK_DOWN));
    send(f.combo, keyDown(WXK_DOWN)); // at the last: stays
    EXPECT_EQ(f.combo->selection(), 2);
    send(f.combo, keyDown(WXK_UP));
    EXPECT_EQ(f.combo->selection(), 1);

    // With Alt the same key opens the list and leaves the selection alone. The popup may need some
    // rounds of the event loop to appear, so the condition is polled up to a time limit.
    send(f.combo, keyDown(WXK_DOWN, WXK_NONE, 0, wxMOD_ALT));
    EXPECT_TRUE(korr::testing::settleUntil([&] { return f.combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    EXPECT_EQ(f.combo->selection(), 1);
    // Return while the list is open keeps the choice and sends nothing.
    int entered = 0;
    // Connected before the first Return, so the count of 0 shows that an open list holds the
    // signal back rather than that nobody was listening.
    f.combo->enterPressed.connect([&] { ++entered; });
    send(f.combo, keyDown(WXK_RETURN));
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(f.combo->selection(), 1);
    f.combo->HidePopup();
    korr::testing::settle(3);
    // The keypad's Enter counts like Return. It is sent after the popup has closed, so this time
    // the listener is called.
    send(f.combo, keyDown(WXK_NUMPAD_ENTER));
    EXPECT_EQ(entered, 1);

    // An editable combo's field hands its keys to the combo.
    ComboFixture editable(0);
    editable.combo->setSelection(0);
    // The focus of an editable combo is in its text field, so the arrows arrive there. The combo
    // has to handle them for its child to step from alpha to beta.
    send(editable.combo->GetTextCtrl(), keyDown(WXK_DOWN));
    EXPECT_EQ(editable.combo->selection(), 1);
    EXPECT_EQ(editable.combo->text(), "beta");
}

TEST(ComboBox, EnterWithoutListenerMovesTheFocus)
{
    // Both kinds are run because the key arrives differently: the read-only combo has the focus
    // itself, the editable one has it in its text field.
    for (long style : {0L, long(wxCB_READONLY)}) {
        SCOPED_TRACE(style);
        ComboFixture f(style);
        // The editable combo's text field, or the read-only combo itself.
        wxWindow* field = f.combo->GetTextCtrl() ? static_cast<wxWindow*>(f.combo->GetTextCtrl())
                                                 : static_cast<wxWindow*>(f.combo);
        // Without a window manager the focus follows the pointer; the
        // frame's activation may hand it to another child once more.
        const wxRect rect = f.combo->GetScreenRect();
        wxUIActionSimulator().MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, 4));
        korr::testing::settle(3);
        // Asks for the focus again in each round until it is found on the combo or on a child of
        // it, since one SetFocus() may be overridden by the frame's activation. Returns false if
        // the time runs out.
        const auto focusInCombo = [&] {
            return korr::testing::settleUntil(
                [&] {
                    wxWindow* focus = wxWindow::FindFocus();
                    // A composite control names itself as the focused window.
                    if (focus && (focus == f.combo || f.combo->IsDescendant(focus)))
                        return true;
                    field->SetFocus();
                    return false;
                },
                korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle);
        };
        f.frame->Raise();
        if (!focusInCombo())
            GTEST_SKIP() << "the display gives the test window no focus";
        // No slot is connected to enterPressed yet, which is the condition for Enter to move on to
        // the next control.
        send(f.combo, keyDown(WXK_RETURN));
        EXPECT_TRUE(korr::testing::settleUntil([&] { return wxWindow::FindFocus() == f.next; },
                                               korr::testing::kEventWait,
                                               korr::testing::Round::YieldPendingIdle));
        if (!f.combo->GetTextCtrl())
            continue;

        // The field's own Enter event goes the same way.
        ASSERT_TRUE(focusInCombo());
        // Built by hand and sent to the field directly. The same event object is sent a second
        // time below, once a listener is connected.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(korr::testing::settleUntil([&] { return wxWindow::FindFocus() == f.next; },
                                               korr::testing::kEventWait,
                                               korr::testing::Round::YieldPendingIdle));

        // With a listener Enter is its, and the focus stays.
        int entered = 0;
        f.combo->enterPressed.connect([&] { ++entered; });
        // Again the focus has to return first, this time so that the final check can tell a focus
        // that stayed from one that had moved earlier.
        ASSERT_TRUE(focusInCombo());
        field->GetEventHandler()->ProcessEvent(enter);
        korr::testing::settle(3);
        EXPECT_EQ(entered, 1);
        EXPECT_NE(wxWindow::FindFocus(), f.next);
    }
}

TEST(ComboBox, WheelRemainderIsSharedByEveryCombo)
{
    ComboFixture f;
    ComboFixture g;
    // The remainder is shared state that outlives a single combo, so a part notch left by earlier
    // events would shift the sums below.
    ComboBox::wheelRemainder() = 0;
    f.combo->setSelection(1);
    g.combo->setSelection(1);
    // A rotation of 120 equals the wheel delta and is one full notch; smaller amounts have to add
    // up before the selection moves.
    const auto wheel = [](ComboBox* combo, int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    };
    // Half a notch down: the remainder becomes -60 and nothing moves. The next -60 makes it -120,
    // one full step, and the combo that gets this event takes it: g goes from 1 to 2 while f stays
    // at 1.
    wheel(f.combo, -60);
    EXPECT_EQ(f.combo->selection(), 1);
    wheel(g.combo, -60); // the other half notch, on another combo
    EXPECT_EQ(g.combo->selection(), 2);
    EXPECT_EQ(f.combo->selection(), 1);
    // A full notch up moves f from 1 to 0 and uses the rotation completely, so the remainder ends
    // at 0.
    wheel(f.combo, 120); // away from the user: up the list
    EXPECT_EQ(f.combo->selection(), 0);
    EXPECT_EQ(ComboBox::wheelRemainder(), 0);
}

TEST(ComboBox, DoubleClickCycles)
{
    ComboFixture f;
    f.combo->bindDoubleClickCycling();
    f.combo->bindDoubleClickCycling(); // replaces the first: one step a click
    f.combo->setSelection(1);
    const auto doubleClick = [&] {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetEventObject(f.combo);
        f.combo->GetEventHandler()->ProcessEvent(event);
    };
    // From 1 to 2, and the second double click wraps from the last item to 0. Had both bindings
    // stayed active, the first double click would already have stepped twice, from 1 past 2 to 0,
    // and the check for 2 would fail.
    doubleClick();
    EXPECT_EQ(f.combo->selection(), 2);
    doubleClick();
    EXPECT_EQ(f.combo->selection(), 0);
}

TEST(ComboBox, SizeForItemsFitsTheWidestText)
{
    ComboFixture f;
    const wxSize narrow = f.combo->sizeForItems();
    f.combo->append({"a considerably longer item than the others"});
    // Measured afresh from the items at each call. One longer item widens the result, while the
    // height stays as it was because the closed combo shows a single line.
    const wxSize wide = f.combo->sizeForItems();
    EXPECT_GT(wide.x, narrow.x);
    EXPECT_EQ(wide.y, narrow.y);
    // Applies the size just computed as the minimum in both directions. It has to be called again
    // after items change, since adding them is a separate step.
    f.combo->fitMinSizeToItems();
    EXPECT_EQ(f.combo->GetMinSize(), wide);
}

// The popup --------------------------------------------------------------------

TEST(ListViewComboPopup, KeysStepAndEnterChooses)
{
    // The list exists and takes keys without being shown, so its key handling can be tested with
    // no popup on the display.
    ComboFixture f;
    ListViewComboPopup* list = f.combo->popup();
    EXPECT_EQ(list->GetName(), "listBox");
    EXPECT_EQ(list->GetStringValue(), ""); // nothing chosen yet
    int chosen = 0;
    list->chosen.connect([&] { ++chosen; });
    // With no row highlighted, Up lands on row 0 instead of staying at -1. The Downs that follow
    // go to 1, then 2, and the third stays at 2.
    send(list, keyDown(WXK_UP)); // none selected: the first
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(list->current(), 0);
    send(list, keyDown(WXK_DOWN));
    send(list, keyDown(WXK_DOWN));
    send(list, keyDown(WXK_DOWN)); // the last stays
    EXPECT_EQ(list->current(), 2);
    // The list keeps two positions apart: current() is the highlighted row that keys and mouse
    // move, selection() the chosen one. Stepping through the list leaves the combo's value alone
    // until Enter.
    EXPECT_EQ(list->selection(), -1); // highlighted, not chosen
    // Enter turns the highlighted row into the chosen one and passes it on: the signal fires once,
    // and text and selection of the combo follow.
    send(list, keyDown(WXK_RETURN));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(list->selection(), 2);
    EXPECT_EQ(f.combo->text(), "bravo");
    EXPECT_EQ(f.combo->selection(), 2);
    // With a modifier the list leaves the key alone.
    send(list, keyDown(WXK_UP, WXK_NONE, 0, wxMOD_SHIFT));
    EXPECT_EQ(list->current(), 2);

    // Removing the items resets the highlight too, so a key that arrives on the empty list finds
    // no old row 2 to step from.
    list->clearItems();
    send(list, keyDown(WXK_DOWN)); // empty: nothing
    EXPECT_EQ(list->current(), -1);
}

TEST(ListViewComboPopup, OpeningStartsOnTheChosenItem)
{
    ComboFixture f;
    // Chosen before the list is opened, so opening has to place the highlight on row 1 itself; no
    // key or mouse event does it here.
    f.combo->setSelection(1);
    f.combo->ShowPopup();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return f.combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    // Enter at once keeps the choice (a stale cursor would clear it).
    send(f.combo->popup(), keyDown(WXK_RETURN));
    EXPECT_TRUE(korr::testing::settleUntil([&] { return !f.combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    EXPECT_EQ(f.combo->selection(), 1);
    EXPECT_EQ(f.combo->text(), "beta");
}

TEST(ListViewComboPopup, HoverHighlightsAndReleaseChooses)
{
    ComboFixture f;
    f.combo->ShowPopup();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return f.combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    ListViewComboPopup* list = f.combo->popup();
    // Where the rows are: the list's hit test tells the first point of row 2.
    wxPoint row2(-1, -1);
    // The rows have no usable positions until the shown list has been laid out, so the scan down
    // the column at x = 10 is repeated until row 2 is found. Two pixels are added to get off the
    // row's edge.
    ASSERT_TRUE(korr::testing::settleUntil(
        [&] {
            for (int y = 0; y < list->GetClientSize().y; ++y) {
                if (list->HitTest(wxPoint(10, y)) == 2) {
                    row2 = wxPoint(10, y + 2);
                    return true;
                }
            }
            return false;
        },
        korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle));
    // Positions are in the list's client coordinates, the same ones its hit test uses. The events
    // go to the list directly and the real pointer does not move.
    const auto mouse = [&](wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    };
    // Moving over a row moves both the list's visible highlight and current(), while the combo
    // still has no selection.
    mouse(wxEVT_MOTION, row2);
    EXPECT_EQ(list->current(), 2);
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_EQ(f.combo->selection(), -1);
    int chosen = 0;
    list->chosen.connect([&] { ++chosen; });
    // The release alone chooses, with no press sent before it. It does what Enter does and closes
    // the popup as well.
    mouse(wxEVT_LEFT_UP, row2);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(korr::testing::settleUntil([&] { return !f.combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    EXPECT_EQ(f.combo->selection(), 2);
    EXPECT_EQ(f.combo->text(), "bravo");
}

TEST(ListViewComboPopup, AdjustedSize)
{
    ComboFixture f;
    ListViewComboPopup* list = f.combo->popup();
    // The arguments are the minimum width, the preferred height and the greatest height. With no
    // minimum and ample room this gives the list's own natural size, the base for the two calls
    // below.
    const wxSize best = list->GetAdjustedSize(0, 0, 100000);
    EXPECT_GE(best.x, list->GetBestSize().x);
    EXPECT_GE(best.y, list->GetBestSize().y);
    // Narrower than the combo: widened; taller than the room: held to it.
    EXPECT_EQ(list->GetAdjustedSize(best.x + 50, 7, best.y - 5), wxSize(best.x + 50, best.y - 5));
    // A minimum width of 1 and spare height change nothing. The preferred height of 7 is ignored
    // in both calls: the items decide the height, not the caller's wish.
    EXPECT_EQ(list->GetAdjustedSize(1, 7, best.y + 100), best);

    // Open, every row shows whole: the point below the last row's top by a
    // row's height is still inside the list.
    f.combo->ShowPopup();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return f.combo->IsPopupShown(); },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
    int lastTop = -1;
    // Scans down the column for the first pixel of row 2, the last one, and repeats that until the
    // shown list has its layout.
    ASSERT_TRUE(korr::testing::settleUntil(
        [&] {
            for (int y = 0; y < list->GetClientSize().y; ++y) {
                if (list->HitTest(wxPoint(10, y)) == 2) {
                    lastTop = y;
                    return true;
                }
            }
            return false;
        },
        korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle));
    // Counts the pixels from the top that belong to row 0, which gives the height of a row. With
    // rows of 20 the last top is 40, and 40 + 20 = 60 must fit into the client height.
    int firstHeight = 0;
    while (list->HitTest(wxPoint(10, firstHeight)) == 0)
        ++firstHeight;
    EXPECT_LE(lastTop + firstHeight, list->GetClientSize().y);
    f.combo->HidePopup();
}

TEST(ListViewComboPopup, SetStringValue)
{
    ComboFixture f;
    ListViewComboPopup* list = f.combo->popup();
    // Sets the chosen row from a text by exact comparison. A text without a match does not keep
    // the old choice but drops it, so the value reads back as empty.
    list->SetStringValue("beta");
    EXPECT_EQ(list->selection(), 1);
    EXPECT_EQ(list->GetStringValue(), "beta");
    list->SetStringValue("Beta"); // letter case counts
    EXPECT_EQ(list->selection(), -1);
    EXPECT_EQ(list->GetStringValue(), "");
}

// Screenshots ------------------------------------------------------------------

namespace {

// Stands in for the system colours while a SystemColourScope holds it. The colours listed here
// differ from each other, so a sampled pixel tells which entry was painted: DarkFacePainting
// expects entry 13's blue as the outline with the focus and entry 16's grey without. Entries not
// listed keep the platform's colour.
RgbaColour comboDarkColour(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_WINDOW:
        return {30, 30, 30, 255};
    case wxSYS_COLOUR_WINDOWTEXT:
        return {230, 230, 230, 255};
    case 13:
        return {0, 120, 215, 255};
    case 14:
        return {255, 255, 255, 255};
    case 16:
        return {90, 90, 90, 255};
    case 17:
        return {140, 140, 140, 255};
    default:
        return platformSystemColour(entry);
    }
}

} // namespace

TEST(ComboBoxScreenshot, LightAndDarkWithTheListOpen)
{
    // Each picture in its theme as the program applies it.
    wxInitAllImageHandlers();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Set up before the fixture, so the combo is created under the theme it is photographed
        // in.
        korr::testing::ThemeScope theme(mode);
        ComboFixture f;
        f.combo->setSelection(1);
        f.combo->ShowPopup();
        ASSERT_TRUE(korr::testing::settleUntil([&] { return f.combo->IsPopupShown(); },
                                               korr::testing::kEventWait,
                                               korr::testing::Round::YieldPendingIdle));
        korr::testing::settle(10);
        // Screen rectangle around the combo and its open list, with two pixels more on each side
        // of the list. The sample point below has to subtract its origin: if it starts at x = 46
        // and the combo at 48, the combo begins at x = 2 in the picture.
        const wxRect shown =
            f.combo->GetScreenRect().Union(f.combo->popup()->GetScreenRect().Inflate(2));
        // With the list open the face takes the border colour (entry 16) once
        // it has painted again.
        const wxPoint inside = f.combo->GetScreenPosition() - shown.GetPosition() +
                               wxPoint(f.combo->GetSize().x / 2, 2);
        // Compares one pixel near the top of the face, halfway across, with the border colour. The
        // tolerance of 8 allows for small differences in how the display stores colours.
        const auto faceOpen = [&](const wxImage& shot) {
            return korr::testing::nearColour(wxColour(shot.GetRed(inside.x, inside.y),
                                                      shot.GetGreen(inside.x, inside.y),
                                                      shot.GetBlue(inside.x, inside.y)),
                                             systemColour(16), 8);
        };
        wxImage image;
        // Takes a new picture each round. The light theme accepts the first valid one; the dark
        // theme waits until the face has been repainted as open. The result is not checked here,
        // so on a timeout the last picture is still saved before the colour check below fails.
        korr::testing::settleUntil(
            [&] {
                image = captureScreen(shown);
                return image.IsOk() && (!mode || faceOpen(image));
            },
            korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle);
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(
            korr::testing::screenshotPath(mode ? "combo-box-dark.png" : "combo-box-light.png")
                .string(),
            wxBITMAP_TYPE_PNG);
        if (mode)
            EXPECT_TRUE(faceOpen(image));
        f.combo->HidePopup();
    }
}

TEST(ComboBox, TextFieldKeysNeverReachTheFrameHook)
{
    ComboFixture f(0);
    std::vector<int> hooked;
    // Records what climbs up to the frame and skips it, so the hook observes the keys without
    // consuming them.
    f.frame->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
        hooked.push_back(event.GetKeyCode());
        event.Skip();
    });
    wxWindow* field = f.combo->GetTextCtrl();
    ASSERT_TRUE(field);
    struct Case
    {
        int code;
        wxChar typed;
        int modifiers;
        bool reachesFrame;
    };
    // A key the field uses for editing stops at the combo: a letter alone or with Shift, Delete,
    // Home. A key that may be a command goes on to the frame: F5, Tab, a letter with Ctrl or Alt.
    // Delete is in both groups, since Shift+Delete goes on while plain Delete stays.
    const Case cases[] = {
        {'A', 'a', 0, false},
        {'A', 'A', wxMOD_SHIFT, false},
        {WXK_DELETE, WXK_NONE, 0, false},
        {WXK_HOME, WXK_NONE, 0, false},
        {WXK_F5, WXK_NONE, 0, true},
        {'A', 'a', wxMOD_CONTROL, true},
        {'A', 'a', wxMOD_ALT, true},
        {WXK_TAB, WXK_NONE, 0, true},
        {WXK_DELETE, WXK_NONE, wxMOD_SHIFT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        hooked.clear();
        // Built as a key-down and then given the hook's type, so code, character and modifiers are
        // filled in the same way as elsewhere.
        wxKeyEvent event = keyDown(c.code, c.typed, 0, c.modifiers);
        event.SetEventType(wxEVT_CHAR_HOOK);
        // The library sends the hook up the window tree from the focus.
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
        // The log is cleared for each case, so the size is 0 or 1; a 2 would mean that the frame
        // saw the same key twice.
        EXPECT_EQ(hooked.size(), c.reachesFrame ? 1u : 0u);
        // A key the field keeps goes on to the native control, and the
        // accelerators' lookup ends at the combo.
        if (!c.reachesFrame) {
            EXPECT_TRUE(event.GetSkipped());
            EXPECT_TRUE(f.combo->IsTopNavigationDomain(wxWindow::Navigation_Accel));
        }
    }
}

TEST(ComboBox, ThemeColours)
{
    // Palette and theme are both in place before the combo is built and are released after it, as
    // the combo takes its colours from them.
    korr::testing::SystemColourScope colours(&comboDarkColour);
    const wxColour window(30, 30, 30), windowText(230, 230, 230);
    // Dark (1) and another custom theme (2) give the list the window
    // colours; only the dark theme styles the combo's field.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ComboThemeScope theme(mode);
        ComboFixture f(0);
        EXPECT_EQ(f.combo->popup()->GetBackgroundColour(), window);
        EXPECT_EQ(f.combo->GetBackgroundColour(), window);
        // Under mode 2 the list's text colour and the field's colours are left unchecked, because
        // they are not set from this palette there.
        if (mode == 1) {
            EXPECT_EQ(f.combo->popup()->GetForegroundColour(), windowText);
            EXPECT_EQ(f.combo->GetTextCtrl()->GetBackgroundColour(), window);
            EXPECT_EQ(f.combo->GetTextCtrl()->GetForegroundColour(), windowText);
        }
    }
}

TEST(ComboBox, AClickOnTheButtonOpensTheListAndLeavesItOpen)
{
    ComboFixture f;
    f.combo->setSelection(0);
    const wxRect rect = f.combo->GetScreenRect();
    wxUIActionSimulator simulator;
    // Six pixels in from the right edge at half height, which is on the drop-down button.
    simulator.MouseMove(rect.GetRight() - 6, rect.y + rect.height / 2);
    korr::testing::settle(3);
    simulator.MouseClick();
    if (!korr::testing::settleUntil([&] { return f.combo->IsPopupShown(); },
                                    korr::testing::kEventWait,
                                    korr::testing::Round::YieldPendingIdle))
        GTEST_SKIP() << "the display passes no simulated clicks";
    // More rounds of events after the list has appeared, so that the rest of the click is handled
    // too. A list that opens on the press and closes again on the release would be caught here.
    korr::testing::settle(20);
    EXPECT_TRUE(f.combo->IsPopupShown());
    EXPECT_EQ(f.combo->selection(), 0);
    f.combo->HidePopup();
    korr::testing::settle(3);
}

TEST(ComboBox, DarkFacePainting)
{
    korr::testing::SystemColourScope colours(&comboDarkColour);
    ComboThemeScope theme(1);
    ComboFixture f;
    // The pointer away from the combo: no hover.
    wxUIActionSimulator().MouseMove(1000, 740);
    korr::testing::settle(3);
    f.combo->setHint("pick one");
    // An open list or a hovering pointer changes the colours of the face, so the pixel checks
    // below hold for the resting state alone.
    ASSERT_EQ(f.combo->faceState() & (kComboHovered | kComboPopupShown), 0);
    const wxSize size = f.combo->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends the memory DC before the bitmap is converted: while a bitmap is
        // selected into a DC its pixels are not to be read.
        wxMemoryDC dc(bitmap);
        f.combo->paintFace(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    const auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // Whether the new frame gets the focus depends on the display, so the expected outline is
    // derived from the combo's state instead of being forced.
    const bool focused = (f.combo->faceState() & kComboFocused) != 0;
    const wxColour border = focused ? wxColour(0, 120, 215) : wxColour(90, 90, 90);
    // Held to the face's width, so that size.x - button, the left edge of the button, cannot
    // become negative. The arrow is then computed from the same numbers the sample points use.
    const int button = std::min(f.combo->GetButtonSize().x, size.x);
    const ComboArrow arrow = comboArrow(size.x - button, button, size.y);
    // The arrow's middle in the arrow colour (the border's), the button face
    // and the face in the window colour, the outline in the border colour.
    const wxPoint middle((arrow.corners[0].x + arrow.corners[1].x) / 2, arrow.corners[0].y + 1);
    EXPECT_EQ(at(middle.x, middle.y), border);
    EXPECT_EQ(at(size.x - 2, 2), wxColour(30, 30, 30));
    EXPECT_EQ(at(size.x / 2, 2), wxColour(30, 30, 30));
    // A combo without a border style has no outline to sample.
    if ((f.combo->GetWindowStyleFlag() & wxBORDER_MASK) != wxBORDER_NONE) {
        EXPECT_EQ(at(0, size.y / 2), border);
    }
    // The empty value shows the hint in the grey text colour (entry 17).
    bool hintShown = false;
    // Searches the left half for one pixel near the hint's grey; a tolerance is needed because
    // glyph edges are blended. Within 20 of 140 neither the background (30), the grey border (90)
    // nor the blue one can match, so a hit must come from the text.
    for (int x = 0; x < size.x / 2 && !hintShown; ++x)
        for (int y = 0; y < size.y && !hintShown; ++y)
            hintShown = korr::testing::nearColour(at(x, y), wxColour(140, 140, 140), 20);
    EXPECT_TRUE(hintShown);
}

TEST(ComboBox, TypedKeysBeatTheAcceleratorsThroughTheDisplay)
{
    constexpr int kLetterCommand = 7201, kF5Command = 7202;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(700, 560), wxSize(300, 120));
    auto* editable = new ComboBox(frame, String(), {"alpha", "beta", "bravo"}, 0);
    auto* readOnly = new ComboBox(frame, String(), {"alpha", "beta", "bravo"}, wxCB_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editable, 0, wxEXPAND);
    sizer->Add(readOnly, 0, wxEXPAND);
    frame->SetSizer(sizer);
    // Q and B are the letters typed below, so each would fire a command if the accelerator table
    // saw it before the combo. F5 is the counter-check that must fire.
    wxAcceleratorEntry entries[] = {
        wxAcceleratorEntry(wxACCEL_NORMAL, 'Q', kLetterCommand),
        wxAcceleratorEntry(wxACCEL_NORMAL, 'B', kLetterCommand),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, kF5Command),
    };
    frame->SetAcceleratorTable(wxAcceleratorTable(3, entries));
    std::vector<int> commands;
    // An accelerator arrives as a menu event with the id of its entry, which makes this list the
    // record of the keys the combos did not keep.
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    frame->Show();
    frame->Layout();
    korr::testing::settle(3);

    // Without a window manager the display gives the keys to the window
    // under the pointer; a released Shift marks the keys as handled.
    int marks = 0;
    // Gives the focus to the window and counts released Shift keys on the control that receives
    // its keys: the text field of the editable combo, the read-only combo itself. The handler is
    // bound at each call, so call it once for a window.
    const auto focus = [&](wxWindow* window, wxWindow* marked) {
        marked->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_SHIFT)
                ++marks;
            event.Skip();
        });
        const wxRect rect = window->GetScreenRect();
        wxUIActionSimulator().MouseMove(rect.GetPosition() + wxPoint(rect.width / 3, 4));
        korr::testing::settle(3);
        return korr::testing::settleUntil(
            [&] {
                if (wxWindow::FindFocus() == window || window->IsDescendant(wxWindow::FindFocus()))
                    return true;
                frame->Raise();
                marked->SetFocus();
                return false;
            },
            korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle);
    };
    // Real input arrives later and perhaps in another window. A Shift press is therefore sent
    // after the keys: input is handled in order, so once its release is counted the keys before it
    // have been dealt with. False means the release was not seen in time.
    const auto keys = [&](const std::function<void(wxUIActionSimulator&)>& send) {
        wxUIActionSimulator simulator;
        send(simulator);
        // Read before Shift is sent, so that its release cannot already be part of the number.
        const int before = marks;
        simulator.KeyDown(WXK_SHIFT);
        simulator.KeyUp(WXK_SHIFT);
        const bool arrived =
            korr::testing::settleUntil([&] { return marks > before; }, korr::testing::kEventWait,
                                       korr::testing::Round::YieldPendingIdle);
        korr::testing::settle(3);
        return arrived;
    };

    if (!focus(editable, editable->GetTextCtrl())) {
        frame->Destroy();
        GTEST_SKIP() << "the display gives the test window no focus";
    }
    // Doubles as the test of the display: if even the marker does not arrive, the run is skipped,
    // not failed.
    if (!keys([](wxUIActionSimulator& s) { s.Char('q'); })) {
        frame->Destroy();
        GTEST_SKIP() << "the display gave the keys to another window";
    }
    EXPECT_EQ(editable->text(), "q");
    EXPECT_TRUE(commands.empty());
    // Shows that the accelerator table works at all. Without it the empty command list after the q
    // would prove nothing.
    ASSERT_TRUE(keys([](wxUIActionSimulator& s) { s.Char(WXK_F5); }));
    EXPECT_EQ(commands, std::vector<int>{kF5Command});

    // The read-only combo takes the focus from the field (its list is a
    // child window) and its initial search the letter.
    commands.clear();
    // An assertion and no skip this time, since the display has already shown above that it
    // delivers focus and keys.
    ASSERT_TRUE(focus(readOnly, readOnly));
    ASSERT_TRUE(keys([](wxUIActionSimulator& s) { s.Char('b'); }));
    EXPECT_EQ(editable->text(), "q");
    EXPECT_EQ(readOnly->text(), "beta");
    EXPECT_TRUE(commands.empty());
    // The b selected the first match, beta at 1, as nothing was selected before. Down steps on to
    // bravo at 2 without opening the list.
    ASSERT_TRUE(keys([](wxUIActionSimulator& s) { s.Char(WXK_DOWN); }));
    EXPECT_EQ(readOnly->text(), "bravo");
    frame->Destroy();
    korr::testing::settle(3);
}
