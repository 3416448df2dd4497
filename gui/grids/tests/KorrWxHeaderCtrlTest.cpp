// The header control: its item records, their conversion and copying, the
// events with their vetoes (by synthetic mouse events), and screenshots of
// the native look and the dark theme at 100 % and 150 % with pixel checks of
// where captions and sort marks go (screenshots/header-<look>-<scale>.png).
#include "gui/grids/KorrWxHeaderCtrl.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Collects the debug lines written while it lives.
class LogCapture : public wxLog
{
public:
    // SetActiveTarget hands back the target it replaces, which the destructor needs. `lines` is
    // declared before `previous_`, so it is already built when this object starts to receive
    // records.
    LogCapture() : previous_(wxLog::SetActiveTarget(this)) {}
    // Puts the earlier target back without deleting it. Nested captures must therefore end in the
    // reverse order of their creation, which scoping them as locals guarantees.
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    std::vector<wxString> lines;

protected:
    // Overrides the record-level hook, so `text` arrives as it was logged, with no time stamp or
    // level prefix in front. That is what lets a test compare a whole line for equality.
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        // Other levels are dropped here and not passed on to the previous target, so an error
        // logged during a capture leaves no trace in `lines`.
        if (level == wxLOG_Debug)
            lines.push_back(text);
    }

private:
    // Not owned; held to be reinstalled.
    wxLog* previous_;
};

// A header of three items 50 pixels wide, 30 high, 200 wide.
class HeaderCtrlFixture : public ::testing::Test
{
protected:
    // Lays the items out at 0..49, 50..99 and 100..149, which leaves 150..199 as empty strip. The
    // x positions in the fixture's tests count on these numbers. The frame is never shown, so
    // these tests run without anything on screen.
    void SetUp() override
    {
        // The raw pointers need no deletion of their own: the frame owns the panel and the panel
        // owns the header.
        frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(300, 100));
        header = new KorrWxHeaderCtrl(new wxPanel(frame), "header");
        header->SetSize(0, 0, 200, 30);
        for (int i = 0; i < 3; ++i) {
            header->insertItem(i, String(wxString::Format("c%d", i)));
            // Has to follow the insertion, because a new item starts at 80 pixels whatever width
            // was asked for.
            header->setItemWidth(i, 50);
        }
        // One handler serves all five event types and tells them apart by GetEventType(), so
        // `events` holds them in the order in which they were sent.
        for (const auto& type :
             {KORR_EVT_HEADER_CLICK, KORR_EVT_HEADER_RIGHT_CLICK, KORR_EVT_HEADER_BEGIN_RESIZE,
              KORR_EVT_HEADER_RESIZING, KORR_EVT_HEADER_END_RESIZE})
            header->Bind(type, [this](KorrWxHeaderEvent& event) {
                // Recorded before the veto, so a vetoed event still appears in `events`. Item,
                // width and caption are copied out because the event object is gone once the
                // handler returns.
                events.push_back(
                    {event.GetEventType(), event.item(), event.width(), event.headerItem().text});
                // With `vetoType` left at wxEVT_NULL no event matches and everything is allowed.
                if (vetoType == event.GetEventType())
                    event.Veto();
            });
    }
    void TearDown() override { frame->Destroy(); }

    // Feeds one mouse event straight into the header's handler chain. ProcessEvent runs
    // synchronously, so whatever the header sends in answer is in `events` when this returns.
    void mouse(wxEventType type, int x, int y = 10)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        // A motion is sent with the button held, so a move made through this helper is part of a
        // drag and not a hover. Presses need the flag too, while both kinds of release go out
        // without it.
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
        event.SetEventObject(header);
        header->GetEventHandler()->ProcessEvent(event);
    }

    // One received header event, reduced to the values the tests compare. The defaulted == lets a
    // test check a whole sequence, order and length included, with a single EXPECT_EQ.
    struct Sent
    {
        wxEventType type;
        int item;
        int width;
        String text;
        bool operator==(const Sent&) const = default;
    };

    wxFrame* frame = nullptr;
    KorrWxHeaderCtrl* header = nullptr;
    std::vector<Sent> events;
    // The event type the fixture's handler refuses. A test sets it before sending the mouse
    // events.
    wxEventType vetoType = wxEVT_NULL;
};

} // namespace

