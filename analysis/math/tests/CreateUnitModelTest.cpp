/*
 * Exercises the model behind a dialog that creates or edits a user unit: deriving an ID from the
 * display unit, describing the scaling, validating the input, filling a record and loading an
 * existing unit. The fixture holds one units model and a dialog built on it; some tests add units
 * to that model after the dialog exists and expect the dialog to see them. Input goes in through
 * setters, then validate() returns the message of the first failing check, or an empty text when
 * nothing fails. Source units are chosen by row within the quantity, row 0 being m and row 1 km.
 */
#include "analysis/math/CreateUnitModel.h"

#include "UnitsTestModel.h"

#include <gtest/gtest.h>
#include <list>

using korr::String;
using korr::units::UnitDefinition;
using korr::units::UnitRef;
using korr::units::UserUnitDefinition;
using lumo::CreateUnitModel;
using lumo::testing::testUnits;
using lumo::testing::unitOf;

namespace {

TEST(UnitId, DerivedFromTheDisplayUnit)
{
    struct Case
    {
        const wchar_t* text;
        // Symbols with a plain spelling are spelled out, and other refused characters give one
        // underscore each: in "a:b[c]#d" the neighbours "]" and "#" give two.
        const wchar_t* id;
    };
    const Case cases[] = {
        {L"m/s", L"m/s"},
        {L"lb ft", L"lb ft"},
        {L"\u00b0C", L"degC"},
        {L"k\u2126", L"kohm"},
        {L"\u03bb", L"LA"},
        {L"m/s\u00b2", L"m/s2"},
        {L"cm\u00b3", L"cm3"},
        {L"\u00b5s", L"us"},
        {L"a:b[c]#d", L"a_b_c__d"},
        {L"\u00e9\t\x7f\U0001F600", L"____"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumo::derivedUnitId(c.text), c.id) << String(c.text);
        // A derived ID has to pass the acceptance check without repair. That includes the empty
        // one, which this check lets through; refusing an empty ID is left to the dialog's
        // validate().
        EXPECT_TRUE(lumo::isAcceptableUnitId(lumo::derivedUnitId(c.text)));
    }
}

TEST(UnitId, TheValidatorRepairsWhatItRefuses)
{
    String text = L"m/s";
    EXPECT_EQ(lumo::validateIdName(text), lumo::kIdNameAcceptable);
    EXPECT_EQ(text, L"m/s");
    text = L"m[s";
    // The argument is changed in place: the return value describes the text as it came in, while
    // the text itself already holds the repaired form afterwards.
    EXPECT_EQ(lumo::validateIdName(text), lumo::kIdNameInvalid);
    EXPECT_EQ(text, L"m_s");
    text = L"\u00b0";
    lumo::repairIdName(text);
    EXPECT_EQ(text, L"deg");
}

class CreateUnit : public ::testing::Test
{
protected:
    // Fills every field so that OK passes for a new unit against km.
    void fill()
    {
        dialog.presetSourceUnit(UnitRef(L"km", L"distance"));
        dialog.setLongName(L"Furlongs");
        dialog.setDisplayUnit(L"fur");
    }

