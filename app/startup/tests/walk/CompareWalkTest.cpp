// A walk through a calibration compare as a user makes it, with real input
// alone, on the demo (txv4 after the demo's set-up, in a fresh home folder):
//   1. Connect through the safety warning; a fuel map cell typed to 9.5.
//   2. File > Compare Calibration with Defaults...: a "Comparison" tab whose
//      groups list the fuel map.
//   3. A click on the fuel map's group: its differing cells, the typed one
//      among them.
//   4. "Configure Columns...": the window; "Add", the name typed, the
//      script typed, "OK": the shown group gains the script column.
//   5. "Copy All": the defaults are written into the unit's memory.
//
// A second walk compares against a saved file:
//   1. Connect; File > Save As... saves the unit's calibration as
//      "compared" into the calibration folder.
//   2. A fuel map cell typed to 9.5 and "Idle Target" stepped by 10 with a
//      key mode shortcut.
//   3. File > Compare Calibration...: the saved file chosen in the browser;
//      the tab compares it with the unit: "Options" (the idle target) and
//      the fuel map differ.
//   4. "Configure Columns...": "Add", a name, the predefined "Difference",
//      "OK": the fuel map's group shows the column.
//   5. Layout > Save Layout... and Layout > Open Layout...: the reopened
//      tab compares the same file, its group with the same column.
//   6. Both groups selected (a click and a control-click), "Copy All": the
//      unit holds the saved fuel map and idle target again.
//   7. The panel's five pages, each by a click on its tab.
//   8. File > Open Matching Calibration... finds the saved file.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo unit's "Idle Target": a little-endian u16 in its calibration.
constexpr std::uint32_t kIdleTarget = 0x4320;

// Walks the folder with all its subfolders and keeps the paths of regular files ending in ".cal".
// Because the result is a set, saveCalibrationAs can take one before and one after the save and
// pick out the new file with count(). A folder that cannot be opened gives an empty set.
std::set<fs::path> calibrationFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    // The error_code forms of the constructor and of increment() report a folder that cannot be
    // read through `error` instead of throwing. The loop then ends and the files found so far are
    // returned.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".cal")
            files.insert(it->path());
    return files;
}

// Reads the default from the JSON source the demo unit is built from, so the expected value
// follows that source instead of being repeated here. NaN stands for "no default": the source did
// not parse, or no "Fuel Map" entry carries one. A caller has to test for NaN before calculating
// with the result.
double fuelMapDefault()
{
    JsonValue unit;
    // A default-constructed ErrorCode is the value for success, so a code that differs from it
    // means the text could not be parsed.
    if (unit.parse(korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)))
            .code != korr::parsers::ErrorCode{})
        return std::nan("");
    for (const JsonValue& entry : arrayOf(unit, "maps"))
        if (textOf(entry, "name") == "Fuel Map" && memberOf(entry, "default"))
            return numberOf(entry, "default");
    return std::nan("");
}