// Runs the conversion over a table of masks and values, with the theme flag passed in so that the
// rows don't depend on the application's state, and then checks the overload that looks the theme
// up itself.
TEST(HeaderItemTest, ToHdItemSetsTheBitsTheMaskAsksFor)
{
    struct Case
    {
        const char* name;
        int mask;
        int state;
        int alignment;
        int sort;
        bool themed;
        int expectedMask;
        int expectedFmt;
        int expectedState;
    };
    // In each row 0x0004 is in the resulting mask and 0x4000 in the format; the rest is added on
    // top. Ascending with an image gives 0x4000 + 0x0800 + 0x0400 = 0x4C00, and the theme adds
    // 0x8000 to make 0xCC00. Alignment 2 reaches the format only with 0x40 in the mask, hence
    // 0x4000 in the first row and 0x4002 in the second. A sort value of 3 draws no mark, and state
    // 2 is reduced to 0.
    const Case cases[] = {
        {"default item", 0, 0, 2, 0, false, 0x0004, 0x4000, 0},
        {"default item with alignment", 0x40, 0, 2, 0, false, 0x0004, 0x4002, 0},
        {"text item, left", 0x42, 0, 0, 0, false, 0x0006, 0x4000, 0},
        {"right", 0x40, 0, 1, 0, false, 0x0004, 0x4001, 0},
        {"ascending with image", 0x04, 0, 2, 1, false, 0x0024, 0x4C00, 0},
        {"ascending with image, themed", 0x04, 0, 2, 1, true, 0x0024, 0xCC00, 0},
        {"descending", 0, 0, 2, 2, false, 0x0004, 0x4200, 0},
        {"unknown sort value", 0, 0, 2, 3, false, 0x0004, 0x4000, 0},
        {"focused", 0x01, 1, 2, 0, false, 0x0204, 0x4000, 1},
        {"state without focus", 0x01, 2, 2, 0, false, 0x0204, 0x4000, 0},
        {"focus bit without the state flag", 0, 1, 2, 0, false, 0x0004, 0x4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caption, image and width are filled in for each row whatever its mask says, so the
        // checks below show which of them get through unasked.
        KorrWxHeaderItem item;
        item.mask = c.mask;
        item.state = c.state;
        item.alignment = c.alignment;
        item.sortIndicator = c.sort;
        item.text = "Speed";
        item.image = 3;
        item.width = 500;
        const HdItem hd = toHdItem(item, c.themed);
        EXPECT_EQ(hd.mask, c.expectedMask);
        EXPECT_EQ(hd.fmt, c.expectedFmt);
        EXPECT_EQ(hd.state, c.expectedState);
        // The image index is copied even when the mask has no image flag; what changes with the
        // flag is the mask and format bits.
        EXPECT_EQ(hd.iImage, 3);
        // The width is never taken from an item.
        EXPECT_EQ(hd.cxy, 0);
        // The caption is the field that does depend on its flag: without 0x02 both the text and
        // its length stay empty. "Speed" gives a length of 5.
        const bool text = (c.mask & 0x02) != 0;
        EXPECT_EQ(hd.pszText, text ? String("Speed") : String());
        EXPECT_EQ(hd.cchTextMax, text ? 5 : 0);
    }

    // The overload without the flag asks the application's theme.
    ProgramGraphicsScope graphics;
    // The same item is converted twice into the same record, so the second call must overwrite the
    // format left by the first: 0x4000 without a theme, 0x4000 + 0x8000 = 0xC000 with one.
    KorrWxHeaderItem item;
    HdItem hd;
    toHdItem(item, hd);
    EXPECT_EQ(hd.fmt, 0x4000);
    graphics.graphics().themeMode = 2;
    toHdItem(item, hd);
    EXPECT_EQ(hd.fmt, 0xC000);
}

// The style hangs on a unique_ptr, so an item can be copied only by duplicating the record behind
// it. The test follows that through the copy constructor, assignment and the clone of an event.
TEST(HeaderItemTest, CopiesOwnTheirStyleRecord)
{
    KorrWxHeaderItem item;
    item.sortIndicator = 2;
    item.text = "Load";
    item.style = std::make_unique<KorrWxHeaderItemStyle>();
    item.style->textColour = *wxRED;
    item.style->backgroundColour = *wxBLUE;

    KorrWxHeaderItem copy(item);
    EXPECT_EQ(copy.sortIndicator, 2);
    ASSERT_NE(copy.style, nullptr);
    EXPECT_NE(copy.style.get(), item.style.get());
    // Changing the source after the copy is the real proof: a shared record would turn the copy
    // green as well.
    item.style->textColour = *wxGREEN;
    EXPECT_EQ(copy.style->textColour, *wxRED);

    KorrWxHeaderItem assigned;
    assigned = copy;
    EXPECT_NE(assigned.style.get(), copy.style.get());
    EXPECT_EQ(assigned.style->backgroundColour, *wxBLUE);
    // Assigning an item without a style has to drop the record the target held, otherwise the old
    // colours would stick. The alignment falls back to the default of 2.
    assigned = KorrWxHeaderItem();
    EXPECT_EQ(assigned.style, nullptr);
    EXPECT_EQ(assigned.alignment, 2);

    // A cloned event keeps the item after the original is gone.
    auto event = std::make_unique<KorrWxHeaderEvent>(KORR_EVT_HEADER_CLICK, 7);
    // A fresh event names item 0 and is allowed until a handler vetoes it.
    EXPECT_EQ(event->item(), 0);
    EXPECT_TRUE(event->IsAllowed());
    event->setHeaderItem(copy);
    event->Veto();
    // wxWidgets clones an event when it is queued for later, so the copy must carry everything a
    // handler may read: the id, the veto and the item with its style.
    std::unique_ptr<wxEvent> clone(event->Clone());
    event.reset();
    // The cast would give null if Clone produced just the base class part.
    auto* cloned = dynamic_cast<KorrWxHeaderEvent*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_FALSE(cloned->IsAllowed());
    EXPECT_EQ(cloned->GetId(), 7);
    EXPECT_EQ(cloned->headerItem().text, "Load");
    ASSERT_NE(cloned->headerItem().style, nullptr);
    EXPECT_EQ(cloned->headerItem().style->textColour, *wxRED);
    // Checks the wxWidgets class information as well as the C++ type. The base class is
    // wxNotifyEvent, where Veto() and IsAllowed() come from.
    EXPECT_STREQ(cloned->GetClassInfo()->GetClassName(), L"KorrWxHeaderEvent");
    EXPECT_STREQ(cloned->GetClassInfo()->GetBaseClassName1(), L"wxNotifyEvent");
}

// Handlers are matched by the value of the event type, so code bound under either name receives
// the event only as long as both names hold the same value.
TEST(HeaderItemTest, TheTwoNamesOfEachEventTypeAreOneType)
{
    EXPECT_EQ(korrwxEVT_HEADER_CLICK, KORR_EVT_HEADER_CLICK);
    EXPECT_EQ(korrwxEVT_HEADER_RIGHT_CLICK, KORR_EVT_HEADER_RIGHT_CLICK);
    EXPECT_EQ(korrwxEVT_HEADER_BEGIN_TRACK, KORR_EVT_HEADER_BEGIN_RESIZE);
    EXPECT_EQ(korrwxEVT_HEADER_TRACK, KORR_EVT_HEADER_RESIZING);
    EXPECT_EQ(korrwxEVT_HEADER_END_TRACK, KORR_EVT_HEADER_END_RESIZE);
    // Drawn from the counter in this order.
    EXPECT_LT(static_cast<int>(KORR_EVT_HEADER_CLICK), KORR_EVT_HEADER_RIGHT_CLICK);
    EXPECT_LT(static_cast<int>(KORR_EVT_HEADER_RIGHT_CLICK), KORR_EVT_HEADER_BEGIN_RESIZE);
    EXPECT_LT(static_cast<int>(KORR_EVT_HEADER_BEGIN_RESIZE), KORR_EVT_HEADER_RESIZING);
    EXPECT_LT(static_cast<int>(KORR_EVT_HEADER_RESIZING), KORR_EVT_HEADER_END_RESIZE);
}

// Follows the item count through the whole test: 3 from the fixture, 4 and 5 after the two wide
// items, 6 with the styled one, 5 after the deletion, and still 5 after the refused insertion.
TEST_F(HeaderCtrlFixture, InsertingGivesEightyPixelsAndFailuresAreLogged)
{
    // A default item is centred (the text items above are left-aligned).
    KorrWxHeaderItem wide;
    wide.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kAlignment;
    wide.text = "Wide";
    wide.width = 300;
    EXPECT_EQ(header->InsertItem(1, wide), 1);
    // The 300 asked for above is ignored. A caller that wants another width must call setItemWidth
    // after inserting.
    EXPECT_EQ(header->itemWidth(1), 80);
    EXPECT_EQ(header->itemCount(), 4);
    // Beyond the end appends.
    EXPECT_EQ(header->InsertItem(99, wide), 4);

    // The mask is an input here: it tells getItem which fields to fill. The width comes back
    // although no flag asks for it.
    KorrWxHeaderItem read;
    read.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kAlignment;
    ASSERT_TRUE(header->getItem(1, read));
    EXPECT_EQ(read.alignment, 2);
    EXPECT_EQ(read.text, "Wide");
    EXPECT_EQ(read.width, 80);
    ASSERT_TRUE(header->getItem(0, read));
    EXPECT_EQ(read.alignment, 0);
    EXPECT_EQ(read.text, "c0");
    EXPECT_EQ(read.width, 50);

    // The control keeps its own copy of a style record.
    KorrWxHeaderItem styled;
    styled.style = std::make_unique<KorrWxHeaderItemStyle>();
    styled.style->textColour = *wxRED;
    // Inserting at 0 moves the others up by one, so the former item 0 is now item 1 and has no
    // style.
    ASSERT_EQ(header->InsertItem(0, styled), 0);
    // Changed after the insertion, so reading red back shows that the control doesn't look into
    // the caller's record.
    styled.style->textColour = *wxGREEN;
    ASSERT_TRUE(header->getItem(0, read));
    ASSERT_NE(read.style, nullptr);
    EXPECT_EQ(read.style->textColour, *wxRED);
    ASSERT_TRUE(header->getItem(1, read));
    // `read` still held the style of item 0 from the call before. getItem has to clear it for an
    // item that has none.
    EXPECT_EQ(read.style, nullptr);
    // The caller's record is green by now, and setItem stores that state in item 1, as insertion
    // did with the red one.
    EXPECT_TRUE(header->setItem(1, styled));
    ASSERT_TRUE(header->getItem(1, read));
    ASSERT_NE(read.style, nullptr);
    EXPECT_EQ(read.style->textColour, *wxGREEN);
    EXPECT_TRUE(header->deleteItem(0));

    // Started just before the failing call, so the count of lines below covers that call alone.
    LogCapture log;
    // An index past the end is accepted and appends, but a negative one is refused with -1 and a
    // debug line that names the caption.
    EXPECT_EQ(header->InsertItem(-1, wide), -1);
    EXPECT_EQ(header->itemCount(), 5);
    // Flushed before counting, so that nothing the log still holds back is missed.
    wxLog::FlushActive();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Failed to insert the item 'Wide' into header control!");
}

// Valid indices are 0 to 2, which makes 3 the first one out of range. Getters and setters report
// failure by their return value and leave the number of items alone.
TEST_F(HeaderCtrlFixture, ItemsOutOfRangeReadFalseAndDeletingStopsAtEmpty)
{
    KorrWxHeaderItem item;
    EXPECT_FALSE(header->getItem(3, item));
    EXPECT_FALSE(header->getItem(-1, item));
    EXPECT_FALSE(header->setItemText(3, "x"));
    EXPECT_FALSE(header->setItemWidth(3, 10));
    EXPECT_FALSE(header->setItem(3, item));
    EXPECT_FALSE(header->setSortIndicator(3, 1));
    // The value for a missing item is -1, which differs from the 0 an existing item reports before
    // an image is set.
    EXPECT_EQ(header->itemImage(3), -1);
    EXPECT_FALSE(header->setItemImage(3, 1));
    EXPECT_EQ(header->itemCount(), 3);

    // setItemText changes only the caption.
    header->setSortIndicator(1, 2);
    EXPECT_TRUE(header->setItemText(1, "Boost"));
    // Reads the stored record rather than the converted item, to see the format as it is kept:
    // 0x4000 + 0x0200 for the descending mark, with the width still at 50.
    HdItem record;
    ASSERT_TRUE(header->hdItem(1, record));
    EXPECT_EQ(record.pszText, "Boost");
    EXPECT_EQ(record.fmt, 0x4200);
    EXPECT_EQ(record.cxy, 50);

    // Index 0 is deleted each time, because the remaining items move down to fill the gap.
    while (header->itemCount() > 0)
        EXPECT_TRUE(header->deleteItem(0));
    EXPECT_FALSE(header->deleteItem(0));
    EXPECT_EQ(header->itemCount(), 0);
}

// Sets every field of one item, then reads it with each flag alone, with none and with all of
// them, over a record filled with marker values.
TEST_F(HeaderCtrlFixture, ReadingAnItemFillsWhatItsMaskAsksFor)
{
    KorrWxHeaderItem set;
    set.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kImage | KorrWxHeaderItem::kState |
               KorrWxHeaderItem::kAlignment;
    // Longer than the 512 characters that getItem hands back, so the cut shows in the loop below
    // while itemText still returns all 600.
    set.text = String(std::wstring(600, L'x'));
    set.image = 3;
    set.state = 1;
    set.alignment = 1;
    ASSERT_TRUE(header->setItem(1, set));
    header->setSortIndicator(1, 2);

    // The four flags say which groups of fields the mask in front of them should fill.
    struct Case
    {
        int mask;
        bool text;
        bool alignment;
        bool image;
        bool state;
    };
    using I = KorrWxHeaderItem;
    for (const Case c : {Case{0, false, false, false, false}, Case{I::kText, true, false, false, false},
                         Case{I::kAlignment, false, true, false, false},
                         Case{I::kImage, false, false, true, false},
                         Case{I::kState, false, false, false, true},
                         Case{I::kText | I::kAlignment | I::kImage | I::kState, true, true, true,
                              true}}) {
        SCOPED_TRACE(c.mask);
        // Fields the mask leaves out keep what the caller put there.
        KorrWxHeaderItem read;
        // The 7s and "before" are markers: none of them equals a value stored in the item, so a
        // field that still shows its marker was not written.
        read.mask = c.mask;
        read.text = "before";
        read.alignment = 7;
        read.format = 7;
        read.sortIndicator = 7;
        read.image = 7;
        read.state = 7;
        ASSERT_TRUE(header->getItem(1, read));
        // Checked for every mask, including 0: the width does not depend on a flag.
        EXPECT_EQ(read.width, 50);
        // The caption is read back cut at 512 characters.
        EXPECT_EQ(read.text, c.text ? String(std::wstring(512, L'x')) : String("before"));
        // The alignment flag governs three fields together: the alignment, the sort indicator and
        // the raw format. Without it all three keep their 7.
        EXPECT_EQ(read.alignment, c.alignment ? 1 : 7);
        EXPECT_EQ(read.sortIndicator, c.alignment ? 2 : 7);
        EXPECT_EQ(read.format != 7, c.alignment);
        EXPECT_EQ(read.image, c.image ? 3 : 7);
        EXPECT_EQ(read.state, c.state ? 1 : 7);
    }
    // The stored caption itself is whole.
    EXPECT_EQ(header->itemText(1).length(), 600u);
}

// The rules apply in the order hot, pressed, pressed with focus, disabled, each replacing the
// colours of the one before. Focus alone changes nothing, as the second row shows; it counts
// together with a press. Disabled beats all the others, as the row with all four flags set shows.
TEST(HeaderItemTest, OwnerDrawnColoursFollowTheItemsStateLaterRulesWinning)
{
    struct Case
    {
        bool hot;
        bool pressed;
        bool focused;
        bool disabled;
        HeaderItemColours colours;
    };
    const HeaderItemColours plain{wxSYS_COLOUR_WINDOWTEXT, wxSYS_COLOUR_WINDOW};
    const HeaderItemColours hot{wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNFACE};
    const HeaderItemColours pressed{wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNSHADOW};
    const HeaderItemColours focused{wxSYS_COLOUR_HIGHLIGHTTEXT, wxSYS_COLOUR_HIGHLIGHT};
    const HeaderItemColours grey{wxSYS_COLOUR_GRAYTEXT, wxSYS_COLOUR_BTNFACE};
    for (const Case& c : {Case{false, false, false, false, plain},
                          Case{false, false, true, false, plain}, Case{true, false, false, false, hot},
                          Case{true, true, false, false, pressed},
                          Case{false, true, true, false, focused},
                          Case{true, true, true, true, grey}, Case{false, false, false, true, grey}}) {
        // Prints the four flags as digits, so 0110 in a failure means pressed and focused.
        SCOPED_TRACE(::testing::Message() << c.hot << c.pressed << c.focused << c.disabled);
        EXPECT_EQ(themedItemColours(c.hot, c.pressed, c.focused, c.disabled), c.colours);
    }
}

// Covers the two ways to set a mark, then the alignments, then what a theme adds to the stored
// format.
TEST_F(HeaderCtrlFixture, SortIndicatorsAndAlignmentReadBack)
{
    header->setSortColumn(1, 1);
    EXPECT_EQ(header->sortIndicator(0), 0);
    EXPECT_EQ(header->sortIndicator(1), 1);
    // setSortColumn moves the mark: item 1 loses its own as item 2 gets one. setSortIndicator
    // touches just the item it names.
    header->setSortColumn(2, 2);
    EXPECT_EQ(header->sortIndicator(1), 0);
    EXPECT_EQ(header->sortIndicator(2), 2);
    // A value other than the known 1 and 2 reads back as 0, so it also removes the mark that was
    // there.
    header->setSortIndicator(2, 7);
    EXPECT_EQ(header->sortIndicator(2), 0);

    struct Case
    {
        int alignment;
        int read;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.alignment);
        KorrWxHeaderItem item;
        // With the alignment flag alone, setItem must leave the caption as it is; reading "c0"
        // below confirms that.
        item.mask = KorrWxHeaderItem::kAlignment;
        item.alignment = c.alignment;
        ASSERT_TRUE(header->setItem(0, item));
        KorrWxHeaderItem read;
        read.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kAlignment;
        ASSERT_TRUE(header->getItem(0, read));
        EXPECT_EQ(read.alignment, c.read);
        // Setting an item keeps its width and caption.
        EXPECT_EQ(read.width, 50);
        EXPECT_EQ(read.text, "c0");
    }

    // Only items set while a custom theme is active are owner-drawn.
    ProgramGraphicsScope graphics;
    graphics.graphics().themeMode = 1;
    // Rewriting item 1 is what gives it the 0x8000 bit. Item 2 was last written before the theme
    // came on and keeps its old format until something sets it again.
    header->setSortIndicator(1, 1);
    HdItem themed;
    HdItem native;
    ASSERT_TRUE(header->hdItem(1, themed));
    ASSERT_TRUE(header->hdItem(2, native));
    EXPECT_EQ(themed.fmt, 0x4000 | 0x0400 | 0x8000);
    EXPECT_EQ(native.fmt & 0x8000, 0);
}

