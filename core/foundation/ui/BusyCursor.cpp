/*
 * Calls the hook's begin only when both functions are set, and keeps end for the destructor.
 */
#include "core/foundation/ui/BusyCursor.h"

namespace korr::ui {

BusyCursor::BusyCursor()
{
    const Functions& functions = BusyCursorHook::get();
    if (functions.begin && functions.end) {
        functions.begin();
        end_ = functions.end;
    }
}

BusyCursor::~BusyCursor()
{
    if (end_)
        end_();
}

} // namespace korr::ui
