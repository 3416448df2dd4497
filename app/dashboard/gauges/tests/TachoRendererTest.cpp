// The tachometer's renderer without an input: its limits, the needle's
// angle, the value texts, the setters and their change signal, the
// thresholds handed to the painter, its property tree and stored form, the
// link to the document's style and the two layers it draws.
#include "app/dashboard/gauges/TachoRenderer.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/PresetGradients.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace tacho_renderer_test {

using korr::String;
using txcore::TachoRenderer;
using txcore::TachoSetting;
using vellora::Var;

// For the expected angles: the tables are in degrees, while valueAngle() answers in radians.
constexpr double kPi = std::numbers::pi;

// A renderer with no input and limits of 0 to 8000, watched by two counters: `changes` for its
// change signal and `modified` for the hook that marks the layout as modified. Tests set values on
// the renderer or its style and compare the counters, the computed angles and texts, or the
// painted pixels.
class TachoRendererTest : public ::testing::Test
{
protected:
    TachoRendererTest()
    {
        korr::gui::wx::addPresetGradients();
        renderer.changed.connect([this] { ++changes; });
        renderer.setModifiedHook([this] { ++modified; });
        renderer.setMinimum(Var::ofDouble(0));
        renderer.setMaximum(Var::ofDouble(8000));
        // Setting the limits above has already been counted, so both counters restart here and the
        // tests count from zero.
        changes = modified = 0;
    }
    // Declared before the renderer, so it is created first and destroyed last.
    korr::gui::wx::ProgramGraphicsScope graphics;
    TachoRenderer renderer{nullptr};
    int changes = 0;
    int modified = 0;
};

// The style's angles start at the bottom of the dial, so the device angle is the style's plus 90:
// 45 gives 135 and 315 gives 405. Between them the value's share of the limits decides: 4000 of
// 8000 is half of the 270 degrees, 135 + 135 = 270. With limits 100 to 0, the value 25 is three
// quarters of the way: 135 + 202.5 = 337.5. Equal limits leave no span to divide by, and the
// needle stays at the start.
TEST_F(TachoRendererTest, TheNeedleSweepsClockwiseFromLowerLeftOverTheTop)
{
    struct Case
    {
        double start, end, minimum, maximum, value, angleDegrees;
    };
    // Device angles: 90 is down, 180 left, 270 up, 360 right.
    const Case cases[] = {
        {45, 315, 0, 8000, 0, 135},    // lower left
        {45, 315, 0, 8000, 4000, 270}, // straight up
        {45, 315, 0, 8000, 8000, 405}, // lower right
        {45, 315, 0, 8000, 9500, 405}, // above the maximum: pinned
        {45, 315, 0, 8000, -100, 135}, // below the minimum: pinned
        {0, 360, 0, 100, 0, 90},       // a full circle from the bottom
        {0, 360, 0, 100, 50, 270},     //
        {45, 315, 100, 0, 25, 337.5},  // reversed: runs backwards
        {45, 315, 100, 0, 100, 135},   //
        {45, 315, 500, 500, 700, 135}, // equal limits: the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " v " << c.value);
        renderer.style().setReal(TachoSetting::StartAngle, c.start);
        renderer.style().setReal(TachoSetting::EndAngle, c.end);
        renderer.setMinimum(Var::ofDouble(c.minimum));
        renderer.setMaximum(Var::ofDouble(c.maximum));
        // The angle is not wrapped at 360: the lower right is 405, not 45, so it keeps growing
        // along the whole sweep.
        EXPECT_NEAR(renderer.valueAngle(Var::ofDouble(c.value)), c.angleDegrees * kPi / 180, 1e-9);
    }
}

// The multiplier changes only the numbers written at the ticks. The needle and the value text work
// with the raw value, so both are checked with unscaled numbers.
TEST_F(TachoRendererTest, TheMultiplierScalesTheTicksNotTheNeedle)
{
    renderer.setMultiplier(0.001);
    const txcore::TachoData data = renderer.data();
    const txcore::TachoLayout layout = txcore::layoutTacho(renderer.style(), data, 300, 300);
    // Eleven ticks make ten intervals. The scaled maximum is 8000 * 0.001 = 8, so each interval is
    // 0.8.
    ASSERT_EQ(layout.tickScale.count, 11);
    EXPECT_DOUBLE_EQ(layout.tickScale.value(0), 0.0);
    EXPECT_NEAR(layout.tickScale.value(1), 0.8, 1e-12);
    EXPECT_NEAR(layout.tickScale.value(10), 8.0, 1e-12);
    EXPECT_NEAR(renderer.valueAngle(Var::ofDouble(8000)), 405 * kPi / 180, 1e-9);
    EXPECT_EQ(renderer.formatValue(Var::ofDouble(4000), 0), String("4000"));
}

