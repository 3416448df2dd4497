/*
 * Fills a table of driver functions from libftd2xx.so by name and hands it out through ftd2xx(),
 * which asks the shared FunctionTable for it.
 */
#include "platform/ftdi/Ftd2xx.h"

#include "platform/dynlib/FunctionTable.h"
#include "platform/dynlib/LibraryBinder.h"

namespace korr::platform::ftdi {
namespace {

const Ftd2xxFunctions* loadFtd2xx()
{
    // Static because the returned pointer must stay valid after the loader returns.
    static Ftd2xxFunctions f{};
    LibraryBinder library({"libftd2xx.so"});
    library.bind("FT_CreateDeviceInfoList", f.createDeviceInfoList);
    library.bind("FT_GetDeviceInfoDetail", f.getDeviceInfoDetail);
    library.bind("FT_Open", f.open);
    library.bind("FT_Close", f.close);
    library.bind("FT_SetBaudRate", f.setBaudRate);
    library.bind("FT_SetDataCharacteristics", f.setDataCharacteristics);
    library.bind("FT_SetFlowControl", f.setFlowControl);
    library.bind("FT_SetTimeouts", f.setTimeouts);
    library.bind("FT_Read", f.read);
    library.bind("FT_Write", f.write);
    library.bind("FT_Purge", f.purge);
    library.bind("FT_GetQueueStatus", f.getQueueStatus);
    library.bind("FT_GetModemStatus", f.getModemStatus);
    library.bind("FT_SetRts", f.setRts);
    library.bind("FT_ClrRts", f.clrRts);
    // One missing function is enough for null, so callers need to check the table but not its
    // single entries.
    return library.keep() ? &f : nullptr;
}

// constinit has the table initialised before any code runs, so start-up order cannot matter.
constinit FunctionTable<Ftd2xxFunctions, Ftd2xxHook> ftd2xxTable(loadFtd2xx);

} // namespace

const Ftd2xxFunctions* ftd2xx()
{
    return ftd2xxTable.get();
}

} // namespace korr::platform::ftdi
