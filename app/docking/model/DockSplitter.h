#pragma once
// txcore::DockSplitter ("DockSplitter"): the sizer that holds exactly two
// panes, side by side (columns, orientation 2) or one above the other (rows,
// orientation 1), with a draggable sash between them. Orientation 0 comes
// only from a layout that says "None" and lays out as columns.
//
// It keeps the two pane lengths along the split axis with the proportion
// between them, shares every change of its own length by the panes'
// priorities, keeps a sash drag inside the panes' minimums, and collapses
// into its remaining pane when dispose finds it with one pane. A pane whose
// object died counts as absent; a pane shows when it is "Docked".
//
// The sash (thickness 4) exists while both panes are present and the
// splitter has an area with a window and a sash factory among its hooks
// (DockSplitterSash.h); it is enabled while the area allows resizing.
//
// Decisions where the rules leave a gap:
// - the proportion of two lengths that sum to 0 is 0.5;
// - when new panes of different priorities are set and the lower-priority
//   pane has no best size (-1), the lengths found so far stand;
// - the maximum size is taken over the panes that are shown (summed along
//   the split axis, the larger across it), so an auto-hidden pane 1 does not
//   make the splitter's maximum 0; an unbounded maximum (or none, -1) stays
//   unbounded;
// - a layout's pane lengths and proportion are restored as written: the
//   best sizes and priorities that settle a new pair of panes do not
//   override them;
// - when the two minimums do not fit, pane 1 keeps its minimum (the lengths
//   would otherwise flip between the two on every layout);
// - a layout's proportion that is not finite or lies outside 0..1 is
//   computed again from its sizes, a negative length counting 0; a numeric
//   orientation outside 0..2 reads as 0; a "components" list inside a
//   splitter is not read (its panes are its own).
//
// No operation reports an error. Main thread only.
#include "app/docking/model/DockSizer.h"
#include "app/docking/model/IDockSashHandler.h"
#include "app/docking/model/IDockSplitterSides.h"

#include <cstdint>
#include <memory>

namespace txcore {

class DockSplitterSash;

class DockSplitter : public DockSizer, public IDockSashHandler, public IDockSplitterSides
{
public:
    static constexpr int kRows = 1;
    static constexpr int kColumns = 2;
    static constexpr int kSashThickness = 4;

    DockSplitter();
    // Destroys the sash and lets both panes go.
    ~DockSplitter() override;

    // ---- DockComponent -------------------------------------------------------
    void collectChildren(DockComponentRawList& list) override;
    DockComponentRefs takeChildren() override;
    int childCount() override;
    DockComponent* childAt(int index) override;
    int indexOf(DockComponent* component) override;
    void serialize(korr::Archive& archive) override;
    void updateConstraints() override;
    void layout() override { arrange(DockLayoutMode::Layout); }
    void setRect(double x, double y, double width, double height, DockLayoutMode mode) override;
    void onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea) override;
    void updateFlags() override;
    void notifyArea(wxEvent& event) override;
    void setContent(DockComponent* component) override;
    void replaceChild(DockComponent* oldChild, DockComponent* newChild) override;
    bool queryDrop(int, const korr::gui::wx::DragInfo*, DockRect*) override { return false; }
    void onStateChanged(DockState newState, DockState oldState) override;
    bool canInsert(DockComponent* component, int index) override;
    // Puts the component in a free slot; always answers false and neither
    // lays out nor makes the sash (the next setPanes or layout does).
    bool insertChild(DockComponent* component, int index) override;
    void dispose() override;
    // Pane 2 first.
    void gatherTabs(DockTabList& list) override;
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    korr::String title() override;
    // "split-cols.png" for columns, else "split-rows.png".
    korr::String icon() override;
    void onVisibilityChanged(bool visible) override;
    int splitOrientation() override { return orientation_; }

    // ---- DockSizer -------------------------------------------------------------
    void arrange(DockLayoutMode mode) override;

    // ---- IDockSashHandler (screen points) ---------------------------------------
    void sashMoved(const wxPoint& corner) override;
    wxPoint constrainSash(const wxPoint& corner) override;

    // ---- the splitter's own operations ------------------------------------------
    // (Re)builds the splitter; either pane may be null.
    void setPanes(int orientation, DockComponent* first, DockComponent* second);
    // Sets the pane lengths, recomputes the proportion and lays out again,
    // as a drag of the sash does (the panes at the edges that move take the
    // change).
    void setSizes(int size1, int size2);
    // Puts a new component beside the single pane at `position` (Above,
    // Left, Right, Below); false when the splitter is full or the position
    // is another one.
    bool insertAtSide(DockComponent* component, int position) override;
    // The sash's height (rows) or width (columns); 0 without a sash.
    int sashThickness() const;
    // The pair kept inside the splitter's length (see splitter::clampSizes).
    void clampSizes(int& size1, int& size2);

    DockComponent* first() const { return first_.get(); }
    DockComponent* second() const { return second_.get(); }
    int orientation() const { return orientation_; }
    double proportion() const { return proportion_; }
    int size1() const { return size1_; }
    int size2() const { return size2_; }
    DockSplitterSash* sash() const { return sash_.get(); }

private:
    bool rows() const { return orientation_ == kRows; }
    AxisGeometry& splitAxis() { return rows() ? geometry().vert : geometry().horz; }
    AxisGeometry& splitAxisOf(DockComponent& pane) const
    {
        return rows() ? pane.geometry().vert : pane.geometry().horz;
    }
    int splitLength() { return splitAxis().size; }
    void updateProportion();
    void sizesFromProportion();
    // setSizes with the mode the panes are arranged in.
    void applySizes(int size1, int size2, DockLayoutMode mode);
    // Arranges the panes in `mode` and lays the area out and repaints it.
    void showSizes(DockLayoutMode mode);
    void destroySash();
    void showSash(bool on);
    void makeSash();
    wxWindow* areaWindow() const;
    // The point's coordinate along the split axis, in area coordinates, kept
    // inside the sash limits.
    int constrainedCoordinate(const wxPoint& screen);

    std::unique_ptr<DockSplitterSash> sash_;
    DockComponentPtr first_;
    DockComponentPtr second_;
    int orientation_ = kColumns;
    double proportion_ = 0.5;
    int size1_ = 1;
    int size2_ = 1;
    // Set while a layout being read sets the panes.
    bool restoring_ = false;
    // What the last arrange placed, and in which layout pass.
    struct Arranged
    {
        std::uint64_t pass = 0;
        DockRect rect;
        DockLayoutMode mode = DockLayoutMode::Layout;
        int orientation = 0;
        DockComponent* first = nullptr;
        DockComponent* second = nullptr;
        bool firstShown = false;
        bool secondShown = false;
        int size1 = 0;
        int size2 = 0;
        const DockSplitterSash* sash = nullptr;
        int sashThickness = 0;
        bool operator==(const Arranged&) const = default;
    };
    Arranged arranged_;
};

} // namespace txcore
