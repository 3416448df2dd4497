// What a data source does with math channels and its background work: the
// math sets, the distance channel (found, or made from speed or GPS, and
// given its statistics and lap-start table by a refresh), the
// changes offered to every channel, and the processing queue its channels
// go through while it is open and active.
#include "analysis/logdata/LogDataSource.h"

#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/LogDataSourceGlobal.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/tests/GatedWork.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace logdatasourcemathtest {

using lumo::DistanceChannelOptions;
using lumo::LogChannel;
using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogChannelPtr;
using lumo::LogDataSource;
using lumo::test::FakeMathChannel;
using lumo::test::FakeMathFactory;
using lumo::test::FakeSource;
using lumo::test::fixedChannel;
using lumo::test::RecordingHost;
using MathSet = LogDataSource::MathSet;
using Names = std::vector<std::string>;

// Changes the description it is given and hands back the same pointer, so a call can wrap
// fixedChannel inside a list. The quantity "q" is a filler; the tests that read a unit back
// compare the unit text or expect the quantity "distance".
LogChannelInfoPtr withUnit(LogChannelInfoPtr d, const char* unit)
{
    d->setNativeUnit(korr::units::UnitRef(unit, "q"));
    return d;
}

// Sets the name and the script and leaves the flags as create() gives them, which includes being
// enabled. Tests that need the math, adjustment or disabled state change the flags themselves
// afterwards.
LogChannelInfoPtr mathDescription(const char* name, const char* script)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = korr::String(name);
    d->script = korr::String(script);
    return d;
}

// Keeps the order of the channels, so a comparison with a Names list checks their order as well as
// which ones are there.
Names names(const std::vector<LogChannelPtr>& channels)
{
    Names out;
    for (const LogChannelPtr& c : channels)
        out.push_back(c->name().ToStdString());
    return out;
}

// A source with a math library stand-in as its factory.
class SourceMathTest : public ::testing::Test
{
protected:
    // Shared with the source, so a test can read the compile and clear counters and change how
    // later channels are made while the source uses the same factory.
    std::shared_ptr<FakeMathFactory> maths = std::make_shared<FakeMathFactory>();
    RecordingHost host;
    // Declared last because its initializer uses both members above. Members are destroyed in
    // reverse order, so the source also goes before the host it points to.
    korr::RCPtr<FakeSource> source{new FakeSource(&host, lumo::test::servicesWith(maths))};

    // Returns void because the fatal gtest assertions need that. The descriptions must be in place
    // before openFile, which builds the channels from them.
    void open(std::vector<LogChannelInfoPtr> descriptions)
    {
        source->descriptions = std::move(descriptions);
        ASSERT_TRUE(source->openFile("a.log", nullptr));
    }
};

// ---- Math sets ----

// The message of the exception the call throws, or "no exception".
std::string exceptionOf(const std::function<void()>& call)
{
    // Catches korr::Exception and nothing else, so another exception type reaches gtest and fails
    // the test. A call that does not throw yields a text that cannot equal the expected message,
    // which makes the mismatch readable.
    try {
        call();
    } catch (const korr::Exception& e) {
        return e.message().ToStdString();
    }
    return "no exception";
}

