/*
 * Checks the window that lists failed comms accesses: first the text built for one failure, then
 * the life of the window as a single shared instance. Asking for the instance creates it hidden or
 * hands back the one that exists, and a new message shows it unless its check box is ticked. Since
 * the instance outlives a test body, the fixture destroys it after each test; otherwise the next
 * test would start with old rows and an old box state.
 */
#include "app/mediator/windows/CommsFailureDialog.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/app.h>

namespace {

using txcore::CommsFailureDialog;
using txcore::CommsFailureKind;
using txcore::testing::click;

TEST(CommsFailureText, NamesTheAccessAddressSizeAndObjects)
{
    struct Case
    {
        CommsFailureKind kind;
        std::uint32_t address;
        std::uint32_t size;
        std::vector<korr::String> names;
        const char* text;
    };
    // The address is padded to 2, 4 or 8 hex digits, the smallest of these that holds it: 0xFF
    // stays at two, 0x100 becomes 0x0100 and 0x10000 goes straight to 0x00010000. The size is
    // unsigned decimal, so the largest one must not come out as -1. Without names the text ends at
    // the size, with no colon.
    const std::vector<Case> cases = {
        {CommsFailureKind::Write, 0x0, 1, {}, "Failed write at address 0x00, size 1"},
        {CommsFailureKind::Read, 0xFF, 2, {}, "Failed read at address 0xFF, size 2"},
        {CommsFailureKind::Command, 0x100, 0, {}, "Failed command at address 0x0100, size 0"},
        {CommsFailureKind::Read,
         0xFFFF,
         16,
         {"Fuel Map"},
         "Failed read at address 0xFFFF, size 16: Fuel Map"},
        {CommsFailureKind::Write,
         0x10000,
         4,
         {"Ignition Map", "Idle Target"},
         "Failed write at address 0x00010000, size 4: Ignition Map, Idle Target"},
        {CommsFailureKind::Write,
         0xFFFFFFFF,
         4294967295u,
         {},
         "Failed write at address 0xFFFFFFFF, size 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommsFailureDialog::failureText(c.kind, c.address, c.size, c.names), c.text);
    }
}

class CommsFailureDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window may already be gone here, as after the forced close, so it is looked up and
        // not created.
        if (CommsFailureDialog* window = CommsFailureDialog::existing())
            window->Destroy();
        // Destroy() on a top-level window only queues the deletion; idle processing carries it
        // out, so the check below has to come after it.
        wxTheApp->ProcessIdle();
        EXPECT_EQ(CommsFailureDialog::existing(), nullptr);
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
};

TEST_F(CommsFailureDialogTest, OneWindowShownByFailuresOnly)
{
    EXPECT_EQ(CommsFailureDialog::existing(), nullptr);
    CommsFailureDialog* window = CommsFailureDialog::instance(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CommsFailureDialog::instance(nullptr), window);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), "Comms Failures");

    // The null host does not replace the window: the failure lands in the one created above, which
    // becomes visible for the first time.
    CommsFailureDialog::addFailure(CommsFailureKind::Read, 0x2000, 8, {}, nullptr);
    EXPECT_EQ(CommsFailureDialog::existing(), window);
    EXPECT_TRUE(window->IsShown());
    ASSERT_EQ(window->messages().count(), 1);
    EXPECT_EQ(window->messages().at(0), "Failed read at address 0x2000, size 8");
}

TEST_F(CommsFailureDialogTest, HidingKeepsTheRowsAndTheNextFailureShowsThem)
{
    CommsFailureDialog* window = CommsFailureDialog::instance(nullptr);
    window->addMessage("first");
    click(window->okButton());
    EXPECT_FALSE(window->IsShown());
    window->addMessage("second");
    EXPECT_TRUE(window->IsShown());
    window->Close(); // the close box: vetoed, hidden
    EXPECT_FALSE(window->IsShown());
    // A window queued for deletion would go at this idle pass, so finding the same pointer
    // afterwards proves that closing merely hid it.
    wxTheApp->ProcessIdle();
    ASSERT_EQ(CommsFailureDialog::existing(), window);
    window->addMessage("third");
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->messages().items(), (std::deque<korr::String>{"first", "second", "third"}));
}

TEST_F(CommsFailureDialogTest, DontShowAgainStillListsTheFailures)
{
    CommsFailureDialog* window = CommsFailureDialog::instance(nullptr);
    window->dontShowAgainCheck()->SetValue(true);
    window->addMessage("first");
    window->addMessage("second");
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->messages().count(), 2);
    // The box counts at the moment a message arrives: two messages stay hidden while it is ticked,
    // and the third shows the window once it is clear.
    window->dontShowAgainCheck()->SetValue(false);
    window->addMessage("third");
    EXPECT_TRUE(window->IsShown());
}

TEST_F(CommsFailureDialogTest, ClearEmptiesAndVerifyRunsTheHostsCommand)
{
    txcore::testing::FakeWindowHost host;
    CommsFailureDialog* window = CommsFailureDialog::instance(&host);
    window->addMessage("first");
    window->addMessage("second");
    click(window->clearButton());
    EXPECT_EQ(window->messages().count(), 0);
    EXPECT_TRUE(window->IsShown());
    click(window->verifyButton());
    EXPECT_EQ(host.verifies, 1);
}

TEST_F(CommsFailureDialogTest, AForcedCloseDestroysTheWindow)
{
    CommsFailureDialog* window = CommsFailureDialog::instance(nullptr);
    window->addMessage("first");
    // Forcing the close rules out the veto that keeps the window alive on a plain Close().
    window->Close(true);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(CommsFailureDialog::existing(), nullptr);
}

} // namespace
