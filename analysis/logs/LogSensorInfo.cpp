#include "analysis/logs/LogSensorInfo.h"

#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/SensorChannelDescription.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitStore.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/StoreItems.h"
#include "ecu/values/TypedNumberArchive.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace lumo {
namespace {

using vellora::Var;

constexpr std::uint16_t kVidName = 1002;
constexpr std::uint16_t kVidUnit = 1004;
constexpr std::uint16_t kVidMinimum = 1005;
constexpr std::uint16_t kVidMaximum = 1006;
constexpr std::uint16_t kVidSigned = 1009;
constexpr std::uint16_t kVidLane = 1010;
constexpr std::uint16_t kVidFormat = 1016;
constexpr std::uint16_t kVidWord = 1041;
constexpr std::uint16_t kVidMask16 = 1048;
constexpr std::uint16_t kVidNotExpression = 1135;
constexpr std::uint16_t kVidInverse = 1142;
constexpr std::uint16_t kVidSecondText = 4003;
constexpr std::uint16_t kVidExpression = 4007;
constexpr std::uint16_t kVidRawType = 6050;
constexpr std::uint16_t kVidByteOrder = 6055;
constexpr std::uint16_t kVidKind = 8064;
constexpr std::uint16_t kVidMask32 = 10016;
constexpr std::uint16_t kVidMask64 = 13500;

// Value 8064 with this kind: the item's own type id is the kind.
constexpr std::uint16_t kOwnKind = 252;

// The value at its exact width into `out`; false, leaving it, otherwise.
template <class T>
bool readExact(ZP5_Item* item, std::uint16_t vid, T& out)
{
    T value{};
    if (ZP5_getValue(item, vid, &value, sizeof value) != sizeof value)
        return false;
    out = value;
    return true;
}

// The text value into `out` when the item holds one.
bool readText(const Zephrin5::Item& item, std::uint16_t vid, korr::String& out)
{
    if (!item.hasValue(vid))
        return false;
    const std::u16string text = item.utf16(vid);
    out = korr::String::fromUtf16(text.data(), text.size());
    return true;
}

} // namespace

bool SensorExpression::setUpFromItem(const Zephrin5::Item& item)
{
    return !item.isDetached();
}

std::uint32_t LogSensorInfoMixin::kindFlag(std::uint16_t kind)
{
    switch (kind) {
    case 101:
        return kKindScaling;
    case 102:
        return kKindLookupTable;
    case 120:
        return kKindUnitQuantity;
    case 125:
        return kKindWord;
    case 126:
        return kKindMasked;
    case 130:
        return kKindExpression;
    case 132:
        return kKindUserScalar;
    case 144:
    case 166:
        return kKindPlain;
    case 288:
        return kKindRationalScaling;
    default:
        return 0;
    }
}

bool LogSensorInfoMixin::readFromItem(const Zephrin5::Item& item, const MathHooks* hooks)
{
    ZP5_Item* h = item.handle();
    // Every kind bit goes, that of kind 120 too: a description read again
    // from an item of another kind must not keep the old kind's bit.
    flags_ &= ~kKindBits;
    itemIndex_ = -1;

    std::uint16_t named = kOwnKind;
    const bool kindNamed = readExact(h, kVidKind, named) && named != kOwnKind;
    if (kindNamed) {
        kind_ = named;
    } else {
        std::uint32_t index = 0;
        kind_ = item.isDetached() ? 0 : ZP5_getTid(h, &index);
        itemIndex_ = std::int32_t(index);
    }
    bookmark_ = item.isDetached() ? -1 : ZP5_createBookmark(h);

    const std::uint32_t kindBit = kindFlag(kind_);
    if (kindBit == 0)
        return false;
    flags_ |= kindBit;

    readText(item, kVidName, name_);
    readText(item, kVidSecondText, secondText_);
    korr::String unitText;
    if (readText(item, kVidUnit, unitText))
        unitRef_ = korr::units::UnitRef::fromScriptId(unitText);
    readText(item, kVidFormat, formatText_);
    rebuildFormatter();

    if (std::uint8_t inverse = 0; readExact(h, kVidInverse, inverse)) {
        if (inverse)
            flags_ |= kInverseScaling;
        else
            flags_ &= ~kInverseScaling;
    }

    std::uint8_t lane = 0;
    readExact(h, kVidLane, lane);
    setLaneCode(lane);
    rawSize_ = lane != 0 ? 1 : 2;

    if (std::uint8_t isSigned = 0; readExact(h, kVidSigned, isSigned))
        setSigned(isSigned != 0);

    if (std::uint8_t number = 0; readExact(h, kVidRawType, number)) {
        enumerationKind_ = number;
        rawTypeCode_ = vellora::rawTypeToTypeCode(number);
        if (rawTypeCode_ != 0) {
            rawSize_ = rawTypeCode_ & vellora::VarType::SizeMask;
            setSigned((rawTypeCode_ & vellora::VarType::SignedBit) != 0);
        }
        if (rawSize_ == 2)
            laneCode_ = kLaneLow16;
        else if (laneCode_ == kLaneLow16)
            laneCode_ = kLaneWhole;
    }

    readExact(h, kVidMinimum, minimum_);
    readExact(h, kVidMaximum, maximum_);

    setScaling(vellora::readScalingItem(item, kind_ == vellora::kRationalScalingItem));

    if (kind_ == 125)
        readExact(h, kVidWord, word_);

    mask_ = 0;
    if (kind_ == 126) {
        std::uint16_t mask16 = 0;
        if (readExact(h, kVidMask16, mask16))
            mask_ = mask16;
    }
    if (std::uint32_t mask32 = 0; readExact(h, kVidMask32, mask32))
        mask_ = mask32;
    readExact(h, kVidMask64, mask_);

    if (std::uint8_t order = 0; readExact(h, kVidByteOrder, order))
        setByteOrder(true, order != 0);

    Zephrin5::Item source = item;
    if (kindNamed) {
        Zephrin5::Item found(ZP5_findShallow(h, kind_, 0, nullptr, 0));
        if (found.handle()) {
            if (found.isDetached())
                return true;
            source = found;
        }
    }

    switch (kind_) {
    case vellora::kFunctionTableItem:
        lookupTable_ = vellora::readFunctionTableItem(source);
        break;
    case 132:
        userScalarBookmark_ = ZP5_createBookmark(source.handle());
        functionString_.readFrom(source);
        break;
    case 120:
        bitString_.readFrom(source);
        if (const korr::units::UnitQuantity* quantity =
                korr::units::quantityFromItem(source, korr::units::UnitSystem::instance()))
            unitQuantity_ = quantity->id;
        else
            unitQuantity_.clear();
        break;
    case 130:
        if (source.hasValue(kVidNotExpression))
            return false;
        readText(source, kVidExpression, expressionText_);
        // The calibration tokens; a sensor without the expression text
        // prints it from them.
        if (SensorChannelDescription calibration; calibration.readCalibration(source)) {
            mathTokens_ = calibration.loggerTokens();
            if (expressionText_.empty())
                expressionText_ = calibration.expressionText(hooks);
        }
        expression_.setUpFromItem(source);
        if (!expression_.hasExpression())
            expression_.setText(expressionText_);
        break;
    default:
        break;
    }
    return true;
}

