// The registry of built-in functions, its lookup and model, the named
// constants, the hooks that hand them to a log's math information, and the
// one-time build of process-wide tables.
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/math/MathBuiltinHooks.h"
#include "analysis/math/MathConstants.h"
#include "analysis/math/OnceBuilt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mathregistrytest {

using namespace lumo;

// One row of the expected registry. A record is identified by its signature and not its name,
// because several names, such as mask and prev, have two records that differ in argument count.
struct Expected
{
    const char* name;
    const char* signature;
    // Number of arguments a call must pass. -1 marks a variadic function such as max or avg, and 0
    // one that is called with empty parentheses. For layer(expr1) expr2 it is 1, as only the part
    // in parentheses counts.
    std::int32_t arity;
    // Each letter adds one flag and their order does not matter; "-" stands for no flags. See
    // flagBits for the conversion.
    const char* flags; // P Position, S Stateful, L UsesLaps, D UsesDistance, F NeedsFixedRate
    const char* help;
};

// Row i is compared with builtinFunctionAt(i), so the order here is part of the expectation:
// inserting a function in the middle of the registry means inserting its row at the same place.
// Texts are compared in full, so the double spaces, line breaks and trailing blanks inside the
// help strings matter too. Both records of an overloaded name stand next to each other. A new
// function also changes the fixed totals 107, 121 and 123 used by the tests below.
const Expected kExpected[] = {
    {"abs", "abs(x)", 1, "-", "Returns the absolute value of 'x', |x|."},
    {"sin", "sin(x)", 1, "-", "Returns the sine of the angle 'x' radians."},
    {"cos", "cos(x)", 1, "-", "Returns the cosine of the angle 'x' radians."},
    {"tan", "tan(x)", 1, "-", "Returns the tangent of the angle 'x' radians."},
    {"asin", "asin(x)", 1, "-", "Returns the arc sine of 'x', expressed in radians."},
    {"acos", "acos(x)", 1, "-", "Returns the arc cosine of 'x', expressed in radians."},
    {"atan", "atan(x)", 1, "-", "Returns the arc tangent of 'x', expressed in radians."},
    {"atan2", "atan2(y, x)", 2, "-", "Returns the arc tangent of 'y'/'x', expressed in radians."},
    {"sinh", "sinh(x)", 1, "-", "Returns the hyperbolic sine of 'x'."},
    {"cosh", "cosh(x)", 1, "-", "Returns the hyperbolic cosine of 'x'."},
    {"tanh", "tanh(x)", 1, "-", "Returns the hyperbolic tangent of 'x'."},
    {"asinh", "asinh(x)", 1, "-", "Returns the inverse hyperbolic sine of 'x'."},
    {"acosh", "acosh(x)", 1, "-", "Returns the inverse hyperbolic cosine of 'x'."},
    {"atanh", "atanh(x)", 1, "-", "Returns the inverse hyperbolic tangent of 'x'."},
    {"pow", "pow(x, y)", 2, "-",
     "Returns the value of 'x' raised to the power 'y'.\nEquivalent to 'x ** y'."},
    {"exp", "exp(x)", 1, "-",
     "Returns the value of the natural number, 'e' raised to the power 'x'."},
    {"ln", "ln(x)", 1, "-", "Returns the natural logarithm of 'x'."},
    {"log", "log(x)", 1, "-", "Returns the common (base 10) logarithm of 'x'."},
    {"log10", "log10(x)", 1, "-", "Returns the common (base 10) logarithm of 'x'."},
    {"log2", "log2(x)", 1, "-",
     "Returns the binary (base 2) logarithm of the raw value of 'x'.  Gives the bit position of "
     "the most significant bit that is set."},
    {"floor", "floor(x)", 1, "-", "Returns the value of 'x' rounded down."},
    {"ceil", "ceil(x)", 1, "-", "Returns the value of 'x' rounded up."},
    {"frac", "frac(x)", 1, "-", "Returns the fractional (floating point) part of 'x'."},
    {"sqr", "sqr(x)", 1, "-", "Returns the square of 'x'."},
    {"sqrt", "sqrt(x)", 1, "-", "Returns the square root of 'x'."},
    {"int", "int(x)", 1, "-", "Casts 'x' to an integer.  The value is rounded down."},
    {"uint", "uint(x)", 1, "-", "Casts 'x' to an unsigned integer.  The value is rounded down."},
    {"bool", "bool(x)", 1, "-",
     "Casts 'x' to an boolean value.\nEvaluates to 'true' if 'x' is non-zero."},
    {"real", "real(x)", 1, "-", "Casts 'x' to a real (floating point) number."},
    {"raw", "raw(x)", 1, "-",
     "Gets the raw representation of a channel reference or casts to int."},
    {"round", "round(x)", 1, "-", "Returns the value of 'x' rounded to the nearest integer."},
    {"degtorad", "degtorad(x)", 1, "-", "Returns the angle 'x' converted from degrees to radians."},
    {"radtodeg", "radtodeg(x)", 1, "-", "Returns the angle 'x' converted from radians to degrees."},
    {"max", "max(x1 [, x2...,xN])", -1, "-",
     "Returns the maximum value of the variable list of arguments."},
    {"min", "min(x1 [, x2...,xN])", -1, "-",
     "Returns the minimum value of the variable list of arguments."},
    {"sgn", "sgn(x)", 1, "-",
     "Returns the 1 if 'x' is positive, -1 if 'x' is negative and 0 if 'x' is zero."},
    {"mod", "mod(x, y)", 2, "-",
     "Returns the modulo of 'x / y'.\nFor floating point values, this is the floating point "
     "remainder:\nr = numerator - quotient * denominator"},
    {"mask", "mask(nbits)", 1, "-",
     "Generates a bit mask that is 'nbits' bits wide (e.g. mask(4) == 0x000F)"},
    {"mask", "mask(nbits,shl)", 2, "-",
     "Generates a bit mask that is 'nbits' bits wide and shifted left 'shl' bits (e.g. mask(4, 4) "
     "== 0x00F0)"},
    {"combine", "combine(msb,lsb,lsb_bits)", 3, "-",
     "Combines 'msb' with 'lsb', which is 'lsb_bits' bits long.  Equivalent to (msb << lsb_bits) | "
     "(lsb & mask(lsb_bits))."},
    {"combine8", "combine8(msb,lsb)", 2, "-",
     "Combines 'msb' with 'lsb', which is 8 bits long.  Equivalent to combine(msb, lsb, 8)."},
    {"combine16", "combine16(msb,lsb)", 2, "-",
     "Combines 'msb' with 'lsb', which is 16 bits long.  Equivalent to combine(msb, lsb, 16)."},
    {"combine16_float32", "combine16_float32(msb,lsb)", 2, "-",
     "Combines the 'msb' and 'lsb' 16 bit quantities and re-interprets them as a 32 bit "
     "float.\ni.e. the 16bit raw values are already components of an IEEE 754-2008 32bit "
     "float.\nNote: this is different to real(x) which is a conversion."},
    {"reinterpret_float32", "reinterpret_float32(value)", 1, "-",
     "Interprets the integer 'value' as an IEEE 754-2008 32bit float.\nNote: this is different to "
     "real(x) which is a conversion."},
    {"reinterpret_float64", "reinterpret_float64(value)", 1, "-",
     "Interprets the integer 'value' as an IEEE 754-2008 64bit float.\nNote: this is different to "
     "real(x) which is a conversion."},
    {"reinterpret_int", "reinterpret_int(value)", 1, "-",
     "Interprets the raw value as a signed 64bit integer.\nNote: this is different to int(x) which "
     "is a conversion."},
    {"reinterpret_uint", "reinterpret_uint(value)", 1, "-",
     "Interprets the raw value as an unsigned 64bit integer.\nNote: this is different to uint(x) "
     "which is a conversion."},
    {"complement", "complement(value,nbits)", 2, "-",
     "Treat 'value' as a 2's complement number (signed integer) that is 'nbits' bits wide."},
    {"eswap16", "eswap16(value)", 1, "-", "Endian swap of 16 bit value"},
    {"eswap32", "eswap32(value)", 1, "-", "Endian swap of 32 bit value"},
    {"eswap64", "eswap64(value)", 1, "-", "Endian swap of 64 bit value"},
    {"bitrev8", "bitrev8(value)", 1, "-", "Reverse bits of 8 bit value"},
    {"bitrev16", "bitrev16(value)", 1, "-", "Reverse bits of 16 bit value"},
    {"bitrev32", "bitrev32(value)", 1, "-", "Reverse bits of 32 bit value"},
    {"bitrev64", "bitrev64(value)", 1, "-", "Reverse bits of 64 bit value"},
    {"invalid", "invalid()", 0, "-", "Returns an invalid (NaN) value"},
    {"is_valid", "is_valid(expr)", 1, "-",
     "Returns 'true' if the expression results in a valid (i.e. not NaN) value"},
    {"can_decode_le", "can_decode_le(offset, nbits, w1, w2, w3, w4, words_bigendian)", 7, "-",
     "Decode little endian (Intel) CAN signal from CAN message 16bit words (w1...w4).\nIf "
     "'words_bigendian' is nonzero then each word is byte swapped before decoding.\nRQ99 is big "
     "endian, RQ1 and RQ2 can have the word endian-ness selected in the setup.\nResults in a 64bit "
     "integer."},
    {"can_decode_be", "can_decode_be(offset, nbits, w1, w2, w3, w4, words_bigendian)", 7, "-",
     "Decode big endian (Motorola) CAN signal from CAN message 16bit words (w1...w4).\nIf "
     "'words_bigendian' is nonzero then each word is byte swapped before decoding.\nRQ99 is big "
     "endian, RQ1 and RQ2 can have the word endian-ness selected in the setup.\nResults in a 64bit "
     "integer."},
    {"avg", "avg(value1 [,value2...,valueN])", -1, "-", "Take an average of the list of arguments"},
    {"avg_nonzero", "avg_nonzero(value1 [,value2...,valueN])", -1, "-",
     "Take an average of the list of arguments, provided their value is not zero."},
    {"if", "if(x, true_expr, false_expr)", 3, "-",
     "Returns the value of 'true_expr' if 'x' is true, otherwise returns 'false_expr'.\nNote that "
     "both 'true_expr' and 'false_expr' expressions will be evaulated,\nregardless of the value of "
     "'x'."},
    {"usecs", "usecs()", 0, "P",
     "Returns the time since the start of the log of the current sample being evaluated,\nin "
     "microseconds (floating point)."},
    {"msecs", "msecs()", 0, "P",
     "Returns the time since the start of the log of the current sample being evaluated,\nin "
     "milliseconds (floating point)."},
    {"seconds", "seconds()", 0, "P",
     "Returns the time since the start of the log of the current sample being evaluated,\nin "
     "seconds (floating point)."},
    {"sample_pos", "sample_pos()", 0, "P",
     "Returns the current sample position, the first sample being position 0."},
    {"sample_count", "sample_count()", 0, "P",
     "Returns the number of samples from the time-base channel for this script."},
    {"sample_count", "sample_count(channel)", 1, "P",
     "Returns the number of samples for the given channel."},
    {"rate_hz", "rate_hz()", 0, "P", "Returns the sample rate for the current channel in Hertz."},
    {"rate_hz", "rate_hz(channel)", 1, "P",
     "Returns the sample rate for the given channel in Hertz."},
    {"rate_seconds", "rate_seconds()", 0, "P",
     "Returns the sample rate for the current channel in Seconds per sample."},
    {"rate_seconds", "rate_seconds(channel)", 1, "P",
     "Returns the sample rate for the given channel in Seconds per sample."},
    {"metres_abs", "metres_abs()", 0, "PD",
     "Returns the current distance in metres, relative to the start of the data set."},
    {"lap", "lap()", 0, "PL", "Returns the current lap number, zero being the first/out lap."},
    {"lap_start_seconds", "lap_start_seconds()", 0, "PL",
     "Returns the current lap start time in seconds."},
    {"lap_end_seconds", "lap_end_seconds()", 0, "PL",
     "Returns the current lap end time in seconds."},
    {"lap_seconds", "lap_seconds()", 0, "PL",
     "Returns the time since the start of the current lap, in seconds."},
    {"lap_start_metres", "lap_start_metres()", 0, "PLD",
     "Returns the current lap start distance in metres, relative to the start of the data set."},
    {"lap_end_metres", "lap_end_metres()", 0, "PLD",
     "Returns the current lap end distance in metres, relative to the start of the data set."},
    {"lap_metres", "lap_metres()", 0, "PLD",
     "Returns the distance since the start of the current lap, in metres, relative to the start of "
     "the data set."},
    {"layer_seconds", "layer_seconds()", 0, "PL",
     "Returns the time since the start of the current layer, in seconds. If layers are not used in "
     "the maths channel, then this is equivalent to seconds()."},
    {"layer_metres", "layer_metres()", 0, "PLD",
     "Returns the distance since the start of the current layer, in metres.  If layers are not "
     "used in the maths channel, then this is equivalent to metres_abs()."},
    {"is_lap_start", "is_lap_start()", 0, "PL",
     "Returns non-zero (true) if the sample is on a new lap from the last sample."},
    {"lap_duration_seconds", "lap_duration_seconds()", 0, "PL",
     "Returns the duration of the lap at the current sample, in seconds."},
    {"lap_duration_seconds", "lap_duration_seconds(lap)", 1, "PL",
     "Returns the duration of the given lap, in seconds.  0 is the out lap."},
    {"integrate", "integrate(expr)", 1, "S",
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nUses a trapezoidal rule.\nNote that channel interpolation settings will "
     "not affect the result of this function unless the channel(s) being read are being "
     "resampled."},
    {"integrate", "integrate(expr, reset)", 2, "S",
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nUses a trapezoidal rule.\nIf 'reset' is 'true' then the integrator is "
     "reset to zero.\nIf a floating point value is used as a reset, then the value must be 1 or "
     "greater to reset.\nNote that channel interpolation settings will not affect the result of "
     "this function unless the channel(s) being read are being resampled."},
    {"integrate_lap", "integrate_lap(expr)", 1, "SL",
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nUses a trapezoidal rule.\nThe integrator is reset at the lap start "
     "markers.\nNote that channel interpolation settings will not affect the result of this "
     "function unless the channel(s) being read are being resampled."},
    {"integrate_add", "integrate_add(expr)", 1, "S",
     "Integrate the expression 'expr' up until the current sample.\nIntegrated with respect to "
     "time, in seconds.\nThis version is a simple addition method that does not use the "
     "trapezoidal rule.\nNote that channel interpolation settings will not affect the result of "
     "this function unless the channel(s) being read are being resampled."},
    {"integrate_sum", "integrate_sum(expr)", 1, "S",
     "Summation of the expression 'expr' up until the current sample.\nUnlike the other "
     "integration functions, this does not take into account time, and simply adds samples.\nNote "
     "that channel interpolation settings will not affect the result of this function unless the "
     "channel(s) being read are being resampled."},
    {"derivative", "derivative(expr)", 1, "S",
     "Differentiate the expression 'expr'. Uses a default window size of 2 samples.\nNote that "
     "channel interpolation settings will not affect the result of this function unless the "
     "channel(s) being read are being resampled."},
    {"derivative", "derivative(expr, window)", 2, "S",
     "Differentiate the expression 'expr'. 'window' refers to the number of samples either side of "
     "the current sample that should be included in calculating the tangent as a regression line "
     "between the points.  A window of zero just uses the previous sample.\nNote that channel "
     "interpolation settings will not affect the result of this function unless the channel(s) "
     "being read are being resampled."},
    {"delta", "delta(expr)", 1, "S",
     "First difference for the expression 'expr' (equivalent to (expr) - prev(expr))."},
    {"abs_delta", "abs_delta(expr)", 1, "S",
     "Absolute first difference for the expression 'expr' (equivalent to abs((expr) - "
     "prev(expr)))."},
    {"declick", "declick(expr, threshold, max_width)", 3, "S",
     "De-click the expression 'expr'. 'threshold' is the minimum derivative to identify a click. "
     "'max_width' is the maximum number of samples that a click may be.  A click is identified as "
     "having leading and trailing edges with an absolute derivatives that are each larger than "
     "'threshold'."},
    {"declick_if", "declick_if(expr, condition)", 2, "S",
     "De-click the expression 'expr'.\nInterpolates over areas where 'condition' is 'true'.  If "
     "the condition is 'true' at the start of the log, the first valid sample is repeated "
     "backwards."},
    {"prev", "prev(expr)", 1, "S", "Returns the value of the expression for the previous sample."},
    {"prev", "prev()", 0, "S", "Returns the value of 'this' channel at the previous sample."},
    {"at_sample", "at_sample(expr, sample)", 2, "S",
     "Returns the value of the expression for the given sample."},
    {"at_seconds", "at_seconds(expr, seconds)", 2, "S",
     "Returns the value of the expression for the given time, in seconds."},
    {"at_seconds_lerp", "at_seconds_lerp(expr, seconds)", 2, "S",
     "Returns the value of the expression for the given time, in seconds with linear "
     "interpolation."},
    {"filter_lp", "filter_lp(expr, hz)", 2, "SF",
     "Windowed sinc lowpass (linear phase). Uses a Blackman window function."},
    {"filter_lp", "filter_lp(expr, hz, taps)", 3, "SF",
     "Windowed sinc lowpass (linear phase). Uses a Blackman window function. 'taps' defines the "
     "size of the filter kernel."},
    {"filter_hp", "filter_hp(expr, hz)", 2, "SF",
     "Windowed sinc highpass (linear phase). Uses a Blackman window function. "},
    {"filter_hp", "filter_hp(expr, hz, taps)", 3, "SF",
     "Windowed sinc highpass (linear phase). Uses a Blackman window function. 'taps' defines the "
     "size of the filter kernel."},
    {"filter_bs", "filter_bs(expr, a_hz, b_hz)", 3, "SF",
     "Windowed sinc bandstop filter (linear phase). Uses a Blackman window function. "},
    {"filter_bs", "filter_bs(expr, a_hz, b_hz, taps)", 4, "SF",
     "Windowed sinc bandstop filter (linear phase). Uses a Blackman window function. 'taps' "
     "defines the size of the filter kernel."},
    {"filter_bp", "filter_bp(expr, a_hz, b_hz)", 3, "SF",
     "Windowed sinc bandpass filter (linear phase). Uses a Blackman window function. "},
    {"filter_bp", "filter_bp(expr, a_hz, b_hz, taps)", 4, "SF",
     "Windowed sinc bandpass filter (linear phase). Uses a Blackman window function. 'taps' "
     "defines the size of the filter kernel."},
    {"filter_gaussian", "filter_gaussian(expr)", 1, "SF",
     "Gaussian (bell shaped) smoothing filter.  Defaults to 5 taps."},
    {"filter_gaussian", "filter_gaussian(expr, taps)", 2, "SF",
     "Gaussian (bell shaped) smoothing filter. 'taps' defines the size of the filter kernel."},
    {"filter_avg", "filter_avg(expr)", 1, "SF", "Averaging filter.  Defaults to 5 taps."},
    {"filter_avg", "filter_avg(expr, taps)", 2, "SF",
     "Averaging filter. 'taps' defines the number of samples to average over."},
    {"gps_haversine_metres", "gps_haversine_metres(lon1, lat1, lon2, lat2)", 4, "-",
     "Distance between two geodetic points, using the Haversine formula (spherical "
     "model).\nExpects latitudes and longitudes in radians.\nUses the Authalic radius of the earth "
     "(6371072 metres)."},
    {"gps_haversine_delta", "gps_haversine_delta(lon, lat, limit)", 3, "S",
     "Distance traveled since the last sample, in metres, using the Haversine formula.\nThe limit "
     "parameter specifies a maximum delta value that will be returned.\nIf the maximum delta is "
     "exceeded, this function returns zero.\nExpects latitudes and longitudes in radians.\nUses "
     "the Authalic radius of the earth (6371072 metres)."},
    {"noise", "noise(x)", 1, "-",
     "Simple parameterized noise function.  Always returns the same value for the supplied 32bit "
     "integer 'x' value. Outputs a real number ranging from -1 to 1."},
    {"noise_gaussian", "noise_gaussian(x)", 1, "-",
     "Parameterized Gaussian noise function.  Always returns the same value for the supplied 32bit "
     "integer 'x' value. Outputs a real number with mean of 0 and standard deviation of 1."},
    {"g_correct_x", "g_correct_x(x, y, z, cx, cy, cz, r)", 7, "-",
     "Returns the X component of 3 Axis G sensor correction.  x,y,z are the input G readings, "
     "cx,cy,cz are the values at rest, r is an angle, in radians, to rotate the x-y plane "
     "following aligment.  Applies a 3d rotation from [cx,cy,cz] to [0,0,1], followed by a "
     "rotation of 'r' radians round the axis [0,0,1]."},
    {"g_correct_y", "g_correct_y(x, y, z, cx, cy, cz, r)", 7, "-",
     "Returns the Y component of 3 Axis G sensor correction.  x,y,z are the input G readings, "
     "cx,cy,cz are the values at rest, r is an angle, in radians, to rotate the x-y plane "
     "following aligment.  Applies a 3d rotation from [cx,cy,cz] to [0,0,1], followed by a "
     "rotation of 'r' radians round the axis [0,0,1]."},
    {"g_correct_z", "g_correct_z(x, y, z, cx, cy, cz, r)", 7, "-",
     "Returns the Z component of 3 Axis G sensor correction.  x,y,z are the input G readings, "
     "cx,cy,cz are the values at rest, r is an angle, in radians, to rotate the x-y plane "
     "following aligment.  Applies a 3d rotation from [cx,cy,cz] to [0,0,1], followed by a "
     "rotation of 'r' radians round the axis [0,0,1]."},
    {"layer", "layer(expr1) expr2", 1, "-",
     "Sets the layer scope to <expr1> for the expression <expr2>.  Allows calculation of "
     "differences between layers.  See the help for more info.  Layer indices are 1-based; "
     "layer(1) refers to the main layer."},
};

