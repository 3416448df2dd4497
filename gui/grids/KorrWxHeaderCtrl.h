#pragma once
// KorrWxHeaderCtrl: the column header of the toolkit's grids and lists. The
// control keeps its items (HdItem records: caption, width, format with the
// justification and sort arrow, image, state) and an inner window that
// draws them: with the platform's header look (wxRendererNative), or, for
// items set while a custom theme is active (their owner-draw bit), by the
// control itself in the theme's system colours. In both looks an item's
// image, caption and sort mark go where layoutHeaderItem puts them
// (GridCellLayout.h): they keep a padding from the item's edges, the
// caption ends before the mark and is shortened with "…" when it does not
// fit. The native look takes the button and its text colour from the
// platform and draws the mark as a solid triangle; the themes draw the
// mark as a chevron. The inner window sits at
// the control's horizontal scroll offset (the left offset), so the items
// scroll with the grid below; it is placed there when the offset changes
// and whenever the control paints or is resized.
//
// Events (KorrWxHeaderEvent.h): a click is sent only when the left button
// is pressed and released over one and the same item; a right click carries
// the item under the pointer or -1. Pressing within a few pixels of an
// item's right edge (its divider) starts a drag, with the mouse captured:
// begin (a veto refuses the drag), each step (a veto ends it) and end, each
// after the new width has been applied; capture loss ends the drag like a
// release. A drag is never a click. The inner window hands its mouse events
// to the control in the control's coordinates, so the control's handlers
// (and those bound to it) see every press and move.
//
// A failed insertion returns -1 and writes "Failed to insert the item '%s'
// into header control!" to the debug log. Reading an item that does not
// exist gives false (-1 for itemImage, 0 for widths and indicators).
//
// The control takes Return itself (wxWANTS_CHARS), so a dialog's default
// button does not swallow it. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/grids/GridCellLayout.h"
#include "gui/grids/HdItem.h"
#include "gui/grids/KorrWxHeaderEvent.h"
#include "gui/grids/KorrWxHeaderItem.h"

#include <cstddef>
#include <memory>
#include <vector>
#include <wx/control.h>
#include <wx/settings.h>

class wxImageList;

namespace korr::gui::wx {

// The system colours of an owner-drawn item's text and background: window
// text on window; hot: button text on button face; pressed: highlight text
// on highlight while the control has the focus, else button text on button
// shadow; disabled (an item of a disabled control): grey text on button
// face. Later rules win; a disabled item also ignores its style's colours.
struct HeaderItemColours
{
    wxSystemColour text;
    wxSystemColour background;
    bool operator==(const HeaderItemColours&) const = default;
};
HeaderItemColours themedItemColours(bool hot, bool pressed, bool focused, bool disabled);

class KorrWxHeaderCtrl : public wxControl
{
public:
    // The width every inserted item gets.
    static constexpr int kInsertedWidth = 80;
    // The longest caption getItem reads back.
    static constexpr std::size_t kItemTextLimit = 512;

    // Creates no window; the routing is bound here.
    KorrWxHeaderCtrl();
    KorrWxHeaderCtrl(wxWindow* parent, const wxString& name) : KorrWxHeaderCtrl()
    {
        Create(parent, name);
    }
    ~KorrWxHeaderCtrl() override;
    KorrWxHeaderCtrl(const KorrWxHeaderCtrl&) = delete;
    KorrWxHeaderCtrl& operator=(const KorrWxHeaderCtrl&) = delete;

    // Id wxID_ANY, default position and size, no border, the given name.
    bool Create(wxWindow* parent, const wxString& name);

    // The header never takes the keyboard focus, by click or by Tab.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    int itemCount() const { return static_cast<int>(items_.size()); }

    // Inserts the item (converted with toHdItem, with a copy of its style
    // record) kInsertedWidth pixels wide, whatever its width says; an index
    // beyond the end appends. The new index, or -1 (a negative index) with
    // the debug line.
    int InsertItem(int index, const KorrWxHeaderItem& item);
    // A left-aligned text item (mask text and alignment) inserted as above.
    int insertItem(int index, const String& text);
    int insertTextItem(int index, const String& text) { return insertItem(index, text); }
    // On success the count drops by one.
    bool deleteItem(int index);

