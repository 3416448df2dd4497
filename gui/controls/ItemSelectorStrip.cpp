/*
 * Draws a row of equally wide cells and lets the user switch them on and off by click, drag or
 * keyboard. layoutItems fixes the cell width that both painting and hit testing divide the strip
 * by, so it has to run after the items change. Selection lives in each item's flag and changes
 * through toggle, setSelected or selectValues, which repaint first and emit the signal last. A
 * receiver may destroy the strip, so the mouse handlers hold a guard across these calls. In
 * exclusive mode toggling only ever switches a cell on.
 */
#include "gui/controls/ItemSelectorStrip.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {

// System colour entries of the strip's look.
constexpr int kHighlight = 13;
constexpr int kHighlightText = 14;
constexpr int kButtonShadow = 16;
constexpr int kGreyText = 17;
constexpr int kButtonHighlight = 20;
// The least contrast of a selected cell's text on its fill.
constexpr double kCellTextContrast = 4.5;

// Of `a` and `b` the one that stands out more from `fill`.
wxColour readableOf(const wxColour& a, const wxColour& b, const wxColour& fill)
{
    const RgbaColour ground = RgbaColour::fromWxColour(fill);
    // On a tie the first colour wins, which in onPaint is the strip's own text colour.
    return ui::contrastRatio(RgbaColour::fromWxColour(a), ground) >=
                   ui::contrastRatio(RgbaColour::fromWxColour(b), ground)
               ? a
               : b;
}

} // namespace

// With wxWANTS_CHARS, Tab, Return and the arrows arrive as key events instead of moving the focus,
// so onKeyDown has to do the navigation itself.
ItemSelectorStrip::ItemSelectorStrip(wxWindow* parent) : Panel(parent, wxWANTS_CHARS)
{
    // The paint covers everything: the panel erases nothing under this
    // style, and its paint handler calls onPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_KEY_DOWN, &ItemSelectorStrip::onKeyDown, this);
    Bind(wxEVT_MOTION, &ItemSelectorStrip::onHover, this);
    Bind(wxEVT_LEAVE_WINDOW, &ItemSelectorStrip::onHover, this);
    Bind(wxEVT_LEFT_DOWN, &ItemSelectorStrip::onLeftDown, this);
    // The second press of a quick pair arrives as a double click in place of a press, so without
    // this handler it would be lost.
    Bind(wxEVT_LEFT_DCLICK, &ItemSelectorStrip::onLeftDoubleClick, this);
    Bind(wxEVT_LEFT_UP, &ItemSelectorStrip::onLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ItemSelectorStrip::onCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, &ItemSelectorStrip::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ItemSelectorStrip::onFocus, this);
}

ItemSelectorStrip::~ItemSelectorStrip()
{
    // A window must not be destroyed while it holds the mouse capture, as can happen in the middle
    // of a drag.
    if (HasCapture())
        ReleaseMouse();
}

void ItemSelectorStrip::addItems(const std::vector<Item>& items)
{
    items_.insert(items_.end(), items.begin(), items.end());
    // All items are numbered again, whatever index the caller gave: painting places a cell by this
    // number.
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i].index = static_cast<int>(i);
    layoutItems();
}

void ItemSelectorStrip::layoutItems()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int charWidth = dc.GetCharWidth();
    // Whole-number arithmetic: a character width of 7 gives 14 / 3 = 4. With a character height of
    // 15 the strip is then 15 + (1 + 4) * 2 = 25 high.
    padding_ = charWidth * 2 / 3;
    charHeight_ = dc.GetCharHeight();
    lineWidth_ = 1;
    height_ = charHeight_ + (lineWidth_ + padding_) * 2;
    int widest = 0;
    for (const Item& item : items_)
        widest = std::max(widest, dc.GetTextExtent(item.text).GetWidth());
    // The widest text sets the width of all cells: 40 pixels of text with a character height of 15
    // give 40 + 15 + 1 + 2 = 58.
    cellWidth_ = widest + charHeight_ + lineWidth_ + 2;
    // The extra line width closes the right border: three cells of 58 take 175 pixels.
    const wxSize size(lineWidth_ + cellWidth_ * itemCount(), height_);
    SetMinSize(size);
    SetMaxSize(wxSize(-1, height_));
    SetSize(size);
    // The best size is cached, so it is dropped before SetInitialSize makes use of it.
    InvalidateBestSize();
    SetInitialSize(size);
    Refresh();
}

int ItemSelectorStrip::itemAt(int x) const
{
    // The test for negative x is needed because division rounds towards zero: -5 / 58 is 0 and
    // would hit the first cell.
    if (x < 0 || cellWidth_ <= 0)
        return -1;
    const int index = x / cellWidth_;
    return isItem(index) ? index : -1;
}

