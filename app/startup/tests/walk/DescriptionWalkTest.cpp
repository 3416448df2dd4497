// The descriptions panel and the A2L messages as a user meets them, with
// real input alone on the demo (txv4 after the demo's set-up, in a fresh
// home folder, a stand-in "code" editor first on PATH):
//   1. Connect through the safety warning; View > Descriptions docks the
//      Description panel, which shows no object.
//   2. A click on the Fuel page's grid: the panel explains the fuel map,
//      its description's links to its axis channels among the page's links.
//   3. A click on the "Engine Speed" link: the panel explains the channel;
//      the Back tool brings the fuel map back, Forward the channel again.
//   4. ECU > Installations..., "Install...", a faulty A2L file typed into
//      the file chooser: once read and installed (the installations list
//      its module), "A2L Messages" lists the reading's messages; a double
//      click on one opens the file's source viewer at its line.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

namespace fs = std::filesystem;

// A description with a measurement of an unknown conversion: the import
// reports it and still makes the definition.
const char* const kFaultyA2l = R"(ASAP2_VERSION 1 71
/begin PROJECT walk ""
  /begin MODULE engine ""
    /begin COMPU_METHOD cm.rpm "" RAT_FUNC "%6.0" "rpm"
      COEFFS 0 1 0 0 0 1
    /end COMPU_METHOD
    /begin MEASUREMENT speed "Engine speed" UWORD cm.rpm 0 0 0 8000
      ECU_ADDRESS 0x1000
    /end MEASUREMENT
    /begin MEASUREMENT broken "" UBYTE NO_SUCH_METHOD 0 0 0 255
      ECU_ADDRESS 0x1002
    /end MEASUREMENT
  /end MODULE
/end PROJECT
)";

class DescriptionWalkTest : public UserWalkFixture
{
protected:
    void SetUp() override
    {
        // The stand-in editor records its arguments; the program finds it
        // as "code" on PATH.
        const fs::path bin = tools.path() / "bin";
        fs::create_directories(bin);
        const fs::path code = bin / "code";
        korr::testing::writeFile(code.string(), "#!/bin/sh\necho \"$@\" >> \"" +
                                                    (tools.path() / "code-calls.txt").string() +
                                                    "\"\n");
        fs::permissions(code, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
        UserWalkFixture::SetUp();
    }
    void TearDown() override
    {
        UserWalkFixture::TearDown();
        setenv("PATH", savedPath.c_str(), 1);
    }

    // The description page's view, once it shows.
    static std::optional<Found> page(const Ui& ui) { return ui.findType("DescriptionView"); }
    // The page's text from its first visible character.
    static std::string pageText(const Ui& ui)
    {
        const std::optional<Found> view = page(ui);
        const std::string text = view ? textOf(*view->window, "text") : std::string();
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        return first == std::string::npos ? std::string() : text.substr(first);
    }
    static const JsonValue* link(const Ui& ui, const std::string& href)
    {
        if (const std::optional<Found> view = page(ui))
            for (const JsonValue& l : arrayOf(*view->window, "links"))
                if (textOf(l, "href") == href)
                    return &l;
        return nullptr;
    }
    // The panel's tool of that label.
    static const JsonValue* tool(const Ui& ui, const std::string& label)
    {
        const std::optional<Found> panel = ui.findType("DescriptionsPanel");
        if (!panel)
            return nullptr;
        for (const Found& bar : ui.findAll([](const JsonValue& w) { return memberOf(w, "tools"); }))
            if (bar.parent == panel->window)
                for (const JsonValue& t : arrayOf(*bar.window, "tools"))
                    if (textOf(t, "label") == label)
                        return &t;
        return nullptr;
    }
    std::optional<Ui> waitForPage(const std::string& heading, const std::string& what)
    {
        std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) { return pageText(now).rfind(heading, 0) == 0; }, seconds(30));
        if (!ui)
            ADD_FAILURE() << what << ": the Description panel does not start with \"" << heading
                          << "\"\n"
                          << program.lastSeen();
        return ui;
    }
    // A cell of the "A2L Messages" grid, or null.
    static const JsonValue* messageCell(const Ui& ui, int row, int column)
    {
        if (!ui.findType("A2LMessagesPanel"))
            return nullptr;
        for (const Found& grid : ui.findAll([](const JsonValue& w) {
                 return memberOf(w, "cells") && !isType(w, "MetaGrid2") && !isType(w, "HeaderView");
             }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                if (numberOf(c, "row") == row && numberOf(c, "column") == column &&
                    !textOf(c, "text").empty())
                    return &c;
        return nullptr;
    }
    AssertionResult clickTool(const std::string& label)
    {
        const std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* t = tool(now, label);
                return t && flagOf(*t, "enabled");
            },
            seconds(20));
        if (!ui)
            return AssertionFailure()
                   << "the Description panel's " << label << " tool is not enabled\n"
                   << program.lastSeen();
        const Rect place = rectOf(*tool(*ui, label));
        return clickInMain(place.centreX(), place.centreY(), "the " + label + " tool");
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }

    korr::testing::TempDir tools;
    std::string savedPath;
};

