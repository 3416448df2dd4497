// The ECU information page: its markup, the escaping of every inserted
// text, the rows and their order, the strings never listed, and the serial
// number's text.
#include "app/installation/EcuInfoPage.h"
#include "app/installation/InstalledEcuModels.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

korr::String s(const char* text)
{
    return korr::String::fromUtf8(text);
}

TEST(EcuInfoHtml, WritesTheFixedMarkupAndEscapesEveryText)
{
    EcuInfoHtml page;
    page.addRow({});
    EXPECT_EQ(page.text(), s("<tr>\n\n</tr>\n"));

    EcuInfoHtml rows;
    rows.addHeading(s("A<b>&\"B\""));
    rows.openTable();
    rows.addRow({s("Label:"), s("<script>x</script>")});
    rows.closeTable();
    EXPECT_EQ(rows.text(), s("<h3>A&lt;b&gt;&amp;&quot;B&quot;</h3><table>\n<tr>\n"
                             "<td>Label:</td><td>&lt;script&gt;x&lt;/script&gt;</td>\n"
                             "</tr>\n</table>"));
}

TEST(EcuInfoPage, SerialNumberIsTheFirstFourBytesMostSignificantFirst)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x01, 0x02}, "258"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x12}, "4294967295"},
        {{0x01, 0x00}, "256"},
        {{}, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serialNumberText(c.bytes), s(c.text));
}

TEST(EcuInfoPage, WithoutADefinitionOnlyTheHeadingAndTheNotice)
{
    EXPECT_EQ(ecuInfoBody(EcuInfoFacts{}),
              s("<h3>ECU Information</h3><p>No ECU definition file loaded</p>"));
}

struct PageFixture : ::testing::Test
{
    vellora::Vdf vdf;
    EcuInfoFacts facts;

    void SetUp() override
    {
        vdf.setIdentity(vellora::EcuIdentity::fromJson(
            R"({"Name":"KX<9>","Version":"1","EPK":"e&1","ModuleName":"M","DefinitionType":"vdf"})"));
        vdf.description = s("Made for <tests>");
        for (const char* name : {"Engine Code", "SERIAL_OEM", "CoPro Version", "UNIQUE_ID"}) {
            vellora::EcuString* string = vdf.createEcuString();
            string->setName(s(name));
            string->setLength(4);
        }
        facts.definition = &vdf;
        facts.serialText = s("{Not Connected}");
    }
};

TEST_F(PageFixture, RowsComeInOrderAndHiddenStringsAreNeverListed)
{
    facts.coProVersion = s("03X05");
    facts.ecuIdentity = vellora::EcuIdentity::fromJson(R"({"Name":"OTHER","Version":"2"})");
    facts.calibrationName = s("cal<1>");
    vellora::Parameter* serial = vdf.createParameter();
    serial->setName(s("SERIAL_OEM"));
    serial->setAddress(0x6200, 1);
    const korr::String body = ecuInfoBody(facts);

    const char* inOrder[] = {
        "<td>ECU Definition:</td><td>KX&lt;9&gt; 1</td>",
        "<td>ECU Identity:</td><td>OTHER 2</td>",
        "<td>Using Base ECU Definition:</td><td>Yes</td>",
        "<td>ECU Serial Number:</td><td>{Not Connected}</td>",
        "<td>Definition Type:</td><td>vdf</td>",
        "<td>EPK:</td><td>e&amp;1</td>",
        "<td>Module Name:</td><td>M</td>",
        "<td>CoPro Version:</td><td>03X05</td>",
        "<td>Engine Code:</td>",
        "<td>Calibration Name:</td><td>cal&lt;1&gt;</td>",
        "</table>",
        "<p>Made for &lt;tests&gt;</p>",
    };
    std::size_t at = 0;
    for (const char* row : inOrder) {
        SCOPED_TRACE(row);
        const std::size_t found = body.find(s(row), at);
        ASSERT_NE(found, korr::String::npos) << body;
        at = found + 1;
    }
    EXPECT_EQ(body.find(s("<td>SERIAL_OEM:")), korr::String::npos);
    EXPECT_EQ(body.find(s("<td>UNIQUE_ID:")), korr::String::npos);
    // The co-processor row is the ECU's report, never the definition string.
    EXPECT_EQ(body.find(s("<td>CoPro Version:</td><td></td>")), korr::String::npos);
}

