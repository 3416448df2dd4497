#pragma once
// KorrWxHeaderEvent: what the header control tells its owner: a click on an
// item, a right click, and the begin, steps and end of a divider drag. It
// carries the index of the item concerned (-1 for a right click outside
// every item) and a copy of that item; for the drag events the copy's width
// is the new width. A handler may veto the drag events: a vetoed begin
// refuses the drag, a vetoed step ends it (the item keeps the width already
// applied).
//
// The event types have two names each: KORR_EVT_HEADER_BEGIN_RESIZE is
// korrwxEVT_HEADER_BEGIN_TRACK, RESIZING is TRACK, END_RESIZE is END_TRACK,
// and CLICK and RIGHT_CLICK are the same under both prefixes.
//
// Main thread only.
#include "gui/grids/KorrWxHeaderItem.h"

#include <wx/event.h>

namespace korr::gui::wx {

class KorrWxHeaderEvent : public wxNotifyEvent
{
public:
    // Allowed, item index 0, a default item.
    explicit KorrWxHeaderEvent(wxEventType type = wxEVT_NULL, int id = 0);
    // Copies the veto state and the item (with a style record of its own).
    KorrWxHeaderEvent(const KorrWxHeaderEvent& other) = default;
    ~KorrWxHeaderEvent() override = default;

    // The index of the item concerned.
    int item() const { return index_; }
    void setItem(int index) { index_ = index; }
    int itemIndex() const { return index_; }

    const KorrWxHeaderItem& headerItem() const { return item_; }
    KorrWxHeaderItem& headerItem() { return item_; }
    void setHeaderItem(const KorrWxHeaderItem& item) { item_ = item; }

    // The item's width: the new width for the drag events.
    int width() const { return item_.width; }
    void setWidth(int width) { item_.width = width; }

    wxEvent* Clone() const override { return new KorrWxHeaderEvent(*this); }
    wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_UI; }

private:
    int index_ = 0;
    KorrWxHeaderItem item_;

    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(KorrWxHeaderEvent);
};

wxDECLARE_EVENT(KORR_EVT_HEADER_CLICK, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_RIGHT_CLICK, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_BEGIN_RESIZE, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_RESIZING, KorrWxHeaderEvent);
wxDECLARE_EVENT(KORR_EVT_HEADER_END_RESIZE, KorrWxHeaderEvent);

inline const wxEventTypeTag<KorrWxHeaderEvent>& korrwxEVT_HEADER_CLICK = KORR_EVT_HEADER_CLICK;
inline const wxEventTypeTag<KorrWxHeaderEvent>& korrwxEVT_HEADER_RIGHT_CLICK =
    KORR_EVT_HEADER_RIGHT_CLICK;
inline const wxEventTypeTag<KorrWxHeaderEvent>& korrwxEVT_HEADER_BEGIN_TRACK =
    KORR_EVT_HEADER_BEGIN_RESIZE;
inline const wxEventTypeTag<KorrWxHeaderEvent>& korrwxEVT_HEADER_TRACK = KORR_EVT_HEADER_RESIZING;
inline const wxEventTypeTag<KorrWxHeaderEvent>& korrwxEVT_HEADER_END_TRACK =
    KORR_EVT_HEADER_END_RESIZE;

} // namespace korr::gui::wx