// Turns the letters of a table row into the bit set kept in a record, by OR-ing one flag per
// letter. "PLD", used for lap_metres(), gives Position, UsesLaps and UsesDistance together, and an
// empty text gives 0.
std::uint32_t flagBits(const char* letters)
{
    std::uint32_t bits = 0;
    for (const char* c = letters; *c; ++c) {
        switch (*c) {
        case 'P':
            bits |= MathFunctionFlags::Position;
            break;
        case 'S':
            bits |= MathFunctionFlags::Stateful;
            break;
        case 'L':
            bits |= MathFunctionFlags::UsesLaps;
            break;
        case 'D':
            bits |= MathFunctionFlags::UsesDistance;
            break;
        case 'F':
            bits |= MathFunctionFlags::NeedsFixedRate;
            break;
        // The "-" of a row without flags lands here and adds nothing, so the result stays 0. Other
        // unlisted letters are passed over in the same way, so a new flag needs its own case
        // before its letter can be used in the table.
        default:
            break;
        }
    }
    return bits;
}

// Walks registry and table side by side and compares each record field by field, which pins down
// both the content and the position of every built-in.
TEST(BuiltinFunctions, holdTheRecordsInRegistryOrder)
{
    // Fatal on purpose: with differing sizes the loop could index past the end of the registry,
    // and each row after an insertion would fail as well.
    ASSERT_EQ(builtinFunctionCount(), std::size(kExpected));
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        // The rows share the same check lines, so the signature is what tells which record failed;
        // a name would be ambiguous for overloads.
        SCOPED_TRACE(kExpected[i].signature);
        const MathFunction& f = builtinFunctionAt(i);
        EXPECT_EQ(f.name, kExpected[i].name);
        EXPECT_EQ(f.signature, kExpected[i].signature);
        EXPECT_EQ(f.arity, kExpected[i].arity);
        EXPECT_EQ(f.flags, flagBits(kExpected[i].flags));
        EXPECT_EQ(f.help, kExpected[i].help);
        // Built-ins run through a native handler and have no body, and they start out enabled.
        // Lookup skips a record whose enabled value has a zero lowest byte, so the value 1 matters
        // for findFunction.
        EXPECT_NE(f.implementation, nullptr);
        EXPECT_EQ(f.enabled, 1u);
        EXPECT_FALSE(f.body);
    }
}

