// The prompts the transactions ask of the mediator (stopping the engine,
// resetting the ECU, corrupted log blocks, the ECU password), the default
// password in the user settings, the password commands without a connection
// and the firmware and log windows.
#include "app/mediator/testsupport/MediatorFakes.h"

#include "app/settings/UserSettings.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace mediatortest;
using korr::DialogAnswer;
using korr::String;
using vellora::PasswordPromptAction;
using vellora::ResetPrompt;

namespace {

// Stands in for the firmware window and records what the mediator does to it: shows and raises are
// counted, files and requests are kept in order of arrival. It deletes itself when asked to close,
// so it has to be made with new and held through a guarded pointer, which reads as null once the
// object is gone.
class FakeWizard : public IFirmwareWindow
{
public:
    bool onProgrammingPage() const override { return false; }
    bool onLastPage() const override { return false; }
    // Answered from a plain field, so a test moves the wizard past its first page by setting
    // firstPage to false.
    bool onFirstPage() const override { return firstPage; }
    void show() override { ++shows; }
    void raise() override { ++raises; }
    void setFirmwareFile(const String& path) override { files.push_back(path); }
    void setSource(const vellora::IspRequest& source) override { sources.push_back(source); }
    // Nothing may touch the object after this call. A raw pointer kept by a test dangles from here
    // on, whereas the guarded ones turn null.
    void requestClose() override { delete this; }
    bool firstPage = true;
    int shows = 0;
    int raises = 0;
    std::vector<String> files;
    std::vector<vellora::IspRequest> sources;
};

// Records each question it overrides and then gives the answer preset in its fields, so a test can
// check both that a prompt appeared and what the mediator made of the reply. Set the answer before
// the call. It stays in force for later prompts until it is changed.
class PromptDialogs : public FakeDialogs
{
public:
    // Frees the windows a test left open. One that was closed has deleted itself and emptied its
    // guard, so it is not deleted twice. Only the wizard made last is tracked: a test that opens a
    // second one has to close the first itself.
    ~PromptDialogs() override
    {
        if (wizard)
            delete wizard.get();
        if (logDialog)
            delete logDialog.get();
    }
    bool confirmOkCancel(const String& text) override
    {
        asked.push_back(text);
        return okAnswer;
    }
    // Both yes/no forms share yesAnswer and the asked list, so the tests see the text and the
    // reply but not which button was the default.
    bool askYesNoDefaultNo(const String& text) override
    {
        asked.push_back(text);
        return yesAnswer;
    }
    bool askYesNo(const String& text) override
    {
        asked.push_back(text);
        return yesAnswer;
    }
    DialogAnswer askYesNoCancel(const String& text) override
    {
        asked.push_back(text);
        return threeWay;
    }
    DialogAnswer showTaskDialog(const TaskPrompt& prompt) override
    {
        tasks.push_back(prompt);
        return taskAnswer;
    }
    void showWarning(const String& text) override { warnings.push_back(text); }
    // The title and the mode are kept in parallel lists, one entry per dialog shown. The size of
    // passwordTitles therefore tells whether the mediator asked at all.
    EcuPasswordAnswer askEcuPassword(int mode, const String& title, vellora::Ecu*) override
    {
        passwordTitles.push_back(title);
        modes.push_back(mode);
        return passwordAnswer;
    }
    // Points the guard at the new wizard. An earlier one that is still open lives on but can no
    // longer be reached through this field.
    IFirmwareWindow* createFirmwareWizard() override
    {
        ++wizardsMade;
        wizard = new FakeWizard;
        return wizard.get();
    }
    bool otherFirmwareWindowOpen() override { return otherFirmware; }
    IMediatorWindow* openLogDownloadDialog() override
    {
        ++logDialogsMade;
        logDialog = new FakeWindow;
        return logDialog.get();
    }

