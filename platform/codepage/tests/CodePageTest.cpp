/*
 * Tests the converters in both directions against literal results, and the UTF-8 encoder also
 * against a plain reference encoder on random text. The reference has no separate path for leading
 * ASCII, so a mistake where wideToMultiByte changes from copying to encoding shows up as a
 * difference. Texts are passed with their explicit size, which lets NUL characters take part.
 */
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <random>

using namespace korr::platform;

TEST(CodePage, Utf8RoundTripsEveryPlane)
{
    // One character for each UTF-8 length, from one byte to four.
    const std::wstring text = L"A\u00e9\u20ac\U0001F600";
    std::string bytes = wideToMultiByte(CP_UTF8, text.data(), text.size());
    EXPECT_EQ(bytes, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(multiByteToWide(CP_UTF8, bytes.data(), bytes.size()), text);
}

namespace {

// Each unit on its own, surrogates and units past the last plane replaced.
std::string referenceUtf8(const std::wstring& text)
{
    // Kept apart from the converter on purpose of comparison: it must not call wideToMultiByte, or
    // the random test would compare the code with itself.
    std::string out;
    for (wchar_t unit : text) {
        auto cp = static_cast<char32_t>(unit);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace

// Random texts, mostly ASCII (NUL included) with other units among and after
// the ASCII runs: the copied start and the encoded rest agree with encoding
// every unit.
TEST(CodePage, Utf8OfMostlyAsciiTextsAgreesWithEncodingEachUnit)
{
    // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
    std::mt19937 random(134);
    // Values at the edges where the encoded length or the validity changes: 0x7F and 0x80, 0x7FF
    // and 0x800, the ends of the surrogate range, 0xFFFF and 0x10000, 0x10FFFF and 0x110000. The
    // last one becomes 0xFFFFFFFF as a char32_t.
    const wchar_t others[] = {L'\x7F',
                              L'\x80',
                              L'\xE9',
                              L'\x7FF',
                              L'\x800',
                              L'\xD800',
                              L'\xDFFF',
                              L'\xFFFF',
                              static_cast<wchar_t>(0x10000),
                              static_cast<wchar_t>(0x10FFFF),
                              static_cast<wchar_t>(0x110000),
                              static_cast<wchar_t>(-1)};
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, so the empty text is covered as well.
        std::wstring text(random() % 40, L'a');
        for (wchar_t& unit : text) {
            const unsigned pick = random() % 10;
            // About eight units in ten are ASCII, which gives leading runs of varying length
            // before the first unit that needs encoding.
            unit = pick < 8 ? static_cast<wchar_t>(random() % 0x80)
                            : others[random() % (sizeof others / sizeof others[0])];
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(wideToMultiByte(CP_UTF8, text.data(), text.size()), referenceUtf8(text));
        // CP_ACP has to give the same bytes as CP_UTF8.
        EXPECT_EQ(wideToMultiByte(CP_ACP, text.data(), text.size()), referenceUtf8(text));
    }
}

TEST(CodePage, InvalidUtf8BecomesReplacementCharacters)
{
    // The complete but invalid sequences each expect a single U+FFFD, not one for each byte: ED A0
    // 80 decodes to 0xD800 and is replaced as a whole.
    struct Case
    {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"\xFF", L"\uFFFD"},
        {"a\xC3", L"a\uFFFD"},         // truncated at the end
        {"\xC3(", L"\uFFFD("},         // broken continuation starts the next character
        {"\xC0\x80", L"\uFFFD"},       // overlong NUL
        {"\xED\xA0\x80", L"\uFFFD"},   // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD"}, // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(multiByteToWide(CP_UTF8, c.bytes.data(), c.bytes.size()), c.expected)
            << c.bytes;
}

TEST(CodePage, SingleByteCodePages)
{
    // 0x80 tells the two code pages apart: a control character in Latin-1, the euro sign in
    // Windows-1252. The other two bytes mean the same in both.
    const std::string bytes = "\x80\xA9\xFF";
    EXPECT_EQ(multiByteToWide(CP_LATIN1, bytes.data(), 3), std::wstring(L"\u0080\u00A9\u00FF"));
    EXPECT_EQ(multiByteToWide(CP_1252, bytes.data(), 3), std::wstring(L"\u20AC\u00A9\u00FF"));

    // The euro sign fits only Windows-1252, the second character fits both code pages and the
    // third fits neither.
    const std::wstring wide = L"\u20AC\u00E9\u4E00";
    EXPECT_EQ(wideToMultiByte(CP_LATIN1, wide.data(), wide.size()), "?\xE9?");
    EXPECT_EQ(wideToMultiByte(CP_1252, wide.data(), wide.size()), "\x80\xE9?");
}

TEST(CodePage, Utf16SurrogatePairs)
{
    const std::wstring text = L"x\U0001F600";
    std::u16string units = wideToUtf16(text.data(), text.size());
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
    EXPECT_EQ(utf16ToWide(units.data(), units.size()), text);

    const char16_t lone[] = {0xD800, u'a'};
    // The literal is split so that the letter a is not read as another hex digit of the escape.
    EXPECT_EQ(utf16ToWide(lone, 2), std::wstring(L"\xD800" L"a"));
}

TEST(CodePage, UnknownCodePageGivesNothing)
{
    // The converters must agree with isSupportedCodePage: what it refuses gives empty results in
    // both directions.
    EXPECT_FALSE(isSupportedCodePage(437));
    EXPECT_TRUE(multiByteToWide(437, "a", 1).empty());
    EXPECT_TRUE(wideToMultiByte(437, L"a", 1).empty());
}
