// Raw sample blocks: field steps, the reader table, bulk decoding and the
// layout's arithmetic, with buffers that do not hold what the block asks for.
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/LogSensorInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace sampleblocktest {

using korr::TypedNumber;
using lumo::FieldLayout;
using lumo::FieldStep;
using lumo::LogChannelArithmetic;
using lumo::SampleBlock;

constexpr std::uint8_t kZero = 0x80;

FieldStep step(FieldStep::Shuffle shuffle, std::uint64_t mask, std::uint64_t signBit,
               std::uint8_t left = 0, std::uint8_t right = 0)
{
    FieldStep s;
    s.shuffle = shuffle;
    s.mask = mask;
    s.signBit = signBit;
    s.shiftLeft = left;
    s.shiftRight = right;
    return s;
}

FieldStep maskOnly(std::uint64_t mask, std::uint8_t right = 0, std::uint64_t signBit = 0)
{
    return step(FieldStep::kIdentity, mask, signBit, 0, right);
}

// A block of `count` samples of a code over the given bytes.
SampleBlock blockOf(std::uint32_t code, std::vector<std::uint8_t> bytes,
                    std::vector<FieldStep> steps = {},
                    LogChannelArithmetic arithmetic = LogChannelArithmetic::Unsigned,
                    std::uint32_t bitCount = 0)
{
    FieldLayout layout;
    layout.valueType = code;
    layout.arithmetic = arithmetic;
    layout.bitCount = bitCount;
    layout.recordSize = lumo::sampleWidth(code);
    for (const FieldStep& s : steps)
        layout.addStep(s);
    SampleBlock block;
    block.setLayout(layout);
    const unsigned width = lumo::sampleWidth(code);
    block.resize(width ? bytes.size() / width : 0);
    block.raw = std::move(bytes);
    return block;
}

TypedNumber decoded(const SampleBlock& block, std::size_t i)
{
    return TypedNumber::unpack(block.decoded.at(i).data());
}

TEST(FieldStepTest, ExtractsFields)
{
    struct Case
    {
        const char* what;
        FieldStep step;
        std::uint64_t raw;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"16-bit big-endian signed",
         step({1, 0, kZero, kZero, kZero, kZero, kZero, kZero}, 0xFFFF, 0x8000), 0xFEFF,
         std::uint64_t(-2)},
        {"4 bits at bit 4", maskOnly(0xF0, 4), 0xA5, 10},
        {"left shift after the mask", step(FieldStep::kIdentity, 0x0F, 0, 8), 0xA5, 0x500},
        {"sign from the shifted field", step(FieldStep::kIdentity, 0xF0, 0x8, 0, 4), 0xA5,
         std::uint64_t(-6)},
        {"selector 8 and up is a zero byte", step({8, 0x7F, 2, 3, 4, 5, 6, 7}, ~0ull, 0),
         0x1122334455667788, 0x1122334455660000},
        // Counts from files: 64 and more shift every bit out.
        {"left shift 64", step(FieldStep::kIdentity, ~0ull, 0, 64), ~0ull, 0},
        {"right shift 200", step(FieldStep::kIdentity, ~0ull, 0, 0, 200), ~0ull, 0},
        {"left shift 63", step(FieldStep::kIdentity, ~0ull, 0, 63), 1, 0x8000000000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.step.apply(c.raw), c.expected) << c.what;
}

TEST(FieldStepTest, StepsRunInOrderAndMoveToTheHeapBeyondFour)
{
    FieldLayout layout;
    EXPECT_EQ(lumo::applyFieldSteps(layout, 0x1234), 0x1234u);
    for (int i = 0; i < 6; ++i)
        layout.addStep(step(FieldStep::kIdentity, ~0ull, 0, 1)); // doubles
    layout.addStep(maskOnly(0xFF00, 8));
    EXPECT_EQ(layout.stepCount(), 7u);
    EXPECT_EQ(lumo::applyFieldSteps(layout, 0x5A), (0x5Au << 6) >> 8);

    FieldLayout copy = layout; // heap steps copied, not shared
    layout.clearSteps();
    EXPECT_EQ(copy.stepCount(), 7u);
    EXPECT_EQ(lumo::applyFieldSteps(copy, 0x5A), (0x5Au << 6) >> 8);

    FieldLayout small;
    small.addStep(maskOnly(0x0F));
    small.swap(copy);
    EXPECT_EQ(small.stepCount(), 7u);
    EXPECT_EQ(copy.stepCount(), 1u);
    EXPECT_EQ(lumo::applyFieldSteps(copy, 0xAB), 0xBu);
    EXPECT_EQ(lumo::applyFieldSteps(small, 0x5A), (0x5Au << 6) >> 8);
}

TEST(SampleReaderTest, TheTableOfCodes)
{
    struct Case
    {
        std::uint32_t code;
        std::vector<std::uint8_t> bytes; // two samples
        std::uint64_t second;            // the value of sample 1
        std::uint32_t type;
    };
    const Case cases[] = {
        {1, {0x01, 0xFF}, 0xFF, 1},
        {129, {0x01, 0xFF}, 0xFF, 1}, // read unsigned, as code 1
        {2, {0, 0, 0xFE, 0xFF}, 0xFFFE, 2},
        {130, {0, 0, 0xFE, 0xFF}, std::uint64_t(-2), 130},
        {3, {0, 0, 0, 0x00, 0x00, 0x80}, 0x800000, 4},
        {131, {0, 0, 0, 0x00, 0x00, 0x80}, std::uint64_t(-8388608), 132},
        {4, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, 4},
        {132, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, ~0ull, 132},
        {68, {0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}, 0x3F800000, 68},
        {8, std::vector<std::uint8_t>(16, 0xEE), 0xEEEEEEEEEEEEEEEE, 8},
        {136, std::vector<std::uint8_t>(16, 0xEE), 0xEEEEEEEEEEEEEEEE, 136},
        {0x8001, {0x01, 0x92}, 0x92, 8},
        {0x8002, {0, 0, 0x34, 0x92}, 0x9234, 8},
        {0x8003, {0, 0, 0, 0x01, 0x02, 0x83}, 0x830201, 8},
        {0x8004, {0, 0, 0, 0, 1, 2, 3, 0x84}, 0x84030201, 8},
        {0x8005, {0, 0, 0, 0, 0, 1, 2, 3, 4, 0x85}, 0x8504030201, 8},
        {0x8006, {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 0x86}, 0x860504030201, 8},
        {0x8007, {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0x87}, 0x87060504030201, 8},
        {0x8008, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0x88}, 0x8807060504030201, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SampleBlock block = blockOf(c.code, c.bytes);
        ASSERT_NE(block.reader(), nullptr);
        EXPECT_EQ(block.count(), 2u);
        EXPECT_EQ(block.readSample(1), TypedNumber(c.second, c.type));
        // Past the buffer: the empty number, not a read beyond it.
        EXPECT_FALSE(block.readSample(2).isSet());
        EXPECT_FALSE(block.readSample(std::size_t(-1)).isSet());
        block.decodeAll();
        EXPECT_EQ(decoded(block, 1), TypedNumber(c.second, c.type));
    }
    for (std::uint32_t code : {0u, 5u, 7u, 72u, 0x42u, 0x85u, 0x87u, 0x8009u, 0x10001u})
        EXPECT_EQ(lumo::sampleReaderFor(code), nullptr) << code;
}

TEST(SampleReaderTest, RecordFieldsAreBoundsChecked)
{
    FieldLayout layout;
    layout.valueType = 0x8000;
    layout.recordSize = 10;
    layout.fieldOffset = 4;
    layout.fieldLength = 2;
    SampleBlock block;
    block.setLayout(layout);
    EXPECT_EQ(block.bitCount(), 80u);
    block.resize(3);
    std::vector<std::uint8_t> bytes(20);
    bytes[14] = 0x34;
    bytes[15] = 0x12;
    block.raw = bytes;
    EXPECT_EQ(block.readSample(1), TypedNumber(0x1234, 8));
    EXPECT_FALSE(block.readSample(2).isSet()); // needs bytes 24 and 25
    EXPECT_FALSE(block.readSample(std::size_t(-1) / 2).isSet());

    block.decodeAll();
    ASSERT_EQ(block.decoded.size(), 3u);
    EXPECT_EQ(decoded(block, 1), TypedNumber(0x1234, 8));
    EXPECT_FALSE(decoded(block, 2).isSet());

    // An offset beyond the buffer and a length beyond 8 from a file.
    layout.fieldOffset = 0xFFFFFFF0;
    block.setLayout(layout);
    EXPECT_FALSE(block.readSample(0).isSet());
    block.decodeAll();
    EXPECT_FALSE(decoded(block, 0).isSet());
    layout.fieldOffset = 0;
    layout.fieldLength = 200;
    layout.recordSize = 0;
    block.setLayout(layout);
    block.raw.assign(8, 0x11);
    EXPECT_EQ(block.readSample(0), TypedNumber(0x1111111111111111, 8));
    EXPECT_EQ(block.readSample(7), TypedNumber(0x1111111111111111, 8)); // record size 0
    block.raw.resize(7);
    EXPECT_FALSE(block.readSample(0).isSet());

    // An empty field of an empty buffer reads as 0.
    layout.fieldLength = 0;
    block.setLayout(layout);
    block.raw.clear();
    block.raw.shrink_to_fit();
    EXPECT_EQ(block.readSample(0), TypedNumber(0, 8));
    block.decodeAll();
    EXPECT_EQ(decoded(block, 0), TypedNumber(0, 8));
}

TEST(SampleBlockTest, BuffersShorterThanTheCount)
{
    for (std::uint32_t code : {1u, 2u, 3u, 131u, 4u, 8u, 0x8005u, 0x8007u}) {
        SCOPED_TRACE(code);
        SampleBlock block = blockOf(code, {});
        block.resize(4);
        const unsigned width = lumo::sampleWidth(code);
        block.raw.resize(2 * width + width / 2, 0x7F); // two and a part of one
        block.decodeAll();
        ASSERT_EQ(block.decoded.size(), 4u);
        EXPECT_TRUE(decoded(block, 1).isSet());
        EXPECT_FALSE(decoded(block, 2).isSet());
        EXPECT_FALSE(decoded(block, 3).isSet());
        EXPECT_FALSE(block.readSample(2).isSet());
    }
}

// One table of samples: value code x byte order x mask x signedness, each
// through a layout step as a channel description builds it (swap reverses
// the sample's bytes, the mask's field moves down to bit 0, a signed field
// extends from its top bit and the arithmetic marks the code signed).
// Every sample holds the first bytes of 81 A2 C3 F4 15 26 37 48.
struct SampleCase
{
    std::uint32_t code;
    bool swap;
    std::uint64_t mask; // 0: none
    bool isSigned;
    std::uint64_t value;
    std::uint32_t type;
};

const SampleCase kSampleTable[] = {
    {0x1, false, 0x0, false, 0x0000000000000081, 0x1},
    {0x1, false, 0x0, true, 0xFFFFFFFFFFFFFF81, 0x81},
    {0x1, false, 0x3C, false, 0x0000000000000000, 0x1},
    {0x1, false, 0x3C, true, 0x0000000000000000, 0x81},
    {0x1, true, 0x0, false, 0x0000000000000081, 0x1},
    {0x1, true, 0x0, true, 0xFFFFFFFFFFFFFF81, 0x81},
    {0x1, true, 0x3C, false, 0x0000000000000000, 0x1},
    {0x1, true, 0x3C, true, 0x0000000000000000, 0x81},
    {0x81, false, 0x0, false, 0x0000000000000081, 0x1},
    {0x81, false, 0x0, true, 0xFFFFFFFFFFFFFF81, 0x81},
    {0x81, false, 0x3C, false, 0x0000000000000000, 0x1},
    {0x81, false, 0x3C, true, 0x0000000000000000, 0x81},
    {0x81, true, 0x0, false, 0x0000000000000081, 0x1},
    {0x81, true, 0x0, true, 0xFFFFFFFFFFFFFF81, 0x81},
    {0x81, true, 0x3C, false, 0x0000000000000000, 0x1},
    {0x81, true, 0x3C, true, 0x0000000000000000, 0x81},
    {0x2, false, 0x0, false, 0x000000000000A281, 0x2},
    {0x2, false, 0x0, true, 0xFFFFFFFFFFFFA281, 0x82},
    {0x2, false, 0xFF0, false, 0x0000000000000028, 0x2},
    {0x2, false, 0xFF0, true, 0x0000000000000028, 0x82},
    {0x2, true, 0x0, false, 0x00000000000081A2, 0x2},
    {0x2, true, 0x0, true, 0xFFFFFFFFFFFF81A2, 0x82},
    {0x2, true, 0xFF0, false, 0x000000000000001A, 0x2},
    {0x2, true, 0xFF0, true, 0x000000000000001A, 0x82},
    {0x82, false, 0x0, false, 0xFFFFFFFFFFFFA281, 0x82},
    {0x82, false, 0x0, true, 0xFFFFFFFFFFFFA281, 0x82},
    {0x82, false, 0xFF0, false, 0x0000000000000028, 0x82},
    {0x82, false, 0xFF0, true, 0x0000000000000028, 0x82},
    {0x82, true, 0x0, false, 0x00000000000081A2, 0x82},
    {0x82, true, 0x0, true, 0xFFFFFFFFFFFF81A2, 0x82},
    {0x82, true, 0xFF0, false, 0x000000000000001A, 0x82},
    {0x82, true, 0xFF0, true, 0x000000000000001A, 0x82},
    {0x3, false, 0x0, false, 0x0000000000C3A281, 0x4},
    {0x3, false, 0x0, true, 0xFFFFFFFFFFC3A281, 0x84},
    {0x3, false, 0xFFFF0, false, 0x0000000000003A28, 0x4},
    {0x3, false, 0xFFFF0, true, 0x0000000000003A28, 0x84},
    {0x3, true, 0x0, false, 0x000000000081A2C3, 0x4},
    {0x3, true, 0x0, true, 0xFFFFFFFFFF81A2C3, 0x84},
    {0x3, true, 0xFFFF0, false, 0x0000000000001A2C, 0x4},
    {0x3, true, 0xFFFF0, true, 0x0000000000001A2C, 0x84},
    {0x83, false, 0x0, false, 0xFFFFFFFFFFC3A281, 0x84},
    {0x83, false, 0x0, true, 0xFFFFFFFFFFC3A281, 0x84},
    {0x83, false, 0xFFFF0, false, 0x0000000000003A28, 0x84},
    {0x83, false, 0xFFFF0, true, 0x0000000000003A28, 0x84},
    {0x83, true, 0x0, false, 0x000000000081A2C3, 0x84},
    {0x83, true, 0x0, true, 0xFFFFFFFFFF81A2C3, 0x84},
    {0x83, true, 0xFFFF0, false, 0x0000000000001A2C, 0x84},
    {0x83, true, 0xFFFF0, true, 0x0000000000001A2C, 0x84},
    {0x4, false, 0x0, false, 0x00000000F4C3A281, 0x4},
    {0x4, false, 0x0, true, 0xFFFFFFFFF4C3A281, 0x84},
    {0x4, false, 0xFFFF00, false, 0x000000000000C3A2, 0x4},
    {0x4, false, 0xFFFF00, true, 0xFFFFFFFFFFFFC3A2, 0x84},
    {0x4, true, 0x0, false, 0x0000000081A2C3F4, 0x4},
    {0x4, true, 0x0, true, 0xFFFFFFFF81A2C3F4, 0x84},
    {0x4, true, 0xFFFF00, false, 0x000000000000A2C3, 0x4},
    {0x4, true, 0xFFFF00, true, 0xFFFFFFFFFFFFA2C3, 0x84},
    {0x84, false, 0x0, false, 0xFFFFFFFFF4C3A281, 0x84},
    {0x84, false, 0x0, true, 0xFFFFFFFFF4C3A281, 0x84},
    {0x84, false, 0xFFFF00, false, 0x000000000000C3A2, 0x84},
    {0x84, false, 0xFFFF00, true, 0xFFFFFFFFFFFFC3A2, 0x84},
    {0x84, true, 0x0, false, 0x0000000081A2C3F4, 0x84},
    {0x84, true, 0x0, true, 0xFFFFFFFF81A2C3F4, 0x84},
    {0x84, true, 0xFFFF00, false, 0x000000000000A2C3, 0x84},
    {0x84, true, 0xFFFF00, true, 0xFFFFFFFFFFFFA2C3, 0x84},
    {0x8, false, 0x0, false, 0x48372615F4C3A281, 0x8},
    {0x8, false, 0x0, true, 0x48372615F4C3A281, 0x88},
    {0x8, false, 0xFFFFFFFFFFFF00, false, 0x0000372615F4C3A2, 0x8},
    {0x8, false, 0xFFFFFFFFFFFF00, true, 0x0000372615F4C3A2, 0x88},
    {0x8, true, 0x0, false, 0x81A2C3F415263748, 0x8},
    {0x8, true, 0x0, true, 0x81A2C3F415263748, 0x88},
    {0x8, true, 0xFFFFFFFFFFFF00, false, 0x0000A2C3F4152637, 0x8},
    {0x8, true, 0xFFFFFFFFFFFF00, true, 0xFFFFA2C3F4152637, 0x88},
    {0x88, false, 0x0, false, 0x48372615F4C3A281, 0x88},
    {0x88, false, 0x0, true, 0x48372615F4C3A281, 0x88},
    {0x88, false, 0xFFFFFFFFFFFF00, false, 0x0000372615F4C3A2, 0x88},
    {0x88, false, 0xFFFFFFFFFFFF00, true, 0x0000372615F4C3A2, 0x88},
    {0x88, true, 0x0, false, 0x81A2C3F415263748, 0x88},
    {0x88, true, 0x0, true, 0x81A2C3F415263748, 0x88},
    {0x88, true, 0xFFFFFFFFFFFF00, false, 0x0000A2C3F4152637, 0x88},
    {0x88, true, 0xFFFFFFFFFFFF00, true, 0xFFFFA2C3F4152637, 0x88},
    {0x8003, false, 0x0, false, 0x0000000000C3A281, 0x8},
    {0x8003, false, 0x0, true, 0xFFFFFFFFFFC3A281, 0x88},
    {0x8003, false, 0xFFFF0, false, 0x0000000000003A28, 0x8},
    {0x8003, false, 0xFFFF0, true, 0x0000000000003A28, 0x88},
    {0x8003, true, 0x0, false, 0x000000000081A2C3, 0x8},
    {0x8003, true, 0x0, true, 0xFFFFFFFFFF81A2C3, 0x88},
    {0x8003, true, 0xFFFF0, false, 0x0000000000001A2C, 0x8},
    {0x8003, true, 0xFFFF0, true, 0x0000000000001A2C, 0x88},
    {0x8005, false, 0x0, false, 0x00000015F4C3A281, 0x8},
    {0x8005, false, 0x0, true, 0x00000015F4C3A281, 0x88},
    {0x8005, false, 0xFFFFFF00, false, 0x0000000000F4C3A2, 0x8},
    {0x8005, false, 0xFFFFFF00, true, 0xFFFFFFFFFFF4C3A2, 0x88},
    {0x8005, true, 0x0, false, 0x00000081A2C3F415, 0x8},
    {0x8005, true, 0x0, true, 0xFFFFFF81A2C3F415, 0x88},
    {0x8005, true, 0xFFFFFF00, false, 0x0000000000A2C3F4, 0x8},
    {0x8005, true, 0xFFFFFF00, true, 0xFFFFFFFFFFA2C3F4, 0x88},
};

FieldStep channelStep(unsigned width, bool swap, std::uint64_t mask, bool isSigned)
{
    FieldStep s;
    if (swap) {
        for (unsigned i = 0; i < 8; ++i)
            s.shuffle[i] = i < width ? std::uint8_t(width - 1 - i) : kZero;
    }
    const std::uint64_t widthMask = width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
    s.mask = mask ? mask : isSigned ? widthMask : ~0ull;
    unsigned low = 0;
    while (mask && !(mask >> low & 1))
        ++low;
    s.shiftRight = std::uint8_t(low);
    if (isSigned) {
        const std::uint64_t field = s.mask >> low;
        s.signBit = 1ull << (63 - __builtin_clzll(field));
    }
    return s;
}

TEST(SampleBlockTest, SampleTableDecodes)
{
    const std::uint8_t bytes[] = {0x81, 0xA2, 0xC3, 0xF4, 0x15, 0x26, 0x37, 0x48};
    for (const SampleCase& c : kSampleTable) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " swap " << c.swap << " mask "
                                        << std::hex << c.mask << " signed " << c.isSigned);
        const unsigned width = lumo::sampleWidth(c.code);
        std::vector<std::uint8_t> raw;
        for (int sample = 0; sample < 3; ++sample)
            raw.insert(raw.end(), bytes, bytes + width);
        SampleBlock block =
            blockOf(c.code, raw, {channelStep(width, c.swap, c.mask, c.isSigned)},
                    c.isSigned ? LogChannelArithmetic::Signed : LogChannelArithmetic::Unsigned);
        block.decodeAll();
        ASSERT_EQ(block.decoded.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(decoded(block, i), TypedNumber(c.value, c.type)) << i;
        EXPECT_EQ(lumo::applyArithmetic(block.layout(), block.readSample(2)),
                  TypedNumber(c.value, c.type));
    }
}