std::uint64_t LogSensorInfoMixin::applyMask(std::uint64_t value) const
{
    value &= mask_;
    const std::uint64_t top = sensorbits::topBit(mask_);
    if (isSigned() && (value & top))
        value |= ~(top - 1);
    return value;
}

korr::TypedNumber LogSensorInfoMixin::toPhysical(const korr::TypedNumber& raw) const
{
    Var x = Var::fromTypedNumber(raw);
    if (mask_ != 0) {
        if (x.isFloating())
            x = Var::ofInt64(vellora::truncateToInt64(x.toDouble()));
        const std::uint64_t masked = applyMask(x.payload());
        x.setPayload(masked);
        // A value extended from the mask's top bit is negative: its type
        // says so, or it would read as a large unsigned number.
        if (isSigned() && (masked & sensorbits::topBit(mask_)))
            x = x.makeSigned();
    }
    Var y = scaling_.evaluate(x);
    if (flags_ & kKindLookupTable)
        y = lookupTable_.realFromRaw(y);
    korr::TypedNumber out = y.toTypedNumber();
    out.extra = raw.extra;
    return out;
}

double LogSensorInfoMixin::toPhysicalDoubleGeneral(double raw) const
{
    Var y = scaling_.evaluate(Var::ofDouble(raw));
    if (flags_ & kKindLookupTable)
        y = lookupTable_.realFromRaw(y);
    return y.toDouble();
}

void LogSensorInfoMixin::toPhysicalBlock(const std::uint64_t* raws, std::size_t count,
                                         unsigned size, double* out) const
{
    const Decoding decoding = this->decoding();
    const bool linear = linearDouble_ && !(flags_ & kKindLookupTable);
    if (size != 2 || !linear) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = toPhysicalDouble(double(decoding.decode(raws[i], size)));
        return;
    }
    // 2-byte samples, the common case, without a branch per sample. Each
    // step is the one of decode with constants in place of its choices: the
    // lane field (a byte lane sign-extended from bit 7 when signed), the
    // mask, the extension from 16 bits, then from the mask's top bit. Only
    // the low 16 bits of a sample and of the mask matter (a lane byte starts
    // at bit 8 at most), and after the extension from 16 bits every bit
    // above bit 15 equals bit 15: a mask's top bit above 15 changes nothing,
    // and every result lies in the 32-bit range. So the steps run in 32
    // bits, which the compiler can do several samples at a time.
    const bool byteLane = decoding.lane >= 1 && decoding.lane <= 9;
    const unsigned shift = byteLane ? decoding.lane - 1u : 0u;
    const std::uint32_t fieldMask = byteLane ? 0xFF : 0xFFFF;
    const std::uint32_t fieldSign = byteLane && decoding.isSigned ? 0x80 : 0;
    const std::uint32_t mask = decoding.mask ? std::uint32_t(decoding.mask & 0xFFFF) : 0xFFFF;
    const std::uint32_t sign16 = decoding.isSigned ? 0x8000 : 0;
    const std::uint64_t top64 =
        decoding.mask && decoding.isSigned ? sensorbits::topBit(decoding.mask) : 0;
    const std::uint32_t top = top64 <= 0x8000 ? std::uint32_t(top64) : 0;
    const std::uint32_t reverse = decoding.reverse ? ~std::uint32_t(0) : 0;
    // A decoded sample is an integer: always finite.
    const double gain = gain_;
    const double offset = offset_;
    const auto convert = [&](const std::uint64_t* in, double* to, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t raw = std::uint32_t(in[i]) & 0xFFFF;
            const std::uint32_t swapped = ((raw & 0xFF) << 8) | (raw >> 8);
            std::uint32_t x = raw ^ ((raw ^ swapped) & reverse);
            x = (((x >> shift) & fieldMask) ^ fieldSign) - fieldSign;
            x &= mask;
            x = (x ^ sign16) - sign16;
            x |= -(x & top);
            to[i] = double(std::int32_t(x)) * gain + offset;
        }
    };
    // Whole runs of a fixed length, then the rest.
    constexpr std::size_t kRun = 256;
    std::size_t done = 0;
    for (; done + kRun <= count; done += kRun)
        convert(raws + done, out + done, kRun);
    convert(raws + done, out + done, count - done);
}

