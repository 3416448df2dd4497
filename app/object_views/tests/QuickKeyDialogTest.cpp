// The quick key dialog: its list of actions, the pending action that runs
// only once the dialog has closed, its size from the entries, the keys it
// takes, and the copy-fill dialog built on it.
#include "app/object_views/QuickKeyDialog.h"
#include "app/object_views/QuickKeysCopyFill.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

namespace korr::quick_key_dialog_test {

namespace gw = korr::gui::wx;

// An entry that leaves nothing pending when picked.
class NotStoring : public QuickKeyAction
{
public:
    // The dialog passed in is ignored and the base behaviour is not called, so the pick neither
    // stores an action in the dialog nor raises triggered.
    void triggerIn(QuickKeyDialog&) override { ++picked; }
    int picked = 0;
};

class QuickKeyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "quick keys"); }
    void TearDown() override
    {
        // The tests' dialogs are locals with this frame as parent. They are gone before TearDown
        // runs, so deleting the frame does not delete a dialog that lives on the stack. Events
        // still queued are then handled while the graphics scope is open.
        delete frame;
        korr::testing::pumpEvents();
    }

    // The signal handler keeps the vector by reference and the label by pointer, so the vector
    // must be alive whenever the action can be triggered, and the label has to be a literal or
    // live as long as the action.
    std::shared_ptr<QuickKeyAction> entry(const char* label, int key, std::vector<String>& ran)
    {
        auto action = std::make_shared<QuickKeyAction>();
        action->setLabel(String(label));
        // A key of 0 leaves the action without a shortcut.
        if (key)
            action->setShortcut(wxACCEL_NORMAL, key);
        action->triggered.connect(
            [&ran, label](bool, gw::ActionEventArgs&) { ran.push_back(String(label)); });
        return action;
    }

    // Opened when the fixture is constructed, before SetUp creates the frame, and closed after
    // TearDown has deleted it, so every window of a test lives inside the scope.
    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(QuickKeyDialogTest, ThePickedActionRunsAfterTheDialogClosed)
{
    QuickKeyDialog dialog(frame, "Pick");
    std::vector<String> ran;
    dialog.setEntries({entry("First", 'A', ran), entry("Second", 'B', ran)});
    EXPECT_EQ(dialog.model().rowCount(), 2);
    EXPECT_EQ(dialog.model().text(dialog.model().index(1, 0), 0), "Second");
    // A row past the end gives empty text. The list is flat, so a row used as a parent has no rows
    // of its own.
    EXPECT_EQ(dialog.model().text(dialog.model().index(5, 0), 0), "");
    EXPECT_EQ(dialog.model().rowCount(dialog.model().index(0, 0)), 0);

    bool ranInsideTheLoop = false;
    // The runner takes the place of the modal loop: it picks row 1 while the dialog counts as open
    // and hands back the code that the pick has set, which ShowModal then returns.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        dialog.activateRow(dialog.model().index(1, 0));
        // Sampled here because after ShowModal the vector is filled in any case; only a look from
        // inside the loop tells a deferred run from an immediate one.
        ranInsideTheLoop = !ran.empty();
        return dialog.GetReturnCode();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(ranInsideTheLoop);
    EXPECT_EQ(ran, std::vector<String>{"Second"});
    // The pending action is dropped once it has run; otherwise the cancelled run below could
    // trigger it a second time.
    EXPECT_EQ(dialog.pending(), nullptr);

    // Cancelled: nothing pending from the last run is run again.
    ran.clear();
    // The first runner's scope is still open at this point, so the test relies on the scope opened
    // last being the one in force.
    const gw::ModalRunnerHook::Scope cancel([&](wxDialog&) { return int(wxID_CANCEL); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(ran.empty());
}

TEST_F(QuickKeyDialogTest, AnActionThatDoesNotStoreItselfRunsNothing)
{
    QuickKeyDialog dialog(frame, "Pick");
    auto odd = std::make_shared<NotStoring>();
    odd->setLabel(String("Odd"));
    int runs = 0;
    odd->triggered.connect([&](bool, gw::ActionEventArgs&) { ++runs; });
    dialog.setEntries({odd});
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        dialog.activateRow(dialog.model().index(0, 0));
        return int(wxID_CANCEL);
    });
    dialog.ShowModal();
    // The count of one shows that the row did reach the action, so the zero runs are not the
    // result of a pick that missed.
    EXPECT_EQ(odd->picked, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dialog.pending(), nullptr);
}

