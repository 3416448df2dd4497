#pragma once
// korr::InjectorResize: a fuel calibration carried over to injectors of
// another flow or another fuel pressure. The old and the new injectors are
// each rated as a flow at a pressure, each in a unit of its own; the flow
// ratio M and the pressure ratio Q give the overall ratio R = M x sqrt(Q).
// The change multiplies the secondary-injector ratio by M and divides every
// real value of the base fuel map (the model's own object), the crank fuel
// table and the crank pulse table by R, each written as "optimised", with
// the calibration held in use for the whole change (one undo step).
// Objects are found by name in the calibration's definition, without regard
// to case. Main thread only.
#include "core/foundation/base/String.h"

#include <span>

namespace korr {

class IMetaObjectModel;

namespace InjectorResize {

// A unit and how much of it makes one base unit (cc/min, bar).
struct Unit
{
    const char* name;
    double factor;
};

// "cc/min", "fl. oz/min", "lb/h".
std::span<const Unit> flowUnits();
// "bar", "psi", "lb/ft2", "kPa".
std::span<const Unit> pressureUnits();

// A rating: flow and pressure, each with the index of its unit in the
// tables above.
struct Rating
{
    double flow = 0.0;
    int flowUnit = 0;
    double pressure = 0.0;
    int pressureUnit = 0;
};

// All four numbers are non-zero (and the units are in their tables).
bool isComplete(const Rating& before, const Rating& after);
// M: the new flow over the old, in one unit.
double flowRatio(const Rating& before, const Rating& after);
// Q: the new pressure over the old, in one unit.
double pressureRatio(const Rating& before, const Rating& after);
// R = M x sqrt(Q).
double overallRatio(const Rating& before, const Rating& after);

// What the change found.
struct Outcome
{
    bool changed = false;
    bool crankFuelFound = false;
    bool crankPulseFound = false;
};

// The change itself; nothing without a model, object or calibration, or
// when the rating is not complete.
Outcome apply(IMetaObjectModel* model, const Rating& before, const Rating& after);

} // namespace InjectorResize

} // namespace korr
