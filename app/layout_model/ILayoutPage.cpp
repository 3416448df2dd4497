/*
 * Finds a window's page interface by cross-cast; null gives null.
 */
#include "app/layout_model/ILayoutPage.h"

#include <wx/window.h>

namespace txcore {

ILayoutPage* ILayoutPage::fromWindow(wxWindow* window)
{
    return dynamic_cast<ILayoutPage*>(window);
}

} // namespace txcore
