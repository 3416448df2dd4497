// The external controllers' windows on the demo, with real input alone,
// after the connect through the safety warning:
//   1. The engine held on one fuel-map site: "Engine Speed" and "Manifold
//      Pressure" dragged from the View Explorer into the ECU Simulator's
//      list, each given a square wave from 2000 to 2000 rpm (50 to 50 kPa).
//   2. EC&U > Live Trim Control opens the live trim window with its info
//      line over the demo's modifier "Fuel Trim"; its ">" steps the trim in
//      the simulator's memory, and its "Program" folds the trim into that
//      "Fuel Map" site and sets the trim back to 0.
//   3. Configure > Linked Controllers... opens the list of linked targets;
//      its "Close" closes it.
//   4. Configure > PotBox... opens the pot-box configuration; its OK closes
//      it.
// A second walk starts with a link file of an older version of the demo's
// definition in the user's folder ("controllers/DEMO16/0.90.xml": CC 7 of a
// MIDI surface that is not plugged in, on "Idle Target"): the connect reads
// it, Linked Controllers lists "Idle Target", and the links are written as
// "controllers/DEMO16/1.00.xml". After File > Exit the program starts again,
// connects, and Linked Controllers lists "Idle Target" from that file.
// Each window is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo's "Fuel Trim", the live trim of its "Fuel Map", and the channels
// of the map's axes.
constexpr std::uint32_t kFuelTrim = 0x4326;
constexpr std::uint32_t kEngineSpeed = 0x6000;
constexpr std::uint32_t kManifoldPressure = 0x6002;
// The site the engine is held on: 2000 rpm (x 3) and 50 kPa (y 3) of the
// map's 16 x 16 sites, x counting fastest in memory.
constexpr int kHeldSite = 3 * 16 + 3;

// The 16-bit word at the address of the simulator's memory: of a
// calibration region, else of a live channel; -1 when the account has none.
int rawAt(const Ui& ui, std::uint32_t address)
{
    const std::vector<std::uint8_t> bytes = ui.ecuBytes(address, 2);
    if (bytes.size() == 2)
        return bytes[0] | bytes[1] << 8;
    const JsonValue* ecu = memberOf(ui.root(), "ecu");
    if (!ecu)
        return -1;
    for (const JsonValue& channel : arrayOf(*ecu, "channels"))
        if (std::uint32_t(numberOf(channel, "start")) == address &&
            numberOf(channel, "size") == 2) {
            const std::string hex = textOf(channel, "bytes");
            if (hex.size() == 4)
                return std::stoi(hex.substr(0, 2), nullptr, 16) |
                       std::stoi(hex.substr(2, 2), nullptr, 16) << 8;
        }
    return -1;
}

