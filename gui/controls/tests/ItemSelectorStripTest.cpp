// The item selector strip: its layout from the item texts, items and their
// numbering, selecting by value, the exclusive mode, the pointer's press and
// drag, the keys, and the painted look.
#include "gui/controls/ItemSelectorStrip.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

using Item = ItemSelectorStrip::Item;

// Each text gets its position as value: itemsOf({"a", "b"}) gives "a" the value 0 and "b" the
// value 1, which is why Variant(1) stands for the second item in the tests. Counting starts again
// at 0 on each call, so the items of two calls share values. The index member is not set here;
// numbering is the strip's work.
std::vector<Item> itemsOf(std::initializer_list<const char*> texts)
{
    std::vector<Item> items;
    int value = 0;
    for (const char* text : texts)
        items.emplace_back(String(text), Variant(value++));
    return items;
}

// The strip sits between two buttons so that the focus has somewhere to go on both sides. Tests
// drive it by handing events straight to its handler and read the result from selection(), the
// cursor, the hover and the number of changes.
class StripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "strip", wxPoint(40, 40), wxSize(400, 120));
        panel = new wxPanel(frame);
        // wxWidgets takes the tab order from the order of creation, so "before", strip, "after"
        // must be created in this sequence; the focus test relies on it.
        before = new wxButton(panel, wxID_ANY, "before");
        strip = new ItemSelectorStrip(panel);
        after = new wxButton(panel, wxID_ANY, "after");
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(before);
        sizer->Add(strip);
        sizer->Add(after);
        panel->SetSizer(sizer);
        // Counts every emission from here on. A test that wants the count of one step sets changes
        // back to 0 first.
        strip->changed.connect([this] { ++changes; });
        frame->Show();
    }
    void TearDown() override
    {
        // Destroy() on a frame only schedules the deletion. The settling below gives the event
        // loop the rounds to carry it out before the next test builds its own frame.
        frame->Destroy();
        korr::testing::settle(3);
    }
    // One flag per item in strip order, so a single comparison checks the items that must be off
    // as well as those that must be on.
    std::vector<bool> selection() const
    {
        std::vector<bool> flags;
        for (const Item& item : strip->items())
            flags.push_back(item.selected());
        return flags;
    }
    // Client x of the middle of a cell.
    int cellX(int index) const { return index * strip->cellWidth() + strip->cellWidth() / 2; }
    // The handler is called directly, so the effect is complete on return and the real pointer
    // plays no part. Motion events report the left button as held even when a test only hovers.
    // The strip therefore has to know a drag from the press it saw, not from this flag.
    void mouse(wxEventType type, int x)
    {
        wxMouseEvent event(type);
        event.SetEventObject(strip);
        event.m_x = x;
        event.m_y = strip->stripHeight() / 2;
        event.m_leftDown = type != wxEVT_LEFT_UP && type != wxEVT_LEAVE_WINDOW;
        strip->GetEventHandler()->ProcessEvent(event);
    }
    // Shift is the one modifier that gets into the event; others in the mask are dropped.
    void key(int code, int modifiers = wxMOD_NONE)
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.SetEventObject(strip);
        event.m_keyCode = code;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        strip->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxButton* before = nullptr;
    ItemSelectorStrip* strip = nullptr;
    wxButton* after = nullptr;
    int changes = 0;
};

