// The host's first "Layout" command at the head of the layout menu of a work
// page made with that host.
#include "app/views/DockingViewClasses.h"

#include "app/views/PlacedViewPage.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

// A host whose command table's "Layout" group starts with `first` (or is
// empty).
class LayoutCommandHost : public txcore::testing::FakeHost
{
public:
    gw::Action* firstLayoutCommand() override { return first; }

    gw::Action* first = nullptr;
};

std::vector<std::string> layoutMenuLabels(gw::MenuPopup& menu)
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu.GetMenuItems())
        out.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().ToStdString());
    return out;
}

class DockingViewClassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerDockingViewClasses();
        frame = new wxFrame(nullptr, wxID_ANY, "classes", wxPoint(10, 10), wxSize(400, 300));
        page = new PlacedViewPage(frame, txcore::testing::hostServices(host));
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    gw::ProgramGraphicsScope graphics;
    LayoutCommandHost host;
    wxFrame* frame = nullptr;
    PlacedViewPage* page = nullptr;
};

// The head item is the host's command (its id and label) and runs it;
// without a command there is neither the item nor its separator.
TEST_F(DockingViewClassesTest, TheLayoutMenuIsHeadedByTheHostsFirstLayoutCommand)
{
    gw::Action arrange;
    arrange.set(frame, "&Arrange Windows", "Arranges the windows of the page.", gw::Icon());
    int runs = 0;
    arrange.triggered.connect([&runs](bool, gw::ActionEventArgs&) { ++runs; });

    host.first = &arrange;
    gw::MenuPopup headed;
    page->addContextItems(headed, MenuStyle::View, nullptr);
    const std::vector<std::string> withHead = layoutMenuLabels(headed);
    const auto at = std::find(withHead.begin(), withHead.end(), "&Arrange Windows");
    ASSERT_NE(at, withHead.end());
    ASSERT_GE(withHead.end() - at, 3);
    EXPECT_EQ(at[1], "-");
    EXPECT_EQ(at[2], "Layout &Horizontally");
    wxMenuItem* head = headed.FindItemByPosition(std::size_t(at - withHead.begin()));
    EXPECT_EQ(head->GetId(), arrange.id());
    ASSERT_TRUE(gw::runMenuItemHandler(headed, head->GetId()));
    EXPECT_EQ(runs, 1);

    host.first = nullptr;
    gw::MenuPopup plain;
    page->addContextItems(plain, MenuStyle::View, nullptr);
    const std::vector<std::string> withoutHead = layoutMenuLabels(plain);
    EXPECT_EQ(std::find(withoutHead.begin(), withoutHead.end(), "&Arrange Windows"),
              withoutHead.end());
    EXPECT_NE(std::find(withoutHead.begin(), withoutHead.end(), "Layout &Horizontally"),
              withoutHead.end());
    EXPECT_EQ(withoutHead.size() + 2, withHead.size());
}

} // namespace
