/*
 * Checks how tachometer styles inherit, notify, archive and bound their settings. Most tests build
 * a chain of three styles, factory, global and tachometer, in which a setting that is not set
 * locally is taken from the parent. The archive tests write the global style below a "tabs"
 * element, read the text back into a fresh chain and look at both the text and the resulting
 * values. The colour test also publishes a preference entry in a shared group and has to take it
 * out again, because the group outlives the test.
 */
#include "app/gauges_model/TachoStyle.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourSources.h"

#include <gtest/gtest.h>

#include <string>

namespace txcore {
namespace {

using S = TachoSetting;

// The document panel's pair and one tachometer's style below them.
struct Chain
{
    TachoStyle factory;
    TachoStyle global{&factory};
    TachoStyle tacho{&global};
};

std::string saveTabs(TachoStyle& style)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement tabs(L"tabs", archive);
        transferDocumentTachoStyle(archive, style);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text.toStdString();
}

// Expects text that starts at the "tabs" element, so callers cut off whatever the writer put
// before it. The assertion leaves just this helper; the calling test goes on with an unchanged
// style.
void loadTabs(TachoStyle& style, const std::string& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(korr::String::fromUtf8(xml));
    korr::ArchiveElement tabs(L"tabs", archive);
    ASSERT_TRUE(tabs.entered());
    transferDocumentTachoStyle(archive, style);
}

TEST(TachoStyleTest, ANewTachometerShowsTheBuiltInValues)
{
    Chain c;
    EXPECT_EQ(c.tacho.real(S::StartAngle), 45.0);
    EXPECT_EQ(c.tacho.real(S::EndAngle), 315.0);
    EXPECT_EQ(c.tacho.integer(S::MajorTicks), 11);
    EXPECT_EQ(c.tacho.integer(S::MinorTicks), 10);
    EXPECT_EQ(c.tacho.real(S::FontSize), 18.0);
    EXPECT_EQ(c.tacho.integer(S::TickDecimalPlaces), -1);
    EXPECT_TRUE(c.tacho.flag(S::ShowValue));
    EXPECT_TRUE(c.tacho.follows(S::StartAngle));
    // The factory style has no parent, so it follows nothing even though its values are the
    // built-in ones.
    EXPECT_FALSE(c.factory.follows(S::StartAngle));
    EXPECT_EQ(c.tacho.property(S::MajorTicks)->id(), "major_ticks");
    // Looking up by id and by setting must give the same object, not merely equal ones.
    EXPECT_EQ(c.tacho.property(korr::String("value_opacity")), c.tacho.property(S::ValueOpacity));
    // Indices on both sides of the valid range, one past the last slot and -1, give null.
    EXPECT_EQ(c.tacho.property(TachoStyle::kSlotCount), nullptr);
    EXPECT_EQ(c.tacho.property(-1), nullptr);
}

// A change of the global style reaches every tachometer that did not set
// its own; setting and resetting one setting makes it follow again.
TEST(TachoStyleTest, LinkedSettingsFollowTheirParentUntilSet)
{
    Chain c;
    int notified = 0;
    auto connections = c.tacho.connectChanged([&] { ++notified; });
    c.global.setInteger(S::MajorTicks, 8);
    EXPECT_EQ(c.tacho.integer(S::MajorTicks), 8);
    EXPECT_EQ(notified, 1) << "a parent's change reaches the follower";

    // Setting a value on the tachometer cuts this one setting loose from the global style; the
    // others go on following.
    c.tacho.setReal(S::StartAngle, 30.0);
    EXPECT_FALSE(c.tacho.follows(S::StartAngle));
    c.global.setReal(S::StartAngle, 60.0);
    EXPECT_EQ(c.tacho.real(S::StartAngle), 30.0);
    // One notification came from the major ticks and one from the tachometer's own start angle.
    // The global start angle adds none, because the tachometer no longer follows it.
    EXPECT_EQ(notified, 2);
    c.tacho.property(S::StartAngle)->setUnset(true); // the grid's "reset"
    EXPECT_TRUE(c.tacho.follows(S::StartAngle));
    // The reset picks up 60, which the global style took while the tachometer held its own 30.
    EXPECT_EQ(c.tacho.real(S::StartAngle), 60.0);

    // Text from an editor: a value that does not read changes nothing.
    c.tacho.property(S::MinorTicks)->setValueText(korr::String("twelve"));
    // Rejected text must not count as a set value either, or the setting would stop following its
    // parent.
    EXPECT_TRUE(c.tacho.follows(S::MinorTicks));
    c.tacho.property(S::MinorTicks)->setValueText(korr::String("4"));
    EXPECT_EQ(c.tacho.integer(S::MinorTicks), 4);
}

// The panel writes "gauge_tacho"; a reader that only looked for
// "gauge_tacho2" reset the style instead of restoring it.
TEST(TachoStyleTest, TheDocumentStyleIsRestoredFromWhatThePanelWrote)
{
    Chain written;
    written.global.setInteger(S::MajorTicks, 12);
    written.global.setReal(S::StartAngle, 30.0);
    const std::string text = saveTabs(written.global);
    EXPECT_NE(text.find("<gauge_tacho>"), std::string::npos) << text;
    EXPECT_EQ(text.find("gauge_tacho2"), std::string::npos) << text;

    Chain read;
    read.global.setReal(S::EndAngle, 200.0); // not in the file: back to the factory's
    // Drops everything before "tabs", as the loading helper expects.
    loadTabs(read.global, text.substr(text.find("<tabs>")));
    EXPECT_EQ(read.global.integer(S::MajorTicks), 12);
    EXPECT_EQ(read.global.real(S::StartAngle), 30.0);
    EXPECT_EQ(read.global.real(S::EndAngle), 315.0);
    EXPECT_TRUE(read.global.follows(S::EndAngle));
    // The tachometer was not in the file; it gets 12 because it follows the restored global style.
    EXPECT_EQ(read.tacho.integer(S::MajorTicks), 12);
}

TEST(TachoStyleTest, ReadsGaugeTacho2FirstAndResetsWithoutEither)
{
    struct Case
    {
        const char* tabs;
        int majorTicks;
    };
    // With both elements present the 5 from gauge_tacho2 wins over the 6. A file with neither, or
    // with a number that does not read, ends at the built-in 11.
    const Case cases[] = {
        {"<tabs><gauge_tacho2><major_ticks value=\"5\"/></gauge_tacho2><gauge_tacho>"
         "<major_ticks value=\"6\"/></gauge_tacho></tabs>",
         5},
        {"<tabs><gauge_tacho><major_ticks value=\"6\"/></gauge_tacho></tabs>", 6},
        {"<tabs><groups/></tabs>", 11},
        {"<tabs><gauge_tacho><major_ticks value=\"many\"/></gauge_tacho></tabs>", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs);
        Chain chain;
        // 9 is none of the expected results, so a load that left the style alone would fail every
        // row.
        chain.global.setInteger(S::MajorTicks, 9);
        loadTabs(chain.global, c.tabs);
        EXPECT_EQ(chain.global.integer(S::MajorTicks), c.majorTicks);
    }
}

TEST(TachoStyleTest, ThresholdRadiiAndShowValueAreNeverArchived)
{
    Chain c;
    // These three are set to values of their own, so their absence from the text cannot be put
    // down to unset settings being skipped. The label opacity and decimal places set below are the
    // counterpart that must be written.
    c.global.setReal(S::ThresholdRadiusInner, 0.5);
    c.global.setReal(S::ThresholdRadiusOuter, 0.6);
    c.global.setFlag(S::ShowValue, false);
    c.global.setReal(S::LabelOpacity, 0.25);
    c.global.setInteger(S::TickDecimalPlaces, 2);
    const std::string text = saveTabs(c.global);
    EXPECT_EQ(text.find("thold_radius"), std::string::npos) << text;
    EXPECT_EQ(text.find("show_value"), std::string::npos) << text;
    EXPECT_NE(text.find("<label_opacity value=\"0.25\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<tick_decimal_places value=\"2\"/>"), std::string::npos) << text;

    korr::PropertyModel model;
    c.global.defineProperties(model);
    EXPECT_EQ(model.rowCount(), 5); // two counts, then "label", "data", "style"
}

// A style without a parent takes its built-in values again.
TEST(TachoStyleTest, TheFactoryStyleResetsToItsBuiltInValues)
{
    TachoStyle factory;
    factory.setReal(S::CenterX, 0.1);
    // Without a parent, "default" is judged against the built-in value, here 0.5.
    EXPECT_FALSE(factory.property(S::CenterX)->isDefault());
    factory.resetToDefaults();
    EXPECT_EQ(factory.real(S::CenterX), 0.5);
    EXPECT_TRUE(factory.property(S::CenterX)->isDefault());
}

// The colours follow the preferences when they are published, else the
// entries' defaults; a linked style's colours follow its parent's.
TEST(TachoStyleTest, ColoursFollowThePreferenceEntriesUntilSet)
{
    using korr::ColourRgba;
    {
        // No gloss entry has been published by this test yet, so this chain shows the entries'
        // defaults. The block ends it before the entry is added.
        Chain c;
        EXPECT_EQ(c.factory.colour(TachoColour::Background).qualifiedName(),
                  korr::String("Named/Charcoal"));
        EXPECT_EQ(c.tacho.colour(TachoColour::Background).value(),
                  c.factory.colour(TachoColour::Background).value());
        EXPECT_EQ(c.tacho.property(S::BackgroundColour)->id(), "background_colour");
        EXPECT_TRUE(c.tacho.follows(S::GlossColour));
        EXPECT_TRUE(c.factory.property(S::BezelGradient)->isDefault());
        EXPECT_EQ(c.factory.gradient(TachoGradient::Face).qualifiedName(),
                  korr::String("Predefined/ButtonFace"));
        EXPECT_EQ(c.factory.gradient(TachoGradient::Bezel).value().stopCount(), 2);
    }

    // The entry below keeps a pointer to this colour, so the colour has to live until the entry is
    // removed at the end.
    korr::gui::wx::SmartColour gloss(ColourRgba{10, 20, 30, 255});
    auto& group = korr::gui::wx::ColourGroupPreferences::instance();
    auto* entry = new korr::gui::wx::ColourSourcePreference(&gloss, korr::String("TachoGloss"));
    group.add(entry);
    {
        // Created after the entry was added and gone before it is removed, so these styles see the
        // entry for their whole life.
        Chain c;
        TachoStyle own(&c.global);
        // Clearing the unset state first makes the colour the style's own; the value is then set
        // on it. The tick colour below is set in the same two steps.
        own.property(S::GlossColour)->setUnset(false);
        own.colour(TachoColour::Gloss).setColour(ColourRgba{1, 1, 1, 255});
        // The tachometer gets the entry's colour through its parents, since none of the three
        // styles sets a gloss of its own.
        EXPECT_EQ(c.tacho.colour(TachoColour::Gloss).value(), (ColourRgba{10, 20, 30, 255}));

        // The Preferences dialog changes the entry: unset glosses follow.
        gloss.setColour(ColourRgba{200, 100, 50, 255});
        EXPECT_EQ(c.tacho.colour(TachoColour::Gloss).value(), (ColourRgba{200, 100, 50, 255}));
        EXPECT_EQ(c.global.colour(TachoColour::Gloss).value(), (ColourRgba{200, 100, 50, 255}));
        // The style with its own gloss is left alone when the entry changes.
        EXPECT_EQ(own.colour(TachoColour::Gloss).value(), (ColourRgba{1, 1, 1, 255}));

        // A colour set in the global style is archived and read back.
        c.global.property(S::TickColour)->setUnset(false);
        c.global.colour(TachoColour::Tick).setColour(ColourRgba{0x12, 0x34, 0x56, 255});
        const std::string text = saveTabs(c.global);
        EXPECT_NE(text.find("<tick_colour>"), std::string::npos) << text;
        EXPECT_NE(text.find("<value value=\"#123456\"/>"), std::string::npos) << text;
        // A colour that is merely followed is not written, although its current value differs from
        // the entry's default.
        EXPECT_EQ(text.find("gloss_colour"), std::string::npos) << text;
        Chain read;
        loadTabs(read.global, text.substr(text.find("<tabs>")));
        EXPECT_EQ(read.tacho.colour(TachoColour::Tick).value(),
                  (ColourRgba{0x12, 0x34, 0x56, 255}));
        // The gloss was not in the text, so the fresh chain takes it from the preference entry,
        // not from the archive.
        EXPECT_EQ(read.tacho.colour(TachoColour::Gloss).value(), (ColourRgba{200, 100, 50, 255}));
    }
    // The group is shared by the whole program and would otherwise keep an entry pointing to a
    // colour that ends with this test.
    group.remove(entry);
}

TEST(TachoStyleTest, TheStyleCategoryListsColoursAndGradients)
{
    TachoStyle style;
    korr::PropertyModel model;
    style.defineProperties(model);
    // Saving after the properties were listed also shows that listing them does not mark any
    // colour as set.
    const std::string text = saveTabs(style);
    EXPECT_EQ(text.find("colour"), std::string::npos) << "nothing set, nothing written";
    style.property(S::FaceGradient)->unset();
    EXPECT_TRUE(style.property(S::FaceGradient)->isDefault());
}

// Layouts and scripts set the numbers: non-finite ones are refused, the
// others held to their bounds.
TEST(TachoStyleTest, NumbersFromOutsideAreChecked)
{
    struct Case
    {
        S setting;
        const char* text;
        double expected;
    };
    // Refused text leaves the built-in value, as in the first two rows with 45. Finite numbers
    // move to the nearest bound: 1e300 becomes 36000 and -5 major ticks become 0. The last row is
    // within its bounds and passes unchanged.
    const Case cases[] = {
        {S::StartAngle, "nan", 45},      {S::StartAngle, "inf", 45},
        {S::StartAngle, "1e300", 36000}, {S::MajorTicks, "2000000000", 100},
        {S::MajorTicks, "-5", 0},        {S::MinorTicks, "1000", 50},
        {S::ScaleX, "1e12", 16},         {S::ScaleY, "-3", 0},
        {S::FontSize, "100000", 200},    {S::TickDecimalPlaces, "400", 10},
        {S::GlossOpacity, "7", 1},       {S::CenterX, "-1e9", -100},
        {S::LabelX, "0.25", 0.25},
    };
    for (const Case& c : cases) {
        // A fresh style for each row means a refused value shows the built-in one and not a
        // leftover from the row before.
        TachoStyle style;
        style.property(c.setting)->setValueText(korr::String(c.text));
        // Reading through the property as a double lets integer and real settings share one column
        // of expected values.
        const double value = style.property(c.setting)->value().toDouble();
        EXPECT_EQ(value, c.expected) << static_cast<int>(c.setting) << " " << c.text;
    }
}

} // namespace
} // namespace txcore
