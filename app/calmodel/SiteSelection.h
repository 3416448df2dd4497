#pragma once
// SiteSelection: the selection of sites (cells) of a table or map that every
// grid and graph view of a calibration object keeps. Beyond the selected
// indexes it holds the size of the site grid, one weight in 0..1 per site
// (1 fully selected, a fraction partly selected) that drives the highlight
// and every editing tool, an optional Gaussian soft fall-off of σ sites
// around the selected sites, a live operating position that spreads a
// weight over the four sites around it, and three remembered sites (cursor,
// hover site and drag anchor) for keyboard and mouse handling.
//
// Weights are row-major: site (row r, column c) is element columns x r + c.
// Every operation that changes the selected indexes recomputes them. An
// index whose column is -1 spans its whole row, one whose row is negative
// its whole column; indexes outside the grid weigh nothing.
//
// serialize() is the binary form that site data on the clipboard carries
// (layouts keep a view's selection as the selection's text form instead);
// its values have no names, so a text archive cannot hold it. Read from
// outside bytes, a grid of more than
// kMaxSites sites, a weight count other than columns x rows or more than
// kMaxSites selected indexes is refused with korr::ArchiveCorruptedException;
// weights read are held to 0..1 (NaN as 0), a soft range that is not a
// positive finite number means none. Main thread only.
#include "core/models/model/ModelIndex.h"
#include "core/models/model/ModelSelection.h"

#include <cstdint>
#include <vector>

namespace korr {

class Archive;

class SiteSelection : public ModelSelection
{
public:
    // The value that stands for "no soft range": one double epsilon.
    static constexpr double kNoSoftRange = 2.220446049250313e-16;
    // The most sites a grid read from a file may have, and the most
    // selected indexes it may list.
    static constexpr std::uint64_t kMaxSites = 1u << 20;

    SiteSelection();

    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    const std::vector<float>& weights() const { return weights_; }
    // The weight of a site; 0 outside the grid.
    float weight(int row, int column) const;

    // Sets the grid size, clears the selected indexes and clamps the cursor,
    // hover site and drag anchor into the grid.
    void resize(std::uint32_t columns, std::uint32_t rows);
    // Clears the indexes and the weights, the cursor and the live position.
    void clear();
    // clear(), then the other selection's indexes and range ends.
    void assign(const ModelSelection& selection);

    // σ in sites; 0 or below (or not a finite number) means none.
    void setSoftRange(double sigma);
    // σ, or 0 without a soft range.
    double softRange() const;

    // Column and row units with fractions; (-1, -1) for none.
    void setLivePosition(double x, double y);
    double liveX() const { return liveX_; }
    double liveY() const { return liveY_; }

    void updateWeights();

    // Moves every selected index; false (and nothing changes) when one
    // would leave the grid.
    bool moveBy(int dx, int dy);
    // Moves the current range end, held in the grid, and reselects the
    // rectangle from the anchor; false when the end did not move.
    bool extendBy(int dx, int dy);
    // Selects the one edge site reached from the anchor.
    bool jumpToEdge(int dx, int dy);
    // Moves the current range end to the edge and reselects from the anchor.
    bool extendToEdge(int dx, int dy);
    void selectAll();
    // The whole column (row) of the cursor.
    void selectColumns();
    void selectRows();
    // Reduces the selection to the cursor, else the current range end.
    void collapseToCursor();
    // Adds the rectangle from the drag anchor to the cursor when both are
    // valid.
    void selectDragRange();
    // The extremes over the selected indexes (INT_MAX, 0, INT_MAX, 0 when
    // there are none).
    void bounds(int& minColumn, int& maxColumn, int& minRow, int& maxRow) const;
    bool isInside(const ModelIndex& index) const;

    const ModelIndex& cursor() const { return cursor_; }
    const ModelIndex& hoverSite() const { return hoverSite_; }
    const ModelIndex& dragAnchor() const { return dragAnchor_; }
    void setCursor(const ModelIndex& index);
    void setHoverSite(const ModelIndex& index);
    void cursorFromHover() { cursor_ = hoverSite_; }
    void dragAnchorFromHover() { dragAnchor_ = hoverSite_; }
    void resetCursor() { cursor_ = ModelIndex(); }
    void resetHoverSite() { hoverSite_ = ModelIndex(); }
    void resetDragAnchor() { dragAnchor_ = ModelIndex(); }

    // Appends an index (the ModelSelection rules) and recomputes the weights.
    bool add(const ModelIndex& index);

    // Columns and rows (int), the soft range (double), the weights (a
    // sequence of floats), then the selection: the count, each index's row
    // and column, the anchor and the current range end.
    void serialize(Archive& archive);

private:
    ModelIndex clamped(const ModelIndex& index) const;
    // Both coordinates held in 0..size - 1.
    ModelIndex inGrid(const ModelIndex& index) const;
    // The index moved by (dx, dy), a spanned coordinate kept; false when it
    // leaves the grid.
    bool moved(const ModelIndex& index, int dx, int dy, ModelIndex& out) const;
    // The edge reached from `from` in the direction of (dx, dy).
    ModelIndex edgeFrom(const ModelIndex& from, int dx, int dy) const;
    void reselect(ModelIndex anchor, ModelIndex end);
    void serializeIndexes(Archive& archive);

    std::uint32_t rows_ = 0;
    std::uint32_t columns_ = 0;
    std::vector<float> weights_;
    double softRange_ = kNoSoftRange;
    double inverseSoftRange_ = 4503599627370496.0;
    double softNorm_;
    ModelIndex cursor_;
    ModelIndex hoverSite_;
    ModelIndex dragAnchor_;
    double liveX_ = -1.0;
    double liveY_ = -1.0;
};

} // namespace korr
