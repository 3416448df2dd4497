#pragma once
// KorrWxHeaderCtrl: the column header of the toolkit's grids. A control that
// holds the items (columns: text, width, alignment, sort arrow) and an inner
// header window that draws them with the platform's header look. The inner
// window sits at the control's horizontal scroll offset, so the items scroll
// with the grid below; it is moved there when the offset changes and
// whenever the control paints or is resized.
//
// Clicks and right clicks are reported as KorrWxHeaderEvent events of the
// types below (the item index in the event, -1 for none). A click is sent
// only when the left button is pressed and released over one and the same
// item. Dragging an item's right edge resizes it: begin (a veto refuses the
// drag), each step (a veto ends it) and end, each with the new width; a drag
// is never a click. The inner window hands its mouse events to the control (positions in
// the control's coordinates), so the control's handlers see every press.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <vector>
#include <wx/control.h>
#include <wx/event.h>

namespace korr::gui::wx {

struct KorrWxHeaderItem
{
    String text;
    int width = 80;
    // 0 left, 1 right, 2 centre.
    int alignment = 0;
    // 0 none, 1 ascending arrow, 2 descending arrow.
    int sortIndicator = 0;
};

class KorrWxHeaderEvent : public wxNotifyEvent
{
public:
    explicit KorrWxHeaderEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id)
    {}

    int item() const { return item_; }
    void setItem(int item) { item_ = item; }
    // The item's new width for the resize events.
    int width() const { return width_; }
    void setWidth(int width) { width_ = width; }

    wxEvent* Clone() const override { return new KorrWxHeaderEvent(*this); }

private:
    int item_ = -1;
    int width_ = 0;
};

wxDECLARE_EVENT(KORR_EVT_HEADER_CLICK, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_RIGHT_CLICK, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_BEGIN_RESIZE, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_RESIZING, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_END_RESIZE, KorrWxHeaderEvent);

class KorrWxHeaderCtrl : public wxControl
{
public:
    KorrWxHeaderCtrl() = default;
    KorrWxHeaderCtrl(wxWindow* parent, const wxString& name) { Create(parent, name); }
    bool Create(wxWindow* parent, const wxString& name);

    int itemCount() const { return static_cast<int>(items_.size()); }
    // Inserts a left-aligned text item 80 pixels wide; an index beyond the
    // end appends. The new index, or -1 for a negative index.
    int insertItem(int index, const String& text);
    bool deleteItem(int index);
    // False (and nothing filled or changed) for an index out of range.
    bool getItem(int index, KorrWxHeaderItem& item) const;
    bool setItemText(int index, const String& text);
    String itemText(int index) const;
    int itemWidth(int index) const;
    bool setItemWidth(int index, int width);
    int sortIndicator(int index) const;
    bool setSortIndicator(int index, int indicator);
    // The indicator on `column`, none on every other item.
    void setSortColumn(int column, int indicator);

    // The grid's horizontal scroll position: the items move left by x.
    // Places the inner window at once.
    void setScrollOffset(int x);
    int scrollOffset() const { return scrollOffset_; }
    int pressedItem() const { return pressedItem_; }
    // The item under a point in the control's coordinates, or -1.
    int hitTest(const wxPoint& point) const;

    // The window that draws the items.
    wxWindow* nativeHeader() const { return native_; }
    wxSize DoGetBestSize() const override;

protected:
    // Moves the inner window to the scroll offset: its vertical position and
    // height are kept, its width is the control's width less the offset.
    void placeNativeHeader();

private:
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);

    std::vector<KorrWxHeaderItem> items_;
    int scrollOffset_ = 0;
    int pressedItem_ = -1;
    wxWindow* native_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace korr::gui::wx
