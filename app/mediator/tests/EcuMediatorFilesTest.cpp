// The mediator's calibration files: the save prompt, saving through the
// browser or at once, opening and restoring, version names and the
// calibration's name.
#include "app/mediator/CalibrationFileNames.h"
#include "app/mediator/testsupport/MediatorFakes.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace mediatortest;
using korr::String;
using korr::testing::pathText;

namespace {

// ---- Version names and the fitted name ----

TEST(NextVersionNameTest, CountsOnFromTrailingDigitsOfTheFileNameOnly)
{
    // Paths are UTF-8 strings; expected is the whole path returned, folder included.
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // The digits before the first dot of the file name are counted up and zero-padded to at least
    // three places: 12 gives 013 and 0999 gives 1000. Without trailing digits, 000 is inserted
    // before that first dot, so a.b.cal becomes a000.b.cal. Dots and digits in the folder part
    // don't count. A bare 12.cal, with no folder and nothing before its digits, also gets 000
    // appended, unlike /data/cals/12.cal.
    for (const Case& c : {
             Case{"cal12.cal", "cal013.cal"},
             Case{"/data/cals/12.cal", "/data/cals/013.cal"},
             Case{"12.cal", "12000.cal"},
             Case{"a.b.cal", "a000.b.cal"},
             Case{"trim.cal", "trim000.cal"},
             Case{"trim007.cal", "trim008.cal"},
             Case{"trim0999.cal", "trim1000.cal"},
             Case{"/v2.1/base", "/v2.1/base000"},
             Case{"/cals/7/x.cal", "/cals/7/x000.cal"},
             // The largest count: one more would not fit.
             Case{"x18446744073709551614.cal", "x18446744073709551615.cal"},
             Case{"x18446744073709551615.cal", "x18446744073709551615000.cal"},
             Case{"x99999999999999999999999.cal", "x99999999999999999999999000.cal"},
         }) {
        SCOPED_TRACE(c.path);
        // The predicate says that no file exists, so the first candidate is returned and the table
        // tests the naming rule alone.
        EXPECT_EQ(nextVersionName(std::string(c.path), [](const std::string&) { return false; }),
                  c.expected);
    }
}

TEST(NextVersionNameTest, SkipsNamesThatExist)
{
    // Two taken names in a row show that the search goes on counting from each rejected candidate:
    // 013, then 014, then 015.
    const std::set<std::string> taken{"/c/cal013.cal", "/c/cal014.cal"};
    std::vector<std::string> asked;
    const std::string name =
        nextVersionName(std::string("/c/cal12.cal"), [&](const std::string& p) {
            // Records each candidate, so the number of existence checks can be compared below.
            asked.push_back(p);
            return taken.count(p) != 0;
        });
    EXPECT_EQ(name, "/c/cal015.cal");
    // Three questions: the two taken names and the free one. The starting name cal12.cal itself is
    // not looked up.
    EXPECT_EQ(asked.size(), 3u);
}

TEST(NextVersionNameTest, LooksAtTheFileSystemByDefault)
{
    // With no predicate passed, real files decide. t.cal has no digits, so t000.cal is tried
    // first, is found on disk, and t001.cal follows.
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "t000.cal", "x");
    EXPECT_EQ(nextVersionName(pathText(dir / "t.cal")), pathText(dir / "t001.cal"));
}

TEST(FitCalibrationNameTest, CutsOrPadsWithoutSplittingACharacter)
{
    // The length counts bytes, not characters, which matters for the multi-byte UTF-8 names in the
    // table.
    struct Case
    {
        std::string name;
        std::size_t length;
        std::string expected;
    };
    // Each result is exactly length bytes long. When the cut falls inside a character, the whole
    // character goes and spaces fill the gap. For "abéz" at 3, byte 3 is only the first half of é,
    // so "ab" plus one space is left. The four-byte character after "a" needs 5 bytes, so at 4 it
    // is dropped and three spaces follow.
    for (const Case& c : {
             Case{"abc", 5, "abc  "}, Case{"abcdef", 4, "abcd"}, Case{"abcd", 4, "abcd"},
             Case{"", 2, "  "}, Case{"ab\xC3\xA9z", 3, "ab "}, // é would be split
             Case{"ab\xC3\xA9z", 4, "ab\xC3\xA9"},             // é fits
             Case{"a\xF0\x9F\x98\x80", 4, "a   "},             // four-byte character
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitCalibrationName(c.name, c.length), c.expected);
    }
}

