#pragma once
// vellora::comms::PortProxy: a Port that forwards to another Port it does not
// own (the simulator hands the engine the port its own thread owns). The
// network and stream operations keep the Port defaults. Destroying the proxy
// leaves the target as it is. Threading as the target's.
#include "ecu/comms/Port.h"

namespace vellora::comms {

class PortProxy : public Port
{
public:
    explicit PortProxy(Port* target) : target_(target) {}

    EcuError open() override { return target_->open(); }
    EcuError reopen() override { return target_->reopen(); }
    EcuError close() override { return target_->close(); }
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override
    {
        return target_->read(buffer, count, got, checker);
    }
    EcuError readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                        korr::PortCanRunChecker& checker) override
    {
        return target_->readAppend(bytes, count, checker);
    }
    EcuError write(const std::vector<std::uint8_t>& bytes) override
    {
        return target_->write(bytes);
    }
    EcuError writeBlock(const std::uint8_t* data, std::size_t length, std::size_t& written) override
    {
        return target_->writeBlock(data, length, written);
    }
    void purge() override { target_->purge(); }
    void wait(unsigned milliseconds, bool onlyIfPending, korr::PortCanRunChecker& checker) override
    {
        target_->wait(milliseconds, onlyIfPending, checker);
    }
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override
    {
        target_->setMonitor(std::move(monitor));
    }
    bool isPresent() override { return target_->isPresent(); }
    void setTimeout(unsigned milliseconds) override { target_->setTimeout(milliseconds); }
    unsigned timeout() override { return target_->timeout(); }
    std::uint32_t baudRate() override { return target_->baudRate(); }
    void setBaudRate(std::uint32_t bitsPerSecond) override { target_->setBaudRate(bitsPerSecond); }
    PortTraits traits() const override { return target_->traits(); }
    void setMonitorChannel(std::uint16_t channel) override { target_->setMonitorChannel(channel); }

    Port* target() const { return target_; }

private:
    Port* target_;
};

} // namespace vellora::comms