// Sends the same erase event without and with a theme. The first round matters because it shows
// that the event alone does not switch the style.
TEST_F(HeaderCtrlFixture, UnderACustomThemeTheBackgroundTurnsPaintOnly)
{
    const auto erase = [&] {
        // The erase event carries a pointer to the device context, and that draws into the bitmap,
        // so all three live in this lambda until the event is handled.
        wxBitmap bitmap(8, 8, 24);
        wxMemoryDC dc(bitmap);
        wxEraseEvent event(header->GetId(), &dc);
        header->GetEventHandler()->ProcessEvent(event);
    };
    ProgramGraphicsScope graphics;
    erase();
    EXPECT_NE(header->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    graphics.graphics().themeMode = 1;
    erase();
    EXPECT_EQ(header->GetBackgroundStyle(), wxBG_STYLE_PAINT);
}

// An item covers its left edge but not its right one: x = 49 is item 0 and x = 50 is item 1. Past
// the last item, or outside the 30 rows of the header, the answer is -1.
TEST_F(HeaderCtrlFixture, HitTestGivesBoundariesToTheRightHandItem)
{
    struct Case
    {
        int scroll;
        wxPoint point;
        int expected;
    };
    // Positions are in window coordinates and the scroll offset is added to them. Scrolled by 30,
    // x = 19 means 49 and still item 0, x = 20 means 50 and item 1, and x = 120 means 150, beyond
    // the last item.
    const Case cases[] = {
        {0, {0, 10}, 0},   {0, {49, 10}, 0},   {0, {50, 10}, 1},  {0, {100, 0}, 2},
        {0, {149, 29}, 2}, {0, {150, 10}, -1}, {0, {-1, 10}, -1}, {0, {10, -1}, -1},
        {0, {10, 30}, -1}, {30, {19, 10}, 0},  {30, {20, 10}, 1}, {30, {120, 10}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scroll << " " << c.point.x << "," << c.point.y);
        // Set in every round, because the offset stays in the control from one case to the next.
        header->setScrollOffset(c.scroll);
        EXPECT_EQ(header->hitTest(c.point), c.expected);
        EXPECT_EQ(header->itemIndexAt(c.point), c.expected);
    }
}

// x = 60 lies in item 1. x = 180 lies on the empty strip after 149, where an event is sent all the
// same, with item -1, width 0 and no caption.
TEST_F(HeaderCtrlFixture, RightClicksCarryTheItemOrMinusOne)
{
    mouse(wxEVT_RIGHT_UP, 60);
    mouse(wxEVT_RIGHT_UP, 180);
    const std::vector<Sent> expected = {{KORR_EVT_HEADER_RIGHT_CLICK, 1, 50, "c1"},
                                        {KORR_EVT_HEADER_RIGHT_CLICK, -1, 0, ""}};
    EXPECT_EQ(events, expected);
}

// The fixture uses the constructor that creates the window at once. This one goes through the
// default constructor and Create(), which must connect the mouse handling just as well.
TEST(HeaderCtrlTest, AHeaderCreatedInTwoStepsRoutesItsEventsToo)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(300, 100));
    auto* header = new KorrWxHeaderCtrl;
    ASSERT_TRUE(header->Create(new wxPanel(frame), "header"));
    header->SetSize(0, 0, 200, 30);
    header->insertItem(0, String("c0"));
    std::vector<int> clicked;
    header->Bind(KORR_EVT_HEADER_RIGHT_CLICK,
                 [&](KorrWxHeaderEvent& event) { clicked.push_back(event.item()); });
    // The item has the 80 pixels of a new one, so x = 10 falls into item 0.
    wxMouseEvent up(wxEVT_RIGHT_UP);
    up.SetPosition(wxPoint(10, 10));
    up.SetEventObject(header);
    header->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(clicked, std::vector<int>{0});
    frame->Destroy();
}

