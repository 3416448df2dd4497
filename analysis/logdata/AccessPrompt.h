#pragma once
// Asking the user for a right on a protected log. The password dialog sits
// in the GUI, above this library: it installs its prompt at start-up
// (a guard of AccessPromptHook). Until a prompt is installed a right that the
// log does not grant by itself is refused.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <string>

namespace lumo {

class SetupAclInterface;

// Shows the prompt for the right and answers whether access was granted
// (the dialog ended with OK and the password was accepted).
struct AccessPromptTag;
using AccessPromptHook =
    korr::GlobalHook<AccessPromptTag, bool(SetupAclInterface& access, const std::string& right,
                                           const korr::String& promptText)>;
using AccessPrompt = AccessPromptHook::Value;

// True when there is no interface, or the interface grants the right without
// asking; otherwise the installed prompt's answer (false without a prompt).
// Main thread only, as the prompt is modal.
bool promptForAccess(SetupAclInterface* access, const std::string& right,
                     const korr::String& promptText);

// What a logger setup asks before it hands out a right: true when there is no
// access control or it grants the right without asking; otherwise the
// installed prompt (the password dialog, no prompt text) decides, false
// without one. The prompt window picks its own parent. Main thread only;
// other threads carry the call there through the message delegate server.
bool requestSetupAccess(SetupAclInterface* acl, const std::string& right);

} // namespace lumo
