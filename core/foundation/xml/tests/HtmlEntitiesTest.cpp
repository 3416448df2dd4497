/*
 * Runs tables of texts through decodeEntities and encodeEntities, then checks that decoding undoes
 * encoding. The two are not mirror images: decoding leaves as it stands whatever it cannot read,
 * and encoding has to number a non-breaking space because "&nbsp;" decodes to a plain one.
 */
#include "core/foundation/xml/HtmlEntities.h"

#include <gtest/gtest.h>

using korr::String;

TEST(HtmlEntities, DecodingReplacesOnlyReadableEntities)
{
    const struct
    {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a &lt; b &amp;&amp; c &#65;&#x42; &bogus;", L"a < b && c AB &bogus;"},
        {L"Tom & Jerry", L"Tom & Jerry"},
        {L"&nbsp;", L" "},
        {L"&apos;&dollar;&quot;&euro;&Omega;&omega;", L"'$\"\u20ac\u03a9\u03c9"},
        {L"&AMP;&Eacute;&eacute;", L"&AMP;\u00c9\u00e9"}, // names are case-sensitive
        {L"&#;&#x;&#12a;&#xZZ;&#X41;", L"&#;&#x;&#12a;&#xZZ;&#X41;"},
        {L"&#x110000;&#99999999999999999999;", L"&#x110000;&#99999999999999999999;"},
        {L"&#x1F600; &#xD83D;&#xDE00;", L"\U0001F600 \U0001F600"},
        // The entity runs to the next ';', whatever lies between.
        {L"fish & chips &amp; peas;", L"fish & chips &amp; peas;"},
        {L"tail &amp", L"tail &amp"},
        {L"&;", L"&;"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.in).toStdString());
        EXPECT_EQ(korr::decodeEntities(String(c.in)), String(c.out));
    }
}

TEST(HtmlEntities, EncodingNamesWhatItCanAndNumbersTheRest)
{
    const struct
    {
        const wchar_t* in;
        // Characters that pass through as they are: with the angle brackets kept, the b tags
        // survive while the accented letter still becomes "&eacute;".
        const wchar_t* keep;
        const wchar_t* out;
    } cases[] = {
        {L"<\u00e9>", L"", L"&lt;&eacute;&gt;"},
        {L"\u2603", L"", L"&#x2603;"},
        {L"\"a\" & 'b' $5", L"", L"&quot;a&quot; &amp; &apos;b&apos; $5"},
        {L"tab\there\r\nbell\x07", L"", L"tab\there\r\nbell&#x7;"},
        {L"\u00a0", L"", L"&#xA0;"}, // no name: "nbsp" stands for a plain space
        {L"\U0001F600", L"", L"&#x1F600;"},
        {L"<b>\u00e9</b>", L"<>/", L"<b>&eacute;</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.out).toStdString());
        EXPECT_EQ(korr::encodeEntities(String(c.in), String(c.keep)), String(c.out));
    }
}

TEST(HtmlEntities, EncodedTextDecodesToTheOriginal)
{
    // Holds a literal "&amp;" so that its "&" has to be encoded once more, to "&amp;amp;", and
    // decoded in a single pass; a second pass would turn it into a bare "&".
    const String text(L"x < y & \"q\" 'r' \u00e9\u00a0\u20ac\U0001F600 \x01 ;&amp;");
    EXPECT_EQ(korr::decodeEntities(korr::encodeEntities(text)), text);
}