    // Must stay above the dialog, since members are initialised in order of declaration and the
    // dialog takes this model in its constructor.
    korr::units::UnitsModel units = testUnits();
    CreateUnitModel dialog{units};
};

TEST_F(CreateUnit, TheIdFollowsTheDisplayUnitUntilTheUserChangesIt)
{
    EXPECT_EQ(dialog.title(), L"Create Unit");
    dialog.setDisplayUnit(L"\u00b0/s");
    EXPECT_EQ(dialog.idName(), L"deg/s");
    // Typing a bracket gives an underscore; the ID no longer follows.
    dialog.editIdName(L"deg[");
    EXPECT_EQ(dialog.idName(), L"deg_");
    // Whether the ID counts as edited depends on comparing the typed text with the ID derived from
    // the current display unit, not on whether the user typed at all.
    EXPECT_TRUE(dialog.idEdited());
    dialog.setDisplayUnit(L"rad/s");
    EXPECT_EQ(dialog.idName(), L"deg_");
    // Typing the derived ID makes it follow again.
    dialog.editIdName(L"rad/s");
    EXPECT_FALSE(dialog.idEdited());
    dialog.setDisplayUnit(L"rev/s");
    EXPECT_EQ(dialog.idName(), L"rev/s");
    // An emptied ID follows too.
    dialog.editIdName(L"x");
    dialog.editIdName(L"");
    EXPECT_FALSE(dialog.idEdited());
}

TEST_F(CreateUnit, InfoText)
{
    EXPECT_EQ(dialog.infoText(), L"Error: no source unit selected.");
    dialog.presetSourceUnit(UnitRef(L"m", L"distance"));
    // Presetting a source selects its quantity too, which is why no selectQuantity() call comes
    // first.
    EXPECT_EQ(dialog.sourceUnitRow(), 0);
    EXPECT_EQ(dialog.infoText(), L"1 m = 1 ???\n1 ??? = 1 m");
    dialog.setDisplayUnit(L"fur");
    dialog.setMultiplier(0.5);
    dialog.setOffset(0.25);
    // The first line is 1 * 0.5 + 0.25 = 0.75; the second inverts it, (1 - 0.25) / 0.5 = 1.5. The
    // offset therefore counts in the new unit, not in the source unit.
    EXPECT_EQ(dialog.infoText(), L"1 m = 0.75 fur\n1 fur = 1.5 m");
    dialog.setMultiplier(1.0 / 3.0);
    dialog.setOffset(0);
    EXPECT_EQ(dialog.infoText(), L"1 m = 0.333333 fur\n1 fur = 3 m");
    dialog.setMultiplier(0);
    // Just the inverse line is replaced by an error, because it would divide by the multiplier;
    // the forward line still has a value.
    EXPECT_EQ(dialog.infoText(), L"1 m = 0 fur\nError: zero multipler.");
    EXPECT_EQ(dialog.validate(), L"Invalid multipler (must not be zero).");
    // A new quantity clears the source.
    dialog.selectQuantity(L"pressure");
    EXPECT_EQ(dialog.sourceUnitRow(), -1);
    EXPECT_EQ(dialog.infoText(), L"Error: no source unit selected.");
}

TEST_F(CreateUnit, ValidationReportsTheFirstFailingCheck)
{
    // Each step below repairs the input that was just reported, so the next message shows which
    // check follows. Reordering the checks in validate() breaks this sequence.
    EXPECT_EQ(dialog.validate(), L"No quantity selected.");
    dialog.selectQuantity(L"distance");
    EXPECT_EQ(dialog.validate(), L"No source unit selected.");
    dialog.selectSourceUnit(1);
    dialog.setMultiplier(0);
    EXPECT_EQ(dialog.validate(), L"Invalid multipler (must not be zero).");
    dialog.setMultiplier(2);
    EXPECT_EQ(dialog.validate(), L"No display unit defined.");
    // Only blanks pass the display unit check, not the ID check.
    dialog.setDisplayUnit(L"  ");
    EXPECT_EQ(dialog.validate(), L"No long name defined.");
    dialog.setLongName(L"Double kilometres");
    EXPECT_EQ(dialog.validate(), L"No unit ID defined.");
    dialog.editIdName(L" km ");
    // The ID is compared without its surrounding blanks, so " km " collides with the existing km.
    EXPECT_EQ(dialog.validate(), L"Units ID name is not unique for the selected quantity.");
    dialog.editIdName(L" km2 ");
    EXPECT_EQ(dialog.validate(), L"");

    // The source row must name a unit.
    dialog.selectSourceUnit(7);
    EXPECT_EQ(dialog.sourceUnitRow(), -1);
    EXPECT_EQ(dialog.validate(), L"No source unit selected.");
}

TEST_F(CreateUnit, BuildUnitComposesTheScalingWithTheSource)
{
    UserUnitDefinition record;
    record.longName = L"untouched";
    // With nothing filled in, buildUnit() returns without writing, so the marker text set before
    // the call has to survive.
    dialog.buildUnit(record);
    EXPECT_EQ(record.longName, L"untouched");

    fill();
    dialog.editIdName(L" fur ");
    dialog.setMultiplier(2);
    dialog.setOffset(3);
    dialog.setAliases(L" furlong ; ;;eighth;");
    dialog.setDescription(L"An eighth of a mile");
    dialog.buildUnit(record);
    EXPECT_EQ(record.id, UnitRef(L"fur", L"distance"));
    EXPECT_EQ(record.longName, L"Furlongs");
    EXPECT_EQ(record.displayUnit, L"fur");
    // Scaling against the root unit: the entered 2 times the 0.001 of km gives 0.002. The values
    // as entered, 2 and 3, are kept apart in relM and relC, which is what loadUnit() puts back
    // into the fields.
    EXPECT_DOUBLE_EQ(record.m, 0.002);
    EXPECT_DOUBLE_EQ(record.c, 3);
    EXPECT_EQ(record.relativeUnit, L"km");
    EXPECT_EQ(record.relM, 2);
    EXPECT_EQ(record.relC, 3);
    EXPECT_EQ(record.description, L"An eighth of a mile");
    // Empty pieces are dropped before trimming.
    EXPECT_EQ(record.aliases, (std::list<String>{L"furlong", L"", L"eighth"}));
}

TEST_F(CreateUnit, LoadingAUnitToEdit)
{
    UnitDefinition furlong = unitOf(L"distance", L"fur", L"Furlongs", L"fur", 0.0049);
    furlong.relativeUnit = L"km";
    furlong.relM = 4.9;
    furlong.relC = 0.5;
    furlong.aliases = {L"furlong", L"eighth"};
    furlong.user = true;
    // The unit has to be in the model as well as in the dialog, so that the uniqueness check meets
    // the unit's own ID and must leave it out.
    units.quantity(L"distance")->units.push_back(furlong);

    ASSERT_TRUE(dialog.loadUnit(furlong, false));
    EXPECT_TRUE(dialog.editMode());
    EXPECT_FALSE(dialog.rootMode());
    EXPECT_FALSE(dialog.quantityEnabled());
    EXPECT_TRUE(dialog.sourceUnitEnabled());
    EXPECT_EQ(dialog.sourceUnitRow(), 1);
    EXPECT_EQ(dialog.aliases(), L"furlong;eighth");
    EXPECT_EQ(dialog.multiplier(), 4.9);
    EXPECT_EQ(dialog.offset(), 0.5);
    // Built from the relative values, not from the 0.0049 against the root: 4.9 + 0.5 = 5.4, and
    // (1 - 0.5) / 4.9 = 0.102041.
    EXPECT_EQ(dialog.infoText(), L"1 km = 5.4 fur\n1 fur = 0.102041 km");
    // The ID does not follow the display unit.
    dialog.setDisplayUnit(L"f");
    EXPECT_EQ(dialog.idName(), L"fur");
    // Unchanged, the ID passes the uniqueness check; another unit's fails.
    EXPECT_EQ(dialog.validate(), L"");
    dialog.editIdName(L"mile");
    EXPECT_EQ(dialog.validate(), L"Units ID name is not unique for the selected quantity.");
    dialog.editIdName(L"fur2");
    EXPECT_EQ(dialog.validate(), L"");
    dialog.editIdName(L"km");
    // The ID km is also taken by another unit, yet this message wins: the comparison with the
    // selected source comes before the uniqueness check.
    EXPECT_EQ(dialog.validate(), L"Cannot use self as source unit.");

    // A unit defined from the root without a source id gets the root unit.
    CreateUnitModel other(units, L"Edit Unit");
    ASSERT_TRUE(other.loadUnit(units.quantity(L"distance")->units[2], false));
    EXPECT_EQ(other.title(), L"Edit Unit");
    EXPECT_EQ(other.sourceUnitRow(), 0);

    CreateUnitModel unknown(units);
    // Failure to load is reported by the return value alone, so the other tests assert it before
    // they look at any field.
    EXPECT_FALSE(unknown.loadUnit(unitOf(L"volume", L"l", L"Litres", L"l"), false));
}

TEST_F(CreateUnit, ARootUnitShownReadOnly)
{
    // The second argument asks for read-only mode, which changes the title and the cancel label
    // and hides the OK button.
    ASSERT_TRUE(dialog.loadUnit(units.quantity(L"distance")->units[0], true));
    EXPECT_TRUE(dialog.rootMode());
    EXPECT_EQ(dialog.sourceUnitRow(), -1);
    EXPECT_FALSE(dialog.sourceUnitEnabled());
    EXPECT_EQ(dialog.infoText(), L"{Root Unit}");
    EXPECT_EQ(dialog.title(), L"Unit Information (Read Only)");
    EXPECT_EQ(dialog.cancelLabel(), L"Close");
    EXPECT_FALSE(dialog.okButtonShown());
    // No field takes input.
    dialog.setLongName(L"x");
    dialog.setDisplayUnit(L"x");
    dialog.editIdName(L"x");
    dialog.selectQuantity(1);
    dialog.setMultiplier(0);
    EXPECT_EQ(dialog.longName(), L"Metres");
    EXPECT_EQ(dialog.idName(), L"m");
    EXPECT_EQ(dialog.quantityRow(), 0);
    EXPECT_EQ(dialog.multiplier(), 1.0);
    // A root unit passes without a source.
    EXPECT_EQ(dialog.validate(), L"");
}

// Counting root units alone let a loop of source units beside the one root
// pass; the source chain of the edited unit is walked as well.
TEST_F(CreateUnit, SourceLoopsAreRefused)
{
    // A reference to the model's own list, so the units added below are visible to the dialog.
    auto& distance = units.quantity(L"distance")->units;
    UnitDefinition a = unitOf(L"distance", L"a", L"A", L"a", 2);
    a.relativeUnit = L"b";
    a.relM = 2;
    UnitDefinition b = unitOf(L"distance", L"b", L"B", L"b", 1);
    // Closes the loop a -> b -> a, which never reaches m. The source may be named by its bare ID,
    // as in a, or with the quantity in front, as here.
    b.relativeUnit = L"distance:a";
    distance.push_back(a);
    distance.push_back(b);

    ASSERT_TRUE(dialog.loadUnit(a, false));
    EXPECT_EQ(dialog.validate(), L"Circular source unit detected.");
    // Pointing the unit back at the root ends the loop.
    dialog.selectSourceUnit(0);
    EXPECT_EQ(dialog.validate(), L"");

    // A second root unit is refused as before.
    distance.push_back(unitOf(L"distance", L"m2", L"Metres again", L"m"));
    CreateUnitModel second(units);
    ASSERT_TRUE(second.loadUnit(distance[1], false));
    EXPECT_EQ(second.validate(), L"Circular source unit detected.");
}

} // namespace