// ---- The mediator ----

constexpr std::uint32_t kNameAddress = 0x4000;
// Size in bytes. The kept-name test below picks its file stems around this value, so a change here
// needs new stems there.
constexpr std::uint16_t kNameSize = 8;

// Builds a small definition with one present region of 0x100 bytes at 0x4000, whose first 8 bytes
// are the name area. Bytes from 0x4008 on can be written without touching the calibration's name.
std::shared_ptr<vellora::Vdf> fileDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FILEECU1234");
    vdf->setIdentity(vellora::EcuIdentity::legacy("FILEECU1", "1.02"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vdf->calibrationNameAddress = kNameAddress;
    vdf->calibrationNameSize = kNameSize;
    // Called last, once the identity, the region and the name area are all set.
    vdf->finishLoading();
    return vdf;
}

// Runs a mediator against fakes: the dialogs record what was asked and give back scripted answers.
// With no answer scripted, the save prompt counts as cancelled, and the tests rely on that
// default. Files live in a temporary folder of the test's own.
class EcuMediatorFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host's folder is the temporary one, so proposals for bare or missing names and the
        // backup folder land there.
        host.folder = pathText(dir.path());
        mediator.setVdf(vdf);
    }
    // A current calibration with unsaved changes under the file name.
    void makeCurrent(const String& name)
    {
        // setCal asks about unsaved changes first, and an unscripted prompt is a Cancel that would
        // make it fail. Clearing the flag lets this helper run repeatedly in one test. No file is
        // written, so the name need not exist on disk.
        mediator.setModified(false);
        ASSERT_TRUE(mediator.setCal(name, std::make_shared<vellora::Calibration>(vdf)));
        mediator.setModified(true);
    }
    // Returns the button ids in the order they were added. With common set, it reads the common
    // buttons (Cancel) instead of the command buttons. at() throws if that dialog was never shown.
    std::vector<DialogAnswer> buttonIds(std::size_t dialog, bool common = false) const
    {
        std::vector<DialogAnswer> ids;
        const auto& prompt = dialogs.taskDialogs.at(dialog);
        for (const auto& button : common ? prompt.commonButtons : prompt.commandButtons)
            ids.push_back(button.id);
        return ids;
    }

    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> vdf = fileDefinition();
    FileHost host;
    FileDialogs dialogs;
    FakeClock clock;
    // Declared last because it is built from the host, dialogs and clock above, and so it is also
    // destroyed before them.
    EcuMediator mediator{host.appServices(), host, host, dialogs, clock.clock()};
};

TEST_F(EcuMediatorFilesTest, PromptOffersTheButtonsTheFileNameAndFlagsAllow)
{
    const String titled = pathText(dir / "cal12.cal");
    struct Case
    {
        String fileName;
        SavePromptFlags flags;
        // Yes "Save As...", Ok "Save", Copy "Save New Version", No "Discard".
        std::vector<DialogAnswer> buttons;
    };
    // An untitled calibration has no path to save to or count on from, so Save and Save New
    // Version are missing. NoDiscard removes only the Discard button.
    for (const Case& c : {
             Case{String(), SavePromptFlag::NoDiscard, {DialogAnswer::Yes}},
             Case{String(), {}, {DialogAnswer::Yes, DialogAnswer::No}},
             Case{titled,
                  SavePromptFlag::NoDiscard,
                  {DialogAnswer::Yes, DialogAnswer::Ok, DialogAnswer::Copy}},
             Case{titled,
                  {},
                  {DialogAnswer::Yes, DialogAnswer::Ok, DialogAnswer::Copy, DialogAnswer::No}},
         }) {
        SCOPED_TRACE(c.fileName.toStdString() + " " + std::to_string(c.flags.bits()));
        // The fakes are shared by all cases, so the record is emptied to make index 0 this case's
        // prompt.
        dialogs.taskDialogs.clear();
        makeCurrent(c.fileName);
        // No answer is scripted, so the prompt is cancelled: the call returns false and the
        // changes stay unsaved.
        EXPECT_FALSE(mediator.promptSave(c.flags));
        EXPECT_TRUE(mediator.isModified());
        ASSERT_EQ(dialogs.taskDialogs.size(), 1u);
        EXPECT_EQ(buttonIds(0), c.buttons);
        EXPECT_EQ(buttonIds(0, true), std::vector<DialogAnswer>{DialogAnswer::Cancel});
        const auto& prompt = dialogs.taskDialogs[0];
        EXPECT_EQ(prompt.heading, String("Save Calibration?"));
        EXPECT_EQ(prompt.commonButtons[0].text, String("&Cancel"));
        // Cancel carries the default mark last, so it ends up the default.
        EXPECT_TRUE(prompt.commonButtons[0].isDefault);
        // Indexes 1 and 2 exist only for a titled calibration. The notes show the path each button
        // would write: the current file, or the next version, here cal12 to cal013.
        if (!c.fileName.empty()) {
            EXPECT_EQ(prompt.commandButtons[1].note, titled);
            EXPECT_EQ(prompt.commandButtons[2].note, pathText(dir / "cal013.cal"));
        }
    }
}

