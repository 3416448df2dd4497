// The axis gauge over a fake header: the marker's colour and place (on a
// breakpoint, beyond the last one, reversed), off line only the track, the
// track shortened by scrolling, no subscription while hidden, and one
// repaint per tick for a burst of values.
#include "app/grids/AxisGauge.h"

#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace korr;

namespace axis_gauge_test {

namespace gw = korr::gui::wx;

TEST(AxisGaugeRules, MarkerColourAndPlace)
{
    struct Case
    {
        double distance;
        ColourRgba colour;
    };
    const Case cases[] = {{0.0, {0, 255, 0, 255}},
                          {0.25, {255, 255, 0, 255}},
                          {-0.25, {255, 255, 0, 255}},
                          {0.5, {255, 0, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(axisGaugeMarkerColour(c.distance), c.colour);
    }
    // On the breakpoint: centred on its cell (40 pixels from 80).
    EXPECT_EQ(axisGaugeMarkerStart(0.0, 80, 40, false), 98);
    // Beyond the last: a quarter cell past its centre.
    EXPECT_EQ(axisGaugeMarkerStart(0.25, 80, 40, false), 108);
    // Reversed: mirrored in the cell.
    EXPECT_EQ(axisGaugeMarkerStart(0.25, 80, 40, true), 88);
    EXPECT_EQ(mixTowardsWhite({0, 100, 255, 10}, 0.5), (ColourRgba{127, 177, 255, 255}));
}

struct FakeHeader : IAxisGaugeHost
{
    IMetaObjectModel* model = nullptr;
    AxisLookup* lookup = nullptr;
    int cells = 4;
    int cellLength = 40;
    int scroll = 0;
    bool reversed = false;
    bool gaugeVertical() const override { return false; }
    IMetaObjectModel* gaugeModel() const override { return model; }
    AxisLookup* gaugeLookup() const override { return lookup; }
    int gaugeTrackLength() const override { return cells * cellLength - scroll; }
    std::pair<int, int> gaugeCell(int i) const override
    {
        const int display = reversed ? cells - 1 - i : i;
        return {display * cellLength - scroll, cellLength};
    }
    bool gaugeReversed() const override { return reversed; }
};

struct GaugeFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    std::unique_ptr<AxisLookup> lookup;
    FakeHeader header;
    wxFrame* frame = nullptr;
    AxisGauge* gauge = nullptr;

    void SetUp() override
    {
        lookup = std::make_unique<AxisLookup>(f.mapModel.get(), 0);
        lookup->refreshAxis();
        header.model = f.mapModel.get();
        header.lookup = lookup.get();
        frame = new wxFrame(nullptr, wxID_ANY, "gauge", wxPoint(0, 0), wxSize(300, 100));
        gauge = new AxisGauge(frame, &header);
        gauge->SetSize(wxSize(200, AxisGauge::kBreadth));
        frame->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
};

TEST_F(GaugeFixture, MarkerTrackAndSubscription)
{
    EXPECT_EQ(gauge->GetMinSize(), wxSize(-1, 5));
    EXPECT_EQ(gauge->watch().object(), f.xChannel);
    // The breakpoints 0, 10, 20, 30: the value 20 sits on breakpoint 2.
    gauge->watch().onValue(20);
    auto m = gauge->marker();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->colour, (ColourRgba{0, 255, 0, 255}));
    EXPECT_EQ(m->rect, wxRect(98, 0, 5, 5));
    // Beyond the last breakpoint: yellow, a quarter cell past its centre
    // (cell 3 from 120 to 160).
    gauge->watch().onValue(45);
    m = gauge->marker();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->colour, (ColourRgba{255, 255, 0, 255}));
    EXPECT_EQ(m->rect.x, 150 - 2);
    header.reversed = true;
    EXPECT_EQ(gauge->marker()->rect.x, int(40 * 0.25) - 2); // cell 3 shown first
    header.reversed = false;
    // Scrolling shortens the track.
    EXPECT_EQ(gauge->trackRect().width, 160);
    header.scroll = 70;
    EXPECT_EQ(gauge->trackRect().width, 90);
    // Hidden: no subscription.
    gauge->Hide();
    EXPECT_FALSE(gauge->watch().isStarted());
    EXPECT_FALSE(gauge->watch().isSubscribed());
    gauge->Show();
    EXPECT_TRUE(gauge->watch().isStarted());
}

TEST_F(GaugeFixture, WithoutChannelOnlyTheTrack)
{
    FakeHeader bare;
    gauge->setHost(&bare);
    EXPECT_FALSE(gauge->marker().has_value());
    wxBitmap bitmap(200, 5, 24);
    {
        wxMemoryDC dc(bitmap);
        gauge->setColour({40, 40, 40, 255});
        gauge->draw(dc);
    }
    EXPECT_FALSE(gauge->changed());
}

TEST_F(GaugeFixture, ABurstOfValuesIsOneRepaintPerTick)
{
    for (int v = 0; v < 50; ++v)
        gauge->watch().onValue(v % 30);
    EXPECT_TRUE(gauge->watch().tick());
    EXPECT_FALSE(gauge->watch().tick());
}

} // namespace axis_gauge_test
