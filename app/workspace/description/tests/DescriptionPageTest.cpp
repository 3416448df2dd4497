/*
 * Builds description pages from small definitions and looks for HTML fragments in them; the markup
 * helpers are compared with their exact output. The page tests share a fixture that gives each
 * test a new definition with one parameter and one map. A test changes these objects, builds the
 * page and checks what the change adds or leaves out. A page is a snapshot, so a test that changes
 * an object again must build the page again before it looks.
 */
#include "app/workspace/description/DescriptionPage.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/ObjectKindNames.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <gtest/gtest.h>

#include <string>

using txcore::buildDescriptionPage;
using txcore::DescriptionColours;

namespace {

// Gives the page as UTF-8 bytes, so that the expected texts can be ordinary string literals. The
// default colours have dark set to false, which leaves the body tag without attributes.
std::string page(vellora::MetaObject* object, const DescriptionColours& colours = {})
{
    return buildDescriptionPage(object, colours).toUtf8();
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A definition with a fuel map whose dynamic name comes from "Engine Speed",
// both in one calibration region.
struct Definition : ::testing::Test
{
    void SetUp() override
    {
        // Headings and reference lists print kind names such as "Channel" and "Map", so the names
        // are registered before a page is built.
        vellora::registerObjectKindNames();
        // The parameter is created before the map: a later test picks it as value object 0.
        speed = vdf.createParameter();
        speed->setName("Engine Speed");
        speed->setAddress(0x1234, 2);
        fuel = vdf.createMap();
        fuel->setName("Fuel");
        fuel->setAddress(0x2000, 16);
    }

    vellora::Vdf vdf;
    // Both come from vdf's create calls and are not deleted by the tests; use them only while vdf
    // lives.
    vellora::Parameter* speed = nullptr;
    vellora::Map* fuel = nullptr;
};

TEST(DescriptionPageTest, NoObjectAndTheBodyFollowTheTheme)
{
    EXPECT_EQ(page(nullptr), "<html><body><font color=\"#777777\">No object selected.</font>"
                             "</body></html>");
    // Aggregate initialisation follows the declaration order: dark, background, text, link.
    // Reordering the struct's three strings would still compile but swap the colours here.
    DescriptionColours dark{true, "#202020", "#E0E0E0", "#3399FF"};
    EXPECT_EQ(page(nullptr, dark),
              "<html><body bgcolor=\"#202020\" text=\"#E0E0E0\" link=\"#3399FF\">"
              "<font color=\"#777777\">No object selected.</font></body></html>");
}

TEST(DescriptionPageTest, EscapeMarkupTurnsMarkupAndControlCharactersIntoReferences)
{
    // A hexadecimal escape in a literal takes every hex digit that follows, so the z is what ends
    // \x00e9; a letter from a to f in its place would become part of the character. The references
    // use upper-case digits without padding: 1 gives &#x1; and 0xE9 gives &#xE9;.
    EXPECT_EQ(txcore::escapeMarkup(korr::String(L"a<b>&\"'\t\n\r\x01\x00e9z")).toUtf8(),
              "a&lt;b&gt;&amp;&quot;&apos;\t\n\r&#x1;&#xE9;z");
}

TEST_F(Definition, HeadingLimitsAndTechnicalDetailsOfAChannel)
{
    speed->setRawRange(0, 200);
    // The second identifier is the one that the h4 heading shows; the angle brackets check that it
    // is escaped there.
    speed->setIdentifiers("", "crank <speed>", "");
    speed->setAttribute("_v", "nEng");
    const std::string text = page(speed);
    EXPECT_TRUE(contains(text, "<h2>Engine Speed&nbsp;<font color=\"#777777\">Channel</font></h2>"))
        << text;
    EXPECT_TRUE(contains(text, "<h4>crank &lt;speed&gt;</h4>")) << text;
    EXPECT_TRUE(contains(text, "<tr><td>Limits</td><td>0</td><td>200</td></tr>")) << text;
    // An unset bound is the object's own extreme (of its one-byte raw type).
    EXPECT_TRUE(contains(text, "<tr><td>Extended Limits</td><td>0</td><td>255</td></tr>")) << text;
    // The address is padded to eight digits and the size is not: 0x1234 reads 0x00001234, while 2
    // reads 0x2.
    EXPECT_TRUE(contains(text, "Address: 0x00001234<br />Base Size: 0x2<br />")) << text;
    EXPECT_TRUE(contains(text, "Code Name: nEng<br />")) << text;
    // Neither a shift nor a mask was set, so their lines must be left out rather than shown with a
    // zero.
    EXPECT_FALSE(contains(text, "Shift")) << text;
    EXPECT_FALSE(contains(text, "Mask:")) << text;
}

// The code name and the EQU text come from the definition file: they are
// escaped like every other name, not written as markup.
TEST_F(Definition, CodeNamesAndEquTextsAreEscaped)
{
    speed->setAttribute("_v", "<img src=x>");
    speed->setAttribute("_equ", "a&b");
    // With a mask set the EQU text appears twice, on its own line and after the mask, and has to
    // be escaped in both places. The mask has no leading zeros: 0x0F00 reads 0xF00.
    speed->setMask(0x0F00);
    const std::string text = page(speed);
    EXPECT_TRUE(contains(text, "Code Name: &lt;img src=x&gt;<br />")) << text;
    EXPECT_TRUE(contains(text, "EQU: a&amp;b<br />")) << text;
    EXPECT_TRUE(contains(text, "Mask: 0xF00, a&amp;b<br />")) << text;
    // Searches the whole page, so a raw copy of the code name outside its own line fails too.
    EXPECT_FALSE(contains(text, "<img")) << text;
}

TEST_F(Definition, ShiftLines)
{
    // The sign picks the operator and is then dropped: -3 reads ">> 3" and 2 reads "<< 2". The
    // operators belong to the page's own text and are not escaped. A null line means that no shift
    // line is expected.
    const struct
    {
        std::int16_t shift;
        const char* line;
    } cases[] = {{-3, "Shift >> 3<br />"}, {2, "Shift << 2<br />"}, {0, nullptr}};
    for (const auto& c : cases) {
        // The same object goes through all cases, so the last one, zero, also proves that an
        // earlier shift line disappears.
        speed->setBitShift(c.shift);
        const std::string text = page(speed);
        if (c.line)
            EXPECT_TRUE(contains(text, c.line)) << c.shift << text;
        else
            EXPECT_FALSE(contains(text, "Shift")) << text;
    }
}

TEST_F(Definition, ACodeNameMissingReadsUnavailable)
{
    // The fixture gives the map no "_v" attribute. The italic tags are the page's own markup, so
    // they are not escaped.
    EXPECT_TRUE(contains(page(fuel), "Code Name: <i>unavailable</i><br />"));
}

TEST_F(Definition, TranslatedAddressesArePaddedByTheirSize)
{
    vellora::Region* region = vdf.createRegion();
    region->setName("Cal & Data");
    // The region spans 0x2000 to 0x2FFF. The map sits at its first byte, so its translated address
    // is the mapping's destination itself; the parameter at 0x1234 lies outside.
    region->setRange(0x2000, 0x1000);
    const struct
    {
        std::uint32_t destination;
        const char* text;
    } cases[] = {{0xFF, "0xFF"}, {0x100, "0x0100"}, {0x10000, "0x00010000"}};
    // The width grows in steps of two, four and eight digits: 0xFF keeps two, 0x100 is padded to
    // four and 0x10000 to eight.
    for (const auto& c : cases) {
        vellora::XcpSegmentInfo mapping;
        mapping.mappingLength = 0x1000;
        mapping.mappingDestination = c.destination;
        region->setXcpSegment(mapping);
        const std::string text = page(fuel);
        EXPECT_TRUE(contains(text, "Region: Cal &amp; Data<br />")) << text;
        EXPECT_TRUE(contains(text, std::string("Translated Address: ") + c.text + "<br />"))
            << text;
    }
    EXPECT_TRUE(contains(page(fuel), "Base Size: 0x10<br />"));
    // An object outside every region has no region lines.
    EXPECT_FALSE(contains(page(speed), "Region:"));
}

TEST_F(Definition, AliasesHaveTheirBreakAlwaysAndTheirHeadingOnlyWithAliases)
{
    std::string text = page(speed);
    // Four breaks in a row: the pair that belongs to the aliases is written even when there are
    // none.
    EXPECT_TRUE(contains(text, "</table><br /><br /><br /><br /><b>Super-user")) << text;
    EXPECT_FALSE(contains(text, "Aliases")) << text;

    vellora::Parameter* high = vdf.createParameter();
    high->setName("Speed<high>");
    // Byte 0x1235 is the second of the two bytes that start at 0x1234, so the two objects share
    // storage although their addresses differ.
    high->setAddress(0x1235, 1);
    high->setMask(0xF0);
    vdf.objectsChanged();
    text = page(speed);
    EXPECT_TRUE(contains(text, "</table><br /><br /><b>Aliases</b><br /><ul><li>Speed&lt;high&gt; "
                               "[0xF0]</li></ul>"))
        << text;
}

TEST_F(Definition, ReferencesAndReferencedByLinkTheirObjectsWithEscapedTargets)
{
    // A name made of markup characters checks the link target and the link text at once.
    speed->setName("Speed<&>");
    fuel->setDynamicNameSource(0); // the first value object: the channel
    const std::string map = page(fuel);
    EXPECT_TRUE(contains(map, "<br /><br /><b>References</b><br /><ul><li><a "
                              "href=\"zparam://Speed&lt;&amp;&gt;\">Speed&lt;&amp;&gt; "
                              "Channel</a></li></ul>"))
        << map;
    // The same relation seen from the other end: the channel lists the map that takes its name
    // from it.
    const std::string channel = page(speed);
    EXPECT_TRUE(contains(channel, "<b>Referenced By</b><br /><ul><li><a href=\"zmap://Fuel\">Fuel "
                                  "Map</a></li></ul>"))
        << channel;
    // The channel itself refers to nothing. The bold tags in the searched text keep "Referenced
    // By" from matching.
    EXPECT_FALSE(contains(channel, "<b>References</b>")) << channel;
}

TEST_F(Definition, AUserScalarsOwnReferencesAreNestedAndNotLinked)
{
    vellora::UserScalar* scalar = vdf.createUserScalar();
    scalar->setName("Lambda scale");
    speed->setUserScalarIndex(0);
    const std::string text = page(speed);
    // The name follows the list item tag directly, which shows that there is no link. The fragment
    // stops before the item's end, so it does not check what is nested there.
    EXPECT_TRUE(contains(text, "<b>References</b><br /><ul><li>Lambda scale User Scalar")) << text;
}

TEST_F(Definition, OldNamesAreListed)
{
    fuel->addOldName("Fuel A");
    fuel->addOldName("<old>");
    // The names keep the order in which they were added.
    EXPECT_TRUE(contains(page(fuel), "<br /><br /><b>Old Names</b><br /><ul><li>Fuel A</li>"
                                     "<li>&lt;old&gt;</li></ul>"));
}

TEST_F(Definition, SourceLinkNamesTheFileAndLine)
{
    // A reference into the definition: the paths pushed here are those that "_f" selects by index.
    std::vector<korr::String>& files = vdf.stringList("_srcfiles");
    files.push_back("/data/ecu's.a2l");
    files.push_back("sub/more.a2l");
    fuel->setAttribute("_f", "1,42");
    EXPECT_TRUE(
        contains(page(fuel), "<a href=\"code:///sub/more.a2l?line=42\">more.a2l</a><br />"));
    speed->setAttribute("_f", "0,x");
    EXPECT_TRUE(contains(page(speed), "<a href=\"code:////data/ecu&apos;s.a2l?line=-1\">"
                                      "ecu&apos;s.a2l</a><br />"));
    // An index past the list names no file.
    fuel->setAttribute("_f", "2,1");
    EXPECT_FALSE(contains(page(fuel), "code:"));
}

TEST_F(Definition, DescriptionsAreMarkupWithTheirObjectLinksRewritten)
{
    // The &apos; entities come out as plain apostrophes, while the bold tags are kept.
    fuel->setDescription("Fuel by <zparam>Engine Speed</zparam> &apos;base&apos; <b>bold</b>");
    EXPECT_TRUE(contains(page(fuel), "<p><span>Fuel by <a href=\"zparam://Engine Speed\">Engine "
                                     "Speed</a> 'base' <b>bold</b></span></p>"));
    // The descriptions document of the definition gives the text when the
    // object has none of its own.
    vdf.setDescriptionsDocument(
        "<descriptions><param name=\"Engine Speed\">Crank <i>speed</i></param></descriptions>");
    // The blank between the text and the element that follows it comes out as &nbsp;.
    EXPECT_TRUE(contains(page(speed), "<p><span>Crank&nbsp;<i>speed</i></span></p>"));
}

TEST(DescriptionLinksTest, ObjectLinkElementsBecomeHyperlinks)
{
    // Inputs with their exact results. In the ztable row the quote becomes &quot; only in the
    // target, where it would end the attribute; &amp; is already markup and is not escaped a
    // second time.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"<zmap>Fuel</zmap>", "<a href=\"zmap://Fuel\">Fuel</a>"},
        {"<zlogmaptarget x='1'>T</zlogmaptarget>", "<a href=\"zlogmaptarget://T\">T</a>"},
        {"<ztable>a&amp;b\"c</ztable>", "<a href=\"ztable://a&amp;b&quot;c\">a&amp;b\"c</a>"},
        // Not one of the schemes, or not in its letter case: as written.
        {"<zfoo>x</zfoo><ZMAP>y</ZMAP>", "<zfoo>x</zfoo><ZMAP>y</ZMAP>"},
        // The cases the tokenizer decides: blank text, nested markup as the
        // first content and an empty element stay as written.
        {"<zparam> </zparam>", "<zparam> </zparam>"},
        {"<zparam><b>Speed</b></zparam>", "<zparam><b>Speed</b></zparam>"},
        {"<zparam/>Speed", "<zparam/>Speed"},
        // Markup after the link text stays inside the link.
        {"<zparam>A <b>B</b></zparam>", "<a href=\"zparam://A \">A <b>B</b></a>"},
        // A scheme element inside a link is copied as written.
        {"<zmap>M<zparam>P</zparam></zmap>", "<a href=\"zmap://M\">M<zparam>P</zparam></a>"},
        {"<!-- <zmap>x</zmap> --><zmap>y</zmap>",
         "<!-- <zmap>x</zmap> --><a href=\"zmap://y\">y</a>"},
        // Malformed markup: rewritten up to it, the rest as written.
        {"<zmap>A</zmap> 1 < 2 <zmap>B</zmap>", "<a href=\"zmap://A\">A</a> 1 < 2 <zmap>B</zmap>"},
        {"<zmap>A</zmap><b class=\"x>", "<a href=\"zmap://A\">A</a><b class=\"x>"},
        {"<zmap>A<!-- open", "<a href=\"zmap://A\">A<!-- open"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txcore::rewriteObjectLinks(korr::String(c.in)).toUtf8(), c.out) << c.in;
}

TEST(DescriptionLinksTest, SchemesAndKindsMapBothWays)
{
    for (int kind : {7, 8, 9, 10, 15, 17, 19}) {
        const char* scheme = txcore::objectLinkScheme(kind);
        // An assertion that ends the test, because the next line builds a string from the pointer.
        ASSERT_NE(scheme, nullptr) << kind;
        EXPECT_EQ(txcore::objectKindOfScheme(korr::String(scheme)), kind);
    }
    EXPECT_EQ(txcore::objectLinkScheme(13), nullptr);
    // "code" is the scheme of the page's source links, but it names no object kind.
    EXPECT_EQ(txcore::objectKindOfScheme("code"), -1);
    EXPECT_EQ(txcore::objectKindOfScheme("http"), -1);
}

} // namespace
