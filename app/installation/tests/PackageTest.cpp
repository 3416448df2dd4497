// Packages written and read back: the entries and their order, identities
// old and new, the action flags, sealed passwords, files listed twice, files
// that cannot be read, names that may not reach the disk, tab-buttons sets
// and backups.
#include "app/installation/Package.h"
#include "app/installation/TxPackage.h"
#include "app/installation/testsupport/FakePackageHost.h"

#include "core/foundation/compression/Compression.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/settings/Settings.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <sys/stat.h>

namespace txcore {
namespace {

namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using korr::testing::readFile;
using korr::testing::writeFile;

// Lists the entries in archive order. An archive that does not open gives the same empty list as
// one without entries.
std::vector<std::string> entryNames(const fs::path& path)
{
    korr::ZipReader reader;
    std::vector<std::string> names;
    if (!reader.open(pathText(path)))
        return names;
    korr::ZipEntryInfo info;
    (void)reader.findEntry(
        [&](const korr::ZipEntryInfo& entry) {
            names.push_back(entry.name.toUtf8());
            // Turning each entry down makes findEntry() go on to the next, so the search serves as
            // a walk over the whole archive.
            return false;
        },
        info);
    return names;
}

// Failures come back as marker texts instead of stopping the test, so a comparison with the
// expected content shows whether the archive or the entry was the trouble.
std::string entryText(const fs::path& path, const std::string& name)
{
    korr::ZipReader reader;
    if (!reader.open(pathText(path)))
        return "<no archive>";
    korr::ZipEntryInfo info;
    const auto index = reader.findEntry(
        [&](const korr::ZipEntryInfo& entry) { return entry.name.toUtf8() == name; }, info);
    std::ostringstream out;
    if (index < 0 || !reader.extractTo(index, out, 1 << 20))
        return "<no entry>";
    return out.str();
}

// A zip whose entries are named by the test.
void writeRawArchive(const fs::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    korr::ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(path)));
    for (const auto& [name, bytes] : entries)
        ASSERT_TRUE(writer.addBuffer(bytes.data(), bytes.size(), String::fromUtf8(name),
                                     korr::ZipFileTime()));
    ASSERT_TRUE(writer.close());
}

// DefinitionType is part of the identity and must survive the round trip for the equality checks
// to hold. A package without an "identity" entry reads back as "vdf" instead.
vellora::EcuIdentity identity(const std::string& name, const std::string& version)
{
    vellora::EcuIdentity id;
    id.setString("Name", name);
    id.setString("Version", version);
    id.setString("DefinitionType", "vdfx");
    return id;
}

class PackageTest : public ::testing::Test
{
protected:
    fs::path file(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir / name;
        writeFile(path, bytes);
        return path;
    }

    korr::testing::TempDir dir;
    fs::path target = dir / "out.txpkg";
};

