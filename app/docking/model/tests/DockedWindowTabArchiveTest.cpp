#include "app/docking/model/DockedWindowTabList.h"

#include "app/docking/model/WindowArchiveScope.h"
#include "app/docking/model/testsupport/DockTabsTestSupport.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace txcore;
using namespace txcore::testing;
using korr::String;

namespace {

// The stand-in for the docked window's panel: an address only.
wxWindow* const kPanel = reinterpret_cast<wxWindow*>(0x1000);

class TabArchive : public ::testing::Test
{
protected:
    void SetUp() override { registerFakeTarget(); }

    // The tabs written into a "component" element, with the panel as the
    // current parent unless `withParent` is false.
    String writeXml(DockedWindowTabList& tabs, bool withParent = true)
    {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        {
            korr::ArchiveElement element(L"component", archive);
            std::optional<WindowArchiveScope> scope;
            if (withParent)
                scope.emplace(archive, kPanel);
            serializeTabList(archive, tabs);
        }
        String xml;
        archive.writeToString(xml, false);
        return xml;
    }

    void readXml(const String& xml, DockedWindowTabList& tabs, bool withParent = true)
    {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(xml);
        archive.reportSignal().connect([this](const String& text) { reports.push_back(text); });
        korr::ArchiveElement element(L"component", archive);
        ASSERT_TRUE(element);
        std::optional<WindowArchiveScope> scope;
        if (withParent)
            scope.emplace(archive, kPanel);
        serializeTabList(archive, tabs);
    }

    std::string writeBinary(DockedWindowTabList& tabs)
    {
        std::ostringstream out;
        korr::Archive archive(out, korr::ArchiveWrite);
        WindowArchiveScope scope(archive, kPanel);
        serializeTabList(archive, tabs);
        return out.str();
    }

    void readBinary(const std::string& bytes, DockedWindowTabList& tabs)
    {
        std::istringstream in(bytes);
        korr::Archive archive(in, korr::ArchiveRead);
        archive.reportSignal().connect([this](const String& text) { reports.push_back(text); });
        WindowArchiveScope scope(archive, kPanel);
        serializeTabList(archive, tabs);
    }

    // A tab of a stand-in view.
    DockedWindowInfoPtr viewTab(const char* name, DockedWindowAttributes attributes = 0)
    {
        DockedWindowInfoPtr tab(new DockedWindowInfo(views.view(name), String(name),
                                                     korr::gui::wx::Icon(), attributes, 320, -1));
        tab->id = std::string("id.") + name + "\xc3\xa4";
        return tab;
    }

    static std::string describe(const DockedWindowTabList& tabs, FakeViews& views)
    {
        std::string text;
        for (const DockedWindowInfoPtr& tab : tabs.entries()) {
            if (!text.empty())
                text += " ";
            text += tab->title.toUtf8() + "[" + tab->id + "," + std::to_string(tab->attributes) +
                    "," + (tab->hidden ? "h" : "v") + "," + std::to_string(tab->bestSize.x) + "x" +
                    std::to_string(tab->bestSize.y) + ",";
            if (tab->view)
                text += "view " + views.nameOf(tab->view);
            else if (auto* fake = dynamic_cast<FakeTarget*>(tab->target.get()))
                text += "fake " + fake->name;
            text += "]";
            if (tab.get() == tabs.activeTab())
                text += "*";
        }
        return text;
    }