TEST(SourceMathWithoutAFactory, WhatNeedsAMathChannelIsAnErrorTheRestWorks)
{
    const std::string refused = lumo::kNoMathChannelFactoryText;
    // The first way to need the factory: the log's own description carries the math flag.
    LogChannelInfoPtr math = fixedChannel("Math", 10);
    math->flags |= LogChannelInfo::kMathChannel;
    // A channel whose source chain holds a math channel (sources are held
    // weakly: the test keeps the math channel).
    LogChannelInfoPtr mathSource = mathDescription("m", "1");
    mathSource->flags |= LogChannelInfo::kMathChannel;
    // The derived description has no math flag set on itself here; the flag sits on its source.
    // The refusal therefore has to come from following the source chain, not from a look at the
    // channel's own flags.
    LogChannelInfoPtr derived = fixedChannel("Derived", 10);
    derived->setSource(mathSource);
    // Each row needs a math channel for a different reason: a flagged description, a separate
    // definition, or a flagged source further down the chain. All of them must end in the same
    // message.
    const struct
    {
        const char* what;
        std::vector<LogChannelInfoPtr> descriptions;
        std::vector<LogChannelInfoPtr> definitions;
    } refusals[] = {
        {"a math channel", {math, fixedChannel("RPM", 10)}, {}},
        {"a math definition", {fixedChannel("RPM", 10)}, {fixedChannel("Defined", 0, 0)}},
        {"a derived math channel", {derived}, {}},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        korr::RCPtr<FakeSource> source(new FakeSource(&host));
        source->descriptions = c.descriptions;
        source->mathDefinitions = c.definitions;
        EXPECT_EQ(exceptionOf([&] { source->openFile("a.log", nullptr); }), refused);
        // A refused open leaves nothing half done: the source counts as closed and the host has
        // not been told of any change.
        EXPECT_FALSE(source->isOpen());
        EXPECT_TRUE(host.calls.empty());
    }

    // A log of data channels opens; a math set or a made distance does not.
    RecordingHost host;
    korr::RCPtr<FakeSource> source(new FakeSource(&host));
    source->descriptions = {fixedChannel("RPM", 10), fixedChannel("Speed", 10)};
    ASSERT_TRUE(source->openFile("a.log", nullptr));
    EXPECT_EQ(source->mathChannelFactory(), nullptr);
    // The three internal channels come first, then the log's channels in the order of their
    // descriptions.
    EXPECT_EQ(names(source->channelsState()->all),
              (Names{":Time", ":LapTime", ":Lap", "RPM", "Speed"}));
    // The set is refused as a whole, and the check after it shows that the published state still
    // has an empty set B.
    EXPECT_EQ(
        exceptionOf([&] { source->setMathSet(MathSet::B, {mathDescription("m", "1")}, nullptr); }),
        refused);
    EXPECT_TRUE(source->channelsState()->mathSetB.empty());
    EXPECT_FALSE(source->setMathSet(MathSet::B, {}, nullptr)) << "an empty set needs no factory";
    DistanceChannelOptions speed;
    speed.integrateSpeed = true;
    speed.speedNames = {"Speed"};
    EXPECT_EQ(exceptionOf([&] { source->makeDistanceChannel(speed); }), refused);
    // With no channel of that name there is no expression to build, so the call returns null
    // before a factory matters. The same options with "Speed" threw just above.
    speed.speedNames = {"none"};
    EXPECT_EQ(source->makeDistanceChannel(speed), nullptr) << "nothing to make: no error";
    // Refreshing and closing must also get through without a factory, since they run for every
    // log, with or without math channels.
    source->refreshChannels();
    source->closeFile();
}

