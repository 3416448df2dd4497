/*
 * Answers false for each optional key operation, so that a delegate overrides only what it offers
 * and the dispatcher skips the other keys.
 */
#include "app/object_views/IKbdDelegate.h"

namespace korr {

bool IKbdDelegate::extendSelection(int, int)
{
    return false;
}
bool IKbdDelegate::moveSelection(int, int)
{
    return false;
}
bool IKbdDelegate::moveCursor(int, int)
{
    return false;
}
bool IKbdDelegate::copyFill(int, int)
{
    return false;
}
bool IKbdDelegate::extendSelectionToEdge(int, int)
{
    return false;
}
bool IKbdDelegate::moveCursorToEdge(int, int)
{
    return false;
}
bool IKbdDelegate::stepValue(int, int, bool)
{
    return false;
}
bool IKbdDelegate::clearSelection()
{
    return false;
}
bool IKbdDelegate::startEdit(const String&, wxWindow**)
{
    return false;
}
// False lets Escape go on to clearSelection in the dispatcher.
bool IKbdDelegate::cancelEdit()
{
    return false;
}

} // namespace korr
