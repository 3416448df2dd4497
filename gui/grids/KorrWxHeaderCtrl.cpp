/*
 * Keeps a row of column items and lets an inner child window, which covers the control, paint
 * them. That window also forwards its mouse events to the control, whose handlers turn them into
 * hot and pressed items, divider drags and header events. Scrolling moves the inner window by
 * scrollOffset_, which is zero or negative for a header scrolled right: painting works from the
 * inner window's left edge, hit testing in the control's coordinates. A slot of a header event may
 * destroy the control, so the button and motion handlers watch it through a weak reference while
 * they send.
 */
#include "gui/grids/KorrWxHeaderCtrl.h"

#include "core/models/model/GridCellPainter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <cstdlib>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

// True when a slot of the header event just sent destroyed the control: the
// mouse event then ends here, as a skipped one would go on through the dead
// control's handlers. (The caller uses nothing of the control any more.)
bool endsWithControl(const wxWeakRef<KorrWxHeaderCtrl>& alive, wxMouseEvent& event)
{
    if (alive)
        return false;
    event.Skip(false);
    return true;
}

// How far from a divider a press still grabs it.
constexpr int kDividerSlop = 3;

// Gives 0 left, 1 right, 2 centre, the numbering of KorrWxHeaderItem's alignment. Any other
// pattern gives -1, which drawContents treats like left.
int alignmentOfFormat(int fmt)
{
    switch (fmt & hd::HDF_JUSTIFYMASK) {
    case hd::HDF_LEFT:
        return 0;
    case hd::HDF_RIGHT:
        return 1;
    case hd::HDF_CENTER:
        return 2;
    default:
        return -1;
    }
}

// The down bit is tested first, so a format carrying both bits reads as descending. Code that
// changes the mark has to clear both bits before setting one.
int sortOfFormat(int fmt)
{
    if (fmt & hd::HDF_SORTDOWN)
        return 2;
    if (fmt & hd::HDF_SORTUP)
        return 1;
    return 0;
}

// The image mixed half and half with `colour`, as a pressed item shows it.
wxBitmap blendHalf(const wxBitmap& bitmap, const wxColour& colour)
{
    // An invalid bitmap has no pixels to convert and goes back as it came.
    if (!bitmap.IsOk())
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    unsigned char* data = image.GetData();
    const int pixels = image.GetWidth() * image.GetHeight();
    for (int i = 0; i < pixels; ++i) {
        // The mean of both channels, rounded down: 255 mixed with 0 gives 127. The sum is computed
        // as int, so it does not overflow a byte, and the image's alpha channel, if it has one, is
        // left alone.
        data[3 * i] = static_cast<unsigned char>((data[3 * i] + colour.Red()) / 2);
        data[3 * i + 1] = static_cast<unsigned char>((data[3 * i + 1] + colour.Green()) / 2);
        data[3 * i + 2] = static_cast<unsigned char>((data[3 * i + 2] + colour.Blue()) / 2);
    }
    return wxBitmap(image);
}

// Whether an item shows an image of the list.
bool showsImage(wxImageList* images, const HdItem& record)
{
    return images && images->GetImageCount() > 0 && (record.fmt & hd::HDF_IMAGE) &&
           record.iImage >= 0 && record.iImage < images->GetImageCount();
}

