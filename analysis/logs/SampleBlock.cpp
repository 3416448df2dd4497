/*
 * Turns raw log bytes into typed numbers, either one sample at a time through readSample or a
 * whole block through decodeAll. Both ways load the sample's little-endian bytes into a 64-bit
 * word and run the layout's steps over it. decodeAll also applies the layout's arithmetic and
 * packs the result, while readSample stops before that and leaves it to applyArithmetic. setLayout
 * comes first, because resize sizes the raw buffer from the record size and the reader set there;
 * the buffer is then filled, and decodeAll reads it. A value type code has to be treated alike in
 * sampleReaderFor, sampleWidth and the switch of decodeAll.
 */
#include "analysis/logs/SampleBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace lumo {

bool FieldStep::isIdentity() const
{
    return shuffle == kIdentity && mask == ~std::uint64_t(0) && signBit == 0 && shiftLeft == 0 &&
           shiftRight == 0;
}

std::uint64_t FieldStep::apply(std::uint64_t value) const
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned from = shuffle[i];
        if (from < 8)
            v |= ((value >> (from * 8)) & 0xFF) << (i * 8);
    }
    v &= mask;
    // C++ leaves a shift of a 64-bit value by 64 or more undefined, and the uint8_t counts can
    // reach 255, so those counts are turned into 0 here.
    v = shiftLeft < 64 ? v << shiftLeft : 0;
    v = shiftRight < 64 ? v >> shiftRight : 0;
    // The sign is tested after the shifts, so signBit names a position in the shifted value. It is
    // meant to hold a single bit: with v = 0xF80 and signBit = 0x800, s - 1 is 0x7FF, its
    // complement sets bit 11 and everything above, and the result is 0xFFFFFFFFFFFFFF80, which is
    // -128.
    const std::uint64_t s = v & signBit;
    if (s != 0)
        v |= ~(s - 1);
    return v;
}

void FieldLayout::addStep(const FieldStep& step)
{
    if (count_ < kInlineSteps) {
        inline_[count_++] = step;
        return;
    }
    // The fifth step moves the four inline ones to the heap first, because steps() hands out one
    // contiguous array and switches to the heap as soon as that is not empty. A pointer taken from
    // steps() earlier may not survive this call.
    if (heap_.empty())
        heap_.assign(inline_.begin(), inline_.end());
    heap_.push_back(step);
    ++count_;
}

void FieldLayout::clearSteps()
{
    // The heap has to be emptied together with the count: with steps left there, steps() would go
    // on pointing at them while addStep wrote new ones inline. Old inline steps may stay, since
    // count_ keeps them from being read.
    heap_.clear();
    heap_.shrink_to_fit();
    count_ = 0;
}

// Exchanges member by member, so a member added to the class needs a line here too.
void FieldLayout::swap(FieldLayout& other) noexcept
{
    std::swap(inline_, other.inline_);
    heap_.swap(other.heap_);
    std::swap(count_, other.count_);
    std::swap(valueType, other.valueType);
    std::swap(resultType, other.resultType);
    std::swap(arithmetic, other.arithmetic);
    std::swap(bitCount, other.bitCount);
    std::swap(flags, other.flags);
    std::swap(recordSize, other.recordSize);
    std::swap(fieldOffset, other.fieldOffset);
    std::swap(fieldLength, other.fieldLength);
}

