#include "platform/kvaser/CanLib.h"

#include "platform/dynlib/FunctionTable.h"
#include "platform/dynlib/LibraryBinder.h"

namespace korr::platform::kvaser {
namespace {

struct CanLibTables
{
    const CanLibFunctions* queries = nullptr;
    const CanLibIoFunctions* io = nullptr;
};

// Loaded and initialised once for both tables, as the driver expects.
const CanLibTables& loadCanLibTables()
{
    static const CanLibTables tables = []() -> CanLibTables {
        static CanLibFunctions f{};
        LibraryBinder library({"libcanlib.so.1", "libcanlib.so"});
        library.bind("canInitializeLibrary", f.canInitializeLibrary);
        library.bind("canGetNumberOfChannels", f.canGetNumberOfChannels);
        library.bind("canGetChannelData", f.canGetChannelData);
        if (!library.keep())
            return {};
        f.canInitializeLibrary();
        static CanLibIoFunctions io{};
        library.bind("canOpenChannel", io.canOpenChannel);
        library.bind("canClose", io.canClose);
        library.bind("canSetBusParams", io.canSetBusParams);
        library.bind("canBusOn", io.canBusOn);
        library.bind("canBusOff", io.canBusOff);
        library.bind("canReadWait", io.canReadWait);
        library.bind("canWrite", io.canWrite);
        library.bind("canFlushReceiveQueue", io.canFlushReceiveQueue);
        library.bind("canFlushTransmitQueue", io.canFlushTransmitQueue);
        library.bind("canReadStatus", io.canReadStatus);
        library.bind("canSetBusOutputControl", io.canSetBusOutputControl);
        return {&f, library.keep() ? &io : nullptr};
    }();
    return tables;
}

constinit FunctionTable<CanLibFunctions, CanLibHook> canLibTable([] {
    return loadCanLibTables().queries;
});
constinit FunctionTable<CanLibIoFunctions, CanLibIoHook> canLibIoTable([] {
    return loadCanLibTables().io;
});

} // namespace

const CanLibFunctions* canLib()
{
    return canLibTable.get();
}

const CanLibIoFunctions* canLibIo()
{
    return canLibIoTable.get();
}

} // namespace korr::platform::kvaser
