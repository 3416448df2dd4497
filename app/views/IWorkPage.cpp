#include "app/views/IWorkPage.h"

#include "app/views/PlacedViewPage.h"
#include "app/views/ViewServices.h"

#include <wx/window.h>

namespace txcore {

IWorkPage* IWorkPage::fromWindow(wxWindow* window)
{
    return dynamic_cast<IWorkPage*>(window);
}

IWorkPage* createWorkPage(wxWindow* parent, const ViewServices& services)
{
    if (services.pageFactory)
        return services.pageFactory(parent, services);
    return new PlacedViewPage(parent, services);
}

} // namespace txcore
