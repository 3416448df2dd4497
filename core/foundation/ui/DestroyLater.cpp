#include "core/foundation/ui/DestroyLater.h"

#include "core/foundation/base/Logger.h"

#include <utility>

namespace korr::ui {

namespace {

DestroyLaterFunction& installed()
{
    static DestroyLaterFunction function;
    return function;
}

} // namespace

void destroyLater(wxWindow* window)
{
    if (!window)
        return;
    if (const DestroyLaterFunction& function = installed()) {
        function(window);
        return;
    }
    logging::logWarning("destroyLater: no GUI toolkit installed; window not destroyed");
}

DestroyLaterFunction setDestroyLaterFunction(DestroyLaterFunction function)
{
    return std::exchange(installed(), std::move(function));
}

} // namespace korr::ui
