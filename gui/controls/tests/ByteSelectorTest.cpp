// The byte selector: its cells and labels, sizes kept to 1..8 bytes, the
// selection as a byte pack, and how "All Bytes" follows and drives the cells.
#include "gui/controls/ByteSelector.h"

#include "core/models/model/ModelSelection.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScreenMetrics.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class ByteSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bytes", wxPoint(40, 40), wxSize(500, 120));
        selector = new ByteSelector(frame);
        selector->changed.connect([this] { ++changes; });
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        for (int i = 0; i < 3; ++i) {
            wxYield();
            wxTheApp->ProcessPendingEvents();
        }
    }
    // The selected columns, left to right.
    std::vector<int> selectedColumns() const
    {
        std::vector<int> columns;
        for (int c = 0; c < selector->size(); ++c)
            if (selector->grid()->selection().contains(ModelIndex(0, c)))
                columns.push_back(c);
        return columns;
    }
    // As a user's change of the grid's selection.
    void selectByHand(std::initializer_list<int> columns)
    {
        ModelSelection cells;
        for (int c : columns)
            cells.add(ModelIndex(0, c));
        selector->grid()->setSelection(cells);
    }
    void clickAllBytes(bool checked)
    {
        selector->allBytes()->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, selector->allBytes()->GetId());
        event.SetEventObject(selector->allBytes());
        event.SetInt(checked ? 1 : 0);
        selector->allBytes()->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    ByteSelector* selector = nullptr;
    int changes = 0;
};

TEST_F(ByteSelectorTest, StartsWithOneTickedByteBetweenTheLabels)
{
    EXPECT_EQ(selector->size(), 1);
    EXPECT_TRUE(selector->allBytes()->GetValue());
    EXPECT_EQ(selector->allBytes()->GetLabel(), "All Bytes");
    EXPECT_EQ(selector->msbLabel()->text(), "MSB");
    EXPECT_EQ(selector->lsbLabel()->text(), "LSB");
    EXPECT_EQ(selector->msbLabel()->GetFont(), selector->GetFont());
    EXPECT_EQ(selector->lsbLabel()->GetFont(), selector->GetFont());
    EXPECT_EQ(selectedColumns(), std::vector<int>{0});
    EXPECT_EQ(selector->selection(), BytePack(1, 1));
    EXPECT_EQ(selector->grid()->selectionMode(), 3);
    EXPECT_FALSE(selector->grid()->dimSelectionWhenUnfocused());
}