    // The defaults let OK/Cancel and task prompts go on, and refuse yes/no and three-way
    // questions.
    bool okAnswer = true;
    bool yesAnswer = false;
    DialogAnswer threeWay = DialogAnswer::Cancel;
    DialogAnswer taskAnswer = DialogAnswer::Ok;
    // Filled in the order choice, password, box ticked to store it as the default. For example {0,
    // "AB12", false} hands over AB12 for this once only.
    EcuPasswordAnswer passwordAnswer;
    bool otherFirmware = false;
    std::vector<String> asked;
    std::vector<TaskPrompt> tasks;
    std::vector<String> warnings;
    std::vector<String> passwordTitles;
    std::vector<int> modes;
    int wizardsMade = 0;
    korr::GuardedPtr<FakeWizard> wizard;
    int logDialogsMade = 0;
    korr::GuardedPtr<FakeWindow> logDialog;
};

// Log sink that appends each line to a vector owned by the test. It holds only a reference, so the
// vector has to be declared before the logger and outlive it.
struct CapturedLines : korr::logging::LoggerPolicy
{
    explicit CapturedLines(std::vector<std::string>& l) : lines(l) {}
    std::vector<std::string>& lines;
    void write(const std::string& line) override { lines.push_back(line); }
    void flush() override {}
};

// The order of the members matters. The mediator comes last because its initialiser calls
// services(), which reads host and user, and because it takes references to host and dialogs.
// Destruction runs the other way, so the mediator goes first and PromptDialogs then deletes any
// window still open.
class EcuMediatorSecurityTest : public ::testing::Test
{
protected:
    // Takes the fake host's record and adds what the password tests need: the application name
    // that ends the dialog title, the settings object, and a save callback that counts its calls
    // instead of writing a file. The callback captures the fixture, which outlives the mediator.
    AppServices services()
    {
        AppServices record = host.appServices();
        record.applicationName = String("Bench");
        record.user = &user;
        record.saveUserSettings = [this] {
            ++saves;
            savedXml = user.toXml().toStdString();
        };
        return record;
    }

    korr::testing::TempDir dir;
    // Has to follow dir, whose path it uses. While it lives, roaming data resolves below the
    // temporary folder instead of the user's own.
    const korr::RoamingDataOverrideScope roaming{korr::testing::pathText(dir / "home")};
    korr::UserSettings user;
    int saves = 0;
    std::string savedXml;
    FakeHost host;
    PromptDialogs dialogs;
    FakeClock clock;
    EcuMediator mediator{services(), host, host, dialogs, clock.clock()};
};

} // namespace

