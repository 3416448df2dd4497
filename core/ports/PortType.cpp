/*
 * Translates between port kinds and their stored names through two maps filled from one list. Both
 * lookups go through table(), which builds the maps once and hands out a const reference. A number
 * without an entry becomes the empty name, which reads back as PortNone: 99 gives "" and then -1.
 */
#include "core/ports/PortType.h"

#include <map>
#include <utility>

namespace korr {
namespace {

struct Table
{
    std::map<int, String> names;
    std::map<String, int> types;

    Table()
    {
        // A new kind needs a line here, or its name is stored as empty. Names must be unique,
        // since emplace keeps the first entry for a key.
        const std::pair<int, const char*> entries[] = {
            {PortNone, ""},
            {PortCOM, "COM"},
            {PortZSB, "ZSB"},
            {PortUSB, "USB"},
            {PortSimulator, "Simulator"},
            {PortFTDI, "FTDI"},
            {PortHID, "HID"},
            {PortPCAN, "PCAN"},
            {PortEthernet, "Ethernet"},
            {PortPellmarCAN, "PellmarCAN"},
            {PortDebugCAN, "DebugCAN"},
            {PortXcpCAN, "XcpCAN"},
            {PortKvaserCAN, "KvaserCAN"},
            {PortVectorCAN, "VectorCAN"},
            {PortZCanUdp, "zCAN_UDP"},
            {PortXcpTCP, "XcpTCP"},
            {PortXcpUDP, "XcpUDP"},
        };
        for (const auto& [type, name] : entries) {
            names.emplace(type, String(name));
            types.emplace(String(name), type);
        }
    }
};

// Built on first use; read only afterwards, from any thread.
const Table& table()
{
    static const Table t;
    return t;
}

} // namespace

String portTypeName(int type)
{
    const auto& names = table().names;
    const auto it = names.find(type);
    return it == names.end() ? String() : it->second;
}

bool portTypeFromName(const String& name, int& type)
{
    const auto& types = table().types;
    const auto it = types.find(name);
    if (it == types.end())
        return false;
    type = it->second;
    return true;
}

} // namespace korr
