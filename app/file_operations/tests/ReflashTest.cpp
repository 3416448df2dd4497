// Updating the connected unit to the firmware an installed definition
// archive carries, against the simulated ECU and its in-system programming:
// the calibration question, the backup made before anything is programmed
// and written back after the reconnect, the reset without a backup, the
// refusals, the warning's boxes and its switch for the run, the version
// choice's OK, the connect when offline, and both dialogs' look at 150 %.
#include "app/file_operations/ReflashDialogs.h"
#include "app/file_operations/ReflashEcu.h"

#include "app/installation/windows/InstalledEcuPanel.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuDefArchive.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include "app/file_operations/tests/LayoutFit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

namespace reflashtest {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::DialogAnswer;
using korr::dialogAnswerId;
using korr::String;
using korr::testing::pathText;

// The simulator's front of the mediator tests, keeping the running
// simulation for the test.
class KeepingFront : public ISimulatorFront
{
public:
    // The front passes the simulation on to inner_, so the simulator runs as in the mediator
    // tests.
    explicit KeepingFront(std::shared_ptr<vellora::Vdf> vdf) : inner_(std::move(vdf)) {}
    void showAndRun(EcuSimulation& sim) override
    {
        inner_.showAndRun(sim);
        // Stored only after the inner front has returned, so a reader that finds a pointer here
        // knows that step is over. A later simulation replaces the earlier one.
        running = &sim;
    }
    // Null until a simulation has been shown, and not owned. unitTrim() and the tests dereference
    // it unchecked, so they have to connect() first. Atomic, so it may be set on one thread and
    // read on another.
    std::atomic<EcuSimulation*> running{nullptr};

private:
    mediatortest::SimulatorFront inner_;
};

// A click on the button as its handlers hear it.
void click(wxWindow* button)
{
    // The handlers have run by the time this returns. No mouse input is involved, so the button's
    // enabled state is not looked at; a test that cares about it has to ask IsEnabled() itself.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class ReflashTest : public mediatortest::MediatorSimulatorTest
{
protected:
    void SetUp() override
    {
        MediatorSimulatorTest::SetUp();
        // Whatever guard the base set-up left is released before the new front is put in place, so
        // the two never overlap. The front needs `unit`, hence the base set-up first.
        frontGuard.reset();
        front = std::make_shared<KeepingFront>(unit);
        frontGuard.emplace(front);
        fs::create_directories(dir / "roaming");
        roaming.emplace(pathText(dir / "roaming"));
        // The backups are expected in the "backup" folder below this one, which is where backups()
        // looks.
        user.folders().baseCal = pathText(dir / "cals");
        frame = new wxFrame(nullptr, wxID_ANY, "reflash");
        frame->Show();
        // From here on a modal dialog is handed to answer() instead of waiting for a user, and the
        // number returned there is the dialog's result.
        runner.emplace([this](wxDialog& dialog) { return answer(dialog); });
        entry.installPath = pathText(dir / "simtest.ecudef");
        entry.identity = unit->identity();
    }
    void TearDown() override
    {
        // The frame is only queued by Destroy(), and settle() waits until it is really gone. Both
        // have to happen while the base fixture and the roaming override still stand, because
        // windows write their geometry as they are deleted.
        runner.reset();
        frame->Destroy();
        settle();
        MediatorSimulatorTest::TearDown();
        roaming.reset();
    }

    // Plays the user for each modal dialog. The calibration question and the warning are noted in
    // `asked`, everything else in `boxes` and answered with OK, so an empty `boxes` means that no
    // unexpected message came up.
    int answer(wxDialog& dialog)
    {
        if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog)) {
            // A question without a heading is noted as an empty text, so it still counts as asked.
            asked.push_back(task->headingLabel ? task->headingLabel->GetLabel().utf8_string()
                                               : std::string());
            return calibrationAnswer;
        }
        if (auto* warning = dynamic_cast<txcore::ReflashWarningDialog*>(&dialog)) {
            asked.push_back("warning");
            // Read before the first box is ticked, as ticking it changes the button. Cancel then
            // leaves with both boxes untouched.
            okEnabledBefore = warning->okButton()->IsEnabled();
            if (!acceptWarning)
                return int(wxID_CANCEL);
            warning->understoodBox()->SetValue(true);
            // Both boxes are set before the click, since the OK handler reads them as they stand
            // at that moment.
            warning->dontShowAgainBox()->SetValue(dontShowAgain);
            click(warning->okButton());
            return int(wxID_OK);
        }
        // Message boxes are noted by their message, other dialogs by their title, so a failed
        // check on `boxes` tells what appeared.
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            boxes.push_back(box->GetMessage().utf8_string());
        else
            boxes.push_back(dialog.GetTitle().utf8_string());
        return int(wxID_OK);
    }