// The width follows from the pointer and the item's left edge at 50: x = 110 gives 60, x = 125
// gives 75. The two pixels between the press at 102 and the divider at 100 are not carried along.
// The begin event reports the width before the drag, the later ones the new width.
TEST_F(HeaderCtrlFixture, DividerDragsSendBeginStepsAndEndAfterApplyingTheWidth)
{
    struct Case
    {
        const char* name;
        wxEventType veto;
        std::vector<int> moves;
        int release;
        std::vector<Sent> expected;
        int finalWidth;
    };
    // A veto acts differently by event. At the beginning it stops the drag before any width
    // changes, and the release does not count as a click. At a step, the width of that step, 60,
    // stays, while the following moves and the end event are dropped. In the last case 20 - 50 =
    // -30 is held at 0.
    const Case cases[] = {
        {"full drag",
         wxEVT_NULL,
         {110, 120},
         125,
         {{KORR_EVT_HEADER_BEGIN_RESIZE, 1, 50, "c1"},
          {KORR_EVT_HEADER_RESIZING, 1, 60, "c1"},
          {KORR_EVT_HEADER_RESIZING, 1, 70, "c1"},
          {KORR_EVT_HEADER_END_RESIZE, 1, 75, "c1"}},
         75},
        {"vetoed begin: no drag, no click",
         KORR_EVT_HEADER_BEGIN_RESIZE,
         {120},
         120,
         {{KORR_EVT_HEADER_BEGIN_RESIZE, 1, 50, "c1"}},
         50},
        {"vetoed step ends the drag with the width applied",
         KORR_EVT_HEADER_RESIZING,
         {110, 120},
         125,
         {{KORR_EVT_HEADER_BEGIN_RESIZE, 1, 50, "c1"}, {KORR_EVT_HEADER_RESIZING, 1, 60, "c1"}},
         60},
        {"narrower than nothing is 0",
         wxEVT_NULL,
         {},
         20,
         {{KORR_EVT_HEADER_BEGIN_RESIZE, 1, 50, "c1"}, {KORR_EVT_HEADER_END_RESIZE, 1, 0, "c1"}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its own width behind, and the expected numbers count from 50.
        header->setItemWidth(1, 50);
        // Cleared after the width is reset, so that the list starts with the press.
        events.clear();
        vetoType = c.veto;
        mouse(wxEVT_LEFT_DOWN, 102); // within reach of item 1's right edge at 100
        for (int x : c.moves)
            mouse(wxEVT_MOTION, x);
        mouse(wxEVT_LEFT_UP, c.release);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(header->itemWidth(1), c.finalWidth);
        // Whatever way the drag went, neither a tracked nor a pressed item may be left over, or
        // the next mouse event would be taken as part of it.
        EXPECT_EQ(header->trackedItem(), -1);
        EXPECT_EQ(header->pressedItem(), -1);
    }
}

// When the system takes the capture away no release arrives, so the loss has to finish the drag
// itself, with the last width applied.
TEST_F(HeaderCtrlFixture, LosingTheCaptureEndsTheDragOnceAndDividersFollowTheScroll)
{
    // Exactly on item 0's divider. The item starts at 0, so the move to 64 makes it 64 wide.
    mouse(wxEVT_LEFT_DOWN, 50);
    mouse(wxEVT_MOTION, 64);
    wxMouseCaptureLostEvent lost(header->GetId());
    header->GetEventHandler()->ProcessEvent(lost);
    // The drag is over by now. These two must neither change the width to 90 nor send a second end
    // event.
    mouse(wxEVT_MOTION, 90);
    mouse(wxEVT_LEFT_UP, 90);
    const std::vector<Sent> expected = {{KORR_EVT_HEADER_BEGIN_RESIZE, 0, 50, "c0"},
                                        {KORR_EVT_HEADER_RESIZING, 0, 64, "c0"},
                                        {KORR_EVT_HEADER_END_RESIZE, 0, 64, "c0"}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(header->itemWidth(0), 64);

    // Scrolled 20 to the right, item 0's divider stands at 44.
    header->setScrollOffset(20);
    EXPECT_EQ(header->dividerAt(44), 0);
    // Window position 64 is 84 in the strip, while the dividers stand at 64 and 114, so there is
    // none within reach.
    EXPECT_EQ(header->dividerAt(64), -1);
    // A zero-width item after another: the later divider wins, so the
    // hidden column can be pulled open again.
    header->setItemWidth(1, 0);
    EXPECT_EQ(header->dividerAt(44), 1);
}

// Goes through the order in which ownership changes: an assigned list belongs to the control, a
// set one stays with the caller.
TEST_F(HeaderCtrlFixture, ImagesOutOfTheListAndOwnership)
{
    EXPECT_EQ(header->itemImage(0), 0);
    // The index is stored even though the control has no image list at this point.
    EXPECT_TRUE(header->setItemImage(0, 4));
    EXPECT_EQ(header->itemImage(0), 4);
    // An owned list goes with the next one or with the control (the
    // sanitizer build reports a leak otherwise); a list set is not owned.
    auto* owned = new wxImageList(16, 16);
    header->assignImageList(owned);
    EXPECT_EQ(header->imageList(), owned);
    // Lives on the stack and dies before TearDown runs, so the control must neither delete it nor
    // still point to it by then.
    wxImageList borrowed(16, 16);
    header->setImageList(&borrowed);
    EXPECT_EQ(header->imageList(), &borrowed);
    // Takes the borrowed list out while it still exists.
    header->setImageList(nullptr);
    EXPECT_EQ(header->imageList(), nullptr);
    // Left in place on purpose, to be released together with the control.
    header->assignImageList(new wxImageList(16, 16));
}


// The pointer is free once a divider drag ends, whichever way it ends: a
// release (before the last event goes out, so that its slots may take the
// pointer themselves) or the header going away in the middle of the drag.
TEST(HeaderCaptureTest, TheDragGivesThePointerBackBeforeEndingAndWhenDestroyed)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "capture", wxPoint(50, 50), wxSize(300, 100));
    auto* panel = new wxPanel(frame);
    // Shown because the real mouse capture is tested here, which needs a window on the screen.
    frame->Show();
    for (const bool destroyMidDrag : {false, true}) {
        SCOPED_TRACE(destroyMidDrag ? "destroyed" : "released");
        auto* header = new KorrWxHeaderCtrl(panel, "header");
        header->SetSize(0, 0, 200, 30);
        header->insertItem(0, "c0");
        // Runs the event loop until the inner window is really visible; sending the press earlier
        // would test a capture on a hidden window.
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            wxYield();
            return header->nativeHeader()->IsShownOnScreen();
        }));
        std::vector<bool> heldAtEnd;
        // Notes, at the moment the end event arrives, whether any window still holds the pointer.
        // Looking after the release would not tell which of the two came first.
        header->Bind(KORR_EVT_HEADER_END_RESIZE, [&](KorrWxHeaderEvent&) {
            heldAtEnd.push_back(wxWindow::GetCapture() != nullptr);
        });
        const auto send = [header](wxEventType type, int x) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(x, 10));
            event.SetLeftDown(type != wxEVT_LEFT_UP);
            event.SetEventObject(header);
            header->GetEventHandler()->ProcessEvent(event);
        };
        send(wxEVT_LEFT_DOWN, 80); // on item 0's divider
        send(wxEVT_MOTION, 90);
        // The events are sent to the outer control, but the capture is taken by the inner window.
        EXPECT_EQ(wxWindow::GetCapture(), header->nativeHeader());
        if (destroyMidDrag) {
            // A child window is deleted at once by Destroy(), so from here on `header` must not be
            // used.
            header->Destroy();
        } else {
            send(wxEVT_LEFT_UP, 95);
            // The list has exactly one entry, so this also shows that the end event came once.
            EXPECT_EQ(heldAtEnd, std::vector<bool>{false});
            EXPECT_EQ(header->itemWidth(0), 95);
            header->Destroy();
        }
        // Holds for both ways. A capture left on a deleted window would break the mouse for the
        // rest of the program.
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    }
    frame->Destroy();
}