// The inner header window: draws the owner's items from its own left edge
// and hands every mouse event to the owner in the owner's coordinates.
class HeaderStrip : public wxWindow
{
public:
    // Takes its first size from the owner's client area, so the owner must have its size before
    // this window is made.
    explicit HeaderStrip(KorrWxHeaderCtrl* owner)
        : wxWindow(owner, wxID_ANY, wxPoint(0, 0), owner->GetClientSize(), wxBORDER_NONE),
          owner_(owner)
    {
        // The auto-buffered paint DC used in onPaint requires this background style.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &HeaderStrip::onPaint, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &HeaderStrip::onCaptureLost, this);
        // No context menu: the right click arrives as a header event.
        Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
        for (const auto& type :
             {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
            Bind(type, &HeaderStrip::onMouse, this);
    }

    bool AcceptsFocus() const override { return false; }

private:
    // Item rectangles start at 0 here and carry no scroll offset, because the window itself is
    // shifted. The owner-draw bit of each item's format, not the current theme, decides which of
    // the two painters runs.
    void onPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        // The part right of the last item shows the control's background.
        dc.SetBackground(wxBrush(owner_->GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(owner_->GetFont());
        for (int i = 0; i < owner_->itemCount(); ++i) {
            HdItem record;
            KorrWxHeaderItem item;
            item.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kImage;
            if (!owner_->hdItem(i, record) || !owner_->getItem(i, item))
                continue;
            const wxRect rect = owner_->itemRect(i);
            if (record.fmt & hd::HDF_OWNERDRAW)
                drawThemed(dc, i, record, item, rect);
            else
                drawNative(dc, i, record, item, rect);
        }
    }

    bool hasImage(const HdItem& record) const { return showsImage(owner_->imageList(), record); }

    void drawNative(wxDC& dc, int index, const HdItem& record, const KorrWxHeaderItem& item,
                    const wxRect& rect)
    {
        int flags = 0;
        // Pressed wins over hot: the pointer is normally over the item it presses, and one look
        // has to be chosen.
        if (owner_->pressedItem() == index)
            flags |= wxCONTROL_PRESSED;
        else if (owner_->hotItem() == index)
            flags |= wxCONTROL_CURRENT;
        const bool disabled = !owner_->IsEnabled();
        if (disabled)
            flags |= wxCONTROL_DISABLED;
        // The platform draws the button; the caption, the image and the mark
        // go where the item's layout puts them, so that they never meet. The
        // renderer tells the text colour of the button's state.
        wxHeaderButtonParams params;
        wxRendererNative::Get().DrawHeaderButton(this, dc, rect, flags, wxHDR_SORT_ICON_NONE,
                                                 &params);
        wxColour text = params.m_labelColour;
        if (!text.IsOk())
            text = disabled ? systemColour(wxSYS_COLOUR_GRAYTEXT) : GetForegroundColour();
        // A disabled item is grey whatever its own colour.
        if (item.style && item.style->textColour.IsOk() && !disabled)
            text = item.style->textColour;
        const wxColour mark = params.m_arrowColour.IsOk() ? params.m_arrowColour : text;
        drawContents(dc, index, record, item, text, mark, false, 0);
    }

    // The items of a custom theme, in the theme's system colours.
    void drawThemed(wxDC& dc, int index, const HdItem& record, const KorrWxHeaderItem& item,
                    const wxRect& rect)
    {
        const bool selected = owner_->pressedItem() == index;
        const bool disabled = !owner_->IsEnabled();
        // The header never holds the focus.
        const HeaderItemColours colours =
            themedItemColours(owner_->hotItem() == index, selected, false, disabled);
        wxColour text = systemColour(colours.text);
        wxColour back = systemColour(colours.background);
        if (item.style) {
            // A disabled item is grey whatever its own colours.
            if (item.style->textColour.IsOk() && !disabled)
                text = item.style->textColour;
            if (item.style->backgroundColour.IsOk() && !disabled)
                back = item.style->backgroundColour;
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(back));
        dc.DrawRectangle(rect);
        dc.SetPen(wxPen(systemColour(wxSYS_COLOUR_BTNSHADOW)));
        // GetRight is the item's own last pixel column: an item at 100 with width 80 gets its line
        // at 179, and the next begins at 180. DrawLine leaves out its end point, hence the extra 1
        // to reach the bottom row.
        dc.DrawLine(rect.GetRight(), rect.y, rect.GetRight(), rect.GetBottom() + 1);
        // The caption moves down a pixel, one more while pressed.
        drawContents(dc, index, record, item, text, systemColour(wxSYS_COLOUR_BTNTEXT), true,
                     selected ? 2 : 1);
    }

    // The image (blended while pressed in a theme), the caption in `text`
    // (moved down by `drop`) and the sort mark in `markColour` (a solid
    // triangle, or the themes' chevron) of an item, in the item's layout.
    void drawContents(wxDC& dc, int index, const HdItem& record, const KorrWxHeaderItem& item,
                      const wxColour& text, const wxColour& markColour, bool themed, int drop)
    {
        // The layout settles where image, mark and caption go; a part with no width is skipped.
        // Both painters end here, after drawing their background.
        const HeaderItemLayout layout = owner_->itemLayout(index);
        if (hasImage(record) && layout.image.width > 0) {
            wxImageList* images = owner_->imageList();
            const wxDCClipper clip(dc, layout.image);
            if (themed && owner_->pressedItem() == index)
                dc.DrawBitmap(blendHalf(images->GetBitmap(record.iImage),
                                        systemColour(wxSYS_COLOUR_HIGHLIGHT)),
                              layout.image.x, layout.image.y, true);
            else
                images->Draw(record.iImage, dc, layout.image.x, layout.image.y,
                             wxIMAGELIST_DRAW_TRANSPARENT);
        }
        const int sort = sortOfFormat(record.fmt);
        if (sort != 0 && layout.sortMark.width > 0)
            drawSortMark(dc, layout.sortMark, sort == 1, markColour, !themed);

        const bool ownFont = item.style && item.style->font.IsOk();
        // The font has to be set before fitCellText runs, as its callback measures with whatever
        // font the DC holds. It is put back at the end because the same DC goes on to draw the
        // next item.
        if (ownFont)
            dc.SetFont(item.style->font);
        wxRect area = layout.label;
        area.y += drop;
        const int alignment = alignmentOfFormat(record.fmt);
        const int horizontal = alignment == 1   ? ui::kAlignEnd
                               : alignment == 2 ? ui::kAlignCentre
                                                : ui::kAlignStart;
        // Fits the full stored caption, not the copy in item.text, which getItem cuts at
        // kItemTextLimit. The area has already been moved by drop, so the origin that comes back
        // includes it.
        const CellTextFit fit =
            fitCellText(record.pszText, area, horizontal, ui::kAlignCentre, true,
                        [&dc](const String& shown) { return dc.GetTextExtent(shown); });
        dc.SetTextForeground(text);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        if (area.width > 0 && !fit.text.empty()) {
            if (fit.clip) {
                const wxDCClipper clip(dc, area);
                dc.DrawText(fit.text, fit.origin);
            } else {
                dc.DrawText(fit.text, fit.origin);
            }
        }
        if (ownFont)
            dc.SetFont(owner_->GetFont());
    }

    // Draws within a box whose half width is also the height of the mark. With a width of 9, o is
    // 4: the ascending triangle runs from (x, y + 4) over (x + 4, y) to (x + 8, y + 4), the last
    // pixel column of the box.
    static void drawSortMark(wxDC& dc, const wxRect& box, bool ascending, const wxColour& colour,
                             bool solid)
    {
        const int o = box.width / 2;
        const int x = box.x;
        const int y = box.y;
        const wxDCPenChanger pen(dc, wxPen(colour));
        if (solid) {
            const wxDCBrushChanger brush(dc, wxBrush(colour));
            const wxPoint up[] = {{x, y + o}, {x + o, y}, {x + 2 * o, y + o}};
            const wxPoint down[] = {{x, y}, {x + 2 * o, y}, {x + o, y + o}};
            dc.DrawPolygon(3, ascending ? up : down);
            return;
        }
        if (ascending) {
            dc.DrawLine(x, y + o, x + o, y);
            dc.DrawLine(x + o, y, x + 2 * o, y + o);
            // DrawLine omits its end point, so the tip of the second stroke is set by hand;
            // without it the chevron would be one pixel short on the right.
            dc.DrawPoint(x + 2 * o, y + o);
        } else {
            dc.DrawLine(x, y, x + o, y + o);
            dc.DrawLine(x + o, y + o, x + 2 * o, y);
            dc.DrawPoint(x + 2 * o, y);
        }
    }

    void onMouse(wxMouseEvent& event)
    {
        if (event.Moving() || event.Dragging()) {
            // Adding this window's position turns its coordinates into the owner's: scrolled by 50
            // it stands at -50, and a pointer at 130 here is at 80 there. During a drag the sizing
            // cursor stays even when the pointer has left the divider.
            const int x = event.GetPosition().x + GetPosition().x;
            const bool onDivider = owner_->trackedItem() >= 0 || owner_->dividerAt(x) >= 0;
            SetCursor(onDivider ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        }
        wxMouseEvent forwarded(event);
        forwarded.SetEventObject(owner_);
        forwarded.SetId(owner_->GetId());
        // This window is a direct child of the owner.
        forwarded.SetPosition(event.GetPosition() + GetPosition());
        // Must stay the last step: a slot reached from here may destroy the owner, and this window
        // with it.
        owner_->GetEventHandler()->ProcessEvent(forwarded);
    }

    void onCaptureLost(wxMouseCaptureLostEvent& event)
    {
        owner_->GetEventHandler()->ProcessEvent(event);
    }

    KorrWxHeaderCtrl* owner_;
};

} // namespace

// Later tests override earlier ones, so disabled beats pressed and pressed beats hot. An item both
// hot and pressed without focus gets button text on button shadow; with focus it takes the
// highlight pair.
HeaderItemColours themedItemColours(bool hot, bool pressed, bool focused, bool disabled)
{
    HeaderItemColours colours{wxSYS_COLOUR_WINDOWTEXT, wxSYS_COLOUR_WINDOW};
    if (hot)
        colours = {wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNFACE};
    if (pressed)
        colours = focused ? HeaderItemColours{wxSYS_COLOUR_HIGHLIGHTTEXT, wxSYS_COLOUR_HIGHLIGHT}
                          : HeaderItemColours{wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNSHADOW};
    if (disabled)
        colours = {wxSYS_COLOUR_GRAYTEXT, wxSYS_COLOUR_BTNFACE};
    return colours;
}

KorrWxHeaderCtrl::~KorrWxHeaderCtrl()
{
    // Destroyed in the middle of a divider drag (by a slot of its events, or
    // its window closed while the button is held): the pointer must not stay
    // held by a window that goes.
    if (native_ && native_->HasCapture())
        native_->ReleaseMouse();
    // A list given through setImageList stays the caller's; one given through assignImageList is
    // deleted here.
    if (ownsImageList_)
        delete imageList_;
}

// Binds the handlers before any window exists; Create makes the window and, last, the inner one.
// Until then native_ is null, which is why the methods that use it test it first. The mouse
// handlers sit on this control because the inner window forwards its events here.
KorrWxHeaderCtrl::KorrWxHeaderCtrl()
{
    Bind(wxEVT_PAINT, &KorrWxHeaderCtrl::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &KorrWxHeaderCtrl::onEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &KorrWxHeaderCtrl::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &KorrWxHeaderCtrl::onLeftUp, this);
    Bind(wxEVT_RIGHT_UP, &KorrWxHeaderCtrl::onRightUp, this);
    Bind(wxEVT_MOTION, &KorrWxHeaderCtrl::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &KorrWxHeaderCtrl::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &KorrWxHeaderCtrl::onCaptureLost, this);
    Bind(wxEVT_SIZE, &KorrWxHeaderCtrl::onSize, this);
}

bool KorrWxHeaderCtrl::Create(wxWindow* parent, const wxString& name)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator, name))
        return false;
    // Sized before the inner window is made, which copies the client size in its constructor.
    SetInitialSize(DoGetBestSize());
    native_ = new HeaderStrip(this);
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    return true;
}

