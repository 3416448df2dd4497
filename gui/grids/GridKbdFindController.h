#pragma once
// korr::gui::wx::GridKbdFindController: type-ahead find in a model grid.
// Printable characters typed within the timeout of each other build a search
// text; the grid's next row (from the row after the current one, wrapping to
// the top) whose text in the search column starts with it becomes current.
// Typing one letter twice steps through the rows starting with that letter.
// A character that finds nothing is kept in the text and swallowed; special
// keys and other characters go on to the grid. Event time stamps (not the
// clock) measure the pauses. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <wx/event.h>

namespace korr::gui::wx {

class AbstractModelGrid;

class GridKbdFindController : public wxEvtHandler
{
public:
    // Watches `grid`'s character events (null: none), unbinding the last one.
    void setGrid(AbstractModelGrid* grid);
    void attach(AbstractModelGrid* grid) { setGrid(grid); }
    AbstractModelGrid* grid() const { return grid_.get(); }

    void setSearchColumn(int column) { searchColumn_ = column; }
    void setTimeout(std::int32_t milliseconds) { timeout_ = milliseconds; }
    const String& text() const { return text_; }

    void onChar(wxKeyEvent& event);
    bool search(const String& text);

private:
    GuardedPtr<AbstractModelGrid> grid_;
    std::int32_t lastTime_ = 0;
    std::int32_t timeout_ = 1500;
    String text_;
    int searchColumn_ = 0;
};

} // namespace korr::gui::wx
