// Definition archives as the flow loads them: items deciphered into memory
// or extracted below the temporary folder, names and digests that may not
// choose the path refused, extension items added.
#include "app/installation/ArchiveExtraction.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/tests/FakePrompts.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace txcore {
namespace {

namespace fs = std::filesystem;
using vellora::EcuDefItemKind;
using vellora::EcuIdentity;

vellora::ArchiveBytes archivedDefinitionBytes(const std::string& name)
{
    vellora::Vdf vdf;
    vdf.setName(korr::String::fromUtf8(name));
    vdf.setIdentity(EcuIdentity::legacy(korr::String::fromUtf8(name), L"1.00"));
    vdf.createParameter()->setName("RPM");
    return vellora::vdfFileBytes(vdf, 35);
}

vellora::ArchiveBytes bytesOf(const std::string& text)
{
    return vellora::ArchiveBytes(text.begin(), text.end());
}

// The folder name of the archive's first item: its SHA-256 in hex.
std::string firstItemDigest(const korr::String& path)
{
    vellora::EcuDefArchive archive(path);
    std::string hex;
    for (std::uint8_t b : archive.itemSha256(0)) {
        static const char d[] = "0123456789abcdef";
        hex += d[b >> 4];
        hex += d[b & 15];
    }
    return hex;
}

struct ArchiveTest : ::testing::Test
{
    korr::testing::TempDir dir;
    testing::FakePrompts prompts{korr::testing::pathText(dir / "store")};
    LocalEcuLoadPolicy policy = [this] {
        LocalEcuLoadPolicy p = LocalEcuLoadPolicy::forParent(prompts);
        p.temporaryFolder = korr::testing::pathText(dir / "temp");
        return p;
    }();

    korr::String write(const std::string& file, const korr::String& itemName, bool encrypt,
                       const std::vector<std::pair<korr::String, std::string>>& extras = {})
    {
        vellora::EcuDefArchiveWriter writer;
        writer.setIdentities({EcuIdentity::legacy(L"KX9", L"1.00")});
        writer.addItem(EcuDefItemKind::Definition, itemName, archivedDefinitionBytes("KX9"), encrypt);
        for (const auto& [name, text] : extras)
            writer.addItem(EcuDefItemKind::Other, name, bytesOf(text), false);
        const korr::String path = korr::testing::pathText(dir / file);
        writer.saveNew(path);
        return path;
    }

    VdfPtr load(const korr::String& path)
    {
        EcuIdentity id;
        id.setString("Path", path.toUtf8());
        return LoadEcuDefinition(policy, id, nullptr);
    }
};

TEST_F(ArchiveTest, PlainItemIsExtractedBelowItsDigestAndRenewedWhenChanged)
{
    const korr::String path = write("kx.ecudef", L"kx.vdf", false);
    ASSERT_TRUE(load(path));
    const fs::path extracted = dir / "temp" / firstItemDigest(path) / "kx.vdf";
    ASSERT_TRUE(fs::exists(extracted));

    // A damaged copy is replaced; the definition still loads.
    korr::testing::writeFile(extracted, "damaged");
    const VdfPtr again = load(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name(), korr::String(L"KX9"));
    EXPECT_NE(korr::testing::readFile(extracted), "damaged");
}

TEST_F(ArchiveTest, LinkInPlaceOfTheItemIsReplacedNotWrittenThrough)
{
    const korr::String path = write("kx.ecudef", L"kx.vdf", false);
    const fs::path folder = dir / "temp" / firstItemDigest(path);
    struct Case
    {
        const char* what;
        bool targetExists;
    };
    for (const Case& c : {Case{"link to a file", true}, Case{"dangling link", false}}) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / "outside.txt";
        fs::remove(target);
        if (c.targetExists)
            korr::testing::writeFile(target, "keep");
        fs::create_directories(folder);
        fs::remove(folder / "kx.vdf");
        fs::create_symlink(target, folder / "kx.vdf");
        const VdfPtr vdf = load(path);
        ASSERT_TRUE(vdf);
        EXPECT_EQ(vdf->name(), korr::String(L"KX9"));
        EXPECT_FALSE(fs::is_symlink(folder / "kx.vdf"));
        EXPECT_EQ(fs::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(korr::testing::readFile(target), "keep");
        }
    }
}

