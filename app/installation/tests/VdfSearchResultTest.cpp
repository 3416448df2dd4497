/*
 * Checks that a search result row can be built from nothing but a definition file's path, what its
 * tooltip says, how rows sort by file time and when a set of rows counts as identical. Tests that
 * need files write them into a temporary folder, some as real definitions and some as damaged
 * text, and construct rows from the paths. Rows go into a reference-counted model, and the checks
 * read either a row's fields or the model's cell text. The sort test lays a proxy over the model
 * and reads the order back through it.
 */
#include "app/installation/VdfSearchResult.h"

#include "app/installation/DefinitionSearchSort.h"
#include "app/installation/InstalledEcuModels.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/DefinitionFiles.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// A namespace of its own: the test files of the folder share unity batches.
namespace vdfsearchresulttest {
namespace {

namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using txcore::VdfSearchResult;
using txcore::VdfSearchResultsModel;

// The returned text is the same pathText form the file was saved under, so a test can compare it
// directly with the paths of a row.
String writeDefinition(const fs::path& path, const std::string& name)
{
    vellora::Vdf vdf;
    vdf.setName(String::fromUtf8(name));
    vdf.setIdentity(vellora::EcuIdentity::legacy(String::fromUtf8(name), "1.00"));
    vellora::saveVdfFile(vdf, pathText(path), 35);
    return pathText(path);
}

// Call this after the file is saved, since writing the file again would stamp a new time over this
// one.
void setTime(const String& path, fs::file_time_type time)
{
    fs::last_write_time(path.toUtf8(), time);
}

TEST(VdfSearchResultTest, ARowIsMadeFromThePathAloneReadableOrNot)
{
    korr::testing::TempDir dir;
    const String good = writeDefinition(dir / "good.vdf", "KX9");
    const String bad = pathText(dir / "bad.vdf");
    // The file exists and has bytes to hash; only its content is no definition.
    korr::testing::writeFile(bad.toUtf8(), "damaged");

    auto holder = korr::makeRC<VdfSearchResultsModel>();
    VdfSearchResultsModel& model = *holder;
    model.append(VdfSearchResult(good));
    model.append(VdfSearchResult(bad));
    const VdfSearchResult& row = model.at(0);
    EXPECT_EQ(row.originalPath, good);
    EXPECT_EQ(row.installPath, good);
    // This identity holds no FileSha1 entry, so the expected fingerprint is the hash of the file's
    // own bytes: 20 bytes of SHA-1 written as 40 hex digits.
    EXPECT_EQ(row.fingerprint, vellora::fileSha1Text(good));
    EXPECT_EQ(row.fingerprint.size(), 40u);
    EXPECT_GT(row.modifiedTime, 0);
    EXPECT_FALSE(row.dateText.empty());
    EXPECT_EQ(model.text(model.index(0, 0), korr::DisplayRole), "KX9");
    EXPECT_EQ(model.text(model.index(0, 1), korr::DisplayRole), row.dateText);
    EXPECT_EQ(model.text(model.index(0, 2), korr::DisplayRole), good);
    for (int column = 0; column < 3; ++column) // the installed definition's tooltip
        EXPECT_EQ(model.text(model.index(0, column), korr::SecondTextRole),
                  txcore::installedEcuTooltip(row));
    // An unreadable file still makes a row.
    EXPECT_EQ(model.text(model.index(1, 0), korr::DisplayRole), "Unknown");
    EXPECT_EQ(model.at(1).fingerprint, vellora::fileSha1Text(bad));
    EXPECT_EQ(model.columnTitle(1), "Date modified");
}

TEST(VdfSearchResultTest, TheTooltipNamesTheFileAsBothPathsAndItsDate)
{
    korr::testing::TempDir dir;
    const String good = writeDefinition(dir / "good.vdf", "KX9");
    const String bad = pathText(dir / "bad.vdf");
    korr::testing::writeFile(bad.toUtf8(), "damaged");
    for (const String& path : {good, bad}) {
        const VdfSearchResult row(path);
        const String tooltip = txcore::installedEcuTooltip(row);
        // The searched text spans both headings, so it also fixes their order and the blank line
        // between them.
        EXPECT_NE(tooltip.Find("Original Path:\n" + path + "\n\nInstalled Path:\n" + path + "\n"),
                  wxNOT_FOUND)
            << tooltip;
        // Stops the test on a zero time, because the next check formats that time as a date.
        ASSERT_NE(row.modified, 0);
        EXPECT_NE(tooltip.Find("\nModified date: " + txcore::installedDateText(row.modified)),
                  wxNOT_FOUND)
            << tooltip;
    }
}

TEST(VdfSearchResultTest, NewestFirstByTheFileTimeItselfWithinOneMinute)
{
    korr::testing::TempDir dir;
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24);
    auto holder = korr::makeRC<VdfSearchResultsModel>();
    VdfSearchResultsModel& model = *holder;
    // Added oldest in the middle: the order must come from the times.
    const char* names[] = {"mid.vdf", "old.vdf", "new.vdf"};
    // The times differ by 35 seconds at most, so an order taken from a text without seconds could
    // tie them.
    const int seconds[] = {20, 5, 40};
    for (int i = 0; i < 3; ++i) {
        // By name the files would come as mid, new, old or the reverse. Neither is the expected
        // order, so sorting on the name fails the test.
        const String path = writeDefinition(dir / names[i], names[i]);
        setTime(path, base + std::chrono::seconds(seconds[i]));
        model.append(VdfSearchResult(path));
    }
    auto proxy = korr::makeRC<korr::ModelProxySort>();
    proxy->setSourceModel(&model);
    // The model is both the source of the rows and the policy that orders them, hence the same
    // object twice.
    proxy->setSortPolicy(&model);
    txcore::sortDefinitionSearchResults(*proxy);
    std::vector<String> order;
    // Column 2 holds the full path; cutting it to the file name keeps the temporary folder out of
    // the comparison.
    for (int row = 0; row < proxy->rowCount(); ++row)
        order.push_back(fs::path(proxy->text(proxy->index(row, 2), korr::DisplayRole).toUtf8())
                            .filename()
                            .string());
    EXPECT_EQ(order, (std::vector<String>{"new.vdf", "mid.vdf", "old.vdf"}));
}

TEST(VdfSearchResultTest, ResultsAreIdenticalWhenEveryFingerprintEqualsTheFirst)
{
    struct Case
    {
        std::vector<std::string> fingerprints;
        bool identical;
    };
    // No rows and one row count as identical, as nothing differs from the first. The last case
    // shows that an empty fingerprint is not a wildcard: "a" against "" differs.
    const Case cases[] = {
        {{}, true},         {{"a"}, true}, {{"a", "a", "a"}, true}, {{"a", "a", "b"}, false},
        {{"a", ""}, false},
    };
    for (const Case& c : cases) {
        auto holder = korr::makeRC<VdfSearchResultsModel>();
        VdfSearchResultsModel& model = *holder;
        for (const std::string& f : c.fingerprints) {
            VdfSearchResult r;
            r.fingerprint = f;
            model.append(r);
        }
        // The count printed on failure points to the case; two cases have 3 fingerprints, and
        // there the expected value tells them apart.
        EXPECT_EQ(txcore::allResultsIdentical(model), c.identical) << c.fingerprints.size();
    }
}

TEST(VdfSearchResultTest, TheStoredDigestIsTheFingerprintWhenTheFileCarriesOne)
{
    korr::testing::TempDir dir;
    vellora::Vdf vdf;
    vdf.setName("KX9");
    vellora::EcuIdentity id = vellora::EcuIdentity::legacy("KX9", "1.00");
    // A made-up digest that does not come from the file's bytes, so finding it in the row shows
    // that it was read from the identity and not computed.
    id.setString("FileSha1", "0123456789abcdef0123456789abcdef01234567");
    vdf.setIdentity(id);
    const String path = pathText(dir / "d.vdf");
    vellora::saveVdfFile(vdf, path, 35);
    EXPECT_EQ(VdfSearchResult(path).fingerprint, "0123456789abcdef0123456789abcdef01234567");
}

} // namespace
} // namespace vdfsearchresulttest
