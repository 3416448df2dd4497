/*
 * Checks a compact XML document that names its nodes by number and keeps their texts as UTF-8
 * bytes, escaped where needed and addressed by spans. Text goes in through storeText, which
 * returns a span, and that span is then set as a node's name or an attribute's value; reading goes
 * the other way and resolves the references. The tests build or load a document and compare stored
 * bytes, values read or written output, in several cases loading that output again. Node 0 is the
 * document itself when given as a parent and means "none" as an answer.
 */
#include "core/foundation/xml/XmlDoc.h"

#include "core/foundation/archive/ByteOrderMark.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/streams/Stream.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using korr::String;
using korr::XmlDoc;
using korr::XmlDocCursor;

namespace {

// Writes without the XML declaration, so that expected strings hold the elements alone. Indented
// layout is off unless asked for, while a writer left to its defaults has it on, as the end of the
// Layout test shows.
std::string write(const XmlDoc& doc, bool pretty = false)
{
    korr::TStdStringStream stream;
    korr::XmlDocWriter writer(stream);
    writer.writeDeclaration = false;
    writer.pretty = pretty;
    writer.write(doc);
    return stream.take();
}

// Callers pass temporaries and read the document after they are gone, so the document must not
// depend on the buffer given here.
korr::XmlParseResult load(XmlDoc& doc, std::string_view text)
{
    return doc.loadBytes(text.data(), text.data() + text.size());
}

// A document holding one element `e` with the text (or attribute `v`) stored.
struct Stored
{
    XmlDoc doc;
    std::uint32_t node = 0;
    korr::XmlDocSpan span;
};

// Builds element e with one child or attribute. The node is made before its text is stored,
// because storeText escapes by the node's kind: a double quote stays in a Text and becomes
// "&quot;" in an Attribute.
std::unique_ptr<Stored> store(XmlDoc::Kind kind, const String& text)
{
    auto s = std::make_unique<Stored>();
    const std::uint32_t e = s->doc.addChild(0, XmlDoc::Element);
    s->doc.setName(e, s->doc.storeText(e, String(L"e")));
    if (kind == XmlDoc::Attribute) {
        s->node = s->doc.addAttribute(e);
        s->doc.setName(s->node, s->doc.storeText(s->node, String(L"v")));
        s->span = s->doc.storeText(s->node, text);
        s->doc.setAttributeValue(s->node, s->span);
    } else {
        s->node = s->doc.addChild(e, kind);
        s->span = s->doc.storeText(s->node, text);
        s->doc.setName(s->node, s->span);
    }
    return s;
}

} // namespace

TEST(XmlDoc, StoredFormAndReadingBack)
{
    struct Case
    {
        XmlDoc::Kind kind;
        const wchar_t* text;
        // The bytes as stored. Loading collapses runs of blanks, so of the three blanks in the
        // third case the middle one is stored as "&nbsp;", which reads back as a plain blank and
        // keeps all three.
        const char* stored;
        bool escaped;
    } cases[] = {
        {XmlDoc::Text, L"a<b>&c", "a&lt;b&gt;&amp;c", true},
        {XmlDoc::Text, L"plain text", "plain text", false},
        {XmlDoc::Text, L"a   b", "a &nbsp; b", true},
        {XmlDoc::Text, L"say \"hi\", it's", "say \"hi\", it's", false},
        {XmlDoc::Attribute, L"say \"hi\", it's", "say &quot;hi&quot;, it&apos;s", true},
        {XmlDoc::Text, L"l1\nl2\tx\r", "l1&#xA;l2&#x9;x&#xD;", true},
        // Spaces at the ends survive the trimming of escaped text.
        {XmlDoc::Text, L" <a> ", "&nbsp;&lt;a&gt;&nbsp;", true},
        {XmlDoc::Attribute, L"  ", "&nbsp;&nbsp;", true},
        {XmlDoc::Text, L"caf\u00E9 \U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80", false},
    };
    for (const auto& c : cases) {
        auto s = store(c.kind, c.text);
        EXPECT_EQ(s->doc.bytes(s->span), c.stored) << String(c.text);
        EXPECT_EQ((s->doc.flags(s->node) & XmlDoc::Escaped) != 0, c.escaped) << String(c.text);
        EXPECT_EQ(s->doc.readText(s->node, s->span), c.text) << String(c.text);

        // The same after writing and loading the text again.
        XmlDoc back;
        ASSERT_TRUE(load(back, write(s->doc)).ok) << write(s->doc);
        const std::uint32_t e = back.firstChild(0);
        const std::uint32_t node =
            c.kind == XmlDoc::Attribute ? back.firstAttribute(e) : back.firstChild(e);
        if (c.kind == XmlDoc::Attribute)
            EXPECT_EQ(back.value(node), c.text) << write(s->doc);
        else
            EXPECT_EQ(back.name(node), c.text) << write(s->doc);
    }
}

