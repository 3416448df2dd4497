// The fast scaling converters of the value objects: one converter per
// combination of conversion kind, read entry (masked or plain), user scalar
// and rounding (72 raw-to-real), and of write entry, kind and raw tail (46
// real-to-raw), each the general composition with every test decided. The
// general path runs the same steps, deciding them per call, so both give
// the same values.
//
// Decisions:
// - A NaN reaching the raw type's limit step becomes the undefined raw (a
//   NaN lies in no range, and converting it to an integer would store 0).
// - A write converter that goes through a user scalar holds it by a weak
//   reference; when that user scalar is gone, the conversion drops the
//   object's converters and takes the general path, which asks the object
//   for its user scalar again (so a destroyed one is never reached).
// - A delegating object without a delegate converts nothing (the value
//   passes unchanged), on both paths.
// - A read member that applies a user scalar takes the user scalar's
//   structure (scaled, no function table, parent or own apply) when it
//   binds the user scalar; each change to that structure moves the
//   definition's generation, so the converters are chosen again before the
//   next conversion. The cached double stages are checked on every call.
#include "core/foundation/base/StringToNumber.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/UserScalar.h"

#include <bit>
#include <cmath>

namespace vellora {

using Kind = ComType::ConversionKind;
using Tail = ComType::RawTail;

struct ComTypeConversion
{
    // Halves away from zero for the floating codes; others unchanged.
    static Var roundByType(const Var& v)
    {
        switch (v.code()) {
        case VarType::Double:
            return Var::ofDouble(korr::round(v.asDouble()));
        case VarType::Float:
            return Var::ofFloat(static_cast<float>(korr::round(double(v.asFloat()))));
        case VarType::Half: {
            const Var f = v.convertedTo(VarType::Float);
            return Var::ofFloat(static_cast<float>(korr::round(double(f.asFloat()))));
        }
        default:
            return v;
        }
    }

    // Var::toDouble for the common codes; false for the others.
    [[gnu::always_inline]] static bool commonDouble(const Var& v, double& d)
    {
        // The unsigned codes by one test.
        constexpr std::uint32_t unsignedCodes = 1u << VarType::UInt8 | 1u << VarType::UInt16 |
                                                1u << VarType::UInt24 | 1u << VarType::UInt32 |
                                                1u << VarType::UInt64;
        const std::uint32_t code = v.code();
        if (code < 32 && ((unsignedCodes >> code) & 1u) != 0) {
            d = double(v.payload());
            return true;
        }
        switch (code) {
        case VarType::Double:
            d = std::bit_cast<double>(v.payload());
            return true;
        case VarType::Int8:
        case VarType::Int16:
        case VarType::Int24:
        case VarType::Int32:
        case VarType::Int64:
            d = double(std::int64_t(v.payload()));
            return true;
        default:
            return false;
        }
    }
    // Var::toDouble, with the common codes inline.
    static double asDouble(const Var& v)
    {
        double d = 0.0;
        return commonDouble(v, d) ? d : v.toDouble();
    }
    static Var ofDouble(double d) { return Var(std::bit_cast<std::uint64_t>(d), VarType::Double); }

    // Whole bytes: positive counts shift left, negative ones right
    // (arithmetically for signed codes); floating values stay.
    static Var shiftBytes(const Var& v, int bytes)
    {
        if (v.isFloating() || bytes == 0)
            return v;
        if (bytes > 0)
            return Var(bytes >= 8 ? 0 : v.payload() << (8 * bytes), v.type());
        return v.shiftRight(unsigned(-bytes) * 8);
    }

    static int delegateSizeDifference(const ComType& o, MetaObject* delegate, ICalibration* ctx)
    {
        return int(delegate->address(-1, ctx).size) - int(o.elementSize_);
    }

    // The arithmetic of the LinearDouble read; read<LinearDouble> is this
    // value as a double Var.
    static double linearDouble(const ComType& o, const Var& x)
    {
        return linearOfDouble(o, asDouble(x));
    }
    [[gnu::always_inline]] static double linearOfDouble(const ComType& o, double x)
    {
        return x * o.mDouble_ + o.cDouble_;
    }

