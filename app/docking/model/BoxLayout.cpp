/*
 * Turns the constraints of a box's children into extents and sums them up for the box itself. Each
 * item is normalised first, which fills the limits, preferred extents and flexibility flags that
 * both the distribution and the totals read. The distribution then works in place: it overwrites
 * the preferred main extents and clears main flexibility flags, so totals taken afterwards see the
 * changed items. Two helpers convert the resulting doubles to integer extents and to style text.
 */
#include "app/docking/model/BoxLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace txcore {

namespace {

// NaN fails the comparison too and becomes 0.
double nonNegative(double factor)
{
    return factor > 0 ? factor : 0.0;
}

} // namespace

std::int32_t layoutExtent(double pixels)
{
    // Only NaN differs from itself. It has to leave here, since it would pass both limit checks
    // below and reach the cast, which is undefined for it.
    if (!(pixels == pixels))
        return 0;
    pixels = std::trunc(pixels);
    if (pixels >= kUnboundedExtent)
        return kUnboundedExtent;
    if (pixels <= -kUnboundedExtent)
        return -kUnboundedExtent;
    return static_cast<std::int32_t>(pixels);
}

void normaliseLayoutItem(LayoutItem& item, double cmin, double cbest, double cmax)
{
    item.mainShrink = nonNegative(item.mainShrink);
    item.mainGrow = nonNegative(item.mainGrow);
    item.crossShrink = nonNegative(item.crossShrink);
    item.crossGrow = nonNegative(item.crossGrow);

    AxisGeometry& axis = item.axis;
    if (axis.min < 0)
        axis.min = 0;
    axis.size = std::max(axis.best, axis.min);
    // The maximum is applied after the minimum, so it wins for the preferred extent: min 50, best
    // 20 and max 30 give 30.
    if (axis.max >= 0) {
        item.mainMax = axis.max;
        axis.size = std::min(axis.size, axis.max);
    } else {
        item.mainMax = kUnboundedExtent;
    }
    // An item that may not shrink gets its preferred extent as minimum, so this has to follow the
    // capping above.
    if (item.mainShrink == 0)
        axis.min = axis.size;
    item.mainPreferred = axis.size;
    item.mainMin = axis.min;

    if (cmin < 0)
        cmin = 0;
    item.crossPreferred = std::max(cbest, cmin);
    if (cmax >= 0) {
        item.crossMax = cmax;
        item.crossPreferred = std::min(item.crossPreferred, cmax);
    } else {
        // Without a maximum of its own, an item that does not grow across is held at its preferred
        // extent. The main axis differs: there the maximum stays unbounded whatever the grow
        // factor.
        item.crossMax = item.crossGrow == 0 ? item.crossPreferred : double(kUnboundedExtent);
    }
    item.crossMin = item.crossShrink == 0 ? item.crossPreferred : cmin;

    // A factor alone is not enough: an item whose minimum, preferred and maximum extents are all
    // 40 has no room to move and counts as rigid.
    item.mainFlexible = (item.mainGrow != 0 || item.mainShrink != 0) &&
                        !(item.mainMax == item.mainMin && item.mainMin == item.mainPreferred);
    item.crossFlexible = (item.crossGrow != 0 || item.crossShrink != 0) &&
                         !(item.crossMax == item.crossMin && item.crossMin == item.crossPreferred);
}

