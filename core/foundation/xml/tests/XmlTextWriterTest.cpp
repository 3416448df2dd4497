/*
 * Checks the escaping of HTML text against a table of cases, and the code page that a new writer
 * starts with.
 */
#include "core/foundation/xml/XmlTextWriter.h"

#include <gtest/gtest.h>

namespace xml_text_writer_tests {

TEST(XmlTextWriter, EscapesHtmlTextAndKeepsBlanksVisible)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* escaped;
    };
    // Differs from XmlWriterOptions::escape: apostrophes become &apos;, while tabs and characters
    // beyond ASCII stay as they are. In a run of spaces plain ones and references alternate, so
    // the four in "a    b" give plain, &nbsp;, plain, &nbsp;.
    const Case cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"a & <b> 'c' \"d\"", L"a &amp; &lt;b&gt; &apos;c&apos; &quot;d&quot;"},
        {L"one\r\ntwo\tthree", L"one&#xD;&#xA;two\tthree"},
        {L"a  b", L"a &nbsp;b"},
        {L"a   b", L"a &nbsp; b"},
        {L"a    b", L"a &nbsp; &nbsp;b"},
        {L" lead", L"&nbsp;lead"},
        {L"trail ", L"trail&nbsp;"},
        {L" ", L"&nbsp;"},
        {L"  ", L"&nbsp;&nbsp;"},
        {L"\u00B0C", L"\u00B0C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(korr::String(c.text).toUtf8());
        EXPECT_EQ(korr::XmlTextWriter::escapeHtmlText(c.text), korr::String(c.escaped));
    }
    // 65001 is UTF-8.
    EXPECT_EQ(korr::XmlTextWriter().codePage(), 65001);
}

} // namespace xml_text_writer_tests
