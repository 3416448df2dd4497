// The lock files of named mutexes and the help-generation switch.
#include "app/startup/NamedMutex.h"

#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using korr::String;
using korr::startup::NamedMutex;
using korr::startup::readHelpGenSetting;
namespace fs = std::filesystem;

namespace {

TEST(HelpGenSetting, theLockWinsAndTheVariableIsReadAsABool)
{
    const struct
    {
        const char* value;
        bool lockHeld;
        bool on;
        bool ignored;
    } cases[] = {
        {nullptr, false, false, false}, {"no", false, false, false},
        {"0", false, false, false},     {"1", false, true, false},
        {"yes", false, true, false},    {" TRUE ", false, true, false},
        {"42", false, true, false},     {"maybe", false, false, true},
        {"", false, false, true},       {"no", true, true, false},
        {nullptr, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + (c.lockHeld ? " held" : ""));
        const auto setting = readHelpGenSetting(c.value, c.lockHeld);
        EXPECT_EQ(setting.on, c.on);
        EXPECT_EQ(setting.ignored.has_value(), c.ignored);
    }
}

struct RuntimeFolder : ::testing::Test
{
    RuntimeFolder()
    {
        const char* value = std::getenv("XDG_RUNTIME_DIR");
        if (value)
            saved = value;
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    }
    ~RuntimeFolder() override
    {
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    korr::testing::TempDir dir;
    std::optional<std::string> saved;
};

TEST_F(RuntimeFolder, twoHoldersShareTheLockAndItGoesWithThem)
{
    const String name("TXv4Mutex");
    EXPECT_FALSE(NamedMutex::heldElsewhere(name));
    std::optional<NamedMutex> first = NamedMutex::create(name);
    std::optional<NamedMutex> second = NamedMutex::create(name);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(fs::exists(dir / "TXv4Mutex.lock"));
    EXPECT_TRUE(NamedMutex::heldElsewhere(name));
    first.reset();
    EXPECT_TRUE(NamedMutex::heldElsewhere(name));
    second.reset();
    // The file stays; nobody holds it.
    EXPECT_FALSE(NamedMutex::heldElsewhere(name));
}

TEST_F(RuntimeFolder, noUsableFolderOrNameGivesNoLock)
{
    fs::create_symlink(dir / "elsewhere", dir / "planted.lock");
    EXPECT_FALSE(NamedMutex::create(String("planted")));
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_FALSE(NamedMutex::create(String("a/b")));
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_TRUE(NamedMutex::pathOf(String("TXv4Mutex")).IsEmpty());
    EXPECT_FALSE(NamedMutex::create(String("TXv4Mutex")));
    EXPECT_FALSE(NamedMutex::heldElsewhere(String("TXv4Mutex")));
}

} // namespace