namespace {

// Raw values of n little-endian bytes.
template <unsigned N>
std::uint64_t loadLe(const std::uint8_t* p)
{
    // memcpy is used because p may be unaligned, and for 1, 2, 4 and 8 bytes it takes the host's
    // byte order. The other widths are put together byte by byte: 01 02 03 gives 0x030201.
    if constexpr (N == 1) {
        return p[0];
    } else if constexpr (N == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (N == 4) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (N == 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < N; ++i)
            v |= std::uint64_t(p[i]) << (8 * i);
        return v;
    }
}

// The raw value of one array sample: its bytes, widened as the code says.
template <std::uint32_t Code>
struct ArraySample;

// The primary template has no definition, so using a code without a line below fails to compile.
// kWidth is the distance between samples in bytes, kResult the type code handed on, and widen an
// expression over the loaded v that fills the upper bits.
#define KORR_ARRAY_SAMPLE(code, bytes, result, widen)                                              \
    template <>                                                                                    \
    struct ArraySample<code>                                                                       \
    {                                                                                              \
        static constexpr unsigned kWidth = bytes;                                                  \
        static constexpr std::uint32_t kResult = result;                                           \
        static std::uint64_t load(const std::uint8_t* p)                                           \
        {                                                                                          \
            const std::uint64_t v = loadLe<bytes>(p);                                              \
            return widen;                                                                          \
        }                                                                                          \
    }

KORR_ARRAY_SAMPLE(1, 1, 1, v);
KORR_ARRAY_SAMPLE(129, 1, 1, v);
KORR_ARRAY_SAMPLE(2, 2, 2, v);
// The cast to int16_t must come first, as it makes bit 15 the sign that int64_t then extends:
// 0xFFFE becomes -2 and not 65534.
KORR_ARRAY_SAMPLE(130, 2, 130, std::uint64_t(std::int64_t(std::int16_t(v))));
KORR_ARRAY_SAMPLE(3, 3, 4, v);
// Sign extension from bit 23 without a 24-bit type: 0xFFFFFF becomes 0x7FFFFF after the xor, and
// the subtraction wraps to all ones, which is -1. For 0x000001 the two operations cancel out and
// leave 1.
KORR_ARRAY_SAMPLE(131, 3, 132, (v ^ 0x800000) - 0x800000);
KORR_ARRAY_SAMPLE(4, 4, 4, v);
KORR_ARRAY_SAMPLE(132, 4, 132, std::uint64_t(std::int64_t(std::int32_t(v))));
KORR_ARRAY_SAMPLE(8, 8, 8, v);
KORR_ARRAY_SAMPLE(136, 8, 136, v);
KORR_ARRAY_SAMPLE(68, 4, 68, v);
// The packed codes are zero-extended and reported as code 8 whatever their width, so a sign has to
// come from a step's signBit or from the layout's arithmetic.
KORR_ARRAY_SAMPLE(0x8001, 1, 8, v);
KORR_ARRAY_SAMPLE(0x8002, 2, 8, v);
KORR_ARRAY_SAMPLE(0x8003, 3, 8, v);
KORR_ARRAY_SAMPLE(0x8004, 4, 8, v);
KORR_ARRAY_SAMPLE(0x8005, 5, 8, v);
KORR_ARRAY_SAMPLE(0x8006, 6, 8, v);
KORR_ARRAY_SAMPLE(0x8007, 7, 8, v);
KORR_ARRAY_SAMPLE(0x8008, 8, 8, v);

#undef KORR_ARRAY_SAMPLE

template <std::uint32_t Code>
korr::TypedNumber readArraySample(const SampleBlock& block, std::size_t index)
{
    using S = ArraySample<Code>;
    const std::uint64_t raw = S::load(block.raw.data() + index * S::kWidth);
    return {applyFieldSteps(block.layout(), raw), S::kResult};
}

// Where the field of record `index` lies, or false when the buffer does not
// hold all of it. Field lengths beyond 8 read 8 bytes.
bool recordField(const SampleBlock& block, std::size_t index, std::size_t& start, unsigned& length)
{
    const FieldLayout& layout = block.layout();
    length = std::min<unsigned>(layout.fieldLength, 8);
    const std::size_t size = block.raw.size();
    const std::size_t record = block.recordSize();
    if (layout.fieldOffset > size)
        return false;
    // Dividing instead of multiplying keeps index * record from overflowing. With 100 bytes,
    // offset 4 and records of 16, index 6 still passes (96 / 16), giving start 100, and the last
    // check then refuses any length above 0. A record size of 0 puts every index on the same
    // field.
    if (record != 0 && index > (size - layout.fieldOffset) / record)
        return false;
    start = layout.fieldOffset + index * record;
    return start <= size && length <= size - start;
}

// Bytes beyond length stay zero. length must not exceed 8, the size of v; both callers clamp it.
std::uint64_t loadField(const std::uint8_t* p, unsigned length)
{
    std::uint64_t v = 0;
    if (length != 0) // an empty buffer has no data pointer
        std::memcpy(&v, p, length);
    return v;
}

korr::TypedNumber readRecordField(const SampleBlock& block, std::size_t index)
{
    std::size_t start;
    unsigned length;
    if (!recordField(block, index, start, length))
        return {};
    return {applyFieldSteps(block.layout(), loadField(block.raw.data() + start, length)), 8};
}

constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ull;

std::uint64_t floatBitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The arithmetic of a layout, picked once per block.
struct Unchanged
{
    static void apply(std::uint64_t&, std::uint32_t&) {}
};

struct MarkSigned
{
    static void apply(std::uint64_t&, std::uint32_t& type)
    {
        // Codes with any of bits 5 to 7 set, such as 68 or 130, are left as they are; 4 becomes
        // 132. The value is not touched, so 0xFFFFFFFF under code 4 then reads as 4294967295 and
        // not -1, unless a step has already extended the sign.
        if ((type & 0xE0) == 0)
            type |= 0x80;
    }
};

template <unsigned Bits>
struct FloatOf
{
    // The incoming type is overwritten, not consulted: the layout's bit count alone decides how
    // the bits are read. A half of 0x3C00 becomes the float bits 0x3F800000, which is 1.0.
    static void apply(std::uint64_t& value, std::uint32_t& type)
    {
        if constexpr (Bits == 16) {
            value = floatBitsOf(halfToFloat(std::uint16_t(value)));
            type = korr::TypedNumber::kFloat;
        } else if constexpr (Bits == 32) {
            // Clears what the steps may have left above the float, so the stored word holds its 32
            // bits alone.
            value &= 0xFFFFFFFFu;
            type = korr::TypedNumber::kFloat;
        } else if constexpr (Bits == 64) {
            type = korr::TypedNumber::kDouble;
        } else {
            value = kQuietNaN;
            type = korr::TypedNumber::kDouble;
        }
    }
};

void store(PackedValue& entry, std::uint64_t value, std::uint32_t type)
{
    entry[0] = std::uint8_t(type);
    // Little-endian hosts only (as every stored format of this program).
    std::memcpy(entry.data() + 1, &value, 8);
}

// Samples [0, held) come from the buffer; the rest are empty entries.
template <class Arithmetic, class Fetch>
void decodeLoop(SampleBlock& block, std::size_t held, std::uint32_t resultType, Fetch fetch)
{
    // Needs decoded to hold at least count() entries and held to be no more than count(). The step
    // count is tested outside the loops to keep that choice out of the work per sample; the three
    // branches must give the same results.
    const FieldLayout& layout = block.layout();
    PackedValue* out = block.decoded.data();
    const std::size_t steps = layout.stepCount();
    if (steps == 0) {
        for (std::size_t i = 0; i < held; ++i) {
            std::uint64_t value = fetch(i);
            std::uint32_t type = resultType;
            Arithmetic::apply(value, type);
            store(out[i], value, type);
        }
    } else if (steps == 1) {
        const FieldStep step = layout.steps()[0];
        for (std::size_t i = 0; i < held; ++i) {
            std::uint64_t value = step.apply(fetch(i));
            std::uint32_t type = resultType;
            Arithmetic::apply(value, type);
            store(out[i], value, type);
        }
    } else {
        for (std::size_t i = 0; i < held; ++i) {
            std::uint64_t value = applyFieldSteps(layout, fetch(i));
            std::uint32_t type = resultType;
            Arithmetic::apply(value, type);
            store(out[i], value, type);
        }
    }
    // decoded may still hold values of an earlier decode, so entries past the held samples are
    // overwritten explicitly.
    std::fill(out + held, out + block.count(), PackedValue{});
}

template <class Fetch>
void decodeWithArithmetic(SampleBlock& block, std::size_t held, std::uint32_t resultType,
                          Fetch fetch)
{
    const FieldLayout& layout = block.layout();
    // Picks the arithmetic as a template argument, so the loop has no branch on it.
    // applyArithmetic makes the same choice for single numbers, and the two must stay in step.
    switch (layout.arithmetic) {
    case LogChannelArithmetic::Signed:
        decodeLoop<MarkSigned>(block, held, resultType, fetch);
        return;
    case LogChannelArithmetic::Float:
        switch (layout.bitCount) {
        case 16:
            decodeLoop<FloatOf<16>>(block, held, resultType, fetch);
            return;
        case 32:
            decodeLoop<FloatOf<32>>(block, held, resultType, fetch);
            return;
        case 64:
            decodeLoop<FloatOf<64>>(block, held, resultType, fetch);
            return;
        default:
            decodeLoop<FloatOf<0>>(block, held, resultType, fetch);
            return;
        }
    default:
        decodeLoop<Unchanged>(block, held, resultType, fetch);
        return;
    }
}

template <std::uint32_t Code>
void decodeArray(SampleBlock& block)
{
    using S = ArraySample<Code>;
    // A partial sample at the end is not counted: 10 bytes of a 4-byte code hold 2 samples.
    const std::size_t held = std::min(block.count(), block.raw.size() / S::kWidth);
    const std::uint8_t* data = block.raw.data();
    decodeWithArithmetic(block, held, S::kResult,
                         [data](std::size_t i) { return S::load(data + i * S::kWidth); });
}

void decodeRecords(SampleBlock& block)
{
    // The records the buffer holds whole fields of: the field of record i
    // ends at offset + i * size + length.
    const FieldLayout& layout = block.layout();
    const std::size_t size = block.raw.size();
    const std::size_t record = block.recordSize();
    const unsigned length = std::min<unsigned>(layout.fieldLength, 8);
    std::size_t held = 0;
    // Checked before the subtraction below, which would otherwise wrap around for a buffer too
    // short for even one field.
    if (std::size_t(layout.fieldOffset) + length <= size) {
        const std::size_t room = size - layout.fieldOffset - length;
        // The + 1 counts record 0. With 100 bytes, offset 4, length 8 and records of 16, room is
        // 88 and held is 5 + 1 = 6: the field of record 5 ends at 92, while that of record 6 would
        // end at 108.
        held = record == 0 ? block.count() : std::min(block.count(), room / record + 1);
    }
    // With nothing held the offset may lie beyond the buffer, and even forming such a pointer is
    // undefined, so it is left out; fetch is not called then.
    const std::uint8_t* data = block.raw.data() + (held ? layout.fieldOffset : 0);
    decodeWithArithmetic(block, held, 8, [data, record, length](std::size_t i) {
        return loadField(data + i * record, length);
    });
}

} // namespace

