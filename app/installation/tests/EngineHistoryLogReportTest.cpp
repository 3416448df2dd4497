/*
 * Checks the HTML report made from an engine history log, from its small text helpers up to whole
 * pages. reportOf takes a raw image through record, log and report, so a test can patch single
 * bytes of a zero-filled image and look for the markup they cause. The page of an empty log is
 * compared in full, the others by fragments that must or must not occur. The last test brings in
 * texts from a definition through a calibration.
 */
#include "app/installation/EngineHistoryLogReport.h"

#include "app/installation/EngineHistoryLogImage.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace txcore {
namespace {

const EHLReportColours kColours{korr::String("#FFFFFF"), korr::String("#000000"),
                                korr::String("#0000FF"), korr::String("#EEEEEE")};

std::string reportOf(const std::vector<std::uint8_t>& image)
{
    auto record = std::make_shared<vellora::EngineHistoryLog>();
    record->setData(image.data(), int(image.size()));
    EngineHistoryLogImage log;
    log.load(record);
    return engineHistoryLogReport(log, kColours).toStdString();
}

TEST(EngineHistoryLogReportTest, Texts)
{
    EXPECT_EQ(ehlTimestampText({24, 3, 9, 7, 5, 1}).toStdString(), "07:05:01, 9 Mar 24");
    EXPECT_EQ(ehlTimestampText({24, 13, 9, 7, 5, 1}).toStdString(), "Invalid");
    // A value-initialised timestamp has month 0, which is refused just as month 13 is.
    EXPECT_EQ(ehlTimestampText({}).toStdString(), "Invalid");
    EXPECT_EQ(ehlRunDistanceText(0xFFFFFFFFu, 2.0).toStdString(), "~ [m]");
    // A factor of 0 leaves the count unscaled instead of turning it into 0.
    EXPECT_EQ(ehlRunDistanceText(10, 0.0).toStdString(), "10 [m]");
    // 3 * 0.125 is 0.375 and is rounded to two decimals; 4 * 0.25 below loses its trailing zeros
    // and shows as 1.
    EXPECT_EQ(ehlRunDistanceText(3, 0.125).toStdString(), "0.38 [m]");
    EXPECT_EQ(ehlRunDistanceText(4, 0.25).toStdString(), "1 [m]");
    // The outer bins are open. With start 500, width 250 and 4 bins, bin 1 covers 500 to 750, bin
    // 2 ends at 1000 and bin 3 takes what lies above that.
    EXPECT_EQ(ehlBinLabel(500, 250, 0, 4).toStdString(), "&lt; 500");
    EXPECT_EQ(ehlBinLabel(500, 250, 1, 4).toStdString(), "500...750");
    EXPECT_EQ(ehlBinLabel(500, 250, 3, 4).toStdString(), "&gt; 1000");
    EXPECT_EQ(htmlEscaped(korr::String("<b>\"&\"")).toStdString(), "&lt;b&gt;&quot;&amp;&quot;");
}

TEST(EngineHistoryLogReportTest, Documents)
{
    EngineHistoryLogImage empty;
    EXPECT_EQ(engineHistoryLogReport(empty, kColours).toStdString(),
              "<html><body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000FF\"><center><font "
              "color=\"#777777\"><b>No data loaded.</b></font></center></body></html>");

    std::vector<std::uint8_t> v1(227, 0);
    // Copies the 14 characters without a terminator; the bytes behind them stay zero.
    std::memcpy(v1.data(), "EHL FILE V0.01", 14);
    // The low byte comes first: 0x01F4 is 500, and 0x07D0 further down is 2000.
    v1[25] = 0xF4; // bin start 500
    v1[26] = 0x01;
    v1[31] = 0xD0; // first bin 2000 ms
    v1[32] = 0x07;
    std::string html = reportOf(v1);
    // Every extreme value has month 0.
    EXPECT_EQ(html.find("Measurement"), std::string::npos);
    EXPECT_NE(html.find("<tr><td bgcolor=\"#EEEEEE\">Log Start</td><td "
                        "bgcolor=\"#EEEEEE\">Invalid</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td colspan=\"2\"><b>Engine RPM Histogram</b></td></tr>"),
              std::string::npos);
    // The bin's 2000 ms are shown as 2, that is, in seconds.
    EXPECT_NE(html.find("<td bgcolor=\"#EEEEEE\">&lt; 500</td><td bgcolor=\"#EEEEEE\">2</td>"),
              std::string::npos);
    EXPECT_NE(html.find("Oil temperature filter"), std::string::npos);

    v1[201] = 5; // the maximum coolant value has a month
    html = reportOf(v1);
    EXPECT_NE(html.find("<tr><td><b>Measurement</b></td><td><b>Value</b></td><td><b>Timestamp</b>"
                        "</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("Max coolant"), std::string::npos);
    // The fuel pressure maximum still has month 0, so its row stays out although the table now
    // exists.
    EXPECT_EQ(html.find("Max fuel pressure"), std::string::npos);
}

TEST(EngineHistoryLogReportTest, DefinitionTextsAreEscaped)
{
    vellora::Vdf vdf;
    vdf.setName("ECU");
    vellora::test::MemoryCalibration calibration(0, 0x100, &vdf);
    vdf.attachCalibration(&calibration);
    // The constant's value holds the parameter name in single quotes; the heading expected below
    // shows the name without them.
    vdf.addSystemConstant({korr::String("EHL_COOLANT"), korr::String("'<i>Temp & co</i>'")});
    vellora::Parameter* temp = vdf.createParameter();
    temp->setName("<i>Temp & co</i>");
    temp->setDataType(12);

    std::vector<std::uint8_t> v2(1098, 0);
    std::memcpy(v2.data(), "EHL FILE V0.02", 14);
    v2[24 + 10 + 7] = 5; // Coolant: bin width 5, 2 bins
    v2[24 + 10 + 9] = 2;
    auto record = std::make_shared<vellora::EngineHistoryLog>();
    record->setData(v2.data(), int(v2.size()));
    record->setCalibration(korr::GuardedPtr<vellora::ICalibration>(&calibration));
    EngineHistoryLogImage log;
    log.load(record);
    const std::string html = engineHistoryLogReport(log, kColours).toStdString();
    EXPECT_NE(html.find("<b>&lt;i&gt;Temp &amp; co&lt;/i&gt; Histogram</b>"), std::string::npos)
        << html;
    // Looks through the whole page, so a raw use of the name outside the heading would fail as
    // well.
    EXPECT_EQ(html.find("<i>"), std::string::npos);
}

} // namespace
} // namespace txcore