TEST_F(QuickKeyDialogTest, EnterPicksTheSelectedRowOnly)
{
    QuickKeyDialog dialog(frame, "Pick");
    std::vector<String> ran;
    dialog.setEntries({entry("First", 0, ran), entry("Second", 0, ran)});
    // Shown without a modal loop and handed its key events directly, so a picked action stays
    // pending and can be looked at; after ShowModal it would already be cleared.
    dialog.Show();
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;

    // Row -1 clears the selection, so Enter has nothing to act on and must leave the dialog open.
    dialog.grid()->selectRow(-1);
    dialog.onCharHook(enter);
    EXPECT_EQ(dialog.pending(), nullptr) << "no selected row: nothing picked";
    EXPECT_TRUE(dialog.IsShown());

    dialog.grid()->selectRow(1);
    // The Enter key of the number pad has its own key code and must pick just as the main one
    // does.
    wxKeyEvent numpad(wxEVT_CHAR_HOOK);
    numpad.m_keyCode = WXK_NUMPAD_ENTER;
    dialog.onCharHook(numpad);
    ASSERT_NE(dialog.pending(), nullptr);
    EXPECT_EQ(dialog.pending()->plainLabel(), "Second");
    EXPECT_FALSE(dialog.IsShown());

    // Escape cancels; other keys go on.
    dialog.Show();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    dialog.onCharHook(escape);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    // Neither entry has a shortcut here, so X belongs to nobody. The handler has to skip the
    // event, because wxWidgets stops a char hook event that is not skipped from reaching the
    // focused control.
    wxKeyEvent other(wxEVT_CHAR_HOOK);
    other.m_keyCode = 'X';
    dialog.onCharHook(other);
    EXPECT_TRUE(other.GetSkipped());
}

TEST_F(QuickKeyDialogTest, TheGridIsSizedToItsEntries)
{
    // The width never falls below 200, even with no entries. The pair {100, 30} stays under that
    // minimum, while 150 + 60 plus 15 gives 225.
    EXPECT_EQ(QuickKeyDialog::contentWidth({}), 200);
    EXPECT_EQ(QuickKeyDialog::contentWidth({{100, 30}}), 200);
    EXPECT_EQ(QuickKeyDialog::contentWidth({{150, 60}, {40, 10}}), 225);

    QuickKeyDialog empty(frame, "Empty");
    empty.fitToContents();
    // With no rows only the fixed 5 pixels of height remain. The minimum size is set to the same
    // value, so that a layout pass does not shrink the grid below its contents.
    EXPECT_EQ(empty.grid()->GetClientSize(), wxSize(200, 5));
    EXPECT_EQ(empty.grid()->GetMinClientSize(), wxSize(200, 5));

    QuickKeyDialog three(frame, "Three");
    std::vector<String> ran;
    three.setEntries({entry("One", 'A', ran), entry("Two", 'B', ran), entry("Three", 0, ran)});
    three.fitToContents();
    // The row height is asked of the dialog, since it depends on the font in use; three rows of 20
    // would give 3 * 20 + 5 = 65.
    const int rowHeight = three.bestHeight(three.grid());
    EXPECT_EQ(three.grid()->GetClientSize().GetHeight(), 3 * rowHeight + 5);
    EXPECT_GE(three.GetClientSize().GetHeight(), 3 * rowHeight + 5);
}

