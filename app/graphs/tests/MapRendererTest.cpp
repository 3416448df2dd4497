// The 3D map graph without a window: its state and lighting parameters,
// layout input held to its limits, the mesh over plain map snapshots (and
// one real model), and the AGG renderer drawing into an image.
#include "app/graphs/MapGraphState.h"
#include "app/graphs/MapMeshAgg.h"
#include "app/graphs/MapRendererAgg.h"

#include "app/calmodel/testsupport/MapFixture.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace korr;

namespace map_renderer_test {

// A map of the size with values v(r, c) and breakpoints 0, 1, 2, ...
MapSurface surface(unsigned columns, unsigned rows,
                   const std::function<double(unsigned, unsigned)>& value)
{
    // Fills the snapshot row by row and derives its range from the values it wrote. At least one
    // cell is needed: with no rows or columns the minimum would stay 1e300 and the maximum -1e300.
    MapSurface s;
    s.rows = rows;
    s.columns = columns;
    s.values.resize(std::size_t(rows) * columns);
    double lo = 1e300, hi = -1e300;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            const double v = value(r, c);
            // Row by row storage: in a map of 3 columns, row 1, column 2 lands at index 1 x 3 + 2
            // = 5.
            s.values[std::size_t(r) * columns + c] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // The range is exactly that of the data, so a constant function gives equal ends. Tests that
    // need a wider range overwrite both fields afterwards.
    s.minimum = lo;
    s.maximum = hi;
    for (unsigned c = 0; c < columns; ++c)
        s.xBreakpoints.push_back(c);
    for (unsigned r = 0; r < rows; ++r)
        s.yBreakpoints.push_back(r);
    return s;
}

// ---- State and parameters ----

TEST(MapGraphState, ResetCameraGivesTheDefaultTranslationAndRotation)
{
    MapGraphState state;
    // Values that differ from the defaults go in first, so the checks below can only pass if
    // resetCamera really writes all three members.
    state.translation = {1, 1, 1};
    state.rotation.fill(0.5f);
    state.modelMatrix[12] = 7.0f;
    state.resetCamera();
    EXPECT_EQ(state.translation, (std::array<float, 3>{3.0f, 2.0f, -55.0f}));
    EXPECT_EQ(state.rotation, MapGraphState::defaultRotation());
    EXPECT_FLOAT_EQ(state.rotation[0], 0.78290701f);
    EXPECT_FLOAT_EQ(state.rotation[8], 0.41423899f);
    // The model matrix is the rotation, column by column, with no pan.
    EXPECT_FLOAT_EQ(state.modelMatrix[1], state.rotation[1]);
    // The second column starts at index 4 in the 4 x 4 matrix but at index 3 in the 3 x 3
    // rotation, as their columns are 4 and 3 numbers long.
    EXPECT_FLOAT_EQ(state.modelMatrix[4], state.rotation[3]);
    // Index 12 is the x of the translation column and held 7 before the reset, so a stale pan
    // would show here.
    EXPECT_FLOAT_EQ(state.modelMatrix[12], 0.0f);
    EXPECT_FLOAT_EQ(state.modelMatrix[15], 1.0f);
}

TEST(MapGraphState, DefaultsOfTheSwitchesAndTheColourKeys)
{
    MapGraphState state;
    int on = 0;
    std::set<std::string> names;
    for (int i = 0; i < kMapRenderOptionCount; ++i) {
        on += state.option(i) ? 1 : 0;
        names.insert(mapRenderOptionName(i));
    }
    // The set drops duplicates, so 20 entries mean 20 different names, belonging to indexes 0 to
    // 19.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(on, 14);
    EXPECT_TRUE(state.option(RenderShowEcuPosition));
    EXPECT_FALSE(state.option(RenderTrailsOnFill));
    EXPECT_FALSE(state.option(RenderBoundingBox));
    EXPECT_STREQ(mapRenderOptionName(19), "trails_on_fill");
    std::set<std::string> keys;
    for (int i = 0; i < kMapColourCount; ++i)
        keys.insert(mapColourKey(i));
    EXPECT_EQ(keys.size(), 14u);
    EXPECT_STREQ(mapColourKey(MapColourBackground), "Preferences/MapGraphBackground");
    EXPECT_STREQ(mapColourProperty(MapColourWireframeSelectedNoTexture),
                 "colour_wire_selected_no_texture");
    // A colour without a property name gives null, so a caller must test the result before using
    // it as a string.
    EXPECT_EQ(mapColourProperty(MapColourAxisLine), nullptr);
    EXPECT_DOUBLE_EQ(state.xRange, 20.0);
    EXPECT_EQ(state.decimalPlaces[2], -1);
}

TEST(MapParameter, NormalisedValuesStepsAndTexts)
{
    MapParameters p;
    fillMapParameters(p);
    std::set<std::string> names;
    for (const MapParameter& parameter : p)
        names.insert(parameter.name.utf8_string());
    EXPECT_EQ(names.size(), 15u) << "every parameter is saved under a name of its own";
    EXPECT_EQ(p[1].label, String("Light1 Y"));
    EXPECT_EQ(p[1].name, String("light1y"));
    // "Light1 Z" at 1.0 is 40; "Light0 Ambient" at 0.5 is 0.
    EXPECT_DOUBLE_EQ(p[2].fromNormalised(1.0), 40.0);
    EXPECT_DOUBLE_EQ(p[3].fromNormalised(0.5), 0.0);
    // One knob step is a tenth of the scale.
    const auto step = [](const MapParameter& m) {
        // Goes the way of a knob: to the normalised value, 0.1 further, and back to the
        // parameter's own unit. A step of 4 thus means a span of 40 for p[0], and a step of 0.2 a
        // span of 2 for p[11].
        return m.fromNormalised(m.normalised() + 0.1) - m.value;
    };
    EXPECT_NEAR(step(p[0]), 4.0, 1e-12);
    EXPECT_NEAR(step(p[11]), 0.2, 1e-12);
    // A parameter of no span: 0, not a division by zero.
    MapParameter flat;
    flat.scale = 0.0;
    flat.value = 3.0;
    // NaN compares unequal to everything, so this exact comparison also fails if the division by
    // the zero scale were carried out.
    EXPECT_EQ(flat.normalised(), 0.0);
    EXPECT_EQ(mapParameterText(0.1234567), String("0.123457"));
    EXPECT_EQ(mapParameterText(40.0), String("40"));
    // Rounded to six decimals this is a negative zero. The text must lose the minus sign along
    // with the trailing zeros, or "-0" would be shown.
    EXPECT_EQ(mapParameterText(-0.0000001), String("0"));
}

TEST(MapGraphLayout, LayoutNumbersAreHeldToTheirLimits)
{
    MapGraphState state;
    // Mixes the kinds of bad input: not a number, infinite, finite but too large or too small, and
    // mode numbers that do not exist. The values m10 and y are good and must come through
    // unchanged.
    const String xml(L"<graph><rotation><m00>nan</m00><m10>0.5</m10></rotation>"
                     L"<translation><x>inf</x><y>1</y><z>-900</z></translation>"
                     L"<x_range>1e9</x_range><y_range>-4</y_range><z_range>nan</z_range>"
                     L"<colour_mode>77</colour_mode><x_scale_mode>9</x_scale_mode>"
                     L"<fill>false</fill></graph>");
    ArchiveXml in(ArchiveRead);
    in.readFromString(xml);
    MapGraphLayout layout = MapGraphLayout::of(state);
    {
        // The element is open for this scope only, so the camera is read inside the graph element
        // and reading has ended before the layout is applied.
        ArchiveElement root(L"graph", in);
        layout.serializeCamera(in);
    }
    layout.applyTo(state);
    // A number that is not finite gives way to the default of that one entry; its neighbour m10
    // keeps the 0.5 that was read.
    EXPECT_FLOAT_EQ(state.rotation[0], MapGraphState::defaultRotation()[0]);
    // m10 is row 1, column 0. The rotation is stored column by column, so it belongs at index 1,
    // not 3.
    EXPECT_FLOAT_EQ(state.rotation[1], 0.5f);
    EXPECT_FLOAT_EQ(state.translation[0], 3.0f);
    EXPECT_FLOAT_EQ(state.translation[1], 1.0f);
    // A finite number beyond the limit is moved to the limit, not replaced by the default: -900
    // becomes -163, while the infinite x above became 3.
    EXPECT_FLOAT_EQ(state.translation[2], -163.0f);
    // The ranges and modes are checked on the static helpers directly, with the same raw numbers
    // as in the XML.
    EXPECT_DOUBLE_EQ(MapGraphLayout::heldRange(1e9, 20.0), 200.0);
    EXPECT_DOUBLE_EQ(MapGraphLayout::heldRange(-4.0, 20.0), 0.0);
    // The second argument is the fallback for a value that is not a number; the finite 1e9 and -4
    // above went to the ends 200 and 0 instead.
    EXPECT_DOUBLE_EQ(MapGraphLayout::heldRange(std::nan(""), 20.0), 20.0);
    EXPECT_EQ(MapGraphLayout::heldColourMode(77, 2), 2);
    // An unknown scale mode becomes ScaleFit, while 2 is a known mode and passes unchanged.
    EXPECT_EQ(MapGraphLayout::heldScaleMode(9), int(ScaleFit));
    EXPECT_EQ(MapGraphLayout::heldScaleMode(2), int(ScaleEvenSpace));
    // The matrix is derived from the rotation, so a single NaN let through would spread into the
    // transform of every point.
    for (float v : state.modelMatrix)
        EXPECT_TRUE(std::isfinite(v));
}

// ---- Mesh ----

TEST(MapMeshAgg, CoordinatesByScaleMode)
{
    MapGraphState state;
    state.xRange = 40.0;
    MapMeshAgg mesh(state);
    // The mesh reads the mode from the shared state when it builds, so the mode has to be set
    // before setSurface or be followed by rebuild.
    state.xScaleMode = ScaleFit;
    mesh.setSurface(surface(4, 2, [](unsigned r, unsigned c) { return double(r + c); }));
    // Column j lies at (j - 4 / 2) / 4 of the range: -20, -10, 0 and 10 for a range of 40. The
    // last column stops one step short of the positive end.
    const float fit[4] = {-0.5f, -0.25f, 0.0f, 0.25f};
    for (unsigned j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(mesh.vertex(j, 0).x, fit[j] * 40.0f) << j;
    state.xScaleMode = ScaleEvenSpace;
    // Changing the mode alone moves no vertex. The rebuild keeps the surface and places the
    // columns one unit apart, at j - 2, whatever the range is.
    mesh.rebuild();
    for (unsigned j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(mesh.vertex(j, 0).x, float(j) - 2.0f) << j;
    // By breakpoint value: uneven breakpoints give uneven lines.
    MapSurface uneven = surface(3, 2, [](unsigned, unsigned c) { return double(c); });
    // The middle breakpoint is a quarter of the way from 0 to 4, so its line is at (0.25 - 0.5) x
    // 40 = -10.
    uneven.xBreakpoints = {0, 1, 4};
    state.xScaleMode = ScaleDefault;
    mesh.setSurface(uneven);
    EXPECT_FLOAT_EQ(mesh.vertex(0, 0).x, -20.0f);
    EXPECT_FLOAT_EQ(mesh.vertex(1, 0).x, -10.0f);
    EXPECT_FLOAT_EQ(mesh.vertex(2, 0).x, 20.0f);
}

TEST(MapMeshAgg, RowsAreInvertedAndEqualEndsLieFlatAtTheCentre)
{
    MapGraphState state;
    MapMeshAgg mesh(state);
    // The tens digit of a value is its model row and the units digit its column, so a wrong row or
    // swapped indexes can be read off the number.
    mesh.setSurface(surface(3, 2, [](unsigned r, unsigned c) { return r * 10.0 + c; }));
    // Mesh row 0 shows the model's last row.
    EXPECT_DOUBLE_EQ(mesh.siteValue(2, 0), 12.0);
    EXPECT_DOUBLE_EQ(mesh.siteValue(2, 1), 2.0);
    // The range 0 to 12 maps to heights -10 to 10. The largest value, 12, is in the model's last
    // row and so in mesh row 0.
    EXPECT_FLOAT_EQ(mesh.vertex(2, 0).z, 10.0f);
    EXPECT_FLOAT_EQ(mesh.vertex(0, 1).z, -10.0f);
    // The colour value stops short of 0 and 1: the ends of the range take 0.01 and 0.99.
    EXPECT_FLOAT_EQ(mesh.vertex(2, 0).colour, 0.99f);
    EXPECT_FLOAT_EQ(mesh.vertex(0, 1).colour, 0.01f);

    // Equal range ends and equal breakpoints: flat at mid height, at the
    // centre, colour 0.01, nothing undefined.
    MapSurface flat = surface(3, 2, [](unsigned, unsigned) { return 5.0; });
    flat.xBreakpoints = {7, 7, 7};
    mesh.setSurface(flat);
    for (const MeshVertex& v : mesh.vertices()) {
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.colour, 0.01f);
        // The y breakpoints still differ, so y is only required to be finite, not zero.
        EXPECT_TRUE(std::isfinite(v.y));
    }
}

TEST(MapMeshAgg, BilinearPointsBeyondTheEdges)
{
    MapGraphState state;
    state.xScaleMode = ScaleEvenSpace;
    MapMeshAgg mesh(state);
    mesh.setSurface(surface(3, 2, [](unsigned, unsigned c) { return double(c); }));
    // The two ends behave differently: past the last column the point is held at that column,
    // while before the first it runs on by the cell's own slope, half a unit for -0.5.
    EXPECT_FLOAT_EQ(mesh.bilinearPoint(2.5, 0).x, mesh.vertex(2, 0).x);
    EXPECT_FLOAT_EQ(mesh.bilinearPoint(-0.5, 0).x, mesh.vertex(0, 0).x - 0.5f);
    EXPECT_FLOAT_EQ(mesh.bilinearPoint(1.5, 0).z, (mesh.vertex(1, 0).z + mesh.vertex(2, 0).z) / 2);
}

TEST(MapMeshAgg, SnapshotOfARealModel)
{
    editors_test::MapFixture f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            f.mapModel->setScaled(vellora::Var::ofDouble(r * 4 + c), f.mapModel->makeIndex(r, c),
                                  2);
    const MapSurface s = surfaceOf(*f.mapModel, nullptr, true);
    ASSERT_EQ(s.columns, 4u);
    ASSERT_EQ(s.rows, 3u);
    // This test writes only cell values, so the breakpoints on both axes are those the fixture's
    // model already has.
    EXPECT_EQ(s.xBreakpoints, (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(s.yBreakpoints, (std::vector<double>{0, 100, 200}));
    // The cells count up from 0 to 11 row by row, so the last one, 2 x 4 + 3 = 11, shows that rows
    // and columns are not swapped.
    EXPECT_DOUBLE_EQ(s.value(2, 3), 11.0);
    EXPECT_EQ(s.siteColours.size(), 12u);
}

// ---- Renderer ----

struct RenderFixture : ::testing::Test
{
    // The declaration order matters: the mesh is built on the state, and the renderer on both, so
    // each must come after what it refers to.
    MapGraphState state;
    MapMeshAgg mesh{state};
    MapRendererAgg renderer{state, mesh};
    MapImage image;

    void SetUp() override
    {
        // With invalid axes a render adds a warning text; tests that want it clear this flag
        // themselves.
        state.axesValid = true;
        // A plain view from above: no rotation.
        state.rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        state.translation = {0, 0, -55};
        // Assigning the rotation leaves the model matrix as it was, so a test that writes the
        // rotation must call this again before rendering. A new translation needs no such call.
        state.deriveModelMatrix();
    }
    // Puts the live position at a fractional site index: x = 3.5 becomes index 3 and fraction 0.5.
    // Using floor keeps the fraction from 0 to below 1 for negative positions too: -0.5 becomes -1
    // and 0.5. The context is read, changed and set back, so its other fields survive.
    void online(double x, double y)
    {
        MapRenderContext context = renderer.context();
        context.online = true;
        renderer.setContext(context);
        state.liveIndex[0] = int(std::floor(x));
        state.liveFraction[0] = x - std::floor(x);
        state.liveIndex[1] = int(std::floor(y));
        state.liveFraction[1] = y - std::floor(y);
    }
    // Counts in the list left by the last render, so it must be called after one.
    int count(MapPrimitiveKind kind) const
    {
        int n = 0;
        for (const MapPrimitive& p : renderer.primitives())
            n += p.kind == kind ? 1 : 0;
        return n;
    }
};

TEST_F(RenderFixture, ATwoByTwoMapIsOneQuadFourEdgesAndAMarker)
{
    mesh.setSurface(surface(2, 2, [](unsigned r, unsigned c) { return double(r + c); }));
    // The marker needs a live position; without this call the frame would hold only the quad and
    // its edges.
    online(0, 0);
    renderer.render(200, 150, &image);
    EXPECT_EQ(count(MapPrimitiveKind::Quad), 1);
    EXPECT_EQ(count(MapPrimitiveKind::Edge), 4);
    EXPECT_EQ(count(MapPrimitiveKind::Marker), 1);
    // Each edge sorts after its quad.
    const auto& order = renderer.drawOrder();
    // The draw order holds indexes into the primitive list. Here 0 is the quad and 1 to 4 are its
    // edges, which would be painted over if they came first.
    const auto position = [&](std::uint32_t i) {
        return std::find(order.begin(), order.end(), i) - order.begin();
    };
    for (std::uint32_t i = 1; i < 5; ++i)
        EXPECT_GT(position(i), position(0));
    state.option(RenderShowEcuPosition);
    state.options[RenderShowEcuPosition] = false;
    renderer.render(200, 150, &image);
    EXPECT_EQ(count(MapPrimitiveKind::Marker), 0);
}

TEST_F(RenderFixture, TheViewMatrixIsViewportPerspectiveTranslationModel)
{
    mesh.setSurface(surface(2, 2, [](unsigned, unsigned) { return 0.0; }));
    // The transform depends on the image size and the camera of a render, so the frame has to be
    // drawn before points are asked for.
    renderer.render(400, 200, &image);
    // The origin lies on the axis of view: the image's centre, depth of a
    // point 55 in front.
    const ScreenPoint centre = renderer.transform(0, 0, 0);
    EXPECT_NEAR(centre.x, 200.0f, 1e-3);
    EXPECT_NEAR(centre.y, 100.0f, 1e-3);
    const float f = 500.0f, n = 1.0f, z = -55.0f;
    // The usual perspective depth for near plane 1 and far plane 500. At z = -55 it is (55.220 -
    // 2.004) / 55, about 0.9676.
    const float depth = (-(f + n) / (f - n) * z - 2 * f * n / (f - n)) / -z;
    EXPECT_NEAR(centre.depth, depth, 1e-5);
    // A point 1 up at distance 55 is tan(15 deg) x 55 from the top-to-centre
    // half height away.
    const ScreenPoint up = renderer.transform(0, 1, 0);
    // 15 degrees is half the vertical field of view. Half the image height, 100 pixels, shows
    // 0.268 x 55 = 14.7 units, so one unit is about 6.8 pixels.
    EXPECT_NEAR(100.0f - up.y, 100.0f / (std::tan(float(M_PI) / 12.0f) * 55.0f), 1e-2);
    EXPECT_LT(up.y, centre.y) << "y grows downwards on the screen";
}

TEST_F(RenderFixture, FarCellsAreDrawnBeforeNearOnes)
{
    mesh.setSurface(surface(3, 3, [](unsigned r, unsigned c) { return double(r * c); }));
    // Tilted: the rows run away from the eye.
    const float a = 1.0f;
    // A turn by 1 radian about the x axis, written column by column: the second column is (0, cos,
    // sin) and the third (0, -sin, cos).
    state.rotation = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    state.deriveModelMatrix();
    renderer.render(300, 300, &image);
    const auto& prims = renderer.primitives();
    const auto& order = renderer.drawOrder();
    // Later primitives cover earlier ones, so depth may not increase along the order. Equal depths
    // are allowed in either order.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_GE(prims[order[i - 1]].depth, prims[order[i]].depth);
}

TEST_F(RenderFixture, MarkerColourByTheDistanceToASite)
{
    mesh.setSurface(surface(4, 4, [](unsigned r, unsigned c) { return double(r + c); }));
    // The y position stays on a site, so x alone sets the distance: 0 is green, 0.2 yellow and 0.3
    // red.
    const struct
    {
        double x;
        ColourRgba colour;
    } cases[] = {{1.0, {0, 204, 0, 255}}, {1.2, {204, 204, 0, 255}}, {1.3, {204, 0, 0, 255}}};
    for (const auto& c : cases) {
        online(c.x, 1.0);
        renderer.render(200, 200, &image);
        // Checked first and fatally, since the marker colour says something only when the live
        // position was accepted.
        ASSERT_TRUE(renderer.liveValid());
        EXPECT_EQ(renderer.markerColour(), c.colour) << c.x;
    }
}

TEST_F(RenderFixture, ColourModeSolidFillsWithTheFillColour)
{
    mesh.setSurface(surface(2, 2, [](unsigned r, unsigned c) { return double(r * 2 + c); }));
    state.options[RenderShowAxes] = false;
    state.colourMode = ColourGraphSolid;
    state.colours[MapColourFill] = ColourRgba{10, 200, 30, 255};
    renderer.render(200, 200, &image);
    // The four corners have different values, so an exact match shows that solid mode ignores the
    // gradient and leaves the fill colour unchanged.
    EXPECT_EQ(image.at(100, 100), (ColourRgba{10, 200, 30, 255}));
}

TEST_F(RenderFixture, APixelInsideAQuadHasItsGradientColour)
{
    // One cell whose corners all have the same colour value take the
    // table's colour of it.
    MapSurface s = surface(2, 2, [](unsigned, unsigned) { return 1.0; });
    // The helper gives a constant map equal range ends, which would yield colour 0.01. Widening
    // the range to 0 to 2 puts the value 1 at 0.5.
    s.minimum = 0.0;
    s.maximum = 2.0;
    mesh.setSurface(s);
    state.options[RenderShowAxes] = false;
    renderer.render(200, 200, &image);
    const ColourRgba expected = renderer.tableColour(0.5f, false);
    const ColourRgba got = image.at(100, 100);
    EXPECT_NEAR(got.red, expected.red, 2);
    EXPECT_NEAR(got.green, expected.green, 2);
    EXPECT_NEAR(got.blue, expected.blue, 2);
    // A sloped cell: at the cell's centre on screen (the mean of its
    // corners) the blend of its sides.
    mesh.setSurface(surface(2, 2, [](unsigned, unsigned c) { return double(c); }));
    renderer.render(200, 200, &image);
    const ColourRgba mid = renderer.tableColour(0.5f, false);
    float cx = 0, cy = 0;
    for (const ScreenPoint& p : renderer.screenPoints()) {
        cx += p.x / 4;
        cy += p.y / 4;
    }
    // The coordinates are cut to whole pixels, so the sample is close to the centre but not on it.
    // On a sloped cell that shifts the colour, hence a wider tolerance than for the even cell
    // above.
    const ColourRgba at = image.at(int(cx), int(cy));
    EXPECT_NEAR(at.red, mid.red, 12);
    EXPECT_NEAR(at.green, mid.green, 12);
    EXPECT_NEAR(at.blue, mid.blue, 12);
}

TEST_F(RenderFixture, ATrailEdgeIsHalfRed)
{
    mesh.setSurface(surface(2, 2, [](unsigned, unsigned) { return 0.0; }));
    // This callback takes the column first, while the surface callback takes the row first. Its
    // row counts mesh rows, as the edge sampled below is in mesh row 0.
    mesh.refreshTrails(
        [](unsigned column, unsigned row) { return column == 0 && row == 0 ? 0.5f : 0.05f; });
    MapRenderContext context = renderer.context();
    context.trailsShown = true;
    renderer.setContext(context);
    state.options[RenderShowAxes] = false;
    state.colourMode = ColourGraphSolid;
    // Black fill and a blue wireframe leave the trail as the only source of red on the edge.
    state.colours[MapColourFill] = ColourRgba{0, 0, 0, 255};
    state.colours[MapColourWireframe] = ColourRgba{0, 0, 255, 255};
    renderer.render(400, 400, &image);
    // The first row edge (mesh row 0, columns 0 to 1).
    const ScreenPoint a = renderer.screenPoints()[0];
    const ScreenPoint b = renderer.screenPoints()[1];
    // Reads the pixel at fraction t of the edge. The samples at 0.25 and 0.75 stay clear of both
    // the corners and the middle, where red gives way to blue.
    const auto sample = [&](float t) {
        return image.at(int(std::lround(a.x + (b.x - a.x) * t)),
                        int(std::lround(a.y + (b.y - a.y) * t)));
    };
    // A 1-pixel anti-aliased line covers a pixel partly: compare channels.
    EXPECT_GT(sample(0.25f).red, 40);
    EXPECT_GT(sample(0.25f).red, sample(0.25f).blue);
    EXPECT_GT(sample(0.75f).blue, 40);
    EXPECT_GT(sample(0.75f).blue, sample(0.75f).red);
}

TEST_F(RenderFixture, NoArrayGrowsAfterTheFirstFrame)
{
    mesh.setSurface(surface(16, 16, [](unsigned r, unsigned c) { return double(r * c); }));
    // The live marker, the percent preview and a selection are all switched on before the first
    // frame, so that the arrays they need have grown by the time the count is taken.
    online(3.5, 2.5);
    state.percentPreview = true;
    state.selection.resize(16, 16);
    state.selection.select(ModelIndex(2, 2));
    renderer.render(320, 240, &image);
    const int first = renderer.growths();
    EXPECT_GE(first, 1);
    for (int i = 0; i < 3; ++i)
        renderer.render(320, 240, &image);
    EXPECT_EQ(renderer.growths(), first);
}

TEST_F(RenderFixture, MapsBeyondSixteenBitIndexesAreDrawnWhole)
{
    // 256 x 256 sites: vertex indexes above 32767, primitives above 65535.
    mesh.setSurface(surface(256, 256, [](unsigned r, unsigned c) { return double(r ^ c); }));
    state.options[RenderShowAxes] = false;
    renderer.render(320, 240, &image);
    const auto& prims = renderer.primitives();
    // 65025 quads, then 256 x 255 edges in each direction, together 195585. There is no marker, as
    // the fixture is not online here.
    EXPECT_EQ(prims.size(), 255u * 255u + 256u * 255u * 2u);
    std::int32_t largest = 0;
    for (const MapPrimitive& p : prims) {
        // A vertex index squeezed into 16 signed bits would turn negative from 32768 on, which
        // this check catches.
        ASSERT_GE(p.a, 0);
        largest = std::max(largest, p.c);
    }
    EXPECT_EQ(largest, 256 * 256 - 1);
    // Marks each primitive that the draw order names. An index cut to 16 bits would never reach
    // those above 65535, and their marks would stay 0.
    std::vector<char> seen(prims.size(), 0);
    for (std::uint32_t i : renderer.drawOrder())
        seen[i] = 1;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(prims.size()));
}

TEST_F(RenderFixture, FarOffTrianglesAreCulled)
{
    // The camera inside the surface: cells reach thousands of pixels out.
    state.xRange = state.yRange = 200.0;
    // Built after the ranges are set, because the mesh takes them in while building; the later
    // changes of translation need no rebuild.
    mesh.setSurface(surface(2, 2, [](unsigned, unsigned) { return 0.0; }));
    // At distance 7 a unit is 50 / (0.268 x 7), about 26.7 pixels, so corners 100 units out lie
    // some 2670 pixels from the centre. At 163 they are only about 114 pixels away, which still
    // covers the whole image.
    state.translation = {0, 0, -7};
    state.options[RenderShowAxes] = false;
    state.colourMode = ColourGraphSolid;
    state.colours[MapColourFill] = ColourRgba{1, 2, 3, 255};
    renderer.render(100, 100, &image);
    // The cell is thousands of pixels wide on screen and skipped: the
    // background shows. Seen from farther it is drawn.
    EXPECT_EQ(image.at(50, 50), state.colour(MapColourBackground));
    state.translation = {0, 0, -163};
    renderer.render(100, 100, &image);
    EXPECT_EQ(image.at(50, 50), (ColourRgba{1, 2, 3, 255}));
}

TEST(MapRendererAgg, DeclutteringOrder)
{
    const auto order = [](int n) {
        return MapRendererAgg::declutter(
            n, [](int) { return true; }, [](int) {});
    };
    const std::vector<int> fourteen = order(14);
    ASSERT_EQ(fourteen.size(), 14u);
    EXPECT_EQ(fourteen[0], 0);
    EXPECT_EQ(fourteen[1], 10);
    EXPECT_EQ(fourteen[2], 5);
    // The first batch goes in steps of 8 (0, 8, 16) and the second fills the middles of the gaps
    // (4, 12), so the labels stay evenly spread wherever the sequence ends.
    const std::vector<int> seventeen = order(17);
    EXPECT_EQ((std::vector<int>(seventeen.begin(), seventeen.begin() + 5)),
              (std::vector<int>{0, 8, 16, 4, 12}));
    // A batch that does not fit ends the axis: only what came before stays.
    const std::vector<int> limited = MapRendererAgg::declutter(
        17, [](int k) { return k % 4 == 0; }, [](int) {});
    // The predicate accepts just the multiples of 4, which below 17 are the first two batches. The
    // first index off that grid ends the sequence.
    EXPECT_EQ(limited, (std::vector<int>{0, 8, 16, 4, 12}));
}

TEST(MapRendererAgg, PercentText)
{
    // The input is a fraction: 0.125 is shown as 12.50 percent. A gain gets a plus sign, and zero
    // gets no sign.
    EXPECT_EQ(MapRendererAgg::percentText(0.125), String("+12.50%"));
    EXPECT_EQ(MapRendererAgg::percentText(-0.03), String("-3.00%"));
    EXPECT_EQ(MapRendererAgg::percentText(0.0), String("0.00%"));
}

TEST_F(RenderFixture, TheLabelledXAxisMovesWhenTurnedHalfRound)
{
    // The largest value is 3 + 4 = 7, the bound for the z labels at the end of this test.
    mesh.setSurface(surface(5, 4, [](unsigned r, unsigned c) { return double(r + c); }));
    MapRenderContext context = renderer.context();
    // Adding 100 per axis keeps the axes apart: x labels read 0 to 4 and y labels 100 to 103.
    context.axisText = [](int axis, int i) { return String(std::to_string(axis * 100 + i)); };
    context.valueText = [](double v) { return String(std::to_string(int(v))); };
    renderer.setContext(context);
    state.resetCamera();
    // Renders afresh with the current camera and gives the height of the first text "0", or -1 if
    // there is none. The checks for at least 0 below keep a missing label from counting as a move.
    const auto xLabelY = [&] {
        renderer.render(600, 400, &image);
        for (const MapText& t : renderer.texts())
            if (t.text == String("0"))
                return t.y;
        return -1;
    };
    const int before = xLabelY();
    // Half a turn about the vertical (the box's z axis).
    for (int i = 0; i < 9; ++i) {
        const std::array<float, 9> r = state.rotation;
        // rotation x Rz(pi)
        std::array<float, 9> out = r;
        // Half a turn about z is the diagonal matrix (-1, -1, 1). Multiplied from the right it
        // negates the first two columns and leaves the third, which the copy already holds.
        for (int row = 0; row < 3; ++row) {
            out[0 * 3 + row] = -r[0 * 3 + row];
            out[1 * 3 + row] = -r[1 * 3 + row];
        }
        state.rotation = out;
        break;
    }
    state.deriveModelMatrix();
    const int after = xLabelY();
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    EXPECT_GT(std::abs(after - before), 20) << before << " " << after;
    // z values above the maximum are never labelled.
    for (const MapText& t : renderer.texts())
        if (t.colour == state.colour(MapColourTextZ))
            EXPECT_LE(std::stoi(t.text.utf8_string()), 7);
}

TEST_F(RenderFixture, OverlayTextsWhereTheyBelong)
{
    mesh.setSurface(surface(3, 3, [](unsigned r, unsigned c) { return double(r + c); }));
    MapRenderContext context = renderer.context();
    context.axisNames[0] = String("RPM");
    context.axisUnits[0] = String("rpm");
    // A fixed line height makes the text positions below computable without measuring a font.
    context.lineHeight = 13;
    renderer.setContext(context);
    state.axesValid = false;
    state.percentPreview = true;
    state.percentChange = 0.2;
    renderer.render(400, 300, &image);
    // Gives a pointer into the renderer's own text list, or null. A new render refills that list,
    // so texts are looked up again after each one.
    const auto find = [&](const String& text) -> const MapText* {
        for (const MapText& t : renderer.texts())
            if (t.text == text)
                return &t;
        return nullptr;
    };
    const MapText* legend = find(String("x: RPM [rpm]"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->align, MapText::Right);
    EXPECT_EQ(legend->x, 397);
    // A line takes 16 pixels, the height 13 plus a gap of 3. The x legend is three lines above the
    // bottom, at 300 - 48 = 252.
    EXPECT_EQ(legend->y, 300 - 3 * 16);
    const MapText* warning = find(String("Warning: Axes are not valid (not monotonic)."));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->x, 1);
    EXPECT_EQ(warning->y, 300 - 6 - 13);
    EXPECT_EQ(warning->colour, (ColourRgba{255, 0, 0, 255}));
    // The banner is amber, darker on a light background.
    struct Case
    {
        ColourRgba background;
        ColourRgba banner;
    };
    for (const Case& c : {Case{{36, 38, 46, 255}, {247, 206, 0, 255}},
                          Case{{250, 250, 250, 255}, {160, 100, 0, 255}}}) {
        // The colour is read at render time, so the same renderer picks the banner's shade anew
        // for each background.
        state.colours[MapColourBackground] = c.background;
        renderer.render(400, 300, &image);
        const MapText* banner = find(String("Percent Change: +20.00%"));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->colour, c.banner);
    }
}

} // namespace map_renderer_test

namespace map_renderer_test {

TEST_F(RenderFixture, TrailRowsShowRedOnTheGradientSurface)
{
    mesh.setSurface(surface(16, 16, [](unsigned r, unsigned c) { return double(r * 3 + c); }));
    // Seven neighbouring sites of one row carry a strong trail and the rest none, which gives a
    // short red line across the surface.
    mesh.refreshTrails([](unsigned column, unsigned row) {
        return row == 8 && column >= 3 && column <= 9 ? 0.8f : 0.0f;
    });
    MapRenderContext context = renderer.context();
    context.trailsShown = true;
    renderer.setContext(context);
    state.resetCamera();
    renderer.render(720, 520, &image);
    int red = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 80; x < image.width; ++x) {
            const ColourRgba c = image.at(x, y);
            // Adds 1 for a pixel that is clearly red: bright enough, and at least 51 above both
            // green and blue, so yellow or pale pixels do not count.
            red += c.red > 110 && c.red > c.green + 50 && c.red > c.blue + 50;
        }
    EXPECT_GT(red, 20);
}

} // namespace map_renderer_test
