// The message boxes, the text prompt, the file-exists prompt and the silent
// mode. The boxes answer through the modal-loop runner: each test reads the
// built dialog and answers for the user.
#include "gui/windows/AppMessageBox.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/ButtonBase.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TaskButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "gui/graphics/testsupport/Settle.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <chrono>
#include <typeinfo>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// The box a modal loop shows now.
CustomDialog* shownBox()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<CustomDialog*>(window); box && box->IsShown() && box->IsModal())
            return box;
    return nullptr;
}

// The dark theme (the themed box) for the scope, with the program's images.
class DarkTheme
{
public:
    DarkTheme() : attached_(&graphics_)
    {
        graphics_.themeMode = 1;
        graphics_.images.fill();
    }

private:
    // Declared before attached_, so it is built first and destroyed last: the hook is released
    // while the graphics it points at still exist.
    AppGraphics graphics_;
    AppGraphicsHook::Scope attached_;
};

std::vector<int> ids(const std::vector<ButtonDescription>& buttons)
{
    std::vector<int> out;
    for (const ButtonDescription& b : buttons)
        out.push_back(b.id);
    return out;
}

} // namespace

// The flags are merged into one number, so the order they are written in is lost and the
// function's own order decides: setup, help, close, apply and more come back as apply, close,
// help, more, setup. A button gets flag 1 only if a default style names it; wxOK alone marks none.
TEST(ThemedBox, ButtonsFollowTheStyleInTableOrder)
{
    struct Case
    {
        long style;
        std::vector<int> ids;
        int defaultId; // 0: none
    };
    const Case cases[] = {
        {wxOK, {wxID_OK}, 0},
        {wxYES | wxNO, {wxID_YES, wxID_NO}, 0},
        {wxYES | wxNO | wxNO_DEFAULT, {wxID_YES, wxID_NO}, wxID_NO},
        {wxOK | wxCANCEL | wxCANCEL_DEFAULT, {wxID_OK, wxID_CANCEL}, wxID_CANCEL},
        {wxSETUP | wxHELP | wxCLOSE | wxAPPLY | wxMORE,
         {wxID_APPLY, wxID_CLOSE, wxID_HELP, wxID_MORE, wxID_SETUP},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const auto buttons = themedBoxButtons(c.style);
        EXPECT_EQ(ids(buttons), c.ids);
        for (const ButtonDescription& b : buttons) {
            EXPECT_EQ(b.buttonFlags, b.id == c.defaultId ? 1 : 0);
            EXPECT_EQ(b.placement, 0x200);
            // An id for which the library has no stock label gets an underscore, so a button is
            // never left with an empty label in these cases.
            EXPECT_EQ(b.label, wxIsStockID(b.id)
                                   ? String(wxGetStockLabel(b.id, wxSTOCK_WITH_MNEMONIC))
                                   : String("_"));
        }
    }
}

// Icon and log level are chosen separately. With both warning and error set, the icon is the
// warning one but the level is Error. An explicit icon flag wins over the question mark that wxYES
// brings, and wxICON_NONE gives an empty name even with wxYES.
TEST(ThemedBox, IconAndLogLineOfTheStyle)
{
    struct Case
    {
        long style;
        const char* icon;
        logging::Level level;
    };
    const Case cases[] = {
        {wxOK, "info.48x48.png", logging::Level::Info},
        {wxYES | wxNO, "question.48x48.png", logging::Level::Info},
        {wxICON_WARNING | wxICON_ERROR, "warning.48x48.png", logging::Level::Error},
        {wxICON_ERROR, "error.48x48.png", logging::Level::Error},
        {wxICON_WARNING, "warning.48x48.png", logging::Level::Warning},
        {wxICON_INFORMATION | wxYES, "info.48x48.png", logging::Level::Info},
        {wxICON_AUTH_NEEDED, "lock.48x48.png", logging::Level::Info},
        {wxICON_NONE | wxYES, "", logging::Level::Info},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(themedBoxIconName(c.style), c.icon);
        EXPECT_EQ(messageBoxLogLine(c.style).level, c.level);
    }
    // The prefixes are plain C strings, so they are compared by content; EXPECT_EQ would compare
    // the pointers.
    EXPECT_STREQ(messageBoxLogLine(wxICON_ERROR).prefix, "AppMessageBox: Error: ");
    EXPECT_STREQ(messageBoxLogLine(wxICON_WARNING).prefix, "AppMessageBox: Warning: ");
    EXPECT_STREQ(messageBoxLogLine(wxOK).prefix, "AppMessageBox: Message: ");
}

// The box title gets the program's name appended unless it already has it, while the text prompt
// appends it regardless, giving "TXv4 Export - TXv4". An empty title becomes the name alone,
// without a dash.
TEST(ThemedBox, Titles)
{
    EXPECT_EQ(customBoxTitle("Export"), String("Export - TXv4"));
    EXPECT_EQ(customBoxTitle("TXv4 Export"), String("TXv4 Export"));
    EXPECT_EQ(customBoxTitle(""), String("TXv4"));
    EXPECT_EQ(textPromptTitle("TXv4 Export"), String("TXv4 Export - TXv4"));
    EXPECT_EQ(textPromptTitle(""), String("TXv4"));
}

// No dark graphics are attached here, so the library's own dialog is expected. The runner takes
// the place of the modal loop: it gets the finished dialog, and what it returns becomes the user's
// answer.
TEST(MessageBox, LightThemeShowsTheLibrarysDialogWithTheStyle)
{
    int shown = 0;
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        ++shown;
        auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
        // An ASSERT macro returns without a value, which does not compile in a lambda returning
        // int. A failed cast is therefore recorded here and the null pointer is kept out by the
        // `if`.
        EXPECT_NE(box, nullptr);
        if (box) {
            EXPECT_EQ(box->GetMessage(), "Disk full");
            EXPECT_EQ(box->GetTitle(), "TXv4");
            EXPECT_EQ(box->GetMessageDialogStyle() & (wxYES | wxNO | wxICON_ERROR),
                      wxYES | wxNO | wxICON_ERROR);
        }
        return wxID_NO;
    });
    // The caller passes no icon flag, yet the runner demands wxICON_ERROR, so both functions must
    // add it themselves.
    EXPECT_EQ(showError("Disk full", wxYES | wxNO, nullptr), wxID_NO);
    EXPECT_EQ(appMessageBox("Disk full", wxYES | wxNO, nullptr), wxID_NO);
    EXPECT_EQ(shown, 2);
}

