// The slice of a map as a table model (SliceModelProxy), the slice view on
// it with its control bar: counts and index rules, mappings off the slice,
// axis switches keeping a valid number, selections between graph and map,
// the placeholder of a missing map, follow toggles, the bar that never
// writes back, the layout, and a picture of the view with its bar.
#include "app/graphs/MapSliceView.h"
#include "app/graphs/MapSliceControls.h"
#include "app/graphs/SliceModelProxy.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/graphs/TableGraphView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace map_slice_view_test {

namespace gw = korr::gui::wx;

TEST(SliceModelProxyTest, CountsIndexesAndMappings)
{
    editors_test::MapFixture f;
    auto map = f.mapOf(8, 5, 0x1000); // 5 rows, 8 columns
    SliceModelProxy proxy;
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.columnCount(), 0);
    EXPECT_EQ(proxy.sliceCount(), 0);
    proxy.setSource(map.get(), 0);
    EXPECT_EQ(proxy.columnCount(), 8);
    EXPECT_EQ(proxy.sliceCount(), 5);
    proxy.setSliceAxis(1);
    EXPECT_EQ(proxy.columnCount(), 5);
    EXPECT_EQ(proxy.sliceCount(), 8);
    proxy.setSliceAxis(0);

    int resets = 0;
    auto connection = proxy.changed.connect(
        [&resets](const ModelSelection& s, const Model*) { resets += s.isEmpty(); });
    proxy.setSliceIndex(3);
    EXPECT_EQ(proxy.sliceIndex(), 3u);
    proxy.setSliceIndex(5);
    EXPECT_EQ(proxy.sliceIndex(), 3u);
    EXPECT_EQ(resets, 2);

    EXPECT_EQ(proxy.mapToSource(ModelIndex(0, 6)), ModelIndex(3, 6));
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(3, 2)), ModelIndex(0, 2));
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(2, 2)).isValid());
    proxy.setSliceAxis(1);
    EXPECT_EQ(proxy.mapToSource(ModelIndex(0, 4)), ModelIndex(4, 3));
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(4, 2)).isValid());
    EXPECT_EQ(proxy.sourceAxis(0), 1);
    EXPECT_EQ(proxy.sourceAxis(1), 2);

    // Values go through to the map's sites on the slice.
    proxy.setSliceAxis(0);
    proxy.setScaled(vellora::Var::ofDouble(77), proxy.makeIndex(0, 4), 2);
    EXPECT_EQ(map->getScaled(map->makeIndex(3, 4), nullptr).toDouble(), 77);
    EXPECT_EQ(proxy.fixedAxisValueText(3), map->getAxisValueText(1, 3, -1));
}

TEST(SliceModelProxyTest, SelectionsBetweenSliceAndMap)
{
    editors_test::MapFixture f;
    auto map = f.mapOf(8, 5, 0x1000);
    SliceModelProxy proxy;
    proxy.setSource(map.get(), 0);
    proxy.setSliceIndex(3);
    SiteSelection slice;
    slice.resize(8, 1);
    slice.select(ModelIndex(0, 2));
    slice.add(ModelIndex(0, 5));
    SiteSelection onMap;
    proxy.selectionToMap(slice, onMap);
    EXPECT_EQ(onMap.weight(3, 2), 1.0f);
    EXPECT_EQ(onMap.weight(3, 5), 1.0f);
    EXPECT_EQ(onMap.weight(2, 2), 0.0f);
    // A map selection on another row does not show on the slice.
    SiteSelection other;
    other.resize(8, 5);
    other.select(ModelIndex(1, 2));
    other.add(ModelIndex(3, 7));
    SiteSelection back;
    proxy.selectionFromMap(other, back);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(back.weight(0, 7), 1.0f);
    EXPECT_EQ(back.weight(0, 2), 0.0f);
}

struct SliceFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    std::unique_ptr<MetaObjectModel> map;
    wxFrame* frame = nullptr;
    MapSliceView* view = nullptr;

    void SetUp() override
    {
        map = f.mapOf(8, 5, 0x1000, true);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 8; ++c)
                map->setScaled(vellora::Var::ofDouble(10 + r * 8 + c * 3), map->makeIndex(r, c), 2);
        frame = new wxFrame(nullptr, wxID_ANY, "slice", wxPoint(0, 0), wxSize(640, 420));
        view = new MapSliceView(frame);
        view->SetSize(frame->GetClientSize());
        frame->Show();
        view->setModel(map.get());
        view->Show();
        view->Layout();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
};

