/*
 * Checks adding, changing and removing the user's own units and quantities in a UnitSystem. The
 * system keeps three lists: "predefined" stays as built, "custom" holds the user's quantities, and
 * "quantities" joins both and serves lookups and conversions. An accepted change has to reach the
 * last two lists and raise the changed signal once; a refused one leaves lists and signal alone. A
 * quantity has to exist before a unit is added to it, and so does the unit that a new one is
 * defined against.
 */
#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korr;
using namespace korr::units;

namespace {

UserUnitDefinition userUnit(const wchar_t* scriptId, double m = 1.0, double c = 0.0)
{
    UserUnitDefinition unit;
    unit.id = UnitRef::fromScriptId(scriptId);
    unit.longName = String(L"Long ") + unit.id.unit;
    unit.displayUnit = unit.id.unit;
    unit.m = m;
    unit.c = c;
    return unit;
}

class UserUnits : public ::testing::Test
{
protected:
    UserUnits() : system(UnitSystem::createDefault())
    {
        // Connected after the system is built, so the count covers only what a test does itself.
        system->changed.connect([this] { ++changes; });
    }

    std::shared_ptr<UnitSystem> system;
    int changes = 0;
};

TEST_F(UserUnits, AUnitOfAPredefinedQuantityMakesItsUserQuantityFirst)
{
    // The list of user quantities starts empty, so the quantity found below can only come from
    // adding the unit.
    ASSERT_EQ(system->custom.count(), 0);
    system->addUserUnit(userUnit(L"distance:furlong", 1 / 201.168));
    EXPECT_EQ(changes, 1);

    // The user quantity, with the predefined quantity's id and name.
    ASSERT_EQ(system->custom.count(), 1);
    const UnitQuantity& user = system->custom.items()[0];
    EXPECT_EQ(user.id, L"distance");
    EXPECT_EQ(user.name, system->predefined.quantity(L"distance")->name);
    ASSERT_EQ(user.units.size(), 1u);
    EXPECT_TRUE(user.units[0].user);
    EXPECT_EQ(user.units[0].id, UnitRef(L"furlong", L"distance"));

    // The same record in the quantity itself, after the predefined units.
    const UnitQuantity& distance = *system->quantities.quantity(L"distance");
    // User units go to the end, which keeps the predefined units at their old positions.
    EXPECT_EQ(distance.units.back(), user.units[0]);
    EXPECT_EQ(distance.units.size(), system->predefined.quantity(L"distance")->units.size() + 1);
    EXPECT_NEAR(system->quantities.findConversion(UnitRef(L"furlong"), UnitRef(L"m"))->apply(1),
                201.168, 1e-9);
    // The predefined table is left as it was.
    EXPECT_EQ(system->predefined.quantity(L"distance")->findUnitExact(L"furlong"), nullptr);

    // A second unit goes into the same user quantity.
    system->addUserUnit(userUnit(L"distance:chain", 1 / 20.1168));
    EXPECT_EQ(system->custom.count(), 1);
    EXPECT_EQ(system->custom.items()[0].units.size(), 2u);

    // Units defined against a user unit and against a predefined one.
    UserUnitDefinition rod = userUnit(L"distance:rod");
    // The base may be written as a full script id, as here, or as a bare unit id, as for "hand"
    // below. The chain was added before the rod because a base that is not there yet is refused.
    rod.relativeUnit = L"distance:chain";
    rod.relM = 4;
    system->addUserUnit(rod);
    UserUnitDefinition hand = userUnit(L"distance:hand");
    hand.relativeUnit = L"m";
    hand.relM = 1 / 0.1016;
    system->addUserUnit(hand);
    // Four rods make a chain of 20.1168 m, so one rod is 20.1168 / 4 = 5.0292 m. The path runs
    // through a user unit.
    EXPECT_NEAR(system->quantities.findConversion(UnitRef(L"rod"), UnitRef(L"m"))->apply(1), 5.0292,
                1e-9);
    EXPECT_NEAR(system->quantities.findConversion(UnitRef(L"hand"), UnitRef(L"m"))->apply(1),
                0.1016, 1e-12);
}

TEST_F(UserUnits, ANewQuantityIsAddedFirst)
{
    UnitQuantityData flow;
    flow.id = L"flow";
    flow.name = L"Flow";
    EXPECT_TRUE(system->addUserQuantity(flow));
    // A second quantity with the same id and one without an id are turned down with false, not
    // with an exception. They raise no signal either: the count of 3 below is one quantity and two
    // units.
    EXPECT_FALSE(system->addUserQuantity(flow));
    EXPECT_FALSE(system->addUserQuantity(UnitQuantityData()));
    system->addUserUnit(userUnit(L"flow:lpm"));
    // 60 lph make one lpm, so 2 lpm come out as 120.
    system->addUserUnit(userUnit(L"flow:lph", 60));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(system->quantities.quantity(L"flow")->units.size(), 2u);
    EXPECT_EQ(system->custom.quantity(L"flow")->units.size(), 2u);
    EXPECT_EQ(system->predefined.quantity(L"flow"), nullptr);
    EXPECT_NEAR(system->quantities.findConversion(UnitRef(L"lpm"), UnitRef(L"lph"))->apply(2), 120,
                1e-12);
}

struct Refusal
{
    const char* name;
    std::function<void(UnitSystem&)> call;
    const wchar_t* message;
};

TEST_F(UserUnits, RefusalsChangeNothing)
{
    // This gives "distance" a user quantity and a unit, so the cases below can reach the checks
    // for a duplicate and for a missing unit.
    system->addUserUnit(userUnit(L"distance:furlong"));
    const Refusal refusals[] = {
        {"unknown quantity", [](UnitSystem& s) { s.addUserUnit(userUnit(L"flow:lpm")); },
         L"Can't add user unit to a new quantity without adding the new quantity (flow) first."},
        {"predefined unit", [](UnitSystem& s) { s.addUserUnit(userUnit(L"speed:km/h")); },
         L"addUserUnit: Unit with ID \"speed:km/h\" already exists."},
        {"user unit", [](UnitSystem& s) { s.addUserUnit(userUnit(L"distance:furlong", 2)); },
         L"addUserUnit: Unit with ID \"distance:furlong\" already exists."},
        // "speed" has no user quantity yet: none may be made for a refused unit.
        {"relative to an unknown unit",
         [](UnitSystem& s) {
             UserUnitDefinition unit = userUnit(L"speed:furlong/s");
             unit.relativeUnit = L"speed:fathom/s";
             unit.relM = 2;
             s.addUserUnit(unit);
         },
         L"Unit \"furlong/s\" of quantity \"speed\" is defined against the unknown unit "
         L"\"speed:fathom/s\"."},
        {"relative to itself",
         [](UnitSystem& s) {
             // A unit that names itself as its base is refused like one with an unknown base.
             // Otherwise its chain would loop and never reach a root unit.
             UserUnitDefinition unit = userUnit(L"distance:league");
             unit.relativeUnit = L"league";
             s.addUserUnit(unit);
         },
         L"Unit \"league\" of quantity \"distance\" is defined against the unknown unit "
         L"\"league\"."},
        // "speed" is predefined but has no user quantity.
        {"change without user quantity",
         [](UnitSystem& s) { s.changeUserUnit(userUnit(L"speed:km/h", 2)); },
         L"Can't change user unit: quantity (speed) not found."},
        {"change unknown unit",
         [](UnitSystem& s) { s.replaceUserUnit(userUnit(L"distance:chain")); },
         L"Can't change user unit: unit (distance:chain) not found."},
        // A predefined unit is no user unit.
        {"change predefined unit", [](UnitSystem& s) { s.changeUserUnit(userUnit(L"distance:m")); },
         L"Can't change user unit: unit (distance:m) not found."},
    };
    // A full copy is kept for comparison, since the list itself is what the calls might change.
    const UnitsModel quantitiesBefore = system->quantities;
    const int changesBefore = changes;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            r.call(*system);
            // This records the failure without leaving the test, so the remaining refusals still
            // run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String(r.message));
        }
    }
    EXPECT_EQ(changes, changesBefore);
    // No user quantity was made on the way.
    EXPECT_EQ(system->custom.count(), 1);
    ASSERT_EQ(system->quantities.count(), quantitiesBefore.count());
    // The units are compared row by row, so a record that was changed or moved would show up as
    // well as one that was added.
    for (int row = 0; row < quantitiesBefore.count(); ++row)
        EXPECT_EQ(system->quantities.at(row).units, quantitiesBefore.at(row).units);
}

