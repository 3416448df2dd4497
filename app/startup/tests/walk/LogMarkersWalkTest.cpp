// A walk on the demo with real input alone: on line, a PC log of the
// engine's channels with a marker the user adds from the PC logging page
// while it logs; the log, exported and opened in Log Playback, shows the
// marker on the ruler and as a line in its lanes, at one column.
#include "app/startup/tests/walk/UserWalkFixture.h"

namespace logmarkerswalk {

using namespace userwalk;

class LogMarkersWalkTest : public UserWalkFixture
{
protected:
    // The log view's lanes and ruler markers in an account.
    static const JsonValue::Elements& lanesOf(const Ui& ui)
    {
        static const JsonValue::Elements none;
        const std::optional<Found> traces = ui.findType("LogTracePanel");
        return traces ? arrayOf(*traces->window, "lanes") : none;
    }
    static const JsonValue::Elements& rulerMarkersOf(const Ui& ui)
    {
        static const JsonValue::Elements none;
        const std::optional<Found> traces = ui.findType("LogTracePanel");
        return traces ? arrayOf(*traces->window, "rulerMarkers") : none;
    }
    // A button whose label, without its mnemonic, is `text`.
    static std::optional<Found> buttonLabelled(const Ui& ui, const std::string& text)
    {
        return ui.find([&](const JsonValue& w) {
            if (!isType(w, "Button"))
                return false;
            std::string label = textOf(w, "label");
            label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
            return label == text;
        });
    }
    void waitAWhile(seconds span)
    {
        const auto until = Clock::now() + span;
        ASSERT_TRUE(
            program.waitFor([&](const Ui&) { return Clock::now() > until; }, span + seconds(60)))
            << program.lastSeen();
    }
};

TEST_F(LogMarkersWalkTest, AMarkerAddedWhileLoggingIsShownInThePlayedLog)
{
    std::optional<Ui> ui = connect("markers-connect-");
    ASSERT_TRUE(ui);

    // ---- 1. The PC logging page, logging ----
    ASSERT_TRUE(chooseMenu({"Logging", "PC Logging", "Configure PC Logging"}));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return now.findType("PCLoggingPanel").has_value(); }, seconds(60)))
        << "Logging > PC Logging showed no PC logging page\n"
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"Logging", "PC Logging", "Start PC Logging"}));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return now.pane("PcLoggingStatePane") == "PC Logging ON"; },
        seconds(30)))
        << "PC logging did not start\n"
        << program.lastSeen();
    waitAWhile(seconds(2));

    // ---- 2. A marker from the page's Add Marker button ----
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> button = buttonLabelled(now, "Add Marker");
            return button && flagOf(*button->window, "enabled");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the PC logging page shows no enabled \"Add Marker\" while it logs\n"
                    << program.lastSeen();
    ASSERT_TRUE(clickOn(*buttonLabelled(*ui, "Add Marker"), "the page's Add Marker"));
    waitAWhile(seconds(2));
    screenshot("markers-1-logging");

    // ---- 3. Stopped, exported and opened in Log Playback ----
    ASSERT_TRUE(stopPcLoggingAndPlayTheExport());

    // ---- 4. The marker in the played log ----
    const auto markersShown = [&](const Ui& now) {
        if (rulerMarkersOf(now).empty())
            return false;
        for (const JsonValue& lane : lanesOf(now))
            if (!arrayOf(lane, "markers").empty())
                return true;
        return false;
    };
    ui = program.waitFor(markersShown, seconds(120));
    if (!ui) {
        std::string seen = "no log view";
        if (const std::optional<Ui> now = program.ask(); now && now->findType("LogTracePanel")) {
            seen = std::to_string(rulerMarkersOf(*now).size()) + " ruler markers, lanes with";
            for (const JsonValue& lane : lanesOf(*now))
                seen += " " + std::to_string(arrayOf(lane, "markers").size());
            seen += " marker lines";
        }
        screenshot("markers-2-missing");
        FAIL() << "the played log shows no marker: " << seen << "\n" << program.lastSeen();
    }
    screenshot("markers-2-log");
    // One marker, added once: on the ruler and in every lane at its column.
    const JsonValue::Elements& ruler = rulerMarkersOf(*ui);
    ASSERT_EQ(ruler.size(), 1u) << program.lastSeen();
    const int x = int(numberOf(ruler.front(), "x"));
    for (const JsonValue& lane : lanesOf(*ui)) {
        const Rect plot = rectOf(lane, "plot");
        EXPECT_GT(x, plot.x);
        EXPECT_LT(x, plot.x + plot.width);
        const JsonValue::Elements& lines = arrayOf(lane, "markers");
        ASSERT_EQ(lines.size(), 1u) << program.lastSeen();
        EXPECT_LE(std::abs(int(lines.front().number().asDouble()) - x), 1)
            << "the lane's marker line is not under the ruler's marker";
    }
}

} // namespace logmarkerswalk