TEST_F(SourceMathTest, AMathSetKeepsItsChannelsByKeyAndDropsTheRest)
{
    open({fixedChannel("RPM", 10)});

    const LogChannelInfoPtr plain = mathDescription("plain", "'RPM'*2");
    const LogChannelInfoPtr layered = mathDescription("layered", "layer(1)");
    // Disabled by clearing one flag, so the enabled state is the one reason for this description
    // to be dropped: its script "1" reads no layers.
    LogChannelInfoPtr off = mathDescription("off", "1");
    off->flags &= ~LogChannelInfo::kEnabled;
    // An adjustment comes with no script of its own; the source gives it one made from its name,
    // here "adjusted(adj)".
    LogChannelInfoPtr adjustment = mathDescription("adj", "");
    adjustment->flags |= LogChannelInfo::kAdjustment;

    // Four descriptions go in and two channels come out: "layered" reads layers and "off" is
    // disabled. True means that the set changed.
    EXPECT_TRUE(source->setMathSet(MathSet::B, {plain, layered, off, adjustment}, nullptr));
    auto state = source->channelsState();
    EXPECT_EQ(names(state->mathSetB), (Names{"plain", "adj"}))
        << "a log's own source takes what reads no layers, enabled";
    EXPECT_EQ(state->mathSetB[1]->description()->script, "adjusted(adj)");
    EXPECT_EQ(source->channelByName("plain"), state->mathSetB[0]);
    // The front of the list is where ":Time" stands when there is no math set, so set B goes ahead
    // of the internal channels too.
    EXPECT_EQ(names(state->all).front(), "plain") << "set B comes before the data";
    const LogChannelPtr kept = state->mathSetB[0];
    const int compiled = maths->compiles.load();
    // One compile for each of the two kept channels is the least there can be. The bound is open
    // upwards so that a further compile of the same script does not fail the test.
    EXPECT_GE(compiled, 2);

    // The list is shorter than the first one, but it lacks just the two descriptions that were
    // dropped then. What counts is the set that results, not the list passed in.
    EXPECT_FALSE(source->setMathSet(MathSet::B, {plain, adjustment}, nullptr))
        << "the same descriptions change nothing";
    EXPECT_EQ(source->channelsState()->mathSetB[0], kept);

    // The edit goes into a copy. Changing "plain" itself would alter a description already handed
    // to the source, and the comparison of old and new might then see no difference.
    LogChannelInfoPtr edited = plain->cloneWithSensor();
    edited->script = "'RPM'*3";
    // The script is not part of the key, so the edited description finds the existing channel and
    // updates it. "adj" is missing from this list and therefore goes.
    EXPECT_TRUE(source->setMathSet(MathSet::B, {edited}, nullptr));
    state = source->channelsState();
    ASSERT_EQ(state->mathSetB.size(), 1u);
    EXPECT_EQ(state->mathSetB[0], kept) << "the same key takes the new description";
    EXPECT_EQ(kept->description()->script, "'RPM'*3");
    EXPECT_EQ(source->channelByName("adj"), nullptr);

    // The test's own pointer keeps the channel object alive after the set is emptied; isSourceGone
    // tells that the source has let go of it.
    EXPECT_TRUE(source->setMathSet(MathSet::B, {}, nullptr));
    EXPECT_TRUE(kept->isSourceGone());
    EXPECT_TRUE(source->channelsState()->mathSetB.empty());
}

TEST(SourceMathGlobal, TheGlobalSourceTakesOnlyWhatReadsLayers)
{
    korr::RCPtr<lumo::LogDataSourceGlobal> global(new lumo::LogDataSourceGlobal(
        nullptr, lumo::test::servicesWith(std::make_shared<FakeMathFactory>())));
    global->setProcessingQueue(&lumo::test::quietQueue());
    ASSERT_TRUE(global->openFile("", nullptr));
    // The mirror image of a log's own source: here the script that reads a layer stays and the
    // plain one is dropped.
    EXPECT_TRUE(global->setMathSet(
        MathSet::C, {mathDescription("plain", "1"), mathDescription("layered", "layer(2)")},
        nullptr));
    EXPECT_EQ(names(global->channelsState()->mathSetC), (Names{"layered"}));
}

// ---- Distance ----

struct DistanceCase
{
    // The label shown by SCOPED_TRACE when a case fails.
    const char* what;
    DistanceChannelOptions options;
    std::string script;
};