    template <Kind K>
    static Var read(ComType& o, const Var& x, ICalibration* ctx)
    {
        if constexpr (K == Kind::Delegated) {
            MetaObject* delegate = o.conversionDelegate(ctx);
            if (!delegate)
                return x;
            return delegate->realFromRaw(shiftBytes(x, delegateSizeDifference(o, delegate, ctx)),
                                         ctx);
        } else if constexpr (K == Kind::Tabulated) {
            return o.functionTable_->lookup(x);
        } else if constexpr (K == Kind::ReciprocalDouble) {
            const double d = asDouble(x) + o.cDouble_;
            if (d == 0.0)
                return Var();
            return ofDouble(o.mDouble_ / d);
        } else if constexpr (K == Kind::ReciprocalVar) {
            const Var t = x + o.c_;
            if (t.payload() == 0)
                return Var();
            return o.m_ / t;
        } else if constexpr (K == Kind::Identity) {
            return x;
        } else if constexpr (K == Kind::IdentityDivided) {
            return x / o.d_;
        } else if constexpr (K == Kind::LinearDouble) {
            return ofDouble(linearDouble(o, x));
        } else if constexpr (K == Kind::LinearVar) {
            return (o.m_ * x) + o.c_;
        } else {
            return ((o.m_ * x) / o.d_) + o.c_;
        }
    }

    template <Kind K, Tail T>
    static Var write(ComType& o, const Var& x, ICalibration* ctx)
    {
        if constexpr (K == Kind::Delegated) {
            MetaObject* delegate = o.conversionDelegate(ctx);
            if (!delegate)
                return x;
            return shiftBytes(delegate->rawFromReal(x, ctx),
                              -delegateSizeDifference(o, delegate, ctx));
        } else if constexpr (K == Kind::Tabulated) {
            return o.functionTable_->inverse(x);
        } else if constexpr (K == Kind::ReciprocalDouble) {
            if (x.payload() == 0)
                return Var();
            const double r = o.mDouble_ / asDouble(x) - o.cDouble_;
            return Var::ofDouble(T == Tail::FloatingRaw ? r : korr::round(r));
        } else if constexpr (K == Kind::ReciprocalVar) {
            if (x.payload() == 0)
                return Var();
            const Var r = (o.m_ / x) - o.c_;
            return T == Tail::FloatingRaw ? r : roundByType(r);
        } else if constexpr (K == Kind::Identity) {
            return x;
        } else if constexpr (K == Kind::IdentityDivided) {
            return x * o.d_;
        } else if constexpr (K == Kind::LinearDouble) {
            return Var::ofDouble((asDouble(x) - o.cDouble_) / o.mDouble_);
        } else if constexpr (K == Kind::LinearVar) {
            return (x - o.c_) / o.m_;
        } else {
            return ((x - o.c_) * o.d_) / o.m_;
        }
    }

    template <Tail T>
    static Var tail(const Var& r)
    {
        if constexpr (T == Tail::UnsignedRaw)
            return r < Var::ofUInt32(0) ? Var::ofUInt32(0) : roundByType(r);
        else if constexpr (T == Tail::SignedRaw)
            return roundByType(r);
        else
            return r;
    }

    static Var limitAndFit(const ComType& o, const Var& r)
    {
        if (r.isUndefined())
            return r;
        if (r.isFloating() && std::isnan(r.toDouble()))
            return Var();
        return o.fitToField(o.limitToRawType(r));
    }

    // ---- The members ----

