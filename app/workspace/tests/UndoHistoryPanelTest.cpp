// The undo history panel over a real command history: selecting a row moves
// the history to that state (undoing or redoing step by step, inside one
// batch of the session's calibration), the history's own moves move the
// selection, and a jump while a macro is open fails and leaves the state.
#include "app/workspace/UndoHistoryPanel.h"

#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/grids/ModelGrid.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <vector>

namespace undohistorytest {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;
using txcore::UndoHistoryPanel;

// Counts the batches open on it.
class BatchCalibration : public vellora::test::MemoryCalibration
{
public:
    BatchCalibration() : MemoryCalibration(0, 16) {}
    // Counts and does nothing else: depth is the number of batches open now, batches the number
    // opened since the count was last cleared. A depth back at 0 after a jump shows that every
    // retain was matched by a release.
    void retain() override
    {
        ++depth;
        ++batches;
    }
    void release() override { --depth; }
    int depth = 0;
    int batches = 0;
};

class Session : public txcore::IViewSession
{
public:
    vellora::ICalibration* calibration() override { return &calibration_; }
    String definitionName() override { return String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    BatchCalibration calibration_;
};

// Sets one slot of a document to a value; records the batch depth it ran in.
struct Document
{
    std::vector<int> values = std::vector<int>(4, 0);
    std::vector<int> depths;
    // While this is null, commands record a depth of -1, which keeps them apart from the 0 of a
    // command run outside a batch.
    const BatchCalibration* calibration = nullptr;
};

class SetCommand : public korr::Command
{
public:
    // The constructor applies the value itself, without recording a depth, so a command is handed
    // to the history already done. old_ takes its value from the slot before the body overwrites
    // it; undo depends on that.
    SetCommand(Document& document, int slot, int value)
        : document_(document), slot_(slot), old_(document.values[slot]), value_(value)
    {
        document_.values[slot_] = value_;
    }
    void redo() override { run(value_); }
    void undo() override { run(old_); }
    String description() const override { return String::Format("Set %d", slot_); }

private:
    void run(int value)
    {
        document_.values[slot_] = value;
        document_.depths.push_back(document_.calibration ? document_.calibration->depth : -1);
    }
    Document& document_;
    int slot_;
    int old_;
    int value_;
};

class UndoHistoryPanelTest : public ::testing::Test
{
protected:
    // The commands set slots 0 to 2 to 10, 11 and 12 and leave slot 3 at 0, which puts the history
    // at position 3. The depths are cleared so that each test counts only the steps it causes.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "history", wxPoint(10, 10), wxSize(400, 300));
        panel = new UndoHistoryPanel(frame, history);
        panel->setSession(&session);
        document.calibration = &session.calibration_;
        for (int slot = 0; slot < 3; ++slot)
            history.add(std::make_unique<SetCommand>(document, slot, 10 + slot));
        document.depths.clear();
    }
    void TearDown() override
    {
        // The deletion of the frame is carried out in the idle pass, so the panel goes while the
        // history and session it refers to still exist.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void select(int row) { panel->grid()->setSelection(ModelSelection(ModelIndex(row, 0))); }
    int selectedRow() { return panel->grid()->selection().first().row(); }

    korr::CommandHistory history;
    Session session;
    Document document;
    wxFrame* frame = nullptr;
    UndoHistoryPanel* panel = nullptr;
};

TEST_F(UndoHistoryPanelTest, RowsAreTheStatesWithTheCurrentOneSelected)
{
    // Three commands give four rows, because row 0 is the state before the first command. Row n is
    // thus the state at position n.
    EXPECT_EQ(history.rowCount(), 4);
    EXPECT_EQ(history.text(ModelIndex(0, 0), korr::DisplayRole), "Original State");
    EXPECT_EQ(history.text(ModelIndex(3, 0), korr::DisplayRole), "Set 2");
    EXPECT_EQ(panel->grid()->model(), &history);
    EXPECT_EQ(selectedRow(), 3);
}

TEST_F(UndoHistoryPanelTest, SelectingARowMovesTheHistoryThere)
{
    struct Case
    {
        const char* name;
        int start; // the position before the selection
        ModelSelection selection;
        int position;
        std::vector<int> values;
        std::size_t steps; // commands run by the jump
    };
    // Steps is the distance from start to target: with rows 1 and 2 selected from position 3, the
    // jump goes to 1 and takes two undos.
    const Case cases[] = {
        {"original state undoes all", 3, ModelSelection(ModelIndex(0, 0)), 0, {0, 0, 0, 0}, 3},
        {"last row redoes all", 0, ModelSelection(ModelIndex(3, 0)), 3, {10, 11, 12, 0}, 3},
        {"current row changes nothing", 2, ModelSelection(ModelIndex(2, 0)), 2, {10, 11, 0, 0}, 0},
        {"several rows: the first",
         3,
         ModelSelection(ModelIndex(1, 0), ModelIndex(2, 0)),
         1,
         {10, 0, 0, 0},
         2},
        {"empty selection changes nothing", 3, ModelSelection(), 3, {10, 11, 12, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case moves to its own start directly through the history. Those steps are not the
        // panel's jump, so their depths are thrown away before the row is selected.
        history.setPosition(c.start);
        document.depths.clear();
        panel->onRowSelected(c.selection);
        EXPECT_EQ(history.position(), c.position);
        EXPECT_EQ(document.values, c.values);
        EXPECT_EQ(document.depths.size(), c.steps);
        // Every step ran inside the one batch of the session's calibration.
        for (int depth : document.depths)
            EXPECT_EQ(depth, 1);
        EXPECT_EQ(session.calibration_.depth, 0);
        EXPECT_EQ(selectedRow(), c.position);
    }
}

TEST_F(UndoHistoryPanelTest, TheGridSelectionDrivesTheJump)
{
    select(0);
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(document.values, (std::vector<int>{0, 0, 0, 0}));
    select(3);
    EXPECT_EQ(history.position(), 3);
    // Three undos and three redos. A larger number would mean that the selection the panel sets
    // while following the history starts further jumps.
    EXPECT_EQ(document.depths.size(), 6u);
}

TEST_F(UndoHistoryPanelTest, UndoAndRedoElsewhereMoveTheSelection)
{
    history.undo();
    EXPECT_EQ(selectedRow(), 2);
    history.undo();
    history.redo();
    EXPECT_EQ(selectedRow(), 2);
    // Added at position 2, the command takes the place of the undone Set 2, so there are still
    // four rows: the original state, Set 0, Set 1 and Set 3.
    history.add(std::make_unique<SetCommand>(document, 3, 7));
    EXPECT_EQ(history.rowCount(), 4);
    EXPECT_EQ(selectedRow(), 3);
}

TEST_F(UndoHistoryPanelTest, AnOpenMacroRefusesTheJump)
{
    history.beginMacro(String("Paste"));
    try {
        panel->onRowSelected(ModelSelection(ModelIndex(0, 0)));
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(String(e.what()), "Undo Macro not closed: Paste");
    }
    EXPECT_EQ(history.position(), 3);
    EXPECT_EQ(document.values, (std::vector<int>{10, 11, 12, 0}));
    // The refusal leaves no batch open, even though it leaves the panel as an exception.
    EXPECT_EQ(session.calibration_.depth, 0);
    history.endMacro();
}

TEST_F(UndoHistoryPanelTest, WithoutASessionTheJumpRunsWithoutAHold)
{
    panel->setSession(nullptr);
    panel->onRowSelected(ModelSelection(ModelIndex(1, 0)));
    EXPECT_EQ(history.position(), 1);
    // Two undos lead from 3 to 1. The document still reads the fixture's calibration, whose depth
    // is 0 because no batch was opened on it.
    EXPECT_EQ(document.depths, (std::vector<int>{0, 0}));
}

// Closing the panel (or the program ending with it docked) is no jump: the
// history stays where it is and the session is not touched, also when it
// (with its calibration) has gone before the panel.
TEST_F(UndoHistoryPanelTest, DestroyingThePanelIsNoJump)
{
    for (const bool sessionGone : {false, true}) {
        SCOPED_TRACE(sessionGone ? "session gone first" : "session alive");
        auto* window = new wxFrame(nullptr, wxID_ANY, "closing", wxPoint(10, 10), wxSize(300, 200));
        auto owned = std::make_unique<Session>();
        auto* closing = new UndoHistoryPanel(window, history);
        closing->setSession(owned.get());
        history.setPosition(2);
        ASSERT_EQ(closing->grid()->selection().first().row(), 2);
        // Clearing the count lets a live session show whether the deletion alone opens a batch;
        // with the session gone, the deletion must not use its calibration at all.
        if (sessionGone)
            owned.reset();
        else
            owned->calibration_.batches = 0;
        // Deleting a child window takes it off its parent's list, so destroying the parent later
        // does not delete it twice.
        delete closing;
        EXPECT_EQ(history.position(), 2);
        if (owned) {
            EXPECT_EQ(owned->calibration_.batches, 0);
        }
        // The history's moves reach no panel that has gone.
        history.undo();
        EXPECT_EQ(history.position(), 1);
        history.redo();
        window->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(UndoHistoryPanelTest, TheRegistryMakesANewPanelOnEveryCallWhileThereIsAHistory)
{
    korr::CommandHistory* source = &history;
    // The function holds a reference to source and reads it when a view is made, so clearing the
    // pointer later is enough for the registry to make no more panels.
    txcore::registerUndoHistoryPanel([&source] { return source; });
    auto& registry = korr::ViewRegistry::instance();
    auto* first =
        dynamic_cast<UndoHistoryPanel*>(registry.makeView(String("UndoHistoryPanel"), frame));
    auto* second =
        dynamic_cast<UndoHistoryPanel*>(registry.makeView(String("UndoHistoryPanel"), frame));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(&second->history(), &history);
    EXPECT_EQ(registry.nameOf(first), "UndoHistoryPanel");
    source = nullptr;
    EXPECT_EQ(registry.makeView(String("UndoHistoryPanel"), frame), nullptr);
}

} // namespace undohistorytest