TEST_F(TachoRendererTest, ValueTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int decimals;
        const wchar_t* text;
    };
    // Values that are not finite have fixed texts, and the number of decimals plays no part in
    // them. 1234.5 and 2.125 are exact in binary, so the expected texts do not hang on a
    // representation error.
    for (const Case& c : {Case{std::nan(""), 2, L"NaN"}, Case{-inf, 2, L"-∞"}, Case{inf, 0, L"∞"},
                          Case{1234.5, 1, L"1234.5"}, Case{2.125, 0, L"2"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(renderer.formatValue(Var::ofDouble(c.value), c.decimals), String(c.text));
    }
}

// The running count: the new type makes 1, the two refused numbers add nothing, then the
// multiplier, the label and the first threshold list bring it to 4, and the style edit to 5.
TEST_F(TachoRendererTest, SettersAnnounceOnlyRealChanges)
{
    renderer.setMinimum(Var::ofDouble(0)); // the same type and payload
    EXPECT_EQ(changes, 0);
    // Limits are compared by type as well as number, so an integer 0 replaces a double 0 and is
    // announced.
    renderer.setMinimum(Var::ofInt32(0)); // same number, another type
    EXPECT_EQ(changes, 1);
    renderer.setMaximum(Var::ofDouble(std::nan("")));
    renderer.setMultiplier(std::numeric_limits<double>::infinity());
    EXPECT_EQ(changes, 1) << "numbers that are not finite are refused";
    // A refused number leaves the earlier one in place.
    EXPECT_DOUBLE_EQ(renderer.maximum().toDouble(), 8000);
    EXPECT_DOUBLE_EQ(renderer.multiplier(), 1.0);
    renderer.setMultiplier(0.001);
    renderer.setInnerLabel(String("x1000 rpm"));
    txcore::GaugeThresholdList list(1);
    list.front().minimum = 6500;
    list.front().maximum = 8000;
    renderer.setThresholds(list);
    // An equal list a second time: the count below includes only the first call.
    renderer.setThresholds(list);
    EXPECT_EQ(changes, 4);
    // Edited on the style, not through a setter, yet it has to reach the renderer's own signal.
    renderer.style().setInteger(TachoSetting::MajorTicks, 9);
    EXPECT_EQ(changes, 5);
    // The signal and the modified hook have kept pace through all of the steps above.
    EXPECT_EQ(modified, changes);
}

// Each setter given the value the renderer already holds: the limits and
// the thresholds count it as no change (neither the signal nor the layout's
// modified flag), the multiplier and the inner label announce it anyway.
TEST_F(TachoRendererTest, TheStoredValueAgainIsAChangeOnlyForMultiplierAndLabel)
{
    txcore::GaugeThresholdList bands(2);
    bands.front().maximum = 6500;
    bands.back().minimum = 6500;
    bands.back().maximum = 8000;
    struct Case
    {
        const char* what;
        std::function<void(TachoRenderer&)> set;
        int changes;
    };
    const Case cases[] = {
        {"the same maximum", [](TachoRenderer& r) { r.setMaximum(Var::ofDouble(8000)); }, 0},
        {"the same minimum", [](TachoRenderer& r) { r.setMinimum(Var::ofDouble(0)); }, 0},
        {"an integer 8000 over 8000.0", [](TachoRenderer& r) { r.setMaximum(Var::ofInt32(8000)); },
         1},
        {"the same multiplier", [](TachoRenderer& r) { r.setMultiplier(0.001); }, 1},
        {"the same inner label", [](TachoRenderer& r) { r.setInnerLabel(String("rpm")); }, 1},
        {"an equal threshold list",
         [bands](TachoRenderer& r) { r.setThresholds(txcore::GaugeThresholdList(bands)); }, 0},
        {"one band moved",
         [bands](TachoRenderer& r) {
             // The lambda's captured list is const, so the band is moved in a copy.
             txcore::GaugeThresholdList moved = bands;
             moved.back().minimum = 7000;
             r.setThresholds(moved);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh renderer for each case, filled with the stored values before the counters are
        // attached. Only the one call under test is counted.
        TachoRenderer r(nullptr);
        r.setMinimum(Var::ofDouble(0));
        r.setMaximum(Var::ofDouble(8000));
        r.setMultiplier(0.001);
        r.setInnerLabel(String("rpm"));
        r.setThresholds(bands);
        int emitted = 0;
        int flagged = 0;
        r.changed.connect([&] { ++emitted; });
        r.setModifiedHook([&] { ++flagged; });
        c.set(r);
        EXPECT_EQ(emitted, c.changes);
        EXPECT_EQ(flagged, c.changes);
    }
}

// With no input, data() falls back on what the renderer itself stores: its limits, label and
// thresholds. `live` is false, which is what dims the needle.
TEST_F(TachoRendererTest, WithoutAnInputTheStoredValuesAreShownAndTheNeedleIsDimmed)
{
    txcore::GaugeThresholdList list(2);
    list.front().minimum = 6000;
    list.front().maximum = 7000;
    list.back().minimum = 7000;
    list.back().maximum = 8000;
    // Only the second band gets a shading type; the first keeps its default, so the checks below
    // expect 0 for one and 1 for the other.
    list.back().shadingType = txcore::ShadingGradient;
    renderer.setThresholds(list);
    renderer.setInnerLabel(String("rpm"));
    const txcore::TachoData data = renderer.data();
    EXPECT_FALSE(data.live);
    EXPECT_TRUE(data.floatOutput);
    EXPECT_FALSE(data.hasSource);
    EXPECT_EQ(data.label, std::wstring(L"rpm"));
    EXPECT_DOUBLE_EQ(data.maximum.toDouble(), 8000);
    ASSERT_EQ(data.thresholds.size(), 2u);
    EXPECT_EQ(data.thresholds[0].shading, 0);
    EXPECT_EQ(data.thresholds[1].shading, 1);
    EXPECT_DOUBLE_EQ(data.thresholds[1].minimum, 7000);
    EXPECT_EQ(data.thresholds[0].colour, list.front().colour.value());
}

// Writes one renderer's properties to XML text and reads them into a second, untouched renderer.
// The same serialize() call serves both ways; the archive's mode decides the direction.
TEST_F(TachoRendererTest, ThePropertyTreeAndItsStoredForm)
{
    korr::PropertyModel model;
    renderer.defineProperties(model);
    // A default index stands for the root, so the loop sees the top-level rows only.
    const korr::ModelIndex root;
    std::vector<String> keys;
    for (int row = 0; row < model.rowCount(root); ++row)
        if (korr::Property* p = model.propertyAt(model.index(row, 0, root)))
            keys.push_back(p->id());
    // The min() matters when there are fewer than seven keys: a plain resize(7) would pad the list
    // with empty strings.
    keys.resize(std::min<std::size_t>(keys.size(), 7)); // then the categories
    const std::vector<String> expected = {String("show_value"),        String("minimum"),
                                          String("maximum"),           String("multiplier"),
                                          String("threshold_markers"), String("major_ticks"),
                                          String("minor_ticks")};
    EXPECT_EQ(keys, expected);

    renderer.setMinimum(Var::ofDouble(500));
    renderer.setMultiplier(0.001);
    renderer.setInnerLabel(String("x1000"));
    txcore::GaugeThresholdList list(1);
    list.front().maximum = 7000;
    renderer.setThresholds(list);
    renderer.style().setReal(TachoSetting::GlossOpacity, 0.25);
    // The braces below end the element before the text is taken, so the XML is complete by then.
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"tacho", out);
        model.serialize(out);
    }
    String text;
    out.writeToString(text, false);

    // Starts without the fixture's limits, so the 8000 expected below can only have come from the
    // text.
    TachoRenderer other(nullptr);
    korr::PropertyModel otherModel;
    other.defineProperties(otherModel);
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    // Has to carry the same name as the element that was written, or the properties would not be
    // found.
    korr::ArchiveElement element(L"tacho", in);
    otherModel.serialize(in);
    // isIdentical() compares the type too: the limit must come back as a double, not just as the
    // number 500.
    EXPECT_TRUE(other.minimum().isIdentical(Var::ofDouble(500))) << text.toUtf8();
    EXPECT_TRUE(other.maximum().isIdentical(Var::ofDouble(8000)));
    EXPECT_DOUBLE_EQ(other.multiplier(), 0.001);
    EXPECT_EQ(other.innerLabel(), String("x1000"));
    EXPECT_EQ(other.thresholds(), list);
    EXPECT_DOUBLE_EQ(other.style().real(TachoSetting::GlossOpacity), 0.25);
}

// Empty text is valid and means that no limit is set, which differs from text that cannot be read.
// "nan" counts as unreadable, in line with the setters refusing such numbers.
TEST_F(TachoRendererTest, LimitTextsReadAsValues)
{
    const txcore::RealVarPropertyPolicy policy;
    struct Case
    {
        const wchar_t* text;
        bool reads;
        double value;
        bool set;
    };
    for (const Case& c : {Case{L"", true, 0, false}, Case{L"7000", true, 7000, true},
                          Case{L" -2.5 ", true, -2.5, true}, Case{L"abc", false, 0, false},
                          Case{L"nan", false, 0, false}}) {
        SCOPED_TRACE(testing::Message() << String(c.text).toUtf8());
        // Starts as an integer 3 so that an output left untouched would show: empty text must make
        // it undefined, and a number must make it a double.
        Var out = Var::ofInt32(3);
        EXPECT_EQ(policy.fromText(String(c.text), out), c.reads);
        if (!c.reads)
            continue;
        EXPECT_EQ(out.isDefined(), c.set);
        if (c.set) {
            EXPECT_TRUE(out.isDouble());
            EXPECT_DOUBLE_EQ(out.toDouble(), c.value);
            // Surrounding blanks are not kept: " -2.5 " comes back as "-2.5".
            EXPECT_EQ(policy.toText(out), String(c.text).trimmed());
        }
    }
}

TEST_F(TachoRendererTest, ARendererFollowsTheDocumentStyleItIsGiven)
{
    // Declared before the renderer linked to it, so it outlives that renderer's pointer to it.
    txcore::TachoStyle document;
    document.setReal(TachoSetting::GlossOpacity, 0.5);
    TachoRenderer linked(nullptr, &document);
    EXPECT_EQ(linked.style().parent(), &document);
    int told = 0;
    linked.changed.connect([&told] { ++told; });
    // The linked style never set this value itself, so it reads the parent's.
    EXPECT_DOUBLE_EQ(linked.style().real(TachoSetting::GlossOpacity), 0.5);
    document.setReal(TachoSetting::GlossOpacity, 0.0);
    // Zero is a value like any other here and is not mistaken for "not set".
    EXPECT_DOUBLE_EQ(linked.style().real(TachoSetting::GlossOpacity), 0.0);
    // At least one signal is required; how many a single change sends is left open.
    EXPECT_GE(told, 1) << "a change of the document style redraws the gauge";
    // The fixture's renderer was given no document style, so its own style stands alone.
    EXPECT_EQ(renderer.style().parent(), nullptr);
}

TEST_F(TachoRendererTest, TheForegroundIsDrawnOverTheBackground)
{
    korr::gui::wx::AggCanvas background;
    korr::gui::wx::AggCanvas composed;
    renderer.paintBackground(background, 200, 200);
    // Takes the finished background as input and puts the result into a second canvas, which the
    // test never sized; its width of 200 comes from the background.
    renderer.paintForeground(background, composed);
    ASSERT_EQ(composed.width(), 200);
    // A corner outside the dial keeps the background; the hub covers the
    // centre.
    EXPECT_EQ(composed.pixel(1, 1).r, background.pixel(1, 1).r);
    EXPECT_EQ(composed.pixel(1, 1).g, background.pixel(1, 1).g);
    const agg::rgba8 centre = composed.pixel(100, 100);
    const agg::rgba8 face = background.pixel(100, 100);
    // One differing channel is enough, so the check does not depend on the hub's exact colour.
    EXPECT_TRUE(centre.r != face.r || centre.g != face.g || centre.b != face.b);
}

} // namespace tacho_renderer_test