    template <Kind K, bool Masked, bool Scalar, bool Rounded>
    static Var readMember(ComType& o, const Var& raw, int site, ICalibration* ctx)
    {
        // The plain entry reads the caller's value where it lies: a copy on
        // the stack would be read back in parts before its store completes.
        Var masked;
        if constexpr (Masked)
            masked = Var(raw.payload() & o.maskedReadMask_, raw.type());
        const Var& x = Masked ? masked : raw;
        // A LinearDouble result always is a double: it stays in a register
        // on its way into the user scalar's double stages.
        double d = 0.0;
        if constexpr (K == Kind::LinearDouble)
            d = linearDouble(o, x);
        Var r = K == Kind::LinearDouble ? ofDouble(d) : read<K>(o, x, ctx);
        if constexpr (Scalar) {
            MetaObject* held = o.scalarRef_.get();
            if (!held)
                held = o.bindScalar(o.scalingSource(ctx));
            if (held) {
                const UserScalar* scalar = static_cast<UserScalar*>(held);
                double v = d;
                // applyInDoubles, its first half decided when the user
                // scalar was bound (the generation has not moved since).
                if (o.scalarInDoubleStages_ &&
                    (K == Kind::LinearDouble
                         ? scalar->applyCachedDoubles(v)
                         : r.isDouble() && scalar->applyCachedDoubles(v = asDouble(r)))) {
                    // Returned from here: the result stays in registers.
                    if constexpr (Rounded)
                        return ofDouble(korr::round(v));
                    else
                        return ofDouble(v);
                }
                r = scalar->apply(r, site, ctx);
            }
        }
        if constexpr (Rounded)
            r = roundByType(r);
        return r;
    }

    // The read members that apply a user scalar after a LinearDouble step:
    // the usual case on its own (a raw of a common code, the user scalar
    // bound, in double stages, its cache current), so that it makes no call
    // and needs no saved registers; anything else takes readMember, which
    // computes the same LinearDouble step again.
    template <bool Masked, bool Rounded>
    static Var readLinearDoubleScalar(ComType& o, const Var& raw, int site, ICalibration* ctx)
    {
        const MetaObject* held = o.scalarRef_.get();
        double v = 0.0;
        bool common = false;
        if constexpr (Masked)
            common = commonDouble(Var(raw.payload() & o.maskedReadMask_, raw.type()), v);
        else
            common = commonDouble(raw, v);
        if (held && o.scalarInDoubleStages_ && common) {
            v = linearOfDouble(o, v);
            if (static_cast<const UserScalar*>(held)->applyCachedDoubles(v))
                return ofDouble(Rounded ? korr::round(v) : v);
        }
        return readMemberOutOfLine<Kind::LinearDouble, Masked, true, Rounded>(o, raw, site, ctx);
    }
    template <Kind K, bool Masked, bool Scalar, bool Rounded>
    [[gnu::noinline]] static Var readMemberOutOfLine(ComType& o, const Var& raw, int site,
                                                     ICalibration* ctx)
    {
        return readMember<K, Masked, Scalar, Rounded>(o, raw, site, ctx);
    }

    template <Kind K, bool Scalar, Tail T>
    static Var writeMember(ComType& o, const Var& real, int site, ICalibration* ctx)
    {
        Var x = real;
        if constexpr (Scalar)
            x = static_cast<UserScalar*>(o.scalarRef_.get())->applyInverse(x, site, ctx);
        Var r = write<K, T>(o, x, ctx);
        if constexpr (K != Kind::Delegated && K != Kind::Tabulated)
            r = tail<T>(r);
        return limitAndFit(o, r);
    }

    // ---- Tables of members ----

    // Index: ((kind x 2 + masked) x 2 + scalar) x 2 + rounded.
    template <int I>
    static constexpr ComType::Converter readAt()
    {
        constexpr Kind k = Kind(I / 8);
        constexpr bool masked = ((I / 4) % 2) != 0;
        constexpr bool scalar = ((I / 2) % 2) != 0;
        constexpr bool rounded = (I % 2) != 0;
        if constexpr (k == Kind::LinearDouble && scalar)
            return &readLinearDoubleScalar<masked, rounded>;
        else
            return &readMember<k, masked, scalar, rounded>;
    }
    template <int... I>
    static constexpr std::array<ComType::Converter, sizeof...(I)>
    readTable(std::integer_sequence<int, I...>)
    {
        return {readAt<I>()...};
    }
    static const std::array<ComType::Converter, 72>& reads()
    {
        static constexpr auto table = readTable(std::make_integer_sequence<int, 72>());
        return table;
    }
    static int readIndex(Kind k, bool masked, bool scalar, bool rounded)
    {
        return ((int(k) * 2 + (masked ? 1 : 0)) * 2 + (scalar ? 1 : 0)) * 2 + (rounded ? 1 : 0);
    }