bool ItemSelectorStrip::toggle(int index)
{
    if (!isItem(index))
        return false;
    // The answer is the state the cell ends in, so it is true even when the cell was already on
    // and no signal went out.
    if (exclusive_) {
        setSelected(index, true);
        return true;
    }
    Item& item = items_[static_cast<std::size_t>(index)];
    item.flag = !item.flag;
    // Copied before the signal, since a receiver may change the items or destroy the strip and
    // leave the reference dangling.
    const bool on = item.flag;
    Refresh();
    notifyChanged();
    return on;
}

void ItemSelectorStrip::setSelected(int index, bool on)
{
    if (!isItem(index) || items_[static_cast<std::size_t>(index)].flag == on)
        return;
    if (exclusive_) {
        // The selected cell of an exclusive strip cannot be switched off directly, only by
        // selecting another one.
        if (!on)
            return;
        for (Item& item : items_)
            item.flag = false;
    }
    items_[static_cast<std::size_t>(index)].flag = on;
    Refresh();
    notifyChanged();
}

bool ItemSelectorStrip::isSelected(int index) const
{
    return isItem(index) && items_[static_cast<std::size_t>(index)].flag;
}

void ItemSelectorStrip::selectValues(const std::vector<Variant>& values)
{
    if (items_.empty())
        return;
    bool anyChanged = false;
    for (Item& item : items_) {
        // Every item whose data is among the values goes on and all others go off, so an empty
        // list clears the strip. Values that match no item are ignored.
        const bool on = std::any_of(values.begin(), values.end(),
                                    [&](const Variant& value) { return value == item.data; });
        if (item.flag != on) {
            item.flag = on;
            anyChanged = true;
        }
    }
    // However many flags changed, one signal reports them together, and none goes out if all were
    // right already.
    if (!anyChanged)
        return;
    Refresh(true);
    notifyChanged();
}

bool ItemSelectorStrip::isValueSelected(const Variant& value) const
{
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Item& item) { return item.flag && item.data == value; });
}

std::vector<Variant> ItemSelectorStrip::selectedValues() const
{
    std::vector<Variant> values;
    // The values come in the order of the cells, not in the order they were selected.
    for (const Item& item : items_)
        if (item.flag)
            values.push_back(item.data);
    return values;
}

bool ItemSelectorStrip::moveCursor(int delta)
{
    // Without a cursor the first arrow key puts it on cell 0, whichever way it points.
    if (cursor_ < 0) {
        cursor_ = 0;
        Refresh();
        return true;
    }
    // False at either end tells onKeyDown to move the focus out of the strip instead.
    if (!isItem(cursor_ + delta))
        return false;
    cursor_ += delta;
    Refresh();
    return true;
}

void ItemSelectorStrip::notifyChanged()
{
    changed.emit();
}

void ItemSelectorStrip::onPaint(wxPaintEvent&)
{
    // This buffered device context needs the paint background style set in the constructor.
    wxAutoBufferedPaintDC dc(this);
    const wxColour background = backgroundColour();
    wxColour text = GetForegroundColour();
    // A selected cell carries the highlight text on the highlight, moved until
    // that text reads on it (GTK's light pair stands 3.8 : 1).
    const wxColour selectedText = systemColour(kHighlightText);
    wxColour selected =
        toColour(ui::groundUnderText(RgbaColour::fromWxColour(systemColour(kHighlight)),
                                     RgbaColour::fromWxColour(selectedText), kCellTextContrast));
    wxColour hovered = systemColour(kButtonHighlight);
    wxColour hoveredSelected = mixColours(hovered, selected, 0.5);
    const bool focused = HasFocus();
    wxColour frame = focused ? selected : systemColour(kButtonShadow);
    // A disabled strip shows no hover: a hovered cell gets the same fill as one that is not. The
    // selected colour is faded first because hoveredSelected copies the result.
    if (!IsEnabled()) {
        text = systemColour(kGreyText);
        selected = mixColours(background, selected, 0.5);
        hovered = background;
        hoveredSelected = selected;
        frame = mixColours(background, frame, 0.5);
    }

    const wxRect client = GetClientRect();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    dc.SetPen(wxPen(systemColour(kButtonShadow), 1, wxPENSTYLE_SOLID));
    for (const Item& item : items_) {
        // The same cell width as in itemAt, so a click hits the cell that is drawn there. Of three
        // cells of 58 the last starts at 116 and, one pixel wider, ends at 174, the last pixel of
        // the strip.
        const int x = client.x + item.index * cellWidth_;
        const bool isHover = item.index == hover_;
        const wxColour& fill = isHover && item.flag ? hoveredSelected
                               : isHover            ? hovered
                               : item.flag          ? selected
                                                    : background;
        dc.SetBrush(wxBrush(fill));
        // One pixel wider, so that neighbours share their border line.
        dc.DrawRectangle(x, client.y, cellWidth_ + 1, client.height);
        // Of the strip's text and the highlight text the one that reads
        // better on the cell (the grey text of a disabled strip stays).
        dc.SetTextForeground(IsEnabled() ? readableOf(text, selectedText, fill) : text);
        dc.DrawLabel(item.text, wxRect(x, client.y, cellWidth_, client.height), wxALIGN_CENTRE);
    }
    // The frames are drawn over the finished cells, so they must not fill.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(frame, 1));
    dc.DrawRectangle(client);
    if (focused && isItem(cursor_)) {
        dc.SetPen(wxPen(text, 1));
        dc.DrawRectangle(client.x + cursor_ * cellWidth_, client.y, cellWidth_, client.height);
    }
}

