// Binding parsed programs to layers over memory sources: channels behind
// names, the time base and the internal fixed-rate one, distance, the
// complexity flag, the services to the math channel and bound runs.
#include "analysis/logdata/LayerEntry.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"
#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace bindtest {

using lumo::LayerEntry;
using lumo::LogChannelPtr;
using lumo::MathInfo;
using lumo::MathInfoPtr;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathValue;
using mathtest::context;
using mathtest::failureOf;

// The math channel a program is compiled for.
class OwnerChannel : public lumo::LogChannel
{
public:
    explicit OwnerChannel(lumo::LogChannelInfoPtr description) : LogChannel(std::move(description))
    {}

private:
    // Private, so the channel can be released only through the pointer type that owner() returns.
    ~OwnerChannel() override = default;
};

// Makes the channel a program is bound for. Its description is how a test asks for resampling: the
// flag turns it on, and the interval is in milliseconds.
LogChannelPtr owner(bool resample = false, double resampleMs = 0.0)
{
    lumo::LogChannelInfoPtr description = lumo::LogChannelInfo::create();
    description->name = "Owner";
    // Set so that InternalFixedRateTimeBase has something to check: the description of the
    // internal time base must come without these flags.
    description->flags |= lumo::LogChannelInfo::kMathChannel | (1u << 5) | (1u << 19);
    if (resample)
        description->flags |= lumo::LogChannelInfo::kResample;
    // Zero together with the resample flag leaves the interval to be derived from the channels.
    description->resampleMs = resampleMs;
    return LogChannelPtr(new OwnerChannel(description));
}

// 'a' op 'b' ... built the way the parser hands them over.
struct Builder
{
    // A reference, so the calls write straight into the test's program. The methods return the
    // builder, which lets a temporary Builder carry a whole chain in one statement.
    MathProgram& program;

    Builder& channel(const char* name)
    {
        program.pushChannel(name, 0, context());
        return *this;
    }
    Builder& integer(std::int64_t value)
    {
        program.pushInteger(value);
        return *this;
    }
    Builder& real(double value)
    {
        program.pushReal(value);
        return *this;
    }
    // Operands come first, as in postfix notation: channel, integer, then the operator that takes
    // both.
    Builder& op(MathOp op)
    {
        program.pushOperator(op);
        return *this;
    }
    // The count is the number of arguments, which must have been pushed before the call.
    Builder& call(const char* name, std::int32_t count)
    {
        program.pushFunction(name, count, 0, context());
        return *this;
    }
    Builder& units(const char* text)
    {
        program.pushUnits(text, 0, context());
        return *this;
    }
    // Returns nothing and so ends the chain. The tests put it last, before bind().
    void end() { program.pushOperator(MathOp::ProgramEnd); }
};

