#include "app/calmodel/SimWaveform.h"

#include "core/foundation/archivexml/ArchiveXmlDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using korr::SimWaveform;
using korr::SimWaveformShape;

SimWaveform wave(SimWaveformShape shape, double phase = 0.0)
{
    SimWaveform w;
    w.waveShape = shape;
    w.wavePhase = phase;
    return w;
}

TEST(SimWaveform, WholePeriodsAdvanceAndTheRestWaits)
{
    SimWaveform w = wave(SimWaveformShape::SawUp);
    w.waveOutput = 9.0;
    EXPECT_EQ(w.step(49), 9.0); // no whole period yet: the old output
    EXPECT_EQ(w.step(1), 1.0);
    EXPECT_EQ(w.waveElapsedMs, 0.0);
    EXPECT_EQ(w.step(125), 3.0); // two periods, 25 ms pending
    EXPECT_EQ(w.waveElapsedMs, 25.0);
    EXPECT_EQ(w.step(25), 4.0);
}

TEST(SimWaveform, Shapes)
{
    const struct
    {
        SimWaveformShape shape;
        double phase;
        double elapsed;
        double output;
        double phaseAfter;
    } cases[] = {
        {SimWaveformShape::SawUp, 254.5, 50, 0.5, 0.5}, // fmod(255.5, 255)
        {SimWaveformShape::SawUp, 254.0, 50, 255, 255}, // lands on the maximum
        {SimWaveformShape::SawDown, 0.5, 50, 0, 0},     // below the minimum: the minimum
        {SimWaveformShape::SawDown, 0.0, 150, 0, 0},    // and stays there
        {SimWaveformShape::SawDown, 10.0, 100, 8, 8},
        {SimWaveformShape::Triangle, 299.0, 50, 210, 300},
        {SimWaveformShape::Triangle, 100.0, 50, 101, 101},
        {SimWaveformShape::Sine, -1.0, 50, 127.5, 0},    // at the minimum: the middle
        {SimWaveformShape::Sine, 62.75, 50, 255, 63.75}, // a quarter period
        {SimWaveformShape::None, 3.0, 500, 0, 3.0},
    };
    for (const auto& c : cases) {
        SimWaveform w = wave(c.shape, c.phase);
        EXPECT_NEAR(w.step(c.elapsed), c.output, 1e-9) << int(c.shape) << " at " << c.phase;
        EXPECT_NEAR(w.wavePhase, c.phaseAfter, 1e-9) << int(c.shape) << " at " << c.phase;
        EXPECT_EQ(w.waveElapsedMs, 0.0);
    }
}

TEST(SimWaveform, SquareTogglesOncePerCallWithAPeriod)
{
    SimWaveform w = wave(SimWaveformShape::Square);
    EXPECT_EQ(w.step(50), 255.0);
    EXPECT_EQ(w.step(20), 255.0); // no period: no toggle
    EXPECT_EQ(w.step(500), 0.0);  // ten periods, one toggle
    EXPECT_EQ(w.step(50), 255.0);
}

TEST(SimWaveform, RandomStaysInTheRange)
{
    SimWaveform w = wave(SimWaveformShape::Random, 7.0);
    w.waveMin = 10;
    w.waveMax = 20;
    for (int i = 0; i < 200; ++i) {
        const double v = w.step(50);
        ASSERT_GE(v, 10.0);
        ASSERT_LE(v, 20.0);
    }
    EXPECT_EQ(w.wavePhase, 7.0);
}

