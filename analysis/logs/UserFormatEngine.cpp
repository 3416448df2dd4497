/*
 * Compiles a user's format text into fields once and then prints 64-bit payloads by them. parse
 * starts from a fresh object, walks the text character by character and gathers widths, rounding,
 * scale and time flags; it marks the format valid when it reaches a proper end. formatTo looks at
 * that mark first, then at a placeholder, then at the kind of format, and hands decimal and time
 * values to their own methods. Rounding is done on integer counts, so the digits before and after
 * the point come from the same rounded number.
 */
#include "analysis/logs/UserFormatEngine.h"

#include "core/foundation/values/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace lumo {
namespace {

// Rounding units at or beyond this round every 64-bit value to 0 (a value
// below half the unit rounds down); larger units are kept at it, so every
// rounded magnitude stays below 2^67.
constexpr unsigned __int128 kUnitCap = static_cast<unsigned __int128>(1) << 66;
// Counts of the last decimal stay below 2^31, so a unit of more steps than
// that leaves the count itself as the fraction.
constexpr std::int64_t kFractionUnitCap = std::int64_t(1) << 32;

// The general form "%.7g", in the C locale whatever the process's locale.
void appendGeneral(std::string& out, double value)
{
    // The longest results have 14 characters, such as "-1.234567e-308", so the conversion cannot
    // run out of room and its error code is not looked at.
    char buffer[48];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    out.append(buffer, result.ptr);
}

// Decimal digits zero-filled (or space-filled) to `width`.
void appendUnsigned(std::string& out, std::uint64_t value, int width = 0, char fill = '0')
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // A 64-bit value has at most 20 digits, which the buffer holds. The width is a minimum: longer
    // numbers are printed whole.
    const int length = int(result.ptr - buffer);
    if (length < width)
        out.append(std::size_t(width - length), fill);
    out.append(buffer, result.ptr);
}

void appendWide(std::string& out, unsigned __int128 value, int width)
{
    constexpr std::uint64_t kTen19 = 10000000000000000000ull;
    if (value <= std::numeric_limits<std::uint64_t>::max()) {
        appendUnsigned(out, std::uint64_t(value), width);
        return;
    }
    // At most 2^67: two 19-digit halves hold it.
    appendUnsigned(out, std::uint64_t(value / kTen19), width - 19);
    // The lower half keeps its zeros: 20,000,000,000,000,000,005 is printed as "2" followed by
    // eighteen zeros and a 5. A width below 19 makes the upper half's width negative, which simply
    // adds no fill.
    appendUnsigned(out, std::uint64_t(value % kTen19), 19);
}

// The value as a 64-bit pattern: integers as they are, floating values
// truncated toward zero (NaN gives 0, values beyond the range its nearest
// end).
std::uint64_t integerBits(const korr::TypedNumber& number)
{
    if (number.isFloating())
        return std::uint64_t(number.toInt64());
    return number.value;
}

// The placeholder of a letter after a leading "v", or 0.
int placeholderOf(wchar_t c)
{
    // The numbers are 1-based positions in the table of placeholderText, so both must keep the
    // same order. 0 stays free: parse takes it for no match and formatTo for no placeholder.
    switch (c) {
    case L'V':
    case L'v':
        return 1;
    case L'S':
    case L's':
        return 2;
    case L'L':
    case L'l':
        return 3;
    case L'D':
    case L'd':
        return 4;
    case L'N':
    case L'n':
        return 5;
    case L'F':
    case L'f':
        return 6;
    case L'U':
    case L'u':
        return 7;
    case L'R':
    case L'r':
        return 8;
    case L'C':
    case L'c':
        return 9;
    case L'A':
    case L'a':
        return 10;
    case L'P':
    case L'p':
        return 11;
    default:
        return 0;
    }
}

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

const char* UserFormatEngine::placeholderText(int placeholder)
{
    static const char* const kTexts[] = {
        "Version x.xx", "Serial number 25xxx",     "Logging status",
        "CANDrv x.xx",  "Network 255.255.255.255", "FRAM OK",
        "Used: 0 Hrs",  "Reset Count: XXXXXX",     "Current File Name",
        "fps:20",       "CPU: 132, BUS: 396 MHz",
    };
    if (placeholder < 1 || placeholder > int(std::size(kTexts)))
        return "";
    return kTexts[placeholder - 1];
}

void UserFormatEngine::reset()
{
    *this = UserFormatEngine();
}

