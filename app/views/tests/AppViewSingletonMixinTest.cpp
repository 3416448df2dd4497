#include "app/views/AppViewSingletonMixin.h"

#include "app/views/testsupport/ViewTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace txcore;
using namespace txcore::testing;

namespace {

// A tool panel that exists once, made with a parent and a title.
class ToolPanel : public TestView, public AppViewSingletonMixin<ToolPanel>
{
public:
    ToolPanel(wxWindow* parent, const char* text = "") : TestView(parent), text(text) {}
    const char* text;
};

class SingletonViewTest : public ::testing::Test
{
protected:
    SingletonViewTest()
        : frame(new wxFrame(nullptr, wxID_ANY, "tools")), left(new wxPanel(frame)),
          right(new wxPanel(frame))
    {}
    ~SingletonViewTest() override
    {
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    wxFrame* frame;
    wxPanel* left;
    wxPanel* right;
};

TEST_F(SingletonViewTest, TheFirstPanelIsTheInstanceUntilItIsDestroyed)
{
    EXPECT_EQ(ToolPanel::instance(), nullptr);
    auto* first = new ToolPanel(left);
    EXPECT_EQ(ToolPanel::instance(), first);
    // A panel of its own, made while the instance lives (a window keeping
    // one for itself), replaces nothing and clears nothing.
    auto* own = new ToolPanel(right);
    EXPECT_EQ(ToolPanel::instance(), first);
    own->Destroy();
    EXPECT_EQ(ToolPanel::instance(), first);
    first->Destroy();
    EXPECT_EQ(ToolPanel::instance(), nullptr);
}

TEST_F(SingletonViewTest, ObtainMakesThePanelOnceAndMovesItToTheParentAsking)
{
    left->SetSizer(new wxBoxSizer(wxVERTICAL));
    ToolPanel* made = ToolPanel::obtain(left, "Status");
    ASSERT_NE(made, nullptr);
    left->GetSizer()->Add(made, 1, wxEXPAND);
    EXPECT_EQ(made->GetParent(), left);
    EXPECT_STREQ(made->text, "Status");
    EXPECT_EQ(ToolPanel::instance(), made);

    EXPECT_EQ(ToolPanel::obtain(left), made);
    // Asked for by a window it is already inside (the frame holding its
    // page): it stays where it is.
    EXPECT_EQ(ToolPanel::obtain(frame), made);
    EXPECT_EQ(made->GetParent(), left);
    EXPECT_NE(left->GetSizer()->GetItem(made), nullptr);
    EXPECT_EQ(ToolPanel::obtain(right), made);
    EXPECT_EQ(made->GetParent(), right);
    EXPECT_EQ(right->GetChildren().size(), 1u);
    EXPECT_TRUE(left->GetChildren().empty());
    // The old parent's sizer holds it no more.
    EXPECT_EQ(left->GetSizer()->GetItem(made), nullptr);
    EXPECT_EQ(made->GetContainingSizer(), nullptr);

    // Once destroyed (with its parent), the next request makes a new one.
    right->Destroy();
    EXPECT_EQ(ToolPanel::instance(), nullptr);
    ToolPanel* again = ToolPanel::obtain(left);
    EXPECT_EQ(again->GetParent(), left);
    EXPECT_EQ(ToolPanel::instance(), again);
}

} // namespace