// Checks identity where the record comparison looks at content: which records share a handler,
// that ids are unique and stable, and that the model's copies still carry the ids of the registry
// records they came from.
TEST(BuiltinFunctions, shareBodiesWhereTheLanguageSaysSoAndKeepTheirIds)
{
    // Sets drop duplicates, so their sizes give the number of distinct names and distinct ids.
    std::set<std::string> names;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < builtinFunctionCount(); ++i) {
        names.insert(builtinFunctionAt(i).name.toStdString());
        ids.insert(builtinFunctionAt(i).id.toStdString());
    }
    // Fourteen names have two records each: mask, sample_count, rate_hz, rate_seconds,
    // lap_duration_seconds, integrate, derivative, prev and the six filters. That makes 121 - 14 =
    // 107 distinct names.
    EXPECT_EQ(names.size(), 107u);
    // Equal to the number of records, so no two share an id, not even overloads of one name.
    EXPECT_EQ(ids.size(), 121u);

    // Finds a handler by signature, since a name alone would not pick between overloads. The
    // signatures passed in have to be spelled exactly as in the table.
    const auto handler = [](const char* signature) {
        for (std::size_t i = 0; i < builtinFunctionCount(); ++i)
            if (builtinFunctionAt(i).signature == signature)
                return builtinFunctionAt(i).implementation;
        // Null stands for a signature that is not in the registry. It is wrapped in the handler
        // type because a lambda without a declared return type needs the same type from each of
        // its return statements.
        return MathFunction::Handler(nullptr);
    };
    // log is the base 10 logarithm and shares its body with log10, whereas ln is a different
    // function. Pointing log at the natural logarithm would break both this line and the next.
    EXPECT_EQ(handler("log(x)"), handler("log10(x)"));
    EXPECT_NE(handler("log(x)"), handler("ln(x)"));
    // The filter records with and without 'taps' lead to one handler, so that handler serves both
    // argument counts. The two mask records below show that overloads may just as well have
    // separate handlers.
    EXPECT_EQ(handler("filter_bs(expr, a_hz, b_hz)"), handler("filter_bs(expr, a_hz, b_hz, taps)"));
    EXPECT_EQ(handler("filter_avg(expr)"), handler("filter_avg(expr, taps)"));
    EXPECT_NE(handler("mask(nbits)"), handler("mask(nbits,shl)"));

    // One table under both names, the same records on every read.
    EXPECT_EQ(&builtinMathFunctions(), &builtinFunctions());
    // Reads the first id by both routes, by index and through the whole table. An id made afresh
    // on each access would differ here.
    EXPECT_EQ(builtinFunctionAt(0).id, builtinFunctions()[0].id);

    // The model holds copies in registry order; the copies keep the ids.
    const ConstMathFunctionModel& model = builtinFunctionModel();
    // Has to hold before the loop, which uses each model row as an index into the registry too.
    ASSERT_EQ(model.count(), 121);
    EXPECT_EQ(&builtinFunctionModel(), &model);
    for (int row = 0; row < model.count(); ++row) {
        // A different address together with the same id on the next line shows that the row is a
        // copy which kept its identity. Code that holds a record from the model can therefore
        // match it to the registry by id, but not by pointer.
        EXPECT_NE(model.at(row).get(), &builtinFunctionAt(std::size_t(row)));
        EXPECT_EQ(model.at(row)->id, builtinFunctionAt(std::size_t(row)).id);
    }
}

