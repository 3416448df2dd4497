/*
 * Checks looking up units, converting between them and choosing preferred units. Many tests read
 * one default table that is built on first use and shared; tests that change a model use a copy of
 * that table or the small temperature model of RelativeUnits. The predefined conversions run in
 * both directions, so each case also checks the inverse. Units defined against other units have
 * their own tests, including chains that lead nowhere or round in a loop. The last tests cover the
 * defaults of the unit records and how one kind is made from the other.
 */
#include "core/foundation/base/Exception.h"
#include "core/units/UnitConversion.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitSystem.h"
#include "core/units/tests/UnitTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace korr;
using namespace korr::units;
using korr::testing::ref;

namespace {

// The system is built on the first call and kept for the rest of the run. The reference is const
// because the tests share it: a preference set here would show up in the others.
const UnitsModel& table()
{
    static const std::shared_ptr<UnitSystem> system = UnitSystem::createDefault();
    return *system;
}

// ---------------------------------------------------------------------------
// The predefined table and lookups
// ---------------------------------------------------------------------------

struct TextCase
{
    const wchar_t* unit;
    const wchar_t* shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails. The text goes out as UTF-8 because the stream is narrow and the symbols are not ASCII.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << String(c.unit).toUtf8();
}

class PredefinedDisplayText : public ::testing::TestWithParam<TextCase>
{};

TEST_P(PredefinedDisplayText, ShowsTheSymbol)
{
    EXPECT_EQ(table().displayText(ref(GetParam().unit)), String(GetParam().shown));
}

// "deg" is another name for "degrees", so both show the same sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, PredefinedDisplayText,
    ::testing::Values(TextCase{L"angle:degrees", L"\u00B0"}, TextCase{L"angle:deg", L"\u00B0"},
                      TextCase{L"angle:rad", L"rad"}, TextCase{L"distance:m", L"m"},
                      TextCase{L"speed:m/s", L"m/s"}, TextCase{L"speed:km/h", L"km/h"},
                      TextCase{L"acceleration:m/s/s", L"m/s\u00B2"},
                      TextCase{L"temperature:C", L"\u00B0C"},
                      TextCase{L"temperature:F", L"\u00B0F"}, TextCase{L"temperature:K", L"K"},
                      TextCase{L"pressure:kPa", L"kPa"}, TextCase{L"pressure:bar", L"bar"},
                      TextCase{L"pressure:psi", L"psi"}, TextCase{L"voltage:V", L"V"},
                      TextCase{L"resistance:ohm", L"\u2126"}, TextCase{L"ratio:%", L"%"},
                      TextCase{L"fraction:%", L"%"}, TextCase{L"time:s", L"s"},
                      TextCase{L"time:ms", L"ms"}, TextCase{L"engine_speed:rpm", L"rpm"},
                      // A unit without a symbol shows its id.
                      TextCase{L"ratio:fraction", L"fraction"},
                      // Unknown units show the reference's unit id.
                      TextCase{L"distance:furlong", L"furlong"}, TextCase{L"nosuch:x", L"x"}));

// The reference is given in parts and not as a script id, so that a case can carry a group or an
// empty unit.
struct FindCase
{
    UnitRef ref;
    // The script id of the unit found; empty for none.
    const wchar_t* found;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.ref.scriptId().toUtf8();
}

class FindUnit : public ::testing::TestWithParam<FindCase>
{};

TEST_P(FindUnit, FindsTheUnitAndNormalises)
{
    const FindCase& c = GetParam();
    const UnitLookup found = table().find(c.ref);
    // normalise() rewrites its argument, so it works on a copy and the case stays as it was for
    // the comparisons below.
    UnitRef normalised = c.ref;
    const bool known = table().normalise(normalised);
    // For an unknown unit both calls have to hand the reference back untouched, so a caller can
    // still show or store what the user had.
    if (!*c.found) {
        EXPECT_FALSE(found);
        EXPECT_FALSE(known);
        EXPECT_EQ(normalised, c.ref);
        EXPECT_EQ(table().resolveUnit(c.ref), c.ref);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found.unit->id.scriptId(), String(c.found));
    // The lookup returns unit and quantity together, and the two have to belong to each other.
    EXPECT_EQ(found.quantity->id, found.unit->id.quantity);
    EXPECT_TRUE(known);
    // The group is left out because the expected script id has none: "deg" in "angle" with group
    // "g" becomes "degrees" in "angle" with group "g", which is compared as "angle:degrees".
    EXPECT_EQ(UnitRef(normalised.unit, normalised.quantity).scriptId(), String(c.found));
    // The group stays.
    EXPECT_EQ(normalised.group, c.ref.group);
}