TEST_F(EcuMediatorFilesTest, NothingToSaveAsksNothing)
{
    // Three states in turn: no calibration at all, an unmodified one, and a modified one. Only the
    // last asks, and its unscripted Cancel gives false.
    EXPECT_TRUE(mediator.checkAndPromptSave());
    ASSERT_TRUE(mediator.setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
    EXPECT_TRUE(mediator.checkAndPromptSave());
    EXPECT_TRUE(dialogs.taskDialogs.empty());
    mediator.setModified(true);
    EXPECT_FALSE(mediator.checkAndPromptSave());
    EXPECT_EQ(dialogs.taskDialogs.size(), 1u);
}

TEST_F(EcuMediatorFilesTest, CancelledBrowserLeavesTheChangesUnsaved)
{
    makeCurrent(String());
    // Yes is "Save As...", which opens the browser. No browserChoice is set, so the browser counts
    // as cancelled.
    dialogs.answers = {DialogAnswer::Yes};
    EXPECT_FALSE(mediator.promptSave());
    EXPECT_TRUE(mediator.isModified());
    ASSERT_EQ(dialogs.browses.size(), 1u);
    EXPECT_EQ(dialogs.browses[0].mode, CalibrationBrowseMode::Save);
    EXPECT_EQ(dialogs.browses[0].title, String("Save Calibration"));
    // An untitled calibration still gets a proposed path, directly inside the calibrations folder.
    // Its file name is left open here.
    EXPECT_EQ(std::filesystem::path(dialogs.browses[0].proposal.toStdString()).parent_path(),
              dir.path());
}

TEST_F(EcuMediatorFilesTest, SaveIntoAnExistingFolderNeedsNoBrowserAndOpensBack)
{
    makeCurrent(String());
    const String path = pathText(dir / "saved.cal");
    // A full path whose folder exists is written at once; compare the bare name in the next test,
    // which goes through the browser.
    ASSERT_TRUE(mediator.saveCalibration(path));
    EXPECT_TRUE(dialogs.browses.empty());
    EXPECT_EQ(mediator.fileName(), path);
    EXPECT_FALSE(mediator.isModified());
    EXPECT_EQ(host.recentFiles.back(), path);
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.cal"));

    // restoreCal loads the contents but leaves the calibration untitled. That also clears the name
    // left by the save, so the check after open() proves that open() sets it.
    ASSERT_TRUE(mediator.restoreCal(path));
    EXPECT_TRUE(mediator.fileName().empty());
    EXPECT_FALSE(mediator.isModified());
    ASSERT_TRUE(mediator.open(path, false));
    EXPECT_EQ(mediator.fileName(), path);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(EcuMediatorFilesTest, ChosenPathAndEditedNameComeFromTheBrowser)
{
    makeCurrent(String());
    dialogs.browserChoice = pathText(dir / "chosen.cal");
    dialogs.editedName = String("Trim");
    // The path chosen in the browser wins over the proposed one, and the name edited there becomes
    // the calibration's name.
    ASSERT_TRUE(mediator.saveCalibration(String("other.cal")));
    ASSERT_EQ(dialogs.browses.size(), 1u);
    // A bare name is proposed inside the calibrations folder.
    EXPECT_EQ(dialogs.browses[0].proposal, pathText(dir / "other.cal"));
    EXPECT_EQ(mediator.fileName(), dialogs.browserChoice);
    // "Trim" fills 4 of the 8 bytes of the name area, yet it reads back without trailing spaces.
    EXPECT_EQ(mediator.calibrationName(), "Trim");
}

TEST_F(EcuMediatorFilesTest, FailedSaveReportsThePathAndTheReason)
{
    makeCurrent(String());
    // A directory that already has the file's name makes the write fail, while the parent folder
    // still exists, so no browser steps in.
    std::filesystem::create_directory(dir / "taken.cal");
    const String path = pathText(dir / "taken.cal");
    EXPECT_FALSE(mediator.saveCalibration(path));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // Only the start is compared, because the reason after the line break depends on the failure.
    EXPECT_TRUE(dialogs.errors[0].startsWith(
        String("Could not save file \"" + path.toStdString() + "\"\n")));
    // A failed save must not take over the path or clear the flag, or the changes would look
    // saved.
    EXPECT_TRUE(mediator.isModified());
    EXPECT_TRUE(mediator.fileName().empty());
}

TEST_F(EcuMediatorFilesTest, FailedSaveInThePromptAsksAgainButAnAutomaticAnswerGivesUp)
{
    std::filesystem::create_directory(dir / "taken.cal");
    const String path = pathText(dir / "taken.cal");

    // Interactive: the failed Save brings the prompt back; Discard ends it.
    ASSERT_TRUE(mediator.setCal(path, std::make_shared<vellora::Calibration>(vdf)));
    mediator.setModified(true);
    // Ok is Save, which fails on the directory, and No is Discard. The two answers are used by two
    // prompts, as counted below.
    dialogs.answers = {DialogAnswer::Ok, DialogAnswer::No};
    EXPECT_TRUE(mediator.promptSave());
    EXPECT_EQ(dialogs.taskDialogs.size(), 2u);
    EXPECT_FALSE(mediator.isModified());

    // Unattended with the answer Save: one failed save, then false.
    mediator.setModified(true);
    dialogs.errors.clear();
    dialogs.taskDialogs.clear();
    // With dialogs suppressed, answerFlags picks the answer: 2 saves, 4 discards, and adding 8
    // shows the prompt after all.
    host.suppressed = true;
    host.answerFlags = 2;
    EXPECT_FALSE(mediator.promptSave());
    // Exactly one error shows that the automatic Save is not repeated. Asking again as in the
    // interactive case would never end, since the answer stays the same.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.taskDialogs.empty());
    EXPECT_TRUE(mediator.isModified());

    // Bit 3 asks the user even then.
    host.answerFlags = 2 | 8;
    // The scripted answers are used up, so this prompt is cancelled and the changes stay for the
    // Discard step below.
    EXPECT_FALSE(mediator.promptSave());
    EXPECT_EQ(dialogs.taskDialogs.size(), 1u);

    // Discard needs no file.
    host.answerFlags = 4;
    // Still suppressed and still named after the directory, but discarding writes nothing, so it
    // succeeds.
    EXPECT_TRUE(mediator.promptSave());
    EXPECT_FALSE(mediator.isModified());
}

TEST_F(EcuMediatorFilesTest, SaveNewVersionWritesTheNextFreeName)
{
    // Takes the first candidate after cal12, so the save has to move on to cal014. Only the file's
    // existence matters, not its contents.
    korr::testing::writeFile(dir / "cal013.cal", "x");
    makeCurrent(pathText(dir / "cal12.cal"));
    ASSERT_TRUE(mediator.saveNewVersion());
    EXPECT_EQ(mediator.fileName(), pathText(dir / "cal014.cal"));
    EXPECT_TRUE(std::filesystem::exists(dir / "cal014.cal"));
}

TEST_F(EcuMediatorFilesTest, KeptNameIsTheFileStemFittedToTheNameArea)
{
    // With this setting on, each save copies the file name without its extension into the
    // calibration's name.
    host.keepNamesSame = true;
    makeCurrent(String());
    // The name area holds 8 bytes: the last two fit exactly, the third
    // would be cut inside its last é.
    const std::string stem = "ca\xC3\xA9\xC3\xA9xy";
    ASSERT_TRUE(mediator.saveCalibration(pathText(dir / (stem + ".cal"))));
    EXPECT_EQ(mediator.calibrationName(), "ca\xC3\xA9\xC3\xA9xy");
    ASSERT_TRUE(mediator.saveCalibration(pathText(dir / "ab\xC3\xA9\xC3\xA9\xC3\xA9.cal")));
    EXPECT_EQ(mediator.calibrationName(), "ab\xC3\xA9\xC3\xA9\xC3\xA9");
    // The stem is 3 + 6 = 9 bytes. Cutting at 8 would split the third é, so 7 bytes remain and the
    // leftover place does not show in the name read back.
    ASSERT_TRUE(mediator.saveCalibration(pathText(dir / "abc\xC3\xA9\xC3\xA9\xC3\xA9.cal")));
    EXPECT_EQ(mediator.calibrationName(), "abc\xC3\xA9\xC3\xA9");
}

TEST_F(EcuMediatorFilesTest, CopyNameToFileNameAsksBeforeOverwriting)
{
    makeCurrent(pathText(dir / "first.cal"));
    ASSERT_TRUE(mediator.setCalName(String("second")));
    korr::testing::writeFile(dir / "second.cal", "old");

    // The calibration is named "second", so the target is second.cal, which exists. The fake
    // answers no by default, so neither the file nor the current name changes.
    mediator.copyCalNameToFileName();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], String("Calibration already exists.  Overwrite?"));
    EXPECT_EQ(korr::testing::readFile(dir / "second.cal"), "old");
    EXPECT_EQ(mediator.fileName(), pathText(dir / "first.cal"));

    dialogs.yes = true;
    mediator.copyCalNameToFileName();
    EXPECT_EQ(mediator.fileName(), pathText(dir / "second.cal"));
    // The placeholder text is gone, which shows that the calibration was really written and not
    // just renamed in memory.
    EXPECT_NE(korr::testing::readFile(dir / "second.cal"), "old");

    // Same path (any case): nothing to do.
    mediator.copyCalNameToFileName();
    // Still two questions, one from each earlier call. The file now exists under the calibration's
    // own name, but the third call does not offer to overwrite it.
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST_F(EcuMediatorFilesTest, OpenFailuresKeepTheCurrentCalibration)
{
    makeCurrent(pathText(dir / "current.cal"));
    // Without unsaved changes no save prompt gets in the way, so the failures below come from the
    // files themselves.
    mediator.setModified(false);
    vellora::ICalibration* before = mediator.ecu()->calibration();

    const String missing = pathText(dir / "missing.cal");
    EXPECT_FALSE(mediator.open(missing, false));
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0],
              String("File does not exist: \"" + missing.toStdString() + "\""));

    // An existing file with unreadable contents is an error with a reason, while a missing one is
    // only a warning.
    korr::testing::writeFile(dir / "junk.cal", "not a calibration");
    const String junk = pathText(dir / "junk.cal");
    EXPECT_FALSE(mediator.open(junk, false));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith(
        String("Could not load file \"" + junk.toStdString() + "\":\r\n\r\n")));

    EXPECT_FALSE(mediator.open(String(), false));
    // Comparing the pointer shows that the same object stayed current, not an equal copy loaded
    // again.
    EXPECT_EQ(mediator.ecu()->calibration(), before);
    EXPECT_EQ(mediator.fileName(), pathText(dir / "current.cal"));
}