// Candidate names match without regard to case: "speed" finds "Speed" and "lat" finds "Lat". The
// script then uses the channel's own spelling.
TEST(SourceDistance, SpeedAndGpsExpressions)
{
    DistanceChannelOptions speed;
    speed.integrateSpeed = true;
    DistanceChannelOptions gps;
    gps.useGps = true;
    gps.latitudeNames = {"lat"};
    gps.longitudeNames = {"Lon"};
    gps.gpsDefaultUnit = "deg";

    // Takes the options by value, so a change made for one case does not leak into the base
    // options or into the next case.
    const auto with = [](DistanceChannelOptions o, auto change) {
        change(o);
        return o;
    };
    // A value is read in the channel's unit and converted when that differs from the one needed:
    // km/h gives [km/h][m/s], m/s gives just [m/s]. A channel without a unit takes the default
    // from the options, so "W" becomes [mph][m/s], and without a default it is taken as m/s. In
    // the GPS cases "Lat" has rad and needs no conversion, while "Lon" has no unit and takes deg.
    const DistanceCase cases[] = {
        {"a speed in km/h", with(speed, [](auto& o) { o.speedNames = {"speed"}; }),
         "integrate('Speed'[km/h][m/s])"},
        {"a speed in m/s", with(speed, [](auto& o) { o.speedNames = {"V"}; }),
         "integrate('V'[m/s])"},
        {"no unit, no default", with(speed, [](auto& o) { o.speedNames = {"W"}; }),
         "integrate('W'[m/s])"},
        {"no unit, a default",
         with(speed,
              [](auto& o) {
                  o.speedNames = {"W"};
                  o.speedDefaultUnit = "mph";
              }),
         "integrate('W'[mph][m/s])"},
        {"the first candidate found",
         with(speed,
              [](auto& o) {
                  o.speedNames = {"none", "v"};
              }),
         "integrate('V'[m/s])"},
        {"GPS without validity", gps,
         "integrate_sum(gps_haversine_delta('Lon'[deg][rad],'Lat'[rad],1000))"},
        {"GPS with validity", with(gps, [](auto& o) { o.validityNames = {"Fix"}; }),
         "integrate_sum(if(prev('Fix'),gps_haversine_delta('Lon'[deg][rad],'Lat'[rad],1000),0))"},
        {"no existing channel, then speed",
         with(speed,
              [](auto& o) {
                  o.useExisting = true;
                  o.existingNames = {"Odometer"};
                  o.speedNames = {"V"};
              }),
         "integrate('V'[m/s])"},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new factory and source for each case, so the compile counter starts at zero and no
        // distance channel is left from the case before.
        const auto maths = std::make_shared<FakeMathFactory>();
        RecordingHost host;
        korr::RCPtr<FakeSource> source(new FakeSource(&host, lumo::test::servicesWith(maths)));
        source->descriptions = {withUnit(fixedChannel("Speed", 10), "km/h"),
                                withUnit(fixedChannel("V", 10), "m/s"),
                                fixedChannel("W", 10),
                                withUnit(fixedChannel("Lat", 10), "rad"),
                                fixedChannel("Lon", 10),
                                fixedChannel("Fix", 10)};
        ASSERT_TRUE(source->openFile("a.log", nullptr));

        const LogChannelPtr made = source->makeDistanceChannel(c.options);
        ASSERT_TRUE(made);
        const LogChannelInfoPtr d = made->description();
        EXPECT_EQ(d->script.ToStdString(), c.script);
        EXPECT_EQ(d->name, "Calculated Distance");
        EXPECT_EQ(d->unitForValues(), korr::units::UnitRef("m", "distance"));
        // Masks out the four flags that matter here; other flags may have any value. Bit 18 is the
        // mark of the distance source, which an existing channel gets as well.
        const std::uint32_t bits = (1u << 1) | (1u << 5) | (1u << 18) | (1u << 19);
        EXPECT_EQ(d->flags & bits, bits);
        EXPECT_EQ(d->interpolation, lumo::LCInterpolation::Linear);
        EXPECT_EQ(d->interpolate, lumo::LCInterpolation::Linear);
        // The same channel must be reachable three ways: as the current distance, as the made one
        // in the published state, and by its name.
        EXPECT_EQ(source->distanceChannel(), made);
        EXPECT_EQ(source->channelsState()->madeDistance, made);
        EXPECT_EQ(source->channelByName("Calculated Distance"), made);
        EXPECT_GE(maths->compiles.load(), 1);
    }
}

