/*
 * Tests that drive an ECU definition store end to end inside temporary folders. Small definition
 * files are written to an incoming folder, installed through a handler into a store folder, and
 * then checked three ways: in the handler's own list, in the manifest on disk, and through a
 * second handler opened on the same store. Change signals and messages are queued, so a test has
 * to pump events before it counts them. Several tests bring in another writer, a failing file move
 * or a damaged manifest to check that list, digest and disk stay in step. The last tests cover
 * service scoping, file kinds, fingerprints and the registry folder without a handler.
 */
#include "ecu/install/EcuInstallHandler.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/install/SetupFailure.h"
#include "ecu/objects/Parameter.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <thread>

namespace {

using vellora::EcuInstallHandler;
using vellora::InstalledEcu;

// A small definition file of an ECU name, version and build.
korr::String writeDefinition(const std::filesystem::path& path, const std::string& name,
                             const std::string& build, const std::string& description = "")
{
    // Name, version and ModelBuildID must stay the same here as in identity() below, because the
    // tests look up what this function wrote with what that one builds.
    vellora::Vdf vdf;
    vdf.setName(korr::String::fromUtf8(name));
    vellora::EcuIdentity id = vellora::EcuIdentity::legacy(korr::String::fromUtf8(name), "1.00");
    id.setString("ModelBuildID", build);
    vdf.setIdentity(id);
    // The description is not part of the identity, so writing the same path again with another
    // description gives a file of the same ECU with different bytes, and so a different SHA-1.
    vdf.description = korr::String::fromUtf8(description);
    // Tests that load a definition back look for this parameter, which shows that the content was
    // read and not just an entry found.
    vdf.createParameter()->setName("RPM");
    vellora::saveVdfFile(vdf, korr::testing::pathText(path), 35);
    return korr::testing::pathText(path);
}

// The identity that writeDefinition gives a file of the same name and build, for lookups that have
// no file at hand. The version is fixed at 1.00, so two identities differ by name or build.
vellora::EcuIdentity identity(const std::string& name, const std::string& build)
{
    vellora::EcuIdentity id = vellora::EcuIdentity::legacy(korr::String::fromUtf8(name), "1.00");
    id.setString("ModelBuildID", build);
    return id;
}

// Gives each test its own empty folder tree. Only incoming is created up front; the store folder
// does not exist yet when a test makes its handler, so constructing one must cope with a missing
// folder.
struct InstallFixture : ::testing::Test
{
    // Must stay the first member: store and incoming are initialised from it, and members are
    // initialised in the order they are declared.
    korr::testing::TempDir dir;
    std::filesystem::path store = dir / "store";
    std::filesystem::path incoming = dir / "incoming";
    InstallFixture() { std::filesystem::create_directories(incoming); }
};

// Follows one file through its whole life in the store: first install, the same file again, a
// changed file, and reading back by another handler.
TEST_F(InstallFixture, InstallsACopyNamedByItsDigest)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    int changes = 0;
    handler.changed.connect([&](EcuInstallHandler* h) {
        EXPECT_EQ(h, &handler);
        ++changes;
    });
    const korr::String source = writeDefinition(incoming / "ecu.vdf", "KX9", "1");
    const std::string sha1 = vellora::fileSha1Text(source);
    // SHA-1 has 20 bytes, written as two hex digits each, which makes 40. The check stops the test
    // here because the expected file name below is built from this text.
    ASSERT_EQ(sha1.size(), 40u);

    InstalledEcu entry = vellora::installEcuFromPath(handler, source);
    const std::filesystem::path expected = store / ("ecu-" + sha1 + ".vdf");
    EXPECT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ(entry.installPath, korr::testing::pathText(expected));
    // The entry's identity also carries where the file came from, where it lies now and its
    // digest, besides the name, version and build it is matched by.
    EXPECT_EQ(entry.identity.stringValue("OriginalPath"), source.toUtf8());
    EXPECT_EQ(entry.identity.stringValue("InstallPath"),
              korr::testing::pathText(expected).toUtf8());
    EXPECT_EQ(entry.identity.stringValue("FileSha1"), sha1);
    EXPECT_TRUE(std::filesystem::exists(store / "ecu_installations.xml"));
    // The handler's digest is that of the manifest's bytes as they lie on disk, so it has to be
    // renewed with each write.
    EXPECT_EQ(handler.manifestDigest(),
              vellora::fileSha1Text(korr::testing::pathText(store / "ecu_installations.xml")));
    EXPECT_FALSE(handler.uuid().isNull());