// A named quantity limits the search: "kPa" in "angle" finds nothing although "pressure" has it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindUnit,
    ::testing::Values(FindCase{{L"m", L"distance"}, L"distance:m"},
                      // Within the quantity by symbol or alias.
                      FindCase{{L"deg", L"angle", L"g"}, L"angle:degrees"},
                      FindCase{{L"\u2126", L"resistance"}, L"resistance:ohm"},
                      // Without a quantity: ids first, then symbols and aliases.
                      FindCase{{L"\u00B0C"}, L"temperature:C"}, FindCase{{L"kph"}, L"speed:km/h"},
                      // The first quantity in model order.
                      FindCase{{L"%"}, L"ratio:%"}, FindCase{{L"kPa", L"angle"}, L""},
                      FindCase{{L"m", L"nosuch"}, L""},
                      // A quantity without a unit names no unit.
                      FindCase{{L"", L"distance"}, L""}, FindCase{{L"furlong"}, L""},
                      FindCase{{}, L""}));

TEST(UnitsModelLookups, ExactMatchesAndQuantitiesOfAUnit)
{
    // The exact lookup takes ids only, so the alias "deg" gives null. The quantity may still be
    // left out, as the next check shows.
    EXPECT_EQ(table().findUnitExact(ref(L"angle:deg")), nullptr);
    ASSERT_NE(table().findUnitExact(ref(L"degrees")), nullptr);
    EXPECT_EQ(table().findUnitExact(ref(L"degrees"))->displayUnit, L"\u00B0");

    // The old entry shows that the list is replaced and not added to.
    std::vector<String> ids{L"stale"};
    table().quantitiesOfUnit(ref(L"%"), ids);
    EXPECT_EQ(ids, (std::vector<String>{L"ratio", L"fraction"}));
    // With a quantity named, the answer is that quantity, and the unit is not checked: "anything"
    // is no unit of "distance".
    table().quantitiesOfUnit(ref(L"distance:anything"), ids);
    EXPECT_EQ(ids, std::vector<String>{L"distance"});
    table().quantitiesOfUnit(ref(L"furlong"), ids);
    EXPECT_TRUE(ids.empty());

    // Quantity ids are matched with their case, and -1 stands for not found.
    EXPECT_EQ(table().indexOfQuantity(L"angle"), 0);
    EXPECT_EQ(table().indexOfQuantity(L"Angle"), -1);

    // complete() fills in the missing quantity of a bare unit, in place.
    UnitRef completed(L"rpm");
    EXPECT_TRUE(table().complete(completed));
    EXPECT_EQ(completed.quantity, L"engine_speed");
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

struct ConversionCase
{
    const wchar_t* from;
    const wchar_t* to;
    double in;
    double out;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << String(c.from).toUtf8() << " -> " << String(c.to).toUtf8();
}

class PredefinedConversion : public ::testing::TestWithParam<ConversionCase>
{};

// The tolerance is relative for large values and never falls below 1e-9: a result of 60000 may be
// off by 6e-5, a result of 0 by 1e-9. A purely relative one would leave no room at all around 0.
TEST_P(PredefinedConversion, Converts)
{
    const ConversionCase& c = GetParam();
    const std::optional<LinearConversion> conversion =
        table().findConversion(ref(c.from), ref(c.to));
    ASSERT_TRUE(conversion);
    EXPECT_NEAR(conversion->apply(c.in), c.out, 1e-9 * std::max(1.0, std::abs(c.out)));
    // And back.
    const std::optional<LinearConversion> back = table().findConversion(ref(c.to), ref(c.from));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->apply(c.out), c.in, 1e-9 * std::max(1.0, std::abs(c.in)));
}

