#include "gui/windows/TabSidebarWidget.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/PageContainerSizer.h"
#include "gui/windows/TabSidebar.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "gui/windows/TabSidebarItemRenderer.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/axes/GridAxis.h"
#include <wx/panel.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

const wxColour kIconBlue(0, 0, 255);
const wxColour kOverlayOrange(255, 128, 0);

Icon solidIcon(const wxColour& colour)
{
    return Icon(std::make_shared<korr::testing::SolidIconSource>(colour));
}

ClientTabInfo info(const char* caption, Icon icon = {}, bool warning = false)
{
    ClientTabInfo result(caption, std::move(icon));
    result.warning = warning;
    return result;
}

TEST(TabSidebarItemModel, RowsGiveCaptionFlagsIconAndWarning)
{
    TabSidebarItemModel model;
    wxWindow* pageA = reinterpret_cast<wxWindow*>(0x1000);
    wxWindow* pageB = reinterpret_cast<wxWindow*>(0x2000);
    const Icon icon = solidIcon(kIconBlue);
    model.append(TabSidebarItem(info("Alpha", icon, true), TabPage::ofWindow(pageA)));
    model.append(TabSidebarItem(info("Beta"), TabPage::ofWindow(pageB)));
    model.at(1).enabled = false;

    struct Case
    {
        int row;
        const char* text;
        unsigned flags;
        bool warning;
        bool hasIcon;
    };
    for (const Case& c : {Case{0, "Alpha", 5, true, true}, Case{1, "Beta", 65, false, false}}) {
        SCOPED_TRACE(c.row);
        const ModelIndex index(c.row, 0);
        EXPECT_EQ(model.text(index, DisplayRole), c.text);
        EXPECT_EQ(model.flags(index).bits(), c.flags);
        EXPECT_EQ(model.data(index, 9).toBool(), c.warning);
        const Variant image = model.data(index, 10);
        EXPECT_TRUE(image.isIcon());
        EXPECT_EQ(Icon(image.toIcon()) == icon, c.hasIcon);
    }
    EXPECT_EQ(model.indexOf(TabPage::ofWindow(pageB)), 1);
    EXPECT_EQ(model.indexOf(TabPage::ofSizer(reinterpret_cast<wxSizer*>(pageB))), -1);
    EXPECT_EQ(model.findText("beta", DisplayRole, false).row(), 1);
    EXPECT_FALSE(model.findText("beta", DisplayRole, true).isValid());
}

TEST(TabSidebarItem, CopiesShareTheApplicationObject)
{
    ClientTabInfo tab("Page");
    tab.appObject = std::make_shared<ClientTabInfo>("app");
    const TabSidebarItem item(tab, TabPage());
    TabSidebarItem copy = item;
    EXPECT_EQ(copy.info.appObject, tab.appObject);
    EXPECT_TRUE(copy.enabled);
    TabSidebarItem moved = std::move(copy);
    EXPECT_EQ(moved.info.appObject.use_count(), 3);
}

class TabSidebarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxInitAllImageHandlers();
        graphics.images.fill();
        previous = setAppGraphics(&graphics);
        frame = new wxFrame(nullptr, wxID_ANY, "sidebar", wxPoint(10, 10), wxSize(420, 260));
        view = new TabSidebarWidget(frame);
        frame->SetSizer(view);
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::settleWindows();
        setAppGraphics(previous);
    }

    AppGraphics graphics;
    AppGraphics* previous = nullptr;
    wxFrame* frame = nullptr;
    TabSidebarWidget* view = nullptr;
};

TEST_F(TabSidebarTest, RowsAreTwiceTheTextHeightAndChoosingOneShowsItsPage)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    view->addPage(info("One"), TabPage::ofWindow(a));
    view->addPage(info("Two"), TabPage::ofWindow(b));
    TabSidebar* sidebar = view->sidebar();
    EXPECT_EQ(static_cast<int>(sidebar->grid()->rowAxis().cellSize(0)), 2 * sidebar->GetTextExtent("Tp").y);
    EXPECT_EQ(TabSidebarItemRenderer::rowHeight(*sidebar), 2 * sidebar->GetTextExtent("Tp").y);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a));
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());

    std::vector<TabPage> selected;
    view->pageSelected.connect([&](const TabPage& p) { selected.push_back(p); });
    sidebar->grid()->selectRow(1); // as a click on the row does
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(b));
    EXPECT_TRUE(b->IsShown());
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(selected, std::vector<TabPage>{TabPage::ofWindow(b)});

    view->removePage(TabPage::ofWindow(b));
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a));
    EXPECT_EQ(view->itemModel().count(), 1);
    // The page handed back does not stay over the one shown now.
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_EQ(b->GetParent(), frame);
    b->Destroy();
}