korr::TypedNumber LogSensorInfoMixin::toRaw(const korr::TypedNumber& physical, unsigned size) const
{
    Var value = Var::fromTypedNumber(physical);
    if (flags_ & kKindLookupTable)
        value = lookupTable_.inverse(value);
    if (!scaling_.isIdentity())
        value = Var::ofDouble(scaling_.inverse(value.toDouble()));
    if (mask_ != 0 || laneCode_ != kLaneWhole) {
        namespace T = vellora::VarType;
        const std::uint32_t type = isSigned() ? (size == 1                 ? T::Int8
                                                 : laneCode_ == kLaneLow16 ? T::Int16
                                                                           : T::Int64)
                                              : (size == 1 ? T::UInt8 : T::UInt64);
        value.convertTo(type);
        if (mask_ != 0)
            value.setPayload(value.payload() & mask_);
    }
    if (!value.isFloating() && hasByteLane() && size != 1)
        value.setPayload(value.payload() << (laneCode_ - 1));
    korr::TypedNumber out = value.toTypedNumber();
    out.extra = physical.extra;
    return out;
}

// ---- Block conversions ----
//
// The block conversions of a sensor description: every raw sample of a
// block to its value (convertBlock), and the typed values already in a block
// once more (convertInPlace).
//
// convertBlock runs one loop per combination of sample kind (float, double,
// or an integer of 1 to 8 bytes, signed or not), byte order, byte selection
// of 2-byte samples, mask, lookup table and scaling form, chosen once per
// block, so that no test on the sensor's settings is left inside a loop.
// The loops read the samples of an array code straight from the block's
// buffer when its layout has no steps: the reader's call per sample cost
// more than the whole conversion.
// Each loop does per sample what the steps below say; the loops' results
// equal those of the plain step-by-step conversion bit for bit (the tests
// compare them). The scaling runs for every sample:
//   - coefficients that are all doubles are evaluated in doubles, the same
//     operations in the same order that Var arithmetic performs
//     (denominator c x + d, numerator a x + b; a zero denominator gives
//     +infinity, a denominator of 1 the numerator undivided);
//   - an integer sample under c = 0.0 and d = 1.0 always has the
//     denominator 1, so only the numerator is computed;
//   - any other coefficients go through Var arithmetic.

namespace sensorconvert {

using vellora::Var;
namespace VT = vellora::VarType;

inline std::uint64_t doubleBitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatOfBits(std::uint64_t bits)
{
    const auto low = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &low, sizeof f);
    return f;
}

inline double doubleOfBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void storeEntry(PackedValue& entry, std::uint64_t payload, std::uint32_t type)
{
    entry[0] = std::uint8_t(type);
    // Little-endian hosts only (as every stored format of this program).
    std::memcpy(entry.data() + 1, &payload, 8);
}

// The low W bytes of a value in reverse order, nothing above them.
template <unsigned W>
std::uint64_t reversedLow(std::uint64_t v)
{
    if constexpr (W == 1)
        return v & 0xFF;
    else if constexpr (W == 2)
        return std::uint64_t(__builtin_bswap16(std::uint16_t(v)));
    else if constexpr (W == 4)
        return std::uint64_t(__builtin_bswap32(std::uint32_t(v)));
    else
        return __builtin_bswap64(v) >> (64 - 8 * W);
}

// An integer sample of W bytes: the bits of a W-byte value extended to 64
// bits the way a W-byte integer of that signedness widens.
template <unsigned W, bool Signed>
struct IntegerKind
{
    static constexpr unsigned kWidth = W;
    static constexpr bool kSigned = Signed;
    static constexpr std::uint32_t kCode = (W == 1   ? 1u
                                            : W == 2 ? 2u
                                            : W <= 4 ? 4u
                                                     : 8u) |
                                           (Signed ? VT::SignedBit : 0u);

    // The low W bytes read as a W-byte integer.
    static std::uint64_t read(std::uint64_t v)
    {
        if constexpr (W == 1)
            return Signed ? std::uint64_t(std::int64_t(std::int8_t(v)))
                          : std::uint64_t(std::uint8_t(v));
        else if constexpr (W == 2)
            return Signed ? std::uint64_t(std::int64_t(std::int16_t(v)))
                          : std::uint64_t(std::uint16_t(v));
        else if constexpr (W == 4)
            return Signed ? std::uint64_t(std::int64_t(std::int32_t(v)))
                          : std::uint64_t(std::uint32_t(v));
        else if constexpr (W == 8)
            return v;
        else if constexpr (Signed)
            // 3, 5, 6 and 7 bytes: the top byte of the width moved to the
            // top of 64 bits and back, arithmetically.
            return std::uint64_t(std::int64_t(v << (64 - 8 * W)) >> (64 - 8 * W));
        else
            return v & ((std::uint64_t(1) << (8 * W)) - 1);
    }
    static double toDouble(std::uint64_t v) { return Signed ? double(std::int64_t(v)) : double(v); }
};

struct FloatKind
{
    static constexpr unsigned kWidth = 4;
    static constexpr std::uint32_t kCode = VT::Float;
    static double toDouble(std::uint64_t v) { return double(floatOfBits(v)); }
};

struct DoubleKind
{
    static constexpr unsigned kWidth = 8;
    static constexpr std::uint32_t kCode = VT::Double;
    static double toDouble(std::uint64_t v) { return doubleOfBits(v); }
};

