#pragma once
// The settings behind the XCP on CAN port panel, without a display: the
// chosen CAN port, bit rate, the host, client and broadcast identifiers, the
// block-mode flags and the CAN-over-UDP values, with their keys and defaults,
// loaded from and saved to the user settings, reset, and filled from an A2L
// file's XCP_ON_CAN block. Values change only the model until save().
//
// Keys (default): "port/xcp/can/type" (the adapter kind's port-type name;
// none: -1), the channel key of the kind
// ("port/xcp/can/pcan_id", "pellmar_id", "kvaser_id", "zcanudp_id",
// "vector_id"; 0), "port/xcp/can/bitrate" (500000), "port/xcp/can/host_id"
// (512), "port/xcp/can/client_id" (768), "port/xcp/can/broadcast_id" (256),
// "port/xcp/can/client_block_mode" (false),
// "port/xcp/can/block_mode_incremental_can_id" (false),
// "port/zcanudp/remote_host" ("localhost"), "port/zcanudp/remote_port"
// (26384), "port/zcanudp/local_port" (0); save also writes
// "port/selected_type" = "XcpCAN" and "port/selected_name" =
// "XCP Over CAN: <port>". A stored value of another kind than its key's (a
// text where a number belongs), or a number beyond its field, reads as the
// default, as a connect reads it.
// Main thread only.
#include "app/ports/CanPortSource.h"
#include "app/ports/XcpA2lFill.h"

#include "core/runtime/settings/Settings.h"

#include <cstdint>
#include <vector>

namespace txcore {

class XcpCanSettingsModel
{
public:
    static constexpr int kSelectedType = 10; // XCP over CAN
    static constexpr int kZCanUdp = 12;

    XcpCanSettingsModel(korr::Settings& settings, ICanPortSource& ports);

    // Refills the ports every time; the first time also selects the stored
    // port (refilling once more when it is missing), then reads the values.
    void load();
    // Refills the ports, keeping the chosen one where it is still present.
    void refreshPorts();
    void save();
    // Identifiers and bit rate to their defaults (and the CAN-over-UDP values
    // when such a port is chosen); marks the model modified.
    void reset();
    // The file chooser is asked for a path starting in the folder remembered
    // under "a2l"; the present items of the file's XCP_ON_CAN block replace
    // the identifiers and the bit rate.
    A2lFillResult loadFromA2l(const A2lFileChooser& chooser);

    const std::vector<CanPortEntry>& ports() const { return ports_; }
    // Index into ports(), -1 when none is chosen.
    int selectedPort() const { return selected_; }
    void selectPort(int index);
    // Chooses the port of the entry's channel (kind and identifier), reading
    // the ports again once when it is missing; its index, or -1.
    int selectPort(const CanPortEntry& entry);
    // The chosen port; the empty entry when none.
    CanPortEntry selectedEntry() const;
    // The chosen port's kind; -1 when none.
    int selectedKind() const;
    bool showsCanOverUdp() const { return selectedKind() == kZCanUdp; }
    // The bit rates the chosen port's kind offers.
    std::vector<std::uint32_t> bitRates() const;

    // The values the controls show.
    std::uint32_t bitRate = 500000;
    std::uint32_t hostId = 512;
    std::uint32_t clientId = 768;
    std::uint32_t broadcastId = 256;
    bool clientBlockMode = false;
    bool incrementalCanIds = false;
    korr::String remoteHost = L"localhost";
    int remotePort = 26384;
    int localPort = 0;
    bool modified = false;

    // The key of an adapter kind's channel, the one the XCP comms factory
    // reads; empty for another kind.
    static korr::String channelKey(int kind);

private:
    // Channels are compared whole: Pellmar and Vector channels use 32 bits.
    int findPort(int kind, std::int64_t channel) const;

    korr::Settings& settings_;
    ICanPortSource& source_;
    std::vector<CanPortEntry> ports_;
    int selected_ = -1;
    bool loadedOnce_ = false;
};

} // namespace txcore
