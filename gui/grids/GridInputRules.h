#pragma once
// The decisions of the grid's keyboard and mouse handling that need no
// window: which behaviour flag lets a press, click, double click or key open
// the in-place editor, how a key is classified and what the grid does with
// it, where a resize grip can be grabbed, how far a dragged border moves a
// section, which cell Tab and Shift+Tab move the editor to, and how cell
// coordinates are clamped. AbstractGrid's input handlers (in
// AbstractGridInput.cpp) ask these functions and carry out the answers;
// they hold no state.
//
// Every function is pure and may run on any thread; invalid inputs (empty
// axes, negative counts) give "no cell" (-1) or false, never undefined
// behaviour.
#include <optional>

namespace korr::gui {
class GridAxis;
}

namespace korr::gui::wx {

// The behaviour flags of AbstractGrid::setFlags: the editing triggers.
enum GridBehaviourFlag : int
{
    // A left press on a cell opens its editor.
    kEditOnPress = 0x01,
    // A left press on a cell that is already selected opens its editor.
    kEditOnPressSelected = 0x02,
    // A double click on a cell opens its editor.
    kEditOnDoubleClick = 0x04,
    // A left press on a selected cell within the double-click time and
    // distance after the last double click (in any grid) opens its editor.
    kEditOnPressAfterDoubleClick = 0x08,
    // Return, keypad Enter or F2 edits the current cell.
    kEditOnReturn = 0x10,
    // A click (press and release on one cell) opens the editor when fewer
    // than two cells are selected.
    kEditOnClick = 0x20,
    // The same, but only when the cell was selected when the button went down.
    kEditOnClickSelected = 0x40,
    // Type-to-edit: any other key edits the current cell and is replayed
    // into the editor.
    kTypeToEdit = 0x80,
};

// The grid's flags from construction: 0x02 | 0x04 | 0x10.
inline constexpr int kDefaultGridBehaviour =
    kEditOnPressSelected | kEditOnDoubleClick | kEditOnReturn;

// The last double click of any grid in the process: its event time stamp
// (milliseconds) and its screen position.
struct GridDoubleClickMark
{
    bool valid = false;
    long time = 0;
    int x = 0;
    int y = 0;
};

// The system's double-click limits: the time in milliseconds and the largest
// distance on each axis (pixels) from the double click's position, half the
// width and height of the system's double-click rectangle.
struct GridDoubleClickLimits
{
    long milliseconds = 500;
    int dx = 2;
    int dy = 2;
};

// Whether a press at `time` and (x, y) comes no later than the double-click
// time after `last` (and not before it) and lies within the distance of its
// position (|x - last.x| <= dx, |y - last.y| <= dy). False without a mark.
bool withinDoubleClick(const GridDoubleClickMark& last, long time, int x, int y,
                       const GridDoubleClickLimits& limits);

// What a button press knows when it asks whether it opens the editor.
struct GridPressFacts
{
    bool leftButton = true;
    // isSelected of the pressed cell.
    bool selected = false;
    // withinDoubleClick of the press.
    bool nearLastDoubleClick = false;
};

// Whether a press opens the pressed cell's editor (flags 0x01, 0x02, 0x08;
// right and middle presses never do: they close the editor instead).
bool pressOpensEditor(int flags, const GridPressFacts& press);
// Whether a click (press and release on the same cell) opens the editor
// (flags 0x20, 0x40).
bool clickOpensEditor(int flags, bool fewerThanTwoSelected, bool selectedAtPress);
// Whether a double click opens the editor (flag 0x04).
bool doubleClickOpensEditor(int flags);
// Whether flag 0x80 (type-to-edit) is set.
bool typesToEdit(int flags);

// The keys the grid treats specially.
enum class GridKey
{
    Tab,      // Tab without modifiers or with Shift only
    ShiftTab, // Shift+Tab
    Edit,     // Return, keypad Enter, F2
    Left,     // Left, keypad Left
    Up,       // Up, keypad Up
    Right,    // Right, keypad Right
    Down,     // Down, keypad Down
    Delete,   // Back, Delete
    Escape,
    PageUp,
    PageDown,
    Other,
};

// The class of a wx key code (WXK_*) with its wx modifier flags (wxMOD_*).
GridKey classifyGridKey(int keyCode, int modifiers);

// What the grid's key-down handler does first with a key.
enum class GridKeyAction
{
    None,
    Tab,             // editNextCell / editPreviousCell, or a navigation event
    EditCurrent,     // editCurrent (true)
    MoveSelection,   // moveSelection (dx, dy)
    DeleteSelection, // deleteSelection
    CancelEditor,    // closeEditor (Cancel)
    ScrollPage,      // one page up (dy -1) or down (dy 1)
};

// How the key ends after its action.
enum class GridKeyEnd
{
    Consumed,          // the key stops here
    ConsumedIfHandled, // stops when the action answered true (deleteSelection)
    FallsThrough,      // then treated as any other key: type-to-edit, skipped
};

struct GridKeyStep
{
    GridKeyAction action = GridKeyAction::None;
    int dx = 0;
    int dy = 0;
    GridKeyEnd end = GridKeyEnd::FallsThrough;
};

// The key-down table. `backDeletes` is the grid's "Back/Delete deletes".
GridKeyStep gridKeyDownStep(GridKey key, int flags, bool backDeletes);

// A cell (row, column).
struct GridCell
{
    int row = -1;
    int column = -1;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The cell Tab moves the editor to from (row, column): the next column, else
// the first column of the next row; nothing after the last cell.
std::optional<GridCell> nextEditCell(GridCell from, int rowCount, int columnCount);
// Shift+Tab: the previous column, else the last column of the previous row;
// nothing before the first cell.
std::optional<GridCell> previousEditCell(GridCell from, int rowCount, int columnCount);

// Whether a resize grip at `position` (content pixels along the axis) can be
// grabbed: the position lies more than spacing + 3 pixels from the axis start
// and less than 4 pixels from the nearest resize boundary.
inline constexpr int kGripReach = 4;
inline constexpr int kGripStartGuard = 3;
bool gripReachable(int position, int spacing, int distanceToBoundary);
// The section whose border lies under `position`, or -1: the grip must be
// reachable, and the section ending at that boundary must exist and be
// resizable on the axis.
int gripSectionAt(const GridAxis& axis, int position);

// The size of a dragged section: its size at the start of the drag plus the
// pointer's movement, never below 1 pixel nor below the axis minimum (cut to
// a whole pixel).
int resizedSectionSize(int startSize, int dragStart, int pointer, float minSize);

// An index clamped to the cells 0..count-1 (-1 when there is none): the
// coordinates of the cell events.
int clampToCells(int index, int count);
// An index kept when it lies on a cell, else -1: the hover candidate.
int cellOrNone(int index, int count);
// One auto-scroll step: the index moved by the sign of `step`, clamped to
// the cells.
int autoScrollIndex(int index, int step, int count);

// Where a dragging pointer lies against the viewport's rectangle.
enum class GridDragZone
{
    Inside,
    AboveOrBelow, // within the horizontal span
    LeftOrRight,  // within the vertical span
    Corner,       // beyond a corner: only the auto-scroller moves the cell
};
GridDragZone gridDragZone(int x, int y, int left, int top, int width, int height);

} // namespace korr::gui::wx