    // An archive of the unit's definition carrying `image`.
    void writeArchive(const std::string& image, bool withImage = true, bool encrypted = false)
    {
        const String definition = pathText(dir / "simtest.vdf");
        const std::string bytes = korr::testing::readFile(dir / "simtest.vdf");
        vellora::EcuDefArchiveWriter writer;
        writer.setIdentities({unit->identity()});
        // The definition goes in with the encryption flag set in every archive; the `encrypted`
        // argument governs the firmware image alone.
        writer.addItem(vellora::EcuDefItemKind::Definition, String("simtest.vdf"),
                       vellora::ArchiveBytes(bytes.begin(), bytes.end()), true);
        if (withImage)
            writer.addItem(vellora::EcuDefItemKind::FirmwareImage, String("SIMTEST.fin"),
                           vellora::ArchiveBytes(image.begin(), image.end()), encrypted);
        // Clears the archive of an earlier call so that the path is free for saveNew(). Removing a
        // file that does not exist is no error, so the first call works too.
        fs::remove(dir / "simtest.ecudef");
        writer.saveNew(entry.installPath);
    }
    // Until the windows destroyed are gone (they keep their geometry in the
    // test's settings as they go).
    static void settle()
    {
        // Idle processing is what deletes the queued windows, so it is driven by hand on each
        // round. If the list does not empty in time the test fails here but goes on.
        EXPECT_TRUE(korr::testing::pumpUntil([] {
            wxTheApp->ProcessIdle();
            return wxPendingDelete.IsEmpty();
        }));
    }
    std::vector<fs::path> backups() const
    {
        std::vector<fs::path> found;
        // Iterating over a missing folder would throw, and the folder is missing as long as no
        // backup was made. The order of the files found is unspecified.
        if (fs::exists(dir / "cals" / "backup"))
            for (const auto& file : fs::directory_iterator(dir / "cals" / "backup"))
                found.push_back(file.path());
        return found;
    }
    std::uint8_t unitTrim() const
    {
        // Reads the byte straight from the simulator's memory, past the mediator and its
        // calibration, so it shows what the unit really holds.
        return simtest::peekMemory(*front->running.load(), mediatortest::kTrimAddress, 1)[0];
    }
    // Runs one update to its end and returns its result, 0 for success. A start that opened no
    // progress view yields 0xBEEF instead: with one view before and still one after, there is
    // nothing to finish. The ReflashEcu lives until finishLast() has returned.
    vellora::EcuError update(bool recovery = false)
    {
        const std::size_t before = dialogs.views.size();
        txcore::ReflashEcu reflash(frame, *mediator, user, entry, recovery);
        reflash.start();
        if (dialogs.views.size() == before)
            return 0xBEEF;
        return finishLast();
    }

    std::shared_ptr<KeepingFront> front;
    std::optional<korr::RoamingDataOverrideScope> roaming;
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Built with the fixture object, before SetUp() runs, so `dir` has to be usable as soon as the
    // base class is constructed.
    korr::UserSettings user{pathText(dir / "user_settings.xml")};
    wxFrame* frame = nullptr;
    std::optional<gw::ModalRunnerHook::Scope> runner;
    vellora::InstalledEcu entry;
    // The defaults describe the willing user: back up the calibration, accept the warning, leave
    // "Don't show again" unticked. A test changes only what it is about.
    int calibrationAnswer = dialogAnswerId(DialogAnswer::Yes);
    bool acceptWarning = true;
    bool dontShowAgain = false;
    // Starts as true so that a test expecting false fails if the warning never appeared.
    bool okEnabledBefore = true;
    std::vector<std::string> asked;
    std::vector<std::string> boxes;
    // An image naming the unit itself: the simulator restarts as it was.
    const std::string image = std::string(37, '\x5A') + R"({"Name":"SIMTEST","Version":"1.00"})" +
                              std::string(90, '\xA5');
};