    // The signal arrives on the main thread, once per change.
    EXPECT_EQ(changes, 0);
    korr::testing::pumpEvents();
    EXPECT_EQ(changes, 1);

    // The same file again is no change: nothing written, no signal.
    const korr::Uuid before = handler.uuid();
    // UUID and digest are kept from before the repeat. Had the manifest been written again with a
    // new UUID, both comparisons below would fail even if no signal came.
    const std::string digest = handler.manifestDigest();
    EXPECT_FALSE(handler.addOrReplace(entry));
    vellora::installEcuFromPath(handler, source);
    korr::testing::pumpEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(handler.uuid(), before);
    EXPECT_EQ(handler.manifestDigest(), digest);

    // A new build of the same ECU replaces the entry and renews the UUID.
    writeDefinition(incoming / "ecu.vdf", "KX9", "1", "changed");
    // ModelBuildID is still "1" here; the changed description is what gives the file another
    // digest. The list stays at one entry because the identity is the same, while the new UUID
    // shows that a change was recorded.
    vellora::installEcuFromPath(handler, source);
    EXPECT_EQ(handler.installations().size(), 1u);
    EXPECT_NE(handler.uuid(), before);

    // A second handler reads the manifest back.
    EcuInstallHandler again(korr::testing::pathText(store));
    ASSERT_EQ(again.installations().size(), 1u);
    EXPECT_EQ(again.uuid(), handler.uuid());
    InstalledEcu found;
    ASSERT_TRUE(again.findInstallation({identity("KX9", "1")}, found));
    EXPECT_EQ(found.originalPath, source);
    // Same name and version but build "2" finds nothing, so the build takes part in the match.
    EXPECT_FALSE(again.findInstallation({identity("KX9", "2")}, found));
}

// Checks the parser by itself, first on a manifest the handler wrote and then on texts it has to
// refuse.
TEST_F(InstallFixture, ManifestTextReadsBackAndDamageIsRefused)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    vellora::installEcuFromPath(handler, writeDefinition(incoming / "a.vdf", "KX9", "1"));
    const std::string text =
        korr::readTextFile(korr::testing::pathText(store / "ecu_installations.xml"));
    std::vector<InstalledEcu> list;
    korr::Uuid uuid;
    EcuInstallHandler::parseManifest(korr::String::fromUtf8(text), list, uuid);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(uuid, handler.uuid());
    EXPECT_EQ(list[0].identity.stringValue("FileSha1"),
              handler.installations()[0].identity.stringValue("FileSha1"));

    // The cases fail at different depths: a tag that is cut off, well-formed XML with another root
    // element, and the right root with a UUID that cannot be read.
    const std::string damaged[] = {
        "",
        "<ecu_installations",
        "<other/>",
        "<ecu_installations version=\"v4_00\" uuid=\"not a uuid\"/>",
    };
    for (const std::string& bad : damaged) {
        // A fresh copy with one entry for each round. The parser must throw before it touches the
        // caller's list, so the entry is still there afterwards.
        std::vector<InstalledEcu> kept = list;
        EXPECT_THROW(EcuInstallHandler::parseManifest(korr::String::fromUtf8(bad), kept, uuid),
                     korr::Exception)
            << bad;
        EXPECT_EQ(kept.size(), 1u) << bad;
    }
}

// Uninstalling drops the entry from the list but leaves the installed copy on disk. Removing the
// same entry a second time returns false and does not throw.
TEST_F(InstallFixture, UninstallKeepsTheFile)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    InstalledEcu entry =
        vellora::installEcuFromPath(handler, writeDefinition(incoming / "a.vdf", "KX9", "1"));
    entry.uninstall(handler);
    EXPECT_TRUE(handler.installations().empty());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(entry.installPath.toStdWString())));
    EXPECT_FALSE(handler.remove(entry));
}

