#include "core/foundation/ui/DestroyLater.h"

#include "core/foundation/base/Logger.h"

namespace korr::ui {

void destroyLater(wxWindow* window)
{
    if (!window)
        return;
    if (const DestroyLaterFunction& function = DestroyLaterHook::get()) {
        function(window);
        return;
    }
    logging::logWarning("destroyLater: no GUI toolkit installed; window not destroyed");
}

} // namespace korr::ui
