// The definition installation flow over scripted prompts, with definition
// files and a store in a temporary folder.
#include "app/installation/EcuDefinitionInstall.h"

#include "app/installation/tests/FakePrompts.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/objects/Parameter.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace txcore {
namespace {

using korr::DialogAnswer;
using testing::FakePrompts;
using vellora::EcuIdentity;
using vellora::InstalledEcu;
namespace fs = std::filesystem;

EcuIdentity identityOf(const std::string& name, const std::string& version,
                       const std::string& build = std::string())
{
    EcuIdentity id = EcuIdentity::legacy(korr::String::fromUtf8(name),
                                         korr::String::fromUtf8(version));
    if (!build.empty())
        id.setString("ModelBuildID", build);
    return id;
}

korr::String writeDefinition(const fs::path& path, const EcuIdentity& identity)
{
    vellora::Vdf vdf;
    vdf.setName(korr::String::fromUtf8(identity.name()));
    vdf.setIdentity(identity);
    vdf.createParameter()->setName("RPM");
    fs::create_directories(path.parent_path());
    vellora::saveVdfFile(vdf, korr::testing::pathText(path), 35);
    return korr::testing::pathText(path);
}

EcuIdentity pathIdentity(const korr::String& path)
{
    EcuIdentity id;
    id.setString("Path", path.toUtf8());
    return id;
}

struct FlowTest : ::testing::Test
{
    korr::testing::TempDir dir;
    FakePrompts prompts{korr::testing::pathText(dir / "store")};
    LocalEcuLoadPolicy policy = makePolicy();

    LocalEcuLoadPolicy makePolicy()
    {
        LocalEcuLoadPolicy p = LocalEcuLoadPolicy::forParent(prompts);
        p.temporaryFolder = korr::testing::pathText(dir / "temp");
        return p;
    }

    void SetUp() override { clearBaseDefinitionChoices(); }
    void TearDown() override { clearBaseDefinitionChoices(); }

    InstalledEcu install(const korr::String& path)
    {
        return vellora::installEcuFromPath(prompts.handler, path);
    }
};

TEST_F(FlowTest, PathIdentityLoadsTheFileWithItsDigestAndNeverAsks)
{
    const korr::String file = writeDefinition(dir / "in" / "kx.vdf", identityOf("KX9", "1.00"));
    const VdfPtr vdf = LoadEcuDefinition(policy, pathIdentity(file), nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->name(), korr::String(L"KX9"));
    EXPECT_EQ(vdf->fileSha1, vellora::fileSha1Text(file));
    EXPECT_TRUE(prompts.asked.empty());

    // A missing file gives nothing, and still no question.
    EXPECT_FALSE(LoadEcuDefinition(policy, pathIdentity(file + L".gone"), nullptr));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(prompts.searches.empty());
}

TEST_F(FlowTest, InstalledIdentityLoadsTheInstalledFileWithTheRecordedDigest)
{
    const korr::String file = writeDefinition(dir / "in" / "kx.vdf", identityOf("KX9", "1.00"));
    const InstalledEcu installed = install(file);
    int notified = 0;
    policy.loaded = [&](const VdfPtr& vdf) { notified += vdf ? 1 : 0; };
    const VdfPtr vdf = LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->fileSha1, installed.identity.stringValue("FileSha1").value());
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FlowTest, OffTheMainThreadItRefuses)
{
    std::string message;
    std::thread worker([&] {
        try {
            LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr);
        } catch (const korr::InternalException& e) {
            message = e.message().toUtf8();
        }
    });
    worker.join();
    EXPECT_EQ(message, "Must be only executed from main thread");
}

// The original is made newer than the installed copy.
void touchLater(const korr::String& path)
{
    fs::last_write_time(fs::path(path.toUtf8()),
                        fs::last_write_time(fs::path(path.toUtf8())) + std::chrono::hours(1));
}

