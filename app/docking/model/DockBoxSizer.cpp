#include "app/docking/model/DockBoxSizer.h"

#include "app/docking/model/DockLayoutPass.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/StyleContext.h"
#include "gui/graphics/StyleKeyTable.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <wx/defs.h>

namespace txcore {

static_assert(kBoxHorizontal == wxHORIZONTAL && kBoxVertical == wxVERTICAL);

using korr::gui::wx::StyleContext;
using korr::gui::wx::StyleKey;
using korr::gui::wx::StyleSheet;
using korr::gui::wx::StyleValue;

namespace {

// The five layout keys of one axis, in the order a box publishes them.
struct AxisKeys
{
    const StyleKey* min;
    const StyleKey* max;
    const StyleKey* best;
    const StyleKey* shrink;
    const StyleKey* grow;
};

const AxisKeys& horizontalKeys()
{
    using korr::gui::wx::findStyleKey;
    static const AxisKeys keys{findStyleKey("min_width"), findStyleKey("max_width"),
                               findStyleKey("best_width"), findStyleKey("layout_shrink_x"),
                               findStyleKey("layout_grow_x")};
    return keys;
}

const AxisKeys& verticalKeys()
{
    using korr::gui::wx::findStyleKey;
    static const AxisKeys keys{findStyleKey("min_height"), findStyleKey("max_height"),
                               findStyleKey("best_height"), findStyleKey("layout_shrink_y"),
                               findStyleKey("layout_grow_y")};
    return keys;
}

// Reads one child's styles in the sizer's units. Most components set no
// style at all: a chain of empty sheets answers every key with its fallback
// without a lookup.
class StyleReader
{
public:
    StyleReader(const StyleSheet& sheet, StyleContext& context) : sheet_(sheet), context_(context)
    {
        for (const StyleSheet* s = &sheet; s && !any_; s = s->parent())
            any_ = s->size() > 0;
    }

    double length(const StyleKey* key, double fallback) const
    {
        const StyleValue* value = any_ ? findSetStyle(sheet_, key) : nullptr;
        if (!isStyleSet(value))
            return fallback;
        const double pixels = value->number * context_.unitFactor(value->unit);
        return std::isfinite(pixels) ? pixels : fallback;
    }

