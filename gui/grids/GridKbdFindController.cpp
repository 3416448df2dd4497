/*
 * Collects characters typed in the grid's viewport into a search text and passes it to the grid's
 * find after each one. onChar decides by event time whether the text starts anew, and search takes
 * its starting row from the selection.
 */
#include "gui/grids/GridKbdFindController.h"

#include "core/models/model/ModelSelection.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridViewport.h"

#include <cctype>

namespace korr::gui::wx {

void GridKbdFindController::setGrid(AbstractModelGrid* grid)
{
    if (AbstractModelGrid* previous = grid_.get())
        previous->viewport()->Unbind(wxEVT_CHAR, &GridKbdFindController::onChar, this);
    grid_ = grid;
    if (grid)
        grid->viewport()->Bind(wxEVT_CHAR, &GridKbdFindController::onChar, this);
}

void GridKbdFindController::onChar(wxKeyEvent& event)
{
    const std::int32_t time = static_cast<std::int32_t>(event.GetTimestamp());
    // After a backward jump the difference below would stay negative for a while, and the old text
    // would not expire.
    if (time < lastTime_)
        lastTime_ = time;
    const int code = event.GetKeyCode();
    // Lets through -1 to 255, the range std::isprint accepts.
    if (static_cast<unsigned>(code + 1) > 256u) {
        event.Skip();
        return;
    }
    if (!std::isprint(code)) {
        event.Skip();
        return;
    }
    if (time - lastTime_ > timeout_)
        text_.clear();
    text_ += static_cast<wchar_t>(code);
    // A miss leaves lastTime_ alone, so the timeout keeps running from the last hit.
    if (!search(text_))
        return;
    lastTime_ = time;
}

bool GridKbdFindController::search(const String& text)
{
    AbstractModelGrid* grid = grid_.get();
    if (!grid)
        return false;
    const ModelSelection selection = grid->selection();
    const int row = selection.isEmpty() ? -1 : selection.first().row();
    const int start = row < 0 ? 0 : row + 1;
    // The inner call has one character, so it can't recurse again; if "a" finds nothing, "aa" is
    // searched literally.
    if (text.length() == 2 && text[0] == text[1] && search(text.substr(0, 1)))
        return true;
    bool found = grid->find(text, searchColumn_, start);
    if (!found && start >= 1)
        found = grid->find(text, searchColumn_, 0);
    return found;
}

} // namespace korr::gui::wx