    // Index: scalar x 27 + kind x 3 + tail (the delegated and tabulated
    // kinds use tail 0 only).
    template <int I>
    static constexpr ComType::Converter writeAt()
    {
        constexpr bool scalar = I >= 27;
        constexpr Kind k = Kind((I % 27) / 3);
        constexpr Tail t = Tail(I % 3);
        return &writeMember<k, scalar, t>;
    }
    template <int... I>
    static constexpr std::array<ComType::Converter, sizeof...(I)>
    writeTable(std::integer_sequence<int, I...>)
    {
        return {writeAt<I>()...};
    }
    static const std::array<ComType::Converter, 54>& writes()
    {
        static constexpr auto table = writeTable(std::make_integer_sequence<int, 54>());
        return table;
    }
    static int writeIndex(bool scalar, Kind k, Tail t)
    {
        if (k == Kind::Delegated || k == Kind::Tabulated)
            t = Tail::UnsignedRaw;
        return (scalar ? 27 : 0) + int(k) * 3 + int(t);
    }

    // ---- The general path: the same steps decided per call ----

    static Var readKind(Kind k, ComType& o, const Var& x, ICalibration* ctx)
    {
        switch (k) {
        case Kind::Delegated:
            return read<Kind::Delegated>(o, x, ctx);
        case Kind::Tabulated:
            return read<Kind::Tabulated>(o, x, ctx);
        case Kind::ReciprocalDouble:
            return read<Kind::ReciprocalDouble>(o, x, ctx);
        case Kind::ReciprocalVar:
            return read<Kind::ReciprocalVar>(o, x, ctx);
        case Kind::Identity:
            return read<Kind::Identity>(o, x, ctx);
        case Kind::IdentityDivided:
            return read<Kind::IdentityDivided>(o, x, ctx);
        case Kind::LinearDouble:
            return read<Kind::LinearDouble>(o, x, ctx);
        case Kind::LinearVar:
            return read<Kind::LinearVar>(o, x, ctx);
        case Kind::LinearDivided:
            break;
        }
        return read<Kind::LinearDivided>(o, x, ctx);
    }

    template <Tail T>
    static Var writeKindTail(Kind k, ComType& o, const Var& x, ICalibration* ctx)
    {
        switch (k) {
        case Kind::Delegated:
            return write<Kind::Delegated, T>(o, x, ctx);
        case Kind::Tabulated:
            return write<Kind::Tabulated, T>(o, x, ctx);
        case Kind::ReciprocalDouble:
            return tail<T>(write<Kind::ReciprocalDouble, T>(o, x, ctx));
        case Kind::ReciprocalVar:
            return tail<T>(write<Kind::ReciprocalVar, T>(o, x, ctx));
        case Kind::Identity:
            return tail<T>(write<Kind::Identity, T>(o, x, ctx));
        case Kind::IdentityDivided:
            return tail<T>(write<Kind::IdentityDivided, T>(o, x, ctx));
        case Kind::LinearDouble:
            return tail<T>(write<Kind::LinearDouble, T>(o, x, ctx));
        case Kind::LinearVar:
            return tail<T>(write<Kind::LinearVar, T>(o, x, ctx));
        case Kind::LinearDivided:
            break;
        }
        return tail<T>(write<Kind::LinearDivided, T>(o, x, ctx));
    }

    // ---- Runs ----
    // The integer raw codes whose every value a double holds, and whose
    // limits a double compares exactly.
    static bool isPlainIntegerCode(std::uint32_t code)
    {
        switch (code) {
        case VarType::UInt8:
        case VarType::UInt16:
        case VarType::UInt24:
        case VarType::UInt32:
        case VarType::Int8:
        case VarType::Int16:
        case VarType::Int24:
        case VarType::Int32:
            return true;
        default:
            return false;
        }
    }

