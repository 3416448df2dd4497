#pragma once
// Asking the user for a right on a protected log. The password dialog sits
// in the GUI, above this library: start-up puts its prompt in the analysis
// services record (AnalysisServices::accessPrompt), which the log files
// hold. Without a prompt a right that the log does not grant by itself is
// refused.
#include "core/foundation/base/String.h"

#include <functional>
#include <string>

namespace lumo {

class SetupAclInterface;

// Shows the prompt for the right and answers whether access was granted
// (the dialog ended with OK and the password was accepted).
using AccessPrompt = std::function<bool(SetupAclInterface& access, const std::string& right,
                                        const korr::String& promptText)>;

// True when there is no interface, or the interface grants the right without
// asking; otherwise the prompt's answer (false without a prompt). Main
// thread only, as the prompt is modal.
bool promptForAccess(const AccessPrompt& prompt, SetupAclInterface* access,
                     const std::string& right, const korr::String& promptText);

// What a logger setup asks before it hands out a right: true when there is no
// access control or it grants the right without asking; otherwise the
// prompt (the password dialog, no prompt text) decides, false without one.
// The prompt window picks its own parent. Main thread only; other threads
// carry the call there through the message delegate server.
bool requestSetupAccess(const AccessPrompt& prompt, SetupAclInterface* acl,
                        const std::string& right);

} // namespace lumo
