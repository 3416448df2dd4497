/*
 * Checks the compact-document archive by running the same transfer calls out and back and
 * comparing the values, the text in between, or both. Record supplies one serialize routine for
 * both directions, and its sample holds values that are hard to carry in XML. Two reader factories
 * let one test body run over the DOM archive and the compact one, so that their common behaviour
 * and their one tested difference are pinned down. The remaining tests cover copying between
 * archives, positions held by copies sharing a document, and files, which reach the disk only
 * through commit().
 */
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

using namespace korr;
using korr::testing::pathText;
using korr::testing::readFile;

namespace {

// The defaults all differ from the values in sampleRecord(), so a field that a read skips makes
// the comparison fail.
struct Record
{
    String name;
    bool enabled = false;
    std::int32_t count = 0;
    std::uint64_t big = 0;
    float gain = 0;
    double offset = 0;
    String notes;
    String script;
    std::vector<std::int32_t> values;

    // Saving and loading run through these same statements, so the element order and names cannot
    // drift apart. When a loading archive has no "record" element the routine returns early and
    // every field keeps its value.
    void serialize(Archive& ar)
    {
        ArchiveElement root(L"record", ar);
        if (!root)
            return;
        transferAttribute(ar, L"name", name);
        transferAttribute(ar, L"enabled", enabled);
        transferElement(ar, L"count", count);
        transferElement(ar, L"big", big);
        transferElement(ar, L"gain", gain);
        transferElement(ar, L"offset", offset);
        transferElement(ar, L"notes", notes);
        {
            ArchiveElement element(L"script", ar);
            // endCData() is paired only with a beginCData() that returned true. A loaded element
            // without a CDATA section leaves script as it was.
            if (element && ar.beginCData()) {
                transfer(ar, script);
                ar.endCData();
            }
        }
        transferElement(ar, L"values", values);
    }
    // Compares the floating-point fields exactly. That holds for the sample because 3.25 and -0.5
    // are exact in binary and their decimal texts are short.
    bool operator==(const Record&) const = default;
};

Record sampleRecord()
{
    Record r;
    r.name = L"a \"quoted\" <name> & 'more'";
    r.enabled = true;
    r.count = -42;
    // 18446744073709551615 does not fit a signed 64-bit integer, so a detour through one would
    // show.
    r.big = std::numeric_limits<std::uint64_t>::max();
    r.gain = 3.25f;
    r.offset = -0.5;
    // Unescaping this text once too often would turn "&amp;lt;" into "&lt;". The CR LF pair
    // matters because XML parsers turn a raw one into a single LF.
    r.notes = L"line one\nline two\r\n\tindented  twice &amp;lt; caf\u00e9 \U0001F600";
    // "]]>" would end a CDATA section early, so this text has to be split over two sections and
    // joined again on reading.
    r.script = L"if (a < b && c]]>d) {}";
    r.values = {1, -2, 3};
    return r;
}

// One reading archive of each kind over the same XML text.
using ReaderFactory = std::function<RCPtr<ArchiveMemento>(const String& xml)>;

// The local archive is gone when this returns. The memento must therefore be able to read the
// document without it.
RCPtr<ArchiveMemento> domReader(const String& xml)
{
    ArchiveXml ar(ArchiveRead);
    ar.readFromString(xml);
    return ar.createMemento();
}

// This archive is its own memento, so the object itself is returned. The second pointer is made
// from the raw address, which relies on the reference count living in the object.
RCPtr<ArchiveMemento> docReader(const String& xml)
{
    RCPtr<ArchiveXmlDoc> ar(new ArchiveXmlDoc(ArchiveRead));
    ar->loadString(xml);
    return RCPtr<ArchiveMemento>(ar.get());
}

// EmptyElementsReadDifferently pairs this table with its expectations by index, so the order
// "dom", "doc" matters.
const std::pair<const char*, ReaderFactory> readers[] = {{"dom", domReader}, {"doc", docReader}};

} // namespace

