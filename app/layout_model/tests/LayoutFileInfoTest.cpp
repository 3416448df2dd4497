// The information of a layout file read by the streaming scan: the names a
// file name gives, the identity as CDATA or text, the notes, the content
// tree, the errors with their line and column, a stray end tag after the
// root and the bounds of what a file may bring.
#include "app/layout_model/LayoutFileInfo.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace layoutfileinfotest {

using korr::String;
using txcore::LayoutFileInfo;

TEST(LayoutFileInfo, TheFileNameGivesTheNamesWithoutAnIdentity)
{
    struct Case
    {
        const char* file;
        const char* display;
        const char* ecu;
        const char* version;
    };
    const Case cases[] = {
        {"default.ECU.V1r05.qxt", "default", "ECU", "V1r05"},
        // "2" reads as no version: the last part is the ECU.
        {"Fuel.ECU1.1.2.qxt", "Fuel.ECU1.1", "2", ""},
        {"Fuel.ECU1.qxt", "Fuel", "ECU1", ""},
        {"Fuel.qxt", "Fuel", "", ""},
        {"Boost.M1 . V2r00 .qxt", "Boost", "M1", "V2r00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const LayoutFileInfo info(String("/layouts/") + String(c.file));
        EXPECT_EQ(info.displayName.toUtf8(), c.display);
        EXPECT_EQ(info.ecuName.toUtf8(), c.ecu);
        EXPECT_EQ(info.ecuVersion.toUtf8(), c.version);
        EXPECT_TRUE(info.kind.empty());
        EXPECT_FALSE(info.inDataFolder);
    }
    EXPECT_TRUE(txcore::readsAsVersion(String("V1r05")));
    EXPECT_TRUE(txcore::readsAsVersion(String("1.2")));
    EXPECT_FALSE(txcore::readsAsVersion(String("ECU1")));
    EXPECT_FALSE(txcore::readsAsVersion(String("1.2a")));
}

TEST(LayoutFileInfo, AUserFolderLayoutWithoutIdentityIsTheUsers)
{
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir.path()));
    const String folder = korr::userDataPath(String("templates"), true);
    const String path = folder + String("/default.ECU.V1r05.qxt");
    std::ofstream(path.toUtf8())
        << "<template txversion=\"4.0.0.0\" timestamp=\"0\"><tabs/></template>";
    LayoutFileInfo info(path);
    info.read();
    EXPECT_EQ(info.ecuName, "ECU");
    EXPECT_EQ(info.ecuVersion, "V1r05");
    EXPECT_EQ(info.displayName, "default");
    EXPECT_EQ(info.kind, "User");
    EXPECT_TRUE(info.inDataFolder);
    EXPECT_FALSE(info.factory);
    EXPECT_EQ(info.version, "4.0.0.0");
    // Timestamp 0: the file's time.
    EXPECT_GT(info.timestamp, 0u);
    EXPECT_FALSE(info.timeText.empty());
    // The identity made from the two names.
    EXPECT_FALSE(info.identity.empty());
    EXPECT_EQ(info.identity.name(), "ECU");
}

TEST(LayoutFileInfo, TheIdentityAndNotesReadAlikeAsCdataOrText)
{
    const char* forms[] = {
        "<template timestamp=\"132000000000000000\"><identity><![CDATA[{\"Name\":\"M1\","
        "\"Version\":\"V2r00\"}]]></identity><notes><![CDATA[idle & cruise <b>]]></notes>"
        "</template>",
        "<?xml version=\"1.0\"?><!-- a layout --><template timestamp=\"132000000000000000\">"
        "<identity>{&quot;Name&quot;:&quot;M1&quot;,&quot;Version&quot;:&quot;V2r00&quot;}"
        "</identity><notes>idle &amp; cruise &lt;b&gt;</notes></template>",
    };
    for (const char* text : forms) {
        SCOPED_TRACE(text);
        LayoutFileInfo info(String("/x/Saved.qxt"));
        info.readText(text);
        EXPECT_EQ(info.identity.name(), "M1");
        EXPECT_EQ(info.ecuName, "M1");
        EXPECT_EQ(info.ecuVersion, "V2r00");
        EXPECT_EQ(info.notes, "idle & cruise <b>");
        EXPECT_EQ(info.timestamp, 132000000000000000u);
        EXPECT_FALSE(info.timeText.empty());
    }
}

