/*
 * Checks the DOM-based XML archive: the exact text it writes, what it reads back, and how it moves
 * through a document. Item and Layout have one serialize routine for both directions, and toXml()
 * and fromXml() wrap these into a trip through text. Other tests drive the begin and end calls
 * directly, to fix what happens at absent elements, in nested CDATA and with tracked pointers. The
 * file tests show that a target changes only when commit() succeeds, and the last test follows a
 * memento that outlives its archive.
 */
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/paths/Paths.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

using namespace korr;
using korr::testing::pathText;
using korr::testing::readFile;
using korr::testing::writeFile;

namespace {

// Opens no element of its own; the container transfer supplies an "item" element around each
// entry.
struct Item
{
    String name;
    std::int32_t size = 0;

    void serialize(Archive& ar)
    {
        transferAttribute(ar, L"name", name);
        transferElement(ar, L"size", size);
    }
    bool operator==(const Item&) const = default;
};

// Covers each kind of transfer in one object: attributes, a plain element, a CDATA text, a
// sequence of objects, a map and a list.
struct Layout
{
    String title;
    double ratio = 0;
    bool visible = false;
    String note;
    std::vector<Item> items;
    std::map<String, String> map;
    std::list<String> list;

    void serialize(Archive& ar)
    {
        ArchiveElement root(L"layout", ar);
        if (!root)
            return;
        transferAttribute(ar, L"title", title);
        transferAttribute(ar, L"ratio", ratio);
        transferElement(ar, L"visible", visible);
        {
            ArchiveElement element(L"note", ar);
            if (element) {
                ar.beginCData();
                transfer(ar, note);
                ar.endCData();
            }
        }
        transferElement(ar, L"items", items);
        transferElement(ar, L"map", map);
        transferElement(ar, L"list", list);
    }
    bool operator==(const Layout&) const = default;
};

Layout sampleLayout()
{
    Layout l;
    l.title = L"Main";
    // 0.375 is 3/8, exact in binary and short in decimal, so both the text and the value read back
    // can be compared exactly.
    l.ratio = 0.375;
    l.visible = true;
    // Contains the mark that closes a CDATA section, so the writer has to split the text.
    l.note = L"a < b ]]> c";
    l.items = {{L"first", 10}, {L"second", 20}};
    l.map = {{L"a", L"1"}, {L"b", L"2"}};
    l.list = {L"x", L"y"};
    return l;
}

// Takes a non-const reference because the serialize routine that writes is also the one that reads
// into the object.
String toXml(Layout& layout)
{
    ArchiveXml ar(ArchiveWrite);
    layout.serialize(ar);
    String out;
    ar.writeToString(out, false);
    return out;
}

// The value is not reset first, so content it held before shows whether a read replaces it or
// leaves it.
template <class T>
void fromXml(const String& xml, T& value)
{
    ArchiveXml ar(ArchiveRead);
    ar.readFromString(xml);
    value.serialize(ar);
}

} // namespace