    FakeViews views;
    std::vector<String> reports;
};

TEST_F(TabArchive, OneTabIsASingleInfoAndSeveralAWindowsListWithTheActiveOne)
{
    DockedWindowTabList one;
    one.append(viewTab("a", DockedWindowNonDestructiveClose).get());
    const std::string single = writeXml(one).toUtf8();
    EXPECT_EQ(single.find("<windows"), std::string::npos) << single;
    EXPECT_EQ(single.find("active"), std::string::npos) << single;
    EXPECT_NE(single.find("attributes=\"DockedWindowNonDestructiveClose\""), std::string::npos)
        << single;
    EXPECT_NE(single.find("class=\"TestView\""), std::string::npos) << single;

    DockedWindowTabList two;
    two.append(viewTab("a").get());
    two.append(viewTab("b").get());
    two.setActive(two.entries().front().get());
    const std::string pair = writeXml(two).toUtf8();
    EXPECT_NE(pair.find("<windows"), std::string::npos) << pair;
    EXPECT_EQ(pair.find("active"), pair.rfind("active")) << "one active tab: " << pair;
    EXPECT_NE(pair.find("attributes=\"\""), std::string::npos) << pair;

    DockedWindowTabList none;
    EXPECT_EQ(writeXml(none).toUtf8().find("info"), std::string::npos);
}

TEST_F(TabArchive, TabsRoundTripThroughTextAndBinaryArchives)
{
    struct Case
    {
        const char* what;
        int tabs;
        int active;
    };
    for (const Case& c : {Case{"one tab", 1, 0}, Case{"three tabs, middle active", 3, 1},
                          Case{"two tabs, last active", 2, 1}}) {
        SCOPED_TRACE(c.what);
        DockedWindowTabList written;
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < c.tabs; ++i)
            written.append(viewTab(names[i], DockedWindowAttributes(i % 2)).get());
        // A tab of another target kind and a hidden one travel too.
        if (c.tabs > 1) {
            DockedWindowInfoPtr other = fakeTab("f");
            other->hidden = true;
            other->bestSize = wxSize(-1, 200);
            written.append(other.get());
        }
        written.setActive(written.entries()[c.active].get());
        const std::string expected = describe(written, views);

        DockedWindowTabList fromText;
        readXml(writeXml(written), fromText);
        EXPECT_EQ(describe(fromText, views), expected);

        DockedWindowTabList fromBinary;
        readBinary(writeBinary(written), fromBinary);
        EXPECT_EQ(describe(fromBinary, views), expected);
        EXPECT_TRUE(reports.empty());
        // The views were archived under the panel.
        for (wxWindow* parent : views.parents)
            EXPECT_EQ(parent, kPanel);
    }
}