// The files are added in exactly the reverse of the order expected in the archive: create() fixes
// the folder sequence, not the calls. Reading back goes through a second Package, so nothing the
// writer keeps in memory can help.
TEST_F(PackageTest, WritesEveryFolderInOrderAndReadsItBack)
{
    Package package;
    package.setIdentity(identity("M1", "1.02"));
    package.setEraseCal(true);
    package.setConvertCal(false);
    package.addAspect(pathText(file("a.asp", "aspect")));
    package.addColourScheme(pathText(file("colours.qcm", "qcm")));
    package.addDefaultTabs(pathText(file("default.qxt", "tabs")));
    package.addConversionTemplate(pathText(file("t.cvt", "cvt")));
    package.addCalibration(pathText(file("c.cal", "cal")));
    package.addFirmware(pathText(file("f.fin", "fin")));
    package.addVdfInstall(pathText(file("d.vdfx", "defx")));
    package.addVdf(pathText(file("d.vdf", "def")));
    package.addPassword(L"secret");
    package.create(pathText(target));

    // The identity entries come first and the sealed passwords last. "properties" is present here,
    // where action flags were set, and absent from a package that sets none.
    EXPECT_EQ(entryNames(target),
              (std::vector<std::string>{"identity", "name", "version", "properties", "vdf\\d.vdf",
                                        "vdf_install\\d.vdfx", "fin\\f.fin", "cal\\c.cal",
                                        "conv\\t.cvt", "default_tabs\\default.qxt",
                                        "qcm\\colours.qcm", "aspect\\a.asp", "control"}));
    EXPECT_EQ(entryText(target, "name"), "M1");
    EXPECT_EQ(entryText(target, "version"), "1.02");
    EXPECT_EQ(entryText(target, "fin\\f.fin"), "fin");
    // The password is not in the archive in clear.
    EXPECT_EQ(entryText(target, "control").find("secret"), std::string::npos);

    Package read;
    read.open(pathText(target));
    EXPECT_EQ(read.identity(), identity("M1", "1.02"));
    EXPECT_TRUE(read.eraseCal());
    EXPECT_FALSE(read.convertCal());
    EXPECT_FALSE(read.forceVerifyEcuInfo());
    EXPECT_TRUE(read.hasFirmware());
    EXPECT_TRUE(read.hasVdf());
    EXPECT_TRUE(read.hasConversionTemplates());
    EXPECT_TRUE(read.hasDefaultTabs());
    EXPECT_TRUE(read.hasColourSchemes());
    EXPECT_FALSE(read.hasTabButtons());
    EXPECT_FALSE(read.isBackup());
    EXPECT_EQ(read.readText("cal\\c.cal"), L"cal");
    EXPECT_EQ(read.readText("missing"), L"");
    EXPECT_EQ(read.passwords(), (std::vector<String>{L"secret"}));
    EXPECT_EQ(Package::identityText(pathText(target)), L"M1 1.02");
}

TEST_F(PackageTest, OlderPackagesAndMissingEntries)
{
    // Without an "identity" entry the identity is put together from "name" and "version", and
    // DefinitionType is filled in as "vdf".
    writeRawArchive(target, {{"name", "OLD"}, {"version", "0.9"}, {"vdf_install\\x.vdf", "d"}});
    Package legacy;
    legacy.open(pathText(target));
    EXPECT_EQ(legacy.identity().stringValue("Name"), "OLD");
    EXPECT_EQ(legacy.identity().stringValue("Version"), "0.9");
    EXPECT_EQ(legacy.identity().stringValue("DefinitionType"), "vdf");
    // No "properties": every action is off.
    EXPECT_FALSE(legacy.eraseCal());
    EXPECT_FALSE(legacy.convertCal());
    EXPECT_FALSE(legacy.forceVerifyEcuInfo());
    // Install-only definitions count as definitions.
    EXPECT_TRUE(legacy.hasVdf());
    EXPECT_TRUE(legacy.passwords().empty());

    // Unparsable properties do not make open() fail; the flags stay off. With no name or version
    // either, the identity is empty and its text becomes "Unknown".
    writeRawArchive(target, {{"properties", "not json"}});
    Package damaged;
    damaged.open(pathText(target));
    EXPECT_TRUE(damaged.identity().empty());
    EXPECT_FALSE(damaged.eraseCal());
    EXPECT_EQ(Package::identityText(pathText(target)), L"Unknown");

    // Nothing at all: an archive without entries.
    Package empty;
    empty.create(pathText(target));
    EXPECT_TRUE(entryNames(target).empty());
}

TEST_F(PackageTest, NotAnArchive)
{
    const fs::path bogus = file("bogus.txpkg", "this is no zip");
    Package package;
    try {
        package.open(pathText(bogus));
        FAIL() << "opened";
    } catch (const PackageException& e) {
        EXPECT_EQ(e.message(), String(L"Package: Failed to open archive: ") + pathText(bogus));
    }
    try {
        package.create(pathText(dir / "no such folder" / "p.txpkg"));
        FAIL() << "created";
    } catch (const PackageException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Package: Failed to create file: "));
    }
}

