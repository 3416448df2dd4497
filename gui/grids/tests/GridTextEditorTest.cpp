// The model grid's text editor (StringEditorFactory) under real keys through
// the display: typing writes nothing to the model until Enter, Escape leaves
// the cell as it was, and leaving the edit for another control writes once.
// Without a window manager the display gives keys to the window under the
// pointer, so the pointer rests on the open editor.
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/StringEditorFactory.h"
#include "gui/widgets/TextEdit.h"

#include "core/models/model/Model.h"
#include "gui/graphics/testsupport/Settle.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

namespace {

using korr::ModelIndex;
using korr::String;

// One column of editable texts; every write is recorded and kept.
class TextCells : public korr::Model
{
public:
    // Row r of the grid shows cells[r], so a test that opens row 1 starts from "20". The tests
    // rely on these three rows being there.
    std::vector<String> cells{String("10"), String("20"), String("30")};
    struct Write
    {
        int row;
        String text;
    };
    // One entry for each accepted setData call, in call order. Tests read its size to tell one
    // write from two.
    std::vector<Write> writes;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        // The rows hang off the root only: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : int(cells.size());
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 1; }
    String text(const ModelIndex& index, int role) const override
    {
        // The row is checked before the cast to size_t, where -1 would turn into a huge index.
        if (role != korr::DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return {};
        return cells[std::size_t(index.row())];
    }
    bool setData(const ModelIndex& index, const korr::Variant& value, int role) override
    {
        if (role != korr::DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return false;
        // The write is logged without comparing it with the old text, so writing the same value
        // twice still counts as two writes.
        writes.push_back({index.row(), value.toString()});
        cells[std::size_t(index.row())] = value.toString();
        return true;
    }
    korr::ModelFlags flags(const ModelIndex& index) const override
    {
        // A row outside the table gets empty flags, the same range that text() and setData()
        // refuse.
        return index.row() >= 0 && index.row() < rowCount() ? korr::kDefaultModelFlags
                                                            : korr::ModelFlags();
    }
};

class GridTextEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = korr::RCPtr<TextCells>(new TextCells);
        // Away from where other tests leave their windows.
        frame = new wxFrame(nullptr, wxID_ANY, "text cells", wxPoint(700, 500), wxSize(260, 200));
        grid = new korr::gui::wx::ModelGrid(frame, 0);
        grid->setUniformRowHeight(24);
        grid->setColWidth(0, 120);
        grid->setModel(model.get());
        // The grid is given the address of a fixture member, so the grid has to be gone before the
        // fixture is.
        grid->setEditorFactory(&factory);
        other = new wxButton(frame, wxID_ANY, "other");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        sizer->Add(other);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Raise();
        frame->Layout();
        korr::testing::settle(1);
    }
    // Runs after a failed ASSERT as well, so the frame doesn't outlive its test.
    void TearDown() override
    {
        // The pointer goes where no test puts its windows.
        const wxSize screen = wxGetDisplaySize();
        // Screen coordinates start at 0, so the last pixel of a 1920 wide display is 1919.
        wxUIActionSimulator().MouseMove(screen.x - 1, screen.y - 1);
        frame->Destroy();
        // Destroy() on a top-level window may put off the deletion until the event loop runs.
        korr::testing::settle(1);
    }

    // Opens the editor of the row's cell with the focus and the pointer on it.
    korr::gui::wx::TextEdit* open(int row)
    {
        // Returns null when the grid gives no TextEdit or the focus doesn't arrive in time;
        // callers assert on that before they type.
        grid->selectRow(row);
        auto* edit = dynamic_cast<korr::gui::wx::TextEdit*>(grid->editorFor(row, 0, true));
        if (!edit)
            return nullptr;
        const wxRect rect = edit->GetScreenRect();
        // The simulator takes screen coordinates, hence GetScreenRect: an edit at (700, 500) of
        // 120 x 24 puts the pointer at (760, 512).
        wxUIActionSimulator().MouseMove(rect.GetPosition() +
                                        wxPoint(rect.width / 2, rect.height / 2));
        edit->SetFocus();
        // The focus can arrive later than SetFocus() returns, and keys sent before that could miss
        // the edit.
        if (!korr::testing::settleUntil([&] { return wxWindow::FindFocus() == edit; },
                                        korr::testing::kEventWait, korr::testing::Round::Yield))
            return nullptr;
        return edit;
    }
    // `shows` is the whole text expected in the edit, not just what this call types. Simulated
    // keys come in through the event loop, so the value is polled.
    bool typeInto(korr::gui::wx::TextEdit* edit, const char* text, const char* shows)
    {
        wxUIActionSimulator().Text(text);
        return korr::testing::settleUntil([&] { return edit->GetValue() == shows; },
                                          korr::testing::kEventWait, korr::testing::Round::Yield);
    }

    korr::RCPtr<TextCells> model;
    korr::gui::wx::StringEditorFactory factory;
    wxFrame* frame = nullptr;
    korr::gui::wx::ModelGrid* grid = nullptr;
    wxButton* other = nullptr;
};

TEST_F(GridTextEditorTest, TypingWritesNothingUntilEnter)
{
    korr::gui::wx::TextEdit* edit = open(1);
    ASSERT_NE(edit, nullptr);
    // The cell's text starts selected: what is typed replaces it.
    ASSERT_TRUE(typeInto(edit, "475", "475"));
    EXPECT_TRUE(model->writes.empty()) << "a keystroke wrote the cell";

    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(korr::testing::settleUntil([&] { return !model->writes.empty(); },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    // The wait above ends at the first write; this extra round lets a second one show up before
    // the count.
    korr::testing::settle(1);
    ASSERT_EQ(model->writes.size(), 1u);
    EXPECT_EQ(model->writes[0].row, 1);
    EXPECT_EQ(model->writes[0].text, "475");
    EXPECT_TRUE(korr::testing::settleUntil([&] { return grid->editor() == nullptr; },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    // Counted again because closing the editor is another moment at which it could write.
    EXPECT_EQ(model->writes.size(), 1u);
}

TEST_F(GridTextEditorTest, EscapeLeavesTheCellAsItWas)
{
    korr::gui::wx::TextEdit* edit = open(2);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(typeInto(edit, "99", "99"));

    wxUIActionSimulator().Char(WXK_ESCAPE);
    ASSERT_TRUE(korr::testing::settleUntil([&] { return grid->editor() == nullptr; },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    // An empty list proves little right after the key, so the check waits for the editor to close
    // and for one more round.
    korr::testing::settle(1);
    EXPECT_TRUE(model->writes.empty());
    EXPECT_EQ(model->cells[2], "30");
}

TEST_F(GridTextEditorTest, LeavingTheEditorWritesOnce)
{
    korr::gui::wx::TextEdit* edit = open(0);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(typeInto(edit, "12", "12"));
    // Only the first key replaces the selected "10"; by now the selection is gone and "3" is
    // appended to "12".
    ASSERT_TRUE(typeInto(edit, "3", "123"));
    EXPECT_TRUE(model->writes.empty());

    // No Enter is sent here: the loss of focus alone has to bring about the write.
    other->SetFocus();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return !model->writes.empty(); },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    EXPECT_TRUE(korr::testing::settleUntil([&] { return grid->editor() == nullptr; },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    // Losing the focus and closing the editor could each write, so the count is taken after both.
    korr::testing::settle(1);
    ASSERT_EQ(model->writes.size(), 1u);
    EXPECT_EQ(model->writes[0].row, 0);
    EXPECT_EQ(model->writes[0].text, "123");
}

} // namespace