TEST_F(EcuMediatorSecurityTest, OnlyWaitingForTheEcuAndASecuredClearOfferTheReset)
{
    // The preset task answer is Ok here, so a true result alone would not show that no prompt
    // appeared. The empty task list below does.
    for (const ResetPrompt kind :
         {ResetPrompt::AfterProgramming, ResetPrompt(0), ResetPrompt(8), ResetPrompt(10)}) {
        SCOPED_TRACE(int(kind));
        EXPECT_TRUE(mediator.promptResetEcu(kind));
    }
    EXPECT_TRUE(dialogs.tasks.empty()) << "other kinds answer true unasked";

    struct Case
    {
        ResetPrompt kind;
        DialogAnswer answer;
        bool result;
    };
    // Both kinds that ask, each with both answers: Ok gives true and Cancel gives false. These are
    // the four prompts counted afterwards.
    for (const Case& c : {Case{ResetPrompt::WhileWaiting, DialogAnswer::Ok, true},
                          Case{ResetPrompt::AfterSecuredClear, DialogAnswer::Ok, true},
                          Case{ResetPrompt::WhileWaiting, DialogAnswer::Cancel, false},
                          Case{ResetPrompt::AfterSecuredClear, DialogAnswer::Cancel, false}}) {
        SCOPED_TRACE(int(c.kind));
        dialogs.taskAnswer = c.answer;
        EXPECT_EQ(mediator.promptResetEcu(c.kind), c.result);
    }
    ASSERT_EQ(dialogs.tasks.size(), 4u);
    // Suppressed, neither asks and both go on; switched back, they ask again.
    mediator.setSuppressResetPrompt(true);
    // With Cancel preset, a prompt that did appear would return false, so the two true results
    // come from the suppression and not from the dialog.
    dialogs.taskAnswer = DialogAnswer::Cancel;
    EXPECT_TRUE(mediator.promptResetEcu(ResetPrompt::WhileWaiting));
    EXPECT_TRUE(mediator.promptResetEcu(ResetPrompt::AfterSecuredClear));
    EXPECT_EQ(dialogs.tasks.size(), 4u);
    mediator.setSuppressResetPrompt(false);
    EXPECT_FALSE(mediator.promptResetEcu(ResetPrompt::WhileWaiting));
    ASSERT_EQ(dialogs.tasks.size(), 5u);
    const IMediatorDialogs::TaskPrompt& prompt = dialogs.tasks[0];
    EXPECT_EQ(prompt.title, String("Reset ECU"));
    EXPECT_EQ(prompt.heading, String("Reset ECU"));
    EXPECT_EQ(prompt.text, String("It is recommended to power-down and power-up the ECU."));
    EXPECT_EQ(prompt.icon, String("power.48x48.png"));
    // Going on is the single command button and Cancel the single common button, so the user has
    // to state that the ECU was reset rather than press a plain OK.
    ASSERT_EQ(prompt.commandButtons.size(), 1u);
    EXPECT_EQ(prompt.commandButtons[0].text, String("I have reset the ECU"));
    EXPECT_EQ(prompt.commandButtons[0].icon, String("tick.png"));
    EXPECT_EQ(prompt.commandButtons[0].note,
              String("Failure to reset the ECU can lead to unexpected behaviour."));
    ASSERT_EQ(prompt.commonButtons.size(), 1u);
    EXPECT_EQ(prompt.commonButtons[0].id, DialogAnswer::Cancel);
}

TEST_F(EcuMediatorSecurityTest, EngineStopAndCorruptBlocksMapTheirButtons)
{
    dialogs.okAnswer = true;
    EXPECT_TRUE(mediator.requestEngineStop());
    dialogs.okAnswer = false;
    EXPECT_FALSE(mediator.requestEngineStop());
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0],
              String("The requested operation cannot be performed safely whilst the system that "
                     "the ECU controls is active.  (e.g. the engine is running with an engine "
                     "ECU).\n\nPlease put the system into a safe state and then press OK to "
                     "continue."));

    struct Case
    {
        DialogAnswer answer;
        vellora::IgnoreCorruptBlocks result;
    };
    // Only Yes and No count as a decision. Ok, which is no reply to a yes/no/cancel question, ends
    // as Cancel just as Cancel itself does.
    for (const Case& c : {Case{DialogAnswer::Yes, vellora::IgnoreCorruptBlocks::Yes},
                          Case{DialogAnswer::No, vellora::IgnoreCorruptBlocks::No},
                          Case{DialogAnswer::Cancel, vellora::IgnoreCorruptBlocks::Cancel},
                          Case{DialogAnswer::Ok, vellora::IgnoreCorruptBlocks::Cancel}}) {
        dialogs.threeWay = c.answer;
        EXPECT_EQ(mediator.requestIgnoreCorruptedLogBlocks(), c.result);
    }
    EXPECT_EQ(dialogs.asked.back(),
              String("Log Data Corruption\n\nThe log data transfer process is encountering "
                     "unrecoverable corruption due to comms errors.\n\nWould you like to ignore "
                     "these errors and continue anyway?"));
}

