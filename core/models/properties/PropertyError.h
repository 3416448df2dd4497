#pragma once
// korr::PropertyError: what a property throws when it refuses a conversion
// (a value that has no text or Variant form to be set from). Its message is
// translated before the exception is made.
#include "core/foundation/base/Exception.h"

namespace korr {

KORR_DECLARE_EXCEPTION(PropertyError, Exception);

} // namespace korr
