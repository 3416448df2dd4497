// Math channels over programs put together by hand: the compile state
// machine and its errors, the accepted description, a new description, the
// dependency notices, and both ways of evaluating with their caches, errors
// and per-thread copies.
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathChannelFactoryImpl.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathChannelTestSupport.h"
#include "analysis/math/tests/MathTestSupport.h"
#include "analysis/math/tests/MathTestValues.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "analysis/math/testsupport/MathContextHost.h"
#include "platform/thread/ThreadId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>

namespace {

using lumo::LogChannelInfoFields;
using lumo::LogChannelPtr;
using lumo::LogRate;
using lumo::MathChannel;
using lumo::MathChannelCore;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathStatus;
using lumo::MathValue;
using mathtest::HandMathChannel;
using mathtest::R;
using mathtest::readChannel;

std::string channelFailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const korr::Exception& e) {
        return e.message().toStdString();
    }
    return "no exception";
}

MathStatus ok()
{
    return {};
}

// A memory log: "a" at a fixed 10 ms (0, 1 ... 9), "t" at variable times.
struct MathChannelFixture : ::testing::Test
{
    MathChannelFixture()
    {
        lumo::test::MemoryChannel& a =
            log.addEvenly("a", "", 10'000'000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        a.period = 10'000'000;
        log.add("t", "", {0, 3'000'000, 7'000'000, 20'000'000}, {1.0, 2.0, 4.0, 8.0});
        log.updateDuration();
        source = lumo::LogDataSourcePtr(
            new lumo::test::MemoryLogSource(&host, log, lumo::test::analysisServices()));
        korr::String error;
        EXPECT_TRUE(source->openFile("memory.mem", &error)) << error.toStdString();
        // No background statistics: they would read (and cache) the
        // channels under test.
        source->setActive(false);
    }
    ~MathChannelFixture() override
    {
        if (source)
            source->closeFile();
    }

    LogChannelPtr channel(const char* name) { return source->channelByName(name); }
    long sourceReads() const
    {
        return static_cast<lumo::test::MemoryLogSource&>(*source).reads.load();
    }

    // A channel of this source running the builder's programs, with the
    // description flags added.
    korr::RCPtr<HandMathChannel> make(mathtest::ProgramBuilder builder, std::uint32_t flags = 0,
                                      bool context = true)
    {
        lumo::LogChannelInfoPtr d = mathtest::mathDescription("m");
        d->flags |= flags;
        korr::RCPtr<HandMathChannel> made(new HandMathChannel(d, source.get(), std::move(builder)));
        if (context)
            made->setMathContext(host.context);
        return made;
    }

    // A math channel of this source on a script.
    korr::RCPtr<MathChannel> script(const char* name, const char* text)
    {
        korr::RCPtr<MathChannel> made(
            new MathChannel(mathtest::mathDescription(name, text), source.get()));
        made->setMathContext(host.context);
        return made;
    }

    // channel * factor on the channel's own time base.
    mathtest::ProgramBuilder scaled(const char* name, double factor)
    {
        return [this, name, factor](MathProgram& p) {
            const LogChannelPtr c = channel(name);
            p.setTimeBase(c);
            p.addPush(p.bindChannel(c));
            p.addPush(R(factor));
            p.add(MathOp::Multiply);
            p.add(MathOp::ProgramEnd);
            return ok();
        };
    }

    mathtest::CountingHost host;
    lumo::test::MemoryLog log;
    lumo::LogDataSourcePtr source;
};

// ---- Compile ----

using MathChannelCompile = MathChannelFixture;

TEST_F(MathChannelCompile, StartsStaleAndCompilesOncePerVersion)
{
    auto m = make(scaled("a", 2.0), 0, false);
    EXPECT_EQ(m->version(), 1u);
    EXPECT_EQ(m->compiledVersion(), 0);
    EXPECT_TRUE(m->isDirty());
    EXPECT_FALSE(m->hasSamples());
    // The first math information invalidates once more.
    m->setMathContext(host.context);
    EXPECT_EQ(m->version(), 2u);

    EXPECT_TRUE(m->compile().ok);
    EXPECT_FALSE(m->isDirty());
    EXPECT_TRUE(m->hasSamples());
    EXPECT_EQ(m->compiledVersion(), static_cast<int>(m->version()));
    m->compile();
    EXPECT_EQ(m->parses.load(), 1);
    EXPECT_EQ(m->binds.load(), 1);

    m->setScript("another");
    EXPECT_TRUE(m->isDirty());
    m->compile();
    EXPECT_EQ(m->parses.load(), 2);
}

TEST_F(MathChannelCompile, ContextErrorsRepeatOnRetryAndNeverLookRecursive)
{
    // Without math information, then on a file that forbids maths: every
    // attempt reports its own error and the channel stays stale.
    auto waiting = make(scaled("a", 2.0), 0, false);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(channelFailureOf([&] { waiting->compile(); }), "Waiting for math context...");
    EXPECT_TRUE(waiting->isDirty());
    waiting->setMathContext(host.context);
    EXPECT_TRUE(waiting->compile().ok);

    lumo::LogChannelInfoPtr d = mathtest::mathDescription("m");
    d->flags &= ~MathChannel::kMathsAllowed;
    korr::RCPtr<HandMathChannel> forbidden(new HandMathChannel(d, source.get(), scaled("a", 1)));
    forbidden->setMathContext(host.context);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(channelFailureOf([&] { forbidden->compile(); }),
                  "Maths is not allowed on this file");
    EXPECT_TRUE(forbidden->isDirty());
    EXPECT_EQ(forbidden->parses.load(), 0);
}

TEST_F(MathChannelCompile, ReentryDuringACompileIsARecursiveReference)
{
    HandMathChannel* self = nullptr;
    auto m = make([&](MathProgram&) {
        self->compile();
        return ok();
    });
    self = m.get();
    const MathStatus status = m->compile();
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.position, -1);
    EXPECT_EQ(status.message.toStdString(), "Recursive channel reference [m]");
    // The failure counts as compiled for that version.
    EXPECT_FALSE(m->isDirty());
    EXPECT_EQ(m->parses.load(), 1);
}

