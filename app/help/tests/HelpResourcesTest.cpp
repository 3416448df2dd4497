#include "app/help/HelpResources.h"

#include "app/help/HelpIdRegistry.h"
#include "app/help/tests/HelpTableTest.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/runtime/help/HelpId.h"
#include "testing/TestSupport.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

using namespace korr;

namespace {

const char* const kBuiltIn = R"(<resources>
  <item id="TabSidebar/lock"><title>Built-in lock</title><tip>Locks the bar</tip></item>
  <item id="TabSidebar/expand"><title>Built-in expand</title></item>
</resources>)";

class HelpResourcesTest : public korr::testing::HelpTableTest
{
protected:
    void SetUp() override
    {
        HelpTableTest::SetUp();
        resources.add({"string", "help-default.xml", 0,
                       reinterpret_cast<const std::uint8_t*>(kBuiltIn),
                       static_cast<std::uint32_t>(std::strlen(kBuiltIn))});
    }

    void writeLocal(const std::string& text)
    {
        std::ofstream(folder.path() / "help.xml", std::ios::binary) << text;
    }
    String folderPath() const { return String(folder.path().wstring()); }

    const HelpIdHandle& lock = helpIdRegistry.TabSidebar.lock;
    const HelpIdHandle& expand = helpIdRegistry.TabSidebar.expand;
    ResourceRegistry resources;
    korr::testing::TempDir folder;
};

} // namespace

TEST_F(HelpResourcesTest, TheLocalFileRefinesTheBuiltInTexts)
{
    writeLocal(R"(<resources><item id="TabSidebar/lock"><title>Local lock</title></item>
      <item id="Local/added"><tip>Local tip</tip></item></resources>)");
    loadHelpResources(resources, folderPath());
    EXPECT_EQ(lock->title, "Local lock");
    EXPECT_EQ(lock->tip, "Locks the bar");
    EXPECT_EQ(expand->title, "Built-in expand");
    EXPECT_EQ(findHelpId("Local/added").tip, "Local tip");
}

TEST_F(HelpResourcesTest, AMissingOrEmptyLocalFileIsSkipped)
{
    loadHelpResources(resources, folderPath());
    EXPECT_EQ(helpIdTable().size(), HelpIdRegistry::kIdCount);
    EXPECT_EQ(lock->title, "Built-in lock");
    writeLocal("");
    EXPECT_NO_THROW(loadHelpResources(resources, folderPath()));
    EXPECT_EQ(lock->title, "Built-in lock");
}

TEST_F(HelpResourcesTest, ABadLocalFileRaisesAndKeepsTheBuiltInTexts)
{
    writeLocal("<resources>\n<item id='TabSidebar/lock'><title>Half");
    try {
        loadHelpResources(resources, folderPath());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().StartsWith("Failed to parse help xml line 2 col "))
            << e.message().toUtf8();
    }
    EXPECT_EQ(lock->title, "Built-in lock");
    EXPECT_EQ(expand->title, "Built-in expand");
}

TEST_F(HelpResourcesTest, NoBuiltInResourceMergesNothing)
{
    writeLocal(R"(<resources><item id="TabSidebar/lock"><title>Local</title></item></resources>)");
    try {
        loadHelpResources(ResourceRegistry(), folderPath());
        FAIL() << "no exception";
    } catch (const ResourceNotFoundException& e) {
        EXPECT_EQ(e.message(), "Could not load help resource");
    }
    EXPECT_TRUE(lock->title.empty());
}