TEST_F(EcuMediatorSecurityTest, PasswordPromptMapsTheDialogsChoices)
{
    struct Case
    {
        int choice;
        PasswordPromptAction action;
        const char* password;
    };
    // Choice 2, the clear of the calibration, is left out because it asks a second question. The
    // next test covers it.
    for (const Case& c : {Case{0, PasswordPromptAction::Password, "AB12"},
                          Case{1, PasswordPromptAction::Cancel, ""},
                          Case{3, PasswordPromptAction::ContinueLocked, ""}}) {
        SCOPED_TRACE(c.choice);
        // The dialog returns AB12 in all three cases, so the empty results for choices 1 and 3
        // show that the text is dropped unless the user chose to unlock with it.
        dialogs.passwordAnswer = {c.choice, String("AB12"), false};
        PasswordPromptAction action = PasswordPromptAction::Cancel;
        EXPECT_EQ(mediator.promptPassword(0, action), String(c.password));
        EXPECT_EQ(action, c.action);
    }
    ASSERT_EQ(dialogs.passwordTitles.size(), 3u);
    EXPECT_EQ(dialogs.passwordTitles[0], String("ECU Secured - Bench"));
    EXPECT_EQ(dialogs.modes[0], EcuPasswordAnswer::Unlock);
    EXPECT_EQ(saves, 0) << "an unticked box stores nothing";
    EXPECT_TRUE(user.defaultPassword().empty());

    // Reasons 1 and 4 go on locked without asking.
    for (const int reason : {1, 4}) {
        PasswordPromptAction action = PasswordPromptAction::Cancel;
        EXPECT_TRUE(mediator.promptPassword(reason, action).empty());
        EXPECT_EQ(action, PasswordPromptAction::ContinueLocked);
    }
    // Still the three dialogs of the loop above: neither reason opened another.
    EXPECT_EQ(dialogs.passwordTitles.size(), 3u);
}

TEST_F(EcuMediatorSecurityTest, AfterAClearOnlyTheWaitWarningAnswersUntilTheNextConnect)
{
    // No at the confirmation: nothing is cleared.
    dialogs.passwordAnswer = {2, String(), false};
    dialogs.yesAnswer = false;
    // Starts at a value that is not expected, so that Cancel below must have been written by the
    // call.
    PasswordPromptAction action = PasswordPromptAction::Password;
    EXPECT_TRUE(mediator.promptPassword(0, action).empty());
    EXPECT_EQ(action, PasswordPromptAction::Cancel);
    EXPECT_FALSE(mediator.clearIssued());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(dialogs.asked[0].toStdString().find("Are you sure you wish to continue?"),
              std::string::npos);

    // Same choice 2, now confirmed with Yes: the action becomes the destructive one and the
    // mediator remembers that a clear was issued.
    dialogs.yesAnswer = true;
    (void)mediator.promptPassword(0, action);
    EXPECT_EQ(action, PasswordPromptAction::DestroySecureCalibration);
    EXPECT_TRUE(mediator.clearIssued());
    // Taken after the confirmed clear, so the comparison below counts only dialogs shown while the
    // clear is pending.
    const std::size_t asked = dialogs.passwordTitles.size();

    // Two rounds show that the warning does not use up the pending state: each prompt warns again
    // and answers Cancel.
    for (int i = 0; i < 2; ++i) {
        action = PasswordPromptAction::Password;
        EXPECT_TRUE(mediator.promptPassword(0, action).empty());
        EXPECT_EQ(action, PasswordPromptAction::Cancel);
    }
    EXPECT_EQ(dialogs.passwordTitles.size(), asked) << "the dialog is not shown again";
    ASSERT_EQ(dialogs.warnings.size(), 2u);
    EXPECT_EQ(dialogs.warnings[0],
              String("Clear of calibration data issued to ECU.\n\nWait a 15 seconds before "
                     "switching off and on the\nECU so that the clear can take effect."));

    // A new connect, and an ECU reset, end it.
    (void)mediator.prepareForConnecting();
    // With the flag down the dialog is asked again, and its preset choice 2 with Yes issues a
    // second clear. That gives onEcuCalReset a raised flag to take down.
    EXPECT_FALSE(mediator.clearIssued());
    (void)mediator.promptPassword(0, action);
    EXPECT_TRUE(mediator.clearIssued());
    mediator.onEcuCalReset();
    EXPECT_FALSE(mediator.clearIssued());
}

