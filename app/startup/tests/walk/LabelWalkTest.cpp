// View > Other > Add Label... on the demo, with real input alone, after the
// connect through the safety warning: the label prompt takes a text with a
// placeholder for the coolant temperature, and the label the page then shows
// draws that channel's unit in its place; another display unit chosen for
// the temperatures in Configure > Units / Scaling... shows on the label at
// once.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Drives the program by clicks and typing, then checks each result against the account of its
// windows that the program gives. The helpers are pure lookups in one such account: the label
// prompt's field, the label on the page, and a cell of the units dialog. The test alternates input
// with waits, and each wait replaces `ui` with the account that met its condition, so later clicks
// use places from that account. The label text and unit seen before the change are kept as
// strings, because the last wait compares fresh accounts with them.
class LabelWalkTest : public UserWalkFixture
{
protected:
    // The label prompt: the top window holding a text field beside the
    // prompt's text.
    static std::optional<Found> promptField(const Ui& ui)
    {
        // A TextEdit with the same label is passed over, so the match is the prompt's text and not
        // the field. The field is then looked up through the top window the two share.
        const std::optional<Found> prompt = ui.find([](const JsonValue& w) {
            return textOf(w, "label") == "Enter Label Text" && !isType(w, "TextEdit");
        });
        return prompt ? ui.findIn(*prompt->top, "TextEdit", "") : std::nullopt;
    }
    static std::optional<Found> label(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "LabelView"); });
    }
    // Empty both when there is no label and when the label has no text yet.
    static std::string labelText(const Ui& ui)
    {
        const std::optional<Found> shown = label(ui);
        return shown ? textOf(*shown->window, "text") : std::string();
    }
    // The units dialog's cell in the row of that name and the given column.
    static const JsonValue* unitsCell(const Ui& ui, const std::string& name, int column)
    {
        // The pointer returned leads into `ui`, so that account must be kept while the cell is in
        // use. Null means no dialog, no such name or no such column.
        const JsonValue* dialog = ui.topOfType("UserScalarConfigDialog");
        if (!dialog)
            return nullptr;
        for (const Found& f : ui.windows()) {
            if (f.top != dialog)
                continue;
            const JsonValue* named = nullptr;
            // The name only counts in column 0; its row number then leads to the wanted cell in a
            // second pass. Should a name occur twice, the last one wins.
            for (const JsonValue& c : arrayOf(*f.window, "cells"))
                if (textOf(c, "text") == name && numberOf(c, "column") == 0)
                    named = &c;
            if (!named)
                continue;
            for (const JsonValue& c : arrayOf(*f.window, "cells"))
                if (numberOf(c, "row") == numberOf(*named, "row") &&
                    numberOf(c, "column") == column)
                    return &c;
        }
        return nullptr;
    }
};

