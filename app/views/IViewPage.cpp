/*
 * Casts a window across to its page; a null window gives null.
 */
#include "app/views/IViewPage.h"

#include <wx/window.h>

namespace txcore {

IViewPage* IViewPage::fromWindow(wxWindow* window)
{
    return dynamic_cast<IViewPage*>(window);
}

} // namespace txcore