// The sum of the item widths by one text line plus 8 pixels: columns of 80 and 120 give a width of
// 200, no columns a width of 0.
wxSize KorrWxHeaderCtrl::DoGetBestSize() const
{
    int total = 0;
    for (const HdItem& item : items_)
        total += item.cxy;
    return wxSize(total, GetCharHeight() + 8);
}

// Fills in the font alone; both colours of the returned attributes stay unset.
wxVisualAttributes KorrWxHeaderCtrl::GetClassDefaultAttributes(wxWindowVariant)
{
    wxVisualAttributes attributes;
    attributes.font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return attributes;
}

wxVisualAttributes KorrWxHeaderCtrl::GetDefaultAttributes() const
{
    return GetClassDefaultAttributes(GetWindowVariant());
}

void KorrWxHeaderCtrl::SetWindowStyleFlag(long style)
{
    // Setting the same style again costs no repaint. Refresh is virtual, so a HeaderView also
    // reads its captions again here.
    if (style == GetWindowStyleFlag())
        return;
    wxControl::SetWindowStyleFlag(style);
    Refresh();
}

// Repaints the inner window directly instead of calling the virtual Refresh. HeaderView's Refresh
// updates the item texts, and setItemText itself ends here, so going through Refresh would lead
// back into it.
void KorrWxHeaderCtrl::refreshItems()
{
    if (native_)
        native_->Refresh();
}

