#include "analysis/logdata/AccessPrompt.h"

#include "analysis/logs/SetupAccessList.h"

namespace lumo {

bool promptForAccess(const AccessPrompt& prompt, SetupAclInterface* access,
                     const std::string& right, const korr::String& promptText)
{
    if (!access || access->hasRight(right))
        return true;
    return prompt && prompt(*access, right, promptText);
}

bool requestSetupAccess(const AccessPrompt& prompt, SetupAclInterface* acl,
                        const std::string& right)
{
    return promptForAccess(prompt, acl, right, korr::String());
}

} // namespace lumo
