/*
 * Turns SVG text into calls on the path renderer. parser::parse runs the XML reader, which reports
 * element starts, text and element ends to parser_events; startElement picks a handler by element
 * name and the handler builds an outline between begin_path and end_path. Presentation attributes,
 * written singly or inside "style", go through parse_attr, which changes the renderer's current
 * attributes, so "g" saves them at its start and endElement restores them. Numbers in colours,
 * transforms, lengths and shape attributes are read by read_prefix_number, which does not depend
 * on the locale. Malformed values that are not tolerated end the parse with an exception.
 */
#include "gui/graphics/svg/SvgParser.h"

#include "core/foundation/xml/XmlEventReader.h"
#include "gui/graphics/svg/SvgException.h"
#include "gui/graphics/svg/SvgGradient.h"
#include "gui/graphics/svg/SvgPathRenderer.h"
#include "gui/graphics/svg/SvgPathTokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace agg::svg {

namespace {

// One colour keyword with its channels. The name points at a string literal, which lets the whole
// table be a compile-time constant.
struct named_colour
{
    const char* name;
    int8u r, g, b, a;
};

// Sorted by name for the binary search; the last entry only closes the table.
constexpr named_colour kColours[] = {
    {"aliceblue", 240, 248, 255, 255},
    {"antiquewhite", 250, 235, 215, 255},
    {"aqua", 0, 255, 255, 255},
    {"aquamarine", 127, 255, 212, 255},
    {"azure", 240, 255, 255, 255},
    {"beige", 245, 245, 220, 255},
    {"bisque", 255, 228, 196, 255},
    {"black", 0, 0, 0, 255},
    {"blanchedalmond", 255, 235, 205, 255},
    {"blue", 0, 0, 255, 255},
    {"blueviolet", 138, 43, 226, 255},
    {"brown", 165, 42, 42, 255},
    {"burlywood", 222, 184, 135, 255},
    {"cadetblue", 95, 158, 160, 255},
    {"chartreuse", 127, 255, 0, 255},
    {"chocolate", 210, 105, 30, 255},
    {"coral", 255, 127, 80, 255},
    {"cornflowerblue", 100, 149, 237, 255},
    {"cornsilk", 255, 248, 220, 255},
    {"crimson", 220, 20, 60, 255},
    {"cyan", 0, 255, 255, 255},
    {"darkblue", 0, 0, 139, 255},
    {"darkcyan", 0, 139, 139, 255},
    {"darkgoldenrod", 184, 134, 11, 255},
    {"darkgray", 169, 169, 169, 255},
    {"darkgreen", 0, 100, 0, 255},
    {"darkgrey", 169, 169, 169, 255},
    {"darkkhaki", 189, 183, 107, 255},
    {"darkmagenta", 139, 0, 139, 255},
    {"darkolivegreen", 85, 107, 47, 255},
    {"darkorange", 255, 140, 0, 255},
    {"darkorchid", 153, 50, 204, 255},
    {"darkred", 139, 0, 0, 255},
    {"darksalmon", 233, 150, 122, 255},
    {"darkseagreen", 143, 188, 143, 255},
    {"darkslateblue", 72, 61, 139, 255},
    {"darkslategray", 47, 79, 79, 255},
    {"darkslategrey", 47, 79, 79, 255},
    {"darkturquoise", 0, 206, 209, 255},
    {"darkviolet", 148, 0, 211, 255},
    {"deeppink", 255, 20, 147, 255},
    {"deepskyblue", 0, 191, 255, 255},
    {"dimgray", 105, 105, 105, 255},
    {"dimgrey", 105, 105, 105, 255},
    {"dodgerblue", 30, 144, 255, 255},
    {"firebrick", 178, 34, 34, 255},
    {"floralwhite", 255, 250, 240, 255},
    {"forestgreen", 34, 139, 34, 255},
    {"fuchsia", 255, 0, 255, 255},
    {"gainsboro", 220, 220, 220, 255},
    {"ghostwhite", 248, 248, 255, 255},
    {"gold", 255, 215, 0, 255},
    {"goldenrod", 218, 165, 32, 255},
    {"gray", 128, 128, 128, 255},
    {"green", 0, 128, 0, 255},
    {"greenyellow", 173, 255, 47, 255},
    {"grey", 128, 128, 128, 255},
    {"honeydew", 240, 255, 240, 255},
    {"hotpink", 255, 105, 180, 255},
    {"indianred", 205, 92, 92, 255},
    {"indigo", 75, 0, 130, 255},
    {"ivory", 255, 255, 240, 255},
    {"khaki", 240, 230, 140, 255},
    {"lavender", 230, 230, 250, 255},
    {"lavenderblush", 255, 240, 245, 255},
    {"lawngreen", 124, 252, 0, 255},
    {"lemonchiffon", 255, 250, 205, 255},
    {"lightblue", 173, 216, 230, 255},
    {"lightcoral", 240, 128, 128, 255},
    {"lightcyan", 224, 255, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210, 255},
    {"lightgray", 211, 211, 211, 255},
    {"lightgreen", 144, 238, 144, 255},
    {"lightgrey", 211, 211, 211, 255},
    {"lightpink", 255, 182, 193, 255},
    {"lightsalmon", 255, 160, 122, 255},
    {"lightseagreen", 32, 178, 170, 255},
    {"lightskyblue", 135, 206, 250, 255},
    {"lightslategray", 119, 136, 153, 255},
    {"lightslategrey", 119, 136, 153, 255},
    {"lightsteelblue", 176, 196, 222, 255},
    {"lightyellow", 255, 255, 224, 255},
    {"lime", 0, 255, 0, 255},
    {"limegreen", 50, 205, 50, 255},
    {"linen", 250, 240, 230, 255},
    {"magenta", 255, 0, 255, 255},
    {"maroon", 128, 0, 0, 255},
    {"mediumaquamarine", 102, 205, 170, 255},
    {"mediumblue", 0, 0, 205, 255},
    {"mediumorchid", 186, 85, 211, 255},
    {"mediumpurple", 147, 112, 219, 255},
    {"mediumseagreen", 60, 179, 113, 255},
    {"mediumslateblue", 123, 104, 238, 255},
    {"mediumspringgreen", 0, 250, 154, 255},
    {"mediumturquoise", 72, 209, 204, 255},
    {"mediumvioletred", 199, 21, 133, 255},
    {"midnightblue", 25, 25, 112, 255},
    {"mintcream", 245, 255, 250, 255},
    {"mistyrose", 255, 228, 225, 255},
    {"moccasin", 255, 228, 181, 255},
    {"navajowhite", 255, 222, 173, 255},
    {"navy", 0, 0, 128, 255},
    {"oldlace", 253, 245, 230, 255},
    {"olive", 128, 128, 0, 255},
    {"olivedrab", 107, 142, 35, 255},
    {"orange", 255, 165, 0, 255},
    {"orangered", 255, 69, 0, 255},
    {"orchid", 218, 112, 214, 255},
    {"palegoldenrod", 238, 232, 170, 255},
    {"palegreen", 152, 251, 152, 255},
    {"paleturquoise", 175, 238, 238, 255},
    {"palevioletred", 219, 112, 147, 255},
    {"papayawhip", 255, 239, 213, 255},
    {"peachpuff", 255, 218, 185, 255},
    {"peru", 205, 133, 63, 255},
    {"pink", 255, 192, 203, 255},
    {"plum", 221, 160, 221, 255},
    {"powderblue", 176, 224, 230, 255},
    {"purple", 128, 0, 128, 255},
    {"red", 255, 0, 0, 255},
    {"rosybrown", 188, 143, 143, 255},
    {"royalblue", 65, 105, 225, 255},
    {"saddlebrown", 139, 69, 19, 255},
    {"salmon", 250, 128, 114, 255},
    {"sandybrown", 244, 164, 96, 255},
    {"seagreen", 46, 139, 87, 255},
    {"seashell", 255, 245, 238, 255},
    {"sienna", 160, 82, 45, 255},
    {"silver", 192, 192, 192, 255},
    {"skyblue", 135, 206, 235, 255},
    {"slateblue", 106, 90, 205, 255},
    {"slategray", 112, 128, 144, 255},
    {"slategrey", 112, 128, 144, 255},
    {"snow", 255, 250, 250, 255},
    {"springgreen", 0, 255, 127, 255},
    {"steelblue", 70, 130, 180, 255},
    {"tan", 210, 180, 140, 255},
    {"teal", 0, 128, 128, 255},
    {"thistle", 216, 191, 216, 255},
    {"tomato", 255, 99, 71, 255},
    {"turquoise", 64, 224, 208, 255},
    {"violet", 238, 130, 238, 255},
    {"wheat", 245, 222, 179, 255},
    {"white", 255, 255, 255, 255},
    {"whitesmoke", 245, 245, 245, 255},
    {"yellow", 255, 255, 0, 255},
    {"yellowgreen", 154, 205, 50, 255},
    {"zzzzzzzzzzz", 0, 0, 0, 0},
};
// The closing entry is left out by the "- 1", so it is neither searched nor counted.
constexpr std::size_t kColourKeywords = sizeof kColours / sizeof kColours[0] - 1;
// The longest keyword, "lightgoldenrodyellow", has 20 characters, so a longer text than this limit
// cannot match and skips the search. Adding a longer keyword to the table means raising the limit
// as well.
constexpr std::size_t kMaxColourName = 21;

// The four blanks of XML. Written out instead of using isspace, whose answer depends on the locale
// and which is undefined for negative char values, as UTF-8 bytes can be.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns a view into the same characters, so the result lives no longer than the text it was cut
// from. A text of blanks gives an empty view.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    // substr shortens the count to what is there, so a text shorter than the prefix compares
    // unequal instead of reading past its end.
    return s.substr(0, prefix.size()) == prefix;
}

