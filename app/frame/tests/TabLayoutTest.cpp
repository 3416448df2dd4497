// The tab layout record: what a layout's "tabs" element reads into (groups
// without an identifier skipped, identifiers through the UUID parser, the
// bounds), the element it writes in its fixed order, and the archive mode
// errors as they are spelled.
#include "app/frame/TabLayout.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;

namespace {

// Both are written in lower case with hyphens, the form toStdString gives back, because the tests
// compare them with its result as plain text.
const char* const kGroupA = "6f1c1a52-0d3e-4c55-9a3b-1f2e3d4c5b6a";
const char* const kGroupB = "0a0b0c0d-1111-2222-3333-444455556666";

// Opens the template element itself, since readTabLayout expects the archive to stand inside the
// root. An exception from the reader passes through to the caller, which the identifier tests rely
// on. `reports` may be null; otherwise it receives the messages sent while the layout is read, but
// none from parsing the text, as it is connected after that.
TabLayout readText(const std::string& xml, std::vector<String>* reports = nullptr)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(String::fromUtf8(xml));
    if (reports)
        in.reportSignal().connect([reports](const String& text) { reports->push_back(text); });
    korr::ArchiveElement root(L"template", in);
    return readTabLayout(in);
}

std::string writeText(const std::function<void(korr::Archive&)>& write)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner block closes the root element before the text is taken. Without it,
        // writeToString would run while the template element was still open.
        korr::ArchiveElement root(L"template", out);
        write(out);
    }
    String text;
    out.writeToString(text, false);
    return text.toUtf8();
}

// Gives the message of a korr::Exception, or "no exception" when the call returns normally. Any
// other exception type is not caught and fails the test through the framework.
std::string exceptionText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const korr::Exception& e) {
        return e.message().toUtf8();
    }
    return "no exception";
}

class TabLayoutTest : public ::testing::Test
{
protected:
    korr::gui::wx::ProgramGraphicsScope graphics;
};

} // namespace

TEST_F(TabLayoutTest, AWholeLayoutReadsIntoTheRecord)
{
    // The five groups include two that can't be identified, one without an id and one with an
    // empty id. The four tabs differ in their page element: a work page, a panel, nested tabs and
    // none.
    const std::string xml =
        std::string("<template><tabs locked=\"1\">") + "<groups selected=\"" + kGroupB + "\">" +
        "<group name=\"Ungrouped\" id=\"00000000-0000-0000-0000-000000000001\"/>"
        "<group name=\"Boost\" id=\"" +
        kGroupA +
        "\"/>"
        "<group name=\"No id\"/><group name=\"Empty id\" id=\"\"/>"
        "<group name=\"Spark\" id=\"" +
        kGroupB +
        "\"/></groups>"
        "<gauge_tacho/>"
        "<tab name=\"Main\"><workpage/></tab>"
        "<tab name=\"Turbo\" group_id=\"" +
        kGroupA +
        "\" current_tab=\"anything\"><enable_if><script><![CDATA[rpm > "
        "1000]]></script></enable_if><panel/></tab>"
        "<tab name=\"Nested\"><tabs/></tab>"
        "<tab name=\"Nothing\"/>"
        "</tabs></template>";
    const TabLayout layout = readText(xml);
    EXPECT_TRUE(layout.hasTabsElement);
    EXPECT_TRUE(layout.locked);
    ASSERT_TRUE(layout.selectedGroup.has_value());
    EXPECT_EQ(layout.selectedGroup->toStdString(), kGroupB);
    // A group without "id" (or with an empty one) is skipped.
    ASSERT_EQ(layout.groups.size(), 3u);
    EXPECT_EQ(layout.groups[0].name, String("Ungrouped"));
    // The identifier ending in 1 is the built-in group's own, so a file refers to that group by a
    // fixed value.
    EXPECT_EQ(layout.groups[0].id, korr::builtInTabGroupUuid());
    EXPECT_EQ(layout.groups[1].name, String("Boost"));
    // Spark is fifth in the file and third in the record: skipped groups leave no gap, and the
    // order of the others is kept.
    EXPECT_EQ(layout.groups[2].id.toStdString(), kGroupB);

    ASSERT_EQ(layout.tabs.size(), 4u);
    EXPECT_EQ(layout.tabs[0].name, String("Main"));
    // A missing group_id leaves the optional empty; it is not replaced by the built-in group.
    EXPECT_FALSE(layout.tabs[0].group.has_value());
    EXPECT_FALSE(layout.tabs[0].current);
    EXPECT_EQ(layout.tabs[0].page, TabPageKind::WorkPage);
    EXPECT_TRUE(layout.tabs[1].current) << "the mark's value is not read";
    EXPECT_EQ(layout.tabs[1].group->toStdString(), kGroupA);
    // The condition is the text inside the script element, without the CDATA marks.
    EXPECT_EQ(layout.tabs[1].enableIf, String("rpm > 1000"));
    EXPECT_EQ(layout.tabs[1].page, TabPageKind::Panel);
    EXPECT_EQ(layout.tabs[2].page, TabPageKind::Tabs);
    EXPECT_EQ(layout.tabs[3].page, TabPageKind::None);
}