TEST(MessageBox, DarkThemeShowsTheThemedBox)
{
    DarkTheme dark;
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        auto* box = dynamic_cast<CustomDialog*>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box)
            return wxID_CANCEL;
        EXPECT_EQ(box->GetTitle(), "TXv4");
        EXPECT_TRUE(box->taskLook);
        EXPECT_EQ(box->shownIcon.name(), String("question.48x48.png"));
        EXPECT_FALSE(box->shownIcon.isEmpty());
        // Yes then No, both in the right group; No is the default.
        EXPECT_EQ(box->rightButtons->GetItemCount(), 2u);
        auto* yes = dynamic_cast<ButtonBase*>(box->FindWindow(wxID_YES));
        auto* no = dynamic_cast<ButtonBase*>(box->FindWindow(wxID_NO));
        EXPECT_TRUE(yes && no);
        if (yes && no) {
            // Positions mean something only after layout, so the box must be laid out before the
            // runner receives it.
            EXPECT_LT(yes->GetPosition().x, no->GetPosition().x);
            EXPECT_EQ(box->GetDefaultItem(), no);
        }
        return wxID_YES;
    });
    EXPECT_EQ(AppMessageBox("Continue?", wxYES | wxNO | wxNO_DEFAULT, nullptr), wxID_YES);
}