    // readRun's loop: Mode 0 the identity, 1 the rounded and 2 the plain
    // double linear scaling.
    template <bool Signed, int Mode>
    static void readRunOf(ComType& o, ComType::Converter convert, std::uint32_t type,
                          const Var* raws, double* reals, int count)
    {
        const double undefined = Var().toDouble();
        const double m = o.mDouble_, c = o.cDouble_;
        for (int i = 0; i < count; ++i) {
            const Var& raw = raws[i];
            if (raw.code() != type) [[unlikely]] {
                // Not of the raw code (undefined, or to be converted first).
                if (raw.isUndefined()) {
                    reals[i] = undefined;
                } else {
                    Var typed = raw;
                    typed.convertTo(type);
                    reals[i] = convert(o, typed, -1, o.calibration()).toDouble();
                }
                continue;
            }
            // Var::toDouble of an integer code.
            const double x = Signed ? double(std::int64_t(raw.payload())) : double(raw.payload());
            if constexpr (Mode == 0)
                reals[i] = x;
            else if constexpr (Mode == 1)
                reals[i] = korr::round(x * m + c);
            else
                reals[i] = x * m + c;
        }
    }

    // The read members of a run that come to plain double arithmetic: the
    // identity and the double linear scaling, unmasked, without a user
    // scalar, on raws of a plain integer code. Answers false for others.
    static bool readRun(ComType& o, ComType::Converter convert, std::uint32_t type, const Var* raws,
                        double* reals, int count)
    {
        if (!isPlainIntegerCode(type))
            return false;
        const auto& members = reads();
        const auto member = [&](Kind k, bool rounded) {
            return members[std::size_t(readIndex(k, false, false, rounded))];
        };
        const bool identity =
            convert == member(Kind::Identity, false) || convert == member(Kind::Identity, true);
        const bool linearRounded = convert == member(Kind::LinearDouble, true);
        const bool linear = linearRounded || convert == member(Kind::LinearDouble, false);
        if (!identity && !linear)
            return false;
        const bool isSignedCode = (type & VarType::SignedBit) != 0;
        // The run's choices made once: one loop each.
        const auto run = [&]<bool Signed, int Mode>() {
            readRunOf<Signed, Mode>(o, convert, type, raws, reals, count);
        };
        const int mode = identity ? 0 : linearRounded ? 1 : 2;
        if (isSignedCode)
            mode == 0   ? run.operator()<true, 0>()
            : mode == 1 ? run.operator()<true, 1>()
                        : run.operator()<true, 2>();
        else
            mode == 0   ? run.operator()<false, 0>()
            : mode == 1 ? run.operator()<false, 1>()
                        : run.operator()<false, 2>();
        return true;
    }

    // writeRun's loop, the conversion and the tail chosen for the run.
    template <bool Identity, bool UnsignedTail>
    static void writeRunOf(ComType& o, std::uint32_t type, const double* reals, Var* raws,
                           int count)
    {
        const Var maximum = Var::typeMaximum(type);
        const Var minimum = Var::typeMinimum(type);
        const double high = maximum.toDouble();
        const double low = minimum.toDouble();
        const std::int64_t highest = std::int64_t(high), lowest = std::int64_t(low);
        const std::uint64_t maximumPayload = maximum.payload(), minimumPayload = minimum.payload();
        const double m = o.mDouble_, c = o.cDouble_;
        const RawField field = o.rawField();
        for (int i = 0; i < count; ++i) {
            double r = Identity ? reals[i] : (reals[i] - c) / m;
            std::uint64_t payload = 0;
            if (std::fabs(r) < 4.0e18) [[likely]] {
                // korr::round's floor(r + 0.5) or ceil(r - 0.5) is the
                // truncation of the same sum, which is exact in 64 bits here
                // (the codes' limits are far inside).
                const std::int64_t rounded = std::int64_t(r >= 0.0 ? r + 0.5 : r - 0.5);
                payload = rounded > highest  ? maximumPayload
                          : rounded < lowest ? minimumPayload
                                             : std::uint64_t(rounded);
                // The unsigned tail holds negative values at 0.
                if (UnsignedTail && r < 0.0)
                    payload = 0;
            } else if (UnsignedTail && r < 0.0) {
                payload = 0;
            } else {
                r = korr::round(r);
                if (std::isnan(r)) {
                    raws[i] = Var();
                    continue;
                }
                if (r > high)
                    payload = maximumPayload;
                else if (r < low)
                    payload = minimumPayload;
                else
                    payload = std::uint64_t(std::int64_t(r));
            }
            raws[i] = Var(field.fit(payload), type);
        }
    }

