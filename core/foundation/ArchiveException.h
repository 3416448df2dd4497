#pragma once
// The root of the archive failures. The XML readers raise it for input they
// cannot decode; the archives and their callers catch every archive failure
// through it.
#include "core/foundation/Exception.h"

namespace korr {

KORR_DECLARE_EXCEPTION(ArchiveException, NonFatalException);

} // namespace korr
