// The axis tick generator with a fake label measurer: steps and phase of
// linear, time and logarithmic axes, decimals, label texts, the label step
// and the culling of crowded labels, and what an axis without ticks answers.
#include "gui/controls/AxisTickGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Every character is `charWidth` wide and 12 high; counts measurements made
// outside a begin/end bracket.
class FakeMetrics : public AxisTickGenMetrics
{
public:
    explicit FakeMetrics(int width) : charWidth(width) {}
    void begin() override { ++depth; }
    void end() override { --depth; }
    wxSize textExtent(const wxString& text) override
    {
        if (depth <= 0)
            ++unbracketed;
        return wxSize(charWidth * static_cast<int>(text.length()), 12);
    }
    int charWidth;
    int depth = 0;
    int unbracketed = 0;
};

std::vector<double> majorValues(const AxisTickGen& gen)
{
    std::vector<double> values;
    for (int i = 0; i < gen.tickCount; ++i)
        if (!gen.isMinor(static_cast<unsigned>(i)))
            values.push_back(gen.valueAt(static_cast<unsigned>(i)));
    return values;
}

int handedOut(AxisTickGen& gen)
{
    bool minor = false;
    bool labelled = false;
    int position = 0;
    int count = 0;
    while (gen.next(minor, labelled, position))
        ++count;
    return count;
}

struct StepCase
{
    const char* name;
    double minimum, maximum;
    int pixels;
    int charWidth; // "00" is twice this wide
    int spacing;   // fixed minimum spacing, 0 = measured
    bool timeFormat;
    double majorStep;
    unsigned subdivisions;
    int tickCount;
    double firstTick;
    unsigned firstMajorIndex;
};

