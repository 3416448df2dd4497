#include "gui/grids/KorrWxHeaderCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace korr::gui::wx {

wxDEFINE_EVENT(KORR_EVT_HEADER_CLICK, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_RIGHT_CLICK, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_BEGIN_RESIZE, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_RESIZING, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_END_RESIZE, KorrWxHeaderEvent);

namespace {

// The inner header window: draws the owner's items from its own left edge
// and hands every mouse event to the owner in the owner's coordinates.
class HeaderStrip : public wxWindow
{
public:
    explicit HeaderStrip(KorrWxHeaderCtrl* owner)
        : wxWindow(owner, wxID_ANY, wxPoint(0, 0), owner->GetClientSize(), wxBORDER_NONE),
          owner_(owner)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &HeaderStrip::onPaint, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &HeaderStrip::onCaptureLost, this);
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_UP, wxEVT_MOTION})
            Bind(type, &HeaderStrip::onMouse, this);
    }

    bool AcceptsFocus() const override { return false; }

private:
    void onPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(owner_->GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(owner_->GetFont());
        const int height = GetClientSize().y;
        int x = 0;
        for (int i = 0; i < owner_->itemCount(); ++i) {
            KorrWxHeaderItem item;
            owner_->getItem(i, item);
            wxHeaderButtonParams params;
            params.m_labelText = item.text;
            params.m_labelAlignment = item.alignment == 1   ? wxALIGN_RIGHT
                                      : item.alignment == 2 ? wxALIGN_CENTRE
                                                            : wxALIGN_LEFT;
            const wxHeaderSortIconType arrow = item.sortIndicator == 1   ? wxHDR_SORT_ICON_UP
                                               : item.sortIndicator == 2 ? wxHDR_SORT_ICON_DOWN
                                                                         : wxHDR_SORT_ICON_NONE;
            wxRendererNative::Get().DrawHeaderButton(this, dc, wxRect(x, 0, item.width, height), 0,
                                                     arrow, &params);
            x += item.width;
        }
    }

    // The item whose right edge (the divider) lies within a few pixels of x
    // in this window, or -1.
    int dividerAt(int x) const
    {
        int right = 0;
        for (int i = 0; i < owner_->itemCount(); ++i) {
            right += owner_->itemWidth(i);
            if (std::abs(x - right) <= kDividerSlop)
                return i;
        }
        return -1;
    }

    // Sends a resize event; true when a handler vetoed it.
    bool sendResize(wxEventType type, int item, int width)
    {
        KorrWxHeaderEvent event(type, owner_->GetId());
        event.SetEventObject(owner_);
        event.setItem(item);
        event.setWidth(width);
        const bool processed = owner_->GetEventHandler()->ProcessEvent(event);
        return processed && !event.IsAllowed();
    }

    void onMouse(wxMouseEvent& event)
    {
        const int x = event.GetPosition().x;
        if (tracking_ >= 0) {
            const int width = std::max(0, x - trackLeft_);
            if (event.Dragging() || event.Moving()) {
                owner_->setItemWidth(tracking_, width);
                if (sendResize(KORR_EVT_HEADER_RESIZING, tracking_, width))
                    endTracking();
                return;
            }
            if (event.LeftUp()) {
                owner_->setItemWidth(tracking_, width);
                const int item = tracking_;
                endTracking();
                sendResize(KORR_EVT_HEADER_END_RESIZE, item, width);
                return;
            }
        }
        if (event.LeftDown()) {
            const int divider = dividerAt(x);
            if (divider >= 0 &&
                !sendResize(KORR_EVT_HEADER_BEGIN_RESIZE, divider, owner_->itemWidth(divider))) {
                tracking_ = divider;
                trackLeft_ = 0;
                for (int i = 0; i < divider; ++i)
                    trackLeft_ += owner_->itemWidth(i);
                if (IsShownOnScreen() && !HasCapture())
                    CaptureMouse();
                return;
            }
        }
        if (event.Moving())
            SetCursor(dividerAt(x) >= 0 ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        wxMouseEvent forwarded(event);
        forwarded.SetEventObject(owner_);
        forwarded.SetId(owner_->GetId());
        // This window is a direct child of the owner.
        forwarded.SetPosition(event.GetPosition() + GetPosition());
        owner_->GetEventHandler()->ProcessEvent(forwarded);
    }

    void endTracking()
    {
        tracking_ = -1;
        if (HasCapture())
            ReleaseMouse();
    }

    void onCaptureLost(wxMouseCaptureLostEvent&) { tracking_ = -1; }

    static constexpr int kDividerSlop = 3;
    int tracking_ = -1;
    int trackLeft_ = 0;
    KorrWxHeaderCtrl* owner_;
};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(KorrWxHeaderCtrl, wxControl)
    EVT_PAINT(KorrWxHeaderCtrl::onPaint)
    EVT_ERASE_BACKGROUND(KorrWxHeaderCtrl::onEraseBackground)
    EVT_LEFT_DOWN(KorrWxHeaderCtrl::onLeftDown)
    EVT_LEFT_UP(KorrWxHeaderCtrl::onLeftUp)