// Without a tabs element the tabs are taken from directly below the root. The groups element is
// passed over there: its "selected" text is no identifier and would raise the UUID error if it
// were parsed.
TEST_F(TabLayoutTest, ACurrentTabFileHoldsTheTabsAtItsOwnLevel)
{
    const TabLayout layout =
        readText("<template><tab name=\"Only\" current_tab=\"current_tab\"><workpage/></tab>"
                 "<groups selected=\"not even read\"/></template>");
    EXPECT_FALSE(layout.hasTabsElement);
    EXPECT_FALSE(layout.locked);
    EXPECT_TRUE(layout.groups.empty());
    EXPECT_FALSE(layout.selectedGroup.has_value());
    ASSERT_EQ(layout.tabs.size(), 1u);
    EXPECT_TRUE(layout.tabs[0].current);
}

TEST_F(TabLayoutTest, EveryIdentifierGoesThroughTheUuidParser)
{
    // This is kGroupA without its last digit, so the final part has 11 digits where 12 are needed.
    const char* const bad = "6f1c1a52-0d3e-4c55-9a3b-1f2e3d4c5b6";
    // The first three rows put the bad text in each place that holds an identifier: a group's id,
    // the selected group and a tab's group_id. The last row has one character beyond ASCII, two
    // bytes in UTF-8, where the twelfth digit belongs. It also covers a tab outside a tabs
    // element.
    const std::string cases[] = {
        std::string("<template><tabs><groups><group name=\"g\" id=\"") + bad +
            "\"/></groups></tabs></template>",
        std::string("<template><tabs><groups selected=\"") + bad + "\"/></tabs></template>",
        std::string("<template><tabs><tab name=\"t\" group_id=\"") + bad +
            "\"><workpage/></tab></tabs></template>",
        // The narrow conversion does not make a wide character a digit.
        std::string("<template><tab name=\"t\" group_id=\"6f1c1a52-0d3e-4c55-9a3b-"
                    "1f2e3d4c5b6\xd9\xa1\"/></template>"),
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        // A bad identifier stops the whole read with an exception. That differs from a missing or
        // empty group id, which only skips that group.
        EXPECT_EQ(exceptionText([&] { readText(xml); }), "Could not create UUID");
    }
}

TEST_F(TabLayoutTest, GroupsAndTabsAreBoundedAndTheRestReported)
{
    std::string xml = "<template><tabs><groups>";
    // Two more than the limit are written, 258 groups and 1026 tabs going by the numbers in the
    // messages, so that "reported once" can be told from "reported for each one left out".
    for (std::size_t i = 0; i < TabLayout::kMaxGroups + 2; ++i)
        xml += "<group name=\"g\" id=\"" + korr::Uuid(korr::Uuid::CreateNew).toStdString() + "\"/>";
    xml += "</groups>";
    for (std::size_t i = 0; i < TabLayout::kMaxTabs + 2; ++i)
        xml += "<tab name=\"t" + std::to_string(i) + "\"><workpage/></tab>";
    xml += "</tabs></template>";
    std::vector<String> reports;
    const TabLayout layout = readText(xml, &reports);
    EXPECT_EQ(layout.groups.size(), TabLayout::kMaxGroups);
    ASSERT_EQ(layout.tabs.size(), TabLayout::kMaxTabs);
    // The names are numbered from t0, so the last one kept has to be t1023. This shows that the
    // surplus is cut from the end.
    EXPECT_EQ(layout.tabs.back().name, String("t" + std::to_string(TabLayout::kMaxTabs - 1)));
    // Exactly one message for each limit, the groups first because they come first in the file.
    EXPECT_EQ(reports, (std::vector<String>{
                           String("A layout holds at most 256 tab groups: the rest are left out"),
                           String("A layout holds at most 1024 tabs: the rest are left out")}));
}

