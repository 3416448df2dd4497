/*
 * Checks the XML text code in both directions: escaping and decoding of strings, parsing into a
 * Dom, writing a Dom as text, and reading and writing streams in a code page. The parser tests
 * look at the tree or at the line and column of the failure; the writer tests compare exact output
 * or read it back and compare the values. Several tests parse into one Dom repeatedly and rely on
 * each parse replacing the earlier tree, so node pointers are fetched again afterwards. The
 * settings of an XmlWriterOptions also carry over from one call to the next within a test.
 */
#include "core/foundation/xml/XmlText.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/streams/Stream.h"

#include <gtest/gtest.h>

#include <string>

using korr::Dom;
using korr::DomElement;
using korr::String;
using korr::XmlWriterOptions;

namespace {

// Null unless the text is the sole child, so a text that was split, or that gained a neighbour,
// does not pass for the expected one. The element keeps ownership of the node.
const korr::DomText* onlyText(const DomElement& element)
{
    return element.childCount() == 1 ? element.firstChild()->asText() : nullptr;
}

// Parses `xml` and returns the root element's first text.
String textOf(const String& xml)
{
    Dom dom;
    // A fatal ASSERT_ would not compile here, since it returns without a value. The function
    // therefore goes on after a failure and falls back to a marker text.
    EXPECT_TRUE(dom.parse(xml).ok) << xml;
    const DomElement* root = dom.rootElement();
    const auto* text = root ? onlyText(*root) : nullptr;
    return text ? text->text() : String(L"<none>");
}

// Without the declaration, the expected strings hold just the markup of the tree.
String writeCompact(const Dom& dom)
{
    XmlWriterOptions options;
    options.setWriteDeclaration(false);
    return options.writeToString(dom);
}

} // namespace