TEST(ArchiveXmlDoc, RoundTripsThroughTextAndInMemory)
{
    Record r = sampleRecord();
    ArchiveXmlDoc writer(ArchiveWrite);
    r.serialize(writer);

    std::string text;
    writer.toText(text);
    ArchiveXmlDoc fromText(ArchiveRead);
    // The end pointer is one past the last byte; no terminating zero is passed.
    fromText.loadBytes(text.data(), text.data() + text.size());
    Record a;
    a.serialize(fromText);
    EXPECT_EQ(a, r) << text;

    // A reader on the written document itself, without writing it out.
    Record b;
    // The temporary pointer returned by reader() lives until the end of the full expression, which
    // covers the whole serialize call.
    b.serialize(*writer.reader());
    EXPECT_EQ(b, r);

    // The other XML archive reads what this one writes.
    Record c;
    ArchiveXml dom(ArchiveRead);
    dom.readFromString(String::fromUtf8(text));
    c.serialize(dom);
    EXPECT_EQ(c.notes.toUtf8(), r.notes.toUtf8());
    EXPECT_EQ(c.script.toUtf8(), r.script.toUtf8());
}

TEST(ArchiveXmlDoc, NumberTextsDoNotDependOnTheLocale)
{
    struct Case
    {
        std::function<void(Archive&)> write;
        const char* text;
    };
    // The floating-point cases follow from fixed decimals and trimming. 100.0 becomes "100." once
    // its zeros are gone, then "100". 0.1f is really 0.10000000149..., so nine decimals keep the
    // trailing 1. 1e-20 has only zeros in its sixteen decimals and ends as "0".
    const Case cases[] = {
        {[](Archive& a) { a.writeFloat(3.25f); }, "3.25"},
        {[](Archive& a) { a.writeDouble(100.0); }, "100"},
        {[](Archive& a) { a.writeDouble(-0.5); }, "-0.5"},
        {[](Archive& a) { a.writeDouble(1.0 / 3.0); }, "0.3333333333333333"},
        {[](Archive& a) { a.writeFloat(0.1f); }, "0.100000001"},
        {[](Archive& a) { a.writeDouble(1e-20); }, "0"},
        {[](Archive& a) { a.writeInt8(-5); }, "-5"},
        {[](Archive& a) { a.writeUInt16(65535); }, "65535"},
        {[](Archive& a) { a.writeInt64(std::numeric_limits<std::int64_t>::min()); },
         "-9223372036854775808"},
        {[](Archive& a) { a.writeBool(true); }, "1"},
    };
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A later setlocale() call may overwrite the string returned by the query, so it is copied
    // before the locale changes.
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, where it exists, for the C library and
    // for the standard streams.
    std::setlocale(LC_ALL, "de_DE.utf8");
    const std::locale previousGlobal = std::locale();
    // The constructor of std::locale throws for a name the system does not know. The checks then
    // run under the locale already in force instead of failing.
    try {
        std::locale::global(std::locale("de_DE.utf8"));
    } catch (const std::runtime_error&) {
    }
    // Each value is read back as raw text, not as a number, so the exact digits and the decimal
    // point are compared.
    for (const Case& c : cases) {
        ArchiveXmlDoc ar(ArchiveWrite);
        ar.beginElement(L"v");
        c.write(ar);
        ar.endElement();
        String value;
        auto reader = ar.reader();
        reader->beginElement(L"v");
        reader->readText(value);
        EXPECT_EQ(value.toUtf8(), c.text);
    }
    // The reading direction: a parser that followed a decimal comma would stop at the point and
    // give 2.
    ArchiveXmlDoc ar(ArchiveRead);
    ar.loadString(L"<v>2.5</v>");
    ar.beginElement(L"v");
    double d = 0;
    ar.readDouble(d);
    EXPECT_EQ(d, 2.5);

    // The DOM archive's plain text forms as well.
    ArchiveXml dom(ArchiveWrite);
    // 2.5 has a short exact text, while a third has none, so its text must carry enough digits to
    // give back the identical double.
    double values[] = {2.5, 1.0 / 3.0};
    dom.beginElement(L"v");
    transferAttribute(dom, L"a", values[0]);
    transferAttribute(dom, L"b", values[1]);
    String xml;
    dom.writeToString(xml, false);
    EXPECT_NE(xml.Find(L"a=\"2.5\""), wxNOT_FOUND) << xml.toUtf8();
    ArchiveXml back(ArchiveRead);
    back.readFromString(xml);
    back.beginElement(L"v");
    double read[2] = {};
    transferAttribute(back, L"a", read[0]);
    transferAttribute(back, L"b", read[1]);
    EXPECT_EQ(read[0], values[0]);
    EXPECT_EQ(read[1], values[1]);
    // Setting a named global C++ locale also sets the C locale. The saved C locale is therefore
    // restored last, so that this call cannot replace it.
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ArchiveXmlDoc, ReadsTypedTexts)
{
    struct Case
    {
        const wchar_t* text;
        std::int32_t expected;
    };
    // strtoll rules: base 16 only after "0x", trailing characters ignored,
    // nothing parsed leaves the value.
    for (const Case& c : {Case{L"0x1F", 31}, Case{L"12abc", 12}, Case{L" -7", -7}, Case{L"0X1F", 0},
                          Case{L"abc", 99}, Case{L"", 99}}) {
        ArchiveXmlDoc ar(ArchiveRead);
        ar.loadString(String(L"<v a=\"") + c.text + L"\"/>");
        ar.beginElement(L"v");
        // 99 is not the parsed value of any case, which tells "left alone" apart from "read as 0".
        // "0X1F" does give 0: the capital X is not taken as a prefix, so decimal parsing stops
        // after the first digit.
        std::int32_t value = 99;
        transferAttribute(ar, L"a", value);
        EXPECT_EQ(value, c.expected) << String(c.text).toUtf8();
    }
    ArchiveXmlDoc ar(ArchiveRead);
    ar.loadString(L"<v t=\"true\" f=\"0\" y=\"yes\" e=\"\" n=\"nan\" big=\"1e999\" x=\"0x1p3\"/>");
    ar.beginElement(L"v");
    // t and f start as the opposite of what they should become, so a read that does nothing fails
    // the checks.
    bool t = false, f = true, y = false;
    transferAttribute(ar, L"t", t);
    transferAttribute(ar, L"f", f);
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    try {
        transferAttribute(ar, L"y", y);
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.message(), L"Invalid boolean value");
        EXPECT_FALSE(ar.inAttribute()); // ended although the transfer threw
    }
    // An empty text has no character to return, so this throws, whereas the integer read above
    // keeps its old value.
    char ch = 'x';
    EXPECT_THROW(transferAttribute(ar, L"e", ch), ArchiveException);
    double n = 0, big = 0, hex = 0;
    transferAttribute(ar, L"n", n);
    transferAttribute(ar, L"big", big);
    transferAttribute(ar, L"x", hex);
    // NaN compares unequal even to itself, hence the classification call. 1e999 is beyond the
    // range of a double and reads as infinity, and 0x1p3 is 1 times 2 to the power 3, which is 8.
    EXPECT_TRUE(std::isnan(n));
    EXPECT_TRUE(std::isinf(big));
    EXPECT_EQ(hex, 8.0);
}

