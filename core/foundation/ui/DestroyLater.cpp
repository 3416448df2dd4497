#include "core/foundation/ui/DestroyLater.h"

#include "core/foundation/base/Logger.h"

#include <utility>

namespace korr::ui {

namespace {

DestroyLaterFunction& installedDestroyLater()
{
    static DestroyLaterFunction function;
    return function;
}

} // namespace

void destroyLater(wxWindow* window)
{
    if (!window)
        return;
    if (const DestroyLaterFunction& function = installedDestroyLater()) {
        function(window);
        return;
    }
    logging::logWarning("destroyLater: no GUI toolkit installed; window not destroyed");
}

DestroyLaterFunction setDestroyLaterFunction(DestroyLaterFunction function)
{
    return std::exchange(installedDestroyLater(), std::move(function));
}

} // namespace korr::ui