// The full path with Yes as the answer: the question, the backup, the programming, the reconnect
// and the writing back. The checks follow that order.
TEST_F(ReflashTest, ConvertBacksUpBeforeProgrammingAndWritesTheBackupAfterTheReconnect)
{
    writeArchive(image);
    ASSERT_EQ(connect(), 0u);
    ASSERT_EQ(unitTrim(), mediatortest::kTrimStart);
    ASSERT_EQ(update(), 0u);
    EXPECT_EQ(asked,
              std::vector<std::string>{"Updating ECU firmware to " +
                                       unit->identity().displayNameOrUnknown().toStdString()});
    EXPECT_EQ(dialogs.messages.back(), String("Program Firmware"));

    // One backup, named by the time of the update, holding the unit's
    // calibration as it was before.
    const std::vector<fs::path> made = backups();
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(std::regex_match(made.front().filename().string(),
                                 std::regex(R"(\d{8}T\d{6}-original\.cal)")))
        << made.front();
    std::vector<String> warnings;
    std::unique_ptr<vellora::Calibration> backup =
        vellora::loadCalibrationFile(pathText(made.front()), *unit, warnings);
    ASSERT_NE(backup, nullptr);
    vellora::Parameter* kept = backup->vdf()->findParameter(String("trim"), false, true);
    ASSERT_NE(kept, nullptr);
    // The raw value is compared, so no scaling of the parameter comes between the file and the
    // byte the unit held before the update.
    EXPECT_EQ(kept->readRaw(vellora::SiteIndex{}, backup.get()).toDouble(),
              mediatortest::kTrimStart);

    // The image reached the unit, which is connected again with the
    // calibration written back.
    const std::vector<std::uint8_t>& received = front->running.load()->requests().firmwareImage();
    // The image is 37 + 35 + 90 = 162 bytes. The unit may have received more than that, so only
    // the first 162 are compared, and this check keeps the range below within the data.
    ASSERT_GE(received.size(), image.size());
    EXPECT_EQ(std::string(received.begin(), received.begin() + std::ptrdiff_t(image.size())),
              image);
    EXPECT_TRUE(mediator->ecu()->commsApi().isReady());
    EXPECT_EQ(unitTrim(), mediatortest::kTrimStart);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReflashTest, ResetProgramsWithoutABackupAndCancelStartsNothing)
{
    writeArchive(image);
    ASSERT_EQ(connect(), 0u);
    // No means program without keeping the calibration; only Cancel gives up the update.
    calibrationAnswer = dialogAnswerId(DialogAnswer::No);
    ASSERT_EQ(update(), 0u);
    EXPECT_TRUE(backups().empty());
    // Shows that programming did take place, so the missing backup is not just the sign of an
    // update that never ran.
    EXPECT_FALSE(front->running.load()->requests().firmwareImage().empty());
    EXPECT_TRUE(mediator->ecu()->commsApi().isReady());

    // The unit is connected again after the first update, so it is the answer alone that stops
    // this one.
    calibrationAnswer = dialogAnswerId(DialogAnswer::Cancel);
    EXPECT_EQ(update(), 0xBEEFu) << "nothing ran";
    EXPECT_TRUE(backups().empty());
}

