/*
 * Reduces a stream of samples to one centre and half-range per fixed-size block. The scan picks a
 * size from the sample count, feeds each sample to the builder in order and takes the data out
 * once at the end.
 */
#include "analysis/logdata/PeakBlocks.h"

#include <bit>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

constexpr std::uint64_t kMinBlocks = 1024;
constexpr double kMaxDouble = std::numeric_limits<double>::max();

} // namespace

// Halves the size until there are enough blocks: 100,000 samples give 391 blocks at 256, 782 at
// 128 and 1,563 at 64, so 64 is returned. At 8 the loop gives up instead of halving again.
std::int32_t peakBlockSize(std::uint64_t samples)
{
    std::int32_t size = 256;
    std::uint64_t blocks = samples / std::uint64_t(size) + 1;
    while (blocks < kMinBlocks) {
        if (size < 16)
            return 0;
        size /= 2;
        blocks = samples / std::uint64_t(size) + 1;
    }
    return size;
}

// Low 2 and high 6 give centre 4 and half-range 2. The epsilon keeps a block with differing values
// from looking flat.
PeakEntry makePeakEntry(double low, double high)
{
    const float centre = float(low + (high - low) / 2);
    float half = float((high - low) / 2);
    if (half == 0.0f && low != high)
        half = std::numeric_limits<float>::epsilon();
    return PeakEntry{centre, std::bit_cast<std::int32_t>(half)};
}

PeakEntry emptyPeakEntry()
{
    return PeakEntry{std::numeric_limits<float>::quiet_NaN(), std::bit_cast<std::int32_t>(0.0f)};
}

float peakCentre(const PeakEntry& entry)
{
    return entry.value;
}

float peakHalfRange(const PeakEntry& entry)
{
    return std::bit_cast<float>(entry.index);
}

std::pair<double, double> widenFlatRange(double low, double high)
{
    if (low < high)
        return {low, high};
    const double v = low;
    if (std::fabs(v) >= 1)
        return {v - 1, v + 1};
    if (v >= 0)
        return {0, v + 1};
    if (v > -1)
        return {v - 1, 0};
    return {low, high};
}

PeakBlockBuilder::PeakBlockBuilder(std::int32_t blockSize) : size_(std::max(0, blockSize))
{
    data_.bucketSize = size_;
}

void PeakBlockBuilder::add(double value)
{
    // An infinity fails one of the two comparisons, so it is left out just like a NaN.
    const bool number = !std::isnan(value) && value >= -kMaxDouble && value <= kMaxDouble;
    values_ += number ? 1 : 0;
    if (size_ <= 0)
        return;
    if (number) {
        if (!any_) {
            low_ = high_ = value;
            any_ = true;
        } else {
            low_ = std::min(low_, value);
            high_ = std::max(high_, value);
        }
    }
    // Samples without a value fill the block too, so block k starts at sample k * size whatever
    // the values are.
    if (++filled_ == size_)
        store();
}

void PeakBlockBuilder::store()
{
    data_.set(next_++, any_ ? makePeakEntry(low_, high_) : emptyPeakEntry());
    filled_ = 0;
    any_ = false;
}

// The data is moved out, so this is the builder's last call.
PeakData PeakBlockBuilder::finish()
{
    if (size_ > 0 && filled_ > 0)
        store();
    data_.bucketSize = size_;
    return std::move(data_);
}

} // namespace lumo
