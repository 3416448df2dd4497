/*
 * Factorises the number of gaps between items when the count is set, then uses the factors at draw
 * time to find label steps that fit and a minor tick spacing. Labels go first: they leave the
 * labelled indices in a shared list, from which the tick pass learns where major ticks belong.
 * Both passes need at least two items, which draw checks.
 */
#include "gui/controls/DiscreteAxisRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <wx/dc.h>
#include <wx/pen.h>

namespace korr::gui::wx {

// Divides out ascending trial factors up to the square root of what is left; the remainder is the
// last prime. A count of 13 splits 12 into 2, 2, 3, and the first step is the product of all but
// the last, 4. A lone factor is itself the step: 8 items give 7.
void DiscreteAxisRenderer::setCount(int count)
{
    count_ = count;
    factors_.clear();
    if (count >= 2) {
        int m = count - 1;
        if (m > 3) {
            for (int b = 2; static_cast<long long>(m) >= static_cast<long long>(b) * b;) {
                if (m % b == 0) {
                    factors_.push_back(b);
                    m /= b;
                } else {
                    ++b;
                }
            }
        }
        if (m > 1)
            factors_.push_back(m);
    }
    initialStep_ = 1;
    if (factors_.size() == 1)
        initialStep_ = factors_.front();
    else
        for (std::size_t i = 0; i + 1 < factors_.size(); ++i)
            initialStep_ *= factors_[i];
}

// Needs count_ of at least 2, or the divisor is zero. The product is taken in long long since
// index times width can pass INT_MAX.
int DiscreteAxisRenderer::itemX(const wxRect& rect, int index) const
{
    return rect.x + static_cast<int>(static_cast<long long>(index) * rect.width / (count_ - 1));
}

// Leaves the measured text in label_, which place draws, so a box must be placed before the next
// one is measured.
wxRect DiscreteAxisRenderer::labelRect(wxDC& dc, const wxRect& rect, int index)
{
    label_ = provider_(index);
    const wxSize size = dc.GetTextExtent(label_);
    const int tw = size.GetWidth() + 2 * style_.labelGap;
    const int th = size.GetHeight() + 2 * style_.labelGap;
    const int left = itemX(rect, index) - tw / 2;
    const int top = style_.opposite ? rect.y - style_.majorTickLength - th
                                    : rect.y + rect.height + style_.majorTickLength - 1;
    return wxRect(left, top, tw, th);
}

bool DiscreteAxisRenderer::collides(const wxRect& box) const
{
    return std::any_of(placed_.begin(), placed_.end(),
                       [&](const wxRect& other) { return other.Intersects(box); });
}

bool DiscreteAxisRenderer::isLabelled(int index) const
{
    return std::find(labelled_.begin(), labelled_.end(), index) != labelled_.end();
}

void DiscreteAxisRenderer::place(wxDC& dc, int index, const wxRect& box)
{
    // The text of the box just measured is still in label_.
    labelled_.push_back(index);
    placed_.push_back(box);
    dc.DrawText(label_, box.x + style_.labelGap, box.y + style_.labelGap);
}

void DiscreteAxisRenderer::drawLabels(wxDC& dc, const wxRect& rect)
{
    placed_.clear();
    labelled_.clear();
    if (!provider_)
        return;
    const ColourRgba c = style_.tickColour.colour();
    dc.SetPen(wxPen(wxColour(c.red, c.green, c.blue, c.alpha), 1));
    place(dc, 0, labelRect(dc, rect, 0));
    const wxRect last = labelRect(dc, rect, count_ - 1);
    if (collides(last))
        return;
    place(dc, count_ - 1, last);

    work_ = factors_;
    int m = work_.empty() ? 1 : work_.back();
    int d = initialStep_;
    while (d != 0) {
        bool stopped = false;
        // A long index: i + d must not pass INT_MAX for counts near it.
        for (long long w = 0; w < count_; w += d) {
            const int i = static_cast<int>(w);
            // A labelled item is skipped, since it would collide with its own box. One collision
            // rejects the whole step, so no step is left half labelled.
            if (!isLabelled(i) && collides(labelRect(dc, rect, i))) {
                stopped = true;
                break;
            }
        }
        if (stopped) {
            d *= m;
        } else {
            for (long long w = 0; w < count_; w += d)
                if (const int i = static_cast<int>(w); !isLabelled(i))
                    place(dc, i, labelRect(dc, rect, i));
        }
        if (work_.empty()) {
            if (d < 2)
                break;
            // With the factors used up and a step of 2 or more, one last pass tries every item.
            d = 1;
            m = 1;
            continue;
        }
        m = work_.back();
        work_.pop_back();
        d /= m;
    }
}

void DiscreteAxisRenderer::drawTicks(wxDC& dc, const wxRect& rect)
{
    const ColourRgba c = style_.tickColour.colour();
    dc.SetPen(wxPen(wxColour(c.red, c.green, c.blue, c.alpha), 1));
    const int y0 = style_.opposite ? rect.y - 1 : rect.y + rect.height;
    const int sign = style_.opposite ? -1 : 1;
    // wxDC leaves out a line's end point, so the extra pixel gives the tick its full length.
    const int minorOffset = sign * (style_.minorTickLength + 1);
    const int majorOffset = sign * (style_.majorTickLength + 1);
    for (int index : labelled_) {
        const int x = itemX(rect, index);
        dc.DrawLine(x, y0, x, y0 + majorOffset);
    }
    // With 1001 items over 100 pixels, a grows 1, 2, 4, 8, 40: item 8 is still at offset 0, item
    // 40 at offset 4.
    int a = 1;
    for (int factor : factors_) {
        if (std::abs(itemX(rect, a) - itemX(rect, 0)) > 1)
            break;
        a *= factor;
    }
    for (long long w = 0; w < count_; w += a) {
        const int i = static_cast<int>(w);
        if (isLabelled(i))
            continue;
        const int x = itemX(rect, i);
        dc.DrawLine(x, y0, x, y0 + minorOffset);
    }
}

void DiscreteAxisRenderer::draw(wxDC& dc, const wxRect& rect)
{
    placed_.clear();
    labelled_.clear();
    if (count_ < 2)
        return;
    drawLabels(dc, rect);
    drawTicks(dc, rect);
}

} // namespace korr::gui::wx