TEST_F(FlowTest, ReinstallIsOfferedOnlyForANewerOriginalAndStopsAfterNeverAgain)
{
    const korr::String original =
        writeDefinition(dir / "in" / "kx.vdf", identityOf("KX9", "1.00"));
    install(original);
    const EcuIdentity wanted = identityOf("KX9", "1.00");

    // Not modified: no question.
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_TRUE(prompts.asked.empty());

    touchLater(original);
    // The preference off: never offered.
    policy.checkOriginals = false;
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_TRUE(prompts.asked.empty());

    policy.checkOriginals = true;
    prompts.taskAnswers = {DialogAnswer::Cancel};
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    ASSERT_EQ(prompts.asked.size(), 1u);
    const TaskPrompt& asked = prompts.asked[0];
    EXPECT_EQ(asked.title, korr::String(L"Update Installed ECU Definition"));
    EXPECT_EQ(asked.instruction, korr::String(L"Re-install ECU definition file?"));
    EXPECT_EQ(asked.content, korr::String(L"Original file:\n") + original +
                                 korr::String(L"\nhas been modified since it was installed."));
    EXPECT_EQ(asked.icon, korr::String(L"question.48x48.png"));
    const std::vector<TaskCommand> commands = {
        {DialogAnswer::Ok, L"Re-install", L"tick.png",
         L"The original file will be installed over the top\nof the old one."},
        {DialogAnswer::Cancel, L"Do not install this time", L"cross.png",
         L"The file will not be re-installed but you will be asked again\nnext time it is "
         L"loaded."},
        {DialogAnswer::Abort, L"Do not install or ask again.", L"delete.png",
         L"The file will not be installed and you will never be asked\nagain unless you "
         L"re-install the file manually."},
    };
    EXPECT_EQ(asked.commands, commands);
    EXPECT_FALSE(asked.cancelButton);

    // Without the original file there is nothing to offer.
    const korr::String moved = original + L".moved";
    fs::rename(fs::path(original.toUtf8()), fs::path(moved.toUtf8()));
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_EQ(prompts.asked.size(), 1u);
    fs::rename(fs::path(moved.toUtf8()), fs::path(original.toUtf8()));

    // "Do not install this time" asks again; "never" ends it.
    prompts.taskAnswers = {DialogAnswer::Abort};
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_EQ(prompts.asked.size(), 2u);
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_EQ(prompts.asked.size(), 2u);
}

TEST_F(FlowTest, ReinstallCopiesTheOriginalAgain)
{
    const korr::String original =
        writeDefinition(dir / "in" / "kx.vdf", identityOf("KX9", "1.00"));
    const InstalledEcu first = install(original);
    // A changed original (another parameter) that is newer.
    {
        vellora::Vdf vdf;
        vdf.setName(L"KX9");
        vdf.setIdentity(identityOf("KX9", "1.00"));
        vdf.createParameter()->setName("RPM");
        vdf.createParameter()->setName("MAP");
        vellora::saveVdfFile(vdf, original, 35);
    }
    touchLater(original);
    prompts.taskAnswers = {DialogAnswer::Ok};
    const VdfPtr vdf = LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->fileSha1, vellora::fileSha1Text(original));
    EXPECT_NE(vdf->fileSha1, first.identity.stringValue("FileSha1").value());
}

TEST_F(FlowTest, ReinstallOfAnUnchangedOriginalIsNotOfferedAgain)
{
    // The original is only touched: the store has its content already.
    const korr::String original = writeDefinition(dir / "in" / "kx.vdf", identityOf("KX9", "1.00"));
    const InstalledEcu first = install(original);
    touchLater(original);
    prompts.taskAnswers = {DialogAnswer::Ok};
    ASSERT_TRUE(LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr));
    ASSERT_EQ(prompts.asked.size(), 1u);
    // Re-installed: the next load has nothing to ask.
    const VdfPtr again = LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(again->fileSha1, first.identity.stringValue("FileSha1").value());
    EXPECT_EQ(prompts.handler.installations().size(), 1u);
}

TEST_F(FlowTest, UnknownIdentitySearchesFirstAndInstallsQuietly)
{
    const EcuIdentity wanted = identityOf("KX9", "1.00");
    prompts.searchAnswers = {writeDefinition(dir / "found" / "kx.vdf", wanted)};
    const VdfPtr vdf = LoadEcuDefinition(policy, wanted, nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_EQ(prompts.searches, std::vector<bool>{true});
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(prompts.announcements.empty());
    EXPECT_TRUE(prompts.handler.isInstalled({wanted}));
}

TEST_F(FlowTest, AnOpenSearchRefusesASecond)
{
    prompts.searchOpen = true;
    EXPECT_THROW(LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr),
                 vellora::EcuInstallationInProgress);
}

