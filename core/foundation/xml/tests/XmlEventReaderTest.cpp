/*
 * Feeds short XML texts to the event reader and checks what comes out: the events, then the
 * message and place of a fault, then an exception thrown by the handler itself. A recording
 * handler flattens the callbacks into one string, so a wrong order, a missing event and a wrong
 * value all show in a single comparison. The log is only appended to, which is why the loops make
 * a new recorder for every case.
 */
#include "core/foundation/xml/XmlEventReader.h"

#include <gtest/gtest.h>

#include <string>

namespace xml_event_reader_tests {

// Writes every event as one line: "<name a=v ...", "text:...", "</name".
class Recorder : public korr::xml::XmlEventHandler
{
public:
    void startElement(std::string_view name,
                      std::span<const korr::xml::XmlEventAttribute> attributes) override
    {
        log += "<" + std::string(name);
        for (const auto& a : attributes)
            log += " " + std::string(a.name) + "=" + std::string(a.value);
        log += "\n";
    }
    void characterData(std::string_view text) override
    {
        log += "text:" + std::string(text) + "\n";
    }
    void endElement(std::string_view name) override { log += "</" + std::string(name) + "\n"; }

    std::string log;
};

TEST(XmlEventReader, EventsInDocumentOrder)
{
    struct Case
    {
        // The declaration, document type and comment of the second case leave no trace in the log.
        // CDATA arrives as ordinary character data, with "&amp;" inside it not decoded.
        const char* xml;
        const char* events;
    };
    const Case cases[] = {
        {"<a x='1' y=\"2\" z='3'><b/>t</a>", "<a x=1 y=2 z=3\n<b\n</b\ntext:t\n</a\n"},
        {"\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE svg><!-- c --><a/>", "<a\n</a\n"},
        {"<a v='&lt;&amp;&gt;&apos;&quot;&#65;&#x42;&#x20AC;'>x &amp; y</a>",
         "<a v=<&>'\"AB\xE2\x82\xAC\ntext:x & y\n</a\n"},
        {"<a><![CDATA[<b>&amp;]]></a>", "<a\ntext:<b>&amp;\n</a\n"},
        {"<svg:a xlink:href='#g'/>", "<svg:a xlink:href=#g\n</svg:a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Recorder recorder;
        const korr::XmlParseResult result = korr::xml::readXmlEvents(c.xml, recorder);
        EXPECT_TRUE(result.ok) << result.message.toUtf8();
        EXPECT_EQ(recorder.log, c.events);
    }
}

TEST(XmlEventReader, FaultsWithLineAndColumn)
{
    struct Case
    {
        const char* xml;
        const char* message;
        // Lines count from 1, columns from 0. A wrong end tag is placed at its name: in
        // "<a><b></a>" the "</" takes columns 6 and 7, so the fault is at 8. The name in the
        // message is the end tag's, not that of the open element b.
        unsigned line, column;
    };
    const Case cases[] = {
        {"<a><b></a>", "End tag does not match start tag (a)", 1, 8},
        {"<a/></a>", "Too many end tags (a)", 1, 6},
        {"<a>\n<b x='1></b></a>", "Parse Failure", 2, 16}, // the end of the text
        {"<a>\n  &nbsp;</a>", "Unknown character reference", 2, 2},
        {"<a v='&#0;'/>", "Unknown character reference", 1, 6},
        {"<a>", "Parse Failure", 1, 3},
        {"text", "Parse Failure", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Recorder recorder;
        const korr::XmlParseResult result = korr::xml::readXmlEvents(c.xml, recorder);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message.toUtf8(), c.message);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.column, c.column);
    }
}

TEST(XmlEventReader, HandlerExceptionsPassThrough)
{
    struct Refuser : Recorder
    {
        // "<a/>" has no end tag of its own, yet it produces this call. The exception must reach
        // the caller with its type unchanged instead of becoming a result with ok false.
        void endElement(std::string_view) override { throw std::runtime_error("refused"); }
    } refuser;
    EXPECT_THROW(korr::xml::readXmlEvents("<a/>", refuser), std::runtime_error);
}

} // namespace xml_event_reader_tests