TEST_F(MathChannelCompile, FailuresCountAsCompiled)
{
    struct Case
    {
        const char* what;
        mathtest::ProgramBuilder builder;
        bool binds;
        MathStatus expected;
    };
    const Case cases[] = {
        {"a syntax error",
         [](MathProgram&) {
             return MathStatus{false, 3, 1, "Expected ')'"};
         },
         true,
         {false, 3, 1, "Expected ')'"}},
        {"an exception while parsing",
         [](MathProgram&) -> MathStatus { throw lumo::MathVMException("Unknown thing"); },
         true,
         {false, -1, 1, "Unknown thing"}},
        {"a binding that fails", scaled("a", 1.0), false, {false, 0, 1, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = make(c.builder);
        m->bindAnswer = c.binds;
        const MathStatus status = m->compile();
        EXPECT_EQ(status.ok, c.expected.ok);
        EXPECT_EQ(status.position, c.expected.position);
        EXPECT_EQ(status.message, c.expected.message);
        EXPECT_FALSE(m->isDirty());
        EXPECT_FALSE(m->hasSamples());
        EXPECT_EQ(m->description()->sampleCount(), 0u);
        m->compile();
        EXPECT_EQ(m->parses.load(), 1);
        // The empty program answers one NaN at index 0.
        const auto r = readChannel(*m, 0, 4);
        ASSERT_EQ(r.written, 1);
        EXPECT_EQ(r.value(0).type, 0x48u);
        EXPECT_TRUE(std::isnan(r.number(0)));
    }
}

TEST_F(MathChannelCompile, AnInstallRefusedAfterAnInvalidationRepeatsTheCompile)
{
    HandMathChannel* self = nullptr;
    int builds = 0;
    const auto inner = scaled("a", 3.0);
    auto m = make([&](MathProgram& p) {
        if (++builds == 1)
            self->invalidate();
        return inner(p);
    });
    self = m.get();
    EXPECT_TRUE(m->compile().ok);
    EXPECT_EQ(m->parses.load(), 2);
    EXPECT_FALSE(m->isDirty());
    EXPECT_EQ(readChannel(*m, 2, 1).number(0), 6.0);
}

TEST_F(MathChannelCompile, TheAcceptedDescriptionTakesTheTimeBase)
{
    auto fixed = make(scaled("a", 2.0));
    fixed->compile();
    EXPECT_EQ(fixed->description()->rate(), channel("a")->rate());
    EXPECT_EQ(fixed->description()->sampleCount(), 10u);
    EXPECT_EQ(fixed->description()->flags & MathChannel::kUsesLayers, 0u);
    EXPECT_TRUE(fixed->hasSamples());
    std::vector<LogChannelPtr> sources;
    fixed->collectSources(sources);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0], channel("a"));

    auto constant = make([](MathProgram& p) {
        p.setUsesLayers(true);
        p.addPush(R(7.0));
        p.add(MathOp::ProgramEnd);
        return ok();
    });
    constant->compile();
    EXPECT_EQ(constant->description()->rate().kind, LogRate::Constant);
    EXPECT_EQ(constant->description()->sampleCount(), 0u);
    EXPECT_NE(constant->description()->flags & MathChannel::kUsesLayers, 0u);
    EXPECT_FALSE(constant->hasSamples());
}

