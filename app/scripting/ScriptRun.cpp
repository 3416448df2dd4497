#include "app/scripting/ScriptRun.h"

#include "app/scripting/ScriptTimeLimit.h"

#include <algorithm>

namespace txcore {

namespace {

unsigned runDepth = 0;

std::vector<ScriptRunObserver*>& observers()
{
    static std::vector<ScriptRunObserver*> list;
    return list;
}

} // namespace

ScriptRun::ScriptRun() : depth_(++runDepth)
{
    ScriptTimeLimit::runStarted(depth_);
}

ScriptRun::~ScriptRun()
{
    ScriptTimeLimit::runEnded(depth_);
    // A copy: an observer may remove itself (or another) while it is told.
    const std::vector<ScriptRunObserver*> told = observers();
    for (ScriptRunObserver* observer : told) {
        const auto& now = observers();
        if (std::find(now.begin(), now.end(), observer) != now.end())
            observer->scriptRunEnded(depth_);
    }
    runDepth = depth_ - 1;
}

unsigned ScriptRun::depth()
{
    return runDepth;
}

void ScriptRun::addObserver(ScriptRunObserver* observer)
{
    auto& list = observers();
    if (observer && std::find(list.begin(), list.end(), observer) == list.end())
        list.push_back(observer);
}

void ScriptRun::removeObserver(ScriptRunObserver* observer)
{
    auto& list = observers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

} // namespace txcore
