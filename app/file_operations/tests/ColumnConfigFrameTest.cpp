// The column configuration window: which column the right side stands for,
// what goes back into the list, and what the panel hears.
#include "app/file_operations/ColumnConfigFrame.h"

#include "app/script_tools/CodeEditor.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace txcore {
namespace column_config_frame_test {

class ColumnConfigFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "compare");
        frame = new ColumnConfigFrame(parent);
        frame->applied.connect([this](ColumnConfigFrame* f) {
            ++applied;
            heard = f->columns();
        });
        frame->setColumns({{"one", "Difference", "(src.real - dst.real)"},
                           {"two", "{custom}", "src.raw"}});
        frame->Show();
    }
    void TearDown() override
    {
        if (!closed())
            frame->Destroy();
        delete parent;
        korr::testing::pumpEvents();
    }
    bool closed() const
    {
        return !frame || frame->IsBeingDeleted() || wxPendingDelete.Member(frame.get());
    }
    void select(int row)
    {
        frame->grid()->setSelection(korr::ModelSelection(korr::ModelIndex(row, 0)));
    }
    void choose(int predefinedRow)
    {
        frame->predefined()->setCurrentIndex(korr::ModelIndex(predefinedRow, 0));
    }
    void click(korr::gui::wx::Button* button)
    {
        korr::GuardedPtr<ColumnConfigFrame> alive(frame.get());
        button->clicked();
        korr::testing::pumpEvents();
        if (!alive)
            frame = nullptr;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* parent = nullptr;
    korr::GuardedPtr<ColumnConfigFrame> frame;
    int applied = 0;
    std::deque<ColumnScriptEntry> heard;
};

TEST_F(ColumnConfigFrameTest, BeforeAnySelectionOkStoresNothing)
{
    EXPECT_FALSE(frame->editPanel()->IsEnabled());
    EXPECT_EQ(frame->current(), -1);
    frame->editor()->setText("typed");
    click(frame->okButton());
    EXPECT_EQ(applied, 1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].script, korr::String("(src.real - dst.real)"));
    EXPECT_EQ(heard[1].script, korr::String("src.raw"));
    EXPECT_TRUE(closed());
}

// A formula fills the editor only; the column takes it when another row is
// selected, or on OK.
TEST_F(ColumnConfigFrameTest, PredefinedFillsTheEditorOnly)
{
    select(1);
    EXPECT_TRUE(frame->editPanel()->IsEnabled());
    EXPECT_EQ(frame->editor()->text(), korr::String("src.raw"));
    choose(2);
    EXPECT_EQ(frame->editor()->text(),
              korr::String("100.0 * ((src.real - dst.real) / src.real)"));
    EXPECT_EQ(frame->columns()[1].script, korr::String("src.raw"));
    select(0);
    EXPECT_EQ(frame->columns()[1].script,
              korr::String("100.0 * ((src.real - dst.real) / src.real)"));
    EXPECT_EQ(frame->columns()[1].predefined, korr::String("Percentage Difference"));
    EXPECT_EQ(frame->editor()->text(), korr::String("(src.real - dst.real)"));
    // The selection cleared: the right side keeps the last column's texts
    // and OK stores them there.
    frame->grid()->setSelection(korr::ModelSelection());
    EXPECT_FALSE(frame->editPanel()->IsEnabled());
    frame->editor()->setText("dst.real");
    click(frame->okButton());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].script, korr::String("dst.real"));
}

TEST_F(ColumnConfigFrameTest, AddSelectsAnUntitledColumn)
{
    frame->setColumns({});
    click(frame->addButton());
    ASSERT_EQ(frame->columns().size(), 1u);
    EXPECT_EQ(frame->columns()[0].name, korr::String("Untitled"));
    EXPECT_EQ(frame->current(), 0);
    EXPECT_TRUE(frame->editPanel()->IsEnabled());
    EXPECT_EQ(frame->grid()->selection().count(), 1);
}

// Texts go back only into the column they came from.
TEST_F(ColumnConfigFrameTest, DeleteKeepsTextsToTheirColumn)
{
    select(0);
    frame->editor()->setText("edited one");
    click(frame->deleteButton());
    EXPECT_EQ(frame->current(), -1);
    ASSERT_EQ(frame->columns().size(), 1u);
    click(frame->okButton());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, korr::String("two"));
    EXPECT_EQ(heard[0].script, korr::String("src.raw"));
}

TEST_F(ColumnConfigFrameTest, DeletingAnEarlierRowFollowsTheColumn)
{
    frame->setColumns({{"a", "", "1"}, {"b", "", "2"}, {"c", "", "3"}});
    select(2);
    frame->editor()->setText("33");
    select(0);
    click(frame->deleteButton());
    // Row 0 was the current one; select "c" (now row 1) and edit it.
    select(1);
    EXPECT_EQ(frame->editor()->text(), korr::String("33"));
    frame->editor()->setText("333");
    frame->grid()->setSelection(korr::ModelSelection(korr::ModelIndex(0, 0)));
    frame->grid()->setSelection(korr::ModelSelection());
    select(1);
    frame->grid()->setSelection(korr::ModelSelection());
    click(frame->okButton());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].script, korr::String("2"));
    EXPECT_EQ(heard[1].script, korr::String("333"));
}

TEST_F(ColumnConfigFrameTest, CancelAppliesNothing)
{
    select(0);
    frame->editor()->setText("changed");
    click(frame->cancelButton());
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(closed());
}

} // namespace column_config_frame_test
} // namespace txcore
