#include "app/workspace/panels/PanelGeometry.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "app/workspace/panels/tests/ExplorerFixture.h"

#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"

#include <wx/panel.h>
#include <wx/sizer.h>

namespace explorertest {
namespace {

// The panels that exist once, by their registered names.
const char* const kSinglePanels[] = {"ViewsPanel",      "DescriptionsPanel", "A2LMessagesPanel",
                                     "CalibrationNotesPanel", "StatusPane", "ValidateCalPane",
                                     "LayoutHierarchy"};

class WorkspacePanelsTest : public ::testing::Test
{
protected:
    WorkspacePanelsTest()
        : frame(new wxFrame(nullptr, wxID_ANY, "panels")), left(new wxPanel(frame)),
          right(new wxPanel(frame))
    {
        txcore::registerWorkspacePanels();
        left->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~WorkspacePanelsTest() override
    {
        frame->Destroy();
        korr::testing::pumpEvents();
    }

    // The tool pictures of the panels that have tools.
    const korr::gui::wx::ProgramGraphicsScope graphics;
    korr::ViewRegistry& views = korr::ViewRegistry::instance();
    wxFrame* frame;
    wxPanel* left;
    wxPanel* right;
};

TEST_F(WorkspacePanelsTest, APanelThatExistsOnceStaysWithItsParentAndMovesToAnother)
{
    for (const char* name : kSinglePanels) {
        SCOPED_TRACE(name);
        wxWindow* made = views.makeView(String(name), left);
        ASSERT_NE(made, nullptr);
        left->GetSizer()->Add(made, 1, wxEXPAND);
        EXPECT_EQ(views.makeView(String(name), left), made);
        EXPECT_EQ(made->GetParent(), left);
        // Another parent takes it, out of the old one's sizer.
        EXPECT_EQ(views.makeView(String(name), right), made);
        EXPECT_EQ(made->GetParent(), right);
        EXPECT_EQ(left->GetSizer()->GetItem(made), nullptr);
        EXPECT_EQ(views.nameOf(made), String(name));
        // Once it is gone, the next request makes a new one.
        made->Destroy();
        korr::testing::pumpEvents();
        wxWindow* again = views.makeView(String(name).Lower(), left);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetParent(), left);
        again->Destroy();
    }
}

TEST_F(WorkspacePanelsTest, NamesReadInAnyCaseAndUnknownNamesMakeNothing)
{
    EXPECT_TRUE(views.isRegistered(String("viewspanel")));
    EXPECT_TRUE(views.isRegistered(String("VIEWSPANEL")));
    EXPECT_EQ(views.makeView(String("ViewsPanelX"), left), nullptr);
    EXPECT_TRUE(left->GetChildren().empty());
}

TEST_F(WorkspacePanelsTest, APanelWhoseReadingThrowsIsDestroyedAndMadeAnewLater)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(String("<panel><split a=\"wide\" b=\"1\"/></panel>"));
    korr::ArchiveElement root(L"panel", in);
    EXPECT_ANY_THROW(views.createView(in, String("ViewsPanel"), left));
    korr::testing::pumpEvents();
    EXPECT_TRUE(left->GetChildren().empty());
    wxWindow* made = views.makeView(String("ViewsPanel"), left);
    ASSERT_NE(made, nullptr);
    made->Destroy();
}

TEST(PanelGeometry, ASizeIsWidthAndHeightAndAPositionXAndY)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"window", out);
        wxSize size(300, 200);
        wxPoint position(-5, 40);
        txcore::transferSize(out, size);
        txcore::transferPosition(out, position);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.Find("width=\"300\" height=\"200\" x=\"-5\" y=\"40\""), wxNOT_FOUND) << text;

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(String("<window height=\"200\" width=\"300\"/>"));
    korr::ArchiveElement root(L"window", in);
    wxSize size(1, 1);
    wxPoint position(7, 8);
    txcore::transferSize(in, size);
    txcore::transferPosition(in, position);
    EXPECT_EQ(size, wxSize(300, 200));
    EXPECT_EQ(position, wxPoint(7, 8));
}

} // namespace
} // namespace explorertest