TEST_F(EcuMediatorFilesTest, OpenIntoCurrentNeedsACurrentCalibration)
{
    // The file exists, so the refusal can only come from having no calibration to load into.
    korr::testing::writeFile(dir / "some.cal", "x");
    EXPECT_FALSE(mediator.openIntoCurrentCal(pathText(dir / "some.cal")));
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0], String("File is not already open to load into."));

    makeCurrent(String());
    const String path = pathText(dir / "values.cal");
    ASSERT_TRUE(mediator.saveCalibration(path));
    // Clearing the name and setting the flag makes both checks after the load meaningful. The load
    // succeeds with unsaved changes and no scripted answer.
    mediator.resetFileName();
    mediator.setModified(true);
    ASSERT_TRUE(mediator.openIntoCurrentCal(path));
    EXPECT_EQ(mediator.fileName(), path);
    EXPECT_FALSE(mediator.isModified());
}

TEST_F(EcuMediatorFilesTest, SetCalAsksAboutUnsavedChangesFirst)
{
    makeCurrent(pathText(dir / "a.cal"));
    vellora::ICalibration* before = mediator.ecu()->calibration();
    // The unscripted prompt is a Cancel, so the new calibration is refused and the old one stays
    // current with its changes.
    EXPECT_FALSE(mediator.setCal(String("b.cal"), std::make_shared<vellora::Calibration>(vdf)));
    EXPECT_EQ(mediator.ecu()->calibration(), before);
    EXPECT_TRUE(mediator.isModified());

    dialogs.answers = {DialogAnswer::No};
    // A null calibration clears the current one. The file name passed with it is not kept, because
    // there is nothing for it to name.
    EXPECT_TRUE(mediator.setCal(String("b.cal"), nullptr));
    EXPECT_EQ(mediator.ecu()->calibration(), nullptr);
    EXPECT_TRUE(mediator.fileName().empty());
}

} // namespace

