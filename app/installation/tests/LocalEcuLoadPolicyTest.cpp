// The application's load policy: its preference and its A2L loader, whose
// messages reach the sink once the definition is loaded.
#include "app/installation/LocalEcuLoadPolicy.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/tests/FakePrompts.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/a2l/testsupport/A2lGenerator.h"
#include "ecu/definition/Vdf.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

std::string smallA2l()
{
    A2L::A2lGeneratorOptions options;
    options.measurements = 3;
    options.characteristics = 0;
    options.compuMethods = 2;
    options.ifData = false;
    return A2L::generateA2l(options);
}

TEST(LocalEcuLoadPolicy, PreferenceAndA2lMessagesGoWhereTheyBelong)
{
    korr::testing::TempDir dir;
    testing::FakePrompts prompts(korr::testing::pathText(dir / "store"));
    korr::Settings settings;
    EXPECT_TRUE(LocalEcuLoadPolicy::make(prompts, settings, L"/t").checkOriginals);
    settings.setValue(LocalEcuLoadPolicy::kCheckOriginalsKey, korr::Variant(false));

    std::vector<std::vector<A2lLoadMessage>> delivered;
    LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::make(
        prompts, settings, korr::testing::pathText(dir / "temp"),
        [&](const std::vector<A2lLoadMessage>& messages) { delivered.push_back(messages); });
    EXPECT_FALSE(policy.checkOriginals);
    EXPECT_EQ(policy.temporaryFolder, korr::testing::pathText(dir / "temp"));

    // A clean description: a definition made from it, no messages.
    korr::testing::writeFile(dir / "clean.a2l", smallA2l());
    vellora::EcuIdentity clean;
    clean.setString("Path", (dir / "clean.a2l").string());
    const VdfPtr vdf = LoadEcuDefinition(policy, clean, nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_TRUE(vdf->isFromA2l);
    for (const auto& batch : delivered)
        for (const auto& m : batch)
            ADD_FAILURE() << m.code << " " << m.text.toUtf8();

    // A description with a fault the import reports: the messages arrive
    // once, after the load.
    std::string text = smallA2l();
    const std::size_t at = text.find("/begin MEASUREMENT");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "/begin MEASUREMENT broken \"\" UBYTE NO_SUCH_METHOD 0 0 0 255 /end MEASUREMENT\n");
    korr::testing::writeFile(dir / "faulty.a2l", text);
    vellora::EcuIdentity faulty;
    faulty.setString("Path", (dir / "faulty.a2l").string());
    LoadEcuDefinition(policy, faulty, nullptr);
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_FALSE(delivered[0].empty());
    EXPECT_FALSE(delivered[0][0].text.empty());

    // A description the import refuses gives no definition, yet its messages
    // still arrive: they say why.
    korr::testing::writeFile(dir / "nomodule.a2l",
                             "ASAP2_VERSION 1 60\n/begin PROJECT p \"\"\n/end PROJECT\n");
    vellora::EcuIdentity refused;
    refused.setString("Path", (dir / "nomodule.a2l").string());
    EXPECT_FALSE(LoadEcuDefinition(policy, refused, nullptr));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_FALSE(delivered[1].empty());
}

} // namespace
} // namespace txcore
