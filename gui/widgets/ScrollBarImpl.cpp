/*
 * Translates between a scroll bar's values and the skin's geometry for hit tests, clicks, drags
 * and painting. Each entry point first copies the bar's state into a skin through fromBar, so the
 * geometry never works on stale values. The skin's pressed flag decides whether the thumb lies at
 * its position or at dragOffset, so hit tests clear it and paint sets it from the bar. A held
 * click lives in repeatTimer_ until endPress drops it.
 */
#include "gui/widgets/ScrollBarImpl.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollTimer.h"

#include <algorithm>
#include <wx/dc.h>
#include <wx/utils.h>

namespace korr::gui::wx {

namespace {

void fromBar(ScrollBarSkin& skin, const ScrollBar& bar)
{
    skin.position = bar.GetThumbPosition();
    skin.minimum = 0;
    skin.maximum = bar.GetRange();
    skin.page = bar.GetPageSize();
    skin.rect = wxRect(wxPoint(0, 0), bar.GetClientSize());
}

} // namespace

ScrollBarImpl::ScrollBarImpl(int orientation)
{
    skin_.orientation = orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL;
}

ScrollBarImpl::~ScrollBarImpl() = default;

void ScrollBarImpl::update(const ScrollBar& bar)
{
    fromBar(skin_, bar);
}

// Works on a copy because the method is const. With pressed cleared the thumb is placed by the
// bar's position, not by a drag offset left in skin_.
bool ScrollBarImpl::thumbContains(const ScrollBar& bar, const wxPoint& point) const
{
    ScrollBarSkin skin = skin_;
    fromBar(skin, bar);
    skin.pressed = false;
    return skin.thumb().Contains(point);
}

void ScrollBarImpl::beginDrag(ScrollBar& bar)
{
    update(bar);
    // Gives a pressed thumb a place to be drawn until dragPosition supplies the next offset.
    skin_.dragOffset = skin_.positionToPixel(skin_.position);
}

void ScrollBarImpl::click(ScrollBar& bar, const wxPoint& point)
{
    handleClick(bar, point);
}

void ScrollBarImpl::handleClick(ScrollBar& bar, wxPoint point)
{
    update(bar);
    skin_.pressed = false;
    if (skin_.isVertical())
        point.x = skin_.rect.x + 1;
    else
        point.y = skin_.rect.y + 1;
    bool hit = true;
    if (skin_.decrementArrow().Contains(point))
        bar.lineScroll(-1);
    else if (skin_.incrementArrow().Contains(point))
        bar.lineScroll(1);
    // The page regions share their edge pixels with the thumb: a held click
    // that the thumb has reached stops there instead of paging to and fro.
    else if (skin_.thumb().Contains(point))
        hit = false;
    else if (skin_.pageBefore().Contains(point))
        bar.pageScroll(-1);
    else if (skin_.pageAfter().Contains(point))
        bar.pageScroll(1);
    else
        hit = false;
    // A repeat arrives here with the timer already set, so one press never starts a second timer.
    // A miss does not stop a running timer; its later ticks just test the point again.
    if (!hit || repeatTimer_)
        return;
    // The bar owns this renderer: while it lives, so does this.
    GuardedPtr<ScrollBar> alive(&bar);
    repeatTimer_ = std::make_unique<ScrollTimer>([this, alive, point] {
        if (ScrollBar* b = alive.get())
            handleClick(*b, point);
    });
    repeatTimer_->Start(ScrollTimer::kRepeatMilliseconds);
}

int ScrollBarImpl::dragPosition(ScrollBar& bar, int startPosition, int offset)
{
    update(bar);
    // The offset counts from the grab, not from the previous move, so truncation does not add up
    // over a long drag.
    const int pixel =
        std::max(0, std::min(offset + skin_.positionToPixel(startPosition), skin_.maxPixel()));
    skin_.dragOffset = pixel;
    return skin_.pixelToPosition(pixel);
}

void ScrollBarImpl::endPress(ScrollBar&)
{
    repeatTimer_.reset();
    skin_.dragOffset = -1;
}

void ScrollBarImpl::paint(const ScrollBar& bar, wxDC& dc)
{
    update(bar);
    skin_.pressed = bar.isDraggingThumb();
    const wxPoint mouse = bar.ScreenToClient(wxGetMousePosition());
    paintScrollBarSkin(dc, skin_, mouse, dpiPercent(&bar));
}

} // namespace korr::gui::wx