// Temperatures need the offset as well as the factor: 212 °F to K is (212 - 32) / 1.8 + 273.15 =
// 373.15.
INSTANTIATE_TEST_SUITE_P(
    Cases, PredefinedConversion,
    ::testing::Values(ConversionCase{L"temperature:C", L"temperature:F", 100, 212},
                      ConversionCase{L"temperature:F", L"temperature:K", 212, 373.15},
                      ConversionCase{L"temperature:K", L"temperature:C", 0, -273.15},
                      ConversionCase{L"speed:km/h", L"speed:m/s", 36, 10},
                      ConversionCase{L"speed:mph", L"speed:km/h", 1, 1.609344},
                      ConversionCase{L"angle:degrees", L"angle:rad", 180, std::numbers::pi},
                      ConversionCase{L"pressure:bar", L"pressure:psi", 1, 14.503773773020923},
                      ConversionCase{L"pressure:bar", L"pressure:kPa", 3, 300},
                      ConversionCase{L"distance:mi", L"distance:km", 1, 1.609344},
                      ConversionCase{L"acceleration:g", L"acceleration:m/s/s", 1, 9.80665},
                      ConversionCase{L"engine_speed:rpm", L"engine_speed:krpm", 6500, 6.5},
                      ConversionCase{L"time:min", L"time:ms", 1, 60000},
                      // Units without a quantity, by id or symbol.
                      ConversionCase{L"km/h", L"m/s", 72, 20},
                      ConversionCase{L"\u00B0F", L"C", 32, 0}));

// Two references to one unit have to give the identity exactly, not just closely. Going to the
// root unit and back with a factor such as that of psi could leave a rounding error. The
// references differ in text, so they have to be resolved before they are compared.
TEST(UnitsModelConversions, SameUnitIsTheExactIdentity)
{
    EXPECT_TRUE(table().findConversion(ref(L"angle:deg"), ref(L"angle:degrees"))->isIdentity());
    EXPECT_TRUE(table().findConversion(ref(L"pressure:psi"), ref(L"psi"))->isIdentity());
}

TEST(UnitsModelConversions, RefusedAcrossQuantitiesAndForUnknownUnits)
{
    const UnitsModel& model = table();
    // The first two pairs join known units of different quantities. The last two each have one
    // side that cannot be found, once by its unit and once by its quantity.
    for (const auto& [from, to] :
         {std::pair{L"temperature:C", L"distance:m"}, std::pair{L"voltage:V", L"resistance:ohm"},
          std::pair{L"distance:furlong", L"distance:m"}, std::pair{L"m", L"nosuch:m"}}) {
        SCOPED_TRACE(String(from) + L" -> " + to);
        EXPECT_FALSE(model.findConversion(ref(from), ref(to)));
        // The odd starting values show that a refused call leaves the caller's result alone.
        LinearConversion result{5, 6};
        EXPECT_FALSE(model.findConversion(ref(from), ref(to), result));
        EXPECT_EQ(result, (LinearConversion{5, 6}));
        EXPECT_FALSE(model.areConvertible(ref(from), ref(to)));
    }
    // A bare "%" is the ratio's first, but is looked for in the other
    // unit's quantity before the two are called different.
    LinearConversion result;
    EXPECT_TRUE(model.findConversion(ref(L"%"), ref(L"fraction:%"), result));
    EXPECT_TRUE(result.isIdentity());
    // Here "%" is found in "ratio", the quantity of the other unit; the check above needed the one
    // in "fraction".
    EXPECT_TRUE(model.areConvertible(ref(L"ratio:fraction"), ref(L"%")));
}

// A temperature quantity with units defined against each other: R against
// F, X against R, and two broken ones.
class RelativeUnits : public ::testing::Test
{
protected:
    RelativeUnits()
    {
        UnitQuantityData data;
        data.id = L"temp";
        data.units.emplace_back(L"Celsius", L"C", L"\u00B0C", 1.0, 0.0);
        data.units.emplace_back(L"Fahrenheit", L"F", L"\u00B0F", 1.8, 32.0);
        data.units.emplace_back(L"Kelvin", L"K", L"K", 1.0, 273.15);
        // R is F + 459.67, and X is 2 * R - 1. X is therefore two steps away from a unit with a
        // root scaling of its own.
        data.units.push_back(relative(L"R", L"F", 1.0, 459.67));
        data.units.push_back(relative(L"X", L"R", 2.0, -1.0));
        // The units were made without a quantity in their ids, so it is filled in here before the
        // model gets them.
        for (UnitDefinition& unit : data.units)
            unit.id.quantity = data.id;
        model.items().push_back(std::make_unique<UnitQuantity>(data));
    }