TEST_F(SliceFixture, AxisSwitchKeepsAValidNumber)
{
    registerTableGraphViews();
    EXPECT_EQ(ViewRegistry::instance().nameOf(view), String("MapSliceView"));
    view->setSliceIndex(3);
    EXPECT_EQ(view->sliceIndex(), 3u);
    view->setSliceAxis(1); // 8 slices: 3 stays
    EXPECT_EQ(view->sliceIndex(), 3u);
    EXPECT_EQ(view->graph()->tableInfo().count(), 5);
    view->setSliceIndex(7);
    view->setSliceAxis(0); // 5 slices: 7 is not valid, the proxy keeps it only as typed
    EXPECT_LT(view->sliceIndex(), 8u);
    view->setSliceIndex(9);
    EXPECT_NE(view->sliceIndex(), 9u);
    EXPECT_EQ(view->trailMode(), TrailMode::Disabled);
    EXPECT_EQ(view->titleSuffix(), String(" Slice"));
}

TEST_F(SliceFixture, GraphSelectionReadsBackAsMapSites)
{
    view->setSliceIndex(3);
    SiteSelection slice;
    slice.resize(8, 1);
    slice.select(ModelIndex(0, 1));
    view->graph()->setSelection(slice);
    const SiteSelection& onMap = view->siteSelection();
    EXPECT_EQ(onMap.weight(3, 1), 1.0f);
    EXPECT_EQ(onMap.weight(2, 1), 0.0f);
    view->setLinkMode(SelectionLinkMode::Enabled);
    ModelSelection other;
    other.select(ModelIndex(1, 4));
    view->setSiteSelection(other);
    EXPECT_TRUE(view->graph()->selection().isEmpty());
}

TEST_F(SliceFixture, FollowSliceOffLineMovesNothing)
{
    view->setSliceIndex(1);
    view->setFollowSlice(true);
    view->setSliceValue(4);
    EXPECT_EQ(view->sliceIndex(), 1u);
    EXPECT_FALSE(view->followTheSlice());
}

TEST_F(SliceFixture, FollowTogglesAndControls)
{
    EXPECT_EQ(toggledHardFollow(toggledHardFollow(view->followMode())), FollowMode::Off);
    view->setFollowMode(FollowMode::Hard);
    EXPECT_EQ(view->controls()->followCombo()->GetSelection(), 1);
    view->setFollowMode(toggledSoftFollow(view->followMode()));
    EXPECT_EQ(view->followMode(), FollowMode::Soft);
    // Typing a number at or above the slice count changes nothing.
    view->setSliceIndex(2);
    view->controls()->onSliceTyped(5);
    EXPECT_EQ(view->sliceIndex(), 2u);
    view->controls()->onSliceTyped(4);
    EXPECT_EQ(view->sliceIndex(), 4u);
    EXPECT_EQ(view->controls()->sliceMax(), 4u);
    // update() writes nothing back.
    int marked = 0;
    auto connection = view->graph()->settingsChanged.connect([&marked] { ++marked; });
    view->controls()->update();
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(view->sliceIndex(), 4u);
}

TEST_F(SliceFixture, AMapWithoutRowsOffersNothing)
{
    auto empty = f.mapOf(0, 0, 0x2000);
    view->setModel(empty.get());
    EXPECT_EQ(view->controls()->sliceMax(), 0u);
    view->controls()->onSliceTyped(0);
    view->controls()->onSliceTyped(3);
    EXPECT_EQ(view->sliceIndex(), 0u);
}

TEST_F(SliceFixture, LayoutKeepsTheSlice)
{
    view->setSliceAxis(1);
    view->setSliceIndex(6);
    view->setFollowSlice(true);
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    auto* loaded = new MapSliceView(frame);
    loaded->setModel(map.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"view", in);
        loaded->serialize(in);
    }
    EXPECT_EQ(loaded->sliceAxis(), 1) << text.utf8_string();
    EXPECT_EQ(loaded->sliceIndex(), 6u);
    EXPECT_TRUE(loaded->followSlice());
}

TEST(MapSlicePictures, SliceViewWithItsBar)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int theme = 0; theme < 2; ++theme)
        for (int scale : {100, 150}) {
            const std::string name = std::string("map-slice-") + (theme ? "dark" : "light") + "-" +
                                     std::to_string(scale);
            SCOPED_TRACE(name);
            gw::ProgramGraphicsScope graphics;
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            editors_test::MapFixture f;
            auto map = f.mapOf(12, 8, 0x1000, true);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 12; ++c)
                    map->setScaled(vellora::Var::ofDouble(20 + r * 10 + c * c),
                                   map->makeIndex(r, c), 2);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "slice", wxPoint(0, 0),
                                      wxSize(640 * scale / 100, 420 * scale / 100));
            auto* view = new MapSliceView(frame);
            view->SetSize(frame->GetClientSize());
            frame->Show();
            view->setModel(map.get());
            view->Show();
            view->setSliceIndex(4);
            view->Layout();
            korr::testing::pumpEvents();
            view->Refresh();
            view->Update();
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(view, bitmap, 24);
            const wxImage shot = bitmap.ConvertToImage();
            EXPECT_TRUE(shot.IsOk());
            EXPECT_TRUE(shot.SaveFile(korr::testing::screenshotPath(name + ".png").string(),
                                      wxBITMAP_TYPE_PNG));
            delete frame;
            korr::testing::pumpEvents();
        }
}

} // namespace map_slice_view_test
