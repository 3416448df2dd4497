/*
 * Finds pages by window and views by title or script id, and makes new pages through the services'
 * factory or as plain placed pages.
 */
#include "app/views/IWorkPage.h"

#include "app/views/AppView.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewServices.h"

#include <wx/window.h>

namespace txcore {

IWorkPage* IWorkPage::fromWindow(wxWindow* window)
{
    return dynamic_cast<IWorkPage*>(window);
}

AppView* IWorkPage::findViewByTitle(const korr::String& title)
{
    AppView* found = nullptr;
    forEachView([&](wxWindow* window) {
        auto* view = dynamic_cast<AppView*>(window);
        // The walk cannot be stopped early, so the test of found keeps the first match when
        // several views share a title.
        if (!found && view && view->title() == title)
            found = view;
    });
    return found;
}

AppView* IWorkPage::findViewByScriptId(const korr::String& id)
{
    // Converted once before the walk, as the views' script ids are UTF-8 strings.
    const std::string wanted = id.toUtf8();
    AppView* found = nullptr;
    forEachView([&](wxWindow* window) {
        auto* view = dynamic_cast<AppView*>(window);
        if (!found && view && view->scriptId() == wanted)
            found = view;
    });
    return found;
}

IWorkPage* createWorkPage(wxWindow* parent, const ViewServices& services)
{
    if (services.pageFactory)
        return services.pageFactory(parent, services);
    return new PlacedViewPage(parent, services);
}

} // namespace txcore
