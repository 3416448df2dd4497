// What the built-ins compute for one lane: rounding, bits and raw values,
// CAN signals, inverse hyperbolic functions, GPS distances, noise and the
// G-sensor correction.
#include "analysis/math/MathBuiltinKernels.h"
#include "analysis/math/MathVMException.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace mathkernelstest {

using namespace lumo::builtins;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Comparing bit patterns tells -0.0 from +0.0 and lets a NaN equal itself; with == on doubles the
// first pair would match and the second never would.
std::uint64_t bitsOf(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

TEST(BuiltinKernels, roundAndFraction)
{
    struct Case
    {
        double x, rounded;
    };
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where rounding to
    // even would give 2 and -2.
    const Case cases[] = {{2.5, 3}, {-2.5, -3}, {-0.2, 0}, {0.49, 0}, {-1.5, -2}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bitsOf(roundHalfAway(c.x)), bitsOf(c.rounded)); // -0.2 gives +0
    }
    EXPECT_TRUE(std::isnan(roundHalfAway(kNaN)));
    // The fraction keeps the sign of its argument, as truncation towards zero leaves it; taking
    // the floor would give 0.75 here. The inputs are exact in binary, so plain equality is enough.
    EXPECT_EQ(fractionalPart(-1.25), -0.25);
    EXPECT_EQ(fractionalPart(3.75), 0.75);
}

TEST(BuiltinKernels, whereTwoNaNsMeetTheLeftOneWins)
{
    const auto nan = [](std::uint64_t bits) { return std::bit_cast<double>(bits); };
    // Both are quiet NaNs with different low bits, so the result shows which operand it came from.
    // The second also has the sign bit set.
    const std::uint64_t plus = 0x7FF8000000000123, minus = 0xFFF8000000000456;
    // The signalling NaN has the top mantissa bit clear. Arithmetic sets that bit and keeps the
    // payload, which turns the first constant into the second.
    const std::uint64_t signalling = 0x7FF0000000000789, quieted = 0x7FF8000000000789;
    struct Case
    {
        double a, b;
        std::uint64_t sum;
    };
    // With two NaNs the left operand's bits are expected, with one NaN that one's, whichever side
    // it is on. The last two rows check that ordinary sums are untouched: -0.0 + 0.0 is +0, and
    // 2.5 - 1.0 is 1.5.
    const Case cases[] = {
        {nan(plus), nan(minus), plus},
        {nan(minus), nan(plus), minus},
        {1.5, nan(minus), minus},
        {nan(plus), -2.0, plus},
        {nan(signalling), 1.0, quieted},
        {nan(signalling), nan(minus), quieted},
        {nan(plus), nan(signalling), plus},
        {-0.0, 0.0, 0},
        {2.5, -1.0, std::bit_cast<std::uint64_t>(1.5)},
    };
    for (const Case& c : cases) {
        // Through memory, so that nothing is folded at compile time.
        volatile double a = c.a, b = c.b;
        // IEEE 754 does not fix which NaN payload an addition of two NaNs returns, so a plain a +
        // b could vary with the operand order the compiler picks.
        EXPECT_EQ(bitsOf(addLeftNaN(a, b)), c.sum) << std::hex << bitsOf(c.a) << " " << bitsOf(c.b);
        EXPECT_EQ(bitsOf(addSlope(a, b)), c.sum);
    }
    // The integral's NaN before the step's, the value's before the previous one's.
    volatile double integral = nan(plus), value = nan(minus), previous = nan(signalling);
    EXPECT_EQ(bitsOf(trapezoidStep(integral, 0.001, value, previous)), plus);
    EXPECT_EQ(bitsOf(trapezoidStep(1.0, 0.001, value, previous)), minus);
    // The last two arguments trade places here, so the signalling NaN is now the current value and
    // wins, in its quieted form.
    EXPECT_EQ(bitsOf(trapezoidStep(1.0, 0.001, previous, value)), quieted);
    // Plain numbers: 1.0 + 0.5 * (3.0 + 1.0) / 2 = 2.0.
    EXPECT_EQ(trapezoidStep(1.0, 0.5, 3.0, 1.0), 2.0);
}

