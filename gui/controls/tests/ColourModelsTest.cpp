// The colour and gradient choice models: groups, recent lists, the models'
// shape and the swatch order.
#include "gui/controls/ColourModels.h"
#include "gui/controls/GradientModels.h"

#include "core/foundation/ui/ColourGroups.h"
#include "gui/graphics/PresetGradients.h"
#include "core/models/model/ModelSelection.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <memory>
#include <vector>

namespace korr::gui::wx {
namespace {

// Puts the number into the red channel, so a test can recognise an entry by a small integer. The
// value must stay within 0 to 255, as the cast wraps around beyond that.
SmartColour literal(int n)
{
    return SmartColour(ColourRgba{static_cast<std::uint8_t>(n), 0, 0, 255});
}

// The recent list is static and shared by the whole process, so it is emptied on both sides of
// each test to keep entries from leaking into others.
class RecentColoursTest : public ::testing::Test
{
protected:
    void SetUp() override { RecentColours::list().clear(); }
    void TearDown() override { RecentColours::list().clear(); }

    // Turns the list back into the numbers given to literal, in list order with the newest first.
    static std::vector<int> reds()
    {
        std::vector<int> out;
        for (const SmartColour& c : RecentColours::list())
            out.push_back(c.colour().red);
        return out;
    }
};

// The list holds at most ten distinct colours. Adding one that is already present moves it to the
// front instead of storing it twice.
TEST_F(RecentColoursTest, NewestFirstMovesRepeatsAndDropsTheOldest)
{
    struct Case
    {
        const char* name;
        std::vector<int> added;
        std::vector<int> expected;
    };
    // In the last case the list is full when 1, its oldest entry, is added again. The entry is
    // moved, not inserted, so nothing is dropped and 2 becomes the last one.
    const Case cases[] = {
        {"newest first", {1, 2, 3}, {3, 2, 1}},
        {"repeat of the first changes nothing", {1, 2, 2}, {2, 1}},
        {"older entry moves to the front", {1, 2, 3, 1}, {1, 3, 2}},
        {"eleventh distinct drops the oldest",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
        {"a move at full length keeps ten",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1},
         {1, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test and not for each case, so every case has to start from an
        // empty list itself.
        RecentColours::list().clear();
        for (int n : c.added)
            RecentColours::add(literal(n));
        EXPECT_EQ(reds(), c.expected);
    }
}

// The group is created before the colours are added and still sees them, because it reads the
// shared list on each call and keeps no copy.
TEST_F(RecentColoursTest, RecentGroupViewsTheListAndAnswersUnsetOutside)
{
    ColourModelGroupRecent group;
    EXPECT_EQ(group.name(), "Recent");
    EXPECT_TRUE(group.isRecent());
    EXPECT_EQ(group.count(), 0);
    RecentColours::add(literal(7));
    RecentColours::add(SmartColour(ColourRgba{0, 0, 255, 255}));
    EXPECT_EQ(group.count(), 2);
    EXPECT_EQ(group.itemText(0), "#0000FF");
    EXPECT_EQ(group.colour(1).colour().red, 7);
    // Covers a negative row, the first row past the two entries and one far beyond.
    for (int row : {-1, 2, 100}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(group.itemText(row), "");
        EXPECT_FALSE(group.colour(row).isSet());
        // Starts from a known colour, so a refused apply can be seen to leave its target alone.
        SmartColour target = literal(1);
        EXPECT_FALSE(group.apply(nullptr, row, target));
        EXPECT_EQ(target.colour().red, 1);
    }
    SmartColour target;
    EXPECT_TRUE(group.apply(nullptr, 1, target));
    EXPECT_EQ(target.colour().red, 7);
}

// Rows of the generic group are the entry indexes of the colour group it wraps.
TEST(ColourModelGroups, GenericFollowsItsGroupAndRefusesRowsOutside)
{
    ColourGroup* named = ColourGroupRegistry::instance().find(String("Named"));
    ASSERT_NE(named, nullptr);
    ColourModelGroupGeneric group(named);
    EXPECT_EQ(group.name(), "Named");
    EXPECT_EQ(group.count(), named->count());
    const int red = named->indexOfName(String("Red"));
    // The index is used as a row below, so the test stops here if the name is missing.
    ASSERT_GE(red, 0);
    EXPECT_EQ(group.itemText(red), "Red");
    // The pointer is compared, not the colour value: the answer follows the group's entry instead
    // of copying its colour.
    EXPECT_EQ(group.colour(red).source(), named->entry(red));
    for (int row : {-1, named->count()}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(group.itemText(row), "");
        EXPECT_FALSE(group.colour(row).isSet());
        SmartColour target = literal(3);
        EXPECT_FALSE(group.apply(nullptr, row, target));
        EXPECT_EQ(target.colour().red, 3);
    }
    SmartColour target;
    EXPECT_TRUE(group.apply(nullptr, red, target));
    // Applying a row makes the target follow the entry as well, so the link survives and not just
    // the colour.
    EXPECT_EQ(target.source(), named->entry(red));
}

TEST(ColourModelGroups, DefaultResetsAndCustomFollowsTheDialogsAnswer)
{
    SmartColour target(ColourRgba{10, 20, 30, 255});
    // Changes the current colour only. The one given to the constructor remains the default that
    // the reset returns to.
    target.setColour(ColourRgba{1, 2, 3, 255});
    ColourModelGroupDefault reset;
    EXPECT_EQ(reset.name(), "Default");
    // An action group has no entries, yet apply succeeds on it with row 0.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(reset.apply(nullptr, 0, target));
    EXPECT_EQ(target.colour(), (ColourRgba{10, 20, 30, 255}));
    // Already at its default: still true, nothing changes.
    EXPECT_TRUE(reset.apply(nullptr, 0, target));
    EXPECT_EQ(target.colour(), (ColourRgba{10, 20, 30, 255}));

    ColourModelGroupPicker custom;
    EXPECT_EQ(custom.name(), "Custom...");
    // Without a guard the system dialog.
    EXPECT_TRUE(ColourModelGroupPicker::dialogRunner());
    {
        ColourRgba shown;
        // The hook replaces the system dialog while the scope lives, so no window opens and the
        // answer is fixed.
        const ColourModelGroupPicker::DialogRunnerHook::Scope cancelled(
            [&](wxWindow*, ColourRgba& colour) {
                shown = colour;
                // Changes the colour although the dialog is then cancelled. The target must still
                // hold its old value, so the picker may only take over the colour after wxID_OK.
                colour = ColourRgba{200, 100, 50, 255};
                return wxID_CANCEL;
            });
        EXPECT_FALSE(custom.apply(nullptr, 0, target));
        // The dialog starts from the target's current colour.
        EXPECT_EQ(shown, (ColourRgba{10, 20, 30, 255}));
        EXPECT_EQ(target.colour(), (ColourRgba{10, 20, 30, 255}));
    }

    ColourGroup* named = ColourGroupRegistry::instance().find(String("Named"));
    // Starts out following the Red entry, to show what a custom choice does to the link.
    SmartColour following(named->find(String("Red")));
    const ColourModelGroupPicker::DialogRunnerHook::Scope confirmed(
        [](wxWindow*, ColourRgba& colour) {
            colour = ColourRgba{200, 100, 50, 255};
            return wxID_OK;
        });
    EXPECT_TRUE(custom.apply(nullptr, 0, following));
    EXPECT_EQ(following.colour(), (ColourRgba{200, 100, 50, 255}));
    // A picked colour is a literal: the target stops following Red, and later changes of that
    // entry would not reach it.
    EXPECT_EQ(following.source(), nullptr);
}

// Models show the shared recent list, so it has to be empty before and after each test for the row
// counts to hold.
class ColourModelTest : public ::testing::Test
{
protected:
    void SetUp() override { RecentColours::list().clear(); }
    void TearDown() override { RecentColours::list().clear(); }
};

TEST_F(ColourModelTest, GroupsInDisplayOrderWithTheirEntries)
{
    ColourModel model;
    std::vector<String> names;
    // Collects the top-level rows. Of the roles tried in this test, only 5 answers a text.
    for (int row = 0; row < model.rowCount(); ++row)
        names.push_back(model.text(model.index(row, 0), 5));
    // Guards the fixed subscripts below, which reach up to names[5].
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(names[0], "Custom...");
    EXPECT_EQ(names[1], "Default");
    EXPECT_EQ(names[2], "Recent");
    EXPECT_EQ(names[3], "System");
    EXPECT_EQ(names[4], "Named");
    EXPECT_EQ(names[5], "Preferences");
    // Custom, Default and Recent do not come from the registry, hence the 3. Other registry groups
    // may follow the six named ones.
    EXPECT_EQ(model.rowCount(), ColourGroupRegistry::instance().count() + 3);

    EXPECT_TRUE(model.hasChildren(ModelIndex::root()));
    // Custom and Default are actions without entries; Recent has no children here only because its
    // list is empty.
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(model.hasChildren(model.index(row, 0)));
        EXPECT_EQ(model.rowCount(model.index(row, 0)), 0);
    }
    // Row 4 is the Named group, as checked in the list of names above.
    const ModelIndex named = model.index(4, 0);
    ASSERT_TRUE(model.hasChildren(named));
    const ModelIndex entry = model.index(0, 0, named);
    ASSERT_TRUE(entry.isValid());
    EXPECT_FALSE(model.isGroupRow(entry));
    EXPECT_TRUE(model.isGroupRow(named));
    EXPECT_FALSE(model.hasChildren(entry));
    EXPECT_EQ(model.rowCount(entry), 0);
    // Going down to an entry and back up must give an index equal to the one started from.
    EXPECT_EQ(model.parent(entry), named);
    EXPECT_TRUE(model.parent(named).isRoot());
    EXPECT_EQ(model.text(entry, 5), model.group(4)->itemText(0));

    for (const ModelIndex& index : {named, entry, model.index(0, 0)}) {
        EXPECT_EQ(model.flags(index).bits(), 5u);
        for (int role : {0, 4, 6, 7})
            EXPECT_EQ(model.text(index, role), "");
    }
    // Outside the groups and their entries: the invalid index.
    EXPECT_FALSE(model.index(model.rowCount(), 0).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    EXPECT_FALSE(model.index(model.group(4)->count(), 0, named).isValid());
    // Row 0 is Custom, which has no entries, so even child row 0 does not exist.
    EXPECT_FALSE(model.index(0, 0, model.index(0, 0)).isValid());
}

// addRecent puts the colour into the shared list, signals the change and answers the index of the
// new entry, so a caller can select it without searching.
TEST_F(ColourModelTest, AddRecentResetsAndAnswersTheRecentGroupsFirstEntry)
{
    ColourModel model;
    int resets = 0;
    // A change signal with an empty selection stands for a reset of the whole model. Signals that
    // name particular rows add 0 to the count.
    auto connection = model.changed.connect(
        [&](const ModelSelection& selection, const Model*) { resets += selection.isEmpty(); });
    // Taken before the reset and used again after it: the position of the Recent row does not
    // depend on how many entries it has.
    const ModelIndex recentRow = model.index(2, 0);
    EXPECT_FALSE(model.hasChildren(recentRow));
    const ModelIndex first = model.addRecent(literal(9));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(model.isRecentEntry(first));
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(model.parent(first), recentRow);
    EXPECT_TRUE(model.hasChildren(recentRow));
    // A recent literal has no name, so its text is the hex value; red 9 becomes 09.
    EXPECT_EQ(model.text(first, 5), "#090000");

    // Every model views the one list.
    ColourModel other;
    EXPECT_EQ(other.rowCount(other.index(2, 0)), 1);
    // The index belongs to the first model, so the second one does not accept it, though both show
    // the same colour.
    EXPECT_FALSE(other.isRecentEntry(first));
}

// A group of one entry, registered while a test runs.
class OneColourGroup : public ColourGroup
{
public:
    OneColourGroup() : ColourGroup(String("Maps")), entry_(ColourRgba{1, 2, 3, 255}) {}
    int count() const override { return 1; }
    // Callers get a mutable source from a const method, hence the cast. Any index but 0 answers
    // null.
    IColourSource* entry(int index) const override
    {
        return index == 0 ? const_cast<SmartColour*>(&entry_) : nullptr;
    }

private:
    // Held by value, so a pointer from entry is valid only as long as the group itself lives.
    SmartColour entry_;
};

// Both models fix their set of groups when constructed. The new group adds one row to each: its
// group row in the one, its single entry in the other.
TEST_F(ColourModelTest, ARegistryGroupAddedLaterIsAbsentFromEarlierModels)
{
    ColourModel before;
    ColourModelAutoComplete completionBefore;
    OneColourGroup maps;
    ColourGroupRegistry::instance().add(&maps);
    ColourModel after;
    ColourModelAutoComplete completionAfter;
    EXPECT_EQ(after.rowCount(), before.rowCount() + 1);
    EXPECT_EQ(after.text(after.index(after.rowCount() - 1, 0), 5), "Maps");
    EXPECT_EQ(completionAfter.rowCount(), completionBefore.rowCount() + 1);
    // The registry was given the address of a local object, so it must be taken out before the
    // test returns.
    ColourGroupRegistry::instance().remove(&maps);
}

// A model can outlive a group it shows. The row remains with an empty text and no entries, so
// indexes held by a view keep their place.
TEST_F(ColourModelTest, AnAddedGroupThatGoesLeavesAnEmptyGroupBehind)
{
    // Held by pointer so that the group can be destroyed in the middle of the test, while the
    // model still exists.
    auto maps = std::make_unique<OneColourGroup>();
    ColourGroupRegistry::instance().add(maps.get());
    ColourModel model;
    const ModelIndex row = model.index(model.rowCount() - 1, 0);
    ASSERT_EQ(model.rowCount(row), 1);
    // Removed from the registry first and destroyed after that, so the registry does not hold a
    // dead pointer in between.
    ColourGroupRegistry::instance().remove(maps.get());
    maps.reset();
    EXPECT_EQ(model.text(row, 5), "");
    EXPECT_EQ(model.rowCount(row), 0);
    EXPECT_FALSE(model.index(0, 0, row).isValid());
    SmartColour target;
    // Applying through the leftover group is refused, and nothing of the destroyed entry is read.
    EXPECT_FALSE(model.group(row.row())->apply(nullptr, 0, target));
}

TEST_F(ColourModelTest, GroupModelAndCompletionFindEntriesAndAnswerUnsetOutside)
{
    // Two recent entries take the first two rows of the completion: red 6, the newer one, in row 0
    // and red 5 in row 1.
    RecentColours::add(literal(5));
    RecentColours::add(literal(6));
    ColourGroup* named = ColourGroupRegistry::instance().find(String("Named"));
    RCPtr<ColourModelGroup> group(new ColourModelGroupGeneric(named));
    ColourModelGroupModel tab(group);
    EXPECT_EQ(tab.rowCount(), named->count());
    const int red = named->indexOfName(String("Red"));
    EXPECT_EQ(tab.text(tab.index(red, 0), 5), "Red");
    EXPECT_EQ(tab.text(tab.index(red, 0), 4), "");
    // The search goes by the source a colour follows, so the colour is built from the entry
    // itself.
    const ModelIndex found = tab.indexOfColour(SmartColour(named->entry(red)));
    EXPECT_EQ(found.row(), red);
    EXPECT_EQ(found.column(), 0);
    // A literal of the same value follows no source: not an entry.
    EXPECT_FALSE(tab.indexOfColour(SmartColour(named->entry(red)->colour())).isValid());
    // Indexes made by hand, without asking the model, may carry any row, so colourAt has to check
    // the range.
    EXPECT_FALSE(tab.colourAt(ModelIndex(-1, 0)).isSet());
    EXPECT_FALSE(tab.colourAt(ModelIndex(named->count(), 0)).isSet());

    ColourModelAutoComplete completion;
    // The 2 stands for the recent entries. The entries of every registry group follow in registry
    // order, without rows for the groups themselves.
    int total = 2;
    for (int i = 0; i < ColourGroupRegistry::instance().count(); ++i)
        total += ColourGroupRegistry::instance().group(i)->count();
    EXPECT_EQ(completion.rowCount(), total);
    EXPECT_EQ(completion.colourAt(ModelIndex(0, 0)).colour().red, 6);
    EXPECT_EQ(completion.text(ModelIndex(1, 0), 5), "#050000");
    // Row 2 is the first entry of the System group.
    ColourGroup* system = ColourGroupRegistry::instance().group(0);
    EXPECT_EQ(completion.text(ModelIndex(2, 0), 5), system->entry(0)->name());
    EXPECT_EQ(completion.flags(ModelIndex(2, 0)).bits(), 5u);
    // The first row before and the first row after the valid range.
    for (int row : {-1, total}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(completion.colourAt(ModelIndex(row, 0)).isSet());
        EXPECT_EQ(completion.text(ModelIndex(row, 0), 5), "");
    }
}

// Colours are compared by saturation, then by value, and by hue only if both are equal. {200, 100,
// 100} has saturation 0.5 and so comes after any grey, whose saturation is 0, whatever the
// brightness.
TEST(SwatchOrder, SaturationThenValueThenHue)
{
    struct Case
    {
        const char* name;
        ColourRgba a, b;
        bool less;
    };
    const Case cases[] = {
        {"grey before a saturated colour", {200, 200, 200}, {200, 100, 100}, true},
        {"greys by brightness", {50, 50, 50}, {60, 60, 60}, true},
        {"brighter grey after", {60, 60, 60}, {50, 50, 50}, false},
        {"black before every grey", {0, 0, 0}, {1, 1, 1}, true},
        {"equal saturation: value", {100, 0, 0}, {200, 0, 0}, true},
        {"equal saturation and value: red before green", {255, 0, 0}, {0, 255, 0}, true},
        {"green before blue", {0, 255, 0}, {0, 0, 255}, true},
        {"magenta after blue", {255, 0, 255}, {0, 0, 255}, false},
        {"same colour is not less", {10, 20, 30}, {10, 20, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal colours must answer false both ways, because a sort needs a strict ordering.
        EXPECT_EQ(swatchLess(c.a, c.b), c.less);
    }
    const SwatchKey black = swatchKey(ColourRgba{0, 0, 0, 255});
    // Black has no hue. The -1 lies below every real hue, which starts at 0 for red.
    EXPECT_EQ(black.hue, -1.0f);
    EXPECT_EQ(black.saturation, 0.0f);
    // Hue is in degrees. Blue is at 240, which is why magenta comes after it in the table.
    EXPECT_FLOAT_EQ(swatchKey(ColourRgba{255, 0, 255, 255}).hue, 300.0f);

    std::vector<ColourRgba> colours = {
        {0, 0, 255}, {255, 0, 0}, {128, 128, 128}, {0, 0, 0}, {255, 128, 128}};
    // The two greys come first with saturation 0, darker before lighter. {255, 128, 128} follows
    // with about 0.5, and then red and blue, both fully saturated and equally bright, are ordered
    // by hue.
    sortSwatches(colours);
    const std::vector<ColourRgba> sorted = {
        {0, 0, 0}, {128, 128, 128}, {255, 128, 128}, {255, 0, 0}, {0, 0, 255}};
    EXPECT_EQ(colours, sorted);
}

// --- Gradients ---------------------------------------------------------------

class GradientModelTest : public ::testing::Test
{
protected:
    // Gradients have a recent list of their own, shared in the same way as the one for colours.
    void SetUp() override { RecentGradients::list().clear(); }
    void TearDown() override { RecentGradients::list().clear(); }

    // Hides the colour helper of the same name inside this fixture. Gradients compare by value, so
    // two calls with the same number give equal results and can serve as expected values.
    static SmartGradient literal(std::uint8_t red)
    {
        return SmartGradient(Gradient(GradientNode(SmartColour(ColourRgba{red, 0, 0, 255})),
                                      GradientNode(SmartColour(ColourRgba{}))));
    }
};

// Adding 1 to 11 drops 1 and leaves 2 at the back. Adding 5 again moves it ahead of 11, and the
// length stays at ten.
TEST_F(GradientModelTest, RecentListFollowsTheColourRules)
{
    for (int n = 1; n <= 11; ++n)
        RecentGradients::add(literal(static_cast<std::uint8_t>(n)));
    ASSERT_EQ(RecentGradients::list().size(), 10u);
    EXPECT_EQ(RecentGradients::list().front(), literal(11));
    EXPECT_EQ(RecentGradients::list().back(), literal(2));
    RecentGradients::add(literal(5));
    EXPECT_EQ(RecentGradients::list().size(), 10u);
    EXPECT_EQ(RecentGradients::list().front(), literal(5));
    EXPECT_EQ(RecentGradients::list()[1], literal(11));
}

TEST_F(GradientModelTest, GenericFollowsItsGroupAndRefusesRowsOutside)
{
    // Provides the Predefined group in the registry, so it has to run before the lookup.
    addPresetGradients();
    GradientGroup* predefined = GradientGroupRegistry::instance().find(String("Predefined"));
    ASSERT_NE(predefined, nullptr);
    GradientModelGroupGeneric group(predefined);
    EXPECT_EQ(group.name(), "Predefined");
    EXPECT_EQ(group.count(), predefined->count());
    const int hue = predefined->indexOfName(String("HueShift"));
    ASSERT_GE(hue, 0);
    EXPECT_EQ(group.itemText(hue), "HueShift");
    EXPECT_EQ(group.gradient(hue).source(), predefined->entry(hue));
    for (int row : {-1, predefined->count(), predefined->count() + 7}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(group.itemText(row), "");
        EXPECT_FALSE(group.gradient(row).isSet());
        SmartGradient target = literal(3);
        EXPECT_FALSE(group.apply(nullptr, row, target));
        // Compares the whole gradient, so a refused apply may not change any part of the target.
        EXPECT_EQ(target, literal(3));
    }
    SmartGradient target = literal(3);
    EXPECT_TRUE(group.apply(nullptr, hue, target));
    // The target follows the preset entry and does not take a copy of it.
    EXPECT_EQ(target.source(), predefined->entry(hue));
}

TEST_F(GradientModelTest, GroupsInDisplayOrderAndTheCustomAction)
{
    GradientModel model;
    ASSERT_GE(model.rowCount(), 4);
    EXPECT_EQ(model.text(model.index(0, 0), 5), "Custom...");
    EXPECT_EQ(model.text(model.index(1, 0), 5), "Default");
    EXPECT_EQ(model.text(model.index(2, 0), 5), "Recent");
    EXPECT_EQ(model.text(model.index(3, 0), 5), "Preferences");
    // Compared with the registry and not with a fixed number, as other tests may have added
    // groups. The 3 counts Custom, Default and Recent.
    EXPECT_EQ(model.rowCount(), GradientGroupRegistry::instance().count() + 3);

    // Stays in the recent list until the end of the test, where the completion model reads it
    // again.
    const ModelIndex first = model.addRecent(literal(4));
    EXPECT_TRUE(model.isRecentEntry(first));
    EXPECT_EQ(model.text(first, 5), literal(4).name());

    // The gradient set here is also the default that the reset near the end returns to.
    SmartGradient target = literal(1);
    GradientModelGroupPicker custom;
    {
        // Without a runner nothing opens (the gradient models have no default).
        const GradientModelGroupPicker::DialogRunnerHook::Scope none(nullptr);
        // With no runner the picker reports failure, just as it does after a cancelled dialog.
        EXPECT_FALSE(custom.apply(nullptr, 0, target));
    }
    {
        // Each runner lives in its own block, so it is uninstalled before the next one is set.
        const GradientModelGroupPicker::DialogRunnerHook::Scope cancelled(
            [](wxWindow*, Gradient&) { return wxID_CANCEL; });
        EXPECT_FALSE(custom.apply(nullptr, 0, target));
        EXPECT_EQ(target, literal(1));
    }
    {
        const GradientModelGroupPicker::DialogRunnerHook::Scope confirmed(
            [](wxWindow*, Gradient& gradient) {
                gradient = literal(8).gradient();
                return wxID_OK;
            });
        EXPECT_TRUE(custom.apply(nullptr, 0, target));
        EXPECT_EQ(target, literal(8));
    }

    GradientModelGroupDefault reset;
    EXPECT_TRUE(reset.apply(nullptr, 0, target));
    // The confirmed dialog replaced the current gradient only, so the target goes from 1 to 8 and
    // back to 1.
    EXPECT_EQ(target, literal(1));

    GradientModelAutoComplete completion;
    // Row 0 is still gradient 4: confirming gradient 8 in the picker did not put it into the
    // recent list, which is left to the caller through addRecent.
    EXPECT_EQ(completion.gradientAt(ModelIndex(0, 0)), literal(4));
    EXPECT_FALSE(completion.gradientAt(ModelIndex(-1, 0)).isSet());
}

} // namespace
} // namespace korr::gui::wx
