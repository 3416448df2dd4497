#pragma once
// vellora::test::NullComms: a comms engine of the tests that does nothing:
// it connects at once, queues no request (every request id is 0), answers
// every question the neutral way and keeps the status word a test sets. A
// fake that needs more derives and overrides only what it records.
#include "ecu/commsapi/Comms.h"

#include <cstdint>
#include <vector>

namespace vellora::test {

class NullComms : public Comms
{
public:
    void setStatus(std::uint32_t status) { publishedStatus_ = status; }

    EcuError connect() override { return 0; }
    void disconnect(DisconnectMode) override {}
    void onEcuDefinitionLoaded(Vdf*) override {}
    bool isStopping() const override { return false; }
    void cancelRequest(RequestId) override {}
    bool requestResult(RequestId, TransactionSignals&) override { return false; }
    TransactionSignals* attachSignals(RequestId, const TransactionSignals&) override
    {
        return nullptr;
    }
    RequestId identify() override { return 0; }
    RequestId readCalibration(ICalibration*) override { return 0; }
    RequestId writeCalibration(ICalibration*, bool) override { return 0; }
    RequestId uploadFirmwareFile(const korr::String&, FirmwareTarget) override { return 0; }
    RequestId memoryRequest(const CommsCommand&, int, int) override { return 0; }
    void writeCacheAdd(const EcuDataRef&, const std::vector<std::uint8_t>&) override {}
    void writeCacheFlush() override {}
    bool writeCacheContains(const EcuDataRef&) override { return false; }
    bool writeCacheIdle() override { return true; }
    void refreshLiveData() override {}
    void setMeasurementRate(double) override {}
    void notifyMainThread() override {}
};

} // namespace vellora::test
