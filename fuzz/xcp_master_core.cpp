// Fuzzes the XCP master core with whatever a slave sends while the master
// connects, identifies, unlocks, checks the EPK and reads memory: the input
// is a stream of packets (a length byte, then that many bytes) handed out one
// per receive, after a first byte that picks the link's MAX_CTO and byte
// order. Nothing the slave sends may raise out of a step, crash, or make the
// core allocate without bound; the run ends after a fixed number of steps.
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestConnect.h"
#include "ecu/xcp/XcpRequestIdentify.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestUnlock.h"
#include "ecu/xcp/XcpRequestVerifyEPK.h"
#include "ecu/xcp/XcpTransport.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace xcp_master_core_fuzz {

class FuzzClock : public vellora::XcpClock
{
public:
    std::uint32_t milliseconds() override { return static_cast<std::uint32_t>(us / 1000); }
    std::uint64_t microseconds() override { return us += 50; }
    void sleepMs(std::uint32_t ms) override { us += std::uint64_t(ms) * 1000; }
    void sleepUntilUs(std::uint64_t until) override
    {
        if (until > us)
            us = until;
    }
    std::uint64_t us = 0;
};

// Hands out the input's packets, one per receive, whatever was sent.
class FuzzTransport : public vellora::XcpTransport
{
public:
    FuzzTransport(const std::uint8_t* data, std::size_t size, FuzzClock& clock)
        : data_(data), size_(size), clock_(clock)
    {}

    Kind kind() const override { return Kind::Ethernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink>) override {}
    bool isOpen() const override { return true; }
    vellora::EcuError open() override { return 0; }
    vellora::EcuError close() override { return 0; }
    vellora::EcuError send(const vellora::XcpCommandSlot&) override { return 0; }
    vellora::EcuError receive(vellora::XcpReceiveRecord& record) override
    {
        if (pos_ >= size_) {
            clock_.sleepMs(record.waitMs ? record.waitMs : 10);
            return 0x4000001;
        }
        const std::size_t length = data_[pos_++];
        const std::size_t n = length < size_ - pos_ ? length : size_ - pos_;
        record.packet.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return 0;
    }
    void wake() override {}
    bool blockModeAllowed() const override { return true; }
    void flush() override {}
    void setFrameKind(std::uint16_t) override {}

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    FuzzClock& clock_;
};

// Computes a key of the seed's length, for every resource.
class FuzzSeedAndKey : public vellora::XcpSeedAndKey
{
public:
    bool isLoaded() const override { return true; }
    std::int32_t computeKeyFromSeed(std::uint8_t resource, std::uint8_t seedLength,
                                    const std::uint8_t* seed, std::uint8_t* keyLength,
                                    std::uint8_t* key) override
    {
        if (*keyLength < seedLength)
            return 2;
        for (std::uint8_t i = 0; i < seedLength; ++i)
            key[i] = static_cast<std::uint8_t>(seed[i] ^ resource);
        *keyLength = seedLength;
        return 0;
    }
    std::int32_t getAvailablePrivileges(std::uint8_t* privileges) override
    {
        *privileges = 0x11;
        return 0;
    }
};

} // namespace xcp_master_core_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace xcp_master_core_fuzz;
    if (size < 1)
        return 0;
    const std::uint8_t flavour = data[0];
    FuzzClock clock;
    vellora::XcpMasterCore core(std::make_unique<FuzzTransport>(data + 1, size - 1, clock), nullptr,
                                &clock);
    auto settings = std::make_unique<vellora::XcpSettings>();
    settings->seedAndKeyProvider = [] {
        std::vector<std::unique_ptr<vellora::XcpSeedAndKey>> handlers;
        handlers.push_back(std::make_unique<FuzzSeedAndKey>());
        return handlers;
    };
    core.setSettings(std::move(settings));
    core.setUnlockFactory(&vellora::XcpRequestUnlock::create);

    // Start connected with parameters of the flavour, or let connect find
    // them.
    if (flavour & 0x80) {
        vellora::XcpConnectionParameters parameters;
        parameters.maxCto = (flavour & 0x01) ? 255 : 8;
        parameters.maxDto = parameters.maxCto;
        parameters.commModeBasic = static_cast<std::uint8_t>(flavour & 0x47);
        core.applyConnectionParameters(parameters);
        core.setLinkState(vellora::XcpLinkState::Connected);
    } else {
        core.addRequest(std::make_unique<vellora::XcpRequestConnect>(core, 1));
    }
    if (flavour & 0x08)
        core.queueUnlock(vellora::xcp::kResourceCalPag);
    core.addRequest(std::make_unique<vellora::XcpRequestIdentify>(core, 2));
    core.addRequest(
        std::make_unique<vellora::XcpRequestVerifyEPK>(core, 3, 0x1000, "EPK text of the ECU"));
    // A read of several UPLOADs (or one slave block).
    core.addRequest(std::make_unique<vellora::XcpRequestRead>(
        core, 4, vellora::XcpAddressRange{0x2000, (flavour & 0x20) ? 600u : 20u, 0}, 2));
    if (flavour & 0x10)
        core.queueUnlock(vellora::xcp::kResourcePgm);

    for (int i = 0; i < 3000 && core.requestCount() > 0; ++i)
        core.step();
    return 0;
}
