#pragma once
// A grid axis whose cells share the available length by weight (the columns
// of the automatic grids): cell i is weight[i] x length / weightSum pixels,
// and a pixel position p is the weight position p x weightSum / length.
// Changing the available length lays out every cell at once. Resizing a
// cell moves its boundary with the next cell, so the total stays the same;
// the next cell never falls below minSize().
#include "gui/grids/axes/GridAxis.h"

#include <vector>

namespace korr::gui {

class GridAxisAutoVariable : public GridAxis
{
public:
    GridAxisAutoVariable() = default;
    ~GridAxisAutoVariable() override;

    bool isFixed() const override;
    float size() const override;
    // Ignored: sizes follow the weights.
    void setSize(float size) override;
    // The available length, truncated.
    int extent() const override;
    float defaultSize() const override;
    float cellSize(int index) const override;
    int cellPosition(int index) const override;
    int cellAt(int position) const override;
    int offsetFromCellEnd(int position) const override;
    int count() const override;
    // New cells weigh 1; weights of cells beyond the count are kept.
    void setCount(int count) override;
    // Stored and returned, not used for layout.
    void setDefaultSize(float size) override;
    // Moves the boundary between the cell and the next one; false when there
    // is no next cell or no length.
    bool setCellSize(int index, float size) override;
    // Both store the values as the weights of the first cells; the weight
    // sum becomes the sum of the values stored.
    bool setRelativeSizes(const float* values, unsigned count) override;
    bool setSizes(const int* values, unsigned count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float relativeSize(int index) const override;
    float cellValue(int index) const override;
    bool isInSpacing(int position) const override;
    void setAvailableLength(int length) override;

    double weightSum() const { return weightSum_; }
    double availableLength() const { return availableLength_; }

private:
    // Pixel position to weight position and back.
    double toWeight(double pixels) const;
    double toPixels(double weight) const;
    // The first cell below the count where the running sum of weights
    // exceeds the weight position of `position`, or count(); `end` gets that
    // running sum.
    int walkTo(int position, double& end) const;

    std::vector<double> weights_;
    std::vector<bool> resizableBits_;
    double availableLength_ = 20.0;
    float defaultSize_ = 20.0f;
    std::int32_t count_ = 0;
    double weightSum_ = 0.0;
};

} // namespace korr::gui
