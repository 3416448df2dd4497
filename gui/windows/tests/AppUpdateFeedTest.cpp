/*
 * Checks how update information is read and judged: version texts become four comparable numbers,
 * feed XML fills an item, feed texts become an installer file name, and a file's SHA-256 is
 * compared with the announced one. The feed tests pass the item in by reference, so they also show
 * which fields the reader leaves alone. Just the digest test writes a file, in a temporary folder.
 */
#include "gui/windows/AppUpdateFeed.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace korr;

namespace {

struct VersionCase
{
    const char* text;
    AppUpdateVersion expected;
};

class VersionText : public ::testing::TestWithParam<VersionCase>
{};

// The text is streamed into the failure message because the test's own name carries nothing but an
// index.
TEST_P(VersionText, ReadsTheNumbersThatFitThePattern)
{
    EXPECT_EQ(AppUpdateVersion(String(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Reading stops where the text no longer fits, and the parts not reached stay 0. A blank before a
// number is skipped, so " 7. 8" gives 7 and 8, but one before a dot ends the reading, so "1 .2"
// gives just 1. Signs are accepted, a fifth number is ignored, and a number too large for int is
// held at INT_MAX while the parts after it are still read.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionText,
    ::testing::Values(VersionCase{"4.5.2.100", {4, 5, 2, 100}}, VersionCase{"4.6", {4, 6, 0, 0}},
                      VersionCase{"4.6-beta", {4, 6, 0, 0}}, VersionCase{"", {0, 0, 0, 0}},
                      VersionCase{"beta", {0, 0, 0, 0}}, VersionCase{"1.2.3.4.5", {1, 2, 3, 4}},
                      VersionCase{" 7. 8", {7, 8, 0, 0}}, VersionCase{"1..2", {1, 0, 0, 0}},
                      VersionCase{"-1.+2", {-1, 2, 0, 0}}, VersionCase{"1 .2", {1, 0, 0, 0}},
                      VersionCase{"99999999999.1", {INT_MAX, 1, 0, 0}},
                      VersionCase{"-99999999999", {INT_MIN, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<VersionCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so a text such as
        // "4.6-beta" could not serve as one.
        return "Case" + std::to_string(info.index);
    });

TEST(AppUpdateVersion, ComparesPartByPartFromTheFirst)
{
    const AppUpdateVersion running(String("4.5.2.100"));
    EXPECT_GT(AppUpdateVersion(String("4.6")), running);
    // The absent fourth part counts as 0, and 0 is below 100.
    EXPECT_LT(AppUpdateVersion(String("4.5.2")), running);
    EXPECT_GT(AppUpdateVersion(String("4.6-beta")), running);
    EXPECT_FALSE(AppUpdateVersion(String("4.5.2.100")) > running);
    EXPECT_GT(AppUpdateVersion(String("10.0")), AppUpdateVersion(String("9.9.9.9")));
    EXPECT_EQ(AppUpdateVersion(String("4.6.1.7")).shortText(), String("4.6.1"));
}

TEST(UpdateFeed, ReadsEveryFieldAndKeepsTheNotesAsMarkup)
{
    AppUpdateItem item;
    // The unknown element between two known ones must be skipped without disturbing the fields
    // after it.
    readUpdateItem(String("<?xml version=\"1.0\"?>\n<update><name>TXv4 Pro</name><extra>x</extra>"
                          "<version>4.6.1</version><installer>https://example.org/s.run</installer>"
                          "<sha256>ABCDEF</sha256><whats_new><p>New <b>maps</b></p></whats_new>"
                          "</update>"),
                   item);
    EXPECT_EQ(item.name, String("TXv4 Pro"));
    EXPECT_EQ(item.version, String("4.6.1"));
    EXPECT_EQ(item.installer, String("https://example.org/s.run"));
    EXPECT_EQ(item.sha256, String("ABCDEF"));
    // The writer's own spacing; the markup is what matters.
    EXPECT_TRUE(item.whatsNew.StartsWith("<p>")) << item.whatsNew;
    EXPECT_NE(item.whatsNew.find("<b>maps</b></p>"), String::npos) << item.whatsNew;
    EXPECT_TRUE(item.error.empty());
}

TEST(UpdateFeed, ReadsOnlyTheElementsThatAreThere)
{
    // Filled beforehand, so a field the reader clears or overwrites without being given an element
    // shows up.
    AppUpdateItem before;
    before.name = "old name";
    before.version = "1.0";
    before.installer = "https://example.org/old.run";
    before.sha256 = "old digest";
    before.whatsNew = "<p>old</p>";
    // Only an update element at the root counts: under a feed root neither a version nor a whole
    // nested update is taken, and that is no error.
    const struct
    {
        const char* feed;
        const char* version; // the other fields keep their old values
    } cases[] = {
        {"<update><version>5</version></update>", "5"},
        {"<update/>", "1.0"},
        {"<feed><version>9.9</version></feed>", "1.0"},
        {"<feed><update><version>9.9</version></update></feed>", "1.0"},
        {"", "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed);
        // A new copy for each case, so one feed's version cannot carry over into the next.
        AppUpdateItem item = before;
        readUpdateItem(String(c.feed), item);
        EXPECT_EQ(item.version, String(c.version));
        EXPECT_EQ(item.name, before.name);
        EXPECT_EQ(item.installer, before.installer);
        EXPECT_EQ(item.sha256, before.sha256);
        EXPECT_EQ(item.whatsNew, before.whatsNew);
    }

    // A fresh item without whats_new keeps empty notes and never is newer.
    AppUpdateItem fresh;
    readUpdateItem(String("<update><name>TX</name></update>"), fresh);
    EXPECT_TRUE(fresh.whatsNew.empty());
    AppUpdateItem none;
    readUpdateItem(String("<feed><version>9.9</version></feed>"), none);
    EXPECT_EQ(AppUpdateVersion(none.version), AppUpdateVersion());
}

TEST(UpdateFeed, RefusesTextThatIsNoXmlOrTooLarge)
{
    AppUpdateItem item;
    EXPECT_THROW(readUpdateItem(String("<update><name>x</update>"), item), Exception);
    // Well-formed XML whose blanks alone reach the limit, so the 17 characters of the two tags
    // take it over. The message checked below tells this refusal from a parse error.
    const String huge = String("<update>") + String(kMaxUpdateFeedChars, L' ') + "</update>";
    try {
        readUpdateItem(huge, item);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("The update feed is too large."));
    }
}

// Expanded, the first feed's b would be ten times the ten letters of a, 100 characters from a
// short reference, and further levels would multiply that again. The second would bring a local
// file's content into the item.
TEST(UpdateFeed, RefusesDeclarationsOfADocumentType)
{
    // Growing entities and one naming a local file: refused, and nothing of
    // the feed is taken.
    const char* feeds[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE update [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<update><name>&b;</name><version>1</version><whats_new><p>&b;</p></whats_new></update>",
        "<?xml version=\"1.0\"?><!DOCTYPE update [<!ENTITY f SYSTEM \"file:///etc/hostname\">]>"
        "<update><name>&f;</name><version>1</version><whats_new>&f;</whats_new></update>",
    };
    for (const char* feed : feeds) {
        SCOPED_TRACE(feed);
        AppUpdateItem item;
        EXPECT_THROW(readUpdateItem(String(feed), item), Exception);
        // An exception alone would not do: fields stored before the refusal would stay in the
        // caller's item.
        EXPECT_TRUE(item.name.empty() && item.version.empty() && item.whatsNew.empty());
    }
}

// Characters outside the permitted set vanish without a substitute, so slashes go while the dots
// of "../../etc/x" stay and leave "....etcx". Runs of blanks are judged in the text as given,
// which is why removing a hyphen can leave two blanks side by side.
TEST(InstallerFileName, KeepsLettersDigitsDotsAndSingleBlanks)
{
    EXPECT_EQ(installerFileName(String("TXv4  Pro"), String("4.6.1")),
              String("Setup TXv4 Pro 4.6.1 Update.run"));
    // A hyphen between two blanks goes, both blanks stay.
    EXPECT_EQ(installerFileName(String("TX - Pro"), String("4.6")),
              String("Setup TX  Pro 4.6 Update.run"));
    // Nothing of a path survives.
    EXPECT_EQ(installerFileName(String("../../etc/x"), String("1/2\\3")),
              String("Setup ....etcx 123 Update.run"));
}

TEST(InstallerDigest, NeedsADigestAndMatchesInAnyCase)
{
    AppUpdateItem item;
    // Too short for a digest, and answered with the same message as a field that is not set.
    item.sha256 = String("abc");
    try {
        requireInstallerDigest(item);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("Update did not have sha256 field set"));
    }
    // 64 hexadecimal digits, the length of a SHA-256 in text. Only the form is judged here, as no
    // file is involved yet.
    item.sha256 = String(64, L'a');
    EXPECT_NO_THROW(requireInstallerDigest(item));

    const korr::testing::TempDir folder;
    korr::testing::writeFile(folder / "installer.run", "abc");
    const String digest = fileSha256Text(String::fromUtf8((folder / "installer.run").string()));
    // The well-known SHA-256 of the three bytes "abc", so the result is held against an outside
    // reference.
    EXPECT_EQ(digest, String("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(sameDigest(
        digest, String("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD")));
    EXPECT_FALSE(sameDigest(digest, String(64, L'0')));
    // Equal as texts, yet no match: a missing digest must not confirm anything.
    EXPECT_FALSE(sameDigest(String(), String()));
}

} // namespace
