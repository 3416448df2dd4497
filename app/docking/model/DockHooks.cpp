#include "app/docking/model/DockHooks.h"

namespace txcore {

DockHooks& dockHooks()
{
    static DockHooks hooks;
    return hooks;
}

wxWindow* findPropertiesPanel(bool create)
{
    IDockPropertiesHost* host = dockHooks().propertiesHost;
    return host ? host->findPropertiesPanel(create) : nullptr;
}

wxWindow* showPropertiesFor(korr::IPropertyProvider* provider)
{
    IDockPropertiesHost* host = dockHooks().propertiesHost;
    return host && provider ? host->showPropertiesFor(provider) : nullptr;
}

void forgetPropertiesOf(korr::IPropertyProvider* provider)
{
    IDockPropertiesHost* host = dockHooks().propertiesHost;
    if (host && provider)
        host->forgetPropertiesOf(provider);
}

} // namespace txcore
