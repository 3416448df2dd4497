// Reads untrusted bytes as the descriptions document of an ECU definition.
// Bad documents and elements are skipped; nothing may crash.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"

#include <cstdint>

// Builds a fresh definition with one named object of each of six kinds, so descriptions have
// objects to name, then loads the input. Nothing here catches, so an exception escaping these
// calls fails the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An input of 65536 bytes still runs; 65537 returns before anything is built.
    if (size > 65536)
        return 0;
    vellora::Vdf vdf;
    vdf.createParameter()->setName("rpm");
    vdf.createOption()->setName("gear");
    vdf.createTable()->setName("fuel");
    vdf.createMap()->setName("spark");
    vdf.createLogMap()->setName("lambda");
    vdf.createParameterTable()->setName("temps");
    // The end pointer carries the length, as fuzzer input has no guaranteed terminating zero.
    vdf.setDescriptionsDocument(korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                       reinterpret_cast<const char*>(data) + size));
    vdf.loadDescriptions();
    (void)vdf.parameterAt(0)->text(vellora::MetaObject::TextKind::Description);
    (void)vdf.logMapTargetAt(0)->description();
    return 0;
}