TEST(ArchiveXml, WritesExactlyWhatTheRoutinesTransfer)
{
    Layout l = sampleLayout();
    // Cut down to one item, one map entry and an empty list, which keeps the expected text short
    // and still shows each form.
    l.items.resize(1);
    l.map = {{L"a", L"1"}};
    l.list.clear();
    // The writer's defaults: no line breaks, a tab per level.
    EXPECT_EQ(
        toXml(l).toUtf8(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
        "<layout title=\"Main\" ratio=\"0.375\">\t<visible>1</visible>"
        "\t<note><![CDATA[a < b ]]]]><![CDATA[> c]]>\t</note>"
        "\t<items length=\"1\">\t\t<item name=\"first\">\t\t\t<size>10</size>\t\t</item>\t</items>"
        "\t<map>\t\t<item>\t\t\t<key>a</key>\t\t\t<value>1</value>\t\t</item>\t</map>"
        "\t<list/></layout>");
}

TEST(ArchiveXml, RoundTripsThroughText)
{
    Layout l = sampleLayout();
    Layout back;
    // An entry that is not in the text; equality at the end requires that reading a map drops it.
    back.map = {{L"old", L"entry"}};
    fromXml(toXml(l), back);
    EXPECT_EQ(back, l);
}

TEST(ArchiveXml, TextsComeBackExactly)
{
    // Line breaks, tabs, space runs, markup and text that looks like an
    // escaped reference, in attributes and in element text.
    const String texts[] = {L"line one\nline two\r\n\tindented",
                            L"  two  spaces  ",
                            L"&amp;lt; stays literal",
                            L"<a href=\"x\">'q'</a>",
                            L"caf\u00e9 \U0001F600",
                            L""};
    for (const String& text : texts) {
        // Carries the same text twice, as an attribute and as element text, because XML treats
        // white space differently in the two places.
        struct Holder
        {
            String attribute, element;
            void serialize(Archive& ar)
            {
                ArchiveElement root(L"r", ar);
                transferAttribute(ar, L"a", attribute);
                transferElement(ar, L"e", element);
            }
        } out{text, text}, back;
        ArchiveXml writer(ArchiveWrite);
        out.serialize(writer);
        String xml;
        writer.writeToString(xml, true);
        fromXml(xml, back);
        EXPECT_EQ(back.attribute.toUtf8(), text.toUtf8()) << xml.toUtf8();
        EXPECT_EQ(back.element.toUtf8(), text.toUtf8()) << xml.toUtf8();
    }
}

TEST(ArchiveXml, ContainersInText)
{
    // Used both to write empty containers and to read irregular input, so the two containers share
    // one routine.
    struct Holder
    {
        std::vector<Item> items;
        std::map<String, String> map;
        void serialize(Archive& ar)
        {
            ArchiveElement root(L"r", ar);
            transferElement(ar, L"items", items);
            transferElement(ar, L"map", map);
        }
    } empty;
    ArchiveXml writer(ArchiveWrite);
    empty.serialize(writer);
    String xml;
    writer.writeToString(xml, false);
    // An empty sequence: no "length", no items.
    EXPECT_NE(xml.Find(L"<items/>"), wxNOT_FOUND) << xml.toUtf8();

    // A repeated key keeps the value read last; an item whose value element is
    // missing still creates its entry.
    Holder back;
    back.map = {{L"old", L"x"}};
    fromXml(L"<r><map><item><key>a</key><value>1</value></item>"
            L"<item><key>a</key><value>2</value></item><item><key>b</key></item></map></r>",
            back);
    // Three items give two entries: "a" takes its second value, "b" exists with an empty text, and
    // the "old" entry from before is gone.
    EXPECT_EQ(back.map, (std::map<String, String>{{L"a", L"2"}, {L"b", L""}}));

    // A length that overstates the items reserves only what the text can hold.
    fromXml(L"<r><items length=\"4000000000\"><item name=\"n\"><size>3</size></item></items></r>",
            back);
    // Stops the test on a wrong size, since the next line indexes the first element.
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0], (Item{L"n", 3}));
}

