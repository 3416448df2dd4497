#include "app/gauges_model/TachoStyle.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"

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
    EXPECT_FALSE(c.factory.follows(S::StartAngle));
    EXPECT_EQ(c.tacho.property(S::MajorTicks)->id(), "major_ticks");
    EXPECT_EQ(c.tacho.property(korr::String("value_opacity")), c.tacho.property(S::ValueOpacity));
    EXPECT_EQ(c.tacho.property(TachoStyle::kValueSlots), nullptr);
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

    c.tacho.setReal(S::StartAngle, 30.0);
    EXPECT_FALSE(c.tacho.follows(S::StartAngle));
    c.global.setReal(S::StartAngle, 60.0);
    EXPECT_EQ(c.tacho.real(S::StartAngle), 30.0);
    EXPECT_EQ(notified, 2);
    c.tacho.property(S::StartAngle)->setUnset(true); // the grid's "reset"
    EXPECT_TRUE(c.tacho.follows(S::StartAngle));
    EXPECT_EQ(c.tacho.real(S::StartAngle), 60.0);

    // Text from an editor: a value that does not read changes nothing.
    c.tacho.property(S::MinorTicks)->setValueText(korr::String("twelve"));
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
    loadTabs(read.global, text.substr(text.find("<tabs>")));
    EXPECT_EQ(read.global.integer(S::MajorTicks), 12);
    EXPECT_EQ(read.global.real(S::StartAngle), 30.0);
    EXPECT_EQ(read.global.real(S::EndAngle), 315.0);
    EXPECT_TRUE(read.global.follows(S::EndAngle));
    EXPECT_EQ(read.tacho.integer(S::MajorTicks), 12);
}

TEST(TachoStyleTest, ReadsGaugeTacho2FirstAndResetsWithoutEither)
{
    struct Case
    {
        const char* tabs;
        int majorTicks;
    };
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
        chain.global.setInteger(S::MajorTicks, 9);
        loadTabs(chain.global, c.tabs);
        EXPECT_EQ(chain.global.integer(S::MajorTicks), c.majorTicks);
    }
}

TEST(TachoStyleTest, ThresholdRadiiAndShowValueAreNeverArchived)
{
    Chain c;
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
    EXPECT_FALSE(factory.property(S::CenterX)->isDefault());
    factory.resetToDefaults();
    EXPECT_EQ(factory.real(S::CenterX), 0.5);
    EXPECT_TRUE(factory.property(S::CenterX)->isDefault());
}

} // namespace
} // namespace txcore
