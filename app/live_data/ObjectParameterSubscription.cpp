#include "app/live_data/ObjectParameterSubscription.h"

#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"

namespace txcore {

ObjectParameterSubscription::~ObjectParameterSubscription()
{
    unsubscribe();
}

void ObjectParameterSubscription::setParameters(vellora::Ecu* ecu,
                                                const std::vector<vellora::MetaObject*>& parameters)
{
    unsubscribe();
    ecu_ = ecu;
    parameters_.clear();
    for (vellora::MetaObject* parameter : parameters)
        if (parameter)
            parameters_.emplace_back(parameter);
    if (active_)
        subscribe();
}

void ObjectParameterSubscription::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active)
        subscribe();
    else
        unsubscribe();
}

void ObjectParameterSubscription::subscribe()
{
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu || !listeners_.empty())
        return;
    std::uint32_t serial = 0;
    for (const auto& parameter : parameters_) {
        vellora::MetaObject* object = parameter.get();
        if (!object)
            continue;
        const vellora::EcuDataRef ref = object->address(-1, ecu);
        if (!ref.hasAddress())
            continue;
        vellora::DataListener listener;
        listener.callback = {this, &ObjectParameterSubscription::onData};
        listener.address = ref.address;
        listener.size = ref.size;
        listener.page = ref.page;
        listener.serial = serial++;
        if (ecu->addDataListener(listener))
            listeners_.push_back(listener);
    }
}

void ObjectParameterSubscription::unsubscribe()
{
    if (vellora::Ecu* ecu = ecu_.get())
        for (const vellora::DataListener& listener : listeners_)
            ecu->removeDataListener(listener);
    listeners_.clear();
}

} // namespace txcore
