#include "app/live_data/ParameterHandler.h"

#include "ecu/transactions/Ecu.h"

namespace txcore {

void ParameterHandler::setEcu(vellora::Ecu* ecu)
{
    if (ecu == ecu_.get())
        return;
    ecu_ = ecu;
    rebind();
}

void ParameterHandler::setObject(vellora::EcuObject* object)
{
    if (object == object_)
        return;
    object_ = object;
    value_.reset();
    pending_ = false;
    rebind();
}

void ParameterHandler::start()
{
    if (started_)
        return;
    started_ = true;
    rebind();
}

void ParameterHandler::stop()
{
    if (!started_)
        return;
    started_ = false;
    rebind();
}

void ParameterHandler::rebind()
{
    monitor_.unbind();
    vellora::Ecu* ecu = ecu_.get();
    if (!started_ || !ecu || !object_)
        return;
    monitor_.bind(&ecu->commsApi(), object_, [this](double value) { onValue(value); });
}

void ParameterHandler::onValue(double value)
{
    if (value_ && *value_ == value)
        return;
    value_ = value;
    pending_ = true;
}

bool ParameterHandler::tick()
{
    if (!pending_)
        return false;
    pending_ = false;
    if (callback_)
        callback_();
    return true;
}

} // namespace txcore