// The same table through a sensor description, which decodes the integer
// samples of a logger's sensors: the sensor keeps a masked field in place, so
// its value shifted down by the mask's lowest bit is the channel's. A signed
// value code extends the sample as read, before the byte order step, so it
// acts as a signed sensor only for samples in file order, without a mask;
// code 129 reads unsigned. The sensor reverses only 2-, 3-, 4- and 8-byte
// samples, so reversed 5-byte records are left out.
TEST(SampleBlockTest, SampleTableAgreesWithSensorDecoding)
{
    const std::uint8_t bytes[] = {0x81, 0xA2, 0xC3, 0xF4, 0x15, 0x26, 0x37, 0x48};
    for (const SampleCase& c : kSampleTable) {
        const unsigned width = lumo::sampleWidth(c.code);
        if (c.swap && !(width == 2 || width == 3 || width == 4 || width == 8))
            continue;
        SCOPED_TRACE(testing::Message() << "code " << c.code << " swap " << c.swap << " mask "
                                        << std::hex << c.mask << " signed " << c.isSigned);
        std::uint64_t raw = 0;
        std::memcpy(&raw, bytes, width);
        lumo::LogSensorInfo sensor;
        sensor.setLaneCode(lumo::LogSensorInfo::kLaneWhole);
        sensor.setByteOrder(true, c.swap);
        sensor.setMask(c.mask);
        const bool codeSigned = (c.code & 0x80) && c.code != 0x81 && c.mask == 0 && !c.swap;
        sensor.setSigned(c.isSigned || codeSigned);
        const int low = c.mask ? __builtin_ctzll(c.mask) : 0;
        EXPECT_EQ(sensor.decodeRaw(raw, width) >> low, std::int64_t(c.value));
    }
}

