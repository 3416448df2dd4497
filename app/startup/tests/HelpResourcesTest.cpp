#include "app/startup/HelpResources.h"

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
  <item id="Startup/a"><title>Built-in A</title><tip>Tip A</tip></item>
  <item id="Startup/b"><title>Built-in B</title></item>
</resources>)";

class HelpResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        helpIdTable().clear();
        resources.add({"string", "help-default.xml", 0,
                       reinterpret_cast<const std::uint8_t*>(kBuiltIn),
                       static_cast<std::uint32_t>(std::strlen(kBuiltIn))});
    }
    void TearDown() override { helpIdTable().clear(); }

    void writeLocal(const std::string& text)
    {
        std::ofstream(folder.path() / "help.xml", std::ios::binary) << text;
    }
    String folderPath() const { return String(folder.path().wstring()); }

    ResourceRegistry resources;
    korr::testing::TempDir folder;
};

} // namespace

TEST_F(HelpResourcesTest, TheLocalFileRefinesTheBuiltInTexts)
{
    writeLocal(R"(<resources><item id="Startup/a"><title>Local A</title></item>
      <item id="Startup/c"><tip>Local C</tip></item></resources>)");
    loadHelpResources(resources, folderPath());
    EXPECT_EQ(findHelpId("Startup/a").title, "Local A");
    EXPECT_EQ(findHelpId("Startup/a").tip, "Tip A");
    EXPECT_EQ(findHelpId("Startup/b").title, "Built-in B");
    EXPECT_EQ(findHelpId("Startup/c").tip, "Local C");
}

TEST_F(HelpResourcesTest, AMissingOrEmptyLocalFileIsSkipped)
{
    loadHelpResources(resources, folderPath());
    EXPECT_EQ(helpIdTable().size(), 2u);
    writeLocal("");
    EXPECT_NO_THROW(loadHelpResources(resources, folderPath()));
    EXPECT_EQ(findHelpId("Startup/a").title, "Built-in A");
}

TEST_F(HelpResourcesTest, FailuresAreRaised)
{
    writeLocal("<resources><item>");
    EXPECT_THROW(loadHelpResources(resources, folderPath()), Exception);
    // The built-in texts were loaded before the local file failed.
    EXPECT_EQ(findHelpId("Startup/b").title, "Built-in B");

    try {
        loadHelpResources(ResourceRegistry(), folderPath());
        FAIL() << "no exception";
    } catch (const ResourceNotFoundException& e) {
        EXPECT_EQ(e.message(), "Could not load help resource");
    }
}