// A slot that destroys the header, for each of its events: the control ends
// the mouse event there, touches nothing of itself and leaves the pointer free.
TEST(HeaderCaptureTest, ASlotMayDestroyTheHeaderFromAnyOfItsEvents)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "destroy", wxPoint(50, 50), wxSize(300, 100));
    auto* panel = new wxPanel(frame);
    frame->Show();
    struct Step
    {
        wxEventType type;
        int x;
    };
    // Item 0 is 80 pixels wide, so this sequence presses on its divider and produces the begin,
    // step and end events in turn. The sequences below press at 40, well inside the item.
    const std::vector<Step> drag = {{wxEVT_LEFT_DOWN, 80}, {wxEVT_MOTION, 90}, {wxEVT_LEFT_UP, 95}};
    const std::vector<Step> click = {{wxEVT_LEFT_DOWN, 40}, {wxEVT_LEFT_UP, 40}};
    const std::vector<Step> rightClick = {{wxEVT_RIGHT_UP, 40}};
    // The entries refer to the vectors above instead of copying them, so those must stay alive
    // through the loop.
    const struct
    {
        wxEventType destroyOn;
        const std::vector<Step>& steps;
    } cases[] = {{KORR_EVT_HEADER_BEGIN_RESIZE, drag},
                 {KORR_EVT_HEADER_RESIZING, drag},
                 {KORR_EVT_HEADER_END_RESIZE, drag},
                 {KORR_EVT_HEADER_CLICK, click},
                 {KORR_EVT_HEADER_RIGHT_CLICK, rightClick}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destroyOn);
        auto* header = new KorrWxHeaderCtrl(panel, "header");
        header->SetSize(0, 0, 200, 30);
        header->insertItem(0, "c0");
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            wxYield();
            return header->nativeHeader()->IsShownOnScreen();
        }));
        // The table holds plain event types. Wrapping one in a tag gives Bind the event class
        // back, so that it accepts a handler taking a KorrWxHeaderEvent.
        header->Bind(wxEventTypeTag<KorrWxHeaderEvent>(c.destroyOn),
                     [header](KorrWxHeaderEvent&) { header->Destroy(); });
        // Turns null when the header is destroyed, unlike the plain pointer, which would go on
        // pointing at freed memory.
        const wxWeakRef<KorrWxHeaderCtrl> alive(header);
        for (const Step& step : c.steps) {
            // The drag may end at its first or second step, and the remaining ones have no window
            // to go to.
            if (!alive)
                break;
            // Through the inner window, as the pointer's events come.
            wxWindow* strip = header->nativeHeader();
            // Built afresh for each step, on the stack, so it outlives the header when a slot
            // destroys it during ProcessEvent.
            wxMouseEvent event(step.type);
            event.SetPosition(wxPoint(step.x, 10));
            event.SetLeftDown(step.type == wxEVT_LEFT_DOWN || step.type == wxEVT_MOTION);
            event.SetEventObject(strip);
            strip->GetEventHandler()->ProcessEvent(event);
        }
        // Also shows that the event under test was sent at all: without it the header would still
        // be there.
        EXPECT_FALSE(alive);
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    }
    frame->Destroy();
}

