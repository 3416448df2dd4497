// The tool bar's Add tool and EC&U > Installations... on the demo, with real
// input alone, after the connect through the safety warning:
//   1. The Add tool's arrow: the list of the add-view commands; "Add Option
//      Selection List" chosen from it adds that list to the page and
//      becomes the tool's.
//   2. The tool's button part adds a second one, without the list.
//   3. EC&U > Installations...: "ECU Installations" lists the demo's
//      installed definition; its Close button closes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr const char* kOptionList = "Add Option Selection List";

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

class AddToolWalkTest : public UserWalkFixture
{
protected:
    // The main frame's tool whose label starts with `label`, or the one at
    // `place` when a place is given.
    static const JsonValue* tool(const Ui& ui, const std::string& label,
                                 const Rect* place = nullptr)
    {
        const JsonValue* main = ui.mainFrame();
        for (const Found& f : ui.windows())
            if (f.top == main)
                for (const JsonValue& t : arrayOf(*f.window, "tools"))
                    if (place ? rectOf(t) == *place : startsWith(textOf(t, "label"), label))
                        return &t;
        return nullptr;
    }
    // A screenshot once what the account shows has been drawn (new windows
    // and rows are, on the program's next turn).
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    static int optionLists(const Ui& ui)
    {
        return int(ui.findAll([](const JsonValue& w) {
                         return isType(w, "OptionSelectGridPanel");
                     }).size());
    }
};

