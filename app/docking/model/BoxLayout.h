#pragma once
// The maths of box layouts, without components: one LayoutItem per child of
// a box sizer, its normalisation, the distribution of free or missing space
// along the main axis by grow and shrink factors (in the manner of a CSS
// flex box), the box's aggregated constraints, and the texts in which a box
// publishes them as styles.
//
// The distribution repeats its pass only while space is left over and some
// item was clamped to its minimum or maximum in the pass before; a clamped
// item stops taking part, so there are at most one pass more than items.
// A negative factor counts as 0: a share of -1 would let the factors add up
// to 0 and divide the space by it.
//
// Pure functions; any thread.
#include "app/docking/model/DockGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace txcore {

class DockComponent;

// An extent from which published lengths are written as empty text
// (unbounded).
constexpr double kPublishedUnbounded = 100000000.0;

struct LayoutItem
{
    // The child's geometry along the main axis; min, max and best hold the
    // resolved constraints, size the preferred extent.
    AxisGeometry axis;
    DockComponent* child = nullptr;
    double mainMin = 0;
    double mainPreferred = 0;
    // kUnboundedExtent when unbounded.
    double mainMax = kUnboundedExtent;
    double crossMin = 0;
    double crossPreferred = 0;
    double crossMax = kUnboundedExtent;
    double mainShrink = 1;
    double mainGrow = 1;
    // The grow or shrink factor of the distribution under way.
    double factor = 0;
    bool mainFlexible = false;
    bool crossFlexible = false;
    double crossShrink = 1;
    double crossGrow = 1;
};

// A length in pixels as an extent: truncated toward zero and held inside
// +-kUnboundedExtent (NaN gives 0).
std::int32_t layoutExtent(double pixels);

// Normalises an item whose axis.min, axis.max, axis.best and factors hold
// the child's resolved constraints (decoration included; a negative max
// means unbounded), with cmin, cbest and cmax across: fills the main and
// cross extents and the two flexibility flags.
void normaliseLayoutItem(LayoutItem& item, double cmin, double cbest, double cmax);

// Shares `available` among the items: they shrink by their shrink factors
// when their preferred extents and `fixedExtent` exceed it, else grow by
// their grow factors; each stays inside its minimum and maximum. Leaves the
// result in mainPreferred; answers the number of passes.
int distributeMainExtent(std::vector<LayoutItem>& items, double available, double fixedExtent);

struct BoxTotals
{
    double mainMin = 0;
    double mainMax = 0;
    double mainBest = 0;
    double crossMin = 0;
    double crossMax = 0;
    double crossBest = 0;
    bool mainGrow = false;
    bool mainShrink = false;
    bool crossGrow = false;
    bool crossShrink = false;
};

// The constraints of a box of these items: `best` is the sum of the items'
// preferred extents and `fixedExtent`.
BoxTotals boxTotals(const std::vector<LayoutItem>& items, double fixedExtent, double best,
                    double paddingPx);

// "<number>px", shortest text that reads back to the same number; empty
// from kPublishedUnbounded up (and for a number that is not finite).
std::string publishedLength(double pixels);
// "1" or empty.
inline std::string publishedFlag(bool on)
{
    return on ? std::string("1") : std::string();
}

} // namespace txcore