// Names stand between single quotes in a script, so a name with an apostrophe would end too early.
// Such a name, and one with a letter outside ASCII, is replaced by the channel's key text.
TEST_F(SourceMathTest, NamesThatAQuoteWouldBreakGoInByTheirKeyText)
{
    open({fixedChannel("Rider's speed", 10), fixedChannel("Vitesse \u00e9", 10)});
    for (const char* name : {"Rider's speed", "Vitesse \u00e9"}) {
        const LogChannelPtr channel = source->channelByName(korr::String::FromUTF8(name));
        ASSERT_TRUE(channel) << name;
        EXPECT_EQ(LogDataSource::expressionName(*channel), channel->keyText());
        EXPECT_EQ(source->channelByName(LogDataSource::expressionName(*channel)), channel)
            << "the key text finds the channel";
    }
    DistanceChannelOptions options;
    options.integrateSpeed = true;
    // Found despite the lower case. The channel has no unit and there is no default, so the script
    // ends in [m/s].
    options.speedNames = {"rider's speed"};
    const LogChannelPtr made = source->makeDistanceChannel(options);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->description()->script,
              "integrate('" + source->channelByName("Rider's speed")->keyText() + "'[m/s])");
}

TEST_F(SourceMathTest, AnExistingDistanceChannelTakesTheUnitWhenItHasNone)
{
    // Replaces the fixture's source before anything is opened. With no factory, a result can come
    // from an existing channel and not from a made one.
    source = new FakeSource(&host); // no factory: an existing channel needs none
    open({fixedChannel("Distance", 10), withUnit(fixedChannel("Odo", 10), "km")});
    DistanceChannelOptions options;
    options.useExisting = true;
    // Used for "Distance", which has no unit. "Odo" has km and keeps it, so the option fills a gap
    // and does not convert or override.
    options.existingUnit = "mi";
    options.integrateSpeed = true;
    options.speedNames = {"Distance"};

    // Both spellings differ in case from the channel names, and the candidate "none" in front must
    // be skipped, not end the search.
    for (const char* name : {"distance", "ODO"}) {
        options.existingNames = {"none", name};
        host.calls.clear();
        const LogChannelPtr found = source->makeDistanceChannel(options);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found, source->distanceChannel());
        EXPECT_TRUE(found->description()->flags & (1u << 18)) << "marked as the distance source";
        EXPECT_EQ(source->channelsState()->madeDistance, nullptr);
    }
    EXPECT_EQ(source->channelByName("Distance")->description()->unitForValues(),
              korr::units::UnitRef("mi", "distance"));
    EXPECT_EQ(source->channelByName("Odo")->description()->unitForValues().unit, "km")
        << "a unit it has stays";

    // The speed options have been set all along; useExisting kept them from being reached. Now
    // they lead to a made channel, which needs the factory, and the failure must not clear the
    // distance found in the last round.
    options.useExisting = false;
    EXPECT_EQ(exceptionOf([&] { source->makeDistanceChannel(options); }),
              std::string(lumo::kNoMathChannelFactoryText))
        << "without the math library a distance is never made";
    EXPECT_NE(source->distanceChannel(), nullptr) << "the found one stays";
}