bool UserFormatEngine::parse(const std::string& utf8)
{
    // Widths, scale, units and flags build up over the text, so what an earlier parse left would
    // mix into this one.
    reset();
    const std::wstring text = korr::String::fromUtf8(utf8).toStdWString();
    // Puts the character into the translated message, and that into the text with the column.
    // Columns are 1-based and count wide characters, not UTF-8 bytes. The result is false so that
    // the caller can return it directly.
    const auto fail = [this](std::size_t column, const char* message, wchar_t c) {
        const korr::String detail =
            korr::String(korr::translate(message)).arg(korr::String(std::wstring(1, c)));
        errorText_ = korr::String(korr::translate("Error at column %0: %1."))
                         .arg(unsigned(column))
                         .arg(detail);
        return false;
    };
    const auto finish = [this] {
        valid_ = true;
        return true;
    };
    static constexpr const char* kStartOnly =
        "'%0' may only be placed at the start of the format text";
    static constexpr const char* kPointTwice =
        "'%0': floating point already specified earlier in the format text";
    static constexpr const char* kRoundingTwice = "Rounding mode already specified before '%0'";
    static constexpr const char* kUnexpected = "Unexpected character '%0'";

    const auto growUnit = [this](unsigned factor) {
        // Capping after each step also keeps the product in range: ten times 2^66 still fits 128
        // bits.
        roundingUnit_ = std::min<Wide>(roundingUnit_ * factor, kUnitCap);
    };
    const auto growFractionUnit = [this](std::int64_t factor) {
        fractionUnit_ = std::min(fractionUnit_ * factor, kFractionUnitCap);
    };

    bool placeholderMode = false;
    int fractionLetters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const std::size_t column = i + 1;
        if (placeholderMode) {
            // After a leading "v" the first placeholder letter ends the parse, whatever follows
            // it. Other characters before it keep their usual meaning in the switch below.
            if (const int p = placeholderOf(c)) {
                placeholder_ = std::uint8_t(p);
                return finish();
            }
        }
        switch (c) {
        case L'-':
            if (column != 1)
                return fail(column, kStartOnly, c);
            // Despite its look, the leading "-" asks for a "+" before values that are not
            // negative; a minus sign is printed without it.
            forcePlus_ = true;
            break;
        case L'x':
        case L'X':
        case L'b':
        case L'B':
            if (column != 1)
                return fail(column, kStartOnly, c);
            kind_ = (c == L'x' || c == L'X') ? Hexadecimal : Binary;
            // The rest of the text is not read, so nothing after the first letter can fail or
            // change the output.
            return finish();
        case L'v':
        case L'V':
            // A later one outside placeholder mode means nothing.
            if (column == 1)
                placeholderMode = true;
            break;
        case L'#':
        case L'9':
            if (!pointSeen_) {
                // A "#" counts toward the zero-filled width once a "9" has opened it: "##9##" pads
                // to 3 digits, "###" does not pad.
                if (c == L'9' || intWidth_ != 0)
                    ++intWidth_;
                // Digits after the rounding digit move it one place up: after a "5", a "#" takes
                // the unit from 5 to 50.
                if (roundingSet_) {
                    scale_ *= 0.1;
                    growUnit(10);
                }
            } else {
                // A rounding digit in the fraction has to be the last decimal, so no further digit
                // may follow it.
                if (roundingSet_)
                    return fail(column, kRoundingTwice, c);
                ++fracDigits_;
                scale_ *= 10.0;
                growFractionUnit(10);
            }
            break;
        case L'0':
        case L'5':
            if (pointSeen_ && c == L'0')
                return fail(column, kPointTwice, c);
            if (roundingSet_)
                return fail(column, kRoundingTwice, c);
            roundingSet_ = true;
            if (!pointSeen_) {
                scale_ *= c == L'0' ? 0.1 : 0.2;
                growUnit(c == L'0' ? 10 : 5);
                if (intWidth_ != 0)
                    ++intWidth_;
                roundingBeforePoint_ = true;
            } else {
                // The last decimal then moves in steps of 5, so each unit of the decimal before it
                // holds two steps; fracStep_ turns the steps back into digits.
                ++fracDigits_;
                scale_ *= 2.0;
                growFractionUnit(2);
                fracStep_ *= 5;
            }
            break;
        case L'.':
            if (pointSeen_)
                return fail(column, kPointTwice, c);
            // A rounding digit before the point rules out a fraction, so roundingBeforePoint_ and
            // pointSeen_ are not set together.
            if (roundingSet_)
                return fail(column, kRoundingTwice, c);
            pointSeen_ = true;
            break;
        case L'H':
            kind_ = Time;
            // Hours bring the minutes with them. Once a time letter has set the kind, digits in
            // the text no longer affect the output, since formatTime reads the flags alone.
            timeFlags_ |= Hours | Minutes;
            break;
        case L'h':
            kind_ = Time;
            timeFlags_ |= Hours12 | Minutes;
            break;
        case L'M':
        case L'm':
            kind_ = Time;
            timeFlags_ |= Minutes;
            break;
        case L'S':
        case L's':
            kind_ = Time;
            timeFlags_ |= Seconds;
            break;
        case L'F':
        case L'f':
            kind_ = Time;
            ++fractionLetters;
            // The letter's turn decides: the first gives tenths, the second adds hundredths, the
            // third and later ones add the further byte.
            timeFlags_ |= fractionLetters == 1   ? Tenths
                          : fractionLetters == 2 ? Hundredths
                                                 : FurtherFraction;
            break;
        case L'Y':
        case L'y':
            kind_ = Time;
            timeFlags_ |= NumericDate;
            break;
        case L'Z':
        case L'z':
            kind_ = Time;
            timeFlags_ |= NamedDate;
            break;
        default:
            // Separators belong here too, as formatTime puts them in itself: "HM" parses, "H:M"
            // fails at column 2.
            return fail(column, kUnexpected, c);
        }
    }
    // An empty text comes straight here and counts as valid.
    return finish();
}