// The optional second argument of install names the identity the caller expects. On a mismatch it
// throws and nothing enters the list.
TEST_F(InstallFixture, IdentityMustMatchWhatIsExpected)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    InstalledEcu entry(writeDefinition(incoming / "a.vdf", "KX9", "1"));
    const vellora::EcuIdentity other = identity("ZZ1", "1");
    try {
        entry.install(handler, &other);
        // FAIL() returns from the test and throws nothing, so the handler below cannot swallow it
        // when install wrongly succeeds.
        FAIL();
    } catch (const korr::Exception& e) {
        // The message names each identity by name and version; the build is not shown.
        EXPECT_EQ(e.message(), "ECU definition file identity \"KX9 1.00\" does not match expected "
                               "identity \"ZZ1 1.00\".");
    }
    EXPECT_TRUE(handler.installations().empty());
    // An entry can be made for a path that does not exist. The missing file is noticed when it is
    // installed, so the throw is expected there and not from the constructor.
    InstalledEcu missing(korr::testing::pathText(incoming / "none.vdf"));
    EXPECT_THROW(missing.install(handler), korr::Exception);
}

// With the flag set the source file itself becomes the installed file and no copy is made in the
// store.
TEST_F(InstallFixture, AbsolutePathFlagInstallsInPlace)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    handler.setAbsolutePathFlag(true);
    const korr::String source = writeDefinition(incoming / "a.vdf", "KX9", "1");
    InstalledEcu entry = vellora::installEcuFromPath(handler, source);
    EXPECT_EQ(entry.installPath, source);
    // Counts the entries of the store folder, from its first to the end iterator. A copied
    // definition next to the manifest would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store),
                            std::filesystem::directory_iterator()),
              1)
        << "only the manifest";
}

// Asking for the older mode throws and leaves the mode as it was, which is why it is read both
// before and after.
TEST_F(InstallFixture, OnlyTheCurrentInstallationModeIsTaken)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    EXPECT_EQ(handler.installationMode(), EcuInstallHandler::InstallationMode::Current);
    try {
        handler.setInstallationMode(EcuInstallHandler::InstallationMode::V3);
        FAIL() << "the older mode was taken";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "V3 Installation mode no longer supported");
    }
    EXPECT_EQ(handler.installationMode(), EcuInstallHandler::InstallationMode::Current);
}

TEST_F(InstallFixture, AnotherWritersChangesAreKept)
{
    EcuInstallHandler first(korr::testing::pathText(store));
    // Both handlers are made while the store is still empty, so neither knows of the other's entry
    // until it reads the manifest again.
    EcuInstallHandler second(korr::testing::pathText(store));
    vellora::installEcuFromPath(first, writeDefinition(incoming / "a.vdf", "AAA", "1"));
    // The second handler's list is stale; installing reads the manifest first.
    vellora::installEcuFromPath(second, writeDefinition(incoming / "b.vdf", "BBB", "1"));
    // The second handler ends with AAA taken from disk plus its own BBB. Writing from its stale,
    // empty list would have dropped AAA.
    EXPECT_EQ(second.installations().size(), 2u);
    // A fresh handler knows only what is on disk, so this shows that the merged list was written
    // and not merely held in memory.
    EXPECT_EQ(EcuInstallHandler(korr::testing::pathText(store)).installations().size(), 2u);
}

