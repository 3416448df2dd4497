#pragma once
// What a reader of log samples is asked for: a run of `count` samples of one
// channel from the sample at `startIndex`, their times and typed values
// and, for integer reads, their raw values. Every array is the caller's and
// holds at least `count` entries (the raw buffer `count` × rawWidth bytes);
// an array left null is not filled. The reader writes the index of the
// sample after the last one read into `nextIndex`.
#include "analysis/logs/SampleBlock.h"

#include <cstdint>

namespace lumo {

struct SampleReadRequest
{
    std::uint64_t startIndex = 0;
    std::int64_t* times = nullptr; // nanoseconds
    PackedValue* values = nullptr;
    // The value type wanted; each reader says what its codes select.
    std::uint32_t valueType = 72;
    std::uint32_t rawWidth = 8; // 1 to 8 bytes per raw value
    std::uint32_t count = 0;
    std::uint8_t* raw = nullptr;
    std::uint64_t nextIndex = 0;
};

} // namespace lumo
