// The "Telemetry Details" report: the rows built from ECU objects (gain,
// scaling, mask, truncation, aliases) and the document's HTML.
#include "app/telemetry/model/TelemetryDetails.h"

#include "app/telemetry/model/tests/TelemetryFixture.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/values/Var.h"

#include <gtest/gtest.h>

using namespace korr;
using Details = korr::TelemetryDetails;

namespace telemetry_details_test {

struct TelemetryDetailsTest : ::testing::Test
{
    test::TelemetryDefinition def;
};

TEST_F(TelemetryDetailsTest, ARowDescribesTheBytesSentOfItsObject)
{
    vellora::Parameter* speed = def.parameter("Engine Speed", 0x100, 2);
    speed->setFactor(0.5);
    speed->setOffsetValue(-10.0);
    speed->setMask(0x0FF0);
    vellora::Parameter* alias = def.parameter("Engine Speed Raw", 0x100, 2);
    def.parameter("Neighbour", 0x101, 1);

    struct Case
    {
        unsigned bytes;
        unsigned offset;
        const char* gain;
        bool truncated;
    };
    const Case cases[] = {
        {2, 4, "16 Bit", false},
        {1, 4, "8 x 256 (msb)", true},
        {1, 5, "8 x 1 (lsb)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        const Details::Row row = Details::row(*speed, c.bytes, c.offset);
        EXPECT_EQ(row.texts[Details::Name], String("Engine Speed"));
        EXPECT_EQ(row.texts[Details::Gain], String(c.gain));
        EXPECT_EQ(row.texts[Details::Scalar], String("0.500000"));
        EXPECT_EQ(row.texts[Details::Offset], String("-10.000000"));
        EXPECT_EQ(row.texts[Details::Signed], String("No"));
        EXPECT_EQ(row.texts[Details::BitMask], String("0x0FF0"));
        EXPECT_EQ(row.truncated, c.truncated);
        // Only the object at exactly the same memory is an alias.
        ASSERT_EQ(row.aliases.size(), 1u);
        EXPECT_EQ(row.aliases[0].texts[Details::Name], alias->name());
        EXPECT_TRUE(row.aliases[0].aliases.empty());
    }
    // A byte of a word stands for 256 of the word's counts.
    EXPECT_EQ(Details::row(*speed, 2, 0).texts[Details::Equation], String("0.5 * x - 10"));
    EXPECT_EQ(Details::row(*speed, 1, 0).texts[Details::Equation], String("128 * x - 10"));
    EXPECT_TRUE(Details::row(*speed, 2, 0, false).aliases.empty());
}

TEST_F(TelemetryDetailsTest, AnUnmaskedObjectShowsADashAndItsEnumeration)
{
    vellora::Parameter* mode = def.parameter("Mode", 0x200, 1);
    vellora::Enumeration* names = def.vdf.createEnumeration();
    names->addEntry(String("Off"), vellora::Var::ofUInt32(0));
    names->addEntry(String("On"), vellora::Var::ofUInt32(1));
    mode->setEnumeration(names->vdfIndex());
    const Details::Row row = Details::row(*mode, 1, 0);
    EXPECT_EQ(row.texts[Details::BitMask], String("-"));
    EXPECT_FALSE(row.truncated);
    const String equation = row.texts[Details::Equation];
    const String table = String("<br/><table>\r\n<tr>\r\n<td>0</td><td>Off</td></tr>\r\n"
                                "<tr>\r\n<td>1</td><td>On</td></tr>\r\n</table>\r\n");
    ASSERT_GE(equation.size(), table.size());
    EXPECT_EQ(String(equation.Right(table.size())), table) << equation.toUtf8();
}

TEST_F(TelemetryDetailsTest, TheDocumentIsWrittenAsHtml)
{
    Details doc;
    doc.title = String("Channel 1");
    doc.footer = String("Baud rate: 9600<br />");
    Details::Section empty;
    empty.title = String("Nothing");
    Details::Section bytes;
    bytes.title = String("Data");
    bytes.rows.push_back(Details::fixedRow(vellora::Var(0x0A, vellora::VarType::UInt8), 1, 0));
    Details::Row word = Details::emptyRow(2, 2);
    word.truncated = true;
    word.aliases.push_back(Details::emptyRow(2, 2));
    bytes.rows.push_back(word);
    doc.sections = {empty, bytes};

    String cells10;
    for (int i = 0; i < 9; ++i)
        cells10 += "<td valign=\"top\"></td>";
    const String expected =
        String("<html><head><style type=\"text/css\">*{font-family:sans-serif;}</style></head>"
               "<body><h2>Telemetry Details</h2><p>Channel 1</p>"
               "<p>Nothing</p><table border=\"0\" cellspacing=\"5\" width=\"100%\">"
               "<thead><tr bgcolor=\"#EEEEEE\"><td>No Data</td></tr></thead></table>"
               "<p>Data</p><table border=\"0\" cellspacing=\"5\" width=\"100%\">"
               "<thead><tr bgcolor=\"#EEEEEE\"><td>Byte</td><td>Name</td><td>Units</td>"
               "<td>Gain</td><td>Scalar</td><td>Offset</td><td>Min</td><td>Max</td>"
               "<td>Signed?</td><td>Bitmask</td><td>Scaling Equation</td></tr></thead>"
               "<tr><td valign=\"top\">Byte 1</td><td valign=\"top\">0x0A</td>") +
        cells10 + String("</tr><tr><td valign=\"top\">Word 2*</td><td valign=\"top\">EMPTY</td>") +
        cells10 + String("</tr><tr><td valign=\"top\"></td><td valign=\"top\">EMPTY</td>") +
        cells10 + String("</tr></table><p>Baud rate: 9600<br /></p></body></html>");
    EXPECT_EQ(doc.toHtml(), expected);
}

} // namespace telemetry_details_test
