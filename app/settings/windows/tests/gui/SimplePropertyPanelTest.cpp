// The property list of a preferences page: its rows follow the model it
// was refreshed with, and a disabled property's row is dimmed and opens no
// editor.
#include "app/settings/windows/SimplePropertyPanel.h"

#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/windows/PropertyGrid.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <memory>

namespace simple_property_panel_test {

using korr::String;
namespace gw = korr::gui::wx;

class SimplePropertyPanelTest : public ::testing::Test
{
protected:
    SimplePropertyPanelTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "properties", wxPoint(20, 20), wxSize(400, 300));
        panel = new korr::SimplePropertyPanel(frame, wxBORDER_SIMPLE);
        frame->Show();
    }
    ~SimplePropertyPanelTest() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
    korr::Property* add(const char* id)
    {
        auto property = korr::makeProperty(
            korr::SignedIntPolicy(), korr::describeProperty(String(id), String(id)),
            [this] { return value; }, [this](int v) { value = v; });
        properties.push_back(property);
        return panel->model().addProperty(property.get());
    }
    // The text colour the grid gives the row's value cell.
    wxColour textOf(int row)
    {
        gw::PropertyGrid* grid = panel->grid();
        wxBitmap bitmap(10, 10);
        wxMemoryDC dc(bitmap);
        gw::GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 10, 10), row, 1,
                                    grid->cellState(row, 1));
        wxColour background;
        wxColour text;
        grid->cellColours(info, background, text);
        return text;
    }

    wxFrame* frame = nullptr;
    korr::SimplePropertyPanel* panel = nullptr;
    std::vector<korr::RCPtr<korr::Property>> properties;
    int value = 3;
};

TEST_F(SimplePropertyPanelTest, TheGridShowsTheModelItWasRefreshedWith)
{
    EXPECT_EQ(panel->grid()->editorFactory(), &panel->model());
    add("first");
    add("second");
    panel->refresh();
    EXPECT_EQ(panel->grid()->rowCount(), 2);
    panel->model().clear();
    add("only");
    panel->refresh();
    EXPECT_EQ(panel->grid()->rowCount(), 1);
}

TEST_F(SimplePropertyPanelTest, ADisabledRowIsDimmedAndNotEdited)
{
    add("on");
    korr::Property* off = add("off");
    off->setEnabled(false);
    panel->refresh();
    ASSERT_EQ(panel->grid()->rowCount(), 2);

    EXPECT_TRUE(panel->grid()->isRowEnabled(0));
    EXPECT_FALSE(panel->grid()->isRowEnabled(1));
    EXPECT_EQ(panel->grid()->cellState(1, 1) & gw::AbstractGrid::kStateGrayed,
              gw::AbstractGrid::kStateGrayed);
    EXPECT_EQ(panel->grid()->cellState(0, 1) & gw::AbstractGrid::kStateGrayed, 0);
    EXPECT_NE(textOf(1), textOf(0));
    EXPECT_EQ(panel->grid()->editorFor(1, 1, false), nullptr);

    off->setEnabled(true);
    EXPECT_TRUE(panel->grid()->isRowEnabled(1)) << "the rule asks the property each time";
    EXPECT_EQ(textOf(1), textOf(0));
}

} // namespace simple_property_panel_test