class BindFixture : public ::testing::Test
{
protected:
    // Builds logs with clearly different channels: speed has 4 samples every 10 ms, fast has 10
    // every 2 ms, and varying has 6 at uneven times and gets no period. The choice of time base
    // depends on these counts and periods, so changing them changes the expected results below.
    void SetUp() override
    {
        main.addEvenly("speed", "speed:km/h", 10'000'000, {36.0, 72.0, 108.0, 144.0});
        main.channels.back().period = 10'000'000;
        main.addEvenly("fast", "", 2'000'000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        main.channels.back().period = 2'000'000;
        main.add("varying", "", {0, 3'000'000, 7'000'000, 9'000'000, 12'000'000, 18'000'000},
                 {1, 2, 3, 4, 5, 6});
        // Comes after the channels are added; a later test compares a sample count with this
        // duration.
        main.updateDuration();
        // Has speed in m/s but neither fast nor varying, which makes it the layer on which lookups
        // fail.
        second.addEvenly("speed", "speed:m/s", 10'000'000, {1, 2, 3, 4});
        second.channels.back().period = 10'000'000;
        second.updateDuration();
    }

    // Opens a new source for each log, so the same log given twice makes two separate layers. The
    // order gives the layer numbers in messages: the first is layer '1'.
    std::vector<LayerEntry> layers(std::initializer_list<const lumo::test::MemoryLog*> logs)
    {
        std::vector<LayerEntry> entries;
        for (const auto* log : logs)
            entries.emplace_back(mathtest::openMemorySource(*log));
        return entries;
    }

    lumo::test::MemoryLog main;
    lumo::test::MemoryLog second;
};

TEST_F(BindFixture, ProgramsWithoutChannelsBindWithOrWithoutLayers)
{
    for (bool withLayers : {false, true}) {
        MathProgram program(context());
        // 2.5 * 2 is 5. One operand is an integer, but the result checked below is a Real.
        Builder{program}.real(2.5).integer(2).op(MathOp::Multiply).end();
        ASSERT_TRUE(program.bind(withLayers ? layers({&main}) : std::vector<LayerEntry>{},
                                 owner().get(), 0));
        // Without a channel there is no time base; this shows as a null pointer, a rate of -1 and
        // a count of 1, the single value of a constant.
        EXPECT_EQ(program.timeBase(), nullptr);
        EXPECT_EQ(program.timeBaseRate(), -1.0);
        EXPECT_EQ(program.timeBaseCount(), 1);
        EXPECT_FALSE(program.isComplex());
        lumo::MathVM vm;
        lumo::MathValueBlock result;
        // No seek comes first, since there is no time base to position.
        vm.execute(result, program, 1);
        EXPECT_EQ(result.lanes[0], MathValue::ofReal(5));
    }

    MathProgram reads(context());
    Builder{reads}.channel("speed").end();
    // A program that reads a channel but has no layer to find it in makes bind() return false and
    // raises nothing.
    EXPECT_FALSE(reads.bind({}, owner().get(), 0));
}

TEST_F(BindFixture, BoundProgramReadsItsChannelsInTheirUnits)
{
    MathProgram program(context());
    // The units apply to the first read alone, so the sum mixes m/s with the channel's own km/h
    // and shows which of the two was converted.
    Builder{program}.channel("speed").units("m/s").channel("SPEED").op(MathOp::Add).end();
    const LogChannelPtr self = owner();
    ASSERT_TRUE(program.bind(layers({&main}), self.get(), 0));

    // Both names read the one channel, bound directly.
    const auto& code = program.instructions();
    EXPECT_EQ(code[0].op(), MathOp::PushChannel);
    EXPECT_EQ(code[2].op(), MathOp::PushChannel);
    // Equal operands mean that the two spellings found the same channel and that it was bound
    // once. Index 1 between them holds the unit conversion.
    EXPECT_EQ(code[0].operand.payload, code[2].operand.payload);
    // The names are kept as written, so both spellings are listed although they lead to one
    // channel.
    EXPECT_EQ(program.referencedChannels(), (std::set<korr::String>{"speed", "SPEED"}));
    EXPECT_EQ(program.owner(), self.get());
    ASSERT_NE(program.timeBase(), nullptr);
    EXPECT_EQ(program.timeBase()->channel()->name(), "speed");
    // A period of 10'000'000 ns is 100 samples per second.
    EXPECT_DOUBLE_EQ(program.timeBaseRate(), 100.0);
    EXPECT_EQ(program.timeBaseCount(), 4);

    lumo::MathVM vm;
    lumo::MathValueBlock result;
    // Moves to the second sample, so the first lane belongs to 72 km/h and not to 36.
    ASSERT_TRUE(program.seekTimeBase(1));
    vm.execute(result, program, 2);
    // 72 km/h is 20 m/s from the converted read, plus 72 from the plain one; the next lane is 108
    // km/h, giving 30 + 108.
    EXPECT_NEAR(result.lanes[0].realPayload(), 20.0 + 72.0, 1e-9);
    EXPECT_NEAR(result.lanes[1].realPayload(), 30.0 + 108.0, 1e-9);

    const LogChannelPtr speed = program.timeBase()->channel();
    EXPECT_TRUE(program.readsChannel(speed.get()));
    EXPECT_FALSE(program.readsChannel(self.get()));
    EXPECT_TRUE(program.inputsReady());
    std::vector<LogChannelPtr> sources;
    program.collectSources(sources);
    // Lists speed once, although the program reads it twice.
    EXPECT_EQ(sources, (std::vector<LogChannelPtr>{speed}));
    // Starts with a name the program does not use, to show that the copy replaces the contents and
    // does not add to them.
    std::set<korr::String> names{"other"};
    program.copyReferencedChannels(names);
    EXPECT_EQ(names, program.referencedChannels());
}

TEST_F(BindFixture, ChannelFailures)
{
    // The channel compiled is the owner itself.
    const std::vector<LayerEntry> entries = layers({&main});
    // Taken from the same entries that are bound below, so the owner is the very object that the
    // name lookup finds. Calling layers() again would open a new source with another speed
    // channel.
    const LogChannelPtr speed = entries.front().source->channelByName("speed");
    MathProgram self(context());
    Builder{self}.channel("speed").integer(1).op(MathOp::Add).end();
    EXPECT_EQ(failureOf([&] { self.bind(entries, speed.get(), 0); }),
              "Recursive channel reference [speed]");

    MathProgram missing(context());
    Builder{missing}.channel("nosuch").end();
    EXPECT_EQ(failureOf([&] { missing.bind(layers({&main}), owner().get(), 0); }),
              "Layer '1' does not have a channel named 'nosuch'");

    // A layered program reads every layer: the second lacks the channel.
    MathProgram layered(context());
    Builder{layered}.integer(2).op(MathOp::LayerBegin).channel("fast").op(MathOp::LayerEnd).end();
    EXPECT_EQ(failureOf([&] {
                  layered.bind(layers({&main, &second}), owner().get(), 0);
              }),
              "Layer '2' does not have a channel named 'fast'");

    MathProgram noSource(context());
    Builder{noSource}.channel("speed").end();
    // An entry made by default has no source; that is reported with its layer number before a
    // channel is looked up in it.
    EXPECT_EQ(failureOf([&] { noSource.bind({LayerEntry()}, owner().get(), 0); }),
              "Layer '1' has no source");

    // A channel that does not compile makes the bind fail quietly.
    MathProgram notCompiled(context());
    Builder{notCompiled}.channel("speed").call("integrate", 1).end();
    std::vector<korr::String> compiled;
    // Installed before bind(), which calls it for the channel the program reads. Recording the
    // names shows that it was asked once, for speed, and its false result must stop the bind.
    notCompiled.setChannelCompiler([&](lumo::LogChannel& channel) {
        compiled.push_back(channel.name());
        return false;
    });
    EXPECT_FALSE(notCompiled.bind(layers({&main}), owner().get(), 0));
    EXPECT_EQ(compiled, (std::vector<korr::String>{"speed"}));
    // A range whose first index lies past its last is empty, which is what remains for a call when
    // the bind did not finish.
    const lumo::MathRange none = notCompiled.argumentRange(2);
    EXPECT_GT(none.first, none.last);
}

// The order of the reads matters: speed and varying give a different time base each way round.
// Against varying, speed wins by its fixed rate; against speed, varying wins with 6 samples to 4.
// Between two fixed rates the faster wins in either order.
TEST_F(BindFixture, TimeBaseChoice)
{
    struct Case
    {
        std::vector<const char*> channels;
        const char* timeBase;
    } cases[] = {
        {{"varying", "speed"}, "speed"},   // fixed over variable
        {{"speed", "varying"}, "varying"}, // more samples
        {{"speed", "fast"}, "fast"},       // the faster of two fixed rates
        {{"fast", "speed"}, "fast"},       {{"varying"}, "varying"},
    };
    for (const Case& c : cases) {
        MathProgram program(context());
        Builder builder{program};
        for (const char* name : c.channels)
            builder.channel(name);
        // One Add fewer than there are channels, so a single value is left on the stack.
        for (std::size_t i = 1; i < c.channels.size(); ++i)
            builder.op(MathOp::Add);
        builder.end();
        ASSERT_TRUE(program.bind(layers({&main}), owner().get(), 0));
        ASSERT_NE(program.timeBase(), nullptr);
        EXPECT_EQ(program.timeBase()->channel()->name(), c.timeBase);
    }
}

TEST_F(BindFixture, FixedRateWithoutAPeriodHasNoFrequency)
{
    const auto source = mathtest::openMemorySource(main);
    // Changed on the source itself before binding. The entry below is made from the same source,
    // so the program sees a fixed rate whose period is 0.
    source->channelByName("speed")->description()->setRate(
        lumo::LogRate(lumo::LogRate::Fixed, korr::RationalS64{0, 1}));
    MathProgram program(context());
    Builder{program}.channel("speed").end();
    ASSERT_TRUE(program.bind({LayerEntry(source)}, owner().get(), 0));
    // The frequency is the inverse of the period, which a period of 0 does not have, so the rate
    // is -1 as for a program without a time base.
    EXPECT_EQ(program.timeBaseRate(), -1.0);
}

// Covers the ways to a time base that is no channel of the log: an interval given by the owner,
// one derived from the channels, and a function that needs evenly spaced samples even though the
// owner did not ask for resampling.
TEST_F(BindFixture, InternalFixedRateTimeBase)
{
    struct Case
    {
        const char* text;
        bool resample;
        double resampleMs;
        std::vector<const char*> channels;
        const char* call;
        lumo::TimeValue interval;
    } cases[] = {
        {"10 ms asked", true, 10.0, {"varying"}, nullptr, 10'000'000},
        {"0.5 ms asked", true, 0.5, {"speed"}, nullptr, 500'000},
        // Derived: 2 ms per sample gives 0.1 ms (the figure starts at 0.1 ms).
        {"derived over 2 ms", true, 0.0, {"fast"}, nullptr, 100'000},
        // A filter over a variable-rate channel needs a fixed rate.
        {"fixed rate needed", false, 0.0, {"varying"}, "filter_lp", 100'000},
    };
    for (const Case& c : cases) {
        MathProgram program(context());
        Builder builder{program};
        builder.channel(c.channels.front());
        // The filter takes the channel and one more argument, here 10, hence a count of 2.
        if (c.call)
            builder.integer(10).call(c.call, 2);
        builder.end();
        ASSERT_TRUE(program.bind(layers({&main}), owner(c.resample, c.resampleMs).get(), 0))
            << c.text;
        const LogChannelPtr& base = program.timeBaseChannel();
        ASSERT_NE(base, nullptr) << c.text;
        // The program must run on the internal channel and not just hold it beside a time base
        // taken from the log.
        ASSERT_EQ(program.timeBase()->channel(), base) << c.text;
        const lumo::LogChannelInfoPtr d = base->description();
        EXPECT_EQ(d->name, "{8D858F0F-7FFD-4c9f-B6EB-94B76740F91A}");
        EXPECT_EQ(d->flags &
                      (lumo::LogChannelInfo::kMathChannel | (1u << 5) | (1u << 18) | (1u << 19)),
                  0u);
        EXPECT_EQ(base->rate().periodTime(), c.interval) << c.text;
        lumo::TimeValue duration = 0;
        // The length comes from the channels the program reads, up to the latest end among them,
        // and not from the whole log.
        for (const char* name : c.channels) {
            lumo::TimeValue end = 0;
            program.layerRecord(0).source->channelByName(name)->endTime(end);
            duration = std::max(duration, end);
        }
        // Integer division, so a rest shorter than one interval adds no sample.
        EXPECT_EQ(program.timeBaseCount(), duration / c.interval) << c.text;
        // The interval is in nanoseconds: 500'000 gives 2000 samples per second.
        EXPECT_DOUBLE_EQ(program.timeBaseRate(), 1e9 / double(c.interval)) << c.text;
        EXPECT_TRUE(program.readsChannel(base.get()));
    }

    // Without channels the owner's log gives the duration.
    MathProgram constant(context());
    // There is no channel to take an end time from, so the count is the duration of the log
    // divided by the 5 ms interval, 5'000'000 ns.
    Builder{constant}.integer(1).end();
    ASSERT_TRUE(constant.bind(layers({&main}), owner(true, 5.0).get(), 0));
    ASSERT_NE(constant.timeBaseChannel(), nullptr);
    EXPECT_EQ(constant.timeBaseCount(), main.duration / 5'000'000);
}

TEST(MathProgramResample, IntervalsAndTheirBounds)
{
    // Converts milliseconds to nanoseconds. The next two checks use the limits themselves, which
    // are still accepted: 0.001 ms is 1'000 ns and 86'400'000 ms is one day.
    EXPECT_EQ(MathProgram::resampleInterval(10.0), 10'000'000);
    EXPECT_EQ(MathProgram::resampleInterval(0.001), 1'000);
    EXPECT_EQ(MathProgram::resampleInterval(86'400'000.0), 86'400'000'000'000);
    // Values just outside either limit, a negative one, and those that do not fit an integer. NaN
    // needs its own attention, because comparisons such as less-than and greater-than are false
    // for it and a plain range check can let it through.
    for (double refused :
         {1e-7, 0.0009, -1.0, 86'400'001.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        const std::string message = failureOf([&] { MathProgram::resampleInterval(refused); });
        // Finding the text at position 0 means that the message starts with it; the value printed
        // after it is not checked.
        EXPECT_EQ(message.rfind("Resample interval of ", 0), 0u) << refused;
        EXPECT_NE(message.find("is outside the range 0.001 ms to 86400000 ms"), std::string::npos)
            << message;
    }
    // Derived intervals: powers of ten near the mean spacing, at most 0.1 ms.
    EXPECT_EQ(MathProgram::derivedInterval({}), 100'000);
    // A spacing of 3'000 ns gives 1'000, the power of ten below it, so the derived time base is at
    // least as fine as the channel.
    EXPECT_EQ(MathProgram::derivedInterval(
                  {mathtest::fixedChannel("a", mathtest::doubles({1, 2, 3, 4}), 3'000, 72)}),
              1'000);
    // A spacing of zero is a case of its own and gives 1'000'000 ns, which is 1 ms.
    EXPECT_EQ(MathProgram::derivedInterval(
                  {mathtest::fixedChannel("a", mathtest::doubles({1, 2}), 0, 72)}),
              1'000'000);
}

TEST_F(BindFixture, RefusedResampleIntervalFailsTheBind)
{
    MathProgram program(context());
    Builder{program}.channel("speed").end();
    // The error about the interval must come out of bind() as an exception and not as a false
    // result. Only part of the text is compared.
    EXPECT_NE(failureOf([&] {
                  program.bind(layers({&main}), owner(true, 1e-12).get(), 0);
              }).find("Resample interval"),
              std::string::npos);
}

TEST_F(BindFixture, ComplexPrograms)
{
    // Makes a program of known length: one read, two instructions for each pair, an optional
    // Negate and ProgramEnd. With 15 pairs that is 1 + 30 + 1 = 32, or 33 with the Negate.
    const auto chain = [](MathProgram& program, int pairs, bool negate) {
        Builder builder{program};
        builder.channel("speed");
        for (int i = 0; i < pairs; ++i)
            builder.integer(1).op(MathOp::Add);
        if (negate)
            builder.op(MathOp::Negate);
        builder.end();
    };
    MathProgram short32(context());
    chain(short32, 15, false);
    // Counted before bind(), because binding merges each push of 1 with its Add. The 33
    // instructions below still make a complex program although fewer are left afterwards, so the
    // limit applies to the length before that: 32 is simple, 33 is complex.
    ASSERT_EQ(short32.instructions().size(), 32u);
    ASSERT_TRUE(short32.bind(layers({&main}), owner().get(), 0));
    EXPECT_FALSE(short32.isComplex());

    MathProgram long33(context());
    chain(long33, 15, true);
    ASSERT_EQ(long33.instructions().size(), 33u);
    ASSERT_TRUE(long33.bind(layers({&main}), owner().get(), 0));
    EXPECT_TRUE(long33.isComplex());

    MathProgram stateful(context());
    Builder{stateful}.channel("speed").call("integrate", 1).end();
    ASSERT_TRUE(stateful.bind(layers({&main}), owner().get(), 0));
    // Just three instructions long, so it is the stateful function that makes it complex.
    EXPECT_TRUE(stateful.isComplex());
    // The call is instruction 1 and its argument comes from instruction 0 alone, so the range
    // starts and ends at 0.
    EXPECT_EQ(stateful.argumentRange(1), (lumo::MathRange{0, 0}));

    MathProgram layered(context());
    Builder{layered}.integer(1).op(MathOp::LayerBegin).channel("speed").op(MathOp::LayerEnd).end();
    ASSERT_TRUE(layered.bind(layers({&main, &second}), owner().get(), 0));
    EXPECT_TRUE(layered.isComplex());
    EXPECT_TRUE(layered.usesDistance());
    EXPECT_TRUE(layered.usesLayers());
    // Slots stay slots in a layered program.
    EXPECT_EQ(layered.instructions()[2].op(), MathOp::PushChannelSlot);
}

TEST_F(BindFixture, LayerDistanceOrigins)
{
    // Distance grows by 10 every 10 ms, so a distance can be turned into a time in one's head. It
    // is added before layers() opens the log.
    main.addEvenly("Distance", "distance:m", 10'000'000, {0, 10, 20, 30});
    main.channels.back().period = 10'000'000;
    main.updateDuration();
    std::vector<LayerEntry> entries = layers({&main, &main});
    // Both layers need a distance channel before the bind; here the existing one is chosen by name
    // and none is computed.
    for (LayerEntry& entry : entries) {
        lumo::DistanceChannelOptions options;
        options.useExisting = true;
        options.existingNames = {"Distance"};
        entry.source->makeDistanceChannel(options);
    }
    // Set on the second layer only, so the first serves as the unshifted case.
    entries[1].reference.distanceOffset = 15.0;

    MathProgram program(context());
    Builder{program}.integer(2).op(MathOp::LayerBegin).channel("speed").op(MathOp::LayerEnd).end();
    ASSERT_TRUE(program.bind(entries, owner().get(), 1));
    EXPECT_TRUE(program.alignByDistance());
    ASSERT_NE(program.distance(), nullptr);
    EXPECT_EQ(program.distance()->channel()->name(), "Distance");
    EXPECT_EQ(program.layerRecord(0).startTime, 0);
    EXPECT_EQ(program.layerRecord(0).distanceOffset, 0.0);
    EXPECT_EQ(program.layerRecord(1).distanceOffset, 15.0);
    // Distance 15 lies halfway between 10 at 10 ms and 20 at 20 ms, which puts the start at 15 ms,
    // or 15'000'000 ns.
    EXPECT_EQ(program.layerRecord(1).startTime, 15'000'000);
    EXPECT_EQ(program.layerRecord(1).timeOffset, 15'000'000);

    // An offset needs the layer's distance channel.
    std::vector<LayerEntry> without = layers({&second, &second});
    without[1].reference.distanceOffset = 5.0;
    MathProgram offset(context());
    // The program reads no channel at all, so the failure comes from the offset alone: the second
    // log has no distance to measure it with.
    Builder{offset}.integer(2).op(MathOp::LayerBegin).integer(1).op(MathOp::LayerEnd).end();
    EXPECT_EQ(failureOf([&] { offset.bind(without, owner().get(), 0); }),
              "Invalid distance channel on layer 2");
}

TEST_F(BindFixture, CloneOfABoundProgram)
{
    MathProgram program(context());
    Builder{program}.channel("varying").units("km/h").end();
    // Resampling is asked for so that the program owns an internal time base, the part that a
    // clone must not share.
    ASSERT_TRUE(program.bind(layers({&main}), owner(true, 1.0).get(), 0));
    const std::unique_ptr<MathProgram> copy = program.clone();
    ASSERT_NE(copy->timeBaseChannel(), nullptr);
    // The clone has a channel object of its own but shares the description, which the next check
    // compares.
    EXPECT_NE(copy->timeBaseChannel(), program.timeBaseChannel());
    EXPECT_EQ(copy->timeBaseChannel()->description(), program.timeBaseChannel()->description());
    EXPECT_EQ(copy->timeBase()->channel(), copy->timeBaseChannel());
    EXPECT_EQ(copy->timeBaseCount(), program.timeBaseCount());
    EXPECT_EQ(copy->timeBaseRate(), program.timeBaseRate());
    EXPECT_TRUE(copy->readsChannel(copy->timeBaseChannel().get()));
    // Reading the original's internal channel would tie the two programs together, so the clone
    // must refer to its own copy only.
    EXPECT_FALSE(copy->readsChannel(program.timeBaseChannel().get()));

    lumo::MathVM vm;
    lumo::MathValueBlock mine;
    lumo::MathValueBlock theirs;
    // Both are moved to the same sample before either runs, then executed into separate blocks.
    // Equal lanes show that the clone carries the bound state and needs no bind() of its own.
    ASSERT_TRUE(program.seekTimeBase(4));
    ASSERT_TRUE(copy->seekTimeBase(4));
    vm.execute(mine, program, 8);
    vm.execute(theirs, *copy, 8);
    for (int lane = 0; lane < 8; ++lane)
        EXPECT_EQ(mine.lanes[lane], theirs.lanes[lane]) << lane;
}

TEST_F(BindFixture, ParsedTextsCompileOrFail)
{
    // All texts are bound to two layers, main as layer 1 and second as layer 2. That is why 'fast'
    // is found by integrate('speed' + 'fast') but not after layer(2).
    struct Case
    {
        const char* text;
        // Empty when the bind succeeds.
        const char* failure;
        bool complex;
        // The time base's channel; empty for none.
        const char* timeBase;
    } cases[] = {
        {"2 + 3 * 4", "", false, ""},
        {"'speed' + 'SPEED' * 2", "", false, "speed"},
        {"integrate('speed' + 'fast')", "", true, "fast"},
        {"('speed' > 40)[m] + 5[m]", "", false, "speed"},
        {"layer(1) 'speed' * 2", "", true, "speed"},
        {"layer(2) 'fast'", "Layer '2' does not have a channel named 'fast'", false, ""},
        {"abs(1, 2)", "Invalid number of arguments for function: 'abs'. 1 expected.", false, ""},
        {"nosuch('speed')", "Undefined function: 'nosuch'.", false, ""},
        {"5[furlongs]", "Undefined units: 'furlongs'.", false, ""},
        {"'speed'[s]", "Cannot convert between quantities: [speed] and [time]", false, ""},
        {"'nosuch' + 1", "Layer '1' does not have a channel named 'nosuch'", false, ""},
        {"gears * 2", "Undefined constant: 'gears'.", false, ""},
    };
    for (const Case& c : cases) {
        MathProgram program(context());
        const lumo::MathStatus parsed = lumo::parseMathProgram(c.text, program, nullptr, context());
        // Parsing must succeed for the failing texts too: unknown functions, units, constants and
        // channels are reported by bind(), not by the parser.
        ASSERT_TRUE(parsed.ok) << c.text << ": " << parsed.message.toStdString();
        // The assertion inside the lambda returns from the lambda only. A false result from bind()
        // is recorded as a test failure there, while an exception passes through to failureOf,
        // which turns it into the text compared below.
        const std::string failure = failureOf([&] {
            ASSERT_TRUE(program.bind(layers({&main, &second}), owner().get(), 0)) << c.text;
        });
        if (*c.failure) {
            EXPECT_EQ(failure, c.failure) << c.text;
            // A program whose bind failed is not examined further.
            continue;
        }
        EXPECT_EQ(failure, "no failure") << c.text;
        EXPECT_EQ(program.isComplex(), c.complex) << c.text;
        // An empty name stands for a program without a time base, such as 2 + 3 * 4.
        if (*c.timeBase) {
            ASSERT_NE(program.timeBase(), nullptr) << c.text;
            EXPECT_EQ(program.timeBase()->channel()->name(), c.timeBase) << c.text;
        } else {
            EXPECT_EQ(program.timeBase(), nullptr) << c.text;
        }
        EXPECT_EQ(program.instructions().back().op(), MathOp::ProgramEnd) << c.text;
        // The machine runs an instruction through its handler, so none may be left null after
        // binding, including those the optimiser has rewritten.
        for (const auto& instruction : program.instructions())
            EXPECT_NE(instruction.handler, nullptr) << c.text;
    }
}

} // namespace bindtest
