#pragma once
// SimLayout: what the simulated ECU takes from its definition when it is set
// up: where the objects it reads and writes itself lie ("secstat", "comok",
// the two system objects, "Run Time", the sixth ECU string, "FTR_ACK",
// "ISP Enable Code", "TxBaudEx", "EHL Edit Enable", the serial number), the
// six unlock characters, the log table's entry count, copies of the
// regions, the request decoder of the port kind's protocol and the tables of
// the extended baud rate.
//
// readFrom fills it from a definition (a reference stays absent when the
// definition has no such object); clear empties it. The simulator objects
// are looked up without regard to case, as the host's comms engine finds the
// same objects ("COMOK", "SECSTAT").
//
// EcuSimulation::setup fills it with the simulator thread stopped; the
// simulator thread only reads it. Plain data: nothing here locks.
#include "app/simulator/SimChannelRef.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/Region.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace vellora {
class IProtocol;
class Vdf;
} // namespace vellora

struct SimLayout
{
    SimChannelRef secstat;
    SimChannelRef comok;
    // The first and second of the definition's system objects: the command
    // cell and its target.
    SimChannelRef systemObject0;
    SimChannelRef systemObject1;
    SimChannelRef runTime;
    // The sixth ECU string (the condition for "FTR_ACK").
    SimChannelRef ecuString5;
    SimChannelRef ftrAck;
    SimChannelRef ispEnableCode;
    SimChannelRef txBaudEx;
    SimChannelRef ehlEditEnable;
    // The serial-number object, sized as the whole object.
    SimChannelRef serialNumberRef;
    // The six security characters in order.
    std::array<SimChannelRef, 6> securityTable;

    // Entries of the log table (0 without one).
    std::uint16_t logCodeCount = 0;
    // "Run Time"'s scale (never 0) and offset; 1 and 0 without the object.
    double runTimeScale = 1.0;
    double runTimeOffset = 0.0;
    // Copies of the regions, in definition order.
    std::vector<vellora::Region> regions;

    // The request decoder of the definition's protocol for the port kind.
    const vellora::IProtocol* codec = nullptr;
    bool extendedCodec = false;

    // "TxBaudEx" enumeration: channel value -> baud rate.
    std::map<std::uint32_t, std::uint32_t> baudTable;
    // Used when "TxBaudEx" has no enumeration: raw -> rate. Empty: the raw
    // value is the rate.
    std::function<double(std::uint64_t raw)> txBaudExConversion;

    // Every reference absent, the tables empty.
    void clear();
    // Fills the layout (cleared before) from the definition for the port kind.
    void readFrom(vellora::Vdf& definition, const korr::String& portKindName);
};