// ---- A new description ----

TEST_F(MathChannelCompile, ApplyDescriptionKeepsEnabledWithANewScript)
{
    auto m = make(scaled("a", 2.0));
    m->compile();
    const auto disabledCopy = [&](const char* script) {
        lumo::LogChannelInfoPtr d = m->description()->cloneWithSensor();
        d->script = script;
        d->flags &= ~LogChannelInfoFields::kEnabled;
        return d;
    };
    EXPECT_TRUE(m->applyDescription(disabledCopy("other")));
    EXPECT_EQ(m->script().toStdString(), "other");
    EXPECT_NE(m->description()->flags & LogChannelInfoFields::kEnabled, 0u);
    EXPECT_TRUE(m->isDirty());

    m->compile();
    EXPECT_TRUE(m->applyDescription(disabledCopy("other")));
    EXPECT_EQ(m->description()->flags & LogChannelInfoFields::kEnabled, 0u);
    // Only the enabled flag: the maths stays compiled.
    EXPECT_FALSE(m->isDirty());
    EXPECT_FALSE(m->applyDescription(m->description()->cloneWithSensor()));

    struct Case
    {
        const char* what;
        std::function<void(lumo::LogChannelInfo&)> change;
        bool invalidates;
    };
    const Case cases[] = {
        {"name", [](lumo::LogChannelInfo& d) { d.name = "renamed"; }, true},
        {"cache time", [](lumo::LogChannelInfo& d) { d.cacheTime += 1; }, true},
        {"resample", [](lumo::LogChannelInfo& d) { d.flags ^= LogChannelInfoFields::kResample; },
         true},
        {"resample interval", [](lumo::LogChannelInfo& d) { d.resampleMs = 25.0; }, true},
        {"range", [](lumo::LogChannelInfo& d) { d.storedMaximum = 99.0; }, false},
        {"CAN text", [](lumo::LogChannelInfo& d) { d.canSpec = "0x100"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->compile();
        lumo::LogChannelInfoPtr d = m->description()->cloneWithSensor();
        c.change(*d);
        EXPECT_TRUE(m->applyDescription(d));
        EXPECT_EQ(m->isDirty(), c.invalidates);
    }
}

// ---- Dependency notices and layers ----

// ---- Scripts ----

using MathChannelScript = MathChannelFixture;

TEST_F(MathChannelScript, CompilesItsScriptAndReadsItsSamples)
{
    auto m = script("m", "'a' * 2 + 1");
    const MathStatus status = m->compile();
    ASSERT_TRUE(status.ok) << status.message.toStdString();
    EXPECT_EQ(m->description()->sampleCount(), 10u);
    const auto r = readChannel(*m, 0, 10, true);
    ASSERT_EQ(r.written, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.number(i), 2.0 * i + 1);
        EXPECT_EQ(r.block.times[i], i * 10'000'000);
    }
    lumo::TimeValue end = 0;
    m->endTime(end);
    EXPECT_EQ(end, 100'000'000);
}

// A program with a variable runs one sample at a time: each sample reads
// the value the one before left (64 lanes at once would read x before any
// lane assigned it).
TEST_F(MathChannelScript, AVariableMakesOneSamplePerRun)
{
    lumo::MathLibrary library;
    library.functions() = lumo::builtinFunctions();
    const lumo::MathInfoPtr builtins(new lumo::MathInfo(nullptr, {}, &library));
    for (std::uint32_t flags : {0u, MathChannel::kInOrder}) {
        SCOPED_TRACE(flags ? "in order" : "parallel");
        lumo::LogChannelInfoPtr d =
            mathtest::mathDescription("sum", "x = if(sample_pos() == 0, 0, x) + 'a'");
        d->flags |= flags;
        korr::RCPtr<MathChannel> m(new MathChannel(d, source.get()));
        m->setMathContext(builtins);
        const MathStatus status = m->compile();
        ASSERT_TRUE(status.ok) << status.message.toStdString();
        const auto r = readChannel(*m, 0, 10);
        korr::String message, detail;
        EXPECT_TRUE(m->lastError(message, detail)) << message.toStdString();
        ASSERT_EQ(r.written, 10);
        double sum = 0;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r.number(i), sum += i);
    }
}

