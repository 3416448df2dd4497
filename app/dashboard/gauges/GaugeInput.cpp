/*
 * Translates between a gauge's ParameterHandler and the object id that properties show and store.
 * Reading prefers the parameter the handler has found and falls back to its name; writing does the
 * same in reverse, so an input survives by name while its parameter is not available.
 */
#include "app/dashboard/gauges/GaugeInput.h"

#include "app/calmodel/VdfObjectModel.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/models/properties/PropertyModel.h"

namespace txcore {

namespace {

// The list offered without a session: empty, kept for the process.
korr::AbstractMetaObjectListModel* emptyParameterList()
{
    static korr::VdfObjectModel<vellora::Parameter>* const empty = [] {
        auto* model = new korr::VdfObjectModel<vellora::Parameter>(nullptr);
        // This reference is never released, so the shared list outlives each property that uses
        // it.
        model->addRef();
        return model;
    }();
    return empty;
}

} // namespace

korr::TMetaObjectID<vellora::Parameter> inputIdOf(const ParameterHandler& handler)
{
    if (vellora::Parameter* parameter = handler.parameter())
        return korr::TMetaObjectID<vellora::Parameter>::fromObject(parameter);
    korr::TMetaObjectID<vellora::Parameter> id;
    id.setName(handler.inputName());
    // A resolved link without a parameter means the name was looked up and not found. Resolving to
    // null records that, which sets the id apart from one still waiting for its lookup.
    if (handler.link().isResolved())
        id.resolve(nullptr);
    return id;
}

bool setInputId(ParameterHandler& handler, const korr::TMetaObjectID<vellora::Parameter>& id)
{
    if (id.object())
        return handler.setInputObject(id.object());
    return handler.setInputName(id.name());
}

void addInputProperty(korr::PropertyModel& model, ParameterHandler& handler,
                      const korr::String& key, const korr::String& caption,
                      const korr::String& help)
{
    korr::MetaObjectIDPropertyPolicy<vellora::Parameter> policy;
    IParameterLinkHolder* holder = handler.link().holder();
    korr::AbstractMetaObjectListModel* candidates = nullptr;
    // A model of another type casts to null and ends in the empty list as well. List and
    // definition are those of the holder at the time of this call.
    if (holder)
        candidates = dynamic_cast<korr::AbstractMetaObjectListModel*>(holder->linkParameterModel());
    policy.candidates = candidates ? candidates : emptyParameterList();
    policy.definition = holder ? holder->linkDefinition() : nullptr;
    // The property may outlive the handler; reading then gives an empty id and writing does
    // nothing.
    korr::GuardedPtr<ParameterHandler> self(&handler);
    model.add(
        korr::makeMetaObjectIDProperty(
            std::move(policy), korr::describeProperty(key, caption, help),
            [self] { return self ? inputIdOf(*self) : korr::TMetaObjectID<vellora::Parameter>(); },
            [self](const korr::TMetaObjectID<vellora::Parameter>& id) {
                if (self)
                    setInputId(*self, id);
            })
            .get());
}

void addUpdateRateProperty(korr::PropertyModel& model, ParameterHandler& handler)
{
    using korr::String;
    handler.addUpdateRateProperty(
        model, String("update_rate"), korr::translate(String("Update Rate")),
        korr::translate(String("Rate at which the input value is requested from the ECU.")));
}

} // namespace txcore
