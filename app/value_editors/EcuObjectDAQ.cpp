/*
 * Keeps data listeners on an ECU for the memory ranges of registered objects. registerObject()
 * looks for the object's range among the registrations, adds a listener only when the range is
 * new, and then files the object under it. setEcu() must come first; a change of ECU runs clear()
 * while the old pointer is still held, so the listeners leave the ECU they were added to.
 */
#include "app/value_editors/EcuObjectDAQ.h"

#include "core/foundation/base/Exception.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>

namespace korr {

namespace {

void ignoreData(void*, const vellora::DataListenerRecord&, std::uint32_t, std::uint32_t) {}

bool sameRange(const vellora::DataListener& listener, const vellora::EcuDataRef& range)
{
    return listener.address == range.address && listener.size == range.size &&
           listener.page == range.page;
}

} // namespace

EcuObjectDAQ::~EcuObjectDAQ()
{
    clear();
}

void EcuObjectDAQ::setEcu(vellora::Ecu* ecu)
{
    if (ecu == ecu_.get())
        return;
    clear();
    ecu_ = GuardedPtr<vellora::Ecu>(ecu);
}

void EcuObjectDAQ::registerObject(vellora::EcuObject* object)
{
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu)
        throw Exception(String("EcuObjectDAQ: ECU not set"));
    if (!object)
        return;
    const vellora::EcuDataRef range = object->wholeDataRef(ecu);
    auto found = std::find_if(registrations_.begin(), registrations_.end(),
                              [&](const Registration& r) { return sameRange(r.listener, range); });
    if (found == registrations_.end()) {
        Registration registration;
        registration.listener.callback = vellora::DataListenerCallback{this, &ignoreData};
        registration.listener.address = range.address;
        registration.listener.size = range.size;
        registration.listener.page = range.page;
        registration.listener.requestClass = kRequestClass;
        // A refused listener is stored with an empty callback, which is how clear() knows there is
        // nothing to remove for it.
        if (!ecu->addDataListener(registration.listener))
            registration.listener.callback = vellora::DataListenerCallback{};
        registrations_.push_back(std::move(registration));
        found = registrations_.end() - 1;
    }
    auto& objects = found->objects;
    // Objects that have gone read as null and would break the address order that lower_bound()
    // relies on, so they are dropped before the search.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const GuardedPtr<vellora::EcuObject>& o) { return !o.get(); }),
                  objects.end());
    const auto at = std::lower_bound(objects.begin(), objects.end(), object,
                                     [](const GuardedPtr<vellora::EcuObject>& o,
                                        const vellora::EcuObject* x) { return o.get() < x; });
    // Finding the object itself at that position means it is registered already.
    if (at == objects.end() || at->get() != object)
        objects.insert(at, GuardedPtr<vellora::EcuObject>(object));
}

void EcuObjectDAQ::clear()
{
    vellora::Ecu* ecu = ecu_.get();
    for (const Registration& registration : registrations_)
        if (ecu && registration.listener.callback.isSet())
            ecu->removeDataListener(registration.listener);
    registrations_.clear();
}

} // namespace korr