TEST_F(MathChannelScript, SyntaxErrorsStayInTheStatus)
{
    auto m = script("m", "1 + )");
    const MathStatus status = m->compile();
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.position, 3);
    EXPECT_FALSE(m->isDirty());
    EXPECT_FALSE(m->hasSamples());
}

TEST_F(MathChannelScript, ReferencesToItselfAreRecursive)
{
    // Directly, and through another math channel: the channel whose compile
    // was re-entered is named, and nothing hangs.
    auto self = script("self", "'self' + 1");
    source->addChannel(LogChannelPtr(self.get()));
    EXPECT_EQ(self->compile().message.toStdString(), "Recursive channel reference [self]");

    auto p = script("p", "'q' + 1");
    auto q = script("q", "'p' * 2");
    source->addChannel(LogChannelPtr(p.get()));
    source->addChannel(LogChannelPtr(q.get()));
    EXPECT_FALSE(p->compile().ok);
    EXPECT_EQ(q->status().message.toStdString(), "Recursive channel reference [p]");
}

TEST_F(MathChannelScript, DependencyNotices)
{
    auto m = script("m", "'a' * 2");
    ASSERT_TRUE(m->compile().ok);
    EXPECT_FALSE(m->channelChanged(m.get()));
    EXPECT_FALSE(m->channelChanged(channel("t").get()));
    EXPECT_FALSE(m->isDirty());
    const int rebuilds = host.rebuilds.load();
    EXPECT_TRUE(m->channelChanged(channel("a").get()));
    EXPECT_TRUE(m->isDirty());
    EXPECT_GT(host.rebuilds.load(), rebuilds);

    // A replaced function: a stale or failed channel recompiles with new
    // math information; a compiled one only when it calls the function.
    ASSERT_TRUE(m->compile().ok);
    EXPECT_FALSE(m->channelReplaced("f"));
    m->invalidate();
    EXPECT_TRUE(m->channelReplaced("f"));
}

TEST_F(MathChannelCompile, LayersInvalidateOnlyWhenTheyDiffer)
{
    auto m = make(scaled("a", 2.0));
    m->compile();
    const std::vector<lumo::LayerEntry> layers{lumo::LayerEntry(source)};
    m->setLayers(layers, 0);
    EXPECT_TRUE(m->isDirty());
    m->compile();
    m->setLayers(layers, 0);
    EXPECT_FALSE(m->isDirty());
    m->setLayers(layers, 1);
    EXPECT_TRUE(m->isDirty());
}

TEST_F(MathChannelCompile, RefreshMathContextAsksTheHost)
{
    auto m = make(scaled("a", 2.0), 0, false);
    m->refreshMathContext();
    EXPECT_EQ(host.contextRequests.load(), 1);
    EXPECT_TRUE(m->hasMathContext());
    EXPECT_TRUE(m->compile().ok);
    // Nothing pending any more: a refresh keeps the maths compiled.
    m->refreshMathContext();
    EXPECT_FALSE(m->isDirty());
}

// ---- Evaluation ----

using MathChannelRead = MathChannelFixture;

TEST_F(MathChannelRead, ConstantProgramAnswersIndexZeroOnly)
{
    auto m = make([](MathProgram& p) {
        p.addPush(R(7.5));
        p.add(MathOp::ProgramEnd);
        return ok();
    });
    m->compile();
    const auto r = readChannel(*m, 0, 5, true);
    ASSERT_EQ(r.written, 1);
    EXPECT_EQ(r.next, 1);
    EXPECT_EQ(r.number(0), 7.5);
    EXPECT_EQ(r.block.times[0], 0);
    EXPECT_EQ(readChannel(*m, 1, 5).written, 0);
    EXPECT_EQ(readChannel(*m, 0, 5).number(0), 7.5);
}