TEST(XmlEscape, CharactersAndSpaces)
{
    struct Case
    {
        const wchar_t* text;
        bool escapeQuote;
        // Reading folds a run of white space into one space, so spaces that would be lost become
        // &nbsp;. In "a   b " the first space stays, the second becomes a reference, the third
        // stays, and the last one is a reference because it ends the text. A text of spaces alone
        // becomes references throughout. As &nbsp; reads back as an ordinary space, a real U+00A0
        // is written as &#xA0;.
        bool protectSpaces;
        const wchar_t* expected;
    } cases[] = {
        {L"", true, true, L""},
        {L"a\"b'c", true, true, L"a&quot;b'c"}, // the apostrophe is never escaped
        {L"a\"b'c", false, true, L"a\"b'c"},
        {L"<&>", false, false, L"&lt;&amp;&gt;"},
        {L"   ", false, true, L"&nbsp;&nbsp;&nbsp;"},
        {L" ", false, true, L"&nbsp;"},
        {L"a  b", false, true, L"a &nbsp;b"},
        {L"a   b ", false, true, L"a &nbsp; b&nbsp;"},
        {L"a  b", false, false, L"a  b"},
        {L"caf\u00E9 \u20AC", false, true, L"caf&eacute; &euro;"},
        {L"\u4E2D\u00A0\x01\x7F", false, true, L"&#x4E2D;&#xA0;&#x1;\x7F"},
        {L"\U0001F600", false, true, L"&#x1F600;"},
        // Line breaks and tabs are references so that they survive reading.
        {L"a\tb\nc\rd", false, true, L"a&#x9;b&#xA;c&#xD;d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlWriterOptions::escape(c.text, c.escapeQuote, c.protectSpaces), c.expected)
            << String(c.text);
    // Behaves like escape with quotes left alone and spaces protected: of the two closing spaces
    // the first stays and the second becomes a reference.
    EXPECT_EQ(XmlWriterOptions::escapeText(L"\"x\"  "), L"\"x\" &nbsp;");
}

TEST(XmlEscape, NormaliseAndDecode)
{
    // White space is folded before references are decoded, so what a reference yields is not
    // folded: "a &nbsp;b" gives two spaces and "&#xA;" a line break. Unknown or malformed
    // references stay as written, as does a number past U+10FFFF. The pair D83D, DE00 gives
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. In the sequence D83D, D83D, DE00, D83D the first
    // half has no partner, the middle two join, and the last is alone.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"&#x41;&#66;", L"AB"},
        {L"&foo; &#xZZ; &#;", L"&foo; &#xZZ; &#;"},
        {L"a\r\n\t  b", L"a b"},
        {L"a &nbsp;b", L"a  b"},
        {L"&#xA;x&#x9;&cr;&lf;&tab;", L"\nx\t\r\n\t"},
        {L"&eacute;&euro;&apos;&dollar;", L"\u00E9\u20AC'$"},
        {L"x & y; &", L"x & y; &"},
        // Decoded once: a reference's result is not decoded again.
        {L"&amp;lt;&amp;amp;", L"&lt;&amp;"},
        {L"&&lt;", L"&<"},
        // The halves of a surrogate pair, as older files hold them.
        {L"&#xD83D;&#xDE00;", L"\U0001F600"},
        // A half alone is no character.
        {L"&#xD83D;x&#xDE00;", L"\uFFFDx\uFFFD"},
        {L"&#xD83D;&#xD83D;&#xDE00;&#xD83D;", L"\uFFFD\U0001F600\uFFFD"},
        {L"&#xD83D;&foo;", L"\uFFFD&foo;"},
        {L"&#x110000;", L"&#x110000;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlWriterOptions::normaliseAndDecode(c.text), c.expected) << String(c.text);
}

TEST(XmlReader, BuildsTheTree)
{
    Dom dom;
    const String xml(L"<?xml version=\"1.0\"?>\n<!DOCTYPE root>\n"
                     L"<root a=\"1\" b = 'x\"y' c=plain >"
                     L"<child>caf&eacute;  &amp;</child>"
                     L"<!--note--><![CDATA[<raw>]]>  <empty/>tail</root>");
    ASSERT_TRUE(dom.parse(xml).ok);
    // The declaration, the document type and the line breaks between them leave no nodes, so the
    // root element is the one child.
    ASSERT_EQ(dom.document().childCount(), 1u);
    DomElement* root = dom.rootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), L"root");
    ASSERT_EQ(root->attributes().size(), 3u);
    EXPECT_EQ(root->attribute(L"b"), L"x\"y");
    // An unquoted value ends at white space, here the blank before '>'.
    EXPECT_EQ(root->attribute(L"c"), L"plain");

    korr::DomNode* n = root->firstChild();
    ASSERT_NE(n->asElement(), nullptr);
    // The two spaces in the source fold into one before &amp; is decoded.
    EXPECT_EQ(onlyText(*n->asElement())->text(), L"caf\u00E9 &");
    n = n->nextSibling();
    ASSERT_NE(n->asComment(), nullptr);
    EXPECT_EQ(n->asComment()->text(), L"note");
    n = n->nextSibling();
    ASSERT_NE(n->asCDATA(), nullptr);
    EXPECT_EQ(n->asCDATA()->text(), L"<raw>");
    n = n->nextSibling(); // the white space before <empty/> is dropped
    ASSERT_NE(n->asElement(), nullptr);
    EXPECT_FALSE(n->hasChildren());
    n = n->nextSibling();
    ASSERT_NE(n->asText(), nullptr);
    EXPECT_EQ(n->asText()->text(), L"tail");
    // This flag decides whether the text is escaped when it is written again, so a text that was
    // decoded on reading has to carry it.
    EXPECT_TRUE(n->asText()->escape);
    EXPECT_EQ(n->nextSibling(), nullptr);
}

TEST(XmlReader, TextRules)
{
    EXPECT_EQ(textOf(L"<a> x </a>"), L" x ");      // not trimmed
    EXPECT_EQ(textOf(L"<a>x\r\n\ty</a>"), L"x y"); // raw line breaks, as older files hold them
    EXPECT_EQ(textOf(L"<a>&#x41;&#66;&bogus;</a>"), L"AB&bogus;");

    Dom dom;
    // The first section ends at the first "]]>", which leaves "x]]" as its content; the second
    // adds ">y". The writer splits a "]]>" in the same place.
    ASSERT_TRUE(dom.parse(L"<a><![CDATA[x]]]]><![CDATA[>y]]></a>").ok);
    const auto* cdata = dom.rootElement()->firstChild()->asCDATA();
    ASSERT_NE(cdata, nullptr);
    EXPECT_EQ(cdata->text(), L"x]]>y"); // the split sections read back as one
    EXPECT_EQ(dom.rootElement()->childCount(), 1u);

    ASSERT_TRUE(dom.parse(L"<a>x<!--c-->y</a>").ok);
    const DomElement* a = dom.rootElement();
    // Unlike adjoining CDATA sections, texts on either side of a comment stay separate nodes.
    ASSERT_EQ(a->childCount(), 3u);
    EXPECT_EQ(a->firstChild()->asText()->text(), L"x");
    EXPECT_EQ(a->lastChild()->asText()->text(), L"y");

    // End tags close the current element whatever their name.
    ASSERT_TRUE(dom.parse(L"<a><b></c><d/></a>").ok);
    // "</c>" closes b, so d becomes the second child of a and not a child of b.
    EXPECT_EQ(dom.rootElement()->childCount(), 2u);
}

TEST(XmlReader, WithoutEscapingValuesStayAsWritten)
{
    XmlWriterOptions options;
    options.setEscapeText(false);
    // With escaping off, both steps of reading a value are skipped: references are not decoded,
    // and the line break and the space after it are not folded.
    const String xml(L"<a b=\"x&amp;&#x9;\">1 &lt;\n 2</a>");
    Dom dom;
    // This overload takes the text as a begin and an end pointer.
    ASSERT_TRUE(options.parse(dom, xml.wc_str(), xml.wc_str() + xml.length()).ok);
    EXPECT_EQ(dom.rootElement()->attribute(L"b"), L"x&amp;&#x9;");
    EXPECT_EQ(onlyText(*dom.rootElement())->text(), L"1 &lt;\n 2");
}

TEST(XmlReader, Attributes)
{
    Dom dom;
    // A repeated name keeps its first place and takes the last value, also
    // past the count where names are looked up by hash.
    String xml(L"<a");
    for (int i = 0; i < 40; ++i)
        xml += String(L" n%1='%1'").arg(i);
    // The loop made n0 to n39, each with its number as value. These three repeat known names, so
    // the count stays at 40: n3 takes x and then z, while n37 takes y.
    xml += L" n3='x' n37='y' n3='z'/>";
    ASSERT_TRUE(dom.parse(xml).ok);
    const auto& attributes = dom.rootElement()->attributes();
    ASSERT_EQ(attributes.size(), 40u);
    EXPECT_EQ(attributes[3].name, L"n3");
    EXPECT_EQ(attributes[3].value, L"z");
    EXPECT_EQ(attributes[37].value, L"y");
    EXPECT_EQ(attributes[39].value, L"39");

    // A name without a value gets an empty one; what follows is read normally.
    ASSERT_TRUE(dom.parse(L"<a b c=\"1\" d/>").ok);
    // Starts as false, so that the check below proves the lookup set it. The flag is what tells an
    // attribute with an empty value from one that is absent.
    bool found = false;
    EXPECT_EQ(dom.rootElement()->attribute(L"b", &found), L"");
    EXPECT_TRUE(found);
    EXPECT_EQ(dom.rootElement()->attribute(L"c"), L"1");
    EXPECT_EQ(dom.rootElement()->attributes().size(), 3u);

    // The tab and the line break each become a space and the two inner spaces fold into one. The
    // ends are not trimmed.
    ASSERT_TRUE(dom.parse(L"<a b=\"\tx  y\n\"/>").ok);
    EXPECT_EQ(dom.rootElement()->attribute(L"b"), L" x y ");
}

TEST(XmlReader, ErrorsAndTheirPlace)
{
    struct Case
    {
        const wchar_t* text;
        // Lines count from 1. The column is the number of characters before the fault in its line:
        // in "<b c=\"1\"d" eight characters come before the d that should have been preceded by
        // white space, so it is 8. A misspelt "<![CDTA[" is placed at the first wrong letter, and
        // text that ends too early at its end.
        std::uint32_t line;
        std::uint32_t column;
    } cases[] = {
        {L"", 1, 0},
        {L"x<a/>", 1, 0},
        {L"<a>", 1, 3},                          // left open: the end of the text
        {L"<a></a></b>", 1, 11},                 // an end tag too many: the end
        {L"</c>x<i>", 1, 8},                     // also when an open element follows
        {L"<a>\r\n<b>", 2, 3},                   // CR is not counted
        {L"<a>\n<b c=\"1\"d=\"2\"/></a>", 2, 8}, // attributes need white space between
        {L"<a>x<?p?>y</a>", 1, 9},               // after an instruction only a tag
        {L"<a b=1>", 1, 6},                      // '>' in an unquoted value
        {L"<a b=<c>", 1, 5},
        {L"<a b=\"1></a>", 1, 12},
        {L"<a><!-- x -- y --></a>", 1, 12}, // "--" inside a comment
        {L"<a><![CDTA[x]]></a>", 1, 8},
        {L"<a><![CDATA[x]></a>", 1, 19},
        {L"<a></ a>", 1, 5},
        {L"<a><1/></a>", 1, 4},
        {L"<a>x</a", 1, 7},
        {L"<a/><?xml version=1?>", 1, 18},
    };
    for (const auto& c : cases) {
        Dom dom;
        const korr::XmlParseResult result = dom.parse(c.text);
        EXPECT_FALSE(result.ok) << String(c.text);
        EXPECT_EQ(result.line, c.line) << String(c.text);
        EXPECT_EQ(result.column, c.column) << String(c.text);
    }
    // A comment, a document type and an instruction may stand around the root.
    Dom dom;
    EXPECT_TRUE(dom.parse(L"<!--a--><!DOCTYPE x><?pi a='1'?><r/><!--b-->").ok);
    // White space alone parses, whereas the empty text in the table above is a failure.
    EXPECT_TRUE(dom.parse(L"  ").ok);
}

TEST(XmlReader, NestingIsBounded)
{
    // Builds `depth` elements, one inside the other, with no text between the tags.
    auto nested = [](int depth) {
        std::wstring text;
        for (int i = 0; i < depth; ++i)
            text += L"<e>";
        for (int i = 0; i < depth; ++i)
            text += L"</e>";
        return String(text);
    };
    Dom dom;
    EXPECT_TRUE(dom.parse(nested(1024)).ok);
    // One level past the limit. The fault lies at the start of the 1025th tag, after 1024 tags of
    // three characters, which is column 3072.
    const korr::XmlParseResult deep = dom.parse(nested(1025));
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.column, 1024u * 3);
}