TEST(SimWaveform, PeriodsThatCannotBeCountedAndEmptyRangesMoveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        SimWaveformShape shape;
        double rate;
        double min;
        double max;
        double elapsed;
    } cases[] = {
        {SimWaveformShape::SawUp, 0.0, 0, 255, 50},
        {SimWaveformShape::SawUp, nan, 0, 255, 50},
        {SimWaveformShape::SawUp, -5.0, 0, 255, 50},
        {SimWaveformShape::SawUp, inf, 0, 255, 50},
        {SimWaveformShape::SawUp, 50, 0, 255, nan},
        {SimWaveformShape::SawUp, 50, 0, 255, inf},
        {SimWaveformShape::SawUp, 1e-300, 0, 255, 1e10}, // far more periods than an int
        {SimWaveformShape::Sine, 50, 7, 7, 100},
        {SimWaveformShape::SawUp, 50, 7, 7, 100},
        {SimWaveformShape::SawDown, 50, 7, 7, 100},
        {SimWaveformShape::Triangle, 50, 7, 7, 100},
        {SimWaveformShape::Sine, 50, nan, nan, 100},
    };
    for (const auto& c : cases) {
        SimWaveform w = wave(c.shape, 3.0);
        w.waveRateMs = c.rate;
        w.waveMin = c.min;
        w.waveMax = c.max;
        w.waveOutput = 42.0;
        EXPECT_EQ(w.step(c.elapsed), 42.0) << int(c.shape) << " rate " << c.rate;
        EXPECT_EQ(w.waveOutput, 42.0);
        EXPECT_EQ(w.wavePhase, 3.0);
        EXPECT_TRUE(std::isfinite(w.waveElapsedMs));
    }
    // The square and the random shape divide by nothing: an empty range is
    // their constant level.
    SimWaveform square = wave(SimWaveformShape::Square, 7.0);
    square.waveMin = square.waveMax = 7.0;
    EXPECT_EQ(square.step(50), 7.0);
}

TEST(SimWaveform, NameTableInOrder)
{
    const auto& table = korr::simWaveformShapeNames();
    const char* const names[] = {"None",     "Sine",   "Saw Up", "Saw Down",
                                 "Triangle", "Square", "Random"};
    ASSERT_EQ(table.entries.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(table.entries[i].first, korr::String(names[i]));
        EXPECT_EQ(int(table.entries[i].second), i);
    }
    EXPECT_EQ(table.defaultValue, SimWaveformShape::None);
}

SimWaveform load(const std::string& xml)
{
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadBytes(xml.data(), xml.data() + xml.size());
    SimWaveform w;
    w.wavePhase = w.waveOutput = w.waveElapsedMs = 5.0;
    if (in.beginElement(L"wave"))
        w.transferWave(in);
    return w;
}

TEST(SimWaveform, SettingsAreStoredTheStateIsNot)
{
    SimWaveform w = wave(SimWaveformShape::Triangle, 12.0);
    w.waveMin = -1.5;
    w.waveMax = 100;
    w.waveStep = 0.25;
    w.waveRateMs = 10;
    w.step(15);
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"wave");
    w.transferWave(out);
    out.endElement();
    std::string text;
    out.toText(text);
    EXPECT_NE(text.find("<shape>Triangle</shape>"), std::string::npos) << text;

    const SimWaveform back = load(text);
    EXPECT_EQ(back.waveShape, SimWaveformShape::Triangle);
    EXPECT_EQ(back.waveMin, -1.5);
    EXPECT_EQ(back.waveMax, 100.0);
    EXPECT_EQ(back.waveStep, 0.25);
    EXPECT_EQ(back.waveRateMs, 10.0);
    EXPECT_EQ(back.wavePhase, 0.0);
    EXPECT_EQ(back.waveElapsedMs, 0.0);
    EXPECT_EQ(back.waveOutput, 0.0);

    // An unknown shape is None; a number that is none keeps the default.
    const SimWaveform odd =
        load("<wave><shape>Wobble</shape><max>nan</max><rate_ms>x</rate_ms></wave>");
    EXPECT_EQ(odd.waveShape, SimWaveformShape::None);
    EXPECT_EQ(odd.waveMax, 255.0);
    EXPECT_EQ(odd.waveRateMs, 50.0);
}

} // namespace