TEST(XmlDoc, CDataIsSplitAroundItsEndMarker)
{
    auto s = store(XmlDoc::CData, L"x]]>y]]]>");
    // Each "]]>" is cut between "]]" and ">": one section ends there and another begins. That
    // makes three sections, "x]]", ">y]]]" and ">", and the loop below joins them again.
    EXPECT_EQ(s->doc.bytes(s->span), "x]]]]><![CDATA[>y]]]]]><![CDATA[>");
    const std::string text = write(s->doc);
    EXPECT_EQ(text, "<e><![CDATA[x]]]]><![CDATA[>y]]]]]><![CDATA[>]]></e>");

    XmlDoc back;
    ASSERT_TRUE(load(back, text).ok);
    String joined;
    for (std::uint32_t n = back.firstChild(back.firstChild(0)); n; n = back.nextSibling(n)) {
        EXPECT_EQ(back.kind(n), XmlDoc::CData);
        joined += back.name(n);
    }
    EXPECT_EQ(joined, L"x]]>y]]]>");
}

TEST(XmlDoc, PreservedWhitespace)
{
    XmlDoc doc;
    // Must come before addChild: a node gets the Pre flag when it is added, and storeText goes by
    // it. Then only markup is escaped; newline and tab stay as bytes instead of becoming "&#xA;"
    // and "&#x9;".
    doc.setPreserveWhitespace(true);
    const std::uint32_t e = doc.addChild(0, XmlDoc::Element);
    doc.setName(e, doc.storeText(e, String(L"e")));
    const std::uint32_t t = doc.addChild(e, XmlDoc::Text);
    EXPECT_TRUE(doc.flags(t) & XmlDoc::Pre);
    const korr::XmlDocSpan span = doc.storeText(t, String(L"  a\n\tb &c "));
    doc.setName(t, span);
    EXPECT_EQ(doc.bytes(span), "  a\n\tb &amp;c ");
    EXPECT_EQ(doc.readText(t, span), L"  a\n\tb &c ");
}

TEST(XmlDoc, TextThatCannotBeStored)
{
    XmlDoc doc;
    const std::uint32_t t = doc.addChild(0, XmlDoc::Text);
    EXPECT_THROW(doc.storeText(t, String(1, wchar_t(0xD800))), korr::parsers::EncodingException);
    EXPECT_THROW(doc.storeText(t, String(1, wchar_t(0x110000))), korr::parsers::EncodingException);
    // 0xC3 opens a two-byte sequence, but "(" cannot continue it.
    EXPECT_THROW(doc.storeText(t, std::string_view("ok \xC3(")), korr::Exception);
    EXPECT_EQ(doc.bytes(doc.storeText(t, "<\xC3\xA9>")), "&lt;\xC3\xA9&gt;");
    EXPECT_EQ(doc.bytes(doc.storeText(t, L"<\u00E9>")), "&lt;\xC3\xA9&gt;");
}

