#pragma once
// The readers of the XCP transport records (ecu/definition/XcpTransportSettings.h)
// from the IF_DATA named XCP of a MODULE, read generically (A2L::DynamicBlock):
// the first child block XCP_ON_CAN, XCP_ON_TCP_IP or XCP_ON_UDP_IP (a second
// of the same name is ignored). The A2L import stores what they read in the
// definitions it builds; the XCP port panels fill their fields from a file.
//
// Every reader answers true when it found and read the block, false (record
// untouched) when the IF_DATA, the block, the PROJECT or the MODULE is
// missing. A reader overwrites only the fields it names:
// - the optional numbers of XCP_ON_CAN and the host texts and optional
//   numbers of XCP_ON_TCP_IP / XCP_ON_UDP_IP become present with the tag's
//   value, or absent when the tag is missing, last, or its value does not
//   convert (also when the record held a value before);
// - sample rate, synchronisation edge and packet alignment change only when
//   their tag is followed by one of their words;
// - the maximum-DLC flag is whether MAX_DLC_REQUIRED stands in the block;
// - every DAQ_LIST_CAN_ID block appends an entry (reading a record twice
//   doubles them).
// A number that does not fit its field raises A2L::bad_numeric_cast (fields
// set before stay set); conversions are those of IfDataReaders.h. CAN ids are
// kept as the file gives them (bit 31, the extended-identifier mark, stays).
// Pure functions over a loaded file; single-threaded.
#include "ecu/definition/XcpTransportSettings.h"

namespace A2L {

class File;
class IF_DATA;
class MODULE;

// From an IF_DATA named XCP.
bool readCan(XcpCanSettings& settings, const IF_DATA& ifData);
bool readTcp(XcpEthernetSettings& settings, const IF_DATA& ifData);
bool readUdp(XcpEthernetSettings& settings, const IF_DATA& ifData);
// From the first IF_DATA named XCP of a module.
bool readCanFromModule(XcpCanSettings& settings, const MODULE& module);
// From the first MODULE of the document's PROJECT.
bool readCanFromFile(XcpCanSettings& settings, const File& file);
bool readTcpFromFile(XcpEthernetSettings& settings, const File& file);
bool readUdpFromFile(XcpEthernetSettings& settings, const File& file);

// The panels' names of the file readers.
inline bool readXcpOnCan(const File& file, XcpCanSettings& out)
{
    return readCanFromFile(out, file);
}
inline bool readXcpOnTcpIp(const File& file, XcpEthernetSettings& out)
{
    return readTcpFromFile(out, file);
}
inline bool readXcpOnUdpIp(const File& file, XcpEthernetSettings& out)
{
    return readUdpFromFile(out, file);
}

} // namespace A2L