    // A value in the new unit is m times the value in the base plus c: with 1 and 459.67, 212 in F
    // becomes 671.67 in R.
    static UnitDefinition relative(const wchar_t* id, const wchar_t* base, double m, double c)
    {
        UnitDefinition unit;
        unit.id = UnitRef(id);
        // The root scaling is not used for a unit defined against another.
        unit.m = 1000;
        unit.c = 1000;
        unit.relativeUnit = base;
        unit.relM = m;
        unit.relC = c;
        return unit;
    }

    // The base of "orphan" does not exist, and the two loop units name each other, so neither
    // chain ever reaches the root. They are added on request only, which keeps the other tests on
    // a sound graph.
    void addBroken()
    {
        UnitQuantity& q = model.items()[0];
        q.units.push_back(relative(L"orphan", L"nosuch", 1.0, 0.0));
        q.units.push_back(relative(L"loopA", L"loopB", 1.0, 0.0));
        q.units.push_back(relative(L"loopB", L"loopA", 1.0, 0.0));
    }

    // Without a conversion the result is NAN, which is near no number, so the caller's check fails
    // as well and the empty optional is not read.
    double convert(const wchar_t* from, const wchar_t* to, double value)
    {
        const std::optional<LinearConversion> conversion =
            model.findConversion(UnitRef(from, L"temp"), UnitRef(to, L"temp"));
        EXPECT_TRUE(conversion);
        return conversion ? conversion->apply(value) : NAN;
    }

    UnitsModel model;
};

// The values all stand for one temperature: 100 in C, 212 in F, 373.15 in K, 671.67 in R and 2 *
// 671.67 - 1 = 1342.34 in X. What differs from check to check is the path taken.
TEST_F(RelativeUnits, ConvertsAlongThePathBetweenTwoUnits)
{
    // C -> root -> F -> R: 100 °C is 212 °F is 671.67 R.
    EXPECT_NEAR(convert(L"C", L"R", 100), 671.67, 1e-9);
    // R -> F -> root -> K.
    EXPECT_NEAR(convert(L"R", L"K", 671.67), 373.15, 1e-9);
    // Two steps down from the root and back up past it.
    EXPECT_NEAR(convert(L"X", L"C", 2 * 671.67 - 1), 100, 1e-9);
    // Meeting below the root: X -> R -> F.
    EXPECT_NEAR(convert(L"X", L"F", 2 * 671.67 - 1), 212, 1e-9);
    EXPECT_TRUE(model.findConversion(UnitRef(L"X", L"temp"), UnitRef(L"X", L"temp"))->isIdentity());
}

TEST_F(RelativeUnits, ABrokenGraphThrowsAndIsNotConvertible)
{
    addBroken();
    for (const wchar_t* broken : {L"orphan", L"loopA"}) {
        SCOPED_TRACE(broken);
        const UnitRef from(broken, L"temp");
        const UnitRef to(L"C", L"temp");
        // Both forms of findConversion throw, with the broken unit on either side. A broken
        // definition is thus kept apart from an unknown unit, which gives an empty result or
        // false.
        EXPECT_THROW(model.findConversion(from, to), Exception);
        LinearConversion result;
        EXPECT_THROW(model.findConversion(to, from, result), Exception);
        // The calls that only ask whether a conversion exists answer false for the same units and
        // let no exception out, so their callers need no try block.
        EXPECT_FALSE(model.areConvertible(from, to));
        EXPECT_FALSE(UnitConversion(model, from, to).isAvailable());
    }
    // The sound part of the graph still converts.
    EXPECT_NEAR(convert(L"C", L"R", 100), 671.67, 1e-9);
    EXPECT_TRUE(model.areConvertible(UnitRef(L"X", L"temp"), UnitRef(L"K", L"temp")));
}