TEST_F(SourceMathTest, TheSameExpressionKeepsTheChannelAndANewOneReplacesIt)
{
    open({withUnit(fixedChannel("V", 10), "m/s"), withUnit(fixedChannel("S", 10), "km/h")});
    DistanceChannelOptions options;
    options.integrateSpeed = true;
    options.speedNames = {"V"};
    const LogChannelPtr first = source->makeDistanceChannel(options);
    ASSERT_TRUE(first);
    // Holds the published state by pointer. Finding the same pointer after the second call shows
    // that no new state was put in its place.
    const auto state = source->channelsState();

    EXPECT_EQ(source->makeDistanceChannel(options), first);
    EXPECT_EQ(source->channelsState(), state) << "nothing published";
    EXPECT_FALSE(first->isSourceGone());

    // Another speed channel gives another script, and a different script means a new channel, not
    // an update of the old one.
    options.speedNames = {"S"};
    const LogChannelPtr second = source->makeDistanceChannel(options);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->isSourceGone()) << "the replaced made channel";
    for (const LogChannelPtr& c : source->channelsState()->all)
        EXPECT_NE(c, first);
    EXPECT_EQ(static_cast<FakeMathChannel&>(*second).offers.load(), 1)
        << "every channel is offered the previous distance channel";

    // A made channel without samples that waits for nothing is no distance.
    maths->madeDirty = false;
    options.speedNames = {"V"};
    // The rejected channel does not bring the previous one back: the source ends with no distance
    // at all, and the channel it had is released.
    EXPECT_EQ(source->makeDistanceChannel(options), nullptr);
    EXPECT_EQ(source->distanceChannel(), nullptr);
    EXPECT_TRUE(second->isSourceGone());
}

// ---- Changes and closing ----

TEST(SourceDistance, RefreshingGivesTheDistanceChannelItsStatisticsAndItsLapStarts)
{
    using lumo::TimeValue;
    // Times are in nanoseconds, so this is one millisecond.
    constexpr TimeValue kMs = 1'000'000;
    // 2 s of distance, 10 m every 100 ms; laps from 500 ms and 1200 ms.
    lumo::test::MemoryLog log;
    std::vector<double> metres;
    // 21 samples from 0 m at 0 ms to 200 m at 2000 ms. The laps at 500 ms and 1200 ms therefore
    // begin at 50 m and 120 m, the borders the cases below turn on.
    for (int i = 0; i <= 20; ++i)
        metres.push_back(10.0 * i);
    log.addEvenly("Odometer", "distance:m", 100 * kMs, metres);
    log.laps = {500 * kMs, 1200 * kMs};
    log.duration = 2000 * kMs;
    // As while the log file loads: the host hands out no laps yet.
    RecordingHost host;
    korr::RCPtr<lumo::test::MemoryLogSource> source(new lumo::test::MemoryLogSource(&host, log));
    source->setProcessingQueue(&lumo::test::quietQueue());
    ASSERT_TRUE(source->openFile("run.mem", nullptr));
    DistanceChannelOptions options;
    options.useExisting = true;
    options.existingNames = {"Odometer"};
    const LogChannelPtr distance = source->makeDistanceChannel(options);
    ASSERT_TRUE(distance);
    const auto metresValue = [](double m) { return korr::TypedNumber::fromDouble(m); };
    // Zero is also a valid lap start, so this check has meaning just because 100 m gives 500 ms
    // after the refresh.
    EXPECT_EQ(distance->timeAtValue(metresValue(100.0)), 0) << "no table before the refresh";
    EXPECT_TRUE(source->anyChannelNeedsStatistics());

    source->refreshChannels();
    EXPECT_EQ(distance->statistics().range, (std::pair<double, double>(0.0, 200.0)));
    struct Case
    {
        double metres;
        TimeValue lapStart;
    };
    // The answer is the start of the lap that holds the distance, not the moment it was reached:
    // 100 m is passed at 1000 ms, but its lap began at 500 ms. A border belongs to the lap it
    // opens (49.9 gives 0, 50.0 gives 500 ms). Values below the range give 0 and values above it
    // the last lap.
    for (const Case& c :
         {Case{-5.0, 0}, Case{0.0, 0}, Case{49.9, 0}, Case{50.0, 500 * kMs}, Case{100.0, 500 * kMs},
          Case{120.0, 1200 * kMs}, Case{190.0, 1200 * kMs}, Case{500.0, 1200 * kMs}}) {
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(distance->timeAtValue(metresValue(c.metres)), c.lapStart);
    }
    // A lap of an integer distance finds its start too.
    EXPECT_EQ(distance->timeAtValue(korr::TypedNumber::fromInt64(60)), 500 * kMs);
    source->closeFile();
}

