#include "core/foundation/xml/XmlCharRefs.h"

#include "core/foundation/xml/HtmlEntities.h"
#include "core/foundation/xml/XmlDoc.h"
#include "core/foundation/xml/XmlText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using korr::String;

namespace {

// The body between '&' and ';' as findReferenceEnd sees it in `text` (which
// starts just after the '&'); nullopt when it finds no end.
std::optional<std::string> bodyOf(std::string_view text)
{
    const char* end = korr::xml::findReferenceEnd(text.data(), text.data() + text.size());
    if (!end)
        return std::nullopt;
    return std::string(text.data(), static_cast<std::size_t>(end - text.data()));
}

// What the compact document reads from an element holding `text`; nullopt
// when it refuses the text.
std::optional<String> readByXmlDoc(const std::string& text)
{
    korr::XmlDoc doc;
    const std::string xml = "<a v=\"" + text + "\"/>";
    if (!doc.loadBytes(xml.data(), xml.data() + xml.size()).ok)
        return std::nullopt;
    return doc.value(doc.firstAttribute(doc.firstChild(0)));
}

} // namespace

TEST(XmlCharRefs, ReferenceEndsAtItsSemicolonWithinTheLongestBody)
{
    const struct
    {
        std::string_view text;
        std::optional<std::string> body;
    } cases[] = {
        {"amp; x;", "amp"},
        {"thetasym;", "thetasym"},
        {"thetasyms;", std::nullopt}, // no name is longer than eight
        {"#x10FFFF;", "#x10FFFF"},
        {"#1114111;", "#1114111"},
        {"#11141110;", std::nullopt},
        // Leading zeros do not count: XML allows any number of them.
        {"#x0000000000000041;", "#x0000000000000041"},
        {"#0000000000000000000000000000000000000001114111;",
         "#0000000000000000000000000000000000000001114111"},
        {"#x000;", "#x000"},
        {"x0000000000;", std::nullopt}, // only after "#" or "#x"
        {"a&b;", "a&b"},
        {";", ""},
        {"amp", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyOf(c.text), c.body) << c.text;
}

TEST(XmlCharRefs, NumericReferenceCodes)
{
    const struct
    {
        std::wstring_view body;
        long code;
    } cases[] = {
        {L"#65", 65},
        {L"#x41", 0x41},
        {L"#x4a", 0x4A},
        {L"#x4A", 0x4A},
        {L"#x10FFFF", 0x10FFFF},
        {L"#x0000000000000041", 0x41},
        {L"#0", 0},
        {L"#x110000", -1},
        {L"#99999999999999999999", -1},
        {L"#X41", -1}, // the x is lower-case
        {L"#", -1},
        {L"#x", -1},
        {L"#12a", -1},
        {L"#-1", -1},
        {L"#\u0661", -1}, // only ASCII digits
        {L"amp", -1},
        {L"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(korr::xml::numericReferenceCode(c.body), c.code) << String(c.body);
        const std::string narrow(c.body.begin(), c.body.end());
        if (String(c.body).IsAscii()) {
            EXPECT_EQ(korr::xml::numericReferenceCode(narrow), c.code) << narrow;
        }
    }
}

// The compact document, the DOM reader and the HTML entity decoder read
// references alike; they differ only in what they do with one they cannot
// read (the document refuses the text, the others keep it as it stands).
TEST(XmlCharRefs, EveryReaderTakesTheSameReferences)
{
    const struct
    {
        const char* text;
        const wchar_t* decoded; // null: no reader decodes it
    } cases[] = {
        {"&#x41;&#66;", L"AB"},
        {"&#x0000000000000041;", L"A"},
        {"&#000000000000000000066;", L"B"},
        {"&#x0010FFFF;", L"\U0010FFFF"},
        {"&thetasym;&euro;&dollar;", L"\u03D1\u20AC$"},
        {"&#x110000;", nullptr},
        {"&#11141110;", nullptr},
        {"&bogus;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const String text = String::fromUtf8(c.text);
        const std::optional<String> doc = readByXmlDoc(c.text);
        if (c.decoded) {
            EXPECT_EQ(doc, String(c.decoded));
            EXPECT_EQ(korr::XmlWriterOptions::normaliseAndDecode(text), String(c.decoded));
            EXPECT_EQ(korr::decodeEntities(text), String(c.decoded));
        } else {
            EXPECT_EQ(doc, std::nullopt);
            EXPECT_EQ(korr::XmlWriterOptions::normaliseAndDecode(text), text);
            EXPECT_EQ(korr::decodeEntities(text), text);
        }
    }
}
