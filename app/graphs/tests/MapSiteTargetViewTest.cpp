// The site target: its geometry for distances and orientation flags, the
// view's own and tracked orientation, the missing-map notice, the layout and
// pictures in both fill colours.
#include "app/graphs/MapSiteTargetView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/graphs/TableGraphView.h"
#include "app/grids/GridPanels.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/MessageControl.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace map_site_target_test {

namespace gw = korr::gui::wx;

TEST(SiteTargetLayoutTest, FillsTheRegionThatHoldsThePoint)
{
    struct Case
    {
        double dx, dy;
        int flags;
        int filled;
        bool programmable;
        const char* side; // which band: "", "left", "right", "top", "bottom"
    };
    const Case cases[] = {
        {0, 0, 4, 1, true, ""},
        {0.3, 0.1, 4, 3, false, "right"},
        {0.2, -0.24, 4, 2, true, "bottom"},
        {-0.45, 0.0, 4, 4, false, "left"},
        {0.0, 0.2, 4, 2, true, "top"},
        {0.0, 0.2, 0, 2, true, "bottom"}, // without "Invert Y" up is down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const SiteTargetLayout t = siteTargetLayout(141, 141, c.dx, c.dy, c.flags);
        EXPECT_EQ(t.filled, c.filled);
        EXPECT_EQ(t.programmable, c.programmable);
        ASSERT_EQ(t.fill.size(), 4u);
        const std::string side = c.side;
        double cx = 0, cy = 0;
        for (const wxRealPoint& p : t.fill) {
            cx += p.x / 4;
            cy += p.y / 4;
        }
        if (side == "right")
            EXPECT_GT(cx, 75);
        if (side == "left")
            EXPECT_LT(cx, 65);
        if (side == "top")
            EXPECT_LT(cy, 65);
        if (side == "bottom")
            EXPECT_GT(cy, 75);
    }
    // On the site: the crosshair through the centre.
    const SiteTargetLayout centre = siteTargetLayout(141, 141, 0, 0, 4);
    EXPECT_EQ(centre.point, wxPoint(70, 70));
    EXPECT_EQ(centre.squares[3], wxRect(0, 0, 141, 141));
    EXPECT_EQ(centre.squares[0], wxRect(53, 53, 36, 36));
    // Orientation 4: a positive Y distance moves the crosshair up.
    EXPECT_LT(siteTargetLayout(141, 141, 0, 0.2, 4).point.y, 70);
    EXPECT_GT(siteTargetLayout(141, 141, 0, 0.2, 0).point.y, 70);
    // Swapping: the Y distance moves it sideways.
    EXPECT_GT(siteTargetLayout(141, 141, 0, 0.2, 5).point.x, 70);
    EXPECT_EQ(siteTargetLayout(141, 141, 0, 0.2, 5).point.y, 70);
    // Not a number: the default distance.
    EXPECT_EQ(siteTargetLayout(141, 141, NAN, NAN, 4).point,
              siteTargetLayout(141, 141, -0.5, -0.5, 4).point);
}

struct TargetFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    wxFrame* frame = nullptr;
    MapSiteTargetView* view = nullptr;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "target", wxPoint(0, 0), wxSize(300, 300));
        view = new MapSiteTargetView(frame);
        view->SetSize(wxSize(141, 141));
        frame->Show();
        view->setModel(f.mapModel.get());
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
};

TEST_F(TargetFixture, OwnAndTrackedOrientation)
{
    registerTableGraphViews();
    EXPECT_EQ(ViewRegistry::instance().nameOf(view), String("MapSiteTargetView"));
    EXPECT_EQ(view->ownOrientation(), 4);
    EXPECT_EQ(view->orientationInUse(), 4);
    view->setOrientationBit(2, false);
    view->setOrientationBit(0, true);
    EXPECT_EQ(view->orientationInUse(), 1);
    // A grid of the same map: its flags win while tracking is on.
    auto* grid = new MapGridPanel(frame);
    grid->setModel(f.mapModel.get());
    EXPECT_EQ(view->orientationInUse(), grid->orientation());
    EXPECT_EQ(view->trackedGrid(), grid);
    grid->setOrientationBit(1, true);
    EXPECT_EQ(view->orientationInUse(), grid->orientation());
    view->setTrackGridOrientation(false);
    EXPECT_EQ(view->orientationInUse(), 1);
    grid->Destroy();
    korr::testing::pumpEvents();
    view->setTrackGridOrientation(true);
    EXPECT_EQ(view->trackedGrid(), nullptr);
}