TEST(XmlDoc, ParsesReferencesInPlace)
{
    XmlDoc doc;
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- c -->\n"
                             "<r a=\"1\" b='x\"y' c=u d e = \" p  q \">"
                             "<t>  x  &amp;  &#x41;&#66;&AMP;&eacute;&#xD83D;&#xDE00; </t>"
                             "<u>plain\nline</u></r>";
    ASSERT_TRUE(load(doc, text).ok);
    std::uint32_t r = doc.firstChild(0);
    ASSERT_EQ(doc.kind(r), XmlDoc::Comment);
    r = doc.nextSibling(r);
    ASSERT_TRUE(doc.nameEquals(r, "r"));

    EXPECT_EQ(doc.value(doc.findAttribute(r, "b")), L"x\"y");
    EXPECT_TRUE(doc.flags(doc.findAttribute(r, "b")) & XmlDoc::SingleQuoted);
    EXPECT_EQ(doc.value(doc.findAttribute(r, "c")), L"u");
    // After d comes a blank and another name instead of "=", so d has no value at all, which is
    // not the same as an empty one.
    const std::uint32_t d = doc.findAttribute(r, "d");
    EXPECT_TRUE(doc.flags(d) & XmlDoc::NoValue);
    EXPECT_FALSE(doc.hasValue(d));
    EXPECT_EQ(doc.value(doc.findAttribute(r, "e")), L"p q");
    EXPECT_EQ(doc.findAttribute(r, "zz"), 0u);

    // Names and texts lie in the loaded bytes.
    const std::uint32_t t = doc.firstChild(r);
    EXPECT_EQ(doc.bytes(doc.nameSpan(t)), "t");
    const std::uint32_t tx = doc.firstChild(t);
    // Blanks are collapsed and trimmed, "&AMP;" is read like "&amp;", and the two surrogate
    // references join into one character.
    EXPECT_EQ(doc.name(tx), L"x & AB&\u00E9\U0001F600");
    const std::uint32_t u = doc.firstChild(doc.nextSibling(t));
    EXPECT_FALSE(doc.flags(u) & XmlDoc::Escaped);
    EXPECT_EQ(doc.name(u), L"plain\nline");

    // Attributes are kept newest first.
    EXPECT_TRUE(doc.nameEquals(doc.firstAttribute(r), "e"));
}

TEST(XmlDoc, ParseFailures)
{
    struct Case
    {
        const char* text;
        // Where no ";" ends a reference within reach, the message quotes the text from the "&" on:
        // to the end of the input for AT&T, cut after 12 characters for the long name.
        const wchar_t* message;
        std::uint32_t line;
        // Lines count from 1, columns from 0: in the AT&T case the "&" has five characters before
        // it, hence column 5.
        std::uint32_t column;
    } cases[] = {
        {"<a>", L"Parse Failure", 1, 3},
        {"<a>\n<b c='1'd='2'/></a>", L"Parse Failure", 2, 8},
        {"<a>x &foo; y</a>", L"Unknown character reference (&foo;)", 1, 5},
        {"<a v='&#0;'/>", L"Unknown character reference (&#0;)", 1, 6},
        {"<a>AT&T</a>", L"Unknown character reference (&T</a>)", 1, 5},
        {"<a>&verylongname;</a>", L"Unknown character reference (&verylongnam)", 1, 3},
        {"<a>&;</a>", L"Unknown character reference (&;)", 1, 3},
    };
    for (const auto& c : cases) {
        XmlDoc doc;
        const korr::XmlParseResult result = load(doc, c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.message, c.message) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(result.column, c.column) << c.text;
    }
}

TEST(XmlDoc, EndTagsAreChecked)
{
    XmlDoc doc;
    try {
        load(doc, "<a>\n <b></c></a>");
        FAIL() << "no exception";
    } catch (const korr::XmlDocException& e) {
        EXPECT_EQ(e.message(), L"End tag does not match start tag (c)");
        EXPECT_FALSE(e.result().ok);
        EXPECT_EQ(e.result().line, 2u);
        EXPECT_EQ(e.result().column, 6u);
    }
    try {
        load(doc, "<a/></x>");
        FAIL() << "no exception";
    } catch (const korr::XmlDocException& e) {
        EXPECT_EQ(e.message(), L"Too many end tags (x)");
    }
}

