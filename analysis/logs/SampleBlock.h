#pragma once
// Blocks of raw log samples and the layout that takes one value out of one
// raw record.
//
// The sample cursor reads a channel's samples in blocks: a run of raw values
// copied from a log data source into a byte buffer, with the field layout
// that says how one value is extracted (byte selection, mask, shifts, sign)
// and which reader fetches a raw value for the layout's value type code.
// decodeAll turns a whole block into packed typed values in one pass.
//
// A block is also the request of a sample read from a log data source or
// an ITLog view: from the sample at firstIndex, count() samples into the
// decoded values, the raw buffer (records of recordSize() bytes) and the
// times; the layout's value type says what the reader reads, and an empty
// array is not filled. Older callers know it as SampleReadRequest.
//
// Value type codes are those of typed numbers (bit 7 signed, bit 6 floating,
// low bits the byte size; 68 a float, 72 a double) and the record codes from
// 0x8000: 0x8000 a field of a fixed-size record, 0x8001 to 0x8008 packed
// samples of 1 to 8 bytes.
//
// Raw buffers come from files: no read leaves the buffer. readSample and
// decodeAll give the empty number for a sample the buffer does not hold,
// and shift counts of 64 or more shift every bit out (the result is 0).
//
// A block is owned by one thread at a time.
#include "analysis/logs/LogChannelEnums.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/values/TypedNumber.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

// One extraction step: result byte i is raw byte shuffle[i] (a selector with
// bit 7 set, or of 8 or more, gives a zero byte), then the mask, the left
// shift, the logical right shift, and the sign: when the bit of signBit is
// set every bit from it upward is set.
struct FieldStep
{
    using Shuffle = std::array<std::uint8_t, 8>;
    static constexpr Shuffle kIdentity = {0, 1, 2, 3, 4, 5, 6, 7};

    Shuffle shuffle = kIdentity;
    std::uint64_t mask = ~std::uint64_t(0);
    std::uint64_t signBit = 0;
    std::uint8_t shiftLeft = 0;
    std::uint8_t shiftRight = 0;

    // Identity shuffle, all-ones mask, no shifts, no sign bit.
    bool isIdentity() const;
    std::uint64_t apply(std::uint64_t value) const;

    friend bool operator==(const FieldStep&, const FieldStep&) = default;
};

class FieldLayout
{
public:
    static constexpr std::size_t kInlineSteps = 4;

    FieldLayout() = default;

    const FieldStep* steps() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    std::size_t stepCount() const { return count_; }
    // Up to kInlineSteps steps stay inside the layout, more go to the heap.
    void addStep(const FieldStep& step);
    void clearSteps();
    void swap(FieldLayout& other) noexcept;

    std::uint32_t valueType = 0;  // the reader's code; 0 = none
    std::uint32_t resultType = 0; // set by whoever builds the layout
    LogChannelArithmetic arithmetic = LogChannelArithmetic::Unsigned;
    std::uint32_t bitCount = 0; // of one record; 0 = not set
    std::uint8_t flags = 0;
    std::uint32_t recordSize = 0;  // bytes
    std::uint32_t fieldOffset = 0; // bytes into a record
    std::uint8_t fieldLength = 0;  // bytes, at most 8

private:
    std::array<FieldStep, kInlineSteps> inline_{};
    std::vector<FieldStep> heap_; // every step once there are more than fit inline
    std::size_t count_ = 0;
};

// The layout's steps over a raw value in order; no steps return it as it is.
inline std::uint64_t applyFieldSteps(const FieldLayout& layout, std::uint64_t raw)
{
    const FieldStep* step = layout.steps();
    for (std::size_t i = 0, n = layout.stepCount(); i < n; ++i)
        raw = step[i].apply(raw);
    return raw;
}

class SampleBlock;

// Reads the sample at an index. The array readers trust the index (callers
// check it against the buffer); the 0x8000 reader checks it itself.
using SampleReader = korr::TypedNumber (*)(const SampleBlock& block, std::size_t index);

// The reader of a value type code, or null: 1 and 129 (both unsigned) give
// code 1, 2 gives 2, 130 130, 3 gives 4 (3 little-endian bytes), 131 gives
// 132 (sign-extended from bit 23), 4 gives 4, 132 132, 8 8, 136 136, 68 68
// (the float's bits), 0x8000 to 0x8008 give 8; any other code, 72 among
// them, has none.
SampleReader sampleReaderFor(std::uint32_t typeCode);

// The bytes one sample of a code takes in an array (0 for 0x8000 and codes
// without a reader).
unsigned sampleWidth(std::uint32_t typeCode);

// A packed typed value: the type code's low byte, then the 8 value bytes in
// little-endian order.
using PackedValue = std::array<std::uint8_t, 9>;

class SampleBlock
{
public:
    SampleBlock() = default;

    // Copies the layout, sets the reader for its value type code, the record
    // size and the bit count (the layout's, or 8 per record byte).
    void setLayout(const FieldLayout& layout);
    const FieldLayout& layout() const { return layout_; }
    SampleReader reader() const { return reader_; }
    std::uint32_t recordSize() const { return recordSize_; }
    std::uint32_t bitCount() const { return bitCount_; }

    // The reader's result for the sample at index; the empty number when the
    // block has no reader or its buffer does not hold the sample.
    korr::TypedNumber readSample(std::size_t index) const;

    std::size_t count() const { return count_; }
    // Sets the count and sizes the decoded values to it; with a reader the
    // raw buffer becomes count records, without one it is emptied.
    void resize(std::size_t count);
    // Only to a smaller count: the decoded values, a non-empty raw buffer
    // and, when in use, the cursor's array follow; longer times are cut.
    void truncate(std::size_t count);
    // Frees the buffer, both side arrays and the times; the count becomes 0.
    void clear();
    void swap(SampleBlock& other) noexcept;

    // Every sample through its reader, the steps and the arithmetic of the
    // layout into the decoded values (one entry per sample; samples that the
    // buffer does not hold are empty entries). Nothing for a block without
    // samples or a code without a reader.
    void decodeAll();

    // The index of the first sample; -1 for an empty block.
    std::int64_t firstIndex = -1;
    // The sample cursor's own array, sized with the count when in use.
    std::vector<std::uint64_t> cursorData;
    // The decoded values.
    std::vector<PackedValue> decoded;
    // The raw records.
    std::vector<std::uint8_t> raw;
    // The sample times a data source fills, in nanoseconds: none are read
    // while it is empty, else one per sample read (at most its size).
    std::vector<TimeValue> times;

private:
    FieldLayout layout_;
    SampleReader reader_ = nullptr;
    std::uint32_t recordSize_ = 0;
    std::uint32_t bitCount_ = 0;
    std::size_t count_ = 0;
};

using SampleReadRequest = SampleBlock;

// The layout's arithmetic on a typed number: Float reads the low 16 bits as
// a half (bit count 16, a float), 32 bits as a float (32), the 64 bits as a
// double (64), and gives a quiet NaN double for any other bit count; Signed
// marks an integer code signed without sign-extending its value; Not Set,
// Unsigned and any other value leave the number alone.
korr::TypedNumber applyArithmetic(const FieldLayout& layout, const korr::TypedNumber& number);

// The number as a double times gain plus offset, type code 72, the further
// word kept.
korr::TypedNumber scaleTypedNumber(const korr::TypedNumber& number, double gain, double offset);

// 72 the double, 68 the float, a signed code the signed value, any other the
// unsigned value.
double typedNumberToDouble(const korr::TypedNumber& number);

// An IEEE 754 half-precision number as a float.
float halfToFloat(std::uint16_t bits);

} // namespace lumo
