/*
 * Turns the object tree behind a view's model into listener entries in the ECU's registry, and
 * takes them out again. Showing the view or changing its model leads through registerAll and
 * registerTree to registerObject, which cuts an object's memory into pieces and hands them to add.
 * registrations_ is the shared record: an entry's index is its listener's serial, so unregisterAll
 * can rebuild the listeners from it.
 */
#include "app/object_views/MetaModelLivePoller.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace korr {

MetaModelLivePoller::MetaModelLivePoller() = default;

MetaModelLivePoller::~MetaModelLivePoller()
{
    unregisterAll();
}

void MetaModelLivePoller::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    if (shown)
        registerAll();
    else
        unregisterAll();
}

void MetaModelLivePoller::setSource(IMetaObjectModel* model)
{
    if (model && model == source_.get())
        return;
    // A null model gets this far even when the old source has already died, so the old entries are
    // still removed, through ecu_.
    unregisterAll();
    source_ = model;
    if (shown_)
        registerAll();
}

// Removal builds the listener again from the stored reference and serial, so everything set here
// must come out the same for add and remove.
vellora::DataListener MetaModelLivePoller::listenerFor(const vellora::EcuDataRef& ref,
                                                       std::uint32_t serial) const
{
    vellora::DataListener listener;
    listener.callback = {const_cast<MetaModelLivePoller*>(this), nullptr};
    listener.address = ref.address;
    listener.size = ref.size;
    listener.page = ref.page;
    listener.serial = serial;
    listener.requestClass = kRequestClass;
    listener.flag = 1;
    return listener;
}

void MetaModelLivePoller::registerAll()
{
    IMetaObjectModel* source = source_.get();
    vellora::Ecu* ecu = source ? source->getEcu() : nullptr;
    vellora::MetaObject* root = source ? source->getObject() : nullptr;
    if (!ecu || !root)
        return;
    // Noted before the first add: when an add throws halfway, unregisterAll still knows which
    // registry holds the earlier entries.
    ecu_ = ecu;
    registerTree(*root, *ecu);
}

void MetaModelLivePoller::registerTree(vellora::MetaObject& root, vellora::Ecu& ecu)
{
    // Depth first without recursion, dependencies in index order; each
    // object once, so that a dependency leading back ends the branch.
    std::vector<std::pair<vellora::MetaObject*, int>> pending{{&root, 0}};
    std::unordered_set<const vellora::MetaObject*> seen{&root};
    while (!pending.empty()) {
        const auto [object, depth] = pending.back();
        pending.pop_back();
        if (object->isHidden(&ecu))
            continue;
        registerObject(*object, ecu);
        if (depth >= kMaxDepth)
            continue;
        const int count = object->dependencyCount();
        // The stack gives back the last entry first, so three dependencies are pushed as 2, 1, 0
        // and visited as 0, 1, 2.
        for (int i = count - 1; i >= 0; --i) {
            vellora::MetaObject* dependency = nullptr;
            try {
                dependency = object->getDependency(i, &ecu);
            } catch (const std::out_of_range&) {
                continue;
            }
            if (dependency && seen.insert(dependency).second)
                pending.emplace_back(dependency, depth + 1);
        }
    }
}

void MetaModelLivePoller::registerObject(vellora::MetaObject& object, vellora::Ecu& ecu)
{
    vellora::EcuDataRef ref = object.address(-1, &ecu);
    if (!ref.hasAddress() || ref.size == 0)
        return;
    // Calibration memory changes only through the calibration.
    const vellora::Vdf* definition = object.vdf();
    if (definition && definition->isInRegion(ref.address))
        return;
    std::size_t count = std::size_t(std::max(object.siteCount(&ecu), 0));
    bool oddByte = false;
    // Seven bytes at address a become count 3 and oddByte: pairs at a, a + 2 and a + 4, then a
    // single byte at a + 6, where the loop has left the address.
    if (ref.size == 1) {
        ref.size = 2;
        oddByte = count % 2 != 0;
        count /= 2;
    }
    registrations_.reserve(registrations_.size() + count + (oddByte ? 1 : 0));
    for (std::size_t i = 0; i < count; ++i) {
        add(ecu, ref);
        ref.address += ref.size;
    }
    if (oddByte) {
        ref.size = 1;
        add(ecu, ref);
    }
}

void MetaModelLivePoller::add(vellora::Ecu& ecu, const vellora::EcuDataRef& ref)
{
    // The size before push_back is the serial, so it equals the entry's index. The reference is
    // recorded only after the registry took it; a throwing add leaves nothing to remove.
    ecu.commsApi().dataListeners().add(listenerFor(ref, std::uint32_t(registrations_.size())));
    ecu.commsApi().dataListenersChanged();
    registrations_.push_back(ref);
}

void MetaModelLivePoller::unregisterAll()
{
    if (vellora::Ecu* ecu = ecu_.get()) {
        for (std::size_t i = 0; i < registrations_.size(); ++i) {
            ecu->commsApi().dataListeners().remove(
                listenerFor(registrations_[i], std::uint32_t(i)));
            ecu->commsApi().dataListenersChanged();
        }
    }
    // Without the ECU its registry has gone with it.
    registrations_.clear();
    ecu_ = nullptr;
}

} // namespace korr