TEST(ArchiveXml, AbsentElementsAreCountedNotEntered)
{
    ArchiveXml ar(ArchiveRead);
    ar.readFromString(L"<r><a v=\"1\"/><a v=\"2\"/><b>text<c/></b></r>");
    ASSERT_TRUE(ar.beginElement(L"r"));

    EXPECT_FALSE(ar.beginElement(L"missing"));
    EXPECT_FALSE(ar.beginElement(L"a")); // inside the absent element
    // Each failed begin adds one level and each endElement() takes one away, so the parent is
    // current again only after as many ends as begins.
    EXPECT_EQ(ar.missingDepth(), 2);
    String value = L"unchanged";
    // The document does have "a" elements with this attribute, but nothing can be reached from
    // inside an absent element, and the text read after it leaves its target alone.
    EXPECT_FALSE(ar.beginAttribute(L"v"));
    ar.readText(value);
    EXPECT_EQ(value, L"unchanged");
    ar.endElement();
    ar.endElement();
    EXPECT_EQ(ar.missingDepth(), 0);

    // Back on the parent: siblings of one name one after the other.
    for (std::int32_t expected : {1, 2}) {
        ASSERT_TRUE(ar.beginElement(L"a"));
        std::int32_t v = 0;
        transferAttribute(ar, L"v", v);
        EXPECT_EQ(v, expected);
        ar.endElement();
    }
    EXPECT_FALSE(ar.beginElement(L"a"));
    // Needed even though the begin failed; without it the archive would still count as inside an
    // absent element and "b" would not be found.
    ar.endElement();

    // An element holding only elements has no text to read.
    ASSERT_TRUE(ar.beginElement(L"b"));
    ar.readText(value);
    EXPECT_EQ(value, L"text");
    ASSERT_TRUE(ar.beginElement(L"c"));
    // "c" is empty, so the value read from "b" stays in place: the DOM archive leaves the target
    // alone when there is no text.
    ar.readText(value);
    EXPECT_EQ(value, L"text");
    ar.endElement();
    ar.endElement();
    EXPECT_TRUE(ar.hasElement(L"b"));
    EXPECT_FALSE(ar.hasElement(L"c"));
}

TEST(ArchiveXml, WalksChildNodesOfAnyKind)
{
    ArchiveXml ar(ArchiveRead);
    ar.readFromString(L"<r><a/>text<b/></r>");
    ASSERT_TRUE(ar.beginElement(L"r"));
    std::vector<String> seen;
    // endElement() runs in the body before beginNextChild(), so the walk goes on from the child
    // just left. The text node between the elements is visited as a child too.
    for (bool more = ar.beginFirstChild(); more; more = ar.beginNextChild()) {
        String text;
        ar.readText(text);
        seen.push_back(ar.elementName() + L"|" + text);
        ar.endElement();
    }
    // The text node has an empty name and its text; the empty elements have a name and no text,
    // since the string is new in each round.
    EXPECT_EQ(seen, (std::vector<String>{L"a|", L"|text", L"b|"}));
    // A begin-child call that returns false enters nothing, unlike a failed beginElement(). The
    // archive is already on "r" here, and one endElement() leaves it.
    EXPECT_EQ(ar.elementName(), L"r");
    ar.endElement();
    EXPECT_FALSE(ar.beginElement(L"r")); // only one
}

TEST(ArchiveXml, RefusesNestedCDataAndElementsInAttributes)
{
    ArchiveXml ar(ArchiveWrite);
    ar.beginElement(L"r");
    ar.beginCData();
    EXPECT_THROW(ar.beginCData(), ArchiveException);
    // The refused second begin did not close the first section, which is ended here before the
    // attribute starts.
    ar.endCData();
    ar.beginAttribute(L"x");
    try {
        ar.beginElement(L"child");
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.message(), L"Attribute 'x' may not have children");
    }
}

TEST(ArchiveXml, VersionZeroWritesTextsAsTheyAre)
{
    ArchiveXml ar(ArchiveWrite);
    // Set before any text is written. Under version 0 the markup in the text goes out unescaped
    // and so becomes part of the document.
    ar.setVersion(0);
    ar.beginElement(L"r");
    ar.writeText(L"<b>bold</b>");
    ar.endElement();
    String xml;
    ar.writeToString(xml, false);
    EXPECT_NE(xml.Find(L"<r><b>bold</b></r>"), wxNOT_FOUND) << xml.toUtf8();
}