template <class K>
constexpr bool kIsInteger = !std::is_same_v<K, FloatKind> && !std::is_same_v<K, DoubleKind>;

// What the loops read of the sensor, taken once per block.
struct Settings
{
    std::uint64_t mask = 0;
    unsigned byteShift = 0; // byteSelect - 1
    bool isSigned = false;
    const vellora::RationalFunction* scaling = nullptr;
    const vellora::FunctionTable* table = nullptr;
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0; // the coefficients when all are doubles
};

// Steps 2 to 5 of a sample: the raw payload to the bits of the Var before
// scaling.
template <class K, bool Swap, bool Select, bool Mask>
std::uint64_t decodeSample(std::uint64_t raw, const Settings& s)
{
    if constexpr (std::is_same_v<K, FloatKind>) {
        std::uint64_t bits = raw & 0xFFFFFFFFu;
        if constexpr (Swap)
            bits = reversedLow<4>(bits);
        if constexpr (Mask)
            bits &= s.mask & 0xFFFFFFFFu;
        return bits;
    } else if constexpr (std::is_same_v<K, DoubleKind>) {
        std::uint64_t bits = raw;
        if constexpr (Swap)
            bits = __builtin_bswap64(bits);
        if constexpr (Mask)
            bits &= s.mask;
        return bits;
    } else {
        std::uint64_t v = K::read(raw);
        // Samples of 5 to 7 bytes keep their stored order, as decodeRaw
        // keeps them.
        constexpr unsigned W = K::kWidth;
        if constexpr (Swap && (W == 2 || W == 3 || W == 4 || W == 8))
            v = K::read(reversedLow<W>(v));
        if constexpr (Select) {
            static_assert(K::kWidth == 2, "only 2-byte samples select a byte");
            const std::uint64_t byte = (v >> s.byteShift) & 0xFF;
            v = K::kSigned ? std::uint64_t(std::int64_t(std::int8_t(byte))) : byte;
        }
        if constexpr (Mask)
            v = K::read(v & s.mask);
        return v;
    }
}

// The scaling forms.
struct VarScaling
{
    template <class K>
    static Var apply(std::uint64_t v, const Settings& s)
    {
        return s.scaling->evaluate(Var(v, K::kCode));
    }
};

struct DoubleRationalScaling
{
    template <class K>
    static Var apply(std::uint64_t v, const Settings& s)
    {
        const double x = K::toDouble(v);
        // Each operation rounded on its own, as the Var operators do.
        double den = s.c * x;
        den = den + s.d;
        if (den == 0.0)
            return Var(doubleBitsOf(std::numeric_limits<double>::infinity()), VT::Double);
        double num = s.a * x;
        num = num + s.b;
        if (den == 1.0)
            return Var(doubleBitsOf(num), VT::Double);
        return Var(doubleBitsOf(num / den), VT::Double);
    }
};

struct DoubleLinearScaling
{
    template <class K>
    static Var apply(std::uint64_t v, const Settings& s)
    {
        static_assert(kIsInteger<K>, "a floating sample may make the denominator NaN");
        double num = s.a * K::toDouble(v);
        num = num + s.b;
        return Var(doubleBitsOf(num), VT::Double);
    }
};

template <class K, bool Swap, bool Select, bool Mask, bool Table, class Scaling>
void storeSample(PackedValue& out, std::uint64_t raw, const Settings& s)
{
    Var r = Scaling::template apply<K>(decodeSample<K, Swap, Select, Mask>(raw, s), s);
    if constexpr (Table)
        r = s.table->realFromRaw(r);
    storeEntry(out, r.payload(), r.type());
}

