// The Prompt step on a frame: its window's buttons and the answers they
// give, closing and cancelling, the button counts that keep what lies beyond
// them, its record in the sequence file, and the button identifier property
// with its "Select ID" dialog.
#include "app/sequencer/windows/SeqItemPrompt.h"

#include "app/sequencer/SeqController.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/sequencer/windows/ButtonIDPolicy.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/StandardItemModel.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TaskButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <vector>

using korr::String;
using korr::Variant;
using txcore::SeqItemPrompt;
using txcore::SeqItemState;
namespace gw = korr::gui::wx;

namespace {

// Puts one Prompt step named "ask" into a real model, controller and environment on a visible
// frame, so each test drives the step as a sequence run does. A test sets the step up, calls
// `run()` to get its open window, answers through `click()` or by closing it, then reads the
// step's state, the variables in `env` and the lines collected in `trace`. The tests use the one
// GUI event loop, so nothing the step posts is visible until events or pending calls have been
// pumped.
class SeqItemPromptTest : public ::testing::Test
{
protected:
    SeqItemPromptTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "prompt", wxPoint(20, 20), wxSize(600, 400));
        frame->Show();
        // The environment holds the frame as owner from before the first run until the destructor
        // takes it back, ahead of the frame's destruction.
        env.setOwner(frame, {});
        controller.setModel(&model);
        // Keeps the lines in order of arrival, so `trace.back()` is the latest one. The flag that
        // comes with each line is dropped.
        model.traced.connect([this](const String& text, bool) { trace.push_back(text.toUtf8()); });
        prompt = new SeqItemPrompt(&model);
        prompt->setName("ask");
        model.appendItem(korr::ModelIndex::root(), prompt);
    }
    ~SeqItemPromptTest() override
    {
        // A test may end with its window still open. The run is cancelled first, then the owner is
        // cleared, and only then is the frame destroyed; the pending calls come last because
        // wxWidgets defers the deletion of a top-level window.
        controller.cancel();
        env.setOwner(nullptr, {});
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    // Starts the whole sequence and pumps events before asking for the window. The result is null
    // when the step has none open, so callers assert on it before use.
    gw::TaskDialog* run()
    {
        controller.runAll();
        korr::testing::pumpEvents();
        return prompt->dialog();
    }
    // A task button keeps its title apart from its note, so the title is read from the task; other
    // buttons give their plain label.
    static String caption(wxWindow* button)
    {
        if (auto* task = dynamic_cast<gw::TaskButton*>(button))
            return task->task().title;
        return String(button->GetLabel());
    }
    // Clicks the made button that shows `label`.
    void click(gw::TaskDialog* dialog, const String& label)
    {
        for (wxWindow* button : dialog->madeButtons)
            if (caption(button) == label) {
                // The event is sent straight to the button's handler with the button's own id and
                // object, so no mouse position or focus is involved.
                wxCommandEvent event(wxEVT_BUTTON, button->GetId());
                event.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(event);
                korr::testing::pumpEvents();
                // The answer closes the window that owns the button list, so the loop must not go
                // on to the next element.
                return;
            }
        ADD_FAILURE() << "no button " << label.toUtf8();
    }
    // Builds the step's properties into a fresh page and returns the first-column text of its
    // top-level rows, which are the category names. It reflects the button count at the time of
    // the call.
    std::vector<std::string> categories()
    {
        korr::PropertyModel page;
        prompt->defineProperties(page);
        std::vector<std::string> out;
        for (int r = 0; r < page.rowCount(); ++r)
            out.push_back(page.text(page.index(r, 0), korr::DisplayRole).toUtf8());
        return out;
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    txcore::SequencerEnv env;
    txcore::SequencerModel model{&env};
    // Declared after `env` and `model`, so it is destroyed before them; `model` in turn is built
    // on `env` and goes before it.
    txcore::SeqController controller;
    SeqItemPrompt* prompt = nullptr;
    std::vector<std::string> trace;
};

} // namespace