TEST_F(StripTest, NewStripHasNothingToToggle)
{
    EXPECT_EQ(strip->itemCount(), 0);
    // -1 stands for "no item" for both the cursor and the hover.
    EXPECT_EQ(strip->cursor(), -1);
    EXPECT_EQ(strip->hover(), -1);
    EXPECT_FALSE(strip->exclusive());
    EXPECT_TRUE(strip->AcceptsFocusFromKeyboard());
    EXPECT_TRUE(strip->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(strip->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    key(WXK_RETURN);
    key(WXK_SPACE);
    EXPECT_EQ(changes, 0);
    // With no items index 0 is already out of range: toggle() answers false and gives no signal,
    // as the count below confirms.
    EXPECT_FALSE(strip->toggle(0));
    EXPECT_FALSE(strip->isValueSelected(Variant(0)));
    strip->selectValues({Variant(0)});
    EXPECT_EQ(changes, 0);
}

TEST_F(StripTest, CellsFitTheWidestTextAndTheStripNeverGrowsTaller)
{
    strip->addItems(itemsOf({"A", "BB", "CCC"}));
    wxClientDC dc(strip);
    dc.SetFont(strip->GetFont());
    const int charHeight = dc.GetCharHeight();
    // Integer arithmetic: a character width of 7 gives 14 / 3 = 4. With a character height of 15
    // the strip is then 15 + (1 + 4) * 2 = 25 high.
    const int padding = dc.GetCharWidth() * 2 / 3;
    EXPECT_EQ(strip->cellWidth(), dc.GetTextExtent("CCC").x + charHeight + 3);
    EXPECT_EQ(strip->stripHeight(), charHeight + (1 + padding) * 2);
    // Neighbouring cells share a border line, so the cells take 3 * cellWidth and one more pixel
    // closes the last one.
    EXPECT_EQ(strip->GetMinSize(), wxSize(3 * strip->cellWidth() + 1, strip->stripHeight()));
    // -1 leaves the width unlimited; the height is the same in both limits, so a sizer may widen
    // the strip but not make it taller.
    EXPECT_EQ(strip->GetMaxSize(), wxSize(-1, strip->stripHeight()));

    struct Case
    {
        int x;
        int item;
    };
    // Cell i covers x from i * w to (i + 1) * w - 1. With w = 30, x = 29 is still item 0 and x =
    // 30 is item 1. The closing border line at 3 * w = 90 belongs to no item.
    const int w = strip->cellWidth();
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{w - 1, 0}, Case{w, 1}, Case{3 * w - 1, 2},
                          Case{3 * w, -1}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(strip->itemAt(c.x), c.item);
    }
}

TEST_F(StripTest, AppendingNumbersEveryItemFromZero)
{
    strip->addItems(itemsOf({"a", "b", "c"}));
    std::vector<Item> more = itemsOf({"d", "e"});
    // A stale number in the caller's item. The strip has to give its own copy the next free
    // position, 3, and leave this 7 alone.
    more[0].index = 7;
    strip->addItems(more);
    ASSERT_EQ(strip->itemCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(strip->items()[static_cast<std::size_t>(i)].index, i);
    EXPECT_EQ(strip->items()[3].text, "d");
    EXPECT_EQ(more[0].index, 7); // the caller's items are copied
}

TEST(StripItem, MovingTakesTheValueAndCopyingDuplicatesIt)
{
    Item source("label", Variant(String("payload")), "tip");
    source.flag = true;
    source.index = 4;
    // The copy needs a value of its own: the move from source further down empties source, while
    // copy must still have "payload" to hand on.
    Item copy(source);
    EXPECT_EQ(copy.data, source.data);
    EXPECT_EQ(source.data.toString(), "payload");

    Item moved(std::move(source));
    EXPECT_EQ(moved.data.toString(), "payload");
    EXPECT_EQ(moved.text, "label");
    EXPECT_EQ(moved.tooltip(), "tip");
    EXPECT_TRUE(moved.selected());
    EXPECT_EQ(moved.index, 4);
    // Reading source after the move is intended. The item's move empties the value and leaves the
    // text, and this pins down both halves.
    EXPECT_TRUE(source.data.isEmpty());
    EXPECT_EQ(source.text, "label"); // texts are copied, not taken

    Item assigned;
    // Move assignment has to follow the same rule as the move constructor.
    assigned = std::move(copy);
    EXPECT_EQ(assigned.value().toString(), "payload");
    EXPECT_TRUE(copy.data.isEmpty());
}

TEST_F(StripTest, SelectingByValue)
{
    // Items 0..3 carry the values 10, 20, 20, 30.
    std::vector<Item> items = itemsOf({"a", "b", "c", "d"});
    // The value 20 occurs twice, so a search that stopped at the first match would be noticed.
    const int values[] = {10, 20, 20, 30};
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].data = Variant(values[i]);
    strip->addItems(items);
    strip->setExclusive(true); // not consulted by selecting by value

    struct Case
    {
        const char* name;
        std::vector<Variant> values;
        std::vector<bool> selected;
        int changes;
    };
    // The cases run in order on one strip, each starting from the selection the one before left.
    // The second expects no change because the first has already selected 20. One call gives at
    // most one signal however many items flip: "several values" flips all four and still counts 1.
    const Case cases[] = {
        {"equal values check both", {Variant(20)}, {false, true, true, false}, 1},
        {"the same list again changes nothing", {Variant(20)}, {false, true, true, false}, 0},
        {"several values", {Variant(30), Variant(10)}, {true, false, false, true}, 1},
        {"unknown values uncheck", {Variant(99)}, {false, false, false, false}, 1},
        {"all", {Variant(10), Variant(20), Variant(30)}, {true, true, true, true}, 1},
        {"an empty list unchecks every item", {}, {false, false, false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        strip->selectValues(c.values);
        EXPECT_EQ(selection(), c.selected);
        EXPECT_EQ(changes, c.changes);
    }

    // Called with exclusive mode still on, this leaves just the first item checked, for the
    // queries below.
    strip->setCheckedValues({Variant(10)});
    EXPECT_TRUE(strip->isChecked(Variant(10)));
    EXPECT_FALSE(strip->isValueSelected(Variant(20))); // only unchecked items carry it
    EXPECT_FALSE(strip->isValueSelected(Variant(11)));
    EXPECT_EQ(strip->selectedValues(), std::vector<Variant>{Variant(10)});
}

TEST_F(StripTest, SelectingTheValuesInForceRepaintsNothing)
{
    strip->addItems(itemsOf({"a", "b"}));
    int paints = 0;
    strip->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        // Skipping lets the strip's own paint handler run as well; this one just counts.
        event.Skip();
    });
    // A real change, which should bring at least one paint. It shows that paints can be counted on
    // this display at all.
    strip->selectValues({Variant(1)});
    strip->Update();
    korr::testing::settle(3);
    // Without paint events the final check for 0 would pass and prove nothing, so the test is
    // skipped instead.
    if (paints == 0)
        GTEST_SKIP() << "the display sends no paint events";
    paints = 0;
    // Value 1 is selected already, so the strip has to compare before it asks for a repaint.
    strip->selectValues({Variant(1)});
    strip->Update();
    korr::testing::settle(3);
    EXPECT_EQ(paints, 0);
}

TEST_F(StripTest, TogglingAndSettingWithAndWithoutExclusiveMode)
{
    strip->addItems(itemsOf({"a", "b", "c"}));
    // toggle() returns the state the item has afterwards: on gives true, and the second call
    // switches it off and gives false.
    EXPECT_TRUE(strip->toggle(1));
    EXPECT_FALSE(strip->toggle(1));
    EXPECT_EQ(changes, 2);
    strip->setSelected(0, true);
    strip->setSelected(2, true);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, true}));
    changes = 0;
    // Neither an unchanged state nor an index past the last item may give a signal.
    strip->setSelected(2, true); // unchanged
    strip->setSelected(5, true); // no item
    EXPECT_EQ(changes, 0);

    strip->setExclusive(true);
    // Switching one item on in exclusive mode clears the others, here items 0 and 2.
    strip->setSelected(1, true);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    strip->setSelected(1, false); // never switched off
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    // The answer is still the item's state afterwards. In exclusive mode the selected item stays
    // on, so toggling it gives true here, where the same call gave false above.
    EXPECT_TRUE(strip->toggle(1));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
}

