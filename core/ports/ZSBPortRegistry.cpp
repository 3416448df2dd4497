#include "core/ports/ZSBPortRegistry.h"

#include <mutex>
#include <vector>

namespace korr {
namespace {

class PortTable
{
public:
    std::mutex mutex;

    // Keeps, in order, the ports someone besides the registry holds; dropping
    // the registry's reference on the others closes and destroys them.
    void prune()
    {
        std::erase_if(ports_, [](const RefCountedGuardedPtr<ZSBPort>& port) {
            return !port.isValid() || port->refCount() <= 1;
        });
    }

    RefCountedGuardedPtr<ZSBPort> find(const String& name)
    {
        for (const RefCountedGuardedPtr<ZSBPort>& port : ports_) {
            if (port.isValid() && port->name() == name) {
                // The copy keeps the port through the prune.
                RefCountedGuardedPtr<ZSBPort> found = port;
                prune();
                return found;
            }
        }
        return {};
    }

    RefCountedGuardedPtr<ZSBPort> create(const String& name, const SerialLineSettings& settings,
                                         int& error)
    {
        prune();
        RefCountedGuardedPtr<ZSBPort> port(new ZSBPort(settings));
        error = port->open(name);
        if (error != 0)
            return {};
        ports_.push_back(port);
        return port;
    }

private:
    std::vector<RefCountedGuardedPtr<ZSBPort>> ports_;
};

// Lives until the process ends: ports still held then are not closed from
// under their users during static destruction.
PortTable& portTable()
{
    static PortTable* instance = new PortTable;
    return *instance;
}

} // namespace

RefCountedGuardedPtr<ZSBPort>
ZSBPortRegistry::acquirePort(const String& name, const SerialLineSettings& settings, int& error)
{
    PortTable& r = portTable();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (RefCountedGuardedPtr<ZSBPort> port = r.find(name)) {
        port->setSettings(settings);
        error = 0;
        return port;
    }
    return r.create(name, settings, error);
}

RefCountedGuardedPtr<ZSBPort> ZSBPortRegistry::acquirePort(const String& name, int* error)
{
    PortTable& r = portTable();
    std::lock_guard<std::mutex> guard(r.mutex);
    int status = 0;
    RefCountedGuardedPtr<ZSBPort> port = r.find(name);
    if (port) {
        if (!port->isOpen())
            status = port->reopen();
        if (status != 0)
            port.reset();
    } else {
        port = r.create(name, ZSBPort::defaultSettings(), status);
    }
    if (error)
        *error = status;
    return port;
}

void ZSBPortRegistry::pruneUnusedPorts()
{
    PortTable& r = portTable();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.prune();
}

} // namespace korr