// The refusal is an exception out of start(), thrown before a progress view is opened or a backup
// written.
TEST_F(ReflashTest, ArchivesWithoutAUsableImageAreRefused)
{
    ASSERT_EQ(connect(), 0u);
    struct Case
    {
        const char* name;
        bool archive;
        bool withImage;
        bool encrypted;
        const char* message;
    };
    // A plain definition and an archive lacking the image give the same message. In the first row
    // the last two flags have no effect, as no archive is written.
    const Case cases[] = {
        {"a plain definition file", false, false, false,
         "ECU definition file does not contain firmware image."},
        {"an archive without an image", true, false, false,
         "ECU definition file does not contain firmware image."},
        {"an enciphered image", true, true, true, "Cant process encrypted firmware today."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.archive)
            writeArchive(image, c.withImage, c.encrypted);
        else
            entry.installPath = pathText(dir / "simtest.vdf");
        const std::size_t before = dialogs.views.size();
        txcore::ReflashEcu reflash(frame, *mediator, user, entry, false);
        // ADD_FAILURE() does not throw, so a start that goes through is reported and the remaining
        // cases still run.
        try {
            reflash.start();
            ADD_FAILURE() << "no refusal";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
        EXPECT_EQ(dialogs.views.size(), before) << "nothing ran";
        EXPECT_TRUE(backups().empty());
        // The first case points the entry at the plain definition. writeArchive() saves to the
        // entry's path, so without this the next case would write its archive over simtest.vdf.
        entry.installPath = pathText(dir / "simtest.ecudef");
    }
}

TEST_F(ReflashTest, NothingIsProgrammedWithoutAPlaceForTheBackup)
{
    writeArchive(image);
    ASSERT_EQ(connect(), 0u);
    fs::create_directories(dir / "cals");
    // A file under the folder's name keeps the folder from being created, so saving the backup has
    // to fail.
    korr::testing::writeFile(dir / "cals" / "backup", "not a folder");
    const std::size_t before = dialogs.views.size();
    txcore::ReflashEcu reflash(frame, *mediator, user, entry, false);
    try {
        reflash.start();
        ADD_FAILURE() << "no refusal";
    } catch (const korr::Exception& e) {
        // Only the beginning is compared, since the rest of the message holds a path: rfind()
        // limited to position 0 returns 0 exactly when the text starts this way.
        EXPECT_EQ(e.message().toStdString().rfind("Failed to save calibration to \"", 0), 0u)
            << e.message().toStdString();
    }
    // With the answer Yes the backup is a condition of programming, so its failure must end the
    // update before a view opens.
    EXPECT_EQ(dialogs.views.size(), before) << "nothing ran";
}

TEST_F(ReflashTest, RecoveryAsksNothingAndSavesNothing)
{
    writeArchive(image);
    ASSERT_EQ(connect(), 0u);
    // Cancel would stop an ordinary update, so reaching the progress view shows that the answer
    // was never needed.
    calibrationAnswer = dialogAnswerId(DialogAnswer::Cancel);
    txcore::ReflashEcu reflash(frame, *mediator, user, entry, true);
    reflash.start();
    EXPECT_TRUE(asked.empty());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(), String("Recover ECU"));
    (void)finishLast();
    EXPECT_TRUE(backups().empty());
}

TEST_F(ReflashTest, TheWarningGuardsTheVersionChoiceAndCanBeSwitchedOffForTheRun)
{
    ASSERT_EQ(connect(), 0u);
    // The switch is shared by the whole process, so the test sets its own starting state and puts
    // it back to true at the end.
    txcore::ReflashWarningDialog::warningEnabled() = true;
    const txcore::ReflashServices services{*mediator, user, store.get()};
    const auto choices = [this] {
        int open = 0;
        // Destroy() only queues a dialog, which remains a child of the frame until settle(). Those
        // already queued are skipped so that none is counted twice.
        for (wxWindow* child : frame->GetChildren())
            if (auto* d = dynamic_cast<txcore::ReflashSelectEcu*>(child);
                d && !wxPendingDelete.Member(d))
                ++open, d->Destroy();
        settle();
        return open;
    };

    // Cancel: no choice, the warning again next time.
    acceptWarning = false;
    txcore::StartReflashProcedure(frame, services);
    EXPECT_EQ(choices(), 0);
    EXPECT_FALSE(okEnabledBefore) << "OK waits for the first box";
    // OK without "Don't show again": the choice, and the warning next time.
    acceptWarning = true;
    txcore::StartReflashProcedure(frame, services);
    EXPECT_EQ(choices(), 1);
    EXPECT_TRUE(txcore::ReflashWarningDialog::warningEnabled());
    // OK with it: the warning stays away for the rest of the run.
    dontShowAgain = true;
    txcore::StartReflashProcedure(frame, services);
    EXPECT_EQ(choices(), 1);
    txcore::StartReflashProcedure(frame, services);
    EXPECT_EQ(choices(), 1);
    // Four starts but three warnings: cancelled, accepted, accepted with the switch, and then a
    // start that went straight to the choice.
    EXPECT_EQ(asked, (std::vector<std::string>{"warning", "warning", "warning"}));
    txcore::ReflashWarningDialog::warningEnabled() = true;
}

TEST_F(ReflashTest, TheWarningsOkFollowsTheFirstBox)
{
    txcore::ReflashWarningDialog dialog(frame);
    EXPECT_FALSE(dialog.okButton()->IsEnabled());
    // Cancel is the default item, so Enter pressed by habit does not begin an update.
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.cancelButton());
    // Unticking in the middle checks that the button is disabled again and not merely enabled
    // once. SetValue() alone has to move it, without a click.
    for (bool ticked : {true, false, true}) {
        dialog.understoodBox()->SetValue(ticked);
        EXPECT_EQ(dialog.okButton()->IsEnabled(), ticked);
    }
}

