// "Copy File": its texts and help ids, the renamed path, the remaining
// count and its box, the answers of its three buttons and of closing, the
// question put through it; pictures in both themes at 100 % and 150 %.
#include "app/installation/windows/FileConflictDialog.h"

#include "core/runtime/help/HelpId.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statline.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;
using korr::String;
using korr::testing::pathText;
namespace fs = std::filesystem;

// Shows the conflict dialog over real files in a temporary folder, because the name offered for
// the renamed copy depends on what already lies there. Three of the tests build the dialog
// themselves, read its controls and destroy it again; the fourth goes through askFileConflict,
// with a hook in place of the modal loop. They share the conflict and the owner frame that SetUp
// prepares, and TearDown takes the frame away.
class FileConflictDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        korr::testing::writeFile(dir / "tabs" / "a.qxt", "");
        // Occupies the first number a renamed copy could get, so the dialog has to look further.
        korr::testing::writeFile(dir / "tabs" / "a (1).qxt", "");
        conflict = {7, L"a.qxt", pathText(dir / "tabs" / "a.qxt")};
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(700, 600));
        owner->Show();
    }
    void TearDown() override
    {
        // Destroy on a top-level window puts the deletion off until the event loop gets to it, so
        // the events are pumped while the fixture's members still exist.
        owner->Destroy();
        korr::testing::pumpEvents();
    }

    // Declared first, so it is set up before the other members and taken down after them.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    FileConflict conflict;
    wxFrame* owner = nullptr;
};