TEST_F(UserUnits, ChangeAndRemoveKeepBothListsInStep)
{
    system->addUserUnit(userUnit(L"distance:furlong", 1.0));
    system->addUserUnit(userUnit(L"pressure:inHg", 0.2953));
    changes = 0;

    UserUnitDefinition changed = userUnit(L"distance:furlong", 1 / 201.168);
    changed.longName = L"Furlongs";
    system->changeUserUnit(changed);
    EXPECT_EQ(changes, 1);
    // These point into the lists and are read only before the removals below, which may move or
    // destroy the records.
    const UnitDefinition* inUser = system->custom.quantity(L"distance")->findUnitExact(L"furlong");
    const UnitDefinition* inModel = system->quantities.findUnit(UnitRef(L"furlong", L"distance"));
    ASSERT_TRUE(inUser && inModel);
    EXPECT_EQ(inUser->longName, L"Furlongs");
    // The caller's record has no user mark, so the mark has to be set again when the record is
    // replaced. Without it the unit would pass for a predefined one.
    EXPECT_TRUE(inUser->user);
    EXPECT_EQ(*inModel, *inUser);

    // Removing needs a user unit; the reference may leave the quantity out.
    EXPECT_FALSE(system->removeUserUnit(UnitRef(L"m", L"distance")));
    // "inHg" exists, but in "pressure". A wrong quantity is not put right by searching the others,
    // and a refusal raises no signal.
    EXPECT_FALSE(system->removeUserUnit(UnitRef(L"inHg", L"distance")));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(system->removeUserUnit(UnitRef(L"inHg")));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(system->quantities.findUnit(UnitRef(L"inHg")), nullptr);
    // The user quantity stays when its last unit is gone; only the unit is taken out.
    EXPECT_TRUE(system->custom.quantity(L"pressure")->units.empty());
    EXPECT_NE(system->quantities.findUnit(UnitRef(L"psi", L"pressure")), nullptr);
    EXPECT_TRUE(system->removeUserUnit(UnitRef(L"furlong", L"distance")));
    EXPECT_EQ(system->quantities.findUnit(UnitRef(L"furlong")), nullptr);
}