TEST_F(FlowTest, InstallPromptOffersItsCommandsByTheIdentity)
{
    struct Case
    {
        const char* what;
        bool baseInstalled;
        bool xcp;
        std::vector<DialogAnswer> ids;
    };
    const Case cases[] = {
        {"plain", false, false, {DialogAnswer::Open, DialogAnswer::Find}},
        {"base installed",
         true,
         false,
         {DialogAnswer::Open, DialogAnswer::Find, DialogAnswer::Ignore}},
        {"xcp", false, true, {DialogAnswer::Open, DialogAnswer::Find, DialogAnswer::Reset}},
        {"both",
         true,
         true,
         {DialogAnswer::Open, DialogAnswer::Find, DialogAnswer::Ignore, DialogAnswer::Reset}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::TempDir caseDir;
        FakePrompts local(korr::testing::pathText(caseDir / "store"));
        LocalEcuLoadPolicy p = LocalEcuLoadPolicy::forParent(local);
        EcuIdentity wanted = identityOf("KX9", "1.00", "77");
        if (c.baseInstalled)
            vellora::installEcuFromPath(
                local.handler, writeDefinition(caseDir / "base.vdf", wanted.baseIdentity()));
        if (c.xcp)
            wanted.setBool("IsXcpConnect", true);
        wanted.setString("EPK", "EPK-1");
        EXPECT_FALSE(PromptInstallEcuDefinition(p, wanted, false));
        ASSERT_EQ(local.asked.size(), 1u);
        EXPECT_EQ(local.commandIds(0), c.ids);
        const TaskPrompt& asked = local.asked[0];
        EXPECT_TRUE(asked.cancelButton);
        EXPECT_EQ(asked.title, korr::String(L"TXv4"));
        EXPECT_EQ(asked.instruction, korr::String(L"Install ECU Definition File"));
        const korr::String name = wanted.displayNameOrUnknown();
        EXPECT_EQ(asked.content,
                  korr::String(c.baseInstalled
                                   ? L"A fully compatible ECU definition file is not installed for "
                                   : L"An ECU definition file is not installed for ") +
                      name + korr::String(L".\n\nEPK: EPK-1"));
        EXPECT_EQ(asked.commands[1].text,
                  korr::String(L"Search for ") + name + korr::String(L" definitions"));
    }
}

TEST_F(FlowTest, TaskDialogsCarryTheirTextsIconsAndNotes)
{
    EcuIdentity wanted = identityOf("KX9", "1.00", "77");
    wanted.setString("VirtualVersion", "1.01");
    wanted.setBool("IsXcpConnect", true);
    for (const char* key : {"XcpStationID", "EPK", "ECU", "URL", "FileName", "POD"})
        wanted.setString(key, std::string(key) + "-v");
    install(writeDefinition(dir / "base.vdf", wanted.baseIdentity()));
    EXPECT_FALSE(PromptInstallEcuDefinition(policy, wanted, false));
    ASSERT_EQ(prompts.asked.size(), 1u);
    const TaskPrompt& install = prompts.asked[0];
    EXPECT_EQ(install.icon, korr::String(L"cog.48x48.png"));
    const korr::String name = wanted.displayNameOrUnknown();
    EXPECT_EQ(install.content,
              korr::String(L"A fully compatible ECU definition file is not installed for ") + name +
                  L".\n\nXCP Station ID: XcpStationID-v\nEPK: EPK-v\nECU: ECU-v\nURL: URL-v"
                  L"\nFile: FileName-v\nPOD: POD-v");
    const std::vector<TaskCommand> expected = {
        {DialogAnswer::Open, L"Choose file", L"folder-open.png",
         L"Select an ECU definition file from a folder"},
        {DialogAnswer::Find, korr::String(L"Search for ") + name + L" definitions", L"search.png",
         L"Search for compatible ECU definition file"},
        {DialogAnswer::Ignore,
         korr::String(L"Use base ECU definition file (") +
             wanted.baseIdentity().displayNameOrUnknown() + L")",
         L"arrow-forward.png", L"Extended model signals/data will not be available"},
        {DialogAnswer::Reset, L"Force load (Not Recommended)", L"warning.png",
         L"Choose and force loading definition file, you must be certain of binary "
         L"compatibility."},
    };
    EXPECT_EQ(install.commands, expected);

    wanted.setBool("IsXcpIdentityNotSupported", true);
    EXPECT_FALSE(LoadEcuDefinition(policy, wanted, nullptr));
    ASSERT_EQ(prompts.asked.size(), 2u);
    const TaskPrompt& select = prompts.asked[1];
    EXPECT_EQ(select.title, korr::String(L"TXv4"));
    EXPECT_EQ(select.icon, korr::String(L"ecu.48x48.png"));
    EXPECT_EQ(select.content,
              korr::String(L"The ECU does not support automatic identification.\nIt is important "
                           L"to select the correct ecu definition\nfile for the connected ECU or "
                           L"data corruption may occur."));
    const std::vector<TaskCommand> selectCommands = {
        {DialogAnswer::Index, L"Choose from Installed", L"package.png",
         L"Select an installed ECU definition file"},
        {DialogAnswer::Open, L"Load from file", L"folder-open.png",
         L"The ECU definition file will be installed and used for the connection."},
    };
    EXPECT_EQ(select.commands, selectCommands);
    EXPECT_TRUE(select.cancelButton);
}

TEST_F(FlowTest, BaseChoiceIsKeptForTheRun)
{
    // A model build of a virtual version whose base (the plain version) is
    // installed.
    EcuIdentity wanted = identityOf("KX9", "1.00", "77");
    wanted.setString("VirtualVersion", "1.01");
    install(writeDefinition(dir / "base.vdf", wanted.baseIdentity()));
    ASSERT_FALSE(prompts.handler.isInstalled({wanted}));
    prompts.taskAnswers = {DialogAnswer::Ignore};
    const VdfPtr first = LoadEcuDefinition(policy, wanted, nullptr);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->identity().matches(wanted.baseIdentity()));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].commands[2].text,
              korr::String(L"Use base ECU definition file (") +
                  wanted.baseIdentity().displayNameOrUnknown() + L")");
    const std::size_t searched = prompts.searches.size();
    // Again: no search, no question.
    ASSERT_TRUE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.searches.size(), searched);
    // Unless the automatic use is forbidden.
    EXPECT_FALSE(PromptInstallEcuDefinition(policy, wanted, true));
    EXPECT_EQ(prompts.asked.size(), 2u);
}

