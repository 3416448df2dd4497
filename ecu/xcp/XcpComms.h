#pragma once
// vellora::XcpComms: the comms engine of ECUs reached by XCP (on CAN, TCP or
// UDP), as the comms API drives it through vellora::Comms (the core and the
// recovery capability: it has no baud rates, link tuning, security,
// calibration store, block transfers or ECU files). Built by an XCP
// comms factory for an owning ECU. It never touches the link: connect starts
// an XcpAsync worker over a transport the factory builds, every request is
// handed to the worker as a command, and the worker's events come back on
// the GUI thread (notifyMainThread) where they reach the request's signal
// set and the mediator.
//
// State word: bit 0 the worker runs, bit 1 a definition was given to the
// worker, bit 3 the link is degraded. Every change is reported to the
// mediator; "Disconnected" and 21 follow when bit 0 clears.
//
// Request signal sets live from the request's queuing until its completion
// event, so a long session keeps no entry per finished request.
//
// Requests queued without a worker raise korr::InternalException "Can't
// queue requests until after connect has been called". Main thread only,
// except notify, which the worker calls from its thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsCapabilities.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpSettings.h"
#include "ecu/xcp/XcpTransport.h"
#include "ecu/xcp/XcpWriteCache.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace vellora {

class XcpCommsFactory;
struct Operation;

class XcpComms : public Comms,
                 public CommsRecovery,
                 public korr::GuardedObject,
                 public XcpThreadCallback,
                 private XcpWriteCacheOwner
{
public:
    static constexpr std::uint32_t kStateRunning = 0x1;
    static constexpr std::uint32_t kStateDefinition = 0x2;
    static constexpr std::uint32_t kStateDegraded = 0x8;
    static constexpr std::size_t kStatusBlockSize = 16;

    XcpComms(const CommsOwner& owner, std::shared_ptr<XcpCommsFactory> factory);
    ~XcpComms() override;
    XcpComms(const XcpComms&) = delete;
    XcpComms& operator=(const XcpComms&) = delete;

    // ---- vellora::Comms ----
    // 10 ("Already in progress") while a worker exists; 2 when the factory
    // makes no transport; else starts the worker, queues CONNECT and
    // answers 0.
    EcuError connect() override;
    // Stops the worker; StopAndWait also joins and destroys it and clears
    // the state.
    void disconnect(DisconnectMode how) override;
    void onEcuDefinitionLoaded(Vdf* definition) override;
    bool isStopping() const override { return false; }
    void cancelRequest(RequestId id) override;
    bool requestResult(RequestId id, TransactionSignals& out) override;
    TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals) override;
    RequestId identify() override;
    // GET_ID gives up after its passes (XcpRequestIdentify).
    bool identifyEndsByItself() const override { return true; }
    // 0 when no definition is alive.
    RequestId readCalibration(ICalibration* calibration) override;
    RequestId writeCalibration(ICalibration* calibration, bool clearFirst) override;
    // Flash programming: an ".rpg" file goes to the external flash library
    // (a worker is started when none runs), any other file is a PGM package.
    // The target is not read.
    RequestId uploadFirmwareFile(const korr::String& path, FirmwareTarget target) override;
    // As above; the flash library gets the firmware's identity.
    RequestId uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity) override;
    // The memory requests by command code: 2 read, 3 write, 40 one raw
    // command packet (the command's data bytes); 0 for any other code. The
    // retries go with a read or write; the operation limit is not read.
    RequestId memoryRequest(const CommsCommand& access, int retries, int maxOpLength) override;
    void writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes) override;
    void writeCacheFlush() override;
    bool writeCacheContains(const EcuDataRef& ref) override;
    bool writeCacheIdle() override;
    // Asks for one rebuild of the polled ranges (however often it is called
    // before the rebuild runs).
    void refreshLiveData() override;
    void setMeasurementRate(double rate) override;
    // Delivers the worker's events, then takes bit 0 of the state from
    // whether the worker still runs.
    void notifyMainThread() override;

    // ---- CommsRecovery ----
    // As uploadFirmwareFile; the flash library runs in recovery mode for
    // the first identity of the list.
    RequestId openForRecovery(const korr::String& path, const EcuIdentityList& identities) override;

    // ---- XcpThreadCallback ----
    // Any thread: posts notifyMainThread to the main thread's queue.
    void notify() override;
    XcpTransactionId nextTransactionId() override;

    // ---- The engine's own ----
    // The record of the XCP protocol kind (the native wire framing is not
    // used).
    const ProtocolSpec& protocolSpec() const { return protocolRecord_; }
    // Handles one worker event (GUI thread, in queue order).
    void handleEvent(XcpEvent& event);
    // The engines' zero status block (16 bytes), never changed.
    const std::uint8_t* statusBlock() const { return statusBlock_.data(); }
    std::uint32_t state() const { return state_; }
    const XcpConnectionParameters& connectionParameters() const { return parameters_; }
    XcpAsync* worker() const { return worker_.get(); }
    ICommsClient* mediator() const { return owner_.client; }
    DataListenerRegistry* registry() const { return owner_.registry; }
    const std::shared_ptr<XcpCommsFactory>& factory() const { return factory_; }
    // Request signal sets held (queued requests not yet completed).
    std::size_t requestSignalCount() const { return signals_.size(); }
    bool rangesPending() const { return rangesPending_; }
    XcpWriteCache& writeCache() { return *writeCache_; }

    // The most bytes of one polled range: one UPLOAD reply's data,
    // (MAX_CTO / AG - 1) x AG; 0 (nothing polled) while the slave's
    // parameters leave no room, e.g. before CONNECT has answered.
    static unsigned pollRangeLimit(const XcpConnectionParameters& parameters);
    // The settings block of a definition (defaults without one).
    static std::unique_ptr<XcpSettings> settingsFor(const Vdf* definition);

private:
    void requireWorker() const;
    // False when the factory makes no transport.
    bool createWorker();
    void destroyWorker();
    void applyState(std::uint32_t state);
    // Takes an id from the mediator and opens the request's signal set.
    RequestId beginRequest();
    RequestId queueRequest(std::unique_ptr<XcpRequest> request, RequestId id);
    RequestId queueFirmware(const korr::String& path, const EcuIdentity& identity,
                            std::uint32_t mode);
    TransactionSignals* signalsOf(RequestId id);
    void rebuildRanges();
    // ---- XcpWriteCacheOwner ----
    void pumpWrites() override;
    void onWriteFailed(const Operation& record) override;
    void writeGivenUp(const Operation& record, const korr::String& text) override;

    CommsOwner owner_;
    std::shared_ptr<XcpCommsFactory> factory_;
    std::shared_ptr<korr::CaptureSink> monitor_;
    std::unique_ptr<XcpAsync> worker_;
    ProtocolSpec protocolRecord_;
    std::array<std::uint8_t, kStatusBlockSize> statusBlock_{};
    korr::Signal<> notifySignal_;
    XcpConnectionParameters parameters_;
    std::map<RequestId, TransactionSignals> signals_;
    std::unique_ptr<XcpWriteCache> writeCache_;
    std::uint32_t state_ = 0;
    bool rangesPending_ = false;
    bool epkInIdentity_ = false;
    bool delivering_ = false;
};

} // namespace vellora
