#include "app/calmodel/EcuProgramMap.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ExceptionReporter.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/IEcuMediator.h"

namespace korr {

namespace {

const EcuProgramEcuObjectChange::Texts& mapTexts()
{
    static const EcuProgramEcuObjectChange::Texts texts{
        "The current x-axis position of the map is not close enough to a site to program",
        "The current y-axis position of the map is not close enough to a site to program",
        "The current map site is locked - cannot program it.",
        EcuProgramEcuObjectChange::kNotOnSite};
    return texts;
}

// Write option 2: the value's state becomes "changed".
constexpr std::uint8_t kChanged = 2;

// The definition reader keeps no combine mode: the user attribute "combine"
// of the modifier (or else of its map) holds it; "percentage" folds the
// modifier in as a percentage of the site, anything else adds it.
bool combinesAsPercentage(const vellora::MetaObject& modifier, const vellora::MetaObject& map)
{
    const korr::String key("combine");
    const vellora::MetaObject& source = modifier.hasAttribute(key) ? modifier : map;
    return source.attribute(key).trimmed().lower() == korr::String("percentage");
}

vellora::Map* modifierMapOf(vellora::Parameter& modifier)
{
    vellora::MetaObject* map = modifier.getDependency(3);
    return map ? map->asMap() : nullptr;
}

} // namespace

EcuProgramMap::EcuProgramMap(vellora::Parameter* modifier, vellora::Map* map,
                             IMetaObjectModel* model, vellora::ICalibration* holder)
    : EcuProgramEcuObjectChange(translate("Programming Map"), mapTexts(), map, model),
      modifier_(modifier)
{
    if (modifier)
        modifierValue_ = modifier->readScaled(vellora::SiteIndex(), holder);
}

vellora::EcuError EcuProgramMap::changeSite(vellora::MetaObject& object,
                                            const vellora::SiteIndex& site, const vellora::Var&,
                                            vellora::ICalibration* holder)
{
    vellora::MetaObject* modifier = modifier_.get();
    if (!modifier || modifierValue_.isUndefined())
        return kNotOnline;
    const vellora::Var siteValue = object.readScaled(site, holder);
    const vellora::Var value =
        combinesAsPercentage(*modifier, object)
            ? siteValue + siteValue * modifierValue_ * vellora::Var::ofDouble(0.01)
            : siteValue + modifierValue_;
    // The reset of the modifier and the new site undo together, in the
    // history the ECU records its writes in.
    vellora::Ecu* e = ecu();
    UndoHandler& history =
        e && e->commandHistory() ? *e->commandHistory() : CommandHistory::instance();
    const bool group = !history.isMacroOpen();
    if (group)
        history.beginMacro(translate("Programming Map"));
    modifier->writeScaled(vellora::Var::ofDouble(0.0), vellora::SiteIndex(), kChanged, holder);
    object.writeScaled(value, site, kChanged, holder);
    if (group)
        history.endMacro();
    return 0;
}

bool programModifierMap(vellora::IEcuMediator* mediator, ISession* session,
                        vellora::Parameter* modifier)
{
    const auto refuse = [](const char* text) {
        ui::reportException(Exception(translate(text)));
        return false;
    };
    if (!mediator)
        return refuse("Invalid ECU.");
    if (!session)
        return refuse("Invalid Session");
    if (!modifier || !modifier->isModifier())
        return refuse("Channel is not a modifier");
    vellora::Map* map = modifierMapOf(*modifier);
    if (!map)
        return refuse("Channel modifier map is not valid");
    ModelManager* manager = session->modelManager();
    IMetaObjectModel* model = manager ? manager->modelFor(map) : nullptr;
    vellora::EcuTransactionPtr transaction(new EcuProgramMap(modifier, map, model, session->ecu()));
    mediator->runImmediately(transaction.get(), vellora::TransactionSignals());
    return true;
}

} // namespace korr