// One call to findFunction and its outcome: either the signature of the record it returns, or the
// report it fills in when nothing matches.
struct LookupCase
{
    const char* name;
    std::int32_t count;
    // Names the overload that has to be chosen, as in "prev(expr)" for one argument and "prev()"
    // for none.
    const char* foundSignature; // null: no match
    // Holds notFound, minArity and maxArity in that order. {1, 0, 0} means the name is unknown;
    // {0, 3, 4} means the name exists and its records take from 3 to 4 arguments. Rows that expect
    // a match leave it at {} because it is not compared for them.
    ArityReport report;         // read when nothing is found
};

TEST(FindFunction, matchesNameAndCountOrReportsTheAritiesSeen)
{
    // The rows cover the ways a lookup can end. "Sin" is unknown because names are case-sensitive.
    // "mask" with no arguments fails with the range 1 to 2 gathered from its two records, while
    // "sqrt" with three gives 1 to 1 from its single one. "max" with no arguments still matches,
    // since a variadic record accepts any count, zero included.
    const LookupCase cases[] = {
        {"sin", 1, "sin(x)", {}},
        {"Sin", 1, nullptr, {1, 0, 0}},
        {"foo", 1, nullptr, {1, 0, 0}},
        {"prev", 0, "prev()", {}},
        {"prev", 1, "prev(expr)", {}},
        {"prev", 2, nullptr, {0, 0, 1}},
        {"mask", 0, nullptr, {0, 1, 2}},
        {"mask", 2, "mask(nbits,shl)", {}},
        {"filter_bs", 2, nullptr, {0, 3, 4}},
        {"sqrt", 3, nullptr, {0, 1, 1}},
        {"max", 0, "max(x1 [, x2...,xN])", {}},
        {"avg", 8, "avg(value1 [,value2...,valueN])", {}},
        {"layer", 1, "layer(expr1) expr2", {}},
        {"invalid", 0, "invalid()", {}},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << "/" << c.count);
        // Starts each field at 7, a value that none of the expected reports contains, so a field
        // which a failed lookup leaves unset shows up as a mismatch.
        ArityReport report{7, 7, 7};
        const MathFunction* found = findFunction(builtinFunctionModel(), c.name, c.count, &report);
        // Two outcomes, two kinds of check. On a match only the returned record is compared, and
        // the contents of the report are not looked at.
        if (c.foundSignature) {
            // Fatal, because the next line dereferences the pointer. It ends the whole test, so
            // the rows after a missing match are not run.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->signature, c.foundSignature);
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(report.notFound, c.report.notFound);
            EXPECT_EQ(report.minArity, c.report.minArity);
            EXPECT_EQ(report.maxArity, c.report.maxArity);
        }
    }
    // A failing lookup is the interesting one here: prev exists but takes 0 or 1 arguments, so
    // there is a range to report and nowhere to put it. The call has to cope with that and still
    // return null.
    EXPECT_EQ(findFunction(builtinFunctionModel(), "prev", 5), nullptr); // no report asked for
}

