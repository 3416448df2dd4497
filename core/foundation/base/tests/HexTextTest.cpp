// Hexadecimal text, the base a number text is written in, and console text.
#include "core/foundation/base/HexText.h"
#include "core/foundation/base/OemText.h"
#include "core/foundation/base/StringToNumber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A text read both as a number's text and as hexadecimal digits: the base
// rules and the digit rules are separate, as "1Fh" (base 16, three
// characters) and "0aFF" (base 10, two bytes) show.
TEST(HexText, BaseAndDigitsOfOneText)
{
    const struct
    {
        const char* text;
        // 0 means that the text is no number, and the digits are then empty. 10 is reported for
        // texts that begin with a digit or a minus and carry no other mark, without a check of the
        // rest: "1F" and "0A1" give 10 as well. A final lower-case h marks base 16, an upper-case
        // H does not.
        int base;
        const char* digits;
        std::optional<Bytes> bytes; // readHex of the whole text; none when it fails
    } cases[] = {
        {"b101", 2, "101", Bytes{0xB1, 0x01}},
        {"B1", 2, "1", Bytes{0xB1}},
        {"0B11", 2, "11", Bytes{0x0B, 0x11}},
        {"b2", 0, "", Bytes{0xB2}},
        {"Bh", 16, "B", std::nullopt},
        {"1Fh", 16, "1F", std::nullopt},
        {"1FH", 10, "1FH", std::nullopt},
        {"1F", 10, "1F", Bytes{0x1F}},
        {"$ff", 16, "ff", std::nullopt},
        {"0Xff", 16, "ff", std::nullopt},
        {"0x", 16, "", std::nullopt},
        {"ffh", 16, "ff", std::nullopt},
        {"-12", 10, "-12", std::nullopt},
        {"abc", 0, "", std::nullopt},
        {"", 0, "", Bytes{}},
        {"0A1", 10, "0A1", std::nullopt},
        {"zz", 0, "", std::nullopt},
        {"0aFF", 10, "0aFF", Bytes{0x0A, 0xFF}},
        {"09aF", 10, "09aF", Bytes{0x09, 0xAF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with other contents to show that the digits are written even when the base is 0.
        korr::String digits("unchanged");
        EXPECT_EQ(korr::detectNumberBase(korr::String(c.text), &digits), c.base);
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(korr::numberBaseOf(korr::String(c.text)), c.base);

        const std::size_t n = std::strlen(c.text);
        // One byte more than needed, so that the empty text also gets a buffer to point at; resize
        // drops the extra byte before the comparison.
        Bytes read(n / 2 + 1, 0x55);
        const bool ok = korr::readHex(c.text, n, read.data());
        EXPECT_EQ(ok, c.bytes.has_value());
        if (ok && c.bytes) {
            read.resize(n / 2);
            EXPECT_EQ(read, *c.bytes);
        }
    }
}

// The result has one byte for each started pair, so the seven digits of "1234567" give four, and
// what was not read stays 0.
TEST(HexText, HexToBytesFillsUntilTheFirstBadPair)
{
    const struct
    {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"", {}},
        {"0aFF", {0x0A, 0xFF}},
        {"0A1", {0, 0}},          // odd: nothing filled
        {"12zz34", {0x12, 0, 0}}, // stops at zz
        {"1234567", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::hexToBytes(c.text), c.bytes) << c.text;
}

TEST(HexText, Writing)
{
    const std::uint8_t bytes[] = {0x01, 0xAB, 0x00, 0xF0};
    EXPECT_EQ(korr::toHexUpper(bytes, 2), "01AB");
    EXPECT_EQ(korr::toHexUpper(bytes, 0), "");

    // Eight digits and a terminator. The buffer is filled with x, so the first comparison holds
    // only if writeHexLower ends the text itself.
    char out[9];
    std::memset(out, 'x', sizeof out);
    korr::writeHexLower(bytes, 4, out);
    EXPECT_STREQ(out, "01ab00f0");
    korr::writeHexUpper(bytes, 4, out);
    EXPECT_STREQ(out, "01AB00F0");

    std::uint8_t digest[20];
    // The values run from 0 in steps of 13 to 247 (F7), so each fits a byte and many have the high
    // bit set.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<std::uint8_t>(i * 13);
    const korr::String text = korr::digestToHex(digest);
    EXPECT_EQ(text, "000D1A2734414E5B6875828F9CA9B6C3D0DDEAF7");
    EXPECT_EQ(korr::hexToBytes(text.toStdString()), Bytes(digest, digest + 20));
}

TEST(OemText, IsUtf8)
{
    const korr::String text(L"Gr\u00FC\u00DFe \u20AC");
    // The literal is split before the e because a \x escape takes in every hex digit that follows
    // it: \x9Fe would be read as one character.
    EXPECT_EQ(korr::toOem(text), "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x82\xAC");
    EXPECT_EQ(korr::fromOem(korr::toOem(text)), text);
    EXPECT_EQ(korr::fromOem(korr::toOem(text).c_str()), text);
    // The cast gives the null a type, so that the call picks the overload for character pointers;
    // the result is an empty text.
    EXPECT_EQ(korr::fromOem(static_cast<const char*>(nullptr)), "");
    // FF cannot occur in UTF-8; it is replaced by U+FFFD and the rest of the text is kept.
    EXPECT_EQ(korr::fromOem(std::string("a\xFF")), korr::String(L"a\uFFFD"));
}

} // namespace
