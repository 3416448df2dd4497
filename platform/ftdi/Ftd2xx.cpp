#include "platform/ftdi/Ftd2xx.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <atomic>

namespace korr::platform::ftdi {
namespace {

std::atomic<const Ftd2xxFunctions*> installed{nullptr};

// Loaded once and kept for the life of the process.
const Ftd2xxFunctions* loadOnce()
{
    static const Ftd2xxFunctions* table = []() -> const Ftd2xxFunctions* {
        void* library = loadLibrary("libftd2xx.so");
        if (!library)
            return nullptr;
        static Ftd2xxFunctions f{};
        const bool complete =
            bindSymbol(library, "FT_CreateDeviceInfoList", f.createDeviceInfoList) &&
            bindSymbol(library, "FT_GetDeviceInfoDetail", f.getDeviceInfoDetail) &&
            bindSymbol(library, "FT_Open", f.open) && bindSymbol(library, "FT_Close", f.close) &&
            bindSymbol(library, "FT_SetBaudRate", f.setBaudRate) &&
            bindSymbol(library, "FT_SetDataCharacteristics", f.setDataCharacteristics) &&
            bindSymbol(library, "FT_SetFlowControl", f.setFlowControl) &&
            bindSymbol(library, "FT_SetTimeouts", f.setTimeouts) &&
            bindSymbol(library, "FT_Read", f.read) && bindSymbol(library, "FT_Write", f.write) &&
            bindSymbol(library, "FT_Purge", f.purge) &&
            bindSymbol(library, "FT_GetQueueStatus", f.getQueueStatus) &&
            bindSymbol(library, "FT_GetModemStatus", f.getModemStatus) &&
            bindSymbol(library, "FT_SetRts", f.setRts) &&
            bindSymbol(library, "FT_ClrRts", f.clrRts);
        if (!complete) {
            freeLibrary(library);
            return nullptr;
        }
        return &f;
    }();
    return table;
}

} // namespace

const Ftd2xxFunctions* ftd2xx()
{
    const Ftd2xxFunctions* table = installed.load();
    if (table)
        return table->open ? table : nullptr;
    return loadOnce();
}

void setFtd2xx(const Ftd2xxFunctions* table)
{
    installed.store(table);
}

} // namespace korr::platform::ftdi
