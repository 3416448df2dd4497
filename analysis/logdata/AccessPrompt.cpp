#include "analysis/logdata/AccessPrompt.h"

#include "analysis/logs/SetupAccessList.h"

#include <mutex>
#include <utility>

namespace lumo {

namespace {

std::mutex& promptLock()
{
    static std::mutex lock;
    return lock;
}

AccessPrompt& installedPrompt()
{
    static AccessPrompt prompt;
    return prompt;
}

} // namespace

bool promptForAccess(SetupAclInterface* access, const std::string& right,
                     const korr::String& promptText)
{
    if (!access || access->hasRight(right))
        return true;
    AccessPrompt prompt;
    {
        std::lock_guard<std::mutex> lock(promptLock());
        prompt = installedPrompt();
    }
    return prompt && prompt(*access, right, promptText);
}

bool requestSetupAccess(SetupAclInterface* acl, const std::string& right)
{
    return promptForAccess(acl, right, korr::String());
}

AccessPrompt setAccessPrompt(AccessPrompt prompt)
{
    std::lock_guard<std::mutex> lock(promptLock());
    std::swap(prompt, installedPrompt());
    return prompt;
}

} // namespace lumo