TEST_F(ByteSelectorTest, SizesAreKeptToOneToEightSquareCells)
{
    struct Case
    {
        int asked;
        int shown;
    };
    const int side = guiFontLineHeight() + 8;
    for (const Case& c :
         {Case{4, 4}, Case{8, 8}, Case{9, 8}, Case{64, 8}, Case{0, 1}, Case{-3, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.asked);
        selector->setSize(c.asked);
        EXPECT_EQ(selector->size(), c.shown);
        EXPECT_EQ(selector->model().columnCount(), c.shown);
        ASSERT_EQ(selector->model().count(), 1);
        // Byte numbers from the most significant byte on the left.
        for (int column = 0; column < c.shown; ++column)
            EXPECT_EQ(selector->model().text(ModelIndex(0, column), DisplayRole),
                      String(std::to_string(c.shown - column - 1)));
        // The cells fill the grid inside its border, with no scroll bar.
        const wxSize border = selector->grid()->GetWindowBorderSize();
        EXPECT_EQ(selector->grid()->GetMinSize(), wxSize(c.shown * side, side) + border);
        EXPECT_EQ(selector->grid()->GetMaxSize(), selector->grid()->GetMinSize());
        frame->Layout();
        EXPECT_EQ(selector->grid()->viewport()->GetSize(), wxSize(c.shown * side, side));
        for (int column = 0; column < c.shown; ++column)
            EXPECT_EQ(selector->grid()->columnWidth(column), side);
        // "All Bytes" is still ticked: every byte of the new size.
        EXPECT_TRUE(selector->allBytes()->GetValue());
        EXPECT_EQ(selector->selection(), BytePack(static_cast<std::uint8_t>((1u << c.shown) - 1),
                                                  static_cast<std::uint8_t>(c.shown)));
    }
}

TEST_F(ByteSelectorTest, SelectionAsAPack)
{
    struct Case
    {
        unsigned mask;
        int size;
        std::vector<int> columns;
        bool all;
    };
    const Case cases[] = {
        {0b1001, 4, {0, 3}, false}, // the outer cells: bytes 3 and 0
        {0b0001, 4, {3}, false},    // the least significant byte is on the right
        {0b1111, 4, {0, 1, 2, 3}, true}, {0xFF, 8, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {0x80, 8, {0}, false},           {0, 3, {}, false},
        {0b10, 2, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const BytePack pack(static_cast<std::uint8_t>(c.mask), static_cast<std::uint8_t>(c.size));
        selector->setSelection(pack);
        EXPECT_EQ(selector->size(), c.size);
        EXPECT_EQ(selectedColumns(), c.columns);
        EXPECT_EQ(selector->allBytes()->GetValue(), c.all);
        EXPECT_EQ(selector->selection(), pack);
    }
}

TEST_F(ByteSelectorTest, GrowingKeepsAllBytesOrTheChosenBytes)
{
    selector->setSize(2);
    selector->setSize(4);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{0, 1, 2, 3}));

    // Byte 0 of two, unticked: still byte 0 (now the fourth cell) of four.
    selector->setSelection(BytePack(0b01, 2));
    selector->setSize(4);
    EXPECT_FALSE(selector->allBytes()->GetValue());
    EXPECT_EQ(selector->selection(), BytePack(0b0001, 4));
    // Shrinking drops the bytes that are gone.
    selector->setSelection(BytePack(0b1100, 4));
    selector->setSize(2);
    EXPECT_EQ(selector->selection(), BytePack(0, 2));
}

TEST_F(ByteSelectorTest, AllBytesFollowsTheCellsOneWay)
{
    selector->setSize(4);
    changes = 0;
    selectByHand({0, 1, 3});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(selector->allBytes()->GetValue());
    // Selecting every byte by hand leaves the box unticked.
    selectByHand({0, 1, 2, 3});
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(selector->allBytes()->GetValue());

    selectByHand({2});
    clickAllBytes(true);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(selector->allBytes()->GetValue());
    // Unticking leaves the cells.
    clickAllBytes(false);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ByteSelectorTest, AReceiverOfAChangeMayDestroyTheSelector)
{
    selector->setSize(4);
    GuardedPtr<ByteSelector> alive(selector);
    selector->changed.connect([this] { selector->Destroy(); });
    selectByHand({1});
    EXPECT_FALSE(alive);
}

TEST_F(ByteSelectorTest, ChangingTheSizeReportsOnlyTheFinalSelection)
{
    changes = 0;
    selector->setSize(4);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(selector->allBytes()->GetValue());
    changes = 0;
    selector->setSize(4);
    EXPECT_EQ(changes, 0);
}

// The labels read at the GUI font's size, which grows with the DPI (the
// frame's font stands in for the GUI font at 150 %): whole, inside the
// selector and beside, not over, the cells and the check box.
TEST(ByteSelector, LabelsAreReadableAndWholeAtBothScales)
{
    for (const int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        korr::testing::FixedDpi dpi(96 * scale / 100);
        const DpiSourceHook::Scope fixedDpi(&dpi);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bytes", wxPoint(40, 40));
        const wxFont gui = defaultGuiFont().Scaled(scale / 100.0f);
        frame->SetFont(gui);
        auto* selector = new ByteSelector(frame);
        selector->setSize(4);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(selector, 0);
        frame->SetSizerAndFit(sizer);
        frame->Show();
        wxYield();

        wxClientDC dc(frame);
        dc.SetFont(gui);
        const int guiHeight = dc.GetTextExtent("MSB").y;
        // The GUI font's text height at this scale, less a pixel of rounding.
        EXPECT_GE(guiHeight, textHeight() * scale / 100 - 1);
        const wxRect inside(wxPoint(0, 0), selector->GetClientSize());
        for (Label* label : {selector->msbLabel(), selector->lsbLabel()}) {
            SCOPED_TRACE(label->GetLabel().ToStdString());
            dc.SetFont(label->GetFont());
            const wxSize text = dc.GetTextExtent(label->GetLabel());
            EXPECT_GE(text.y, guiHeight);
            EXPECT_GE(label->GetSize().x, text.x);
            EXPECT_GE(label->GetSize().y, text.y);
            EXPECT_TRUE(inside.Contains(label->GetRect()));
            EXPECT_FALSE(label->GetRect().Intersects(selector->grid()->GetRect()));
            EXPECT_FALSE(label->GetRect().Intersects(selector->allBytes()->GetRect()));
        }
        // The check box shows its whole caption.
        EXPECT_GE(selector->allBytes()->GetSize().x, selector->allBytes()->GetBestSize().x);
        EXPECT_TRUE(inside.Contains(selector->allBytes()->GetRect()));
        EXPECT_LT(selector->msbLabel()->GetRect().GetRight(), selector->grid()->GetRect().x);
        EXPECT_GT(selector->lsbLabel()->GetRect().x, selector->grid()->GetRect().GetRight());
        frame->Destroy();
        wxYield();
    }
}

TEST(ByteSelector, DestroyedWithItsParent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bytes");
    auto* selector = new ByteSelector(frame);
    int changes = 0;
    selector->changed.connect([&] { ++changes; });
    selector->setSelection(BytePack(0b11, 3));
    delete frame;
    EXPECT_GT(changes, 0);
}

} // namespace
