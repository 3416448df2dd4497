// The status bar's state panes and the window navigator on the demo, with
// real input alone:
//   1. A double click on the hold pane: it shows "Hold Min".
//   2. A double click on the PC logging pane before logging can be set up:
//      the program asks whether to set it up; No, clicked, closes the
//      question. Connected, the same double click starts PC logging.
//   3. Connected, with the keyboard in the Fuel page's grid: Ctrl held, Tab
//      opens the navigator on that page's column, Right moves to the next
//      tab's column, and letting go of Ctrl makes that tab the current one.
// Each step is pictured.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class StatePanesWalkTest : public UserWalkFixture
{
protected:
    // Two clicks in quick succession on the middle of the pane of that
    // class, as a person double-clicks.
    AssertionResult doubleClickPane(const Ui& ui, std::string_view type)
    {
        const std::optional<Found> pane = ui.findType(type);
        if (!pane)
            return AssertionFailure() << "the status bar has no " << type << "\n"
                                      << program.lastSeen();
        const Rect place = rectOf(*pane->window);
        if (place.empty())
            return AssertionFailure() << type << " has no place on the screen";
        const std::string what = "the status bar's " + std::string(type);
        if (AssertionResult first =
                clickAt(place.centreX(), place.centreY(), mainWindow, what, 1, false);
            !first)
            return first;
        program.input().click(place.centreX(), place.centreY());
        return AssertionSuccess();
    }
    // The document area's tab control: its captions and the current one.
    static const JsonValue* documentTabs(const Ui& ui)
    {
        for (const Found& f :
             ui.findAll([](const JsonValue& w) { return isType(w, "TabControl"); }))
            if (f.top == ui.mainFrame() && !arrayOf(*f.window, "tabs").empty())
                return f.window;
        return nullptr;
    }
    static int currentTab(const Ui& ui)
    {
        const JsonValue* tabs = documentTabs(ui);
        return tabs ? int(numberOf(*tabs, "current")) : -1;
    }
    // The top window that shows `text` as one of its labels.
    static const JsonValue* boxShowing(const Ui& ui, const std::string& text)
    {
        for (const Found& f : ui.windows())
            if (textOf(*f.window, "label").find(text) != std::string::npos)
                return f.top;
        return nullptr;
    }
};

TEST_F(StatePanesWalkTest, theHoldAndLoggingPanesAnswerADoubleClick)
{
    std::optional<Ui> ui = program.waitFor(
        [](const Ui& now) { return now.pane("HoldStatePane") == "Hold OFF"; }, seconds(60));
    ASSERT_TRUE(ui) << "the hold pane does not show \"Hold OFF\"\n" << program.lastSeen();

    // ---- 1. The hold pane ----
    ASSERT_TRUE(doubleClickPane(*ui, "HoldStatePane"));
    ui = program.waitFor([](const Ui& now) { return now.pane("HoldStatePane") == "Hold Min"; },
                         seconds(30));
    ASSERT_TRUE(ui) << "a double click on the hold pane did not show \"Hold Min\"\n"
                    << program.lastSeen();
    screenshot("panes-1-hold-min");

    // ---- 2. The PC logging pane before logging is set up: the question,
    // answered No ----
    ASSERT_TRUE(doubleClickPane(*ui, "PcLoggingStatePane"));
    const std::string question = "PC Logging has not been configured.";
    ui = program.waitFor([&](const Ui& now) { return boxShowing(now, question) != nullptr; },
                         seconds(30));
    ASSERT_TRUE(ui) << "a double click on the PC logging pane asked nothing\n"
                    << program.lastSeen();
    EXPECT_TRUE(ui->shows("Set up logging now?"));
    screenshot("panes-2-logging-question");
    {
        const JsonValue* box = boxShowing(*ui, question);
        std::optional<Found> no;
        for (const Found& f : ui->windows())
            if (f.top == box && f.window != box && textOf(*f.window, "label") == "No")
                no = f;
        ASSERT_TRUE(no) << "the question has no No\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*no, "the question's No"));
    }
    ui = program.waitFor([&](const Ui& now) { return !boxShowing(now, question); }, seconds(30));
    ASSERT_TRUE(ui) << "No did not close the question\n" << program.lastSeen();
    EXPECT_EQ(ui->pane("PcLoggingStatePane"), "PC Logging OFF");

    // ---- 3. Connected, logging can start: the double click starts it ----
    ui = connect("panes-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(doubleClickPane(*ui, "PcLoggingStatePane"));
    ui = program.waitFor(
        [](const Ui& now) { return now.pane("PcLoggingStatePane") == "PC Logging ON"; },
        seconds(60));
    ASSERT_TRUE(ui) << "a double click on the PC logging pane did not start logging\n"
                    << program.lastSeen();
    EXPECT_EQ(ui->pane("HoldStatePane"), "Hold Min");
    screenshot("panes-3-logging-on");
}

TEST_F(StatePanesWalkTest, ctrlTabOpensTheNavigatorAndSwitchesTabs)
{
    std::optional<Ui> ui = connect("navigator-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const JsonValue* tabs = documentTabs(*ui);
    ASSERT_NE(tabs, nullptr) << "no document tabs in the account\n" << program.lastSeen();
    const int tabCount = int(arrayOf(*tabs, "tabs").size());
    const int before = currentTab(*ui);
    ASSERT_GE(tabCount, 2) << "the demo has one tab only";
    ASSERT_GE(before, 0);
    ASSERT_LT(before + 1, tabCount) << "the current tab is the last one";
    const int expected = before + 1;
    // The keyboard into the grid, as a person clicks into it before
    // switching.
    ASSERT_TRUE(clickOn(*fuelGrid(*ui), "the Fuel page's grid"));

    ASSERT_TRUE(program.input().holdKey("Control_L", true));
    ASSERT_TRUE(program.input().key("Tab"));
    ui = waitForWindow("NavigationFrame", seconds(30));
    if (!ui) {
        program.input().holdKey("Control_L", false);
        FAIL() << "Ctrl+Tab showed no navigator\n" << program.lastSeen();
    }
    screenshot("panes-4-navigator");
    // Right: the next tab's column.
    ASSERT_TRUE(program.input().key("Right"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot("panes-5-navigator-next-tab");
    ASSERT_TRUE(program.input().holdKey("Control_L", false));
    ui = program.waitFor(
        [&](const Ui& now) {
            return !now.topOfType("NavigationFrame") && currentTab(now) != before;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "letting go of Ctrl did not switch the tab (it stays at " << before << ")\n"
                    << program.lastSeen();
    EXPECT_EQ(currentTab(*ui), expected);
    // The new tab's page drawn before the picture, as a person looks once
    // the screen has changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("panes-6-switched");
}

} // namespace
} // namespace userwalk
