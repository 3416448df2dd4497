// The sequencer view and its windows on a frame: the first status and trace
// line, new step names, the Add Item dialog's rows and answers, a whole run,
// the clipboard text (a text that is no sequence keeps what was read), the
// saved state, the context menu by lock and selection, the variables dialog,
// and the tree grid's drop places.
#include "app/sequencer/windows/SequencerView.h"

#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/sequencer/SeqController.h"
#include "app/sequencer/SeqItemGroup.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SeqItemScript.h"
#include "app/sequencer/SeqItemSetVariable.h"
#include "app/sequencer/SeqItemWait.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/sequencer/windows/SeqDialogs.h"
#include "app/sequencer/windows/SequencerTreeGrid.h"
#include "app/views/testsupport/ViewLayoutText.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/threads/TimerService.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/Splitter.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using korr::ModelIndex;
using korr::String;
using txcore::SeqItemState;
using txcore::SequencerView;
namespace gw = korr::gui::wx;

// Runs the sequencer view with its real model, grid, dialogs and controller, and checks them
// through labels, trace text, item names and menu texts. The JavaScript platform is started once
// for the whole test program, because script steps need it. The fixture then registers the step
// kinds and the view for each test and makes the view on a frame. Modal dialogs are answered by a
// runner that must be in scope before the call that opens them, and runs and posted work move on
// when the test pumps events or pending calls.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
// Registered while statics are initialized, thus before the tests start; googletest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// A host that can claim the help-generation mode.
class Host : public txcore::testing::FakeHost
{
public:
    bool helpGenerationMode() override { return helpGeneration; }
    bool helpGeneration = false;
};

// Splits at line feeds, keeps empty lines in between and adds no empty entry after a closing feed:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines(const String& text)
{
    std::vector<std::string> out;
    std::string all = text.toUtf8();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(all.substr(start, end - start));
    if (start < all.size())
        out.push_back(all.substr(start));
    return out;
}

class SequencerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration comes before make(), which looks the view up by name. It is repeated for
        // each test because `kinds` is a new object in each fixture.
        txcore::registerSequencer(kinds);
        txcore::registerSequencerViews(&kinds);
        frame = new txcore::testing::ServicesFrame(txcore::testing::hostServices(host), "Seq",
                                                   wxPoint(10, 10), wxSize(900, 600));
        frame->Show();
        view = make();
    }
    void TearDown() override
    {
        frame->Destroy();
        // Lets the deferred deletion of the frame and its views happen while `kinds` and `host`,
        // which they were given, still exist.
        korr::testing::pumpEvents();
        // The result is dropped on purpose: taking the queued errors keeps those of one test out
        // of the next.
        txcore::takeQueuedScriptErrors();
    }
    SequencerView* make()
    {
        auto* made = dynamic_cast<SequencerView*>(
            korr::ViewRegistry::instance().makeView(String("SequencerView"), frame));
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method returns a
        // pointer.
        EXPECT_NE(made, nullptr);
        frame->SendSizeEvent();
        return made;
    }
    // Adds a step through the Add Item dialog, choosing the row of that
    // caption and pressing OK.
    void addThroughDialog(const char* caption, const ModelIndex& parent = ModelIndex::root())
    {
        // The runner picks the row while addItem waits for its answer, then says OK. A caption
        // that fits no row leaves the dialog on the row it opened with, the first one, so a
        // misspelt caption adds a Goto.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            auto& types = dynamic_cast<txcore::SeqItemTypeDialog&>(dialog);
            const auto& rows = txcore::SeqItemTypeDialog::rows();
            for (int r = 0; r < int(rows.size()); ++r)
                if (std::string(rows[r].caption) == caption)
                    types.grid()->selectRow(r);
            return int(wxID_OK);
        });
        view->addItem(parent);
    }
    // Lists the direct children of `parent` in row order; steps nested deeper need a call with
    // their own parent.
    std::vector<std::string> names(const ModelIndex& parent = ModelIndex::root())
    {
        std::vector<std::string> out;
        const txcore::SequencerModel& m = view->model();
        for (int r = 0; r < m.rowCount(parent); ++r)
            out.push_back(m.item(m.index(r, 0, parent))->name().toUtf8());
        return out;
    }
    ModelIndex top(int row) { return view->model().index(row, 0, ModelIndex::root()); }
    // Takes an index of the sequence model, not a grid row; the grid does the mapping.
    void select(const ModelIndex& index)
    {
        view->grid()->selectSteps(korr::ModelSelection(index));
    }
    // Builds a new menu at each call, so the texts reflect the selection of that moment.
    // Separators are skipped, and GetItemLabelText leaves out mnemonics and accelerators. Entries
    // inside submenus are not listed.
    std::vector<std::string> menuTexts()
    {
        gw::MenuPopup menu;
        view->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        std::vector<std::string> out;
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                out.push_back(String(item->GetItemLabelText()).toUtf8());
        return out;
    }
    bool has(const std::vector<std::string>& texts, const char* text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    txcore::SeqItemKindRegistry kinds;
    Host host;
    // The frame is ended by TearDown through Destroy, and the view is its child, so neither
    // pointer is deleted by the fixture.
    txcore::testing::ServicesFrame* frame = nullptr;
    SequencerView* view = nullptr;
};