TEST(XmlDoc, Limits)
{
    XmlDoc doc;
    std::string deep;
    for (int i = 0; i < 1025; ++i)
        deep += "<e>";
    const korr::XmlParseResult tooDeep = load(doc, deep);
    EXPECT_FALSE(tooDeep.ok);
    EXPECT_EQ(tooDeep.message, L"Elements nested too deeply");

    // 65536 bytes are one too many, and 65535 pass below: a name's length has to fit 16 bits.
    const std::string longName = "<" + std::string(0x10000, 'n') + "/>";
    const korr::XmlParseResult tooLong = load(doc, longName);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.message, L"Name too long");
    EXPECT_TRUE(load(doc, "<" + std::string(0xFFFF, 'n') + "/>").ok);
}

TEST(XmlDoc, WhitespaceOnlyTextIsKeptInPre)
{
    XmlDoc doc;
    ASSERT_TRUE(load(doc, "<r> <pre> \n </pre> <x> </x></r>").ok);
    const std::uint32_t r = doc.firstChild(0);
    // The element pre is the first child although a blank stands before it: text made of blanks
    // alone is dropped outside pre, here also between the elements and inside x.
    const std::uint32_t pre = doc.firstChild(r);
    EXPECT_TRUE(doc.flags(pre) & XmlDoc::Pre);
    const std::uint32_t kept = doc.firstChild(pre);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(doc.bytes(doc.nameSpan(kept)), " \n ");
    EXPECT_EQ(doc.firstChild(doc.nextSibling(pre)), 0u);
}

TEST(XmlDoc, ReadingBrokenStoredText)
{
    XmlDoc doc;
    // Loading takes the stray byte 0xFF without complaint; the error comes when the text is
    // decoded.
    ASSERT_TRUE(load(doc, "<a>&amp;\xFF</a>").ok);
    const std::uint32_t t = doc.firstChild(doc.firstChild(0));
    EXPECT_THROW(doc.name(t), korr::Exception);
}

TEST(XmlDocWriter, Layout)
{
    XmlDoc doc;
    ASSERT_TRUE(
        load(doc, "<r z='1' a=\"2\" m><a>t</a><b><c/><!--n--><![CDATA[d]]></b>mixed</r>").ok);
    // An element holding text alone stays on one line. The text "mixed" gets no indent and no line
    // break before the end tag, since added blanks would become part of it.
    EXPECT_EQ(write(doc, true), "<r z=\"1\" a=\"2\" m>\n"
                                "\t<a>t</a>\n"
                                "\t<b>\n"
                                "\t\t<c/>\n"
                                "\t\t<!--n-->\n"
                                "\t\t<![CDATA[d]]>\n"
                                "\t</b>\n"
                                "mixed</r>\n");
    EXPECT_EQ(write(doc), "<r z=\"1\" a=\"2\" m><a>t</a><b><c/><!--n--><![CDATA[d]]></b>mixed</r>");

    korr::TStdStringStream stream;
    korr::XmlDocWriter writer(stream);
    writer.indentChar = ' ';
    writer.indentCount = 2;
    XmlDoc small;
    ASSERT_TRUE(load(small, "<r><a/></r>").ok);
    writer.write(small);
    EXPECT_EQ(stream.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                            "<r>\n  <a/>\n</r>\n");
}

TEST(XmlDocWriter, AttributesKeepTheirOrderAndStayValid)
{
    XmlDoc doc;
    // A single-quoted value may hold '"', and a quoted value '<': both are
    // escaped again when written inside double quotes.
    ASSERT_TRUE(load(doc, "<r b='say \"x\"' a=\"1<2\"/>").ok);
    const std::uint32_t r = doc.firstChild(0);
    // firstAttribute starts at the newest, yet the writer puts attributes out in the order they
    // were added, so c comes after b and a.
    const std::uint32_t added = doc.addAttribute(r);
    doc.setName(added, doc.storeText(added, String(L"c")));
    doc.setAttributeValue(added, doc.storeText(added, String(L"it's")));
    const std::uint32_t empty = doc.addAttribute(r);
    doc.setName(empty, doc.storeText(empty, String(L"d")));
    doc.setAttributeValue(empty, doc.storeText(empty, String()));

    const std::string text = write(doc);
    EXPECT_EQ(text, "<r b=\"say &quot;x&quot;\" a=\"1&lt;2\" c=\"it&apos;s\" d=\"\"/>");
    XmlDoc back;
    ASSERT_TRUE(load(back, text).ok);
    EXPECT_EQ(back.value(back.findAttribute(back.firstChild(0), "b")), L"say \"x\"");
    EXPECT_EQ(back.value(back.findAttribute(back.firstChild(0), "a")), L"1<2");
    EXPECT_EQ(write(back), text);
}

