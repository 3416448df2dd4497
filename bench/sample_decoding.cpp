// Bulk decoding of raw sample blocks: 1,000,000 samples through decodeAll
// per value code, each beside a plain loop that does the same arithmetic
// (load the sample, widen it, one field step with a byte swap, mask, shift
// and sign, the signed arithmetic, the packed entry) over the same buffer.
// BM_DecodeAll reports its time as a ratio to the plain loop ("x_plain"),
// both measured in the same run.
#include "analysis/logs/SampleBlock.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using lumo::FieldLayout;
using lumo::FieldStep;
using lumo::SampleBlock;

constexpr std::size_t kSamples = 1'000'000;

const std::uint32_t kCodes[] = {1,      129,    2,      130,    3,      131,    4,
                                132,    8,      136,    68,     0x8000, 0x8001, 0x8002,
                                0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0x8008};

unsigned widthOf(std::uint32_t code)
{
    return code == 0x8000 ? 8 : lumo::sampleWidth(code);
}

// A signed field of the sample's bytes swapped: the top bits of its low
// bytes, moved down by 2.
FieldStep stepFor(unsigned width)
{
    FieldStep s;
    for (unsigned i = 0; i < 8; ++i)
        s.shuffle[i] = i < width ? std::uint8_t(width - 1 - i) : std::uint8_t(0x80);
    const std::uint64_t bits = width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
    s.mask = bits & ~std::uint64_t(3);
    s.shiftRight = 2;
    s.signBit = (s.mask >> 2) & ~((s.mask >> 2) >> 1);
    return s;
}

struct Setup
{
    explicit Setup(std::uint32_t code) : code(code), width(widthOf(code))
    {
        FieldLayout layout;
        layout.valueType = code;
        layout.arithmetic = lumo::LogChannelArithmetic::Signed;
        layout.recordSize = width;
        layout.fieldLength = 8; // the 0x8000 records: whole 8-byte records
        layout.addStep(stepFor(width));
        block.setLayout(layout);
        block.resize(kSamples);
        std::mt19937_64 random(code);
        for (std::uint8_t& b : block.raw)
            b = std::uint8_t(random());
        plainOut.resize(kSamples);
        step = stepFor(width);
    }

    std::uint32_t code;
    unsigned width;
    SampleBlock block;
    FieldStep step;
    std::vector<lumo::PackedValue> plainOut;
};

std::uint64_t widen(std::uint32_t code, const std::uint8_t* p, unsigned width)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, width);
    switch (code) {
    case 130:
        return std::uint64_t(std::int64_t(std::int16_t(v)));
    case 131:
        return (v ^ 0x800000) - 0x800000;
    case 132:
        return std::uint64_t(std::int64_t(std::int32_t(v)));
    default:
        return v;
    }
}

std::uint32_t resultOf(std::uint32_t code)
{
    if (code >= 0x8000)
        return 8;
    return code == 129 ? 1 : code == 3 ? 4 : code == 131 ? 132 : code;
}

// The same arithmetic written out: the code's width and widening fixed per
// loop, as decodeAll fixes them.
template <unsigned Width, std::uint32_t Code>
void plainLoop(Setup& s)
{
    const std::uint8_t* in = s.block.raw.data();
    const FieldStep st = s.step;
    std::uint32_t type = resultOf(Code);
    if ((type & 0xE0) == 0)
        type |= 0x80;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const std::uint64_t raw = widen(Code, in + i * Width, Width);
        std::uint64_t v = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (st.shuffle[k] < 8)
                v |= ((raw >> (st.shuffle[k] * 8)) & 0xFF) << (k * 8);
        v = ((v & st.mask) << st.shiftLeft) >> st.shiftRight;
        const std::uint64_t sign = v & st.signBit;
        if (sign)
            v |= ~(sign - 1);
        lumo::PackedValue& e = s.plainOut[i];
        e[0] = std::uint8_t(type);
        std::memcpy(e.data() + 1, &v, 8);
    }
}

void plain(Setup& s)
{
    switch (s.code) {
#define KORR_PLAIN(code, width)                                                                    \
    case code:                                                                                     \
        return plainLoop<width, code>(s);
        KORR_PLAIN(1, 1)
        KORR_PLAIN(129, 1)
        KORR_PLAIN(2, 2)
        KORR_PLAIN(130, 2)
        KORR_PLAIN(3, 3)
        KORR_PLAIN(131, 3)
        KORR_PLAIN(4, 4)
        KORR_PLAIN(132, 4)
        KORR_PLAIN(8, 8)
        KORR_PLAIN(136, 8)
        KORR_PLAIN(68, 4)
        KORR_PLAIN(0x8000, 8)
        KORR_PLAIN(0x8001, 1)
        KORR_PLAIN(0x8002, 2)
        KORR_PLAIN(0x8003, 3)
        KORR_PLAIN(0x8004, 4)
        KORR_PLAIN(0x8005, 5)
        KORR_PLAIN(0x8006, 6)
        KORR_PLAIN(0x8007, 7)
        KORR_PLAIN(0x8008, 8)
#undef KORR_PLAIN
    }
}

void BM_DecodeAll(benchmark::State& state)
{
    Setup s(kCodes[state.range(0)]);
    for (auto _ : state) {
        s.block.decodeAll();
        benchmark::DoNotOptimize(s.block.decoded.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
    state.SetLabel("code " + std::to_string(s.code));
    // The plain loop must agree, or the ratio compares different work.
    plain(s);
    if (s.plainOut != s.block.decoded)
        state.SkipWithError("the plain loop decodes differently");
    const double fast = bestSeconds([&] { s.block.decodeAll(); });
    const double base = bestSeconds([&] { plain(s); });
    state.counters["x_plain"] = fast / base;
}
BENCHMARK(BM_DecodeAll)->DenseRange(0, std::size(kCodes) - 1)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state)
{
    Setup s(kCodes[state.range(0)]);
    for (auto _ : state) {
        plain(s);
        benchmark::DoNotOptimize(s.plainOut.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
    state.SetLabel("code " + std::to_string(s.code));
}
BENCHMARK(BM_PlainLoop)->DenseRange(0, std::size(kCodes) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