// Returns the index the item really got, which may be smaller than the one asked for: 7 in a
// header of three items appends at 3. A negative index inserts nothing and gives -1. The new item
// starts at kInsertedWidth whatever item.width says; setItemWidth changes it afterwards.
int KorrWxHeaderCtrl::InsertItem(int index, const KorrWxHeaderItem& item)
{
    if (index < 0) {
        wxLogDebug("Failed to insert the item '%s' into header control!",
                   static_cast<const wxString&>(item.text));
        return -1;
    }
    HdItem record;
    toHdItem(item, record);
    record.mask |= hd::HDI_WIDTH;
    record.cxy = kInsertedWidth;
    index = std::min(index, itemCount());
    // items_ and styles_ run in parallel, one style slot per item and null for none. An insertion
    // or removal has to touch both at the same index, or styles would move to other columns.
    items_.insert(items_.begin() + index, record);
    styles_.insert(styles_.begin() + index,
                   item.style ? std::make_unique<KorrWxHeaderItemStyle>(*item.style) : nullptr);
    // Items from the insertion point on have moved up by one, so a pressed index there would name
    // a different column and the release would click the wrong one.
    if (pressedItem_ >= index)
        pressedItem_ = -1;
    refreshItems();
    return index;
}

int KorrWxHeaderCtrl::insertItem(int index, const String& text)
{
    KorrWxHeaderItem item;
    item.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kAlignment;
    item.text = text;
    item.alignment = 0;
    return InsertItem(index, item);
}