TEST(XmlDoc, BuildingErrors)
{
    XmlDoc doc;
    const std::uint32_t t = doc.addChild(0, XmlDoc::Text);
    EXPECT_THROW(doc.addChild(t, XmlDoc::Element), korr::Exception);
    EXPECT_THROW(doc.addAttribute(t), korr::Exception);
    EXPECT_THROW(doc.setAttributeValue(t, 1, 0), korr::Exception);
    EXPECT_THROW(doc.setName(doc.addChild(0, XmlDoc::Element), 1, 0x10000),
                 korr::narrow_cast_error);
}

TEST(XmlDoc, CopySubtree)
{
    XmlDoc source;
    const std::string text = "<r><s k='1' j=\"2\">a&amp;b<i/><![CDATA[c]]><!--d--></s></r>";
    ASSERT_TRUE(load(source, text).ok);
    const std::uint32_t s = source.firstChild(source.firstChild(0));

    XmlDoc target;
    const std::uint32_t e = target.addChild(0, XmlDoc::Element);
    target.setName(e, target.storeText(e, String(L"s")));
    // Copies what is inside s, its attributes and children, not s itself; that is why e got its
    // own name first.
    target.copySubtree(e, source, s);
    EXPECT_EQ(write(target), "<s k=\"1\" j=\"2\">a&amp;b<i/><![CDATA[c]]><!--d--></s>");
    EXPECT_EQ(target.name(target.firstChild(e)), L"a&b");

    // Into the same document, under the copied node itself.
    source.copySubtree(s, source, s);
    // The added nodes lie under the node being copied, so the copy has to stop at what was there
    // at the start, or it would go on forever. Attributes are appended without merging equal
    // names: k and j appear twice.
    EXPECT_EQ(write(source),
              "<r><s k=\"1\" j=\"2\" k=\"1\" j=\"2\">a&amp;b<i/><![CDATA[c]]><!--d-->"
              "a&amp;b<i/><![CDATA[c]]><!--d--></s></r>");
}

TEST(XmlDoc, LoadingFiles)
{
    korr::testing::TempDir dir;
    // Binary mode keeps the bytes as given on platforms that translate newlines. The temporary
    // stream is closed at the end of its statement, so the file is complete when the path is
    // returned.
    auto file = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return String((dir / name).string());
    };
    XmlDoc doc;
    EXPECT_TRUE(doc.loadFile(file("plain.xml", "<a>x</a>")).ok);
    EXPECT_TRUE(doc.loadFile(file("bom.xml", "\xEF\xBB\xBF<a>\xC3\xA9</a>")).ok);
    EXPECT_EQ(doc.name(doc.firstChild(doc.firstChild(0))), L"\u00E9");

    // The length is given because the text has zero bytes, at the first of which a plain C string
    // would end: a two-byte mark and four UTF-16 characters make 10.
    const String utf16 = file("utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10));
    try {
        doc.loadFile(utf16);
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(),
                  String(L"Unsupported character encoding in file \"") + utf16 + L"\"");
    }

    // A stream is read from where it stands.
    korr::TStdStringStream stream(std::string("junk<a>x</a>"));
    stream.seek(4, korr::TStream::FromStart);
    ASSERT_TRUE(doc.loadStream(stream).ok);
    EXPECT_EQ(doc.name(doc.firstChild(doc.firstChild(0))), L"x");
}