TEST_F(FlowTest, ForceLoadMakesTheDefinitionMatchAnyIdentity)
{
    EcuIdentity wanted = identityOf("KX9", "1.00");
    wanted.setBool("IsXcpConnect", true);
    prompts.taskAnswers = {DialogAnswer::Reset};
    prompts.fileAnswers = {writeDefinition(dir / "other.vdf", identityOf("OTHER", "2.00"))};
    const VdfPtr vdf = LoadEcuDefinition(policy, wanted, nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_TRUE(vdf->identity().boolValue("ForceMatch"));
    EXPECT_TRUE(vdf->identity().matches(identityOf("ANY", "9")));
    EXPECT_EQ(prompts.announcements.size(), 1u);
}

TEST_F(FlowTest, ChosenFileOfAnotherEcuIsNotAcceptedAndTheQuestionReturns)
{
    const EcuIdentity wanted = identityOf("KX9", "1.00");
    prompts.taskAnswers = {DialogAnswer::Open, DialogAnswer::Cancel};
    prompts.fileAnswers = {writeDefinition(dir / "other.vdf", identityOf("OTHER", "2.00"))};
    prompts.chosenFolder = korr::testing::pathText(dir.path());
    EXPECT_FALSE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_EQ(prompts.asked.size(), 2u);
    ASSERT_EQ(prompts.filePrompts.size(), 1u);
    EXPECT_EQ(prompts.filePrompts[0].title,
              korr::String(L"Install ECU Definition for ") + wanted.displayNameOrUnknown());
    EXPECT_EQ(prompts.filePrompts[0].filter, EcuDefinitionFileFilter(EcuFileAll));
    EXPECT_EQ(prompts.vdfFolder, korr::testing::pathText(dir.path()));
}

TEST_F(FlowTest, IdentityThatDescribesItselfIsCreatedWithoutAsking)
{
    EcuIdentity wanted = identityOf("KX9", "1.00");
    wanted.setString("QlsVersion", "3");
    wanted.setNumber("ConnectReason", 8);
    const VdfPtr vdf = LoadEcuDefinition(policy, wanted, nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_TRUE(vdf->identity().boolValue("CreatedFromIdentity"));
    EXPECT_EQ(vdf->name(), korr::String(L"KX9"));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(prompts.searches.empty());

    // An installation whose file has gone is a file found: nothing is
    // created, the user is asked instead.
    const InstalledEcu gone = install(writeDefinition(dir / "in" / "kx.vdf", wanted));
    fs::remove(fs::path(gone.fullInstallPath(prompts.handler).toUtf8()));
    EXPECT_FALSE(LoadEcuDefinition(policy, wanted, nullptr));
    EXPECT_EQ(prompts.searches.size(), 1u);
    EXPECT_EQ(prompts.asked.size(), 1u);

    struct Case
    {
        const char* json;
        bool creates;
    };
    for (const Case& c : {Case{R"({"QlsVersion":"3","ConnectReason":1})", true},
                          Case{R"({"QlsVersion":"3","ConnectReason":2})", false},
                          Case{R"({"QlsVersion":"3"})", false},
                          Case{R"({"QlsVersion":"","ConnectReason":1})", false},
                          Case{R"({"QlsVersion":"3","ConnectReason":1,
                                   "DisableCreateFromIdentity":true})",
                               false}}) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(CanCreateVdfFromIdentity(EcuIdentity::fromJson(c.json)), c.creates);
    }
}