namespace {

TEST_F(EcuMediatorFilesTest, CloseCalibrationOffersToSaveFirst)
{
    // Closing with nothing open counts as success and needs no answer.
    EXPECT_TRUE(mediator.closeCalibration());
    makeCurrent(pathText(dir / "a.cal"));
    // Cancelling the save prompt also cancels the close. Discard, scripted below, lets it go
    // through.
    EXPECT_FALSE(mediator.closeCalibration());
    EXPECT_NE(mediator.ecu()->calibration(), nullptr);

    dialogs.answers = {DialogAnswer::No};
    EXPECT_TRUE(mediator.closeCalibration());
    EXPECT_EQ(mediator.ecu()->calibration(), nullptr);
    EXPECT_TRUE(mediator.fileName().empty());
}

TEST_F(EcuMediatorFilesTest, MatchingCalibrationIsTheSourceFileWhileItExists)
{
    // Nothing is open yet, so there is no match. The empty scan list checked further down covers
    // this call too: it fails without starting the scanner.
    EXPECT_FALSE(mediator.openMatchingCal(0));
    makeCurrent(String());
    const String path = pathText(dir / "source.cal");
    ASSERT_TRUE(mediator.saveCalibration(path));
    ASSERT_TRUE(mediator.open(path, false));

    EXPECT_TRUE(mediator.openMatchingCal(2));
    EXPECT_TRUE(dialogs.scans.empty());

    // Gone: the scanner chooses, and a cancelled scan opens nothing.
    std::filesystem::rename(dir / "source.cal", dir / "moved.cal");
    // The number passed in reaches the scanner unchanged, as the recorded 2 shows.
    EXPECT_FALSE(mediator.openMatchingCal(2));
    EXPECT_EQ(dialogs.scans, std::vector<int>{2});
    dialogs.scanChoice = pathText(dir / "moved.cal");
    EXPECT_TRUE(mediator.openMatchingCal(2));
    EXPECT_EQ(mediator.fileName(), dialogs.scanChoice);
}

} // namespace

