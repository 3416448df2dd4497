#pragma once
// vellora::XcpTransportCAN: XCP on CAN over any CAN device port of the
// program (PCAN, Pellmar, Kvaser, Vector, CAN over UDP). A packet travels in
// one frame of at most 8 bytes with the command identifier; frames with the
// response identifier are the slave's packets. With the pad flag set every
// frame that expects a reply is padded with zeros to 8 bytes.
//
// Errors: a packet above 8 bytes answers 56 and sends nothing; port status
// words map to ECU error words (nothing received gives 1). Worker thread
// only, except wake.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/xcp/XcpTransport.h"

namespace korr {
class CanPort;
}

namespace vellora {

// The XCP-on-CAN settings the port settings fill (the factory keeps them and
// copies them into each transport).
struct XcpCanSettings
{
    // The CAN port's open parameters: nominal and data bit rate, each followed
    // by a word left 0.
    std::uint32_t bitRate = 500000;
    std::uint32_t bitRateWord = 0;
    std::uint32_t dataBitRate = 500000;
    std::uint32_t dataBitRateWord = 0;
    std::uint32_t commandId = 512;   // sent by the master (CAN identifier word)
    std::uint32_t responseId = 768;  // sent by the slave, accepted
    std::uint32_t broadcastId = 256; // carried; the transport does not read it
    std::uint8_t padFrames = 1;
    std::uint8_t blockMode = 0;
    std::uint8_t incrementalIds = 0; // block transfers count the identifier up
    std::uint32_t channel = 0;       // the device channel of the CAN adapter

    bool operator==(const XcpCanSettings&) const = default;
};

class XcpTransportCAN : public XcpTransport
{
public:
    static constexpr std::size_t kMaxPayload = 8;

    // Takes over the port; sets its monitor frame kind to 11.
    XcpTransportCAN(korr::RefCountedGuardedPtr<korr::CanPort> port, const XcpCanSettings& settings);
    ~XcpTransportCAN() override;

    Kind kind() const override { return Kind::Can; }
    void setMonitor(std::shared_ptr<korr::CaptureSink> monitor) override;
    bool isOpen() const override;
    EcuError open() override;
    EcuError close() override;
    EcuError send(const XcpCommandSlot& slot) override;
    EcuError receive(XcpReceiveRecord& record) override;
    void wake() override;
    bool blockModeAllowed() const override { return settings_.blockMode != 0; }
    void flush() override;
    void setFrameKind(std::uint16_t kind) override;
    // The definition's pad flag (byte 40 of its CAN block) replaces the
    // settings' one.
    void configure(const XcpSettings& settings) override;

    // The definition's pad flag replaces the settings' one.
    void setPadFrames(bool pad) { settings_.padFrames = pad ? 1 : 0; }
    const XcpCanSettings& settings() const { return settings_; }
    korr::CanPort* port() const { return port_.get(); }

    // The identifier word a packet goes out with (block index b counts the
    // command identifier up when the incremental flag is set).
    std::uint32_t sendIdentifier(const XcpCommandSlot& slot) const;
    // A CAN port status word as an ECU error word, for a direction (0x2000000
    // send, 0x4000000 receive, 0 open).
    static EcuError mapStatus(unsigned status, EcuError direction);

private:
    korr::RefCountedGuardedPtr<korr::CanPort> port_;
    XcpCanSettings settings_;
};

} // namespace vellora