TEST_F(RelativeUnits, TheRootUnitIsTheFirstPredefinedOneThatPasses)
{
    UnitQuantity& q = model.items()[0];
    EXPECT_EQ(q.rootUnit(), &q.units[0]);

    // A unit defined against another is no root unit, whatever its scaling.
    UnitDefinition relativeIdentity = relative(L"C2", L"C", 1.0, 0.0);
    relativeIdentity.m = 1.0;
    relativeIdentity.c = 0.0;
    EXPECT_FALSE(isRootUnit(relativeIdentity));

    // A user unit that passes comes after every predefined one.
    UnitDefinition userRoot(L"User", L"U", L"U", 1.0, 0.0);
    userRoot.user = true;
    // The user unit goes to the very front, so taking simply the first unit that passes would pick
    // U here and not C.
    q.units.insert(q.units.begin(), userRoot);
    EXPECT_EQ(q.rootUnit()->id.unit, L"C");
    q.units.erase(q.units.begin() + 1); // C
    EXPECT_EQ(q.rootUnit()->id.unit, L"U");
    // F, K, R and X are left. F and K have a scaling other than 1 and 0, and R and X are defined
    // against other units, so none passes and the result is null.
    q.units.erase(q.units.begin());
    EXPECT_EQ(q.rootUnit(), nullptr);
}

TEST(UnitQuantityModel, RowsAreTheUnits)
{
    const UnitQuantity& angle = *table().quantity(L"angle");
    EXPECT_EQ(angle.rowCount(), 2);
    EXPECT_EQ(angle.text(ModelIndex(0, 0), DisplayRole), L"Degrees");
    EXPECT_EQ(angle.text(ModelIndex(0, 0), SecondTextRole), L"\u00B0");
    EXPECT_EQ(angle.unitAt(1)->id.unit, L"rad");
    // Row 2 is one past the end. Rows out of range give an empty text or null and do not throw,
    // here and for -1 below.
    EXPECT_EQ(angle.text(ModelIndex(2, 0), DisplayRole), L"");
    EXPECT_EQ(angle.unitAt(-1), nullptr);
    EXPECT_FALSE(angle.isValidIndex(ModelIndex(2, 0)));
}

// ---------------------------------------------------------------------------
// Preferred units
// ---------------------------------------------------------------------------

TEST(PreferredUnits, ChosenPerQuantity)
{
    // The model is a copy because setPreferredUnit() changes it, and the shared table has to stay
    // without preferences.
    UnitsModel model = table();
    const UnitRef metres(L"m", L"distance");
    // Without a preference a unit stays as it is.
    EXPECT_EQ(preferredUnit(model, metres), metres);
    EXPECT_EQ(displayText(model, ref(L"angle:deg")), L"\u00B0");
    // With no preference there is nothing to convert to, so a known unit gives the identity and
    // not an empty result.
    EXPECT_TRUE(conversionFactor(model, L"distance", L"mi")->isIdentity());

    // The bare "km" is looked up first, and the preference then holds for its whole quantity, so
    // "ft" and "mi" change to "km" too.
    EXPECT_TRUE(model.setPreferredUnit(ref(L"km")));
    EXPECT_EQ(preferredUnit(model, metres), UnitRef(L"km", L"distance"));
    EXPECT_EQ(preferredUnit(model, ref(L"ft")), UnitRef(L"km", L"distance"));
    EXPECT_EQ(displayText(model, ref(L"mi")), L"km");
    // The factor goes from the given unit to the preferred one: 1 mi becomes 1.609344 km. An
    // unknown unit gives no factor, which callers can tell from the identity.
    const std::optional<LinearConversion> factor = conversionFactor(model, L"distance", L"mi");
    ASSERT_TRUE(factor);
    EXPECT_NEAR(factor->apply(1), 1.609344, 1e-12);
    EXPECT_FALSE(conversionFactor(model, L"distance", L"furlong"));
    // Other quantities are left alone, and the table the model came from too.
    EXPECT_EQ(preferredUnit(model, ref(L"speed:mph")), ref(L"speed:mph"));
    EXPECT_EQ(preferredUnit(table(), metres), metres);

    // The quantity has to exist even though "km" is a known unit elsewhere.
    EXPECT_FALSE(model.setPreferredUnit(ref(L"nosuch:km")));
    EXPECT_FALSE(model.setPreferredUnit(ref(L"furlong")));
    // An empty unit clears the preference of the quantity and counts as success.
    EXPECT_TRUE(model.setPreferredUnit(UnitRef(L"", L"distance")));
    EXPECT_EQ(preferredUnit(model, metres), metres);
}