// Both ways over the fixed-rate and the timed channel.
TEST_F(MathChannelRead, ParallelAndInOrderGiveTheSameSamples)
{
    struct Case
    {
        const char* name;
        std::uint32_t flags;
        std::vector<double> values;
        std::vector<lumo::TimeValue> times;
    };
    const Case cases[] = {
        {"a", 0, {4, 6, 8}, {20'000'000, 30'000'000, 40'000'000}},
        {"a", MathChannel::kInOrder, {4, 6, 8}, {20'000'000, 30'000'000, 40'000'000}},
        {"t", 0, {8, 16}, {7'000'000, 20'000'000}},
        {"t", MathChannel::kInOrder, {8, 16}, {7'000'000, 20'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.flags ? " in order" : " parallel"));
        auto m = make(scaled(c.name, 2.0), c.flags);
        m->compile();
        EXPECT_EQ(m->core().evaluatesInOrder(), c.flags != 0);
        const auto r = readChannel(*m, 2, 3, true);
        ASSERT_EQ(r.written, static_cast<std::int64_t>(c.values.size()));
        EXPECT_EQ(r.next, 2 + r.written);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(r.number(i), c.values[i]);
            EXPECT_EQ(r.block.times[i], c.times[i]);
        }
        // At or beyond the sample count: nothing, next at the first index.
        const auto beyond = readChannel(*m, 10, 3);
        EXPECT_EQ(beyond.written, 0);
        EXPECT_EQ(beyond.next, 10);
    }
}

// A channel of a PC log starts with its first sample, which lies after 0
// for every channel but the first one logged: the math channel has a value
// at each of that channel's samples, at its times, in every way of
// evaluating and of reading the source; one that starts at 0 the same.
TEST(MathChannelTimeBase, EverySampleOfTheTimeBaseGetsItsValue)
{
    struct Source
    {
        const char* channel;
        std::vector<lumo::TimeValue> times;
        std::vector<double> values;
        std::vector<double> expected; // value * 1.8 + 32, worked by hand
    };
    const Source sources[] = {
        {"Coolant Temp",
         {70'000'000, 120'000'000, 250'000'000, 400'000'000},
         {25, 50, 90, 100},
         {77, 122, 194, 212}},
        {"Coolant Temp", {0, 50'000'000, 100'000'000}, {10, 20, -40}, {50, 68, -40}},
    };
    struct Way
    {
        const char* what;
        std::uint32_t flags;
        bool machineOnly;
        bool blocksOnly;
    };
    const Way ways[] = {
        {"parallel by blocks", 0, false, false},
        {"parallel by blocks, source read in blocks", 0, false, true},
        {"parallel on the machine", 0, true, false},
        {"in order", MathChannel::kInOrder, false, false},
        {"in order, source read in blocks", MathChannel::kInOrder, false, true},
    };
    for (const Source& s : sources) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.what) + ", first sample at " +
                         std::to_string(s.times.front()));
            mathtest::CountingHost host;
            lumo::test::MemoryLog log;
            log.add(s.channel, "", s.times, s.values);
            log.blocksOnly = way.blocksOnly;
            log.updateDuration();
            const lumo::LogDataSourcePtr source(
                new lumo::test::MemoryLogSource(&host, log, lumo::test::analysisServices()));
            korr::String error;
            ASSERT_TRUE(source->openFile("memory.mem", &error)) << error.toStdString();
            source->setActive(false);
            {
                std::optional<lumo::MachineOnlyEvaluation> machine;
                if (way.machineOnly)
                    machine.emplace();
                lumo::LogChannelInfoPtr d =
                    mathtest::mathDescription("Coolant Temp F", "'Coolant Temp' * 1.8 + 32");
                d->flags |= way.flags;
                korr::RCPtr<MathChannel> m(new MathChannel(d, source.get()));
                m->setMathContext(host.context);
                const MathStatus status = m->compile();
                ASSERT_TRUE(status.ok) << status.message.toStdString();
                const std::size_t n = s.values.size();
                EXPECT_EQ(m->description()->sampleCount(), n);

                const auto all = readChannel(*m, 0, n + 2, true);
                ASSERT_EQ(all.written, static_cast<std::int64_t>(n));
                EXPECT_EQ(all.next, static_cast<std::int64_t>(n));
                for (std::size_t i = 0; i < n; ++i) {
                    EXPECT_DOUBLE_EQ(all.number(i), s.expected[i]) << i;
                    EXPECT_EQ(all.block.times[i], s.times[i]) << i;
                    lumo::TimeValue time = -1;
                    m->timeAtIndex(time, static_cast<std::int64_t>(i));
                    EXPECT_EQ(time, s.times[i]) << i;
                }
                // A read from the middle starts at that sample, and the last
                // one is there on its own.
                const auto tail = readChannel(*m, 1, n, true);
                ASSERT_EQ(tail.written, static_cast<std::int64_t>(n - 1));
                EXPECT_DOUBLE_EQ(tail.number(0), s.expected[1]);
                EXPECT_EQ(tail.block.times[0], s.times[1]);
                const auto last = readChannel(*m, static_cast<std::int64_t>(n - 1), 1, true);
                ASSERT_EQ(last.written, 1);
                EXPECT_DOUBLE_EQ(last.number(0), s.expected.back());
                EXPECT_EQ(last.block.times[0], s.times.back());
                EXPECT_EQ(readChannel(*m, static_cast<std::int64_t>(n), 1).written, 0);
            }
            source->closeFile();
        }
    }
}