TEST_F(FlowTest, SelectFileOffersTheCurrentDefinitionOnlyWhenItCameFromA2l)
{
    EcuIdentity wanted = identityOf("KX9", "1.00");
    wanted.setBool("IsXcpIdentityNotSupported", true);
    wanted.setBool("IsXcpConnect", true);
    auto current = std::make_shared<vellora::Vdf>();
    current->setIdentity(identityOf("CUR", "1.00"));

    EXPECT_FALSE(LoadEcuDefinition(policy, wanted, current));
    EXPECT_EQ(prompts.commandIds(0),
              (std::vector<DialogAnswer>{DialogAnswer::Index, DialogAnswer::Open}));
    EXPECT_EQ(prompts.asked[0].instruction, korr::String(L"Select ECU Definition File"));

    current->isFromA2l = true;
    prompts.taskAnswers = {DialogAnswer::Last};
    EXPECT_EQ(LoadEcuDefinition(policy, wanted, current), current);
    EXPECT_EQ(
        prompts.commandIds(1),
        (std::vector<DialogAnswer>{DialogAnswer::Index, DialogAnswer::Open, DialogAnswer::Last}));
    EXPECT_EQ(prompts.asked[1].commands[2].text,
              korr::String(L"Use ") + current->identity().displayNameOrUnknown());

    // The picker gets the current definition's identity.
    const InstalledEcu kx = install(writeDefinition(dir / "kx.vdf", identityOf("KX9", "1.00")));
    prompts.taskAnswers = {DialogAnswer::Index};
    prompts.pickAnswers = {kx};
    const VdfPtr picked = LoadEcuDefinition(policy, wanted, current);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name(), korr::String(L"KX9"));
    EXPECT_EQ(prompts.pickerPreselect.back(), current->identity().toJson());
}