// The themed box as a user meets it: shown for real, its keyboard on its
// default button, so Enter from the display ends it.
TEST(MessageBox, EnterFromTheDisplayEndsTheThemedBox)
{
    DarkTheme dark;
    // No runner is installed in this test: a real modal loop blocks in AppMessageBox() and the two
    // timers below act from inside it.
    for (const long style : {long(wxOK), long(wxOK | wxICON_INFORMATION), long(wxYES | wxNO)}) {
        SCOPED_TRACE(style);
        wxWindow* focused = nullptr;
        bool pressed = false;
        wxTimer watch;
        // Each tick takes at most one step: wait for the box, wait until its focus is inside it,
        // bring the pointer over it, then press Enter. Returning after the pointer move lets the
        // display handle it before the next tick looks at the focus again.
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CustomDialog* box = shownBox();
            if (!box || pressed)
                return;
            focused = wxWindow::FindFocus();
            if (!focused || wxGetTopLevelParent(focused) != box)
                return;
            // Without a window manager the display gives the keys to the
            // window under the pointer.
            const wxRect area = box->GetScreenRect();
            if (!area.Contains(wxGetMousePosition())) {
                wxUIActionSimulator().MouseMove(area.x + area.width / 2, area.y + area.height / 2);
                return;
            }
            // Set before the key is sent, so later ticks do nothing and each box gets a single
            // Enter.
            pressed = true;
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        watch.Start(50);
        // A box Enter never reached ends itself, so the test cannot hang.
        wxTimer bound;
        // wxID_ABORT is not an answer the test expects, so a box closed by this timer after Enter
        // was sent fails the comparison at the end instead of passing as a normal answer.
        bound.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (CustomDialog* box = shownBox())
                box->EndModal(wxID_ABORT);
        });
        bound.StartOnce(int(std::chrono::milliseconds(korr::testing::kDisplayWait).count()) * 5);
        const int answer = AppMessageBox("No Differences", style, nullptr);
        // Skipping leaves the whole test, so the remaining styles are not tried either. It applies
        // only if Enter was never sent; once it was, a wrong answer is a failure.
        if (!pressed)
            GTEST_SKIP() << "the display gives the box no focus";
        EXPECT_NE(dynamic_cast<ButtonBase*>(focused), nullptr)
            << "the keyboard was on a " << (focused ? typeid(*focused).name() : "(none)");
        // With wxYES | wxNO and no default flag, Enter still has to answer Yes, the first button.
        EXPECT_EQ(answer, style & wxYES ? wxID_YES : wxID_OK);
    }
}

TEST(SilentMode, ErrorAndWarningBoxesAnswerCancelAndKeepTheLastText)
{
    int shown = 0;
    // Answers OK, so a wxID_CANCEL below can only come from the silent mode, and the counter tells
    // how many boxes really opened.
    const ModalRunnerHook::Scope runner([&](wxDialog&) -> int {
        ++shown;
        return wxID_OK;
    });
    setLastMessage("from before");
    {
        SilentModeScope silent;
        EXPECT_TRUE(lastMessage().IsEmpty()) << "entering from depth 0 empties it";
        EXPECT_EQ(showError("first", wxOK, nullptr), wxID_CANCEL);
        EXPECT_EQ(AppWarningMessageBox("second", wxOK, nullptr), wxID_CANCEL);
        EXPECT_EQ(lastMessage(), String("second"));
        {
            SilentScope nested;
            EXPECT_EQ(lastMessage(), String("second")) << "a nested scope keeps it";
            EXPECT_EQ(AppDetailedMessageBox("third", "details", wxICON_ERROR, {}), wxID_CANCEL);
        }
        EXPECT_EQ(lastMessage(), String("third"));
        EXPECT_EQ(silentModeDepth(), 1);
        // The plain box does not look at the silent mode.
        EXPECT_EQ(AppMessageBox("plain", wxOK, nullptr), wxID_OK);
    }
    EXPECT_EQ(silentModeDepth(), 0);
    // Only the plain box reached the runner; the three silenced ones returned without opening a
    // dialog.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(showError("shown", wxOK, nullptr), wxID_OK);
    EXPECT_EQ(shown, 2);
    // The text outlives the scope, and neither the plain box nor the error shown afterwards has
    // replaced it: boxes that are shown do not write here.
    EXPECT_EQ(lastMessage(), String("third"));
}

