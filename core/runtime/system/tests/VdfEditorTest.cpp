/*
 * Checks how the edit command registered for a file type is read, split into arguments and started
 * as a program. The fixture points the registry at a temporary folder, and the tests write the
 * command they need under the classes root before calling the functions under test. After a
 * command changes, resetVdfEditCommand is called before hasVdfEditor or editVdf is used, while
 * readVdfEditCommand is called without it.
 */
#include "core/runtime/system/VdfEditor.h"

#include "core/foundation/base/WinApiException.h"

#include "platform/registry/Registry.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using korr::String;
namespace platform = korr::platform;

namespace {

class VdfEditCommand : public ::testing::Test
{
protected:
    // A null text creates the key but writes no value. When the ASSERT fails it leaves only this
    // function, and the calling test carries on.
    void setCommand(const wchar_t* path, const std::wstring* text)
    {
        platform::RegKey key = 0;
        ASSERT_EQ(platform::regCreateKey(platform::HKEY_CLASSES_ROOT, path,
                                         platform::KEY_ALL_ACCESS, key),
                  0u);
        if (text)
            platform::regSetString(key, L"", *text);
        platform::regCloseKey(key);
    }

    // Must stay ahead of registry_, which takes its path from here while being built. Destruction
    // runs in reverse, so registry_ goes first.
    korr::testing::TempDir dir_;
    const platform::RegistryFolderScope registry_{dir_.path().string()};
};

} // namespace

TEST_F(VdfEditCommand, EmptyWithoutAnEditVerbOrItsValue)
{
    EXPECT_EQ(korr::readVdfEditCommand(), L"");
    // The file type knows other verbs only.
    const std::wstring open = L"viewer \"%1\"";
    setCommand(L"Vdf File\\shell\\open\\command", &open);
    EXPECT_EQ(korr::readVdfEditCommand(), L"");
    korr::resetVdfEditCommand();
    EXPECT_FALSE(korr::hasVdfEditor());
    // With no command registered the call quietly does nothing; a command that is registered but
    // cannot be started throws instead, as the last test shows.
    EXPECT_NO_THROW(korr::editVdf(L"/d/a.vdf"));
    korr::resetVdfEditCommand();
    // The verb's key without a default value.
    setCommand(L"Vdf File\\shell\\edit\\command", nullptr);
    EXPECT_EQ(korr::readVdfEditCommand(), L"");
    // A number is no command.
    platform::RegKey key = 0;
    platform::regOpenKey(platform::HKEY_CLASSES_ROOT, L"Vdf File\\shell\\edit\\command",
                         platform::KEY_ALL_ACCESS, key);
    // Uses the same value name as setCommand, so the number sits where the command text would be.
    platform::regSetDword(key, L"", 7);
    platform::regCloseKey(key);
    EXPECT_EQ(korr::readVdfEditCommand(), L"");
}

TEST_F(VdfEditCommand, ReadsTheDefaultValueOfTheEditVerb)
{
    const std::wstring edit = L"\"/opt/def edit/bin/edit\" --file \"%1\"";
    setCommand(L"Vdf File\\shell\\edit\\command", &edit);
    EXPECT_EQ(korr::readVdfEditCommand(), String(edit));
}

// The path must go in after the command is split. Putting /d/my defs/a b.vdf into edit %1 first
// and then splitting at blanks would give four arguments, not the expected two.
TEST(VdfEditArguments, ThePathIsOneArgumentWhateverItHolds)
{
    struct Case
    {
        const wchar_t* command;
        const wchar_t* path;
        std::vector<String> arguments;
    };
    const Case cases[] = {
        {L"", L"/d/a.vdf", {}},
        {L"edit \"%1\"", L"/d/a.vdf", {L"edit", L"/d/a.vdf"}},
        // Unquoted placeholder, blanks in the path: still one argument.
        {L"edit %1", L"/d/my defs/a b.vdf", {L"edit", L"/d/my defs/a b.vdf"}},
        // Shell and splitter syntax in the path stays text.
        {L"edit -n \"%1\"",
         L"/d/x\"; rm -rf ~; \".vdf",
         {L"edit", L"-n", L"/d/x\"; rm -rf ~; \".vdf"}},
        {L"edit %1", L"/d/$(reboot) `id` %2.vdf", {L"edit", L"/d/$(reboot) `id` %2.vdf"}},
        // The lowest placeholder takes the path; a path holding "%1" is not
        // replaced again.
        {L"\"/opt/my edit/edit\" --open=%1",
         L"/d/%1.vdf",
         {L"/opt/my edit/edit", L"--open=/d/%1.vdf"}},
        {L"edit %0", L"/d/a.vdf", {L"edit", L"/d/a.vdf"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::vdfEditArguments(c.command, c.path), c.arguments) << String(c.command);
}

TEST_F(VdfEditCommand, EditStartsTheEditorWithThePathAsItsArgument)
{
    // touch creates the file named by its argument, so the file's existence proves that the path
    // arrived whole.
    const std::wstring edit = L"\"/usr/bin/touch\" \"%1\"";
    setCommand(L"Vdf File\\shell\\edit\\command", &edit);
    korr::resetVdfEditCommand();
    ASSERT_TRUE(korr::hasVdfEditor());
    const std::filesystem::path file = dir_.path() / "my defs; touch injected" / "a b.vdf";
    // touch makes no missing folders, so the parent has to exist beforehand.
    std::filesystem::create_directories(file.parent_path());
    korr::editVdf(korr::String::fromUtf8(file.string()));
    // The editor is a separate process that may finish after editVdf returns, so this polls for up
    // to 200 times 25 ms, or 5 seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "injected"));
    EXPECT_FALSE(std::filesystem::exists("injected"));

    // An editor that cannot be started is reported, not passed over.
    const std::wstring missing = L"/nonexistent-editor-of-the-test %1";
    setCommand(L"Vdf File\\shell\\edit\\command", &missing);
    korr::resetVdfEditCommand();
    EXPECT_THROW(korr::editVdf(korr::String::fromUtf8(file.string())), korr::WinApiException);
    korr::resetVdfEditCommand();
}