TEST_F(PageFixture, MatchingIdentityAndNoSerialObjectLeaveTheirRowsOut)
{
    facts.ecuIdentity = vdf.identity();
    const korr::String body = ecuInfoBody(facts);
    EXPECT_EQ(body.find(s("ECU Identity:")), korr::String::npos);
    EXPECT_EQ(body.find(s("ECU Serial Number:")), korr::String::npos);
    EXPECT_EQ(body.find(s("CoPro Version:")), korr::String::npos);
    EXPECT_EQ(body.find(s("Simulink Model")), korr::String::npos);
}

TEST_F(PageFixture, ModelBuildAddsTheModelTable)
{
    vdf.setIdentity(vellora::EcuIdentity::fromJson(
        R"({"Name":"KX9","ModelBuildID":"b<7>","ModelVersion":[{"n":"z","v":"2"},{"n":"a","v":"1"}]})"));
    facts.properties = {{s("Simulink Coder Version"), {s("x"), s("9.1")}},
                        {s("Simulink Model Version"), {s("only one part")}}};
    const korr::String body = ecuInfoBody(facts);
    EXPECT_NE(body.find(s("<h3>Simulink Model</h3><table>\n<tr>\n<td>Build ID:</td><td>b&lt;7&gt;</td>"
                          "\n</tr>\n<tr>\n<td>Coder Version:</td><td>9.1</td>\n</tr>\n"
                          "<tr>\n<td>a</td><td>1</td>\n</tr>\n<tr>\n<td>z</td><td>2</td>\n</tr>\n"
                          "</table>")),
              korr::String::npos)
        << body;
    EXPECT_EQ(body.find(s("Model Version:")), korr::String::npos);
}

TEST_F(PageFixture, DefinitionFactsFillTheProductIdDateAndModelRows)
{
    const HelpGenerationModeScope fixedDates(true);
    vdf.setIdentity(vellora::EcuIdentity::fromJson(R"({"Name":"KX9","ModelBuildID":"b7"})"));
    vellora::Parameter* product = vdf.createParameter();
    product->setName(s("PRODUCT_ID"));
    vdf.productIdName = s("PRODUCT_ID");
    vdf.compilationTime = 133000000000000000;
    vdf.addSystemConstant({s("Simulink Model Version"), s("4.<2>")});

    struct Case
    {
        bool productAddress;
        bool fromA2l;
        std::int64_t compiled;
        bool productRow;
        bool dateRow;
    };
    const Case cases[] = {
        {true, false, 133000000000000000, true, true},
        {false, false, 133000000000000000, false, true},
        {true, true, 133000000000000000, true, false},
        {true, false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.productAddress << c.fromA2l << c.compiled);
        product->setAddress(c.productAddress ? 0x6220 : vellora::EcuDataRef::kNoAddress, 2);
        vdf.isFromA2l = c.fromA2l;
        vdf.compilationTime = c.compiled;
        EcuInfoFacts filled;
        filled.definition = &vdf;
        addDefinitionFacts(filled);
        const korr::String body = ecuInfoBody(filled);
        EXPECT_EQ(body.find(s("<td>ECU Product ID:</td>")) != korr::String::npos, c.productRow)
            << body;
        EXPECT_EQ(body.find(s("<td>ECU Definition Compilation Date:</td><td>01/01/2044 12:00</td>")) !=
                      korr::String::npos,
                  c.dateRow)
            << body;
        EXPECT_NE(body.find(s("<td>Model Version:</td><td>4.&lt;2&gt;</td>")), korr::String::npos)
            << body;
    }
}

TEST(EcuInfoPage, CalibrationNameIsLatin1UpToTheFirstZero)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{'B', 'a', 's', 'e', 0, 'x'}, "Base"},
        {{0xE9, 't', 0xE9}, "\xc3\xa9t\xc3\xa9"},
        {{0, 'x'}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calibrationNameText(c.bytes), s(c.text));
}

} // namespace
} // namespace txcore
