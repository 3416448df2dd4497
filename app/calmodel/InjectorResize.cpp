/*
 * Turns two injector ratings into a flow ratio and an overall ratio and rescales the fuel tables
 * with them. The ratio functions index the unit tables and divide by the old numbers unchecked, so
 * isComplete must hold first; apply tests it and leaves the calibration untouched when it fails.
 * Both ratios are fixed before the first write. The base map is written cell by cell through the
 * model, the other tables are found by name and written through their objects.
 */
#include "app/calmodel/InjectorResize.h"

#include "app/calmodel/CalibrationUse.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/transactions/Ecu.h"

#include <cmath>
#include <initializer_list>

namespace korr::InjectorResize {

namespace {

using vellora::Var;

// A rating stores its unit as an index into this table, so the order of the entries matters to
// callers.
const Unit kFlowUnits[] = {
    {"cc/min", 1.0},
    {"fl. oz/min", 0.03381402},
    {"lb/h", 0.095238},
};

const Unit kPressureUnits[] = {
    {"bar", 1.0},
    {"psi", 14.50377},
    {"lb/ft2", 2088.543},
    {"kPa", 100.0},
};

bool inTable(int index, std::span<const Unit> table)
{
    return index >= 0 && index < int(table.size());
}

// The value ratio after over before, in one unit: a quantity of a unit is
// brought to the base unit by dividing by the unit's factor.
double ratio(double before, int beforeUnit, double after, int afterUnit,
             std::span<const Unit> table)
{
    // With 420 cc/min before and 60 lb/h after, 60 / 420 is 0.142857, and times 1.0 / 0.095238
    // this gives a ratio of 1.5.
    double value = after / before;
    if (beforeUnit != afterUnit)
        value *= table[beforeUnit].factor / table[afterUnit].factor;
    return value;
}

// The names are tried in order and the first that finds an object wins, so the preferred name
// comes first.
vellora::MetaObject* findFirst(vellora::Vdf* vdf, std::initializer_list<const char*> names)
{
    if (!vdf)
        return nullptr;
    for (const char* name : names)
        if (vellora::MetaObject* found =
                vdf->findValueObject(String(name), vellora::Vdf::kIgnoreCase))
            return found;
    return nullptr;
}

// Every element's real value through `change`, written as optimised.
template <class Change>
void scaleElements(vellora::MetaObject& object, Change change, vellora::Ecu& ecu)
{
    const int count = object.siteCount(&ecu);
    for (int element = 0; element < count; ++element) {
        // An object without axes is read with sites as constructed; otherwise the element number
        // is turned into axis positions, and an element that has none is skipped.
        vellora::SiteIndex sites;
        if (object.axisCount(&ecu) > 0 && !object.positionsOf(element, sites, &ecu))
            continue;
        const Var real = object.readScaled(sites, &ecu);
        if (real.isUndefined())
            continue;
        object.writeScaled(Var::ofDouble(change(real.toDouble())), sites, ValueState::Optimised,
                           &ecu);
    }
}

} // namespace

std::span<const Unit> flowUnits()
{
    return kFlowUnits;
}

std::span<const Unit> pressureUnits()
{
    return kPressureUnits;
}

bool isComplete(const Rating& before, const Rating& after)
{
    // A zero old number would be divided by, and a zero new one would make R zero, by which the
    // tables are divided.
    for (double value : {before.flow, before.pressure, after.flow, after.pressure})
        if (value == 0.0 || !std::isfinite(value))
            return false;
    return inTable(before.flowUnit, kFlowUnits) && inTable(after.flowUnit, kFlowUnits) &&
           inTable(before.pressureUnit, kPressureUnits) &&
           inTable(after.pressureUnit, kPressureUnits);
}

double flowRatio(const Rating& before, const Rating& after)
{
    return ratio(before.flow, before.flowUnit, after.flow, after.flowUnit, kFlowUnits);
}

double pressureRatio(const Rating& before, const Rating& after)
{
    return ratio(before.pressure, before.pressureUnit, after.pressure, after.pressureUnit,
                 kPressureUnits);
}

double overallRatio(const Rating& before, const Rating& after)
{
    // A flow ratio of 1.5 with the pressure going from 3 to 4 bar gives 1.5 x sqrt(1.3333), about
    // 1.732, so a fuel value of 6.0 becomes about 3.46.
    return flowRatio(before, after) * std::sqrt(pressureRatio(before, after));
}

Outcome apply(IMetaObjectModel* model, const Rating& before, const Rating& after)
{
    Outcome outcome;
    vellora::MetaObject* map = model ? model->getObject() : nullptr;
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    if (!map || !ecu || !isComplete(before, after))
        return outcome;
    const double m = flowRatio(before, after);
    const double r = overallRatio(before, after);
    vellora::Vdf* vdf = ecu->vdf();

    CalibrationUse use(ecu, translate("Resize Injectors"));
    if (vellora::MetaObject* secondary = findFirst(vdf, {"secondary", "staged flow ratio"}))
        scaleElements(
            *secondary, [m](double v) { return v * m; }, *ecu);
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const ModelIndex index = model->makeIndex(row, column);
            const Var real = model->getScaled(index, nullptr);
            if (real.isDefined())
                model->setScaled(Var::ofDouble(real.toDouble() / r), index, ValueState::Optimised);
        }
    vellora::MetaObject* crankFuel =
        findFirst(vdf, {"crank fuel", "crank injector time", "start fuel throttle"});
    // A missing crank table does not stop the change; the outcome tells the caller which ones were
    // found.
    if (crankFuel)
        scaleElements(
            *crankFuel, [r](double v) { return v / r; }, *ecu);
    vellora::MetaObject* crankPulse =
        findFirst(vdf, {"crank pulse", "initial crank pulse", "start fuel pulse"});
    if (crankPulse)
        scaleElements(
            *crankPulse, [r](double v) { return v / r; }, *ecu);
    outcome.changed = true;
    outcome.crankFuelFound = crankFuel != nullptr;
    outcome.crankPulseFound = crankPulse != nullptr;
    return outcome;
}

} // namespace korr::InjectorResize