    // The write members of a run that come to plain double arithmetic: the
    // identity and the double linear scaling without a user scalar, to a
    // plain integer raw code, each value rounded (the unsigned tail holding
    // negative values at 0 first), clamped to the code's limits and fitted
    // to the field. Answers false for others.
    static bool writeRun(ComType& o, ComType::Converter convert, std::uint32_t type,
                         const double* reals, Var* raws, int count)
    {
        if (!isPlainIntegerCode(type))
            return false;
        const auto& members = writes();
        const auto member = [&](Kind k, Tail t) {
            return members[std::size_t(writeIndex(false, k, t))];
        };
        bool identity = false;
        bool unsignedTail = false;
        if (convert == member(Kind::Identity, Tail::UnsignedRaw) ||
            convert == member(Kind::LinearDouble, Tail::UnsignedRaw))
            unsignedTail = true;
        else if (convert != member(Kind::Identity, Tail::SignedRaw) &&
                 convert != member(Kind::LinearDouble, Tail::SignedRaw))
            return false;
        identity = convert == member(Kind::Identity, Tail::UnsignedRaw) ||
                   convert == member(Kind::Identity, Tail::SignedRaw);
        const auto run = [&]<bool Identity, bool UnsignedTail>() {
            writeRunOf<Identity, UnsignedTail>(o, type, reals, raws, count);
        };
        if (identity)
            unsignedTail ? run.operator()<true, true>() : run.operator()<true, false>();
        else
            unsignedTail ? run.operator()<false, true>() : run.operator()<false, false>();
        return true;
    }