bool KorrWxHeaderCtrl::deleteItem(int index)
{
    if (index < 0 || index >= itemCount())
        return false;
    // The dragged index may be about to vanish or to mean another column, so the drag is dropped
    // and the pointer released before the item goes.
    if (tracking_ >= 0)
        endTracking();
    items_.erase(items_.begin() + index);
    styles_.erase(styles_.begin() + index);
    // Indices behind the removed item have shifted. The hot item is found again at the next mouse
    // move; a press under way is forgotten and gives no click.
    pressedItem_ = -1;
    hotItem_ = -1;
    refreshItems();
    return true;
}

bool KorrWxHeaderCtrl::hdItem(int index, HdItem& out) const
{
    if (index < 0 || index >= itemCount())
        return false;
    out = items_[index];
    return true;
}

// The mask set by the caller picks text, alignment, image and state; width and style are filled in
// whatever the mask says. An alignment request also brings the whole format word and the sort
// mark. For an unknown index the item stays untouched.
bool KorrWxHeaderCtrl::getItem(int index, KorrWxHeaderItem& item) const
{
    if (index < 0 || index >= itemCount())
        return false;
    const HdItem& record = items_[index];
    item.width = record.cxy;
    if (item.mask & KorrWxHeaderItem::kText)
        item.text = record.pszText.substr(0, kItemTextLimit);
    if (item.mask & KorrWxHeaderItem::kAlignment) {
        item.alignment = alignmentOfFormat(record.fmt);
        item.format = record.fmt;
        item.sortIndicator = sortOfFormat(record.fmt);
    }
    if (item.mask & KorrWxHeaderItem::kImage)
        item.image = record.iImage;
    if (item.mask & KorrWxHeaderItem::kState)
        item.state = record.state;
    const KorrWxHeaderItemStyle* style = styles_[index].get();
    // The caller gets a copy of its own, and null when the item has no style, so an item object
    // used twice does not keep the style of the column read before.
    item.style = style ? std::make_unique<KorrWxHeaderItemStyle>(*style) : nullptr;
    return true;
}

// Copies just the parts named by the converted mask. The width is not among them; that is
// setItemWidth's part.
bool KorrWxHeaderCtrl::setItem(int index, const KorrWxHeaderItem& item)
{
    if (index < 0 || index >= itemCount())
        return false;
    HdItem change;
    toHdItem(item, change);
    HdItem& record = items_[index];
    if (change.mask & hd::HDI_TEXT) {
        record.pszText = change.pszText;
        record.cchTextMax = change.cchTextMax;
    }
    if (change.mask & hd::HDI_IMAGE)
        record.iImage = change.iImage;
    if (change.mask & hd::HDI_STATE)
        record.state = change.state;
    // Replaces the whole format word, mark and owner-draw bit included, so a caller that wants to
    // change one property has to read the item first.
    if (change.mask & hd::HDI_FORMAT)
        record.fmt = change.fmt;
    record.mask |= change.mask;
    // A null style means no change, not removal: the column keeps the style it had.
    if (item.style)
        styles_[index] = std::make_unique<KorrWxHeaderItemStyle>(*item.style);
    refreshItems();
    return true;
}

bool KorrWxHeaderCtrl::setItemText(int index, const String& text)
{
    KorrWxHeaderItem item;
    // Also serves as the range check: past it, items_[index] below is valid.
    if (!getItem(index, item))
        return false;
    item.mask |= KorrWxHeaderItem::kText;
    item.text = text;
    HdItem change;
    toHdItem(item, change);
    // Only the caption changes.
    items_[index].pszText = change.pszText;
    items_[index].cchTextMax = change.cchTextMax;
    items_[index].mask |= hd::HDI_TEXT;
    refreshItems();
    return true;
}

String KorrWxHeaderCtrl::itemText(int index) const
{
    return index >= 0 && index < itemCount() ? items_[index].pszText : String();
}

int KorrWxHeaderCtrl::itemWidth(int index) const
{
    return index >= 0 && index < itemCount() ? items_[index].cxy : 0;
}

// Stores a negative width as 0 and sends no event. True means that the index was valid, not that
// the width differed.
bool KorrWxHeaderCtrl::setItemWidth(int index, int width)
{
    if (index < 0 || index >= itemCount())
        return false;
    items_[index].cxy = std::max(0, width);
    items_[index].mask |= hd::HDI_WIDTH;
    refreshItems();
    return true;
}

