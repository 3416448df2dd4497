#include "gui/widgets/AnyIntValidator.h"

#include "gui/widgets/NumberText.h"

#include <bit>
#include <cstdint>

namespace korr::gui::wx {
namespace {

// An optional sign, then one of the four notations; the intermediate form
// also takes a bare prefix and a text without digits.
const wchar_t* const kAcceptable = L"^[-\\+]?(0[xX][0-9a-fA-F]+|0[bB][01]+|0[oO][0-7]+|[0-9]+)$";
const wchar_t* const kIntermediate = L"^[-\\+]?(0[xX][0-9a-fA-F]*|0[bB][01]*|0[oO][0-7]*|[0-9]*)$";

int hexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

} // namespace

AnyIntValidator::AnyIntValidator(int maximumBits)
    : maximumBits_(maximumBits), acceptable_(kAcceptable), intermediate_(kIntermediate)
{}

int AnyIntValidator::bitsOf(const String& text)
{
    String rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == L'-' || rest[0] == L'+')) {
        negative = rest[0] == L'-';
        rest = rest.substrFrom(1);
    }
    if (rest.length() >= 2 && rest[0] == L'0') {
        const wchar_t kind = static_cast<wchar_t>(rest[1]);
        const String digits = rest.substrFrom(2);
        if (kind == L'x' || kind == L'X') {
            std::size_t at = 0;
            while (at < digits.length() && digits[at] == L'0')
                ++at;
            int bits = 0;
            for (; at < digits.length(); ++at) {
                if (hexDigit(static_cast<wchar_t>(digits[at])) < 0)
                    return -1;
                bits += 4;
            }
            return bits;
        }
        if (kind == L'b' || kind == L'B' || kind == L'o' || kind == L'O') {
            const bool binary = kind == L'b' || kind == L'B';
            int bits = 0;
            for (auto ch : digits) {
                const wchar_t c = static_cast<wchar_t>(ch);
                if (c < L'0' || c > (binary ? L'1' : L'7'))
                    return -1;
                bits += binary ? 1 : 3;
            }
            return bits;
        }
    }
    if (negative) {
        std::int64_t value = 0;
        if (!parseSigned(String("-") + rest, 10, value))
            return -1;
        const std::uint64_t magnitude =
            static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value);
        return std::bit_width(magnitude) + 1;
    }
    std::uint64_t value = 0;
    if (!parseUnsigned(rest, 10, value))
        return -1;
    return std::bit_width(value);
}

Validator::State AnyIntValidator::validate(const String& text, int& /*caret*/)
{
    if (text.find(L' ') != String::npos)
        return Invalid;
    if (text.empty() || text == "-")
        return Intermediate;
    if (!intermediate_.matches(text))
        return Invalid;
    if (!acceptable_.matches(text))
        return Intermediate;
    const int bits = bitsOf(text);
    if (bits < 0)
        return Invalid;
    if (maximumBits_ <= 0 || maximumBits_ > 64)
        return Acceptable;
    return bits > maximumBits_ ? Invalid : Acceptable;
}

} // namespace korr::gui::wx