TEST(SampleBlockTest, Arithmetic)
{
    auto layoutOf = [](LogChannelArithmetic a, std::uint32_t bits) {
        FieldLayout layout;
        layout.arithmetic = a;
        layout.bitCount = bits;
        return layout;
    };
    using A = LogChannelArithmetic;
    const auto floatOf = [](std::uint64_t v) {
        float f;
        const std::uint32_t bits = std::uint32_t(v);
        std::memcpy(&f, &bits, 4);
        return f;
    };
    TypedNumber t = lumo::applyArithmetic(layoutOf(A::Float, 32), {0xFFFFFFFF3F800000, 4});
    EXPECT_EQ(t.type, 68u);
    EXPECT_EQ(floatOf(t.value), 1.0f);
    t = lumo::applyArithmetic(layoutOf(A::Float, 16), {0x3C00, 2});
    EXPECT_EQ(t.type, 68u);
    EXPECT_EQ(floatOf(t.value), 1.0f);
    t = lumo::applyArithmetic(layoutOf(A::Float, 64), {0x4000000000000000, 8});
    EXPECT_EQ(t, TypedNumber::fromDouble(2.0));
    for (std::uint32_t bits : {0u, 8u, 24u, 65u})
        EXPECT_EQ(lumo::applyArithmetic(layoutOf(A::Float, bits), {5, 4}),
                  TypedNumber(0x7FF8000000000000, 72))
            << bits;
    // Signed marks the code, the value stays as it is.
    EXPECT_EQ(lumo::applyArithmetic(layoutOf(A::Signed, 0), {0xFFFE, 2}),
              TypedNumber(0xFFFE, 0x82));
    EXPECT_EQ(lumo::applyArithmetic(layoutOf(A::Signed, 0), {1, 68}), TypedNumber(1, 68));
    EXPECT_EQ(lumo::applyArithmetic(layoutOf(A::Signed, 0), {1, 0x22}), TypedNumber(1, 0x22));
    EXPECT_EQ(lumo::applyArithmetic(layoutOf(A::NotSet, 32), {7, 4}), TypedNumber(7, 4));
    EXPECT_EQ(lumo::applyArithmetic(layoutOf(static_cast<A>(77), 32), {7, 4}), TypedNumber(7, 4));

    // Half precision beyond 1.0: subnormal, largest, infinity, NaN, sign.
    EXPECT_EQ(lumo::halfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(lumo::halfToFloat(0x0200), std::ldexp(1.0f, -15));
    EXPECT_EQ(lumo::halfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(lumo::halfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(lumo::halfToFloat(0x7E00)));
    EXPECT_EQ(lumo::halfToFloat(0xC000), -2.0f);
}

TEST(SampleBlockTest, DecodeAllThroughTheLayout)
{
    SampleBlock b131 = blockOf(131, {0xFF, 0xFF, 0xFF});
    b131.decodeAll();
    EXPECT_EQ(decoded(b131, 0), TypedNumber(std::uint64_t(-1), 132));

    SampleBlock f32 = blockOf(4, {0x00, 0x00, 0x80, 0x3F}, {}, LogChannelArithmetic::Float, 32);
    f32.decodeAll();
    EXPECT_EQ(decoded(f32, 0), TypedNumber::fromFloat(1.0f));
    SampleBlock f16 = blockOf(2, {0x00, 0x3C}, {}, LogChannelArithmetic::Float, 16);
    f16.decodeAll();
    EXPECT_EQ(decoded(f16, 0), TypedNumber::fromFloat(1.0f));

    SampleBlock s16 = blockOf(2, {0xFE, 0xFF, 0x01, 0x00}, {}, LogChannelArithmetic::Signed);
    s16.decodeAll();
    EXPECT_EQ(decoded(s16, 0), TypedNumber(0xFFFE, 130));
    EXPECT_EQ(decoded(s16, 1), TypedNumber(1, 130));

    // Two steps: the bytes swapped, then a nibble.
    SampleBlock two = blockOf(
        2, {0x12, 0x34},
        {step({1, 0, kZero, kZero, kZero, kZero, kZero, kZero}, ~0ull, 0), maskOnly(0x0F00, 8)});
    two.decodeAll();
    EXPECT_EQ(decoded(two, 0), TypedNumber(0x2, 2));

    // Code 72 has no reader: nothing is decoded.
    FieldLayout layout;
    layout.valueType = 72;
    layout.recordSize = 8;
    SampleBlock doubles;
    doubles.setLayout(layout);
    EXPECT_EQ(doubles.reader(), nullptr);
    doubles.resize(2);
    EXPECT_TRUE(doubles.raw.empty());
    doubles.raw.assign(16, 1);
    doubles.decoded[0][0] = 0x99;
    doubles.decodeAll();
    EXPECT_EQ(doubles.decoded[0][0], 0x99);
    EXPECT_FALSE(doubles.readSample(0).isSet());
}

TEST(SampleBlockTest, SizesFollowTheCount)
{
    SampleBlock block = blockOf(4, {});
    EXPECT_EQ(block.firstIndex, -1);
    block.resize(10);
    EXPECT_EQ(block.raw.size(), 40u);
    EXPECT_EQ(block.decoded.size(), 10u);
    block.cursorData.resize(10);
    block.truncate(12); // only smaller counts
    EXPECT_EQ(block.count(), 10u);
    block.truncate(3);
    EXPECT_EQ(block.count(), 3u);
    EXPECT_EQ(block.raw.size(), 12u);
    EXPECT_EQ(block.decoded.size(), 3u);
    EXPECT_EQ(block.cursorData.size(), 3u);

    SampleBlock other = blockOf(1, {9, 8});
    other.firstIndex = 100;
    block.swap(other);
    EXPECT_EQ(block.firstIndex, 100);
    EXPECT_EQ(block.count(), 2u);
    EXPECT_EQ(block.readSample(1), TypedNumber(8, 1));
    EXPECT_EQ(other.count(), 3u);
    EXPECT_EQ(other.layout().valueType, 4u);

    other.clear();
    EXPECT_EQ(other.count(), 0u);
    EXPECT_TRUE(other.raw.empty());
    EXPECT_TRUE(other.decoded.empty());
    EXPECT_TRUE(other.cursorData.empty());
    other.decodeAll(); // no samples: nothing
    EXPECT_TRUE(other.decoded.empty());
}

// Growing the entries keeps those held and adds empty ones, as a plain
// vector resize does, over random sizes on both sides of the zeroed stretch
// the growth copies from.
TEST(SampleBlockTest, GrownEntriesAreEmptyAndHeldOnesStay)
{
    std::mt19937_64 random(134);
    SampleBlock block = blockOf(4, {});
    std::vector<lumo::PackedValue> expected;
    for (int step = 0; step < 200; ++step) {
        const std::size_t count = random() % 3000;
        if (random() % 3 == 0) {
            block.truncate(count);
            if (count < expected.size())
                expected.resize(count);
        } else {
            block.resize(count);
            expected.resize(count);
        }
        // What a reader writes: the held entries become non-zero.
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (random() % 4 == 0) {
                expected[i].fill(static_cast<std::uint8_t>(1 + random() % 255));
                block.decoded[i] = expected[i];
            }
        ASSERT_EQ(block.decoded, expected) << step;
        ASSERT_EQ(block.count(), expected.size()) << step;
    }
}

TEST(SampleBlockTest, ScalingAndDoubles)
{
    const TypedNumber scaled = lumo::scaleTypedNumber({200, 1, 0x55}, 0.5, -10);
    EXPECT_EQ(scaled, TypedNumber::fromDouble(90.0));
    EXPECT_EQ(scaled.extra, 0x55u);
    EXPECT_EQ(lumo::typedNumberToDouble(TypedNumber::fromFloat(1.5f)), 1.5);
    EXPECT_EQ(lumo::typedNumberToDouble({std::uint64_t(-3), 0x82}), -3.0);
    EXPECT_EQ(lumo::typedNumberToDouble({std::uint64_t(-3), 0x08}), 18446744073709551613.0);
}

} // namespace sampleblocktest