    // Fills the width and a copy of the style record always, and what the
    // item's mask asks for: the text (its first kItemTextLimit characters),
    // the alignment (-1 for a format outside left, right and centre) with
    // the format word and the sort indicator, the image, the state. Fields
    // the mask does not name keep their values.
    bool getItem(int index, KorrWxHeaderItem& item) const;
    // Sets what the item's mask names (converted with toHdItem), keeping the
    // width; an item with a style record replaces the stored one.
    bool setItem(int index, const KorrWxHeaderItem& item);
    // Reads the item, then changes only its caption.
    bool setItemText(int index, const String& text);
    String itemText(int index) const;
    int itemWidth(int index) const;
    bool setItemWidth(int index, int width);
    // 2 for the descending arrow, 1 ascending, else 0.
    int sortIndicator(int index) const;
    // Replaces the arrow (1 ascending, 2 descending, other values none),
    // marking the item owner-drawn while a custom theme is active; refreshes
    // also when the index does not exist.
    bool setSortIndicator(int index, int indicator);
    // The indicator on `column`, none on every other item.
    void setSortColumn(int column, int indicator);
    // The stored record of an item (false when it does not exist).
    bool hdItem(int index, HdItem& out) const;

    // Forgets the previous list (deleting it when the control owned it) and
    // uses `list`, not owned; null only forgets.
    virtual void setImageList(wxImageList* list);
    // As setImageList, the control owning `list`.
    void assignImageList(wxImageList* list);
    wxImageList* imageList() const { return imageList_; }
    // The item's image index, or -1 when the item does not exist.
    virtual int itemImage(int index) const;
    virtual bool setItemImage(int index, int image);

    // The grid's horizontal scroll position: the items move left by x (the
    // left offset becomes -x). Places the inner window at once.
    void setScrollOffset(int x);
    int scrollOffset() const { return scrollOffset_; }
    int leftOffset() const { return scrollOffset_; }
    int pressedItem() const { return pressedItem_; }
    // The item whose strip (its width by the client height, from the left
    // offset on) contains a point in the control's coordinates, or -1. A
    // point on the boundary of two items belongs to the right-hand one.
    int hitTest(const wxPoint& point) const;
    int itemIndexAt(const wxPoint& point) const { return hitTest(point); }
    // The item whose divider (right edge) lies within a few pixels of x in
    // the control's coordinates, or -1; the later item wins.
    int dividerAt(int x) const;
    // The item being resized by a divider drag, or -1.
    int trackedItem() const { return tracking_; }
    // The item under the pointer while a custom theme is active, or -1.
    int hotItem() const { return hotItem_; }

    // The window that draws the items.
    wxWindow* nativeHeader() const { return native_; }
    // An item's rectangle in the inner window's coordinates (empty when the
    // item does not exist).
    wxRect itemRect(int index) const;
    // Where an item's image, caption and sort mark go (layoutHeaderItem,
    // GridCellLayout.h) in the inner window's coordinates at the control's
    // resolution; all empty when the item does not exist.
    HeaderItemLayout itemLayout(int index) const;

    // Stores a changed style and refreshes.
    void SetWindowStyleFlag(long style) override;
    // The system's default GUI font; colours unset.
    wxVisualAttributes GetDefaultAttributes() const override;
    static wxVisualAttributes
    GetClassDefaultAttributes(wxWindowVariant variant = wxWINDOW_VARIANT_NORMAL);
    wxSize DoGetBestSize() const override;

protected:
    // Moves the inner window to the left offset: its vertical position is
    // kept, its width is the control's width less the offset.
    void placeNativeHeader();
    // Sends a header event of `type` for `index` (a copy of the item with
    // `width`, when it exists) to the event handler; true when a handler
    // processed it and vetoed it.
    bool sendHeaderEvent(wxEventType type, int index, int width);

private:
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onSize(wxSizeEvent& event);
    // Applies the width the drag reached, then sends the event of `type`;
    // true when vetoed.
    bool trackTo(wxEventType type, int x);
    void endTracking();
    void refreshItems();

    std::vector<HdItem> items_;
    // The style record of each item (null: the control's colours and font).
    std::vector<std::unique_ptr<KorrWxHeaderItemStyle>> styles_;
    int scrollOffset_ = 0;
    int pressedItem_ = -1;
    int tracking_ = -1;
    // The left edge of the tracked item in the control's coordinates.
    int trackLeft_ = 0;
    int hotItem_ = -1;
    wxImageList* imageList_ = nullptr;
    bool ownsImageList_ = false;
    wxWindow* native_ = nullptr;
};

} // namespace korr::gui::wx