// The functions of positions count the time base's own samples: over a
// channel that starts at 70 ms each gives what it gives over the same
// channel moved to start at 0 (times apart), the first sample being
// position 0, in both ways of evaluating.
TEST(MathChannelTimeBase, PositionFunctionsCountTheChannelsOwnSamples)
{
    const std::vector<double> values = {25, 50, 90, 100};
    const std::vector<lumo::TimeValue> late = {70'000'000, 120'000'000, 250'000'000, 400'000'000};
    std::vector<lumo::TimeValue> atZero;
    for (lumo::TimeValue t : late)
        atZero.push_back(t - late.front());
    struct Case
    {
        const char* script;
        std::vector<double> expected; // empty: as over the channel at 0
    };
    const Case cases[] = {
        {"sample_pos() + 0 * 'c'", {0, 1, 2, 3}},
        {"sample_count() + 0 * 'c'", {4, 4, 4, 4}},
        {"at_sample('c', 0)", {25, 25, 25, 25}},
        {"prev('c')", {0, 25, 50, 90}},
        {"delta('c')", {0, 25, 40, 10}},
        {"x = if(sample_pos() == 0, 0, x) + 'c'", {25, 75, 165, 265}},
        {"integrate('c')", {}},
        {"derivative('c')", {}},
    };
    struct Log
    {
        mathtest::CountingHost host;
        lumo::test::MemoryLog memory;
        lumo::LogDataSourcePtr source;
        Log(const std::vector<lumo::TimeValue>& times, const std::vector<double>& values)
        {
            memory.add("c", "", times, values);
            memory.updateDuration();
            source = lumo::LogDataSourcePtr(
                new lumo::test::MemoryLogSource(&host, memory, lumo::test::analysisServices()));
            korr::String error;
            EXPECT_TRUE(source->openFile("memory.mem", &error)) << error.toStdString();
            source->setActive(false);
        }
        ~Log() { source->closeFile(); }
        mathtest::Read read(const char* script, std::uint32_t flags)
        {
            lumo::LogChannelInfoPtr d = mathtest::mathDescription("m", script);
            d->flags |= flags;
            korr::RCPtr<MathChannel> m(new MathChannel(d, source.get()));
            m->setMathContext(lumo::test::MathContextHost::context());
            const MathStatus status = m->compile();
            EXPECT_TRUE(status.ok) << status.message.toStdString();
            auto r = readChannel(*m, 0, 8, true);
            korr::String message, detail;
            EXPECT_TRUE(m->lastError(message, detail)) << message.toStdString();
            return r;
        }
    };
    Log lateLog(late, values);
    Log zeroLog(atZero, values);
    for (const Case& c : cases) {
        for (std::uint32_t flags : {0u, MathChannel::kInOrder}) {
            SCOPED_TRACE(std::string(c.script) + (flags ? ", in order" : ", parallel"));
            const auto shifted = lateLog.read(c.script, flags);
            const auto original = zeroLog.read(c.script, flags);
            ASSERT_EQ(shifted.written, 4);
            ASSERT_EQ(original.written, 4);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(shifted.block.times[i], late[i]) << i;
                EXPECT_EQ(shifted.number(i), original.number(i)) << i;
                if (!c.expected.empty()) {
                    EXPECT_EQ(shifted.number(i), c.expected[i]) << i;
                }
            }
        }
    }
}

