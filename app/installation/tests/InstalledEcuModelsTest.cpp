// The installed-ECU models and what the panel shows of a definition: the
// file text, the tooltip, the dates and their sorting; the kinds a scan
// takes and the scan itself; the uninstall choices and the delete step;
// the edit command as an argument vector; the picker's value.
#include "app/installation/InstalledEcuChoice.h"
#include "app/installation/InstalledEcuModels.h"

#include "core/foundation/paths/Paths.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Parameter.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace txcore {
namespace {

vellora::EcuIdentity idOf(const std::string& json)
{
    return vellora::EcuIdentity::fromJson(json);
}

// Name and version go into the JSON unescaped, so they must not contain quotes or backslashes.
// Returns the path as a String, ready to be handed to an install call.
korr::String writeDefinition(const std::filesystem::path& path, const std::string& name,
                             const std::string& version)
{
    vellora::Vdf vdf;
    vdf.setName(korr::String::fromUtf8(name));
    vdf.setIdentity(idOf(R"({"Name":")" + name + R"(","Version":")" + version + R"("})"));
    vdf.createParameter()->setName("RPM");
    vellora::saveVdfFile(vdf, korr::testing::pathText(path), 35);
    return korr::testing::pathText(path);
}

// Builds an entry without touching the disk; the install path is made up. The default time of 0
// stands for an unknown date.
vellora::InstalledEcu entryOf(const std::string& json, std::int64_t modified = 0)
{
    vellora::InstalledEcu entry;
    entry.identity = idOf(json);
    entry.modified = modified;
    entry.installPath = "/store/x.vdf";
    return entry;
}

TEST(InstalledEcuModels, FileTextDropsOnlyAHexDigestSuffixWhenTheOriginalIsUnknown)
{
    struct Case
    {
        const char* original;
        const char* installed;
        const char* expected;
    };
    // A known original path wins outright. Otherwise the part after the last hyphen goes if it
    // consists of hex digits, of either case and any length. In a-b-ff only ff is cut, although b
    // is a hex digit too. A part with another character, as in 01x3, or an empty part stays.
    const Case cases[] = {
        {"/home/u/Mine.vdf", "/store/mine-0123abcdef.vdf", "Mine.vdf"},
        {"", "/store/mine-0123ABCDEF.vdf", "mine.vdf"},
        {"", "/store/a-b-ff.ecudef", "a-b.ecudef"},
        {"", "/store/mine-01x3.vdf", "mine-01x3.vdf"},
        {"", "/store/mine-.vdf", "mine-.vdf"},
        {"", "/store/plain.a2l", "plain.a2l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        vellora::InstalledEcu entry;
        entry.originalPath = c.original;
        entry.installPath = c.installed;
        EXPECT_EQ(installedFileText(entry), korr::String(c.expected));
    }
}

TEST(InstalledEcuModels, TooltipListsTheIdentityThenThePathsInOrder)
{
    // Fixes the date text, which would otherwise depend on the machine. The time 1 given to the
    // entry only has to differ from 0 for the date line to appear.
    const HelpGenerationModeScope help(true);
    vellora::InstalledEcu entry = entryOf(
        R"({"Name":"KX9","Version":"2","DefinitionType":"vdf","EPK":"E1","ModelBuildID":"B7",)"
        R"("ModelVersion":[{"n":"zeta","v":"2"},{"n":"alpha","v":"1"}]})",
        1);
    entry.originalPath = "/orig/kx9.vdf";
    // The model versions come out sorted by name, alpha before zeta, though the identity lists
    // them the other way round. The other lines keep a fixed order.
    EXPECT_EQ(installedEcuTooltip(entry),
              korr::String("KX9 2\n\nType: vdf\nEPK: E1\nBuildID: B7\nalpha: 1\nzeta: 2\n\n"
                           "Original Path:\n/orig/kx9.vdf\n\nInstalled Path:\n/store/x.vdf\n"
                           "\nModified date: 01/01/2044 12:00\n"));

    // Nothing of the identity and no time: no blank line and no date.
    const vellora::InstalledEcu plain = entryOf(R"({"Name":"P"})");
    EXPECT_EQ(installedEcuTooltip(plain),
              korr::String("P\n\nOriginal Path:\n\n\nInstalled Path:\n/store/x.vdf\n"));
}

TEST(InstalledEcuModels, DatesAreEmptyForZeroAndFixedInHelpGeneration)
{
    EXPECT_TRUE(installedDateText(0).empty());
    EXPECT_FALSE(installedDateText(133000000000000000).empty());
    // The mode lasts until the end of the scope. Even inside it a time of 0 stays empty, so the
    // fixed text replaces real dates only.
    const HelpGenerationModeScope help(true);
    EXPECT_EQ(installedDateText(133000000000000000), korr::String("01/01/2044 12:00"));
    EXPECT_TRUE(installedDateText(0).empty());
}

TEST(InstalledEcuModels, VersionColumnsShowTextsColourAndSortByExactTime)
{
    korr::RCPtr<EcuVersionModel> model(new EcuVersionModel);
    // Two times in the same minute, 0.5 s apart, and one without a time.
    const std::int64_t minute = 133000000000000000;
    // The times count in steps of 100 ns: 5000000 of them make the half second.
    model->items().push_back(entryOf(R"({"Name":"A","Version":"3"})", minute + 5000000));
    model->items().push_back(entryOf(R"({"Name":"A","Version":"1"})", minute));
    model->items().push_back(entryOf(R"({"Name":"A","Version":"2"})", 0));
    // Has a version but no name. It is shown as "Unknown" below, and its time lies a single step
    // after the minute.
    model->items().push_back(entryOf(R"({"Version":"9"})", minute + 1));
    // The rows were added directly to the item vector, which tells no listener; the reset
    // announces them.
    model->emitReset();

    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->text(model->index(3, 0), korr::DisplayRole), korr::String("Unknown"));
    EXPECT_EQ(model->text(model->index(2, 2), korr::DisplayRole), korr::String());
    korr::RgbaColour colour;
    EXPECT_TRUE(model->colour(model->index(0, 1), korr::TextColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{127, 127, 127, 255}));
    // The second text of a row is its full tooltip, so view and tooltip agree on one source.
    EXPECT_EQ(model->text(model->index(0, 1), korr::SecondTextRole),
              installedEcuTooltip(model->at(0)));

    korr::RCPtr<korr::ModelProxySort> sorted(new korr::ModelProxySort);
    sorted->setSourceModel(model.get());
    // The model is both the source and the sort policy, so it decides itself how two rows compare.
    sorted->setSortPolicy(model.get());
    sorted->setSort(2, korr::ModelSortMode::Ascending);
    // The entry without a time comes first, then the minute, the minute plus one step, and the
    // minute plus half a second. The shown texts of the last three are equal, so sorting by text
    // could not give this order.
    EXPECT_EQ(sorted->permutation(), (std::vector<int>{2, 1, 3, 0}));
    sorted->setSort(0, korr::ModelSortMode::Ascending);
    // By the first column the versions 1, 2, 3 of A come in order, and the nameless row follows
    // them.
    EXPECT_EQ(sorted->permutation(), (std::vector<int>{1, 2, 0, 3}));
    sorted->setSourceModel(nullptr);
}

TEST(InstalledEcuModels, NamesSortIgnoringCaseAndVersionsByVersionText)
{
    InstalledEcuMap map;
    map["beta"]["k1"] = entryOf(R"({"Name":"beta","Version":"2"})");
    map["Alpha"]["k1"] = entryOf(R"({"Name":"Alpha","Version":"10"})");
    map["Alpha"]["k2"] = entryOf(R"({"Name":"Alpha","Version":"09"})");
    map["Gamma"]["k1"] = entryOf(R"({"Name":"Gamma"})");
    // In plain character order Gamma would stand before beta, because capitals come first.
    EXPECT_EQ(sortedEcuNames(map),
              (std::vector<korr::String>{"Alpha", "beta", "Gamma"}));
    // The keys run against the versions here, k1 holding 10 and k2 holding 09, so the order can
    // only come from the version text.
    const auto versions = sortedEcuVersions(map["Alpha"]);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].identity.version(), "09");
    EXPECT_EQ(versions[1].identity.version(), "10");
}