namespace {

TEST_F(EcuMediatorFilesTest, NewCalibrationBecomesCurrentUntitledOrReportsTheFailure)
{
    makeCurrent(pathText(dir / "old.cal"));
    // Keeps the save prompt out of the way, so newCalibration goes straight to the wizard.
    mediator.setModified(false);
    mediator.newCalibration();
    ASSERT_EQ(dialogs.wizards, 1);

    // newCalibration only starts the wizard; the result comes later through this callback, as a
    // function that makes the calibration. The mediator calls that function itself, so it can
    // catch the exception and show its text as the detail.
    dialogs.wizardFinished([]() -> std::shared_ptr<vellora::Calibration> {
        throw korr::Exception(String("No definition"));
    });
    ASSERT_EQ(dialogs.detailBoxes.size(), 1u);
    EXPECT_EQ(dialogs.detailBoxes[0].first, String("Could not create new calibration."));
    EXPECT_EQ(dialogs.detailBoxes[0].second, String("No definition"));
    EXPECT_EQ(mediator.fileName(), pathText(dir / "old.cal"));

    auto created = std::make_shared<vellora::Calibration>(vdf);
    // The same callback works again after the failure. The object made is taken over as it is, and
    // the old file name is dropped so that a save can't go to old.cal.
    dialogs.wizardFinished([created] { return created; });
    EXPECT_EQ(mediator.ecu()->calibration(), created.get());
    EXPECT_EQ(mediator.ecu()->vdf(), vdf.get());
    EXPECT_TRUE(mediator.fileName().empty());
}

} // namespace