// The ASSERTs stop the walk where a later step would dereference a missing result or click in the
// wrong place; the EXPECTs on label texts let it go on.
TEST_F(LabelWalkTest, anAddedLabelShowsTheUnitOfItsPlaceholder)
{
    std::optional<Ui> ui = connect("label-");
    ASSERT_TRUE(ui);
    // The later lookups take whichever LabelView is found, so one already present would pass for
    // the added label.
    ASSERT_FALSE(label(*ui)) << "the demo's pages hold no label yet";

    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Label..."}));
    ui = program.waitFor([](const Ui& now) { return bool(promptField(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "Add Label... showed no label prompt\n" << program.lastSeen();
    {
        const std::optional<Found> field = promptField(*ui);
        ASSERT_TRUE(clickOn(*field, "the label prompt's field"));
        ASSERT_TRUE(program.input().type("Coolant $[Coolant Temp]"));
    }
    // OK waits until the field reports the whole text, since typed keys may still be on their way
    // in.
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> field = promptField(now);
            return field && textOf(*field->window, "value") == "Coolant $[Coolant Temp]";
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the prompt does not show what was typed\n" << program.lastSeen();
    screenshot("1-label-prompt");
    {
        const std::optional<Found> field = promptField(*ui);
        std::optional<Found> ok = ui->findIn(*field->top, "Button", "OK");
        // The OK button may be listed under either type name, so the second is tried when the
        // first finds nothing.
        if (!ok)
            ok = ui->findIn(*field->top, "wxButton", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the label prompt's OK"));
    }

    ui = program.waitFor(
        [](const Ui& now) {
            // A label still without text does not end the wait; the checks below need the drawn
            // text.
            const std::optional<Found> shown = label(now);
            return shown && !textOf(*shown->window, "text").empty();
        },
        seconds(60));
    ASSERT_TRUE(ui) << "OK added no label showing a text\n" << program.lastSeen();
    const std::string shown = textOf(*label(*ui)->window, "text");
    EXPECT_EQ(shown.rfind("Coolant ", 0), 0u) << shown;
    EXPECT_EQ(shown.find("$["), std::string::npos) << "the placeholder is replaced: " << shown;
    // The search starts at index 8, just past "Coolant ", so the capital C of that word cannot
    // satisfy it.
    EXPECT_NE(shown.find('C', 8), std::string::npos)
        << "the coolant temperature's unit (degrees Celsius) shows: " << shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("2-label-shown");

    // ---- Another display unit for the temperatures ----
    ASSERT_TRUE(chooseMenu({"Configure", "Units / Scaling..."}));
    ui = program.waitFor([](const Ui& now) { return unitsCell(now, "Temperature", 1) != nullptr; },
                         seconds(60));
    ASSERT_TRUE(ui) << "the units dialog lists no temperatures\n" << program.lastSeen();
    const std::string before = textOf(*unitsCell(*ui, "Temperature", 1), "text");
    {
        const Rect cell = rectOf(*unitsCell(*ui, "Temperature", 1));
        const Rect dialog = rectOf(*ui->topOfType("UserScalarConfigDialog"));
        ASSERT_TRUE(clickAt(cell.x + 8, cell.centreY(), program.windowAt(dialog),
                            "the temperatures' unit"));
    }
    // A second click on the selected cell opens its unit chooser.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    {
        // The places are read again after the first click, in case selecting the cell moved or
        // redrew it.
        const std::optional<Ui> now = program.ask();
        ASSERT_TRUE(now && unitsCell(*now, "Temperature", 1)) << program.lastSeen();
        const Rect cell = rectOf(*unitsCell(*now, "Temperature", 1));
        const Rect dialog = rectOf(*now->topOfType("UserScalarConfigDialog"));
        ASSERT_TRUE(clickAt(cell.x + 8, cell.centreY(), program.windowAt(dialog),
                            "the temperatures' unit again"));
    }
    // The chooser's list opens on a click and takes the keys.
    ui = program.waitFor(
        [](const Ui& now) {
            return bool(now.find([](const JsonValue& w) { return isType(w, "ModelComboBox"); }));
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the temperatures' unit cell opened no chooser\n" << program.lastSeen();
    ASSERT_TRUE(clickOn(*ui->find([](const JsonValue& w) { return isType(w, "ModelComboBox"); }),
                        "the unit chooser"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screenshot("3-units-editor");
    {
        // The list below the chooser, one row of the grid's height per
        // unit: "Degrees Celsius", "Degrees Fahrenheit", "Kelvin", ...
        const std::optional<Ui> now = program.ask();
        ASSERT_TRUE(now) << program.lastSeen();
        const std::optional<Found> chooser =
            now->find([](const JsonValue& w) { return isType(w, "ModelComboBox"); });
        const JsonValue* cell = unitsCell(*now, "Temperature", 1);
        ASSERT_TRUE(chooser && cell) << program.lastSeen();
        const Rect box = rectOf(*chooser->window);
        const int row = rectOf(*cell).height;
        const int x = box.x + 30;
        // Counts down from the chooser's centre in grid rows, which holds while the chooser is
        // about one row high and its list opens directly below. With a centre of 100 and rows of
        // 20, the entries lie at 120, 140 and 160, the third being "Kelvin".
        const int y = box.centreY() + 3 * row;
        // The window is looked up at the point itself, as the open list need not belong to the
        // dialog's window.
        ASSERT_TRUE(
            clickAt(x, y, program.topWindowAt(x, y), "\"Kelvin\" in the unit list", 1, false));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            // Both changes must show in one account, with the dialog still open: a changed cell
            // alone would not prove that the label followed.
            const JsonValue* cell = unitsCell(now, "Temperature", 1);
            return cell && textOf(*cell, "text") != before && labelText(now) != shown;
        },
        seconds(30));
    if (!ui) {
        screenshot("3-units-not-followed");
        // `ui` is empty after the failed wait, so a new account supplies the message, with
        // fallbacks if none comes.
        const std::optional<Ui> now = program.ask();
        const JsonValue* cell = now ? unitsCell(*now, "Temperature", 1) : nullptr;
        FAIL() << "another unit for the temperatures did not reach the label: the dialog shows "
               << (cell ? textOf(*cell, "text") : std::string("no temperatures")) << ", the label "
               << (now ? labelText(*now) : std::string()) << "\n"
               << program.lastSeen();
    }
    const std::string after = textOf(*unitsCell(*ui, "Temperature", 1), "text");
    const std::string followed = labelText(*ui);
    EXPECT_EQ(followed.rfind("Coolant ", 0), 0u) << followed;
    // The dialog shows "<choice> [<symbol>]"; the label the symbol.
    const std::size_t open = after.rfind('[');
    ASSERT_NE(open, std::string::npos) << after;
    // Takes what stands between the last '[' and the closing bracket, which must be the final
    // character. For "Kelvin [K]", `open` is 7 and the size 10, so one character from index 8
    // gives "K" and the label must read "Coolant K".
    const std::string symbol = after.substr(open + 1, after.size() - open - 2);
    EXPECT_EQ(followed, "Coolant " + symbol) << "the dialog shows " << after;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("3-units-changed");
}

} // namespace
} // namespace userwalk
