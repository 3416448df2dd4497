// Argument texts and substitution of the message-format chain.
#include "core/foundation/base/String.h"

#include <algorithm>
#include <cwctype>
#include <iomanip>
#include <string>
#include <string_view>
#include <vector>

namespace korr {
namespace {

const wchar_t kHexDigits[] = L"0123456789ABCDEF";

String digitsOf(std::uint64_t value, int base)
{
    if (value == 0)
        return String(L"0");
    wchar_t buffer[65];
    int pos = 65;
    while (value != 0) {
        buffer[--pos] = kHexDigits[value % static_cast<unsigned>(base)];
        value /= static_cast<unsigned>(base);
    }
    return String(buffer + pos, static_cast<std::size_t>(65 - pos));
}

String octalOf(std::uint64_t value)
{
    String r;
    StringStream(r) << std::oct << value;
    return r;
}

String unknownBase(std::int64_t value)
{
    String r(L"???");
    StringStream(r) << value;
    return r;
}

struct Placeholder
{
    long number;
    std::size_t start;
    std::size_t end;
};

// The placeholders of one format: a message's few are kept in place.
class Placeholders
{
public:
    void push_back(const Placeholder& p)
    {
        if (size_ < kLocal && more_.empty()) {
            local_[size_++] = p;
            return;
        }
        if (more_.empty())
            more_.assign(local_, local_ + size_);
        more_.push_back(p);
        ++size_;
    }
    Placeholder* begin() { return more_.empty() ? local_ : more_.data(); }
    Placeholder* end() { return begin() + size_; }

private:
    static constexpr std::size_t kLocal = 16;
    Placeholder local_[kLocal];
    std::vector<Placeholder> more_;
    std::size_t size_ = 0;
};

// Literal text: every '%' is dropped and the unit after it copied as it is.
template <class Text, class Unit>
void writeLiteral(Text& out, const Unit* p, std::size_t from, std::size_t to)
{
    std::size_t i = from;
    std::size_t runStart = from;
    while (i < to) {
        if (p[i] == Unit('%')) {
            if (i > runStart)
                out.append(p + runStart, i - runStart);
            ++i; // drop the '%'
            if (i < to) {
                out.append(1, p[i]);
                ++i;
            }
            runStart = i;
        } else {
            ++i;
        }
    }
    if (to > runStart)
        out.append(p + runStart, to - runStart);
}

const wchar_t* unitsOf(const String& text)
{
    return text.wc_str();
}

const char* unitsOf(std::string_view text)
{
    return text.data();
}

bool isDigitUnit(wchar_t unit)
{
    return std::iswdigit(static_cast<wint_t>(unit)) != 0;
}

// A byte of UTF-8: only ASCII digits are digits (as for the wide units).
bool isDigitUnit(char unit)
{
    return unit >= '0' && unit <= '9';
}

// The substitution on units of one width: `Text` appends units (wxString's
// base or std::string), an argument gives its units and their count.
template <class Text, class Unit, class Arg>
void substitute(Text& out, const Unit* p, std::size_t n, const Arg* const* args, int count)
{
    // 1. Scan.
    Placeholders found;
    std::size_t i = 0;
    while (i < n) {
        if (p[i] != Unit('%')) {
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;
        const Unit next = p[i + 1];
        if (next == Unit('%')) {
            i += 2;
            continue;
        }
        if (next == Unit('{')) {
            std::size_t j = i + 2;
            long number = 0;
            while (j < n && p[j] != Unit('}')) {
                // The units are not checked to be digits; the arithmetic is
                // kept in range, both ways, so a long brace group of digits or
                // of units below '0' cannot overflow.
                long digit = static_cast<long>(p[j]) - long('0');
                if (number > 100000000L)
                    number = 100000000L;
                else if (number < -100000000L)
                    number = -100000000L;
                number = number * 10 + digit;
                ++j;
            }
            std::size_t end = j < n ? j + 1 : n;
            found.push_back({number, i, end});
            i = end;
            continue;
        }
        if (isDigitUnit(next)) {
            found.push_back({static_cast<long>(next - Unit('0')), i, i + 2});
            i += 2;
            continue;
        }
        break; // a '%' followed by anything else ends the scan
    }

    // 2. Renumber relatively: the distinct numbers in ascending order take
    //    the arguments 0, 1, 2, ...
    for (int k = 0; k < count; ++k) {
        long smallest = -1;
        for (const auto& ph : found)
            if (ph.number >= k && (smallest < 0 || ph.number < smallest))
                smallest = ph.number;
        if (smallest < 0)
            break;
        if (smallest != k)
            for (auto& ph : found)
                if (ph.number == smallest)
                    ph.number = k;
    }

    // 3./4. Substitute.
    std::size_t reserve = n;
    for (int k = 0; k < count; ++k)
        reserve += args[k]->length();
    out.reserve(reserve);
    std::size_t cursor = 0;
    for (const auto& ph : found) {
        if (ph.number < 0)
            break;
        if (ph.number < count) {
            writeLiteral(out, p, cursor, ph.start);
            out.append(unitsOf(*args[ph.number]), args[ph.number]->length());
            cursor = ph.end;
        }
    }
    writeLiteral(out, p, cursor, n);
}

} // namespace

void FormatArgs::pad(String& text, int width, char fill)
{
    if (width == 0)
        return;
    std::size_t m = static_cast<std::size_t>(width < 0 ? -static_cast<long>(width) : width);
    if (text.length() > m) {
        text.wxString::erase(m);
    } else if (text.length() < m) {
        String filler(m - text.length(), static_cast<wchar_t>(static_cast<unsigned char>(fill)));
        if (width > 0)
            text = filler + text;
        else
            text += filler;
    }
}

String FormatArgs::signedText(std::int64_t value, int width, int base, char fill, int bits)
{
    String t;
    switch (base) {
    case 10: {
        // The magnitude of the most negative value does not fit in the signed type.
        std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
        t = digitsOf(magnitude, 10);
        if (value < 0)
            t = String(L"-") + t;
        break;
    }
    case 16:
    case 2: {
        std::uint64_t pattern = static_cast<std::uint64_t>(value);
        if (bits < 64)
            pattern &= (std::uint64_t(1) << bits) - 1;
        t = digitsOf(pattern, base);
        break;
    }
    case 8: {
        std::uint64_t pattern = static_cast<std::uint64_t>(value);
        if (bits < 64)
            pattern &= (std::uint64_t(1) << bits) - 1;
        t = octalOf(pattern);
        break;
    }
    default:
        t = unknownBase(value);
        break;
    }
    pad(t, width, fill);
    return t;
}

String FormatArgs::unsignedText(std::uint64_t value, int width, int base, char fill)
{
    String t;
    switch (base) {
    case 10:
    case 16:
    case 2:
        t = digitsOf(value, base);
        break;
    case 8:
        t = octalOf(value);
        break;
    default: {
        t = String(L"???");
        StringStream(t) << value;
        break;
    }
    }
    pad(t, width, fill);
    return t;
}

String FormatArgs::hexText(std::uintptr_t value)
{
    // Values negative as a 32-bit number take the full 16 digits, and so do
    // values beyond 32 bits: the width also cuts, and 8 digits would cut the
    // top off every 64-bit address.
    int width;
    if (value > 0xFFFFFFFFu || static_cast<std::int32_t>(value) < 0)
        width = 16;
    else if (value >= 0x10000)
        width = 8;
    else if (value < 0x100)
        width = 2;
    else
        width = 4;
    return unsignedText(value, width, 16, '0');
}

String FormatArgs::doubleText(double value, char mode, int precision)
{
    String t;
    StringStream s(t);
    s.unsetf(std::ios_base::floatfield);
    switch (mode) {
    case 'E':
        s.setf(std::ios_base::scientific | std::ios_base::uppercase);
        break;
    case 'G':
        s.setf(std::ios_base::uppercase);
        break;
    case 'e':
        s.setf(std::ios_base::scientific);
        break;
    case 'f':
        s.setf(std::ios_base::fixed);
        break;
    default:
        break;
    }
    if (precision >= 0) {
        s.precision(std::min(precision, 128));
        s << value;
        return t;
    }
    s.precision(10);
    s << value;
    if (t.find(L'.') != wxString::npos) {
        // Trailing zeros of the mantissa only: the exponent of "1.5e+20" keeps
        // its zero.
        std::size_t exponent = t.find_first_of(L"eE");
        if (exponent == wxString::npos)
            exponent = t.length();
        std::size_t e = exponent;
        while (e > 0 && t[e - 1] == L'0')
            --e;
        if (e > 0 && t[e - 1] == L'.')
            --e;
        t.wxString::erase(e, exponent - e);
    }
    return t;
}

String FormatArgs::evaluate(const String& format, const String* const* args, int count)
{
    String out;
    wxString& text = out;
    substitute(text, format.wc_str(), format.length(), args, count);
    return out;
}

std::string FormatArgs::evaluateUtf8(std::string_view format, const std::string_view* args,
                                     int count)
{
    constexpr int kLocal = 8;
    const std::string_view* local[kLocal];
    std::vector<const std::string_view*> more;
    const std::string_view** pointers = local;
    if (count > kLocal) {
        more.resize(static_cast<std::size_t>(count));
        pointers = more.data();
    }
    for (int k = 0; k < count; ++k)
        pointers[k] = &args[k];
    std::string out;
    substitute(out, format.data(), format.size(), pointers, count);
    return out;
}

} // namespace korr
