#include "app/views/IWorkPage.h"

#include "app/views/PlacedViewPage.h"

#include <wx/window.h>

namespace txcore {

namespace {

WorkPageFactory& installedFactory()
{
    static WorkPageFactory factory;
    return factory;
}

} // namespace

IWorkPage* IWorkPage::fromWindow(wxWindow* window)
{
    return dynamic_cast<IWorkPage*>(window);
}

WorkPageFactory setWorkPageFactory(WorkPageFactory factory)
{
    WorkPageFactory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

IWorkPage* createWorkPage(wxWindow* parent)
{
    if (const WorkPageFactory& factory = installedFactory())
        return factory(parent);
    return new PlacedViewPage(parent);
}

} // namespace txcore
