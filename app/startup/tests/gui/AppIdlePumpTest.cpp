// Posts engine tasks for the idle test. Built without run-time type
// information: the task class derives from the engine's.
#include "app/scripting/JSPlatform.h"
#include "app/scripting/v8/JSPlatformAccess.h"

#include <libplatform/libplatform.h>
#include <memory>

namespace {

class CountingTask : public v8::Task
{
public:
    explicit CountingTask(int& runs) : runs_(runs) {}
    void Run() override { ++runs_; }

private:
    int& runs_;
};

} // namespace

// The engine is started when it is not running yet, earlier tasks are run,
// then `count` tasks that count their runs in `runs` are posted.
void postCountingScriptTasks(int& runs, int count)
{
    if (!mainJavaScriptIsolate())
        initJavaScriptPlatform();
    while (pumpJavaScriptPlatform()) {
    }
    std::shared_ptr<v8::TaskRunner> runner =
        javaScriptPlatform()->GetForegroundTaskRunner(mainJavaScriptIsolate()->isolate());
    for (int i = 0; i < count; ++i)
        runner->PostTask(std::make_unique<CountingTask>(runs));
}
