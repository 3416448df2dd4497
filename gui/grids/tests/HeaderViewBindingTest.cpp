// The header view's model binding, fitting of the last column through its
// events, sort orders given as model sort modes, right clicks and the
// themed colours.
#include "gui/grids/HeaderView.h"

#include "core/models/model/Model.h"
#include "gui/graphics/AppGraphics.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Column titles that the test changes, announced by a reset.
class Titles : public Model
{
public:
    explicit Titles(std::vector<String> titles) : titles(std::move(titles)) {}
    int columnCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return static_cast<int>(titles.size());
    }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        // No range check: the caller has to keep the column below columnCount().
        return titles[static_cast<std::size_t>(column)];
    }
    // Public so that a test can replace the titles directly. The header learns of a new list when
    // emitReset() is called after the assignment.
    std::vector<String> titles;
};

// Reads as many titles as the header has items, not as the model has columns, so items left over
// from a wider model show up in the comparison.
std::vector<String> texts(const HeaderView& header)
{
    std::vector<String> out;
    for (int i = 0; i < header.itemCount(); ++i)
        out.push_back(header.itemText(i));
    return out;
}

class BindingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(300, 100));
        // The panel stands between frame and header because a frame stretches its only child over
        // its client area, which would undo the width of 200.
        header = new HeaderView(new wxPanel(frame));
        header->SetSize(0, 0, 200, 30);
    }
    void TearDown() override { frame->Destroy(); }

    // Inserts at positions 0 to count - 1, so the items are in order when the header starts out
    // empty.
    void addItems(int count, int width)
    {
        for (int i = 0; i < count; ++i) {
            header->insertItem(i, String(wxString::Format("c%d", i)));
            header->setItemWidth(i, width);
        }
    }
    void resizeTo(int width)
    {
        header->SetSize(0, 0, width, 30);
        // Sent by hand so that the size handler has run when this returns, whether or not SetSize
        // delivered an event for the hidden window.
        wxSizeEvent event(wxSize(width, 30), header->GetId());
        event.SetEventObject(header);
        header->GetEventHandler()->ProcessEvent(event);
    }
    // A mouse event on the window that draws the items.
    void stripMouse(wxEventType type, int x, bool leftDown)
    {
        wxWindow* strip = header->nativeHeader();
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 10));
        // Motion counts as a drag while the left button is down, so the flag has to be given with
        // each event.
        event.SetLeftDown(leftDown);
        event.SetEventObject(strip);
        strip->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    HeaderView* header = nullptr;
};

} // namespace

TEST_F(BindingFixture, ItemsFollowTheModelsTitlesAndResets)
{
    RCPtr<Titles> first(new Titles({"Name", "Size"}));
    header->setModel(first.get());
    EXPECT_EQ(texts(*header), (std::vector<String>{"Name", "Size"}));

    // A reset brings new titles and new columns.
    first->titles = {"Label", "Size", "Kind"};
    first->emitReset();
    EXPECT_EQ(texts(*header), (std::vector<String>{"Label", "Size", "Kind"}));
    // Items beyond the model's columns are kept.
    first->titles = {"Only"};
    first->emitReset();
    // Title 0 is replaced, while items 1 and 2 keep the texts of the earlier reset.
    EXPECT_EQ(texts(*header), (std::vector<String>{"Only", "Size", "Kind"}));

    // The old model is no longer followed after a switch.
    RCPtr<Titles> second(new Titles({"A", "B"}));
    // The test still holds the first model, so its later reset is a real signal that the header
    // must no longer react to.
    header->setModel(second.get());
    EXPECT_EQ(header->model(), second.get());
    first->titles = {"X", "Y", "Z"};
    first->emitReset();
    // The second model has two columns and renames items 0 and 1; "Kind" is still the item left
    // from the first model.
    EXPECT_EQ(texts(*header), (std::vector<String>{"A", "B", "Kind"}));

    // Without a model the header is empty.
    header->setModel(nullptr);
    EXPECT_EQ(header->itemCount(), 0);
    // A reset of the model just released must not bring its two columns back.
    second->emitReset();
    EXPECT_EQ(header->itemCount(), 0);
}