// A decimal number at the start of `s` (after blanks); `used` is the count
// of characters read, 0 when there is no number.
double read_prefix_number(std::string_view s, std::size_t& used)
{
    // The scan below finds the extent of the number by hand before from_chars converts it. That
    // keeps out "inf" and "nan", which from_chars would accept, and fixes where the caller goes on
    // reading.
    std::size_t p = 0;
    while (p < s.size() && is_blank(s[p]))
        ++p;
    std::size_t q = p;
    if (q < s.size() && (s[q] == '+' || s[q] == '-'))
        ++q;
    // Digits before and after the point share one counter, so "5." and ".5" are both numbers while
    // "." and "-" are not.
    std::size_t digits = 0;
    std::size_t r = q;
    while (r < s.size() && s[r] >= '0' && s[r] <= '9')
        ++r, ++digits;
    if (r < s.size() && s[r] == '.') {
        ++r;
        while (r < s.size() && s[r] >= '0' && s[r] <= '9')
            ++r, ++digits;
    }
    if (digits == 0) {
        used = 0;
        return 0.0;
    }
    // An exponent is taken in only when a digit follows it. In "2em" the "e" is followed by "m",
    // so the number ends after "2" and parse_length_mm still finds the unit "em"; in "2e3" the
    // whole text is the number 2000.
    if (r < s.size() && (s[r] == 'e' || s[r] == 'E')) {
        std::size_t e = r + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (e < s.size() && s[e] >= '0' && s[e] <= '9') {
            while (e < s.size() && s[e] >= '0' && s[e] <= '9')
                ++e;
            r = e;
        }
    }
    // from_chars rejects a leading "+", so it is stepped over; a "-" is left for it to read.
    const char* first = s.data() + (s[p] == '+' ? p + 1 : p);
    double value = 0.0;
    const auto result = std::from_chars(first, s.data() + r, value);
    // On a range error from_chars leaves the value untouched, so the result is chosen here from
    // the sign of the exponent: "1e-999" becomes 0, "1e999" infinity and "-1e999" minus infinity.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view digitsText(first, std::size_t(s.data() + r - first));
        const std::size_t e = digitsText.find_first_of("eE");
        const bool tiny =
            e != std::string_view::npos && e + 1 < digitsText.size() && digitsText[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
        if (*first == '-')
            value = -value;
    }
    // The count runs from the start of the text and so includes the leading blanks: " 12px" gives
    // 3. Callers can drop that many characters and stand right behind the number.
    used = r;
    return value;
}

