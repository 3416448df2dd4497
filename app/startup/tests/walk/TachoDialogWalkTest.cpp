// Two tachometers on the demo and their configuration dialog, with real input
// alone, after the connect through the safety warning:
//   1. Layout > New Tab... "Gauges"; View > Channels > Add Tacho... twice,
//      "Engine Speed" and then "Coolant Temp" picked and Ok: two tachometers,
//      each with its "Configure..." button in its window's caption.
//   2. The first one's context menu, Configure Gauge...: the "Tachometer
//      Configuration" dialog; each of its four pages clicked and looked at.
//   3. "Edit Global Settings" clicked: General and Thesholds are disabled; on
//      the Colours page the "Background Colour" value clicked, a colour typed,
//      Return: both tachometers take it. OK closes the dialog.
// And a scope of "Engine Speed" (View > Channels > Add Scope...): its context
// menu's Configure Scope..., the add button, "Coolant Temp" picked: a second
// channel in B22222; a time per division typed: the scope takes it at once.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Operates the gauge and scope configuration dialogs by mouse and keyboard and checks that what is
// set there arrives in the views on the page. Each action is followed by a poll of the program's
// own account of its windows, and the lookups return pointers into the account they searched, so
// these serve only while that account is kept. Both tests first make a tab of their own and add
// their views through the shared channel picker, pickInPicker. The tachometer test walks the
// dialog's pages in an order that matters, as its later steps work on the page left showing.
class TachoDialogWalkTest : public UserWalkFixture
{
protected:
    static std::vector<Found> tachos(const Ui& ui)
    {
        std::vector<Found> found = ui.findAll([](const JsonValue& w) {
            // A tachometer without a place on the screen is left out, so the counts cover those
            // that can be clicked.
            return isType(w, "TachoView") && !rectOf(w).empty();
        });
        // Sorted from left to right, so [0] and [1] mean the same windows in each account,
        // whatever order the program lists them in.
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).x < rectOf(*b.window).x;
        });
        return found;
    }
    static const JsonValue* dialog(const Ui& ui) { return ui.topOfType("TachoConfigDialog"); }
    static std::optional<Found> inDialog(const Ui& ui, std::string_view type,
                                         std::string_view label = {})
    {
        // The dialog is found anew in the account given, since f.top is compared by address and an
        // address from another account would not match. An empty label accepts any control of the
        // type, and controls without a place are passed over because they cannot be clicked.
        const JsonValue* top = dialog(ui);
        if (!top)
            return std::nullopt;
        for (const Found& f : ui.windows())
            if (f.top == top && isType(*f.window, type) &&
                (label.empty() || textOf(*f.window, "label") == label) &&
                !rectOf(*f.window).empty())
                return f;
        return std::nullopt;
    }
    // The captions that show a "Configure..." button, with its place.
    static std::vector<Rect> configureButtons(const Ui& ui)
    {
        // One entry for each matching button, so the size of the result tells how many captions
        // offer it, and an account with no such button gives an empty list.
        std::vector<Rect> places;
        // The captions are the windows that describe their buttons.
        for (const Found& f : ui.windows())
            for (const JsonValue& b : arrayOf(*f.window, "buttons"))
                if (textOf(b, "tip") == "Configure...")
                    places.push_back(rectOf(b));
        return places;
    }
    void drawnScreenshot(const std::string& name)
    {
        // The account can change before the window is repainted; the half second lets the drawing
        // catch up so that the picture shows the new state.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // View > Channels > Add Tacho..., the channel picked.
    void addTacho(const std::string& channel, std::size_t count)
    {
        // The count is the total expected afterwards, not the number to add: the first call passes
        // 1, the second 2. Waiting for the picker to be gone as well keeps the next menu choice
        // from running into an open dialog.
        ASSERT_TRUE(chooseMenu({"View", "Channels", "Add Tacho..."}));
        ASSERT_NO_FATAL_FAILURE(pickInPicker(channel));
        std::optional<Ui> ui = program.waitFor(
            [count](const Ui& now) {
                return !now.topOfType("VdfObjectSelectDialog") && tachos(now).size() == count;
            },
            seconds(60));
        ASSERT_TRUE(ui) << "no new tachometer of " << channel << "\n" << program.lastSeen();
    }
    // In the channel picker: the channel searched for, its row clicked, Ok.
    void pickInPicker(const std::string& channel)
    {
        // Works for any command that opens this picker: the tachometers, the scope and the scope
        // dialog's add button all come through here. The caller must have opened it and must
        // itself wait for the chosen channel to appear.
        std::optional<Ui> ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
        ASSERT_TRUE(ui) << "no channel picker\n" << program.lastSeen();
        focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
        ASSERT_TRUE(program.input().type(channel));
        const JsonValue* row = nullptr;
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> list =
                    picker ? now.findIn(*picker, "ObjectListView", "") : std::nullopt;
                // The pointer leads into the account of the current poll, so it is cleared each
                // time; otherwise a row from an earlier account could survive into a poll that
                // finds none.
                row = nullptr;
                if (!list)
                    return false;
                // Rows with text are counted to tell when the search has narrowed the list. With
                // "Coolant Temp" and one other named row showing, named is 2 and the wait goes on,
                // even though the right row is there: its place could still change as the list
                // shrinks.
                int named = 0;
                for (const JsonValue& r : arrayOf(*list->window, "cells"))
                    if (!textOf(r, "text").empty()) {
                        ++named;
                        if (textOf(r, "text") == channel)
                            row = &r;
                    }
                return named == 1 && row;
            },
            seconds(30));
        ASSERT_TRUE(ui && row) << "the search shows no single \"" << channel << "\" row\n"
                               << program.lastSeen();
        {
            const Ui holding = *ui;
            const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
            // A row is a cell within the list and not a window of its own, so it is clicked by its
            // coordinates, and the picker's window is found by place and title.
            ASSERT_TRUE(clickAt(rectOf(*row).centreX(), rectOf(*row).centreY(),
                                program.windowAt(rectOf(picker), textOf(picker, "title")),
                                "the \"" + channel + "\" row"));
        }
        ui = program.waitFor(
            [](const Ui& now) {
                // Ok becoming enabled is the sign that the click really chose a row; pressing it
                // earlier would do nothing.
                const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> ok =
                    picker ? now.findIn(*picker, "wxButton", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        ASSERT_TRUE(ui) << "the picker's Ok stayed disabled\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                            "the picker's Ok"));
    }
    // Clicks the tab of the dialog's page `caption` and waits for it.
    void showPage(const std::string& caption, const std::string& shot)
    {
        std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> tabs = inDialog(*ui, "TabControl");
        ASSERT_TRUE(tabs) << program.lastSeen();
        // Two parallel lists: the caption at index i has its rectangle at index i of the other.
        const JsonValue::Elements& captions = arrayOf(*tabs->window, "tabs");
        const JsonValue::Elements& places = arrayOf(*tabs->window, "tabPlaces");
        int index = -1;
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (captions[i].isString() && captions[i].string() == caption)
                index = int(i);
        // This must come before the cast below: -1, meaning no such caption, would turn into a
        // huge unsigned number.
        ASSERT_GE(index, 0) << caption << "\n" << program.lastSeen();
        ASSERT_LT(std::size_t(index), places.size());
        const JsonValue::Elements& v = places[index].elements();
        // A place is a plain list of four numbers, checked before they are read by position.
        ASSERT_EQ(v.size(), 4u);
        const Rect place{int(v[0].number().asDouble()), int(v[1].number().asDouble()),
                         int(v[2].number().asDouble()), int(v[3].number().asDouble())};
        const JsonValue& top = *dialog(*ui);
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(top), textOf(top, "title")),
                            "the tab \"" + caption + "\""));
        ui = program.waitFor(
            [index](const Ui& now) {
                // The tab control's own current index confirms the switch. The accounts used here
                // stay local, so a caller needs a fresh one before it looks at the new page. A tab
                // that is already current passes at once.
                const std::optional<Found> t = inDialog(now, "TabControl");
                return t && int(numberOf(*t->window, "current")) == index;
            },
            seconds(20));
        ASSERT_TRUE(ui) << "the tab \"" << caption << "\" was not shown\n" << program.lastSeen();
        drawnScreenshot(shot);
    }
};

