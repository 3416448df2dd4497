// The layer sets and the cursor position: adding, removing and making the
// main layer, each announced once; the coordinates a position keeps when
// the other one is set.
#include "analysis/logdata/Layers.h"

#include "analysis/logdata/XPosition.h"
#include "analysis/logdata/tests/LogFileTesting.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lumo;
using lumo::test::EventRecorder;

namespace layerstest {

TEST(Layers, AddRemoveAndMainLayerAreAnnouncedWhenTheyChangeSomething)
{
    Layers layers;
    EventRecorder recorder;
    layers.events().addListener(&recorder);
    EXPECT_EQ(layers.name(), korr::String("Layer Set 0"));
    EXPECT_EQ(layers.mainLayer(), nullptr);

    const LayerPtr a(new Layer(nullptr, 0));
    const LayerPtr b(new Layer(nullptr, 1));
    const LayerPtr c(new Layer(nullptr, 2));
    for (Layer* layer : {a.get(), b.get(), c.get(), a.get(), static_cast<Layer*>(nullptr)})
        layers.addLoadedLayer(layer);
    EXPECT_EQ(recorder.count("LayersChanged"), 3);
    EXPECT_EQ(layers.mainLayer(), a.get());

    EXPECT_TRUE(layers.makeMainLayer(c.get()));
    EXPECT_EQ(layers.all(), (std::vector<LayerPtr>{c, a, b}));
    EXPECT_TRUE(layers.makeMainLayer(c.get())); // already main: unannounced
    EXPECT_EQ(recorder.count("LayersChanged"), 4);

    EXPECT_TRUE(layers.removeLayer(a.get()));
    EXPECT_FALSE(layers.removeLayer(a.get()));
    EXPECT_FALSE(layers.makeMainLayer(a.get()));
    EXPECT_EQ(recorder.count("LayersChanged"), 5);
    EXPECT_EQ(layers.indexOf(b.get()), 1);
    EXPECT_EQ(layers.layer(2), nullptr);

    layers.notifyConfigChanged(-1);
    EXPECT_EQ(recorder.names.back(), "LayerConfigChanged -1");
}

TEST(XPosition, SettingOneCoordinateKeepsOrClearsTheOther)
{
    XPosition time = XPosition::fromTime(7);
    EXPECT_EQ(time.flags, XPosition::TimeValid);
    time.setDistance(2.5);
    EXPECT_EQ(time.flags, XPosition::TimeValid | XPosition::DistanceValid);
    EXPECT_EQ(time.time, 7);
    EXPECT_EQ(time.kind, XPosition::Time);

    XPosition distance = XPosition::fromDistance(4.0);
    EXPECT_EQ(distance.kind, XPosition::Distance);
    EXPECT_EQ(distance.flags, XPosition::DistanceValid);
    EXPECT_EQ(distance.time, 0);
    distance.setTime(9);
    EXPECT_EQ(distance.flags, XPosition::TimeValid | XPosition::DistanceValid);
    EXPECT_EQ(distance.distance, 4.0);

    // A coordinate that was not valid is cleared.
    XPosition stale;
    stale.distance = 3.0;
    stale.setTime(1);
    EXPECT_EQ(stale.flags, XPosition::TimeValid);
    EXPECT_EQ(stale.distance, 0.0);
    stale = XPosition();
    stale.time = 5;
    stale.setDistance(1.0);
    EXPECT_EQ(stale.flags, XPosition::DistanceValid);
    EXPECT_EQ(stale.time, 0);

    // Equality: kind, time and distance; never with a NaN distance.
    XPosition a = XPosition::fromTime(3);
    XPosition b = a;
    b.flags = 0;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == XPosition::fromDistance(0.0));
    a.distance = std::nan("");
    EXPECT_FALSE(a == a);
}

} // namespace layerstest