TEST(ArchiveXmlDoc, Comments)
{
    struct Case
    {
        const wchar_t* text;
        bool valid;
    };
    // XML forbids "--" inside a comment and a hyphen just before the closing mark. The archive
    // also refuses a leading hyphen. "a < b" is valid and stays unescaped, since markup is not
    // recognised inside comments.
    for (const Case& c : {Case{L"a-b", true}, Case{L"a < b", true}, Case{L"a--b", false},
                          Case{L"-a", false}, Case{L"a-", false}}) {
        ArchiveXmlDoc ar(ArchiveWrite);
        ar.beginElement(L"r");
        if (c.valid) {
            ar.writeComment(c.text);
            std::string text;
            // The text can be taken while the element "r" is still open.
            ar.toText(text);
            EXPECT_NE(text.find("<!--" + String(c.text).toUtf8() + "-->"), std::string::npos)
                << text;
        } else {
            EXPECT_THROW(ar.writeComment(c.text), ArchiveException) << String(c.text).toUtf8();
        }
    }
}

TEST(XmlArchives, AgreeOnElementsAndTexts)
{
    const String xml = L"<r><a v=\"1\"/><a v=\"2\"/><b/><c>text</c><d><e/></d></r>";
    for (const auto& [kind, make] : readers) {
        SCOPED_TRACE(kind);
        RCPtr<ArchiveMemento> ar = make(xml);
        ASSERT_TRUE(ar->beginElement(L"r"));

        // Beginning an absent element, and one inside it, then ending both,
        // leaves the archive on the parent.
        EXPECT_FALSE(ar->beginElement(L"missing"));
        // "a" does exist under "r", but inside an absent element nothing is looked up. Every
        // failed begin still needs its own endElement().
        EXPECT_FALSE(ar->beginElement(L"a"));
        ar->endElement();
        ar->endElement();

        std::int32_t v1 = 0, v2 = 0;
        ASSERT_TRUE(ar->beginElement(L"a"));
        transferAttribute(*ar, L"v", v1);
        ar->endElement();
        ASSERT_TRUE(ar->beginElement(L"a"));
        transferAttribute(*ar, L"v", v2);
        ar->endElement();
        // Gives 12 only when the siblings come in document order: 1 * 10 + 2. The reverse order
        // would give 21, and reading the first one twice 11.
        EXPECT_EQ(v1 * 10 + v2, 12);
        EXPECT_FALSE(ar->beginElement(L"a"));
        ar->endElement();

        String text = L"old";
        transferElement(*ar, L"c", text);
        EXPECT_EQ(text, L"text");
        EXPECT_TRUE(ar->hasElement(L"d"));
        // "e" sits inside "d"; only direct children of the current element count.
        EXPECT_FALSE(ar->hasElement(L"e"));
        EXPECT_TRUE(ar->isText());
    }
}