    double factor(const StyleKey* key) const
    {
        const StyleValue* value = any_ ? findSetStyle(sheet_, key) : nullptr;
        return isStyleSet(value) ? value->number : 1.0;
    }

private:
    const StyleSheet& sheet_;
    StyleContext& context_;
    bool any_ = false;
};

// Within one layout pass (DockLayoutPass.h), a box whose constraints were
// computed in the running pass (its parent's updateConstraints computes the
// whole subtree) does not compute them again when it is placed: nothing they
// depend on changes while a pass places components.

void raiseSizeToMinimum(AxisGeometry& axis)
{
    if (axis.size < axis.min && axis.min >= 0)
        axis.size = axis.min;
}

double decorated(double length, double decoration)
{
    return length >= 0 ? length + decoration : length;
}

} // namespace

DockBoxSizer::DockBoxSizer(std::int32_t orientation) : orientation_(orientation) {}

double DockBoxSizer::prepareItems()
{
    const bool vertical = isVertical();
    const AxisKeys& mainKeys = vertical ? verticalKeys() : horizontalKeys();
    const AxisKeys& crossKeys = vertical ? horizontalKeys() : verticalKeys();

    // Held inside the range of extents, like every other length of a layout,
    // so that the sums below stay finite.
    spacing_ = std::clamp(layoutSpacing(), -double(kUnboundedExtent), double(kUnboundedExtent));
    paddingPx_ = std::clamp(padding(), -double(kUnboundedExtent), double(kUnboundedExtent));
    // Items are overwritten in place: layouts run often, and clearing a
    // vector of them would value-initialise each one again.
    prepared_.resize(children().size());
    std::size_t count = 0;
    StyleContext context = unitContext();
    double result = 0;
    for (const DockComponentPtr& ref : children()) {
        DockComponent* child = ref.get();
        if (!child)
            continue;
        const ComponentGeometry& geometry = child->geometry();
        const AxisGeometry& main = vertical ? geometry.vert : geometry.horz;
        const AxisGeometry& cross = vertical ? geometry.horz : geometry.vert;
        const DockRect decoration = child->decorationSize();
        const double dm = vertical ? decoration.height : decoration.width;
        const double dc = vertical ? decoration.width : decoration.height;
        const StyleReader styles(child->styleSheet(), context);

        LayoutItem& item = prepared_[count++];
        item.axis = main;
        item.child = child;
        item.factor = 0;
        item.axis.min = layoutExtent(decorated(styles.length(mainKeys.min, main.min), dm));
        item.axis.max = layoutExtent(decorated(styles.length(mainKeys.max, main.max), dm));
        item.axis.best = layoutExtent(decorated(styles.length(mainKeys.best, main.best), dm));
        item.mainShrink = styles.factor(mainKeys.shrink);
        item.mainGrow = styles.factor(mainKeys.grow);
        item.crossShrink = styles.factor(crossKeys.shrink);
        item.crossGrow = styles.factor(crossKeys.grow);
        normaliseLayoutItem(item, decorated(styles.length(crossKeys.min, cross.min), dc),
                            decorated(styles.length(crossKeys.best, cross.best), dc),
                            decorated(styles.length(crossKeys.max, cross.max), dc));
        result += item.mainPreferred;
    }
    prepared_.resize(count);
    fixedExtent_ = 2 * paddingPx_;
    if (count > 0)
        fixedExtent_ += double(count - 1) * spacing_;
    return result + fixedExtent_;
}

std::string DockBoxSizer::lengthText(double pixels)
{
    if (!(pixels < kPublishedUnbounded))
        return std::string();
    std::ostringstream out;
    out << pixels;
    return out.str() + "px";
}

void DockBoxSizer::updateConstraints()
{
    // Constraints only read the tree; no child leaves it meanwhile.
    for (const DockComponentPtr& child : children())
        if (child)
            child->updateConstraints();
    const double best = prepareItems();
    constraintsPass_ = DockLayoutPass::currentId();
    const BoxTotals totals = boxTotals(prepared_, fixedExtent_, best, paddingPx_);

    const bool vertical = isVertical();
    const AxisKeys& mainKeys = vertical ? verticalKeys() : horizontalKeys();
    const AxisKeys& crossKeys = vertical ? horizontalKeys() : verticalKeys();
    StyleSheet& sheet = fallbackSheet();
    sheet.setText(mainKeys.min, publishedLength(totals.mainMin));
    sheet.setText(mainKeys.max, publishedLength(totals.mainMax));
    sheet.setText(mainKeys.best, publishedLength(totals.mainBest));
    sheet.setText(mainKeys.shrink, publishedFlag(totals.mainShrink));
    sheet.setText(mainKeys.grow, publishedFlag(totals.mainGrow));
    sheet.setText(crossKeys.min, publishedLength(totals.crossMin));
    sheet.setText(crossKeys.max, publishedLength(totals.crossMax));
    sheet.setText(crossKeys.best, publishedLength(totals.crossBest));
    sheet.setText(crossKeys.shrink, publishedFlag(totals.crossShrink));
    sheet.setText(crossKeys.grow, publishedFlag(totals.crossGrow));

    auto take = [](AxisGeometry& axis, double min, double max, double best) {
        axis.min = layoutExtent(min);
        axis.max = layoutExtent(max);
        axis.best = layoutExtent(best);
        raiseSizeToMinimum(axis);
    };
    ComponentGeometry& own = geometry();
    AxisGeometry& main = vertical ? own.vert : own.horz;
    AxisGeometry& cross = vertical ? own.horz : own.vert;
    take(main, totals.mainMin, totals.mainMax, totals.mainBest);
    take(cross, totals.crossMin, totals.crossMax, totals.crossBest);
}

void DockBoxSizer::layout()
{
    const DockLayoutPass pass;
    DockSizer::layout();
}

void DockBoxSizer::arrange(DockLayoutMode mode)
{
    if (childCount() == 0)
        return;
    const DockLayoutPass pass;
    // layout places the children, then lays each child out, and a child box
    // was placed (arranged) by its parent a moment before: placing it again
    // in the same rectangle would give every child the same rectangle.
    if (arrangedPass_ == pass.id() && arrangedRect_ == rect() && arrangedMode_ == mode)
        return;
    if (constraintsPass_ != pass.id()) {
        updateConstraints();
    } else {
        // What updateConstraints would do to a box its parent has just sized.
        raiseSizeToMinimum(geometry().horz);
        raiseSizeToMinimum(geometry().vert);
    }
    const bool vertical = isVertical();
    const AxisGeometry& ownMain = vertical ? geometry().vert : geometry().horz;
    double available = ownMain.size;
    if (ownMain.max >= 0)
        available = std::min(available, double(ownMain.max));
    items_ = prepared_;
    distributionPasses_ = distributeMainExtent(items_, available, fixedExtent_);
    arrangedPass_ = pass.id();
    arrangedRect_ = rect();
    arrangedMode_ = mode;

    // Placing a child changes no tree: an area lays out again only on a
    // later turn of the event loop.
    const AxisGeometry& h = geometry().horz;
    const AxisGeometry& v = geometry().vert;
    double x = h.position + paddingPx_;
    double y = v.position + paddingPx_;
    const double crossRoom = (vertical ? h.size : v.size) - 2 * paddingPx_;
    for (const LayoutItem& item : items_) {
        DockComponent* child = item.child;
        const std::int32_t childCrossMax =
            vertical ? child->geometry().horz.max : child->geometry().vert.max;
        double crossExtent = std::min(crossRoom, item.crossMax);
        if (childCrossMax >= 0)
            crossExtent = std::min(crossExtent, double(childCrossMax));
        // A padding the box cannot hold leaves no room, never a negative extent.
        crossExtent = std::max(crossExtent, 0.0);
        const double width = vertical ? crossExtent : item.mainPreferred;
        const double height = vertical ? item.mainPreferred : crossExtent;
        const double left = std::trunc(x);
        const double top = std::trunc(y);
        const double right = std::trunc(x + width);
        const double bottom = std::trunc(y + height);
        child->setRect(left, top, right - left, bottom - top, mode);
        if (vertical) {
            y = y + height + spacing_;
            geometry().vert.contentEnd = layoutExtent(bottom);
        } else {
            x = x + width + spacing_;
            geometry().horz.contentEnd = layoutExtent(right);
        }
    }
}

korr::String DockHBoxSizer::title()
{
    return sizerTitle().empty() ? korr::translate(korr::String("HBox")) : sizerTitle();
}

korr::String DockVBoxSizer::title()
{
    return sizerTitle().empty() ? korr::translate(korr::String("VBox")) : sizerTitle();
}

} // namespace txcore
