#include "platform/pcan/PcanBasic.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <atomic>

namespace korr::platform::pcan {
namespace {

std::atomic<const PcanBasicFunctions*> installed{nullptr};

const PcanBasicFunctions* loadOnce()
{
    static const PcanBasicFunctions* table = []() -> const PcanBasicFunctions* {
        void* library = loadLibrary("libpcanbasic.so");
        if (!library)
            return nullptr;
        static PcanBasicFunctions f{};
        const bool complete = bindSymbol(library, "CAN_Initialize", f.initialize) &&
                              bindSymbol(library, "CAN_Uninitialize", f.uninitialize) &&
                              bindSymbol(library, "CAN_Reset", f.reset) &&
                              bindSymbol(library, "CAN_GetStatus", f.getStatus) &&
                              bindSymbol(library, "CAN_Read", f.read) &&
                              bindSymbol(library, "CAN_Write", f.write) &&
                              bindSymbol(library, "CAN_GetValue", f.getValue) &&
                              bindSymbol(library, "CAN_SetValue", f.setValue);
        if (!complete) {
            freeLibrary(library);
            return nullptr;
        }
        return &f;
    }();
    return table;
}

} // namespace

const PcanBasicFunctions* pcanBasic()
{
    const PcanBasicFunctions* table = installed.load();
    if (table)
        return table->initialize ? table : nullptr;
    return loadOnce();
}

void setPcanBasic(const PcanBasicFunctions* table)
{
    installed.store(table);
}

} // namespace korr::platform::pcan