TEST(XmlArchives, EmptyElementsReadDifferently)
{
    // The compact archive empties the target; the DOM archive leaves it.
    const std::pair<const char*, const wchar_t*> expected[] = {{"dom", L"old"}, {"doc", L""}};
    // The index selects the reader and its expected text together.
    for (std::size_t i = 0; i < 2; ++i) {
        RCPtr<ArchiveMemento> ar = readers[i].second(L"<r><b/></r>");
        ar->beginElement(L"r");
        String text = L"old";
        transferElement(*ar, L"b", text);
        EXPECT_EQ(text, String(expected[i].second)) << expected[i].first;
    }
}

TEST(ArchiveXmlDoc, CopiesItsContentIntoOtherArchives)
{
    ArchiveXmlDoc source(ArchiveRead);
    // The two adjacent CDATA sections carry the single text "a]]>b".
    source.loadString(L"<r><page id=\"7\" title=\"T\">text<!--note--><![CDATA[a]]]]><![CDATA[>b]]>"
                      L"<view kind=\"grid\"><col/></view></page></r>");
    source.beginElement(L"r");
    source.beginElement(L"page");

    // Replayed into the DOM archive.
    ArchiveXml dom(ArchiveWrite);
    dom.beginElement(L"copy");
    // The copy starts from the current node "page": its attributes go onto "copy" and its children
    // below it, while the "page" element itself is not repeated.
    source.copyTo(dom);
    dom.endElement();
    String xml;
    dom.writeToString(xml, false);
    // The note is absent from the expected text between "text" and the CDATA sections. In the
    // document-to-document copies below it survives.
    EXPECT_NE(xml.Find(L"<copy id=\"7\" title=\"T\">\ttext<![CDATA[a]]]]><![CDATA[>b]]>"
                       L"\t<view kind=\"grid\">\t\t<col/>\t</view></copy>"),
              wxNOT_FOUND)
        << xml.toUtf8();

    // Document to document, into another document and into its own.
    for (bool sameDocument : {false, true}) {
        // The memento shares the source's document and stands on "page". Entering "view" then
        // makes the target a descendant of the node being copied, so the copy has to end although
        // it adds nodes below its own source.
        RCPtr<ArchiveMemento> target = sameDocument
                                           ? source.createMemento()
                                           : RCPtr<ArchiveMemento>(new ArchiveXmlDoc(ArchiveWrite));
        auto* doc = static_cast<ArchiveXmlDoc*>(target.get());
        if (!sameDocument)
            doc->beginElement(L"copy");
        else
            doc->beginElement(L"view");
        source.copyTo(*doc);
        std::string text;
        doc->toText(text);
        EXPECT_NE(text.find("<view kind=\"grid\">"), std::string::npos) << text;
        EXPECT_NE(text.find("<!--note-->"), std::string::npos) << text;
    }
    // The source still reads where it was.
    String title;
    // Works only if copyTo() left the source on "page", because the attribute is looked up on the
    // current element.
    transferAttribute(source, L"title", title);
    EXPECT_EQ(title, L"T");
}

