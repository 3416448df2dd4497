#pragma once
// Asking the user for a right on a protected log. The password dialog sits
// in the GUI, above this library: it installs its prompt at start-up
// (setAccessPrompt). Until a prompt is installed a right that the log does
// not grant by itself is refused.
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
// asking; otherwise the installed prompt's answer (false without a prompt).
// Main thread only, as the prompt is modal.
bool promptForAccess(SetupAclInterface* access, const std::string& right,
                     const korr::String& promptText);

// Installs the prompt (an empty function removes it); returns the previous.
AccessPrompt setAccessPrompt(AccessPrompt prompt);

} // namespace lumo
