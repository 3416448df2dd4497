/*
 * Tests the functions behind the controller link files, without a manager or devices. They pick
 * the file whose version suits a definition best, parse versions, turn names into path components
 * and read device records from XML. The first three run through tables of cases; the reading tests
 * parse XML built in memory, enter its two outer elements and compare the records.
 */
#include "app/controllers/ControllerLinkFile.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using txcore::ControllerDeviceType;
using txcore::ControllerSignalType;

std::vector<korr::String> names(std::initializer_list<const char*> files)
{
    std::vector<korr::String> out;
    for (const char* file : files)
        out.push_back(korr::String(file));
    return out;
}

TEST(ControllerLinkFile, TheNearestVersionNotBelowIsChosen)
{
    // Versions compare by number, so 2_9 lies below 2_10 and 2_12 is taken; as text 2_9 would sort
    // last. With no version at or above the wanted one the highest is taken, as 2_12 for 3_0. The
    // last two rows keep the list and change only the request: 1_2 and 1-2 both fit, and the file
    // spelled like the request wins.
    const struct
    {
        std::initializer_list<const char*> files;
        const char* version;
        const char* chosen;
    } cases[] = {
        {{"2_9.xml", "2_12.xml", "notes.xml"}, "2_10", "2_12.xml"},
        {{"2_9.xml", "2_12.xml"}, "3_0", "2_12.xml"},
        {{"2_9.xml", "2_12.xml"}, "1_0", "2_9.xml"},
        {{"2_10.xml", "2_12.xml"}, "2_10", "2_10.xml"},
        // "2.12.xml" reduces to "2": no version; the last by name is taken.
        {{"2.12.xml", "1.5.xml"}, "2_10", "2.12.xml"},
        {{"b.xml", "a.xml"}, "", "a.xml"},
        {{"1_2.xml", "1-2.xml"}, "1_2", "1_2.xml"},
        {{"1_2.xml", "1-2.xml"}, "1-2", "1-2.xml"},
    };
    for (const auto& c : cases) {
        const auto chosen = txcore::findBestControllerFile(names(c.files), korr::String(c.version));
        ASSERT_TRUE(chosen) << c.version;
        EXPECT_EQ(*chosen, korr::String(c.chosen)) << c.version;
    }
    // An empty list gives no file at all, not an empty name.
    EXPECT_FALSE(txcore::findBestControllerFile({}, korr::String("1_0")));
}

TEST(ControllerLinkFile, VersionsNeedAMinor)
{
    // A leading v is skipped and a dot separates as well as an underscore, so v1.00 is 1 and 0. A
    // major is reported even when the version is invalid. A twenty-digit major is held at
    // 2147483648 instead of wrapping round.
    const struct
    {
        const char* text;
        bool valid;
        std::uint64_t major, minor;
    } cases[] = {
        {"2_10", true, 2, 10}, {"v1.00", true, 1, 0},
        {"2", false, 2, 0},    {"2_", false, 2, 0},
        {"2_1b", false, 2, 1}, {"notes", false, 0, 0},
        {"", false, 0, 0},     {"99999999999999999999_1", true, 1u << 31, 1},
    };
    for (const auto& c : cases) {
        const auto version = txcore::parseControllerFileVersion(korr::String(c.text));
        EXPECT_EQ(version.valid, c.valid) << c.text;
        EXPECT_EQ(version.major, c.major) << c.text;
        // The minor of an invalid version is not part of the contract tested here, so the table's
        // value for it is not compared.
        if (c.valid) {
            EXPECT_EQ(version.minor, c.minor) << c.text;
        }
    }
}

