// The per-user key of the default password: made once, private to the user,
// and refused in any other form.
#include "app/settings/PasswordKey.h"

#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

korr::String folderText(const korr::testing::TempDir& dir)
{
    return korr::String(dir.path().wstring());
}

void writePrivate(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace

TEST(PasswordKey, MadeOnceAtRandomAndPrivate)
{
    korr::testing::TempDir a, b;
    EXPECT_FALSE(korr::passwordKey(folderText(a), false)) << "nothing is made unless asked";
    EXPECT_FALSE(fs::exists(a / "password.key"));

    const auto first = korr::passwordKey(folderText(a), true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key.size(), 38u);
    EXPECT_EQ(first->key.front(), '{');
    EXPECT_EQ(first->key.back(), '}');
    EXPECT_EQ(fs::status(a / "password.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const auto again = korr::passwordKey(folderText(a), true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->key, first->key);
    EXPECT_EQ(again->iv, first->iv);

    const auto other = korr::passwordKey(folderText(b), true);
    ASSERT_TRUE(other);
    EXPECT_NE(other->key, first->key);
}

TEST(PasswordKey, AKeyFileInAnyOtherFormIsRefusedAndLeftAlone)
{
    korr::testing::TempDir source;
    ASSERT_TRUE(korr::passwordKey(folderText(source), true));
    const std::string good = korr::testing::readFile(source / "password.key");

    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"open to others",
         [&](const fs::path& p) {
             writePrivate(p, good);
             fs::permissions(p, fs::perms::group_read, fs::perm_options::add);
         }},
        {"a link to a good key",
         [&](const fs::path& p) { fs::create_symlink(source / "password.key", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        // Opening a pipe must not wait for a writer.
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"too short", [&](const fs::path& p) { writePrivate(p, good.substr(0, 20)); }},
        {"no hex vector",
         [&](const fs::path& p) { writePrivate(p, good.substr(0, 39) + "ZZZZZZZZZZZZZZZZ\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::testing::TempDir dir;
        const fs::path key = dir / "password.key";
        c.make(key);
        const fs::file_status before = fs::symlink_status(key);
        EXPECT_FALSE(korr::passwordKey(folderText(dir), false));
        EXPECT_FALSE(korr::passwordKey(folderText(dir), true)) << "never replaced";
        EXPECT_EQ(fs::symlink_status(key).type(), before.type());
    }
}