TEST_F(SequencerViewTest, ANewViewIsReadyWithItsTraceLine)
{
    EXPECT_EQ(String(view->statusLabel()->GetLabel()), "Ready");
    const auto shown = lines(view->traceText());
    ASSERT_EQ(shown.size(), 1u);
    // " - Ready" has 8 characters, so the comparison looks at the end of the line and leaves out
    // the time, which changes from run to run.
    EXPECT_EQ(shown[0].substr(shown[0].size() - 8), " - Ready");
    // The date fills positions 0 to 9, as in "2044-01-01", which puts the T at 10.
    EXPECT_EQ(shown[0][10], 'T');

    // A program generating the help's pictures stamps a fixed time.
    host.helpGeneration = true;
    // A second view is made because the first one already wrote its line with the real time; the
    // flag has to be set before the view is made.
    SequencerView* generated = make();
    generated->runAll();
    korr::testing::runPendingCalls();
    for (const std::string& line : lines(generated->traceText()))
        EXPECT_EQ(line.substr(0, 22), "2044-01-01T12:00:00 - ") << line;
    // The first line is now "Started" and no longer "Ready": a run begins with an emptied trace.
    EXPECT_EQ(lines(generated->traceText()).front(), "2044-01-01T12:00:00 - Started");
}

TEST_F(SequencerViewTest, TheAddItemDialogListsTheKindsAndMakesTheChosenOne)
{
    {
        // Made directly and never run as a modal dialog, so no runner is needed to look at its
        // rows and its button.
        txcore::SeqItemTypeDialog dialog(frame, &view->model());
        EXPECT_EQ(String(dialog.GetTitle()), "Add Item");
        // A fixed number: a row added to the dialog or taken from it has to be counted here as
        // well.
        EXPECT_EQ(dialog.grid()->itemModel().rowCount(), 17);
        EXPECT_EQ(dialog.grid()->rootSelection().first().row(), 0);
        EXPECT_TRUE(dialog.okButton()->IsEnabled());
        // createItem hands the new step to the caller, so a unique_ptr takes it; nothing enters
        // the model here.
        std::unique_ptr<txcore::SeqItem> goto_(dialog.createItem());
        EXPECT_EQ(kinds.kindName(*goto_), "SeqItemGoto");
        // Each row makes a step of its kind; a kind no step class is
        // registered for makes nothing.
        const auto& rows = txcore::SeqItemTypeDialog::rows();
        for (int r = 0; r < int(rows.size()); ++r) {
            dialog.grid()->selectRow(r);
            std::unique_ptr<txcore::SeqItem> made(dialog.createItem());
            if (kinds.contains(rows[r].kind))
                EXPECT_EQ(made ? kinds.kindName(*made) : String(), String(rows[r].kind));
            else
                EXPECT_EQ(made, nullptr) << rows[r].kind;
        }
        // The loop above also passes for a kind that is missing from the registry, through its
        // else branch, so this kind's registration is checked by itself.
        EXPECT_TRUE(kinds.contains("SeqItemPrompt"));
        // Without a selected row there is no kind to make: OK is disabled and createItem answers
        // null.
        dialog.grid()->clearSelection();
        EXPECT_FALSE(dialog.okButton()->IsEnabled());
        EXPECT_EQ(dialog.createItem(), nullptr);
    }
    {
        // Cancel must leave the sequence as it was, here empty.
        const gw::ModalRunnerHook::Scope runner([](wxDialog&) { return int(wxID_CANCEL); });
        view->addItem(ModelIndex::root());
    }
    EXPECT_TRUE(names().empty());

    addThroughDialog("Goto");
    addThroughDialog("Group");
    addThroughDialog("Wait");
    EXPECT_EQ(names(), (std::vector<std::string>{"Item1", "Item2", "Item3"}));
    select(top(1));
    view->deleteSelection();
    // Deleting row 1 removed Item2, yet the new step becomes Item4: a number that was given out is
    // not used again while the view lives.
    addThroughDialog("Set Variable");
    EXPECT_EQ(names(), (std::vector<std::string>{"Item1", "Item3", "Item4"}));
}