// The first folder means the first in archive order, not the first call. The file is added as
// firmware before it is added as an installable definition, but vdf_install is written ahead of
// fin and so keeps it.
TEST_F(PackageTest, AFileListedTwiceIsStoredOnceUnderTheFirstFolder)
{
    const String shared = pathText(file("both.vdf", "def"));
    Package package;
    package.addFirmware(shared);
    package.addVdfInstall(shared);
    package.addVdfInstall(shared);
    package.create(pathText(target));
    EXPECT_EQ(entryNames(target), (std::vector<std::string>{"vdf_install\\both.vdf"}));
}

TEST_F(PackageTest, PasswordsComeBackByteForByte)
{
    // Non-ASCII text, a blank, a long line spanning many cipher blocks.
    const std::vector<std::string> passwords = {"Größe€", "with blank", std::string(100, 'x'),
                                                std::string("\x01\xff", 2)};
    Package package;
    for (const std::string& password : passwords)
        package.addPasswordBytes(password);
    package.create(pathText(target));

    const std::string control = entryText(target, "control");
    // One line for each of the four passwords, each closed by a line break. The sealed form must
    // not contain breaks of its own, or reading would split a password in two; the 100-character
    // one would show that.
    EXPECT_EQ(std::count(control.begin(), control.end(), '\n'), 4);
    EXPECT_EQ(control.back(), '\n');

    Package read;
    read.open(pathText(target));
    // Compared as bytes because \x01\xff is not valid UTF-8 and might not survive a conversion to
    // text. The first password is checked as text as well.
    EXPECT_EQ(read.passwordBytes(), passwords);
    EXPECT_EQ(read.passwords()[0], String::fromUtf8("Größe€"));

    // Under another key the lines open to nothing they were.
    Package other("{00000000-0000-0000-0000-000000000000}");
    other.open(pathText(target));
    EXPECT_NE(other.passwordBytes(), passwords);
}

TEST_F(PackageTest, TheKeyComesFromItsSettingOrTheDefault)
{
    korr::Settings settings;
    EXPECT_EQ(packageKey(settings), kDefaultPackageKey);
    EXPECT_EQ(std::string(kDefaultPackageKey).size(), 38u);
    settings.setValue(kPackageKeySetting, String(L""));
    EXPECT_EQ(packageKey(settings), kDefaultPackageKey);
    const std::string own = "{11111111-2222-3333-4444-555555555555}";
    settings.setValue(kPackageKeySetting, String::fromUtf8(own));
    EXPECT_EQ(packageKey(settings), own);

    // Written under one key, read under the same.
    Package package(own);
    package.addPasswordBytes("pw");
    package.create(pathText(target));
    Package read(packageKey(settings));
    read.open(pathText(target));
    EXPECT_EQ(read.passwordBytes(), (std::vector<std::string>{"pw"}));
}

TEST_F(PackageTest, DamagedPasswordLinesAreLeftOut)
{
    Package package;
    package.addPasswordBytes("kept");
    package.create(pathText(target));
    const std::string good = entryText(target, "control");
    // Three bad lines, one of them blank, stand ahead of the good one. Each is skipped by itself,
    // so a damaged line costs its own password, while open() and the lines after it still work.
    writeRawArchive(target, {{"control", "!!!!\nQUJD\n\n" + good}});
    Package read;
    read.open(pathText(target));
    EXPECT_EQ(read.passwordBytes(), (std::vector<std::string>{"kept"}));
}

