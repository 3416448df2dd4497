// Base64 text of bytes and back.
#include "core/foundation/base/Base64.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The RFC 4648 examples, both ways, and every length of the last group.
TEST(Base64, EncodesAndDecodesTheStandardExamples)
{
    const struct
    {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"A", "QQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Bytes bytes = bytesOf(c.bytes);
        EXPECT_EQ(korr::encodeBase64(bytes), c.text);
        EXPECT_EQ(korr::base64Length(bytes.size()), std::string(c.text).size());
        EXPECT_EQ(korr::decodeBase64(c.text), bytes);
        std::string out = "old contents";
        korr::decodeBase64(c.text, out);
        EXPECT_EQ(out, c.bytes);
    }
}

// Padding ends its own group only: texts joined from padded pieces decode
// to the joined bytes; the unused low bits of a short group are dropped.
TEST(Base64, ReadsEachGroupOnItsOwn)
{
    const struct
    {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"QQ==QUJD", "AABC"},
        {"QUI=QQ==", "ABA"},
        {"QR==", "A"},
        {"QUJ=", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(korr::decodeBase64(c.text), bytesOf(c.bytes));
    }
}

// Every byte value, through both alphabet ends and the two buffer forms.
TEST(Base64, RoundTripsEveryByteValue)
{
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = std::uint8_t(255 - i);
    const std::string text = korr::encodeBase64(all);
    EXPECT_EQ(text.substr(0, 8), "//79/Pv6");
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(korr::decodeBase64(text), all);

    Bytes buffer = {'x'};
    korr::encodeBase64(all.data(), all.size(), buffer);
    EXPECT_EQ(std::string(buffer.begin() + 1, buffer.end()), text);
    EXPECT_EQ(buffer[0], 'x');
}

// The text goes exactly into the space the caller sized, without a
// terminator, for every length of the last group.
TEST(Base64, EncodesIntoTheCallersBuffer)
{
    const struct
    {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"Many", "TWFueQ=="}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = c.bytes;
        std::string out(korr::base64Length(bytes.size()) + 1, '#');
        korr::base64EncodeInto(bytes.data(), bytes.size(), out.data());
        EXPECT_EQ(out, std::string(c.text) + "#");
    }
}

// Typed text that is not Base64 is refused, never read in part.
TEST(Base64, RefusesBadText)
{
    const std::string high = std::string("QQ") + char(0xC3) + char(0xA9);
    for (const std::string& text :
         {std::string("QQ*="), std::string("Q Q="), high, std::string("QQ=A"), std::string("Q==="),
          std::string("===="), std::string("QUJ"), std::string("QUJDR"), std::string("Q"),
          std::string("QQ==QQ"), std::string("QQ", 3) + "A"}) {
        SCOPED_TRACE(text);
        try {
            korr::decodeBase64(text);
            ADD_FAILURE() << "decoded";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String("bad Base64 sequence"));
        }
        std::string out = "kept";
        EXPECT_THROW(korr::decodeBase64(text, out), korr::Exception);
        EXPECT_EQ(out, "kept");
    }
}

} // namespace