TEST_F(SequencerViewTest, RunAllRunsTheStepsAndShowsTheOutcome)
{
    auto* set = new txcore::SeqItemSetVariable(&view->model());
    set->setName("set");
    set->setVariableName("x");
    // The script compares with ==, which converts types, so the check holds whether the variable
    // keeps 5 as a number or as text.
    set->setValueText("5");
    view->model().appendItem(ModelIndex::root(), set);
    auto* wait = new txcore::SeqItemWait(&view->model());
    wait->setName("wait");
    wait->setDuration(0);
    view->model().appendItem(ModelIndex::root(), wait);
    auto* script = new txcore::SeqItemScript(&view->model());
    script->setName("check");
    script->setScriptText("function run() { return sequencer.get('x') == 5; }");
    view->model().appendItem(ModelIndex::root(), script);

    std::vector<std::string> statuses;
    // The label is noted at each change of the current step, because "Running: wait" is replaced
    // by the outcome before the test could read it afterwards.
    view->controller().currentChanged.connect([&](const ModelIndex&) {
        statuses.push_back(String(view->statusLabel()->GetLabel()).toUtf8());
    });
    view->runButton()->clicked();
    // The Wait's timer fires from the process's timer service.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        korr::TimerService::instance().tick();
        // Waits for a final state and not for success, so a failed run also ends the wait and
        // shows up in the label check below.
        return isFinalState(view->controller().state());
    }));
    EXPECT_EQ(String(view->statusLabel()->GetLabel()), "Passed");
    EXPECT_TRUE(has(statuses, "Running: wait"));
    const auto trace = lines(view->traceText());
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.front().find(" - Started"), std::string::npos);
    EXPECT_NE(trace.back().find(" - Passed"), std::string::npos);
}

