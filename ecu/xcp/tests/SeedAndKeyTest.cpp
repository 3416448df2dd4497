// Seed-and-key libraries: loading from the configured folder only, names the
// wrapper refuses, the two exports and what a missing one does.
#include "ecu/xcp/XcpSeedAndKeyDLL.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace seed_and_key_tests {

using vellora::XcpSeedAndKeyDLL;

class SeedKeyLog : public korr::logging::LoggerPolicy
{
public:
    void write(const std::string& line) override { lines.push_back(line); }
    void flush() override {}
    std::vector<std::string> lines;
};

class XcpSeedAndKeyLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "SeedNKey.so");
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_KEYONLY_LIBRARY),
                                   dir / "KeyOnly.so");
        // A library outside the folder that a path in a name would reach.
        std::filesystem::create_directory(dir / "keys");
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "Outside.so");
        folder = korr::String::fromUtf8((dir / "keys").string());
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "keys" / "SeedNKey.so");
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_KEYONLY_LIBRARY),
                                   dir / "keys" / "KeyOnly.so");
    }

    korr::testing::TempDir dir;
    korr::String folder;
};

std::string exceptionText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const korr::Exception& e) {
        return e.message().toUtf8();
    }
    return "no exception";
}

// The trace log lines written while a wrapper is made.
std::vector<std::string> seedKeyLogLines(const std::function<void()>& make)
{
    auto policy = std::make_unique<SeedKeyLog>();
    SeedKeyLog* log = policy.get();
    const korr::logging::ScopedGlobalLogger logger(
        std::make_unique<korr::logging::Logger>(std::move(policy)));
    make();
    // The logger owns the policy: take its lines first.
    return log->lines;
}

bool seedKeyLogHas(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(XcpSeedAndKeyLibrary, ALibraryInTheFolderAnswersPrivilegesAndKeys)
{
    std::unique_ptr<XcpSeedAndKeyDLL> loaded;
    const std::vector<std::string> lines = seedKeyLogLines(
        [&] { loaded = std::make_unique<XcpSeedAndKeyDLL>(L"SeedNKey.dll", folder); });
    XcpSeedAndKeyDLL& library = *loaded;

    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.path().toUtf8(), (dir / "keys" / "SeedNKey.so").string());
    EXPECT_TRUE(seedKeyLogHas(lines, library.path().toUtf8()));

    std::uint8_t privileges = 0;
    EXPECT_EQ(library.getAvailablePrivileges(&privileges), 0);
    EXPECT_EQ(privileges, 0x15);
    const std::uint8_t seed[] = {0x10, 0x20, 0x30, 0x40};
    std::uint8_t key[255] = {};
    std::uint8_t keyLength = 255;
    EXPECT_EQ(library.computeKeyFromSeed(0x04, 4, seed, &keyLength, key), 0);
    ASSERT_EQ(keyLength, 4);
    EXPECT_EQ(key[0], 0x14);
    EXPECT_EQ(key[3], 0x40 ^ 0x04 ^ 3);
    // The library's own status passes through.
    keyLength = 2;
    EXPECT_EQ(library.computeKey(0x04, 4, seed, &keyLength, key), 2);

    // The same stem with or without an extension.
    EXPECT_TRUE(XcpSeedAndKeyDLL(L"SeedNKey", folder).isLoaded());
}

TEST_F(XcpSeedAndKeyLibrary, AMissingExportLeavesItsFunctionOut)
{
    XcpSeedAndKeyDLL keyOnly(L"KeyOnly.DLL", folder);
    ASSERT_TRUE(keyOnly.isLoaded());
    const std::uint8_t seed[] = {1, 2};
    std::uint8_t key[255] = {};
    std::uint8_t keyLength = 255;
    EXPECT_EQ(keyOnly.computeKeyFromSeed(0x01, 2, seed, &keyLength, key), 0);
    std::uint8_t privileges = 0;
    EXPECT_EQ(exceptionText([&] { keyOnly.getAvailablePrivileges(&privileges); }),
              "Seed & Key DLL does not contain XCP_GetAvailablePrivileges function");
}

