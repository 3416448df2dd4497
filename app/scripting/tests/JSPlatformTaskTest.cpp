// The idle pump runs the engine's foreground tasks one at a time. Built
// without run-time type information: the task class derives from the
// engine's.
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/v8/JSPlatformAccess.h"

#include <libplatform/libplatform.h>

namespace {

class CountingTask : public v8::Task
{
public:
    explicit CountingTask(int& runs) : runs_(runs) {}
    void Run() override { ++runs_; }

private:
    int& runs_;
};

TEST(JSPlatformPump, RunsOneTaskPerIdlePass)
{
    v8::Isolate* iso = scripttest::isolate();
    while (pumpJavaScriptPlatform()) {
    }
    int runs = 0;
    std::shared_ptr<v8::TaskRunner> runner = javaScriptPlatform()->GetForegroundTaskRunner(iso);
    runner->PostTask(std::make_unique<CountingTask>(runs));
    runner->PostTask(std::make_unique<CountingTask>(runs));
    EXPECT_TRUE(processIdleWithJavaScript([] { return false; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pumpJavaScriptPlatform());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pumpJavaScriptPlatform());
}

} // namespace