void ItemSelectorStrip::navigate(bool forward)
{
    Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
}

void ItemSelectorStrip::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_TAB:
        navigate(!event.ShiftDown());
        return;
    case WXK_RETURN:
    case WXK_SPACE:
    case WXK_NUMPAD_ENTER:
        // An empty strip has no cell to put the cursor on.
        if (items_.empty())
            return;
        // A strip without a cursor starts at cell 0, so this key both places the cursor and
        // toggles that cell.
        if (cursor_ < 0) {
            cursor_ = 0;
            Refresh();
        }
        toggle(cursor_);
        return;
    case WXK_LEFT:
        if (!moveCursor(-1))
            navigate(false);
        return;
    case WXK_RIGHT:
        if (!moveCursor(1))
            navigate(true);
        return;
    default:
        event.Skip();
    }
}

void ItemSelectorStrip::onHover(wxMouseEvent& event)
{
    event.Skip();
    // During a drag the mouse is captured and may leave the window, so leaving does not end the
    // hover then.
    if (event.Leaving() && !dragging_) {
        hover_ = -1;
        UnsetToolTip();
        Refresh();
        return;
    }
    const int x = event.GetX();
    int c = itemAt(x);
    // Outside the strip a drag sticks to the nearer end: with three cells of 58, x = -5 means cell
    // 0 and x = 200 means cell 2.
    if (dragging_ && c < 0 && !items_.empty())
        c = x < 0 ? 0 : itemCount() - 1;
    // Moves within one cell stop here, so a drag acts once for each cell it enters.
    if (c == hover_)
        return;
    if (dragging_) {
        // A receiver of a change may destroy the strip.
        GuardedPtr<ItemSelectorStrip> alive(this);
        if (exclusive_) {
            // Stored before the toggle, after which the strip may be gone. Cells passed over are
            // not selected in between, as only one can be on.
            hover_ = c;
            toggle(c);
        } else {
            // Every cell between the last one and this one takes the state,
            // so a quick drag leaves no gaps.
            const int step = c > hover_ ? 1 : -1;
            // From cell 1 to cell 4 this visits 1, 2 and 3, and cell 4 follows after the loop. A
            // cell already in the wanted state emits nothing. Each call may destroy the strip,
            // hence the test in every round.
            for (int i = hover_; i != c && alive; i += step) {
                if (!isItem(i))
                    break;
                setSelected(i, dragValue_);
            }
            if (alive)
                setSelected(c, dragValue_);
            if (alive)
                hover_ = c;
        }
        if (!alive) {
            // Takes back the Skip made at the top, so that the event goes no further.
            event.Skip(false);
            return;
        }
    } else {
        hover_ = c;
    }
    if (isItem(hover_) && !items_[static_cast<std::size_t>(hover_)].secondText.empty())
        SetToolTip(items_[static_cast<std::size_t>(hover_)].secondText);
    else
        UnsetToolTip();
    Refresh();
}

void ItemSelectorStrip::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    const int index = itemAt(event.GetX());
    cursor_ = index;
    // The drag goes on from the pressed cell even when no motion came first.
    if (index >= 0)
        hover_ = index;
    GuardedPtr<ItemSelectorStrip> alive(this);
    const bool on = toggle(index);
    // A receiver of the change may have destroyed the strip: the event then
    // ends here, as nothing of the strip may look at it any more.
    if (!alive) {
        event.Skip(false);
        return;
    }
    // The drag spreads the state the pressed cell has just taken: if the press switched cell 0
    // off, dragging on to cell 2 switches cells 1 and 2 off too.
    dragValue_ = on;
    dragging_ = true;
    // With the capture, moves and the release still arrive when the mouse is outside the strip.
    if (!HasCapture())
        CaptureMouse();
}

void ItemSelectorStrip::onLeftDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    const int index = itemAt(event.GetX());
    if (index >= 0)
        cursor_ = index;
    GuardedPtr<ItemSelectorStrip> alive(this);
    // The first press has already toggled the cell, so a double click on a strip that is not
    // exclusive brings it back to where it was. No drag starts here.
    toggle(index);
    // As for a press: nothing of a destroyed strip may see the event again.
    if (!alive)
        event.Skip(false);
}

void ItemSelectorStrip::onLeftUp(wxMouseEvent& event)
{
    event.Skip();
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
}

void ItemSelectorStrip::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone at this point, so only the drag ends and nothing is released.
    dragging_ = false;
}

void ItemSelectorStrip::onFocus(wxFocusEvent& event)
{
    // The frame colour and the cursor's outline depend on the focus, so both gaining and losing it
    // repaint the strip.
    Refresh();
    event.Skip();
}

} // namespace korr::gui::wx
