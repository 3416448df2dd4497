// The filter kernels against coefficients worked out here term by term,
// and the one-tap kernels, whose window reads 0 / 0.
#include "analysis/math/MathFilterKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace mathfilterkernelstest {

const double kPi = 3.14159265358979323846;

// The windowed sinc, written out without the code under test.
std::vector<double> referenceLowPass(int m, double f)
{
    std::vector<double> h(static_cast<std::size_t>(m));
    double sum = 0;
    for (int i = 0; i < m; ++i) {
        const double x = i - (m - 1) / 2.0;
        const double sinc = x == 0 ? 2 * f : std::sin(2 * kPi * f * x) / (kPi * x);
        const double w = m == 1 ? 1.0
                                : 0.42 - 0.5 * std::cos(2 * kPi * i / (m - 1)) +
                                      0.08 * std::cos(4 * kPi * i / (m - 1));
        h[std::size_t(i)] = sinc * w;
        sum += h[std::size_t(i)];
    }
    for (double& c : h)
        c /= sum;
    return h;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "coefficient " << i;
}

double sum(const std::vector<double>& v)
{
    double s = 0;
    for (double c : v)
        s += c;
    return s;
}

TEST(FilterKernels, designsMatchTheirDefinitions)
{
    for (int m : {3, 5, 31, 51}) {
        SCOPED_TRACE(m);
        const double fa = 0.05;
        const double fb = 0.2;
        const std::vector<double> lowA = referenceLowPass(m, fa);
        const std::vector<double> lowB = referenceLowPass(m, fb);
        std::vector<double> high = lowB;
        for (double& c : high)
            c = -c;
        high[std::size_t(m / 2)] += 1;
        std::vector<double> stop(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i)
            stop[std::size_t(i)] = lowA[std::size_t(i)] + high[std::size_t(i)];
        const double stopSum = sum(stop);
        for (double& c : stop)
            c /= stopSum;
        std::vector<double> pass = stop;
        for (double& c : pass)
            c = -c;
        pass[std::size_t((m - 1) / 2)] += 1;

        expectNear(lumo::lowPassKernel(std::size_t(m), fb), lowB);
        expectNear(lumo::highPassKernel(std::size_t(m), fb), high);
        expectNear(lumo::bandStopKernel(std::size_t(m), fa, fb), stop);
        expectNear(lumo::bandPassKernel(std::size_t(m), fa, fb), pass);
        // Unit gain at 0 Hz, none for the high-pass.
        EXPECT_NEAR(sum(lumo::lowPassKernel(std::size_t(m), fb)), 1.0, 1e-12);
        EXPECT_NEAR(sum(lumo::highPassKernel(std::size_t(m), fb)), 0.0, 1e-12);
    }
}

TEST(FilterKernels, gaussianAverageAndWindow)
{
    // Five taps: sigma 2 / 3.
    std::vector<double> g;
    for (int k = -2; k <= 2; ++k)
        g.push_back(std::exp(-0.5 * (k * 1.5) * (k * 1.5)));
    const double total = sum(g);
    for (double& c : g)
        c /= total;
    expectNear(lumo::gaussianKernel(5), g);
    expectNear(lumo::averageKernel(4), {0.25, 0.25, 0.25, 0.25});

    const std::vector<double> w = lumo::blackmanWindow(5);
    EXPECT_NEAR(w[0], 0.0, 1e-15);
    EXPECT_NEAR(w[2], 1.0, 1e-15);
    EXPECT_NEAR(w[4], 0.0, 1e-15);
    EXPECT_NEAR(w[1], 0.34, 1e-15);

    std::vector<double> empty;
    lumo::normaliseKernel(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(FilterKernels, aCutoffOfZeroIsTheLimitTowardsIt)
{
    // The sinc terms and their sum vanish together: the kernel is the
    // window with unit gain, as for a cutoff just above 0.
    std::vector<double> window = lumo::blackmanWindow(7);
    const double total = sum(window);
    for (double& c : window)
        c /= total;
    expectNear(lumo::lowPassKernel(7, 0.0), window);
    expectNear(lumo::lowPassKernel(7, 1e-9), window);
    for (double c : lumo::bandPassKernel(7, 0.0, 0.2))
        EXPECT_TRUE(std::isfinite(c));
}

TEST(FilterKernels, oneTapKernelsPassOrBlock)
{
    // The window's limit at one tap is 1: the low-pass and band-stop pass
    // the signal, the high-pass and band-pass block it.
    EXPECT_EQ(lumo::blackmanWindow(1), std::vector<double>{1.0});
    EXPECT_EQ(lumo::lowPassKernel(1, 0.1), std::vector<double>{1.0});
    EXPECT_EQ(lumo::highPassKernel(1, 0.1), std::vector<double>{0.0});
    EXPECT_EQ(lumo::bandStopKernel(1, 0.1, 0.2), std::vector<double>{1.0});
    EXPECT_EQ(lumo::bandPassKernel(1, 0.1, 0.2), std::vector<double>{0.0});
    EXPECT_EQ(lumo::gaussianKernel(1), std::vector<double>{1.0});
    EXPECT_EQ(lumo::averageKernel(1), std::vector<double>{1.0});
}

} // namespace mathfilterkernelstest
