/*
 * Sorts one key event into opening the dialog, being swallowed or being skipped for further
 * handling.
 */
#include "gui/controls/PickerKeys.h"

#include <wx/event.h>

namespace korr::gui::wx {

bool pickerKeyOpensDialog(wxKeyEvent& event, bool tabNavigation)
{
    switch (event.GetKeyCode()) {
    case WXK_F2:
    case WXK_F4:
        return true;
    case WXK_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
        return event.AltDown();
    case WXK_TAB:
        event.Skip();
        // Skipping alone leaves the key unhandled; this also lets the event climb one window
        // level.
        if (tabNavigation)
            event.ResumePropagation(1);
        return false;
    default:
        event.Skip();
        return false;
    }
}

} // namespace korr::gui::wx
