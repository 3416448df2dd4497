/*
 * Climbs the parent chain from the window itself, so a source answers for itself and null gives
 * null.
 */
#include "app/views/ViewServices.h"

#include <wx/window.h>

namespace txcore {

const ViewServices* viewServicesOf(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* source = dynamic_cast<IViewServicesSource*>(w))
            return &source->viewServices();
    return nullptr;
}

} // namespace txcore
