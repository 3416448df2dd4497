/*
 * Finds the sequencer's parts in a snapshot of the program's windows and works them by clicks and
 * keys. The static lookups read only the snapshot they are given and answer with nothing, null, an
 * empty string or 0 when the part is not shown, so they also serve as conditions inside waitFor.
 * selectStep and addStep ask for a snapshot, act at places taken from it, then wait for a later
 * snapshot that shows the effect. Pointers and found windows belong to their snapshot and must not
 * outlive it.
 */
#pragma once
// The sequencer walks' fixture: what the sequencer view shows (its steps'
// grid, status, trace and property pane) and the user's ways with it: a
// click on a step, "Add Item..." from the grid's context menu with a row of
// its dialog and OK.
#include "app/startup/tests/walk/UserWalkFixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace userwalk {

class SequencerWalkFixture : public UserWalkFixture
{
protected:
    static std::optional<Found> view(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "SequencerView"); });
    }
    static std::optional<Found> grid(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "SequencerTreeGrid"); });
    }
    // Matches the whole name anywhere in the snapshot, not only below the sequencer's view.
    static std::optional<Found> named(const Ui& ui, const std::string& name)
    {
        return ui.find([&](const JsonValue& w) { return textOf(w, "name") == name; });
    }
    // A missing label gives the same empty string as an empty one, so a wait for "Ready" simply
    // goes on until the label appears.
    static std::string status(const Ui& ui)
    {
        const std::optional<Found> label = named(ui, "statusLabel");
        return label ? textOf(*label->window, "label") : std::string();
    }
    static std::string trace(const Ui& ui)
    {
        const std::optional<Found> pane = named(ui, "trace");
        return pane ? textOf(*pane->window, "value") : std::string();
    }
    // The grid's cell of the step in that row and column.
    static const JsonValue* stepCell(const Ui& ui, int row, int column)
    {
        // Row and column count from 0: column 0 holds the item's name ("Item1"), column 1 its
        // description ("Wait for 60000ms") and column 2 its run status ("Passed").
        const std::optional<Found> shown = grid(ui);
        if (!shown)
            return nullptr;
        for (const JsonValue& c : arrayOf(*shown->window, "cells"))
            if (numberOf(c, "row") == row && numberOf(c, "column") == column)
                return &c;
        return nullptr;
    }
    static int stepCount(const Ui& ui)
    {
        // The count is the highest row number among the cells plus one: cells in rows 0, 1 and 2
        // give 3. A grid without cells gives 0, and so does no grid at all.
        const std::optional<Found> shown = grid(ui);
        int rows = 0;
        if (shown)
            for (const JsonValue& c : arrayOf(*shown->window, "cells"))
                rows = std::max(rows, int(numberOf(c, "row")) + 1);
        return rows;
    }
    // The property pane's value cell of the property of that title.
    static const JsonValue* propertyValue(const Ui& ui, const std::string& title)
    {
        const std::optional<Found> shown = view(ui);
        for (const Found& pane :
             ui.findAll([](const JsonValue& w) { return isType(w, "PropertyGrid"); })) {
            // Other top windows may hold property grids too; only one under the sequencer's own
            // top window counts.
            if (!shown || pane.top != shown->top)
                continue;
            // Two passes: the title in column 0 gives the row, then column 1 of that row gives the
            // value. If "Duration [ms]" stands in row 4, the cell at row 4, column 1 is returned.
            // The -1 stays when no title matches and keeps the second pass from returning
            // anything; a title found twice takes its later row.
            int row = -1;
            for (const JsonValue& cell : arrayOf(*pane.window, "cells"))
                if (numberOf(cell, "column") == 0 && textOf(cell, "text") == title)
                    row = int(numberOf(cell, "row"));
            for (const JsonValue& cell : arrayOf(*pane.window, "cells"))
                if (row >= 0 && numberOf(cell, "row") == row && numberOf(cell, "column") == 1)
                    return &cell;
        }
        return nullptr;
    }

    // A click on the step's row: its properties come into the pane.
    AssertionResult selectStep(int row, const std::string& shot = {})
    {
        const std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? stepCell(*ui, row, 1) : nullptr;
        if (!cell)
            return AssertionFailure() << "the sequencer shows no row " << row << "\n"
                                      << program.lastSeen();
        const Rect place = rectOf(*cell);
        if (AssertionResult clicked = clickInMain(place.centreX(), place.centreY(), "a step");
            !clicked)
            return clicked;
        // The selected flag alone is not enough: callers go on to edit properties, so the pane
        // must have its "Name" row as well.
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = stepCell(now, row, 1);
                    return c && flagOf(*c, "selected") && propertyValue(now, "Name");
                },
                seconds(30)))
            return AssertionFailure() << "the click selected no step\n" << program.lastSeen();
        if (!shot.empty())
            screenshot(shot);
        return AssertionSuccess();
    }

    // Right click in the steps' grid, "Add Item...", the dialog's row of
    // that caption clicked, then its OK: the account with one more step.
    AssertionResult addStep(const std::string& caption, const std::string& shot = {})
    {
        std::optional<Ui> ui = program.ask();
        const std::optional<Found> shown = ui ? grid(*ui) : std::nullopt;
        if (!shown)
            return AssertionFailure() << "no steps' grid\n" << program.lastSeen();
        // Count and place are copied out now because ui is replaced by the dialog's snapshot
        // below, which ends the life of what shown points to.
        const int before = stepCount(*ui);
        const Rect place = rectOf(*shown->window);
        // The click lands halfway across and 12 above the lower edge: a grid at 100, 200 of size
        // 400 by 300 is clicked at 300, 488.
        if (AssertionResult chosen = chooseFromContextMenu(
                place.x + place.width / 2, place.y + place.height - 12, {"Add Item..."});
            !chosen)
            return chosen;
        ui = waitForWindow("SeqItemTypeDialog", seconds(60));
        if (!ui)
            return AssertionFailure() << "Add Item... opened no dialog\n" << program.lastSeen();
        // This reference points into ui, so ui must not be assigned again before the OK button has
        // been looked up and clicked.
        const JsonValue& dialog = *ui->topOfType("SeqItemTypeDialog");
        focusWindow(dialog);
        // Windows are matched to the dialog by address, so both arguments must come from the same
        // snapshot; a dialog from an older one would match nothing.
        const auto rowOf = [&](const Ui& now, const JsonValue& top) -> const JsonValue* {
            for (const Found& f : now.windows())
                if (f.top == &top && isType(*f.window, "StandardItemGrid"))
                    for (const JsonValue& c : arrayOf(*f.window, "cells"))
                        if (textOf(c, "text") == caption)
                            return &c;
            return nullptr;
        };
        // Takes the first cell listed, whatever its row number, as a place to put the selection
        // before the keys are used.
        const auto firstRow = [&](const Ui& now, const JsonValue& top) -> const JsonValue* {
            for (const Found& f : now.windows())
                if (f.top == &top && isType(*f.window, "StandardItemGrid"))
                    for (const JsonValue& c : arrayOf(*f.window, "cells"))
                        return &c;
            return nullptr;
        };
        const Window window = program.windowAt(rectOf(dialog), textOf(dialog, "title"));
        if (const JsonValue* row = rowOf(*ui, dialog)) {
            if (AssertionResult clicked = clickAt(rectOf(*row).centreX(), rectOf(*row).centreY(),
                                                  window, "\"" + caption + "\"", 1, false);
                !clicked)
                return clicked;
        } else {
            // Not in sight: from the first row.
            const JsonValue* first = firstRow(*ui, dialog);
            if (!first)
                return AssertionFailure() << "the dialog lists nothing\n" << program.lastSeen();
            if (AssertionResult clicked =
                    clickAt(rectOf(*first).centreX(), rectOf(*first).centreY(), window, "a row");
                !clicked)
                return clicked;
            // Further down: Down, one row at a time, until it is selected.
            const auto selected = [&](const Ui& now) {
                // The dialog is looked up afresh in each new snapshot, as rowOf needs. A caption
                // not yet scrolled into sight gives null and counts as not selected.
                const JsonValue* top = now.topOfType("SeqItemTypeDialog");
                const JsonValue* row = top ? rowOf(now, *top) : nullptr;
                return row && flagOf(*row, "selected");
            };
            bool reached = false;
            // The check comes after each key, so a caption five rows below the first needs five
            // presses. An unsuccessful press uses up its two seconds, which bounds the search at
            // 20 rows and about 40 seconds.
            for (int step = 0; step < 20 && !reached; ++step) {
                program.input().key("Down");
                reached = bool(program.waitFor(selected, seconds(2)));
            }
            if (!reached)
                return AssertionFailure() << "the dialog lists no \"" << caption << "\"\n"
                                          << program.lastSeen();
        }
        // The direct click above is not followed by a wait for the selection, so this pause is the
        // dialog's time to take it before OK.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!shot.empty())
            screenshot(shot);
        const std::optional<Found> ok = ui->findIn(dialog, "Button", "OK");
        if (!ok)
            return AssertionFailure() << "the dialog has no OK\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(*ok, "the Add Item dialog's OK"); !clicked)
            return clicked;
        // Both must hold in one snapshot: the dialog gone and exactly one more step, such as 3
        // after 2. Callers can then use the new row at once.
        if (!program.waitFor(
                [&](const Ui& now) {
                    return !now.topOfType("SeqItemTypeDialog") && stepCount(now) == before + 1;
                },
                seconds(60)))
            return AssertionFailure() << "OK added no \"" << caption << "\" step\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }

    // The property pane of the sequencer.
    static std::optional<Found> propertyPane(const Ui& ui)
    {
        // Without a sequencer view no pane qualifies, even if property grids are shown elsewhere.
        const std::optional<Found> shown = view(ui);
        for (const Found& pane :
             ui.findAll([](const JsonValue& w) { return isType(w, "PropertyGrid"); }))
            if (shown && pane.top == shown->top)
                return pane;
        return std::nullopt;
    }
};

} // namespace userwalk
