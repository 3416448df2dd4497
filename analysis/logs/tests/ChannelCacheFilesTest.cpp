// The cache folder of a log and the cache files of its channels: the hash of
// the path's UTF-16 units, the file name, and names that stay inside the
// folder.
#include "analysis/logs/ChannelCacheFiles.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/crypto/Gost3411.h"
#include "core/runtime/files/Files.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace channelcachefilestest {

using korr::String;

// The digest words of the bytes, as the folder name writes them.
std::string digestWords(const std::vector<std::uint8_t>& bytes)
{
    korr::Gost3411 hash;
    hash.update(bytes.data(), bytes.size());
    std::uint8_t digest[32];
    hash.final(digest);
    std::uint32_t words[8];
    // Four digest bytes join into one word, lowest byte first: 01 02 03 04 give 0x04030201. The
    // top byte is cast to unsigned before its shift, since a value from 0x80 up would otherwise
    // run into the sign bit of an int.
    for (int i = 0; i < 8; ++i)
        words[i] = digest[4 * i] | digest[4 * i + 1] << 8 | digest[4 * i + 2] << 16 |
                   std::uint32_t(digest[4 * i + 3]) << 24;
    return korr::Gost3411::digestText(words).toStdString();
}

TEST(ChannelCacheFiles, TheFolderIsNamedAfterTheHashOfThePathsUtf16UnitsAndItsFileName)
{
    // "/l/é𝄞.qlo": one unit for é, a surrogate pair for the clef, each unit
    // low byte first.
    const String path = String::fromUtf8("/l/\xC3\xA9\xF0\x9D\x84\x9E.qlo");
    // Ten units make twenty bytes. The clef is U+1D11E, stored as D834 DD1E, and no terminating
    // zero unit takes part in the hash.
    const std::vector<std::uint8_t> units = {'/',  0,    'l', 0, '/', 0, 0xE9, 0, 0x34, 0xD8,
                                             0x1E, 0xDD, '.', 0, 'q', 0, 'l',  0, 'o',  0};
    const std::string name = lumo::channelCacheFolderName(path).toStdString();
    // The hash covers the whole path, while just the part after the last slash follows the dash,
    // as UTF-8.
    EXPECT_EQ(name, digestWords(units) + "-\xC3\xA9\xF0\x9D\x84\x9E.qlo");
    // Eight uppercase hexadecimal words without leading zeros, parted by spaces; a word of zero is
    // written as a single 0.
    EXPECT_TRUE(std::regex_match(
        name, std::regex("([1-9A-F][0-9A-F]{0,7}|0)( ([1-9A-F][0-9A-F]{0,7}|0)){7}-.*")))
        << name;

    // Equal file names in different folders must not share a cache.
    EXPECT_NE(lumo::channelCacheFolderName(String("/a/run.qlo")),
              lumo::channelCacheFolderName(String("/b/run.qlo")));
    EXPECT_TRUE(lumo::channelCacheFolderName(String()).empty());
    EXPECT_TRUE(lumo::channelCacheFolder(String()).empty());
    // A control character of the file name does not reach the folder name.
    const std::string withControl =
        lumo::channelCacheFolderName(String::fromUtf8("/x/a\nb\x7F.qlo")).toStdString();
    // Hash words hold no dash, so the first dash found is the one before the file name.
    EXPECT_EQ(withControl.substr(withControl.find('-')), "-a_b_.qlo");
}

TEST(ChannelCacheFiles, TheFolderLiesInTheCacheFolderOfTheApplicationData)
{
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir.path()));
    const String path("/logs/run 1.qlo");
    const String folder = lumo::channelCacheFolder(path);
    const std::filesystem::path expected =
        dir.path() / "KORR" / "TXv4" / "cache" / lumo::channelCacheFolderName(path).toStdString();
    EXPECT_EQ(folder.toStdString(), expected.string());
    // The test makes no folder itself, so asking for the path has to create it.
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST(ChannelCacheFiles, ChannelFileNamesStayInsideTheFolder)
{
    // Forbidden characters are replaced one for one, so the length stays. The names . and .. would
    // mean the folder itself and its parent, so their dots are replaced, while ... is an ordinary
    // name and stays. An empty channel name still needs a file, named _.
    struct Case
    {
        const char* channel;
        const char* file;
    } cases[] = {
        {"A/B:C", "A_B_C"},
        {"\"*/:<>?\\|", "_________"},
        {"Engine Spd", "Engine Spd"},
        {".", "_"},
        {"..", "__"},
        {"...", "..."},
        {"a\tb\x1F", "a_b_"},
        {"", "_"},
    };
    const String folder("/cache/F");
    for (const Case& c : cases)
        EXPECT_EQ(lumo::channelCacheFile(folder, String(c.channel)).toStdString(),
                  std::string("/cache/F/") + c.file)
            << c.channel;
    EXPECT_TRUE(lumo::channelCacheFile(String(), String("A")).empty());
}

TEST(ChannelCacheFiles, NamesTooLongForAFileSystemAreShortenedApart)
{
    const std::string longA(300, 'a');
    // Differs from longA just in its last character, so cutting alone would give both the same
    // file.
    const std::string longB = std::string(299, 'a') + "b";
    const std::string a = lumo::channelCacheFileName(String(longA)).toStdString();
    const std::string b = lumo::channelCacheFileName(String(longB)).toStdString();
    EXPECT_LE(a.size(), 255u);
    EXPECT_EQ(a.substr(0, 61), std::string(60, 'a') + "~") << "the beginning, then the hash";
    // 60 kept characters, the tilde and 8 more for the hash.
    EXPECT_EQ(a.size(), 69u);
    EXPECT_NE(a, b) << "two long names with one beginning";
    // Multi-byte characters count by their UTF-8 bytes: 128 of "é" take 256.
    std::string accents;
    for (int i = 0; i < 128; ++i)
        accents += "\xC3\xA9";
    EXPECT_LE(lumo::channelCacheFileName(String::fromUtf8(accents)).toUtf8().size(), 255u);
    const std::string fits(255, 'x');
    EXPECT_EQ(lumo::channelCacheFileName(String(fits)).toStdString(), fits);

    // The hash words can take up to 71 characters before the dash, and the file name alone has
    // 304, so it is shortened here too.
    const std::string folder =
        lumo::channelCacheFolderName(String("/logs/" + longA + ".qlo")).toStdString();
    EXPECT_LE(folder.size(), 255u);
    EXPECT_NE(folder.find("-" + std::string(60, 'a') + "~"), std::string::npos) << folder;
}

} // namespace channelcachefilestest