TEST(InstalledEcuModels, FilterFlagsGoFromTheLowestBitAndMakeTheDialogFilter)
{
    // 6 is 2 + 4: the lowest bit is clear and the next two give Vdf and A2l, in that order.
    EXPECT_EQ(filterOptionList(EcuFilterOptions::fromBits(6)),
              (std::vector<EcuFilterOption>{EcuFilterOption::Vdf, EcuFilterOption::A2l}));
    EXPECT_EQ(filterOptionList(EcuFilterOptions::fromBits(7)).size(), 3u);
    EXPECT_TRUE(filterOptionList(EcuFilterOptions()).empty());
    EXPECT_EQ(filterOptionDialogText(EcuFilterOption::Vdf),
              korr::String("ECU Definition Files (*.vdf)|*.vdf"));
    // With several kinds the dialog first offers one entry that takes them together and then one
    // per kind. A single kind, as above, gets just its own entry.
    EXPECT_EQ(filterOptionDialogText(EcuFilterOptions::fromBits(6)),
              korr::String("ECU Definition Files (*.vdf;*.a2l)|*.vdf;*.a2l"
                           "|VDF Files (*.vdf)|*.vdf|A2L Files (*.a2l)|*.a2l"));
}

TEST(InstalledEcuModels, ScanReadsTheFolderOnlyAndStopsWhenCancelled)
{
    korr::testing::TempDir dir;
    writeDefinition(dir / "one.vdf", "KX9", "1");
    writeDefinition(dir / "two.vdf", "KX9", "2");
    writeDefinition(dir / "other.vdf", "ZZ1", "1");
    std::filesystem::create_directories(dir / "sub");
    writeDefinition(dir / "sub" / "deep.vdf", "DEEP", "1");
    std::ofstream(dir / "damaged.vdf") << "not a definition";
    std::ofstream(dir / "notes.txt") << "x";

    InstalledEcuMap map;
    std::vector<std::size_t> steps;
    ASSERT_TRUE(scanDefinitionFolder(korr::testing::pathText(dir.path()), EcuFilterOption::Vdf, map,
                                     nullptr,
                                     [&](std::size_t done, std::size_t total) {
                                         steps.push_back(done);
                                         // Four .vdf files in the folder itself: the damaged one
                                         // counts, notes.txt and the one in the sub-folder do not.
                                         EXPECT_EQ(total, 4u);
                                     }));
    // A step is reported for the damaged file as well, so progress reaches the total although that
    // file gives no entry.
    EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2, 3, 4}));
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map["KX9"].size(), 2u);
    for (const auto& [key, entry] : map["KX9"]) {
        // These files were read where they lie and not installed, so both paths name the same
        // file.
        EXPECT_EQ(entry.installPath, entry.originalPath);
        EXPECT_NE(entry.modified, 0);
    }
    EXPECT_EQ(map.count("DEEP"), 0u);

    // Only A2L files: none here.
    EXPECT_TRUE(scanDefinitionFolder(korr::testing::pathText(dir.path()), EcuFilterOption::A2l, map));
    // A scan that succeeds without finding anything empties the map; entries of the scan before do
    // not linger.
    EXPECT_TRUE(map.empty());

    std::atomic<bool> cancel{false};
    // The callback raises the flag after the first file, so the scan has at least one file behind
    // it when it notices. The result is false, and what it had read is not kept.
    EXPECT_FALSE(scanDefinitionFolder(korr::testing::pathText(dir.path()), EcuFilterOption::Vdf, map,
                                      &cancel, [&](std::size_t, std::size_t) { cancel = true; }));
    EXPECT_TRUE(map.empty());
}