TEST(ArchiveXml, TracksPointersInAttributes)
{
    struct Node
    {
        std::int32_t value = 0;
        Node* peer = nullptr;
    };
    // The second node points to itself and the first points ahead to the second, which covers a
    // reference to a known object and one to an object not yet read.
    Node a{1}, b{2};
    a.peer = &b;
    b.peer = &b;
    ArchiveXml writer(ArchiveWrite);
    writer.beginElement(L"nodes");
    for (Node* n : {&a, &b}) {
        ArchiveElement element(L"node", writer);
        TArchiveTrackedType<Node> self(n), peer(n->peer);
        transferObject(writer, self, L"id");
        transferPointer(writer, peer, L"peer", false);
        transferAttribute(writer, L"value", n->value);
    }
    writer.endElement();
    String xml;
    writer.writeToString(xml, false);
    // Numbers are given out in the order objects are met. The first node gets 1, and its peer gets
    // 2 straight away, before the second node is written itself.
    EXPECT_NE(xml.Find(L"<node id=\"1\" peer=\"2\" value=\"1\"/>"), wxNOT_FOUND) << xml.toUtf8();

    Node loaded[2];
    ArchiveXml reader(ArchiveRead);
    reader.readFromString(xml);
    reader.beginElement(L"nodes");
    for (Node& n : loaded) {
        ArchiveElement element(L"node", reader);
        // On loading, self carries the address of an object that already exists, while peer starts
        // empty and is filled from the number in the text.
        TArchiveTrackedType<Node> self(&n), peer;
        transferObject(reader, self, L"id");
        transferPointer(reader, peer, L"peer", false); // the first one points forward
        n.peer = peer.get();
        transferAttribute(reader, L"value", n.value);
    }
    // When the first node is read, number 2 is not known yet, so its peer stays null. The second
    // node registers itself as 2 just before its peer is read, so that one resolves to its own
    // address.
    EXPECT_EQ(loaded[0].peer, nullptr);
    EXPECT_EQ(loaded[1].peer, &loaded[1]);
    EXPECT_EQ(loaded[1].value, 2);
}

