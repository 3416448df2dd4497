// Layers of a loaded log: lap labels in their rule order, lap ranges and
// alignment, the description, the x shift that signals only a change, and
// a layer that outlives its log file.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/tests/LogFileTesting.h"

#include <gtest/gtest.h>

using namespace lumo;
using lumo::test::LoadedLog;
using lumo::test::MemoryLog;

namespace layertest {

namespace {

// Times are integer nanoseconds, so bounds written as multiples of kSecond compare exactly, with
// no rounding.
constexpr TimeValue kSecond = kNanosecondsPerSecond;

// Four lap markers: five laps over a 10 s log.
MemoryLog fiveLaps()
{
    // The markers cut the log into laps of equal length: index i runs from 2i to 2i + 2 s, so
    // index 1 is 2 to 4 s and index 4 is 8 to 10 s. The ranges expected below follow from this.
    MemoryLog log;
    log.addEvenly("Speed", "speed:km/h", kSecond, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    log.laps = {2 * kSecond, 4 * kSecond, 6 * kSecond, 8 * kSecond};
    return log;
}

} // namespace

TEST(LapLabel, FollowsTheRulesInOrder)
{
    LoadedLog five(fiveLaps(), "five.qlo");
    // Without markers the log is a single lap, index 0, which is both the first and the last. Its
    // expected label "Out" shows that the first-lap rule is applied before the last-lap rule.
    MemoryLog single = fiveLaps();
    single.laps.clear();
    LoadedLog one(single, "one.qlo");
    ASSERT_TRUE(five.loaded && one.loaded);
    ASSERT_EQ(five.file->lapCount(), 5);
    ASSERT_EQ(one.file->lapCount(), 1);

    struct Case
    {
        LogFile* file;
        std::int32_t index;
        const char* label;
    };
    // Index 4 is "In" only because it is the last of five. Of the negative indexes just -1 means
    // the whole log; -2 gets the placeholder text.
    const Case cases[] = {
        {five.file.get(), -1, "All"},
        {five.file.get(), -2, "???"},
        {five.file.get(), 0, "Out"},
        {five.file.get(), 1, "Lap 1"},
        {five.file.get(), 3, "Lap 3"},
        {five.file.get(), 4, "In"},
        {one.file.get(), 0, "Out"},
        {one.file.get(), -1, "All"},
        // Without laps every index is the whole log.
        {nullptr, 2, "All"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LayerPtr layer(new Layer(c.file, c.index));
        EXPECT_EQ(lapLabel(*layer), korr::String(c.label));
    }
}

TEST(Layer, TakesItsLapRangeAndAlignsOnAReference)
{
    LoadedLog log(fiveLaps(), "five.qlo");
    ASSERT_TRUE(log.loaded);
    const LayerPtr second(new Layer(log.file.get(), 1));
    const LayerPtr fourth(new Layer(log.file.get(), 3));
    EXPECT_EQ(second->timeRange(), (TRange<TimeValue>{2 * kSecond, 4 * kSecond}));
    EXPECT_EQ(log.layer->timeRange(), (TRange<TimeValue>{0, 10 * kSecond}));
    // Outside the lap table: no range.
    EXPECT_EQ(LayerPtr(new Layer(log.file.get(), 9))->timeRange(), (TRange<TimeValue>{}));

    // The offset is the distance between the two starts: this lap begins at 6 s and the reference
    // at 2 s, which gives 4 s.
    fourth->alignTo(*second);
    EXPECT_EQ(fourth->referenceStart(), 2 * kSecond);
    EXPECT_EQ(fourth->startOffset(), 4 * kSecond);
    // Aligning a layer on itself clears the reference to 0 and does not leave its own start of 6 s
    // there.
    fourth->alignTo(*fourth);
    EXPECT_EQ(fourth->referenceStart(), 0);
    EXPECT_EQ(fourth->startOffset(), 0);

    // The description: the lap entry's first value (its duration), then the
    // shift; nothing from the table outside it.
    fourth->setXShift({5, 1.5});
    // Lap index 3 runs from 6 to 8 s, hence the 2 s duration. The whole-log layer has no entry in
    // the lap table, so its duration stays 0.
    EXPECT_EQ(fourth->description(), (LayerDescription{2 * kSecond, {5, 1.5}}));
    EXPECT_EQ(log.layer->description(), LayerDescription{});
}

TEST(Layer, SignalsAnXShiftOnlyWhenItChanges)
{
    LoadedLog log(fiveLaps(), "five.qlo");
    ASSERT_TRUE(log.loaded);
    std::vector<Layer*> signalled;
    // The layers report through a signal of their log file, so one connection hears the loaded
    // layer and the one created further down.
    log.file->layerChanged.connect([&](Layer* layer) { signalled.push_back(layer); });

    log.layer->setXShift({kSecond, 0.0});
    log.layer->setXShift({kSecond, 0.0});
    EXPECT_EQ(signalled, std::vector<Layer*>{log.layer.get()});
    // Either part counts; -0.0 equals 0.0 as a double.
    log.layer->setXShift({kSecond, 2.0});
    log.layer->setXShift({0, 2.0});
    log.layer->setXShift({0, 2.0});
    // The three signals are the first shift, the change of the distance part and the change of the
    // time part. Both repeated calls stay silent.
    EXPECT_EQ(signalled.size(), 3u);
    const LayerPtr zero(new Layer(log.file.get(), 0));
    // A new layer starts with a zero shift, so setting negative zero is no change.
    zero->setXShift({0, -0.0});
    EXPECT_EQ(signalled.size(), 3u);
}

TEST(Layer, ACopyKeepsTheLiveListenersOfItsSource)
{
    LoadedLog log(fiveLaps(), "five.qlo");
    ASSERT_TRUE(log.loaded);
    const LayerPtr source(new Layer(log.file.get(), 2));
    source->setXShift({kSecond, 0.0});
    int before = 0;
    int dead = 0;
    source->changed.connect([&](Layer*) { ++before; });
    {
        // The receiver dies at the end of this block, before the copy is made. Its connection must
        // end with it, or the later calls would run a handler whose receiver is gone.
        struct Receiver : korr::GuardedObject
        {
        } receiver;
        source->changed.connect(&receiver, [&](Layer*) { ++dead; });
    }
    const LayerPtr copy = source->copy();
    EXPECT_TRUE(*copy == *source);
    EXPECT_EQ(copy->timeRange(), source->timeRange());

    int after = 0;
    // Connected after the copying, so this listener belongs to the copy alone: firing the source
    // raises "before" to 2 and leaves "after" at 1.
    copy->changed.connect([&](Layer*) { ++after; });
    copy->changed(copy.get());
    EXPECT_EQ(before, 1);
    source->changed(source.get());
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(dead, 0);
}

TEST(Layer, EqualityIsLogLapAndShift)
{
    LoadedLog log(fiveLaps(), "five.qlo");
    // Same contents in a second log object: equality depends on which log a layer belongs to, not
    // on equal data.
    LoadedLog other(fiveLaps(), "other.qlo");
    const LayerPtr a(new Layer(log.file.get(), 2));
    const LayerPtr b(new Layer(log.file.get(), 2));
    EXPECT_TRUE(*a == *b);
    b->setXShift({0, 1.0});
    EXPECT_FALSE(*a == *b);
    EXPECT_FALSE(*a == *LayerPtr(new Layer(log.file.get(), 1)));
    EXPECT_FALSE(*a == *LayerPtr(new Layer(other.file.get(), 2)));
}

TEST(Layer, OutlivesItsLogFileWithItsLastRange)
{
    // Held by pointer so that the log can be destroyed in the middle of the test while the layer
    // lives on.
    auto log = std::make_unique<LoadedLog>(fiveLaps(), "five.qlo");
    ASSERT_TRUE(log->loaded);
    const LayerPtr lap(new Layer(log->file.get(), 2));
    lap->setXShift({7, 0.5});
    const LayerPtr keep = lap;
    log.reset();

    EXPECT_EQ(lap->logFile(), nullptr);
    EXPECT_EQ(lap->timeRange(), (TRange<TimeValue>{4 * kSecond, 6 * kSecond}));
    // With no log to read from, a refresh must keep the last known range and not reset it to an
    // empty one.
    lap->refreshRange();
    EXPECT_EQ(lap->timeRange(), (TRange<TimeValue>{4 * kSecond, 6 * kSecond}));
    // The lap index is still 2, but the missing log decides first, so the label is the whole-log
    // one. The description likewise loses its duration and keeps its shift.
    EXPECT_EQ(lapLabel(*lap), korr::String("All"));
    EXPECT_EQ(lap->description(), (LayerDescription{0, {7, 0.5}}));
    EXPECT_FALSE(lap->isLoaded());
    EXPECT_EQ(lap->name(), korr::String());
    // A shift without a log file is kept, and nothing is signalled.
    lap->setXShift({8, 0.5});
    EXPECT_EQ(lap->xShift(), (LayerXShift{8, 0.5}));
}

} // namespace layertest
