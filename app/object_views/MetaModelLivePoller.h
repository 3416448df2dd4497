#pragma once
// MetaModelLivePoller: keeps the ECU polling the memory of the objects an
// object view shows that lie outside the calibration's memory regions (the
// ECU's working memory, which it may change by itself) while the view is
// shown. It registers data listeners without callbacks with the ECU's
// listener registry: the values then arrive through the ECU's live-data
// path (which keeps them in the image) and reach the view's model as
// volatile changes.
//
// Registering walks the source model's object and its dependencies, depth
// first in index order: objects deeper than 64 levels (the root at depth 0)
// are not visited, a hidden object is skipped with its dependencies, and an
// object is visited once (a dependency that leads back is not followed
// again). An object with an address in none of the definition's regions is
// polled element by element: one listener per element at consecutive
// addresses, except that byte elements are polled in pairs (a 5-byte table:
// 2, 2 and 1 bytes). Each listener has request class 6, flag 1, this poller
// as its callback's object and no function, and the number of registrations
// before it as its serial. Unregistering removes them all from the registry
// they were added to (nothing when that ECU has gone); the comms API is told
// after each add and remove.
//
// Errors: a listener the registry already holds throws the registry's
// DuplicateDataListenerException ("Duplicate Data Listener Entry"), which
// passes to the caller; the listeners added before it stay registered and
// are removed with the others. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <vector>

namespace vellora {
class Ecu;
class MetaObject;
struct DataListener;
} // namespace vellora

namespace korr {

class IMetaObjectModel;

class MetaModelLivePoller
{
public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::uint32_t kRequestClass = 6;

    MetaModelLivePoller();
    ~MetaModelLivePoller();
    MetaModelLivePoller(const MetaModelLivePoller&) = delete;
    MetaModelLivePoller& operator=(const MetaModelLivePoller&) = delete;

    // Registers everything when shown, unregisters when hidden; nothing
    // when unchanged.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // Another model (or none): unregisters, takes it and, when shown,
    // registers for it. The same model again does nothing.
    void setSource(IMetaObjectModel* model);
    IMetaObjectModel* source() const { return source_.get(); }

    // What is registered, in registration order.
    const std::vector<vellora::EcuDataRef>& registrations() const { return registrations_; }

private:
    void registerAll();
    void unregisterAll();
    void registerTree(vellora::MetaObject& root, vellora::Ecu& ecu);
    void registerObject(vellora::MetaObject& object, vellora::Ecu& ecu);
    void add(vellora::Ecu& ecu, const vellora::EcuDataRef& ref);
    vellora::DataListener listenerFor(const vellora::EcuDataRef& ref, std::uint32_t serial) const;

    GuardedPtr<IMetaObjectModel> source_;
    bool shown_ = false;
    std::vector<vellora::EcuDataRef> registrations_;
    // The ECU whose registry holds the registrations.
    GuardedPtr<vellora::Ecu> ecu_;
};

} // namespace korr
