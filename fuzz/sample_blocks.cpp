// Decodes untrusted bytes as raw log samples: the first bytes describe a
// channel's raw data type and a block's layout (record size, field offset
// and length, a sample count that need not fit the buffer), the rest is the
// raw buffer. Every value code decodes the same block. No read may leave the
// buffer, and every decoded entry equals the single-sample read with the
// layout's arithmetic applied.
#include "analysis/logs/RawDataType.h"
#include "analysis/logs/SampleBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const std::uint32_t kCodes[] = {
    0,      1,      129,    2,      130,    3,      131,    4,      132,    8, 136,  68,    72,
    0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0x8008, 5, 0x42, 0x8009};

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T take()
    {
        T value{};
        const std::size_t n = std::min(sizeof value, size_);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    lumo::RawDataType type;
    type.byteCount = in.take<std::int8_t>();
    for (std::uint8_t& entry : type.swizzle)
        entry = in.take<std::uint8_t>();
    type.bitmask = in.take<std::uint64_t>();
    type.bitshift = in.take<std::int16_t>();
    type.bitstart = in.take<std::uint8_t>();
    type.bitlength = in.take<std::uint8_t>();
    const std::uint8_t byteMask = in.take<std::uint8_t>();
    if (byteMask & 1)
        type.setBytes(byteMask, type.swizzle);
    type.endian = static_cast<lumo::RawEndian>(in.take<std::uint8_t>() % 4);
    type.arithmetic = static_cast<lumo::RawArithmetic>(in.take<std::int8_t>());
    const std::int32_t width = in.take<std::int8_t>();
    const std::uint8_t stepCount = in.take<std::uint8_t>() % 7;

    lumo::FieldLayout layout;
    layout.arithmetic = type.arithmetic;
    layout.bitCount = in.take<std::uint8_t>();
    layout.recordSize = in.take<std::uint8_t>();
    layout.fieldOffset = in.take<std::uint16_t>();
    layout.fieldLength = in.take<std::uint8_t>();
    const std::size_t count = in.take<std::uint16_t>() % 1024;
    for (std::uint8_t i = 0; i < stepCount; ++i) {
        bool empty = false;
        layout.addStep(type.fieldStep(width + i, &empty));
    }

    for (std::uint32_t code : kCodes) {
        layout.valueType = code;
        lumo::SampleBlock block;
        block.setLayout(layout);
        block.resize(count);
        block.raw.assign(in.data(), in.data() + in.size()); // any size, not the count's
        block.decodeAll();
        if (!block.reader()) {
            if (block.readSample(0).isSet())
                std::abort();
            continue;
        }
        if (block.decoded.size() != count)
            std::abort();
        for (std::size_t i = 0; i < count; ++i) {
            const korr::TypedNumber one = block.readSample(i);
            const korr::TypedNumber expected =
                one.isSet() ? lumo::applyArithmetic(layout, one) : korr::TypedNumber();
            const korr::TypedNumber got = korr::TypedNumber::unpack(block.decoded[i].data());
            if (got != korr::TypedNumber(expected.value, expected.type & 0xFF))
                std::abort();
        }
        (void)block.readSample(count + 1);
        (void)block.readSample(std::size_t(-1));
        block.truncate(count / 2);
    }
    return 0;
}