TEST(InstalledEcuModels, ScanOnAWorkerStopsWhenTheMainThreadCancels)
{
    korr::testing::TempDir dir;
    // Twenty different names make twenty map entries, so the size of the map tells whether a scan
    // was complete.
    for (int i = 0; i < 20; ++i)
        writeDefinition(dir / ("d" + std::to_string(i) + ".vdf"), "N" + std::to_string(i), "1");
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> seen{0};
    InstalledEcuMap map;
    bool ok = true;
    std::thread worker([&] {
        ok = scanDefinitionFolder(korr::testing::pathText(dir.path()), EcuFilterOption::Vdf, map,
                                  &cancel, [&](std::size_t done, std::size_t) { seen = done; });
    });
    // Waits for the first progress report, so the cancellation falls into a scan that is already
    // under way.
    while (seen.load() == 0)
        std::this_thread::yield();
    cancel = true;
    // ok and map are plain variables written by the worker; they may be read only after this join.
    worker.join();
    // Either the scan ended before it saw the flag, or it stopped and
    // kept nothing.
    if (ok)
        EXPECT_EQ(map.size(), 20u);
    else
        EXPECT_TRUE(map.empty());
}

TEST(InstalledEcuModels, UninstallChoicesFollowAutoInstallAndReadOnly)
{
    const vellora::InstalledEcu entry = entryOf(R"({"Name":"KX9","Version":"2"})");
    struct Case
    {
        bool autoInstall;
        bool readOnly;
        // Ok "Uninstall", Delete "Delete".
        std::vector<korr::DialogAnswer> ids;
        const char* deleteText;
    };
    // Auto-install takes away Uninstall, and a read-only file takes away Delete. Where both hold,
    // Delete stays and its text says that the file is read-only, so a prompt has at least one
    // command.
    const Case cases[] = {
        {false, false, {korr::DialogAnswer::Ok, korr::DialogAnswer::Delete}, "Delete KX9 2"},
        {false, true, {korr::DialogAnswer::Ok}, nullptr},
        {true, false, {korr::DialogAnswer::Delete}, "Delete KX9 2"},
        {true, true, {korr::DialogAnswer::Delete}, "Delete KX9 2 (read-only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.autoInstall << c.readOnly);
        const TaskPrompt prompt = uninstallPrompt(entry, "/store/x.vdf", c.autoInstall, c.readOnly);
        EXPECT_EQ(prompt.title, korr::String("Uninstall ECU"));
        EXPECT_EQ(prompt.instruction, korr::String("Uninstall KX9 2?"));
        EXPECT_EQ(prompt.content, korr::String("/store/x.vdf"));
        EXPECT_EQ(prompt.icon, korr::String("question.48x48.png"));
        EXPECT_TRUE(prompt.cancelButton);
        std::vector<korr::DialogAnswer> ids;
        for (const TaskCommand& command : prompt.commands)
            ids.push_back(command.id);
        EXPECT_EQ(ids, c.ids);
        // Checked only where the command is offered: command gives null for an id that the prompt
        // does not have.
        if (const TaskCommand* uninstall = prompt.command(korr::DialogAnswer::Ok)) {
            EXPECT_EQ(uninstall->text, korr::String("Uninstall KX9 2"));
            EXPECT_EQ(uninstall->icon, korr::String("go.png"));
            EXPECT_EQ(uninstall->note,
                      korr::String("ECU will be removed from the installation list"));
        }
        if (c.deleteText) {
            const TaskCommand* remove = prompt.command(korr::DialogAnswer::Delete);
            ASSERT_NE(remove, nullptr);
            EXPECT_EQ(remove->text, korr::String(c.deleteText));
            EXPECT_EQ(remove->icon, korr::String("delete.png"));
            EXPECT_EQ(remove->note,
                      korr::String("File will be permanently deleted from the ECU definition store"));
        }
    }
}

// The members are destroyed in reverse order, so the store goes before the temporary folder that
// holds its files. Definitions are first written to incoming, outside the store.
struct StoreFixture : ::testing::Test
{
    korr::testing::TempDir dir;
    std::unique_ptr<vellora::EcuInstallHandler> store;
    std::filesystem::path incoming;

    void SetUp() override
    {
        incoming = dir / "incoming";
        std::filesystem::create_directories(incoming);
        store = std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
    }
    // Writes a fresh definition and installs it from there. The entry returned is the one to use
    // with the store, since its install path refers to the store.
    vellora::InstalledEcu install(const std::string& file, const std::string& name,
                                  const std::string& version)
    {
        return vellora::installEcuFromPath(*store,
                                           writeDefinition(incoming / file, name, version));
    }
};

TEST_F(StoreFixture, DeleteRemovesFileAndEntryButLeavesAReadOnlyFileListed)
{
    const vellora::InstalledEcu kept = install("a.vdf", "KX9", "1");
    const vellora::InstalledEcu gone = install("b.vdf", "KX9", "2");
    const korr::String keptPath = kept.fullInstallPath(*store);
    // Asserted, because without the flag the deletion below would succeed and the test would show
    // nothing.
    ASSERT_TRUE(korr::setReadOnly(keptPath, true));
    EXPECT_THROW(deleteInstalledEcuFile(*store, kept), korr::Exception);
    EXPECT_TRUE(korr::isRegularFile(keptPath));
    // A failed deletion must leave file and list in step: the file is still there, so its entry
    // must be too.
    EXPECT_EQ(store->installations().size(), 2u);
    korr::setReadOnly(keptPath, false);

    deleteInstalledEcuFile(*store, gone);
    EXPECT_FALSE(korr::pathExists(gone.fullInstallPath(*store)));
    ASSERT_EQ(store->installations().size(), 1u);
    EXPECT_EQ(store->installations()[0].identity.version(), "1");
}

TEST_F(StoreFixture, DeleteOfAVanishedFileOrAFolderLinkLeavesOnlyTheList)
{
    // A folder the link points at keeps its contents: only the link goes.
    const std::filesystem::path target = dir / "kept";
    std::filesystem::create_directories(target);
    std::ofstream(target / "inside.vdf") << "x";
    struct Case
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
    };
    const Case cases[] = {
        {"vanished", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"folder link",
         [&](const std::filesystem::path& file) {
             // The link takes the place of the installed file under the same path, so the deletion
             // meets a folder where it expects a file.
             std::filesystem::remove(file);
             std::filesystem::create_directory_symlink(target, file);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vellora::InstalledEcu entry =
            install("f" + std::to_string(n) + ".vdf", "KX" + std::to_string(n), "1");
        ++n;
        // Taken anew in each round, so a round is measured by its own change and not by a fixed
        // total.
        const std::size_t before = store->installations().size();
        const std::filesystem::path file(entry.fullInstallPath(*store).toUtf8());
        c.prepare(file);
        EXPECT_NO_THROW(deleteInstalledEcuFile(*store, entry));
        EXPECT_EQ(store->installations().size(), before - 1);
        // symlink_status looks at the link itself. A plain exists would follow it and would also
        // report a dangling link as gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(target / "inside.vdf"));
}

TEST_F(StoreFixture, ChoiceTakesOnlyInstalledDefinitionsTheFilterAccepts)
{
    const vellora::InstalledEcu one = install("a.vdf", "KX9", "1");
    install("b.vdf", "ZZ1", "7");

    InstalledEcuChoice choice(*store);
    choice.setPath(one.installPath);
    EXPECT_EQ(choice.text(), korr::String("KX9 1"));
    EXPECT_EQ(choice.installPath(), one.installPath);
    EXPECT_EQ(choice.value(), (EcuNameVersionPair{"KX9", "1"}));
    EXPECT_EQ(choice.identity().name(), "KX9");

    // A path that the store does not list clears the earlier choice rather than leaving it in
    // place.
    choice.setPath(korr::testing::pathText(incoming / "nowhere.vdf"));
    EXPECT_TRUE(choice.text().empty());
    EXPECT_TRUE(choice.installPath().empty());
    EXPECT_TRUE(choice.identity().empty());

    // The identity alone is enough to find the installed ECU; no path is given here.
    choice.setIdentity(idOf(R"({"Name":"ZZ1","Version":"7"})"));
    EXPECT_EQ(choice.text(), korr::String("ZZ1 7"));

    // A filter on the name refuses the other ECU; with `compatible` a
    // matching identity passes even without the exact members.
    InstalledEcuChoice::Filter filter;
    // KX9 1 fits by name but has no member Extra. Without compatible every member of the filter
    // must be there, so it is refused.
    filter.attributes =
        std::make_shared<vellora::EcuIdentity>(idOf(R"({"Name":"KX9","Extra":"x"})"));
    choice.setFilter(filter);
    choice.setPath(one.installPath);
    EXPECT_TRUE(choice.text().empty());
    filter.attributes = std::make_shared<vellora::EcuIdentity>(idOf(R"({"Name":"KX9"})"));
    choice.setFilter(filter);
    // Now the name alone decides: ZZ1 is refused although it is installed, and KX9 1 is taken
    // further down.
    choice.setIdentity(idOf(R"({"Name":"ZZ1","Version":"7"})"));
    EXPECT_TRUE(choice.text().empty());
    choice.setPath(one.installPath);
    EXPECT_EQ(choice.text(), korr::String("KX9 1"));
    filter.attributes =
        std::make_shared<vellora::EcuIdentity>(idOf(R"({"Name":"KX9","Version":"1","X":"1"})"));
    // Member X is missing from the installed identity, just as Extra was above. With compatible
    // set, the agreement in name and version is enough.
    filter.compatible = true;
    choice.setFilter(filter);
    choice.setPath(one.installPath);
    EXPECT_EQ(choice.text(), korr::String("KX9 1"));

    // Uninstalled afterwards: no identity any more.
    vellora::InstalledEcu copy = one;
    // choice still holds its path, but identity looks to the store again and finds nothing. No
    // call to setPath or setIdentity is needed in between.
    copy.uninstall(*store);
    EXPECT_TRUE(choice.identity().empty());
}

TEST(InstalledEcuModels, EditCommandKeepsThePathOneArgument)
{
    struct Case
    {
        const char* command;
        const char* path;
        std::vector<std::string> argv;
    };
    // The command is split into arguments first and the path put in afterwards, so spaces, a
    // semicolon or $( ) in a path stay plain text within one argument. Both %1 and %0 are
    // placeholders, also inside a longer argument. A path that itself contains %1%0 is not
    // expanded again. Without a placeholder the path is not appended, and an empty command gives
    // no arguments.
    const Case cases[] = {
        {R"("/opt/ed it/edit" "%1")", "/s/a b; rm x.vdf", {"/opt/ed it/edit", "/s/a b; rm x.vdf"}},
        {"edit --file=%1 -n", "/s/$(x).vdf", {"edit", "--file=/s/$(x).vdf", "-n"}},
        {"edit %0", "/s/%1%0.vdf", {"edit", "/s/%1%0.vdf"}},
        {"edit", "/s/a.vdf", {"edit"}},
        {"", "/s/a.vdf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(editCommandArguments(c.command, c.path), c.argv);
    }
}

} // namespace
} // namespace txcore