TEST_F(SourceMathTest, AChangedChannelIsOfferedToEveryOtherChannelThenTheHost)
{
    open({fixedChannel("RPM", 10)});
    source->setMathSet(MathSet::B, {mathDescription("a", "1"), mathDescription("b", "2")}, nullptr);
    const auto state = source->channelsState();
    // Forgets the calls made by opening and by setting the math set, so the list below holds what
    // this one change causes.
    host.calls.clear();
    source->channelChanged(state->mathSetB[0].get());
    EXPECT_EQ(static_cast<FakeMathChannel&>(*state->mathSetB[0]).offers.load(), 0)
        << "not offered to itself";
    EXPECT_EQ(static_cast<FakeMathChannel&>(*state->mathSetB[1]).offers.load(), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"channelChanged"}));

    // The state taken earlier still holds the channels after the close, which lets the loop below
    // ask each of them whether its source is gone.
    source->closeFile();
    EXPECT_EQ(maths->cleared.load(), 6)
        << "every channel forgets its program (three internal, RPM, a and b)";
    for (const LogChannelPtr& c : state->all)
        EXPECT_TRUE(c->isSourceGone());
}

// ---- Background processing ----

TEST(SourceProcessing, ChannelsAreQueuedWhileOpenAndActiveAndDroppedOnClose)
{
    // Declared before the queue whose work uses it, so it is destroyed after the queue. The source
    // comes later still and goes first.
    lumo::test::Gate gate;
    // A single worker makes the queue's content exact: one channel is held at the gate and the
    // rest stay in the list, in order.
    lumo::ChannelProcessingQueue queue(1, lumo::test::gatedWork(gate));
    RecordingHost host;
    host.recording = false;
    korr::RCPtr<FakeSource> source(new FakeSource(&host));
    source->setProcessingQueue(&queue);
    source->descriptions = {fixedChannel("A", 10), fixedChannel("B", 10), fixedChannel("C", 10)};

    // Built by hand because a source that is not open has no channels of its own to offer.
    source->queueChannel(new LogChannel(fixedChannel("closed", 10), source.get()));
    EXPECT_TRUE(queue.queuedChannels().empty()) << "nothing while the source is not open";

    ASSERT_TRUE(source->openFile("a.log", nullptr));
    // Without this wait the worker might not have taken ":Time" yet, and the list below would have
    // one entry more.
    gate.waitStarted(1);
    EXPECT_EQ(names(queue.queuedChannels()), (Names{":LapTime", ":Lap", "A", "B", "C"}))
        << "the others wait while a worker is busy (the first, :Time, is taken)";

    // Going inactive drops everything waiting, and a channel offered during that time is not
    // remembered for later.
    source->setActive(false);
    EXPECT_TRUE(queue.queuedChannels().empty());
    source->queueChannel(source->channelByName("A"));
    EXPECT_TRUE(queue.queuedChannels().empty()) << "nothing while inactive";

    // Six channels: three internal ones and A, B and C. Each is either waiting or with the worker,
    // and a cancelled run that still counts as busy can push the sum above six.
    source->setActive(true);
    // A cancelled worker may not have finished yet.
    EXPECT_GE(queue.queuedChannels().size() + queue.busyWorkers(), 6u) << "queued again";
    source->closeFile();
    // No wait is needed here as it was after the open, because closeFile returns after the worker
    // has finished.
    EXPECT_EQ(queue.busyWorkers(), 0u) << "close waits until no worker reads the file";
    EXPECT_TRUE(queue.queuedChannels().empty());
    EXPECT_EQ(gate.cancelled(), gate.started()) << "no work ran to its end";
}

} // namespace logdatasourcemathtest