TEST_F(PackageTest, AFileThatCannotBeReadFailsThePackage)
{
    const fs::path before = file("out.txpkg", "the old package");
    Package package;
    package.setIdentity(identity("M1", "1.00"));
    // This file was never written. addFirmware() takes the path without complaint; the failure
    // comes out of create(), which is about to replace the old package at the same path.
    const String missing = pathText(dir / "gone.fin");
    package.addFirmware(missing);
    try {
        package.create(pathText(target));
        FAIL() << "created without its firmware";
    } catch (const PackageException& e) {
        EXPECT_EQ(e.message(), String(L"Failed to add ") + missing + L" to the package.");
    }
    // Nothing half-written replaced the old file, nothing was left beside it.
    EXPECT_EQ(readFile(target), "the old package");
    // The count of one is out.txpkg itself; a working file left behind by the failed create()
    // would raise it to two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PackageEntryNames, Patterns)
{
    // Case is ignored, * runs across backslashes, and ? takes exactly one character. The dot in
    // *.* is a real one, so "fin\noext" does not match, unlike with the usual Windows wildcards.
    EXPECT_TRUE(matchesEntryPattern(L"FIN\\A.BIN", L"fin\\*.*"));
    EXPECT_TRUE(matchesEntryPattern(L"user_files\\a\\b.c", L"user_files\\*.*"));
    EXPECT_FALSE(matchesEntryPattern(L"fin\\noext", L"fin\\*.*"));
    EXPECT_FALSE(matchesEntryPattern(L"vdf_install\\a.vdf", L"vdf\\*.*"));
    EXPECT_TRUE(matchesEntryPattern(L"x.TMP", L"*.tmp"));
    EXPECT_TRUE(matchesEntryPattern(L"ab", L"a?"));
    EXPECT_FALSE(matchesEntryPattern(L"a", L"a?"));
}

TEST_F(PackageTest, ExtractionRefusesUnsafeNamesAndReplacesLinks)
{
    // One plain entry, one that climbs out of the folder, one whose subfolders do not exist yet,
    // and one whose name is already taken by a link.
    writeRawArchive(target, {{"fin\\ok.fin", "firmware"},
                             {"..\\escape.txt", "out"},
                             {"sub\\deep\\file.txt", "deep"},
                             {"link.txt", "new"}});
    const fs::path into = dir / "into";
    fs::create_directories(into);
    const fs::path victim = file("victim.txt", "untouched");
    fs::create_symlink(victim, into / "link.txt");

    Package package;
    package.open(pathText(target));
    const std::vector<PackageEntry> entries = package.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, L"fin\\ok.fin");
    EXPECT_EQ(entries[0].size, 8u);
    EXPECT_EQ(package.entries(L"fin\\*.*").size(), 1u);

    std::vector<Package::ExtractResult> results;
    for (const PackageEntry& entry : entries)
        results.push_back(package.extractInto(entry, pathText(into)));
    EXPECT_EQ(results,
              (std::vector<Package::ExtractResult>{Package::Extracted, Package::UnsafeName,
                                                   Package::Extracted, Package::Extracted}));
    EXPECT_EQ(readFile(into / "fin" / "ok.fin"), "firmware");
    EXPECT_EQ(readFile(into / "sub" / "deep" / "file.txt"), "deep");
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
    // The link was replaced by the file; what it pointed at is untouched.
    EXPECT_FALSE(fs::is_symlink(into / "link.txt"));
    EXPECT_EQ(readFile(into / "link.txt"), "new");
    EXPECT_EQ(readFile(victim), "untouched");
    // "firmware", "deep" and "new" add up to 8 + 4 + 3 = 15; the refused entry's 3 bytes are not
    // counted.
    EXPECT_EQ(package.extractedBytes(), 8u + 4u + 3u);
    // An index past the end, and a direct extraction of an unsafe entry.
    EXPECT_EQ(package.extract(99, pathText(into / "x")), Package::NoSuchEntry);
    // Index 1 is "..\escape.txt". The entry's name is checked even though the caller gives the
    // destination.
    EXPECT_EQ(package.extract(1, pathText(into / "x")), Package::UnsafeName);
}

