#include "analysis/math/MathVectorFunctions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace lumo {
namespace {

// A double's place on a line where neighbouring doubles are 1 apart and
// both zeros meet at 0.
std::int64_t ordered(double x)
{
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

// How many doubles lie between a and b; 0 for two NaNs, huge for a NaN and
// a number.
std::uint64_t ulpsApart(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<std::uint64_t>::max();
    const std::int64_t x = ordered(a);
    const std::int64_t y = ordered(b);
    return x > y ? std::uint64_t(x) - std::uint64_t(y) : std::uint64_t(y) - std::uint64_t(x);
}

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

double librarySin(double x) { return std::sin(x); }
double libraryCos(double x) { return std::cos(x); }
double libraryTan(double x) { return std::tan(x); }
double libraryExp(double x) { return std::exp(x); }
double libraryLog(double x) { return std::log(x); }

// Arguments: uniform in [low, high], or spread evenly over the magnitudes
// between low and high (both above 0), each with either sign when signed.
struct Sweep
{
    double low;
    double high;
    bool logarithmic;
    bool signedValues;
};

struct FunctionCase
{
    const char* name;
    VectorFunction function;
    double (*library)(double);
    std::vector<Sweep> sweeps;
};

const Sweep kAngles{-10.0, 10.0, false, false};
const Sweep kWideAngles{1e-300, 1e300, true, true};
const Sweep kPositive{1e-320, 1e308, true, false};

const FunctionCase kFunctions[] = {
    {"sin", VectorFunction::Sin, librarySin, {kAngles, {-1e6, 1e6, false, false}, kWideAngles}},
    {"cos", VectorFunction::Cos, libraryCos, {kAngles, {-1e6, 1e6, false, false}, kWideAngles}},
    {"tan", VectorFunction::Tan, libraryTan, {kAngles, {-1e6, 1e6, false, false}, kWideAngles}},
    // Underflow to the subnormal results and overflow to infinity included.
    {"exp", VectorFunction::Exp, libraryExp, {{-2.0, 2.0, false, false}, {-760.0, 720.0, false, false}}},
    {"ln", VectorFunction::Ln, libraryLog, {kPositive, {0.5, 2.0, false, false}}},
};

std::vector<double> arguments(const Sweep& sweep, std::size_t count, std::mt19937_64& random)
{
    std::vector<double> x(count);
    std::uniform_real_distribution<double> linear(sweep.low, sweep.high);
    std::uniform_real_distribution<double> exponent(std::log(sweep.low), std::log(sweep.high));
    std::bernoulli_distribution negative(0.5);
    for (double& v : x) {
        v = sweep.logarithmic ? std::exp(exponent(random)) : linear(random);
        if (sweep.signedValues && negative(random))
            v = -v;
    }
    return x;
}

struct FamilyCase
{
    const char* name;
    VectorFamily family;
};

const FamilyCase kFamilies[] = {
    {"AVX-512", VectorFamily::Avx512},
    {"AVX2", VectorFamily::Avx2},
    {"SSE4.1", VectorFamily::Sse4},
    {"SSE2", VectorFamily::Sse2},
};

// Every function over its sweeps in every instruction set the processor
// runs, against the C library: every result within 1 ULP; and each sample
// alone the same bits as in a buffer of the chosen set.
TEST(MathVectorFunctions, SweepsStayWithinOneUlpOfTheLibrary)
{
    constexpr std::size_t kCount = 200'003; // not a whole number of vectors
    std::mt19937_64 random(178);
    for (const FunctionCase& f : kFunctions) {
        for (const Sweep& sweep : f.sweeps) {
            const std::vector<double> x = arguments(sweep, kCount, random);
            for (const FamilyCase& family : kFamilies) {
                std::vector<double> got(x.size());
                if (!applyVectorFunctionIn(family.family, f.function, got.data(), x.data(),
                                           std::int32_t(x.size())))
                    continue;
                std::size_t worstAt = 0;
                std::uint64_t worst = 0;
                for (std::size_t i = 0; i < x.size(); ++i) {
                    const std::uint64_t apart = ulpsApart(got[i], f.library(x[i]));
                    if (apart > worst) {
                        worst = apart;
                        worstAt = i;
                    }
                }
                EXPECT_LE(worst, 1u) << family.name << " " << f.name << "(" << x[worstAt]
                                     << ") = " << got[worstAt] << ", the library "
                                     << f.library(x[worstAt]) << " (sweep " << sweep.low
                                     << " .. " << sweep.high << ")";
            }
            std::vector<double> got(x.size());
            applyVectorFunction(f.function, got.data(), x.data(), std::int32_t(x.size()));
            for (std::size_t i = 0; i < x.size(); i += 997)
                ASSERT_TRUE(sameBits(vectorFunctionOf(f.function, x[i]), got[i]))
                    << f.name << "(" << x[i] << ") alone";
        }
    }
}

// The values at the edges of each function's domain, as the library gives
// them.
TEST(MathVectorFunctions, EdgeValuesAsTheLibrary)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double denormal = std::numeric_limits<double>::denorm_min();
    const std::vector<double> edges = {0.0,   -0.0,      inf,        -inf,     nan,
                                       1.0,   -1.0,      denormal,   -denormal, 1e-310,
                                       709.8, 710.0,     -745.2,     -746.0,   1e300,
                                       -1e300, 1.5707963267948966, 3.141592653589793};
    for (const FunctionCase& f : kFunctions) {
        std::vector<double> got(edges.size());
        applyVectorFunction(f.function, got.data(), edges.data(), std::int32_t(edges.size()));
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const double expected = f.library(edges[i]);
            EXPECT_LE(ulpsApart(got[i], expected), 1u)
                << f.name << "(" << edges[i] << ") = " << got[i] << ", the library " << expected;
            // Where the library's answer is exact (an infinity, a zero), so
            // is this one, sign included.
            if (std::isinf(expected) || expected == 0.0) {
                EXPECT_TRUE(sameBits(got[i], expected)) << f.name << "(" << edges[i] << ")";
            }
        }
    }
}

// Buffers of every length up to a few vectors, written in place: the last
// samples that fill no whole vector get the same bits as the others, and
// nothing past the end is written.
TEST(MathVectorFunctions, EveryLengthInPlace)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> values(-3.0, 3.0);
    for (std::int32_t n = 0; n <= 3 * 8 + 1; ++n) {
        std::vector<double> x(std::size_t(n) + 1);
        for (double& v : x)
            v = values(random);
        const double guard = x[std::size_t(n)];
        std::vector<double> buffer = x;
        applyVectorFunction(VectorFunction::Sin, buffer.data(), buffer.data(), n);
        for (std::int32_t i = 0; i < n; ++i)
            EXPECT_TRUE(sameBits(buffer[std::size_t(i)], vectorFunctionOf(VectorFunction::Sin, x[std::size_t(i)])))
                << "length " << n << ", sample " << i;
        EXPECT_TRUE(sameBits(buffer[std::size_t(n)], guard)) << "length " << n;
    }
}

} // namespace
} // namespace lumo