TEST_F(MathChannelRead, InOrderResultsAreServedFromTheCache)
{
    for (const char* name : {"a", "t"}) {
        SCOPED_TRACE(name);
        auto m = make(scaled(name, 2.0), MathChannel::kInOrder);
        m->compile();
        const auto first = readChannel(*m, 0, 10);
        ASSERT_GT(first.written, 0);
        const long reads = sourceReads();
        const auto again = readChannel(*m, 0, 10);
        EXPECT_EQ(again.written, first.written);
        EXPECT_EQ(sourceReads(), reads);
        for (std::int64_t i = 0; i < first.written; ++i)
            EXPECT_EQ(again.number(i), first.number(i));
    }
}

TEST_F(MathChannelRead, AnInOrderWalkEndedEarlyCachesOnlyWhatItComputed)
{
    auto m = make(scaled("a", 1.0), MathChannel::kInOrder);
    m->compile();
    // The description now promises more samples than the time base has: the
    // walk ends at the run that would start past its end.
    m->description()->setSampleCount(100);
    const auto r = readChannel(*m, 0, 100);
    EXPECT_EQ(r.written, MathChannelCore::kLanes);
    EXPECT_EQ(r.next, MathChannelCore::kLanes);
    EXPECT_EQ(m->core().cachedFrom(0), std::uint32_t(MathChannelCore::kLanes));
    EXPECT_EQ(m->core().cachedFrom(MathChannelCore::kLanes), 0u);
}

// $x = a: a variable makes one sample per run; a variable read before it
// has a value is an evaluation error.
TEST_F(MathChannelRead, EvaluationErrorsStopTheChannelUntilTheNextInstall)
{
    for (std::uint32_t flags : {0u, MathChannel::kInOrder}) {
        SCOPED_TRACE(flags ? "in order" : "parallel");
        auto m = make(
            [this](MathProgram& p) {
                const LogChannelPtr a = channel("a");
                p.setTimeBase(a);
                p.variableNames() = {"x"};
                p.addPush(MathValue::ofVariable(0));
                p.addPush(MathValue::ofVariable(0));
                p.addPush(p.bindChannel(a));
                p.add(MathOp::Add);
                p.add(MathOp::Assign);
                p.add(MathOp::ProgramEnd);
                return ok();
            },
            flags);
        m->compile();
        const auto r = readChannel(*m, 0, 5);
        EXPECT_EQ(r.written, 0);
        EXPECT_EQ(r.next, -7);
        korr::String message, detail;
        MathStatus status;
        EXPECT_FALSE(m->lastError(message, detail, status));
        EXPECT_EQ(message.toStdString(), "Variable 'x' does not have a value");
        EXPECT_FALSE(status.ok);
        EXPECT_EQ(status.position, 0);
        EXPECT_EQ(status.length, 0);
        EXPECT_TRUE(m->core().isStopped());
        EXPECT_EQ(readChannel(*m, 0, 5).written, 0);

        m->invalidate();
        m->compile();
        EXPECT_FALSE(m->core().isStopped());
        EXPECT_TRUE(m->lastError(message, detail));
    }
}

TEST_F(MathChannelRead, LockOrderViolationLeavesTheRead)
{
    auto inOrder = make(scaled("a", 2.0), MathChannel::kInOrder);
    auto parallel = make(scaled("a", 2.0));
    inOrder->compile();
    parallel->compile();
    {
        lumo::LogChannel::ChannelLock lock(*inOrder);
        EXPECT_EQ(channelFailureOf([&] { readChannel(*inOrder, 0, 3); }),
                  "Lock ordering violation");
    }
    {
        // Parallel reads take the read lock only.
        lumo::LogChannel::ChannelLock lock(*parallel);
        EXPECT_EQ(readChannel(*parallel, 0, 3).written, 3);
    }
    // The in-order channel was not stopped by it.
    EXPECT_EQ(readChannel(*inOrder, 0, 3).written, 3);
}