// For attributes where what follows the number does not matter: "12px" reads as 12, and a text
// without a number as 0.
double number(std::string_view s)
{
    std::size_t used = 0;
    return read_prefix_number(s, used);
}

// The value 0..15 of a hexadecimal digit in either case, or -1, which ends the digit loop in
// parse_color.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Scales 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5, hence 128. The limits are tested
// before the cast because converting a value outside the integer's range is undefined.
int8u unit_channel(double v)
{
    // Written as a negated comparison so that NaN also ends here as 0.
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    return static_cast<int8u>(v * 255.0 + 0.5);
}

} // namespace

// The number of keywords that parse_color can find in the table; "none" is handled apart and not
// counted.
unsigned colour_keyword_count()
{
    return static_cast<unsigned>(kColourKeywords);
}

// Accepts "#" with hexadecimal digits, "rgb(...)", "rgba(...)", "none" and the colour keywords,
// tried in that order. Keywords are compared exactly, so "Red" is not found. A text that fits no
// form throws, which is why parse_attr sorts out "url" references before calling this.
rgba8 parse_color(std::string_view text)
{
    std::string_view s = text;
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    if (!s.empty() && s[0] == '#') {
        std::size_t n = 1;
        std::uint64_t value = 0;
        // Digits are shifted in from the right, so the last one read sits in the lowest four bits.
        // Reading stops at the first other character, and what follows it is ignored.
        while (n < s.size() && hex_digit(s[n]) >= 0) {
            value = (value << 4) | std::uint64_t(hex_digit(s[n]));
            ++n;
        }
        const std::size_t digits = n - 1;
        if (digits == 3) {
            const unsigned r = unsigned(value >> 8) & 15, g = unsigned(value >> 4) & 15,
                           b = unsigned(value) & 15;
            // Multiplying by 17 repeats the digit, since 17 * d equals 16 * d + d: "#f80" gives
            // 255, 136, 0, the same as "#ff8800".
            return rgba8(int8u(r * 17), int8u(g * 17), int8u(b * 17), 255);
        }
        return rgba8(int8u(value >> 16), int8u(value >> 8), int8u(value), 255);
    }
    if (starts_with(s, "rgb(") || starts_with(s, "rgba(")) {
        // After the prefix test the fourth character is either "(" or "a", which is enough to tell
        // the two forms apart.
        const bool with_alpha = s[3] == 'a';
        std::size_t p = s.find('(') + 1;
        // Channels are collected on the scale 0..1. The loop for "rgb(" stops after three values,
        // so its alpha keeps the 1 set here and the colour is opaque.
        double v[4] = {0, 0, 0, 1};
        for (int i = 0; i < (with_alpha ? 4 : 3) && p < s.size(); ++i) {
            // Commas and blanks separate values alike, so "rgb(255 0 0)" reads the same as
            // "rgb(255, 0, 0)".
            while (p < s.size() && (is_blank(s[p]) || s[p] == ','))
                ++p;
            std::size_t used = 0;
            double value = read_prefix_number(s.substr(p), used);
            p += used;
            while (p < s.size() && is_blank(s[p]))
                ++p;
            // Percentages are divided by 100 and plain colour channels by 255, so "50%" gives 0.5
            // and "51" gives 0.2. A plain alpha is on the scale 0..1 already and stays as it is.
            if (p < s.size() && s[p] == '%') {
                value /= 100.0;
                ++p;
            } else if (i < 3) {
                value /= 255.0;
            }
            v[i] = value;
            // Without a number the position would not move on, so reading ends here and the
            // channels not reached keep their presets.
            if (used == 0)
                break;
        }
        return rgba8(unit_channel(v[0]), unit_channel(v[1]), unit_channel(v[2]),
                     unit_channel(v[3]));
    }
    const std::string_view name = trim(s);
    // "none" has no table entry; it yields transparent black.
    if (name == "none")
        return rgba8(0, 0, 0, 0);
    if (name.size() <= kMaxColourName) {
        const named_colour* end = kColours + kColourKeywords;
        // lower_bound gives the first entry not less than the name, which need not be equal: "blu"
        // lands on "blue". The comparison after it rejects such near hits. The search relies on
        // the table staying in ascending byte order.
        const named_colour* found =
            std::lower_bound(kColours, end, name, [](const named_colour& c, std::string_view n) {
                return std::string_view(c.name) < n;
            });
        if (found != end && name == found->name)
            return rgba8(found->r, found->g, found->b, found->a);
    }
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer, cut to 1024 characters to keep the message short.
    throw exception::format("parse_color: Invalid color name '%.*s'",
                            int(std::min<std::size_t>(text.size(), 1024)), text.data());
}