TEST(AxisTickGen, LinearAndTimeSteps)
{
    const StepCase cases[] = {
        // "00" 14 px: spacing 56, n 7, raw step 14.29.
        {"measured spacing", 0, 100, 400, 7, 0, false, 20, 2, 11, 0, 0},
        // "00" 10 px: spacing at least 40, n 5, raw step 1.4.
        {"spacing floor of 40", 0, 7, 200, 5, 0, false, 2, 2, 8, 0, 0},
        {"unit steps", 0, 10, 400, 5, 40, false, 1, 1, 11, 0, 0},
        {"negative minimum", -7, 13, 160, 5, 40, false, 5, 5, 21, -7, 2},
        {"shorter than one spacing", 0, 100, 10, 5, 40, false, 100, 10, 11, 0, 0},
        {"at most 100 majors", 0, 1000, 100000, 5, 40, false, 10, 10, 1001, 0, 0},
        {"long time axis", 0, 3000, 600, 5, 60, true, 300, 3, 31, 0, 0},
        {"time steps of 1.5", 0, 900, 600, 5, 100, true, 150, 1, 7, 0, 0},
        {"short time axis steps as numbers", 0, 500, 500, 5, 100, true, 100, 10, 51, 0, 0},
        // Majors of 20 from 3: tick 0 is the minor 10, the first major 20.
        {"phase of a positive minimum", 3, 83, 200, 5, 40, false, 20, 2, 9, 10, 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        AxisTickGen gen;
        gen.minSpacingNumbers = c.timeFormat ? 0 : c.spacing;
        gen.minSpacingTime = c.timeFormat ? c.spacing : 0;
        gen.configureFor(c.pixels, std::make_shared<FakeMetrics>(c.charWidth), c.timeFormat, true,
                         false, c.minimum, c.maximum);
        EXPECT_DOUBLE_EQ(gen.majorStep, c.majorStep);
        EXPECT_EQ(gen.subdivisions, c.subdivisions);
        EXPECT_DOUBLE_EQ(gen.minorStep, c.majorStep / c.subdivisions);
        EXPECT_EQ(gen.tickCount, c.tickCount);
        EXPECT_DOUBLE_EQ(gen.firstTick, c.firstTick);
        EXPECT_EQ(gen.firstMajorIndex, c.firstMajorIndex);
    }
}

TEST(AxisTickGen, MajorTicksAndPositions)
{
    AxisTickGen gen;
    gen.configureFor(200, std::make_shared<FakeMetrics>(5), false, true, false, 0, 7);
    EXPECT_EQ(majorValues(gen), (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(gen.positionAt(7), 200);
    EXPECT_EQ(gen.positionAt(1), 28); // 1 / 7 * 200, truncated

    gen.minSpacingNumbers = 40;
    gen.configureFor(160, std::make_shared<FakeMetrics>(5), false, true, false, -7, 13);
    EXPECT_EQ(majorValues(gen), (std::vector<double>{-5, 0, 5, 10}));
    EXPECT_TRUE(gen.isMinor(0));
    EXPECT_EQ(gen.zeroPosition(), 56); // 7 / (20 / 160)

    // Indices 0 to tickCount inclusive are handed out, with their positions.
    gen.rewind();
    EXPECT_EQ(handedOut(gen), gen.tickCount + 1);
    EXPECT_EQ(gen.lastPosition, gen.positionAt(static_cast<unsigned>(gen.tickCount)));
}

TEST(AxisTickGen, HalfTicksOnlyWithAnEvenNumberOfAtLeastFour)
{
    AxisTickGen gen;
    gen.configureFor(400, std::make_shared<FakeMetrics>(7), false, true, false, 0, 100);
    ASSERT_EQ(gen.subdivisions, 2u);
    for (unsigned i = 0; i < 11; ++i)
        EXPECT_FALSE(gen.isHalfTick(i));

    gen.minSpacingNumbers = 40;
    gen.configureFor(100, std::make_shared<FakeMetrics>(5), false, true, false, -3, 100);
    ASSERT_EQ(gen.subdivisions, 10u);
    // Majors at 0 and 100: the tick at 50 is the half tick.
    for (unsigned i = 0; i < static_cast<unsigned>(gen.tickCount); ++i)
        EXPECT_EQ(gen.isHalfTick(i), gen.valueAt(i) == 50) << gen.valueAt(i);
}

TEST(AxisTickGen, LogarithmicAxis)
{
    AxisTickGen gen;
    gen.configureFor(300, std::make_shared<FakeMetrics>(5), false, true, true, 1, 1000);
    EXPECT_EQ(gen.firstMajorIndex, 10u);
    EXPECT_EQ(gen.subdivisions, 10u);
    EXPECT_EQ(majorValues(gen).size(), 0u + 5); // 1, 10, 100, 1000 and 10000 beyond the end
    const std::vector<double> majors = majorValues(gen);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(majors[static_cast<std::size_t>(k)], std::pow(10.0, k), 1e-9);
    for (unsigned j = 1; j < 10; ++j)
        EXPECT_NEAR(gen.valueAt(10 + j), 1 + 0.9 * j, 1e-9) << j;
    EXPECT_NEAR(gen.valueAt(21), 19, 1e-9);
    EXPECT_EQ(gen.positionAt(10), 0);
    EXPECT_EQ(gen.positionAt(20), 100);
    EXPECT_EQ(gen.positionAt(40), 300);
    EXPECT_GT(gen.positionAt(0), 300); // no value below the first major
    EXPECT_EQ(gen.zeroPosition(), -1);
    EXPECT_EQ(gen.decimals, 0);
    EXPECT_EQ(gen.label(gen.valueAt(11)), "1.9");
}

TEST(AxisTickGen, AxesWithoutTicks)
{
    struct Case
    {
        const char* name;
        double minimum, maximum;
        bool logarithmic;
        int zeroPosition; // -1: no zero line
    } const cases[] = {
        {"zero range", 5, 5, false, -1},
        {"reversed range", 5, 1, false, -1},
        {"infinite end", 0, INFINITY, false, -1},
        {"not a number", NAN, 1, false, -1},
        {"log of zero", 0, 100, true, -1},
        {"log of a negative minimum", -10, 100, true, -1},
        // No step a double holds; the span still places the value 0.
        {"vanishing span", 0, 1e-320, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto metrics = std::make_shared<FakeMetrics>(5);
        AxisTickGen gen;
        gen.configureFor(200, metrics, false, true, c.logarithmic, c.minimum, c.maximum);
        EXPECT_EQ(gen.tickCount, 0);
        EXPECT_EQ(handedOut(gen), 0);
        EXPECT_EQ(gen.widestLabel(), "");
        EXPECT_EQ(gen.zeroPosition(), c.zeroPosition);
    }
    // An infinite step is no step at all (scaling it into a decade never ends).
    unsigned subdivisions = 0;
    EXPECT_TRUE(std::isinf(niceStep(INFINITY, subdivisions)));
    EXPECT_TRUE(std::isinf(niceTimeStep(-INFINITY, 1000, 0, subdivisions)));
    // One major interval of 1.79e308 rounds up to a step beyond the doubles.
    AxisTickGen gen;
    gen.configureFor(60, std::make_shared<FakeMetrics>(5), false, true, false, 0, 1.79e308);
    EXPECT_EQ(gen.tickCount, 0);
    // Near the end of the range the ticks stay finite.
    gen.configureFor(200, std::make_shared<FakeMetrics>(5), false, true, false, -1.7e308, 0);
    ASSERT_GT(gen.tickCount, 0);
    for (double v : majorValues(gen))
        EXPECT_TRUE(std::isfinite(v)) << v;
}

TEST(AxisTickGen, DecimalsFromTheStep)
{
    struct Case
    {
        double maximum;
        int pixels;
        int decimals;
    } const cases[] = {
        {0.5, 400, 2}, // step 0.05
        {1, 200, 1},   // step 0.2
        {100, 400, 0}, // step 10
        {2e-6, 400, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        AxisTickGen gen;
        gen.minSpacingNumbers = 40;
        gen.configureFor(c.pixels, std::make_shared<FakeMetrics>(5), false, true, false, 0,
                         c.maximum);
        EXPECT_EQ(gen.decimals, c.decimals);
    }
    // Without auto decimals labels take the general form: 3 x 0.2 reads 0.6.
    AxisTickGen gen;
    gen.minSpacingNumbers = 40;
    gen.configureFor(200, std::make_shared<FakeMetrics>(5), false, true, false, 0, 1);
    String text;
    gen.labelAt(6, text); // 6 minor steps of 0.1
    EXPECT_EQ(text, "0.6");
}

TEST(AxisTickGen, AutoDecimalsFromTheTickValues)
{
    AxisTickGen gen;
    gen.autoDecimals = true;
    gen.minSpacingNumbers = 40;
    // Majors 0.5, 1.0, 1.5: one decimal.
    gen.configureFor(80, std::make_shared<FakeMetrics>(5), false, true, false, 0.5, 1.5);
    ASSERT_DOUBLE_EQ(gen.majorStep, 0.5);
    EXPECT_EQ(gen.decimals, 1);
    EXPECT_EQ(gen.label(1.0), "1.0");
    EXPECT_EQ(gen.label(1.5), "1.5");
    EXPECT_EQ(gen.label(1.125), ""); // needs three

    // Whole majors: no decimals.
    gen.configureFor(400, std::make_shared<FakeMetrics>(5), false, true, false, 0, 10);
    EXPECT_EQ(gen.decimals, 0);
    EXPECT_EQ(gen.label(3), "3");

    EXPECT_EQ(decimalsNeeded(0.3), 1);
    EXPECT_EQ(decimalsNeeded(0.25), 2);
    EXPECT_EQ(decimalsNeeded(7.0000000001), 0);
    EXPECT_EQ(decimalsNeeded(1.0 / 3.0), 15);
}

TEST(AxisTickGen, TimeLabels)
{
    struct Case
    {
        double seconds;
        int decimals;
        const char* text;
    } const cases[] = {
        {0, 0, "0:00"},         {150, 0, "2:30"},     {75, 0, "1:15"},    {900, 0, "15:00"},
        {3600, 0, "60:00"},     {3725, 0, "1h02:05"}, {9.5, 1, "0:09.5"}, {65.5, 1, "1:05.5"},
        {36000, 0, "10h00:00"}, {-75, 0, "-1:15"},
        // Rounded before the split, so no "0:60.0" or "0:010.0".
        {59.96, 1, "1:00.0"},   {9.96, 1, "0:10.0"},  {7199.9999, 0, "2h00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeLabel(c.seconds, c.decimals), c.text) << c.seconds;

    AxisTickGen gen;
    gen.minSpacingTime = 80;
    gen.configureFor(600, std::make_shared<FakeMetrics>(5), true, true, false, 0, 900);
    ASSERT_DOUBLE_EQ(gen.majorStep, 150);
    std::vector<String> labels;
    for (int i = 0; i < gen.tickCount; ++i) {
        String text;
        gen.labelAt(static_cast<unsigned>(i), text);
        labels.push_back(text);
    }
    EXPECT_EQ(labels,
              (std::vector<String>{"0:00", "2:30", "5:00", "7:30", "10:00", "12:30", "15:00"}));
    EXPECT_EQ(gen.widestLabel(), "10:00");
}

// Labelled majors keep 5 px between a label's end and the next one, and
// labelEvery is the least step that does.
TEST(AxisTickGen, LabelStepThinsCrowdedLabels)
{
    for (int charWidth : {1, 10, 20, 45, 400}) {
        SCOPED_TRACE(charWidth);
        auto metrics = std::make_shared<FakeMetrics>(charWidth);
        AxisTickGen gen;
        gen.minSpacingNumbers = 40;
        gen.configureFor(400, metrics, false, true, false, 0, 100);
        EXPECT_EQ(metrics->unbracketed, 0);
        EXPECT_EQ(metrics->depth, 0);
        auto fits = [&](int every) {
            int end = -1000000;
            const int stride = every * static_cast<int>(gen.subdivisions);
            for (int i = static_cast<int>(gen.firstMajorIndex); i < gen.tickCount; i += stride) {
                const int position = gen.positionAt(static_cast<unsigned>(i));
                if (position < end + 5)
                    return false;
                String text;
                gen.labelAt(static_cast<unsigned>(i), text);
                end = position + charWidth * static_cast<int>(text.length());
            }
            return true;
        };
        EXPECT_TRUE(fits(gen.labelEvery));
        if (gen.labelEvery > 1) {
            EXPECT_FALSE(fits(gen.labelEvery - 1));
        }
    }
    // Turned labels are measured by their height (12) instead.
    auto metrics = std::make_shared<FakeMetrics>(20);
    AxisTickGen gen;
    gen.minSpacingNumbers = 40;
    gen.swapExtent = true;
    gen.configureFor(400, metrics, false, true, false, 0, 100);
    EXPECT_EQ(gen.labelEvery, 1);
    EXPECT_TRUE(gen.isLabelled(10u)); // the major 10
}

TEST(AxisTickGen, LabelIfRoomDropsLabelsCloserThanFivePixels)
{
    auto metrics = std::make_shared<FakeMetrics>(20);
    AxisTickGen gen;
    gen.minSpacingNumbers = 40;
    gen.configureFor(400, metrics, false, true, false, 0, 100);
    gen.labelEvery = 1; // every major labelled: "10" (40 px) ends where "20" starts
    gen.rewind();
    std::vector<String> kept;
    bool minor = false;
    bool labelled = false;
    int position = 0;
    while (gen.next(minor, labelled, position)) {
        if (!labelled)
            continue;
        String text;
        int extent = -1;
        gen.labelIfRoom(text, extent);
        EXPECT_EQ(extent, 20 * static_cast<int>(text.length()));
        if (!text.empty())
            kept.push_back(text);
    }
    EXPECT_EQ(kept, (std::vector<String>{"0", "10", "30", "50", "70", "90"}));
    EXPECT_EQ(metrics->unbracketed, 0);
}

} // namespace