std::string UserFormatEngine::format(std::uint64_t payload, std::uint32_t typeCode) const
{
    std::string out;
    formatTo(out, payload, typeCode);
    return out;
}

void UserFormatEngine::formatTo(std::string& out, std::uint64_t payload,
                                std::uint32_t typeCode) const
{
    // The helpers append, so a string reused from an earlier call has to be emptied first.
    out.clear();
    const korr::TypedNumber number(payload, typeCode);
    // Without a successful parse the number is still shown, in the general form; the fields a
    // failed parse left behind are not used.
    if (!valid_) {
        appendGeneral(out, number.toDouble());
        return;
    }
    if (placeholder_ != 0) {
        out += placeholderText(placeholder_);
        return;
    }
    switch (kind_) {
    case Decimal:
        formatDecimal(out, payload, typeCode);
        return;
    case Hexadecimal: {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, integerBits(number), 16);
        out += "0x";
        out.append(buffer, result.ptr);
        return;
    }
    case Binary: {
        // One digit per bit of the type, highest first: 5 in a one-byte type gives "00000101". A
        // size outside 1 to 8 falls back to 64 digits, which also keeps the shift below 64.
        unsigned size = number.byteSize();
        if (size == 0 || size > 8)
            size = 8;
        const std::uint64_t bits = integerBits(number);
        for (int bit = int(8 * size) - 1; bit >= 0; --bit)
            out += ((bits >> bit) & 1) ? '1' : '0';
        return;
    }
    case Time:
        formatTime(out, payload);
        return;
    default:
        return;
    }
}