// reload() returns true when it took something new from disk and false when there was nothing to
// take. The test goes through a newer manifest, an older one, a missing one and a damaged one.
TEST_F(InstallFixture, ReloadTakesAManifestReplacedOnDisk)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    int changes = 0;
    handler.changed.connect([&](EcuInstallHandler*) { ++changes; });
    vellora::installEcuFromPath(handler, writeDefinition(incoming / "a.vdf", "AAA", "1"));
    korr::testing::pumpEvents();
    // Starts the count anew, so that the signal of the install above is not mixed with those of
    // the reloads.
    changes = 0;
    EXPECT_FALSE(handler.reload());

    // The store's folder as a restore leaves it: another manifest in place.
    const std::filesystem::path manifest = store / "ecu_installations.xml";
    const std::string before = korr::testing::readFile(manifest);
    {
        EcuInstallHandler other(korr::testing::pathText(store));
        vellora::installEcuFromPath(other, writeDefinition(incoming / "b.vdf", "BBB", "1"));
    }
    // The other handler's write does not reach this list by itself; it still holds one entry until
    // reload() is called.
    EXPECT_EQ(handler.installations().size(), 1u);
    EXPECT_TRUE(handler.reload());
    EXPECT_EQ(handler.installations().size(), 2u);
    EXPECT_TRUE(handler.isInstalled({identity("BBB", "1")}));
    EXPECT_EQ(handler.manifestDigest(), vellora::fileSha1Text(korr::testing::pathText(manifest)));
    EXPECT_FALSE(handler.reload());
    korr::testing::pumpEvents();
    // Two reloads ran since the reset with a new manifest to find, but the second of them found
    // nothing new, so one signal is due.
    EXPECT_EQ(changes, 1);

    // The older manifest back again, then none at all.
    korr::testing::writeFile(manifest, before);
    // Being older does not matter: the manifest differs from the one last read, so it is taken and
    // BBB disappears from the list.
    EXPECT_TRUE(handler.reload());
    EXPECT_FALSE(handler.isInstalled({identity("BBB", "1")}));
    std::filesystem::remove(manifest);
    // A manifest that is gone counts as an empty list. This is a change once; the next reload
    // finds the same state and returns false.
    EXPECT_TRUE(handler.reload());
    EXPECT_TRUE(handler.installations().empty());
    EXPECT_FALSE(handler.reload());

    // A damaged manifest keeps the list.
    vellora::installEcuFromPath(handler, writeDefinition(incoming / "c.vdf", "CCC", "1"));
    korr::testing::writeFile(manifest, "not a manifest");
    // Unlike a missing manifest, an unreadable one throws, and CCC must still be listed
    // afterwards.
    EXPECT_THROW(handler.reload(), korr::Exception);
    EXPECT_TRUE(handler.isInstalled({identity("CCC", "1")}));
}

TEST_F(InstallFixture, AFailedManifestMoveIsReported)
{
    // Made before the folder below takes the manifest's place, so the constructor meets a store
    // without a manifest and the trouble starts with the install.
    EcuInstallHandler handler(korr::testing::pathText(store));
    // A folder in the manifest's place: the move can never succeed.
    std::filesystem::create_directories(store / "ecu_installations.xml" / "x");
    InstalledEcu entry(writeDefinition(incoming / "a.vdf", "KX9", "1"));
    try {
        entry.install(handler);
        FAIL();
    } catch (const vellora::SetupFailure& e) {
        // A find result of 0 means the message begins with this text; the path that follows it
        // differs from run to run.
        EXPECT_EQ(e.message().find(korr::String("Could not write ECU installations file ")), 0u)
            << e.message();
    }
    // The entry must not stay in memory when the manifest could not be written, or the list would
    // claim something the disk does not hold.
    EXPECT_TRUE(handler.installations().empty());
    // No temporary files are left behind.
    for (const auto& f : std::filesystem::directory_iterator(store))
        EXPECT_FALSE(f.path().filename().string().rfind("tmp", 0) == 0) << f.path();
}

// Replaces the file move by one that always fails, to check that a failed write changes neither
// disk nor memory and that a later try succeeds.
TEST_F(InstallFixture, AFailedReplaceKeepsTheOldManifest)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    vellora::installEcuFromPath(handler, writeDefinition(incoming / "a.vdf", "AAA", "1"));
    const std::filesystem::path manifest = store / "ecu_installations.xml";
    const std::string before = korr::testing::readFile(manifest);
    const std::string digest = handler.manifestDigest();
    // Delivers the signal of the AAA install before the counter is connected, so that the count of
    // 0 below speaks for the failed install alone.
    korr::testing::pumpEvents();
    int changes = 0;
    handler.changed.connect([&](EcuInstallHandler*) { ++changes; });

    int attempts = 0;
    handler.setReplaceFile([&](const korr::String&, const korr::String&) {
        ++attempts;
        return false;
    });
    InstalledEcu entry(writeDefinition(incoming / "b.vdf", "BBB", "1"));
    EXPECT_THROW(entry.install(handler), vellora::SetupFailure);
    // Each try calls the replacement once, so the count shows both that the move is tried again
    // and that the tries end.
    EXPECT_EQ(attempts, EcuInstallHandler::kMoveAttempts) << "bounded retries";
    EXPECT_EQ(korr::testing::readFile(manifest), before);
    EXPECT_EQ(handler.manifestDigest(), digest);
    EXPECT_EQ(handler.installations().size(), 1u);
    for (const auto& f : std::filesystem::directory_iterator(store))
        EXPECT_NE(f.path().filename().string().rfind("tmp", 0), 0u) << f.path();
    korr::testing::pumpEvents();
    EXPECT_EQ(changes, 0) << "nothing was written";

    // Once the file can be replaced again, the installation goes through.
    handler.setReplaceFile({});
    entry.install(handler);
    EXPECT_EQ(EcuInstallHandler(korr::testing::pathText(store)).installations().size(), 2u);
}

