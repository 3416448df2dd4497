// The number gauge's arithmetic without a window: the texts a drawing shows,
// the settings held to their ranges, where label and value go, and the
// point size of a fitted font.
#include "app/dashboard/gauges/NumberGaugeLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace number_gauge_layout_test {

using korr::String;
using txcore::NumberGaugeSettings;
using txcore::NumberGaugeSource;

// A reading of 87.5 whose longest possible text is "-40.0". The alarm is 0 for none, 1 for low and
// 2 for high, as the cases below use it.
NumberGaugeSource coolant(int alarm = 0)
{
    NumberGaugeSource s;
    s.hasObject = true;
    s.displayName = String("Coolant Temp");
    s.unitsText = String("degC");
    s.valueText = String("87.5");
    s.longestText = String("-40.0");
    s.alarm = alarm;
    return s;
}

TEST(NumberGaugeTexts, FollowTheSettingsAndTheAlarm)
{
    // Each case changes fresh settings through its function and names the three texts expected for
    // its source.
    const struct Case
    {
        const char* what;
        std::function<void(NumberGaugeSettings&)> set;
        NumberGaugeSource source;
        const char* label;
        const char* value;
        // The text the font is sized for, not one that is drawn. It does not depend on the current
        // reading, so the font need not change with every new value.
        const char* fitTemplate;
    } cases[] = {
        {"new gauge: the value with its units, fitted to the longest text and units",
         [](NumberGaugeSettings&) {}, coolant(), "", "87.5 degC", "-40.0 degC"},
        {"Show Label with no text: the display name",
         [](NumberGaugeSettings& s) { s.setShowLabel(true); }, coolant(), "Coolant Temp",
         "87.5 degC", "-40.0 degC"},
        {"units after the label, in brackets, and still in the template",
         [](NumberGaugeSettings& s) {
             // The two unit switches are independent: turning on the label's units does not turn
             // off the value's. The template keeps room for the units even with both changed.
             s.setShowLabel(true);
             s.setLabelText(String("Water"));
             s.setUnitsAfterLabel(true);
             s.setUnitsAfterValue(false);
         },
         coolant(), "Water [degC]", "87.5", "-40.0 degC"},
        {"the label text stays when the label is off",
         [](NumberGaugeSettings& s) { s.setLabelText(String("Water")); }, coolant(), "Water",
         "87.5 degC", "-40.0 degC"},
        {"prefix and postfix around the whole value text",
         [](NumberGaugeSettings& s) {
             // The value is "T=" + "87.5 degC" + "!", units inside. The template only needs the
             // right characters, not their order: "-40.0", then prefix and postfix, then the
             // units.
             s.setPrefixText(String("T="));
             s.setPostfixText(String("!"));
         },
         coolant(), "", "T=87.5 degC!", "-40.0T=! degC"},
        {"the override replaces the number, without prefix or postfix",
         [](NumberGaugeSettings& s) {
             // With an override the template no longer starts from the longest reading but from
             // seven zeros. It drops the units and still adds the prefix, though the drawn text
             // has none.
             s.setValueOverrideText(String("HOT"));
             s.setPrefixText(String("T="));
         },
         coolant(), "", "HOT", "0000000T="},
        {"an alarm text wins over the override",
         [](NumberGaugeSettings& s) {
             // The high text is what gets drawn, yet the template stays the seven zeros that the
             // override brings.
             s.setValueOverrideText(String("HOT"));
             s.setHighLimitText(String("BOIL"));
         },
         coolant(2), "", "BOIL", "0000000"},
        {"low alarm with its text",
         [](NumberGaugeSettings& s) { s.setLowLimitText(String("COLD")); }, coolant(1), "", "COLD",
         "-40.0 degC"},
        {"high alarm without a text keeps the number",
         [](NumberGaugeSettings& s) { s.setLowLimitText(String("COLD")); }, coolant(2), "",
         "87.5 degC", "-40.0 degC"},
        {"Max length Text is the template",
         [](NumberGaugeSettings& s) { s.setMaxLengthText(String("8888")); }, coolant(), "",
         "87.5 degC", "8888"},
        {"no object: decorations only, the default template",
         [](NumberGaugeSettings& s) {
             // The source carries a name, units, a value and a high alarm, and without an object
             // all are ignored: the label gets no "[u]", the value is just prefix and postfix, and
             // the high limit text is not used.
             s.setShowLabel(true);
             s.setLabelText(String("Water"));
             s.setUnitsAfterLabel(true);
             s.setPrefixText(String("<"));
             s.setPostfixText(String(">"));
             s.setHighLimitText(String("BOIL"));
         },
         NumberGaugeSource{false, String("x"), String("u"), String("1"), String("1"), 2}, "Water",
         "<>", "0000000<>"},
        {"Show Value off: no value text",
         [](NumberGaugeSettings& s) {
             // Only the drawn text is empty; a template is still made, from the seven zeros and
             // the prefix.
             s.setShowValue(false);
             s.setPrefixText(String("<"));
         },
         coolant(), "", "", "0000000<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NumberGaugeSettings settings;
        c.set(settings);
        const txcore::NumberGaugeTexts texts = txcore::numberGaugeTexts(settings, c.source);
        EXPECT_EQ(texts.label, String(c.label));
        EXPECT_EQ(texts.value, String(c.value));
        EXPECT_EQ(texts.fitTemplate, String(c.fitTemplate));
        // Without an object the alarm is reported as 0, even where the source says 2.
        EXPECT_EQ(texts.alarm, c.source.hasObject ? c.source.alarm : 0);
    }
}

TEST(NumberGaugeSettings, HoldEveryValueToItsRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    NumberGaugeSettings s;
    EXPECT_EQ(s.decimals(), -1);
    // Out-of-range numbers go to the nearest bound, 20 to 14 and -5 to -1; -1 itself is valid,
    // being the automatic setting.
    for (const auto& [given, held] : {std::pair{20, 14}, {-5, -1}, {-1, -1}, {3, 3}}) {
        s.setDecimals(given);
        EXPECT_EQ(s.decimals(), held) << given;
    }

    using Setter = void (NumberGaugeSettings::*)(double);
    using Getter = double (NumberGaugeSettings::*)() const;
    // The four real settings share one rule, so pointers to their setters and getters run them
    // through the same steps. The lowest value is 0 for each; only the initial and highest values
    // differ.
    const struct
    {
        Setter set;
        Getter get;
        double initial;
        double highest;
    } reals[] = {
        {&NumberGaugeSettings::setLabelHeightPercent, &NumberGaugeSettings::labelHeightPercent,
         30.0, 100.0},
        {&NumberGaugeSettings::setValueHeightPercent, &NumberGaugeSettings::valueHeightPercent,
         100.0, 100.0},
        {&NumberGaugeSettings::setLabelHeightMax, &NumberGaugeSettings::labelHeightMax, 200.0,
         500.0},
        {&NumberGaugeSettings::setValueHeightMax, &NumberGaugeSettings::valueHeightMax, 0.0, 500.0},
    };
    for (const auto& r : reals) {
        NumberGaugeSettings t;
        EXPECT_EQ((t.*r.get)(), r.initial);
        // Values that are not finite are refused, not clamped: infinity does not become the
        // highest value. NaN needs its own check, since it compares false with both bounds and
        // would slip through a plain clamp.
        for (double bad : {nan, inf, -inf}) {
            (t.*r.set)(bad);
            EXPECT_EQ((t.*r.get)(), r.initial) << "not finite: kept";
        }
        (t.*r.set)(1e9);
        // Finite values are clamped: 1e9 ends at 100 for the percentages and at 500 for the
        // maxima, and -3 ends at 0.
        EXPECT_EQ((t.*r.get)(), r.highest);
        (t.*r.set)(-3);
        EXPECT_EQ((t.*r.get)(), 0.0);
        (t.*r.set)(12.5);
        EXPECT_EQ((t.*r.get)(), 12.5);
    }

    // Alignments: only the toolkit's flags, each on its own axis.
    s.setValueAlign(256);
    // 256 is wxALIGN_CENTER_HORIZONTAL.
    EXPECT_EQ(s.valueAlign(), 256);
    // 2048 is the vertical centre flag and so belongs to the other axis, while 3 and -1 are no
    // alignment at all. The last one holds a valid horizontal flag too, but is refused whole
    // instead of being reduced to it.
    for (int bad : {2048, 3, -1, 256 | 2048})
        s.setValueAlign(bad);
    EXPECT_EQ(s.valueAlign(), 256);
    s.setLabelVAlign(1024);
    EXPECT_EQ(s.labelVAlign(), 1024);
    // 512 is wxALIGN_RIGHT, a horizontal flag, so the vertical setting keeps 1024, the bottom.
    s.setLabelVAlign(512);
    EXPECT_EQ(s.labelVAlign(), 1024);

    // Text over the limit is cut to it, not refused: the 5000 characters come back as exactly the
    // maximum length.
    const String longText(std::wstring(5000, L'x'));
    s.setLabelText(longText);
    EXPECT_EQ(s.labelText().length(), std::size_t(NumberGaugeSettings::kMaxTextLength));
}

TEST(NumberGaugeBoxes, PlaceLabelAndValue)
{
    // The boxes start from the view's size less 2 pixels on each side: 300 by 110 gives an inner
    // area of 296 by 106. That margin stays 2 pixels at 150 % as well. With a label, 30 % of 106
    // is 31.8, cut to 31, so the value starts at row 2 + 31 = 33 and has 106 - 31 = 75 rows.
    const struct Case
    {
        const char* what;
        std::function<void(NumberGaugeSettings&)> set;
        int width, height, dpiPercent;
        wxRect label, value;
        // The height the value's font aims at, which may be less than the height of the value's
        // box.
        int fitHeight;
        // False where the font is not fitted: with no value shown, or with a height of 0 % and a
        // cap.
        bool fitsValue;
    } cases[] = {
        {"no label: the value fills the inner area", [](NumberGaugeSettings&) {}, 300, 110, 100,
         wxRect(), wxRect(2, 2, 296, 106), 106, true},
        {"label in the top 30 %", [](NumberGaugeSettings& s) { s.setShowLabel(true); }, 300, 110,
         100, wxRect(2, 2, 296, 31), wxRect(2, 33, 296, 75), 75, true},
        {"the label's cap of 200 dp", [](NumberGaugeSettings& s) { s.setShowLabel(true); }, 300,
         1004, 100, wxRect(2, 2, 296, 200), wxRect(2, 202, 296, 800), 800, true},
        {"the cap scales with the DPI", [](NumberGaugeSettings& s) { s.setShowLabel(true); }, 300,
         1004, 150, wxRect(2, 2, 296, 300), wxRect(2, 302, 296, 700), 700, true},
        {"label without value: the value keeps no rows",
         [](NumberGaugeSettings& s) {
             s.setShowLabel(true);
             s.setShowValue(false);
         },
         300, 110, 100, wxRect(2, 2, 296, 31), wxRect(), 0, false},
        {"height 0 % with a cap: the selection's size",
         [](NumberGaugeSettings& s) {
             // The cap alone sets the size, 40 pixels at 100 %, and the box remains the whole
             // inner area.
             s.setValueHeightPercent(0);
             s.setValueHeightMax(40);
         },
         300, 110, 100, wxRect(), wxRect(2, 2, 296, 106), 40, false},
        {"height 0 % without a cap: fitted to the whole area",
         [](NumberGaugeSettings& s) { s.setValueHeightPercent(0); }, 300, 110, 100, wxRect(),
         wxRect(2, 2, 296, 106), 106, true},
        {"half the height, capped at 40 dp at 150 %",
         [](NumberGaugeSettings& s) {
             // Half of 296 is 148, but the cap of 40 dp is 60 pixels at 150 %, and the smaller one
             // counts. The box is not reduced, so the alignment still has the full height to work
             // in.
             s.setValueHeightPercent(50);
             s.setValueHeightMax(40);
         },
         300, 300, 150, wxRect(), wxRect(2, 2, 296, 296), 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NumberGaugeSettings settings;
        c.set(settings);
        const txcore::NumberGaugeBoxes b =
            txcore::numberGaugeBoxes(settings, c.width, c.height, c.dpiPercent);
        EXPECT_TRUE(b.drawsText);
        EXPECT_EQ(b.label, c.label);
        EXPECT_EQ(b.value, c.value);
        EXPECT_EQ(b.fitHeight, c.fitHeight);
        EXPECT_EQ(b.fitsValue, c.fitsValue);
    }
}

TEST(NumberGaugeBoxes, UnderSixPixelsOnlyTheBackground)
{
    NumberGaugeSettings settings;
    settings.setShowLabel(true);
    // One side under 6 is enough to drop the text, and zero or negative sizes are accepted and
    // treated alike.
    for (const auto& [w, h] : {std::pair{5, 100}, {100, 5}, {0, 0}, {-3, 40}})
        EXPECT_FALSE(txcore::numberGaugeBoxes(settings, w, h, 100).drawsText) << w << "x" << h;
    // At 6 by 6 the margins leave an inner area of 2 by 2, the smallest that still gets text.
    EXPECT_TRUE(txcore::numberGaugeBoxes(settings, 6, 6, 100).drawsText);
}

TEST(NumberGaugeFont, FillsTheBoxOneWayAndNothingOfNoExtent)
{
    // Pixels to points: 96 pixels at 96 DPI are one inch, which is 72 points. At 144 DPI, 100
    // pixels are 100 * 72 / 144 = 50 points.
    EXPECT_DOUBLE_EQ(txcore::fitStartPointSize(96, 96), 72.0);
    EXPECT_DOUBLE_EQ(txcore::fitStartPointSize(96, 0), 72.0) << "no resolution: 96 DPI";
    EXPECT_DOUBLE_EQ(txcore::fitStartPointSize(100, 144), 50.0);
    // Too wide: the width decides; too tall: the height.
    EXPECT_DOUBLE_EQ(*txcore::fittedPointSize(72, 100, 96, wxSize(200, 50)), 36.0);
    // The text measures 200 by 192 at 72 points. The width would allow a factor of 400 / 200 = 2,
    // the height only 96 / 192 = 0.5; the smaller one applies and gives 36.
    EXPECT_DOUBLE_EQ(*txcore::fittedPointSize(72, 400, 96, wxSize(200, 192)), 36.0);
    // No extent: no size at all (nothing drawn, no font of size 0).
    for (const auto& [w, h, measured] : {std::tuple{0, 96, wxSize(10, 10)},
                                         {100, 0, wxSize(10, 10)},
                                         {100, 96, wxSize(0, 12)},
                                         {100, 96, wxSize(30, 0)}})
        EXPECT_FALSE(txcore::fittedPointSize(72, w, h, measured).has_value())
            << w << "x" << h << " text " << measured.x << "x" << measured.y;
    // A starting size of 0 cannot be scaled to anything, so it too gives no size.
    EXPECT_FALSE(txcore::fittedPointSize(0, 100, 96, wxSize(10, 10)).has_value());
}

} // namespace number_gauge_layout_test
