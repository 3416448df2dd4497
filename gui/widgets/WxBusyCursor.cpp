#include "gui/widgets/WxBusyCursor.h"

#include "core/foundation/ui/BusyCursor.h"

#include <wx/utils.h>

namespace korr::gui::wx {

void installWxBusyCursor()
{
    ui::BusyCursor::install({[] { wxBeginBusyCursor(); }, [] { wxEndBusyCursor(); }});
}

} // namespace korr::gui::wx
