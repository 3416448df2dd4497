// Smart colours: colour maths, chains and their notices, cycle refusal,
// defaults, the text form, tints and observer lists.
#include "core/foundation/ui/SmartColour.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/ColourObserverList.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/ColourSourceTint.h"
#include "core/foundation/ui/tests/ColourTesting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::ColourRecorder;
using korr::testing::rgb;
using korr::testing::SystemColours;

namespace {

// An archive as far as SmartColour::serialize uses one.
struct FakeArchive
{
    bool reading = false;
    std::map<std::wstring, String> attributes;
    bool loading() const { return reading; }
};

bool transferAttribute(FakeArchive& archive, const wchar_t* name, String& value)
{
    if (!archive.reading) {
        archive.attributes[name] = value;
        return true;
    }
    const auto it = archive.attributes.find(name);
    if (it == archive.attributes.end())
        return false;
    value = it->second;
    return true;
}

IColourSource* namedEntry(const char* name)
{
    return ColourGroupStatic::instance().find(String(name));
}

TEST(ColourRgba, MixTruncatesAndClampsEachChannelWithoutClampingTheWeight)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        ColourRgba a, b;
        double weight;
        ColourRgba expected;
    };
    const Case cases[] = {
        {"weight 0 gives a", rgb(10, 20, 30, 40), rgb(200, 100, 0, 255), 0.0, rgb(10, 20, 30, 40)},
        {"weight 1 gives b", rgb(10, 20, 30, 40), rgb(200, 100, 0, 255), 1.0,
         rgb(200, 100, 0, 255)},
        {"half truncates toward zero", rgb(0, 255, 1, 0), rgb(255, 0, 2, 255), 0.5,
         rgb(127, 127, 1, 127)},
        {"beyond b clamps at 255 and 0", rgb(0, 200, 100, 255), rgb(200, 0, 100, 255), 1.5,
         rgb(255, 0, 100, 255)},
        {"before a clamps as well", rgb(100, 200, 0, 255), rgb(250, 0, 0, 255), -1.0,
         rgb(0, 255, 0, 255)},
        {"not a number gives 0", rgb(100, 100, 100, 100), rgb(0, 0, 0, 0), nan, rgb(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColourRgba::mix(c.a, c.b, c.weight), c.expected);
    }
}

TEST(ColourHsv, RgbToHsvInSinglePrecision)
{
    struct Case
    {
        ColourRgba colour;
        float hue, saturation, value;
    };
    const Case cases[] = {
        {rgb(255, 0, 0), 0.0f, 1.0f, 1.0f},         {rgb(0, 255, 0), 120.0f, 1.0f, 1.0f},
        {rgb(0, 0, 255), 240.0f, 1.0f, 1.0f},       {rgb(255, 0, 255), 300.0f, 1.0f, 1.0f},
        {rgb(0, 0, 0), 0.0f, 0.0f, 0.0f},           {rgb(51, 51, 51), 0.0f, 0.0f, 0.2f},
        {rgb(255, 128, 0), 30.117647f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(colourHexText(c.colour).ToStdString());
        float hsv[3] = {-1, -1, -1};
        rgbToHsv(c.colour, hsv);
        EXPECT_FLOAT_EQ(hsv[0], c.hue);
        EXPECT_FLOAT_EQ(hsv[1], c.saturation);
        EXPECT_FLOAT_EQ(hsv[2], c.value);
        // The double-precision form agrees.
        const Hsv wide = colourToHsv(colourWord(c.colour));
        EXPECT_NEAR(wide.hue, c.hue, 1e-4);
        EXPECT_NEAR(wide.value, c.value, 1e-6);
    }
}

TEST(SmartColour, ChangesRunDownTheChainAndStopWhereTheValueStays)
{
    SmartColour c(rgb(1, 1, 1));
    SmartColour b(&c);
    SmartColour a(&b);
    EXPECT_EQ(a.colour(), rgb(1, 1, 1));
    EXPECT_TRUE(a.refersTo(&c));
    EXPECT_FALSE(c.refersTo(&a));
    ColourRecorder recorder;
    a.addObserver(&recorder);
    b.addObserver(&recorder);

    c.setColour(rgb(2, 2, 2));
    EXPECT_EQ(a.colour(), rgb(2, 2, 2));
    // b tells the recorder (added after a) first, then a, which tells it.
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].source, &b);
    EXPECT_EQ(recorder.log[1].source, &a);

    // The same literal, the same source, a source of the same colour: nobody.
    recorder.clear();
    c.setColour(rgb(2, 2, 2));
    a.setSource(&b);
    SmartColour same(rgb(2, 2, 2));
    b.setSource(&same);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(b.source(), &same);

    // Following null keeps the value and tells nobody.
    b.setSource(nullptr);
    EXPECT_EQ(b.source(), nullptr);
    EXPECT_EQ(b.colour(), rgb(2, 2, 2));
    EXPECT_TRUE(recorder.log.empty());
    a.removeObserver(&recorder);
    b.removeObserver(&recorder);
}