TEST_F(SeqItemPromptTest, AnswersAreCheckedAndWrittenToTheResultVariable)
{
    struct Case
    {
        const char* name;
        const char* click; // empty: closed from the title bar
        txcore::SeqValueCheckMethod method;
        int cancelCode;
        const char* variable;
        int result;
        SeqItemState state;
    };
    using M = txcore::SeqValueCheckMethod;
    // No case sets a check code, so EqualTo compares with the one a new step has: 5103 passes and
    // 5104 fails. Closing from the title bar answers with the cancel code, which is checked like a
    // click, so a cancel code of 5103 passes. With None, even 5104 passes. An empty variable name
    // still checks the answer but stores nothing.
    const Case cases[] = {
        {"yes", "Yes", M::EqualTo, 5101, "r", 5103, SeqItemState::Passed},
        {"no", "No", M::EqualTo, 5101, "r", 5104, SeqItemState::Failed},
        {"closed", "", M::EqualTo, 5101, "r", 5101, SeqItemState::Failed},
        {"closed as yes", "", M::EqualTo, 5103, "r", 5103, SeqItemState::Passed},
        {"any answer", "No", M::None, 5101, "r", 5104, SeqItemState::Passed},
        {"no variable", "Yes", M::EqualTo, 5101, "", 5103, SeqItemState::Passed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The step is reused for all cases, so a value left by the previous one could satisfy this
        // case, and the last case needs `r` to be absent.
        env.unsetVariable("r");
        prompt->setCheckMethod(c.method);
        prompt->setCancelCode(c.cancelCode);
        prompt->setResultVariable(c.variable);
        gw::TaskDialog* dialog = run();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(String(dialog->GetTitle()), "Prompt");
        if (*c.click)
            click(dialog, c.click);
        else
            dialog->Close();
        // `click()` pumps for itself but `Close()` does not, so this is what lets the closing take
        // effect.
        korr::testing::pumpEvents();
        EXPECT_EQ(prompt->state(), c.state);
        EXPECT_EQ(prompt->dialog(), nullptr);
        if (*c.variable)
            EXPECT_EQ(env.variable("r"), Variant(c.result));
        else
            EXPECT_FALSE(env.hasVariable("r"));
        if (c.state == SeqItemState::Failed) {
            EXPECT_EQ(trace.back(), "Failed: Failure identified by user.");
        }
    }
}

TEST_F(SeqItemPromptTest, TextsExpandTheirMacrosAndANewButtonHasNoId)
{
    env.setVariable("x", Variant(String("Idle 950")));
    prompt->setMainInstruction("Is $(x) reached?");
    // A macro with no closing bracket must give no text. The window may then leave the label out
    // or keep it empty, and both are accepted below.
    prompt->setContent("$(missing");
    prompt->setButtonCount(3);
    prompt->setButtonSubText(0, "at $(x)");
    prompt->setResultVariable("r");
    prompt->setCheckMethod(txcore::SeqValueCheckMethod::None);
    gw::TaskDialog* dialog = run();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(String(dialog->headingLabel->GetLabel()), "Is Idle 950 reached?");
    EXPECT_TRUE(!dialog->textLabel || String(dialog->textLabel->GetLabel()).empty());
    ASSERT_EQ(dialog->madeButtons.size(), 3u);
    // The third button is new and has no result set, so it reports -1 and shows "_". Clicking it
    // still counts as an answer: -1 is stored, and the step passes because nothing is checked.
    EXPECT_EQ(prompt->buttonResult(2), -1);
    EXPECT_EQ(caption(dialog->madeButtons[2]), "_");
    EXPECT_EQ(dynamic_cast<gw::TaskButton*>(dialog->madeButtons[0])->task().note, "at Idle 950");
    click(dialog, "_");
    EXPECT_EQ(env.variable("r"), Variant(-1));
    EXPECT_EQ(prompt->state(), SeqItemState::Passed);
}

TEST_F(SeqItemPromptTest, ARunReplacesTheWindowAndCancelRemovesIt)
{
    prompt->setResultVariable("r");
    gw::TaskDialog* first = run();
    ASSERT_NE(first, nullptr);
    // The guard tells whether the first window has been destroyed without touching the raw
    // pointer, which dangles by then.
    korr::GuardedPtr<gw::TaskDialog> firstGuard(first);
    // Started again while its window is open (as a step of a loop is).
    prompt->start();
    gw::TaskDialog* second = prompt->dialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(firstGuard.isValid());
    // Removing the first window must not count as an answer to the step, which now waits on the
    // second.
    EXPECT_EQ(prompt->state(), SeqItemState::Running);
    prompt->requestCancel();
    korr::testing::pumpEvents();
    EXPECT_EQ(prompt->state(), SeqItemState::Canceled);
    EXPECT_EQ(prompt->dialog(), nullptr);
    // Cancelling the step differs from closing its window: no result is written, not even the
    // cancel code.
    EXPECT_FALSE(env.hasVariable("r"));
}

TEST_F(SeqItemPromptTest, CountsAreHeldTo16AndKeepTheButtonsBeyondThem)
{
    prompt->setButtonCount(20);
    EXPECT_EQ(prompt->buttonCount(), 16u);
    const std::vector<std::string> shown = categories();
    // Counts the categories that start with "Button "; `rfind` from position 0 matches only at the
    // start. A request for 20 buttons must give 16 of them.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& c) { return c.rfind("Button ", 0) == 0; }),
              16);
    prompt->setButtonCount(4);
    prompt->setButtonCaption(3, "Fourth");
    prompt->setButtonResult(3, 5146);
    prompt->setButtonDefault(3, true);
    prompt->setButtonIcon(3, gw::loadIconOrNone("question.48x48.png"));
    // Shrinking to 2 hides the fourth button but keeps its data: the caption can still be read at
    // index 3, and growing back to 4 returns caption, result, default mark and icon.
    prompt->setButtonCount(2);
    EXPECT_EQ(prompt->buttonCaption(3), "Fourth");
    prompt->setButtonCount(4);
    EXPECT_EQ(prompt->buttonCaption(3), "Fourth");
    EXPECT_EQ(prompt->buttonResult(3), 5146);
    EXPECT_TRUE(prompt->buttonDefault(3));
    EXPECT_EQ(prompt->buttonIcon(3).name(), gw::loadIconOrNone("question.48x48.png").name());
    // Beyond the lists: nothing.
    EXPECT_EQ(prompt->buttonResult(40), -1);
    // Writing past the list must be ignored without growing it, just as reading there gives -1 or
    // an empty caption.
    prompt->setButtonCaption(40, "x");
    EXPECT_EQ(prompt->commonButtonCaption(0), "");
    prompt->setCommonButtonCount(30);
    EXPECT_EQ(prompt->commonButtonCount(), 16u);
}

