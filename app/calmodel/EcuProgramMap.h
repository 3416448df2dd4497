#pragma once
// Programming a modifier into its map: a modifier is a live trim the ECU
// adds on top of a map at the operating point. The transaction ("Programming
// Map") reads the map's two axis channels as the site-change programming
// does (EcuProgramEcuObjectChange.h), finds the site the engine runs on and
// folds the modifier's value, taken when the transaction is made, into it:
// the modifier is set to 0 and the site to site + modifier (a modifier whose
// user attribute "combine", or else its map's, is "percentage": site + site x
// modifier x 0.01), both as one undo step, so that the engine keeps running
// on the same value.
//
// It refuses with 17 and a message at level 3 when the operating point is
// farther than a quarter of a site from a site on an axis or the site is
// locked; off line or without the map it completes with 0x10000000.
//
// Main thread only.
#include "app/calmodel/EcuProgramEcuObjectChange.h"

namespace vellora {
class Map;
class Parameter;
} // namespace vellora

namespace korr {

class EcuProgramMap final : public EcuProgramEcuObjectChange
{
public:
    // `map` is the modifier's map, `model` the session's model of the map
    // (or null), `holder` the calibration the modifier's value is read from.
    EcuProgramMap(vellora::Parameter* modifier, vellora::Map* map, IMetaObjectModel* model,
                  vellora::ICalibration* holder);

    const vellora::Var& modifierValue() const { return modifierValue_; }

protected:
    vellora::EcuError changeSite(vellora::MetaObject& object, const vellora::SiteIndex& site,
                                 const vellora::Var& current,
                                 vellora::ICalibration* holder) override;

private:
    GuardedPtr<vellora::MetaObject> modifier_;
    vellora::Var modifierValue_;
};

// Parameter::programMap as the program runs it: without a mediator "Invalid
// ECU.", without a session "Invalid Session", for a parameter that is no
// modifier "Channel is not a modifier" and for one whose map is missing
// "Channel modifier map is not valid" are reported (through the exception
// reporter) and nothing runs; otherwise EcuProgramMap runs at once on the
// mediator, for the session's model of the map. Answers whether the
// transaction was handed over.
bool programModifierMap(vellora::IEcuMediator* mediator, ISession* session,
                        vellora::Parameter* modifier);

} // namespace korr