TEST_F(QuickKeyDialogTest, AnEntrysKeyTypedPicksIt)
{
    std::vector<String> ran;
    QuickKeyDialog dialog(frame, String("Keys"));
    dialog.setEntries({entry("First", 'F', ran), entry("Second", 'S', ran)});
    dialog.fitToContents();
    frame->Show();
    bool typed = false;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        shown.Show();
        // The window must be up on screen before the pointer is moved over it, and the focus must
        // have arrived before the key is sent, so events are settled after each step.
        korr::testing::settle();
        // Without a window manager the keys go to the window under the
        // pointer.
        wxUIActionSimulator input;
        const wxRect grid = dialog.grid()->GetScreenRect();
        input.MouseMove(grid.GetLeft() + grid.GetWidth() / 2, grid.GetTop() + grid.GetHeight() / 2);
        korr::testing::settle();
        dialog.grid()->SetFocus();
        korr::testing::settle();
        // The plain letter without Shift matches the shortcut registered as 'S'.
        input.Char('s');
        // A simulated key comes back through the platform's event queue, so the dialog closes some
        // time after Char returns. The wait ends when the dialog is hidden, and its result tells a
        // key that never arrived from a wrong pick.
        typed = korr::testing::settleUntil([&] { return !shown.IsShown(); });
        return shown.GetReturnCode();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(typed) << "the key closed the dialog";
    EXPECT_EQ(ran, std::vector<String>{String("Second")});
}

TEST_F(QuickKeyDialogTest, CopyFillGivesItsDirectionOnceClosed)
{
    int filled = 0;
    // No direction has the value 0, so filled staying at 0 means that the callback has not been
    // called.
    QuickKeysCopyFill dialog(frame, [&](int direction) { filled = direction; });
    EXPECT_EQ(dialog.GetTitle(), "Copy Fill");
    // The directions are separate bits, and action() looks an entry up by that value and not by
    // its row. The value 8 has no entry here and gives null.
    const struct
    {
        int direction;
        const char* label;
        int key;
    } rows[] = {{16, "Copy Fill Left", WXK_LEFT},
                {32, "Copy Fill Right", WXK_RIGHT},
                {64, "Copy Fill Up", WXK_UP},
                {128, "Copy Fill Down", WXK_DOWN}};
    for (const auto& row : rows) {
        ASSERT_NE(dialog.action(row.direction), nullptr);
        EXPECT_EQ(dialog.action(row.direction)->plainLabel(), row.label);
        EXPECT_EQ(dialog.action(row.direction)->shortcut().GetKeyCode(), row.key);
    }
    EXPECT_EQ(dialog.action(8), nullptr);

    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        // Choosing 64, the entry for up, only records the choice; the callback receives the 64
        // after the dialog has closed, before run() returns.
        dialog.choose(64);
        EXPECT_EQ(filled, 0) << "not while the dialog is up";
        return dialog.GetReturnCode();
    });
    EXPECT_EQ(dialog.run(), wxID_OK);
    EXPECT_EQ(filled, 64);
}

TEST(QuickKeyDialogPictures, CopyFillInBothThemesAndScales)
{
    // Saving as PNG needs the handler, and another test in the same process may have added it
    // already. wxImage takes ownership of the new handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"quick-keys-copy-fill-light-100", 0, 100},
                             Shot{"quick-keys-copy-fill-dark-100", 1, 100},
                             Shot{"quick-keys-copy-fill-light-150", 0, 150},
                             Shot{"quick-keys-copy-fill-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before any window is created, so that the dialog is built with
        // them. The scopes end in reverse order, after the frame has been deleted.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "quick keys");
        {
            // The inner block ends the dialog's life before the frame is deleted; as a child
            // window still alive it would be deleted by the frame, although it is on the stack.
            QuickKeysCopyFill dialog(frame, [](int) {});
            dialog.Show();
            dialog.grid()->selectRow(1);
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(&dialog, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
                wxBITMAP_TYPE_PNG));
        }
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace korr::quick_key_dialog_test
