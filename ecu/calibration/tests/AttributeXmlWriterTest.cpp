/*
 * Checks the attribute writer against the general XML archive by running the same calls through
 * both and comparing the texts, so no expected XML is spelled out here. The first two tests cover
 * log maps and nested elements, where the writer must match exactly and report nothing
 * unsupported. The last test feeds it calls it must flag instead, and there only the flag is
 * checked, not the text.
 */
#include "ecu/calibration/AttributeXmlWriter.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace attribute_xml_writer_test {

using Body = std::function<void(korr::Archive&)>;

// What the XML archive writes for the same calls, as UTF-16 units.
std::u16string throughArchiveXml(const Body& body)
{
    // A fresh archive per call, so nothing carries over from one comparison to the next.
    korr::ArchiveXml archive(korr::ArchiveWrite);
    body(archive);
    korr::String text;
    archive.writeToString(text, false);
    return text.toUtf16();
}

// Takes the base archive type, so the writer under test and the XML archive go through identical
// calls.
void writeLogMap(vellora::LogMap& logMap, korr::Archive& archive)
{
    if (archive.beginElement(L"logmap")) {
        logMap.serialize(archive);
        archive.endElement();
    }
}

// Names that take every branch of the escaping: markup characters, spaces
// at either end and in runs, control characters, characters with and
// without entity names, and one beyond the 16-bit range.
const wchar_t* const kNames[] = {
    L"LM0",
    L"",
    L" leading",
    L"trailing ",
    L"two  and   three    spaces",
    L" ",
    L"a\"b&c<d>e'f",
    L"tab\tline\nreturn\r",
    L"\x01\x1F\x7F",
    L"caf\u00E9 \u00FC\u00DF \u00A0nbsp \u2013 \u20AC",
    L"\uFFFF\uE000",
    L"emoji \U0001F600 end",
};

TEST(AttributeXmlWriter, WritesALogMapAsTheXmlArchiveDoes)
{
    vellora::Vdf vdf;
    vellora::Map* base = vdf.createMap();
    base->setName("Base <map>");
    vellora::Parameter* logged = vdf.createParameter();
    logged->setName("Logged & co");
    vellora::Parameter* secondary = vdf.createParameter();
    secondary->setName("  Second");
    vellora::AttributeXmlWriter writer;
    int index = 0;
    // The index varies the other attributes along with the name, so each round combines a
    // different name with different values. It runs from 0 to 11, one round per entry of `kNames`.
    for (const wchar_t* name : kNames) {
        SCOPED_TRACE(index);
        vellora::LogMap* logMap = vdf.createLogMap();
        logMap->setName(korr::String(name));
        logMap->setBaseMap(base);
        logMap->setLoggedParameter(logged);
        // Odd rounds have a secondary parameter and even rounds leave it unset, so both forms are
        // compared.
        if (index % 2)
            logMap->setSecondaryParameter(secondary);
        logMap->setRemoveTime(index * 37);
        // Covers numbers that are awkward to print. Round 0 has NaN as minimum and infinity as
        // maximum; round 1 has -0.1 and 5e299. NaN returns every third round, infinity every
        // fourth.
        logMap->setSecondaryMinimum(index % 3 ? -0.1 * index : std::nan(""));
        logMap->setSecondaryMaximum(index % 4 ? 1e300 / (index + 1) : HUGE_VAL);
        logMap->setTertiaryMinimum(-HUGE_VAL);
        logMap->setUseModifierMap(index % 2 == 0);
        logMap->setFilterType(index % 3);
        // One writer for all: each text starts afresh.
        writer.reset();
        writeLogMap(*logMap, writer);
        // Checked apart from the text, because a caller uses the writer's text only while this
        // flag is off.
        EXPECT_FALSE(writer.unsupported());
        EXPECT_EQ(writer.text(),
                  throughArchiveXml([&](korr::Archive& a) { writeLogMap(*logMap, a); }));
        ++index;
    }
}

TEST(AttributeXmlWriter, NestedAndSiblingElementsMatchTheXmlArchive)
{
    // Covers the shapes that differ in how a tag is closed: `inner` has an attribute and a child,
    // `deepest` and `empty` have neither, and `second` follows `outer` at the top level, after the
    // nesting has returned to zero.
    const Body body = [](korr::Archive& a) {
        a.beginElement(L"outer");
        korr::String value(L"v 1");
        korr::transferAttribute(a, L"first", value);
        a.beginElement(L"inner");
        std::int32_t number = -42;
        korr::transferAttribute(a, L"n", number);
        a.beginElement(L"deepest");
        a.endElement();
        a.endElement();
        a.beginElement(L"empty");
        a.endElement();
        a.endElement();
        a.beginElement(L"second");
        a.endElement();
    };
    vellora::AttributeXmlWriter writer;
    body(writer);
    EXPECT_FALSE(writer.unsupported());
    EXPECT_EQ(writer.text(), throughArchiveXml(body));
}

// Calls the writer cannot write as the document would hold them: the
// caller then takes the XML archive.
TEST(AttributeXmlWriter, WhatItDoesNotWriteMarksItUnsupported)
{
    // Each body contains one offending call or pair of calls; the element and attribute calls
    // around it are of the kinds the tests above show to be supported. A failure therefore points
    // at the case named in `what`.
    const struct
    {
        const char* what;
        Body body;
    } cases[] = {
        {"text content",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             a.writeText(korr::String(L"content"));
             a.endElement();
         }},
        {"an unnamed attribute",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             korr::String value(L"x");
             korr::transferAttribute(a, L"", value);
             a.endElement();
         }},
        {"an attribute given twice",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             korr::String value(L"x");
             korr::transferAttribute(a, L"a", value);
             // XML allows an attribute name only once per element, so the repeat is an error even
             // with an equal value.
             korr::transferAttribute(a, L"a", value);
             a.endElement();
         }},
        {"two values in one attribute",
         [](korr::Archive& a) {
             // The attribute object lives to the end of the lambda, so the element is left open;
             // the reset at the start of the next round clears that away.
             a.beginElement(L"e");
             korr::ArchiveAttribute attribute(L"a", a);
             a.writeText(korr::String(L"1"));
             a.writeText(korr::String(L"2"));
         }},
        {"an attribute after a child element",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             a.beginElement(L"child");
             a.endElement();
             // Attributes belong in the start tag, which is already finished once a child has been
             // written, even though `e` itself is still open.
             korr::String value(L"x");
             korr::transferAttribute(a, L"late", value);
             a.endElement();
         }},
        {"an attribute outside any element",
         [](korr::Archive& a) {
             // No element has been begun, so there is no start tag to hold the attribute.
             korr::String value(L"x");
             korr::transferAttribute(a, L"a", value);
         }},
        {"CDATA",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             a.beginCData();
             a.writeText(korr::String(L"c"));
             a.endCData();
             a.endElement();
         }},
        {"a comment",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             a.writeComment(korr::String(L"note"));
             a.endElement();
         }},
        {"an element closed twice",
         [](korr::Archive& a) {
             a.beginElement(L"e");
             a.endElement();
             // The first call closed the only open element, leaving this one without a partner.
             a.endElement();
         }},
    };
    vellora::AttributeXmlWriter writer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writer.reset();
        // From the second round on, the previous case has left the flag set. This proves that
        // `reset` clears it, and that the flag seen after the body comes from this case alone.
        EXPECT_FALSE(writer.unsupported());
        c.body(writer);
        EXPECT_TRUE(writer.unsupported());
    }
}

} // namespace attribute_xml_writer_test
