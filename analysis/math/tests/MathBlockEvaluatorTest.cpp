// Math channels evaluated by blocks against the machine alone: the same
// scripts over random samples (NaN, infinities, signed zeros, truth values
// near 1 and equal pairs among them), inputs of other rates and of variable
// times, shorter inputs, reads from odd first indexes in sizes across the
// 64-lane passes and the block runs, with and without times. Every value and
// time must agree bit for bit.
#include "analysis/math/MathBlockEvaluator.h"
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/RawDataTypeCode.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/testsupport/MathContextHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace blocktest {

using lumo::LogChannelInfoPtr;
using lumo::MathChannel;
using lumo::TimeValue;

constexpr std::size_t kSamples = 9037; // over two runs of a read, not a whole pass
constexpr TimeValue kMs = 1'000'000;

std::vector<double> randomValues(std::mt19937_64& random, std::size_t n)
{
    const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.999999,
                              std::numeric_limits<double>::denorm_min(),
                              1e300,
                              -1e300};
    std::uniform_real_distribution<double> spread(-3.0, 3.0);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<double> values(n);
    for (double& v : values) {
        const int kind = pick(random);
        if (kind == 0)
            v = special[std::uniform_int_distribution<std::size_t>(0,
                                                                   std::size(special) - 1)(random)];
        else if (kind == 1)
            v = std::round(spread(random)); // equal pairs and whole truth values
        else
            v = spread(random);
    }
    return values;
}

struct BlockEvaluation : ::testing::Test
{
    BlockEvaluation()
    {
        std::mt19937_64 random(134);
        for (const char* name : {"a", "b", "c", "d"}) {
            lumo::test::MemoryChannel& c =
                log.addEvenly(name, "", kMs, randomValues(random, kSamples));
            c.period = kMs;
        }
        // Shorter, at the same rate: read past its end.
        lumo::test::MemoryChannel& e = log.addEvenly("e", "", kMs, randomValues(random, 3000));
        e.period = kMs;
        // Another fixed rate, read by time.
        lumo::test::MemoryChannel& h =
            log.addEvenly("h", "", 2'500'000, randomValues(random, kSamples / 2));
        h.period = 2'500'000;
        // Variable times.
        std::vector<TimeValue> times;
        TimeValue at = 0;
        for (std::size_t i = 0; i < kSamples / 3; ++i) {
            times.push_back(at);
            at += std::uniform_int_distribution<TimeValue>(1, 4 * kMs)(random);
        }
        log.add("t", "", times, randomValues(random, times.size()));
        log.updateDuration();
        openSource();
    }

    // A new source over the log (with its blocksOnly setting).
    void openSource()
    {
        source = lumo::LogDataSourcePtr(new lumo::test::MemoryLogSource(&host, log));
        korr::String error;
        EXPECT_TRUE(source->openFile("blocks.mem", &error)) << error.toStdString();
        source->setActive(false);
        layers = {lumo::LayerEntry(source)};
    }
    ~BlockEvaluation() override { source->closeFile(); }

    korr::RCPtr<MathChannel> compiled(const char* script)
    {
        LogChannelInfoPtr d = lumo::LogChannelInfo::create();
        MathChannel::initMathDescription(*d, "m");
        d->script = korr::String(script);
        korr::RCPtr<MathChannel> m(new MathChannel(d, source.get()));
        m->setMathContext(lumo::test::MathContextHost::context());
        m->setLayers(layers, 0);
        const lumo::MathStatus status = m->compile();
        EXPECT_TRUE(status.ok) << script << ": " << status.message.toStdString();
        return m;
    }

    struct Whole
    {
        std::vector<std::int64_t> written;
        std::vector<std::array<std::uint8_t, 9>> values;
        std::vector<TimeValue> times;
    };

