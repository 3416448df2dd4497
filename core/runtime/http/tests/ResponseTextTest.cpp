#include "core/runtime/http/ResponseText.h"

#include <gtest/gtest.h>
#include <string>

using namespace korr::winhttp;

TEST(ResponseText, CharsetOfContentType)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"text/xml", ""},
        {"text/xml; charset=utf-8", "utf-8"},
        {"text/xml;Charset=\"UTF-8\"", "UTF-8"},
        {"text/plain; charset=windows-1252; format=flowed", "windows-1252"},
        {"text/plain; charset=", ""},
    };
    for (const auto& [contentType, charset] : cases)
        EXPECT_EQ(charsetOf(contentType), charset) << contentType;
}

TEST(ResponseText, DecodesByCharset)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* contentType;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        // No header, no charset, and "utf-8" in any case: UTF-8.
        {"", "gr\xC3\xBC\xC3\x9F", L"gr\u00FC\u00DF"},
        {"text/xml", "\xC3\xA9", L"\u00E9"},
        {"text/xml; charset=utf-8", "\xC3\xA9", L"\u00E9"},
        {"text/xml; charset=UTF-8", "\xC3\xA9", L"\u00E9"},
        {"text/xml; charset=uTf-8", "\xC3\xA9", L"\u00E9"},
        // Code page 1252, not UTF-8: 0x80 is the euro sign, 0xE9 e acute.
        {"text/plain; charset=windows-1252", "\x80 caf\xE9", L"\u20AC caf\u00E9"},
        {"text/plain; charset=ISO-8859-1", "caf\xE9", L"caf\u00E9"},
        // Other names use the ANSI code page, UTF-8 here.
        {"text/plain; charset=koi8-r", "\xC3\xA9", L"\u00E9"},
        // UTF-16 little-endian, an odd last byte dropped.
        {"text/plain; charset=utf-16", "A\0\xAC\x20\x41"s, L"A\u20AC"},
        // The text ends at the first zero.
        {"text/plain", "ab\0cd"s, L"ab"},
        {"text/plain; charset=utf-16", "a\0\0\0b\0"s, L"a"},
        // Broken UTF-8 gives replacement characters, not a failure.
        {"text/plain; charset=utf-8", "a\xC3", L"a\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeResponseText(c.contentType, c.bytes).ToStdWstring(), c.text)
            << c.contentType;
}
