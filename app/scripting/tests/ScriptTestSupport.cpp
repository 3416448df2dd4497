// The engine of the test program: started once (the platform can be
// initialised once per process), shut down at the end.
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/v8/JSPlatformAccess.h"
#include "core/foundation/base/Exception.h"

#include <thread>

namespace {

class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        EXPECT_FALSE(pumpJavaScriptPlatform()) << "pumped before the platform was made";
        EXPECT_EQ(mainJavaScriptIsolate(), nullptr);
        // Started as the program starts it, at its first use: neither the
        // idle pump nor another thread's question starts it.
        startJavaScriptPlatformOnFirstUse();
        EXPECT_FALSE(pumpJavaScriptPlatform());
        JSIsolate* fromWorker = nullptr;
        std::thread([&] { fromWorker = mainJavaScriptIsolate(); }).join();
        EXPECT_EQ(fromWorker, nullptr);
        EXPECT_EQ(javaScriptPlatform(), nullptr) << "started before its first use";
        JSIsolate* first = mainJavaScriptIsolate();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(javaScriptPlatform(), nullptr);
        EXPECT_EQ(JSMainThreadIsolate(), first);
    }
    void TearDown() override
    {
        shutdownJavaScriptPlatform();
        EXPECT_EQ(mainJavaScriptIsolate(), nullptr);
        EXPECT_FALSE(pumpJavaScriptPlatform()) << "pumped after shutdown";
        // A disposed engine cannot start again; a second shutdown does nothing.
        EXPECT_THROW(initJavaScriptPlatform(), korr::InternalException);
        shutdownJavaScriptPlatform();
        EXPECT_EQ(mainJavaScriptIsolate(), nullptr);
        // Nor does a first use after the shutdown start it.
        startJavaScriptPlatformOnFirstUse();
        EXPECT_EQ(mainJavaScriptIsolate(), nullptr);
        EXPECT_EQ(javaScriptPlatform(), nullptr);
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

} // namespace
