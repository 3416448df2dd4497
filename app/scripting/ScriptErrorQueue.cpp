#include "app/scripting/ScriptErrorQueue.h"

#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <deque>
#include <mutex>

namespace txcore {

namespace {

struct Queue
{
    std::mutex lock;
    std::deque<JSError> errors;
    korr::Signal0 drain;

    Queue()
    {
        drain.connect([] { drainScriptErrors(); });
    }
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

} // namespace

void queueScriptError(const JSError& error)
{
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.errors.push_back(error);
        while (q.errors.size() > kMaxQueuedScriptErrors)
            q.errors.pop_front();
    }
    korr::postSignalToMainThreadOnce(q.drain);
}

ScriptErrorSinkScope::ScriptErrorSinkScope(IScriptErrorSink* sink) : scope_(sink)
{
    if (sink && queuedScriptErrorCount() != 0)
        korr::postSignalToMainThreadOnce(queue().drain);
}

IScriptErrorSink* scriptErrorSink()
{
    return ScriptErrorSinkHook::get();
}

void drainScriptErrors()
{
    IScriptErrorSink* sink = scriptErrorSink();
    if (!sink)
        return;
    std::vector<JSError> errors = takeQueuedScriptErrors();
    if (!errors.empty())
        sink->showScriptErrors(errors);
}

std::vector<JSError> takeQueuedScriptErrors()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    std::vector<JSError> taken(q.errors.begin(), q.errors.end());
    q.errors.clear();
    return taken;
}

std::size_t queuedScriptErrorCount()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.errors.size();
}

} // namespace txcore
