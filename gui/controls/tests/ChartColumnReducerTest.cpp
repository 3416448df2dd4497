// The per-column reduction: the fast one (columns found by index arithmetic
// or a binary search, extremes by a vectorised pass, steps in blocks)
// appends bit for bit the points of adding every sample one by one, on
// random samples with regular and irregular times, repeated and backward
// times, NaN times and values, infinities, equal values and signed zeros,
// columns of one sample or none, columns across the reading blocks. A line
// layer keeps those points both through its maps and from a sample source.
#include "gui/controls/ChartColumnReducer.h"

#include "core/foundation/base/Exception.h"
#include "gui/controls/Chart2D.h"
#include "gui/controls/ChartSampleSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Where two lines differ bit for bit (NaN and signed zeros compare), or
// "same".
std::string difference(const std::vector<wxPoint2DDouble>& a, const std::vector<wxPoint2DDouble>& b)
{
    const auto same = [](double u, double v) {
        return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
    };
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!same(a[i].m_x, b[i].m_x) || !same(a[i].m_y, b[i].m_y))
            return "point " + std::to_string(i) + ": (" + std::to_string(a[i].m_x) + ", " +
                   std::to_string(a[i].m_y) + ") against (" + std::to_string(b[i].m_x) + ", " +
                   std::to_string(b[i].m_y) + ")";
    if (a.size() != b.size())
        return std::to_string(a.size()) + " points against " + std::to_string(b.size());
    return "same";
}

struct Values
{
    double nanShare = 0.0;
    // Values rounded to quarters: many equal ones, and zeros of both signs.
    bool coarse = false;
    bool infinities = false;
};

std::vector<double> randomValues(std::mt19937& random, std::size_t n, const Values& how)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> v(n);
    for (double& value : v) {
        value = noise(random);
        if (how.coarse)
            value = std::round(value * 4.0) / 4.0 * (unit(random) < 0.5 ? 1.0 : -1.0);
        if (how.infinities && unit(random) < 0.01)
            value = unit(random) < 0.5 ? kInf : -kInf;
        if (unit(random) < how.nanShare)
            value = kNaN;
    }
    return v;
}

// Times that go forward by random steps: some repeat, some jump over
// columns; `backward` and `nanShare` spoil the order here and there.
std::vector<double> randomTimes(std::mt19937& random, std::size_t n, double meanStep,
                                double backward, double nanShare)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::exponential_distribution<double> step(1.0 / meanStep);
    std::vector<double> t(n);
    double at = -3.7;
    for (double& time : t) {
        const double u = unit(random);
        if (u < 0.2)
            ; // the same time again
        else if (u < 0.22)
            at += meanStep * 500.0 * unit(random);
        else if (u < 0.22 + backward)
            at -= meanStep * 50.0 * unit(random);
        else
            at += step(random);
        time = unit(random) < nanShare ? kNaN : at;
    }
    return t;
}

