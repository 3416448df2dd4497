#include "ecu/comms/testsupport/FakeEcuLine.h"

#include "ecu/comms/PortAdapterSerial.h"
#include "ecu/comms/PortFactories.h"
#include "platform/serial/SerialDevice.h"

#include <chrono>

namespace vellora::commstest {

FakeEcuLine::FakeEcuLine(std::uint32_t pacedBaud)
    : pty_(std::make_unique<korr::platform::serial::PseudoTerminal>()), pacedBaud_(pacedBaud)
{
    open_ = pty_->open();
    if (open_)
        thread_ = std::thread([this] { run(); });
}

FakeEcuLine::~FakeEcuLine()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

const std::string& FakeEcuLine::slavePath() const
{
    return pty_->slavePath();
}

// Moves the line's time on by the bytes; sleeps until then when asked (one
// sleep per exchange keeps the scheduler's wake-up delay out of the pace).
void FakeEcuLine::pace(std::size_t bytes, std::chrono::steady_clock::time_point& due,
                       bool sleep) const
{
    if (pacedBaud_ == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (due < now)
        due = now;
    due += std::chrono::nanoseconds(std::int64_t(bytes) * 11 * 1000000000LL / pacedBaud_);
    if (sleep)
        std::this_thread::sleep_until(due);
}

void FakeEcuLine::run()
{
    std::uint8_t buffer[4096];
    auto due = std::chrono::steady_clock::now();
    while (!stop_) {
        // One byte with a wait (the pseudo terminal's read waits out its
        // time unless the buffer fills), then what else is there.
        long n = pty_->read(buffer, 1, 20);
        if (n <= 0)
            continue;
        const long more = pty_->read(buffer + 1, sizeof buffer - 1, 0);
        if (more > 0)
            n += more;
        // The request bytes took their time on the wire before they came.
        pace(std::size_t(n), due, false);
        Bytes reply;
        {
            std::lock_guard g(lock);
            ecu.feed(buffer, std::size_t(n), reply);
        }
        if (!reply.empty()) {
            pace(reply.size(), due, true);
            pty_->write(reply.data(), reply.size());
        }
    }
}

PtyPortFactory::PtyPortFactory(const std::string& path, double timeoutScale, std::uint32_t baud)
    : KorrCommsFactory(korr::String::fromUtf8(path), PortKind::Com, baud, timeoutScale), baud_(baud)
{}

std::unique_ptr<comms::Port> PtyPortFactory::createPort()
{
    korr::SerialLineSettings settings = comms::serialPortSettings(baud_);
    settings.parity = 0;
    return std::make_unique<comms::PortAdapterSerial>(portName(), settings);
}

} // namespace vellora::commstest
