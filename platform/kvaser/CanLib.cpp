#include "platform/kvaser/CanLib.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <atomic>

namespace korr::platform::kvaser {
namespace {

std::atomic<const CanLibFunctions*> installed{nullptr};

template <class F>
bool bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(librarySymbol(library, name));
    return function != nullptr;
}

// Loaded once and kept for the life of the process, as the driver expects.
const CanLibFunctions* loadOnce()
{
    static const CanLibFunctions* table = []() -> const CanLibFunctions* {
        void* library = loadLibrary("libcanlib.so.1");
        if (!library)
            library = loadLibrary("libcanlib.so");
        if (!library)
            return nullptr;
        static CanLibFunctions functions{};
        if (!bind(library, "canInitializeLibrary", functions.canInitializeLibrary) ||
            !bind(library, "canGetNumberOfChannels", functions.canGetNumberOfChannels) ||
            !bind(library, "canGetChannelData", functions.canGetChannelData)) {
            freeLibrary(library);
            return nullptr;
        }
        functions.canInitializeLibrary();
        return &functions;
    }();
    return table;
}

} // namespace

const CanLibFunctions* canLib()
{
    const CanLibFunctions* table = installed.load();
    return table ? table : loadOnce();
}

void setCanLib(const CanLibFunctions* table)
{
    installed.store(table);
}

} // namespace korr::platform::kvaser