// Uses a small model of its own, since these rules need records that the built-ins do not have: a
// variadic and a fixed-count record under one name, two variadics under one name, and a disabled
// record.
TEST(FindFunction, anExactMatchBeatsAnEarlierVariadicAndDisabledRecordsAreSkipped)
{
    ConstMathFunctionModel model;
    MathFunction first("f", "f(...)", -1, "first variadic");
    MathFunction two("f", "f(a, b)", 2, "two");
    MathFunction last("f", "f(...)", -1, "last variadic");
    MathFunction off("g", "g(a)", 1, "disabled");
    // 0x100 is a non-zero number whose lowest byte is 0, so the record counts as disabled. A plain
    // test for non-zero would take it as enabled and let g(a) be found.
    off.enabled = 0x100; // only the lowest byte counts
    // The order of appending is what the test is about. The exact record sits between the two
    // variadics, so neither taking the first fit nor taking the last fit would pass both lookups
    // of "f".
    for (const MathFunction* f : {&first, &two, &last, &off})
        model.appendCopy(*f);

    // All three records named f accept two arguments, and the one whose count is exactly 2 wins
    // although a variadic comes before it and another after it.
    const MathFunction* found = findFunction(model, "f", 2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->help, "two");
    // No record has an arity of exactly 0, so only the variadics remain, and of those the later
    // one is used.
    found = findFunction(model, "f", 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->help, "last variadic");
    // The model was given a copy, yet the id is that of the local record, so appendCopy carries
    // the id over instead of making a new one.
    EXPECT_EQ(found->id, last.id);

    ArityReport report;
    // A disabled record is treated as if its name did not exist. The report says notFound and not
    // a range of 1 to 1, so a caller cannot tell a disabled function from an unknown one.
    EXPECT_EQ(findFunction(model, "g", 1, &report), nullptr);
    EXPECT_EQ(report.notFound, 1);
}

