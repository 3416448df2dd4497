#pragma once
// korr::gui::wx::DiscreteAxisRenderer: a horizontal axis of N evenly spaced
// items (the bins of a histogram) below a rectangle, or above it when the
// style says opposite. Item i sits at rect.x + i * rect.width / (N - 1).
// Labels come from a provider; the first item is always labelled, the last
// when it does not collide with it, and then the multiples of steps made from
// the prime factors of N - 1 while their labels (padded by labelGap) do not
// collide. Labelled items get major ticks, every a-th other item a minor one
// (a the least product of the factors that puts two items more than a pixel
// apart). Fewer than two items draw nothing. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/controls/AxisStyle.h"

#include <functional>
#include <utility>
#include <vector>
#include <wx/gdicmn.h>

class wxDC;

namespace korr::gui::wx {

class DiscreteAxisRenderer
{
public:
    using LabelProvider = std::function<String(int index)>;

    void setCount(int count);
    int count() const { return count_; }
    void setLabelProvider(LabelProvider provider) { provider_ = std::move(provider); }
    void setStyle(const AxisStyle& style) { style_ = style; }
    const AxisStyle& style() const { return style_; }

    // Labels, then ticks.
    void draw(wxDC& dc, const wxRect& rect);

    // The prime factors of count - 1 in ascending order, and the first step.
    const std::vector<int>& factors() const { return factors_; }
    int initialStep() const { return initialStep_; }
    // What the last draw labelled, in the order placed, and where.
    const std::vector<int>& labelledIndices() const { return labelled_; }
    const std::vector<wxRect>& labelRects() const { return placed_; }

private:
    int itemX(const wxRect& rect, int index) const;
    wxRect labelRect(wxDC& dc, const wxRect& rect, int index);
    bool collides(const wxRect& box) const;
    bool isLabelled(int index) const;
    void place(wxDC& dc, int index, const wxRect& box);
    void drawLabels(wxDC& dc, const wxRect& rect);
    void drawTicks(wxDC& dc, const wxRect& rect);

    AxisStyle style_;
    LabelProvider provider_;
    int count_ = 0;
    std::vector<int> factors_;
    int initialStep_ = 1;
    std::vector<int> work_;
    std::vector<wxRect> placed_;
    std::vector<int> labelled_;
    String label_;
};

} // namespace korr::gui::wx