namespace {

// The columns of `area` in which some pixel differs from `ground`, as a
// mask over the image's width.
std::vector<bool> inkColumns(const wxImage& image, const wxRect& area, const wxColour& ground)
{
    // Indexed by the image's own x and not by the position within `area`, so the caller can look
    // columns up with the same coordinates as its rectangles.
    std::vector<bool> ink(static_cast<std::size_t>(image.GetWidth()), false);
    // The area is clipped to the image first, so a rectangle that reaches beyond it is harmless.
    // GetBottom() and GetRight() are the last row and column inside, hence the <=.
    for (int y = std::max(area.y, 0); y <= std::min(area.GetBottom(), image.GetHeight() - 1); ++y)
        for (int x = std::max(area.x, 0); x <= std::min(area.GetRight(), image.GetWidth() - 1); ++x)
            if (!korr::testing::nearColour(
                    wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), ground,
                    8))
                ink[static_cast<std::size_t>(x)] = true;
    return ink;
}

} // namespace

// Screenshots of a header in the native look and the dark theme at 100 %
// and 150 % (screenshots/header-<look>-<scale>.png): left, right-aligned and
// centred captions, with and without sort marks, one too long for its item.
// The pixels are checked: every caption and mark stays in its rectangle of
// the item's layout (a pixel of a glyph's edge aside), so nothing is drawn
// in the paddings or between a caption and its mark; captions and marks
// read against the item.
TEST(HeaderScreenshots, CaptionsAndSortMarksNeverMeetInBothLooksAtTwoScales)
{
    // Without the handlers wxImage could not write the PNG files.
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    for (const bool darkTheme : {false, true})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(darkTheme ? "dark-" : "native-") + std::to_string(scale);
            SCOPED_TRACE(look);
            // An optional, so that one loop serves both looks: it stays empty for the native one,
            // and for the dark one the theme lasts to the end of the round.
            std::optional<korr::testing::ThemeScope> dark;
            if (darkTheme)
                dark.emplace(1);
            // 96 for 100 % and 144 for 150 %. Declared before the scope that points to it, so it
            // is destroyed after it.
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);

            auto* frame = new wxFrame(nullptr, wxID_ANY, "header look", wxDefaultPosition,
                                      wxSize(560, 80) * scale / 100);
            auto* panel = new wxPanel(frame);
            // Not the disabled items' colour, which the checks below read.
            panel->SetBackgroundColour(systemColour(wxSYS_COLOUR_APPWORKSPACE));
            auto* header = new KorrWxHeaderCtrl(panel, "header");
            header->SetFont(panel->GetFont().Scaled(scale / 100.0f));
            header->SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
            struct Item
            {
                const char* title;
                int alignment;
                int sort;
                int width;
            };
            // Title, alignment, sort mark and width at 100 %. The widths add up to 530, which fits
            // into the 560 of the frame with the sizer's border of 4 on each side.
            const Item items[] = {{"Channel", 0, 1, 80}, {"Value", 1, 0, 80},
                                  {"Units", 2, 2, 80},   {"A rather long caption", 0, 0, 120},
                                  {"Offset", 1, 1, 80},  {"Rather long and sorted", 1, 2, 90}};
            const int count = static_cast<int>(std::size(items));
            for (int i = 0; i < count; ++i) {
                KorrWxHeaderItem item;
                item.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kAlignment;
                item.text = items[i].title;
                item.alignment = items[i].alignment;
                // One item brings its own colour and a bold font, so that the layout is checked
                // with a font other than the header's too.
                if (i == 1) {
                    item.style = std::make_unique<KorrWxHeaderItemStyle>();
                    item.style->textColour = wxColour(220, 40, 40);
                    item.style->font = header->GetFont().Bold();
                }
                header->InsertItem(i, item);
                // After the insertion, which would otherwise leave 80 at both scales. At 150 % an
                // item of 80 becomes 120.
                header->setItemWidth(i, items[i].width * scale / 100);
                header->setSortIndicator(i, items[i].sort);
            }
            // Called once fonts and items are in place, so the size is worked out from the final
            // content.
            header->SetInitialSize();
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(header, 0, wxEXPAND | wxALL, 4);
            panel->SetSizer(sizer);
            frame->Show();
            panel->Layout();
            // Several rounds, because handling one batch of events can bring about another, such
            // as a repaint after the layout.
            for (int i = 0; i < 5; ++i)
                wxTheApp->Yield(true);
            wxBitmap shot;
            // Takes the panel and not just the header, so the image's coordinates are those of the
            // panel.
            renderWindowToBitmap(panel, shot, 24);
            const wxImage image = shot.ConvertToImage();
            ASSERT_TRUE(image.IsOk());
            image.SaveFile(korr::testing::screenshotPath("header-" + look + ".png").string(),
                           wxBITMAP_TYPE_PNG);

            wxWindow* strip = header->nativeHeader();
            // Distance from the inner window to the panel, which turns the header's rectangles
            // into positions in the image.
            const wxPoint offset = strip->GetScreenPosition() - panel->GetScreenPosition();
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(items[i].title);
                wxRect rect = header->itemRect(i);
                HeaderItemLayout layout = header->itemLayout(i);
                // All three have to move together; the checks below compare them with each other
                // and with the pixels.
                for (wxRect* r : {&rect, &layout.label, &layout.sortMark})
                    r->Offset(offset);
                ASSERT_GT(layout.label.width, 0);
                // The layout must reserve room for a mark exactly when the item has one, otherwise
                // captions would lose width for nothing.
                EXPECT_EQ(layout.sortMark.width > 0, items[i].sort != 0);
                // The item's own colour, in its left padding.
                const wxPoint groundAt(rect.x + 1, rect.y + rect.height / 2);
                const wxColour ground(image.GetRed(groundAt.x, groundAt.y),
                                      image.GetGreen(groundAt.x, groundAt.y),
                                      image.GetBlue(groundAt.x, groundAt.y));
                // Between the button's frame lines: the first and the last
                // column (the divider) and two rows at the top and bottom.
                const wxRect inside(rect.x + 1, rect.y + 2, rect.width - 2, rect.height - 4);
                const std::vector<bool> ink = inkColumns(image, inside, ground);
                // A glyph's edge may stand a pixel out of its line's box.
                const auto within = [](const wxRect& r, int x) {
                    return r.width > 0 && x >= r.x - 1 && x <= r.GetRight() + 1;
                };
                bool caption = false;
                bool mark = false;
                // Every column with ink must belong to the caption or to the mark. This catches
                // text that runs into the padding or into the gap before the mark.
                for (int x = inside.x; x <= inside.GetRight(); ++x) {
                    if (!ink[static_cast<std::size_t>(x)])
                        continue;
                    caption |= within(layout.label, x);
                    mark |= within(layout.sortMark, x);
                    EXPECT_TRUE(within(layout.label, x) || within(layout.sortMark, x))
                        << "ink at column " << x - rect.x << " of the item";
                }
                // Without this an item whose caption was not drawn at all would pass the loop
                // above.
                EXPECT_TRUE(caption);
                EXPECT_EQ(mark, items[i].sort != 0);
                // Item 1 is left out because its text colour was chosen by this test and not by
                // the look.
                if (i != 1) {
                    const wxColour text =
                        korr::testing::strongestAgainst(image, layout.label, ground);
                    EXPECT_GE(korr::testing::contrastRatio(text, ground), 4.5);
                }
                if (layout.sortMark.width > 0) {
                    const wxColour arrow =
                        korr::testing::strongestAgainst(image, layout.sortMark, ground);
                    EXPECT_GE(korr::testing::contrastRatio(arrow, ground), 3.0);
                }
            }

            if (darkTheme) {
                // Owner drawn in the theme's colours.
                EXPECT_TRUE(korr::testing::nearColour(
                    korr::testing::pixelAt(image, panel, strip, wxPoint(85, 2)),
                    systemColour(wxSYS_COLOUR_WINDOW)));
                // A disabled header greys every item, one with its own colours too.
                KorrWxHeaderItem own;
                // Item 1 gets a background of its own, which the disabled state must override.
                own.style = std::make_unique<KorrWxHeaderItemStyle>();
                own.style->backgroundColour = wxColour(200, 0, 0);
                header->setItem(1, own);
                header->Disable();
                renderWindowToBitmap(panel, shot, 24);
                const wxImage disabled = shot.ConvertToImage();
                // At 100 % both points lie in item 1, which runs from 80 to 159. At 150 % item 0
                // is 120 wide, so 85 falls into it, a plain one, while 195 falls into item 1 with
                // its red background.
                for (const wxPoint at : {wxPoint(85, 2), wxPoint(130 * scale / 100, 2)})
                    EXPECT_TRUE(korr::testing::nearColour(
                        korr::testing::pixelAt(disabled, panel, strip, at),
                        systemColour(wxSYS_COLOUR_BTNFACE)))
                        << at.x;
            }
            frame->Destroy();
            // Handles what the destroyed frame leaves in the queue while the theme and the scale
            // of this round are still in force.
            wxTheApp->Yield(true);
        }
}