TEST_F(StripTest, ExclusiveClicksMoveTheSelectionAndNeverUnselect)
{
    strip->addItems(itemsOf({"a", "b", "c"}));
    strip->setExclusive(true);
    struct Case
    {
        int cell;
        std::vector<bool> selected;
    };
    // Cell 0 is clicked twice in a row: the second click would unselect it in the normal mode and
    // must leave it on here.
    for (const Case& c : {Case{0, {true, false, false}}, Case{0, {true, false, false}},
                          Case{2, {false, false, true}}}) {
        SCOPED_TRACE(c.cell);
        mouse(wxEVT_LEFT_DOWN, cellX(c.cell));
        mouse(wxEVT_LEFT_UP, cellX(c.cell));
        EXPECT_EQ(selection(), c.selected);
        EXPECT_EQ(strip->cursor(), c.cell);
    }
    // A double click acts as a second click.
    mouse(wxEVT_LEFT_DCLICK, cellX(2));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));

    // A drag carries the one selection along; a lost capture ends the drag.
    mouse(wxEVT_LEFT_DOWN, cellX(0));
    // Cell 0 was selected by the press. Moving on to cell 1 selects that one and clears cell 0, so
    // a drag too keeps to one selected item.
    mouse(wxEVT_MOTION, cellX(1));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    wxMouseCaptureLostEvent lost(strip->GetId());
    strip->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(strip->dragging());
    // The event still claims a held button, but the drag ended with the capture, so cell 2 must
    // not be selected.
    mouse(wxEVT_MOTION, cellX(2));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    // The release arrives with no drag under way.
    mouse(wxEVT_LEFT_UP, cellX(2));
}

