#pragma once
// The peak data of a channel as the limits scan builds it: per block of
// samples the centre and half-range of its values, so that a view spanning
// at least one block per pixel column draws from the blocks instead of the
// samples.
//
// Block size: a power of two from 8 to 256, the largest that still gives at
// least 1024 blocks (samples / size + 1); 0 (no peak data) below 8,184
// samples. A block is kept in one 8-byte peak entry of the statistics cache:
// its centre as the entry's float value and its half-range as the bits of a
// float in the entry's 32-bit word. A block without a value has centre NaN
// and half-range 0; a half-range that rounds to 0 in single precision while
// the block's values differ is stored as the float epsilon.
//
// Plain functions and a value type; any thread.
#include "analysis/logdata/LogChannel.h"

#include <cstdint>
#include <utility>

namespace lumo {

std::int32_t peakBlockSize(std::uint64_t samples);

PeakEntry makePeakEntry(double low, double high);
// The entry of a block without a value.
PeakEntry emptyPeakEntry();
float peakCentre(const PeakEntry& entry);
float peakHalfRange(const PeakEntry& entry);

// A flat range (low >= high) widened: [v - 1, v + 1] for |v| >= 1, [0, v + 1]
// for 0 <= v < 1, [v - 1, 0] for -1 < v < 0; other ranges unchanged.
std::pair<double, double> widenFlatRange(double low, double high);

// Collects the values of consecutive blocks into peak data.
class PeakBlockBuilder
{
public:
    // No blocks for a size of 0 or less.
    explicit PeakBlockBuilder(std::int32_t blockSize);

    bool active() const { return size_ > 0; }
    // One sample's value; NaN and values beyond the double range count as
    // samples without a value.
    void add(double value);
    // The values seen that were numbers (counted also without blocks).
    std::uint64_t valueCount() const { return values_; }
    // Stores the partial last block and hands the data over.
    PeakData finish();

private:
    void store();

    std::int32_t size_ = 0;
    std::int32_t filled_ = 0;
    double low_ = 0;
    double high_ = 0;
    bool any_ = false;
    std::uint64_t next_ = 0;
    std::uint64_t values_ = 0;
    PeakData data_;
};

} // namespace lumo