TEST_F(SequencerViewTest, TheClipboardTextPastesBeforeTheSelectedRow)
{
    addThroughDialog("Group");
    addThroughDialog("Wait");
    // Copies Item2 from row 1, then selects row 0 so that the paste lands before Item1. The pasted
    // step keeps its name, which is why Item2 appears twice; numbering applies to steps added
    // through the dialog.
    select(top(1));
    const String copied = view->selectionText();
    ASSERT_FALSE(copied.empty());
    select(top(0));
    String why;
    EXPECT_TRUE(view->pasteText(copied, &why));
    EXPECT_EQ(names(), (std::vector<std::string>{"Item2", "Item1", "Item2"}));

    // A text that is no sequence says why; steps read before the fault stay.
    struct Case
    {
        const char* name;
        std::string text;
        // A lower bound, not an exact count: the cases share one model, and a step read before a
        // fault stays in it.
        std::size_t count;
    };
    const std::string good = copied.toUtf8();
    // Cuts the text before its last "</items>" and opens another step that is never closed, so one
    // whole step precedes the fault.
    const std::string broken = good.substr(0, good.rfind("</items>")) +
                               "<test class=\"SeqItemWait\"><properties>";
    const Case cases[] = {
        {"plain words", "hello there", 3},
        {"other xml", "<other/>", 3},
        {"cut short", broken, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the reason given for the previous text cannot satisfy the
        // check.
        why = String();
        view->grid()->clearSelection();
        EXPECT_FALSE(view->pasteText(String::fromUtf8(c.text), &why));
        EXPECT_FALSE(why.empty());
        EXPECT_GE(names().size(), c.count);
    }
}

TEST_F(SequencerViewTest, TheSavedLayoutRestoresTheSequenceAndThePanes)
{
    addThroughDialog("Group");
    // Puts Item2 inside the group, so the restored sequence has to bring back nesting as well as
    // order: Item1 with child Item2, then Item3.
    addThroughDialog("Set Variable", top(0));
    addThroughDialog("Wait");
    // Sized before the properties are hidden; the saved text must still hold 310 although they are
    // not shown.
    view->xSplitter()->setPaneSizes(-1, 310);
    view->toggleProperties();
    ASSERT_FALSE(view->propertiesShown());
    const String layout = txcore::testing::writeViewLayout(view, nullptr, frame);
    EXPECT_NE(layout.toUtf8().find("<xsplit>-1,310</xsplit>"), std::string::npos)
        << layout.toUtf8();
    // The old view goes before the layout is read, and `view` is then set to the restored one
    // because the fixture's helpers work through it.
    view->Destroy();

    view = dynamic_cast<SequencerView*>(txcore::testing::readViewLayout(layout, nullptr, frame));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->propertiesShown());
    EXPECT_EQ(view->xSplitter()->stateText(), "-1,310");
    EXPECT_EQ(names(), (std::vector<std::string>{"Item1", "Item3"}));
    EXPECT_EQ(names(top(0)), (std::vector<std::string>{"Item2"}));
    // Numbering starts again and skips the names in use.
    addThroughDialog("Wait");
    // Item1 and Item3 are taken at the top and Item2 inside the group, so the next free name is
    // Item4. Looking at the top level alone would have given Item2 a second time.
    EXPECT_EQ(names().back(), "Item4");
}

TEST_F(SequencerViewTest, TheContextMenuFollowsTheSelection)
{
    addThroughDialog("Group");
    addThroughDialog("Wait");
    // Nothing is selected yet, so entries that need a step, such as "Insert Item..." and "Run
    // Selected", have to be absent.
    auto texts = menuTexts();
    EXPECT_TRUE(has(texts, "Add Item..."));
    EXPECT_FALSE(has(texts, "Insert Item..."));
    EXPECT_FALSE(has(texts, "Run Selected"));
    EXPECT_TRUE(has(texts, "Run All"));
    select(top(0));
    texts = menuTexts();
    EXPECT_TRUE(has(texts, "Insert Item..."));
    EXPECT_TRUE(has(texts, "Add Child Item..."));
    EXPECT_TRUE(has(texts, "Run From Here"));
    select(top(1));
    EXPECT_FALSE(has(menuTexts(), "Add Child Item...")) << "a Wait takes no children";
}