void UserFormatEngine::formatDecimal(std::string& out, std::uint64_t payload,
                                     std::uint32_t typeCode) const
{
    const korr::TypedNumber number(payload, typeCode);
    const bool floating = number.isFloating();
    bool negative = false;
    std::uint64_t magnitude = 0;

    if (floating) {
        const double value = number.toDouble();
        // Infinity and NaN have no digits to count, so they skip both rounding paths.
        if (!std::isfinite(value)) {
            appendGeneral(out, value);
            return;
        }
        negative = value < 0;
        const double m = std::fabs(value);
        if (!roundingBeforePoint_) {
            // The scaled magnitude as a signed 32-bit count of the last
            // decimal's steps; a value beyond that shows in the general form.
            const double scaled = m == 0 ? 0.5 : m * scale_ + 0.5;
            // Zero is handled apart because a very long fraction can drive the scale to infinity,
            // and 0 times infinity is NaN. The negated test sends any such value to the general
            // form too, before the cast that could not hold it.
            if (!(scaled < 2147483648.0)) {
                appendGeneral(out, value);
                return;
            }
            const std::int64_t n = std::int32_t(scaled);
            // The sign comes from the value before rounding, so -0.001 with two decimals prints as
            // "-0.00".
            if (negative)
                out += '-';
            else if (forcePlus_)
                out += '+';
            // With a scale and fraction unit of 20 and a step of 5, 1.23 becomes 25.1 and so 25
            // steps: 25 / 20 is 1, the remaining 5 steps are 25, and the text is "1.25". The point
            // and at least one decimal are printed even for a format without a fraction.
            appendUnsigned(out, std::uint64_t(n / fractionUnit_), intWidth_);
            out += '.';
            appendUnsigned(out, std::uint64_t((n % fractionUnit_) * fracStep_),
                           fracDigits_ > 0 ? fracDigits_ : 1);
            return;
        }
        // From 2^64 on the cast to an unsigned 64-bit integer would be undefined.
        if (!(m < 18446744073709551616.0)) {
            appendGeneral(out, value);
            return;
        }
        magnitude = std::uint64_t(m);
    } else if (number.isSigned()) {
        const std::int64_t v = std::int64_t(payload);
        negative = v < 0;
        // Subtracting as unsigned gives the smallest value its magnitude of 2^63, which a signed
        // negation could not hold.
        magnitude = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    } else {
        magnitude = payload;
    }

    // Rounded to the nearest multiple of the unit, halves up, in 128 bits so
    // that no magnitude overflows.
    const Wide u = roundingUnit_;
    // With a unit of 50, 1274 becomes 1299 and drops to 1250, while 1275 becomes 1300 and stays.
    // The sign is put on afterwards, so negative halves round away from zero.
    Wide w = Wide(magnitude) + u / 2;
    w -= w % u;
    if (negative)
        out += '-';
    else if (forcePlus_)
        out += '+';
    // The width covers the digits alone; a sign comes on top of it.
    appendWide(out, w, intWidth_);
}

void UserFormatEngine::formatTime(std::string& out, std::uint64_t payload) const
{
    // The payload is eight separate byte fields, counted from the lowest: 0x0E1E holds hour 14 and
    // minute 30 and prints as "14:30" when hours are asked for.
    const auto byteAt = [payload](int index) { return unsigned((payload >> (8 * index)) & 0xFF); };
    const unsigned minutes = byteAt(0);
    const unsigned hours = byteAt(1);
    const unsigned hundredths = byteAt(2);
    const unsigned seconds = byteAt(3);
    const unsigned day = byteAt(4);
    const unsigned month = byteAt(5);
    const unsigned year = byteAt(6);
    const unsigned further = byteAt(7);
    const int flags = timeFlags_;

    if (flags & Hours) {
        // Time fields are filled with a space, not a zero: 9 hours and 5 minutes give " 9: 5".
        appendUnsigned(out, hours, 2, ' ');
        out += ':';
    } else if (flags & Hours12) {
        // 0 and 12 are 12, 13 is 1.
        appendUnsigned(out, (hours + 11) % 12 + 1, 2, ' ');
        out += ':';
    }
    if (flags & Minutes) {
        appendUnsigned(out, minutes, 2, ' ');
        // Each separator is written when the next field is present too, so no text ends in a colon
        // or point.
        if (flags & Seconds)
            out += ':';
    }
    if (flags & Seconds) {
        appendUnsigned(out, seconds, 2, ' ');
        if (flags & Tenths)
            out += '.';
    }
    // Tenths and hundredths are two digits of one byte: 75 gives "7" here and "5" below.
    if (flags & Tenths)
        appendUnsigned(out, hundredths / 10);
    if (flags & Hundredths)
        appendUnsigned(out, hundredths % 10);
    if (flags & FurtherFraction)
        appendUnsigned(out, further);
    // Sets a date off from the time before it; a date on its own starts without a space.
    const char* lead =
        (flags & (Hours | Hours12 | Minutes | Seconds | Tenths | Hundredths)) ? " " : "";
    if (flags & NumericDate) {
        out += lead;
        appendUnsigned(out, day, 2);
        out += '-';
        appendUnsigned(out, month, 2);
        out += '-';
        appendUnsigned(out, year, 2);
    }
    if (flags & NamedDate) {
        out += lead;
        appendUnsigned(out, day, 2);
        out += ' ';
        out += month >= 1 && month <= 12 ? kMonthNames[month - 1] : "???";
        out += ' ';
        appendUnsigned(out, year, 2);
    }
}

} // namespace lumo