TEST(BuiltinKernels, bitsAndRawValues)
{
    struct Case
    {
        const char* what;
        std::uint64_t got, expected;
    };
    // Mask widths and shifts wrap at 32: width 33 acts as 1, shift 36 as 4, while widths 0 and 32
    // both give all 32 bits. Bits pushed past bit 31 are lost, so four bits at 30 leave
    // 0xC0000000. The complement takes the top bit of the given width as the sign: 0x200000001 in
    // 34 bits is 8589934593 - 2^34 = -8589934591. Widths 0 and 65 return the value as it is. Swaps
    // and reversals drop bits above their own width first.
    const Case cases[] = {
        {"mask(4)", bitMask(4), 0xF},
        {"mask(0)", bitMask(0), 0xFFFFFFFF},
        {"mask(32)", bitMask(32), 0xFFFFFFFF},
        {"mask(33)", bitMask(33), 1},
        {"mask(36)", bitMask(36), 0xF},
        {"mask(4, 4)", bitMask(4, 4), 0xF0},
        {"mask(4, 30)", bitMask(4, 30), 0xC0000000},
        {"mask(4, 36)", bitMask(4, 36), 0xF0},
        {"combine8", combineBits(0x12, 0x34, 8), 0x1234},
        {"combine lsb masked", combineBits(0x1, 0xFFFF, 4), 0x1F},
        {"combine shift 64", combineBits(0xFF, 0x5, 64), 0x5},
        {"complement(0xFF, 8)", complementBits(0xFF, 8), std::uint64_t(-1)},
        {"complement(0x7F, 8)", complementBits(0x7F, 8), 127},
        {"complement(0x80000000, 32)", complementBits(0x80000000, 32),
         std::uint64_t(std::int64_t(-2147483648))},
        {"complement(0x200000001, 34)", complementBits(0x200000001, 34),
         std::uint64_t(std::int64_t(-8589934591))},
        {"complement(5, 0)", complementBits(5, 0), 5},
        {"complement(5, 65)", complementBits(5, 65), 5},
        {"complement 64", complementBits(0x8000000000000000, 64), 0x8000000000000000},
        {"eswap16", endianSwap16(0xFFFF1234), 0x3412},
        {"eswap32", endianSwap32(0xFF12345678), 0x78563412},
        {"eswap64", endianSwap64(0x0102030405060708), 0x0807060504030201},
        {"bitrev8", bitReverse8(0x101), 0x80},
        {"bitrev16", bitReverse16(1), 0x8000},
        {"bitrev32", bitReverse32(1), 0x80000000},
        {"bitrev64", bitReverse64(3), 0xC000000000000000},
        {"log2(0)", highestBitIndex(0), 0},
        {"log2(1)", highestBitIndex(1), 0},
        {"log2(0x100000000)", highestBitIndex(0x100000000), 32},
        {"log2(-1)", highestBitIndex(std::uint64_t(-1)), 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // The first argument is the high word: 0x3F80 and 0 join to 0x3F800000, the single-precision
    // pattern of 1.0.
    EXPECT_EQ(combine16Float32(0x3F80, 0), 1.0);
    EXPECT_EQ(reinterpretFloat32(0x40490FDB), double(3.14159274f));
}

TEST(BuiltinKernels, canSignals)
{
    using Order = CanSignalDecoder::ByteOrder;
    struct Case
    {
        Order order;
        int offset, nbits;
        std::uint64_t w1, w2;
        bool swap;
        std::uint64_t expected;
    };
    // Without the swap a word's low byte comes first in the message, so 0x1234, 0x5678 is the byte
    // sequence 34 12 78 56. Little-endian offset 8 with 16 bits takes 12 and 78 and gives 0x7812.
    // For big-endian the offset names the field's most significant bit, so offset 7 starts at the
    // top of the first byte, and 16 bits from there read 34 12 as 0x3412.
    const Case cases[] = {
        {Order::LittleEndian, 0, 8, 0x1234, 0, false, 0x34},
        {Order::LittleEndian, 0, 8, 0x1234, 0, true, 0x12},
        {Order::LittleEndian, 8, 16, 0x1234, 0x5678, false, 0x7812},
        {Order::LittleEndian, 0, 64, 0x1234, 0x5678, false, 0x56781234},
        {Order::LittleEndian, 64, 8, 0x1234, 0, false, 0},  // past the message
        {Order::LittleEndian, 256, 8, 0x1234, 0, false, 0}, // not wrapped to 0
        {Order::BigEndian, 7, 8, 0x1234, 0, false, 0x34},   // the first message byte
        {Order::BigEndian, 15, 8, 0x1234, 0, false, 0x12},
        {Order::BigEndian, 7, 16, 0x1234, 0, false, 0x3412},
        {Order::BigEndian, 0xFFF8, 8, 0x1234, 0, false, 0}, // a negative shift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << "/" << c.nbits);
        // A new decoder for each row keeps the field and words of one case out of the next.
        CanSignalDecoder decoder(c.order);
        decoder.setField(c.offset, c.nbits);
        decoder.setWords(c.w1, c.w2, 0, 0, c.swap);
        EXPECT_EQ(decoder.decode(), c.expected);
    }
    // The widths just outside 1 to 64, and one above 16 bits. The message shows the count cut to
    // 16 bits, so 0x10000 + 65 is reported as 65 yet must still be refused.
    for (int nbits : {0, 65, 0x10000 + 65}) {
        SCOPED_TRACE(nbits);
        CanSignalDecoder decoder(Order::LittleEndian);
        try {
            // The width is refused when the field is set, before any message words are supplied.
            decoder.setField(0, nbits);
            FAIL() << "accepted";
        } catch (const lumo::MathVMException& e) {
            EXPECT_EQ(e.message(),
                      korr::String("Invalid CAN bit count (%0)").arg(int(std::uint16_t(nbits))));
        }
    }
}

TEST(BuiltinKernels, inverseHyperbolicFunctions)
{
    // EXPECT_DOUBLE_EQ allows four units in the last place, since two implementations may round
    // differently.
    EXPECT_DOUBLE_EQ(inverseHyperbolicSine(1.0), std::asinh(1.0));
    EXPECT_DOUBLE_EQ(inverseHyperbolicCosine(2.0), std::acosh(2.0));
    EXPECT_DOUBLE_EQ(inverseHyperbolicTangent(0.5), std::atanh(0.5));
    struct Failure
    {
        std::function<double(double)> f;
        double x;
        const char* message;
    };
    // The domains differ: acosh starts at 1, atanh covers -1 to 1, and asinh takes every number,
    // so NaN is its only failing input here.
    const Failure failures[] = {
        {inverseHyperbolicSine, kNaN, "Invalid value passed to asinh function"},
        {inverseHyperbolicCosine, 0.5, "Invalid value passed to acosh function"},
        {inverseHyperbolicCosine, kNaN, "Invalid value passed to acosh function"},
        {inverseHyperbolicTangent, 1.5, "Invalid value passed to atanh function"},
        {inverseHyperbolicTangent, -1.5, "Invalid value passed to atanh function"},
        {inverseHyperbolicTangent, kNaN, "Invalid value passed to atanh function"},
    };
    for (const Failure& c : failures) {
        SCOPED_TRACE(c.message);
        try {
            c.f(c.x);
            // ADD_FAILURE records the failure and goes on, so the remaining rows still run.
            ADD_FAILURE() << "accepted " << c.x;
        } catch (const lumo::MathVMException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Where boost.math reports an overflow the library's value stands.
    EXPECT_EQ(inverseHyperbolicSine(kInf), kInf);
    EXPECT_EQ(inverseHyperbolicSine(-kInf), -kInf);
    EXPECT_EQ(inverseHyperbolicCosine(kInf), kInf);
    EXPECT_EQ(inverseHyperbolicTangent(1.0), kInf);
    EXPECT_EQ(inverseHyperbolicTangent(-1.0), -kInf);
    // The largest double below 1 lies next to the pole, yet its result is finite, about 18.7.
    const double nearOne = std::nextafter(1.0, 0.0);
    EXPECT_EQ(inverseHyperbolicTangent(nearOne), std::atanh(nearOne));
}

TEST(BuiltinKernels, gpsDistances)
{
    EXPECT_EQ(haversineMetres(0, 0, 0, 0), 0.0);
    // Coordinates are in radians: 0.001 rad on a sphere of radius 6371072 m is 6371.072 m. The
    // next line moves a coordinate of the other kind and expects the same length.
    EXPECT_NEAR(haversineMetres(0, 0, 0, 0.001), 6371.072, 1e-3);
    EXPECT_NEAR(haversineMetres(0.001, 0, 0, 0), 6371.072, 1e-3);
}

TEST(BuiltinKernels, noise)
{
    // These two numbers fit together: 1 - 1376312589 / 2^30 is -0.28179098..., the noise value
    // expected for the same seed.
    EXPECT_EQ(noiseHash(0), 1376312589u);
    EXPECT_EQ(noise(0), -0.2817909838631749);
    // Each seed is evaluated twice because the result has to depend on the seed alone. The range
    // is open at -1 and closed at 1.
    for (std::uint32_t x : {1u, 77u, 0xFFFFFFFFu}) {
        EXPECT_EQ(noise(x), noise(x));
        EXPECT_GT(noise(x), -1.0);
        EXPECT_LE(noise(x), 1.0);
        EXPECT_EQ(noiseGaussian(x), noiseGaussian(x));
        EXPECT_TRUE(std::isfinite(noiseGaussian(x)));
    }
    // Roughly standard normal over many seeds.
    double sum = 0, squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double g = noiseGaussian(std::uint32_t(i));
        sum += g;
        squares += g * g;
    }
    // The seeds are fixed, so the outcome is repeatable. For 20000 independent normal draws the
    // mean would stray by about 0.007 and the mean square by about 0.01, well inside both
    // tolerances.
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(squares / n, 1.0, 0.1);
}

TEST(BuiltinKernels, gSensorCorrection)
{
    struct Case
    {
        // The rest vector and the extra rotation r, then the reading to correct, then the
        // corrected reading.
        double cx, cy, cz, r;
        double x, y, z;
        double ex, ey, ez;
    };
    const double half = std::acos(-1.0) / 2;
    // The correction turns the rest vector onto +z, then rotates by r about z. In the third row a
    // quarter turn takes x onto y. In the fourth the rest vector points opposite to z, where the
    // cross product of the two is zero and gives no axis, so the expected result pins the axis to
    // y.
    const Case cases[] = {
        {0, 0, 1, 0, 0.1, 0.2, 0.9, 0.1, 0.2, 0.9},    // at rest upright: unchanged
        {0, 0, 2, 0, 0.1, 0.2, 0.9, 0.1, 0.2, 0.9},    // the rest vector's length does not count
        {0, 0, 0, half, 1, 0, 0, 0, 1, 0},             // no rest vector: the rotation by r only
        {0, 0, -1, 0, 0.1, 0.2, 0.9, -0.1, 0.2, -0.9}, // half turn about (0, 1, 0)
        {1, 0, 0, 0, 1, 0, 0, 0, 0, 1},                // lying on its side
        {0, 0.6, 0.8, 0, 0, 0.6, 0.8, 0, 0, 1},        // the rest vector goes onto z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cx << "," << c.cy << "," << c.cz << "," << c.r);
        GCorrection g;
        g.set(c.cx, c.cy, c.cz, c.r);
        // The match is against the numbers as passed in, so the second row has to be recognised by
        // its length-2 vector, not by a normalised one.
        EXPECT_TRUE(g.isFor(c.cx, c.cy, c.cz, c.r));
        EXPECT_NEAR(g.component(c.x, c.y, c.z, 0), c.ex, 1e-12);
        EXPECT_NEAR(g.component(c.x, c.y, c.z, 1), c.ey, 1e-12);
        EXPECT_NEAR(g.component(c.x, c.y, c.z, 2), c.ez, 1e-12);
    }
    for (double r : {0.0, 0.3, 2.0, -1.0}) {
        GCorrection g;
        g.set(0, 0, 1, r);
        // Rotation about z cannot change the z component, whatever the angle.
        EXPECT_NEAR(g.component(0, 0, 1, 2), 1.0, 1e-15);
    }
}

} // namespace mathkernelstest