TEST_F(TabLayoutTest, WritingKeepsTheOrderOfTheElementAndItsOptionalParts)
{
    TabLayout layout;
    layout.locked = true;
    layout.selectedGroup = korr::Uuid::fromString(kGroupA);
    layout.groups = {{String("Ungrouped"), korr::builtInTabGroupUuid()},
                     {String("Boost"), korr::Uuid::fromString(kGroupA)}};
    // `plain` sets only a name and a page, while `full` sets every optional part. Together they
    // show that unset parts write no attribute or element at all.
    TabLayoutTab plain;
    plain.name = String("Main");
    plain.page = TabPageKind::WorkPage;
    TabLayoutTab full;
    full.name = String("Turbo");
    full.group = korr::Uuid::fromString(kGroupA);
    full.current = true;
    full.icon = korr::gui::wx::loadIcon("windows.png");
    full.enableIf = String("rpm > 1000");
    full.page = TabPageKind::Panel;
    layout.tabs = {plain, full};
    // With an empty icon there would be nothing to write as the bitmap element, so the test stops
    // here if the icon didn't load.
    ASSERT_FALSE(full.icon.isEmpty());

    std::vector<std::size_t> pages;
    TabLayoutWriters writers;
    // The layout doesn't hold the contents of the tacho or the pages; writeTabLayout calls these
    // functions at the right places instead. The needle value makes the tacho's output
    // recognisable in the expected text.
    writers.tacho = [](korr::Archive& out) {
        korr::ArchiveElement element(L"gauge_tacho", out);
        String value("3");
        korr::transferAttribute(out, L"needle", value);
    };
    // Receives the index of the tab and writes its page element itself. The recorded indexes show
    // that it is called once for each tab, in order.
    writers.page = [&](korr::Archive& out, std::size_t index) {
        pages.push_back(index);
        korr::ArchiveElement element(tabPageElementName(layout.tabs[index].page), out);
    };
    const std::string xml =
        writeText([&](korr::Archive& out) { writeTabLayout(out, layout, writers); });
    EXPECT_EQ(pages, (std::vector<std::size_t>{0, 1}));
    // The order is fixed: groups, tacho, tabs, and within a tab the bitmap, the condition and the
    // page. The current tab is marked with the attribute's own name as its value, though reading
    // accepts any value.
    const std::string expected =
        std::string("<template><tabs locked=\"1\"><groups selected=\"") + kGroupA +
        "\"><group name=\"Ungrouped\" id=\"00000000-0000-0000-0000-000000000001\"/>"
        "<group name=\"Boost\" id=\"" +
        kGroupA +
        "\"/></groups><gauge_tacho needle=\"3\"/>"
        "<tab name=\"Main\"><workpage/></tab>"
        "<tab name=\"Turbo\" group_id=\"" +
        kGroupA + "\" current_tab=\"current_tab\"><bitmap name=\"windows.png\"/>" +
        "<enable_if><script><![CDATA[rpm > 1000]]></script></enable_if><panel/></tab>"
        "</tabs></template>";
    // The writer's indentation aside (tabs and line breaks between elements).
    std::string compact;
    // Spaces are kept, because they separate attributes and belong to the condition "rpm > 1000".
    // None of the values contains a tab or line break, so nothing but layout is lost.
    for (char c : xml)
        if (c != '\n' && c != '\r' && c != '\t')
            compact += c;
    // Whatever the writer puts before the root element is left out of the comparison.
    const std::size_t start = compact.find("<template>");
    ASSERT_NE(start, std::string::npos) << xml;
    EXPECT_EQ(compact.substr(start), expected);

    // And it reads back as the same record.
    const TabLayout again = readText(xml);
    ASSERT_EQ(again.tabs.size(), 2u);
    EXPECT_EQ(again.tabs[1].group, full.group);
    EXPECT_TRUE(again.tabs[1].current);
    // The icon is stored by name only, so the name is what can be compared after reading.
    EXPECT_EQ(again.tabs[1].icon.name(), String("windows.png"));
    EXPECT_EQ(again.tabs[1].enableIf, full.enableIf);
    EXPECT_EQ(again.groups.size(), 2u);
    EXPECT_EQ(again.selectedGroup, layout.selectedGroup);
}

TEST_F(TabLayoutTest, TheWrongDirectionGivesTheErrorsAsSpelled)
{
    // Each archive is handed to the functions of the other direction. The reading one gets a small
    // document first, so that the mode is the only thing wrong with it.
    korr::ArchiveXml writing(korr::ArchiveWrite);
    korr::ArchiveXml reading(korr::ArchiveRead);
    reading.readFromString(String("<template/>"));
    EXPECT_EQ(exceptionText([&] { readTabLayout(writing); }),
              "Inavlid archive mode (read expected)");
    EXPECT_EQ(exceptionText([&] { readTabLayoutTab(writing); }),
              "Inavlid archive mode (read expected)");
    // The default record and the empty writers are enough, since the mode alone decides. The
    // messages are compared letter by letter, and those of writeTabLayout and writeTabLayoutTab
    // differ in spelling, so one expected text can't serve both.
    EXPECT_EQ(exceptionText([&] { writeTabLayout(reading, TabLayout(), {}); }),
              "Invalid archive mode (write expected)");
    EXPECT_EQ(exceptionText([&] { writeTabLayoutTab(reading, TabLayoutTab(), {}); }),
              "Inavlid archive mode (write expected)");
}