TEST_F(TabArchive, ReadingDropsTabsWithoutTargetAndPicksTheActiveOne)
{
    struct Case
    {
        const char* what;
        const char* body;
        const char* tabs;
    };
    const Case cases[] = {
        {"an unknown target kind drops its tab, the rest is read",
         "<windows><info title=\"x\"><target class=\"Elsewhere\"/></info>"
         "<info title=\"a\"><window class=\"TestView\" name=\"a\"/></info></windows>",
         "a[,0,v,-1x-1,view a]*"},
        {"a view that cannot be made drops its tab",
         "<windows><info title=\"a\"><window class=\"TestView\" name=\"a\"/></info>"
         "<info title=\"u\"><window class=\"Unknown\"/></info><info title=\"n\"/></windows>",
         "a[,0,v,-1x-1,view a]*"},
        {"the last tab marked active wins",
         "<windows><info title=\"a\" active=\"1\"><window class=\"TestView\" name=\"a\"/></info>"
         "<info title=\"b\" active=\"1\"><window class=\"TestView\" name=\"b\"/></info>"
         "<info title=\"c\"><window class=\"TestView\" name=\"c\"/></info></windows>",
         "a[,0,v,-1x-1,view a] b[,0,v,-1x-1,view b]* c[,0,v,-1x-1,view c]"},
        {"without a mark the first is active",
         "<windows><info title=\"a\" hidden=\"1\"><window class=\"TestView\" name=\"a\"/></info>"
         "<info title=\"b\"><window class=\"TestView\" name=\"b\"/></info></windows>",
         "a[,0,v,-1x-1,view a]* b[,0,v,-1x-1,view b]"},
        {"a single info without windows",
         "<info title=\"a\" attributes=\" DockedWindowNonDestructiveClose | Unknown\">"
         "<window class=\"TestView\" name=\"a\"/><best_size width=\"300\"/></info>",
         "a[,1,v,300x-1,view a]*"},
        {"a registered target kind",
         "<info title=\"f\"><target class=\"FakeTarget\" name=\"q\"/></info>",
         "f[,0,v,-1x-1,fake q]*"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views.view("a");
        views.view("b");
        views.view("c");
        DockedWindowTabList tabs;
        // What the list held before is replaced.
        tabs.append(fakeTab("old").get());
        readXml(String(std::string("<component>") + c.body + "</component>"), tabs);
        EXPECT_EQ(describe(tabs, views), c.tabs);
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(TabArchive, WithoutAWindowArchiverAWindowTabIsDropped)
{
    DockedWindowTabList written;
    written.append(viewTab("a").get());
    written.append(fakeTab("f").get());
    const String xml = writeXml(written);
    const WindowArchiverHook::Scope none(nullptr);
    DockedWindowTabList read;
    readXml(xml, read);
    EXPECT_EQ(describe(read, views), "f[,0,v,-1x-1,fake f]*");
}

TEST_F(TabArchive, WindowsNeedACurrentParentWindow)
{
    DockedWindowTabList tabs;
    tabs.append(viewTab("a").get());
    try {
        writeXml(tabs, false);
        ADD_FAILURE() << "writing without a parent";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message().toUtf8(), "serialize: invalid Window parent");
    }
    const String xml = writeXml(tabs);
    DockedWindowTabList read;
    try {
        readXml(xml, read, false);
        ADD_FAILURE() << "reading without a parent";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message().toUtf8(), "serialize: invalid Window parent");
    }
    // A target of another kind needs no parent.
    DockedWindowTabList other;
    other.append(fakeTab("f").get());
    readXml(writeXml(other, false), read, false);
    EXPECT_EQ(read.entries().size(), 1u);
}

TEST_F(TabArchive, WritingAnUnregisteredTargetKindThrows)
{
    struct Unregistered : FakeTarget
    {};
    DockedWindowTabList tabs;
    DockedWindowInfoPtr tab(new DockedWindowInfo());
    tab->target = new Unregistered();
    tabs.append(tab.get());
    try {
        writeXml(tabs);
        ADD_FAILURE() << "written";
    } catch (const korr::ArchiveException& e) {
        const std::string message = e.message().toUtf8();
        EXPECT_EQ(message.rfind("Unrecognized type when writing, '", 0), 0u) << message;
        EXPECT_NE(message.find("Unregistered'"), std::string::npos) << message;
    }
}

TEST_F(TabArchive, AtMostTheFirst1024TabsAreRead)
{
    std::string body = "<windows>";
    for (int i = 0; i < kMaxTabsRead + 3; ++i)
        body += "<info title=\"t" + std::to_string(i) + "\"><target class=\"FakeTarget\"/></info>";
    body += "</windows>";
    DockedWindowTabList tabs;
    readXml(String("<component>" + body + "</component>"), tabs);
    ASSERT_EQ(tabs.entries().size(), size_t(kMaxTabsRead));
    EXPECT_EQ(tabs.entries().back()->title.toUtf8(), "t1023");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].toUtf8().find("3 skipped"), std::string::npos) << reports[0].toUtf8();

    // A binary count beyond the bound is refused before anything is read.
    std::ostringstream out;
    {
        korr::Archive archive(out, korr::ArchiveWrite);
        std::uint32_t count = kMaxTabsRead + 1;
        korr::transfer(archive, count);
    }
    DockedWindowTabList binary;
    binary.append(fakeTab("kept").get());
    reports.clear();
    EXPECT_THROW(readBinary(out.str(), binary), korr::ArchiveException);
    EXPECT_EQ(binary.entries().size(), 1u);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(WindowArchiveScope, TheInnermostWindowCountsAndSessionsStayApart)
{
    std::ostringstream out;
    korr::Archive archive(out, korr::ArchiveWrite);
    auto* outer = reinterpret_cast<wxWindow*>(0x10);
    auto* inner = reinterpret_cast<wxWindow*>(0x20);
    int session = 0;
    EXPECT_EQ(WindowArchiveScope::current(archive), nullptr);
    {
        WindowArchiveScope a(archive, outer);
        korr::ArchiveSessionScope s(archive, &session);
        EXPECT_EQ(WindowArchiveScope::current(archive), outer);
        {
            WindowArchiveScope b(archive, inner);
            EXPECT_EQ(WindowArchiveScope::current(archive), inner);
            EXPECT_EQ(korr::ArchiveSessionScope::current(archive), &session);
        }
        EXPECT_EQ(WindowArchiveScope::current(archive), outer);
    }
    EXPECT_EQ(WindowArchiveScope::current(archive), nullptr);
    EXPECT_TRUE(archive.context().empty());
}

} // namespace

namespace {

TEST(TabbedLayout, AnUnknownTargetKindDropsOnlyItsTab)
{
    registerTestKinds();
    const String xml(
        "<component class=\"TestSizer\"><components>"
        "<component class=\"TestTabbedLeaf\"><windows>"
        "<info title=\"A\" hidden=\"1\"><window class=\"TestView\"/></info>"
        "<info title=\"X\"><target class=\"Elsewhere\"/></info>"
        "<info title=\"B\" active=\"1\"><window class=\"TestView\"/></info>"
        "</windows></component>"
        "<component class=\"TestTabbedLeaf\"><info title=\"C\"><window class=\"TestView\"/></info>"
        "</component></components></component>");
    std::vector<String> reports;
    DockComponentPtr sizer = readLayoutXml(xml, &reports);
    ASSERT_TRUE(sizer);
    ASSERT_EQ(sizer->childCount(), 2);
    DockTabList tabs;
    sizer->gatherTabs(tabs);
    std::string titles;
    for (DockedWindowInfo* tab : tabs)
        titles += tab->title.toUtf8() + (tab->hidden ? "-" : "");
    EXPECT_EQ(titles, "A-BC");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(writeLayoutXml(readLayoutXml(writeLayoutXml(sizer))), writeLayoutXml(sizer));
}

} // namespace