// A code added here also needs its width in sampleWidth, or readSample would skip its bounds
// check, and a case in decodeAll, or decoding would leave the entries as they were.
SampleReader sampleReaderFor(std::uint32_t typeCode)
{
    switch (typeCode) {
    case 1:
        return readArraySample<1>;
    case 129:
        return readArraySample<129>;
    case 2:
        return readArraySample<2>;
    case 130:
        return readArraySample<130>;
    case 3:
        return readArraySample<3>;
    case 131:
        return readArraySample<131>;
    case 4:
        return readArraySample<4>;
    case 132:
        return readArraySample<132>;
    case 8:
        return readArraySample<8>;
    case 136:
        return readArraySample<136>;
    case 68:
        return readArraySample<68>;
    case 0x8000:
        return readRecordField;
    case 0x8001:
        return readArraySample<0x8001>;
    case 0x8002:
        return readArraySample<0x8002>;
    case 0x8003:
        return readArraySample<0x8003>;
    case 0x8004:
        return readArraySample<0x8004>;
    case 0x8005:
        return readArraySample<0x8005>;
    case 0x8006:
        return readArraySample<0x8006>;
    case 0x8007:
        return readArraySample<0x8007>;
    case 0x8008:
        return readArraySample<0x8008>;
    default:
        return nullptr;
    }
}