TEST(LayoutFileInfo, TheContentTreeHoldsTabsWizardsSideBarsAndWindows)
{
    LayoutFileInfo info(String("/x/Saved.qxt"));
    info.readText("<template><tabs><tab name=\"Fuel &amp; Spark\" current_tab=\"current_tab\">"
                  "<workpage><component><info title=\"Grid\"/></component></workpage></tab>"
                  "<tab name=\"Idle\"/></tabs><wizards><wizard title=\"Setup\"/></wizards>"
                  "<sidebar-right><component><info title='Status'/></component></sidebar-right>"
                  "</template>");
    ASSERT_EQ(info.contents.size(), 4u);
    const txcore::LayoutContentItem& fuel = info.contents[0];
    EXPECT_EQ(fuel.title, "Fuel & Spark");
    EXPECT_TRUE(fuel.tab);
    EXPECT_TRUE(fuel.currentTab);
    EXPECT_STREQ(fuel.iconName, "tab.png");
    ASSERT_EQ(fuel.children.size(), 1u);
    EXPECT_EQ(fuel.children[0].title, "Grid");
    EXPECT_STREQ(fuel.children[0].iconName, "windows.png");
    EXPECT_FALSE(info.contents[1].currentTab);
    EXPECT_TRUE(info.contents[2].wizard);
    EXPECT_EQ(info.contents[2].title, "Setup");
    EXPECT_TRUE(info.contents[3].sideBar);
    ASSERT_EQ(info.contents[3].children.size(), 1u);
    EXPECT_EQ(info.contents[3].children[0].title, "Status");
    // Windows are the leaves; everything that holds them is not.
    EXPECT_TRUE(fuel.children[0].leaf);
    EXPECT_TRUE(info.contents[3].children[0].leaf);
    for (const txcore::LayoutContentItem& item : info.contents)
        EXPECT_FALSE(item.leaf) << item.title.toUtf8();
    EXPECT_FALSE(fuel.hidden);
}

TEST(LayoutFileInfo, AWindowThatHoldsWindowsIsNoLeaf)
{
    LayoutFileInfo info(String("/x/Group.qxt"));
    info.readText("<template><tabs><tab name='Fuel'><workpage><component><info title='Group'>"
                  "<component><info title='Inner'/></component></info></component>"
                  "</workpage></tab></tabs></template>");
    ASSERT_EQ(info.contents.size(), 1u);
    ASSERT_EQ(info.contents[0].children.size(), 1u);
    const txcore::LayoutContentItem& group = info.contents[0].children[0];
    EXPECT_EQ(group.title, "Group");
    EXPECT_FALSE(group.leaf);
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_TRUE(group.children[0].leaf);
}

// The content tree in one line: "tab:Fuel*" (the current tab), "wizard:",
// "bar:" or "view:" and the title, children in brackets.
std::string treeText(const std::vector<txcore::LayoutContentItem>& items)
{
    std::string text;
    for (const txcore::LayoutContentItem& item : items) {
        if (!text.empty())
            text += ' ';
        text += item.tab ? "tab:" : item.wizard ? "wizard:" : item.sideBar ? "bar:" : "view:";
        text += item.title.toUtf8();
        if (item.currentTab)
            text += '*';
        if (!item.children.empty())
            text += "[" + treeText(item.children) + "]";
    }
    return text;
}

