/*
 * Builds the list of built-in functions that the math language offers, with everything known about
 * each apart from its code. A constant table holds one plain row per callable form, tying the name
 * and signature to a MathVM member function, an argument count, a set of property flags and an
 * English help text. buildBuiltinFunctions walks that table once from top to bottom and turns each
 * row into a MathFunction, translating the help on the way. The bodies are MathVM members, so a
 * new built-in needs both a body there and a row here. The table is read-only, and every call
 * produces a separate list.
 */
#include "analysis/math/MathFunctionRegistry.h"

#include "analysis/math/MathVM.h"

namespace lumo {

namespace {

using F = MathFunctionFlags;

// One callable form of a built-in, as plain data. Rows are filled by position, so the order of the
// fields is part of the table's format. Three fields are C strings and two are integers, so the
// compiler misses many mix-ups: if arity and flags changed places here, a row ending in 2, 0 would
// still build, but would mean no arguments and flag value 2. A row that left out its last entry
// would get a null help pointer, which would go straight to the translation call. Any change to
// the fields therefore has to be carried through every row.
struct BuiltinRow
{
    // The word written in a script, taken over untranslated so that scripts read the same in every
    // language. It is not a unique key: mask, sample_count, integrate, prev, filter_lp and others
    // occur twice, and it takes the name together with the arity to tell the two records apart. A
    // search by name alone that stops at the first match would find mask(nbits) and miss
    // mask(nbits,shl). The shorter form does not have to come first either: prev(expr) stands
    // before prev().
    const char* name;
    // The call as shown to a reader, also left untranslated, since the help texts quote its
    // parameter names, such as 'lsb_bits' or 'threshold'. Nothing here parses it or compares it
    // with arity, so the two have to be kept in step by hand: can_decode_le lists seven parameters
    // and its arity is 7. Square brackets mark arguments that may be left out, as in max(x1 [,
    // x2...,xN]). In layer(expr1) expr2 just the part in parentheses counts as an argument, which
    // is why that row has arity 1 although it names two expressions.
    const char* signature;
    // What runs for this form, made by machineOperation from a pointer to a MathVM member. Where
    // the two forms of a name have separate bodies, the digit at the end of the member name is the
    // argument count: fnMask1 and fnMask2, fnPrev1 and fnPrev0. The filters instead give one body
    // to both records, so fnFilterLp is registered with 2 and with 3 arguments and has to cope
    // with taps being absent. The layer row points at opUnhandled in place of a body of its own.
    // Note that log shares the base 10 body with log10, while the natural logarithm is ln.
    MathFunction::Handler handler;
    // Signed because of the -1, which max, min, avg and avg_nonzero use. That value carries no
    // lower limit, although all four signatures show at least one argument. A 0 is an exact count,
    // as for usecs() or invalid(), and does not mean unknown. An optional last argument is not
    // written as -1 but as a second record with its own count: filter_bs appears with 3 and with
    // 4. The two records of a name must differ in this number, because a call written with three
    // arguments has nothing else to choose between them.
    std::int32_t arity; // -1: any number of arguments
    // A set of MathFunctionFlags joined with |, where 0 marks a function that needs none of these
    // properties. A function that needs several must name each one: lap_metres has Position,
    // UsesLaps and UsesDistance, while metres_abs leaves out the laps. Stateful marks results that
    // depend on other samples as well as the current arguments. A trapezoid step over 0.1 seconds
    // from 2 to 4 adds 0.1 * (4 + 2) * 0.5 = 0.3, which needs the previous value. For the same
    // reason gps_haversine_delta is Stateful and gps_haversine_metres is 0. Both records of an
    // overloaded name carry the same flags.
    std::uint32_t flags;
    // The English text, translated when the list is built and not here. Long texts are split into
    // neighbouring literals that the compiler joins without adding anything, so the space at a
    // break must stand inside one of the pieces, and \n starts a new line for the reader. Some
    // texts repeat facts kept elsewhere and have to change with them: the 6371072 metres of the
    // GPS functions is kEarthRadiusMetres, and mask(4, 4) == 0x00F0 follows from bitMask, where
    // ((4 - 1) mod 32) + 1 = 4 bits give 0x0F, shifted left by 4.
    const char* help;
};

// The registry in its fixed order. The two records of an overloaded name
// follow each other; `log` and `log10` share one body, and so do the two
// records of each filter.
const BuiltinRow kBuiltins[] = {
    {"abs", "abs(x)", machineOperation(&MathVM::fnAbs), 1, 0,
     "Returns the absolute value of 'x', |x|."},
    {"sin", "sin(x)", machineOperation(&MathVM::fnSin), 1, 0,
     "Returns the sine of the angle 'x' radians."},
    {"cos", "cos(x)", machineOperation(&MathVM::fnCos), 1, 0,
     "Returns the cosine of the angle 'x' radians."},
    {"tan", "tan(x)", machineOperation(&MathVM::fnTan), 1, 0,
     "Returns the tangent of the angle 'x' radians."},
    {"asin", "asin(x)", machineOperation(&MathVM::fnAsin), 1, 0,
     "Returns the arc sine of 'x', expressed in radians."},
    {"acos", "acos(x)", machineOperation(&MathVM::fnAcos), 1, 0,
     "Returns the arc cosine of 'x', expressed in radians."},
    {"atan", "atan(x)", machineOperation(&MathVM::fnAtan), 1, 0,
     "Returns the arc tangent of 'x', expressed in radians."},
    {"atan2", "atan2(y, x)", machineOperation(&MathVM::fnAtan2), 2, 0,
     "Returns the arc tangent of 'y'/'x', expressed in radians."},
    {"sinh", "sinh(x)", machineOperation(&MathVM::fnSinh), 1, 0,
     "Returns the hyperbolic sine of 'x'."},
    {"cosh", "cosh(x)", machineOperation(&MathVM::fnCosh), 1, 0,
     "Returns the hyperbolic cosine of 'x'."},
    {"tanh", "tanh(x)", machineOperation(&MathVM::fnTanh), 1, 0,
     "Returns the hyperbolic tangent of 'x'."},
    {"asinh", "asinh(x)", machineOperation(&MathVM::fnAsinh), 1, 0,
     "Returns the inverse hyperbolic sine of 'x'."},
    {"acosh", "acosh(x)", machineOperation(&MathVM::fnAcosh), 1, 0,
     "Returns the inverse hyperbolic cosine of 'x'."},
    {"atanh", "atanh(x)", machineOperation(&MathVM::fnAtanh), 1, 0,
     "Returns the inverse hyperbolic tangent of 'x'."},
    {"pow", "pow(x, y)", machineOperation(&MathVM::fnPow), 2, 0,
     "Returns the value of 'x' raised to the power 'y'.\nEquivalent to 'x ** y'."},
    {"exp", "exp(x)", machineOperation(&MathVM::fnExp), 1, 0,
     "Returns the value of the natural number, 'e' raised to the power 'x'."},
    {"ln", "ln(x)", machineOperation(&MathVM::fnLn), 1, 0, "Returns the natural logarithm of 'x'."},
    {"log", "log(x)", machineOperation(&MathVM::fnLog10), 1, 0,
     "Returns the common (base 10) logarithm of 'x'."},
    {"log10", "log10(x)", machineOperation(&MathVM::fnLog10), 1, 0,
     "Returns the common (base 10) logarithm of 'x'."},
    {"log2", "log2(x)", machineOperation(&MathVM::fnLog2), 1, 0,
     "Returns the binary (base 2) logarithm of the raw value of 'x'.  Gives the bit position of "
     "the most significant bit that is set."},
    {"floor", "floor(x)", machineOperation(&MathVM::fnFloor), 1, 0,
     "Returns the value of 'x' rounded down."},
    {"ceil", "ceil(x)", machineOperation(&MathVM::fnCeil), 1, 0,
     "Returns the value of 'x' rounded up."},
    {"frac", "frac(x)", machineOperation(&MathVM::fnFrac), 1, 0,
     "Returns the fractional (floating point) part of 'x'."},
    {"sqr", "sqr(x)", machineOperation(&MathVM::fnSqr), 1, 0, "Returns the square of 'x'."},
    {"sqrt", "sqrt(x)", machineOperation(&MathVM::fnSqrt), 1, 0, "Returns the square root of 'x'."},
    {"int", "int(x)", machineOperation(&MathVM::fnInt), 1, 0,
     "Casts 'x' to an integer.  The value is rounded down."},
    {"uint", "uint(x)", machineOperation(&MathVM::fnUint), 1, 0,
     "Casts 'x' to an unsigned integer.  The value is rounded down."},
    {"bool", "bool(x)", machineOperation(&MathVM::fnBool), 1, 0,
     "Casts 'x' to an boolean value.\nEvaluates to 'true' if 'x' is non-zero."},
    {"real", "real(x)", machineOperation(&MathVM::fnReal), 1, 0,
     "Casts 'x' to a real (floating point) number."},
    {"raw", "raw(x)", machineOperation(&MathVM::fnRaw), 1, 0,
     "Gets the raw representation of a channel reference or casts to int."},
    {"round", "round(x)", machineOperation(&MathVM::fnRound), 1, 0,
     "Returns the value of 'x' rounded to the nearest integer."},
    {"degtorad", "degtorad(x)", machineOperation(&MathVM::fnDegtorad), 1, 0,
     "Returns the angle 'x' converted from degrees to radians."},
    {"radtodeg", "radtodeg(x)", machineOperation(&MathVM::fnRadtodeg), 1, 0,
     "Returns the angle 'x' converted from radians to degrees."},
    {"max", "max(x1 [, x2...,xN])", machineOperation(&MathVM::fnMax), -1, 0,
     "Returns the maximum value of the variable list of arguments."},
    {"min", "min(x1 [, x2...,xN])", machineOperation(&MathVM::fnMin), -1, 0,
     "Returns the minimum value of the variable list of arguments."},
    {"sgn", "sgn(x)", machineOperation(&MathVM::fnSgn), 1, 0,
     "Returns the 1 if 'x' is positive, -1 if 'x' is negative and 0 if 'x' is zero."},
    {"mod", "mod(x, y)", machineOperation(&MathVM::fnMod), 2, 0,
     "Returns the modulo of 'x / y'.\nFor floating point values, this is the floating point "
     "remainder:\nr = numerator - quotient * denominator"},
    {"mask", "mask(nbits)", machineOperation(&MathVM::fnMask1), 1, 0,
     "Generates a bit mask that is 'nbits' bits wide (e.g. mask(4) == 0x000F)"},
    {"mask", "mask(nbits,shl)", machineOperation(&MathVM::fnMask2), 2, 0,
     "Generates a bit mask that is 'nbits' bits wide and shifted left 'shl' bits (e.g. mask(4, 4) "
     "== 0x00F0)"},
    {"combine", "combine(msb,lsb,lsb_bits)", machineOperation(&MathVM::fnCombine), 3, 0,
     "Combines 'msb' with 'lsb', which is 'lsb_bits' bits long.  Equivalent to (msb << lsb_bits) | "
     "(lsb & mask(lsb_bits))."},
    {"combine8", "combine8(msb,lsb)", machineOperation(&MathVM::fnCombine8), 2, 0,
     "Combines 'msb' with 'lsb', which is 8 bits long.  Equivalent to combine(msb, lsb, 8)."},
    {"combine16", "combine16(msb,lsb)", machineOperation(&MathVM::fnCombine16), 2, 0,
     "Combines 'msb' with 'lsb', which is 16 bits long.  Equivalent to combine(msb, lsb, 16)."},
    {"combine16_float32", "combine16_float32(msb,lsb)",
     machineOperation(&MathVM::fnCombine16Float32), 2, 0,
     "Combines the 'msb' and 'lsb' 16 bit quantities and re-interprets them as a 32 bit "
     "float.\ni.e. the 16bit raw values are already components of an IEEE 754-2008 32bit "
     "float.\nNote: this is different to real(x) which is a conversion."},
    {"reinterpret_float32", "reinterpret_float32(value)",
     machineOperation(&MathVM::fnReinterpretFloat32), 1, 0,
     "Interprets the integer 'value' as an IEEE 754-2008 32bit float.\nNote: this is different to "
     "real(x) which is a conversion."},
    {"reinterpret_float64", "reinterpret_float64(value)",
     machineOperation(&MathVM::fnReinterpretFloat64), 1, 0,
     "Interprets the integer 'value' as an IEEE 754-2008 64bit float.\nNote: this is different to "
     "real(x) which is a conversion."},
    {"reinterpret_int", "reinterpret_int(value)", machineOperation(&MathVM::fnReinterpretInt), 1, 0,
     "Interprets the raw value as a signed 64bit integer.\nNote: this is different to int(x) which "
     "is a conversion."},
    {"reinterpret_uint", "reinterpret_uint(value)", machineOperation(&MathVM::fnReinterpretUint), 1,
     0,
     "Interprets the raw value as an unsigned 64bit integer.\nNote: this is different to uint(x) "
     "which is a conversion."},
    {"complement", "complement(value,nbits)", machineOperation(&MathVM::fnComplement), 2, 0,
     "Treat 'value' as a 2's complement number (signed integer) that is 'nbits' bits wide."},
    {"eswap16", "eswap16(value)", machineOperation(&MathVM::fnEswap16), 1, 0,
     "Endian swap of 16 bit value"},
    {"eswap32", "eswap32(value)", machineOperation(&MathVM::fnEswap32), 1, 0,
     "Endian swap of 32 bit value"},
    {"eswap64", "eswap64(value)", machineOperation(&MathVM::fnEswap64), 1, 0,
     "Endian swap of 64 bit value"},
    {"bitrev8", "bitrev8(value)", machineOperation(&MathVM::fnBitrev8), 1, 0,
     "Reverse bits of 8 bit value"},
    {"bitrev16", "bitrev16(value)", machineOperation(&MathVM::fnBitrev16), 1, 0,
     "Reverse bits of 16 bit value"},
    {"bitrev32", "bitrev32(value)", machineOperation(&MathVM::fnBitrev32), 1, 0,
     "Reverse bits of 32 bit value"},
    {"bitrev64", "bitrev64(value)", machineOperation(&MathVM::fnBitrev64), 1, 0,
     "Reverse bits of 64 bit value"},
    {"invalid", "invalid()", machineOperation(&MathVM::fnInvalid), 0, 0,
     "Returns an invalid (NaN) value"},
    {"is_valid", "is_valid(expr)", machineOperation(&MathVM::fnIsValid), 1, 0,
     "Returns 'true' if the expression results in a valid (i.e. not NaN) value"},
    {"can_decode_le", "can_decode_le(offset, nbits, w1, w2, w3, w4, words_bigendian)",
     machineOperation(&MathVM::fnCanDecodeLe), 7, 0,
     "Decode little endian (Intel) CAN signal from CAN message 16bit words (w1...w4).\nIf "
     "'words_bigendian' is nonzero then each word is byte swapped before decoding.\nRQ99 is big "
     "endian, RQ1 and RQ2 can have the word endian-ness selected in the setup.\nResults in a 64bit "
     "integer."},
    {"can_decode_be", "can_decode_be(offset, nbits, w1, w2, w3, w4, words_bigendian)",
     machineOperation(&MathVM::fnCanDecodeBe), 7, 0,
     "Decode big endian (Motorola) CAN signal from CAN message 16bit words (w1...w4).\nIf "
     "'words_bigendian' is nonzero then each word is byte swapped before decoding.\nRQ99 is big "
     "endian, RQ1 and RQ2 can have the word endian-ness selected in the setup.\nResults in a 64bit "
     "integer."},
    {"avg", "avg(value1 [,value2...,valueN])", machineOperation(&MathVM::fnAvg), -1, 0,
     "Take an average of the list of arguments"},
    {"avg_nonzero", "avg_nonzero(value1 [,value2...,valueN])",
     machineOperation(&MathVM::fnAvgNonzero), -1, 0,
     "Take an average of the list of arguments, provided their value is not zero."},
    {"if", "if(x, true_expr, false_expr)", machineOperation(&MathVM::fnIf), 3, 0,
     "Returns the value of 'true_expr' if 'x' is true, otherwise returns 'false_expr'.\nNote that "
     "both 'true_expr' and 'false_expr' expressions will be evaulated,\nregardless of the value of "
     "'x'."},
    {"usecs", "usecs()", machineOperation(&MathVM::fnUsecs), 0, F::Position,
     "Returns the time since the start of the log of the current sample being evaluated,\nin "
     "microseconds (floating point)."},
    {"msecs", "msecs()", machineOperation(&MathVM::fnMsecs), 0, F::Position,
     "Returns the time since the start of the log of the current sample being evaluated,\nin "
     "milliseconds (floating point)."},
    {"seconds", "seconds()", machineOperation(&MathVM::fnSeconds), 0, F::Position,
     "Returns the time since the start of the log of the current sample being evaluated,\nin "
     "seconds (floating point)."},
    {"sample_pos", "sample_pos()", machineOperation(&MathVM::fnSamplePos), 0, F::Position,
     "Returns the current sample position, the first sample being position 0."},
    {"sample_count", "sample_count()", machineOperation(&MathVM::fnSampleCount0), 0, F::Position,
     "Returns the number of samples from the time-base channel for this script."},
    {"sample_count", "sample_count(channel)", machineOperation(&MathVM::fnSampleCount1), 1,
     F::Position, "Returns the number of samples for the given channel."},
    {"rate_hz", "rate_hz()", machineOperation(&MathVM::fnRateHz0), 0, F::Position,
     "Returns the sample rate for the current channel in Hertz."},
    {"rate_hz", "rate_hz(channel)", machineOperation(&MathVM::fnRateHz1), 1, F::Position,
     "Returns the sample rate for the given channel in Hertz."},
    {"rate_seconds", "rate_seconds()", machineOperation(&MathVM::fnRateSeconds0), 0, F::Position,
     "Returns the sample rate for the current channel in Seconds per sample."},
    {"rate_seconds", "rate_seconds(channel)", machineOperation(&MathVM::fnRateSeconds1), 1,
     F::Position, "Returns the sample rate for the given channel in Seconds per sample."},
    {"metres_abs", "metres_abs()", machineOperation(&MathVM::fnMetresAbs), 0,
     F::Position | F::UsesDistance,
     "Returns the current distance in metres, relative to the start of the data set."},
    {"lap", "lap()", machineOperation(&MathVM::fnLap), 0, F::Position | F::UsesLaps,
     "Returns the current lap number, zero being the first/out lap."},
    {"lap_start_seconds", "lap_start_seconds()", machineOperation(&MathVM::fnLapStartSeconds), 0,
     F::Position | F::UsesLaps, "Returns the current lap start time in seconds."},
    {"lap_end_seconds", "lap_end_seconds()", machineOperation(&MathVM::fnLapEndSeconds), 0,
     F::Position | F::UsesLaps, "Returns the current lap end time in seconds."},
    {"lap_seconds", "lap_seconds()", machineOperation(&MathVM::fnLapSeconds), 0,
     F::Position | F::UsesLaps, "Returns the time since the start of the current lap, in seconds."},
    {"lap_start_metres", "lap_start_metres()", machineOperation(&MathVM::fnLapStartMetres), 0,
     F::Position | F::UsesLaps | F::UsesDistance,
     "Returns the current lap start distance in metres, relative to the start of the data set."},
    {"lap_end_metres", "lap_end_metres()", machineOperation(&MathVM::fnLapEndMetres), 0,
     F::Position | F::UsesLaps | F::UsesDistance,
     "Returns the current lap end distance in metres, relative to the start of the data set."},
    {"lap_metres", "lap_metres()", machineOperation(&MathVM::fnLapMetres), 0,
     F::Position | F::UsesLaps | F::UsesDistance,
     "Returns the distance since the start of the current lap, in metres, relative to the start of "
     "the data set."},
    {"layer_seconds", "layer_seconds()", machineOperation(&MathVM::fnLayerSeconds), 0,
     F::Position | F::UsesLaps,
     "Returns the time since the start of the current layer, in seconds. If layers are not used in "
     "the maths channel, then this is equivalent to seconds()."},
    {"layer_metres", "layer_metres()", machineOperation(&MathVM::fnLayerMetres), 0,
     F::Position | F::UsesLaps | F::UsesDistance,
     "Returns the distance since the start of the current layer, in metres.  If layers are not "
     "used in the maths channel, then this is equivalent to metres_abs()."},
    {"is_lap_start", "is_lap_start()", machineOperation(&MathVM::fnIsLapStart), 0,
     F::Position | F::UsesLaps,
     "Returns non-zero (true) if the sample is on a new lap from the last sample."},
    {"lap_duration_seconds", "lap_duration_seconds()",
     machineOperation(&MathVM::fnLapDurationSeconds0), 0, F::Position | F::UsesLaps,
     "Returns the duration of the lap at the current sample, in seconds."},
    {"lap_duration_seconds", "lap_duration_seconds(lap)",
     machineOperation(&MathVM::fnLapDurationSeconds1), 1, F::Position | F::UsesLaps,
     "Returns the duration of the given lap, in seconds.  0 is the out lap."},
    {"integrate", "integrate(expr)", machineOperation(&MathVM::fnIntegrate1), 1, F::Stateful,
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nUses a trapezoidal rule.\nNote that channel interpolation settings will "
     "not affect the result of this function unless the channel(s) being read are being "
     "resampled."},
    {"integrate", "integrate(expr, reset)", machineOperation(&MathVM::fnIntegrate2), 2, F::Stateful,
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nUses a trapezoidal rule.\nIf 'reset' is 'true' then the integrator is "
     "reset to zero.\nIf a floating point value is used as a reset, then the value must be 1 or "
     "greater to reset.\nNote that channel interpolation settings will not affect the result of "
     "this function unless the channel(s) being read are being resampled."},
    {"integrate_lap", "integrate_lap(expr)", machineOperation(&MathVM::fnIntegrateLap), 1,
     F::Stateful | F::UsesLaps,
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nUses a trapezoidal rule.\nThe integrator is reset at the lap start "
     "markers.\nNote that channel interpolation settings will not affect the result of this "
     "function unless the channel(s) being read are being resampled."},
    {"integrate_add", "integrate_add(expr)", machineOperation(&MathVM::fnIntegrateAdd), 1,
     F::Stateful,
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nThis version is a simple addition method that does not use the "
     "trapezoidal rule.\nNote that channel interpolation settings will not affect the result of "
     "this function unless the channel(s) being read are being resampled."},
    {"integrate_sum", "integrate_sum(expr)", machineOperation(&MathVM::fnIntegrateSum), 1,
     F::Stateful,
     "Summation of the expression 'expr' up until the current sample.\nUnlike the other "
     "integration functions, this does not take into account time, and simply adds samples.\nNote "
     "that channel interpolation settings will not affect the result of this function unless the "
     "channel(s) being read are being resampled."},
    {"derivative", "derivative(expr)", machineOperation(&MathVM::fnDerivative1), 1, F::Stateful,
     "Differentiate the expression 'expr'. Uses a default window size of 2 samples.\nNote that "
     "channel interpolation settings will not affect the result of this function unless the "
     "channel(s) being read are being resampled."},
    {"derivative", "derivative(expr, window)", machineOperation(&MathVM::fnDerivative2), 2,
     F::Stateful,
     "Differentiate the expression 'expr'. 'window' refers to the number of samples either side of "
     "the current sample that should be included in calculating the tangent as a regression line "
     "between the points.  A window of zero just uses the previous sample.\nNote that channel "
     "interpolation settings will not affect the result of this function unless the channel(s) "
     "being read are being resampled."},
    {"delta", "delta(expr)", machineOperation(&MathVM::fnDelta), 1, F::Stateful,
     "First difference for the expression 'expr' (equivalent to (expr) - prev(expr))."},
    {"abs_delta", "abs_delta(expr)", machineOperation(&MathVM::fnAbsDelta), 1, F::Stateful,
     "Absolute first difference for the expression 'expr' (equivalent to abs((expr) - "
     "prev(expr)))."},
    {"declick", "declick(expr, threshold, max_width)", machineOperation(&MathVM::fnDeclick), 3,
     F::Stateful,
     "De-click the expression 'expr'. 'threshold' is the minimum derivative to identify a click. "
     "'max_width' is the maximum number of samples that a click may be.  A click is identified as "
     "having leading and trailing edges with an absolute derivatives that are each larger than "
     "'threshold'."},
    {"declick_if", "declick_if(expr, condition)", machineOperation(&MathVM::fnDeclickIf), 2,
     F::Stateful,
     "De-click the expression 'expr'.\nInterpolates over areas where 'condition' is 'true'.  If "
     "the condition is 'true' at the start of the log, the first valid sample is repeated "
     "backwards."},
    {"prev", "prev(expr)", machineOperation(&MathVM::fnPrev1), 1, F::Stateful,
     "Returns the value of the expression for the previous sample."},
    {"prev", "prev()", machineOperation(&MathVM::fnPrev0), 0, F::Stateful,
     "Returns the value of 'this' channel at the previous sample."},
    {"at_sample", "at_sample(expr, sample)", machineOperation(&MathVM::fnAtSample), 2, F::Stateful,
     "Returns the value of the expression for the given sample."},
    {"at_seconds", "at_seconds(expr, seconds)", machineOperation(&MathVM::fnAtSeconds), 2,
     F::Stateful, "Returns the value of the expression for the given time, in seconds."},
    {"at_seconds_lerp", "at_seconds_lerp(expr, seconds)",
     machineOperation(&MathVM::fnAtSecondsLerp), 2, F::Stateful,
     "Returns the value of the expression for the given time, in seconds with linear "
     "interpolation."},
    {"filter_lp", "filter_lp(expr, hz)", machineOperation(&MathVM::fnFilterLp), 2,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc lowpass (linear phase). Uses a Blackman window function."},
    {"filter_lp", "filter_lp(expr, hz, taps)", machineOperation(&MathVM::fnFilterLp), 3,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc lowpass (linear phase). Uses a Blackman window function. 'taps' defines the "
     "size of the filter kernel."},
    {"filter_hp", "filter_hp(expr, hz)", machineOperation(&MathVM::fnFilterHp), 2,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc highpass (linear phase). Uses a Blackman window function. "},
    {"filter_hp", "filter_hp(expr, hz, taps)", machineOperation(&MathVM::fnFilterHp), 3,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc highpass (linear phase). Uses a Blackman window function. 'taps' defines the "
     "size of the filter kernel."},
    {"filter_bs", "filter_bs(expr, a_hz, b_hz)", machineOperation(&MathVM::fnFilterBs), 3,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc bandstop filter (linear phase). Uses a Blackman window function. "},
    {"filter_bs", "filter_bs(expr, a_hz, b_hz, taps)", machineOperation(&MathVM::fnFilterBs), 4,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc bandstop filter (linear phase). Uses a Blackman window function. 'taps' "
     "defines the size of the filter kernel."},
    {"filter_bp", "filter_bp(expr, a_hz, b_hz)", machineOperation(&MathVM::fnFilterBp), 3,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc bandpass filter (linear phase). Uses a Blackman window function. "},
    {"filter_bp", "filter_bp(expr, a_hz, b_hz, taps)", machineOperation(&MathVM::fnFilterBp), 4,
     F::Stateful | F::NeedsFixedRate,
     "Windowed sinc bandpass filter (linear phase). Uses a Blackman window function. 'taps' "
     "defines the size of the filter kernel."},
    {"filter_gaussian", "filter_gaussian(expr)", machineOperation(&MathVM::fnFilterGaussian), 1,
     F::Stateful | F::NeedsFixedRate,
     "Gaussian (bell shaped) smoothing filter.  Defaults to 5 taps."},
    {"filter_gaussian", "filter_gaussian(expr, taps)", machineOperation(&MathVM::fnFilterGaussian),
     2, F::Stateful | F::NeedsFixedRate,
     "Gaussian (bell shaped) smoothing filter. 'taps' defines the size of the filter kernel."},
    {"filter_avg", "filter_avg(expr)", machineOperation(&MathVM::fnFilterAvg), 1,
     F::Stateful | F::NeedsFixedRate, "Averaging filter.  Defaults to 5 taps."},
    {"filter_avg", "filter_avg(expr, taps)", machineOperation(&MathVM::fnFilterAvg), 2,
     F::Stateful | F::NeedsFixedRate,
     "Averaging filter. 'taps' defines the number of samples to average over."},
    {"gps_haversine_metres", "gps_haversine_metres(lon1, lat1, lon2, lat2)",
     machineOperation(&MathVM::fnGpsHaversineMetres), 4, 0,
     "Distance between two geodetic points, using the Haversine formula (spherical "
     "model).\nExpects latitudes and longitudes in radians.\nUses the Authalic radius of the earth "
     "(6371072 metres)."},
    {"gps_haversine_delta", "gps_haversine_delta(lon, lat, limit)",
     machineOperation(&MathVM::fnGpsHaversineDelta), 3, F::Stateful,
     "Distance traveled since the last sample, in metres, using the Haversine formula.\nThe limit "
     "parameter specifies a maximum delta value that will be returned.\nIf the maximum delta is "
     "exceeded, this function returns zero.\nExpects latitudes and longitudes in radians.\nUses "
     "the Authalic radius of the earth (6371072 metres)."},
    {"noise", "noise(x)", machineOperation(&MathVM::fnNoise), 1, 0,
     "Simple parameterized noise function.  Always returns the same value for the supplied 32bit "
     "integer 'x' value. Outputs a real number ranging from -1 to 1."},
    {"noise_gaussian", "noise_gaussian(x)", machineOperation(&MathVM::fnNoiseGaussian), 1, 0,
     "Parameterized Gaussian noise function.  Always returns the same value for the supplied 32bit "
     "integer 'x' value. Outputs a real number with mean of 0 and standard deviation of 1."},
    {"g_correct_x", "g_correct_x(x, y, z, cx, cy, cz, r)", machineOperation(&MathVM::fnGCorrectX),
     7, 0,
     "Returns the X component of 3 Axis G sensor correction.  x,y,z are the input G readings, "
     "cx,cy,cz are the values at rest, r is an angle, in radians, to rotate the x-y plane "
     "following aligment.  Applies a 3d rotation from [cx,cy,cz] to [0,0,1], followed by a "
     "rotation of 'r' radians round the axis [0,0,1]."},
    {"g_correct_y", "g_correct_y(x, y, z, cx, cy, cz, r)", machineOperation(&MathVM::fnGCorrectY),
     7, 0,
     "Returns the Y component of 3 Axis G sensor correction.  x,y,z are the input G readings, "
     "cx,cy,cz are the values at rest, r is an angle, in radians, to rotate the x-y plane "
     "following aligment.  Applies a 3d rotation from [cx,cy,cz] to [0,0,1], followed by a "
     "rotation of 'r' radians round the axis [0,0,1]."},
    {"g_correct_z", "g_correct_z(x, y, z, cx, cy, cz, r)", machineOperation(&MathVM::fnGCorrectZ),
     7, 0,
     "Returns the Z component of 3 Axis G sensor correction.  x,y,z are the input G readings, "
     "cx,cy,cz are the values at rest, r is an angle, in radians, to rotate the x-y plane "
     "following aligment.  Applies a 3d rotation from [cx,cy,cz] to [0,0,1], followed by a "
     "rotation of 'r' radians round the axis [0,0,1]."},
    {"layer", "layer(expr1) expr2", machineOperation(&MathVM::opUnhandled), 1, 0,
     "Sets the layer scope to <expr1> for the expression <expr2>.  Allows calculation of "
     "differences between layers.  See the help for more info.  Layer indices are 1-based; "
     "layer(1) refers to the main layer."},
};

} // namespace

// Returns a new list that belongs to the caller, with one record per row at the same index as in
// the table: abs is at 0 and layer is last. Moving a row therefore moves its index in the result.
// Nothing is cached, so a second call builds and translates everything again, and a list obtained
// earlier is not touched by it. The help is translated during this call, which means that whatever
// translate needs has to be ready before the first call. The table itself is private to this
// source file, so this function is the way to reach its contents.
std::vector<MathFunction> buildBuiltinFunctions()
{
    // Local until the return, so no caller sees a half-filled list. If an allocation or a
    // translation throws part way through, the records made so far are destroyed with the vector,
    // and the constant table is as it was, so the call can simply be repeated.
    std::vector<MathFunction> functions;
    // std::size takes the row count from the array type at compile time, so a row added to the
    // table is counted without a number to update here. One allocation then holds the whole list,
    // and the loop does not move records that are already built. This must stay reserve: it raises
    // the capacity but leaves the size at 0, so the first emplace_back lands at index 0. With
    // resize the list would start with that many empty records and the real ones would follow
    // them, doubling the length.
    functions.reserve(std::size(kBuiltins));
    // The reference avoids copying each row. The constructor takes the help before the flags, the
    // reverse of their order in BuiltinRow, so the arguments cannot be copied over in field order.
    // Name, signature, handler, arity and flags pass through unchanged, and just the help is
    // translated. The row for log, for example, becomes a record with the name log, the signature
    // log(x), the handler for fnLog10, arity 1, the translated help and flags 0. Overloads are not
    // merged and repeated names are not checked: the two mask rows give two neighbouring records.
    for (const BuiltinRow& row : kBuiltins)
        functions.emplace_back(row.name, row.signature, row.handler, row.arity,
                               korr::translate(row.help), row.flags);
    // The size now equals the number of rows, since the loop neither skips a row nor adds one.
    // Returning the local by name lets the vector be handed over or built directly in the caller,
    // so the records are not copied.
    return functions;
}

} // namespace lumo