// The first move puts AAA in place and the other writer at once covers it with a list holding only
// BBB. The handler has to notice, take over BBB, add AAA again and write once more, which gives
// two moves and two entries.
TEST_F(InstallFixture, AManifestReplacedDuringTheWriteIsAdopted)
{
    EcuInstallHandler first(korr::testing::pathText(store));
    // Another writer's list, which lacks the first handler's entry.
    const std::filesystem::path elsewhere = dir / "elsewhere";
    EcuInstallHandler other(korr::testing::pathText(elsewhere));
    vellora::installEcuFromPath(other, writeDefinition(incoming / "b.vdf", "BBB", "1"));
    // Right after the first handler's move, that writer saves it over the
    // manifest.
    int moves = 0;
    first.setReplaceFile([&](const korr::String& from, const korr::String& to) {
        // The real move runs and its true result is passed on, so the handler cannot learn of the
        // overwrite from the return value and has to look at the file again.
        const bool moved = korr::moveFile(from, to, true);
        // Only the first move is followed by the overwrite. Repeating it after each one would undo
        // the second write as well.
        if (++moves == 1)
            std::filesystem::copy_file(elsewhere / "ecu_installations.xml",
                                       store / "ecu_installations.xml",
                                       std::filesystem::copy_options::overwrite_existing);
        return moved;
    });
    vellora::installEcuFromPath(first, writeDefinition(incoming / "a.vdf", "AAA", "1"));
    EXPECT_EQ(moves, 2) << "the change is written again on the adopted list";
    EXPECT_EQ(first.installations().size(), 2u);
    const EcuInstallHandler reader(korr::testing::pathText(store));
    EXPECT_EQ(reader.installations().size(), 2u);
    EXPECT_EQ(reader.uuid(), first.uuid());
    EXPECT_EQ(first.manifestDigest(),
              vellora::fileSha1Text(korr::testing::pathText(store / "ecu_installations.xml")));
    const std::string digest = first.manifestDigest();
    EXPECT_EQ(digest.size(), 40u);
    // Besides the length, the digest must consist of lower-case hex digits, as text digests are
    // compared as strings elsewhere in these tests.
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
}

// Collects the lines of the trace log while it lives.
class InstallTraceCapture : public korr::logging::LoggerPolicy
{
public:
    // Keeps a reference, so the vector has to outlive the logger that owns this object. The test
    // below declares the vector first for that reason.
    explicit InstallTraceCapture(std::vector<std::string>& lines) : lines_(lines) {}
    void write(const std::string& line) override { lines_.push_back(line); }
    void flush() override {}

private:
    std::vector<std::string>& lines_;
};

// Steps one file through the states an install can meet: new, installed already, and changed while
// overwriting is not allowed.
TEST_F(InstallFixture, TraceLinesNameWhatHappened)
{
    std::vector<std::string> lines;
    // The capture is in place before the handler is made, so lines from the very first scan are
    // collected too.
    const korr::logging::ScopedGlobalLogger logger(
        std::make_unique<korr::logging::Logger>(std::make_unique<InstallTraceCapture>(lines)));

    EcuInstallHandler handler(korr::testing::pathText(store));
    const korr::String a = writeDefinition(incoming / "a.vdf", "AAA", "1");
    handler.autoInstallFolder(korr::testing::pathText(incoming), false);
    // Installs directly what the scan has just installed, which is reported in other words than a
    // scan that meets the same file.
    vellora::installEcuFromPath(handler, a);
    handler.autoInstallFolder(korr::testing::pathText(incoming), false);
    writeDefinition(incoming / "a.vdf", "AAA", "1", "changed");
    handler.autoInstallFolder(korr::testing::pathText(incoming), false);

    const std::string expected[] = {
        "<Info> :Auto install checking: " + a.toStdString(),
        "<Info> :Copying ECU definition to: ",
        "<Info> :ECU Definition already installed for AAA 1.00 - skipped",
        "<Info> :" + a.toStdString() + " already installed - skipping",
        "<Info> :ECU definition not installed (overwrite==false): " + a.toStdString(),
    };
    for (const std::string& line : expected)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            // Searches within the line, because a line may hold more than the text given here,
            // such as the target path after "Copying ECU definition to: ". The order of the lines
            // is not checked.
            return l.find(line) != std::string::npos;
        })) << line;
}

