#include "app/scripting/AsyncScriptMonitor.h"

#include "core/foundation/base/Exception.h"

namespace txcore {

namespace {

AsyncScriptMonitorScope* innermost = nullptr;
bool sleeping = false;

} // namespace

AsyncScriptMonitorScope::AsyncScriptMonitorScope(IAsyncScript* script)
    : script_(script), outer_(innermost)
{
    innermost = this;
}

AsyncScriptMonitorScope::~AsyncScriptMonitorScope()
{
    innermost = outer_;
}

IAsyncScript* AsyncScriptMonitorScope::current()
{
    return innermost ? innermost->script_ : nullptr;
}

bool asyncScriptSleep(int milliseconds)
{
    IAsyncScript* script = AsyncScriptMonitorScope::current();
    if (!script)
        return true;
    if (sleeping)
        throw korr::Exception(
            korr::String("Can't sleep in a script whilst another script is already sleeping."));
    sleeping = true;
    struct Reset
    {
        ~Reset() { sleeping = false; }
    } reset;
    return script->sleep(milliseconds);
}

} // namespace txcore