    static Var writeKind(Kind k, Tail t, ComType& o, const Var& x, ICalibration* ctx)
    {
        switch (t) {
        case Tail::UnsignedRaw:
            return writeKindTail<Tail::UnsignedRaw>(k, o, x, ctx);
        case Tail::SignedRaw:
            return writeKindTail<Tail::SignedRaw>(k, o, x, ctx);
        case Tail::FloatingRaw:
            break;
        }
        return writeKindTail<Tail::FloatingRaw>(k, o, x, ctx);
    }
};

namespace scaling_converters_detail {

// Two's complement raws: the object's signed flag or a signed raw type.
Tail rawTailOf(const ComType& object, std::uint32_t type, ICalibration* context)
{
    if (type & VarType::FloatingBit)
        return Tail::FloatingRaw;
    return object.isSigned(context) || (type & VarType::SignedBit) ? Tail::SignedRaw
                                                                   : Tail::UnsignedRaw;
}

} // namespace scaling_converters_detail
using namespace scaling_converters_detail;

// ---------------------------------------------------------------------------

std::array<ComType::Converter, ComType::kReadMemberCount> ComType::readMembers()
{
    return ComTypeConversion::reads();
}

std::array<ComType::Converter, ComType::kWriteMemberCount> ComType::writeMembers()
{
    std::array<Converter, kWriteMemberCount> list{};
    std::size_t n = 0;
    for (bool scalar : {false, true})
        for (int k = 0; k < kKindCount; ++k) {
            const Kind kind = Kind(k);
            const int tails = kind == Kind::Delegated || kind == Kind::Tabulated ? 1 : 3;
            for (int t = 0; t < tails; ++t)
                list[n++] = ComTypeConversion::writes()[std::size_t(
                    ComTypeConversion::writeIndex(scalar, kind, Tail(t)))];
        }
    return list;
}

ComType::ConversionKind ComType::conversionKind(ICalibration*) const
{
    if (delegatesConversion())
        return Kind::Delegated;
    if (functionTable_)
        return Kind::Tabulated;
    const bool bothFloating = m_.isFloating() && c_.isFloating();
    if (reciprocal_)
        return bothFloating ? Kind::ReciprocalDouble : Kind::ReciprocalVar;
    const bool divided = d_.payload() != 0;
    if (m_.toDouble() == 1.0 && c_.payload() == 0)
        return divided ? Kind::IdentityDivided : Kind::Identity;
    if (divided)
        return Kind::LinearDivided;
    return bothFloating ? Kind::LinearDouble : Kind::LinearVar;
}

RationalFunction ComType::scalingFunction(ICalibration* context) const
{
    const Var zero = Var::ofDouble(0.0);
    const Var one = Var::ofDouble(1.0);
    switch (conversionKind(context)) {
    case Kind::Delegated:
    case Kind::Tabulated:
        return RationalFunction();
    case Kind::ReciprocalDouble:
    case Kind::ReciprocalVar:
        // m / (x + c)
        return RationalFunction(zero, m_, one, c_);
    case Kind::IdentityDivided:
    case Kind::LinearDivided:
        // (m x) / d + c = (m x + c d) / d
        return RationalFunction(m_, c_ * d_, zero, d_);
    case Kind::Identity:
    case Kind::LinearDouble:
    case Kind::LinearVar:
        break;
    }
    return RationalFunction(m_, c_, zero, one);
}

ComType::Converter ComType::chooseRealFromRaw(ICalibration* context, bool masked)
{
    const Kind kind = conversionKind(context);
    UserScalar* scalar = scalingSource(context);
    const bool enabled = scalar && scalar->scales();
    if (enabled && scalarRef_.get() != scalar)
        return nullptr;
    return ComTypeConversion::reads()[std::size_t(ComTypeConversion::readIndex(
        kind, masked, enabled, !isFloatingPoint(context)))];
}

ComType::Converter ComType::chooseRawFromReal(ICalibration* context, bool throughUserScalar)
{
    const Kind kind = conversionKind(context);
    const std::uint32_t type = rawType(context);
    const Tail tail = rawTailOf(*this, type, context);
    return ComTypeConversion::writes()[std::size_t(
        ComTypeConversion::writeIndex(throughUserScalar, kind, tail))];
}

void ComType::buildConverters(ICalibration* context)
{
    UserScalar* scalar = scalingSource(context);
    const bool enabled = scalar && scalar->scales();
    // Asking for the user scalar re-establishes the weak reference.
    if (enabled)
        bindScalar(scalar);
    const bool masked =
        enumeration(context) && rawTailOf(*this, rawType(context), context) == Tail::UnsignedRaw;
    if (masked)
        maskedReadMask_ =
            elementSize_ >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * elementSize_)) - 1;
    readConverter_ = chooseRealFromRaw(context, masked);
    if (enabled && scalarRef_.get() != scalar) {
        writeConverter_ = nullptr;
        writeThroughUserScalar_ = false;
        return;
    }
    writeConverter_ = chooseRawFromReal(context, enabled);
    writeThroughUserScalar_ = enabled;
}

void ComType::dropConverters()
{
    ++converterDrops_;
    readConverter_ = nullptr;
    writeConverter_ = nullptr;
    writeThroughUserScalar_ = false;
    scalarRef_.reset();
    scalarInDoubleStages_ = false;
}

MetaObject* ComType::bindScalar(UserScalar* scalar)
{
    scalarRef_ = scalar;
    MetaObject* held = scalarRef_.get();
    scalarInDoubleStages_ = held && scalar->appliesInDoubleStages();
    return held;
}

void ComType::checkGeneration(ICalibration* context)
{
    if (!context && !calibration())
        return;
    if (!vdf_)
        return;
    const std::int64_t generation = vdf_->scalingRevision();
    if (generation != generationSeen_) {
        generationSeen_ = generation;
        dropConverters();
    }
}

Var ComType::unroundedReal(const Var& raw, int site, ICalibration* context)
{
    Var x = raw;
    if (enumeration(context) && rawTailOf(*this, rawType(context), context) == Tail::UnsignedRaw &&
        elementSize_ < 8)
        x.setPayload(x.payload() & ((std::uint64_t(1) << (8 * elementSize_)) - 1));
    Var r = ComTypeConversion::readKind(conversionKind(context), *this, x, context);
    if (UserScalar* scalar = scalingSource(context); scalar && scalar->scales())
        r = scalar->apply(r, site, context);
    return r;
}