TEST(UnitConversionTest, ChannelValuesInTheAskedUnit)
{
    const UnitConversion speed(table(), UnitRef(L"km/h"), UnitRef(L"m/s", L"speed"));
    EXPECT_TRUE(speed.isAvailable());
    EXPECT_DOUBLE_EQ(speed.apply(36), 10);

    // A channel unit the system does not know.
    const UnitConversion unknown(table(), UnitRef(L"furlong"), UnitRef(L"m", L"distance"));
    // When no conversion is found, apply() gives the value back as it came, so 3 stays 3. Callers
    // that must not mistake it for a converted value have to ask isAvailable(). A default
    // UnitConversion counts as available.
    EXPECT_FALSE(unknown.isAvailable());
    EXPECT_EQ(unknown.apply(3), 3);
    EXPECT_TRUE(UnitConversion().isAvailable());
}

// ---------------------------------------------------------------------------
// Unit records
// ---------------------------------------------------------------------------

TEST(UnitRecords, ConstructionDefaults)
{
    const UnitDefinition table1(L"Metres per second squared", L"m/s/s", L"m/s\u00B2", 1.0, 0.0);
    // The long name may come first or last, and both forms have to build equal records. Neither
    // sets a quantity in the id.
    const UnitDefinition table2(L"m/s/s", L"m/s\u00B2", 1.0, 0.0, L"Metres per second squared");
    EXPECT_EQ(table1, table2);
    EXPECT_EQ(table1.id, UnitRef(L"m/s/s"));
    EXPECT_EQ(table1.displayUnit, L"m/s\u00B2");
    EXPECT_EQ(table1.relM, 1.0);
    EXPECT_EQ(table1.relC, 0.0);
    const UnitDefinition fahrenheit(L"F", L"\u00B0F", 1.8, 32.0, L"Fahrenheit");
    // The root scaling is copied to relM and relC, so a unit without a relative unit has the same
    // numbers in both pairs.
    EXPECT_EQ(fahrenheit.relM, 1.8);
    EXPECT_EQ(fahrenheit.relC, 32.0);
    EXPECT_TRUE(fahrenheit.relativeUnit.empty());
    EXPECT_FALSE(fahrenheit.user);

    const UnitDefinition blank;
    const UserUnitDefinition blankUser;
    // A record that nobody filled in has to convert as the identity; a scale of 0 would turn every
    // value into the offset and could not be inverted.
    for (double scale : {blank.m, blank.relM, blankUser.m, blankUser.relM})
        EXPECT_EQ(scale, 1.0);
    for (double offset : {blank.c, blank.relC, blankUser.c, blankUser.relC})
        EXPECT_EQ(offset, 0.0);

    UserUnitDefinition described;
    described.id = ref(L"distance:furlong");
    described.longName = L"Furlongs";
    described.relativeUnit = L"m";
    // One furlong is 201.168 m, so a length in metres is multiplied by the inverse to get
    // furlongs.
    described.relM = 1 / 201.168;
    described.aliases = {L"fur"};
    described.attributes[L"origin"] = L"old";
    const UnitDefinition made(described);
    // Making the record does not mark it as a user unit. The records that addUserUnit() stores do
    // carry the mark.
    EXPECT_FALSE(made.user);
    EXPECT_EQ(made.id, described.id);
    EXPECT_EQ(made.relativeUnit, L"m");
    EXPECT_EQ(made.relM, described.relM);
    EXPECT_EQ(made.aliases, described.aliases);
    EXPECT_EQ(made.attributes, described.attributes);
    // A unit without a relative unit converts from the root.
    EXPECT_EQ(fahrenheit.fromParent(), (LinearConversion{1.8, 32.0}));
    // The root factor m was left at 1 in the description, so this result can only come from relM
    // and relC.
    EXPECT_EQ(made.fromParent(), (LinearConversion{1 / 201.168, 0.0}));
}

} // namespace