    // The channel read from `first` in reads of `size` to its end, or to
    // `end` when that comes first.
    static Whole readAll(MathChannel& m, std::int64_t first, std::size_t size, bool times,
                         std::int64_t end = std::numeric_limits<std::int64_t>::max())
    {
        Whole whole;
        const auto total = std::int64_t(m.description()->sampleCount());
        for (std::int64_t at = first; at < std::min(total + 10, end);) {
            lumo::SampleBlock block;
            block.resize(size);
            block.firstIndex = at;
            if (times)
                block.times.assign(size, -1);
            std::int64_t next = 0;
            const std::int64_t n = m.readSamples(block, next);
            whole.written.push_back(n);
            if (n <= 0)
                break;
            for (std::int64_t i = 0; i < n; ++i) {
                whole.values.push_back(block.decoded[std::size_t(i)]);
                if (times)
                    whole.times.push_back(block.times[std::size_t(i)]);
            }
            at += n;
        }
        return whole;
    }

    // Two decoded samples alike to the bit, but for the sign of a NaN: an
    // operator may take either operand's NaN, and the compiler may swap the
    // operands of + and * (the optimised build does); a NaN is a NaN.
    static bool sameSample(const std::array<std::uint8_t, 9>& a,
                           const std::array<std::uint8_t, 9>& b)
    {
        if (a == b)
            return true;
        if (a[0] != lumo::kRawKindDouble || b[0] != lumo::kRawKindDouble)
            return false;
        double x = 0;
        double y = 0;
        std::memcpy(&x, a.data() + 1, sizeof x);
        std::memcpy(&y, b.data() + 1, sizeof y);
        return std::isnan(x) && std::isnan(y);
    }