TEST_F(InstallFixture, SignalsFromWorkersArriveOnTheMainThread)
{
    // Held by pointer so that the test can destroy the handler while emissions are still queued.
    auto handler = std::make_unique<EcuInstallHandler>(korr::testing::pathText(store));
    std::vector<std::pair<korr::String, int>> messages;
    int changes = 0;
    handler->message.connect(
        [&](const korr::String& text, int level) { messages.emplace_back(text, level); });
    handler->changed.connect([&](EcuInstallHandler*) { ++changes; });
    const korr::String a = writeDefinition(incoming / "a.vdf", "AAA", "1");
    std::thread worker([&] {
        handler->postMessage("from a worker", int(korr::logging::Level::Warning));
        vellora::installEcuFromPath(*handler, a);
    });
    // After the join the worker's emissions are all posted, so finding none delivered shows that
    // they wait for the event loop and were not merely late. It also makes it safe to read the
    // counters without a lock.
    worker.join();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(changes, 0);
    korr::testing::pumpEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "from a worker");
    EXPECT_EQ(messages[0].second, int(korr::logging::Level::Warning));
    EXPECT_EQ(changes, 1);

    // Emissions queued for a handler that is gone by then are dropped.
    handler->postMessage("late", int(korr::logging::Level::Info));
    // Queues a change signal besides the message above. The handler is gone before the pump, so
    // both counts must stay at 1.
    handler->remove(handler->installations().front());
    handler.reset();
    korr::testing::pumpEvents();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(changes, 1);
}

// The lookup function handed out by the handler loads the definition itself, and an identity that
// is not installed gives a null pointer instead of an exception.
TEST_F(InstallFixture, DefinitionsAreFoundByIdentity)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    vellora::installEcuFromPath(handler, writeDefinition(incoming / "a.vdf", "KX9", "1"));
    const vellora::DefinitionLookup lookup = handler.definitionLookup();
    std::shared_ptr<vellora::Vdf> vdf = lookup({identity("KX9", "1")});
    ASSERT_TRUE(vdf);
    EXPECT_NE(vdf->findParameter("RPM"), nullptr);
    EXPECT_FALSE(handler.loadDefinition({identity("NO", "1")}));
}

TEST_F(InstallFixture, AutoInstallSkipsWhatIsThere)
{
    EcuInstallHandler handler(korr::testing::pathText(store));
    writeDefinition(incoming / "a.vdf", "AAA", "1");
    writeDefinition(incoming / "b.vdf", "BBB", "1");
    // Neither a definition nor an archive by its extension, so the scan must pass it over and the
    // list ends at two entries.
    std::ofstream(incoming / "notes.txt") << "not a definition";
    handler.autoInstallFolder(korr::testing::pathText(incoming), false);
    EXPECT_EQ(handler.installations().size(), 2u);
    EXPECT_FALSE(handler.isAutoInstallActive());
    // A changed file of an installed ECU waits for overwrite.
    writeDefinition(incoming / "a.vdf", "AAA", "1", "new");
    // The UUID serves as the mark of a change: it stays when the changed file is left alone and
    // differs once overwrite is true. AAA is replaced, not added, so the count remains 2.
    const korr::Uuid before = handler.uuid();
    handler.autoInstallFolder(korr::testing::pathText(incoming), false);
    EXPECT_EQ(handler.uuid(), before);
    handler.autoInstallFolder(korr::testing::pathText(incoming), true);
    EXPECT_NE(handler.uuid(), before);
    EXPECT_EQ(handler.installations().size(), 2u);
}