TEST_F(StripTest, DraggingGivesEveryPassedCellThePressedCellsState)
{
    strip->addItems(itemsOf({"a", "b", "c", "d", "e"}));
    struct Case
    {
        const char* name;
        std::vector<bool> before;
        std::vector<int> path; // cells the pointer moves over after the press on the first
        std::vector<bool> after;
    };
    // The press flips the first cell, and the drag then sets the cells it passes to that new state
    // instead of flipping each. In "on cells turn off" the press turns 4 off; 3 and 1 follow, and
    // 2, off already, stays off. In "a quick move fills the gap" one motion goes from 1 to 4, and
    // 2 and 3 must be set although no event fell on them.
    const Case cases[] = {
        {"off cells turn on",
         {false, false, false, false, false},
         {0, 1, 2, 3},
         {true, true, true, true, false}},
        {"on cells turn off",
         {true, true, false, true, true},
         {4, 3, 2, 1},
         {true, false, false, false, false}},
        {"a quick move fills the gap",
         {false, false, false, false, false},
         {1, 4},
         {false, true, true, true, true}},
        {"beyond the end counts as the last cell",
         {false, false, false, false, false},
         {3, 99},
         {false, false, false, true, true}},
        {"back again leaves the state",
         {false, false, false, false, false},
         {2, 3, 2},
         {false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets each item by itself to the starting state. This needs the normal mode, since
        // exclusive mode would allow just one selected item.
        for (int i = 0; i < strip->itemCount(); ++i)
            strip->setSelected(i, c.before[static_cast<std::size_t>(i)]);
        mouse(wxEVT_LEFT_DOWN, cellX(c.path.front()));
        // Dragging starts with the press, before any motion.
        EXPECT_TRUE(strip->dragging());
        for (std::size_t i = 1; i < c.path.size(); ++i)
            mouse(wxEVT_MOTION, c.path[i] == 99 ? strip->cellWidth() * 9 : cellX(c.path[i]));
        mouse(wxEVT_LEFT_UP, cellX(c.path.back()));
        EXPECT_FALSE(strip->dragging());
        // The capture must be given back at the release, or later mouse input would keep going to
        // the strip.
        EXPECT_FALSE(strip->HasCapture());
        EXPECT_EQ(selection(), c.after);
    }

    // Without the button the pointer only hovers; leaving clears the hover.
    strip->selectValues({});
    mouse(wxEVT_MOTION, cellX(1));
    mouse(wxEVT_MOTION, cellX(3));
    EXPECT_EQ(strip->hover(), 3);
    EXPECT_EQ(selection(), std::vector<bool>(5, false));
    // Leaving has to clear the hover itself, as no motion over the strip follows it.
    mouse(wxEVT_LEAVE_WINDOW, -5);
    EXPECT_EQ(strip->hover(), -1);
}

TEST_F(StripTest, AReceiverOfAChangeMayDestroyTheStrip)
{
    // The change that destroys it: the press, the n-th cell of a drag, or
    // the second click of a double click (0: press, release, double click).
    for (const int destroyingChange : {1, 2, 0}) {
        SCOPED_TRACE(destroyingChange);
        // A strip of its own, so that the fixture's strip and its change counter stay out of this.
        auto* doomed = new ItemSelectorStrip(panel);
        doomed->addItems(itemsOf({"a", "b", "c", "d"}));
        // Turns false once the strip is gone, whereas the raw pointer would dangle.
        GuardedPtr<ItemSelectorStrip> alive(doomed);
        int seen = 0;
        // Destroy() on a child window deletes it at once, so the strip goes away in the middle of
        // its own event handler. After giving the signal it must not touch its members unless it
        // has found itself still alive.
        doomed->changed.connect([&seen, doomed, destroyingChange] {
            if (++seen == (destroyingChange == 0 ? 2 : destroyingChange))
                doomed->Destroy();
        });
        // Reads the strip, so it may be called only while the strip exists; that is why the motion
        // below depends on alive.
        const auto send = [doomed](wxEventType type, int x) {
            wxMouseEvent event(type);
            event.SetEventObject(doomed);
            event.m_x = x;
            event.m_y = doomed->stripHeight() / 2;
            event.m_leftDown = type != wxEVT_LEFT_UP;
            doomed->GetEventHandler()->ProcessEvent(event);
        };
        const int w = doomed->cellWidth();
        // This press is the first change. For destroyingChange 1 it already ends the strip, and no
        // further event is sent.
        send(wxEVT_LEFT_DOWN, w / 2);
        if (destroyingChange == 0) {
            send(wxEVT_LEFT_UP, w / 2);
            send(wxEVT_LEFT_DCLICK, w / 2);
        } else if (alive) {
            // One motion from cell 0 to cell 3 passes cells 1, 2 and 3. For destroyingChange 2 the
            // strip dies at cell 1, in the middle of that loop.
            send(wxEVT_MOTION, 3 * w + w / 2);
        }
        EXPECT_FALSE(alive);
        // No signal may follow the one that destroyed the strip: after 2 the cells still to be
        // passed must stay silent.
        EXPECT_EQ(seen, destroyingChange == 0 ? 2 : destroyingChange);
    }
}

TEST_F(StripTest, HoveringShowsTheItemsTooltip)
{
    std::vector<Item> items = itemsOf({"a", "b"});
    // Gives the second item something to show; the first has no second text.
    items[1].secondText = "second";
    strip->addItems(items);
    mouse(wxEVT_MOTION, cellX(1));
    ASSERT_NE(strip->GetToolTip(), nullptr);
    EXPECT_EQ(strip->GetToolTip()->GetTip(), "second");
    mouse(wxEVT_MOTION, cellX(0));
    // The tooltip has to be removed over an item without one, or the neighbour's text would stay.
    EXPECT_EQ(strip->GetToolTip(), nullptr);
}

TEST_F(StripTest, KeysToggleTheCursor)
{
    strip->addItems(itemsOf({"a", "b", "c"}));
    // Space both places the cursor on item 0 and toggles that item.
    key(WXK_SPACE); // no cursor yet: the first item
    EXPECT_EQ(strip->cursor(), 0);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    key(WXK_RIGHT);
    key(WXK_RIGHT);
    EXPECT_EQ(strip->cursor(), 2);
    // Three toggles of item 2 go on, off, on. If the numpad's Enter did nothing, the two that
    // follow would leave it off.
    key(WXK_NUMPAD_ENTER);
    key(WXK_RETURN);
    key(WXK_RETURN);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, true}));
    key(WXK_LEFT);
    EXPECT_EQ(strip->cursor(), 1);
    // Other keys are passed on.
    wxKeyEvent other = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    // Built here and not through key(), because the skipped state must be read from the event
    // afterwards.
    other.m_keyCode = 'A';
    other.SetEventObject(strip);
    strip->GetEventHandler()->ProcessEvent(other);
    EXPECT_TRUE(other.GetSkipped());
}