int KorrWxHeaderCtrl::sortIndicator(int index) const
{
    return index >= 0 && index < itemCount() ? sortOfFormat(items_[index].fmt) : 0;
}

bool KorrWxHeaderCtrl::setSortIndicator(int index, int indicator)
{
    const bool known = index >= 0 && index < itemCount();
    if (known) {
        int& fmt = items_[index].fmt;
        // Both bits go first. Since sortOfFormat looks at the down bit before the up bit, turning
        // 2 into 1 by merely adding the up bit would still read as 2. An indicator other than 1 or
        // 2 leaves the column without a mark.
        fmt &= ~(hd::HDF_SORTUP | hd::HDF_SORTDOWN);
        if (indicator == 1)
            fmt |= hd::HDF_SORTUP;
        else if (indicator == 2)
            fmt |= hd::HDF_SORTDOWN;
        // The owner-draw bit sends the item to the themed painter the next time it is painted.
        if (isCustomTheme())
            fmt |= hd::HDF_OWNERDRAW;
    }
    refreshItems();
    // The control's own refresh: a header view's would read every caption
    // again for each item of setSortColumn.
    wxControl::Refresh();
    return known;
}

// Visits every item, so at most one column keeps a mark; a column that does not exist, such as -1,
// clears them all.
void KorrWxHeaderCtrl::setSortColumn(int column, int indicator)
{
    for (int i = 0; i < itemCount(); ++i)
        setSortIndicator(i, i == column ? indicator : 0);
}

void KorrWxHeaderCtrl::setImageList(wxImageList* list)
{
    // An owned list is deleted when another replaces it. Passing the same list again keeps it
    // alive but hands ownership back to the caller.
    if (ownsImageList_ && imageList_ != list)
        delete imageList_;
    imageList_ = list;
    ownsImageList_ = false;
    refreshItems();
}

void KorrWxHeaderCtrl::assignImageList(wxImageList* list)
{
    // Ownership is claimed after the call, since setImageList resets the flag. Assigning the list
    // already owned is therefore harmless: it is not deleted, and it ends up owned again.
    setImageList(list);
    ownsImageList_ = list != nullptr;
}

int KorrWxHeaderCtrl::itemImage(int index) const
{
    return index >= 0 && index < itemCount() ? items_[index].iImage : -1;
}

bool KorrWxHeaderCtrl::setItemImage(int index, int image)
{
    if (index < 0 || index >= itemCount())
        return false;
    items_[index].iImage = image;
    items_[index].mask |= hd::HDI_IMAGE;
    refreshItems();
    return true;
}

// Takes the distance scrolled and stores it negated, as the left edge of the inner window: 50
// becomes -50. Every place that adds scrollOffset_ relies on that sign.
void KorrWxHeaderCtrl::setScrollOffset(int x)
{
    if (-x == scrollOffset_)
        return;
    scrollOffset_ = -x;
    // The inner window covers the whole control, and a covered window is
    // never painted here: place it now rather than at the next paint.
    placeNativeHeader();
    Refresh();
}

// Takes a point in this control's coordinates. Each item covers its left edge but not its right
// one: with widths 80 and 120 unscrolled, x = 80 belongs to item 1, and scrolled by 50 so does x =
// 40. An item of width 0 is never hit, and the space right of the last item gives -1.
int KorrWxHeaderCtrl::hitTest(const wxPoint& point) const
{
    const int height = GetClientSize().y;
    if (point.y < 0 || point.y >= height)
        return -1;
    int left = scrollOffset_;
    for (int i = 0; i < itemCount(); ++i) {
        const int right = left + items_[i].cxy;
        if (point.x >= left && point.x < right)
            return i;
        left = right;
    }
    return -1;
}

// Finds the item whose right edge lies within 3 pixels of x. When several edges match, the last
// one wins, so a column dragged down to nothing can be pulled open again: with widths 80, 0 and
// 120, x = 78 gives item 1, not 0. Widths are never negative, so the search can stop at the first
// edge too far right.
int KorrWxHeaderCtrl::dividerAt(int x) const
{
    int found = -1;
    int right = scrollOffset_;
    for (int i = 0; i < itemCount(); ++i) {
        right += items_[i].cxy;
        if (std::abs(x - right) <= kDividerSlop)
            found = i;
        else if (right > x + kDividerSlop)
            break;
    }
    return found;
}

// In the inner window's coordinates, thus without the scroll offset that hitTest and dividerAt
// start from. Mixing the two goes unnoticed until the header is scrolled.
wxRect KorrWxHeaderCtrl::itemRect(int index) const
{
    if (index < 0 || index >= itemCount())
        return wxRect();
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += items_[i].cxy;
    const int height = native_ ? native_->GetClientSize().y : GetClientSize().y;
    return wxRect(left, 0, items_[index].cxy, height);
}

