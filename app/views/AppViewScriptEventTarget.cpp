#include "app/views/AppViewScriptEventTarget.h"

// Placeholder bodies: the listener lists are filled in with the view
// commands and script events.
namespace txcore {

void AppViewScriptEventTarget::add(std::string_view, IViewScriptFunction*) {}

void AppViewScriptEventTarget::remove(std::string_view, IViewScriptFunction*) {}

void AppViewScriptEventTarget::removeEverywhere(IViewScriptFunction*) {}

void AppViewScriptEventTarget::fire(AppView&, std::string_view, const ViewScriptArgument*, int) {}

std::size_t AppViewScriptEventTarget::entryCount(std::string_view) const
{
    return 0;
}

bool AppViewScriptEventTarget::hasName(std::string_view) const
{
    return false;
}

} // namespace txcore