TEST_F(TabSidebarTest, DisabledPagesCannotBeChosenAndReachTheirWindowOrSizer)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    auto* nested = new PageContainerSizer;
    view->addPage(info("One"), TabPage::ofWindow(a));
    view->addPage(info("Two"), TabPage::ofWindow(b));
    view->addPage(info("Three"), TabPage::ofSizer(nested));

    view->setPageEnabled(false, TabPage::ofWindow(b));
    view->setPageEnabled(false, TabPage::ofSizer(nested));
    EXPECT_FALSE(b->IsThisEnabled());
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_EQ(view->itemModel().flags(ModelIndex(1, 0)).bits(), 65u);
    view->sidebar()->grid()->selectRow(1);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a));

    view->setPageEnabled(true, TabPage::ofWindow(b));
    EXPECT_TRUE(b->IsThisEnabled());
    EXPECT_EQ(view->itemModel().flags(ModelIndex(1, 0)).bits(), 5u);

    view->setEnabled(false);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_FALSE(view->sidebar()->IsThisEnabled());
    EXPECT_FALSE(a->IsThisEnabled());
}

TEST_F(TabSidebarTest, ARendererOutlivingItsModelDrawsOnlyTheCell)
{
    auto model = std::make_unique<TabSidebarItemModel>();
    RCPtr<ui::IGridCellRenderer> renderer = model->createRenderer();
    auto* own = dynamic_cast<TabSidebarItemRenderer*>(renderer.get());
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->overlay().isEmpty()); // "warning-overlay.png" is built in
    model.reset();
    EXPECT_EQ(own->model(), nullptr);
}

// Row 0: a blue icon with the warning mark; row 1: no icon, no warning;
// row 2: the warning mark alone.
TEST_F(TabSidebarTest, ScreenshotOfARowWithItsWarningOverlay)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    view->addPage(info("Warned", solidIcon(kIconBlue), true), TabPage::ofWindow(a));
    view->addPage(info("MMMMMMMM"), TabPage::ofWindow(b));
    auto* c = new wxPanel(frame);
    view->addPage(info("No icon", {}, true), TabPage::ofWindow(c));
    frame->Layout();
    frame->Refresh();
    frame->Update();
    korr::testing::settleWindows();

    ModelGrid* grid = view->sidebar()->grid();
    wxWindow* cells = grid->viewport();
    const int side = static_cast<int>(grid->rowAxis().cellSize(0));
    const wxPoint icon((side - 16) / 2, (side - 16) / 2);
    using korr::testing::nearColour;
    using korr::testing::pixelAt;
    // The display shows the rows a little later.
    wxImage shot;
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        shot = korr::testing::captureWindow(frame);
        return nearColour(pixelAt(shot, frame, cells, icon + wxPoint(1, 2)), kIconBlue);
    });
    // The overlay covers the icon where it is opaque and lets it show elsewhere.
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, icon + wxPoint(3, 13)), kOverlayOrange));
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, icon + wxPoint(8, 8)), *wxBLACK));
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, icon + wxPoint(1, 2)), kIconBlue));

    // Row 1 has no icon: its square is background and its text starts one
    // row height in.
    const wxColour background = pixelAt(shot, frame, cells, wxPoint(1, side + 1));
    int firstText = -1;
    for (int x = 0; x < 3 * side && firstText < 0; ++x)
        for (int y = side + 2; y < 2 * side - 2; ++y)
            if (!nearColour(pixelAt(shot, frame, cells, wxPoint(x, y)), background, 40)) {
                firstText = x;
                break;
            }
    EXPECT_GE(firstText, side);
    EXPECT_LT(firstText, side + 10);

    // Row 2 warns without an icon: the mark still shows, centred in the
    // icon's square.
    const wxPoint mark((side - 16) / 2, 2 * side + (side - 16) / 2);
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, mark + wxPoint(3, 13)), kOverlayOrange));
}

} // namespace