TEST_F(MathChannelRead, ThreadsCopyTheProgramPerInstallAndLeaveTheRegistryWhenTheyEnd)
{
    auto m = make(scaled("a", 2.0));
    m->compile();
    auto& registry = lumo::MathChannelTlsRegistry::instance();
    std::uint32_t worker = 0;
    std::thread reader([&] {
        worker = korr::platform::currentThreadId();
        EXPECT_EQ(readChannel(*m, 1, 1).number(0), 2.0);
        EXPECT_TRUE(registry.holds(worker, &m->core()));
        const auto before = m->core().generation();
        // A new install: this thread's older copy is replaced.
        m->setScript("again");
        m->compile();
        EXPECT_NE(m->core().generation(), before);
        EXPECT_EQ(readChannel(*m, 1, 1).number(0), 2.0);
    });
    reader.join();
    EXPECT_FALSE(registry.holds(worker, &m->core()));

    // Dropping the program erases the core's entries.
    readChannel(*m, 0, 1);
    const std::uint32_t self = korr::platform::currentThreadId();
    EXPECT_TRUE(registry.holds(self, &m->core()));
    m->clearProgram();
    EXPECT_FALSE(registry.holds(self, &m->core()));
}

// ---- The factory ----

TEST_F(MathChannelCompile, FactoryOperatesOnlyOnMathChannels)
{
    lumo::MathChannelFactoryImpl factory;
    const LogChannelPtr made = factory.makeMathChannel(mathtest::mathDescription("n"), *source);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isMathChannel());
    EXPECT_NE(dynamic_cast<MathChannel*>(made.get()), nullptr);
    EXPECT_FALSE(factory.applyDescription(*channel("a"), mathtest::mathDescription("n")));
    // Without math information the factory asks the host first; the
    // compile error stays with the channel.
    factory.compile(*made);
    EXPECT_GE(host.contextRequests.load(), 1);
    EXPECT_FALSE(factory.isDerivedDescription(*mathtest::mathDescription("n")));

    // Layer scopes: whether the script compiles or not.
    EXPECT_TRUE(factory.usesLayers(*mathtest::mathDescription("n", "layer(1) 'a' * 2"), nullptr));
    EXPECT_TRUE(factory.usesLayers(*mathtest::mathDescription("n", "layer(1) 'a' +"), nullptr));
    EXPECT_FALSE(factory.usesLayers(*mathtest::mathDescription("n", "'a' * 2"), nullptr));
}

TEST_F(MathChannelCompile, AdjustmentsComputeTheirSettingsScript)
{
    lumo::MathChannelFactoryImpl factory;
    lumo::LogChannelInfoPtr d = mathtest::mathDescription("adjusted", "");
    d->flags |= LogChannelInfoFields::kAdjustment;
    d->baseChannel = "a";
    d->offset = korr::TypedNumber::fromDouble(2.5);
    const LogChannelPtr made = factory.makeMathChannel(d, *source);
    auto& adjusted = static_cast<MathChannel&>(*made);
    EXPECT_EQ(adjusted.script().toStdString(), "'a' + 2.5");
    adjusted.setMathContext(host.context);
    ASSERT_TRUE(adjusted.compile().ok);
    EXPECT_EQ(readChannel(adjusted, 3, 1).number(0), 5.5);

    // New settings make a new script, compiled anew.
    lumo::LogChannelInfoPtr next = adjusted.description()->cloneWithSensor();
    next->offset = korr::TypedNumber::fromDouble(-1.0);
    EXPECT_TRUE(adjusted.applyDescription(next));
    EXPECT_EQ(adjusted.script().toStdString(), "'a' + -1");
    EXPECT_TRUE(adjusted.isDirty());
    ASSERT_TRUE(adjusted.compile().ok);
    EXPECT_EQ(readChannel(adjusted, 3, 1).number(0), 2.0);
}

// A math set taken over again changes its channels outside the source's
// lock.
TEST_F(MathChannelCompile, MathSetsCarryTheirChannelsOver)
{
    lumo::LogChannelInfoPtr d = mathtest::mathDescription("set");
    EXPECT_TRUE(source->setMathSet(lumo::LogDataSource::MathSet::B, {d}, nullptr));
    const LogChannelPtr first = source->channelByName("set");
    ASSERT_TRUE(first);
    lumo::LogChannelInfoPtr renamed = d->cloneWithSensor();
    renamed->script = "other";
    EXPECT_TRUE(source->setMathSet(lumo::LogDataSource::MathSet::B, {renamed}, nullptr));
    EXPECT_EQ(source->channelByName("set"), first);
    EXPECT_EQ(static_cast<MathChannel&>(*first).script().toStdString(), "other");
}

} // namespace