TEST_F(ReflashTest, TheVersionChoiceSelectsTheConnectedUnitAndIgnoresOkWithoutASelection)
{
    ASSERT_EQ(connect(), 0u);
    const txcore::ReflashServices services{*mediator, user, store.get()};
    auto* choice = new txcore::ReflashSelectEcu(frame, unit->identity(), services);
    choice->Show();
    // The selection is read only after the events of showing the dialog have been handled.
    korr::testing::pumpEvents();
    EXPECT_EQ(choice->GetTitle(), "Update ECU Firmware");
    ASSERT_TRUE(choice->panel()->selectedInstalledEcu().has_value())
        << "the installed definition of the connected unit";
    EXPECT_EQ(choice->panel()->selectedInstalledEcu()->identity.name(), unit->identity().name());
    choice->Destroy();
    settle();

    // A unit none of whose definitions is installed: nothing selected, and
    // OK leaves the dialog open and starts nothing.
    choice = new txcore::ReflashSelectEcu(frame, vellora::EcuIdentity::legacy("OTHER", "9.99"),
                                          services);
    choice->Show();
    korr::testing::pumpEvents();
    ASSERT_FALSE(choice->panel()->selectedInstalledEcu().has_value());
    const std::size_t before = dialogs.views.size();
    // The click is sent whatever state the button is in, so the handler itself has to cope with an
    // empty selection.
    click(choice->okButton());
    korr::testing::pumpEvents();
    EXPECT_TRUE(choice->IsShown());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(dialogs.views.size(), before);
    choice->Destroy();
    settle();
}

TEST_F(ReflashTest, OfflineTheProcedureConnectsFirst)
{
    txcore::ReflashWarningDialog::warningEnabled() = true;
    // Cancelling the warning ends the procedure there, so no version choice is left open.
    acceptWarning = false;
    const txcore::ReflashServices services{*mediator, user, store.get()};
    txcore::StartReflashProcedure(frame, services);
    EXPECT_TRUE(asked.empty()) << "no warning before the connect";
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(), String("Connect"));
    EXPECT_EQ(finishLast(), 0u);
    // The warning follows the finished connect through the event loop, so the events are pumped
    // until it arrives.
    EXPECT_TRUE(korr::testing::pumpUntil([this] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{"warning"});
}

// The warning and the version choice at 150 %, in the light and the dark
// theme, pictured: no text of theirs is cut or covered.
TEST_F(ReflashTest, TheDialogsShowTheirTextsWholeAtOneAndAHalfTimesTheSize)
{
    // wxImage takes ownership of the handler, and the list is shared by the process, so it is
    // added only if no earlier test did.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_EQ(connect(), 0u);
    const txcore::ReflashServices services{*mediator, user, store.get()};
    for (const int theme : {0, 1}) {
        const std::string look = theme ? "dark" : "light";
        // Theme and scale are set before the dialogs are built, so that their sizes and fonts are
        // worked out under them.
        korr::testing::ThemeScope themed(theme);
        korr::testing::DisplayScale scaled(150);
        // A failed ASSERT in here leaves only this lambda; the caller still destroys the dialog
        // and goes on to the next.
        const auto look_at = [&](wxDialog* dialog, const std::string& name) {
            dialog->Move(20, 20);
            dialog->Show();
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(5);
            fitcheck::expectTextsFit(dialog, name + ", " + look);
            wxBitmap shot;
            gw::renderWindowToBitmap(dialog, shot, 24);
            ASSERT_TRUE(shot.IsOk());
            // Two themes with two dialogs each give four pictures, such as
            // reflash-warning-dark-150.png.
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("reflash-" + name + "-" + look + "-150.png")
                    .string(),
                wxBITMAP_TYPE_PNG));
        };
        auto* warning = new txcore::ReflashWarningDialog(frame);
        look_at(warning, "warning");
        warning->Destroy();
        auto* choice = new txcore::ReflashSelectEcu(frame, unit->identity(), services);
        look_at(choice, "version-choice");
        choice->Destroy();
        // The dialogs must be gone before the theme and scale scopes end with this round of the
        // loop.
        settle();
    }
}

} // namespace reflashtest
