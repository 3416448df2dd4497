// The host's first "Layout" command at the head of the placed areas' layout
// menu, as the views library's registration installs it.
#include "app/views/DockingViewClasses.h"

#include "app/docking/DockLayoutCommands.h"
#include "app/docking/PlacedDockArea.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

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
        area = PlacedDockArea::create(frame);
    }
    void TearDown() override
    {
        area = nullptr;
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    gw::ProgramGraphicsScope graphics;
    LayoutCommandHost host;
    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<PlacedDockArea> area;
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
    AppendComponentLayoutMenu(headed, *area, nullptr);
    const std::vector<std::string> withHead = layoutMenuLabels(headed);
    ASSERT_GE(withHead.size(), 3u);
    EXPECT_EQ(withHead[0], "&Arrange Windows");
    EXPECT_EQ(withHead[1], "-");
    EXPECT_EQ(withHead[2], "Layout &Horizontally");
    wxMenuItem* head = headed.FindItemByPosition(0);
    EXPECT_EQ(head->GetId(), arrange.id());
    ASSERT_TRUE(gw::runMenuItemHandler(headed, head->GetId()));
    EXPECT_EQ(runs, 1);

    host.first = nullptr;
    gw::MenuPopup plain;
    AppendComponentLayoutMenu(plain, *area, nullptr);
    const std::vector<std::string> withoutHead = layoutMenuLabels(plain);
    ASSERT_FALSE(withoutHead.empty());
    EXPECT_EQ(withoutHead.front(), "Layout &Horizontally");
    EXPECT_EQ(withoutHead.size() + 2, withHead.size());
}

} // namespace
