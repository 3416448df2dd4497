#pragma once
// The value script of a dashboard control (label, number edit, check box and
// the other script-driven views).
#include "core/foundation/base/String.h"

#include <memory>

namespace korr {
class GuardedObject;
}

namespace txcore {

class IValueScript;
class IViewSession;
class ValueScript;

// Sets the control's script to `text`: an empty text drops it; the first
// text makes it for `owner` (its changes announced to `view`) with the
// session's script host, bound to the session's calibration and definition.
void setControlScript(std::unique_ptr<ValueScript>& script, const korr::String& text,
                      IValueScript* owner, korr::GuardedObject* view, IViewSession* session);

} // namespace txcore
