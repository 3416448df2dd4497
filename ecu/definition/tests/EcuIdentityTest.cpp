#include "ecu/definition/EcuIdentity.h"

#include <gtest/gtest.h>

namespace {

using vellora::EcuIdentity;

TEST(EcuIdentityTest, VersionFromTheFirstPresentMember)
{
    struct Case
    {
        const char* json;
        const char* version;
    };
    const Case cases[] = {
        {R"({"Version": "1.0", "VirtualVersion": "9.9"})", "9.9"},
        {R"({"ModuleVersion": "M1", "Version": "V1"})", "V1"},
        {R"({"ProjectVersion": "P1", "ModuleVersion": "M1"})", "M1"},
        {R"({"ProjectVersion": "P1"})", "P1"},
        {R"({"ProjectName": "ENGINE_0042", "ModuleName": "ENGINE"})", "0042"},
        {R"({"ProjectName": "OTHER_0042", "ModuleName": "ENGINE"})", ""},
        {R"({"ProjectName": "ENGINE_", "ModuleName": "ENGINE"})", ""},
        {R"({"Version": 3})", ""},
        {R"({})", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EcuIdentity::fromJson(c.json).version(), c.version) << c.json;
}

TEST(EcuIdentityTest, NamesAndDisplayNames)
{
    EXPECT_EQ(EcuIdentity().displayNameOrUnknown(), "Unknown");
    const EcuIdentity named = EcuIdentity::fromJson(R"({"Name": "M84", "Version": "1.2"})");
    EXPECT_EQ(named.name(), "M84");
    EXPECT_EQ(named.displayName(), "M84 1.2");
    const EcuIdentity shown = EcuIdentity::fromJson(R"({"Name": "M84", "DisplayName": "Race"})");
    EXPECT_EQ(shown.displayNameOrUnknown(), "Race");
    EXPECT_EQ(EcuIdentity::fromJson(R"({"ModuleName": "Mod"})").displayName(), "Mod");
    // What an XCP slave reports of itself.
    EXPECT_EQ(EcuIdentity::fromJson(R"({"XcpStationID": "S", "EPK": "E1", "ECU": "C"})")
                  .displayName(),
              "E1");
    EXPECT_EQ(EcuIdentity::fromJson(R"({"XcpStationID": "S", "URL": "u"})").displayName(), "");
}

TEST(EcuIdentityTest, JsonThatIsNotAnObject)
{
    korr::parsers::ParseError error;
    EcuIdentity identity = EcuIdentity::fromJson(R"({"Name": "A"})");
    EXPECT_FALSE(identity.parseJson("[1, 2]", &error));
    EXPECT_EQ(int(error.code), 3010);
    EXPECT_EQ(error.message, "JSON does not specify an object at the document root.");
    EXPECT_EQ(identity.name(), "A"); // unchanged
    EXPECT_FALSE(identity.parseJson("{\"Name\": ", &error));
    EXPECT_NE(int(error.code), 0);
    EXPECT_TRUE(EcuIdentity::fromJson("garbage").empty());
}

TEST(EcuIdentityTest, LegacyAndBaseForms)
{
    const EcuIdentity legacy = EcuIdentity::legacy("ABCDEFGHIJ", "1.02.3");
    EXPECT_EQ(legacy.name(), "ABCDEFGH");
    EXPECT_EQ(legacy.version(), "1.02.");
    EXPECT_EQ(*legacy.stringValue("DefinitionType"), "vdf");
    EXPECT_EQ(legacy.members().size(), 3u);

    const EcuIdentity full = EcuIdentity::fromJson(
        R"({"Name": "X", "ModelBuildID": "b1", "ModelVersion": "m", "VirtualVersion": "v"})");
    const EcuIdentity base = full.baseIdentity();
    EXPECT_FALSE(base.has("ModelBuildID"));
    EXPECT_FALSE(base.has("ModelVersion"));
    EXPECT_FALSE(base.has("VirtualVersion"));
    EXPECT_TRUE(base.has("Name"));
    const EcuIdentity noBuild =
        EcuIdentity::fromJson(R"({"ModelVersion": "m", "VirtualVersion": "v"})");
    EXPECT_TRUE(noBuild.baseIdentity().has("ModelVersion"));
    EXPECT_FALSE(noBuild.baseIdentity().has("VirtualVersion"));
}

TEST(EcuIdentityTest, BuildKeyAndKinds)
{
    EXPECT_EQ(EcuIdentity::fromJson(R"({"FileSha1": "f", "EPK": "e"})").buildKey(), "e");
    EXPECT_EQ(EcuIdentity::fromJson(R"({"FileSha1": "f", "ModelBuildID": "m"})").buildKey(), "m");
    EXPECT_EQ(EcuIdentity::fromJson(R"({"FileSha1": "f"})").buildKey(), "f");
    EXPECT_EQ(EcuIdentity().buildKey(), "");
    EXPECT_TRUE(EcuIdentity::fromJson(R"({"Path": "/x/y.A2L"})").isA2lIdentity());
    EXPECT_TRUE(EcuIdentity::fromJson(R"({"Path": "/x/y.A2L"})").isPathIdentity());
    EXPECT_TRUE(EcuIdentity::fromJson(R"({"DefinitionType": "a2l", "Name": "n"})").isA2lIdentity());
    EXPECT_FALSE(EcuIdentity::legacy("A", "1").isA2lIdentity());
}

TEST(EcuIdentityTest, SettingAndMerging)
{
    EcuIdentity identity;
    identity.setString("Name", "A");
    identity.setString("Name", "B");
    identity.setBool("HasCalBlockTransfer", true);
    EXPECT_EQ(identity.members().size(), 2u);
    EXPECT_TRUE(identity.boolValue("HasCalBlockTransfer"));
    identity.merge(EcuIdentity::fromJson(R"({"Name": "C", "Version": "2"})"));
    EXPECT_EQ(identity.name(), "C");
    EXPECT_EQ(identity.version(), "2");
    EXPECT_EQ(EcuIdentity::fromJson(identity.toJson()), identity);
}

TEST(EcuIdentityTest, Lists)
{
    std::vector<EcuIdentity> list;
    EXPECT_TRUE(EcuIdentity::parseList(R"([{"Name": "A"}, 5, {"Name": "B"}])", list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name(), "B");
    std::vector<EcuIdentity> again;
    EXPECT_TRUE(EcuIdentity::parseList(EcuIdentity::listToText(list), again));
    EXPECT_EQ(again, list);
    std::vector<EcuIdentity> none;
    EXPECT_FALSE(EcuIdentity::parseList("[1, 2]", none));
    EXPECT_FALSE(EcuIdentity::parseList("nope", none));
    EXPECT_TRUE(EcuIdentity::parseList(R"({"Name": "solo"})", none));
}

TEST(EcuIdentityTest, MatchingRules)
{
    const EcuIdentity padded = EcuIdentity::legacy("ABC     ", "1.0  ");
    const EcuIdentity trimmed = EcuIdentity::fromJson(R"({"Name": "ABC", "Version": "1.0"})");
    EXPECT_TRUE(EcuIdentity::matches(padded, trimmed));
    EXPECT_TRUE(trimmed.matches(padded));
    const EcuIdentity otherVersion = EcuIdentity::fromJson(R"({"Name": "ABC", "Version": "1.1"})");
    EXPECT_FALSE(trimmed.matches(otherVersion));
    const EcuIdentity otherCase = EcuIdentity::fromJson(R"({"Name": "abc", "Version": "1.0"})");
    EXPECT_FALSE(trimmed.matches(otherCase));
    const EcuIdentity forced = EcuIdentity::fromJson(R"({"ForceMatch": true})");
    EXPECT_TRUE(forced.matches(EcuIdentity()));
    EXPECT_TRUE(otherVersion.matches(forced));
    EXPECT_FALSE(EcuIdentity::fromJson(R"({"ForceMatch": false})").matches(EcuIdentity()));
    EXPECT_FALSE(EcuIdentity().matches(EcuIdentity()));
    const EcuIdentity nameless = EcuIdentity::fromJson(R"({"Version": "1.0"})");
    EXPECT_FALSE(nameless.matches(nameless));
    const EcuIdentity build1 =
        EcuIdentity::fromJson(R"({"Name": "ABC", "Version": "1.0", "ModelBuildID": "1"})");
    const EcuIdentity build2 =
        EcuIdentity::fromJson(R"({"Name": "ABC", "Version": "1.0", "ModelBuildID": "2"})");
    EXPECT_FALSE(build1.matches(build2));
    EXPECT_TRUE(build1.matches(trimmed)); // only one carries a build
}

} // namespace