namespace {

// Characters that can begin or continue a number. Others between the parentheses, such as commas
// and blanks, count as separators.
bool is_transform_number_char(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The numbers between the parentheses that follow a transform's name, at
// most `max_count` of them; returns the count and moves `pos` past ')'.
unsigned parse_transform_args(std::string_view s, std::size_t& pos, double* args,
                              unsigned max_count)
{
    // The search starts behind the function's name and passes over whatever stands before the
    // parenthesis, so "scale (2)" is accepted.
    const std::size_t open = s.find('(', pos);
    if (open == std::string_view::npos)
        throw exception("parse_transform_args: Invalid syntax");
    const std::size_t close = s.find(')', open);
    if (close == std::string_view::npos)
        throw exception("parse_transform_args: Invalid syntax");
    unsigned count = 0;
    std::size_t p = open + 1;
    while (p < close) {
        if (!is_transform_number_char(s[p])) {
            ++p;
            continue;
        }
        std::size_t used = 0;
        // The text is cut at the closing parenthesis so that the number cannot run beyond it.
        // Numbers need no separator when a sign divides them: "10-5" gives 10 on the first pass
        // and -5 on the next.
        const double value = read_prefix_number(s.substr(p, close - p), used);
        if (used == 0) { // "e" or "." alone
            ++p;
            continue;
        }
        // Tested before storing, since the caller's array is only guaranteed to hold max_count
        // values.
        if (count >= max_count)
            throw exception("parse_transform_args: Too many arguments");
        args[count++] = value;
        p += used;
    }
    pos = close + 1;
    return count;
}

} // namespace

// Reads a list of transform functions into one matrix; an empty text gives the identity. With
// "translate(10,0) scale(2)" the point (1, 0) is first scaled to (2, 0) and then moved to (12, 0).
// Each branch moves the position forward, so the loop ends for any input.
trans_affine parse_transform(std::string_view s)
{
    trans_affine mtx;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::string_view rest = s.substr(pos);
        double a[6] = {0, 0, 0, 0, 0, 0};
        trans_affine t;
        if (starts_with(rest, "matrix")) {
            pos += 6;
            if (parse_transform_args(s, pos, a, 6) != 6)
                throw exception("parse_matrix: Invalid number of arguments");
            t = trans_affine(a[0], a[1], a[2], a[3], a[4], a[5]);
        } else if (starts_with(rest, "translate")) {
            pos += 9;
            const unsigned n = parse_transform_args(s, pos, a, 2);
            // A missing second argument means no vertical movement.
            t = trans_affine_translation(a[0], n == 2 ? a[1] : 0.0);
        } else if (starts_with(rest, "rotate")) {
            pos += 6;
            const unsigned n = parse_transform_args(s, pos, a, 3);
            if (n == 1) {
                t = trans_affine_rotation(deg2rad(a[0]));
            } else if (n == 3) {
                // Rotation about a point: move the centre to the origin, rotate, move it back.
                // These steps use *=, which appends, so they run in the order written. For
                // "rotate(90 10 0)" the point (11, 0) goes to (1, 0), then (0, 1), then (10, 1).
                t = trans_affine_translation(-a[1], -a[2]);
                t *= trans_affine_rotation(deg2rad(a[0]));
                t *= trans_affine_translation(a[1], a[2]);
            } else {
                throw exception("parse_rotate: Invalid number of arguments");
            }
        } else if (starts_with(rest, "scale")) {
            pos += 5;
            const unsigned n = parse_transform_args(s, pos, a, 2);
            // One factor scales both axes. Without arguments the matrix stays the identity, where
            // a factor of 0 would collapse the drawing.
            if (n > 0)
                t = trans_affine_scaling(a[0], n == 2 ? a[1] : a[0]);
        } else if (starts_with(rest, "skewX")) {
            pos += 5;
            if (parse_transform_args(s, pos, a, 1) == 1)
                t = trans_affine_skewing(deg2rad(a[0]), 0.0);
        } else if (starts_with(rest, "skewY")) {
            pos += 5;
            if (parse_transform_args(s, pos, a, 1) == 1)
                t = trans_affine_skewing(0.0, deg2rad(a[0]));
        } else {
            // Separators and unknown names are skipped character by character until a known name
            // begins.
            ++pos;
            continue;
        }
        // Functions further right apply to the coordinates first.
        mtx.premultiply(t);
    }
    return mtx;
}

