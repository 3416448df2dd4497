// The installation prompts as windows: the task dialog made from a prompt,
// and the runners of the picker and the search.
#include "app/installation/windows/WxInstallPrompts.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/TaskButton.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/ProgressDialog.h"
#include "gui/windows/TaskDialog.h"
#include "gui/windows/Toaster.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <wx/frame.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

// Two commands and a Cancel button, enough to check both the order of the commands and the answer
// each one gives. Open stands before Find, and the dialog must keep that order.
TaskPrompt samplePrompt()
{
    TaskPrompt prompt;
    prompt.title = L"TXv4";
    prompt.instruction = L"Install ECU Definition File";
    prompt.content = L"An ECU definition file is not installed for X.";
    prompt.icon = L"cog.48x48.png";
    prompt.commands = {
        {korr::DialogAnswer::Open, L"Choose file", L"folder-open.png", L"Select a file"},
        {korr::DialogAnswer::Find, L"Search for X definitions", L"search.png", L"Search"}};
    prompt.cancelButton = true;
    return prompt;
}

// The order of the members counts: the accessor hands out the address of settings, so settings is
// built before it and, as members are destroyed in reverse, outlives it.
class WxInstallPromptsTest : public ::testing::Test
{
protected:
    korr::Settings settings;
    korr::UserSettingsAccessorHook::Scope settingsAccessor{[this] { return &settings; }};
    korr::gui::wx::ProgramGraphicsScope graphics;
};

// The runner hook takes the place of the modal loop: it is handed the dialog that askTask built,
// reads what it shows and returns an id as if that button had been pressed. askTask must turn the
// id into an answer: wxID_FIND gives Find, and 4242, which belongs to no button, gives Cancel.
TEST_F(WxInstallPromptsTest, TaskDialogShowsTheCommandsInOrderAndAnswersTheirIds)
{
    WxInstallPrompts prompts(nullptr);
    struct Case
    {
        int pressed;
        korr::DialogAnswer expected;
    };
    for (const Case c :
         {Case{wxID_FIND, korr::DialogAnswer::Find}, Case{wxID_OPEN, korr::DialogAnswer::Open},
          Case{wxID_CANCEL, korr::DialogAnswer::Cancel}, Case{4242, korr::DialogAnswer::Cancel}}) {
        SCOPED_TRACE(c.pressed);
        // Fresh for each case, since the runner appends to them; kept across cases, the second
        // pass would compare four titles with two.
        std::vector<korr::String> titles;
        std::vector<korr::String> notes;
        korr::String heading;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
            // The cast is unchecked and holds only while askTask runs a TaskDialog.
            auto& dialog = static_cast<gw::TaskDialog&>(shown);
            heading = korr::String(dialog.GetTitle());
            // Buttons of other kinds are passed over, so the lists hold the commands alone, in the
            // order of madeButtons.
            for (wxWindow* button : dialog.madeButtons)
                if (auto* link = dynamic_cast<gw::TaskButton*>(button)) {
                    titles.push_back(link->task().title);
                    notes.push_back(link->task().note);
                }
            return c.pressed;
        });
        EXPECT_EQ(prompts.askTask(samplePrompt()), c.expected);
        EXPECT_EQ(heading, korr::String(L"TXv4"));
        EXPECT_EQ(titles,
                  (std::vector<korr::String>{L"Choose file", L"Search for X definitions"}));
        EXPECT_EQ(notes, (std::vector<korr::String>{L"Select a file", L"Search"}));
    }
}

TEST(WxInstallPrompts, PickerAndSearchGoThroughTheirRunners)
{
    WxInstallPrompts prompts(nullptr);
    vellora::InstalledEcu chosen;
    korr::String file;
    // Without runners installed, picking fails, no search counts as open and a search ends as
    // Cancel.
    EXPECT_FALSE(prompts.pickInstalled(nullptr, chosen));
    EXPECT_FALSE(prompts.searchFlowOpen());
    EXPECT_EQ(prompts.runSearchFlow(vellora::EcuIdentity(), true, file),
              korr::DialogAnswer::Cancel);

    // Both scopes last to the end of the test, so the calls below reach these lambdas.
    const InstalledEcuPickerRunnerHook::Scope picker(
        [](wxWindow*, const vellora::EcuIdentity*, vellora::InstalledEcu& out) {
            out.originalPath = L"/picked.vdf";
            return true;
        });
    const DefinitionSearchRunnerHook::Scope search(DefinitionSearchRunner{
        [] { return true; },
        [](wxWindow*, const vellora::EcuIdentity&, bool skip, korr::String& out) {
            // The path depends on skip, so the file checked at the end shows that the flag got
            // through: true gives /skipped.vdf.
            out = skip ? L"/skipped.vdf" : L"/first.vdf";
            // A plain window id, which runSearchFlow has to turn into DialogAnswer::Ok.
            return int(wxID_OK);
        }});
    EXPECT_TRUE(prompts.pickInstalled(nullptr, chosen));
    EXPECT_EQ(chosen.originalPath, korr::String(L"/picked.vdf"));
    EXPECT_TRUE(prompts.searchFlowOpen());
    EXPECT_EQ(prompts.runSearchFlow(vellora::EcuIdentity(), true, file), korr::DialogAnswer::Ok);
    EXPECT_EQ(file, korr::String(L"/skipped.vdf"));
}

} // namespace
} // namespace txcore