TEST_F(TargetFixture, AMissingMapShowsOneNoticeUntilAnExistingOneIsSet)
{
    ModelIdentity identity;
    identity.name = "Boost Map";
    identity.type = "Map";
    MetaObjectModelPlaceholder missing(identity, &f.session);
    view->setModel(&missing);
    wxWindow* notice = view->unavailableNotice();
    ASSERT_NE(notice, nullptr);
    auto* message = dynamic_cast<korr::gui::wx::MessageControl*>(notice);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().utf8_string().rfind("Boost Map is not available for ", 0), 0u)
        << message->text().utf8_string();
    view->setModel(&missing);
    EXPECT_EQ(view->unavailableNotice(), notice) << "set twice: one notice";
    int noticesInSizer = 0;
    for (wxSizerItem* item : view->GetSizer()->GetChildren())
        noticesInSizer += item->GetWindow() == notice;
    EXPECT_EQ(noticesInSizer, 1);
    korr::testing::pumpEvents();
    EXPECT_EQ(notice->GetSize(), view->GetClientSize()) << "the notice fills the view";

    view->setModel(f.mapModel.get());
    EXPECT_EQ(view->unavailableNotice(), nullptr);
    EXPECT_TRUE(view->GetSizer()->GetChildren().IsEmpty());
}

TEST_F(TargetFixture, OffLineTheDistancesAreTheDefault)
{
    double dx = 0, dy = 0;
    view->distances(dx, dy);
    EXPECT_EQ(dx, -0.5);
    EXPECT_EQ(dy, -0.5);
    // The watches watch the axes' input channels.
    EXPECT_EQ(view->xWatch().object(), f.xChannel);
    EXPECT_EQ(view->yWatch().object(), f.yChannel);
    txcore::ViewObjectList objects;
    view->collectObjects(objects);
    EXPECT_EQ(objects.size(), 3u);
}

TEST_F(TargetFixture, LayoutKeepsOrientationAndModel)
{
    view->setOrientationBit(1, true);
    view->setTrackGridOrientation(false);
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.find(L"<orient>6</orient>"), String::npos) << text.utf8_string();
    auto* loaded = new MapSiteTargetView(frame);
    loaded->setModel(f.mapModel.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"view", in);
        loaded->serialize(in);
    }
    EXPECT_EQ(loaded->ownOrientation(), 6);
    EXPECT_FALSE(loaded->trackGridOrientation());
    EXPECT_EQ(loaded->model(), f.mapModel.get());
}

// Both fill colours, light and dark, 100 and 150 %.
TEST(MapSiteTargetPictures, BothColours)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int theme = 0; theme < 2; ++theme)
        for (int scale : {100, 150})
            for (int near = 0; near < 2; ++near) {
                const std::string name = std::string("site-target-") +
                                         (near ? "programmable-" : "not-programmable-") +
                                         (theme ? "dark-" : "light-") + std::to_string(scale);
                SCOPED_TRACE(name);
                gw::ProgramGraphicsScope graphics;
                korr::testing::ThemeScope themed(theme);
                korr::testing::DisplayScale scaled(scale);
                editors_test::MapFixture f;
                auto* frame = new wxFrame(nullptr, wxID_ANY, "target");
                auto* view = new MapSiteTargetView(frame);
                const int side = 140 * scale / 100 + 1;
                view->setModel(f.mapModel.get());
                wxBitmap bitmap(side, side, 24);
                // The live values as the watches would hold them: RPM 16
                // (0.6 of the way from 10 to 20), Load 110 or 140.
                view->xWatch().onValue(near ? 11 : 16);
                view->yWatch().onValue(near ? 110 : 140);
                view->drawTarget(bitmap);
                EXPECT_EQ(view->lastLayout().programmable, near == 1);
                EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                    korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
                delete frame;
                korr::testing::pumpEvents();
            }
}

} // namespace map_site_target_test
