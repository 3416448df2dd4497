/*
 * Wraps the toolkit's begin and end calls in lambdas, keeping wxBeginBusyCursor's default cursor
 * argument.
 */
#include "gui/widgets/WxBusyCursor.h"

#include "core/foundation/ui/BusyCursor.h"

#include <wx/utils.h>

namespace korr::gui::wx {

ui::BusyCursor::Functions wxBusyCursorFunctions()
{
    return {[] { wxBeginBusyCursor(); }, [] { wxEndBusyCursor(); }};
}

} // namespace korr::gui::wx
