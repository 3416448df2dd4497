#include "analysis/logdata/AccessPrompt.h"

#include "analysis/logs/SetupAccessList.h"

namespace lumo {

bool promptForAccess(SetupAclInterface* access, const std::string& right,
                     const korr::String& promptText)
{
    if (!access || access->hasRight(right))
        return true;
    // A copy: the modal prompt may end its own guard.
    const AccessPrompt prompt = AccessPromptHook::get();
    return prompt && prompt(*access, right, promptText);
}

bool requestSetupAccess(SetupAclInterface* acl, const std::string& right)
{
    return promptForAccess(acl, right, korr::String());
}

} // namespace lumo