TEST_F(EcuMediatorSecurityTest, ADefaultPasswordIsStoredEncipheredAndNeverLogged)
{
    const String secret("Q7W8E9");
    std::vector<std::string> lines;
    {
        // Captures the log only while the password is entered, stored, read back and cleared. The
        // block ends before the lines are examined.
        const korr::logging::ScopedGlobalLogger logger(
            std::make_unique<korr::logging::Logger>(std::make_unique<CapturedLines>(lines)));
        dialogs.passwordAnswer = {0, secret, true};
        PasswordPromptAction action = PasswordPromptAction::Cancel;
        EXPECT_EQ(mediator.promptPassword(0, action), secret);
        EXPECT_EQ(user.defaultPassword(), secret);
        EXPECT_EQ(mediator.storedPassword(), secret);
        EXPECT_EQ(mediator.defaultPassword(), secret);
        mediator.clearDefaultPassword();
    }
    // One save for storing the ticked password and one for clearing it.
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(mediator.storedPassword().empty());
    // Without any captured line the search below would pass without having checked anything.
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Q7W8E9"), std::string::npos) << line;

    // What the settings write holds the password only enciphered.
    user.setDefaultPassword(secret);
    const std::string xml = user.toXml().toStdString();
    // Both checks are needed: the element must be there, or the missing plain text would prove
    // only that nothing was written.
    EXPECT_NE(xml.find("<default_password"), std::string::npos);
    EXPECT_EQ(xml.find("Q7W8E9"), std::string::npos);
}

TEST_F(EcuMediatorSecurityTest, PasswordCommandsNeedAConnectedEcu)
{
    mediator.setEcuPassword();
    mediator.clearEcuPassword();
    // One warning per command, in place of the password dialog and the confirmation.
    EXPECT_EQ(dialogs.warnings,
              (std::vector<String>{String("ECU not connected."), String("ECU not connected.")}));
    EXPECT_TRUE(dialogs.passwordTitles.empty());
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(EcuMediatorSecurityTest, FirmwareWizardAndLogDialogExistOnceEach)
{
    mediator.programFirmware();
    mediator.programFirmware();
    EXPECT_EQ(dialogs.wizardsMade, 1);
    ASSERT_TRUE(dialogs.wizard);
    // The first call makes and shows the wizard; the second finds it open, shows it again and
    // raises it. Hence two shows but one raise.
    EXPECT_EQ(dialogs.wizard->shows, 2);
    EXPECT_EQ(dialogs.wizard->raises, 1);

    // On its first page the wizard takes the file; past it, it is only
    // brought forward with a warning.
    mediator.uploadFirmwareFile(String("/fw/a.hex"));
    EXPECT_EQ(dialogs.wizard->files, std::vector<String>{String("/fw/a.hex")});
    dialogs.wizard->firstPage = false;
    mediator.uploadFirmwareFile(String("/fw/b.hex"));
    EXPECT_EQ(dialogs.wizard->files.size(), 1u);
    EXPECT_EQ(dialogs.wizard->raises, 2);
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0], String("Program Firmware already in progress - close it or go "
                                          "back to select different firmware."));

    // Closed, a new one is made with the file; beside the other firmware
    // window it still opens after the warning.
    dialogs.wizard->requestClose();
    // The wizard deleted itself, and the mediator must see that instead of keeping a dangling
    // pointer. The next upload relies on it to make a new one.
    EXPECT_EQ(mediator.firmwareWizard(), nullptr);
    dialogs.otherFirmware = true;
    mediator.uploadFirmwareFile(String("/fw/c.hex"));
    EXPECT_EQ(dialogs.wizardsMade, 2);
    // The guard now points at the second wizard, whose list started empty, so /fw/c.hex is its
    // only entry.
    EXPECT_EQ(dialogs.wizard->files, std::vector<String>{String("/fw/c.hex")});
    EXPECT_EQ(dialogs.warnings.back(), String("Firmware Programming already in progress."));

    mediator.readDataLog();
    mediator.readDataLog();
    EXPECT_EQ(dialogs.logDialogsMade, 1);
    EXPECT_EQ(dialogs.logDialog->raises, 1);
}