TEST_F(StripTest, ArrowsAtTheEndsAndTabMoveTheFocus)
{
    strip->addItems(itemsOf({"a", "b", "c"}));
    panel->Layout();
    // Asks for the focus again in each round until the window has it, since a display may grant it
    // late or drop a request.
    const auto focusOn = [](wxWindow* window) {
        return korr::testing::settleUntil(
            [&] {
                if (wxWindow::FindFocus() == window)
                    return true;
                window->SetFocus();
                return false;
            },
            korr::testing::kDisplayWait, korr::testing::Round::Yield);
    };
    frame->Raise();
    if (!focusOn(strip))
        GTEST_SKIP() << "the display gives the test window no focus";
    struct Case
    {
        const char* name;
        int cursor;
        int code;
        int modifiers;
        wxWindow* focus;
    };
    // Tab is pressed from the middle item to show that it leaves the strip at once and does not
    // step through the items.
    const Case cases[] = {
        {"Left at the first item", 0, WXK_LEFT, wxMOD_NONE, before},
        {"Right at the last item", 2, WXK_RIGHT, wxMOD_NONE, after},
        {"Tab", 1, WXK_TAB, wxMOD_NONE, after},
        {"Shift+Tab", 1, WXK_TAB, wxMOD_SHIFT, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has moved the focus to a button, so it is fetched back each time.
        ASSERT_TRUE(focusOn(strip));
        // Ends because moveCursor() goes one item at a time towards the goal. From -1 the first
        // step lands on item 0.
        while (strip->cursor() != c.cursor)
            strip->moveCursor(strip->cursor() < c.cursor ? 1 : -1);
        key(c.code, c.modifiers);
        korr::testing::settle(3);
        EXPECT_EQ(wxWindow::FindFocus(), c.focus);
        // Leaving the strip keeps the cursor where it was.
        EXPECT_EQ(strip->cursor(), c.cursor);
    }
}

TEST_F(StripTest, MovingTheCursor)
{
    strip->addItems(itemsOf({"a", "b"}));
    // With no cursor the distance is ignored: 5 would be past the end of two items, yet the cursor
    // lands on item 0.
    EXPECT_TRUE(strip->moveCursor(5)); // no cursor yet: the first item
    EXPECT_EQ(strip->cursor(), 0);
    // False means that nothing moved: the cursor stops at either end and does not wrap round.
    EXPECT_FALSE(strip->moveCursor(-1));
    EXPECT_TRUE(strip->moveCursor(1));
    EXPECT_FALSE(strip->moveCursor(1));
    EXPECT_EQ(strip->cursor(), 1);
}

TEST_F(StripTest, PaintsSelectedHoveredAndPlainCells)
{
    strip->addItems(itemsOf({"one", "two", "three", "four", "five"}));
    strip->setSelected(1, true);
    strip->setSelected(2, true);
    mouse(wxEVT_MOTION, cellX(3));
    panel->Layout();
    korr::testing::settle(3);
    const wxColour background = strip->GetBackgroundColour();
    // The highlight, moved until the highlight text reads on it.
    const wxColour selected =
        toColour(ui::groundUnderText(RgbaColour::fromWxColour(systemColour(13)),
                                     RgbaColour::fromWxColour(systemColour(14)), 4.5));
    EXPECT_GE(ui::contrastRatio(RgbaColour::fromWxColour(selected),
                                RgbaColour::fromWxColour(systemColour(14))),
              4.5);
    const wxColour hovered = systemColour(20);
    // The expected colour of a selected cell on a disabled strip, the same half-and-half mix the
    // strip has to paint.
    const wxColour dimmed = mixColours(background, selected, 0.5);
    struct Case
    {
        bool enabled;
        int hover;
        std::vector<wxColour> cells;
    };
    // The hover colour replaces the ground of a plain cell but is mixed half and half into a
    // selected one, so that the selection still shows under the pointer. In the second case cell 2
    // is both selected and hovered.
    const Case cases[] = {
        {true, 3, {background, selected, selected, hovered, background}},
        {true,
         2,
         {background, selected, mixColours(hovered, selected, 0.5), background, background}},
        // Disabled: selected cells are half way to the background, hover shows nothing.
        {false, 2, {background, dimmed, dimmed, background, background}},
        {false, 3, {background, dimmed, dimmed, background, background}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.enabled << " " << c.hover);
        strip->Enable(c.enabled);
        // Handed straight to the handler, so the hover also moves on the disabled strip. The cells
        // must then show no trace of it.
        mouse(wxEVT_MOTION, cellX(c.hover));
        ASSERT_EQ(strip->hover(), c.hover);
        wxBitmap shot;
        // Renders the strip into a bitmap, which lets single pixels be read below.
        renderWindowToBitmap(strip, shot, 24);
        const wxImage image = shot.ConvertToImage();
        const auto pixel = [&](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        for (int cell = 0; cell < 5; ++cell) {
            SCOPED_TRACE(cell);
            // Near the cell's top left corner, inside its border, away from the text.
            EXPECT_EQ(pixel(cell * strip->cellWidth() + 2, 2),
                      c.cells[static_cast<std::size_t>(cell)]);
        }
        // Neighbours share one border line of the button shadow colour.
        EXPECT_EQ(pixel(strip->cellWidth(), 3), systemColour(16));
    }
}

} // namespace