TEST_F(SeqItemPromptTest, TheRecordComesBeforeTheBaseAndGivesTheMarksBack)
{
    prompt->setButtonCount(3);
    prompt->setButtonDefault(0, false);
    // The mark sits on the last button, so a loaded step has to restore its position and leave the
    // first two clear.
    prompt->setButtonDefault(2, true);
    prompt->setButtonCaption(2, "Maybe");
    prompt->setCheckCode(5104);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The scope closes the element before the text is taken from the archive; the reading side
        // below does the same.
        korr::ArchiveElement test(L"test", out);
        prompt->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    const std::string xml = text.toUtf8();
    // The step's own entries must precede the properties. A missing `button_icons` also fails
    // here, since `find` then gives the largest possible position.
    EXPECT_LT(xml.find("button_icons"), xml.find("<properties"));
    EXPECT_LT(xml.find("prompt_icon"), xml.find("<properties"));
    EXPECT_EQ(xml.find("<button_count"), std::string::npos) << "only the attribute";
    EXPECT_EQ(xml.find("<button_icon1"), std::string::npos);

    // A record from elsewhere with one icon for three buttons.
    std::string shortened = xml;
    const std::size_t item = shortened.find("<item", shortened.find("button_icons"));
    const std::size_t end = shortened.find("</button_icons>");
    const std::size_t second = shortened.find("<item", item + 1);
    // Removes everything from the second icon up to the closing tag, so one of three icons is left
    // and the record stays well formed.
    shortened.erase(second, end - second);

    for (const std::string& record : {xml, shortened}) {
        SeqItemPrompt loaded(&model);
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(String::fromUtf8(record));
        {
            korr::ArchiveElement test(L"test", in);
            loaded.serialize(in);
        }
        EXPECT_EQ(loaded.buttonCount(), 3u);
        EXPECT_FALSE(loaded.buttonDefault(0));
        EXPECT_FALSE(loaded.buttonDefault(1));
        EXPECT_TRUE(loaded.buttonDefault(2));
        EXPECT_EQ(loaded.buttonCaption(2), "Maybe");
        EXPECT_EQ(loaded.checkCode(), 5104);
        // For the shortened record this shows that buttons without a stored icon still end up with
        // one.
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_FALSE(loaded.buttonIcon(i).isEmpty()) << i;
    }
}