TEST_F(XcpSeedAndKeyLibrary, NamesThatResolveToNothingOrAreRefused)
{
    const wchar_t* const names[] = {
        L"Missing.dll",
        // Through the system's search path this would load the C library.
        L"libc.so.6",
        L"",
        L"..",
        L".dll",
        L"../Outside.dll",
        L"keys/SeedNKey.dll",
        L"..\\Outside.dll",
        L"C:SeedNKey.dll",
        L"C:\\keys\\SeedNKey.dll",
        L"\\\\server\\share\\SeedNKey.dll",
        L"/usr/lib/SeedNKey.so",
        L"Seed..NKey.dll",
    };
    for (const wchar_t* name : names) {
        SCOPED_TRACE(korr::String(name).toUtf8());
        XcpSeedAndKeyDLL library(name, folder);
        EXPECT_FALSE(library.isLoaded());
        std::uint8_t privileges = 0;
        EXPECT_EQ(exceptionText([&] { library.getAvailablePrivileges(&privileges); }),
                  "Seed & Key DLL does not contain XCP_GetAvailablePrivileges function");
        std::uint8_t key[4] = {};
        std::uint8_t keyLength = 4;
        EXPECT_EQ(exceptionText([&] { library.computeKeyFromSeed(1, 0, key, &keyLength, key); }),
                  "Seed & Key DLL does not contain XCP_ComputeKeyFromSeed function");
    }
    EXPECT_TRUE(XcpSeedAndKeyDLL::libraryPath(L"../Outside.dll", folder).empty());
    EXPECT_FALSE(XcpSeedAndKeyDLL::libraryPath(L"Missing.dll", folder).empty());
    // Without a folder nothing loads.
    EXPECT_FALSE(XcpSeedAndKeyDLL(L"SeedNKey.dll", korr::String()).isLoaded());
}

TEST_F(XcpSeedAndKeyLibrary, AFileThatIsNoLibraryLoadsNothingAndTheLogSaysWhy)
{
    korr::testing::writeFile(dir / "keys" / "Broken.so", "MZ this is no shared object");
    std::unique_ptr<XcpSeedAndKeyDLL> broken;
    const std::vector<std::string> lines = seedKeyLogLines(
        [&] { broken = std::make_unique<XcpSeedAndKeyDLL>(L"Broken.dll", folder); });
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_TRUE(seedKeyLogHas(lines, "cannot load " + (dir / "keys" / "Broken.so").string()));
    std::uint8_t privileges = 0;
    EXPECT_EQ(exceptionText([&] { broken->getAvailablePrivileges(&privileges); }),
              "Seed & Key DLL does not contain XCP_GetAvailablePrivileges function");

    const std::vector<std::string> refused =
        seedKeyLogLines([&] { XcpSeedAndKeyDLL(L"../Outside.dll", folder); });
    EXPECT_TRUE(seedKeyLogHas(refused, "refused"));
}

TEST_F(XcpSeedAndKeyLibrary, WrappersOwnTheirLoad)
{
    auto first = std::make_unique<XcpSeedAndKeyDLL>(L"SeedNKey.dll", folder);
    {
        // Wrappers that load nothing free nothing when they go.
        XcpSeedAndKeyDLL failed(L"Missing.dll", folder);
        XcpSeedAndKeyDLL refused(L"../SeedNKey.dll", folder);
        XcpSeedAndKeyDLL second(L"SeedNKey.dll", folder);
        EXPECT_TRUE(second.isLoaded());
    }
    std::uint8_t privileges = 0;
    EXPECT_EQ(first->getAvailablePrivileges(&privileges), 0);
    EXPECT_EQ(privileges, 0x15);
}

TEST_F(XcpSeedAndKeyLibrary, TheFolderIsASetting)
{
    korr::MemorySettings settings;
    EXPECT_EQ(XcpSeedAndKeyDLL::folder(settings), XcpSeedAndKeyDLL::defaultFolder());
    EXPECT_TRUE(XcpSeedAndKeyDLL::defaultFolder().toUtf8().ends_with("seed_and_key"));
    settings.setValue(XcpSeedAndKeyDLL::kFolderKey, korr::Variant(folder));
    EXPECT_EQ(XcpSeedAndKeyDLL::folder(settings), folder);
    EXPECT_EQ(korr::String(XcpSeedAndKeyDLL::kFolderKey).toUtf8(), "xcp/seed_and_key_folder");
    EXPECT_TRUE(XcpSeedAndKeyDLL(L"SeedNKey.dll", XcpSeedAndKeyDLL::folder(settings)).isLoaded());
}

} // namespace seed_and_key_tests