HeaderItemLayout KorrWxHeaderCtrl::itemLayout(int index) const
{
    const wxRect rect = itemRect(index);
    // An item of width 0 gets the empty layout, so nothing of it is drawn.
    if (rect.IsEmpty())
        return HeaderItemLayout{};
    const HdItem& record = items_[index];
    wxSize image;
    if (showsImage(imageList_, record))
        imageList_->GetSize(record.iImage, image.x, image.y);
    return layoutHeaderItem(rect, image, sortOfFormat(record.fmt) != 0, dpiPercent(this));
}

void KorrWxHeaderCtrl::placeNativeHeader()
{
    if (!native_)
        return;
    const wxRect current = native_->GetRect();
    // The inner window is widened by what is scrolled off to the left, so that its right end still
    // reaches the control's: with a client width of 300 and an offset of -50 it is 350 wide.
    native_->SetSize(scrollOffset_, current.y, std::max(0, GetClientSize().x - scrollOffset_),
                     current.height);
    native_->Show();
}

// Returns true when a handler took the event and vetoed it; an unhandled event counts as allowed.
// The width passed in goes out in place of the stored one. With an index of -1 the event carries
// that index but no item.
bool KorrWxHeaderCtrl::sendHeaderEvent(wxEventType type, int index, int width)
{
    KorrWxHeaderEvent event(type, GetId());
    event.SetEventObject(this);
    event.setItem(index);
    KorrWxHeaderItem item;
    item.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kImage | KorrWxHeaderItem::kAlignment;
    if (getItem(index, item)) {
        item.width = width;
        event.setHeaderItem(item);
    }
    // The result is built from local objects alone, because a handler may have destroyed this
    // control by the time ProcessEvent returns.
    const bool processed = GetEventHandler()->ProcessEvent(event);
    return processed && !event.IsAllowed();
}

// Turns the pointer position into a width measured from the column's left edge, kept since the
// press: with trackLeft_ at 100, x = 180 gives 80 and x = 90 gives 0. The width is stored before
// the event goes out, so handlers find it in place, and a veto does not take it back.
bool KorrWxHeaderCtrl::trackTo(wxEventType type, int x)
{
    pressedItem_ = -1;
    const int item = tracking_;
    const int width = std::max(0, x - trackLeft_);
    // The column follows the divider while it is dragged.
    setItemWidth(item, width);
    return sendHeaderEvent(type, item, width);
}

void KorrWxHeaderCtrl::endTracking()
{
    // Cleared before the release, so that a capture-lost event arriving meanwhile finds no drag to
    // end a second time.
    tracking_ = -1;
    if (native_ && native_->HasCapture())
        native_->ReleaseMouse();
}

void KorrWxHeaderCtrl::onPaint(wxPaintEvent& event)
{
    placeNativeHeader();
    event.Skip();
}

void KorrWxHeaderCtrl::onEraseBackground(wxEraseEvent& event)
{
    // The event may come without a DC, in which case there is nothing to clear.
    if (wxDC* dc = event.GetDC()) {
        dc->SetBackground(wxBrush(GetBackgroundColour()));
        dc->Clear();
    }
    // A themed header paints everything itself from now on.
    if (isCustomTheme() && GetBackgroundStyle() != wxBG_STYLE_PAINT)
        SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void KorrWxHeaderCtrl::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    // A press while a drag runs changes nothing.
    if (tracking_ >= 0)
        return;
    const wxPoint point = event.GetPosition();
    pressedItem_ = -1;
    // Dividers are looked up before items, so the few pixels on either side of an edge start a
    // drag rather than a click. The height test is needed because dividerAt sees nothing but x.
    const int divider = point.y >= 0 && point.y < GetClientSize().y ? dividerAt(point.x) : -1;
    if (divider < 0) {
        pressedItem_ = hitTest(point);
        refreshItems();
        return;
    }
    int left = scrollOffset_;
    for (int i = 0; i < divider; ++i)
        left += items_[i].cxy;
    // A press on a divider begins a drag, never a click.
    const wxWeakRef<KorrWxHeaderCtrl> alive(this);
    const bool vetoed = sendHeaderEvent(KORR_EVT_HEADER_BEGIN_RESIZE, divider, items_[divider].cxy);
    // The weak reference is tested first, before any member is touched again. A veto leaves
    // tracking_ at -1, so the moves that follow are plain hovering.
    if (endsWithControl(alive, event) || vetoed)
        return;
    // A handler may have changed the items.
    if (divider >= itemCount())
        return;
    tracking_ = divider;
    trackLeft_ = left;
    // The inner window takes the capture, as it is the one that receives the mouse and forwards
    // it. wxWidgets wants each capture matched by one release, so a window that already holds the
    // pointer does not take it again.
    if (native_ && native_->IsShownOnScreen() && !native_->HasCapture())
        native_->CaptureMouse();
}