TEST(XmlWriter, Layout)
{
    Dom dom;
    // append takes ownership and hands back a plain pointer to the node, which stays usable as
    // long as the Dom holds it.
    DomElement* root = dom.content().append(std::make_unique<DomElement>(L"root"));
    DomElement* a = root->append(std::make_unique<DomElement>(L"a"));
    a->append(std::make_unique<DomElement>(L"b"))->setAttribute(L"k", L"'v\" <&>");
    root->append(std::make_unique<korr::DomComment>(L"not written"));
    root->append(std::make_unique<DomElement>(L"t"))->append(std::make_unique<korr::DomText>(L"x"));

    XmlWriterOptions options;
    options.setWriteDeclaration(false);
    options.setPretty(true);
    // An element that holds just text stays on one line, as t does. Line breaks added there would
    // become part of the text.
    EXPECT_EQ(options.writeToString(dom), L"<root>\n"
                                          L"\t<a>\n"
                                          L"\t\t<b k=\"'v&quot; &lt;&amp;&gt;\"/>\n"
                                          L"\t</a>\n"
                                          L"\t<t>x</t>\n"
                                          L"</root>\n");
    // The options object itself counts the nesting while it writes. It has to be back at 0,
    // because the same object writes again below and would otherwise indent too far.
    EXPECT_EQ(options.depth(), 0);

    options.setIndentWithTabs(false);
    options.setIndentStep(2);
    // Indentation starts at the node that is passed, not at its depth in the document: a lies one
    // level down, yet it begins without a blank.
    EXPECT_EQ(options.nodeToString(*a), L"<a>\n  <b k=\"'v&quot; &lt;&amp;&gt;\"/>\n</a>\n");

    // Without pretty there are no line breaks, but nested elements are still
    // indented.
    options.setPretty(false);
    options.setWriteDeclaration(true);
    options.setIndentWithTabs(true);
    // The step does not multiply tabs: with a step of 4, b at depth 2 still gets two of them.
    options.setIndentStep(4);
    EXPECT_EQ(options.writeToString(dom),
              L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
              L"<root>\t<a>\t\t<b k=\"'v&quot; &lt;&amp;&gt;\"/>\t</a>\t<t>x</t></root>");
    // The result is still a wide string; the code page changes the encoding named in the
    // declaration.
    options.setCodePage(28591);
    EXPECT_TRUE(options.writeToString(dom).startsWith(
        L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>"));
    // The children start at depth 0, so a and t have no tab in front and b has one.
    EXPECT_EQ(root->childrenToString(), L"<a>\t<b k=\"'v&quot; &lt;&amp;&gt;\"/></a><t>x</t>");
}

TEST(XmlWriter, TextFlagsAndCData)
{
    Dom dom;
    DomElement* root = dom.content().append(std::make_unique<DomElement>(L"r"));
    // Adds a t element with one text. Of the three combinations used, raw off with escape on is
    // the one that gets escaped; raw on, or escape off, writes the text as it stands.
    auto addText = [&](const wchar_t* text, bool raw, bool escape) {
        DomElement* e = root->append(std::make_unique<DomElement>(L"t"));
        auto* node = e->append(std::make_unique<korr::DomText>(text));
        node->raw = raw;
        node->escape = escape;
    };
    addText(L"<b>", false, true);
    addText(L"<b>", true, true);
    addText(L"<b>", false, false);
    // "]]>" would end the section early, so the writer cuts it after "]]" and starts a second
    // section with ">b".
    root->append(std::make_unique<korr::DomCDATA>(L"a]]>b"));
    EXPECT_EQ(writeCompact(dom), L"<r>\t<t>&lt;b&gt;</t>\t<t><b></t>\t<t><b></t>"
                                 L"<![CDATA[a]]]]><![CDATA[>b]]></r>");

    XmlWriterOptions options;
    options.setWriteDeclaration(false);
    options.setEscapeText(false);
    // The first text has its own escape flag set, but the setting of the options overrides it.
    EXPECT_EQ(options.nodeToString(*root->firstChild()), L"<t><b></t>");
}

TEST(XmlWriter, TextSurvivesARoundTrip)
{
    // Multi-line text, tabs, space runs and a literal entity text come back as
    // they were written.
    const String texts[] = {
        L"line 1\nline 2\r\n\tindented",
        L"  two  spaces  ",
        L"&lt; is not <",
        L"caf\u00E9 \U0001F600 \x01",
    };
    for (const String& text : texts) {
        Dom dom;
        DomElement* root = dom.content().append(std::make_unique<DomElement>(L"r"));
        root->setAttribute(L"v", text);
        root->append(std::make_unique<korr::DomText>(text));
        // The layout must not change a value: pretty output may add white space between elements
        // but none next to this text.
        for (bool pretty : {false, true}) {
            XmlWriterOptions options;
            options.setPretty(pretty);
            korr::TStdStringStream stream;
            options.write(dom, stream);
            // Writing leaves the stream at its end, so it has to go back to the start before it
            // can be read.
            stream.seek(0, korr::TStream::FromStart);
            Dom back;
            ASSERT_TRUE(options.read(back, stream).ok) << stream.str();
            ASSERT_NE(back.rootElement(), nullptr);
            EXPECT_EQ(back.rootElement()->attribute(L"v"), text) << stream.str();
            ASSERT_NE(onlyText(*back.rootElement()), nullptr) << stream.str();
            EXPECT_EQ(onlyText(*back.rootElement())->text(), text) << stream.str();
        }
    }
}

TEST(XmlWriter, CommentsAreDropped)
{
    Dom dom;
    ASSERT_TRUE(dom.parse(L"<a><!--x--><b/></a>").ok);
    Dom back;
    // The tree that was parsed has two children, the comment and b. Its written form holds b
    // alone.
    ASSERT_TRUE(back.parse(writeCompact(dom)).ok);
    EXPECT_EQ(back.rootElement()->childCount(), 1u);
    EXPECT_NE(back.rootElement()->firstChild()->asElement(), nullptr);
}

TEST(XmlStream, DeclarationAndCodePages)
{
    XmlWriterOptions options;
    Dom dom;
    {
        // \xE9 followed by '<' is not valid UTF-8, so the right text shows that the declared
        // encoding was used.
        const std::string bytes =
            "<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"no\"?>"
            "<a>caf\xE9</a>";
        korr::TConstMemRefStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(options.read(dom, stream).ok);
        EXPECT_EQ(onlyText(*dom.rootElement())->text(), L"caf\u00E9");
        EXPECT_EQ(options.codePage(), 28591); // the declared code page stays
        EXPECT_EQ(options.declaration().version, "1.1");
        EXPECT_FALSE(options.declaration().standalone);
    }
    {
        // Not UTF-8 after all: the bytes are read as Windows-1252.
        XmlWriterOptions utf8;
        // \x80 cannot start a UTF-8 character, and that one byte decides for the whole text. Even
        // the valid pair C3 A9 is then read as two characters, while \x80 becomes the euro sign.
        const std::string bytes = "<a>\x80 caf\xC3\xA9</a>";
        korr::TConstMemRefStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(utf8.read(dom, stream).ok);
        EXPECT_EQ(onlyText(*dom.rootElement())->text(), L"\u20AC caf\u00C3\u00A9");
    }
    {
        XmlWriterOptions utf16;
        utf16.setCodePage(1200);
        const std::u16string text = u"<a>\u4E2D</a>";
        // The stream takes its size in bytes, two for each UTF-16 unit.
        korr::TConstMemRefStream stream(text.data(), static_cast<std::uint32_t>(text.size() * 2));
        ASSERT_TRUE(utf16.read(dom, stream).ok);
        EXPECT_EQ(onlyText(*dom.rootElement())->text(), L"\u4E2D");
    }
    {
        // A surrogate half without its partner reads as U+FFFD, as it is
        // written; a pair gives its one character.
        XmlWriterOptions utf16;
        utf16.setCodePage(1200);
        const char16_t units[] = {u'<', u'a', u'>', u'x', 0xD9D9, u'y', 0xDC00,
                                  0xD83D, 0xDE00, u'<', u'/', u'a', u'>'};
        korr::TConstMemRefStream stream(units, static_cast<std::uint32_t>(sizeof units));
        ASSERT_TRUE(utf16.read(dom, stream).ok);
        EXPECT_EQ(onlyText(*dom.rootElement())->text(), L"x\uFFFDy\uFFFD\U0001F600");
    }
    {
        XmlWriterOptions other;
        other.setCodePage(437);
        korr::TConstMemRefStream stream("<a/>", 4);
        // A code page that is not supported raises an exception, although these four bytes are
        // plain ASCII.
        EXPECT_THROW(other.read(dom, stream), korr::ArchiveException);
    }
    {
        korr::TConstMemRefStream stream("", 0);
        // A stream of no bytes succeeds, unlike parsing an empty string, and it clears the tree
        // left by the earlier blocks.
        EXPECT_TRUE(options.read(dom, stream).ok);
        EXPECT_FALSE(dom.content().hasChildren());
    }
}

TEST(XmlStream, ParseFailures)
{
    XmlWriterOptions options;
    Dom dom;
    korr::TConstMemRefStream bad("<a>", 3);
    try {
        // With the settings as constructed, a failed read throws. The message carries the same
        // line and column that a result would hold.
        options.read(dom, bad);
        FAIL() << "no exception";
    } catch (const korr::DomXmlException& e) {
        EXPECT_EQ(e.message(), L"Parse failed at line: 1, column: 3");
    }
    options.setThrowOnError(false);
    // A declaration that never ends is no declaration: the text fails to parse.
    korr::TConstMemRefStream open("<?xml version='1.0'", 19);
    const korr::XmlParseResult result = options.read(dom, open);
    EXPECT_FALSE(result.ok);
    // All 19 characters are taken as text to parse, and the fault is placed at their end.
    EXPECT_EQ(result.column, 19u);
}

TEST(XmlStream, WrittenBytes)
{
    Dom dom;
    DomElement* root = dom.content().append(std::make_unique<DomElement>(L"\u00E9l"));
    root->append(std::make_unique<korr::DomText>(L"\u00E9"));
    // New options and a new stream on every call, so no code page or output carries over to the
    // next.
    auto bytesFor = [&](std::int32_t codePage) {
        XmlWriterOptions options;
        options.setWriteDeclaration(false);
        options.setCodePage(codePage);
        korr::TStdStringStream stream;
        options.write(dom, stream);
        return stream.take();
    };
    // Names are encoded; texts are escaped to ASCII.
    EXPECT_EQ(bytesFor(65001), "<\xC3\xA9l>&eacute;</\xC3\xA9l>");
    EXPECT_EQ(bytesFor(28591), "<\xE9l>&eacute;</\xE9l>");
    // UTF-16 throughout, markup included.
    const std::string utf16 = bytesFor(1200);
    const String wide = XmlWriterOptions().nodeToString(*root);
    // The characters here take one UTF-16 unit each, so the byte count is twice the length of the
    // string.
    ASSERT_EQ(utf16.size(), wide.length() * 2);
    const std::u16string units(reinterpret_cast<const char16_t*>(utf16.data()), wide.length());
    EXPECT_EQ(String::fromUtf16(units.data(), units.size()), wide);
    EXPECT_THROW(bytesFor(437), korr::Exception);
}
