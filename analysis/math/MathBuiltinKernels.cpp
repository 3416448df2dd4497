/*
 * Computes the values behind the built-in math functions: rounding, bit and byte rearrangement,
 * inverse hyperbolics, CAN signal extraction, distance on a sphere, repeatable noise and rotation
 * of G-sensor readings. The free functions keep no state. Two classes do: CanSignalDecoder takes a
 * field through setField and a payload through setWords, in either order, and decode cuts the one
 * out of the other; GCorrection builds a quaternion in set, which component then applies to each
 * reading. A CAN bit count out of range, or an argument outside an inverse hyperbolic's domain,
 * ends in a MathVMException.
 */
#include "analysis/math/MathBuiltinKernels.h"

#include "analysis/math/MathVMException.h"

#include <boost/math/special_functions/acosh.hpp>
#include <boost/math/special_functions/asinh.hpp>
#include <boost/math/special_functions/atanh.hpp>

#include <bit>
#include <cmath>
#include <stdexcept>

namespace lumo::builtins {

double roundHalfAway(double x)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. For -0.3 the ceil yields -0.0,
    // which adding 0.0 turns into plain 0.
    if (x < 0)
        return std::ceil(x - 0.5) + 0.0;
    return std::floor(x + 0.5);
}

double fractionalPart(double x)
{
    double whole = 0;
    return std::modf(x, &whole);
}

double secondsBetween(std::int64_t later, std::int64_t earlier)
{
    constexpr double kNanosecondsPerSecond = 1e9;
    std::int64_t difference = 0;
    // Subtracting as integers first keeps single nanoseconds, which doubles of large timestamps
    // would round away; only a difference that overflows 64 bits takes the less exact route.
    if (__builtin_sub_overflow(later, earlier, &difference))
        return (double(later) - double(earlier)) / kNanosecondsPerSecond;
    return double(difference) / kNanosecondsPerSecond;
}

std::uint64_t bitMask(std::uint64_t nbits)
{
    // Wraps the count into 1 to 32, so that the shift below stays within 0 to 31: 8 gives 0xFF, 33
    // gives 1, and 0 wraps to the full 32 bits.
    const unsigned width = unsigned((nbits - 1) % 32) + 1;
    return std::uint32_t(0xFFFFFFFFu >> (32 - width));
}

std::uint64_t bitMask(std::uint64_t nbits, std::uint64_t shl)
{
    // The shift count wraps at 32 and bits pushed past bit 31 are dropped: 8 bits shifted by 28
    // leave 0xF0000000.
    return std::uint32_t(std::uint32_t(bitMask(nbits)) << (shl % 32));
}

std::uint64_t combineBits(std::uint64_t msb, std::uint64_t lsb, std::uint64_t lsbBits)
{
    // A shift by 64 or more is undefined in C++, so msb then contributes nothing. With 8 low bits,
    // 0x12 and 0x345 combine to 0x1245.
    const std::uint64_t high = lsbBits < 64 ? msb << lsbBits : 0;
    return high | (std::uint32_t(lsb) & bitMask(lsbBits));
}

double combine16Float32(std::uint64_t msb, std::uint64_t lsb)
{
    return reinterpretFloat32(((msb & 0xFFFF) << 16) | (lsb & 0xFFFF));
}

double reinterpretFloat32(std::uint64_t bits)
{
    return double(std::bit_cast<float>(std::uint32_t(bits)));
}

// Sign extension of an nbits-wide two's complement number: 0xFF with 8 bits becomes all ones, that
// is -1, while 0x7F is returned unchanged. A width outside 1 to 64 leaves the value alone.
std::uint64_t complementBits(std::uint64_t value, std::int64_t nbits)
{
    if (nbits < 1 || nbits > 64)
        return value;
    const std::uint64_t sign = std::uint64_t(1) << (nbits - 1);
    if ((value & sign) == 0)
        return value;
    // Every bit from the sign bit up.
    return value | ~(sign - 1);
}

std::uint64_t endianSwap16(std::uint64_t value)
{
    return ((value & 0xFF) << 8) | ((value >> 8) & 0xFF);
}

std::uint64_t endianSwap32(std::uint64_t value)
{
    return __builtin_bswap32(std::uint32_t(value));
}

std::uint64_t endianSwap64(std::uint64_t value)
{
    return __builtin_bswap64(value);
}