class ControllersWalkTest : public UserWalkFixture
{
protected:
    static std::optional<Found> inTop(const Ui& ui, std::string_view topType, std::string_view type,
                                      std::string_view label = {})
    {
        const JsonValue* top = ui.topOfType(topType);
        return top ? ui.findIn(*top, type, label) : std::nullopt;
    }
    // ---- The ECU Simulator's list ----
    static std::optional<Found> simulatorList(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType("EcuSimFrame");
        if (!top)
            return std::nullopt;
        for (const Found& f : ui.windows())
            if (f.top == top && isType(*f.window, "VdfItemGrid"))
                return f;
        return std::nullopt;
    }
    // The list's cell of the channel's row in the column, or null.
    static const JsonValue* simulatorCell(const Ui& ui, const std::string& channel, int column)
    {
        const std::optional<Found> list = simulatorList(ui);
        if (!list)
            return nullptr;
        const JsonValue::Elements& cells = arrayOf(*list->window, "cells");
        for (const JsonValue& name : cells) {
            if (numberOf(name, "column") != 0 || textOf(name, "text") != channel)
                continue;
            for (const JsonValue& c : cells)
                if (numberOf(c, "row") == numberOf(name, "row") && numberOf(c, "column") == column)
                    return &c;
        }
        return nullptr;
    }
    Window simulatorWindow(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType("EcuSimFrame");
        return top ? program.windowAt(rectOf(*top), textOf(*top, "title")) : Window(0);
    }
    // The explorer's channel taken by the mouse and dropped on the
    // simulator's list: a click selects its row, a press on the selected row
    // and a slow move carry it over.
    AssertionResult dragIntoSimulator(const std::string& channel)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* from = ui ? explorerRow(*ui, channel, "Channels") : nullptr;
        const std::optional<Found> list = ui ? simulatorList(*ui) : std::nullopt;
        if (!from || !list)
            return AssertionFailure() << "no explorer row " << channel << " or no simulator list\n"
                                      << program.lastSeen();
        const Rect place = rectOf(*from);
        const int x = place.x + std::min(place.width / 3, 60);
        const int y = place.centreY();
        const Rect to = rectOf(*list->window);
        if (AssertionResult clicked = clickAt(x, y, mainWindow, "the explorer's " + channel);
            !clicked)
            return clicked;
        // Past the double-click time: the press that follows starts a drag.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        XInput& input = program.input();
        input.moveTo(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input.button(1, true);
        for (int step = 1; step <= 20; ++step) {
            input.moveTo(x + (to.centreX() - x) * step / 20, y + (to.centreY() - y) * step / 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input.button(1, false);
        if (!program.waitFor(
                [&](const Ui& now) { return simulatorCell(now, channel, 0) != nullptr; },
                seconds(30)))
            return AssertionFailure()
                   << "the drop put no " << channel << " into the simulator's list\n"
                   << program.lastSeen();
        return AssertionSuccess();
    }
    // `clicks` clicks on the channel's cell (the first selects the row, a
    // second opens the cell's editor), then the typed text and the keys,
    // until the cell shows `shown`.
    AssertionResult editSimulatorCell(const std::string& channel, int column,
                                      const std::vector<std::string>& keys,
                                      const std::string& typed, const std::string& shown,
                                      int clicks = 2)
    {
        const std::string what = channel + "'s column " + std::to_string(column);
        std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? simulatorCell(*ui, channel, column) : nullptr;
        if (!cell)
            return AssertionFailure() << "no cell " << what << "\n" << program.lastSeen();
        const Rect place = rectOf(*cell);
        for (int click = 0; click < clicks; ++click) {
            if (AssertionResult clicked =
                    clickAt(place.centreX(), place.centreY(), simulatorWindow(*ui), what);
                !clicked)
                return clicked;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        if (!typed.empty() && !program.input().type(typed))
            return AssertionFailure() << "the display took no " << typed;
        for (const std::string& key : keys) {
            if (!program.input().key(key))
                return AssertionFailure() << "the display took no " << key << " key";
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = simulatorCell(now, channel, column);
                    return c && textOf(*c, "text") == shown;
                },
                seconds(30)))
            return AssertionFailure() << what << " does not show " << shown << "\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    // The channel's row given a square wave between `value` and `value`:
    // the simulator holds it there against its engine.
    AssertionResult holdInSimulator(const std::string& channel, const std::string& value)
    {
        if (AssertionResult dragged = dragIntoSimulator(channel); !dragged)
            return dragged;
        // Max first: a minimum above the maximum would be no range.
        if (AssertionResult max = editSimulatorCell(channel, 4, {"Return"}, value, value); !max)
            return max;
        if (AssertionResult min = editSimulatorCell(channel, 3, {"Return"}, value, value); !min)
            return min;
        // The shape's choice opened by F2 rather than a second click (which
        // drops its list open); "Square" is the fifth shape after "None".
        return editSimulatorCell(
            channel, 2, {"F2", "Down", "Down", "Down", "Down", "Down", "Return"}, {}, "Square", 1);
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // The window of the type is gone from the screen.
    bool gone(std::string_view type)
    {
        return program
            .waitFor([&](const Ui& ui) { return ui.topOfType(type) == nullptr; }, seconds(30))
            .has_value();
    }
};

TEST_F(ControllersWalkTest, LiveTrimProgramsTheHeldSiteLinkedControllersAndPotBox)
{
    ASSERT_TRUE(connect("controllers-connect-"));

    // ---- 1. The engine held on one site of the fuel map ----
    ASSERT_TRUE(chooseMenu({"View", "View Explorer"}));
    std::optional<Ui> ui = program.waitFor(
        [](const Ui& now) { return explorerRow(now, "Channels", "All") && simulatorList(now); },
        seconds(60));
    ASSERT_TRUE(ui) << "View Explorer showed no \"Channels\" beside the simulator's list\n"
                    << program.lastSeen();
    ASSERT_TRUE(unfoldExplorerRow("Channels", "All", "Engine Speed", "the explorer's Channels"))
        << "\"Channels\" did not open on Right\n" << program.lastSeen();
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            return explorerRow(now, "Engine Speed", "Channels") &&
                   explorerRow(now, "Manifold Pressure", "Channels");
        },
        seconds(30)))
        << "\"Channels\" did not open on Right\n"
        << program.lastSeen();
    ASSERT_TRUE(holdInSimulator("Engine Speed", "2000"));
    ASSERT_TRUE(holdInSimulator("Manifold Pressure", "50"));
    ui = program.waitFor(
        [](const Ui& now) {
            return rawAt(now, kEngineSpeed) == 2000 && rawAt(now, kManifoldPressure) == 500;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the simulator does not hold 2000 rpm and 50 kPa\n" << program.lastSeen();
    drawnScreenshot("controllers-1-held");

    // ---- 2. Live Trim Control ----
    ASSERT_TRUE(chooseMenu({"ECU", "Live Trim Control"}));
    ui = waitForWindow("LiveTrimControlFrame", seconds(60));
    ASSERT_TRUE(ui) << "EC&U > Live Trim Control showed no window\n" << program.lastSeen();
    EXPECT_TRUE(ui->shows("Trim values are not permanently stored until applied to their base map"))
        << program.lastSeen();
    ASSERT_TRUE(ui->findType("VirtualPotBoxChannel")) << program.lastSeen();
    EXPECT_TRUE(ui->shows("Fuel Trim")) << program.lastSeen();
    // ">" steps the trim by one raw step in the simulator's memory.
    const std::vector<std::uint8_t> before = ui->ecuBytes(kFuelTrim, 2);
    ASSERT_EQ(before.size(), 2u) << "the account holds no \"Fuel Trim\"";
    const std::optional<Found> up = inTop(*ui, "LiveTrimControlFrame", "wxButton", ">");
    ASSERT_TRUE(up) << program.lastSeen();
    ASSERT_TRUE(clickOn(*up, "the trim's \">\""));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::vector<std::uint8_t> bytes = now.ecuBytes(kFuelTrim, 2);
            return bytes.size() == 2 && bytes != before;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\">\" left the trim in the simulator's memory\n" << program.lastSeen();
    const std::vector<std::uint8_t> after = ui->ecuBytes(kFuelTrim, 2);
    EXPECT_EQ(std::int16_t(after[0] | after[1] << 8), std::int16_t(before[0] | before[1] << 8) + 1);
    drawnScreenshot("controllers-2-live-trim");
    // "Program" folds the trim into the held site: one cell grows by the
    // trim, which goes back to 0.
    const std::vector<int> sites = fuelCells(*ui);
    ASSERT_EQ(sites.size(), map.cells) << "the account holds no fuel map";
    const int trim = std::int16_t(after[0] | after[1] << 8);
    const std::optional<Found> programs = inTop(*ui, "LiveTrimControlFrame", "wxButton", "Program");
    ASSERT_TRUE(programs) << program.lastSeen();
    ASSERT_TRUE(clickOn(*programs, "the trim's \"Program\""));
    ui = program.waitFor(
        [&](const Ui& now) {
            return rawAt(now, kFuelTrim) == 0 && !changedCells(now, sites).empty();
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\"Program\" folded no trim into the fuel map\n" << program.lastSeen();
    const std::vector<std::pair<int, int>> changed = changedCells(*ui, sites);
    ASSERT_EQ(changed.size(), 1u) << program.lastSeen();
    EXPECT_EQ(changed[0].first, kHeldSite);
    EXPECT_EQ(changed[0].second, sites[kHeldSite] + trim);
    drawnScreenshot("controllers-2-programmed");

    // ---- 3. Linked Controllers ----
    ASSERT_TRUE(chooseMenu({"Configure", "Linked Controllers..."}));
    ui = waitForWindow("LinkedControllersDialog", seconds(60));
    ASSERT_TRUE(ui) << "Configure > Linked Controllers... showed no window\n" << program.lastSeen();
    focusWindow(*ui->topOfType("LinkedControllersDialog"));
    drawnScreenshot("controllers-3-linked");
    const std::optional<Found> close = inTop(*ui, "LinkedControllersDialog", "wxButton", "Close");
    ASSERT_TRUE(close) << program.lastSeen();
    ASSERT_TRUE(clickOn(*close, "Close"));
    EXPECT_TRUE(gone("LinkedControllersDialog")) << program.lastSeen();

    // ---- 4. Potbox Configuration ----
    ASSERT_TRUE(chooseMenu({"Configure", "PotBox..."}));
    ui = waitForWindow("PotBoxConfigDialog", seconds(60));
    ASSERT_TRUE(ui) << "Configure > PotBox... showed no window\n" << program.lastSeen();
    focusWindow(*ui->topOfType("PotBoxConfigDialog"));
    drawnScreenshot("controllers-4-potbox");
    const std::optional<Found> ok = inTop(*ui, "PotBoxConfigDialog", "wxButton", "OK");
    ASSERT_TRUE(ok) << program.lastSeen();
    ASSERT_TRUE(clickOn(*ok, "OK"));
    EXPECT_TRUE(gone("PotBoxConfigDialog")) << program.lastSeen();
}

// ---- The link file read back at the next connect ----

class ControllersLinkFileWalkTest : public ControllersWalkTest
{
protected:
    fs::path linkFolder() const { return program.dataFolder() / "controllers" / "DEMO16"; }
    // The older version's links, as an earlier program left them.
    void prepareSettings(korr::UserSettings&) override
    {
        std::error_code error;
        fs::create_directories(linkFolder(), error);
        std::ofstream out(linkFolder() / "0.90.xml", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ctrl><cm><device type=\"Midi\" dev=\"WALK MIDI\">"
               "<link type=\"CC\" index=\"7\" channel=\"0\">"
               "<object name=\"Idle Target\" type=\"Option\"/>"
               "<scale multiplier=\"1\" zero_center=\"0\"/></link></device></cm></ctrl>\n";
    }
    // Configure > Linked Controllers... lists the targets; the rows' first
    // column, then "Close".
    std::optional<std::vector<std::string>> linkedTargets(const std::string& shot)
    {
        if (AssertionResult chosen = chooseMenu({"Configure", "Linked Controllers..."}); !chosen) {
            ADD_FAILURE() << chosen.message();
            return std::nullopt;
        }
        std::optional<Ui> ui = waitForWindow("LinkedControllersDialog", seconds(60));
        if (!ui) {
            ADD_FAILURE() << "Configure > Linked Controllers... showed no window\n"
                          << program.lastSeen();
            return std::nullopt;
        }
        focusWindow(*ui->topOfType("LinkedControllersDialog"));
        drawnScreenshot(shot);
        ui = program.ask();
        std::vector<std::string> rows;
        if (const std::optional<Found> list =
                ui ? inTop(*ui, "LinkedControllersDialog", "wxListView") : std::nullopt)
            for (const JsonValue& cell : arrayOf(*list->window, "cells"))
                rows.push_back(textOf(cell, "text"));
        const std::optional<Found> close =
            ui ? inTop(*ui, "LinkedControllersDialog", "wxButton", "Close") : std::nullopt;
        if (!close || !clickOn(*close, "Close") || !gone("LinkedControllersDialog")) {
            ADD_FAILURE() << "Close left Linked Controllers open\n" << program.lastSeen();
            return std::nullopt;
        }
        return rows;
    }
    void exitTheProgram()
    {
        // The menus are gone with the program when it ends at once.
        if (AssertionResult chosen = chooseMenu({"File", "Exit"}); !chosen && program.running())
            FAIL() << chosen.message();
        while (program.running()) {
            const auto discard = [](const JsonValue& w) {
                return textOf(w, "type").find("Button") != std::string::npos &&
                       textOf(w, "label").rfind("Discard", 0) == 0;
            };
            const std::optional<Ui> now = program.waitFor(
                [&](const Ui& n) { return n.find(discard).has_value(); }, seconds(20));
            if (!now)
                break;
            const std::optional<Found> button = now->find(discard);
            ASSERT_TRUE(clickOn(*button, "Discard"));
            program.waitFor([&](const Ui& n) { return !n.topOfType(textOf(*button->top, "type")); },
                            seconds(30));
        }
        ASSERT_TRUE(program.waitForEnd(seconds(120))) << program.lastSeen();
        EXPECT_EQ(program.exitCode(), std::optional<int>(0)) << program.ending();
    }
};

TEST_F(ControllersLinkFileWalkTest, TheLinksAreReadBackAtTheNextStartsConnect)
{
    // ---- 1. The older version's file, read at the connect ----
    ASSERT_TRUE(connect("controllers-file-connect-"));
    std::optional<std::vector<std::string>> rows = linkedTargets("controllers-file-1-linked");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, std::vector<std::string>{"Idle Target"});
    // The definition's own version written, with the link of the surface
    // that never opened.
    const std::string written = korr::testing::readFile(linkFolder() / "1.00.xml");
    EXPECT_NE(written.find("dev=\"WALK MIDI\""), std::string::npos) << written;
    EXPECT_NE(written.find("<object name=\"Idle Target\""), std::string::npos) << written;

    // ---- 2. The next start reads the program's own file ----
    exitTheProgram();
    std::error_code error;
    ASSERT_TRUE(fs::remove(linkFolder() / "0.90.xml", error)) << error.message();
    const std::string again = program.startAgain();
    ASSERT_TRUE(again.empty()) << again;
    mainWindow = korr::testing::waitForMainWindow(program.display(), program.pid());
    ASSERT_NE(mainWindow, 0u) << "no main window showed again\n" << program.lastSeen();
    ASSERT_TRUE(program.place(mainWindow, kMainPlace));
    ASSERT_TRUE(program.waitFor([](const Ui& now) {
        return now.mainFrame() && rectOf(*now.mainFrame()) == kMainPlace;
    })) << program.lastSeen();
    // The warning was read at the first connect: this one goes straight on.
    ASSERT_TRUE(chooseMenu({"ECU", "Connect"}));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            return now.pane("CommsStatePane") == "Online" && !now.topOfType("EcuProgressDialog");
        },
        seconds(180)))
        << "the second start did not connect\n"
        << program.lastSeen();
    rows = linkedTargets("controllers-file-2-linked-again");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, std::vector<std::string>{"Idle Target"});
}

} // namespace
} // namespace userwalk