// The low W bytes of a sample as stored, nothing above them.
template <unsigned W>
std::uint64_t loadStored(const std::uint8_t* p)
{
    if constexpr (W == 1) {
        return p[0];
    } else if constexpr (W == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (W == 4) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (W == 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        // Byte by byte: a memcpy of an odd width into a wider value costs
        // several times this.
        std::uint64_t v = 0;
        for (unsigned i = 0; i < W; ++i)
            v |= std::uint64_t(p[i]) << (8 * i);
        return v;
    }
}

// Whether the loop may read the samples straight from the buffer in place
// of the block's reader: an array code of K's width whose layout has no
// steps. The reader gives the same low K::kWidth bytes then, and every
// step of decodeSample reads no more of the raw value than those (the
// widening of the reader is undone by K::read).
template <class K>
bool readsInPlace(const SampleBlock& block)
{
    if (block.layout().stepCount() != 0)
        return false;
    const std::uint32_t code = block.layout().valueType;
    if (code >= 0x8000)
        return false;
    if constexpr (std::is_same_v<K, FloatKind>)
        return code == VT::Float;
    else if constexpr (std::is_same_v<K, DoubleKind>)
        return false;
    else
        return sampleWidth(code) == K::kWidth;
}

template <class K, bool Swap, bool Select, bool Mask, bool Table, class Scaling>
void convertLoop(SampleBlock& block, std::size_t count, std::size_t held, const Settings& s)
{
    PackedValue* out = block.decoded.data();
    if (held > 0 && readsInPlace<K>(block)) {
        const std::uint8_t* in = block.raw.data();
        for (std::size_t i = 0; i < held; ++i)
            storeSample<K, Swap, Select, Mask, Table, Scaling>(
                out[i], loadStored<K::kWidth>(in + i * K::kWidth), s);
    } else {
        const SampleReader reader = block.reader();
        for (std::size_t i = 0; i < held; ++i)
            storeSample<K, Swap, Select, Mask, Table, Scaling>(out[i], reader(block, i).value, s);
    }
    // Samples without a stored value read as 0: all alike.
    if (held < count) {
        storeSample<K, Swap, Select, Mask, Table, Scaling>(out[held], 0, s);
        std::fill(out + held + 1, out + count, out[held]);
    }
}

template <bool B, class F>
void withFlag(F&& f)
{
    f(std::bool_constant<B>{});
}

template <class F>
void withFlag(bool on, F&& f)
{
    if (on)
        f(std::true_type{});
    else
        f(std::false_type{});
}

enum class ScalingForm
{
    Var,
    DoubleRational,
    DoubleLinear
};

template <class K>
void convertKind(SampleBlock& block, std::size_t count, std::size_t held, const Settings& s,
                 bool swap, bool select, bool table, ScalingForm form)
{
    withFlag(swap, [&](auto swapOn) {
        withFlag(s.mask != 0, [&](auto maskOn) {
            const auto run = [&](auto selectOn) {
                constexpr bool Swap = decltype(swapOn)::value;
                constexpr bool Mask = decltype(maskOn)::value;
                constexpr bool Select = decltype(selectOn)::value;
                if (table) {
                    // The table's lookup outweighs the scaling's form.
                    convertLoop<K, Swap, Select, Mask, true, VarScaling>(block, count, held, s);
                    return;
                }
                switch (form) {
                case ScalingForm::DoubleLinear:
                    if constexpr (kIsInteger<K>) {
                        convertLoop<K, Swap, Select, Mask, false, DoubleLinearScaling>(block, count,
                                                                                       held, s);
                        return;
                    }
                    [[fallthrough]];
                case ScalingForm::DoubleRational:
                    convertLoop<K, Swap, Select, Mask, false, DoubleRationalScaling>(block, count,
                                                                                     held, s);
                    return;
                case ScalingForm::Var:
                    convertLoop<K, Swap, Select, Mask, false, VarScaling>(block, count, held, s);
                    return;
                }
            };
            if constexpr (kIsInteger<K>) {
                if constexpr (K::kWidth == 2) {
                    withFlag(select, run);
                    return;
                }
            }
            withFlag<false>(run);
        });
    });
}

template <unsigned W>
void convertInteger(SampleBlock& block, std::size_t count, std::size_t held, const Settings& s,
                    bool swap, bool select, bool table, ScalingForm form)
{
    if (s.isSigned)
        convertKind<IntegerKind<W, true>>(block, count, held, s, swap, select, table, form);
    else
        convertKind<IntegerKind<W, false>>(block, count, held, s, swap, select, table, form);
}

// Sign extension from bit k (nothing for k of 63 and more).
inline std::uint64_t extendFromBit(std::uint64_t value, unsigned k)
{
    if (k >= 63)
        return value;
    const std::uint64_t bit = std::uint64_t(1) << k;
    return (value & bit) ? value | ~(bit - 1) : value;
}

} // namespace sensorconvert

void LogSensorInfoMixin::convertBlock(SampleBlock& block) const
{
    using namespace sensorconvert;
    const std::uint32_t code = block.layout().valueType;
    if (code >= 0x8000 && code <= 0x8008) {
        block.decodeAll();
        convertInPlace(block);
        return;
    }
    const bool isFloat = code == VT::Float;
    const bool isDouble = code == VT::Double;
    const unsigned width = block.recordSize();
    if (!isFloat && !isDouble && (width < 1 || width > 8))
        return;

    const std::size_t count = block.count();
    if (block.decoded.size() < count)
        block.decoded.resize(count);
    // The samples the reader reads from the buffer; the others read as 0,
    // as readSample gives them.
    std::size_t held = 0;
    if (block.reader()) {
        const unsigned stored = sampleWidth(code);
        held = stored == 0 ? count : std::min(count, block.raw.size() / stored);
    }

    Settings s;
    s.mask = mask_;
    s.isSigned = isSigned();
    s.scaling = &scaling_;
    s.table = &lookupTable_;
    const bool select = hasByteLane();
    s.byteShift = select ? laneCode_ - 1u : 0u;
    const bool swap = (flags_ & (kByteOrderGiven | kBigEndian)) == (kByteOrderGiven | kBigEndian);
    const bool table = (flags_ & kKindLookupTable) != 0;
    ScalingForm form = ScalingForm::Var;
    if (scaling_.a().isDouble() && scaling_.b().isDouble() && scaling_.c().isDouble() &&
        scaling_.d().isDouble()) {
        s.a = scaling_.a().asDouble();
        s.b = scaling_.b().asDouble();
        s.c = scaling_.c().asDouble();
        s.d = scaling_.d().asDouble();
        form = s.c == 0.0 && s.d == 1.0 ? ScalingForm::DoubleLinear : ScalingForm::DoubleRational;
    }

    if (isFloat) {
        convertKind<FloatKind>(block, count, held, s, swap, false, table, form);
        return;
    }
    if (isDouble) {
        convertKind<DoubleKind>(block, count, held, s, swap, false, table, form);
        return;
    }
    switch (width) {
    case 1:
        return convertInteger<1>(block, count, held, s, swap, false, table, form);
    case 2:
        return convertInteger<2>(block, count, held, s, swap, select, table, form);
    case 3:
        return convertInteger<3>(block, count, held, s, swap, false, table, form);
    case 4:
        return convertInteger<4>(block, count, held, s, swap, false, table, form);
    case 5:
        return convertInteger<5>(block, count, held, s, swap, false, table, form);
    case 6:
        return convertInteger<6>(block, count, held, s, swap, false, table, form);
    case 7:
        return convertInteger<7>(block, count, held, s, swap, false, table, form);
    default:
        return convertInteger<8>(block, count, held, s, swap, false, table, form);
    }
}