// A run started elsewhere (a package upgrade) gets a wizard of its own with
// the request, shown at once; the first becomes the mediator's wizard, which
// the Program Firmware command then brings forward. The request's passwords
// reach the wizard and nothing else.
TEST_F(EcuMediatorSecurityTest, ProgrammingWithASourceHandsItToANewWizard)
{
    vellora::IspRequest request;
    request.firmwarePath = String("/pkg/main.fin");
    request.mainProcessorFirmwarePath = String("/pkg/mpc.fin");
    request.calibrationPath = String("/pkg/base.cal");
    request.passwords = {String("K3Y9Z1")};
    request.erase = true;
    std::vector<std::string> lines;
    {
        const korr::logging::ScopedGlobalLogger logger(
            std::make_unique<korr::logging::Logger>(std::make_unique<CapturedLines>(lines)));
        mediator.programFirmwareWith(request);
    }
    ASSERT_EQ(dialogs.wizardsMade, 1);
    // Kept as a raw pointer because the second request below moves dialogs.wizard on to another
    // window.
    FakeWizard* first = dialogs.wizard.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shows, 1);
    ASSERT_EQ(first->sources.size(), 1u);
    EXPECT_EQ(first->sources[0].firmwarePath, request.firmwarePath);
    EXPECT_EQ(first->sources[0].mainProcessorFirmwarePath, request.mainProcessorFirmwarePath);
    EXPECT_EQ(first->sources[0].calibrationPath, request.calibrationPath);
    EXPECT_EQ(first->sources[0].passwords, request.passwords);
    EXPECT_TRUE(first->sources[0].erase);
    // The firmware path travels inside the request; it is not handed over a second time as a
    // chosen file.
    EXPECT_TRUE(first->files.empty());
    EXPECT_EQ(mediator.firmwareWizard(), first);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("K3Y9Z1"), std::string::npos) << line;

    mediator.programFirmware();
    EXPECT_EQ(dialogs.wizardsMade, 1);
    EXPECT_EQ(first->raises, 1);

    // A second request while one runs: a second wizard; the open one stays
    // the mediator's.
    request.firmwarePath = String("/pkg/other.fin");
    mediator.programFirmwareWith(request);
    ASSERT_EQ(dialogs.wizardsMade, 2);
    ASSERT_EQ(dialogs.wizard->sources.size(), 1u);
    EXPECT_EQ(dialogs.wizard->sources[0].firmwarePath, String("/pkg/other.fin"));
    EXPECT_EQ(mediator.firmwareWizard(), first);
    // The guard in the dialogs follows the second wizard by now, so the first has to be closed
    // here or it would leak. The pointer is dead afterwards.
    first->requestClose();
}

// Before a log download: a definition without an internal log, or with a
// valid one, goes on unasked; an invalid list asks, and the answer decides.
TEST_F(EcuMediatorSecurityTest, AnInvalidInternalLoggingListAsksBeforeTheDownload)
{
    // An empty definition has no internal log, so there is nothing to validate and no question.
    mediator.setVdf(std::make_shared<vellora::Vdf>());
    EXPECT_TRUE(mediator.validateLogList());
    EXPECT_TRUE(dialogs.asked.empty());

    // A channel slot that records no parameter.
    auto definition = std::make_shared<vellora::Vdf>();
    vellora::Option* slot = definition->createOption();
    slot->setName("log code 1");
    slot->setDataType(7);
    slot->setAddress(0x4000, 2);
    mediator.setVdf(definition);
    // The list is invalid in both rounds and the result equals the user's answer: No stops the
    // download, Yes lets it go on.
    for (const bool goOn : {false, true}) {
        dialogs.yesAnswer = goOn;
        EXPECT_EQ(mediator.validateLogList(), goOn);
    }
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0],
              String("The internal logging list does not appear to be valid.\nOnce you have "
                     "downloaded the log, it may not be able to be processed.\nContinue anyway?"));
}