TEST_F(FileConflictDialogTest, NamesTheFileItsFolderAndTheRenamedCopy)
{
    // Two conflicts remain after this one: the number goes into the text of the box and, being
    // above zero, leaves the box enabled.
    auto* dialog = new FileConflictDialog(owner, conflict, 2);
    dialog->Show();
    EXPECT_EQ(dialog->GetTitle(), "Copy File");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog->HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(dialog->conflict(), conflict);
    EXPECT_EQ(dialog->headingLabel()->text(),
              "There is already a file with the same name in this location.");
    EXPECT_EQ(dialog->nameLabel()->text(), "a.qxt");
    // The folder is expected with a closing slash, which the path built here does not have.
    EXPECT_EQ(dialog->folderLabel()->text(), pathText(dir / "tabs") + "/");
    // a.qxt and a (1).qxt both exist, so 2 is the first free number.
    EXPECT_EQ(dialog->renamedPath(), pathText(dir / "tabs" / "a (2).qxt"));
    EXPECT_EQ(dialog->keepBothLabel()->text(), "The file being copied will be renamed to:\n\"" +
                                                   pathText(dir / "tabs" / "a (2).qxt") + "\".");
    EXPECT_EQ(dialog->replaceButton()->GetLabel(), "Copy and Replace");
    EXPECT_EQ(dialog->dontCopyButton()->GetLabel(), "Don't copy");
    EXPECT_EQ(dialog->keepBothButton()->GetLabel(), "Copy, but keep both files");
    EXPECT_EQ(korr::helpIdOf(dialog->replaceButton()), "FileConflictDialog/replaceButton");
    EXPECT_EQ(korr::helpIdOf(dialog->dontCopyButton()), "FileConflictDialog/dontCopyButton");
    // The last part of a help id need not match the accessor: keepBothButton carries renameCopy.
    EXPECT_EQ(korr::helpIdOf(dialog->keepBothButton()), "FileConflictDialog/renameCopy");
    EXPECT_EQ(korr::helpIdOf(dialog->doForAllCheck()), "FileConflictDialog/doForAllCheck");
    EXPECT_EQ(dialog->doForAllCheck()->GetLabel(), "Do for the remaining 2 conflict(s)");
    EXPECT_TRUE(dialog->doForAllCheck()->IsEnabled());
    EXPECT_FALSE(dialog->doForAll());

    // The heading two points larger and bold, the name bold.
    const wxFont normal = dialog->GetFont();
    // Sizes are compared with the dialog's own font, so the test does not depend on the system
    // font: 9 points would give a heading of 11.
    EXPECT_EQ(dialog->headingLabel()->GetFont().GetPointSize(), normal.GetPointSize() + 2);
    EXPECT_EQ(dialog->headingLabel()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(dialog->nameLabel()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(dialog->folderLabel()->GetFont().GetWeight(), normal.GetWeight());
    // Checked before the loop, which would pass without a single comparison if the list were
    // empty.
    ASSERT_EQ(dialog->labels().size(), 6u);
    for (gw::Label* label : dialog->labels())
        EXPECT_EQ(label->wrapWidth(), FileConflictDialog::kWrapWidth);
    // The separators are found by type. GetChildren gives direct children, so a line nested in a
    // panel would not be counted.
    int lines = 0;
    for (wxWindow* child : dialog->GetChildren())
        if (dynamic_cast<wxStaticLine*>(child)) {
            ++lines;
            EXPECT_EQ(child->GetName(), "staticLine");
        }
    EXPECT_EQ(lines, 4);
    EXPECT_GE(dialog->GetSize().y, FileConflictDialog::kLeastHeight);
    // Top to bottom: heading, the three choices, the box.
    EXPECT_LT(dialog->headingLabel()->GetPosition().y, dialog->replaceButton()->GetPosition().y);
    // GetPosition is relative to the parent, so these comparisons mean something as long as the
    // controls share one.
    EXPECT_LT(dialog->replaceButton()->GetPosition().y, dialog->dontCopyButton()->GetPosition().y);
    EXPECT_LT(dialog->dontCopyButton()->GetPosition().y, dialog->keepBothButton()->GetPosition().y);
    EXPECT_LT(dialog->keepBothButton()->GetPosition().y, dialog->doForAllCheck()->GetPosition().y);
    dialog->Destroy();

    // With nothing remaining the box stays in place and shows the 0, but cannot be ticked.
    auto* last = new FileConflictDialog(owner, conflict, 0);
    EXPECT_EQ(last->doForAllCheck()->GetLabel(), "Do for the remaining 0 conflict(s)");
    EXPECT_FALSE(last->doForAllCheck()->IsEnabled());
    last->Destroy();
}

TEST_F(FileConflictDialogTest, ItsTextsAreTranslated)
{
    // In force before the dialog is made, so the texts set during construction pass through it
    // too.
    const korr::TranslationDelegateHook::Scope brackets(
        [](const String& text) { return String("[") + text + "]"; });
    auto* dialog = new FileConflictDialog(owner, conflict, 2);
    EXPECT_EQ(dialog->GetTitle(), "[Copy File]");
    EXPECT_EQ(dialog->headingLabel()->text(),
              "[There is already a file with the same name in this location.]");
    EXPECT_EQ(dialog->replaceButton()->GetLabel(), "[Copy and Replace]");
    // The closing bracket comes after the whole phrase, so the number is part of the translated
    // text and not appended to it.
    EXPECT_EQ(dialog->doForAllCheck()->GetLabel(), "[Do for the remaining 2 conflict(s)]");
    dialog->Destroy();
}

TEST_F(FileConflictDialogTest, EachButtonGivesItsAnswerAndTheBoxIsRead)
{
    struct Case
    {
        const char* name;
        // A pointer to the accessor lets the table name a button before any dialog exists.
        gw::Button* (FileConflictDialog::*button)() const; // null: closed
        bool forAll;
        ConflictAnswer answer;
    };
    const Case cases[] = {
        {"replace", &FileConflictDialog::replaceButton, false, ConflictAnswer::Replace},
        {"don't copy for all", &FileConflictDialog::dontCopyButton, true, ConflictAnswer::Ignore},
        {"keep both", &FileConflictDialog::keepBothButton, false, ConflictAnswer::New},
        {"closed", nullptr, true, ConflictAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        // Stands in for the modal loop: it receives the dialog that askFileConflict has built,
        // acts as the user would and hands back the resulting code.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
            auto* question = dynamic_cast<FileConflictDialog*>(&dialog);
            if (!question)
                return wxID_CANCEL;
            // Copied out for the check after the call. It stays empty, and that check fails, if a
            // different dialog came up.
            shown = question->doForAllCheck()->GetLabel().utf8_string();
            question->doForAllCheck()->SetValue(c.forAll);
            if (c.button)
                (question->*c.button)()->clicked.emit();
            else
                question->reject();
            return question->GetReturnCode();
        });
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails:
        // for "replace" it goes in as true and has to come back false.
        bool forAll = !c.forAll;
        EXPECT_EQ(askFileConflict(owner, conflict, 2, forAll), c.answer);
        // Holds for the closed dialog as well: the answer is Cancel, yet the ticked box is still
        // reported as true.
        EXPECT_EQ(forAll, c.forAll);
        EXPECT_EQ(shown, "Do for the remaining 2 conflict(s)");
    }
}

TEST_F(FileConflictDialogTest, Pictures)
{
    // Handlers are registered for the whole process, so another test may have added this one
    // already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            // Both scopes open before the dialog is built and close after it has been destroyed,
            // so each picture gets a dialog made under its own theme and scale.
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            auto* dialog = new FileConflictDialog(owner, conflict, 2);
            dialog->Show();
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(300);
            // Gives names such as copy-file-dark-150.png, one for each of the four combinations.
            const fs::path picture = korr::testing::screenshotPath(std::string("copy-file-") +
                                                                   (theme ? "dark-" : "light-") +
                                                                   std::to_string(scale) + ".png");
            // Removes a picture left by an earlier run, so that the existence check below speaks
            // for this one.
            fs::remove(picture);
            EXPECT_TRUE(gw::captureScreen(dialog->GetScreenRect())
                            .SaveFile(picture.string(), wxBITMAP_TYPE_PNG));
            EXPECT_TRUE(fs::exists(picture) && fs::file_size(picture) > 0) << picture;
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace
} // namespace txcore