void LogSensorInfoMixin::convertInPlace(SampleBlock& block) const
{
    using namespace sensorconvert;
    const std::size_t count = std::min(block.count(), block.decoded.size());
    if (count == 0)
        return;
    const unsigned top = mask_ != 0 ? unsigned(63 - std::countl_zero(mask_)) : 0;
    const bool identity = scaling_.isIdentity();
    const bool table = (flags_ & kKindLookupTable) != 0;
    const bool isSigned = this->isSigned();
    // A block without a bit width sign-extends nothing.
    const unsigned bits = block.bitCount();
    for (std::size_t i = 0; i < count; ++i) {
        PackedValue& entry = block.decoded[i];
        std::uint32_t t = entry[0];
        std::uint64_t v;
        std::memcpy(&v, entry.data() + 1, 8);
        if (mask_ != 0) {
            if (t & VT::FloatingBit) {
                // Truncated toward zero, NaN as 0 and values beyond the
                // range as its nearest end; other floating codes keep their
                // bits.
                if (t == VT::Double)
                    v = std::uint64_t(korr::saturatingCast<std::int64_t>(doubleOfBits(v)));
                else if (t == VT::Float)
                    v = std::uint64_t(korr::saturatingCast<std::int64_t>(floatOfBits(v)));
                v &= mask_;
                t = VT::Int64;
                if (isSigned)
                    v = extendFromBit(v, top);
            } else {
                v &= mask_;
                if (isSigned) {
                    if (!(t & (VT::FloatingBit | VT::CommCodeBit)))
                        t |= VT::SignedBit;
                    v = extendFromBit(v, top);
                } else if ((t & 0xC0) == VT::SignedBit && bits > 0) {
                    v = extendFromBit(v, bits - 1);
                }
            }
        }
        if (!identity || table) {
            Var y(v, t);
            if (!identity)
                y = scaling_.evaluate(y);
            if (table)
                y = lookupTable_.realFromRaw(y);
            v = y.payload();
            t = y.type();
        }
        storeEntry(entry, v, t);
    }
}

namespace {

const wchar_t* const kSensorScalingNames[4] = {L"m", L"c", L"rm", L"rc"};
const wchar_t* const kSensorAdjustedNames[4] = {L"m_adjusted", L"c_adjusted", L"rm_adjusted",
                                                L"rc_adjusted"};

} // namespace

void LogSensorInfoMixin::serialize(korr::Archive& archive)
{
    const bool loading = archive.loading();
    korr::transferAttribute(archive, L"name", name_);
    std::uint32_t size = rawSize_;
    if (korr::transferAttribute(archive, L"size", size) && loading) {
        setRawSize(size);
        if (size == 1)
            laneCode_ = 1;
    }
    if (korr::ArchiveAttribute attribute(L"bitmask", archive); attribute)
        vellora::archiveUInt64(archive, mask_);
    korr::transferAttribute(archive, L"min", minimum_);
    korr::transferAttribute(archive, L"max", maximum_);
    bool isSigned = this->isSigned();
    if (korr::transferAttribute(archive, L"signed", isSigned) && loading)
        setSigned(isSigned);

    Var terms[4] = {scaling_.a(), scaling_.b(), scaling_.c(), scaling_.d()};
    for (int i = 0; i < 4; ++i)
        vellora::archiveTypedNumber(archive, kSensorScalingNames[i], terms[i]);

    korr::transferAttribute(archive, L"unit", unitRef_.unit);
    korr::transferAttribute(archive, L"unit_quantity", unitRef_.quantity);
    korr::transferAttribute(archive, L"math_function", expressionText_);
    korr::transferAttribute(archive, L"format_str", formatText_);

    if (loading) {
        if (korr::ArchiveAttribute attribute(L"endian_swap", archive); attribute) {
            bool swap = false;
            korr::transfer(archive, swap);
            setByteOrder(true, swap);
        }
        if (korr::ArchiveElement scalar(L"scalar", archive); scalar) {
            for (int i = 0; i < 4; ++i) {
                vellora::archiveTypedNumber(archive, kSensorScalingNames[i], terms[i]);
                vellora::archiveTypedNumber(archive, kSensorAdjustedNames[i], terms[i]);
            }
        }
        setScaling(vellora::RationalFunction(terms[0], terms[1], terms[2], terms[3]));
        vellora::FunctionTablePtr table;
        if (vellora::archiveFunctionTable(archive, table) && table)
            setLookupTable(*table);
        if (!archive.binary()) {
            if (korr::ArchiveElement element(L"function_string", archive); element) {
                vellora::FunctionString strings;
                strings.serialize(archive);
                setFunctionString(strings);
            }
            if (korr::ArchiveElement element(L"bit_string", archive); element) {
                vellora::BitString bits;
                bits.serialize(archive);
                setBitString(bits);
            }
        }
        rebuildFormatter();
        return;
    }
    if (flags_ & kByteOrderGiven) {
        bool swap = (flags_ & kBigEndian) != 0;
        korr::transferAttribute(archive, L"endian_swap", swap);
    }
    if (flags_ & kKindLookupTable) {
        vellora::FunctionTablePtr table = std::make_shared<vellora::FunctionTable>(lookupTable_);
        vellora::archiveFunctionTable(archive, table);
    }
    if (archive.binary())
        return;
    if (flags_ & kFunctionString) {
        korr::ArchiveElement element(L"function_string", archive);
        if (element)
            functionString_.serialize(archive);
    }
    if (flags_ & kBitString) {
        korr::ArchiveElement element(L"bit_string", archive);
        if (element)
            bitString_.serialize(archive);
    }
}