TEST(SmartColour, ObserversAreToldLastAddedFirstAndTwiceWhenAddedTwice)
{
    SmartColour colour(rgb(0, 0, 0));
    std::vector<int> order;
    ColourRecorder first, second;
    first.onChanged = [&](IColourSource*) { order.push_back(1); };
    second.onChanged = [&](IColourSource*) { order.push_back(2); };
    colour.addObserver(&first);
    colour.addObserver(&second);
    colour.addObserver(&first);
    colour.setColour(rgb(1, 0, 0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));

    order.clear();
    colour.removeObserver(&first);
    colour.removeObserver(&first); // not registered any more: ignored
    colour.setColour(rgb(2, 0, 0));
    EXPECT_EQ(order, (std::vector<int>{2}));
    colour.removeObserver(&second);
    EXPECT_EQ(colour.observerCount(), 0u);
}

TEST(SmartColour, ObserversMayRegisterAndUnregisterWhileTheyAreTold)
{
    SmartColour colour(rgb(0, 0, 0));
    ColourRecorder late, leaving, remover;
    remover.onChanged = [&](IColourSource*) {
        colour.removeObserver(&leaving);
        colour.removeObserver(&remover);
        colour.addObserver(&late);
    };
    colour.addObserver(&leaving);
    colour.addObserver(&remover);
    colour.setColour(rgb(1, 0, 0));
    EXPECT_EQ(remover.changes(&colour), 1);
    EXPECT_EQ(leaving.changes(&colour), 0); // removed before its turn
    EXPECT_EQ(late.changes(&colour), 0);    // added during the round
    colour.setColour(rgb(2, 0, 0));
    EXPECT_EQ(late.changes(&colour), 1);
    EXPECT_EQ(remover.changes(&colour), 1);
    colour.removeObserver(&late);
}

TEST(SmartColour, ACycleIsRefusedAndChangesNothing)
{
    SmartColour a(rgb(1, 0, 0));
    SmartColour b(&a);
    SmartColour c(&b);
    ColourRecorder recorder;
    a.addObserver(&recorder);
    struct Case
    {
        const char* name;
        IColourSource* source;
    };
    const Case cases[] = {{"itself", &a}, {"a follower", &b}, {"through a chain", &c}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            a.setSource(k.source);
            ADD_FAILURE() << "no exception";
        } catch (const CircularReferenceError& e) {
            EXPECT_EQ(e.message(), String("SmartColour: Circular reference detected."));
        }
        EXPECT_EQ(a.source(), nullptr);
        EXPECT_EQ(a.colour(), rgb(1, 0, 0));
    }
    // Through a tint, through parse of a preference text, and as a
    // NonFatalException.
    SmartColour tinted;
    setDefaultTint(tinted, 0.5f, &a, nullptr);
    EXPECT_THROW(a.setSource(&tinted), CircularReferenceError);
    SmartColour setting(&a);
    ColourSourcePreference* entry = addPreferenceColour(setting, String("CycleTest"));
    EXPECT_THROW(a.parse(String("Preferences/CycleTest")), NonFatalException);
    EXPECT_EQ(a.source(), nullptr);
    EXPECT_TRUE(recorder.log.empty());
    ColourGroupPreferences::instance().remove(entry);
    a.removeObserver(&recorder);
}

