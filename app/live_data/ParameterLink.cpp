#include "app/live_data/ParameterLink.h"

#include "core/models/model/StandardItemModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

namespace txcore {

ParameterLink::~ParameterLink()
{
    stopListening();
}

vellora::Parameter* ParameterLink::parameter() const
{
    return parameter_.get();
}

vellora::Vdf* ParameterLink::holderDefinition() const
{
    IParameterLinkHolder* holder = holder_.get();
    return holder ? holder->linkDefinition() : nullptr;
}

vellora::Ecu* ParameterLink::holderEcu() const
{
    IParameterLinkHolder* holder = holder_.get();
    return holder ? holder->linkEcu() : nullptr;
}

bool ParameterLink::setHolder(IParameterLinkHolder* holder)
{
    stopListening();
    ecu_ = holder ? holder->linkEcu() : nullptr;
    holder_ = holder;
    return resolve();
}

vellora::Parameter* ParameterLink::find()
{
    vellora::Parameter* before = parameter_.get();
    if (vellora::Vdf* definition = holderDefinition()) {
        parameter_ = reference_[0].empty() ? nullptr : definition->findParameter(reference_[0]);
        resolved_ = true;
    } else {
        parameter_ = nullptr;
        resolved_ = false;
    }
    return before;
}

bool ParameterLink::resolve()
{
    return find() != parameter_.get();
}

bool ParameterLink::assign(const ParameterLink& other)
{
    vellora::Parameter* before = parameter_.get();
    reference_ = other.reference_;
    parameter_ = other.parameter_.get();
    resolved_ = other.resolved_;
    find();
    return before != parameter_.get();
}

bool ParameterLink::setParameter(vellora::Parameter* parameter)
{
    vellora::Parameter* before = parameter_.get();
    if (parameter)
        reference_ = {parameter->name(),
                      parameter->text(vellora::MetaObject::TextKind::DisplayName),
                      parameter->text(vellora::MetaObject::TextKind::Description)};
    else
        reference_ = {};
    parameter_ = parameter;
    if (!parameter || !holderDefinition()) {
        parameter_ = nullptr;
        resolved_ = false;
    } else {
        resolved_ = true;
    }
    return before != parameter_.get();
}

void ParameterLink::listen(const vellora::DataListenerCallback& callback)
{
    listenAt(callback, nullptr);
}

void ParameterLink::listen(const vellora::DataListenerCallback& callback, std::uint32_t rate)
{
    listenAt(callback, &rate);
}

void ParameterLink::listenAt(const vellora::DataListenerCallback& callback,
                             const std::uint32_t* rate)
{
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu || !ecu->vdf())
        return;
    vellora::Parameter* parameter = parameter_.get();
    if (!parameter) {
        stopListening();
        return;
    }
    const vellora::EcuDataRef range = parameter->address();
    const bool sameRange = listener_.address == range.address && listener_.size == range.size &&
                           listener_.page == range.page;
    bool stays = listener_.callback.isSet() && callback == listener_.callback && sameRange;
    if (rate)
        stays = stays && listener_.requestClass == *rate && listener_.serial == kListenMode;
    if (stays)
        return;
    stopListening();
    listener_.callback = callback;
    listener_.address = range.address;
    listener_.size = range.size;
    listener_.page = range.page;
    if (rate) {
        listener_.serial = kListenMode;
        listener_.requestClass = *rate;
    }
    registerListener();
}

void ParameterLink::registerListener()
{
    if (vellora::Ecu* ecu = ecu_.get())
        ecu->commsApi().addDataListener(listener_);
}

void ParameterLink::setRate(std::uint32_t rate)
{
    if (rate == listener_.requestClass)
        return;
    vellora::Ecu* ecu = holderEcu();
    if (ecu && ecu->vdf() && listener_.callback.isSet() && ecu == ecu_.get()) {
        ecu->commsApi().removeDataListener(listener_);
        listener_.requestClass = rate;
        ecu->commsApi().addDataListener(listener_);
    } else {
        listener_.requestClass = rate;
    }
}

void ParameterLink::stopListening()
{
    vellora::Ecu* ecu = ecu_.get();
    if (ecu && listener_.callback.isSet())
        ecu->commsApi().removeDataListener(listener_);
    listener_.callback = {};
}

korr::String ParameterLink::valueText(const vellora::Var& raw) const
{
    vellora::Parameter* parameter = parameter_.get();
    IParameterLinkHolder* holder = holder_.get();
    if (!parameter || !holder)
        return {};
    return parameter->rawToText(raw, holder->linkCalibration());
}

vellora::Var ParameterLink::value(int element) const
{
    vellora::Parameter* parameter = parameter_.get();
    IParameterLinkHolder* holder = holder_.get();
    if (!parameter || !holder)
        return {};
    return parameter->getReal(element, holder->linkCalibration());
}

korr::Model* ParameterLink::parameterModel() const
{
    if (IParameterLinkHolder* holder = holder_.get())
        if (korr::Model* model = holder->linkParameterModel())
            return model;
    // Made once, kept for the process.
    static korr::StandardItemModel* const empty = [] {
        auto* model = new korr::StandardItemModel;
        model->addRef();
        return model;
    }();
    return empty;
}

} // namespace txcore