TEST_F(FlowTest, InstallWithProgressReportsSuccessFailureAndUnloadableFiles)
{
    // Not a definition: no progress at all.
    korr::testing::writeFile(dir / "junk.vdf", "not a definition");
    EXPECT_FALSE(InstallEcuWithProgress(prompts, korr::testing::pathText(dir / "junk.vdf"),
                                        nullptr, InstallAndAnnounce));
    EXPECT_TRUE(prompts.progresses.empty());

    // Success, announced, with the name made safe for the notification.
    const EcuIdentity wanted = identityOf("K<b>", "1.00");
    const korr::String source = writeDefinition(dir / "in" / "k.vdf", wanted);
    InstalledEcu out;
    ASSERT_TRUE(InstallEcuWithProgress(prompts, source, &out, InstallAndAnnounce));
    ASSERT_EQ(prompts.progresses.size(), 1u);
    const auto& ok = *prompts.progresses[0];
    const korr::String name = out.identity.displayNameOrUnknown();
    EXPECT_EQ(ok.lines, (std::vector<korr::String>{
                            L"Installing k.vdf...", korr::String(L"Source: ") + source,
                            korr::String(L"Successfully installed ") + name + L"."}));
    EXPECT_TRUE(ok.full);
    EXPECT_TRUE(ok.closed);
    EXPECT_FALSE(ok.waited);
    ASSERT_EQ(prompts.announcements.size(), 1u);
    EXPECT_EQ(prompts.announcements[0].hostText,
              korr::String(L"Installed ECU Definition<br/>K&lt;b&gt; 1.00"));
    EXPECT_EQ(prompts.announcements[0].milliseconds, 5000);
    EXPECT_EQ(prompts.announcements[0].icon, korr::String(L"tick.png"));

    // The store refuses: the error is shown, the user closes, the list stays.
    const auto before = prompts.handler.installations().size();
    // (the store's folder has become a file, so the copy cannot be made)
    fs::remove_all(dir / "store");
    korr::testing::writeFile(dir / "store", "in the way");
    const korr::String second = writeDefinition(dir / "in" / "k2.vdf", identityOf("K2", "1.00"));
    EXPECT_FALSE(InstallEcuWithProgress(prompts, second, nullptr, InstallQuietly));
    ASSERT_EQ(prompts.progresses.size(), 2u);
    const auto& failed = *prompts.progresses[1];
    ASSERT_GE(failed.lines.size(), 4u);
    EXPECT_EQ(failed.lines[2], korr::String(L"Installation Failed"));
    EXPECT_TRUE(failed.errors[2]);
    EXPECT_TRUE(failed.waited);
    EXPECT_TRUE(failed.full);
    EXPECT_EQ(prompts.handler.installations().size(), before);
    EXPECT_EQ(prompts.announcements.size(), 1u);
}

TEST_F(FlowTest, StoreFailingAfterTheCopyKeepsTheListAndTheInstalledFile)
{
    const korr::String source = writeDefinition(dir / "in" / "kx.vdf", identityOf("KX9", "1.00"));
    const InstalledEcu first = install(source);
    const std::string firstDigest = first.identity.stringValue("FileSha1").value();
    // New content under the same name and version; the list cannot be written.
    {
        vellora::Vdf vdf;
        vdf.setName(L"KX9");
        vdf.setIdentity(identityOf("KX9", "1.00"));
        vdf.createParameter()->setName("MAP");
        vellora::saveVdfFile(vdf, source, 35);
    }
    prompts.handler.setReplaceFile([](const korr::String&, const korr::String&) { return false; });
    EXPECT_FALSE(InstallEcuWithProgress(prompts, source, nullptr, InstallAndAnnounce));
    prompts.handler.setReplaceFile(nullptr);
    policy.checkOriginals = false;
    ASSERT_EQ(prompts.progresses.size(), 1u);
    const auto& failed = *prompts.progresses[0];
    ASSERT_GE(failed.lines.size(), 4u);
    EXPECT_EQ(failed.lines[2], korr::String(L"Installation Failed"));
    EXPECT_TRUE(failed.errors[3]);
    EXPECT_FALSE(failed.lines[3].empty());
    EXPECT_TRUE(prompts.announcements.empty());

    // The list is as it was, the installed copy is there and still serves.
    const auto list = prompts.handler.installations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].identity.stringValue("FileSha1").value(), firstDigest);
    EXPECT_TRUE(fs::is_regular_file(first.fullInstallPath(prompts.handler).toUtf8()));
    vellora::EcuInstallHandler reread(korr::testing::pathText(dir / "store"));
    ASSERT_EQ(reread.installations().size(), 1u);
    EXPECT_EQ(reread.installations()[0].identity.stringValue("FileSha1").value(), firstDigest);
    const VdfPtr vdf = LoadEcuDefinition(policy, identityOf("KX9", "1.00"), nullptr);
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->fileSha1, firstDigest);
}

} // namespace
} // namespace txcore