std::uint64_t bitReverse64(std::uint64_t value)
{
    std::uint64_t result = 0;
    for (int i = 0; i < 64; ++i) {
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

std::uint64_t bitReverse8(std::uint64_t value)
{
    // The full reversal leaves the lowest byte, mirrored, in the top 8 bits, so the shift also
    // discards whatever stood above bit 7: 0x01 becomes 0x80.
    return bitReverse64(value) >> 56;
}

std::uint64_t bitReverse16(std::uint64_t value)
{
    return bitReverse64(value) >> 48;
}

std::uint64_t bitReverse32(std::uint64_t value)
{
    return bitReverse64(value) >> 32;
}

std::uint64_t highestBitIndex(std::uint64_t value)
{
    // Zero has no set bit and shares the result 0 with the value 1.
    return value == 0 ? 0 : std::uint64_t(63 - std::countl_zero(value));
}

namespace {

// Runs boost.math's function: a domain error becomes the VM's message, an
// overflow gives the C library's value.
template <class Boost, class Library>
double inverseHyperbolic(double x, Boost boostFunction, Library libraryFunction,
                         const char* message)
{
    try {
        return boostFunction(x);
    } catch (const std::domain_error&) {
        throw MathVMException(message);
    } catch (const std::overflow_error&) {
        return libraryFunction(x);
    }
}

} // namespace

double inverseHyperbolicSine(double x)
{
    return inverseHyperbolic(
        x, [](double v) { return boost::math::asinh(v); }, [](double v) { return std::asinh(v); },
        "Invalid value passed to asinh function");
}

double inverseHyperbolicCosine(double x)
{
    return inverseHyperbolic(
        x, [](double v) { return boost::math::acosh(v); }, [](double v) { return std::acosh(v); },
        "Invalid value passed to acosh function");
}

// At exactly 1 or -1 boost reports an overflow rather than a domain error, so the result is the C
// library's infinity; beyond them the message is thrown.
double inverseHyperbolicTangent(double x)
{
    return inverseHyperbolic(
        x, [](double v) { return boost::math::atanh(v); }, [](double v) { return std::atanh(v); },
        "Invalid value passed to atanh function");
}

// ---- CAN signals ----

void CanSignalDecoder::setField(std::int64_t offset, std::int64_t nbits)
{
    const std::uint16_t newOffset = std::uint16_t(std::uint64_t(offset));
    const std::uint16_t newBits = std::uint16_t(std::uint64_t(nbits));
    if (hasField_ && newOffset == offset_ && newBits == nbits_)
        return;
    // Checked before any member changes, so a rejected count leaves the previous field in force.
    if (newBits < 1 || newBits > 64)
        throw MathVMException(
            korr::String(korr::translate("Invalid CAN bit count (%0)")).arg(int(newBits)));
    offset_ = newOffset;
    nbits_ = newBits;
    hasField_ = true;
    // 64 bits need their own case because shifting a 64-bit one by 64 is undefined.
    mask_ = nbits_ == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << nbits_) - 1;
    // Little endian counts the offset from the payload's lowest bit. Big endian takes it as the
    // field's top bit, numbered within its byte: offset 15 with 8 bits gives 57 + 7 - 8 - 8 = 48,
    // which is byte 1 once decode has swapped the bytes.
    if (order_ == ByteOrder::LittleEndian)
        shift_ = offset_;
    else
        shift_ = 57 + (offset_ & 7) - (offset_ & 0xFFF8) - nbits_;
}

void CanSignalDecoder::setWords(std::uint64_t w1, std::uint64_t w2, std::uint64_t w3,
                                std::uint64_t w4, bool swapWords)
{
    const std::uint64_t words[4] = {w1, w2, w3, w4};
    swapWords_ = swapWords;
    for (int i = 0; i < 4; ++i) {
        const std::uint16_t word = std::uint16_t(words[i]);
        words_[i] = swapWords_ ? std::uint16_t((word << 8) | (word >> 8)) : word;
    }
}

// Word 0 supplies the lowest 16 bits. For big endian the byte swap moves its low byte to the top,
// the layout the shift from setField counts on.
std::uint64_t CanSignalDecoder::decode() const
{
    std::uint64_t value = std::uint64_t(words_[0]) | (std::uint64_t(words_[1]) << 16) |
                          (std::uint64_t(words_[2]) << 32) | (std::uint64_t(words_[3]) << 48);
    if (order_ == ByteOrder::BigEndian)
        value = __builtin_bswap64(value);
    // A big-endian field that runs past the last byte has a negative shift; it reads as 0, as does
    // an offset beyond the payload.
    if (shift_ < 0 || shift_ >= 64)
        return 0;
    return (value >> shift_) & mask_;
}

// ---- GPS ----

double haversineMetres(double lon1, double lat1, double lon2, double lat2)
{
    // The angles go straight into sin and cos, so all four must be in radians.
    const double sinLon = std::sin((lon2 - lon1) / 2);
    const double sinLat = std::sin((lat2 - lat1) / 2);
    const double h = std::cos(lat1) * std::cos(lat2) * (sinLon * sinLon) + sinLat * sinLat;
    return 2 * kEarthRadiusMetres * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

// ---- Noise ----

std::uint32_t noiseHash(std::uint32_t x)
{
    x ^= x << 13;
    // Unsigned arithmetic wraps modulo 2^32 by definition, which the hash relies on; the mask
    // leaves 31 bits.
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

double noise(std::uint32_t x)
{
    // Dividing by 2^30 maps the hash onto values above -1 and up to 1: noise(0) is 1 - 1376312589
    // / 2^30, about -0.28.
    return 1.0 - double(noiseHash(x)) / 1073741824.0;
}

// The polar method: points (u, v) are drawn from a chain of hashes until one falls inside the unit
// circle, and u is scaled into a normal deviate. The chain starts at x, so equal x give equal
// results.
double noiseGaussian(std::uint32_t x)
{
    std::uint32_t a = x;
    double u = 0, v = 0, s = 0;
    for (int attempt = 0; attempt < 11; ++attempt) {
        const std::uint32_t b = noiseHash(a);
        a = noiseHash(b);
        u = 1.0 - double(b) / 1073741824.0;
        v = 1.0 - double(a) / 1073741824.0;
        s = u * u + v * v;
        if (s < 1)
            break;
    }
    // After 11 misses the point is scaled instead, bringing s to 0.5 * v + 0.5. That lies above 0
    // and no higher than 1, so the logarithm below is not positive and the root stays real.
    if (s >= 1) {
        const double f = (0.5 * v + 0.5) / s;
        u *= f;
        s *= f;
    }
    return s > 0 ? u * std::sqrt(-2 * std::log(s) / s) : 0.0;
}

// ---- G-sensor correction ----

namespace {

struct Vec3
{
    double x, y, z;
};

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double lengthSquared(const Vec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Left as it is when its length is 2^-52 or less.
Vec3 normalised(const Vec3& v)
{
    const double length = std::sqrt(lengthSquared(v));
    if (length <= std::ldexp(1.0, -52))
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

struct Quaternion
{
    double w, x, y, z;
};

Quaternion normalised(const Quaternion& q)
{
    const double length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length <= 0)
        return q;
    return {q.w / length, q.x / length, q.y / length, q.z / length};
}

Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The shortest-arc rotation from the direction of `from` onto (0, 0, 1).
Quaternion restRotation(const Vec3& from)
{
    const Vec3 c = normalised(from);
    const Vec3 up{0, 0, 1};
    const double d = c.z;
    if (d >= 1)
        return {1, 0, 0, 0};
    // Near the opposite direction s below would approach 0 and the cross product would vanish,
    // leaving no usable axis.
    if (d < -double(1.0f - 1e-6f)) {
        // Opposite: a half turn about an axis at right angles to c.
        Vec3 axis = cross({1, 0, 0}, c);
        if (lengthSquared(axis) < 1e-12)
            axis = cross({0, 1, 0}, c);
        axis = normalised(axis);
        return {0, axis.x, axis.y, axis.z};
    }
    // s is twice the cosine of half the angle, so s / 2 is the quaternion's w, and the cross
    // product, as long as the angle's sine, divided by s gives the half-angle sine along the axis.
    const double s = std::sqrt(2 * (1 + d));
    const Vec3 axis = cross(c, up);
    // A zero vector arrives here with d = 0 and a zero axis; normalising turns the result into the
    // identity.
    return normalised(Quaternion{s / 2, axis.x / s, axis.y / s, axis.z / s});
}

} // namespace

void GCorrection::set(double cx, double cy, double cz, double r)
{
    const Quaternion q1 = restRotation({cx, cy, cz});
    const Quaternion q2{std::cos(r / 2), 0, 0, std::sin(r / 2)};
    // The right factor acts first: the rest direction is brought onto z, then the reading is
    // turned by r radians about z.
    const Quaternion q = q2 * q1;
    w_ = q.w;
    x_ = q.x;
    y_ = q.y;
    z_ = q.z;
    rest_[0] = cx;
    rest_[1] = cy;
    rest_[2] = cz;
    rest_[3] = r;
    valid_ = true;
}

bool GCorrection::isFor(double cx, double cy, double cz, double r) const
{
    // Exact comparison, so a NaN among the parameters never matches.
    return valid_ && rest_[0] == cx && rest_[1] == cy && rest_[2] == cz && rest_[3] == r;
}

double GCorrection::component(double x, double y, double z, int axis) const
{
    // q v q*, with v a pure quaternion.
    const Quaternion q{w_, x_, y_, z_};
    // The conjugate undoes the rotation only because set builds a unit quaternion.
    const Quaternion conjugate{w_, -x_, -y_, -z_};
    const Quaternion rotated = q * Quaternion{0, x, y, z} * conjugate;
    // An axis other than 0 or 1 gives z.
    return axis == 0 ? rotated.x : axis == 1 ? rotated.y : rotated.z;
}

} // namespace lumo::builtins