// Rewrites the uncompressed size the archive records for the named entry,
// in its local header and in the central directory.
void declareSize(const fs::path& path, const std::string& name, std::uint32_t size)
{
    std::string bytes = readFile(path);
    // Looks for every record with the given signature, picks those whose name field starts with
    // name, and overwrites the four size bytes. The count lets the caller insist on one hit: a
    // second entry whose name begins the same way would be patched too.
    const auto patch = [&](const std::string& signature, std::size_t sizeAt, std::size_t nameAt) {
        int patched = 0;
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            if (bytes.compare(at + nameAt, name.size(), name) != 0)
                continue;
            // Zip stores numbers with the low byte first: a size of 0x102 is written as 02 01 00
            // 00.
            for (int b = 0; b < 4; ++b)
                bytes[at + sizeAt + std::size_t(b)] = char((size >> (8 * b)) & 0xff);
            ++patched;
        }
        return patched;
    };
    // Both copies are changed so that they agree, whichever the reader goes by. In the local
    // header the size sits 22 bytes in and the name 30; in the central directory it is 24 and 46.
    // A failed assertion leaves this helper before the file is written back.
    ASSERT_EQ(patch(std::string("PK\x03\x04", 4), 22, 30), 1);
    ASSERT_EQ(patch(std::string("PK\x01\x02", 4), 24, 46), 1);
    writeFile(path, bytes);
}

TEST_F(PackageTest, AnEntryDeclaredLargerThanTheCapIsNotExtracted)
{
    writeRawArchive(target, {{"fin\\small.fin", "firmware"}, {"fin\\huge.fin", "tiny"}});
    // The entry really holds the four bytes of "tiny"; only the declared size is over the cap, by
    // one byte. The cast means that the cap plus one has to fit the 32-bit field.
    declareSize(target, "fin\\huge.fin", std::uint32_t(Package::kMaxEntryBytes + 1));
    Package package;
    package.open(pathText(target));
    const std::vector<PackageEntry> entries = package.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].size, Package::kMaxEntryBytes + 1);
    const fs::path into = dir / "into";
    EXPECT_EQ(package.extractInto(entries[1], pathText(into)), Package::TooLarge);
    EXPECT_FALSE(fs::exists(into / "fin" / "huge.fin"));
    EXPECT_EQ(package.extractedBytes(), 0u);
    // The refusal stops nothing else.
    EXPECT_EQ(package.extractInto(entries[0], pathText(into)), Package::Extracted);
    EXPECT_EQ(readFile(into / "fin" / "small.fin"), "firmware");
}

TEST_F(PackageTest, TextsLargerThanTheCapReadAsEmpty)
{
    // The cap is inclusive: kMaxTextBytes bytes come back whole, while one more gives nothing at
    // all, not a shortened text.
    const std::string atCap(Package::kMaxTextBytes, 'a');
    writeRawArchive(target, {{"name", atCap}, {"version", atCap + "b"}});
    Package package;
    package.open(pathText(target));
    EXPECT_EQ(package.readBytes(String(L"name")).size(), Package::kMaxTextBytes);
    EXPECT_TRUE(package.readBytes(String(L"version")).empty());
}

TEST(PackageCaps, TheAllowanceShrinksToNothingNearTheTotal)
{
    constexpr std::uint64_t entry = Package::kMaxEntryBytes, total = Package::kMaxTotalBytes;
    // The allowance is the smaller of the entry cap and what is left of the total. With 10 bytes
    // left it is 10; with exactly one entry cap left it is the full cap; at or past the total it
    // is 0, where a plain unsigned subtraction would yield a huge number.
    const struct
    {
        std::uint64_t extracted, allowance;
    } cases[] = {
        {0, entry}, {total - entry, entry}, {total - 10, 10},
        {total, 0}, {total + entry, 0}, // never wraps around
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extracted);
        EXPECT_EQ(Package::extractionAllowance(c.extracted), c.allowance);
    }
}

class TxPackageTest : public PackageTest
{
protected:
    testing::FakePackageHost host;
};

