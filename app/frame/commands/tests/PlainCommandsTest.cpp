#include "app/frame/commands/PlainCommands.h"

#include "app/frame/CommandRegistry.h"
#include "app/views/ViewCommands.h"

#include "app/mediator/windows/SafetyWarningDialog.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/CheckBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

using namespace txcore;
using korr::gui::wx::Action;
using korr::gui::wx::ActionEventArgs;

namespace {

// Runs the command as the command handler does, with the handled flag the
// handler set; answers the flag afterwards.
bool run(Action& command, bool presetHandled)
{
    ActionEventArgs args;
    args.handled = presetHandled;
    args.action = &command;
    command.trigger(args);
    return args.handled;
}

// The registry's item of the id connected to the command as the command table
// connects it (with the texts of its help id); false when there is none.
bool bindItem(const CommandRegistry& commands, CommandId id, Action& command)
{
    const CommandRegistry::Item* item = commands.find(id);
    if (!item)
        return false;
    prepareCommand(command, id.text, {});
    command.triggered.connect(
        [handler = item->handler](bool checked, ActionEventArgs& args) { handler(checked, args); });
    return true;
}

// A main frame as the application's top window.
class PlainCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(300, 200));
        wxTheApp->SetTopWindow(top);
        top->Show();
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        top->Destroy();
        korr::testing::runPendingCalls();
    }

    wxFrame* top = nullptr;
};

// ---- the simulator windows --------------------------------------------------------------------

struct SimulatorCommand
{
    const char* helpId;
    CommandId id;
    SingleInstanceWindow& (*window)();
};

const SimulatorCommand kSimulatorCommands[] = {
    {"actions/ecuSimulator", cmd::ecuSimulator, &ecuSimulatorWindow},
    {"actions/ethernetEcuSimulator", cmd::ethernetEcuSimulator, &ethernetEcuSimulatorWindow},
};

TEST_F(PlainCommandsTest, ASimulatorCommandShowsOneWindowUntilItIsClosed)
{
    for (const SimulatorCommand& c : kSimulatorCommands) {
        SCOPED_TRACE(c.helpId);
        korr::defineHelpId(c.helpId).title = "&Simulator";
        // A stand-in for the simulator's frame, made through the hook.
        std::vector<wxFrame*> made;
        SingleInstanceWindow::Factory before = c.window().setFactory([&]() -> wxWindow* {
            made.push_back(
                new wxFrame(top, wxID_ANY, "stand-in", wxPoint(40, 40), wxSize(200, 120)));
            return made.back();
        });
        CommandRegistry commands;
        registerPlainCommands(commands, nullptr);
        Action command;
        ASSERT_TRUE(bindItem(commands, c.id, command));
        EXPECT_EQ(command.label(), "&Simulator");
        EXPECT_EQ(command.helpKey(), c.helpId);

        // Twice: one window, shown both times; the handled flag is left as
        // it was set.
        EXPECT_TRUE(run(command, true));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(made[0]->IsShown());
        EXPECT_EQ(c.window().window(), made[0]);
        made[0]->Hide();
        EXPECT_FALSE(run(command, false));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(made[0]->IsShown());

        // Closed, the next run makes a new one, even before the closed one
        // is gone.
        wxWeakRef<wxFrame> first = made[0];
        made[0]->Close(true);
        EXPECT_EQ(c.window().window(), nullptr);
        run(command, true);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_TRUE(made[1]->IsShown());
        EXPECT_EQ(c.window().window(), made[1]);
        korr::testing::runPendingCalls();
        EXPECT_FALSE(first);
        EXPECT_EQ(c.window().window(), made[1]);

        made[1]->Destroy();
        korr::testing::runPendingCalls();
        EXPECT_EQ(c.window().window(), nullptr);
        c.window().setFactory(std::move(before));
    }
}

// Without its hook a simulator command gets no item, so the command table
// keeps it disabled; the safety warning is there all the same.
TEST_F(PlainCommandsTest, WithoutItsHookASimulatorCommandIsNotRegistered)
{
    for (const SimulatorCommand& c : kSimulatorCommands) {
        SCOPED_TRACE(c.helpId);
        SingleInstanceWindow::Factory before = c.window().setFactory({});
        CommandRegistry commands;
        registerPlainCommands(commands, nullptr);
        EXPECT_FALSE(commands.has(c.id));
        EXPECT_TRUE(commands.has(cmd::safetyWarning));
        EXPECT_EQ(c.window().show(), nullptr);
        c.window().setFactory(std::move(before));
    }
}

// ---- the safety warning -------------------------------------------------------------------------

TEST_F(PlainCommandsTest, TheSafetyWarningIsTheRealDialogModalOverTheTopWindow)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings settings{(dir / "user_settings.xml").wstring()};
    CommandRegistry commands;
    registerPlainCommands(commands, &settings);
    Action command;
    ASSERT_TRUE(bindItem(commands, cmd::safetyWarning, command));
    EXPECT_EQ(command.helpKey(), "actions/safetyWarning");

    // The command does the same whatever the user answers.
    for (const int answer : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(answer);
        std::vector<wxWeakRef<wxDialog>> shown;
        wxWindow* parent = nullptr;
        {
            const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
                auto* warning = dynamic_cast<SafetyWarningDialog*>(&dialog);
                EXPECT_NE(warning, nullptr);
                parent = dialog.GetParent();
                shown.emplace_back(&dialog);
                if (warning && answer == wxID_OK)
                    warning->readCheckBox()->SetValue(true);
                return answer;
            });
            EXPECT_TRUE(run(command, true));
            EXPECT_FALSE(run(command, false));
        }
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(parent, top);
        // Each is destroyed after it ended.
        korr::testing::runPendingCalls();
        for (const auto& dialog : shown)
            EXPECT_FALSE(dialog);
    }
}

} // namespace
