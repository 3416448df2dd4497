/*
 * Builds the text of an A2L description whose size follows the counts in the options and whose
 * variable numbers come from a random sequence started by the seed. One writer holds both the
 * growing text and that sequence, and the sections are appended to it in a fixed order. Names of
 * measurements and characteristics are kept while they are written, so axes, functions and groups
 * can refer to them later. Each draw advances the shared sequence, so adding, dropping or moving
 * one changes the random values that follow it.
 */
#include "ecu/a2l/testsupport/A2lGenerator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <random>
#include <vector>

namespace A2L {
namespace {

// Bounds passed to below() must not be 0, since it takes a remainder; callers with a count from
// the options replace 0 by 1 first.
class A2lTextWriter
{
public:
    A2lTextWriter(const A2lGeneratorOptions& options) : random_(options.seed), crlf_(options.crlf)
    {}

    // A number below `bound` from the generator's own sequence (the same on
    // every standard library).
    unsigned below(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

    // One line of text from a printf format; the compiler checks the
    // arguments against the format.
    __attribute__((format(printf, 2, 3))) void line(const char* format, ...)
    {
        char buffer[512];
        std::va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        // vsnprintf returns the length the whole line would need, even when it was cut. A line of
        // 600 characters gives 600 and is limited to the 511 that are in the buffer; a negative
        // result, a format error, adds no text. The line break is appended separately, so a cut
        // line still ends properly.
        const std::size_t length = n < 0 ? 0 : std::min<std::size_t>(n, sizeof buffer - 1);
        text.append(buffer, length);
        text += crlf_ ? "\r\n" : "\n";
    }

    std::string text;

private:
    std::mt19937 random_;
    bool crlf_;
};

// Shares its index with kLayouts: entry 4 is ULONG here and RL.ULONG there. Both must keep the
// same order and length, and the draws with below(8) rely on eight entries.
const char* const kDataTypes[] = {"UBYTE", "SBYTE", "UWORD",        "SWORD",
                                  "ULONG", "SLONG", "FLOAT32_IEEE", "FLOAT64_IEEE"};
const char* const kLayouts[] = {"RL.UBYTE", "RL.SBYTE", "RL.UWORD",   "RL.SWORD",
                                "RL.ULONG", "RL.SLONG", "RL.FLOAT32", "RL.FLOAT64"};
// The draws with below(7) rely on these seven entries.
const char* const kAreas[] = {"Engine", "Fuel", "Ignition", "Air", "Exhaust", "Cooling", "Gearbox"};

} // namespace

std::string generateA2l(const A2lGeneratorOptions& options)
{
    A2lTextWriter w(options);
    // Only saves reallocations while the text grows; a low estimate does no harm. 1000
    // measurements, 500 characteristics and 100 conversions reserve 260000 + 190000 + 20000 + 4096
    // = 474096 bytes.
    const std::size_t estimate = std::size_t(options.measurements) * 260 +
                                 std::size_t(options.characteristics) * 380 +
                                 std::size_t(options.compuMethods) * 200 + 4096;
    w.text.reserve(estimate);
    // Used as a divisor and as a bound for draws below, so it must be at least 1 even when no
    // conversions are requested.
    const int compuMethods = options.compuMethods > 0 ? options.compuMethods : 1;

    w.line("/* Generated description, seed %u */", static_cast<unsigned>(options.seed));
    w.line("ASAP2_VERSION 1 71");
    w.line("/begin PROJECT Generated \"Generated project\"");
    w.line("  /begin HEADER \"generated\" VERSION \"1.0\" /end HEADER");
    w.line("  /begin MODULE Ecu \"Generated ECU\"");
    w.line("    /begin MOD_PAR \"parameters\"");
    w.line("      EPK \"Generated %u\"", static_cast<unsigned>(options.seed));
    w.line("      ADDR_EPK 0x80000000");
    // The segment runs from 0x80000000 up to 0x84000000. Characteristics start in it at 0x80010000
    // and shared axes at 0x81000000, both in steps of 64 bytes, so 261120 characteristics fit
    // before the two ranges meet.
    w.line("      /begin MEMORY_SEGMENT Cal \"\" DATA FLASH INTERN 0x80000000 0x4000000 -1 -1 -1 "
           "-1 -1");
    w.line("        /begin IF_DATA XCP /begin SEGMENT 0 2 0 0 0 /begin PAGE 0 "
           "ECU_ACCESS_WITH_XCP_ONLY XCP_READ_ACCESS_WITH_ECU_ONLY XCP_WRITE_ACCESS_NOT_ALLOWED "
           "/end PAGE /end SEGMENT /end IF_DATA");
    w.line("      /end MEMORY_SEGMENT");
    w.line("    /end MOD_PAR");
    w.line("    /begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST ALIGNMENT_BYTE 1 ALIGNMENT_WORD 2 "
           "ALIGNMENT_LONG 4 /end MOD_COMMON");
    w.line("    /begin IF_DATA XCP");
    w.line("      /begin PROTOCOL_LAYER 0x0104 2000 2000 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST "
           "ADDRESS_GRANULARITY_BYTE SEED_AND_KEY_EXTERNAL_FUNCTION \"SeedNKey.dll\" /end "
           "PROTOCOL_LAYER");
    w.line("      /begin DAQ DYNAMIC 0 2 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
           "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8 "
           "NO_OVERLOAD_INDICATION");
    // Event numbers 0 and 1 are the ones measurements pick with below(2) in their DAQ_EVENT lists;
    // another event needs a change there too.
    w.line("        /begin EVENT \"10ms\" \"10ms\" 0 DAQ 255 10 6 0 /end EVENT");
    w.line("        /begin EVENT \"100ms\" \"100ms\" 1 DAQ 255 100 6 0 /end EVENT");
    w.line("      /end DAQ");
    w.line("      /begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 BAUDRATE 500000 "
           "/end XCP_ON_CAN");
    w.line("    /end IF_DATA");

    // Writes three layouts for each data type: the plain name for values alone, ".Curve" with one
    // axis and ".Map" with two. Characteristics build their layout name from the same table and
    // suffixes.
    for (std::size_t i = 0; i < sizeof kLayouts / sizeof kLayouts[0]; ++i) {
        w.line("    /begin RECORD_LAYOUT %s FNC_VALUES 1 %s COLUMN_DIR DIRECT /end RECORD_LAYOUT",
               kLayouts[i], kDataTypes[i]);
        w.line("    /begin RECORD_LAYOUT %s.Curve NO_AXIS_PTS_X 1 UBYTE AXIS_PTS_X 2 UWORD "
               "INDEX_INCR DIRECT FNC_VALUES 3 %s COLUMN_DIR DIRECT /end RECORD_LAYOUT",
               kLayouts[i], kDataTypes[i]);
        w.line("    /begin RECORD_LAYOUT %s.Map NO_AXIS_PTS_X 1 UBYTE NO_AXIS_PTS_Y 2 UBYTE "
               "AXIS_PTS_X 3 UWORD INDEX_INCR DIRECT AXIS_PTS_Y 4 UWORD INDEX_INCR DIRECT "
               "FNC_VALUES 5 %s ROW_DIR DIRECT /end RECORD_LAYOUT",
               kLayouts[i], kDataTypes[i]);
    }

    for (int i = 0; i < options.compuMethods; ++i) {
        // The kind rotates with the index and is not drawn, so four or more conversions cover all
        // four kinds.
        switch (i % 4) {
        case 0:
            // The doubled percent sign leaves a display format such as "%8.2" in the text. The
            // factor lies between 1.000 and 9.999, so it is never zero. The offset is cast to int
            // before 100 is taken off, as an unsigned 20 - 100 would wrap; it ranges from -100 to
            // 99.
            w.line("    /begin COMPU_METHOD CM.%d \"linear %d\" LINEAR \"%%8.%u\" \"rpm\" "
                   "COEFFS_LINEAR %u.%03u %d /end COMPU_METHOD",
                   i, i, w.below(4), 1 + w.below(9), w.below(1000),
                   static_cast<int>(w.below(200)) - 100);
            break;
        case 1:
            w.line("    /begin COMPU_METHOD CM.%d \"rational %d\" RAT_FUNC \"%%6.2\" \"degC\"", i,
                   i);
            // With these zeros the fraction reduces to (x + c) / f. The last coefficient is 1 to
            // 16, so the divisor cannot be zero.
            w.line("      COEFFS 0 1 %d 0 0 %u", static_cast<int>(w.below(100)) - 50,
                   1 + w.below(16));
            w.line("    /end COMPU_METHOD");
            break;
        case 2:
            // The table takes the number of its conversion and is written right after it, so CM.6
            // refers to VT.6.
            w.line("    /begin COMPU_METHOD CM.%d \"state %d\" TAB_VERB \"%%3.0\" \"\" "
                   "COMPU_TAB_REF VT.%d /end COMPU_METHOD",
                   i, i, i);
            // The 3 is the number of value and text pairs that follow and must change with them.
            w.line("    /begin COMPU_VTAB VT.%d \"\" TAB_VERB 3 0 \"off\" 1 \"on\" 2 \"error\" "
                   "DEFAULT_VALUE \"?\" /end COMPU_VTAB",
                   i);
            break;
        default:
            w.line("    /begin COMPU_METHOD CM.%d \"\" FORM \"%%8.3\" \"V\" /begin FORMULA "
                   "\"X1*%u/1024\" /end FORMULA /end COMPU_METHOD",
                   i, 1 + w.below(10));
            break;
        }
    }

    if (options.axisPts > 0)
        w.line("    /begin RECORD_LAYOUT RL.Axis NO_AXIS_PTS_X 1 UBYTE AXIS_PTS_X 2 UWORD "
               "INDEX_INCR DIRECT /end RECORD_LAYOUT");

    // Kept only when later sections refer to them.
    const bool keepNames = options.axisPts > 0 || options.functions > 0 || options.groups > 0;
    std::vector<std::string> measurementNames;
    std::vector<std::string> characteristicNames;
    for (int i = 0; i < options.measurements; ++i) {
        const unsigned type = w.below(8);
        const char* area = kAreas[w.below(7)];
        // The area is drawn, so a name cannot be rebuilt from its index later. The spelling must
        // match the MEASUREMENT line below, for example "Fuel.Signal_12.value".
        if (keepNames)
            measurementNames.push_back(std::string(area) + ".Signal_" + std::to_string(i) +
                                       ".value");
        if (i % 64 == 0)
            w.line("    /* %s signals from %d */", area, i);
        w.line("    /begin MEASUREMENT %s.Signal_%d.value \"%s signal %d\"", area, i, area, i);
        // The lower limit is -999 to 0 and the upper 0 to 65535, so the limits are never reversed.
        w.line("      %s CM.%d %u %u %d %u", kDataTypes[type], i % compuMethods, 1 + w.below(4),
               w.below(100), -static_cast<int>(w.below(1000)), w.below(65536));
        w.line("      ECU_ADDRESS 0x%08X", 0xD0000000u + 4u * static_cast<unsigned>(i));
        if (w.below(4) == 0)
            w.line("      FORMAT \"%%%u.%u\"", 4 + w.below(6), w.below(4));
        // This draw happens only with the option on, so switching ifData also changes the random
        // values of everything after the first measurement.
        if (options.ifData)
            w.line("      /begin IF_DATA XCP /begin DAQ_EVENT FIXED_EVENT_LIST EVENT %u /end "
                   "DAQ_EVENT /end IF_DATA",
                   w.below(2));
        w.line("    /end MEASUREMENT");
    }

    // Wraps the index round the kept names and falls back to the keyword for no input when there
    // are none. The pointer stays valid because the list no longer grows from here on.
    auto measurementName = [&](unsigned k) -> const char* {
        return measurementNames.empty() ? "NO_INPUT_QUANTITY"
                                        : measurementNames[k % measurementNames.size()].c_str();
    };
    // Input quantity, conversion and point count depend on the index alone, so a curve that shares
    // the axis can repeat them. AP.15 takes measurement 105 (wrapped if there are fewer) and 4 +
    // 15 % 13 = 6 points.
    for (int i = 0; i < options.axisPts; ++i)
        w.line("    /begin AXIS_PTS AP.%d \"axis %d\" 0x%08X %s RL.Axis 0 CM.%d %u 0 8000 /end "
               "AXIS_PTS",
               i, i, 0x81000000u + 64u * static_cast<unsigned>(i),
               measurementName(static_cast<unsigned>(i) * 7u), i % compuMethods,
               4 + static_cast<unsigned>(i % 13));

    for (int i = 0; i < options.characteristics; ++i) {
        const unsigned type = w.below(8);
        const char* area = kAreas[w.below(7)];
        const unsigned shape = w.below(3);
        if (keepNames)
            characteristicNames.push_back(std::string(area) + ".Cal_" + std::to_string(i));
        // Even-numbered curves use a shared axis when there are any. Their layout has no ".Curve"
        // suffix, since the axis points are stored with the AXIS_PTS and only the values remain
        // here. The continue also skips the IF_DATA block.
        if (options.axisPts > 0 && shape == 1 && i % 2 == 0) {
            const int axis = i % options.axisPts;
            w.line("    /begin CHARACTERISTIC %s.Cal_%d \"%s shared curve %d\" CURVE 0x%08X %s 0 "
                   "CM.%d 0 100",
                   area, i, area, i, 0x80010000u + 64u * static_cast<unsigned>(i), kLayouts[type],
                   i % compuMethods);
            // Must use the same expressions as the AXIS_PTS loop, with axis in place of i, so both
            // descriptions agree on quantity, conversion and point count.
            w.line("      /begin AXIS_DESCR COM_AXIS %s CM.%d %u 0 8000 AXIS_PTS_REF AP.%d /end "
                   "AXIS_DESCR",
                   measurementName(static_cast<unsigned>(axis) * 7u), axis % compuMethods,
                   4 + static_cast<unsigned>(axis % 13), axis);
            w.line("    /end CHARACTERISTIC");
            continue;
        }
        const char* kind = shape == 0 ? "VALUE" : shape == 1 ? "CURVE" : "MAP";
        const char* layout = shape == 0 ? "" : shape == 1 ? ".Curve" : ".Map";
        w.line("    /begin CHARACTERISTIC %s.Cal_%d \"%s %s %d\" %s 0x%08X %s%s 0 CM.%d %d %u",
               area, i, area, kind, i, kind, 0x80010000u + 64u * static_cast<unsigned>(i),
               kLayouts[type], layout, i % compuMethods, -static_cast<int>(w.below(100)),
               w.below(10000));
        // Curves and maps both get this axis, and maps the next one as well, so a map has its X
        // axis before its Y axis.
        if (shape >= 1)
            w.line(
                "      /begin AXIS_DESCR STD_AXIS Engine.Signal_%u.value CM.%u %u 0 8000 /end "
                "AXIS_DESCR",
                w.below(static_cast<unsigned>(options.measurements > 0 ? options.measurements : 1)),
                w.below(static_cast<unsigned>(compuMethods)), 4 + w.below(13));
        if (shape == 2)
            w.line(
                "      /begin AXIS_DESCR STD_AXIS Air.Signal_%u.value NO_COMPU_METHOD %u 0 100 "
                "/end AXIS_DESCR",
                w.below(static_cast<unsigned>(options.measurements > 0 ? options.measurements : 1)),
                4 + w.below(13));
        // Repeats the address expression of the CHARACTERISTIC line; the two must change together.
        if (options.ifData)
            w.line("      /begin IF_DATA CANAPE_EXT 100 LINK_MAP \"_Cal_%d\" 0x%08X 0 0 0 1 0 0 "
                   "/end IF_DATA",
                   i, 0x80010000u + 64u * static_cast<unsigned>(i));
        w.line("    /end CHARACTERISTIC");
    }

    // Has no fallback: with an empty list the remainder would divide by zero, so callers test for
    // that first.
    auto characteristicName = [&](unsigned k) -> const char* {
        return characteristicNames[k % characteristicNames.size()].c_str();
    };
    for (int i = 0; i < options.functions; ++i) {
        w.line("    /begin FUNCTION F.%d \"function %d\"", i, i);
        if (!characteristicNames.empty()) {
            w.line("      /begin DEF_CHARACTERISTIC");
            // Function 1 lists characteristics 8 to 15, and the index wraps at the end of the
            // list. With fewer than eight characteristics a name appears more than once in the
            // block.
            for (unsigned k = 0; k < 8; ++k)
                w.line("        %s", characteristicName(static_cast<unsigned>(i) * 8u + k));
            w.line("      /end DEF_CHARACTERISTIC");
        }
        if (!measurementNames.empty())
            w.line("      /begin OUT_MEASUREMENT %s %s /end OUT_MEASUREMENT",
                   measurementName(static_cast<unsigned>(i) * 2u),
                   measurementName(static_cast<unsigned>(i) * 2u + 1u));
        // F.23 names F.20, while F.20 itself names none. References point only to earlier
        // multiples of ten, so they cannot form a cycle.
        if (i > 0 && i % 10 != 0)
            w.line("      /begin SUB_FUNCTION F.%d /end SUB_FUNCTION", i - i % 10);
        w.line("    /end FUNCTION");
    }
    for (int i = 0; i < options.groups; ++i) {
        w.line("    /begin GROUP G.%d \"group %d\"%s", i, i, i % 10 == 0 ? " ROOT" : "");
        if (!characteristicNames.empty()) {
            w.line("      /begin REF_CHARACTERISTIC");
            // The step of 13 leaves gaps between groups: G.0 takes 0 to 7 and G.1 takes 13 to 20,
            // before wrapping.
            for (unsigned k = 0; k < 8; ++k)
                w.line("        %s", characteristicName(static_cast<unsigned>(i) * 13u + k));
            w.line("      /end REF_CHARACTERISTIC");
        }
        if (!measurementNames.empty())
            w.line("      /begin REF_MEASUREMENT %s /end REF_MEASUREMENT",
                   measurementName(static_cast<unsigned>(i) * 5u));
        // Each ROOT group names just the group after it, G.20 naming G.21. The second test keeps a
        // root that is the last group from naming one that is not written.
        if (i % 10 == 0 && i + 1 < options.groups)
            w.line("      /begin SUB_GROUP G.%d /end SUB_GROUP", i + 1);
        w.line("    /end GROUP");
    }

    w.line("  /end MODULE");
    w.line("/end PROJECT");
    // The text is a member of the local writer, so a plain return would copy it all; the move
    // hands over its buffer.
    return std::move(w.text);
}

} // namespace A2L