TEST_F(TxPackageTest, TakesTheSessionIdentityAndPacksTabButtonSets)
{
    host.definition = identity("ECU", "2.0");
    const fs::path layouts = dir / "layouts";
    fs::create_directories(layouts);
    const fs::path a = file("layouts/a.qxt", "A"), b = file("layouts/b.qxt", "B");
    const fs::path icon = file("star.png", "png");
    // Each line names a layout, optionally followed by | and an icon. Layout a appears twice, once
    // with an icon and once without.
    const fs::path buttons =
        file("tab_buttons.ECU.2.0.qtb",
             a.string() + "|" + icon.string() + "\n" + b.string() + "\n" + a.string() + "\n");
    TxPackage package(&host);
    package.addTabButtons(pathText(buttons));
    package.save(pathText(target));

    // Layout a is packed once despite its two lines, and the icon goes to its own folder. The
    // button file comes last, rewritten: its lines point into the set and no longer mention the
    // icon.
    EXPECT_EQ(entryNames(target),
              (std::vector<std::string>{
                  "identity", "name", "version", "tab_buttons\\tab_buttons.ECU.2.0\\a.qxt",
                  "icons\\star.png", "tab_buttons\\tab_buttons.ECU.2.0\\b.qxt",
                  "tab_buttons\\tab_buttons.ECU.2.0\\tab_buttons.ECU.2.0.qtb"}));
    // Both buttons of the same layout point at its one copy, inside the set.
    EXPECT_EQ(
        entryText(target, "tab_buttons\\tab_buttons.ECU.2.0\\tab_buttons.ECU.2.0.qtb"),
        "tab_buttons.ECU.2.0\\a.qxt\ntab_buttons.ECU.2.0\\b.qxt\ntab_buttons.ECU.2.0\\a.qxt\n");
    Package read;
    read.open(pathText(target));
    EXPECT_TRUE(read.hasTabButtons());
    EXPECT_EQ(read.identity(), identity("ECU", "2.0"));
}

TEST_F(TxPackageTest, ALayoutThatCannotBeReadFailsThePackage)
{
    // The one line points at a layout that does not exist. addTabButtons() accepts it; the
    // exception has to come from save(), with no archive left.
    const fs::path buttons = file("set.qtb", (dir / "missing.qxt").string() + "\n");
    TxPackage package(&host);
    package.addTabButtons(pathText(buttons));
    EXPECT_THROW(package.save(pathText(target)), PackageException);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(TxPackageTest, BackupsTakeTheUserFolderAndTheStore)
{
    const fs::path user = dir / "user", store = dir / "store";
    writeFile(user / "settings.xml", "s");
    writeFile(user / "layouts" / "x.qxt", "x");
    writeFile(user / "scratch.tmp", "t");
    writeFile(user / "layouts" / "SCRATCH.TMP", "t");
    writeFile(user / "Mixed.Tmp", "t");
    writeFile(store / "e.vdf", "v");
    // The trailing slash must not upset the entry names, which are relative to this folder; the
    // next test leaves it off.
    host.user = pathText(user) + L"/";
    host.store = pathText(store);
    host.definition = identity("ECU", "2.0");

    TxPackage without(&host);
    ASSERT_TRUE(without.createBackup(pathText(target), false));
    std::vector<std::string> names = entryNames(target);
    // Sorted because the order in which a folder's files are listed is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"user_files\\layouts\\x.qxt", "user_files\\settings.xml"}));

    TxPackage with(&host);
    ASSERT_TRUE(with.createBackup(pathText(target), true));
    names = entryNames(target);
    // The two user files plus one from the store. This list is not sorted, so names[0] also shows
    // that the store's files are written first.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "common_vdf\\e.vdf");
    Package read;
    read.open(pathText(target));
    EXPECT_TRUE(read.isBackup());
    // The session has an identity, but a backup does not take it: the lists above hold no
    // identity, name or version entry.
    EXPECT_TRUE(read.identity().empty());
}

TEST_F(TxPackageTest, ABackupWithAnUnreadableFileIsNotMade)
{
    const fs::path user = dir / "user";
    writeFile(user / "settings.xml", "s");
    // Opening a pipe waits for a writer: the packer must refuse it, not hang.
    ASSERT_EQ(::mkfifo((user / "pipe.xml").c_str(), 0600), 0);
    host.user = pathText(user);
    TxPackage package(&host);
    std::vector<String> failed;
    EXPECT_FALSE(package.createBackup(pathText(target), false, &failed));
    // Just the pipe is listed: settings.xml could be read, yet one failure is enough to leave no
    // archive.
    EXPECT_EQ(failed, (std::vector<String>{pathText(user / "pipe.xml")}));
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
} // namespace txcore