TEST_F(TachoDialogWalkTest, globalSettingsRecolourTwoTachometers)
{
    std::optional<Ui> ui = connect("tacho-");
    ASSERT_TRUE(ui);

    // ---- 1. Two tachometers on a tab of their own ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(30));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().type("Gauges"));
    ASSERT_TRUE(
        clickOn(*ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK"), "the new tab's OK"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog"); }, seconds(30)))
        << program.lastSeen();
    // The picker opens on top of the new tab's page, so the tab dialog had to be gone first. The
    // second call's count includes the gauge added by the first.
    addTacho("Engine Speed", 1);
    addTacho("Coolant Temp", 2);
    drawnScreenshot("tacho-1-two");
    // Each window made by the command shows its tachometer's own button.
    ui = program.waitFor([](const Ui& now) { return configureButtons(now).size() == 2; },
                         seconds(30));
    // After a failed wait ui is empty, so a new account is asked for to list the tips. Each window
    // with caption buttons gets a line of its own, which shows whether the button is missing or
    // merely has another tip.
    if (!ui) {
        std::string tips;
        if (const std::optional<Ui> now = program.ask())
            for (const Found& f : now->windows())
                if (!arrayOf(*f.window, "buttons").empty()) {
                    tips += "caption:";
                    for (const JsonValue& b : arrayOf(*f.window, "buttons"))
                        tips += " [" + textOf(b, "tip") + "]";
                    tips += "\n";
                }
        FAIL() << "the added tachometers' captions lack \"Configure...\"\n" << tips
               << program.lastSeen();
    }
    // Kept for the failure message only; it tells an unchanged colour from a wrong one.
    const std::string before = textOf(*tachos(*ui)[1].window, "tachoBackground");

    // ---- 2. Configure Gauge... and the four pages ----
    const Rect place = rectOf(*tachos(*ui)[0].window);
    ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(), {"Configure Gauge..."},
                                      "tacho-menu"));
    ui = waitForWindow("TachoConfigDialog", seconds(30));
    ASSERT_TRUE(ui) << "Configure Gauge... showed no dialog\n" << program.lastSeen();
    EXPECT_EQ(textOf(*dialog(*ui), "title"), "Tachometer Configuration");
    drawnScreenshot("tacho-2-general");
    // The spelling is the program's own: showPage compares the whole caption, so a corrected
    // spelling here would find no tab.
    showPage("Thesholds", "tacho-3-thresholds");
    showPage("Appearance", "tacho-4-appearance");
    // Colours has to come last, because the next step looks for its "Background Colour" row
    // without choosing a page again.
    showPage("Colours", "tacho-5-colours");

    // ---- 3. Edit Global Settings, a background colour for both ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    const std::optional<Found> global = inDialog(*ui, "CheckBox", "Edit Global Settings");
    ASSERT_TRUE(global) << program.lastSeen();
    ASSERT_TRUE(clickOn(*global, "Edit Global Settings"));
    const JsonValue* cell = nullptr;
    ui = program.waitFor(
        [&](const Ui& now) {
            // The checkbox must report itself checked before the table is searched, so that the
            // row found belongs to the global settings and not to the single gauge's.
            const std::optional<Found> box = inDialog(now, "CheckBox", "Edit Global Settings");
            const JsonValue* top = dialog(now);
            cell = nullptr;
            if (!box || !flagOf(*box->window, "checked") || !top)
                return false;
            // The label and its value are separate cells of one table: the name stands in column
            // 0, and the value is the cell of the same row in column 1. A label at row 5 thus
            // leads to the cell at row 5, column 1 of the same window.
            for (const Found& f : now.windows())
                if (f.top == top)
                    for (const JsonValue& c : arrayOf(*f.window, "cells"))
                        if (numberOf(c, "column") == 0 && textOf(c, "text") == "Background Colour")
                            for (const JsonValue& v : arrayOf(*f.window, "cells"))
                                if (numberOf(v, "row") == numberOf(c, "row") &&
                                    numberOf(v, "column") == 1)
                                    cell = &v;
            return cell != nullptr;
        },
        seconds(20));
    // Both are needed: ui says that the wait succeeded, cell that there is something to click.
    ASSERT_TRUE(ui && cell) << "no \"Background Colour\" row on the global Colours page\n"
                            << program.lastSeen();
    {
        const Ui holding = *ui;
        const JsonValue& top = *dialog(*ui);
        ASSERT_TRUE(clickAt(rectOf(*cell).centreX(), rectOf(*cell).centreY(),
                            program.windowAt(rectOf(top), textOf(top, "title")),
                            "the Background Colour value"));
    }
    // The opening of the editor is not polled for, so a fixed pause stands between the two clicks.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        // The editor opened in the cell: a click into its text.
        const Ui holding = *ui;
        const JsonValue& top = *dialog(*ui);
        // Aims a third of the way in from the left instead of at the middle: a cell at x 200 and
        // 90 wide is clicked at x 230. The rectangle is the one found before the editor opened, so
        // the row must not have moved.
        ASSERT_TRUE(clickAt(rectOf(*cell).x + rectOf(*cell).width / 3, rectOf(*cell).centreY(),
                            program.windowAt(rectOf(top), textOf(top, "title")),
                            "the Background Colour editor's text"));
    }
    // Replaces the old colour; without it the typed text would be put into the existing one.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("#B22222"));
    drawnScreenshot("tacho-6-typed");
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor(
        [](const Ui& now) {
            // The size is tested first, which protects the two subscripts. The colour is typed in
            // capitals but reported in small letters, so the comparison uses "#b22222".
            const std::vector<Found> both = tachos(now);
            return both.size() == 2 && textOf(*both[0].window, "tachoBackground") == "#b22222" &&
                   textOf(*both[1].window, "tachoBackground") == "#b22222";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the global background colour did not reach both tachometers (the second "
                    << "was " << before << ")\n"
                    << program.lastSeen();
    drawnScreenshot("tacho-7-recoloured");
    // General and Thesholds edit the tachometer itself: off meanwhile.
    showPage("General", "tacho-8-general-disabled");
    {
        // One checkbox stands for the whole General page. The account is asked for anew, as
        // showPage keeps its own to itself.
        const std::optional<Found> label = inDialog(*program.ask(), "CheckBox", "Show value text");
        ASSERT_TRUE(label) << program.lastSeen();
        EXPECT_FALSE(flagOf(*label->window, "enabled"));
    }
    ui = program.ask();
    ASSERT_TRUE(ui);
    // Labels are compared exactly: this dialog's button reads "Ok", while the new tab's dialog has
    // "OK".
    ASSERT_TRUE(clickOn(*inDialog(*ui, "Button", "Ok"), "the dialog's OK"));
    ui = program.waitFor([](const Ui& now) { return !dialog(now); }, seconds(30));
    ASSERT_TRUE(ui) << "OK did not close the dialog\n" << program.lastSeen();
    const std::vector<Found> both = tachos(*ui);
    // Stops here if a gauge has gone, because the next line reads the second one.
    ASSERT_EQ(both.size(), 2u);
    // Looked at again after closing, to show that the colour stays once the dialog is gone and was
    // not just a preview.
    EXPECT_EQ(textOf(*both[1].window, "tachoBackground"), "#b22222");
    drawnScreenshot("tacho-9-closed");
}

TEST_F(TachoDialogWalkTest, configureScopeAddsACoolantChannelAndATimeBase)
{
    std::optional<Ui> ui = connect("scopecfg-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(30));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().type("Scope"));
    ASSERT_TRUE(
        clickOn(*ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK"), "the new tab's OK"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog"); }, seconds(30)))
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Channels", "Add Scope..."}));
    ASSERT_NO_FATAL_FAILURE(pickInPicker("Engine Speed"));
    // Searches whichever account it is given, so the same lambda serves inside the polls and on
    // the final ui.
    const auto scope = [](const Ui& now) { return now.findType("Scope"); };
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> found = scope(now);
            // The picker must have closed too, or the context menu's click could land on it
            // instead of the scope.
            return found && !now.topOfType("VdfObjectSelectDialog") &&
                   arrayOf(*found->window, "channels").size() == 1;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no scope of the engine speed\n" << program.lastSeen();

    const Rect place = rectOf(*scope(*ui)->window);
    ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(), {"Configure Scope..."},
                                      "scopecfg-menu"));
    ui = waitForWindow("ScopeConfigDialog", seconds(30));
    ASSERT_TRUE(ui) << "Configure Scope... showed no dialog\n" << program.lastSeen();
    // Compared by address with each window's top below, which works only within this account; ui
    // must not be assigned again until the icon buttons have been collected.
    const JsonValue* top = ui->topOfType("ScopeConfigDialog");
    EXPECT_EQ(textOf(*top, "title"), "Scope Configuration");
    drawnScreenshot("scopecfg-1-dialog");
    // The add button: the first of the icon buttons over the table.
    {
        std::vector<Found> icons;
        // Icon buttons are recognised by their empty label, which leaves out the dialog's buttons
        // with text such as "Ok".
        for (const Found& f : ui->windows())
            if (f.top == top && isType(*f.window, "Button") && textOf(*f.window, "label").empty())
                icons.push_back(f);
        ASSERT_GE(icons.size(), 4u) << program.lastSeen();
        // The account's order says nothing certain about the screen, so the buttons are sorted by
        // x and the leftmost is taken.
        std::sort(icons.begin(), icons.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).x < rectOf(*b.window).x;
        });
        ASSERT_TRUE(clickOn(icons.front(), "the channels' add button"));
    }
    ASSERT_NO_FATAL_FAILURE(pickInPicker("Coolant Temp"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> found = scope(now);
            if (!found || now.topOfType("VdfObjectSelectDialog"))
                return false;
            // The new channel is expected after the existing one, at index 1; the size is checked
            // first so that the subscript is valid.
            const JsonValue::Elements& channels = arrayOf(*found->window, "channels");
            return channels.size() == 2 && textOf(channels[1], "name") == "Coolant Temp";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the scope has no second channel of Coolant Temp\n" << program.lastSeen();
    {
        const JsonValue::Elements& channels = arrayOf(*scope(*ui)->window, "channels");
        std::string colour = textOf(channels[1], "colour");
        // Capitals and a search for the six digits make the check independent of letter case and
        // of what surrounds them: "#b22222" and "#ffb22222" would both pass. The unsigned char
        // parameter matters because std::toupper must not be given a negative value.
        std::transform(colour.begin(), colour.end(), colour.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        EXPECT_NE(colour.find("B22222"), std::string::npos) << colour;
    }
    drawnScreenshot("scopecfg-2-coolant");

    // The time per division, typed: at once in the scope.
    std::optional<Found> edit;
    // The loop does not stop at the first match, so with several such fields the last one listed
    // would be used.
    for (const Found& f : ui->windows())
        if (f.top == ui->topOfType("ScopeConfigDialog") && isType(*f.window, "DoubleEdit"))
            edit = f;
    ASSERT_TRUE(edit) << program.lastSeen();
    ASSERT_TRUE(clickOn(*edit, "Time/Division [ms]"));
    // The old time must be selected first, or the digits would join it and give another number.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("250"));
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> found = scope(now);
            // The field takes milliseconds while the scope reports a number a thousand times
            // larger, so 250 typed is 250000 here, that is microseconds. The dialog is still open
            // at this point, which shows that the value is applied without Ok.
            return found && numberOf(*found->window, "timePerDivision") == 250000;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the scope did not take 250 ms a division\n" << program.lastSeen();
    drawnScreenshot("scopecfg-3-time-base");
    ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("ScopeConfigDialog"), "Button", "Ok"),
                        "the dialog's OK"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("ScopeConfigDialog"); },
                         seconds(30));
    ASSERT_TRUE(ui) << "OK did not close the dialog\n" << program.lastSeen();
    // Closing with Ok must keep the added channel, so the count is read again from the account
    // without the dialog.
    EXPECT_EQ(arrayOf(*scope(*ui)->window, "channels").size(), 2u);
    drawnScreenshot("scopecfg-4-closed");
}

} // namespace
} // namespace userwalk
