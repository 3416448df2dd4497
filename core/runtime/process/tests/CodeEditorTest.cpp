#include "core/runtime/process/CodeEditor.h"

#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <wx/utils.h>

using korr::String;
namespace fs = std::filesystem;

namespace {

// PATH set to one folder for the life of the object.
class PathOverride
{
public:
    explicit PathOverride(const fs::path& folder)
    {
        had_ = wxGetEnv("PATH", &old_);
        wxSetEnv("PATH", wxString(folder.wstring()));
    }
    ~PathOverride()
    {
        if (had_)
            wxSetEnv("PATH", old_);
        else
            wxUnsetEnv("PATH");
    }

private:
    bool had_ = false;
    wxString old_;
};

// A stand-in editor named "code" that writes its arguments, one a line.
class FakeEditor
{
public:
    FakeEditor() : path_(dir_.path())
    {
        std::ofstream(dir_ / "code")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out().string() << ".part'\n/bin/mv '"
            << out().string() << ".part' '" << out().string() << "'\n";
        fs::permissions(dir_ / "code", fs::perms::owner_all);
    }
    fs::path out() const { return dir_ / "args.txt"; }
    // The arguments of the next run, waiting a bounded time for them.
    std::string arguments()
    {
        if (!korr::testing::waitUntil([this] { return fs::exists(out()); }))
            return {};
        std::string text = korr::testing::readFile(out());
        fs::remove(out());
        return text;
    }
    String path() const { return String((dir_ / "code").wstring()); }

private:
    korr::testing::TempDir dir_;
    PathOverride path_;
};

} // namespace

TEST(CodeEditor, WithoutAnEditorNothingStarts)
{
    korr::testing::TempDir empty;
    PathOverride path(empty.path());
    EXPECT_EQ(korr::codeEditorPath(), String());
    EXPECT_FALSE(korr::openInCodeEditor(String("/tmp/a.txt"), 3, 4));
}

TEST(CodeEditor, LineAndColumnFollowTheFileInOneArgument)
{
    FakeEditor editor;
    EXPECT_EQ(korr::codeEditorPath(), editor.path());
    const struct
    {
        int line, column;
        const char* expected;
    } cases[] = {
        {-1, 5, "-g\n/src/a b.js\n"},
        {12, -1, "-g\n/src/a b.js:12\n"},
        {12, 7, "-g\n/src/a b.js:12:7\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(korr::openInCodeEditor(String("/src/a b.js"), c.line, c.column));
        EXPECT_EQ(editor.arguments(), c.expected);
    }
}

// The editor gets the name as one argument: quotes, shell syntax and a
// leading dash reach it as text.
TEST(CodeEditor, FileNamesNeverBecomeCommandsOrOptions)
{
    FakeEditor editor;
    ASSERT_TRUE(korr::openInCodeEditor(String("x\" & touch pwned & \"$(id).js"), 1, -1));
    EXPECT_EQ(editor.arguments(), "-g\nx\" & touch pwned & \"$(id).js:1\n");
    ASSERT_TRUE(korr::openInCodeEditor(String("--disable-extensions"), -1, -1));
    EXPECT_EQ(editor.arguments(), "-g\n./--disable-extensions\n");
}