namespace {

template <class T>
bool writeValue(ZP5_Item* item, std::uint16_t vid, T value)
{
    return ZP5_setValue(item, vid, &value, sizeof value) == ZP5_OK;
}

bool writeText(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& text)
{
    return item.setUtf16(vid, text.toUtf16()) == ZP5_OK;
}

// The value truncated toward zero into the unsigned range (NaN gives 0).
std::uint64_t truncateToUInt64(const korr::TypedNumber& value)
{
    const Var v = Var::fromTypedNumber(value);
    if (!v.isFloating())
        return v.payload();
    const double d = v.toDouble();
    if (!(d > 0.0))
        return 0;
    if (d >= 18446744073709551616.0)
        return ~std::uint64_t(0);
    return std::uint64_t(d);
}

} // namespace

bool LogSensorInfoMixin::writeToStore(const Zephrin5::Item& item) const
{
    ZP5_Item* h = item.handle();
    if (!h || item.isDetached())
        return false;
    bool ok = writeText(item, kVidName, name_) && writeText(item, kVidSecondText, secondText_) &&
              writeText(item, kVidUnit, unitRef_.scriptId()) &&
              writeValue(h, kVidLane, std::uint8_t(laneCode_)) &&
              writeValue(h, kVidSigned, std::uint8_t(isSigned() ? 1 : 0)) &&
              writeValue(h, kVidMinimum, minimum_) && writeValue(h, kVidMaximum, maximum_) &&
              vellora::writeScalingValues(item, scaling_) &&
              writeText(item, kVidFormat, formatText_);
    if (!ok)
        return false;

    // The objects first: a bit string writes a mask of its own into the
    // item, and the description's mask, which decoding needs, must win.
    if ((flags_ & kFunctionTable) && !vellora::writeFunctionTableValues(item, lookupTable_))
        return false;
    if ((flags_ & kFunctionString) && !functionString_.writeTo(item))
        return false;
    if ((flags_ & kBitString) && !bitString_.writeTo(item))
        return false;

    if (mask_ != 0) {
        ok = writeValue(h, kVidMask32, std::uint32_t(mask_)) && writeValue(h, kVidMask64, mask_);
    } else {
        ZP5_deleteValue(h, kVidMask32);
        ZP5_deleteValue(h, kVidMask64);
    }
    if (flags_ & kMask16Stored)
        ok = ok && writeValue(h, kVidMask16, std::uint16_t(mask_));
    else
        ZP5_deleteValue(h, kVidMask16);
    if (flags_ & kByteOrderGiven)
        ok = ok && writeValue(h, kVidByteOrder, std::uint8_t((flags_ & kBigEndian) ? 1 : 0));
    else
        ZP5_deleteValue(h, kVidByteOrder);
    if (flags_ & kWordStored)
        ok = ok && writeValue(h, kVidWord, word_);
    if (flags_ & kMathFunction) {
        // The token items, unless they are the bit string's entries just
        // written.
        if (mathTokens_.empty() && !(flags_ & kBitString) &&
            item.childCount(vellora::BitString::kEntryItem) > 0)
            ok = ok && item.deleteChildren(vellora::BitString::kEntryItem) == ZP5_OK;
        ok = ok && writeText(item, kVidExpression, expressionText_);
    }
    if (enumerationKind_ != 0)
        ok = ok && writeValue(h, kVidRawType, std::uint8_t(enumerationKind_));
    else
        ZP5_deleteValue(h, kVidRawType);
    return ok;
}

void LogSensorInfoMixin::rebuildFormatter()
{
    if (formatText_.empty())
        formatter_ = nullptr;
    else
        formatter_ = FormatterPtr(new UserFormatter(formatText_));
}

bool LogSensorInfoMixin::valueText(const korr::TypedNumber& value, korr::String& out) const
{
    if ((flags_ & kFunctionTable) && !value.isSet()) {
        out = lookupTable_.defaultText();
        return true;
    }
    if (flags_ & kBitString) {
        out = bitString_.text(truncateToUInt64(value));
        return true;
    }
    if (!(flags_ & kFunctionString)) {
        if (formatter_)
            formatter_->format(out, value);
        return false;
    }
    out = functionString_.text(Var::fromTypedNumber(value));
    return true;
}

void LogSensorInfoMixin::setSigned(bool on)
{
    if (on)
        flags_ |= kSigned;
    else
        flags_ &= ~kSigned;
    if (rawTypeCode_ == 0)
        return;
    if (rawTypeCode_ & vellora::VarType::FloatingBit) {
        if (rawTypeCode_ & vellora::VarType::SignedBit)
            flags_ |= kSigned;
        else
            flags_ &= ~kSigned;
    } else if (on) {
        rawTypeCode_ |= vellora::VarType::SignedBit;
    } else {
        rawTypeCode_ &= ~vellora::VarType::SignedBit;
    }
}

bool LogSensorInfoMixin::hasLookupTable() const
{
    return (flags_ & kKindLookupTable) && !lookupTable_.empty();
}

double LogSensorInfoMixin::laneScale() const
{
    return hasByteLane() ? std::ldexp(1.0, laneCode_ - 1) : 1.0;
}

