#include "app/docking/model/DockHooks.h"

namespace txcore {

wxWindow* findPropertiesPanel(IDockPropertiesHost* host, bool create)
{
    return host ? host->findPropertiesPanel(create) : nullptr;
}

wxWindow* showPropertiesFor(IDockPropertiesHost* host, korr::IPropertyProvider* provider)
{
    return host && provider ? host->showPropertiesFor(provider) : nullptr;
}

void forgetPropertiesOf(IDockPropertiesHost* host, korr::IPropertyProvider* provider)
{
    if (host && provider)
        host->forgetPropertiesOf(provider);
}

} // namespace txcore