// Builds math information from hooks and a library and checks how the two sets of functions are
// merged. The library adds one record that collides with the built-in abs(x) and one that only
// shares its name.
TEST(FindFunction, libraryFunctionsComeAfterTheBuiltIns)
{
    MathHooks hooks;
    // Has to run before the MathInfo is made, because the hooks are what bring in the built-in
    // functions and the constants.
    addBuiltinMathHooks(hooks);
    MathLibrary library;
    library.functions().emplace_back("abs", "abs(x)", 1, "library abs");
    library.functions().emplace_back("abs", "abs(a, b)", 2, "library abs of two");
    const MathInfoPtr info(new MathInfo(nullptr, {}, &library, &hooks));
    const ConstMathFunctionModel& model = info->functionModel();
    // 121 built-ins followed by the two library functions, which take rows 121 and 122.
    ASSERT_EQ(model.count(), 123);
    // The same address, not just the same id: the combined model shares the built-in records with
    // builtinFunctionModel and does not copy them a second time.
    EXPECT_EQ(model.at(0).get(), builtinFunctionModel().at(0).get());
    EXPECT_EQ(model.at(122)->id, library.functions()[1].id);

    // Two records fit abs with one argument equally well, the built-in in row 0 and the library's
    // in row 121. The earlier exact match wins, so a library cannot replace a built-in of the same
    // name and argument count.
    const MathFunction* one = findFunction(model, "abs", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->id, builtinFunctionAt(0).id);
    // The built-in abs takes one argument only, so with two the search goes on to the library's
    // record. A library can thus extend a built-in name with another argument count.
    const MathFunction* two = findFunction(model, "abs", 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->help, "library abs of two");

    // The symbols are the five constants.
    ASSERT_EQ(info->symbols().size(), 5u);
    EXPECT_EQ(info->symbols()[0].name, "PI");
    EXPECT_EQ(info->findSymbol("false")->value, MathValue::ofInt(0));
}