TEST_F(UserUnits, CopiesAreDeepAndSilent)
{
    system->addUserUnit(userUnit(L"distance:furlong"));
    int quantityResets = 0;
    // The handler sits on a quantity inside the source. If copying took connections along, the
    // reset sent from the copy below would be counted here.
    system->quantities.quantity(L"distance")
        ->changed.connect([&](const ModelSelection&, const Model*) { ++quantityResets; });
    changes = 0;

    auto copy = std::make_shared<UnitSystem>(*system);
    UnitsModel modelCopy(system->quantities);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(quantityResets, 0);

    // Changes to the copy do not reach the source's records, and the
    // source's quantity signals are not the copy's.
    copy->addUserUnit(userUnit(L"distance:chain"));
    // The list is cleared directly, without going through a system, to show that the copied model
    // has quantities of its own. The furlong is still found in the source afterwards.
    modelCopy.quantity(L"distance")->units.clear();
    modelCopy.quantity(L"distance")->emitReset();
    EXPECT_EQ(quantityResets, 0);
    EXPECT_EQ(system->quantities.findUnit(UnitRef(L"chain")), nullptr);
    EXPECT_EQ(system->custom.quantity(L"distance")->units.size(), 1u);
    EXPECT_NE(system->quantities.findUnit(UnitRef(L"furlong")), nullptr);
    EXPECT_NE(copy->quantities.findUnit(UnitRef(L"furlong")), nullptr);
}

TEST(UnitSystemInstance, HoldsThePredefinedTable)
{
    UnitSystem& system = UnitSystem::instance();
    // Each call has to return the same object, because callers share its state.
    EXPECT_EQ(&system, &UnitSystem::instance());
    // resolve() rewrites the reference in place, here from the alias to the unit's id.
    UnitRef degrees(L"deg", L"angle");
    EXPECT_TRUE(system.resolve(degrees));
    EXPECT_EQ(degrees, UnitRef(L"degrees", L"angle"));
    const UnitLookup found = system.find(UnitRef(L"ohm", L"resistance"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found.quantity->id, L"resistance");
    EXPECT_TRUE(system.find(UnitRef(L"V", L"voltage")));
}

} // namespace
