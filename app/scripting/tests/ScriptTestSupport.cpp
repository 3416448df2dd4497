// The engine of the test program: started once (the platform can be
// initialised once per process), shut down at the end.
#include "app/scripting/tests/ScriptTestSupport.h"
#include "core/foundation/base/Exception.h"

namespace {

class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        EXPECT_FALSE(pumpJavaScriptPlatform()) << "pumped before the platform was made";
        EXPECT_EQ(mainJavaScriptIsolate(), nullptr);
        initJavaScriptPlatform();
        ASSERT_NE(mainJavaScriptIsolate(), nullptr);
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
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

} // namespace