TEST_F(SequencerViewTest, OneVariablesDialogFollowsTheVariables)
{
    // Set in the order b, a, while the dialog must list a first: the rows follow the names and not
    // the order of setting.
    view->env().setVariable("b", korr::Variant(2));
    view->env().setVariable("a", korr::Variant(1));
    view->showVariables();
    korr::testing::runPendingCalls();
    txcore::SeqVarDialog* dialog = view->variablesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(String(dialog->GetTitle()), "Variables");
    view->showVariables();
    // A second call brings back the dialog that is already open instead of making another.
    EXPECT_EQ(view->variablesDialog(), dialog);
    txcore::SeqVarModel& vars = dialog->model();
    EXPECT_EQ(vars.columnTitle(0), "Name");
    EXPECT_EQ(vars.columnTitle(1), "Value");
    ASSERT_EQ(vars.rowCount(), 2);
    EXPECT_EQ(vars.text(vars.index(0, 0), 0), "a");
    // Row 1 is b and column 1 its value, so the text is "2".
    EXPECT_EQ(vars.text(vars.index(1, 1), 0), "2");
    int resets = 0;
    vars.changed.connect([&](const korr::ModelSelection&, const korr::Model*) { ++resets; });
    view->env().setVariable("b", korr::Variant(7));
    EXPECT_EQ(vars.text(vars.index(1, 1), 0), "7");
    // At least one signal is asked for, as the number sent for one change is not part of the rule.
    EXPECT_GE(resets, 1);
    // Row 5 lies beyond the two variables; the model answers with an empty text.
    EXPECT_EQ(vars.text(vars.index(5, 0), 0), "");

    dialog->okButton()->clicked();
    // Closing finishes in a pending call, after which the view has forgotten the dialog. `dialog`
    // and `vars` must not be used from here on.
    korr::testing::runPendingCalls();
    EXPECT_EQ(view->variablesDialog(), nullptr);
    view->showVariables();
    EXPECT_NE(view->variablesDialog(), nullptr);
}

// Needs no window, as dropPlace works from numbers alone. For a container the 21 pixels split into
// 30 to 37 Before, 38 to 42 Into and 43 to 50 After, that is 8, 5 and 8. A step without children
// has no Into: up to 39 is Before, and After begins at 40.
TEST(SequencerTreeGridTest, DropPlacesFollowThirdsAndHalves)
{
    using Place = txcore::SequencerTreeGrid::DropPlace;
    struct Case
    {
        int y;
        bool container;
        Place place;
    };
    // A row from 30, 21 high: thirds end at 37 and 43, the half at 40.
    const Case cases[] = {
        {30, true, Place::Before}, {37, true, Place::Before}, {38, true, Place::Into},
        {42, true, Place::Into},   {43, true, Place::After},  {50, true, Place::After},
        {38, false, Place::Before}, {39, false, Place::Before}, {40, false, Place::After},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(txcore::SequencerTreeGrid::dropPlace(30, 21, c.y, c.container), c.place);
    }
}

TEST_F(SequencerViewTest, ADropMovesTheDraggedStepsAndNeverIntoThemselves)
{
    addThroughDialog("Group");
    addThroughDialog("Wait");
    addThroughDialog("Wait", top(0));
    // The group has to be open for its child to have a grid row: row 0 is Item1, row 1 its child
    // Item3 and row 2 Item2. setExpanded wants an index of the tree, hence toTree.
    view->grid()->setExpanded(view->grid()->toTree(top(0)), true);
    txcore::SequencerTreeGrid* grid = view->grid();
    // The middle of a row falls into the Into band when the row is a container, so rowMiddle(0)
    // aims at the inside of the group.
    auto rowMiddle = [&](int row) {
        const wxRect r = grid->cellRect(row, 0);
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2) - grid->GetViewStart();
    };
    // Item2 (grid row 2) dropped in the middle of the group's row: into it.
    grid->setDraggedSelection(korr::ModelSelection(top(1)));
    EXPECT_TRUE(grid->drop(rowMiddle(0)));
    EXPECT_EQ(names(), (std::vector<std::string>{"Item1"}));
    // A step dropped into a group goes after the children already there.
    EXPECT_EQ(names(top(0)), (std::vector<std::string>{"Item3", "Item2"}));
    // The group onto its own child: refused, nothing moves.
    grid->setDraggedSelection(korr::ModelSelection(top(0)));
    EXPECT_FALSE(grid->drop(rowMiddle(1)));
    EXPECT_EQ(names(top(0)), (std::vector<std::string>{"Item3", "Item2"}));
    // Outside the grid nothing drops.
    grid->setDraggedSelection(korr::ModelSelection(view->model().index(0, 0, top(0))));
    EXPECT_FALSE(grid->drop(wxPoint(-5, -5)));
}

} // namespace