TEST_F(InstallFixture, ArchivesAreReadWithTheHandlersKeys)
{
    auto services = std::make_shared<vellora::EcuServices>();
    vellora::EcuDefKey siteKey;
    siteKey.fill(0x5A);
    // Packing and reading both take the key from these services under the default id, so one
    // shared object is enough for the round trip.
    services->definitionArchiveKeys[vellora::EcuDefArchive::kDefaultKeyId] = siteKey;
    const korr::String source = writeDefinition(dir / "a.vdf", "KX9", "1");
    const korr::String archive = korr::testing::pathText(incoming / "a.ecudef");
    vellora::packDefinitionArchive(source, archive, *services);

    EcuInstallHandler keyed(korr::testing::pathText(store), services);
    vellora::installEcuFromPath(keyed, archive);
    const std::shared_ptr<vellora::Vdf> vdf = keyed.loadDefinition({identity("KX9", "1")});
    ASSERT_TRUE(vdf);
    EXPECT_NE(vdf->findParameter("RPM"), nullptr);
    // With the built-in key alone the enciphered definition does not open.
    EcuInstallHandler plain(korr::testing::pathText(store));
    EXPECT_FALSE(plain.loadDefinition({identity("KX9", "1")}));
    korr::testing::pumpEvents();
}

TEST_F(InstallFixture, ServicesHandedInServeTheScansAndLoadsThatFollow)
{
    auto services = std::make_shared<vellora::EcuServices>();
    vellora::EcuDefKey siteKey;
    siteKey.fill(0xC3);
    services->definitionArchiveKeys[vellora::EcuDefArchive::kDefaultKeyId] = siteKey;
    // The plain definition is written outside incoming, so the scan can find only the archive, and
    // the single entry below must have come from it.
    vellora::packDefinitionArchive(writeDefinition(dir / "a.vdf", "KX9", "1"),
                                   korr::testing::pathText(incoming / "a.ecudef"), *services);

    // A store made before the settings were read, as start-up makes it.
    EcuInstallHandler handler(korr::testing::pathText(store));
    EXPECT_EQ(handler.services(), vellora::EcuServices::defaults());
    handler.setServices(services);
    EXPECT_EQ(handler.services(), services);
    handler.autoInstallFolder(korr::testing::pathText(incoming), false);
    ASSERT_EQ(handler.installations().size(), 1u);
    const std::shared_ptr<vellora::Vdf> vdf = handler.loadDefinition({identity("KX9", "1")});
    ASSERT_TRUE(vdf);
    EXPECT_NE(vdf->findParameter("RPM"), nullptr);

    // Back to the defaults: the built-in key does not open the archive, and
    // the failure names no key.
    std::vector<std::string> messages;
    handler.message.connect(
        [&](const korr::String& text, int) { messages.push_back(text.toUtf8()); });
    // A null pointer stands for the defaults and does not leave the handler without services. The
    // entry stays installed; what fails is opening its archive.
    handler.setServices(nullptr);
    EXPECT_EQ(handler.services(), vellora::EcuServices::defaults());
    EXPECT_FALSE(handler.loadDefinition({identity("KX9", "1")}));
    korr::testing::pumpEvents();
    // Without at least one message the loop below would pass with nothing checked.
    ASSERT_FALSE(messages.empty());
    for (std::string text : messages) {
        // The site key is 0xC3 repeated, so three of its bytes in hex read c3c3c3. Lowering the
        // case catches C3C3C3 too, and the cast is needed because tolower is undefined for
        // negative char values.
        for (char& ch : text)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(text.find("c3c3c3"), std::string::npos) << text;
    }
}

// Scopes nest: each puts back what was set when it began, so ending the inner one gives outer
// again and not the services from before both.
TEST(InstanceServicesScope, HandsServicesInAndPutsTheOldOnesBack)
{
    // The process-wide store itself is not made here: it would live in the
    // user's folders.
    const vellora::EcuServicesPtr before = EcuInstallHandler::instanceServices();
    auto outer = std::make_shared<vellora::EcuServices>();
    auto inner = std::make_shared<vellora::EcuServices>();
    {
        vellora::InstanceServicesScope first(outer);
        EXPECT_EQ(EcuInstallHandler::instanceServices(), outer);
        {
            vellora::InstanceServicesScope second(inner);
            EXPECT_EQ(EcuInstallHandler::instanceServices(), inner);
        }
        EXPECT_EQ(EcuInstallHandler::instanceServices(), outer);
    }
    EXPECT_EQ(EcuInstallHandler::instanceServices(), before);
}