TEST(SmartColour, ADyingColourHandsItsFollowersItsOwnSource)
{
    SmartColour c(rgb(5, 5, 5));
    SmartColour a(rgb(0, 0, 0));
    ColourRecorder recorder;
    a.addObserver(&recorder);
    {
        SmartColour b(&c);
        a.setSource(&b);
        recorder.clear();
    }
    // A -> B -> C became A -> C, with the same value and no change told.
    EXPECT_EQ(a.source(), &c);
    EXPECT_EQ(a.colour(), rgb(5, 5, 5));
    EXPECT_TRUE(recorder.log.empty());
    c.setColour(rgb(6, 6, 6));
    EXPECT_EQ(a.colour(), rgb(6, 6, 6));

    // A literal hands over null: the follower keeps its value.
    {
        SmartColour literal(rgb(7, 7, 7));
        a.setSource(&literal);
    }
    EXPECT_EQ(a.source(), nullptr);
    EXPECT_EQ(a.colour(), rgb(7, 7, 7));
    // So does a named entry of a custom group, to its followers and to a
    // colour that has it as default only.
    ColourGroupCustomBase group(String("Custom"));
    auto* entry = new ColourSourceStatic(String("X"), rgb(8, 8, 8));
    group.add(entry);
    SmartColour withDefault(rgb(1, 1, 1));
    withDefault.setDefaultSource(entry);
    EXPECT_EQ(withDefault.defaultColour(), rgb(8, 8, 8));
    group.remove(entry);
    EXPECT_EQ(withDefault.defaultSource(), nullptr);
    EXPECT_EQ(withDefault.defaultColour(), rgb(8, 8, 8));
    a.removeObserver(&recorder);
}

