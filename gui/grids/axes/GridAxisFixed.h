#pragma once
// A grid axis whose cells share one size (the row axis of a grid). The size
// may carry a fraction: cell i starts at the truncation of i x size, so
// neighbouring cells may differ by one pixel. With stretching on, the
// available length (held between the minimum and maximum length) is shared
// out over the cells. One resizable flag serves every cell.
#include "gui/grids/axes/GridAxis.h"

namespace korr::gui {

class GridAxisFixed : public GridAxis
{
public:
    GridAxisFixed() = default;
    ~GridAxisFixed() override;

    bool isFixed() const override;
    float size() const override;
    void setSize(float size) override;
    int extent() const override;
    float defaultSize() const override;
    float cellSize(int index) const override;
    int cellPosition(int index) const override;
    int cellAt(int position) const override;
    int offsetFromCellEnd(int position) const override;
    int count() const override;
    void setCount(int count) override;
    void setDefaultSize(float size) override;
    // Every cell takes the size, at least minSize(); the index is ignored.
    bool setCellSize(int index, float size) override;
    // Refused: a fixed axis has no relative sizes.
    bool setRelativeSizes(const float* values, unsigned count) override;
    // The first value becomes the size of every cell (at least minSize()).
    bool setSizes(const int* values, unsigned count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float relativeSize(int index) const override;
    float cellValue(int index) const override;
    // With stretching on and cells present, size = length (held between the
    // minimum and maximum length) / count. minSize() does not apply.
    void setAvailableLength(int length) override;
    void setMinLength(int length) override;
    void setMaxLength(int length) override;
    void setStretch(bool stretch) override;
    int minLength() const override;
    int maxLength() const override;

    bool stretch() const { return stretch_; }

private:
    std::int32_t count_ = 0;
    float size_ = 16.0f;
    bool resizable_ = false;
    std::int32_t maxLength_ = 2147483647;
    std::int32_t minLength_ = 0;
    bool stretch_ = false;
};

} // namespace korr::gui