TEST(ChartColumnReducer, FastReductionKeepsThePointsOfThePerSampleOne)
{
    struct Case
    {
        const char* name;
        std::size_t samples;
        // Irregular times when the mean step is not zero.
        double meanStep;
        double backward;
        double timeNaNs;
        ChartRegularTimes regular;
        Values values;
        // Pixels per time unit (x scale); y maps as a chart maps its axis.
        double xScale;
        double xOffset;
        bool steps;
    };
    const Case cases[] = {
        {"regular, dense", 100'000, 0, 0, 0, {0.0, 1.0}, {}, 300.0 / 100'000, 40.5, false},
        {"regular, dense, NaN values", 100'000, 0, 0, 0, {0.0, 1.0}, {0.05}, 3e-3, 40.5, false},
        {"regular, most values NaN", 60'000, 0, 0, 0, {0.0, 1.0}, {0.7}, 5e-3, 0.0, false},
        {"regular, equal values and zeros",
         50'000,
         0,
         0,
         0,
         {0.0, 1.0},
         {0, true},
         6e-3,
         7.25,
         false},
        {"regular, infinities", 50'000, 0, 0, 0, {0.0, 1.0}, {0.02, false, true}, 6e-3, 0, false},
        {"regular, fractional times",
         30'000,
         0,
         0,
         0,
         {-12.3, 0.0137},
         {0.01, true},
         0.77,
         31.1,
         false},
        {"regular, a sample or none a column", 300, 0, 0, 0, {5.0, 1.0}, {0.1}, 2.6, 0.3, false},
        {"regular, about one a column",
         1'000,
         0,
         0,
         0,
         {0.0, 1.0},
         {0.1, true},
         0.9999,
         0.5,
         false},
        {"regular, backward", 40'000, 0, 0, 0, {1e4, -0.25}, {0.02, true}, 0.03, 9.0, false},
        {"regular, reversed axis", 40'000, 0, 0, 0, {0.0, 1.0}, {0.02}, -7e-3, 400.0, false},
        {"regular, one time", 5'000, 0, 0, 0, {2.0, 0.0}, {0.02}, 1.0, 0.0, false},
        {"regular, zero x scale", 5'000, 0, 0, 0, {0.0, 1.0}, {}, 0.0, 12.5, false},
        {"regular, steps", 20'000, 0, 0, 0, {0.0, 1.0}, {0.02, true}, 0.015, 0.0, true},
        {"irregular, dense", 100'000, 1.0, 0, 0, {}, {0.02}, 3e-3, 10.0, false},
        {"irregular, equal values", 50'000, 0.01, 0, 0, {}, {0.05, true, true}, 0.6, 0.0, false},
        {"irregular, gaps over columns", 20'000, 0.5, 0, 0, {}, {0.02}, 0.4, 3.0, false},
        {"irregular, backward here and there", 50'000, 1.0, 0.001, 0, {}, {0.02}, 0.01, 0, false},
        {"irregular, NaN times", 50'000, 1.0, 0, 1e-4, {}, {0.02}, 0.01, 0, false},
        {"irregular, reversed axis", 50'000, 1.0, 0, 0, {}, {0.02, true}, -0.01, 900.0, false},
        {"irregular, steps", 20'000, 1.0, 0, 0, {}, {0.02, true}, 0.02, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(seed);
            std::mt19937 random(seed);
            const std::vector<double> values = randomValues(random, c.samples, c.values);
            const std::vector<double> times =
                c.meanStep > 0 ? randomTimes(random, c.samples, c.meanStep, c.backward, c.timeNaNs)
                               : std::vector<double>{};
            std::unique_ptr<ChartSampleSource> source;
            if (c.meanStep > 0)
                source = std::make_unique<ChartSampleArrays>(times, values);
            else
                source = std::make_unique<ChartSampleArrays>(values, c.regular);
            const ChartMapping x{c.xScale, c.xOffset};
            const ChartMapping y{-300.0 / 8.0, 10.0 + 150.0};
            std::vector<wxPoint2DDouble> fast;
            std::vector<wxPoint2DDouble> perSample;
            reduceChartSamples(*source, x, y, c.steps, fast);
            reduceChartSamplesPerSample(*source, x, y, c.steps, perSample);
            ASSERT_FALSE(perSample.empty());
            EXPECT_EQ(difference(fast, perSample), "same");
        }
    }
}

TEST(ChartColumnReducer, AnEmptySourceHasNoPoints)
{
    const std::vector<double> none;
    const ChartSampleArrays source(none, ChartRegularTimes{});
    std::vector<wxPoint2DDouble> points;
    reduceChartSamples(source, {}, {}, false, points);
    EXPECT_TRUE(points.empty());
}

// The first places of the extremes against a plain loop with the reducer's
// compares, on lengths around the vector widths and chunks.
TEST(ChartColumnReducer, ExtremesAreTheFirstPlacesOfTheLowestAndHighest)
{
    std::mt19937 random(11);
    for (const std::size_t n : {0u, 1u, 2u, 7u, 8u, 9u, 63u, 64u, 65u, 130u, 1000u})
        for (const Values& how :
             {Values{}, Values{0.3, true}, Values{0.05, true, true}, Values{1.0}}) {
            SCOPED_TRACE(n);
            const std::vector<double> v = randomValues(random, n, how);
            std::size_t lowest = n;
            std::size_t highest = n;
            for (std::size_t k = 0; k < n; ++k) {
                if (v[k] < (lowest < n ? v[lowest] : kInf))
                    lowest = k;
                if (v[k] > (highest < n ? v[highest] : -kInf))
                    highest = k;
            }
            const ChartExtremes e = chartExtremes(v.data(), n);
            EXPECT_EQ(e.lowest, lowest);
            EXPECT_EQ(e.highest, highest);
        }
}

TEST(ChartSampleArrays, TimesAndValuesOfOtherLengthsAreRefused)
{
    const std::vector<double> times{1, 2, 3};
    const std::vector<double> values{1, 2};
    try {
        ChartSampleArrays source(times, values);
        FAIL() << "no exception";
    } catch (const InternalException& e) {
        EXPECT_EQ(String(e.message()), "ChartSampleArrays: times and values differ in length");
    }
}

// A line layer samples through its maps or reads its sample source in
// blocks; over the same values at the sample index both keep the points of
// the per-sample reduction, in both drawing modes.
TEST(ChartColumnReducer, ALayerKeepsThePointsOfThePerSampleReduction)
{
    std::mt19937 random(5);
    const std::vector<double> values = randomValues(random, 200'001, Values{0.01, true});
    const ChartSampleArrays samples(values, ChartRegularTimes{});
    for (const bool connect : {true, false})
        for (const bool source : {false, true}) {
            SCOPED_TRACE(connect ? "direct" : "steps");
            SCOPED_TRACE(source ? "sample source" : "maps");
            auto x = std::make_shared<ChartAxis>();
            x->maximum = 200'000;
            auto y = std::make_shared<ChartAxis>();
            y->horizontal = false;
            y->minimum = -3;
            y->maximum = 3;
            auto set = std::make_shared<ChartDataSet>();
            set->bindings.push_back({[](double u) { return u; }, {}, x});
            set->bindings.push_back(
                {[&values](double u) { return values[static_cast<std::size_t>(u)]; }, {}, y});
            set->xEnd = 200'000;
            if (source)
                set->samples = std::make_shared<ChartSampleArrays>(values, ChartRegularTimes{});
            ChartLayer2DLine layer(set);
            layer.connectDirectly = connect;
            layer.sample(wxRect(37, 11, 517, 280));
            std::vector<wxPoint2DDouble> perSample;
            reduceChartSamplesPerSample(samples, layer.xMapping, layer.yMapping, !connect,
                                        perSample);
            ASSERT_GT(perSample.size(), 517u);
            EXPECT_EQ(difference(layer.points, perSample), "same");
        }
}

} // namespace
