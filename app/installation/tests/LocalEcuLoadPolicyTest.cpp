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
    text.insert(at,
                "/begin MEASUREMENT broken \"\" UBYTE NO_SUCH_METHOD 0 0 0 255 /end MEASUREMENT\n");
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

TEST(LocalEcuLoadPolicy, TheLoaderNamesMessagesAfterThePathAndNeverThrows)
{
    korr::testing::TempDir dir;
    testing::FakePrompts prompts(korr::testing::pathText(dir / "store"));
    korr::Settings settings;
    std::vector<std::vector<A2lLoadMessage>> delivered;
    LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::make(
        prompts, settings, korr::testing::pathText(dir / "temp"),
        [&](const std::vector<A2lLoadMessage>& messages) { delivered.push_back(messages); });

    // Content in memory: read as it is, its messages named after the path.
    std::string text = smallA2l();
    text.insert(text.find("/begin MEASUREMENT"),
                "/begin MEASUREMENT broken \"\" UBYTE NO_SUCH_METHOD 0 0 0 255 /end MEASUREMENT\n");
    EcuLoadSource source;
    source.path = korr::String("item/named.a2l");
    source.buffer = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
    EXPECT_TRUE(policy.a2lLoader(source)) << "the content, not the path, is read";
    policy.loaded(nullptr);
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_FALSE(delivered[0].empty());
    for (const A2lLoadMessage& m : delivered[0])
        EXPECT_EQ(m.file, source.path);

    // A file that cannot be read: no definition, and after what the reader
    // said, one message of the failure itself.
    EcuLoadSource missing;
    missing.path = korr::testing::pathText(dir / "missing.a2l");
    std::shared_ptr<vellora::Vdf> vdf;
    EXPECT_NO_THROW(vdf = policy.a2lLoader(missing));
    EXPECT_FALSE(vdf);
    policy.loaded(nullptr);
    ASSERT_EQ(delivered.size(), 2u);
    ASSERT_FALSE(delivered[1].empty());
    const A2lLoadMessage& failure = delivered[1].back();
    EXPECT_EQ(failure.code, 1);
    EXPECT_EQ(failure.line, 0);
    EXPECT_TRUE(failure.file.empty());
    EXPECT_EQ(failure.text.toUtf8().rfind("An exception occurred: ", 0), 0u)
        << failure.text.toUtf8();
    EXPECT_GT(failure.text.size(), std::string("An exception occurred: ").size());
    for (std::size_t i = 0; i + 1 < delivered[1].size(); ++i)
        EXPECT_EQ(delivered[1][i].text.toUtf8().rfind("An exception occurred", 0),
                  std::string::npos);

    // Nothing to say: the sink hears nothing.
    policy.loaded(nullptr);
    EXPECT_EQ(delivered.size(), 2u);
}

} // namespace
} // namespace txcore