namespace {

// The view after a run, the Add Item dialog and the Variables dialog in both
// themes at 100 and 150 %: pictures to look at.
TEST(SequencerViewPictures, TheViewAndItsDialogsInBothThemesAtTwoScales)
{
    // The toolkit's complaints go to the test's output, not to a box.
    wxLogStderr toStderr;
    wxLog* before = wxLog::SetActiveTarget(&toStderr);
    // Image handlers are kept for the whole process, so PNG is added when no earlier code has done
    // so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    txcore::SeqItemKindRegistry kinds;
    txcore::registerSequencer(kinds);
    txcore::registerSequencerViews(&kinds);
    Host host;
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            // Ends each file name, as in "sequencer-view-dark-150.png", so the four looks do not
            // overwrite each other's pictures.
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Theme and scale are set before the frame is made, so the windows are built under
            // them, and the frame is destroyed before these scopes end.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto* frame = new txcore::testing::ServicesFrame(
                txcore::testing::hostServices(host), "Seq", wxPoint(0, 0),
                wxSize(760 * scale / 100, 460 * scale / 100));
            auto* view = new SequencerView(frame, &kinds);
            frame->Show();
            frame->SendSizeEvent();
            txcore::SequencerModel& model = view->model();
            auto* set = new txcore::SeqItemSetVariable(&model);
            set->setName("Item1");
            set->setVariableName("x");
            set->setValueText("5");
            model.appendItem(ModelIndex::root(), set);
            auto* wait = new txcore::SeqItemWait(&model);
            wait->setName("Item2");
            wait->setDuration(0);
            model.appendItem(ModelIndex::root(), wait);
            auto* group = new txcore::SeqItemGroup(&model);
            group->setName("Item3");
            // The group's index is kept because the script step is added below it as a child.
            const ModelIndex groupAt = model.appendItem(ModelIndex::root(), group);
            auto* script = new txcore::SeqItemScript(&model);
            script->setName("Item4");
            script->setScriptText("function run() { return sequencer.get('x') == 5; }");
            model.appendItem(groupAt, script);
            model.emitReset();
            view->grid()->expandAll(true);
            view->runAll();
            // The picture is to show the outcome, so the run must have ended first; the timer
            // service is ticked by hand for the Wait step.
            ASSERT_TRUE(korr::testing::pumpUntil([&] {
                korr::TimerService::instance().tick();
                return isFinalState(view->controller().state());
            }));
            view->grid()->selectSteps(korr::ModelSelection(model.index(0, 0, ModelIndex::root())));
            const auto capture = [&](wxWindow& window, const std::string& name) {
                // Waits until no layout is pending, then gives the window five more rounds to
                // paint. The picture is taken from the screen, so the window has to be shown by
                // then.
                korr::testing::settleUntil([&] { return !gw::layoutPending(&window); });
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(window.GetScreenRect());
                EXPECT_TRUE(shot.IsOk());
                shot.SaveFile(korr::testing::screenshotPath(name + "-" + look + ".png").string(),
                              wxBITMAP_TYPE_PNG);
            };
            capture(*view, "sequencer-view");
            {
                // The runner stands in for the modal loop, which would have shown the dialog, so
                // it is shown by hand here. Cancel leaves the sequence unchanged for the pictures
                // that follow.
                const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
                    dialog.Move(0, 0);
                    dialog.Show();
                    capture(dialog, "sequencer-add-item");
                    return int(wxID_CANCEL);
                });
                view->addItem(ModelIndex::root());
            }
            view->showVariables();
            korr::testing::runPendingCalls();
            ASSERT_NE(view->variablesDialog(), nullptr);
            view->variablesDialog()->Move(0, 0);
            capture(*view->variablesDialog(), "sequencer-variables");
            frame->Destroy();
            // Carries out what is still pending for this frame before the next look is set up.
            korr::testing::runPendingCalls();
        }
    // `toStderr` is a local object, so the earlier target is put back before it goes.
    wxLog::SetActiveTarget(before);
}

} // namespace
