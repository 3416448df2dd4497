// The simulated ECU fed arbitrary host bytes: the idle step decodes and
// answers requests and the state handlers run the block transfers, on this
// thread, over a device side that serves the input and swallows the
// replies. It must answer or refuse, never crash, hang or allocate without
// bound (firmware images stop at 64 MiB, blobs at their declared size).
//
// Input: byte 0 the identity header's flags, byte 1 its block-size code,
// byte 2 switches (bit 0 read-only, bit 1 secured, bit 2 "comok" clear,
// bit 3 the 13-bit protocol), then the host's byte stream.
#include "app/simulator/testsupport/SimRequestFixture.h"

#include <memory>

namespace {

// The device side: reads take what is left of the input at once; the end
// of the input ends the driven steps.
class InputPort : public vellora::comms::Port
{
public:
    explicit InputPort(EcuSimulation& sim) : sim_(sim) {}
    void feed(const std::uint8_t* data, std::size_t size)
    {
        data_ = data;
        left_ = size;
    }
    std::size_t left() const { return left_; }

    vellora::EcuError open() override { return 0; }
    vellora::EcuError reopen() override { return 0; }
    vellora::EcuError close() override { return 0; }
    vellora::EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                           korr::PortCanRunChecker&) override
    {
        got = std::min(count, left_);
        std::copy_n(data_, got, buffer);
        data_ += got;
        left_ -= got;
        if (left_ == 0)
            sim_.setDrivenSteps(false);
        return got == count ? 0 : vellora::ecuerror::kTimeout;
    }
    vellora::EcuError readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                                 korr::PortCanRunChecker& checker) override
    {
        const std::size_t at = bytes.size();
        bytes.resize(at + std::min(count, left_));
        std::size_t got = 0;
        const vellora::EcuError e = read(bytes.data() + at, bytes.size() - at, got, checker);
        return got == count ? 0 : (e ? e : vellora::ecuerror::kTimeout);
    }
    vellora::EcuError write(const std::vector<std::uint8_t>& bytes) override
    {
        written += bytes.size();
        return 0;
    }
    vellora::EcuError writeBlock(const std::uint8_t*, std::size_t length,
                                 std::size_t& done) override
    {
        written += length;
        done = length;
        return 0;
    }
    void purge() override {}
    void wait(unsigned, bool, korr::PortCanRunChecker&) override {}
    void setMonitor(std::shared_ptr<korr::qcap::Sink>) override {}
    bool isPresent() override { return true; }
    void setTimeout(unsigned) override {}
    unsigned timeout() override { return 0; }
    std::uint32_t baudRate() override { return EcuSimulation::kBaseBaud; }
    void setBaudRate(std::uint32_t) override {}
    vellora::comms::PortTraits traits() const override
    {
        return {.typeName = "COM", .kind = vellora::PortKind::Com};
    }
    void setMonitorChannel(std::uint16_t) override {}

    std::size_t written = 0;

private:
    EcuSimulation& sim_;
    const std::uint8_t* data_ = nullptr;
    std::size_t left_ = 0;
};

struct Simulated
{
    explicit Simulated(vellora::ProtocolKind protocolKind)
    {
        simtest::Options options;
        options.protocolKind = protocolKind;
        vdf = simtest::makeDefinition(options);
        sim.setup(korr::String("COM"), vdf.get());
        auto owned = std::make_unique<InputPort>(sim);
        port = owned.get();
        sim.setExternalPort(std::move(owned));
        sim.resetForRun();
    }
    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    InputPort* port = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 65536)
        return 0;
    static Simulated extended(vellora::ProtocolKind::KorrExtended);
    static Simulated thirteenBit(vellora::ProtocolKind::Korr13Bit);
    Simulated& s = (data[2] & 0x08) ? thirteenBit : extended;
    EcuSimulation& sim = s.sim;
    sim.clearMemory();
    sim.setHeader(simtest::makeHeader(data[0], data[1]));
    sim.setReadOnly(data[2] & 0x01);
    const std::uint8_t secstat = (data[2] & 0x02) ? 0x80 : 0x00;
    sim.writeMemory(simtest::kSecstat, 0, &secstat, 1);
    const std::uint8_t comok = (data[2] & 0x04) ? 0 : 31;
    sim.writeMemory(simtest::kComok, 0, &comok, 1);
    const std::uint8_t enable = EcuSimulation::kIspEnableValue;
    sim.writeMemory(simtest::kIspEnable, 0, &enable, 1);
    sim.setState(EcuSimulation::State::Idle);

    s.port->feed(data + 3, size - 3);
    sim.setDrivenSteps(s.port->left() > 0);
    // Every pass takes at least one byte while input is left.
    for (std::size_t pass = 0; pass < size + 8 && s.port->left() > 0; ++pass)
        sim.loopStep();
    sim.setDrivenSteps(false);
    // A transfer left half-way ends at its next pass (no more input).
    sim.loopStep();
    sim.setState(EcuSimulation::State::Idle);
    return 0;
}