TEST_F(ArchiveTest, KeyProviderUsesTheFirstKeyThatOpensTheDefinition)
{
    // A plain item before the definition, which only key 7 deciphers.
    vellora::EcuDefKey right{};
    right.fill(7);
    vellora::EcuDefKey wrong{};
    wrong.fill(9);
    vellora::EcuDefArchiveWriter writer(7, {{7, right}});
    writer.setIdentities({EcuIdentity::legacy(L"KX9", L"1.00")});
    writer.addItem(EcuDefItemKind::Other, L"readme.txt", bytesOf("plain"), false);
    writer.addItem(EcuDefItemKind::Definition, L"kx.vdf", archivedDefinitionBytes("KX9"), true);
    const korr::String path = korr::testing::pathText(dir / "keyed.ecudef");
    writer.saveNew(path);

    struct Case
    {
        const char* what;
        std::vector<ArchiveKeyCandidate> candidates;
        bool loads;
    };
    const Case cases[] = {
        {"wrong key first", {{9, wrong}, {7, right}}, true},
        {"only the wrong key", {{9, wrong}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        policy.keyProvider = [&](const EcuIdentity&) { return c.candidates; };
        const VdfPtr vdf = load(path);
        EXPECT_EQ(bool(vdf), c.loads);
        if (vdf) {
            EXPECT_EQ(vdf->name(), korr::String(L"KX9"));
        }
    }
    // With a provider, a plain definition file is refused.
    const vellora::ArchiveBytes bytes = archivedDefinitionBytes("KX9");
    korr::testing::writeFile(dir / "plain.vdf", std::string(bytes.begin(), bytes.end()));
    const korr::String plain = korr::testing::pathText(dir / "plain.vdf");
    EXPECT_FALSE(load(plain));
}

TEST_F(ArchiveTest, EncipheredItemStaysInMemory)
{
    const korr::String path = write("kx.ecudef", L"kx.vdf", true);
    const VdfPtr vdf = load(path);
    ASSERT_TRUE(vdf);
    EXPECT_FALSE(fs::exists(dir / "temp"));
}

TEST_F(ArchiveTest, ItemWithoutNameGetsItsIndexAndTheKindsExtension)
{
    const korr::String path = write("kx.ecudef", L"", false);
    vellora::EcuDefArchive archive(path);
    const EcuLoadSource source =
        ExtractArchiveItem(policy, archive, archive.key(archive.defaultKeyId()), 0);
    EXPECT_EQ(korr::fileName(source.path), korr::String(L"e0.vdf"));
    EXPECT_EQ(source.kind, unsigned(EcuFileVdf));
}

TEST_F(ArchiveTest, NamesThatWouldChooseThePathAreRefused)
{
    int n = 0;
    for (const wchar_t* name : {L"../kx.vdf", L"sub/kx.vdf", L"..", L"a\\b.vdf", L"kx\n.vdf"}) {
        SCOPED_TRACE(korr::String(name).toUtf8());
        const korr::String path = write("bad" + std::to_string(n++) + ".ecudef", name, false);
        vellora::EcuDefArchive archive(path);
        try {
            ExtractArchiveItem(policy, archive, archive.key(archive.defaultKeyId()), 0);
            ADD_FAILURE() << "not refused";
        } catch (const korr::Exception& e) {
            EXPECT_NE(e.message().Find(L"refused"), wxNOT_FOUND);
        }
        // Loading gives no definition and writes nothing anywhere.
        EXPECT_FALSE(load(path));
        EXPECT_FALSE(fs::exists(dir / "temp"));
        EXPECT_FALSE(fs::exists(dir / "kx.vdf"));
    }
}

TEST(ArchiveNames, PlainNamesAndHexDigests)
{
    struct Case
    {
        const wchar_t* name;
        bool plain;
    };
    for (const Case& c : {Case{L"kx.vdf", true}, Case{L"e0", true}, Case{L"..", false},
                          Case{L".", false}, Case{L"", false}, Case{L"  ", false},
                          Case{L"a/b", false}, Case{L"a\\b", false}, Case{L"a\x01", false},
                          Case{L"..x.vdf", true}}) {
        SCOPED_TRACE(korr::String(c.name).toUtf8());
        EXPECT_EQ(isPlainItemName(c.name), c.plain);
    }
    EXPECT_TRUE(isHexDigest("0123456789abcdefABCDEF"));
    EXPECT_FALSE(isHexDigest(""));
    EXPECT_FALSE(isHexDigest("../00"));
    EXPECT_FALSE(isHexDigest("12 34"));
}

TEST_F(ArchiveTest, ExtensionItemsAreAddedToTheDefinition)
{
    const korr::String path =
        write("kx.ecudef", L"kx.vdf", false,
              {{L"pins.edx", "<edx/>"}, {L"notes.txt", "not an extension"}, {L"empty.edx", ""}});
    const VdfPtr vdf = load(path);
    ASSERT_TRUE(vdf);
    ASSERT_EQ(vdf->extensionSources().size(), 1u);
    EXPECT_EQ(vdf->extensionSources()[0]->content, "<edx/>");
}

} // namespace
} // namespace txcore