TEST_F(BindingFixture, LastColumnFillsTheWidthOnSizeAndAfterADrag)
{
    addItems(3, 50);
    std::vector<std::pair<int, int>> resized;
    header->columnResized.connect(
        [&](int column, int width) { resized.emplace_back(column, width); });
    // Off: a size event changes no width.
    resizeTo(180);
    EXPECT_EQ(header->itemWidth(2), 50);
    EXPECT_TRUE(resized.empty());

    header->setFitLastColumn(true);
    // Switching the fitting on applies it at once, without a size event: 180 - 50 - 50 = 80.
    EXPECT_EQ(header->itemWidth(2), 80);
    struct Case
    {
        int width;
        int last;
    };
    // The last column gets the width less 100 for the other two, and at least 1: 101 leaves 1, and
    // 60 would leave -40 and also gives 1. The closing 200 sets the width that the drag below
    // starts from.
    const Case cases[] = {{250, 150}, {120, 20}, {101, 1}, {60, 1}, {200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        resizeTo(c.width);
        EXPECT_EQ(header->itemWidth(2), c.last);
        EXPECT_EQ(header->itemWidth(0), 50);
        EXPECT_EQ(header->itemWidth(1), 50);
    }

    // Widening the first column by its divider takes the width from the last.
    resized.clear();
    // The first divider is at x 50. Dragging it to 70 makes column 0 70 wide, which leaves 200 -
    // 70 - 50 = 80 for the last column.
    stripMouse(wxEVT_LEFT_DOWN, 50, true);
    EXPECT_TRUE(header->tracking());
    stripMouse(wxEVT_MOTION, 70, true);
    stripMouse(wxEVT_LEFT_UP, 70, false);
    EXPECT_FALSE(header->tracking());
    EXPECT_EQ(header->itemWidth(0), 70);
    EXPECT_EQ(header->itemWidth(2), 80);
    ASSERT_FALSE(resized.empty());
    // The fitted column is reported too, after the dragged one, so listeners end up with its final
    // width.
    EXPECT_EQ(resized.back(), std::make_pair(2, 80));
}

TEST_F(BindingFixture, SortModesAndRightClicks)
{
    addItems(3, 50);
    std::vector<std::pair<int, int>> sorts;
    header->sortChanged.connect([&](int column, int order) { sorts.emplace_back(column, order); });
    header->setSortOrder(1, ModelSortMode::Descending);
    header->setSortOrder(1, ModelSortMode::None);
    // The signal carries plain numbers: Descending arrives as 2 and None as 0.
    EXPECT_EQ(sorts, (std::vector<std::pair<int, int>>{{1, 2}, {1, 0}}));

    // A right click reports the item under the pointer, -1 outside them.
    std::vector<int> rightClicks;
    header->columnRightClicked.connect([&](int column) { rightClicks.push_back(column); });
    // The items cover x 0 to 149: 120 lies in item 2 (100 to 149), and 190 is right of them all.
    for (int x : {120, 190}) {
        wxMouseEvent up(wxEVT_RIGHT_UP);
        up.SetPosition(wxPoint(x, 10));
        up.SetEventObject(header);
        header->GetEventHandler()->ProcessEvent(up);
    }
    EXPECT_EQ(rightClicks, (std::vector<int>{2, -1}));
}

TEST(HeaderViewLook, SystemWindowColoursOnlyUnderACustomTheme)
{
    ProgramGraphicsScope graphics;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "header");
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Set before the header is constructed, as the checks below read the colours of a header
        // made under this mode.
        setThemeMode(mode);
        auto* header = new HeaderView(frame);
        if (mode == 0) {
            // Neither colour may have been set on the window in mode 0, which leaves them to the
            // native look.
            EXPECT_FALSE(header->UseBgCol());
            EXPECT_FALSE(header->UseForegroundColour());
        } else {
            EXPECT_EQ(header->GetBackgroundColour(),
                      wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
            EXPECT_EQ(header->GetForegroundColour(),
                      wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        }
        header->Destroy();
    }
    // The mode is not tied to the frame or the header, so it is put back for the tests that
    // follow.
    setThemeMode(0);
    frame->Destroy();
}