Var ComType::generalRealFromRaw(const Var& raw, int site, ICalibration* context)
{
    Var r = unroundedReal(raw, site, context);
    if (!isFloatingPoint(context))
        r = ComTypeConversion::roundByType(r);
    return r;
}

Var ComType::generalRawFromReal(const Var& real, int site, ICalibration* context)
{
    Var x = real;
    if (UserScalar* scalar = scalingSource(context); scalar && scalar->scales())
        x = scalar->applyInverse(x, site, context);
    const std::uint32_t type = rawType(context);
    const Tail tail = rawTailOf(*this, type, context);
    return ComTypeConversion::limitAndFit(
        *this, ComTypeConversion::writeKind(conversionKind(context), tail, *this, x, context));
}

Var ComType::realFromRawAt(const Var& input, int site, ICalibration* calibration)
{
    if (input.isUndefined())
        return Var();
    Var raw = input;
    if (const std::uint32_t type = rawType(calibration))
        raw.convertTo(type);
    checkGeneration(calibration);
    ICalibration* own = this->calibration();
    if (own && (!calibration || calibration == own)) {
        if (!readConverter_)
            buildConverters(own);
        if (readConverter_)
            return readConverter_(*this, raw, site, own);
        return generalRealFromRaw(raw, site, own);
    }
    return generalRealFromRaw(raw, site, calibration);
}

Var ComType::rawFromRealAt(const Var& real, int site, ICalibration* calibration)
{
    if (real.isUndefined())
        return Var();
    checkGeneration(calibration);
    ICalibration* own = this->calibration();
    if (own && (!calibration || calibration == own)) {
        if (!writeConverter_)
            buildConverters(own);
        // A user scalar gone since the choice: choose again next time.
        if (writeConverter_ && writeThroughUserScalar_ && !scalarRef_)
            dropConverters();
        if (writeConverter_)
            return writeConverter_(*this, real, site, own);
        return generalRawFromReal(real, site, own);
    }
    return generalRawFromReal(real, site, calibration);
}

void ComType::realsFromRaws(const Var* raws, double* reals, int count, ICalibration* calibration)
{
    if (count <= 0)
        return;
    const std::uint32_t type = rawType(calibration);
    checkGeneration(calibration);
    ICalibration* own = this->calibration();
    Converter convert = nullptr;
    ICalibration* context = calibration;
    if (own && (!calibration || calibration == own)) {
        if (!readConverter_)
            buildConverters(own);
        convert = readConverter_;
        context = own;
    }
    if (convert && context == own &&
        ComTypeConversion::readRun(*this, convert, type, raws, reals, count))
        return;
    const double undefined = Var().toDouble();
    for (int i = 0; i < count; ++i) {
        if (raws[i].isUndefined()) {
            reals[i] = undefined;
            continue;
        }
        Var raw = raws[i];
        if (type)
            raw.convertTo(type);
        reals[i] =
            (convert ? convert(*this, raw, -1, context) : generalRealFromRaw(raw, -1, context))
                .toDouble();
    }
}

void ComType::rawsFromReals(const double* reals, Var* raws, int count, ICalibration* calibration)
{
    if (count <= 0)
        return;
    checkGeneration(calibration);
    ICalibration* own = this->calibration();
    Converter convert = nullptr;
    ICalibration* context = calibration;
    if (own && (!calibration || calibration == own)) {
        if (!writeConverter_)
            buildConverters(own);
        if (writeConverter_ && writeThroughUserScalar_ && !scalarRef_)
            dropConverters();
        convert = writeConverter_;
        context = own;
    }
    if (convert &&
        ComTypeConversion::writeRun(*this, convert, rawType(context), reals, raws, count))
        return;
    for (int i = 0; i < count; ++i) {
        const Var real = Var::ofDouble(reals[i]);
        raws[i] =
            convert ? convert(*this, real, -1, context) : generalRawFromReal(real, -1, context);
    }
}

} // namespace vellora