void LogSensorInfoMixin::setScaling(const vellora::RationalFunction& scaling)
{
    scaling_ = scaling;
    // The common stored form, doubles (a x + b) / (0 x + 1), runs as plain
    // double arithmetic: the same operations the Var path performs.
    linearDouble_ = scaling.a().isDouble() && scaling.b().isDouble() &&
                    scaling.c().isIdentical(Var::ofDouble(0.0)) &&
                    scaling.d().isIdentical(Var::ofDouble(1.0));
    gain_ = scaling.a().isDouble() ? scaling.a().asDouble() : 1.0;
    offset_ = scaling.b().isDouble() ? scaling.b().asDouble() : 0.0;
}

void LogSensorInfoMixin::setByteOrder(bool given, bool bigEndian)
{
    flags_ &= ~(kByteOrderGiven | kBigEndian);
    if (given)
        flags_ |= kByteOrderGiven | (bigEndian ? kBigEndian : 0);
}

namespace {

// The object's range as doubles: its limits for a value object, else the
// range of its raw type.
void objectRange(vellora::EcuObject& object, double& minimum, double& maximum)
{
    Var low, high;
    if (object.asComType()) {
        low = object.minimum();
        high = object.maximum();
    } else {
        object.rawRange(low, high);
    }
    minimum = low.isDefined() ? low.toDouble() : 0.0;
    maximum = high.isDefined() ? high.toDouble() : 0.0;
}

} // namespace

LogSensorInfo& LogSensorInfo::operator=(const LogSensorInfo& other)
{
    if (this == &other)
        return *this;
    const std::uint32_t keptFlags = flags() & ~kAssignedFlags;
    LogSensorInfoMixin::operator=(other);
    forgetItem();
    setFlagWord(keptFlags | (other.flags() & kAssignedFlags));
    return *this;
}

LogSensorInfo::LogSensorInfo(vellora::EcuObject& object)
{
    setName(object.name());
    setEnumerationKind(std::int32_t(object.dataType()));
    setRawSize(object.elementSize());
    setRawTypeCode(object.rawType());
    setSigned(object.isSigned());
    setMask(object.mask());
    double minimum = 0.0, maximum = 0.0;
    objectRange(object, minimum, maximum);
    setRange(minimum, maximum);
    setUnitRef(object.unitsRecord());
    const vellora::ComType* value = object.asComType();
    if (value)
        setFormatText(value->displayFormat());
    rebuildFormatter();

    if (const vellora::FunctionTable* table = object.functionTable()) {
        setLookupTable(*table);
        setFlagBits(kLinearScaling, false);
        setKind(102);
    } else if (const vellora::BitString* bits = value ? value->bitString() : nullptr) {
        setBitString(*bits);
        setKind(120);
    } else {
        const vellora::RationalFunction scaling =
            value ? value->scalingFunction() : vellora::RationalFunction();
        setScaling(scaling);
        const bool linear = scaling.isLinear();
        setFlagBits(linear ? kLinearScaling : kNonLinearScaling, true);
        setKind(linear ? 101 : 288);
    }
}

LogSensorInfo::LogSensorInfo(vellora::EcuObject& object, const LogMapEntryRef& entry)
    : LogSensorInfo(object)
{
    vellora::EndianMode order = object.endianMode();
    if (order == vellora::EndianMode::Unset && object.vdf())
        order = object.vdf()->endianMode();
    setLaneCode(laneCodeFor(object.baseAddress(), object.elementSize(), int(order), entry));
}

void LogSensorInfo::applyShift(vellora::EcuObject& object, std::int16_t shift)
{
    if (shift == 0)
        return;
    const unsigned count = unsigned(shift > 0 ? shift : -shift);
    const std::uint64_t before = mask();
    std::uint64_t after = 0;
    if (count < 64)
        after = shift > 0 ? before >> count : before << count;
    setMask(after);

    Var factor;
    if (before != 0 && after == 0)
        factor = Var::ofDouble(0.0);
    else if (shift > 0 && count < 64)
        factor = Var(std::uint64_t(1) << count, vellora::VarType::UInt64);
    else
        factor = Var::ofDouble(std::ldexp(1.0, shift));
    const vellora::ComType* value = object.asComType();
    const vellora::RationalFunction own =
        value ? value->scalingFunction() : vellora::RationalFunction();
    const vellora::RationalFunction combined = own.compose(vellora::RationalFunction(
        factor, Var::ofDouble(0.0), Var::ofDouble(0.0), Var::ofDouble(1.0)));

    if (flags() & kFunctionTable) {
        vellora::FunctionTable table;
        table.setInterpolates(lookupTable().interpolates());
        table.setDefault(lookupTable().defaultValue(), lookupTable().defaultText());
        for (const vellora::FunctionTable::Entry& e : lookupTable().entries())
            table.append(combined.evaluate(e.raw), e.real);
        setFunctionTableOnly(table);
        return;
    }
    if (!(flags() & (kLinearScaling | kNonLinearScaling)))
        return;
    setScaling(scaling().compose(combined));
    if (!scaling().isLinear()) {
        setFlagBits(kLinearScaling, false);
        setFlagBits(kNonLinearScaling, true);
        setKind(288);
    }
}

std::uint8_t LogSensorInfo::laneCodeFor(std::uint32_t objectAddress, std::uint32_t objectSize,
                                        int byteOrderCode, const LogMapEntryRef& entry)
{
    if (entry.size == 2)
        return kLaneLow16;
    if (entry.size != 1)
        return kLaneWhole;
    // The high byte of a 2-byte object lies at its own address in the order
    // of code 2 (most significant byte first), else at the address after it.
    const std::uint64_t high = std::uint64_t(objectAddress) + (byteOrderCode == 2 ? 0 : 1);
    return objectSize == 2 && entry.address == high ? 9 : 1;
}

} // namespace lumo
