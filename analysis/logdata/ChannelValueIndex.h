#pragma once
// The coarse index of a channel whose values grow along the log (distance,
// running time, sample counters): about 1024 (value, sample index) pairs in
// sample order, so that a lookup of the sample at which the channel reaches
// a value starts near its answer instead of at the first sample.
//
// The index covers the non-decreasing beginning of the channel: entries at
// the samples 0, step, 2 x step, ... below the sample count n, with step =
// n / valueIndexSize(n), up to the first entry whose value is below the one
// before it. Values are the channel's typed entries as stored, compared as
// vellora::Var (as doubles when either is floating, else as 64-bit
// integers).
//
// An index is a plain value; building it reads the channel through a
// sample cursor on the calling thread.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace lumo {

class LogChannel;

struct ValueIndexEntry
{
    vellora::Var value;
    std::uint64_t sample = 0;
};

using ValueIndex = std::vector<ValueIndexEntry>;

// min(1024, n / 64) for n samples: 0 below 64 samples.
std::uint64_t valueIndexSize(std::uint64_t sampleCount);
std::uint64_t valueIndexSize(const LogChannel& channel);

// Rebuilds the index from the channel's samples (empty without a channel
// or with fewer than 64 samples).
void buildValueIndex(ValueIndex& index, const korr::RCPtr<LogChannel>& channel);

// The sample index of the entry equal to the value, else of the last entry
// below it; of the first entry when the value lies below every entry, of
// the last when it lies above every entry; 0 for an empty index.
std::uint64_t findInValueIndex(const ValueIndex& index, const vellora::Var& value);

} // namespace lumo
