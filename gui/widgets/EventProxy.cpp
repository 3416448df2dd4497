/*
 * A function-local static gives callers the same handler, constructed once even when first calls
 * coincide.
 */
#include "gui/widgets/EventProxy.h"

namespace korr::gui::wx {

EventProxy& EventProxy::instance()
{
    static EventProxy proxy;
    return proxy;
}

} // namespace korr::gui::wx
