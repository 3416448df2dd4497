/*
 * Converts between code-page bytes and wchar_t text, and between that text and UTF-16. Both
 * code-page converters switch on the same values that isSupportedCodePage accepts, so a new code
 * page has to be added in all three. UTF-8 goes through utf8ToWide and appendUtf8; Windows-1252
 * uses one table, indexed when decoding and searched when encoding. No state is kept between
 * calls, so a UTF-8 sequence split over two calls is decoded as two broken pieces.
 */
#include "platform/codepage/CodePage.h"

namespace korr::platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Windows-1252 characters 0x80..0x9F; 0 marks the five unassigned bytes, which
// Windows maps to the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Reads a lead byte, gathers its continuation bytes and then checks the finished value. Each path
// advances i by at least one byte, so the loop ends on any input.
std::wstring utf8ToWide(const unsigned char* s, std::size_t n)
{
    std::wstring out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // The smallest value that needs this sequence length; a result below it is an overlong
        // form and is rejected after decoding.
        char32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = 1;
        bool bad = false;
        for (; j <= static_cast<std::size_t>(extra); ++j) {
            // The bounds test has to come first, so that a sequence cut off by the end of the
            // input does not read past it.
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (bad) {
            // A truncated sequence is one replacement; the byte that broke it
            // starts the next character.
            out.push_back(kReplacement);
            // j counts the lead byte and the good continuation bytes: for E2 82 28 it is 2, so 28
            // is read next as '('.
            i += j;
            continue;
        }
        // A complete sequence with a forbidden value is consumed whole and gives one replacement,
        // unlike a truncated one, which gives up only its good bytes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out.push_back(kReplacement);
        else
            out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Comes before the length is chosen, since a surrogate would otherwise be encoded as three
    // bytes. A negative wchar_t arrives here as a huge char32_t and is caught too.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char cp1252FromWide(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (int k = 0; k < 32; ++k) {
        char16_t m = kCp1252High[k];
        // An unassigned slot matches the control character of its own value: U+0081 gives byte
        // 0x81. U+0080 gives '?', because slot 0 belongs to U+20AC, which gives 0x80.
        if ((m != 0 && m == cp) || (m == 0 && cp == static_cast<char32_t>(0x80 + k)))
            return static_cast<char>(0x80 + k);
    }
    return '?';
}

} // namespace

bool isSupportedCodePage(unsigned codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_UTF8:
    case CP_LATIN1:
    case CP_1252:
        return true;
    default:
        return false;
    }
}

std::wstring multiByteToWide(unsigned codePage, const char* bytes, std::size_t length)
{
    if (!bytes || length == 0)
        return {};
    // Unsigned bytes keep 0x80 and above positive, so widening them does not sign-extend: 0xE9
    // becomes U+00E9.
    auto s = reinterpret_cast<const unsigned char*>(bytes);
    switch (codePage) {
    case CP_ACP:
    case CP_UTF8:
        return utf8ToWide(s, length);
    case CP_LATIN1:
        return std::wstring(s, s + length);
    case CP_1252: {
        std::wstring out(length, L'\0');
        for (std::size_t i = 0; i < length; ++i) {
            unsigned char c = s[i];
            // Zero covers both bytes outside the table and unassigned slots; either way the byte's
            // own value is used.
            char16_t m = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : 0;
            out[i] = m ? static_cast<wchar_t>(m) : static_cast<wchar_t>(c);
        }
        return out;
    }
    default:
        return {};
    }
}

std::string wideToMultiByte(unsigned codePage, const wchar_t* text, std::size_t length)
{
    if (!text || length == 0)
        return {};
    std::string out;
    switch (codePage) {
    case CP_ACP:
    case CP_UTF8: {
        // The ASCII run at the start, the whole text in most cases, is
        // copied unit by unit; from the first other unit on each is encoded.
        out.resize(length);
        std::size_t i = 0;
        for (; i < length && static_cast<char32_t>(text[i]) < 0x80; ++i)
            out[i] = static_cast<char>(text[i]);
        // Cuts off the unused tail before appendUtf8 adds to the end; without it, zero bytes would
        // stand between the ASCII run and the rest.
        out.resize(i);
        for (; i < length; ++i)
            appendUtf8(out, static_cast<char32_t>(text[i]));
        return out;
    }
    case CP_LATIN1:
        out.resize(length);
        for (std::size_t i = 0; i < length; ++i) {
            auto cp = static_cast<char32_t>(text[i]);
            out[i] = cp <= 0xFF ? static_cast<char>(cp) : '?';
        }
        return out;
    case CP_1252:
        out.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            out[i] = cp1252FromWide(static_cast<char32_t>(text[i]));
        return out;
    default:
        return {};
    }
}

std::u16string wideToUtf16(const wchar_t* text, std::size_t length)
{
    std::u16string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        auto cp = static_cast<char32_t>(text[i]);
        if (cp > 0x10FFFF) {
            out.push_back(kReplacement);
        } else if (cp >= 0x10000) {
            // Leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, which splits into 0x3D
            // and 0x200, giving D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // Surrogate values pass through unchanged, unlike in UTF-8 output.
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::wstring utf16ToWide(const char16_t* units, std::size_t length)
{
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char16_t u = units[i];
        // The length test guards the look at the next unit, so a high surrogate at the very end
        // counts as lone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            out.push_back(static_cast<wchar_t>(cp));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

} // namespace korr::platform
