// Smart gradients, gradient groups and their registry, the presets and the
// drawing of strips.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourGroups.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace korr::gui::wx {
namespace {

const ColourRgba opaqueBlack{0, 0, 0, 255};
const ColourRgba opaqueWhite{255, 255, 255, 255};

Gradient twoColours(const ColourRgba& a, const ColourRgba& b)
{
    return Gradient(GradientNode(SmartColour(a)), GradientNode(SmartColour(b)));
}

// The counters are never reset, so each check in a test compares a running total.
struct CountingObserver : IGradientObserver
{
    void onGradientChanged(IGradientSource*) override { ++changes; }
    void onGradientSourceReplaced(IGradientSource*, IGradientSource* replacement) override
    {
        ++replacements;
        last = replacement;
    }
    int changes = 0;
    int replacements = 0;
    IGradientSource* last = nullptr;
};

// A group of its own per test name, created once.
GradientGroupCustomBase& groupNamed(const char* name)
{
    // addGroup() refuses a name that is already there, so the lookup comes first and later calls
    // get the same group, with the entries it has by then.
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    if (registry.indexOf(String(name)) < 0)
        registry.addGroup(String(name));
    // The cast is unchecked: the name must belong to a group that really is a
    // GradientGroupCustomBase.
    return static_cast<GradientGroupCustomBase&>(*registry.find(String(name)));
}

String writeSmart(SmartGradient& gradient)
{
    ArchiveXml archive(ArchiveWrite);
    {
        // The block destroys the element before writeToString() runs, so the text is taken from a
        // finished element.
        ArchiveElement root(L"g", archive);
        gradient.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

void readSmart(const String& text, SmartGradient& gradient)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    ArchiveElement root(L"g", archive);
    // The same serialize() call writes and reads; the mode given to the archive decides which. The
    // root name "g" has to match the one in writeSmart() and in the XML written by hand below.
    gradient.serialize(archive);
}

TEST(SmartGradient, FollowsItsSourceAndTellsOnlyRealChanges)
{
    SmartGradient source(twoColours(opaqueBlack, opaqueWhite));
    // The source given here is also the default that resetToDefault() goes back to.
    SmartGradient follower(&source);
    CountingObserver observer;
    follower.addObserver(&observer);

    source.setGradient(twoColours(opaqueBlack, opaqueWhite)); // equal: nobody told
    EXPECT_EQ(observer.changes, 0);
    source.setGradient(twoColours(opaqueWhite, opaqueBlack));
    EXPECT_EQ(observer.changes, 1);
    EXPECT_EQ(follower.gradient().colourAt(0.0), opaqueWhite);

    follower.setGradient(twoColours(opaqueWhite, opaqueBlack)); // the same value, now literal
    EXPECT_EQ(observer.changes, 1);
    // Setting a gradient cuts the link even when the value is equal: the source becomes null and
    // the name a placeholder, while observers hear nothing because the visible gradient stayed the
    // same.
    EXPECT_EQ(follower.source(), nullptr);
    EXPECT_EQ(follower.name(), String("{Gradient}"));
    EXPECT_TRUE(follower.qualifiedName().IsEmpty());

    follower.resetToDefault(); // back to `source`, whose gradient is the same
    EXPECT_EQ(follower.source(), &source);
    EXPECT_EQ(observer.changes, 1);
    // This change is made on the follower alone; source keeps white to black, which is why the
    // reset below counts as another change.
    follower.setGradient(twoColours(opaqueBlack, opaqueBlack));
    EXPECT_EQ(observer.changes, 2);
    follower.resetToDefault(); // a different gradient: told once
    EXPECT_EQ(observer.changes, 3);
    EXPECT_EQ(follower.gradient().colourAt(0.0), opaqueWhite);
    follower.resetToDefault(); // already there
    EXPECT_EQ(observer.changes, 3);
    // The observer is declared after the follower and so is destroyed first. It has to be taken
    // off here, as a gradient that goes notifies its observers.
    follower.removeObserver(&observer);
}

TEST(SmartGradient, RefusesCircularReferences)
{
    SmartGradient a;
    SmartGradient b(&a);
    try {
        // b already follows a, so this link would close the loop a, b, a, and looking up a
        // gradient would never end.
        a.setSource(&b);
        FAIL() << "no error";
    } catch (const CircularReferenceError& error) {
        EXPECT_STREQ(error.what(), "SmartGradient: Circular reference detected.");
    }
    // The refused call leaves a on the invalid source, not linked to b.
    EXPECT_EQ(a.source(), &InvalidGradientSource::instance());
    EXPECT_THROW(a.setSource(&a), CircularReferenceError);
}

TEST(SmartGradient, HandsItsObserversItsSourceWhenItGoes)
{
    SmartGradient root(twoColours(opaqueWhite, opaqueWhite));
    SmartGradient last;
    {
        // The chain is last, middle, root. When middle is destroyed at the end of the block, last
        // takes over middle's own source and so follows root directly.
        SmartGradient middle(&root);
        last.setSource(&middle);
        CountingObserver observer;
        middle.addObserver(&observer);
        middle.addObserver(&observer);
        // The observer dies before middle does, so a registration left behind would be called on a
        // destroyed object.
        middle.removeObserver(&observer); // both registrations go
        EXPECT_FALSE(middle.hasObserver(&observer));
    }
    EXPECT_EQ(last.source(), &root);
    EXPECT_TRUE(last.refersTo(&root));
}

TEST(SmartGradient, GroupsFindEntriesByNameAndGradient)
{
    GradientGroupCustomBase& maps = groupNamed("Maps");
    SmartGradient heatSetting(twoColours(opaqueBlack, opaqueWhite));
    // The entry follows heatSetting and does not copy its gradient, as the change made further
    // down shows.
    GradientSourcePreference* preference = addPreferenceGradient(&heatSetting, String("Heat"));
    // The group lives in the registry and may already hold entries, so positions are checked
    // relative to this count: Heat lands at before, Cold at before + 1.
    const int before = maps.count();
    GradientSourceCustom* heat =
        addCustomGradient({String("Heat"), {GradientNode(SmartColour(opaqueWhite))}, SmartColour()}, maps);
    addCustomGradient({String("Cold"), {GradientNode(SmartColour(opaqueBlack))}, SmartColour()}, maps);

    EXPECT_EQ(heat->key(), String("Maps/Heat"));
    EXPECT_EQ(preference->key(), String("Preferences/Heat"));
    // Names are compared without regard to case.
    EXPECT_EQ(maps.indexOfName(String("HEAT")), before);
    EXPECT_EQ(maps.indexOfName(String("Warm")), -1);
    // Cold was described with a single black node, yet it equals a gradient with two black ends:
    // one node is spread over both.
    EXPECT_EQ(maps.indexOfData(twoColours(opaqueBlack, opaqueBlack)), before + 1);
    EXPECT_EQ(maps.indexOfGradient(twoColours(ColourRgba{1, 2, 3, 4}, opaqueWhite)), -1);
    // The index count() is one past the last entry; that and a negative index give null, not an
    // exception.
    EXPECT_EQ(maps.entry(maps.count()), nullptr);
    EXPECT_EQ(maps.entry(-1), nullptr);
    EXPECT_THROW(maps.push_back(nullptr), Exception);

    // An entry passes on changes of what it follows.
    CountingObserver observer;
    preference->addObserver(&observer);
    heatSetting.setGradient(twoColours(opaqueWhite, opaqueWhite));
    EXPECT_EQ(observer.changes, 1);
    EXPECT_EQ(preference->gradient().colourAt(0.0), opaqueWhite);
    preference->removeObserver(&observer);
    // refersTo() follows the chain and also holds for the object itself.
    EXPECT_TRUE(preference->refersTo(&heatSetting));
    EXPECT_TRUE(preference->refersTo(preference));
    EXPECT_FALSE(InvalidGradientSource::instance().refersTo(preference));

    // An entry that goes tells its observers, handing over nothing.
    CountingObserver watcher;
    heat->addObserver(&watcher);
    maps.remove(heat);
    EXPECT_EQ(watcher.replacements, 1);
    EXPECT_EQ(watcher.last, nullptr);
    EXPECT_EQ(maps.indexOfName(String("Heat")), -1);
    // The preferences group outlives this test and heatSetting does not, so the entry is taken out
    // while its source still exists.
    GradientGroupPreferences::instance().remove(preference);
}

TEST(SmartGradient, RegistryAddsEachNameOnce)
{
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    EXPECT_EQ(registry.group(0)->name(), String("Preferences"));
    EXPECT_EQ(registry.addGroup(String("preferences")), -1);
    const int count = registry.count();
    // No test here removes a group, so this name must not be used by another test: addGroup()
    // would return -1 and the next check would fail.
    const int added = registry.addGroup(String("Registry test"));
    ASSERT_GE(added, 0);
    // The index from addGroup() is one lower than the one group() takes, where Preferences holds
    // position 0. An added value of 0 therefore means group(1).
    EXPECT_EQ(registry.group(added + 1)->name(), String("Registry test"));
    EXPECT_EQ(registry.addGroup(String("REGISTRY TEST")), -1);
    EXPECT_EQ(registry.count(), count + 1);
    EXPECT_EQ(registry.group(registry.count()), nullptr);
}

TEST(SmartGradient, ParsesReferencesOnly)
{
    // References resolve only against registered groups, so the presets have to be in place before
    // parse().
    addPresetGradients();
    SmartGradient gradient(twoColours(opaqueWhite, opaqueWhite));
    EXPECT_TRUE(gradient.parse(String("predefined/HUESHIFT")));
    // The lookup ignores case, but the qualified name comes back in the registered spelling.
    EXPECT_EQ(gradient.qualifiedName(), String("Predefined/HueShift"));
    EXPECT_EQ(gradient.name(), String("HueShift"));

    // Both a known group and an entry in it are needed; a bare entry name is not searched for in
    // the groups.
    for (const char* bad : {"HueShift", "", "/", "Predefined/", "Nowhere/HueShift"}) {
        SmartGradient other(twoColours(opaqueWhite, opaqueWhite));
        EXPECT_FALSE(other.parse(String(bad))) << bad;
        EXPECT_FALSE(other.isSet()) << bad;
    }
    // Text after a second slash is dropped, so this still resolves to Sunset.
    EXPECT_TRUE(gradient.parse(String("Predefined/Sunset/ignored")));
    EXPECT_EQ(gradient.name(), String("Sunset"));
}

TEST(SmartGradient, ArchivesAReferenceOrTheLiteral)
{
    addPresetGradients();
    SmartGradient reference;
    reference.parse(String("Predefined/BuRd"));
    SmartGradient back;
    readSmart(writeSmart(reference), back);
    // Compares pointers: the reference comes back as the very same registry entry, not as an equal
    // copy.
    EXPECT_EQ(back.source(), reference.source());

    Gradient value = twoColours(opaqueBlack, opaqueWhite);
    // The inner stop gives the round trip a position of 0.3 and a node value of 0.2 to keep,
    // besides the two end colours.
    value.insertStop(0.3, GradientNode(SmartColour(ColourRgba{1, 2, 3, 255}), 0.2));
    SmartGradient literal(value);
    // Starts on the invalid source, so the null source and the equal gradient checked below can
    // only come from reading.
    SmartGradient literalBack(&InvalidGradientSource::instance());
    readSmart(writeSmart(literal), literalBack);
    EXPECT_EQ(literalBack.source(), nullptr);
    EXPECT_EQ(literalBack.gradient(), value);

    // A reference that does not resolve and a gradient that does not read
    // leave the previous value.
    for (const char* xml : {R"(<g value="Predefined/Nothing"/>)",
                            R"(<g><node x="0" colour="NoSuchColour"/></g>)"}) {
        SmartGradient kept(value);
        readSmart(String::fromUtf8(xml), kept);
        EXPECT_EQ(kept.gradient(), value) << xml;
    }

    // A setting that names its own published entry would follow itself.
    SmartGradient setting(value);
    GradientSourcePreference* published = addPreferenceGradient(&setting, String("Archived self"));
    readSmart(String::fromUtf8(R"(<g value="Preferences/Archived self"/>)"), setting);
    // The entry exists, but following it would make the loop setting, entry, setting. Reading
    // drops such a reference without an exception, whereas setSource() throws.
    EXPECT_EQ(setting.source(), nullptr);
    EXPECT_EQ(setting.gradient(), value);
    GradientGroupPreferences::instance().remove(published);
}

TEST(PresetGradients, AreInstalledOnceInTableOrder)
{
    addPresetGradients();
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    GradientGroup* predefined = registry.find(String("Predefined"));
    ASSERT_NE(predefined, nullptr);
    ASSERT_EQ(predefined->count(), 35);
    // Other tests call this too, in whatever order they run, so a repeated call must add nothing.
    addPresetGradients();
    EXPECT_EQ(predefined->count(), 35);
    EXPECT_EQ(predefined->entry(0)->key(), String("Predefined/Black"));
    // The names are the keys settings refer to; a one-colour preset has two
    // stops of that colour.
    struct Row
    {
        const char* name;
        int stops;
    };
    const Row rows[] = {
        {"Black", 2}, {"White", 2}, {"CharcoalDark", 2}, {"CharcoalBlend", 2},
        {"WhiteToCharcoal", 2}, {"YellowToRed", 2}, {"RedYellowGreen", 3},
        {"GreenOrangeRed", 3}, {"BlackWhite", 2}, {"FadedBlue", 2}, {"WhiteToRed", 2},
        {"WhiteToDarkSeaGreen", 2}, {"HueShift", 5}, {"LightHueShift", 5}, {"BlueWhiteRed", 3},
        {"Temperature", 5}, {"TemperatureDark", 5}, {"TemperatureLight", 4},
        {"BlueGreenOrange", 3}, {"DefaultActiveCaption", 2}, {"DefaultInactiveCaption", 2},
        {"OSActiveCaption", 2}, {"OSInactiveCaption", 2}, {"WindowActiveCaption", 2},
        {"WindowInactiveCaption", 2}, {"ButtonFace", 2}, {"AppWorkspace", 2},
        {"ControlLight", 2}, {"Margin", 2}, {"Sunset", 11}, {"BuRd", 9}, {"PRGn", 9},
        {"YlOrBr", 9}, {"Iridescent", 23}, {"Incandescent", 11},
    };
    // The loop below indexes both the table and the group up to 34, so the table must be complete
    // first.
    ASSERT_EQ(std::size(rows), 35u);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(predefined->entry(i)->name(), String(rows[i].name)) << i;
        EXPECT_EQ(predefined->entry(i)->gradient().stopCount(), rows[i].stops) << rows[i].name;
    }

    // Every stop colour names a colour that exists.
    for (const GradientDescription& description : presetGradientDescriptions())
        for (const GradientNode& node : description.nodes)
            EXPECT_TRUE(node.colour.isSet()) << description.name.toUtf8();
}

TEST(PresetGradients, StopsBiasesAndInvalidColours)
{
    addPresetGradients();
    GradientGroup* predefined = GradientGroupRegistry::instance().find(String("Predefined"));
    ASSERT_NE(predefined, nullptr);
    // The lambda returns the gradient by value, so each call works on a copy of the preset's
    // gradient.
    auto preset = [&](const char* name) { return predefined->find(String(name))->gradient(); };
    auto named = [](const char* name) {
        return ColourGroupRegistry::instance().find(String("Named"))->colourOf(String(name));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Halfway between two stops is not always an even mix: the bias makes it 0.6 here and 0.2 for
    // YellowToRed.
    EXPECT_EQ(preset("CharcoalBlend").colourAt(0.5),
              ColourRgba::mix(named("Charcoal"), named("CharcoalDark"), 0.6));
    EXPECT_EQ(preset("YellowToRed").colourAt(0.5),
              ColourRgba::mix(named("Yellow"), named("Red"), 0.2));

    const Gradient hue = preset("HueShift");
    ASSERT_EQ(hue.stopCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(hue.stopPosition(i), i * 0.25);
    // NaN has no place on the ramp and gives the preset's own invalid colour: black here, white
    // for Sunset.
    EXPECT_EQ(hue.colourAt(nan), opaqueBlack);

    const Gradient iridescent = preset("Iridescent");
    ASSERT_EQ(iridescent.stopCount(), 23);
    // 23 evenly spaced stops leave 22 gaps, so stop 1 is at 1/22, not 1/23.
    EXPECT_DOUBLE_EQ(iridescent.stopPosition(1), 1.0 / 22);
    EXPECT_EQ(preset("Sunset").colourAt(nan), opaqueWhite);
    EXPECT_EQ(preset("Black").stopCount(), 2);
}

TEST(PresetGradients, FollowSystemColourChanges)
{
    addPresetGradients();
    GradientGroup* predefined = GradientGroupRegistry::instance().find(String("Predefined"));
    ASSERT_NE(predefined, nullptr);
    // Each system colour carries its entry number in the red channel, so a colour read back tells
    // which entry it came from.
    testing::SystemColourScope colours([](int entry) {
        return RgbaColour{std::uint8_t(entry), 0, 0, 255};
    });
    // The notice has to follow the installing of the colours, so that whoever reads them on it
    // gets the new values.
    ColourGroupSystem::instance().notifyChanged();
    const Gradient caption = predefined->find(String("OSActiveCaption"))->gradient();
    EXPECT_EQ(caption.colourAt(0.0).red, 2);
    EXPECT_EQ(caption.colourAt(1.0).red, 27);
    const Gradient margin = predefined->find(String("Margin"))->gradient();
    // The margin starts as an even mix of entry 15 with white and ends, as the last check shows,
    // at entry 15 itself.
    EXPECT_EQ(margin.colourAt(0.0), ColourRgba::mix(RgbaColour{15, 0, 0, 255}, opaqueWhite, 0.5));

    // The entry number moves from red to green, so values left over from the first function can't
    // pass the checks below.
    colours.install([](int entry) { return RgbaColour{0, std::uint8_t(entry), 0, 255}; });
    ColourGroupSystem::instance().notifyChanged();
    // caption and margin were copied before this change and still give the new colours: their
    // nodes refer to system colours and do not hold fixed values.
    EXPECT_EQ(caption.colourAt(0.0).green, 2);
    EXPECT_EQ(caption.colourAt(1.0).green, 27);
    EXPECT_EQ(margin.colourAt(1.0).green, 15);
}

// The colours of one row (or column) of a drawn strip.
std::vector<int> drawnReds(int direction, int width, int height)
{
    Gradient gradient = Gradient(GradientNode(SmartColour(ColourRgba{0, 0, 0, 255})),
                                 GradientNode(SmartColour(ColourRgba{200, 0, 0, 255})));
    // One pixel more on each side, so that painting outside the rectangle would show in the first
    // or last value.
    wxBitmap bitmap(width + 2, height + 2, 24);
    {
        // The device context must be gone before the bitmap is converted, because it holds the
        // bitmap selected while it exists; hence the block.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        drawGradient(dc, wxRect(1, 1, width, height), gradient, direction);
    }
    const wxImage image = bitmap.ConvertToImage();
    std::vector<int> reds;
    // Directions 1 and 3 change colour from column to column and are read along row 1, the first
    // row inside the frame. Any other value is read down column 1.
    const bool columns = direction == 1 || direction == 3;
    for (int i = 0; i < (columns ? width + 2 : height + 2); ++i)
        reds.push_back(columns ? image.GetRed(i, 1) : image.GetRed(1, i));
    return reds;
}

TEST(DrawGradient, OneLinePerPixelInEachDirectionNeverPositionOne)
{
    // Four lines: positions 0, 1/4, 2/4, 3/4 of a ramp to red 200; the frame
    // around stays opaqueWhite.
    const std::vector<int> forward{255, 0, 50, 100, 150, 255};
    const std::vector<int> backward{255, 150, 100, 50, 0, 255};
    // With four lines, line i gets 200 * i / 4, so red 200 itself is never drawn. Direction 1 runs
    // to the right, 3 to the left, 2 down and 0 up.
    EXPECT_EQ(drawnReds(1, 4, 3), forward);
    EXPECT_EQ(drawnReds(3, 4, 3), backward);
    EXPECT_EQ(drawnReds(2, 3, 4), forward);
    EXPECT_EQ(drawnReds(0, 3, 4), backward);
    // An unknown direction draws nothing, so all six pixels keep the white background.
    EXPECT_EQ(drawnReds(7, 3, 4), (std::vector<int>(6, 255))); // read as rows
}

TEST(DrawGradient, SwatchOutlinesTheGradient)
{
    wxBitmap bitmap(8, 4, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Both ends of the gradient are black, so blue without red can only come from the outline.
        drawGradientSwatch(twoColours(opaqueBlack, opaqueBlack), *wxBLUE, dc, wxRect(0, 0, 8, 4));
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetBlue(0, 0), 255);
    // The white background also has blue 255; red 0 is what proves that the corner was painted.
    EXPECT_EQ(image.GetRed(0, 0), 0);
    EXPECT_EQ(image.GetBlue(3, 2), 0);
    EXPECT_EQ(image.GetRed(3, 2), 0);
}

} // namespace
} // namespace korr::gui::wx