// The views' windows, sizes and properties hold nothing the information
// needs and are stepped over; what they hold must not change the answer,
// however it looks: markup in CDATA sections and comments, '>' and "/>" in
// quoted values, elements of the same name nested, and items inside a view
// (a tabs view's own tabs), which are still found.
TEST(LayoutFileInfo, WhatTheViewsHoldDoesNotChangeTheContents)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<template txversion=\"4.2\" "
                             "timestamp=\"132000000000000000\">\n<tabs>\n<tab name=\"Fuel\" "
                             "current_tab=\"current_tab\"><workpage><components>\n";
    const std::string tail = "</components></workpage></tab>\n<tab name=\"Idle\"/>\n</tabs>"
                             "<notes>after</notes></template>";
    // The body goes into the view's window, or into the docked window's
    // size when `sized`.
    const auto view = [](const std::string& title, const std::string& body, bool sized) {
        return "<component class=\"DockedWindow\"><size priority=\"0\"><horz size=\"1\"/>" +
               (sized ? body : "") + "</size>\n<info title=\"" + title +
               "\" hidden=\"0\"><window class=\"MapGridPanel\">" + (sized ? "" : body) +
               "</window><icon/></info></component>\n";
    };
    const struct
    {
        const char* name;
        std::string body;
        const char* tree;
        bool sized = false;
    } cases[] = {
        {"plain properties",
         "<orient>4</orient><properties><object value=\"Fuel Map\"/></properties>",
         "tab:Fuel*[view:A view:B] tab:Idle"},
        {"markup in a CDATA section",
         "<script><![CDATA[if (a > b) { x = \"</info></window>\"; } <tab name=\"no\"/> "
         "<info title=\"no\"/> ]]></script>",
         "tab:Fuel*[view:A view:B] tab:Idle"},
        {"markup in a comment",
         "<!-- a > b </info></component> <tab name=\"no\"> <wizard title=\"no\"/> -->"
         "<properties/>",
         "tab:Fuel*[view:A view:B] tab:Idle"},
        {"'>' and \"/>\" in quoted values",
         "<title value=\"a > b\"/><range min='-1' text='/>'/><window class=\"x>y\" "
         "note=\"/>\"></window>",
         "tab:Fuel*[view:A view:B] tab:Idle"},
        {"the same name nested",
         "<window class=\"Inner\"><window/><window class=\"Deeper\"><x/></window></window>"
         "<properties><properties><properties a=\"1\"/></properties></properties>",
         "tab:Fuel*[view:A view:B] tab:Idle"},
        {"sizes nested in the size, with markup in CDATA",
         "<size><size a=\"1\"/><size b='/>'>x</size></size><![CDATA[</size>]]><vert/>",
         "tab:Fuel*[view:A view:B] tab:Idle", true},
        {"a processing instruction and a declaration",
         "<?marker </window> ?><!ENTITY x \"y\"><properties/>",
         "tab:Fuel*[view:A view:B] tab:Idle"},
        {"a tabs view with tabs of its own",
         "<properties><tabs_view/></properties><tab name=\"Inner\"><workpage><components>"
         "<component><info title=\"Deep\"/></component></components></workpage></tab>",
         "tab:Fuel*[view:A[tab:Inner[view:Deep]] view:B[tab:Inner[view:Deep]]] tab:Idle"},
        {"a tab deep in data, and data with markup in CDATA behind it",
         "<a><b><a><c><tab name=\"Deep\"/></c></a></b></a><properties><![CDATA[</info>]]>"
         "</properties>",
         "tab:Fuel*[view:A[tab:Deep] view:B[tab:Deep]] tab:Idle"},
        {"a side bar and a wizard inside a view",
         "<sidebar-left><component><info title=\"Bar view\"/></component></sidebar-left>"
         "<wizard title=\"Setup\"/>",
         "tab:Fuel*[view:A[bar:[view:Bar view] wizard:Setup] view:B[bar:[view:Bar view] "
         "wizard:Setup]] tab:Idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            head + view("A", c.body, c.sized) + view("B", c.body, c.sized) + tail;
        const txcore::LayoutScan scan = txcore::scanLayoutText(text);
        EXPECT_EQ(treeText(scan.contents), c.tree);
        EXPECT_EQ(scan.version, "4.2");
        EXPECT_EQ(scan.timestamp, 132000000000000000u);
        EXPECT_EQ(scan.notes, "after");
    }
}

// An error behind a stepped-over body is reported where it is, and a body
// that never ends is read to its end and reported as it always was.
TEST(LayoutFileInfo, ErrorsAroundSteppedOverBodiesKeepTheirPlace)
{
    const struct
    {
        const char* text;
        std::size_t line;
        std::size_t column;
    } cases[] = {
        {"<template><size>\n<a/>\n</size>\n <1/></template>", 4, 3},
        {"<template><size><a/>\n<b>", 2, 4},
        {"<template><size><![CDATA[</size>", 1, 33},
        {"<template><size><x/></sized></template>", 1, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)txcore::scanLayoutText(c.text);
            ADD_FAILURE() << "no error";
        } catch (const txcore::LayoutScanError& error) {
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(error.column, c.column);
        }
    }
}

TEST(LayoutFileInfo, ErrorsNameTheirLineAndColumn)
{
    struct Case
    {
        const char* text;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        // The file ends inside a tag: the position of the end.
        {"<template>\n<tab name=\"x\"", 2, 14},
        {"<template>\n  <1tab/>", 2, 4},
        {"<template><tab></template>", 1, 16},
        {"<template>", 1, 11},
        // Elements the scan keeps nothing of are checked alike.
        {"<template><view class=x/></template>", 1, 23},
        {"<template><view></window></template>", 1, 17},
        // Before the root only blanks and markup.
        {"<?xml version=\"1.0\"?>\n <!-- c -->\n x<template/>", 3, 2},
        {"\xEF\xBB\xBF\xEF\xBB\xBF<template/>", 1, 4},
        // A multi-byte character in a name, first or later.
        {"<template><\xC3\xA9t/></template>", 1, 12},
        {"<template><tab\xC3\xA9/></template>", 1, 15},
        {"<template><tab n\xC3\xA9=\"a\"/></template>", 1, 17},
        // "<!" that is neither a comment, a CDATA section nor a declaration.
        {"<template><!-x--></template>", 1, 13},
        {"<template><![CDATB[x]]></template>", 1, 13},
        {"<template><! x></template>", 1, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)txcore::scanLayoutText(c.text);
            ADD_FAILURE() << "no error";
        } catch (const txcore::LayoutScanError& error) {
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(error.column, c.column);
        }
    }
    LayoutFileInfo info(String("/x/Bad.qxt"));
    try {
        info.readText("<template>\n<tab name=\"x\"");
        ADD_FAILURE() << "no error";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Failed to parse file: /x/Bad.qxt (2:14)");
    }
}

