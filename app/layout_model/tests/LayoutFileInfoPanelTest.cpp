// The preview of a layout file: its fields, its notes and its content tree
// with the current tab in bold; pictures in the light and the dark theme.
#include "app/layout_model/LayoutFileInfoPanel.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace layoutfileinfopaneltest {

using korr::String;

TEST(LayoutFileInfoPanel, ShowsTheFieldsNotesAndContentsAndClearsForNoSelection)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(10, 10), wxSize(420, 460));
        auto* panel = new txcore::LayoutFileInfoPanel(frame);
        txcore::LayoutFileInfo info(String("/layouts/Fuel.M1.V2r00.qxt"));
        info.readText(
            "<template txversion=\"4.0.0.0\" timestamp=\"133000000000000000\">"
            "<identity><![CDATA[{\"Name\":\"M1\",\"Version\":\"V2r00\"}]]></identity>"
            "<notes>Idle and cruise fuel work</notes><tabs>"
            "<tab name=\"Fuel\" current_tab=\"current_tab\"><workpage><component>"
            "<info title=\"Fuel Base grid\"/></component><component><info title=\"Fuel Base "
            "graph\"/></component></workpage></tab><tab name=\"Ignition\"/></tabs>"
            "<wizards><wizard title=\"Idle setup\"/></wizards></template>");
        panel->setInfo(info);
        frame->Show();
        frame->Layout();
        const std::vector<String> fields = panel->fieldTexts();
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[0], "Fuel");
        EXPECT_EQ(fields[1], info.ecuDisplayName());
        EXPECT_FALSE(fields[3].empty());
        EXPECT_EQ(fields[4], "4.0.0.0");
        EXPECT_EQ(panel->notesText()->GetValue(), "Idle and cruise fuel work");
        wxTreeCtrl* tree = panel->contentTree();
        EXPECT_EQ(tree->GetCount(), 5u);
        wxTreeItemIdValue cookie;
        const wxTreeItemId fuel = tree->GetFirstChild(tree->GetRootItem(), cookie);
        EXPECT_EQ(tree->GetItemText(fuel), "Fuel");
        EXPECT_TRUE(tree->IsBold(fuel));
        EXPECT_EQ(tree->GetChildrenCount(fuel), 2u);

        wxTheApp->Yield(true);
        wxBitmap shot;
        korr::gui::wx::renderWindowToBitmap(frame, shot, 24);
        shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(dark ? "layout_preview_dark.png"
                                               : "layout_preview_light.png")
                .string(),
            wxBITMAP_TYPE_PNG);

        panel->setInfo(txcore::LayoutFileInfo());
        EXPECT_TRUE(panel->fieldTexts()[0].empty());
        EXPECT_EQ(tree->GetCount(), 0u);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace layoutfileinfopaneltest
