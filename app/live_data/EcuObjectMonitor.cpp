/*
 * Turns raw ECU readings into callbacks on change. bind registers listener_ with the comms API,
 * onData decodes what arrives, and unbind removes the listener and forgets the last value, so a
 * new binding reports its first reading. The listener points back at this object, which is why the
 * destructor unbinds too.
 */
#include "app/live_data/EcuObjectMonitor.h"

#include "ecu/commsapi/CommsApi.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

namespace txcore {

EcuObjectMonitor::~EcuObjectMonitor()
{
    unbind();
}

void EcuObjectMonitor::bind(vellora::CommsApi* api, vellora::EcuObject* object, Callback callback)
{
    unbind();
    if (!api || !object)
        return;
    // Ranges of 1 to 8 bytes with an address are accepted; otherwise the monitor stays unbound, as
    // the old binding is already gone.
    const vellora::EcuDataRef range = object->address(0);
    if (!range.hasAddress() || range.size == 0 || range.size > 8)
        return;
    api_ = api;
    object_ = object;
    callback_ = std::move(callback);
    listener_ = vellora::DataListener{};
    listener_.callback =
        vellora::DataListenerCallback::of<EcuObjectMonitor, &EcuObjectMonitor::onData>(this);
    listener_.address = range.address;
    listener_.size = range.size;
    listener_.page = range.page;
    listener_.requestClass = kRequestClass;
    api->addDataListener(listener_);
}

void EcuObjectMonitor::unbind()
{
    // Removal uses the listener_ that was registered, so bind refills it only after unbind.
    if (api_ && object_)
        api_->removeDataListener(listener_);
    api_ = nullptr;
    object_ = nullptr;
    callback_ = nullptr;
    last_.reset();
}

void EcuObjectMonitor::onData(const vellora::DataListenerRecord& record, std::uint32_t,
                              std::uint32_t)
{
    if (!object_ || !record.data || record.size != listener_.size)
        return;
    const vellora::Var decoded = object_->decodeRaw(vellora::EcuRaw(record.data, record.size));
    if (decoded.isUndefined())
        return;
    const double value = decoded.toDouble();
    if (last_ && *last_ == value)
        return;
    // Stored before the call: value() is then current inside the callback, and no member is
    // touched afterwards.
    last_ = value;
    // The callback may unbind or destroy the watch.
    Callback callback = callback_;
    if (callback)
        callback(value);
}

} // namespace txcore
