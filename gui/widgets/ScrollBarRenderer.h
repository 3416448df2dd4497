#pragma once
// korr::gui::wx::ScrollBarRenderer: what a toolkit-drawn ScrollBar asks of
// the look that draws it: where the thumb lies, what a press away from the
// thumb does (arrows, track), which position a dragged thumb shows, the end
// of a press, and the drawing itself. The bar keeps the scroll values and the
// press and drag state; the renderer keeps only what its look needs (repeat
// timers, hover, where a dragged thumb is drawn). The skinned look of the
// custom themes is ScrollBarImpl. Main thread only.
class wxDC;
class wxPoint;

namespace korr::gui::wx {

class ScrollBar;

class ScrollBarRenderer
{
public:
    virtual ~ScrollBarRenderer() = default;

    // Whether the point (the bar's client coordinates) lies on the thumb.
    virtual bool thumbContains(const ScrollBar& bar, const wxPoint& point) const = 0;
    // The thumb was grabbed (the bar's drag start position is set).
    virtual void beginDrag(ScrollBar&) {}
    // A press away from the thumb: the renderer scrolls the bar
    // (ScrollBar::lineScroll, pageScroll) as its look has it.
    virtual void click(ScrollBar& bar, const wxPoint& point) = 0;
    // The position a thumb shows that was grabbed at `startPosition` and has
    // been dragged `offset` pixels along the bar since.
    virtual int dragPosition(ScrollBar& bar, int startPosition, int offset) = 0;
    // The press or drag in progress ends (release or lost capture).
    virtual void endPress(ScrollBar& bar) = 0;
    // Draws the whole bar on the context (of the bar's client size).
    virtual void paint(const ScrollBar& bar, wxDC& dc) = 0;
};

} // namespace korr::gui::wx