TEST(ArchiveXmlDoc, MementosShareTheDocumentAndKeepTheirPlace)
{
    RCPtr<ArchiveMemento> memento;
    {
        ArchiveXmlDoc ar(ArchiveRead);
        ar.loadString(L"<r><a>1</a><a>2</a></r>");
        ar.beginElement(L"r");
        ar.beginElement(L"a");
        memento = ar.createMemento();
        // Moves only this archive. The memento stays on the first "a", and it keeps the document
        // alive after the block ends.
        ar.endElement();
    }
    String first;
    memento->readText(first);
    EXPECT_EQ(first, L"1");
    // Taken while the memento is on the first "a"; the two positions are independent from here on.
    RCPtr<ArchiveMemento> copy = memento->clone();
    memento->endElement();
    String second;
    transferElement(*memento, L"a", second);
    EXPECT_EQ(second, L"2");
    String again;
    copy->readText(again);
    EXPECT_EQ(again, L"1");
    // toString() gives the whole document, wherever the memento stands.
    EXPECT_NE(memento->toString().Find(L"<r><a>1</a><a>2</a></r>"), wxNOT_FOUND);
}

TEST(ArchiveXmlDocFile, CommitsAtomicallyAndReportsBadFiles)
{
    korr::testing::TempDir dir;
    const auto file = dir / "big.xml";
    Record r = sampleRecord();
    {
        ArchiveXmlDoc ar(pathText(file), ArchiveWrite);
        r.serialize(ar);
        ar.commit();
    }
    const std::string good = readFile(file);
    {
        Record back;
        ArchiveXmlDoc ar(pathText(file), ArchiveRead);
        back.serialize(ar);
        EXPECT_EQ(back, r);
    }
    // Nothing is written unless committed.
    {
        // Leaves the block without commit(), so destroying the archive must not touch the file
        // saved before.
        ArchiveXmlDoc ar(pathText(file), ArchiveWrite);
        ar.beginElement(L"partial");
    }
    EXPECT_EQ(readFile(file), good);

    // The missing folder is reported by the constructor, before anything has been serialized.
    EXPECT_THROW(ArchiveXmlDoc(pathText(dir / "no" / "x.xml"), ArchiveWrite),
                 ArchiveInvalidFileException);
    EXPECT_THROW(ArchiveXmlDoc(pathText(dir / "none.xml"), ArchiveRead),
                 ArchiveInvalidFileException);

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded. The mismatched tag stands on the second line, which the message must name.
    std::ofstream(dir / "bad.xml") << "<r>\n<a></b></r>";
    try {
        ArchiveXmlDoc ar(pathText(dir / "bad.xml"), ArchiveRead);
        FAIL();
    } catch (const ArchiveCorruptedException& e) {
        const String m = e.message();
        EXPECT_TRUE(m.StartsWith(L"Corrupted XML Archive:\n\n\"" + pathText(dir / "bad.xml")))
            << m.toUtf8();
        EXPECT_NE(m.Find(L"\n\nline: 2, col: "), wxNOT_FOUND) << m.toUtf8();
    }
}
