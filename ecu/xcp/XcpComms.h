#pragma once
// vellora::XcpComms: the comms engine of ECUs reached by XCP (on CAN, TCP or
// UDP), as the comms API drives it through vellora::Comms. Built by an XCP
// comms factory for an owning ECU; connect asks the factory for the
// transport, disconnect drops it, and the state word (bit 0 connected, bit 1
// a definition given) is reported to the client on every change, with
// "Disconnected" when bit 0 clears.
//
// The XCP master itself (its worker thread, which opens the transport and
// carries out the requests) is not part of this engine yet: until it is,
// connect answers 10 ("Already in progress") while a transport exists, the
// operations that would queue requests answer 0, the write cache holds
// nothing and baud-rate controls do nothing, as they do for XCP.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/comms/Comms.h"
#include "ecu/comms/CommsFactory.h"
#include "ecu/xcp/XcpTransport.h"

#include <memory>

namespace vellora {

class XcpCommsFactory;

class XcpComms : public Comms, public korr::GuardedObject
{
public:
    static constexpr std::uint32_t kStateRunning = 0x1;
    static constexpr std::uint32_t kStateDefinition = 0x2;

    XcpComms(const CommsOwner& owner, std::shared_ptr<XcpCommsFactory> factory);
    ~XcpComms() override;

    EcuError connect() override;
    void disconnect(int how) override;
    void onEcuDefinitionLoaded(Vdf* definition) override;
    const ProtocolSpec& protocolSpec() const override { return protocolRecord_; }
    void setBaudSearch(bool) override {}
    void changeBaudRate(std::uint32_t) override {}
    std::uint32_t currentBaudRate() const override { return 0; }
    std::uint32_t initialBaudRate() const override { return 0; }
    void resetThrottle() override {}
    double opsPerSecond() const override { return 0.0; }
    void cancelRequest(RequestId) override {}
    bool requestResult(RequestId, TransactionSignals&) override { return false; }
    RequestId identify() override { return 0; }
    RequestId readSecurityState() override { return 0; }
    RequestId setPassword(const korr::String&) override { return 0; }
    RequestId clearPassword() override { return 0; }
    RequestId destroySecureCalibration() override { return 0; }
    RequestId readCalibration(ICalibration*) override { return 0; }
    RequestId writeCalibration(ICalibration*, bool) override { return 0; }
    RequestId clearCalibration(ICalibration*) override { return 0; }
    RequestId uploadFirmware(const korr::String&, int) override { return 0; }
    RequestId uploadFirmwareParts(const korr::String&, int) override { return 0; }
    RequestId programFirmware(const korr::String&) override { return 0; }
    RequestId downloadEcuLog(const korr::String&, bool) override { return 0; }
    RequestId eraseEcuLog() override { return 0; }
    RequestId switchBaudRate(std::uint32_t) override { return 0; }
    RequestId downloadBootloaderCode(const korr::String&) override { return 0; }
    RequestId downloadApplicationCode(const korr::String&) override { return 0; }
    RequestId downloadBootloaderImage(const korr::String&) override { return 0; }
    RequestId downloadApplicationImage(const korr::String&) override { return 0; }
    RequestId programControl() override { return 0; }
    RequestId downloadUnsecureData(EcuObject*) override { return 0; }
    RequestId writeBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override { return 0; }
    RequestId readBlob(const BlobEntry&, std::shared_ptr<comms::XferStream>) override { return 0; }
    RequestId uploadHistoryLog(const korr::String&) override { return 0; }
    RequestId downloadHistoryLog(const korr::String&) override { return 0; }
    RequestId uploadFile(int, const korr::String&) override { return 0; }
    RequestId downloadFile(int, const korr::String&) override { return 0; }
    RequestId downloadFileRange(int, const korr::String&, std::int64_t, std::int64_t) override
    {
        return 0;
    }
    RequestId eraseFile(int) override { return 0; }
    RequestId readMemory(const CommsCommand&) override { return 0; }
    RequestId writeMemory(const CommsCommand&) override { return 0; }
    void writeCacheAdd(const EcuDataRef&, const std::vector<std::uint8_t>&) override {}
    void writeCacheFlush() override {}
    void refreshLiveData() override {}
    bool writeCacheContains(const EcuDataRef&) override { return false; }
    bool writeCacheIdle() override { return true; }
    void notifyMainThread() override {}
    void setLiveDataOption(int) override {}
    void setWriteCacheOption(bool) override {}
    void setBatching(bool) override {}
    bool isStopping() const override { return false; }
    void setMeasurementRate(double) override {}

    std::uint32_t state() const { return state_; }
    // The transport of the current connection, or null.
    XcpTransport* transport() const { return transport_.get(); }
    DataListenerRegistry* registry() const { return owner_.registry; }
    const std::shared_ptr<XcpCommsFactory>& factory() const { return factory_; }

private:
    void applyState(std::uint32_t state);

    CommsOwner owner_;
    std::shared_ptr<XcpCommsFactory> factory_;
    std::shared_ptr<korr::CaptureSink> monitor_;
    std::unique_ptr<XcpTransport> transport_;
    ProtocolSpec protocolRecord_;
    std::uint32_t state_ = 0;
};

} // namespace vellora