namespace txcore {
namespace {

// The main thread must keep handling events while run has the work done on another thread. The
// work proves it by queuing an event and waiting for its effect: with the main thread blocked,
// mainThreadRan would stay false during the wait.
TEST_F(WxInstallPromptsTest, ProgressRunsTheWorkOffTheMainThreadAndWaitsForTheUser)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    WxInstallPrompts prompts(frame);
    std::unique_ptr<InstallProgress> progress = prompts.openProgress();
    std::thread::id workThread;
    // The work lasts until the main thread has run an event of its own
    // meanwhile.
    std::atomic<bool> mainThreadRan{false};
    // Not atomic, unlike mainThreadRan: the work writes it and the test reads it only after run
    // has returned. The same goes for workThread.
    bool ranDuringWork = false;
    const bool open = progress->run(L"Installing kx.vdf...", [&] {
        workThread = std::this_thread::get_id();
        // CallAfter may be called off the main thread; it queues the lambda for the main event
        // loop.
        wxTheApp->CallAfter([&] { mainThreadRan = true; });
        ranDuringWork = korr::testing::waitUntil([&] { return mainThreadRan.load(); });
    });
    EXPECT_TRUE(open);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_TRUE(ranDuringWork);
    EXPECT_TRUE(frame->IsEnabled());

    // A failure in the work reaches the caller.
    EXPECT_THROW(progress->run(L"again", [] { throw korr::Exception(L"store refused"); }),
                 korr::Exception);

    // The same progress goes on after the failed run: it still takes a line, fills its bar and
    // waits for the user.
    progress->addLine(L"Installation Failed", true);
    progress->setFull();
    int waited = 0;
    // Answers in place of the user, so that waitForUser returns. By then the dialog must be
    // finished, with its gauge at the end of its range.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto& shown = static_cast<gw::ProgressDialog&>(dialog);
        EXPECT_TRUE(shown.isFinished());
        EXPECT_EQ(shown.lastValue(), shown.gauge()->GetRange());
        ++waited;
        return wxID_OK;
    });
    progress->waitForUser();
    EXPECT_EQ(waited, 1);
    // The progress goes before the frame it was opened on. Destroy only marks a top-level window
    // for deletion, so events are pumped afterwards to let it go.
    progress->close();
    progress.reset();
    frame->Destroy();
    korr::testing::pumpEvents();
}

// With a main window set, the host takes the announcement: it shows hostText, markup included,
// instead of message, and its panel gets the 5000 milliseconds.
TEST_F(WxInstallPromptsTest, AnnouncementGoesToTheToasterHostForItsTime)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    gw::NotificationController& host = gw::NotificationController::instance();
    host.setMainWindow(frame);
    WxInstallPrompts prompts(frame);
    Announcement announcement;
    announcement.title = L"Installed ECU Definition";
    announcement.message = L"KX9 1.00";
    announcement.hostText = L"Installed ECU Definition<br/>KX9 1.00";
    announcement.icon = L"tick.png";
    announcement.milliseconds = 5000;
    prompts.announce(announcement);
    // An ASSERT, since the next line indexes the list.
    ASSERT_EQ(host.notifications().size(), 1u);
    const gw::NotificationPtr shown = host.notifications()[0];
    EXPECT_EQ(shown->message, announcement.hostText);
    ASSERT_TRUE(shown->panel);
    EXPECT_EQ(shown->panel->autoCloseMs(), 5000);
    // The host is a single shared instance, so the notification must not stay in it for later
    // tests.
    host.remove(shown);
    korr::testing::pumpEvents();
    // At once, not at idle time: the host must be without a main window
    // again for the tests that follow.
    delete frame;
    EXPECT_FALSE(host.hasMainWindow());
    korr::testing::pumpEvents();
}

// Needs a host without a main window. The toaster then carries the title and the plain message,
// not the hostText with its markup.
TEST_F(WxInstallPromptsTest, AnnouncementWithoutAHostShowsASimpleToaster)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    WxInstallPrompts prompts(frame);
    Announcement announcement;
    announcement.title = L"Installed ECU Definition";
    announcement.message = L"KX9 1.00";
    announcement.hostText = L"Installed ECU Definition<br/>KX9 1.00";
    announcement.icon = L"tick.png";
    announcement.milliseconds = 5000;
    prompts.announce(announcement);
    // Looked for two levels below the frame first, then directly inside each top-level window, so
    // the test holds for either parent.
    gw::SimpleToaster* toaster = nullptr;
    for (wxWindow* child : frame->GetChildren())
        for (wxWindow* inner : child->GetChildren())
            if (auto* t = dynamic_cast<gw::SimpleToaster*>(inner))
                toaster = t;
    if (toaster == nullptr)
        for (wxWindow* top : wxTopLevelWindows)
            for (wxWindow* inner : top->GetChildren())
                if (auto* t = dynamic_cast<gw::SimpleToaster*>(inner))
                    toaster = t;
    ASSERT_NE(toaster, nullptr);
    EXPECT_EQ(toaster->title(), korr::String(L"Installed ECU Definition"));
    EXPECT_EQ(toaster->message(), korr::String(L"KX9 1.00"));
    // The toaster's own frame is destroyed first, then the main frame; the pumping lets both
    // deletions happen.
    toaster->toasterFrame()->Destroy();
    frame->Destroy();
    korr::testing::pumpEvents();
}

} // namespace
} // namespace txcore