TEST_F(SeqItemPromptTest, ButtonIdsShowTheirStockLabelAndAreChosenFromTheList)
{
    const std::vector<int>& ids = txcore::stockButtonIds();
    ASSERT_EQ(ids.size(), 72u);
    EXPECT_EQ(ids.front(), 5100);
    // The list is not in numeric order: 5014 comes after 5100. Row numbers therefore follow the
    // list, not the size of the ids.
    EXPECT_EQ(ids[9], 5014);
    EXPECT_EQ(ids.back(), 5138);
    EXPECT_EQ(txcore::buttonIdText(5103), "5103 - Yes");
    // An id without a stock label is shown as the bare number.
    EXPECT_EQ(txcore::buttonIdText(42), "42");
    int value = 0;
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Accepted forms are decimal with sign, hexadecimal with 0x, $ or a trailing h, and binary
    // with a leading b. For example, $1F is 16 + 15 = 31 and b101 is 4 + 1 = 5.
    const Case cases[] = {{"5104", true, 5104}, {"0x10", true, 16}, {"$1F", true, 31},
                          {"1Fh", true, 31},    {"b101", true, 5},  {"-1", true, -1},
                          {"abc", false, 0}};
    for (const Case& c : cases) {
        value = 0;
        EXPECT_EQ(txcore::ButtonIDPolicy::fromText(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }

    txcore::ButtonIDDialog dialog(frame, 5104);
    EXPECT_EQ(String(dialog.GetTitle()), "Select ID");
    EXPECT_EQ(dialog.grid()->itemModel().rowCount(), 72);
    EXPECT_EQ(dialog.grid()->itemModel().item(3)->text(), "5103 - Yes");
    EXPECT_EQ(dialog.selectedId(), 5104);
    // The selected id follows the grid's row at once; row 0 is the front of the list, 5100.
    dialog.grid()->selectRow(0);
    EXPECT_EQ(dialog.selectedId(), 5100);
}

// The prompt's window and "Select ID" in both themes at 100 % and 150 %.
TEST(SeqItemPromptPictures, ThePromptAndSelectIdInBothThemesAtTwoScales)
{
    wxLogStderr toStderr;
    wxLog* before = wxLog::SetActiveTarget(&toStderr);
    // Saving the pictures needs the PNG handler. It is added only when none is registered, and
    // wxImage then owns it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::ProgramGraphicsScope graphics;
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Theme and scale are set before any window is made, so the windows are built under
            // them, and both are undone at the end of each round.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "prompt", wxPoint(0, 0),
                                      wxSize(700 * scale / 100, 500 * scale / 100));
            frame->Show();
            txcore::SequencerEnv env;
            env.setOwner(frame, {});
            txcore::SequencerModel model(&env);
            auto* prompt = new SeqItemPrompt(&model);
            prompt->setName("ask");
            prompt->setMainInstruction("Is the idle speed steady at 950 rpm?");
            prompt->setContent("Watch the engine speed for ten seconds before you answer.");
            prompt->setButtonSubText(0, "The engine idles within 50 rpm of its target.");
            prompt->setCommonButtonCount(1);
            prompt->setCommonButtonResult(0, 5101);
            model.appendItem(korr::ModelIndex::root(), prompt);
            // The step is started directly, without a controller, because only its window is
            // wanted.
            prompt->start();
            korr::testing::runPendingCalls();
            const auto capture = [&](wxWindow& window, const std::string& name) {
                // Waits until no layout is outstanding, then yields five more rounds so that
                // painting can catch up. The picture is taken from the screen, so whatever is
                // visible at that moment is what gets saved.
                korr::testing::settleUntil([&] { return !gw::layoutPending(&window); });
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(window.GetScreenRect());
                EXPECT_TRUE(shot.IsOk());
                // The name carries the look, as in "sequencer-prompt-dark-150.png", so the four
                // rounds do not overwrite one another.
                shot.SaveFile(korr::testing::screenshotPath(name + "-" + look + ".png").string(),
                              wxBITMAP_TYPE_PNG);
            };
            ASSERT_NE(prompt->dialog(), nullptr);
            prompt->dialog()->Move(0, 0);
            capture(*prompt->dialog(), "sequencer-prompt");
            {
                // The dialog lives on the stack with the frame as parent, so this scope must end
                // before the frame is destroyed.
                txcore::ButtonIDDialog select(frame, 5103);
                select.Move(0, 0);
                select.Show();
                capture(select, "sequencer-select-id");
            }
            prompt->requestCancel();
            env.setOwner(nullptr, {});
            frame->Destroy();
            korr::testing::runPendingCalls();
        }
    // The log target is a local object, so the earlier one must be put back before it goes out of
    // scope.
    wxLog::SetActiveTarget(before);
}