TEST(HeaderPointerTest, ARealDividerDragKeepsThePointerBeyondTheHeader)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(700, 400), wxSize(400, 160));
    auto* panel = new wxPanel(frame);
    auto* header = new KorrWxHeaderCtrl(panel, "header");
    header->SetSize(0, 0, 300, 30);
    header->insertItem(0, "Left");
    header->insertItem(1, "Right");
    // The steps in between are not recorded: how many there are depends on how the system delivers
    // the moves.
    std::vector<wxEventType> types;
    for (const auto& type :
         {KORR_EVT_HEADER_CLICK, KORR_EVT_HEADER_BEGIN_RESIZE, KORR_EVT_HEADER_END_RESIZE})
        header->Bind(type,
                     [&](KorrWxHeaderEvent& event) { types.push_back(event.GetEventType()); });
    frame->Show();
    // The simulated pointer acts on whatever window is on top, so the frame has to be in front.
    frame->Raise();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return header->nativeHeader()->IsShownOnScreen();
    }));
    korr::testing::settle(10, korr::testing::Round::Yield);

    wxUIActionSimulator simulator;
    // Right edge of item 0, which has the default width of 80.
    const wxPoint divider = header->ClientToScreen(wxPoint(80, 12));
    simulator.MouseMove(divider);
    korr::testing::settle(10, korr::testing::Round::Yield);
    simulator.MouseDown();
    // Waits for the drag to have begun. Simulated input arrives by way of the system's queue, and
    // a move sent too early could come before the press was handled.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return header->trackedItem() == 0;
    }));
    // Below the header: the captured pointer still drives the drag.
    simulator.MouseMove(divider + wxPoint(40, 60));
    // 80 + 40 = 120. The point is at y = 72, well below the header's 30 pixels, so the move
    // reaches the control only through the capture.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return header->itemWidth(0) == 120;
    }));
    simulator.MouseUp();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return header->trackedItem() == -1;
    }));
    EXPECT_EQ(header->itemWidth(0), 120);
    EXPECT_FALSE(header->nativeHeader()->HasCapture());
    // No click among them: a release that ends a drag does not count as one.
    EXPECT_EQ(types,
              (std::vector<wxEventType>{KORR_EVT_HEADER_BEGIN_RESIZE, KORR_EVT_HEADER_END_RESIZE}));

    // A press and release inside an item clicks.
    types.clear();
    // After the drag item 1 runs from 120 to 199, so x = 150 is inside it and away from both
    // dividers.
    simulator.MouseMove(header->ClientToScreen(wxPoint(150, 12)));
    korr::testing::settle(10, korr::testing::Round::Yield);
    simulator.MouseClick();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return !types.empty();
    }));
    EXPECT_EQ(types, (std::vector<wxEventType>{KORR_EVT_HEADER_CLICK}));

    // Parks the pointer in the corner of the screen, so that it does not hover over the windows of
    // later tests.
    const wxSize screen = wxGetDisplaySize();
    simulator.MouseMove(screen.x - 1, screen.y - 1);
    korr::testing::settle(10, korr::testing::Round::Yield);
    frame->Destroy();
}
