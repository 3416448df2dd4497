#include "app/dashboard/controls/DashboardControls.h"

#include "app/dashboard/controls/CheckableViews.h"
#include "app/dashboard/controls/LabelView.h"
#include "app/dashboard/controls/MediaView.h"
#include "app/views/ViewRegistry.h"

namespace txcore {

void registerDashboardControls()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (!registry.isRegistered(korr::String("LabelView")))
        registry.registerView<LabelView>(korr::String("LabelView"));
    registerCheckableViews();
    registerMediaView();
}

} // namespace txcore