wxEND_EVENT_TABLE()
    // clang-format on

    bool KorrWxHeaderCtrl::Create(wxWindow* parent, const wxString& name)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                           wxDefaultValidator, name))
        return false;
    SetInitialSize(DoGetBestSize());
    native_ = new HeaderStrip(this);
    Bind(wxEVT_RIGHT_UP, &KorrWxHeaderCtrl::onRightUp, this);
    Bind(wxEVT_SIZE, &KorrWxHeaderCtrl::onSize, this);
    return true;
}

wxSize KorrWxHeaderCtrl::DoGetBestSize() const
{
    int total = 0;
    for (const KorrWxHeaderItem& item : items_)
        total += item.width;
    return wxSize(total, GetCharHeight() + 8);
}

int KorrWxHeaderCtrl::insertItem(int index, const String& text)
{
    if (index < 0)
        return -1;
    if (index > itemCount())
        index = itemCount();
    KorrWxHeaderItem item;
    item.text = text;
    items_.insert(items_.begin() + index, item);
    if (native_)
        native_->Refresh();
    return index;
}

bool KorrWxHeaderCtrl::deleteItem(int index)
{
    if (index < 0 || index >= itemCount())
        return false;
    items_.erase(items_.begin() + index);
    if (pressedItem_ >= itemCount())
        pressedItem_ = -1;
    if (native_)
        native_->Refresh();
    return true;
}

bool KorrWxHeaderCtrl::getItem(int index, KorrWxHeaderItem& item) const
{
    if (index < 0 || index >= itemCount())
        return false;
    item = items_[index];
    return true;
}

bool KorrWxHeaderCtrl::setItemText(int index, const String& text)
{
    if (index < 0 || index >= itemCount())
        return false;
    items_[index].text = text;
    if (native_)
        native_->Refresh();
    return true;
}

String KorrWxHeaderCtrl::itemText(int index) const
{
    return index >= 0 && index < itemCount() ? items_[index].text : String();
}

int KorrWxHeaderCtrl::itemWidth(int index) const
{
    return index >= 0 && index < itemCount() ? items_[index].width : 0;
}

bool KorrWxHeaderCtrl::setItemWidth(int index, int width)
{
    if (index < 0 || index >= itemCount())
        return false;
    items_[index].width = std::max(0, width);
    if (native_)
        native_->Refresh();
    return true;
}

int KorrWxHeaderCtrl::sortIndicator(int index) const
{
    return index >= 0 && index < itemCount() ? items_[index].sortIndicator : 0;
}

bool KorrWxHeaderCtrl::setSortIndicator(int index, int indicator)
{
    const bool known = index >= 0 && index < itemCount();
    if (known)
        items_[index].sortIndicator = indicator == 1 || indicator == 2 ? indicator : 0;
    if (native_)
        native_->Refresh();
    return known;
}

void KorrWxHeaderCtrl::setSortColumn(int column, int indicator)
{
    for (int i = 0; i < itemCount(); ++i)
        setSortIndicator(i, i == column ? indicator : 0);
}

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

int KorrWxHeaderCtrl::hitTest(const wxPoint& point) const
{
    const int height = GetClientSize().y;
    if (point.y < 0 || point.y >= height)
        return -1;
    int left = scrollOffset_;
    for (int i = 0; i < itemCount(); ++i) {
        const int right = left + items_[i].width;
        if (point.x >= left && point.x < right)
            return i;
        left = right;
    }
    return -1;
}

void KorrWxHeaderCtrl::placeNativeHeader()
{
    if (!native_)
        return;
    const wxRect current = native_->GetRect();
    native_->SetSize(scrollOffset_, current.y, std::max(0, GetClientSize().x - scrollOffset_),
                     current.height);
    native_->Show();
}

void KorrWxHeaderCtrl::onPaint(wxPaintEvent& event)
{
    placeNativeHeader();
    event.Skip();
}

void KorrWxHeaderCtrl::onEraseBackground(wxEraseEvent& event)
{
    if (wxDC* dc = event.GetDC()) {
        dc->SetBackground(wxBrush(GetBackgroundColour()));
        dc->Clear();
    }
}

void KorrWxHeaderCtrl::onLeftDown(wxMouseEvent& event)
{
    pressedItem_ = hitTest(event.GetPosition());
    event.Skip();
}

void KorrWxHeaderCtrl::onLeftUp(wxMouseEvent& event)
{
    const int pressed = pressedItem_;
    pressedItem_ = -1;
    if (pressed >= 0 && hitTest(event.GetPosition()) == pressed) {
        KorrWxHeaderEvent click(KORR_EVT_HEADER_CLICK, GetId());
        click.SetEventObject(this);
        click.setItem(pressed);
        GetEventHandler()->ProcessEvent(click);
    }
    event.Skip();
}

void KorrWxHeaderCtrl::onRightUp(wxMouseEvent& event)
{
    pressedItem_ = -1;
    KorrWxHeaderEvent click(KORR_EVT_HEADER_RIGHT_CLICK, GetId());
    click.SetEventObject(this);
    click.setItem(hitTest(event.GetPosition()));
    GetEventHandler()->ProcessEvent(click);
    event.Skip();
}

void KorrWxHeaderCtrl::onSize(wxSizeEvent& event)
{
    if (native_) {
        const wxRect current = native_->GetRect();
        native_->SetSize(current.x, 0, current.width, GetClientSize().y);
        placeNativeHeader();
    }
    event.Skip();
}

} // namespace korr::gui::wx