TEST(LayoutFileInfo, MarkupAndBlanksBeforeTheRootAreTaken)
{
    const txcore::LayoutScan scan = txcore::scanLayoutText(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
        "<!-- saved -->\n<!DOCTYPE template>\n  <template txversion=\"4.1\">"
        "<notes>\n  </notes></template>");
    EXPECT_EQ(scan.version, "4.1");
    EXPECT_TRUE(scan.notes.empty()) << "blanks alone are no notes";
}

// A character of more than one byte is refused in a name (above) and taken
// as it is in a value and in text.
TEST(LayoutFileInfo, AMultiByteCharacterIsTakenInValuesAndText)
{
    LayoutFileInfo info(String("/x/Saved.qxt"));
    info.readText("<template txversion=\"4.\xC3\xA9\"><notes>R\xC3\xA9glage \xE2\x82\xAC"
                  "</notes><tabs><tab name=\"Z\xC3\xBCndung\"/></tabs></template>");
    EXPECT_EQ(info.version.toUtf8(), "4.\xC3\xA9");
    EXPECT_EQ(info.notes.toUtf8(), "R\xC3\xA9glage \xE2\x82\xAC");
    ASSERT_EQ(info.contents.size(), 1u);
    EXPECT_EQ(info.contents[0].title.toUtf8(), "Z\xC3\xBCndung");
}

// A wizard keeps the layout it carries: the tabs and windows inside it are
// its children. An info is a window only directly inside a component.
TEST(LayoutFileInfo, WizardsHoldTheirItemsAndOnlyAComponentsInfoIsAWindow)
{
    const txcore::LayoutScan scan = txcore::scanLayoutText(
        "<template><wizards><folder name=\"Setup\"><wizard title=\"Idle\" id=\"w1\">"
        "<tabs><tab name=\"Step 1\"><workpage><components><component><info title=\"Gauge\"/>"
        "</component></components></workpage></tab></tabs></wizard></folder>"
        "<wizard title=\"Empty\"/></wizards><tabs><tab name=\"Fuel\"><workpage>"
        "<info title=\"not in a component\"/><component><window><info title=\"deeper\"/>"
        "</window><info title=\"Map\"/></component></workpage></tab></tabs></template>");
    EXPECT_EQ(treeText(scan.contents),
              "wizard:Idle[tab:Step 1[view:Gauge]] wizard:Empty tab:Fuel[view:Map]");
}

TEST(LayoutFileInfo, AStrayEndTagAfterTheRootEndsTheScanQuietly)
{
    const txcore::LayoutScan scan = txcore::scanLayoutText(
        "<template txversion=\"4.1\"><tab name=\"A\"/></template></stray> <<< not xml &&");
    EXPECT_EQ(scan.version, "4.1");
    ASSERT_EQ(scan.contents.size(), 1u);
    EXPECT_EQ(scan.contents[0].title, "A");
}

TEST(LayoutFileInfo, WhatAFileMayBringIsBounded)
{
    std::string deep;
    for (std::size_t i = 0; i <= txcore::kMaxLayoutDepth; ++i)
        deep += "<a>";
    EXPECT_THROW((void)txcore::scanLayoutText(deep), txcore::LayoutScanError);
    const std::string longName = "<" + std::string(txcore::kMaxLayoutNameLength + 1, 'n') + "/>";
    EXPECT_THROW((void)txcore::scanLayoutText(longName), txcore::LayoutScanError);
    std::string many = "<template>";
    for (std::size_t i = 0; i <= txcore::kMaxLayoutItems; ++i)
        many += "<tab/>";
    many += "</template>";
    EXPECT_THROW((void)txcore::scanLayoutText(many), txcore::LayoutScanError);
    // Entities: named and numeric; unknown and broken ones stay.
    EXPECT_EQ(txcore::decodeEntities("&lt;&#65;&#x42;&bogus;&#xZZ;&"), "<AB&bogus;&#xZZ;&");
}

} // namespace layoutfileinfotest