// Converts a length to millimetres. The factor 0.35277778 is 25.4 / 72, a 72nd of an inch, so
// "72pt" gives 25.4. Texts without a unit, "px", "em", "ex" and "%" use the same factor. "mm"
// matches none of the comparisons and keeps the factor 1, as does an unknown unit.
double parse_length_mm(std::string_view text)
{
    std::size_t used = 0;
    const double value = read_prefix_number(text, used);
    const std::string_view unit = trim(text.substr(used));
    double factor = 1.0;
    if (unit.empty() || unit == "px" || unit == "pt" || unit == "em" || unit == "ex" || unit == "%")
        factor = 0.35277778;
    else if (unit == "pc")
        factor = 4.2175176;
    else if (unit == "cm")
        factor = 10.0;
    else if (unit == "m")
        factor = 1000.0;
    else if (unit == "in")
        factor = 25.4;
    return value * factor;
}

// The element handlers of the reader.
class parser_events : public korr::xml::XmlEventHandler
{
public:
    using attribute_list = std::span<const korr::xml::XmlEventAttribute>;

    // Keeps references to the parser's renderer and tokenizer, so the handler must not outlive the
    // parser.
    explicit parser_events(parser& owner) : p_(owner), path_(owner.path_), tok_(owner.tokenizer_) {}

    // Dispatches on the element's name. An element not listed is passed over, but its children
    // still arrive here, so shapes inside it are drawn.
    void startElement(std::string_view name, attribute_list attrs) override
    {
        ++depth_;
        // Inside a clipPath elements are counted and otherwise ignored, so its shapes are not
        // drawn. The count is what lets endElement recognise the end tag that belongs to the
        // clipPath itself.
        if (clip_depth_ > 0) {
            ++clip_depth_;
            return;
        }
        if (name == "title") {
            // The first title names the document; later ones name elements.
            in_title_ = !title_seen_;
            title_seen_ = true;
        } else if (name == "g") {
            // The attributes are saved before the group's own are applied, so that the pop at the
            // end tag takes the group's changes back.
            path_.push_attr();
            parse_attr_list(attrs);
        } else if (name == "path") {
            // The flag is set once a path has been read and cleared at its end tag, so it is still
            // set here exactly when this path lies within another.
            if (path_flag_)
                throw exception("start_element: Nested path");
            path_.begin_path();
            // Attributes are handled in document order. "d" goes through the shared tokenizer,
            // which is reset directly afterwards so that it does not keep the view of this
            // attribute's text.
            for (const auto& a : attrs) {
                if (a.name == "d") {
                    tok_.set_path_str(a.value);
                    path_.parse_path(tok_);
                    tok_.reset();
                } else {
                    parse_attr(a.name, a.value);
                }
            }
            path_.end_path();
            path_flag_ = true;
        } else if (name == "rect") {
            parse_rect(attrs);
        } else if (name == "line") {
            parse_line(attrs);
        } else if (name == "polyline") {
            parse_poly(attrs, false);
        } else if (name == "polygon") {
            parse_poly(attrs, true);
        } else if (name == "circle") {
            parse_circle(attrs);
        } else if (name == "ellipse") {
            parse_ellipse(attrs);
        } else if (name == "linearGradient" || name == "radialGradient") {
            gradient& g = path_.gradients().StartGradient(name == "radialGradient");
            for (const auto& a : attrs) {
                if (a.name == "gradientTransform")
                    g.applyTransform(parse_transform(a.value));
                else
                    g.readAttribute(a.name, a.value);
            }
        } else if (name == "stop") {
            parse_gradient_stop(attrs);
        } else if (name == "clipPath") {
            // This push is undone when the clipPath's end tag brings the count back to 0.
            path_.push_attr();
            clip_depth_ = 1;
        } else if (name == "svg") {
            // Size and viewBox come from the outermost element; an "svg" nested deeper leaves them
            // alone.
            if (depth_ == 1)
                parse_svg(attrs);
        }
    }

    // Text is appended, so a title delivered in several pieces is joined. The length is cut to
    // what is left of max_title, which bounds the stored title whatever the input holds.
    void characterData(std::string_view text) override
    {
        if (in_title_ && clip_depth_ == 0 && p_.title_.size() < parser::max_title)
            p_.title_.append(text.substr(0, parser::max_title - p_.title_.size()));
    }