namespace {

TEST(EcuMediatorReinstall, OffersToReloadOnlyWhenTheInstalledIdentityChanged)
{
    korr::testing::TempDir dir;
    vellora::EcuInstallHandler installs(pathText(dir / "store"));
    auto vdf = fileDefinition();
    vdf->setIdentity(vellora::EcuIdentity::fromJson(R"({"Name":"FILEECU1","Version":"1.02"})"));
    FileHost host;
    // Set before appServices() is called, so the mediator is built with the install handler. The
    // fixture builds its mediator without one, so this test sets up its own.
    host.installs = &installs;
    FileDialogs dialogs;
    EcuMediator mediator(host.appServices(), host, host, dialogs);
    mediator.setVdf(vdf);
    ASSERT_TRUE(mediator.setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
    const String source = pathText(dir / "source.cal");
    ASSERT_TRUE(mediator.saveCalibration(source));
    // Saving and opening gives the calibration a source file, which the reload at the end needs.
    ASSERT_TRUE(mediator.open(source, false));
    vellora::ICalibration* before = mediator.ecu()->calibration();

    // Installed under the identity it has: nothing to offer.
    vellora::InstalledEcu same;
    same.identity = vdf->identity();
    same.installPath = String("a.vdf");
    // The installed entry equals the loaded identity, so the change notice leads to no offer.
    installs.addOrReplace(same);
    mediator.onInstallationsChanged();
    EXPECT_TRUE(dialogs.taskDialogs.empty());

    // Reinstalled from another file: the offer; Cancel keeps everything.
    vellora::InstalledEcu other = same;
    // The name and version are the same as before; only the added file hash makes the identity
    // differ. That alone is enough for the offer.
    other.identity = vellora::EcuIdentity::fromJson(
        R"({"Name":"FILEECU1","Version":"1.02","FileSha1":"0123456789"})");
    installs.addOrReplace(other);
    mediator.onInstallationsChanged();
    ASSERT_FALSE(dialogs.taskDialogs.empty());
    // Refers into the recorded dialogs, so it is used only before the next one is added.
    const auto& offer = dialogs.taskDialogs.back();
    EXPECT_EQ(offer.heading, String("Reload ECU Definition?"));
    ASSERT_EQ(offer.commandButtons.size(), 1u);
    EXPECT_EQ(offer.commandButtons[0].note, String("The calibration file will be re-loaded."));
    EXPECT_EQ(mediator.ecu()->calibration(), before);

    // Reload, off line: the calibration file is opened again (a byte
    // changed in the image only tells the new image from the old one, whose
    // address a new one may take).
    const vellora::EcuDataRef marked{0x4080, 1};
    const std::uint8_t mark = 0x5A;
    before->writeBytes(marked, &mark, vellora::ICalibration::kKeepStates, 0);
    // The written byte is meant to be lost. Clearing the flag keeps a save prompt from coming
    // first, and the byte is never saved to source.cal.
    mediator.setModified(false);
    dialogs.answers = {DialogAnswer::Ok};
    // The earlier Cancel did not settle the matter: the identities still differ, so the same
    // notice offers again, and Ok accepts. The old pointer is not used after this, as the reload
    // may free its object.
    mediator.onInstallationsChanged();
    ASSERT_NE(mediator.ecu()->calibration(), nullptr);
    // Starts as the mark, so a read that left it untouched would fail the check below.
    std::uint8_t reloaded = mark;
    ASSERT_TRUE(mediator.ecu()->calibration()->readBytes(marked, &reloaded));
    EXPECT_NE(reloaded, mark);
    EXPECT_EQ(mediator.fileName(), source);
    EXPECT_EQ(dialogs.wizards, 0);
}

} // namespace

namespace {

TEST_F(EcuMediatorFilesTest, ConvertedCalibrationIsBackedUpOnlyAfterOk)
{
    vellora::Calibration calibration(vdf);
    // Without a scripted Ok the conversion is turned down, and not even the backup folder is
    // created.
    EXPECT_FALSE(mediator.convertCalibration(3, &calibration));
    EXPECT_FALSE(std::filesystem::exists(dir / "backup"));

    dialogs.convertAnswer = DialogAnswer::Ok;
    EXPECT_TRUE(mediator.convertCalibration(3, &calibration));
    // The dialog was shown for both calls with the number passed in, so the first refusal came
    // from the answer.
    EXPECT_EQ(dialogs.converts, (std::vector<int>{3, 3}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "backup"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // The time itself is not compared, only the shape: 8 date digits, T at index 8, 6 time digits,
    // then the suffix from index 15.
    EXPECT_EQ(names[0].size(), std::string("yyyyMMddThhmmss-merged.cal").size());
    EXPECT_EQ(names[0].substr(8, 1), "T");
    EXPECT_EQ(names[0].substr(15), "-merged.cal");
}

} // namespace
