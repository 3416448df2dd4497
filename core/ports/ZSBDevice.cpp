#include "core/ports/ZSBDevice.h"

#include <mutex>

namespace korr {
namespace {

struct FactoryState
{
    std::mutex lock;
    ZSBDeviceFactory factory;
};

FactoryState& factoryState()
{
    static FactoryState state;
    return state;
}

} // namespace

void setZSBDeviceFactory(ZSBDeviceFactory factory)
{
    std::lock_guard<std::mutex> guard(factoryState().lock);
    factoryState().factory = std::move(factory);
}

std::unique_ptr<ZSBDevice> makeZSBDevice()
{
    ZSBDeviceFactory factory;
    {
        std::lock_guard<std::mutex> guard(factoryState().lock);
        factory = factoryState().factory;
    }
    return factory ? factory() : nullptr;
}

} // namespace korr
