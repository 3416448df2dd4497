#pragma once
// DockBoxSizer: a sizer that places its children one after the other along
// one axis (side by side in a horizontal box, stacked in a vertical one)
// with flexible extents. Each child's minimum, preferred and maximum extent
// and its grow and shrink factors come from its layout styles ("min_width",
// "best_width", "max_width", "layout_grow_x", "layout_shrink_x" and the
// "_height"/"_y" keys), else from its own geometry; the box shares free or
// missing space by the factors (BoxLayout.h) and places the children from
// its leading edge, "padding" inside its edges and "layout_spacing" between
// them. Across, a child takes the box's extent up to its own maximum and
// starts at the leading edge; it is not centred.
//
// updateConstraints publishes the box's own constraints as the ten layout
// keys of its fallback sheet, main axis first ("px" lengths, empty text from
// 100000000 px up, flags "1" or empty), and puts them into its geometry, so
// that a box nested in another box takes part in that layout like any child,
// unless the user set those styles on the box itself. Constraints are not
// kept from one layout to the next: the outermost arrange or layout
// recomputes the whole subtree below, once for the pass.
//
// DockHBoxSizer and DockVBoxSizer are the registered kinds "DockHBoxSizer"
// and "DockVBoxSizer". Nothing here throws. Main thread only.
#include "app/docking/model/BoxLayout.h"
#include "app/docking/model/DockSizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace txcore {

// The orientations of a box: the GUI toolkit's constants.
constexpr std::int32_t kBoxHorizontal = 4;
constexpr std::int32_t kBoxVertical = 8;

class DockBoxSizer : public DockSizer
{
public:
    explicit DockBoxSizer(std::int32_t orientation);

    std::int32_t orientation() const { return orientation_; }
    bool isVertical() const { return orientation_ == kBoxVertical; }

    // Recomputes the children's constraints, then publishes this box's own.
    void updateConstraints() override;
    // Arranges, then lays out each child, as one pass.
    void layout() override;
    void arrange(DockLayoutMode mode) override;

    // From the last pass: the items as distributed, the resolved spacing and
    // padding in pixels, and the padding and spacing the children do not take.
    const std::vector<LayoutItem>& items() const { return items_; }
    double spacing() const { return spacing_; }
    double paddingPx() const { return paddingPx_; }
    double fixedExtent() const { return fixedExtent_; }
    // Passes of the last distribution of space (0 before the first).
    int distributionPasses() const { return distributionPasses_; }

    // The measuring step by its other names: one item per live child (a
    // child that died is left out before anything is measured), answering
    // the sum of the preferred extents and the fixed extent.
    using ItemLayout = LayoutItem;
    double measureItems() { return prepareItems(); }
    const std::vector<LayoutItem>& measuredItems() const { return prepared_; }
    // The other orientation.
    std::int32_t crossOrientation() const
    {
        return orientation_ == kBoxVertical ? kBoxHorizontal : kBoxVertical;
    }
    // A length as the text of a value: six significant digits and "px"
    // ("120px", "1.23457e+06px"); empty from 1e8 on (unbounded).
    static std::string lengthText(double pixels);

private:
    // Rebuilds the prepared items, spacing, padding and fixed extent;
    // answers the sum of the preferred extents and the fixed extent.
    double prepareItems();

    std::int32_t orientation_;
    // As prepared by the last updateConstraints, and as distributed.
    std::vector<LayoutItem> prepared_;
    std::vector<LayoutItem> items_;
    // The layout pass in which updateConstraints last ran, and the one in
    // which the box last placed its children, in which rectangle and mode.
    std::uint64_t constraintsPass_ = 0;
    std::uint64_t arrangedPass_ = 0;
    DockRect arrangedRect_;
    DockLayoutMode arrangedMode_ = DockLayoutMode::Layout;
    double spacing_ = 0;
    double paddingPx_ = 0;
    double fixedExtent_ = 0;
    int distributionPasses_ = 0;
};

// Children in columns, left to right; "HBox" when untitled.
class DockHBoxSizer : public DockBoxSizer
{
public:
    DockHBoxSizer() : DockBoxSizer(kBoxHorizontal) {}
    korr::String title() override;
    korr::String icon() override { return korr::String("sizer-column.png"); }
};

// Children in rows, top to bottom; "VBox" when untitled.
class DockVBoxSizer : public DockBoxSizer
{
public:
    DockVBoxSizer() : DockBoxSizer(kBoxVertical) {}
    korr::String title() override;
    korr::String icon() override { return korr::String("sizer-row.png"); }
};

} // namespace txcore