    // Mirrors startElement: what was counted, pushed or flagged there is taken back here. The clip
    // count is tested first, since the start of an element within a clipPath changed nothing but
    // the counters.
    void endElement(std::string_view name) override
    {
        --depth_;
        if (clip_depth_ > 0) {
            if (--clip_depth_ == 0)
                path_.pop_attr(); // the clipPath's own end
            return;
        }
        if (name == "title")
            in_title_ = false;
        else if (name == "g")
            path_.pop_attr();
        else if (name == "path")
            path_flag_ = false;
        else if (name == "linearGradient" || name == "radialGradient")
            path_.gradients().EndGradient();
    }

private:
    // Applies a presentation attribute; false when `name` is not one.
    bool parse_attr(std::string_view name, std::string_view value)
    {
        // Parts of a style come back through this method one at a time, so a property has the same
        // effect in "style" as in an attribute of its own. Later settings replace earlier ones.
        if (name == "style") {
            parse_style(value);
        } else if (name == "fill") {
            // "none" and "url" are tested before the colour is parsed, because parse_color would
            // throw on a reference and would turn "none" into a transparent colour instead of
            // switching the fill off.
            if (value == "none")
                path_.fill_none();
            else if (starts_with(value, "url"))
                path_.fill_gradient(gradient_reference(value));
            else
                path_.fill(parse_color(value));
        } else if (name == "fill-opacity") {
            path_.fill_opacity(number(value));
        } else if (name == "fill-rule") {
            // A value other than "evenodd" switches the even-odd rule off again, which matters
            // when an enclosing group has set it.
            path_.even_odd(value == "evenodd");
        } else if (name == "stroke") {
            if (value == "none")
                path_.stroke_none();
            else if (starts_with(value, "url"))
                path_.stroke_gradient(gradient_reference(value));
            else
                path_.stroke(parse_color(value));
        } else if (name == "stroke-width") {
            path_.stroke_width(number(value));
        } else if (name == "stroke-linecap") {
            // An unknown value leaves the cap as it was; the join below behaves the same way.
            if (value == "butt")
                path_.line_cap(butt_cap);
            else if (value == "square")
                path_.line_cap(square_cap);
            else if (value == "round")
                path_.line_cap(round_cap);
        } else if (name == "stroke-linejoin") {
            if (value == "miter")
                path_.line_join(miter_join);
            else if (value == "round")
                path_.line_join(round_join);
            else if (value == "bevel")
                path_.line_join(bevel_join);
        } else if (name == "stroke-miterlimit") {
            path_.miter_limit(number(value));
        } else if (name == "stroke-opacity") {
            path_.stroke_opacity(number(value));
        } else if (name == "transform") {
            // Premultiplying makes the element's transform act on its coordinates first, followed
            // by what the current transform did before. Nested groups thus apply from the inside
            // out.
            path_.transform().premultiply(parse_transform(value));
        } else if (name == "stop-color") {
            // Stop properties reach this method from a "style". They are kept in stop_colour_,
            // where parse_gradient_stop picks them up.
            stop_colour_ = parse_color(value);
        } else if (name == "stop-opacity") {
            stop_colour_.a = opacity_alpha(number(value));
        } else if (name == "viewBox") {
            // read on the root only
        } else {
            // Tells the shape handlers that the attribute is none of the shared ones, so that they
            // test it against their own, such as "x" or "r".
            return false;
        }
        return true;
    }

    // For elements that have presentation attributes and no geometry of their own; unknown names
    // are ignored.
    void parse_attr_list(attribute_list attrs)
    {
        for (const auto& a : attrs)
            parse_attr(a.name, a.value);
    }

    // Splits "name:value;name:value" and applies the parts in order. With "fill:red;
    // stroke-width:2" parse_attr receives "fill" with "red", then "stroke-width" with "2".
    void parse_style(std::string_view style)
    {
        while (!style.empty()) {
            const std::size_t semicolon = style.find(';');
            const std::string_view part = trim(style.substr(0, semicolon));
            style = semicolon == std::string_view::npos ? std::string_view()
                                                        : style.substr(semicolon + 1);
            const std::size_t colon = part.find(':');
            // A part without a colon is skipped, which covers the empty part left by a doubled
            // semicolon.
            if (colon == std::string_view::npos)
                continue;
            const std::string_view name = trim(part.substr(0, colon));
            // A "style" inside a style would lead back into this method through parse_attr;
            // skipping it keeps nested input from driving the recursion.
            if (name == "style")
                continue;
            parse_attr(name, trim(part.substr(colon + 1)));
        }
    }

    // The text between '#' and ')' of "url(#id)".
    static std::string_view gradient_reference(std::string_view value)
    {
        // In "url(#sky)" the "#" is at 4 and the ")" at 8, so three characters from position 5 are
        // returned: "sky". Without "#" the result is empty; without ")" it runs to the end of the
        // text.
        const std::size_t hash = value.find('#');
        if (hash == std::string_view::npos)
            return {};
        const std::size_t close = value.find(')', hash);
        return value.substr(hash + 1, close == std::string_view::npos ? std::string_view::npos
                                                                      : close - hash - 1);
    }