TEST(SmartColour, DefaultsResetAndCopies)
{
    SystemColours colours([](int entry) { return rgb(std::uint8_t(entry), 0, 0); });
    // The unset default: no source after a reset, black, and told anyway.
    SmartColour unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(unset.source(), &InvalidColourSource::instance());
    EXPECT_EQ(unset.name(), String());
    ColourRecorder recorder;
    unset.addObserver(&recorder);
    unset.resetToDefault(); // at its default source already: nothing
    EXPECT_TRUE(recorder.log.empty());
    unset.setColour(rgb(0, 0, 0));
    EXPECT_TRUE(recorder.log.empty());
    unset.resetToDefault();
    EXPECT_EQ(unset.source(), nullptr);
    EXPECT_EQ(unset.colour(), ColourRgba{});
    EXPECT_EQ(recorder.changes(&unset), 1);
    unset.removeObserver(&recorder);
    recorder.clear();

    // A colour made from a system index is at its default until it follows
    // another source; reset brings the entry back and tells the observers.
    SmartColour face(15);
    EXPECT_TRUE(face.isDefault());
    EXPECT_EQ(face.colour(), rgb(15, 0, 0));
    face.addObserver(&recorder);
    face.setColour(rgb(15, 0, 0));
    EXPECT_FALSE(face.isDefault());
    EXPECT_TRUE(recorder.log.empty());
    face.resetToDefault();
    EXPECT_EQ(face.source(), ColourGroupSystem::instance().entry(15));
    EXPECT_EQ(recorder.changes(&face), 1);
    face.resetToDefault(); // already there: nothing
    EXPECT_EQ(recorder.changes(&face), 1);
    face.removeObserver(&recorder);

    // The copy takes the default; assignment leaves the target's own.
    SmartColour moved(15);
    moved.setSource(namedEntry("Red"));
    const SmartColour copyOfMoved(moved);
    const SmartColour copyOfDefault(face);
    EXPECT_FALSE(copyOfMoved.isDefault());
    EXPECT_TRUE(copyOfDefault.isDefault());
    EXPECT_EQ(copyOfMoved.defaultSource(), ColourGroupSystem::instance().entry(15));
    SmartColour target(5);
    target = moved;
    EXPECT_EQ(target.source(), namedEntry("Red"));
    EXPECT_EQ(target.defaultSource(), ColourGroupSystem::instance().entry(5));
    target.makeCurrentDefault();
    EXPECT_TRUE(target.isDefault());
    EXPECT_EQ(target.defaultColour(), rgb(255, 0, 0));

    // A default source is not checked when it is set; going back to one
    // that follows the colour is refused.
    SmartColour loop(rgb(1, 1, 1));
    SmartColour follower(&loop);
    loop.setDefaultSource(&follower);
    EXPECT_THROW(loop.resetToDefault(), CircularReferenceError);
    EXPECT_EQ(loop.source(), nullptr);
    EXPECT_EQ(loop.colour(), rgb(1, 1, 1));

    // Equality: the same source object, or the same literal.
    EXPECT_TRUE(target == moved);
    EXPECT_FALSE(target == face);
    EXPECT_TRUE(SmartColour(rgb(1, 2, 3)) == SmartColour(rgb(1, 2, 3)));
    EXPECT_FALSE(SmartColour(rgb(1, 2, 3)) == SmartColour(rgb(1, 2, 4)));
    SmartColour redLiteral(rgb(255, 0, 0));
    EXPECT_FALSE(redLiteral == moved);
    EXPECT_FALSE(moved == redLiteral);
}