// The last message is written by the automation calls of several threads
// while others read it: each write and read sees one whole text. A box on
// the main thread is never silenced by another thread's scope.
TEST(SilentMode, ThreadsWriteTheLastMessageUnderItsLock)
{
    int shown = 0;
    const ModalRunnerHook::Scope runner([&](wxDialog&) -> int {
        ++shown;
        return wxID_OK;
    });
    clearLastMessage();
    // Filled completely before the first thread starts. The threads read it by reference, so
    // growing it later could move the strings under them.
    std::vector<String> texts;
    for (int i = 0; i < 4; ++i)
        texts.push_back(String("thread %0 says something rather long to copy").arg(i));
    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop changes it while the threads run; by
        // reference, several threads could use the same text or read past the end.
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            SilentModeScope silent;
            for (int n = 0; n < 2000; ++n)
                EXPECT_EQ(showError(texts[i], wxOK, nullptr), wxID_CANCEL);
            ++done;
        });
    }
    go = true;
    const std::set<String> allowed(texts.begin(), texts.end());
    int reads = 0;
    // Reads until all four writers have finished and at least 100 reads were made, so even writers
    // that finish quickly leave a minimum of checks.
    while (done < 4 || reads < 100) {
        const String seen = lastMessage();
        // Empty is allowed because the message was cleared above and entering a silent scope from
        // depth 0 empties it again. A mixture of two texts would be neither empty nor in the set.
        EXPECT_TRUE(seen.IsEmpty() || allowed.count(seen)) << seen;
        ++reads;
        if (done == 4 && reads >= 100)
            break;
    }
    for (std::thread& t : threads)
        t.join();
    // Empty is no longer allowed: each thread empties the message only on entering its scope and
    // writes 2000 times after that, so the last change overall is one of the texts.
    EXPECT_TRUE(allowed.count(lastMessage()));
    EXPECT_EQ(silentModeDepth(), 0);
    EXPECT_EQ(showError("main thread", wxOK, nullptr), wxID_OK);
    EXPECT_EQ(shown, 1);
}

// Without silent mode the function agrees at once. Within it, a missing file may be written under
// any options, an existing one needs OverwriteAllow, and OverwriteSilent decides whether the user
// is asked.
TEST(MayOverwriteFile, StepsAndTexts)
{
    korr::testing::TempDir dir;
    const String existing((dir / "project.txp").string());
    korr::testing::writeFile(dir / "project.txp", "x");
    const String missing((dir / "missing.txp").string());

    int answer = wxID_YES;
    String asked;
    long askedStyle = 0;
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
            asked = String(box->GetMessage());
            askedStyle = box->GetMessageDialogStyle();
        }
        return answer;
    });

    EXPECT_TRUE(mayOverwriteFile(existing, 0)) << "not in silent mode";
    SilentModeScope silent;
    for (unsigned options : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(mayOverwriteFile(missing, options));
    EXPECT_FALSE(mayOverwriteFile(existing, OverwriteSilent));
    EXPECT_EQ(lastMessage(), String("File already exists and overwrites are not allowed by the "
                                    "file options (OverwriteAllow == false).\n") +
                                 existing);
    EXPECT_TRUE(mayOverwriteFile(existing, OverwriteAllow | OverwriteSilent));
    // Covers all the calls so far: none of them, allowed or refused, has put a question to the
    // user.
    EXPECT_TRUE(asked.IsEmpty());

    // The refusal above left its reason behind, and a later reason is stored only when the message
    // is empty, so it has to be cleared for the check after the No answer.
    clearLastMessage();
    EXPECT_TRUE(mayOverwriteFile(existing, OverwriteAllow));
    EXPECT_EQ(asked, String("Save Project: Overwrite file?\n") + existing);
    EXPECT_EQ(askedStyle & 0x40A, 0x40A);
    // The runner holds this variable by reference, so the next question is answered No without
    // installing another runner.
    answer = wxID_NO;
    EXPECT_FALSE(mayOverwriteFile(existing, OverwriteAllow));
    EXPECT_EQ(lastMessage(), String("User did not allow file overwrite."));
    setLastMessage("an earlier reason");
    EXPECT_FALSE(mayOverwriteFile(existing, OverwriteAllow));
    EXPECT_EQ(lastMessage(), String("an earlier reason"));
}

TEST(FileOptionsScope, InstallsTheWordTheOneArgumentFormReadsAndRestoresIt)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "project.txp", "x");
    const String existing((dir / "project.txp").string());
    // Needed for the refusals below: outside silent mode the overwrite would be allowed whatever
    // the word says.
    SilentModeScope silent;
    EXPECT_EQ(fileOptionsWord(), kDefaultFileOptions);
    EXPECT_EQ(kDefaultFileOptions, 6u);
    // The default refuses an overwrite: no permission.
    EXPECT_FALSE(mayOverwriteFile(existing));
    {
        FileOptionsScope allow(OverwriteAllow | OverwriteSilent);
        EXPECT_TRUE(mayOverwriteFile(existing));
        {
            // The inner word replaces the outer one instead of being merged with it; otherwise the
            // outer permission would remain and the overwrite would succeed.
            FileOptionsScope inner(0);
            EXPECT_EQ(fileOptionsWord(), 0u);
            EXPECT_FALSE(mayOverwriteFile(existing));
        }
        EXPECT_EQ(fileOptionsWord(), unsigned(OverwriteAllow | OverwriteSilent));
    }
    EXPECT_EQ(fileOptionsWord(), kDefaultFileOptions);
    // The last message is not tied to the scopes, so the text of the refusals is removed here to
    // keep it out of later tests.
    clearLastMessage();
}