TEST_F(DescriptionWalkTest, theFuelMapExplainedItsLinkFollowedAndBack)
{
    // ---- 1. Connect; the Description panel ----
    std::optional<Ui> ui = connect("describe-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    // The simulator's window, which connecting opened over the main one,
    // dragged below it as a user would.
    if (const JsonValue* simulator = ui->topOfType("EcuSimFrame"))
        if (const Window window =
                program.windowAt(rectOf(*simulator), textOf(*simulator, "title"))) {
            Rect aside = rectOf(*simulator);
            aside.y = DisplayHeight(program.display(), 0) - 40;
            program.place(window, aside);
        }
    ASSERT_TRUE(chooseMenu({"View", "Descriptions"}));
    ui = program.waitFor([](const Ui& now) { return !pageText(now).empty(); }, seconds(30));
    ASSERT_TRUE(ui) << "View > Descriptions showed no Description panel\n" << program.lastSeen();
    drawnScreenshot("describe-1-panel");

    // ---- 2. The fuel map, focused ----
    const JsonValue* cell = cellAt(*ui, 2, 2);
    ASSERT_NE(cell, nullptr) << program.lastSeen();
    ASSERT_TRUE(clickInMain(rectOf(*cell).centreX(), rectOf(*cell).centreY(), "a fuel map cell"));
    ui = waitForPage("Fuel Map", "the fuel map focused");
    ASSERT_TRUE(ui);
    EXPECT_NE(pageText(*ui).find("Injector pulse width over Engine Speed"), std::string::npos)
        << pageText(*ui);
    EXPECT_NE(pageText(*ui).find("Super-user Information"), std::string::npos);
    drawnScreenshot("describe-2-fuel-map");

    // ---- 3. A link, Back and Forward ----
    ui = program.waitFor(
        [](const Ui& now) { return link(now, "zparam://Engine Speed") != nullptr; }, seconds(20));
    ASSERT_TRUE(ui) << "the fuel map's page shows no link to Engine Speed\n" << program.lastSeen();
    const Rect speed = rectOf(*link(*ui, "zparam://Engine Speed"));
    ASSERT_TRUE(clickInMain(speed.x + 3, speed.centreY(), "the Engine Speed link"));
    ui = waitForPage("Engine Speed", "the link followed");
    ASSERT_TRUE(ui);
    drawnScreenshot("describe-3-channel");
    ASSERT_TRUE(clickTool("Back"));
    ui = waitForPage("Fuel Map", "Back");
    ASSERT_TRUE(ui);
    drawnScreenshot("describe-3-back");
    ASSERT_TRUE(clickTool("Forward"));
    ASSERT_TRUE(waitForPage("Engine Speed", "Forward"));
}

TEST_F(DescriptionWalkTest, aFaultyA2lFileListsItsMessagesAndOneOpensItsLine)
{
    const fs::path file = tools.path() / "faulty-engine.a2l";
    korr::testing::writeFile(file.string(), kFaultyA2l);

    // ---- 4. ECU > Installations..., Install... ----
    ASSERT_TRUE(chooseMenu({"ECU", "Installations..."}));
    std::optional<Ui> ui = program.waitFor(
        [](const Ui& now) {
            return now.find([](const JsonValue& w) {
                return isType(w, "Button") && textOf(w, "label") == "Install...";
            }) != std::nullopt;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "ECU > Installations... showed no Install button\n" << program.lastSeen();
    drawnScreenshot("describe-4-installations");
    ASSERT_TRUE(clickOn(*ui->find([](const JsonValue& w) {
        return isType(w, "Button") && textOf(w, "label") == "Install...";
    }),
                        "the Install button"));
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Install... showed no file chooser\n" << program.lastSeen();
    const JsonValue& chooser = ui->nativeWindows().front();
    if (const Window window = program.windowAt(rectOf(chooser)))
        program.focus(window);
    // The chooser takes a typed path in its location field.
    ASSERT_TRUE(program.input().type(file.string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    drawnScreenshot("describe-4-chooser");
    ASSERT_TRUE(program.input().key("Return"));

    // The file is read before it is installed: its messages show.
    ui = program.waitFor([](const Ui& now) { return messageCell(now, 0, 1) != nullptr; },
                         seconds(120));
    ASSERT_TRUE(ui) << "the reading's messages did not reach \"A2L Messages\"\n"
                    << program.lastSeen();
    // The file read, or the store's copy of it once it is installed (its
    // name and its digest): the messages of either reading are the same.
    const auto isTheFile = [](const std::string& name) {
        return name.rfind("faulty-engine", 0) == 0 && name.size() > 4 &&
               name.compare(name.size() - 4, 4, ".a2l") == 0;
    };
    EXPECT_TRUE(isTheFile(textOf(*messageCell(*ui, 0, 1), "text")))
        << textOf(*messageCell(*ui, 0, 1), "text");
    drawnScreenshot("describe-4-progress");
    // The file declares its identity (its module): the installation
    // succeeds, its progress closes by itself and the installations list
    // the module beside the demo's definition.
    const auto listed = [](const Ui& now) {
        std::vector<std::string> names;
        const JsonValue* dialog = now.topOfType("InstalledEcuDialog");
        for (const Found& f : now.windows())
            if (dialog && f.top == dialog &&
                textOf(*f.window, "name") == "InstalledEcuPanel/namesGrid")
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    names.push_back(textOf(cell, "text"));
        return names;
    };
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::vector<std::string> names = listed(now);
            return std::find(names.begin(), names.end(), "engine") != names.end();
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the installations do not list the A2L file's module\n"
                    << program.lastSeen();
    ui = program.waitFor([](const Ui& now) { return messageCell(now, 0, 2) != nullptr; },
                         seconds(30));
    ASSERT_TRUE(ui) << program.lastSeen();
    drawnScreenshot("describe-4-messages");

    // ---- A double click on a message: the source viewer at its line ----
    const JsonValue* row = messageCell(*ui, 0, 2);
    ASSERT_NE(row, nullptr) << "the messages' grid shows no first row\n" << program.lastSeen();
    const int line = std::stoi(textOf(*row, "text"));
    const Rect place = rectOf(*row);
    ASSERT_TRUE(clickInMain(place.centreX(), place.centreY(), "the first message"));
    program.input().click(place.centreX(), place.centreY());
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* viewer = now.topOfType("ParserScriptDialog");
            const std::optional<Found> editor =
                viewer ? now.findIn(*viewer, "wxStyledTextCtrl", "") : std::nullopt;
            return editor && numberOf(*editor->window, "line") == line - 1;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the double click opened no source viewer at line " << line << "\n"
                    << program.lastSeen();
    const std::string title = textOf(*ui->topOfType("ParserScriptDialog"), "title");
    EXPECT_TRUE(isTheFile(title)) << title;
    drawnScreenshot("describe-4-viewer");
}

} // namespace
} // namespace userwalk