void KorrWxHeaderCtrl::onMotion(wxMouseEvent& event)
{
    event.Skip();
    if (tracking_ >= 0) {
        if (tracking_ >= itemCount()) {
            endTracking();
            return;
        }
        const wxWeakRef<KorrWxHeaderCtrl> alive(this);
        const bool vetoed = trackTo(KORR_EVT_HEADER_RESIZING, event.GetPosition().x);
        // The order of the test matters: endTracking uses members and may run only when the
        // control is still there. A veto ends the drag at the width just set.
        if (!endsWithControl(alive, event) && vetoed)
            endTracking();
        return;
    }
    const int hot = hitTest(event.GetPosition());
    // Repaints when the item under the pointer changes, not at every move.
    if (hot != hotItem_) {
        hotItem_ = hot;
        refreshItems();
    }
}

void KorrWxHeaderCtrl::onLeave(wxMouseEvent& event)
{
    event.Skip();
    // During a drag the pointer may leave the narrow header freely without the hot item changing.
    if (hotItem_ != -1 && tracking_ < 0) {
        hotItem_ = -1;
        refreshItems();
    }
}

void KorrWxHeaderCtrl::onLeftUp(wxMouseEvent& event)
{
    event.Skip();
    if (tracking_ >= 0) {
        const int item = tracking_;
        // Worked out before endTracking, from the release position, which may differ from the last
        // move seen.
        const int width = std::max(0, event.GetPosition().x - trackLeft_);
        // The drag is over, and the pointer free, before its last event goes
        // out: a slot may open a menu or a dialog that wants the pointer.
        endTracking();
        pressedItem_ = -1;
        if (item < itemCount()) {
            setItemWidth(item, width);
            const wxWeakRef<KorrWxHeaderCtrl> alive(this);
            sendHeaderEvent(KORR_EVT_HEADER_END_RESIZE, item, width);
            // Called for its effect on the event alone; nothing of the control is used afterwards.
            endsWithControl(alive, event);
        }
        return;
    }
    const int pressed = pressedItem_;
    // Cleared before the click goes out, so the item does not stay drawn as pressed while a slot
    // shows a menu or a dialog.
    pressedItem_ = -1;
    if (pressed >= 0) {
        refreshItems();
        // A click needs press and release on the same item: pressing column 1 and letting go over
        // column 2, or outside the header, sends nothing.
        if (hitTest(event.GetPosition()) == pressed) {
            const wxWeakRef<KorrWxHeaderCtrl> alive(this);
            sendHeaderEvent(KORR_EVT_HEADER_CLICK, pressed, itemWidth(pressed));
            endsWithControl(alive, event);
        }
    }
}

void KorrWxHeaderCtrl::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The drag ends where it stands.
    if (tracking_ >= 0) {
        // The capture is gone already, so tracking_ is cleared directly instead of through
        // endTracking, which would try to release it. The event tells no pointer position; the
        // width reported is the one the last move stored.
        const int item = tracking_;
        tracking_ = -1;
        if (item < itemCount())
            sendHeaderEvent(KORR_EVT_HEADER_END_RESIZE, item, items_[item].cxy);
    }
    pressedItem_ = -1;
}

void KorrWxHeaderCtrl::onRightUp(wxMouseEvent& event)
{
    event.Skip();
    pressedItem_ = -1;
    // Sent even when no item is under the pointer, with index -1 and width 0, so a slot has to
    // expect -1. A left press still held is forgotten and will not become a click.
    const int item = hitTest(event.GetPosition());
    const wxWeakRef<KorrWxHeaderCtrl> alive(this);
    sendHeaderEvent(KORR_EVT_HEADER_RIGHT_CLICK, item, itemWidth(item));
    endsWithControl(alive, event);
}

void KorrWxHeaderCtrl::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (!native_)
        return;
    const wxSize client = GetClientSize();
    // Sets the full client height and a top of 0, which placeNativeHeader leaves as they are; the
    // inner window's height follows the control's through this handler.
    native_->SetSize(scrollOffset_, 0, std::max(0, client.x - scrollOffset_), client.y);
    native_->Show();
}

} // namespace korr::gui::wx
