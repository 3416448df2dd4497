#include "platform/pcan/PcanBasic.h"

#include "platform/dynlib/FunctionTable.h"
#include "platform/dynlib/LibraryBinder.h"

namespace korr::platform::pcan {
namespace {

const PcanBasicFunctions* loadPcanBasic()
{
    static PcanBasicFunctions f{};
    LibraryBinder library({"libpcanbasic.so"});
    library.bind("CAN_Initialize", f.initialize);
    library.bind("CAN_Uninitialize", f.uninitialize);
    library.bind("CAN_Reset", f.reset);
    library.bind("CAN_GetStatus", f.getStatus);
    library.bind("CAN_Read", f.read);
    library.bind("CAN_Write", f.write);
    library.bind("CAN_GetValue", f.getValue);
    library.bind("CAN_SetValue", f.setValue);
    return library.keep() ? &f : nullptr;
}

constinit FunctionTable<PcanBasicFunctions, PcanBasicHook> pcanBasicTable(loadPcanBasic);

} // namespace

const PcanBasicFunctions* pcanBasic()
{
    return pcanBasicTable.get();
}

} // namespace korr::platform::pcan