TEST(ArchiveXmlFile, SavesAndLoadsWithOrWithoutAMark)
{
    korr::testing::TempDir dir;
    const String path = pathText(dir / "layout.xml");
    Layout l = sampleLayout();
    {
        ArchiveXml ar(path, ArchiveWrite);
        // Called before the first element, as the mark has to be the first bytes of the file.
        ar.writeByteOrderMark();
        l.serialize(ar);
        ar.commit();
    }
    const std::string saved = readFile(dir / "layout.xml");
    // These three bytes are U+FEFF in UTF-8. The test stops when they are missing, because the
    // next step cuts exactly three bytes off.
    ASSERT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");

    // The same text without the mark reads the same.
    writeFile(dir / "plain.xml", saved.substr(3));
    for (const char* name : {"layout.xml", "plain.xml"}) {
        Layout back;
        ArchiveXml ar(pathText(dir / name), ArchiveRead);
        // 65001 is the Windows number for UTF-8; it is reported with and without the mark.
        EXPECT_EQ(ar.codePage(), 65001);
        back.serialize(ar);
        EXPECT_EQ(back, l) << name;
    }
    // Only the target is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(ArchiveXmlFile, AnInterruptedSaveLeavesTheOldFileIntact)
{
    korr::testing::TempDir dir;
    const auto file = dir / "layout.xml";
    const String path = pathText(file);
    Layout good = sampleLayout();
    {
        ArchiveXml ar(path, ArchiveWrite);
        good.serialize(ar);
        ar.commit();
    }
    const std::string before = readFile(file);

    // A serialize routine that fails half way: nothing is committed.
    struct Failing
    {
        // Throws while the root element is open and one attribute is written, so the archive is
        // destroyed with a partial document in it.
        void serialize(Archive& ar)
        {
            ArchiveElement root(L"layout", ar);
            transferAttribute(ar, L"title", title);
            throw ArchiveException(L"half way");
        }
        String title = L"partial";
    } failing;
    try {
        ArchiveXml ar(path, ArchiveWrite);
        failing.serialize(ar);
        // Not reached, as serialize() throws first; the old file must stay byte for byte the same.
        ar.commit();
        FAIL();
    } catch (const ArchiveException&) {
    }
    EXPECT_EQ(readFile(file), before);

    // The folder goes away between opening and committing: the commit throws
    // and reports, and writes nothing anywhere.
    const auto sub = dir / "sub";
    std::filesystem::create_directory(sub);
    ArchiveXml ar(pathText(sub / "x.xml"), ArchiveWrite);
    String reported;
    ar.reportSignal().connect([&](const String& text) { reported = text; });
    good.serialize(ar);
    // remove() throws for a folder that is not empty, so this also requires that opening the
    // archive left no file there.
    std::filesystem::remove(sub);
    EXPECT_THROW(ar.commit(), ArchiveException);
    EXPECT_EQ(reported, L"Failed to write to \"" + pathText(sub / "x.xml") + L"\")");
    // The failed commit must not create the folder again.
    EXPECT_FALSE(std::filesystem::exists(sub));
}

TEST(ArchiveXmlFile, FilesThatCannotBeUsed)
{
    korr::testing::TempDir dir;
    // Unwritable targets fail before any serialize step.
    for (const auto& target : {dir / "missing" / "x.xml", dir.path()}) {
        try {
            ArchiveXml ar(pathText(target), ArchiveWrite);
            FAIL() << target;
        } catch (const ArchiveInvalidFileException& e) {
            EXPECT_TRUE(e.message().StartsWith(L"Failed to open \"")) << e.message().toUtf8();
        }
    }
    EXPECT_THROW(ArchiveXml(pathText(dir / "none.xml"), ArchiveRead), ArchiveInvalidFileException);

    writeFile(dir / "bad.xml", "<layout><open></layout>");
    try {
        ArchiveXml ar(pathText(dir / "bad.xml"), ArchiveRead);
        FAIL();
    } catch (const ArchiveCorruptedException& e) {
        const String head = L"Corrupted XML Archive:\n\n\"" + pathText(dir / "bad.xml") + L"\"\n\n";
        EXPECT_TRUE(e.message().StartsWith(head)) << e.message().toUtf8();
    }
}

TEST(ArchiveXmlMemento, ReadsOnAfterTheSourceIsGone)
{
    RCPtr<ArchiveMemento> memento;
    {
        ArchiveXml ar(ArchiveRead);
        ar.readFromString(L"<r><page id=\"7\"><view>one</view><view>two</view></page></r>");
        ar.beginElement(L"r");
        ar.beginElement(L"page");
        memento = ar.createMemento();
        // The archive walks out of "page" and is destroyed, but the memento keeps both its place
        // and the document.
        ar.endElement();
        ar.endElement();
    }
    ASSERT_TRUE(memento);
    std::int32_t id = 0;
    transferAttribute(*memento, L"id", id);
    EXPECT_EQ(id, 7);
    std::vector<String> views;
    // Each next() enters the following "view". When it returns false the memento is back on
    // "page", which the copy below depends on.
    for (ArchiveElementIterator it(L"view", *memento); it.next();) {
        views.emplace_back();
        memento->readText(views.back());
    }
    EXPECT_EQ(views, (std::vector<String>{L"one", L"two"}));
    // A DOM memento does not hand out further mementos and returns null.
    EXPECT_FALSE(memento->createMemento());

    // Replayed into another archive: the children of the element.
    ArchiveXml target(ArchiveWrite);
    target.beginElement(L"copy");
    memento->copyTo(target);
    target.endElement();
    String xml;
    target.writeToString(xml, false);
    // The id of "page" is not copied: here copyTo() replays only the children, whereas the compact
    // archive's copyTo() takes the attributes along.
    EXPECT_NE(xml.Find(L"<copy>\t<view>one</view>\t<view>two</view></copy>"), wxNOT_FOUND)
        << xml.toUtf8();

    std::istringstream in;
    Archive binary(in, ArchiveRead);
    // A binary archive returns null too, so callers have to test the result before using it, as
    // KeptElement::read() does.
    EXPECT_FALSE(binary.createMemento());
}