TEST(SmartColour, ParseReadsLiteralsAndNamesAndFailsToTheUnsetColour)
{
    SystemColours colours([](int entry) { return rgb(std::uint8_t(entry), 0, 0); });
    struct Case
    {
        const char* text;
        bool ok;
        IColourSource* source;
        ColourRgba colour;
    };
    IColourSource* unset = &InvalidColourSource::instance();
    IColourSource* window = ColourGroupSystem::instance().entry(5);
    const Case cases[] = {
        {"named/RED", true, namedEntry("Red"), rgb(255, 0, 0)},
        {"Red", true, namedEntry("Red"), rgb(255, 0, 0)},
        {"System/Red", false, unset, rgb(0, 0, 0)},
        {"Window", true, window, rgb(5, 0, 0)},
        {"SYSTEM/window", true, window, rgb(5, 0, 0)},
        {"KorrYellow", true, namedEntry("GoldenYellow"), rgb(0xFD, 0xB8, 0x13)},
        {"#80FF0000", true, nullptr, rgb(255, 0, 0, 128)},
        {"#102030", true, nullptr, rgb(0x10, 0x20, 0x30)},
        {"1, 2, 3", true, nullptr, rgb(1, 2, 3)},
        {"#12345", false, unset, rgb(0, 0, 0)},
        {"", false, unset, rgb(0, 0, 0)},
        {"Nowhere/Red", false, unset, rgb(0, 0, 0)},
        {"Named/Red/Extra", false, unset, rgb(0, 0, 0)},
        {"tint(Named/Red, Named/White, 0.50)", false, unset, rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SmartColour colour(rgb(9, 9, 9));
        EXPECT_EQ(colour.parse(String(c.text)), c.ok);
        EXPECT_EQ(colour.source(), c.source);
        EXPECT_EQ(colour.colour(), c.colour);
        // The default stays what it was.
        EXPECT_EQ(colour.defaultColour(), rgb(9, 9, 9));
        EXPECT_EQ(colour.defaultSource(), nullptr);
    }

    // The text constructor: a literal is the default too; a name has none.
    const SmartColour literal("#80FF0000");
    EXPECT_TRUE(literal.isDefault());
    EXPECT_EQ(literal.defaultColour(), rgb(255, 0, 0, 128));
    const SmartColour byName("ButtonFace");
    EXPECT_EQ(byName.source(), ColourGroupSystem::instance().entry(15));
    EXPECT_EQ(byName.defaultSource(), nullptr);
    EXPECT_EQ(byName.defaultColour(), ColourRgba{});
}

TEST(SmartColour, TextFormsAndTheArchivedValue)
{
    SmartColour literal(rgb(255, 0, 128));
    EXPECT_EQ(literal.name(), String("#FF0080"));
    EXPECT_EQ(literal.qualifiedName(), String("#FF0080"));
    SmartColour red(namedEntry("Red"));
    EXPECT_EQ(red.name(), String("Red"));
    EXPECT_EQ(red.qualifiedName(), String("Named/Red"));
    SmartColour follower(&red);
    EXPECT_EQ(follower.qualifiedName(), String("Named/Red"));

    // Written as the qualified name, read back through parse; a missing
    // value reads as unset.
    FakeArchive out;
    follower.serialize(out);
    EXPECT_EQ(out.attributes[L"value"], String("Named/Red"));
    FakeArchive in;
    in.reading = true;
    in.attributes = out.attributes;
    SmartColour back;
    back.serialize(in);
    EXPECT_EQ(back.source(), red.source());
    FakeArchive empty;
    empty.reading = true;
    back.serialize(empty);
    EXPECT_FALSE(back.isSet());
}

TEST(ColourSourceTint, MixesItsSourcesAndLivesAsLongAsItIsFollowed)
{
    SmartColour white(namedEntry("White"));
    auto* tint = new ColourSourceTint(0.5f, nullptr, &white);
    auto first = std::make_unique<SmartColour>(tint);
    // Black stands in for the missing source; the mix truncates.
    EXPECT_EQ(first->colour(), rgb(127, 127, 127, 255));
    EXPECT_EQ(tint->name(), String("tint(, White, 0.50)"));
    EXPECT_EQ(tint->qualifiedName(), String("tint(, Named/White, 0.50)"));
    EXPECT_TRUE(first->refersTo(&white));
    EXPECT_EQ(first->qualifiedName(), tint->qualifiedName());
    // Its text holds commas: parse takes it for a literal and fails.
    SmartColour parsed(rgb(1, 1, 1));
    EXPECT_FALSE(parsed.parse(first->qualifiedName()));
    EXPECT_FALSE(parsed.isSet());

    // A change of a source runs through the tint.
    ColourRecorder recorder;
    first->addObserver(&recorder);
    white.setColour(rgb(100, 50, 0, 255));
    EXPECT_EQ(first->colour(), rgb(50, 25, 0, 255));
    EXPECT_EQ(recorder.changes(first.get()), 1);
    first->removeObserver(&recorder);

    // One use per follower (source and default count once); the last one
    // going deletes the tint, which then lets go of its sources.
    EXPECT_EQ(white.observerCount(), 1u);
    {
        SmartColour second(tint);
        EXPECT_EQ(tint->useCount(), 2);
    }
    EXPECT_EQ(tint->useCount(), 1);
    first->setColour(rgb(0, 0, 0)); // the tint stays its default
    EXPECT_EQ(tint->useCount(), 1);
    first.reset();
    EXPECT_EQ(white.observerCount(), 0u);
}

TEST(ColourSourceTint, TheLastFollowerMayLeaveWhileTheTintTellsIt)
{
    SmartColour white(namedEntry("White"));
    auto* tint = new ColourSourceTint(0.5f, &white, nullptr);
    SmartColour follower(rgb(0, 0, 0));
    follower.setSource(tint); // the tint's only use: follower has no default
    ASSERT_EQ(tint->useCount(), 1);
    ColourRecorder recorder;
    recorder.onChanged = [&follower](IColourSource*) { follower.setColour(rgb(1, 1, 1)); };
    follower.addObserver(&recorder);
    // The tint tells the follower, whose observer makes it leave the tint:
    // the tint goes once it has told everyone, and lets go of white.
    white.setColour(rgb(0, 0, 0));
    EXPECT_EQ(follower.source(), nullptr);
    EXPECT_EQ(follower.colour(), rgb(1, 1, 1));
    EXPECT_EQ(white.observerCount(), 0u);
    follower.removeObserver(&recorder);
}

TEST(ColourSourceTint, ATintOfOneSourceTwiceFollowsItsReplacementOnce)
{
    SmartColour base(rgb(200, 100, 0));
    auto passing = std::make_unique<SmartColour>(&base);
    auto* tint = new ColourSourceTint(0.5f, passing.get(), passing.get());
    EXPECT_EQ(passing->observerCount(), 2u);
    auto follower = std::make_unique<SmartColour>(tint);
    EXPECT_EQ(follower->colour(), rgb(200, 100, 0));

    passing.reset();
    EXPECT_EQ(tint->sourceA(), &base);
    EXPECT_EQ(tint->sourceB(), &base);
    EXPECT_EQ(base.observerCount(), 1u);
    base.setColour(rgb(100, 50, 0));
    EXPECT_EQ(follower->colour(), rgb(100, 50, 0));
    follower.reset();
    EXPECT_EQ(base.observerCount(), 0u);
}

TEST(ColourSourceTint, TintsOfSystemColoursEndUpOnTheEntries)
{
    SystemColours colours(
        [](int entry) { return entry == 13 ? rgb(0, 0, 255) : rgb(255, 255, 255); });
    SmartColour tinted = tintOfSystemColours(13, 0.5f, 15);
    EXPECT_EQ(tinted.colour(), rgb(127, 127, 255));
    auto* tint = dynamic_cast<ColourSourceTint*>(tinted.source());
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->sourceA(), ColourGroupSystem::instance().entry(13));
    EXPECT_EQ(tint->sourceB(), ColourGroupSystem::instance().entry(15));
    EXPECT_EQ(tinted.qualifiedName(), String("tint(System/Highlight, System/ButtonFace, 0.50)"));
    // The replacement is not mixed in at once; the next change of the
    // system colours is.
    colours.install([](int entry) { return entry == 13 ? rgb(255, 0, 0) : rgb(255, 255, 255); });
    EXPECT_EQ(tinted.colour(), rgb(255, 127, 127));

    // setDefaultTint makes the tint the default, followed once.
    SmartColour colour(rgb(1, 2, 3));
    setDefaultTint(colour, 0.25f, namedEntry("Black"), namedEntry("White"));
    EXPECT_EQ(colour.colour(), rgb(63, 63, 63));
    EXPECT_TRUE(colour.isDefault());
    auto* defaultTint = dynamic_cast<ColourSourceTint*>(colour.source());
    ASSERT_NE(defaultTint, nullptr);
    EXPECT_EQ(defaultTint->useCount(), 1);
}

TEST(ColourObserverList, ObservesManyColoursAndLetsGoOfThemTogether)
{
    SmartColour a(rgb(0, 0, 0));
    SmartColour b(rgb(0, 0, 0));
    ColourRecorder recorder;
    {
        ColourObserverList list(&recorder);
        list.add(a);
        list.add(b);
        a.setColour(rgb(1, 0, 0));
        b.setColour(rgb(1, 0, 0));
        EXPECT_EQ(recorder.log.size(), 2u);
        list.clear();
        EXPECT_EQ(list.size(), 0u);
        a.setColour(rgb(2, 0, 0));
        EXPECT_EQ(recorder.log.size(), 2u);
        list.add(a);
    }
    EXPECT_EQ(a.observerCount(), 0u);
}

} // namespace