    void parse_svg(attribute_list attrs)
    {
        for (const auto& a : attrs) {
            if (a.name == "viewBox") {
                // Four numbers separated by blanks; reading stops at anything
                // else, so a list written with commas gives its first number.
                double v[4] = {0, 0, 0, 0};
                std::string_view s = a.value;
                for (int i = 0; i < 4; ++i) {
                    // From the second number on a blank is required, which also ends the loop at
                    // the end of the text.
                    if (i > 0 && (s.empty() || !is_blank(s.front())))
                        break;
                    std::size_t used = 0;
                    v[i] = read_prefix_number(s, used);
                    if (used == 0)
                        break;
                    s.remove_prefix(used);
                }
                // All four values are stored even when the list broke off early; those not read
                // are 0.
                p_.x_ = v[0];
                p_.y_ = v[1];
                p_.width_ = v[2];
                p_.height_ = v[3];
            } else if (a.name == "width") {
                p_.width_mm_ = parse_length_mm(a.value);
            } else if (a.name == "height") {
                p_.height_mm_ = parse_length_mm(a.value);
            }
        }
    }

    void parse_rect(attribute_list attrs)
    {
        // begin_path comes before the attributes are read and end_path is reached even when the
        // size is 0, so the two calls stay paired for a rectangle without an outline.
        path_.begin_path();
        double x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0;
        for (const auto& a : attrs) {
            if (parse_attr(a.name, a.value))
                continue;
            if (a.name == "x")
                x = number(a.value);
            else if (a.name == "y")
                y = number(a.value);
            else if (a.name == "width")
                w = number(a.value);
            else if (a.name == "height")
                h = number(a.value);
            else if (a.name == "rx")
                rx = number(a.value);
            else if (a.name == "ry")
                ry = number(a.value);
        }
        // A width or height of 0 draws nothing. The last branch still rejects a negative size when
        // the other one is 0.
        if (w != 0.0 && h != 0.0) {
            if (w < 0.0)
                throw exception::format("parse_rect: Invalid width: %f", w);
            if (h < 0.0)
                throw exception::format("parse_rect: Invalid height: %f", h);
            // Both axes share one radius, the larger of rx and ry, limited to half of either side
            // so that opposite corners cannot overlap. A rectangle of 100 by 20 with rx 15 gets
            // min(15, 50, 10) = 10.
            const double r = std::min({std::max(rx, ry), w / 2, h / 2});
            if (r > 0.0) {
                // Quarter circles as cubic curves, flattened at drawing scale.
                const double k = r * (1.0 - 0.5522847498);
                // k is the distance of the control points from the corner, about 4.48 for a radius
                // of 10. The outline starts behind the top left corner, runs along the top, right,
                // bottom and left sides, and its last curve returns to the starting point.
                path_.move_to(x + r, y);
                path_.line_to(x + w - r, y);
                path_.curve4(x + w - k, y, x + w, y + k, x + w, y + r);
                path_.line_to(x + w, y + h - r);
                path_.curve4(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h);
                path_.line_to(x + r, y + h);
                path_.curve4(x + k, y + h, x, y + h - k, x, y + h - r);
                path_.line_to(x, y + r);
                path_.curve4(x, y + k, x + k, y, x + r, y);
            } else {
                path_.move_to(x, y);
                path_.line_to(x + w, y);
                path_.line_to(x + w, y + h);
                path_.line_to(x, y + h);
            }
            path_.close_subpath();
        } else if (w < 0.0 || h < 0.0) {
            throw exception::format(w < 0.0 ? "parse_rect: Invalid width: %f"
                                            : "parse_rect: Invalid height: %f",
                                    w < 0.0 ? w : h);
        }
        path_.end_path();
    }

    void parse_circle(attribute_list attrs)
    {
        path_.begin_path();
        double cx = 0, cy = 0, r = 0;
        for (const auto& a : attrs) {
            if (parse_attr(a.name, a.value))
                continue;
            if (a.name == "cx")
                cx = number(a.value);
            else if (a.name == "cy")
                cy = number(a.value);
            else if (a.name == "r")
                r = number(a.value);
        }
        // A radius of 0 or less gives a path without an outline; unlike in parse_ellipse, a
        // negative one is not an error.
        if (r > 0.0) {
            // The distance of the control points from the ends of a quarter arc, chosen so that
            // the cubic curve stays close to the circle: about 55.19 for a radius of 100. Four
            // such curves start and end at (cx, cy + r).
            const double k = r * 0.55191502449;
            path_.move_to(cx, cy + r);
            path_.curve4(cx + k, cy + r, cx + r, cy + k, cx + r, cy);
            path_.curve4(cx + r, cy - k, cx + k, cy - r, cx, cy - r);
            path_.curve4(cx - k, cy - r, cx - r, cy - k, cx - r, cy);
            path_.curve4(cx - r, cy + k, cx - k, cy + r, cx, cy + r);
        }
        path_.end_path();
    }

