#pragma once
// A grid of single-precision weights, one per cell of a calibration object
// model, addressed row x stride + column (stride: the grid's row length).
// The editing tools scale their change of each cell by its weight; a cell
// outside the grid weighs 0. Plain value type.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr {

class WeightGrid
{
public:
    WeightGrid() = default;
    // A grid of `columns` x `rows` cells, every weight `weight`.
    WeightGrid(std::uint32_t columns, std::uint32_t rows, float weight = 0.0f)
        : stride_(columns), rows_(rows), weights_(std::size_t(columns) * rows, weight)
    {}

    std::uint32_t stride() const { return stride_; }
    std::uint32_t columns() const { return stride_; }
    std::uint32_t rows() const { return rows_; }
    const std::vector<float>& weights() const { return weights_; }

    // The weight of a cell; 0 outside the grid.
    float weight(int row, int column) const
    {
        if (row < 0 || column < 0 || std::uint32_t(row) >= rows_ ||
            std::uint32_t(column) >= stride_)
            return 0.0f;
        return weights_[std::size_t(row) * stride_ + std::size_t(column)];
    }
    // Ignored outside the grid.
    void setWeight(int row, int column, float weight)
    {
        if (row < 0 || column < 0 || std::uint32_t(row) >= rows_ ||
            std::uint32_t(column) >= stride_)
            return;
        weights_[std::size_t(row) * stride_ + std::size_t(column)] = weight;
    }

private:
    std::uint32_t stride_ = 0;
    std::uint32_t rows_ = 0;
    std::vector<float> weights_;
};

} // namespace korr
