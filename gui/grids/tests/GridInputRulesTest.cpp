/*
 * Checks the rules that turn mouse and keyboard input into grid actions, as plain functions called
 * with numbers and flags, without a window or an event loop. Most tests walk a table of cases and
 * name the current one with SCOPED_TRACE, so that a failure tells which row broke. Together they
 * follow the input: which press, click or key opens the editor, how a key is classified and then
 * mapped to a step, where Tab goes, and how a section is gripped and resized. The tables sit on
 * the limits, with the last accepted value next to the first refused one.
 */
#include "gui/grids/GridInputRules.h"

#include "gui/grids/axes/GridAxisFixed.h"
#include "gui/grids/axes/GridAxisVariable.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

using namespace korr::gui::wx;

namespace {

// Which trigger opens the editor, for every flag of the table and the default.
TEST(GridInputRules, EditorTriggersFollowTheFlags)
{
    // One row holds a flag combination and the expected answer of each trigger function. The
    // fields are filled by position, so their order must match the rows below.
    struct Case
    {
        int flags;
        // press on an unselected cell, on a selected one, on a selected one
        // just after a double click, a right press on a selected one
        bool pressUnselected, pressSelected, pressAfterDouble, rightPress;
        // click with one selected cell: unselected at press / selected at
        // press; click with two selected cells
        bool clickUnselected, clickSelected, clickOfMany;
        bool doubleClick;
        bool typeToEdit;
    };
    // Apart from the default and zero, each row sets a single flag, which shows what that flag
    // does alone. The default is the only row with 0x02 and 0x04 set. 0x10 opens nothing by mouse
    // or typing; its effect on the Edit key is in KeyDownTable.
    const Case cases[] = {
        {kDefaultGridBehaviour, false, true, true, false, false, false, false, true, false},
        {0x01, true, true, true, false, false, false, false, false, false},
        {0x08, false, false, true, false, false, false, false, false, false},
        {0x10, false, false, false, false, false, false, false, false, false},
        {0x20, false, false, false, false, true, true, false, false, false},
        {0x40, false, false, false, false, false, true, false, false, false},
        {0x80, false, false, false, false, false, false, false, false, true},
        {0x00, false, false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The braces say, in order: left button, cell already selected, just after a double click.
        EXPECT_EQ(pressOpensEditor(c.flags, {true, false, false}), c.pressUnselected);
        EXPECT_EQ(pressOpensEditor(c.flags, {true, true, false}), c.pressSelected);
        EXPECT_EQ(pressOpensEditor(c.flags, {true, true, true}), c.pressAfterDouble);
        // After a double click an unselected cell never opens by 0x08.
        EXPECT_EQ(pressOpensEditor(c.flags, {true, false, true}), c.pressUnselected);
        // The other two conditions are both met here, so it is the button alone that keeps the
        // editor closed.
        EXPECT_EQ(pressOpensEditor(c.flags, {false, true, true}), c.rightPress);
        // The first bool says that exactly one cell is selected, the second that the cell was
        // selected at the press. 0x20 opens in both cases, 0x40 only when the cell was already
        // selected.
        EXPECT_EQ(clickOpensEditor(c.flags, true, false), c.clickUnselected);
        EXPECT_EQ(clickOpensEditor(c.flags, true, true), c.clickSelected);
        // With more than one cell selected a click opens nothing, whatever the flag.
        EXPECT_EQ(clickOpensEditor(c.flags, false, true), c.clickOfMany);
        EXPECT_EQ(doubleClickOpensEditor(c.flags), c.doubleClick);
        EXPECT_EQ(typesToEdit(c.flags), c.typeToEdit);
    }
    // Pins the number itself, because the table spells its flags as literals and the default row
    // relies on this combination.
    EXPECT_EQ(kDefaultGridBehaviour, 0x16);
}

TEST(GridInputRules, DoubleClickWindowIsTimeAndDistance)
{
    // The limits are time, then horizontal and vertical distance. They are inclusive and apply in
    // both directions of movement: from the mark at 100,50 the points 104,53 and 96,47 are within,
    // while 105 and 54 are one too far.
    const GridDoubleClickLimits limits{400, 4, 3};
    const GridDoubleClickMark mark{true, 10000, 100, 50};
    struct Case
    {
        long time;
        int x, y;
        bool within;
    };
    // A time before the mark, 9999 against 10000, is refused too, not taken as a short interval.
    const Case cases[] = {
        {10000, 100, 50, true},  {10400, 104, 53, true},  {10401, 100, 50, false},
        {9999, 100, 50, false},  {10100, 105, 50, false}, {10100, 96, 47, true},
        {10100, 100, 54, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time << " " << c.x << "," << c.y);
        EXPECT_EQ(withinDoubleClick(mark, c.time, c.x, c.y, limits), c.within);
    }
    // A mark that was not set matches nothing, so a first press does not count as the second half
    // of a double click.
    EXPECT_FALSE(withinDoubleClick(GridDoubleClickMark{}, 0, 0, 0, limits));
}

TEST(GridInputRules, KeysClassifyWithTheirModifiers)
{
    struct Case
    {
        int key, modifiers;
        GridKey expected;
    };
    // Modifiers matter for Tab, where Shift turns the direction and Control makes it an ordinary
    // key. Shift with an arrow still gives the arrow. Numpad keys join their main counterparts,
    // and Backspace gives the same result as Delete.
    const Case cases[] = {
        {WXK_TAB, wxMOD_NONE, GridKey::Tab},
        {WXK_TAB, wxMOD_SHIFT, GridKey::ShiftTab},
        {WXK_TAB, wxMOD_CONTROL, GridKey::Other},
        {WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, GridKey::Other},
        {WXK_RETURN, wxMOD_NONE, GridKey::Edit},
        {WXK_NUMPAD_ENTER, wxMOD_NONE, GridKey::Edit},
        {WXK_F2, wxMOD_NONE, GridKey::Edit},
        {WXK_NUMPAD_LEFT, wxMOD_NONE, GridKey::Left},
        {WXK_UP, wxMOD_SHIFT, GridKey::Up},
        {WXK_NUMPAD_RIGHT, wxMOD_NONE, GridKey::Right},
        {WXK_DOWN, wxMOD_NONE, GridKey::Down},
        {WXK_BACK, wxMOD_NONE, GridKey::Delete},
        {WXK_DELETE, wxMOD_NONE, GridKey::Delete},
        {WXK_ESCAPE, wxMOD_NONE, GridKey::Escape},
        {WXK_PAGEUP, wxMOD_NONE, GridKey::PageUp},
        {WXK_PAGEDOWN, wxMOD_NONE, GridKey::PageDown},
        {'A', wxMOD_NONE, GridKey::Other},
        {WXK_F3, wxMOD_NONE, GridKey::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(classifyGridKey(c.key, c.modifiers), c.expected);
    }
}

TEST(GridInputRules, KeyDownTable)
{
    using A = GridKeyAction;
    using E = GridKeyEnd;
    struct Case
    {
        GridKey key;
        int flags;
        // Applies to GridKey::Delete, which classifyGridKey returns for both Backspace and Delete,
        // so false turns off both.
        bool backDeletes;
        GridKeyStep expected;
    };
    // The expected step lists action, dx, dy and end. Tab uses dx as its direction, 1 or -1. An
    // action does not imply that the key is consumed: Escape and the page keys act and still fall
    // through, and Delete is consumed only if the deletion was handled.
    const Case cases[] = {
        {GridKey::Tab, 0, true, {A::Tab, 1, 0, E::Consumed}},
        {GridKey::ShiftTab, 0, true, {A::Tab, -1, 0, E::Consumed}},
        {GridKey::Edit, 0x10, true, {A::EditCurrent, 0, 0, E::Consumed}},
        // Without 0x10 Return is any other key (type-to-edit may take it).
        {GridKey::Edit, 0x80, true, {A::None, 0, 0, E::FallsThrough}},
        {GridKey::Left, 0, true, {A::MoveSelection, -1, 0, E::Consumed}},
        {GridKey::Up, 0, true, {A::MoveSelection, 0, -1, E::Consumed}},
        {GridKey::Right, 0x80, true, {A::MoveSelection, 1, 0, E::Consumed}},
        {GridKey::Down, 0, true, {A::MoveSelection, 0, 1, E::Consumed}},
        {GridKey::Delete, 0, true, {A::DeleteSelection, 0, 0, E::ConsumedIfHandled}},
        {GridKey::Delete, 0, false, {A::None, 0, 0, E::FallsThrough}},
        {GridKey::Escape, 0, true, {A::CancelEditor, 0, 0, E::FallsThrough}},
        {GridKey::PageUp, 0, true, {A::ScrollPage, 0, -1, E::FallsThrough}},
        {GridKey::PageDown, 0, true, {A::ScrollPage, 0, 1, E::FallsThrough}},
        {GridKey::Other, 0xff, true, {A::None, 0, 0, E::FallsThrough}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        GridKeyStep step = gridKeyDownStep(c.key, c.flags, c.backDeletes);
        // The members are compared one by one, so a failure names the part of the step that
        // differs.
        EXPECT_EQ(step.action, c.expected.action);
        EXPECT_EQ(step.dx, c.expected.dx);
        EXPECT_EQ(step.dy, c.expected.dy);
        EXPECT_EQ(step.end, c.expected.end);
    }
}

TEST(GridInputRules, TabMovementStopsAtBothEnds)
{
    using Cell = std::optional<GridCell>;
    struct Case
    {
        GridCell from;
        int rows, columns;
        Cell next, previous;
    };
    // Movement is row by row: from 0,2 in a grid of three columns Tab goes on to 1,0, and back
    // from 1,0 to 0,2. There is no wrap from the last cell to the first, so a grid with one cell
    // has neither neighbour.
    const Case cases[] = {
        {{0, 0}, 2, 3, GridCell{0, 1}, std::nullopt},
        {{0, 2}, 2, 3, GridCell{1, 0}, GridCell{0, 1}},
        {{1, 0}, 2, 3, GridCell{1, 1}, GridCell{0, 2}},
        // The last cell of the last row: Tab keeps the editor where it is.
        {{1, 2}, 2, 3, std::nullopt, GridCell{1, 1}},
        {{0, 0}, 1, 1, std::nullopt, std::nullopt},
        // No editor (no cell) moves nowhere.
        {{-1, -1}, 2, 3, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.row << "," << c.from.column);
        EXPECT_EQ(nextEditCell(c.from, c.rows, c.columns), c.next);
        EXPECT_EQ(previousEditCell(c.from, c.rows, c.columns), c.previous);
    }
}

TEST(GridInputRules, GripNeedsFourPixelsAndRoomFromTheStart)
{
    struct Case
    {
        int position, spacing, distance;
        bool reachable;
    };
    // Without spacing, a distance of 3 is still a grip and 4 is not. The position must also exceed
    // spacing + 3: with spacing 2 that means more than 5, so 5 fails and 6 passes.
    const Case cases[] = {
        {48, 0, 2, true}, {47, 0, 3, true}, {46, 0, 4, false}, {4, 0, 0, true},
        {3, 0, 0, false}, {5, 2, 1, false}, {6, 2, 1, true},   {100, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position << " " << c.spacing << " " << c.distance);
        EXPECT_EQ(gripReachable(c.position, c.spacing, c.distance), c.reachable);
    }
}

// The section a grip resizes, on real axes: the cell that ends at the
// boundary left of the pointer, only when it is resizable.
TEST(GridInputRules, GripSectionOnAnAxis)
{
    struct Case
    {
        const char* name;
        int spacing;
        float firstWidth;
        bool secondResizable;
        int position;
        // The index of the section to resize, or -1 for none.
        int section;
    };
    // Three columns, 50 wide unless the first is given another width.
    const Case cases[] = {
        {"2 px left of the first border", 0, 50, true, 48, 0},
        {"3 px left", 0, 50, true, 47, 0},
        {"4 px left", 0, 50, true, 46, -1},
        {"right of a border is the next cell's inside", 0, 50, true, 52, -1},
        {"second border", 0, 50, true, 98, 1},
        {"a section that is not resizable", 0, 50, false, 98, -1},
        {"just beyond the last cell", 0, 50, true, 152, 2},
        {"a border 3 px from the start", 0, 3, true, 2, -1},
        {"a border 5 px from the start", 0, 5, true, 4, 0},
        {"spacing 2: within spacing + 3 of the start", 2, 6, true, 5, -1},
        {"spacing 2: beyond it", 2, 7, true, 6, 0},
        {"spacing 2 on a later border", 2, 50, true, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::gui::GridAxisVariable axis;
        axis.setDefaultSize(50);
        // The count comes before the calls that address a section by its index.
        axis.setCount(3);
        axis.setSpacing(c.spacing);
        axis.setResizable(0, true);
        axis.setResizable(1, c.secondResizable);
        axis.setResizable(2, true);
        axis.setCellSize(0, c.firstWidth);
        EXPECT_EQ(gripSectionAt(axis, c.position), c.section);
    }
    // A fixed row axis resizes only when it is resizable at all.
    korr::gui::GridAxisFixed rows;
    rows.setCount(4);
    rows.setSize(20);
    // Position 38 is 2 px before the border at 40, where row 1 ends, so only the missing resizable
    // flag can refuse it.
    EXPECT_EQ(gripSectionAt(rows, 38), -1);
    // Setting the flag through row 0 makes row 1 resizable as well: the fixed axis has one flag
    // for all its rows.
    rows.setResizable(0, true);
    EXPECT_EQ(gripSectionAt(rows, 38), 1);
    korr::gui::GridAxisVariable empty;
    // An axis without sections answers -1 and has no border to look up.
    EXPECT_EQ(gripSectionAt(empty, 10), -1);
}

TEST(GridInputRules, ResizedSizeNeverGoesBelowOneOrTheMinimum)
{
    struct Case
    {
        int start, dragStart, pointer;
        float minSize;
        int expected;
    };
    // The size is start + pointer - dragStart, so 120 + 130 - 100 = 150. At pointer -50 this gives
    // -30, and the minimum takes over: 10.9 is cut to 10, and 0 or -5 becomes 1. The last row
    // shows that a section already below its minimum is raised to it without any movement.
    const Case cases[] = {
        {120, 100, 130, 10.f, 150}, {120, 100, 70, 10.f, 90}, {120, 100, -50, 10.f, 10},
        {120, 100, -50, 10.9f, 10}, {120, 100, -50, 0.f, 1},  {120, 100, -50, -5.f, 1},
        {5, 0, 0, 20.f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pointer << " min " << c.minSize);
        EXPECT_EQ(resizedSectionSize(c.start, c.dragStart, c.pointer, c.minSize), c.expected);
    }
}

TEST(GridInputRules, CellCoordinatesClampAndAutoScrollSteps)
{
    EXPECT_EQ(clampToCells(-1, 5), 0);
    EXPECT_EQ(clampToCells(7, 5), 4);
    // Without cells there is nothing to clamp to, so the answer is -1 and callers must not use it
    // as an index.
    EXPECT_EQ(clampToCells(3, 0), -1);
    EXPECT_EQ(cellOrNone(-1, 5), -1);
    // Unlike clampToCells, cellOrNone gives -1 for an index past the end instead of moving it to
    // the last cell.
    EXPECT_EQ(cellOrNone(5, 5), -1);
    EXPECT_EQ(cellOrNone(4, 5), 4);
    // Steps count by their sign only and stay on the cells.
    EXPECT_EQ(autoScrollIndex(2, 7, 5), 3);
    // Already on the last of 5 cells, so a forward step stays at 4. The step before it shows 7
    // counting as 1.
    EXPECT_EQ(autoScrollIndex(4, 1, 5), 4);
    EXPECT_EQ(autoScrollIndex(0, -3, 5), 0);
    EXPECT_EQ(autoScrollIndex(2, 0, 5), 2);
}

TEST(GridInputRules, DragZonesAroundTheViewport)
{
    struct Case
    {
        int x, y;
        GridDragZone zone;
    };
    // The viewport at (10, 20), 100 x 50.
    const Case cases[] = {
        {10, 20, GridDragZone::Inside},       {109, 69, GridDragZone::Inside},
        {50, 19, GridDragZone::AboveOrBelow}, {50, 70, GridDragZone::AboveOrBelow},
        {9, 40, GridDragZone::LeftOrRight},   {110, 40, GridDragZone::LeftOrRight},
        {9, 19, GridDragZone::Corner},        {110, 70, GridDragZone::Corner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        // The pointer comes first, then the viewport's origin and its size, all in the same
        // coordinates.
        EXPECT_EQ(gridDragZone(c.x, c.y, 10, 20, 100, 50), c.zone);
    }
}

} // namespace