    void parse_ellipse(attribute_list attrs)
    {
        path_.begin_path();
        double cx = 0, cy = 0, rx = 0, ry = 0;
        for (const auto& a : attrs) {
            if (parse_attr(a.name, a.value))
                continue;
            if (a.name == "cx")
                cx = number(a.value);
            else if (a.name == "cy")
                cy = number(a.value);
            else if (a.name == "rx")
                rx = number(a.value);
            else if (a.name == "ry")
                ry = number(a.value);
        }
        // Negative radii are rejected before the test for 0, so one is reported even when the
        // other radius is 0.
        if (rx < 0.0)
            throw exception::format("parse_ellipse: Invalid x-radius: %f", rx);
        if (ry < 0.0)
            throw exception::format("parse_ellipse: Invalid y-radius: %f", ry);
        if (rx != 0.0 && ry != 0.0) {
            // Each axis has its own control distance, since the curve is a circle's quarter
            // stretched separately in x and y.
            const double kx = rx * 0.56, ky = ry * 0.56;
            path_.move_to(cx, cy + ry);
            path_.curve4(cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
            path_.curve4(cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
            path_.curve4(cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
            path_.curve4(cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
            path_.close_subpath();
        }
        path_.end_path();
    }

    void parse_line(attribute_list attrs)
    {
        path_.begin_path();
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        for (const auto& a : attrs) {
            if (parse_attr(a.name, a.value))
                continue;
            if (a.name == "x1")
                x1 = number(a.value);
            else if (a.name == "y1")
                y1 = number(a.value);
            else if (a.name == "x2")
                x2 = number(a.value);
            else if (a.name == "y2")
                y2 = number(a.value);
        }
        // Coordinates that are not given stay 0, and a line whose ends coincide is still handed to
        // the renderer.
        path_.move_to(x1, y1);
        path_.line_to(x2, y2);
        path_.end_path();
    }

    // Reads the points of a polyline, or of a polygon when `close` is set. A missing or empty
    // "points" leaves the count at 0 and therefore throws.
    void parse_poly(attribute_list attrs, bool close)
    {
        path_.begin_path();
        std::string_view points;
        for (const auto& a : attrs) {
            if (parse_attr(a.name, a.value))
                continue;
            if (a.name == "points")
                points = a.value;
        }
        // Numbers in pairs; command letters among them are passed over.
        tok_.set_path_str(points);
        std::size_t count = 0;
        double x = 0;
        while (tok_.next()) {
            if (!tok_.last_was_number())
                continue;
            // The count of numbers read so far tells what the next one is: even an x, which is
            // held back, odd the y that completes the pair. For "0,0 10,0 10,10" number 1 gives
            // move_to(0, 0), numbers 3 and 5 give line_to(10, 0) and line_to(10, 10).
            if (count % 2 == 0) {
                x = tok_.last_number();
            } else if (count == 1) {
                path_.move_to(x, tok_.last_number());
            } else {
                path_.line_to(x, tok_.last_number());
            }
            ++count;
        }
        // The tokenizer is reset before the checks, so the exceptions below do not leave it with
        // this element's text.
        tok_.reset();
        if (count < 2)
            throw exception("parse_poly: Too few coordinates");
        if (count % 2 != 0)
            throw exception("parse_poly: Odd number of coordinates");
        if (close)
            path_.close_subpath();
        path_.end_path();
    }

    // Collects the stop's values in document order and adds the stop to the open gradient once the
    // attributes are read; clamping the offset is left to addStop.
    void parse_gradient_stop(attribute_list attrs)
    {
        gradient* g = path_.gradients().current();
        if (!g)
            throw exception("parse_gradient_stop() outside of gradient tag!\n");
        stop_attributes stop;
        for (const auto& a : attrs) {
            if (a.name == "offset") {
                stop.readOffset(a.value);
            } else if (a.name == "stop-color") {
                stop.colour = parse_color(a.value);
            } else if (a.name == "stop-opacity") {
                stop.readOpacity(a.value);
            } else if (a.name == "style") {
                // parse_style returns nothing, so the colour comes back through stop_colour_. It
                // replaces the colour that attributes before the style have set, while attributes
                // after it still change the result.
                parse_style(a.value);
                stop.colour = stop_colour_;
            }
        }
        g->addStop(stop.offset, stop.colour);
    }

    parser& p_;
    path_renderer& path_;
    path_tokenizer& tok_;
    // Number of open elements, 1 while the root's start tag is handled.
    int depth_ = 0;
    // 0 outside a clipPath, 1 directly inside it, and one more for each element open below it.
    int clip_depth_ = 0;
    bool path_flag_ = false;
    bool in_title_ = false;
    // Stays set after the first title, so the text of later titles is not collected.
    bool title_seen_ = false;
    rgba8 stop_colour_{0, 0, 0, 0};
};

// The handler is created anew for each call, so depths and flags start from their initial values,
// whereas the renderer and the title belong to the parser. What was read before an error remains
// in them.
void parser::parse(std::string_view utf8)
{
    parser_events events(*this);
    const korr::XmlParseResult result = korr::xml::readXmlEvents(utf8, events);
    if (!result) {
        // The temporary UTF-8 text lives until the end of this full expression, long enough for
        // format to read its pointer. The casts make the line and column match "%u".
        throw exception::format("%s at line %u, column %u", result.message.toUtf8().c_str(),
                                unsigned(result.line), unsigned(result.column));
    }
}

} // namespace agg::svg