unsigned sampleWidth(std::uint32_t typeCode)
{
    switch (typeCode) {
    case 1:
    case 129:
    case 0x8001:
        return 1;
    case 2:
    case 130:
    case 0x8002:
        return 2;
    case 3:
    case 131:
    case 0x8003:
        return 3;
    case 4:
    case 132:
    case 68:
    case 0x8004:
        return 4;
    case 0x8005:
    case 0x8006:
    case 0x8007:
        // These codes carry their width in the low bits: 0x8006 gives 6.
        return typeCode - 0x8000;
    case 8:
    case 136:
    case 0x8008:
        return 8;
    default:
        return 0;
    }
}

// Leaves the count and the arrays alone, so a block that changes layout needs resize afterwards to
// fit its raw buffer to the new record size.
void SampleBlock::setLayout(const FieldLayout& layout)
{
    layout_ = layout;
    reader_ = layout.valueType == 0 ? nullptr : sampleReaderFor(layout.valueType);
    recordSize_ = layout.recordSize;
    // A 4-byte record without a bit count gives 32 here. The derived number is kept in bitCount_,
    // while layout_.bitCount stays 0.
    bitCount_ = layout.bitCount != 0 ? layout.bitCount : 8 * layout.recordSize;
}

korr::TypedNumber SampleBlock::readSample(std::size_t index) const
{
    if (!reader_)
        return {};
    const unsigned width = sampleWidth(layout_.valueType);
    // Dividing the buffer size avoids an overflow of index * width. The limit is what raw holds,
    // not count(). Width 0 means the record reader, which checks the index itself.
    if (width != 0 && index >= raw.size() / width)
        return {};
    return reader_(*this, index);
}

