#pragma once
// What the built-in functions of the math language compute for one lane:
// the rounding and bit manipulation used to decode logged raw values, the
// CAN signal decoder, the inverse hyperbolic functions with their
// messages, the GPS distance, the noise generators and the 3-axis G-sensor
// correction. The VM's bodies apply these lane by lane over their blocks.
//
// Plain functions and small value types; any thread.
#include <cmath>
#include <cstdint>

namespace lumo::builtins {

// Halves go away from zero; a negative value that rounds to zero gives +0.
double roundHalfAway(double x);
// The fractional part with the sign of x.
double fractionalPart(double x);

// (later - earlier) nanoseconds in seconds; a difference beyond 64 bits is
// taken in doubles.
double secondsBetween(std::int64_t later, std::int64_t earlier);
// a + b where two NaNs meet giving the left one (quiet), as the sum reads:
// the pick spelled out, so that every caller gets the same NaN however the
// compiler orders the sum, inlined or not.
inline double addLeftNaN(double a, double b)
{
    if (std::isnan(a))
        return a + a;
    return a + b;
}
// integral + seconds * (value + previous) * 0.5 (seconds never NaN), and
// sum + slope, with the NaN picks of addLeftNaN.
inline double trapezoidStep(double integral, double seconds, double value, double previous)
{
    return addLeftNaN(integral, seconds * addLeftNaN(value, previous) * 0.5);
}
inline double addSlope(double sum, double slope)
{
    return addLeftNaN(sum, slope);
}

// The lowest ((nbits - 1) mod 32) + 1 bits set, within 32 bits.
std::uint64_t bitMask(std::uint64_t nbits);
// bitMask(nbits) shifted left by (shl mod 32) within 32 bits.
std::uint64_t bitMask(std::uint64_t nbits, std::uint64_t shl);
// (msb << lsbBits) | (low 32 bits of lsb & bitMask(lsbBits)); a shift by 64
// or more gives 0.
std::uint64_t combineBits(std::uint64_t msb, std::uint64_t lsb, std::uint64_t lsbBits);
// The 32-bit pattern (msb & 0xFFFF) << 16 | (lsb & 0xFFFF) read as a single.
double combine16Float32(std::uint64_t msb, std::uint64_t lsb);
// The low 32 bits read as a single, widened.
double reinterpretFloat32(std::uint64_t bits);
// The value sign-extended from an nbits-wide two's-complement field; nbits
// outside 1..64 leaves it unchanged.
std::uint64_t complementBits(std::uint64_t value, std::int64_t nbits);
std::uint64_t endianSwap16(std::uint64_t value);
std::uint64_t endianSwap32(std::uint64_t value);
std::uint64_t endianSwap64(std::uint64_t value);
std::uint64_t bitReverse8(std::uint64_t value);
std::uint64_t bitReverse16(std::uint64_t value);
std::uint64_t bitReverse32(std::uint64_t value);
std::uint64_t bitReverse64(std::uint64_t value);
// The index of the highest set bit; 0 for 0 and 1.
std::uint64_t highestBitIndex(std::uint64_t value);

// boost.math's inverse hyperbolic functions. A domain error (NaN, acosh
// below 1, atanh outside -1..1) throws MathVMException "Invalid value
// passed to asinh function" (acosh, atanh). Where boost.math reports an
// overflow (an infinite argument, atanh within one machine epsilon of -1 or
// 1) the C library's value stands: the infinity, or the large finite
// result near the poles.
double inverseHyperbolicSine(double x);
double inverseHyperbolicCosine(double x);
double inverseHyperbolicTangent(double x);

// Decodes one CAN signal from the four 16-bit words of a message (w1 in
// bytes 0-1, w4 in bytes 6-7).
class CanSignalDecoder
{
public:
    enum class ByteOrder
    {
        LittleEndian, // Intel: offset is the signal's least significant bit
        BigEndian     // Motorola: offset is its most significant bit (8 * byte + bit)
    };

    explicit CanSignalDecoder(ByteOrder order) : order_(order) {}

    // Takes the low 16 bits of each; recomputes mask and shift only when
    // they change. A bit count outside 1..64 throws MathVMException
    // "Invalid CAN bit count (%0)" (also on the first call: a fresh decoder
    // has no field yet).
    void setField(std::int64_t offset, std::int64_t nbits);
    // Takes the low 16 bits of each word, byte-swapped each when swapWords.
    void setWords(std::uint64_t w1, std::uint64_t w2, std::uint64_t w3, std::uint64_t w4,
                  bool swapWords);
    // The signal's bits; a shift outside 0..63 gives 0.
    std::uint64_t decode() const;

private:
    ByteOrder order_;
    std::uint16_t words_[4] = {0, 0, 0, 0};
    std::uint16_t nbits_ = 0;
    std::uint16_t offset_ = 0;
    bool hasField_ = false;
    bool swapWords_ = false;
    std::uint64_t mask_ = 0;
    std::int32_t shift_ = 0;
};

// The authalic radius of the earth, metres.
inline constexpr double kEarthRadiusMetres = 6371072.0;
// The haversine distance in metres between two points given in radians.
double haversineMetres(double lon1, double lat1, double lon2, double lat2);

// The integer hash behind the noise functions (31 bits).
std::uint32_t noiseHash(std::uint32_t x);
// 1 - hash(x) / 2^30: in (-1, 1].
double noise(std::uint32_t x);
// A normally distributed value for the seed (polar method, at most 11
// attempts).
double noiseGaussian(std::uint32_t x);

// The rotation that turns a rest vector onto (0, 0, 1), followed by a
// rotation by an angle about (0, 0, 1).
class GCorrection
{
public:
    void set(double cx, double cy, double cz, double r);
    // Whether set() was called with exactly these values last.
    bool isFor(double cx, double cy, double cz, double r) const;
    // The vector rotated: component 0, 1 or 2.
    double component(double x, double y, double z, int axis) const;

private:
    double w_ = 1, x_ = 0, y_ = 0, z_ = 0;
    double rest_[4] = {0, 0, 0, 0};
    bool valid_ = false;
};

} // namespace lumo::builtins