TEST(XmlDocCursor, ReadsAndBuilds)
{
    XmlDoc doc;
    ASSERT_TRUE(load(doc, "<r><i n='1'/><j n='a'/><i n='2'/><![CDATA[x]]><i n='3'/></r>").ok);
    XmlDocCursor cursor(doc);
    ASSERT_TRUE(cursor.enterChild("r"));
    std::string seen;
    // Each name has its own place under r: the second j fails without moving i, which still finds
    // 3 next. After a failure the cursor is still on r, so up() is called on success only.
    for (const char* name : {"i", "j", "i", "j", "i", "i"}) {
        if (cursor.enterNextNamed(name)) {
            seen += doc.bytes(doc.valueSpan(cursor.findAttribute("n")));
            cursor.up();
        } else {
            seen += '-';
        }
    }
    EXPECT_EQ(seen, "1a2-3-");

    ASSERT_TRUE(cursor.enterFirstCData());
    EXPECT_EQ(doc.name(cursor.current()), L"x");
    EXPECT_TRUE(cursor.nextSibling());
    EXPECT_FALSE(cursor.nextSibling());
    EXPECT_TRUE(cursor.up());
    EXPECT_FALSE(cursor.next()); // the child visited last was the last one

    XmlDoc built;
    XmlDocCursor writer(built);
    std::uint32_t e = writer.addChildAndEnter(XmlDoc::Element);
    built.setName(e, built.storeText(e, String(L"root")));
    for (int i = 0; i < 3; ++i) {
        e = writer.addChildAndEnter(XmlDoc::Element);
        built.setName(e, built.storeText(e, String(L"item")));
        const std::uint32_t t = writer.addChildAndEnter(XmlDoc::Text);
        built.setName(t, built.storeText(t, String(std::to_string(i))));
        // One step from the text to item, one from item to root; without the second, the next item
        // would be nested in this one.
        writer.up();
        writer.up();
    }
    EXPECT_EQ(write(built), "<root><item>0</item><item>1</item><item>2</item></root>");

    korr::XmlDocChildIterator items(built, built.firstChild(0), "item");
    int count = 0;
    while (items.next())
        ++count;
    EXPECT_EQ(count, 3);
}

TEST(ByteOrderMark, Detection)
{
    struct Case
    {
        std::string bytes;
        // Code page numbers: 12000 and 12001 are UTF-32, 1200 and 1201 UTF-16, little-endian
        // first, and 65001 is UTF-8; 28591, Latin-1, is the answer without a mark. FF FE 00 00
        // also begins with the UTF-16 mark FF FE, so the longer mark has to win.
        std::int32_t codePage;
        // Just past the mark, or 0 without one: after the incomplete EF BB the stream is back at
        // the start.
        std::uint64_t position;
    } cases[] = {
        {std::string("\xFF\xFE\x00\x00", 4), 12000, 4},
        {std::string("\xFF\xFE\x41\x00", 4), 1200, 2},
        {std::string("\xFF\xFE", 2), 1200, 2},
        {std::string("\xFE\xFF\x00\x41", 4), 1201, 2},
        {std::string("\x00\x00\xFE\xFF", 4), 12001, 4},
        {"\xEF\xBB\xBF<a/>", 65001, 3},
        {"\xEF\xBB<a/>", 28591, 0},
        {"<a/>", 28591, 0},
        {"", 28591, 0},
    };
    for (const auto& c : cases) {
        korr::TStdStringStream stream(c.bytes);
        EXPECT_EQ(korr::readByteOrderMark(stream), c.codePage) << c.bytes;
        EXPECT_EQ(stream.position(), c.position) << c.bytes;
    }
    // A mark counts only at the start of a stream: from position 1 the call throws and leaves the
    // position alone.
    korr::TStdStringStream moved(std::string("\xEF\xBB\xBFx"));
    moved.seek(1, korr::TStream::FromStart);
    EXPECT_THROW(korr::readByteOrderMark(moved), korr::Exception);
    EXPECT_EQ(moved.position(), 1u);
}