// The counterpart of the test above: without a hooks argument nothing adds the built-ins, so row 0
// belongs to the library, and a default-made MathInfo has no functions at all.
TEST(FindFunction, withoutTheHooksMathInformationHasOnlyTheLibrarysFunctions)
{
    MathLibrary library;
    library.functions().emplace_back("twice", "twice(x)", 1, "");
    const MathInfoPtr info(new MathInfo(nullptr, {}, &library));
    ASSERT_EQ(info->functionModel().count(), 1);
    EXPECT_EQ(info->functionModel().at(0)->id, library.functions()[0].id);
    EXPECT_EQ(MathInfo().functionModel().count(), 0);
}

// ---- Constants ----

TEST(MathConstants, holdTheFiveInOrderWithTheirBits)
{
    // Order, names and values are all fixed here, and the real constants are given as 64-bit
    // patterns so that a difference in the last bit is noticed.
    const std::vector<MathConstant>& constants = mathConstants();
    ASSERT_EQ(constants.size(), 5u);
    const MathValue expected[] = {
        {MathValueKind::Real, 0x400921FB54442D18ull},
        {MathValueKind::Real, 0x3FF9E3779B97F4A8ull},
        {MathValueKind::Real, 0x4005BF0A8B145769ull},
        MathValue::ofInt(1),
        MathValue::ofInt(0),
    };
    const char* names[] = {"PI", "PHI", "E", "true", "false"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(constants[i].name, names[i]);
        EXPECT_EQ(constants[i].value, expected[i]);
        EXPECT_TRUE(constants[i].text.IsEmpty());
    }
    // The decimal forms of the same three numbers. Plain equality works without a tolerance
    // because each literal converts to exactly the double whose bits are listed above.
    EXPECT_EQ(constants[0].value.realPayload(), 3.141592653589793);
    EXPECT_EQ(constants[1].value.realPayload(), 1.618033988749895);
    EXPECT_EQ(constants[2].value.realPayload(), 2.718281828459045);

    // The result points into the shared table and is not a copy. Names are case-sensitive, so "pi"
    // and "True" find nothing and give null.
    EXPECT_EQ(findMathConstant("E"), &constants[2]);
    EXPECT_EQ(findMathConstant("pi"), nullptr);
    EXPECT_EQ(findMathConstant("True"), nullptr);

    // The list starts with one entry to show that appending keeps what is there: 1 + 5 = 6
    // entries, with "false", the last constant, at index 5.
    std::vector<MathConstant> list(1);
    appendMathConstants(list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[5].name, "false");
}

