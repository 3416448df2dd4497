/*
 * Reads the hook afresh on each call, so nothing is cached.
 */
#include "app/value_editors/EditMode.h"

namespace korr {

bool isCoarseEditMode()
{
    const auto& query = EditModeQueryHook::get();
    return query ? query() : false;
}

} // namespace korr
