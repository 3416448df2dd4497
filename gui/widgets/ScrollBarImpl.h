#pragma once
// korr::gui::wx::ScrollBarImpl: the skinned look of a ScrollBar under a
// custom theme (ScrollBarSkin): the skin is brought up to date from the bar
// (position, range, page, size) before every use. A press on an arrow or on
// the track beside the thumb scrolls a line or a page and, while the button
// is held, repeats every 100 ms (ScrollTimer) at the same point, so that
// paging stops once the thumb has reached the pointer. A dragged thumb moves
// in the skin's pixel steps between 0 and the skin's last pixel. Main thread
// only.
#include "gui/widgets/ScrollBarRenderer.h"
#include "gui/widgets/ScrollBarSkin.h"

#include <memory>

namespace korr::gui::wx {

class ScrollTimer;

class ScrollBarImpl : public ScrollBarRenderer
{
public:
    explicit ScrollBarImpl(int orientation);
    ~ScrollBarImpl() override;

    const ScrollBarSkin& skin() const { return skin_; }
    // The skin with the bar's values and size (the drag state stays).
    void update(const ScrollBar& bar);
    // The timer repeating the held click; null when none runs.
    ScrollTimer* repeatTimer() const { return repeatTimer_.get(); }

    // The click at a point of the bar: the coordinate across the bar does
    // not count; an arrow scrolls a line, the track beside the thumb a page,
    // the thumb itself nothing.
    void handleClick(ScrollBar& bar, wxPoint point);

    bool thumbContains(const ScrollBar& bar, const wxPoint& point) const override;
    void beginDrag(ScrollBar& bar) override;
    void click(ScrollBar& bar, const wxPoint& point) override;
    int dragPosition(ScrollBar& bar, int startPosition, int offset) override;
    void endPress(ScrollBar& bar) override;
    void paint(const ScrollBar& bar, wxDC& dc) override;

private:
    ScrollBarSkin skin_;
    std::unique_ptr<ScrollTimer> repeatTimer_;
};

} // namespace korr::gui::wx