// ---- One-time build ----

struct CountingBuild
{
    static inline std::atomic<int> builds{0};
    static inline std::atomic<int> failuresLeft{0};
    static std::vector<int> build()
    {
        // Counted before the possible throw, so failed builds are included in the total.
        ++builds;
        // fetch_sub returns the value from before the subtraction. With failuresLeft at 1, the
        // first run sees 1 and throws, leaving 0; the second sees 0 and goes on to return the
        // table.
        if (failuresLeft.fetch_sub(1) > 0)
            throw std::runtime_error("build failed");
        return {1, 2, 3};
    }
};

// The math library's formula compiler accepts a text when it parses and
// names only known functions, constants and units; without it a formula
// stays text.
TEST(FormulaHook, formulaOutputsCompileAgainstTheLibrary)
{
    MathLibrary library;
    library.functions().emplace_back("gain", "gain(x)", 1, "library gain");
    const MathLibrary::Channel output = LogChannelInfo::create();
    // With no hooks there is no compiler to ask, so the answer is false although the very same
    // formula is valid by the rules tested below.
    EXPECT_FALSE(library.compileFormula(nullptr, output, "'a' * 2"));

    MathHooks hooks;
    addBuiltinMathHooks(hooks);
    // Each failing text breaks a single rule: "2 +" does not parse, nosuch and NOSUCH are unknown
    // as function and as constant, gain takes one argument and not two, and the last names a unit
    // that does not exist. The passing ones mix a built-in, a library function, a constant and a
    // unit, so both sources of functions have to be visible to the compiler.
    const struct
    {
        const char* text;
        bool compiles;
    } cases[] = {
        {"'a' * 2 + abs(-1)", true}, {"gain('a') + PI", true},
        {"'a'[km/h]", true},         {"2 +", false},
        {"nosuch(1)", false},        {"gain(1, 2)", false},
        {"NOSUCH * 2", false},       {"5[no such unit]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library.compileFormula(&hooks, output, korr::String(c.text)), c.compiles)
            << c.text;
    // Here the hooks are present and the text is just a number, which leaves the null output
    // channel as the reason for the refusal.
    EXPECT_FALSE(library.compileFormula(&hooks, nullptr, "1"));
}

// Runs in two steps whose order matters: first a build that throws, then eight threads asking at
// once. Only a holder that stays unbuilt after the failure can succeed in the second step.
TEST(OnceBuilt, isBuiltOnceForAllThreadsAndAgainAfterAFailedBuild)
{
    CountingBuild::failuresLeft = 1;
    // The exception reaches the caller of get. The extra parentheses are needed because the
    // preprocessor would otherwise split the macro argument at the comma between the template
    // arguments.
    EXPECT_THROW((OnceBuilt<std::vector<int>, CountingBuild>::get()), std::runtime_error);
    EXPECT_EQ(CountingBuild::builds, 1);

    // Sized before the first thread starts and not resized afterwards. Each thread writes only its
    // own element, so no lock is needed.
    std::vector<const std::vector<int>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&seen, i] { seen[i] = &OnceBuilt<std::vector<int>, CountingBuild>::get(); });
    // Joining makes the writes of the threads visible here, so seen may be read only after this
    // loop.
    for (std::thread& t : threads)
        t.join();
    // One failed build and one successful build, however many of the eight threads arrived at the
    // same time.
    EXPECT_EQ(CountingBuild::builds, 2);
    // The addresses are compared, not the contents: equal tables built separately would still be a
    // failure.
    for (const std::vector<int>* table : seen)
        EXPECT_EQ(table, seen[0]);
    EXPECT_EQ(*seen[0], (std::vector<int>{1, 2, 3}));
}

} // namespace mathregistrytest