    // The same read of the machine alone; every sample and time of both
    // the same. Returns the fast read. With `known`, the machine's read of
    // the same samples made before (the machine's arithmetic does not
    // depend on the vector instructions the blocks use); without, `made`
    // receives it when given.
    Whole expectSameAsMachine(lumo::MathChannel& blocks, lumo::MathChannel& machine,
                              std::int64_t first, std::size_t size, bool times, std::int64_t end,
                              const Whole* known = nullptr, Whole* made = nullptr)
    {
        Whole fast = readAll(blocks, first, size, times, end);
        Whole slow;
        if (known) {
            slow = *known;
        } else {
            lumo::MachineOnlyEvaluation only;
            slow = readAll(machine, first, size, times, end);
            if (made)
                *made = slow;
        }
        EXPECT_FALSE(lumo::MachineOnlyEvaluation::active());
        EXPECT_EQ(fast.written, slow.written);
        EXPECT_EQ(fast.values.size(), slow.values.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < std::min(fast.values.size(), slow.values.size()); ++i) {
            if (!sameSample(fast.values[i], slow.values[i]) && differ++ < 3)
                ADD_FAILURE() << "sample " << first + std::int64_t(i) << " differs";
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(fast.times, slow.times);
        return fast;
    }

    lumo::test::MathContextHost host;
    lumo::test::MemoryLog log;
    lumo::LogDataSourcePtr source;
    std::vector<lumo::LayerEntry> layers;
};

TEST_F(BlockEvaluation, AgreesWithTheMachineBitForBit)
{
    // Each with whether it has a block plan.
    struct Case
    {
        const char* script;
        bool blocks;
    };
    const Case cases[] = {
        // The classes of the benchmark.
        {"'a' * 2.5 + 'b'", true},
        {"sqrt('a' * 'a' + 'b' * 'b')", true},
        {"sin('a') * cos('b') + exp(-'a' * 'a')", true},
        {"(((('d' * 0.25 - 1.5) * 'd' + 0.75) * 'd' + 2.0) * 'd' - 3.25) * 'd' + 1.125", true},
        {"if('a' > 'b', 'a' - 'b', ('b' - 'a') * 0.5)", true},
        {"max('a', 'b', 'c') - min('a', 'b', 'c')", true},
        // Every operator and function of the plan.
        {"'a' / 'b' + 'c' / 0 - 2 / 'd'", true},
        {"'a' ** 'b' + 'c' ** 2", true},
        {"('a' > 'b') + ('a' < 'c') * 2 + ('a' == 'b') + ('a' != 'd') + ('a' >= 'b') - "
         "('a' <= 'b')",
         true},
        {"'a' && 'b' || !'c'", true},
        {"-('a' > 'b')", true},
        {"-('a' > 'b') + -0.0 * 'c'", true},
        {"tan('a') + ln('b') + log10('c') + floor('d') + ceil('a') + sqr('b')", true},
        {"max('a') + min('b', 'c') + max('a', 'b', 'c', 'd')", true},
        {"if('a', 'b' > 'c', 'c' > 'd')", true},
        {"if('a' - 'b', 'c', 'd')", true},
        {"'a' > 1", true},
        {"1 - 'a'", true},
        {"'a' / 4 - 3 * 'b'", true},
        // Each binary operator with a constant form on its result, which
        // the plan runs as one step.
        {"('a' + 'b') * 3 + ('c' - 'd') / 4", true},
        {"2 - 'a' * 'b' + 3 / ('c' / 'd')", true},
        {"('a' ** 'b') * 0.5 - 1", true},
        {"-(('a' / 'b') - 2.5) + (('c' / 0) + 1)", true},
        // A channel pushed again and again (read once a run), constants
        // and channels as operands as they are, a pushed value the result.
        {"'a' + 'a' * 'a' - 'a' / 'a'", true},
        {"'a'", true},
        {"'t'", true},
        {"if('a' > 'b', 'c', 2) + if('d', 1, 'a')", true},
        {"if('a' > 'b', 1, 2)", true},
        {"max('a' > 'b') + -max('c' > 0)", true},
        // Folds of max and min into an argument worked out first, three
        // at once and two after them, three at once under - and /.
        {"max('a' + 1, 'b') - min('a', 'b' * 2, 'a' - 1)", true},
        {"max('a', 'b', 'c', 'd', 'a') + min('d' - 'c', 'b', 'a', 'c')", true},
        {"'c' / max('a', 'b', 'd') - min('a' * 'b', 'c', 0) / min('b', 'd', 'a')", true},
        // Two constant forms as one step, a constant form on either side
        // of an operator.
        {"'b' + 'a' * 2.5 - 'c' / 4", true},
        {"('a' * 2 + 1) / 4 - 'b'", true},
        {"3 - ('a' + 2) * 'b' + 'c' ** ('d' * 0.5)", true},
        {"sqrt('a') + sqrt('b' * 'c')", true},
        // Inputs of other rates and times, and a shorter one.
        {"'a' + 'h' * 2", true},
        {"'a' - 't'", true},
        {"'h' * 'h' + 't'", true},
        {"'t' * 3 + 1", true},
        {"'a' + 'e'", true},
        {"'e' * 2", true},
        // Left to the machine.
        {"x = 'a'; x + 1", false},
        {"'a' % 'b'", false},
        {"'a' & 3", false},
    };
    struct Reading
    {
        std::int64_t first;
        std::size_t size;
        bool times;
        // Reads stop at this sample (they go on to the channel's end).
        std::int64_t end = std::numeric_limits<std::int64_t>::max();
    };
    const Reading readings[] = {
        {0, 65'536, false},
        {0, 4096, true},
        {13, 100, true},
        {5, 2049, false},
        {7, 9000, true},
        // Single samples (each read evaluates from its own first sample):
        // from the start past the first pass, and over the first block
        // run's end (to sample 2100), where the 2.5 ms channel also passes
        // the end of a 256-sample cursor block (its sample 768) and the
        // variable-time one too (its 1024). Single reads of the samples
        // between take the same paths.
        {1, 1, true, 70},
        {1889, 1, true, 2100},
    };
    // Channels read straight into doubles, and only through blocks (the
    // time base's samples then found by seeks); the arithmetic in the
    // widest vector instructions the processor has, and in the base ones.
    struct Mode
    {
        const char* name;
        bool blocksOnly;
        bool baseVectors;
    };
    const Mode modes[] = {
        {"straight into doubles", false, false},
        {"through blocks", true, false},
        {"straight into doubles, base vector instructions", false, true},
    };
    // The machine's reads straight into doubles, made in the first mode and
    // compared again in the last, by case and reading.
    std::map<std::pair<std::size_t, std::size_t>, Whole> straight;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        log.blocksOnly = mode.blocksOnly;
        openSource();
        std::optional<lumo::BaseVectorEvaluation> base;
        if (mode.baseVectors)
            base.emplace();
        for (std::size_t ci = 0; ci < std::size(cases); ++ci) {
            const Case& c = cases[ci];
            SCOPED_TRACE(c.script);
            auto blocks = compiled(c.script);
            auto machine = compiled(c.script);
            for (std::size_t ri = 0; ri < std::size(readings); ++ri) {
                const Reading& r = readings[ri];
                SCOPED_TRACE("from " + std::to_string(r.first) + " by " + std::to_string(r.size));
                const auto key = std::make_pair(ci, ri);
                const auto made = straight.find(key);
                const Whole* known =
                    !mode.blocksOnly && made != straight.end() ? &made->second : nullptr;
                Whole* into = !mode.blocksOnly && !known ? &straight[key] : nullptr;
                const Whole fast = expectSameAsMachine(*blocks, *machine, r.first, r.size, r.times,
                                                       r.end, known, into);
                EXPECT_EQ(blocks->core().evaluatesByBlocks(), c.blocks);
                EXPECT_FALSE(fast.values.empty());
            }
        }
    }
}

TEST_F(BlockEvaluation, SignalProgramsAgreeWithTheMachineBitForBit)
{
    struct Case
    {
        const char* script;
        bool blocks;
    };
    const Case cases[] = {
        {"integrate('a')", true},
        {"integrate('a' * 2.5 + 'b')", true},
        {"integrate('a' > 'b')", true},
        {"integrate('a' + 'e')", true},
        {"derivative('a')", true},
        {"derivative('a', 0)", true},
        {"derivative('a' - 'c', 3)", true},
        {"derivative('b', -4)", true},
        {"derivative('a' + 'e', 1)", true},
        {"integrate('h')", true},
        {"integrate(max('a', 'b', 'c') - 'a' * 'a')", true},
        {"derivative(sqrt('b') + 'b', 3)", true},
        {"derivative('a', 2.0)", true},
        // Inputs read by time, windows not whole, other
        // arguments: the machine's.
        {"integrate('a' + 'h')", false},
        {"derivative('a', 1.5)", false},
        {"derivative('t', 1)", false},
        {"derivative('a', 'b')", false},
        {"integrate('a', 'b' > 1)", false},
        {"integrate('a') + 1", false},
    };
    // Each a run of reads of one channel, in this order: sequential and
    // single samples over a block run's end, and jumps back and forth.
    struct Reading
    {
        std::int64_t first;
        std::size_t size;
        bool times;
        std::int64_t end = std::numeric_limits<std::int64_t>::max();
    };
    const std::vector<std::vector<Reading>> walks = {
        {{0, 65'536, false}},
        {{13, 100, true}},
        {{4000, 777, false}, {100, 1500, true, 2200}, {2040, 1, false, 2060}},
        {{2047, 2, false, 2200}, {5000, 64, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        for (std::size_t walk = 0; walk < walks.size(); ++walk) {
            SCOPED_TRACE("walk " + std::to_string(walk));
            auto blocks = compiled(c.script);
            auto machine = compiled(c.script);
            for (const Reading& r : walks[walk]) {
                SCOPED_TRACE("from " + std::to_string(r.first));
                const Whole fast =
                    expectSameAsMachine(*blocks, *machine, r.first, r.size, r.times, r.end);
                // Known once a read computed samples.
                const bool inside = r.first < std::int64_t(blocks->description()->sampleCount());
                if (inside)
                    EXPECT_EQ(blocks->core().evaluatesByBlocks(), c.blocks);
                EXPECT_EQ(fast.values.empty(), !inside);
            }
        }
    }
}

TEST_F(BlockEvaluation, ADroppedProgramNoLongerRunsByBlocks)
{
    auto m = compiled("integrate('a')");
    readAll(*m, 0, 4096, false, 4096);
    ASSERT_TRUE(m->core().evaluatesByBlocks());
    m->clearProgram();
    EXPECT_FALSE(m->core().evaluatesByBlocks());
}

template <class Guard>
void expectRestoresTheSettingBeforeIt()
{
    EXPECT_FALSE(Guard::active());
    {
        Guard outer;
        {
            Guard inner;
            EXPECT_TRUE(Guard::active());
        }
        EXPECT_TRUE(Guard::active());
    }
    EXPECT_FALSE(Guard::active());
}

TEST_F(BlockEvaluation, AGuardRestoresTheSettingBeforeIt)
{
    expectRestoresTheSettingBeforeIt<lumo::MachineOnlyEvaluation>();
    expectRestoresTheSettingBeforeIt<lumo::BaseVectorEvaluation>();
}

} // namespace blocktest