TEST_F(AddToolWalkTest, theAddToolsListAndButtonAndTheInstallationsDialog)
{
    std::optional<Ui> ui = connect("add-");
    ASSERT_TRUE(ui);
    // The Add tool, enabled once the calibration is open on a page.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* add = tool(now, "Add Map Graph");
            return add && flagOf(*add, "enabled");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the tool bar has no enabled Add tool (\"Add Map Graph...\")\n"
                    << program.lastSeen();
    // The tool bar lays itself out as the page fills: the tool where it rests.
    ui = waitForRest(
        [](const Ui& now) {
            const JsonValue* add = tool(now, "Add Map Graph");
            return add ? std::vector<Rect>{rectOf(*add)} : std::vector<Rect>{};
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the Add tool never stood still\n" << program.lastSeen();
    const Rect place = rectOf(*tool(*ui, "Add Map Graph"));
    const int before = optionLists(*ui);

    // ---- 1. The arrow: the list, a choice from it ----
    const JsonValue* list = nullptr;
    const JsonValue* item = nullptr;
    const auto listShown = [&](const Ui& now) {
        for (const JsonValue& m : now.menus())
            for (const JsonValue& entry : arrayOf(m, "items"))
                if (startsWith(textOf(entry, "text"), kOptionList)) {
                    list = &m;
                    item = &entry;
                    return true;
                }
        return false;
    };
    ASSERT_TRUE(clickInMain(place.x + place.width - 4, place.centreY(), "the Add tool's arrow"));
    ui = program.waitFor(listShown, seconds(15));
    if (!ui) {
        // A press the tool bar did not take (nothing opened, nothing was
        // added) is given again, as a person clicks the arrow once more.
        const std::optional<Ui> now = program.ask();
        ASSERT_TRUE(now && now->menus().empty() && optionLists(*now) == before &&
                    !now->topOfType("VdfObjectSelectDialog"))
            << "the arrow's click did something else\n"
            << program.lastSeen();
        std::fprintf(stderr, "the arrow's click opened nothing; clicked again\n");
        ASSERT_TRUE(
            clickInMain(place.x + place.width - 4, place.centreY(), "the Add tool's arrow"));
        ui = program.waitFor(listShown, seconds(30));
    }
    ASSERT_TRUE(ui) << "the arrow showed no list with \"" << kOptionList << "\"\n"
                    << program.lastSeen();
    {
        const Ui holding = *ui;
        std::vector<std::string> texts;
        for (const JsonValue& entry : arrayOf(*list, "items"))
            if (!textOf(entry, "text").empty())
                texts.push_back(textOf(entry, "text"));
        ASSERT_EQ(texts.size(), 23u) << program.lastSeen();
        EXPECT_TRUE(startsWith(texts.front(), "Add Option Full List")) << texts.front();
        EXPECT_TRUE(startsWith(texts[1], kOptionList)) << texts[1];
        EXPECT_TRUE(startsWith(texts[11], "Add Map Graph")) << texts[11];
        EXPECT_TRUE(startsWith(texts.back(), "Add Log Map Target Slice")) << texts.back();
        // The list as the user sees it: once it is on the screen.
        const Rect shown = rectOf(*list);
        EXPECT_TRUE(korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return program.windowAt(shown) != 0;
            },
            seconds(20)))
            << "the list is not on the screen";
        drawnScreenshot("add-list");
        const Rect entry = rectOf(*item);
        ASSERT_TRUE(clickAt(entry.centreX(), entry.centreY(), program.windowAt(rectOf(*list)),
                            "the list's \"Add Option Selection List\"", 1, false));
    }
    const auto chosen = [&](const Ui& now) {
        const JsonValue* add = tool(now, "", &place);
        return now.menus().empty() && optionLists(now) == before + 1 && add &&
               startsWith(textOf(*add, "label"), kOptionList);
    };
    ui = program.waitFor(chosen, seconds(30));
    if (!ui) {
        // A list that closed on the click with nothing done (the toolkit
        // took the press before the list was ready for it) is opened again
        // and the entry clicked once more, as a person would; a click that
        // did anything is never repeated.
        const std::optional<Ui> now = program.ask();
        const JsonValue* add = now ? tool(*now, "", &place) : nullptr;
        ASSERT_TRUE(now && now->menus().empty() && optionLists(*now) == before && add &&
                    startsWith(textOf(*add, "label"), "Add Map Graph"))
            << "the choice did not end as it should: "
            << (now ? "option lists " + std::to_string(optionLists(*now) - before) +
                          " more, tool \"" + (add ? textOf(*add, "label") : std::string()) +
                          "\", menus open " + std::to_string(now->menus().size())
                    : std::string("no account"))
            << "\n"
            << program.lastSeen();
        std::fprintf(stderr, "the list closed on the click with nothing chosen; chosen again\n");
        ASSERT_TRUE(
            clickInMain(place.x + place.width - 4, place.centreY(), "the Add tool's arrow"));
        const std::optional<Ui> again = program.waitFor(
            [&](const Ui& shown) {
                for (const JsonValue& m : shown.menus())
                    for (const JsonValue& entry : arrayOf(m, "items"))
                        if (startsWith(textOf(entry, "text"), kOptionList) &&
                            program.windowAt(rectOf(m)) != 0) {
                            list = &m;
                            item = &entry;
                            return true;
                        }
                return false;
            },
            seconds(30));
        ASSERT_TRUE(again) << "the arrow showed no list the second time\n" << program.lastSeen();
        const Ui holding = *again;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Rect entry = rectOf(*item);
        ASSERT_TRUE(clickAt(entry.centreX(), entry.centreY(), program.windowAt(rectOf(*list)),
                            "the list's \"Add Option Selection List\"", 1, false));
        ui = program.waitFor(chosen, seconds(60));
    }
    ASSERT_TRUE(ui) << "the choice added no option list, or the tool did not take it\n"
                    << program.lastSeen();
    drawnScreenshot("add-chosen");

    // ---- 2. The button part: the same kind again ----
    ASSERT_TRUE(clickInMain(place.x + place.width / 3, place.centreY(), "the Add tool's button"));
    ui =
        program.waitFor([&](const Ui& now) { return optionLists(now) == before + 2; }, seconds(60));
    ASSERT_TRUE(ui) << "the Add tool's button added no second option list\n" << program.lastSeen();
    EXPECT_TRUE(ui->menus().empty()) << "the button showed the list";
    drawnScreenshot("add-again");

    // ---- 3. EC&U > Installations... ----
    ASSERT_TRUE(chooseMenu({"ECU", "Installations..."}));
    ui = waitForWindow("InstalledEcuDialog", seconds(60));
    ASSERT_TRUE(ui) << "EC&U > Installations... showed no dialog\n" << program.lastSeen();
    // The dialog's grid of that name.
    const auto grid = [](const Ui& now, const char* name) -> const JsonValue* {
        const JsonValue* dialog = now.topOfType("InstalledEcuDialog");
        for (const Found& f : now.windows())
            if (dialog && f.top == dialog && textOf(*f.window, "name") == name)
                return f.window;
        return nullptr;
    };
    const auto listed = [&](const Ui& now) {
        std::vector<std::string> names;
        if (const JsonValue* shown = grid(now, "InstalledEcuPanel/namesGrid"))
            for (const JsonValue& cell : arrayOf(*shown, "cells"))
                names.push_back(textOf(cell, "text"));
        return names;
    };
    ui = program.waitFor(
        [&](const Ui& now) { return listed(now) == std::vector<std::string>{"DEMO16"}; },
        seconds(30));
    ASSERT_TRUE(ui) << "the dialog does not list the demo's definition\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType("InstalledEcuDialog"), "title"), "ECU Installations");
    // The name clicked: its installed version beside it.
    {
        const JsonValue& demo = arrayOf(*grid(*ui, "InstalledEcuPanel/namesGrid"), "cells").front();
        ASSERT_TRUE(clickAt(
            rectOf(demo).centreX(), rectOf(demo).centreY(),
            program.windowAt(rectOf(*ui->topOfType("InstalledEcuDialog")), "ECU Installations"),
            "the demo's name in the list"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* versions = grid(now, "InstalledEcuPanel/versionsGrid");
            return versions && !arrayOf(*versions, "cells").empty();
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the demo's name shows no installed version\n" << program.lastSeen();
    {
        std::string files;
        for (const JsonValue& cell : arrayOf(*grid(*ui, "InstalledEcuPanel/versionsGrid"), "cells"))
            files += textOf(cell, "text") + " ";
        EXPECT_NE(files.find("DEMO16"), std::string::npos) << files;
    }
    const JsonValue& dialog = *ui->topOfType("InstalledEcuDialog");
    drawnScreenshot("installations");
    const std::optional<Found> close = ui->findIn(dialog, "Button", "Close");
    ASSERT_TRUE(close) << "the dialog has no Close button\n" << program.lastSeen();
    ASSERT_TRUE(clickOn(*close, "the dialog's Close"));
    EXPECT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("InstalledEcuDialog"); },
                                seconds(30)))
        << "Close did not close the dialog\n"
        << program.lastSeen();
}

} // namespace
} // namespace userwalk