int distributeMainExtent(std::vector<LayoutItem>& items, double available, double fixedExtent)
{
    double wanted = fixedExtent;
    for (const LayoutItem& item : items)
        wanted += item.mainPreferred;
    // The direction is decided once, from the untouched preferred extents, and holds for all
    // passes.
    const bool shrinking = wanted > available;
    for (LayoutItem& item : items) {
        item.factor = shrinking ? item.mainShrink : item.mainGrow;
        if (item.factor == 0)
            item.mainFlexible = false;
    }

    // Factors whose sum exceeds the range of a double are shared in units of
    // the largest one; the sum of ordinary factors is used as it is.
    double largest = 0;
    for (const LayoutItem& item : items)
        largest = std::max(largest, item.factor);
    double scale = 1;
    {
        double sum = 0;
        for (const LayoutItem& item : items)
            sum += item.factor;
        if (!std::isfinite(sum))
            scale = largest;
    }

    int passes = 0;
    // Two items prefer 100 each, both grow by 1, and 300 is available. Pass one offers 150 to
    // each, but the first stops at its maximum of 120. Pass two finds 30 left over and gives it to
    // the second, which ends at 180.
    for (;;) {
        ++passes;
        // When no flexible item is left this sum stays 0, but then nothing below divides by it.
        double factorSum = 0;
        double used = fixedExtent;
        for (const LayoutItem& item : items) {
            if (item.mainFlexible)
                factorSum += item.factor / scale;
            used += item.mainPreferred;
        }
        const double remaining = available - used;
        bool clamped = false;
        for (LayoutItem& item : items) {
            if (!item.mainFlexible)
                continue;
            // The share first: the factor and the sum may both be huge.
            double target = remaining * (item.factor / scale / factorSum) + item.mainPreferred;
            if (target >= item.mainMax) {
                target = item.mainMax;
                item.mainFlexible = false;
                clamped = true;
            }
            // Checked after the maximum, so the minimum wins where the two contradict each other.
            if (target <= item.mainMin) {
                target = item.mainMin;
                item.mainFlexible = false;
                clamped = true;
            }
            item.mainPreferred = target;
        }
        // The remainder is the one from the start of this pass. Another pass needs an item frozen
        // in this one, which is what ends the loop; the negated comparison also stops it on NaN.
        if (!(std::fabs(remaining) >= 1e-6) || !clamped)
            return passes;
    }
}

BoxTotals boxTotals(const std::vector<LayoutItem>& items, double fixedExtent, double best,
                    double paddingPx)
{
    double minSum = 0;
    double maxSum = 0;
    double crossMinMax = 0;
    double crossBestMax = 0;
    double crossMaxMin = kUnboundedExtent;
    bool mainFlexible = false;
    bool crossFlexible = false;
    bool mainGrows = false;
    bool mainShrinks = false;
    bool crossGrows = false;
    bool crossShrinks = false;
    for (const LayoutItem& item : items) {
        minSum += item.mainMin;
        maxSum += item.mainMax;
        crossMinMax = std::max(crossMinMax, item.crossMin);
        crossBestMax = std::max(crossBestMax, item.crossPreferred);
        // The smallest maximum so far, but never below the largest minimum: items of 10 to 50 and
        // 80 to 200 give 80, not 50.
        crossMaxMin = std::max(std::min(crossMaxMin, item.crossMax), crossMinMax);
        mainFlexible = mainFlexible || item.mainFlexible;
        crossFlexible = crossFlexible || item.crossFlexible;
        mainGrows = mainGrows || item.mainGrow != 0;
        mainShrinks = mainShrinks || item.mainShrink != 0;
        crossGrows = crossGrows || item.crossGrow != 0;
        crossShrinks = crossShrinks || item.crossShrink != 0;
    }
    BoxTotals totals;
    totals.mainMin = fixedExtent + minSum;
    totals.mainMax = fixedExtent + maxSum;
    // Passed through as it is, because the caller's sum already contains the fixed extent that the
    // two lines above add.
    totals.mainBest = best;
    // Padding counts once for each of the two edges across the box.
    totals.crossMin = 2 * paddingPx + crossMinMax;
    totals.crossMax = 2 * paddingPx + crossMaxMin;
    totals.crossBest = 2 * paddingPx + crossBestMax;
    totals.mainGrow = mainFlexible && mainGrows;
    totals.mainShrink = mainFlexible && mainShrinks;
    totals.crossGrow = crossFlexible && crossGrows;
    totals.crossShrink = crossFlexible && crossShrinks;
    return totals;
}

std::string publishedLength(double pixels)
{
    // There is no lower limit: negative lengths are written out like others.
    if (!std::isfinite(pixels) || pixels >= kPublishedUnbounded)
        return std::string();
    // Fixed notation (the style reader takes no exponent for granted), with
    // the shortest fraction that reads back exactly; room for -DBL_MAX.
    char buffer[512];
    // The output does not depend on the locale, so the decimal separator is a point: 12.5 becomes
    // "12.5px" and 40 becomes "40px".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer) - 2, pixels, std::chars_format::fixed);
    if (error != std::errc())
        return std::string();
    std::string text(buffer, end);
    text += "px";
    return text;
}

} // namespace txcore