TEST(DefinitionFiles, KindsByExtensionInAnyCase)
{
    EXPECT_TRUE(vellora::isVdfFile("a/b.VDF"));
    EXPECT_TRUE(vellora::isA2lFile("x.a2L"));
    for (const char* name : {"a.ecudef", "a.NUVECUDEF", "a.jevecudef"})
        EXPECT_TRUE(vellora::isEcuDefArchiveFile(name)) << name;
    EXPECT_FALSE(vellora::isEcuDefArchiveFile("a.zip"));
    // The configured extension is added to the built-in ones and does not replace them, so .ecudef
    // still counts. It holds only for calls given these services; without them a.zip is no
    // archive.
    vellora::EcuServices zipEdition;
    zipEdition.definitionArchiveExtension = "zip";
    EXPECT_TRUE(vellora::isEcuDefArchiveFile("a.ZIP", zipEdition));
    EXPECT_TRUE(vellora::isDefinitionFile("a.zip", zipEdition));
    EXPECT_TRUE(vellora::isEcuDefArchiveFile("a.ecudef", zipEdition));
    EXPECT_FALSE(vellora::isEcuDefArchiveFile("a.zip"));
    EXPECT_FALSE(vellora::isDefinitionFile("a.txt"));
}

TEST(DefinitionFiles, A2lIdentitiesComeFromTheServicesReader)
{
    korr::testing::TempDir dir;
    std::ofstream(dir / "x.a2l") << "ASAP2_VERSION 1 71";
    const korr::String path = korr::testing::pathText(dir / "x.a2l");
    EXPECT_TRUE(vellora::identitiesOfFile(path).empty());
    vellora::EcuServices services;
    // The reader ignores the path and reports a fixed identity, so a match can come only from the
    // services passed in. Without them the same file has no identities and matches nothing.
    services.readA2lIdentities = [](const korr::String&, vellora::EcuIdentityList& out) {
        out.push_back(identity("A2L", "9"));
        return true;
    };
    EXPECT_EQ(vellora::identitiesOfFile(path, services).size(), 1u);
    EXPECT_TRUE(vellora::fileMatchesIdentity(path, identity("A2L", "9"), services));
    EXPECT_FALSE(vellora::fileMatchesIdentity(path, identity("A2L", "9")));
}

TEST(DefinitionFiles, FingerprintPrefersTheRecordedDigest)
{
    korr::testing::TempDir dir;
    std::ofstream(dir / "f.bin") << "abc";
    const korr::String path = korr::testing::pathText(dir / "f.bin");
    // The identity is empty, so the file itself is hashed; this is the well-known SHA-1 of "abc".
    EXPECT_EQ(vellora::fileFingerprint(vellora::EcuIdentity(), path),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    vellora::EcuIdentity id;
    id.setString("FileSha1", "0123");
    // The recorded text is returned as it stands, although it is neither 40 digits long nor the
    // digest of the file.
    EXPECT_EQ(vellora::fileFingerprint(id, path), "0123");
}

} // namespace

namespace {

TEST(DefinitionFiles, RegistryFolderIsTheValueDir)
{
    korr::testing::TempDir dir;
    // Declared after dir, so it ends before the temporary folder is removed.
    const korr::platform::RegistryFolderScope registry(dir.path().string());
    EXPECT_EQ(vellora::registryDefinitionFolder(), "");
    korr::platform::RegKey key = 0;
    // A result of 0 means success. The test stops otherwise, since the calls below need a valid
    // key.
    ASSERT_EQ(korr::platform::regCreateKey(korr::platform::HKEY_CURRENT_USER,
                                           L"Software\\KORR\\Vellora",
                                           korr::platform::KEY_ALL_ACCESS, key),
              0u);
    korr::platform::regSetString(key, L"Dir", L"/data/definitions");
    korr::platform::regCloseKey(key);
    EXPECT_EQ(vellora::registryDefinitionFolder(), "/data/definitions");
}

} // namespace
