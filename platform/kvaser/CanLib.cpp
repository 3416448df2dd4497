#include "platform/kvaser/CanLib.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <atomic>

namespace korr::platform::kvaser {
namespace {

std::atomic<const CanLibFunctions*> installed{nullptr};
std::atomic<const CanLibIoFunctions*> installedIo{nullptr};

template <class F>
bool bind(void* library, const char* name, F& function)
{
    return bindSymbol(library, name, function);
}

struct Loaded
{
    const CanLibFunctions* queries = nullptr;
    const CanLibIoFunctions* io = nullptr;
};

// Loaded once and kept for the life of the process, as the driver expects.
const Loaded& loadOnce()
{
    static const Loaded loaded = []() -> Loaded {
        void* library = loadLibrary("libcanlib.so.1");
        if (!library)
            library = loadLibrary("libcanlib.so");
        if (!library)
            return {};
        static CanLibFunctions functions{};
        if (!bind(library, "canInitializeLibrary", functions.canInitializeLibrary) ||
            !bind(library, "canGetNumberOfChannels", functions.canGetNumberOfChannels) ||
            !bind(library, "canGetChannelData", functions.canGetChannelData)) {
            freeLibrary(library);
            return {};
        }
        functions.canInitializeLibrary();
        static CanLibIoFunctions io{};
        const bool haveIo = bind(library, "canOpenChannel", io.canOpenChannel) &&
                            bind(library, "canClose", io.canClose) &&
                            bind(library, "canSetBusParams", io.canSetBusParams) &&
                            bind(library, "canBusOn", io.canBusOn) &&
                            bind(library, "canBusOff", io.canBusOff) &&
                            bind(library, "canReadWait", io.canReadWait) &&
                            bind(library, "canWrite", io.canWrite) &&
                            bind(library, "canFlushReceiveQueue", io.canFlushReceiveQueue) &&
                            bind(library, "canFlushTransmitQueue", io.canFlushTransmitQueue) &&
                            bind(library, "canReadStatus", io.canReadStatus) &&
                            bind(library, "canSetBusOutputControl", io.canSetBusOutputControl);
        return {&functions, haveIo ? &io : nullptr};
    }();
    return loaded;
}

} // namespace

const CanLibFunctions* canLib()
{
    const CanLibFunctions* table = installed.load();
    return table ? table : loadOnce().queries;
}

void setCanLib(const CanLibFunctions* table)
{
    installed.store(table);
}

const CanLibIoFunctions* canLibIo()
{
    const CanLibIoFunctions* table = installedIo.load();
    if (table)
        return table->canOpenChannel ? table : nullptr;
    return loadOnce().io;
}

void setCanLibIo(const CanLibIoFunctions* table)
{
    installedIo.store(table);
}

} // namespace korr::platform::kvaser