// The helpers read one account of the program's windows (a Ui) and act on what it shows. The
// pointers in a Found, and the cell pointer gridCell returns, point into that account's JSON. They
// go stale when `ui` is assigned again, so look windows and cells up anew after each wait.
class CompareWalkTest : public UserWalkFixture
{
protected:
    // The grid one of whose cells reads `text`, and that cell.
    // (A value's cell may carry its unit after a blank.)
    static std::optional<std::pair<Found, const JsonValue*>> gridCell(const Ui& ui,
                                                                      const std::string& text)
    {
        // The blank after the text keeps a longer number from matching: "80" finds "80" and "80
        // x", but not "800". Cells with an empty rectangle are passed over because they have no
        // place to click. The first match wins, in the order the account lists the grids and their
        // cells.
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                if ((textOf(c, "text") == text || textOf(c, "text").rfind(text + " ", 0) == 0) &&
                    !rectOf(c).empty())
                    return std::make_pair(grid, &c);
        return std::nullopt;
    }
    // The largest column index the grid holding a cell `text` shows, -1
    // without one.
    static int lastColumnBeside(const Ui& ui, const std::string& text)
    {
        // The text only picks the grid. The maximum then runs over every cell of that grid, not
        // just over the row the text stands in.
        const auto found = gridCell(ui, text);
        if (!found)
            return -1;
        int last = -1;
        for (const JsonValue& c : arrayOf(*found->first.window, "cells"))
            last = std::max(last, int(numberOf(c, "column")));
        return last;
    }
    // The largest column index any list grid shows (the shown group's).
    static int widestGrid(const Ui& ui)
    {
        // The list of groups is a ModelGridAuto too and counts here. The number therefore tells of
        // a new column in the shown group only while that group's grid is the widest one. Without
        // a grid or cells it stays -1.
        int last = -1;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                last = std::max(last, int(numberOf(c, "column")));
        return last;
    }
    // Searches the whole account, not one dialog, and takes the first "Button" with this label
    // that has a place on the screen. Where the same label could stand in two open windows, look
    // it up through inTop instead.
    AssertionResult clickButton(const Ui& ui, const std::string& label)
    {
        const std::optional<Found> button = ui.find([&](const JsonValue& w) {
            return isType(w, "Button") && textOf(w, "label") == label && !rectOf(w).empty();
        });
        if (!button)
            return AssertionFailure() << "no \"" << label << "\" button is shown\n"
                                      << program.lastSeen();
        return clickOn(*button, label);
    }
    static int idleTarget(const Ui& ui)
    {
        // The low byte comes first: bytes 0x20 0x03 give 0x20 | 0x03 << 8 = 0x320, or 800. The
        // shift binds tighter than the or. An account without exactly two bytes gives -1, a value
        // the u16 can never have, so a comparison with a real speed fails.
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kIdleTarget, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    }
    // The first window of the type in the top-level window of `topType`.
    static std::optional<Found> inTop(const Ui& ui, std::string_view topType,
                                      std::string_view type, std::string_view label = {})
    {
        // A missing top-level window and a missing control both give nullopt, so a wait can call
        // this while the dialog is still opening. The label can be left out for edit fields, which
        // are found by their type.
        const JsonValue* top = ui.topOfType(topType);
        return top ? ui.findIn(*top, type, label) : std::nullopt;
    }
    // The compare panel's notebook.
    static std::optional<Found> pages(const Ui& ui)
    {
        // Looks only among the panel's direct children. The Found is put together by hand with the
        // panel's own top-level window, so it can be used like one that a search returned.
        const std::optional<Found> panel = ui.findType("ComparePanel");
        if (!panel)
            return std::nullopt;
        for (const JsonValue& child : arrayOf(*panel->window, "children"))
            if (isType(child, "wxNotebook"))
                return Found{&child, panel->top, panel->window};
        return std::nullopt;
    }
    // A click on the tab of the panel's page with the caption; the account
    // once that page is the current one.
    std::optional<Ui> showPage(const std::string& caption)
    {
        // Asks for a fresh account because the tab places are needed as they are now, not as they
        // were at the caller's last wait.
        const std::optional<Ui> ui = program.ask();
        const std::optional<Found> book = ui ? pages(*ui) : std::nullopt;
        if (!book) {
            // gtest's ASSERT macros need a function that returns void. The helpers with a result
            // of their own therefore record the failure with ADD_FAILURE and hand back an empty
            // value, which the test then asserts on.
            ADD_FAILURE() << "the panel shows no pages\n" << program.lastSeen();
            return std::nullopt;
        }
        // Two parallel arrays: the caption at index i belongs to the rectangle at index i.
        const auto& captions = arrayOf(*book->window, "tabs");
        const auto& places = arrayOf(*book->window, "tabPlaces");
        int index = -1;
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (captions[i].isString() && captions[i].string() == caption)
                index = int(i);
        // The rectangle stays empty when the caption is unknown, when there is no place for its
        // index or when the place is not made of four numbers. The one check below reports all
        // three cases, and past it `index` is known to be a real tab.
        Rect place;
        if (index >= 0 && std::size_t(index) < places.size())
            if (const auto& v = places[std::size_t(index)].elements(); v.size() == 4)
                place = {int(v[0].number().asDouble()), int(v[1].number().asDouble()),
                         int(v[2].number().asDouble()), int(v[3].number().asDouble())};
        if (place.empty()) {
            ADD_FAILURE() << "the panel shows no tab \"" << caption << "\"\n" << program.lastSeen();
            return std::nullopt;
        }
        if (!clickInMain(place.centreX(), place.centreY(), "the tab " + caption))
            return std::nullopt;
        // The click returning well does not yet mean the page has changed. The notebook's
        // "current" has to reach the index of the caption that was clicked.
        std::optional<Ui> shown = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> b = pages(now);
                return b && numberOf(*b->window, "current") == index;
            },
            seconds(20));
        if (!shown)
            ADD_FAILURE() << "a click on \"" << caption << "\" did not show its page\n"
                          << program.lastSeen();
        return shown;
    }
    // A click on the group's row of the panel's list, with Control held
    // when `adding`.
    AssertionResult clickGroup(const Ui& ui, const std::string& title, bool adding = false)
    {
        // A plain click selects this group alone, while the one with Control held adds it to the
        // selection. Step 6 of the second walk builds its selection of two groups from one of
        // each.
        const auto group = gridCell(ui, title);
        if (!group)
            return AssertionFailure() << "no group \"" << title << "\"\n" << program.lastSeen();
        const Rect place = rectOf(*group->second);
        if (adding)
            program.input().holdKey("Control_L", true);
        // The result is kept in a local so that Control is let go before returning, whether the
        // click worked or not. A key left down would turn the input that follows into
        // control-clicks and shortcuts.
        AssertionResult clicked = clickInMain(place.centreX(), place.centreY(), "the group " + title);
        if (adding)
            program.input().holdKey("Control_L", false);
        return clicked;
    }
    // File > Save As...: the name typed into the calibration browser, Save;
    // the file written.
    fs::path saveCalibrationAs(const std::string& name)
    {
        const fs::path documents = program.home() / "Documents";
        // Taken before the command is chosen. The saved file is recognised as the path that was
        // not there before, so the method need not know which subfolder or full file name the
        // browser gives it.
        const std::set<fs::path> before = calibrationFiles(documents);
        if (!chooseMenu({"File", "Save As..."}))
            return {};
        std::optional<Ui> ui = waitForWindow("CalBrowser", seconds(60));
        if (!ui) {
            ADD_FAILURE() << "File > Save As showed no calibration browser\n" << program.lastSeen();
            return {};
        }
        const JsonValue* browser = ui->topOfType("CalBrowser");
        focusWindow(*browser);
        const std::optional<Found> field = ui->findIn(*browser, "wxTextCtrl", "");
        const std::optional<Found> save = ui->findIn(*browser, "wxButton", "Save");
        if (!field || !save) {
            ADD_FAILURE() << "the browser has no name field or no Save\n" << program.lastSeen();
            return {};
        }
        if (!clickOn(*field, "the browser's name field"))
            return {};
        // Select all first, so that the typed name replaces whatever the browser put into the
        // field.
        program.input().key("ctrl+a");
        program.input().type(name);
        // Input reaches the program with a delay. Save is clicked once the field holds exactly the
        // name, as a click made too early could save under a part of it.
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* b = now.topOfType("CalBrowser");
                    const std::optional<Found> f =
                        b ? now.findIn(*b, "wxTextCtrl", "") : std::nullopt;
                    return f && textOf(*f->window, "value") == name;
                },
                seconds(20))) {
            ADD_FAILURE() << "the name field does not hold the name\n" << program.lastSeen();
            return {};
        }
        screenshot("file-1-save-as");
        if (!clickOn(*save, "the browser's Save"))
            return {};
        fs::path saved;
        // Polls the folder every 100 ms for up to a minute. The lambda writes its find into
        // `saved`, which stays empty if nothing appears, and the check after the wait tells from
        // that whether a file was written.
        korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                for (const fs::path& file : calibrationFiles(documents))
                    if (!before.count(file))
                        saved = file;
                return !saved.empty();
            },
            seconds(60));
        if (saved.empty())
            ADD_FAILURE() << "Save As wrote no calibration file\n" << program.lastSeen();
        // Waits until the browser is gone, so that the caller's next clicks and keys go to the
        // main window. The result is not checked here: the returned path alone tells whether the
        // save worked.
        program.waitFor([](const Ui& now) { return !now.topOfType("CalBrowser"); }, seconds(60));
        return saved;
    }
    // Configure > Key Mode Configuration...: a row stepping "Idle Target"
    // by 10 on ctrl+shift+F10, then the key modes on, the shortcut pressed
    // in the fuel grid, and the key modes off again.
    AssertionResult stepIdleTarget(int from)
    {
        // Changes a second object besides the fuel map without touching its value in a window.
        // `from` is the raw value before the step, and success means the unit's memory holds from
        // + 10. The key modes are switched by a toggle command, so they have to be off on entry,
        // and the closing toggle puts them back.
        if (AssertionResult chosen = chooseMenu({"Configure", "Key Mode Configuration..."});
            !chosen)
            return chosen;
        std::optional<Ui> ui = waitForWindow("KeyModeConfigDialog");
        if (!ui)
            return AssertionFailure() << "no Key Mode Configuration window\n" << program.lastSeen();
        focusWindow(*ui->topOfType("KeyModeConfigDialog"));
        if (AssertionResult clicked =
                clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Add"), "Add");
            !clicked)
            return clicked;
        // A new row's button reads "{shortcut}" until it has a key sequence. Its appearance proves
        // that the row is there, and it is also the button to click next.
        ui = program.waitFor(
            [](const Ui& now) {
                return inTop(now, "KeyModeConfigDialog", "Button", "{shortcut}").has_value();
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "Add made no row\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(
                *inTop(*ui, "KeyModeConfigDialog", "Button", "{shortcut}"), "the shortcut button");
            !clicked)
            return clicked;
        ui = program.waitFor(
            [&](const Ui& now) {
                // The prompt is recognised by its title. Being listed in the account is not
                // enough: windowAt must also find a window at that place, because the key sequence
                // is sent as real input and needs one to receive it.
                for (const JsonValue& top : now.topWindows())
                    if (textOf(top, "title") == "Waiting For Key Sequence")
                        return program.windowAt(rectOf(top), textOf(top, "title")) != 0;
                return false;
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "no key prompt\n" << program.lastSeen();
        for (const JsonValue& top : ui->topWindows())
            if (textOf(top, "title") == "Waiting For Key Sequence")
                focusWindow(top);
        program.input().key("ctrl+shift+F10");
        // The button shows the sequence in capitals, unlike the name key() takes. Seeing it there
        // proves that the prompt caught all three keys together.
        ui = program.waitFor(
            [](const Ui& now) {
                return inTop(now, "KeyModeConfigDialog", "Button", "CTRL+SHIFT+F10").has_value();
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the row shows no shortcut\n" << program.lastSeen();
        const std::optional<Found> field = inTop(*ui, "KeyModeConfigDialog", "TextEdit");
        if (!field)
            return AssertionFailure() << "the row has no object field";
        if (AssertionResult clicked = clickOn(*field, "the object field"); !clicked)
            return clicked;
        program.input().type("Idle Target");
        // Tab leaves the field, as it does after the amount below. The wait that follows checks
        // both fields before Ok is clicked, so a row that took only one of them is reported here
        // and not as a shortcut without effect.
        program.input().key("Tab");
        const std::optional<Found> amount = inTop(*ui, "KeyModeConfigDialog", "DoubleEdit");
        if (!amount)
            return AssertionFailure() << "the row has no amount";
        if (AssertionResult clicked = clickOn(*amount, "the amount"); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        program.input().type("10");
        program.input().key("Tab");
        ui = program.waitFor(
            [](const Ui& now) {
                const std::optional<Found> object = inTop(now, "KeyModeConfigDialog", "TextEdit");
                const std::optional<Found> step = inTop(now, "KeyModeConfigDialog", "DoubleEdit");
                return object && textOf(*object->window, "value") == "Idle Target" && step &&
                       textOf(*step->window, "value") == "10";
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the row is not Idle Target by 10\n" << program.lastSeen();
        if (AssertionResult clicked =
                clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Ok"), "Ok");
            !clicked)
            return clicked;
        ui = program.waitFor([](const Ui& now) { return !now.topOfType("KeyModeConfigDialog"); },
                             seconds(20));
        if (!ui)
            return AssertionFailure() << "Ok did not close the window\n" << program.lastSeen();
        if (AssertionResult chosen = chooseMenu({"Configure", "Toggle Key Mode Enable"}); !chosen)
            return chosen;
        const std::optional<Found> grid = fuelGrid(*ui);
        if (!grid)
            return AssertionFailure() << "no fuel grid";
        const Rect cells = rectOf(*grid->window);
        // The click gives the keyboard to the main window, where the shortcut has to arrive. Which
        // cell is hit does not matter, since the row names "Idle Target" as the object to step.
        if (AssertionResult clicked =
                clickInMain(cells.x + cells.width / 2, cells.y + cells.height / 2, "the fuel grid");
            !clicked)
            return clicked;
        program.input().key("ctrl+shift+F10");
        // Checked in the unit's memory, not on the screen: from 800, the raw value must become
        // exactly 810. A shortcut that acted twice would give 820 and fail.
        ui = program.waitFor([&](const Ui& now) { return idleTarget(now) == from + 10; },
                             seconds(30));
        if (!ui)
            return AssertionFailure() << "the shortcut did not step \"Idle Target\"\n"
                                      << program.lastSeen();
        return chooseMenu({"Configure", "Toggle Key Mode Enable"});
    }
    // The layout browser's name field: a click into it, the name typed over
    // what it holds, Return.
    AssertionResult nameInLayoutBrowser(const std::string& name, const std::string& shot)
    {
        // Used for saving and for opening alike. It ends with Return and does not wait for the
        // browser to close, so the caller has to wait for what its own command should bring about.
        const std::optional<Ui> ui = waitForWindow("LayoutFileBrowser", seconds(60));
        if (!ui)
            return AssertionFailure() << "no layout browser\n" << program.lastSeen();
        const JsonValue* browser = ui->topOfType("LayoutFileBrowser");
        std::optional<Found> label;
        // Windows that have a "value" are left out, so the match is the fixed text "Name:" and not
        // an input field that carries the same label.
        for (const Found& f : ui->findAll([](const JsonValue& w) {
                 return textOf(w, "label") == "Name:" && !memberOf(w, "value");
             }))
            if (f.top == browser)
                label = f;
        if (!label)
            return AssertionFailure() << "the browser has no \"Name:\"\n" << program.lastSeen();
        const Rect at = rectOf(*label->window);
        std::optional<Found> field;
        // The field is found by its place. It must start to the right of the label, and its height
        // must span the label's middle. With the label's middle at y = 110, a field from 100 to
        // 124 qualifies and one starting at 150 does not. Of two in the same row, the one with the
        // smaller x wins.
        for (const Found& f : ui->findAll([](const JsonValue& w) { return isType(w, "wxTextCtrl"); }))
            if (f.top == browser && rectOf(*f.window).x > at.x &&
                rectOf(*f.window).y <= at.centreY() &&
                rectOf(*f.window).y + rectOf(*f.window).height >= at.centreY() &&
                (!field || rectOf(*f.window).x < rectOf(*field->window).x))
                field = f; // the nearest on the label's right
        if (!field)
            return AssertionFailure() << "no field beside \"Name:\"\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(*field, "the layout's name field"); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        program.input().type(name);
        // Return acts on what the field holds at that moment, so the whole name has to be there
        // before it is pressed.
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* b = now.topOfType("LayoutFileBrowser");
                    for (const Found& f : now.findAll(
                             [](const JsonValue& w) { return isType(w, "wxTextCtrl"); }))
                        if (f.top == b && textOf(*f.window, "value") == name)
                            return true;
                    return false;
                },
                seconds(20)))
            return AssertionFailure() << "the name field does not hold \"" << name << "\"\n"
                                      << program.lastSeen();
        screenshot(shot);
        program.input().key("Return");
        return AssertionSuccess();
    }
    // Types the text key by key.
    AssertionResult typeText(const std::string& text)
    {
        // key() takes key names, not characters, so blanks, punctuation and capitals are
        // translated. 'D' becomes 'D' - 'A' + 'a' = 'd' and is sent as "shift+d"; '(' is sent as
        // "shift+parenleft". Lower-case letters and digits are their own names. A character that
        // needs another name must get a case here before it is used in a text.
        for (char c : text) {
            std::string name(1, c);
            switch (c) {
            case ' ': name = "space"; break;
            case '.': name = "period"; break;
            case '-': name = "minus"; break;
            case '(': name = "shift+parenleft"; break;
            case ')': name = "shift+parenright"; break;
            default:
                if (c >= 'A' && c <= 'Z')
                    name = std::string("shift+") + char(c - 'A' + 'a');
                break;
            }
            if (!program.input().key(name))
                return AssertionFailure() << "the key for '" << c << "' could not be typed";
        }
        return AssertionSuccess();
    }
};

TEST_F(CompareWalkTest, aCompareWithDefaultsThroughRealInput)
{
    // The default is needed as a raw number, to compare with the cells in the unit's memory. NaN
    // has to be ruled out before that conversion, because rounding it gives no meaningful integer.
    const double fallback = fuelMapDefault();
    ASSERT_FALSE(std::isnan(fallback)) << "the demo unit's fuel map carries no default value";
    // Rounded, not cut off, because the division can end just below the whole number. With a scale
    // of 0.01, a default of 8.2 divides to 819.9999999999999: lround makes it 820, a plain cast
    // 819.
    const int defaultRaw = int(std::lround(fallback / map.scale));

    // ---- 1. Connect; a typed cell ----
    std::optional<Ui> ui = connect("compare-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const std::vector<int> base = fuelCells(*ui);
    ASSERT_EQ(base.size(), map.cells);
    ui = typeNinePointFiveInto(*ui, 3, 3, base);
    ASSERT_TRUE(ui);
    screenshot("compare-1-typed");

    // ---- 2. File > Compare Calibration with Defaults... ----
    ASSERT_TRUE(chooseMenu({"File", "Compare Calibration with Defaults..."}));
    // The panel alone is not enough. The wait ends when the comparison has also listed the fuel
    // map among its groups, which the next click needs.
    ui = program.waitFor(
        [&](const Ui& now) {
            return now.findType("ComparePanel") && gridCell(now, "Fuel Map Map");
        },
        seconds(120));
    ASSERT_TRUE(ui) << "no Comparison tab lists the fuel map\n" << program.lastSeen();
    screenshot("compare-2-groups");

    // ---- 3. The fuel map's group ----
    {
        const auto group = gridCell(*ui, "Fuel Map Map");
        const Rect place = rectOf(*group->second);
        ASSERT_TRUE(clickInMain(place.centreX(), place.centreY(), "the fuel map's group"));
    }
    // The source column shows the default of the differing cells.
    const std::string defaultText = ecuText(defaultRaw);
    // Two things are asked at once: a cell shows the default as text, and the grid holding it
    // reaches column index 3. The second part tells the group's list of cells from another grid
    // that happens to show the same text.
    ui = program.waitFor(
        [&](const Ui& now) { return lastColumnBeside(now, defaultText) == 3; }, seconds(60));
    // Taken before the assertion, so that a picture of the state exists even when the wait failed
    // and the test ends on the next line.
    screenshot("compare-3-cells");
    ASSERT_TRUE(ui) << "the fuel map's group does not show its cells (" << defaultText << ")\n"
                    << program.lastSeen();

    // ---- 4. Configure Columns: a script column ----
    const int columnsBefore = widestGrid(*ui);
    ASSERT_TRUE(clickButton(*ui, "Configure Columns..."));
    ui = program.waitFor(
        [](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Configure Columns")
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Configure Columns did not open\n" << program.lastSeen();
    screenshot("compare-4-configure");
    ASSERT_TRUE(clickButton(*ui, "Add"));
    // "Predefined:" belongs to the fields for a column. Its appearance shows that Add has made one
    // and that they are ready for typing.
    ui = program.waitFor([&](const Ui& now) { return now.shows("Predefined:"); }, seconds(30));
    ASSERT_TRUE(ui);
    // Typed without a click first: after Add the name field is expected to have the keyboard
    // already. Return then takes the name.
    ASSERT_TRUE(typeText("Diff"));
    ASSERT_TRUE(program.input().key("Return"));
    {
        ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> editor = ui->findType("CodeEditor");
        ASSERT_TRUE(editor) << "the column window shows no script editor\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*editor, "the script editor"));
    }
    // Source minus target: a default of 8 against the typed 9.5 would give -1.5. The walk checks
    // that the column appears, not the numbers in it.
    ASSERT_TRUE(typeText("(src.real - dst.real)"));
    screenshot("compare-4-script");
    ui = program.ask();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(clickButton(*ui, "OK"));
    ui = program.waitFor(
        [&](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Configure Columns")
                    return false;
            // Exactly one more than before: a last column index of 3 has to become 4. The window
            // must be gone as well, since its OK is what applies the columns.
            return widestGrid(now) == columnsBefore + 1;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the group shows no script column after OK\n" << program.lastSeen();
    screenshot("compare-4-column");

    // ---- 5. Copy All: the defaults go into the unit ----
    ASSERT_TRUE(clickButton(*ui, "Copy All"));
    ui = program.waitFor(
        [&](const Ui& now) {
            // The size is compared first because all_of is true for an empty list, so an account
            // without the map's cells would otherwise pass. Each cell must hold the default, not
            // just the typed one.
            const std::vector<int> cells = fuelCells(now);
            return cells.size() == map.cells &&
                   std::all_of(cells.begin(), cells.end(),
                               [&](int raw) { return raw == defaultRaw; });
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Copy All did not put the defaults into the unit\n" << program.lastSeen();
    screenshot("compare-5-copied");
}

TEST_F(CompareWalkTest, aCompareAgainstASavedFileThroughRealInput)
{
    // ---- 1. Connect; the unit's calibration saved ----
    std::optional<Ui> ui = connect("file-0-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    // The cells and the idle target read here are what the saved file should hold. Both are read
    // before anything is changed, and step 6 expects exactly these numbers back.
    const std::vector<int> saved = fuelCells(*ui);
    ASSERT_EQ(saved.size(), map.cells);
    const int idle = idleTarget(*ui);
    // The helper's -1 has to be ruled out here. Otherwise the check in step 6 could pass by
    // comparing one missing value with another.
    ASSERT_GE(idle, 0) << "the account holds no \"Idle Target\"";
    const fs::path file = saveCalibrationAs("compared");
    ASSERT_FALSE(file.empty());
    // The name with its extension, taken from the file that was really written. The browser, the
    // comparison's title and the scan in step 8 are all checked against it.
    const std::string fileName = file.filename().string();

    // ---- 2. The unit changed: a fuel map cell and the idle target ----
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui);
    ui = typeNinePointFiveInto(*ui, 3, 3, saved);
    ASSERT_TRUE(ui);
    ASSERT_TRUE(stepIdleTarget(idle));
    screenshot("file-2-changed");

    // ---- 3. File > Compare Calibration... against the saved file ----
    ASSERT_TRUE(chooseMenu({"File", "Compare Calibration..."}));
    ui = waitForWindow("CalBrowser", seconds(60));
    ASSERT_TRUE(ui) << "the command showed no calibration browser\n" << program.lastSeen();
    // EXPECT lets the walk go on after a wrong title, since the steps below do not depend on it.
    EXPECT_EQ(textOf(*ui->topOfType("CalBrowser"), "title"), "Compare Calibration (Source)");
    focusWindow(*ui->topOfType("CalBrowser"));
    ASSERT_TRUE(program.input().type(fileName));
    screenshot("file-3-browser");
    ASSERT_TRUE(program.input().key("Return"));
    const std::string title = "Comparing " + fileName + " with Current ECU";
    // Kept as a lambda because step 5 asks the same of the reopened layout. The title contains the
    // file's name, so a comparison with some other source does not satisfy it.
    const auto bothGroups = [&](const Ui& now) {
        return now.findType("ComparePanel") && now.shows(title) && gridCell(now, "Options") &&
               gridCell(now, "Fuel Map Map");
    };
    ui = program.waitFor(bothGroups, seconds(120));
    ASSERT_TRUE(ui) << "no Comparison tab lists the idle target's and the fuel map's groups\n"
                    << program.lastSeen();
    ASSERT_TRUE(clickGroup(*ui, "Options"));
    ui = program.waitFor(
        [&](const Ui& now) {
            // Looks for the saved value, not the current one: if the file holds 800 the unit now
            // holds 810, and it is 800 that must be shown. This proves that the source column
            // comes from the file.
            return gridCell(now, "Idle Target") && gridCell(now, std::to_string(idle));
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the options' group does not show the saved idle target\n"
                    << program.lastSeen();
    screenshot("file-3-options");

    // ---- 4. A "Difference" column ----
    ASSERT_TRUE(clickGroup(*ui, "Fuel Map Map"));
    // The typed cell is among the group's differing cells.
    ui = program.waitFor([&](const Ui& now) { return lastColumnBeside(now, "9.50") == 3; },
                         seconds(60));
    ASSERT_TRUE(ui) << "the fuel map's group does not show the typed cell\n" << program.lastSeen();
    // Measured while the fuel map's group is shown, because other groups may have grids of another
    // width. Step 5 compares with this number again, after selecting the same group.
    const int columnsBefore = widestGrid(*ui);
    ASSERT_TRUE(clickButton(*ui, "Configure Columns..."));
    ui = program.waitFor(
        [](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Configure Columns")
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Configure Columns did not open\n" << program.lastSeen();
    ASSERT_TRUE(clickButton(*ui, "Add"));
    ui = program.waitFor([&](const Ui& now) { return now.shows("Predefined:"); }, seconds(30));
    ASSERT_TRUE(ui);
    ASSERT_TRUE(typeText("Delta"));
    ASSERT_TRUE(program.input().key("Return"));
    {
        ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> combo = ui->findType("ModelComboBox");
        ASSERT_TRUE(combo) << "the column window shows no predefined formulas\n"
                           << program.lastSeen();
        const Rect place = rectOf(*combo->window);
        // Aims 8 pixels inside the right edge, at the arrow that opens the list, not at the middle
        // of the box. For a box at x = 100 with a width of 200 that is x = 292.
        ASSERT_TRUE(clickAt(place.x + place.width - 8, place.centreY(),
                            program.windowAt(rectOf(*combo->top), textOf(*combo->top, "title")),
                            "the predefined formulas"));
        // The list opens below: its row "Difference".
        const std::optional<Ui> listed = program.waitFor(
            [&](const Ui& now) {
                // The list is recognised by its cells, not by a window type. Asking for a row
                // below the top of the box keeps out a "Difference" that stands higher up on the
                // screen.
                for (const Found& grid :
                     now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
                    for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                        if (textOf(c, "text") == "Difference" && rectOf(c).y > place.y)
                            return true;
                return false;
            },
            seconds(10));
        screenshot("file-4-formulas");
        ASSERT_TRUE(listed) << "the formulas' list shows no \"Difference\"\n" << program.lastSeen();
        // Searches `listed`, the account in which the list is open. `ui` was taken before the
        // click and does not know the list's rows.
        for (const Found& grid :
             listed->findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                if (textOf(c, "text") == "Difference" && rectOf(c).y > place.y) {
                    const Rect row = rectOf(c);
                    program.input().click(row.centreX(), row.centreY());
                }
    }
    ui = program.waitFor(
        [](const Ui& now) {
            // The closed box has to show the choice before OK is clicked. A click that missed the
            // row is then reported here and not as a missing column later.
            const std::optional<Found> combo = now.findType("ModelComboBox");
            return combo && textOf(*combo->window, "value") == "Difference";
        },
        seconds(20));
    ASSERT_TRUE(ui) << "\"Difference\" was not chosen\n" << program.lastSeen();
    screenshot("file-4-configure");
    ASSERT_TRUE(clickButton(*ui, "OK"));
    ui = program.waitFor(
        [&](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Configure Columns")
                    return false;
            return widestGrid(now) == columnsBefore + 1;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the group shows no \"Difference\" column after OK\n" << program.lastSeen();
    screenshot("file-4-column");

    // ---- 5. The layout saved and opened again ----
    const fs::path layouts = program.home() / "Documents" / "KORR" / "TXv4" / "Layouts";
    ASSERT_TRUE(chooseMenu({"Layout", "Save Layout..."}));
    ASSERT_TRUE(nameInLayoutBrowser("compare-walk", "file-5-save-layout"));
    // nameInLayoutBrowser returns right after its Return key, so the closing of the browser is
    // awaited here before the file is looked for and the next menu is opened.
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("LayoutFileBrowser"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "the layout browser stayed open\n" << program.lastSeen();
    // The name was typed without an extension, and the program is expected to add ".qxt". The open
    // below types the full name.
    EXPECT_TRUE(fs::exists(layouts / "compare-walk.qxt"));
    ASSERT_TRUE(chooseMenu({"Layout", "Open Layout..."}));
    ASSERT_TRUE(nameInLayoutBrowser("compare-walk.qxt", "file-5-open-layout"));
    ui = program.waitFor(
        [&](const Ui& now) { return !now.topOfType("LayoutFileBrowser") && bothGroups(now); },
        seconds(120));
    ASSERT_TRUE(ui) << "the reopened layout shows no comparison of the saved file\n"
                    << program.lastSeen();
    ASSERT_TRUE(clickGroup(*ui, "Fuel Map Map"));
    // The same width as before the save means that the layout kept the column as well as the two
    // sides of the comparison.
    ui = program.waitFor([&](const Ui& now) { return widestGrid(now) == columnsBefore + 1; },
                         seconds(60));
    ASSERT_TRUE(ui) << "the reopened tab's group has no \"Difference\" column\n"
                    << program.lastSeen();
    screenshot("file-5-reopened");

    // ---- 6. Copy All over both groups ----
    ASSERT_TRUE(clickGroup(*ui, "Options"));
    // Control keeps "Options" selected while the fuel map is added. With a plain click, Copy All
    // would work on the fuel map alone and the idle target would keep its step of 10.
    ASSERT_TRUE(clickGroup(*ui, "Fuel Map Map", true));
    ui = program.waitFor(
        [](const Ui& now) {
            // Both rows must be marked as selected, and "Multiple Selection" must stand in a grid
            // as the sign that the panel itself has taken up both groups.
            const auto options = gridCell(now, "Options");
            const auto fuel = gridCell(now, "Fuel Map Map");
            return options && fuel && flagOf(*options->second, "selected") &&
                   flagOf(*fuel->second, "selected") && gridCell(now, "Multiple Selection");
        },
        seconds(20));
    screenshot("file-6-both");
    ASSERT_TRUE(ui) << "the two groups are not both selected\n" << program.lastSeen();
    ASSERT_TRUE(clickButton(*ui, "Copy All"));
    // Both conditions must hold in the same account. The cells are compared as a whole list, so a
    // cell that Copy All changed by mistake fails the check just as an uncopied one does.
    ui = program.waitFor(
        [&](const Ui& now) { return fuelCells(now) == saved && idleTarget(now) == idle; },
        seconds(60));
    ASSERT_TRUE(ui) << "Copy All did not put the saved values back into the unit\n"
                    << program.lastSeen();
    screenshot("file-6-copied");

    // ---- 7. The panel's pages ----
    int shot = 0;
    // "Differences" comes last, after another page, so its click has to bring about a real change
    // of page as well.
    for (const char* caption : {"Only in Current ECU", "Not in Current ECU", "Ignored",
                                "Messages / Warnings", "Differences"}) {
        ASSERT_TRUE(showPage(caption));
        // The wait in showPage proves which page is current, not that it has been drawn. The pause
        // gives it time to paint before the screenshot.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screenshot("file-7-page-" + std::to_string(++shot));
    }

    // ---- 8. File > Open Matching Calibration... ----
    ASSERT_TRUE(chooseMenu({"File", "Open Matching Calibration..."}));
    ui = program.waitFor(
        [&](const Ui& now) {
            // Looked up in every new account. The cells are then limited to grids of this dialog,
            // because the main window's grids are part of the account too.
            const JsonValue* top = now.topOfType("CalScannerDialog");
            if (!top)
                return false;
            for (const Found& grid :
                 now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
                if (grid.top == top)
                    for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                        if (textOf(cell, "text") == fileName)
                            return true;
            return false;
        },
        seconds(120));
    ASSERT_TRUE(ui) << "the scan did not find " << fileName << "\n" << program.lastSeen();
    focusWindow(*ui->topOfType("CalScannerDialog"));
    screenshot("file-8-matching");
    // Cancel closes the dialog without opening the file: the step is about finding it, and the
    // unit's calibration stays as it is.
    ASSERT_TRUE(clickOn(*inTop(*ui, "CalScannerDialog", "Button", "Cancel"), "the scanner's Cancel"));
    EXPECT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("CalScannerDialog"); },
                                seconds(30)))
        << program.lastSeen();
}

} // namespace
} // namespace userwalk