namespace {

// Grows the entries to `count` with empty (all-zero) ones, as resize would,
// by copies of a zeroed stretch: the element by element fill of 9-byte
// entries costs several times a copy.
void growWithEmptyEntries(std::vector<PackedValue>& entries, std::size_t count)
{
    static constexpr std::size_t kStretch = 1024;
    static const std::array<PackedValue, kStretch> empty{};
    // Reserving the full count up front keeps the inserts below from reallocating again and again.
    if (entries.capacity() < count)
        entries.reserve(count);
    while (entries.size() < count) {
        // The last stretch may be shorter: growing from 0 to 2500 entries inserts 1024, 1024 and
        // 452.
        const std::size_t n = std::min(kStretch, count - entries.size());
        entries.insert(entries.end(), empty.begin(),
                       empty.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

} // namespace

void SampleBlock::resize(std::size_t count)
{
    count_ = count;
    if (count > decoded.size())
        growWithEmptyEntries(decoded, count);
    else
        decoded.resize(count);
    // Bytes already in raw are kept and added ones are zero. The size follows the layout's record
    // size, not the width of the value type code. cursorData and times are not resized here.
    if (reader_)
        raw.resize(count * recordSize_);
    else
        raw.clear();
}

void SampleBlock::truncate(std::size_t count)
{
    if (count >= count_)
        return;
    count_ = count;
    // resize leaves room for count_ entries, so this is reached when decoded, a public member, was
    // replaced by a smaller one in between. The resize below then fills up with empty entries.
    if (decoded.capacity() < count)
        decoded.reserve(std::max(count, 2 * decoded.capacity()));
    decoded.resize(count);
    // An empty array stays empty, because emptiness marks an array that is not in use.
    if (!raw.empty())
        raw.resize(count * recordSize_);
    if (!cursorData.empty())
        cursorData.resize(count);
    if (times.size() > count)
        times.resize(count);
}

void SampleBlock::clear()
{
    // Swapping with a temporary gives the memory back, which vector::clear would not do. The
    // layout, reader and record size stay, so resize can follow without another setLayout.
    std::vector<std::uint8_t>().swap(raw);
    std::vector<std::uint64_t>().swap(cursorData);
    std::vector<PackedValue>().swap(decoded);
    std::vector<TimeValue>().swap(times);
    count_ = 0;
}

void SampleBlock::swap(SampleBlock& other) noexcept
{
    std::swap(firstIndex, other.firstIndex);
    cursorData.swap(other.cursorData);
    decoded.swap(other.decoded);
    raw.swap(other.raw);
    times.swap(other.times);
    // The layout, reader and record size have to move together: the reader was chosen for this
    // layout's value type code and measures its offsets by that record size.
    layout_.swap(other.layout_);
    std::swap(reader_, other.reader_);
    std::swap(recordSize_, other.recordSize_);
    std::swap(bitCount_, other.bitCount_);
    std::swap(count_, other.count_);
}

void SampleBlock::decodeAll()
{
    if (count_ == 0 || !reader_)
        return;
    // decoded is public and may have been resized since, and the loops write count_ entries
    // without checking. The switch then selects the loader once for the block, in place of a call
    // through reader_ for every sample.
    decoded.resize(count_);
    switch (layout_.valueType) {
    case 1:
        return decodeArray<1>(*this);
    case 129:
        return decodeArray<129>(*this);
    case 2:
        return decodeArray<2>(*this);
    case 130:
        return decodeArray<130>(*this);
    case 3:
        return decodeArray<3>(*this);
    case 131:
        return decodeArray<131>(*this);
    case 4:
        return decodeArray<4>(*this);
    case 132:
        return decodeArray<132>(*this);
    case 8:
        return decodeArray<8>(*this);
    case 136:
        return decodeArray<136>(*this);
    case 68:
        return decodeArray<68>(*this);
    case 0x8000:
        return decodeRecords(*this);
    case 0x8001:
        return decodeArray<0x8001>(*this);
    case 0x8002:
        return decodeArray<0x8002>(*this);
    case 0x8003:
        return decodeArray<0x8003>(*this);
    case 0x8004:
        return decodeArray<0x8004>(*this);
    case 0x8005:
        return decodeArray<0x8005>(*this);
    case 0x8006:
        return decodeArray<0x8006>(*this);
    case 0x8007:
        return decodeArray<0x8007>(*this);
    case 0x8008:
        return decodeArray<0x8008>(*this);
    default:
        return;
    }
}

// Brings a number from readSample to the value and type that decodeAll stores for the same sample.
// Working on a copy keeps the number's further word.
korr::TypedNumber applyArithmetic(const FieldLayout& layout, const korr::TypedNumber& number)
{
    korr::TypedNumber t = number;
    switch (layout.arithmetic) {
    case LogChannelArithmetic::Signed:
        MarkSigned::apply(t.value, t.type);
        break;
    case LogChannelArithmetic::Float:
        switch (layout.bitCount) {
        case 16:
            FloatOf<16>::apply(t.value, t.type);
            break;
        case 32:
            FloatOf<32>::apply(t.value, t.type);
            break;
        case 64:
            FloatOf<64>::apply(t.value, t.type);
            break;
        default:
            FloatOf<0>::apply(t.value, t.type);
            break;
        }
        break;
    default:
        break;
    }
    return t;
}

double typedNumberToDouble(const korr::TypedNumber& number)
{
    if (number.type == korr::TypedNumber::kDouble) {
        double d;
        std::memcpy(&d, &number.value, 8);
        return d;
    }
    if (number.type == korr::TypedNumber::kFloat) {
        const std::uint32_t bits = std::uint32_t(number.value);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // The float codes have been dealt with above, so bit 7 alone separates signed from unsigned
    // here. Integers beyond 2^53 in magnitude may be rounded by the conversion.
    if (number.type & korr::TypedNumber::kSigned)
        return double(std::int64_t(number.value));
    return double(number.value);
}

korr::TypedNumber scaleTypedNumber(const korr::TypedNumber& number, double gain, double offset)
{
    // The gain comes before the offset: 200 with gain 0.5 and offset 10 gives 110. Large 64-bit
    // integers lose low bits even with gain 1 and offset 0, since the result is a double.
    const double scaled = typedNumberToDouble(number) * gain + offset;
    std::uint64_t bits;
    std::memcpy(&bits, &scaled, 8);
    return {bits, korr::TypedNumber::kDouble, number.extra};
}

float halfToFloat(std::uint16_t bits)
{
    const std::uint32_t sign = std::uint32_t(bits & 0x8000) << 16;
    const unsigned exponent = (bits >> 10) & 0x1F;
    std::uint32_t mantissa = bits & 0x3FF;
    std::uint32_t out;
    if (exponent == 0x1F) {
        // Moving the mantissa up by 13 keeps zero for infinity and carries a NaN's payload, with
        // its quiet bit, to the top of the float's mantissa.
        out = sign | 0x7F800000u | (mantissa << 13); // infinities and NaNs
    } else if (exponent != 0) {
        // 112 is the difference of the exponent biases, 127 - 15: 0x3C00 has exponent 15, which
        // becomes 127, so the result is 1.0.
        out = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        out = sign; // zeros
    } else {
        // Subnormal: normalise into the float's range.
        unsigned e = 113;
        // Ends after at most 10 shifts because the mantissa is not zero here. The smallest half,
        // 0x0001, takes all 10, which brings e to 103 and the value to 2^-24. The bit that reaches
        // 0x400 becomes the float's implicit leading one and is masked off below.
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            --e;
        }
        out = sign | (e << 23) | ((mantissa & 0x3FF) << 13);
    }
    float f;
    std::memcpy(&f, &out, 4);
    return f;
}

} // namespace lumo