// The constructor works out the name for keeping both files by putting a number before the
// extension, `a.txt` to `a (1).txt`. Nothing is copied or replaced by the prompt itself in this
// test; it only offers the choices and turns the chosen id into a path.
TEST(FileExistsPrompt, OffersReplaceKeepBothSkipAndCancel)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "a.txt", "x");
    FileExistsPrompt prompt(String((dir / "a.txt").string()));
    EXPECT_EQ(prompt.keepBothPath, String((dir / "a (1).txt").string()));
    EXPECT_EQ(prompt.title, String("TXv4"));
    EXPECT_EQ(prompt.detailText, String("a.txt"));

    std::vector<int> offered;
    std::vector<String> texts;
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        // The runner serves two calls to show(), so the lists are emptied to hold just the buttons
        // of the current one.
        offered.clear();
        texts.clear();
        auto* task = dynamic_cast<TaskDialog*>(&dialog);
        EXPECT_NE(task, nullptr);
        if (!task)
            return wxID_CANCEL;
        EXPECT_EQ(task->GetTitle(), "TXv4");
        EXPECT_EQ(task->headingLabel->text(), String("The destination file already exists"));
        for (wxWindow* button : task->madeButtons) {
            offered.push_back(button->GetId());
            if (auto* link = dynamic_cast<TaskButton*>(button))
                texts.push_back(link->task().title + "|" + link->task().note);
            else
                texts.push_back(String(button->GetLabel()));
        }
        return 5032;
    });
    EXPECT_EQ(prompt.show(nullptr), 5032);
    EXPECT_EQ(offered, (std::vector<int>{5039, 5032, 5117, wxID_CANCEL}));
    // Stops the test here if a button is missing, since the lines below index the list without a
    // check.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], String("Replace the file in the destination|The existing file will be "
                               "overwritten."));
    EXPECT_EQ(texts[1], String("Keep both files|The copied file will be called \"a (1).txt\"."));
    EXPECT_EQ(texts[2], String("Skip this file|"));
    EXPECT_EQ(texts[3], String("Cancel"));

    // Takes effect at the next show(), because the buttons are made for each dialog. Only 5117
    // disappears; the order of the others stays.
    prompt.allowSkip = false;
    prompt.show(nullptr);
    EXPECT_EQ(offered, (std::vector<int>{5039, 5032, wxID_CANCEL}));
    // Keeping both gives the numbered path and replacing gives the original destination. Skipping
    // gives an empty path, which a caller must treat as nothing to write.
    EXPECT_EQ(prompt.resultPath(5032), prompt.keepBothPath);
    EXPECT_EQ(prompt.resultPath(5039), prompt.destination);
    EXPECT_TRUE(prompt.resultPath(5117).IsEmpty());
}

TEST(TextPrompt, ReturnsTheTextOnlyForOk)
{
    String title;
    int answer = wxID_OK;
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        title = String(dialog.GetTitle());
        TextEdit* edit = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (auto* e = dynamic_cast<TextEdit*>(child))
                edit = e;
        EXPECT_NE(edit, nullptr);
        if (edit) {
            EXPECT_EQ(edit->GetValue(), "default");
            // ChangeValue() sends no text event, so the prompt has to read the field when it
            // closes; a copy kept up to date by events would still say "default".
            edit->ChangeValue("typed");
        }
        EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
        EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
        return answer;
    });
    EXPECT_EQ(msgbox::AppGetTextFromUser("Name:", "Rename", wxICON_QUESTION, nullptr, "default"),
              String("typed"));
    EXPECT_EQ(title, String("Rename - TXv4"));
    answer = wxID_CANCEL;
    // The runner has typed a text this time too, but after Cancel neither that nor the default is
    // returned. A caller cannot tell this from OK on an empty field.
    EXPECT_TRUE(
        msgbox::AppGetTextFromUser("Name:", "", wxICON_QUESTION, nullptr, "default").IsEmpty());
    EXPECT_EQ(title, String("TXv4"));
    korr::testing::pumpEvents();
}