TEST(ControllerLinkFile, NamesStayInsideTheFolder)
{
    // Outer spaces are trimmed and both kinds of slash become underscores, so ../x turns into the
    // single component .._x. A name that is only . or .. gives an empty component, and the file
    // name then falls back to controllers.xml. Dots inside a name stay, as in 1.00.
    const struct
    {
        const char* in;
        const char* component;
        const char* file;
    } cases[] = {
        {" DEMO16 ", "DEMO16", "DEMO16.xml"}, {"1.00", "1.00", "1.00.xml"},
        {"", "", "controllers.xml"},          {"..", "", "controllers.xml"},
        {" . ", "", "controllers.xml"},       {"../x", ".._x", ".._x.xml"},
        {"a\\b/c", "a_b_c", "a_b_c.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(txcore::controllerPathComponent(korr::String(c.in)), korr::String(c.component))
            << c.in;
        EXPECT_EQ(txcore::controllerFileName(korr::String(c.in)), korr::String(c.file)) << c.in;
    }
}

// readControllerDevices() expects the archive to stand inside the cm element, so both elements are
// entered first and stay open until the records are read.
std::vector<txcore::ControllerDeviceRecord> read(const std::string& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(korr::String::fromUtf8(xml));
    korr::ArchiveElement root(L"ctrl", archive);
    korr::ArchiveElement manager(L"cm", archive);
    return txcore::readControllerDevices(archive);
}

TEST(ControllerLinkFile, ReadingTakesWhatItKnowsAndSkipsTheRest)
{
    // Each oddity stands beside something readable: an unknown link type, an index above 65535
    // with a channel above 255, an unknown object type and a device without a type. Three devices
    // and three links of the first device go in; two of each come out. The scale's numbers sit in
    // a nested scale element.
    const auto devices = read(
        "<ctrl><cm>"
        "<device type=\"Midi\" dev=\"p1\"><link type=\"CC\" index=\"7\" channel=\"15\">"
        "<object name=\"Idle Target\" type=\"Parameter\"/>"
        "<scale><scale multiplier=\"2.5\" zero_center=\"1\"/></scale></link>"
        "<link type=\"Slider\" index=\"1\" channel=\"0\"/>"
        "<link type=\"Button\" index=\"70000\" channel=\"300\"><object name=\"x\" type=\"Thing\"/>"
        "</link></device>"
        "<device dev=\"nokind\"/>"
        "<device type=\"KorrPotBox\" dev=\"ZSB\" name=\"\"/>"
        "</cm></ctrl>");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name.name, korr::String("p1")) << "no name: the id";
    ASSERT_EQ(devices[0].links.size(), 2u);
    const auto& cc = devices[0].links[0];
    // The members run type, channel, index, the reverse of the XML's index before channel.
    EXPECT_EQ(cc.id, (txcore::ControllerSignalID{ControllerSignalType::CC, 15, 7}));
    EXPECT_EQ(cc.target.name, korr::String("Idle Target"));
    EXPECT_EQ(cc.scale, (txcore::ControllerScale{2.5, true}));
    const auto& button = devices[0].links[1];
    EXPECT_EQ(button.id, (txcore::ControllerSignalID{ControllerSignalType::Button, 0, 0}))
        << "numbers out of range read as 0";
    EXPECT_EQ(button.target.kind, txcore::ControllerTarget::kUndefinedKind);
    EXPECT_FALSE(button.hasScale);
    EXPECT_EQ(devices[1].name.type, ControllerDeviceType::KorrPotBox);
}

TEST(ControllerLinkFile, DevicesAndLinksAreBounded)
{
    std::string xml = "<ctrl><cm>";
    // Three devices above the limit, then one more with too many links; being past the limit, that
    // last one does not show up in the first reading.
    for (std::size_t i = 0; i < txcore::kMaxLinkFileDevices + 3; ++i)
        xml += "<device type=\"Midi\" dev=\"d" + std::to_string(i) + "\"/>";
    xml += "<device type=\"Midi\" dev=\"many\">";
    for (std::size_t i = 0; i < txcore::kMaxLinkFileLinks + 3; ++i)
        xml += "<link type=\"CC\" index=\"" + std::to_string(i % 65536) + "\"/>";
    xml += "</device></cm></ctrl>";
    // The archive is set up by hand instead of through read(), because the listener has to be
    // connected before the reading that reports. However many devices are dropped, one report is
    // expected.
    korr::ArchiveXml archive(korr::ArchiveRead);
    std::vector<std::string> reports;
    archive.reportSignal().connect(
        [&](const korr::String& text) { reports.push_back(text.toStdString()); });
    archive.readFromString(korr::String::fromUtf8(xml));
    korr::ArchiveElement root(L"ctrl", archive);
    korr::ArchiveElement manager(L"cm", archive);
    EXPECT_EQ(txcore::readControllerDevices(archive).size(), txcore::kMaxLinkFileDevices);
    EXPECT_EQ(reports, std::vector<std::string>{"Too many controllers: the rest are dropped"});

    // The same text is cut from the last device on and given a new head, which makes that device
    // the only one and lets its link limit be seen.
    const auto one =
        read("<ctrl><cm>" + xml.substr(xml.find("<device type=\"Midi\" dev=\"many\"")));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].links.size(), txcore::kMaxLinkFileLinks);
}

} // namespace
