#pragma once
// vellora::commstest::FakeEcuLine: a fake ECU at the far end of a
// pseudo-terminal pair, answering from its own thread. The engine opens the
// slave side as a serial port (PtyPortFactory). Optionally paced like a
// real line: every byte each way then takes 11 bit times at the baud rate
// (start, 8 data, parity, stop).
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/testsupport/FakeEcu.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korr::platform::serial {
class PseudoTerminal;
}

namespace vellora::commstest {

class FakeEcuLine
{
public:
    // Opens the pair and starts the thread; pacedBaud 0: as fast as it goes.
    explicit FakeEcuLine(std::uint32_t pacedBaud = 0);
    ~FakeEcuLine();
    FakeEcuLine(const FakeEcuLine&) = delete;
    FakeEcuLine& operator=(const FakeEcuLine&) = delete;

    bool isOpen() const { return open_; }
    // The path the engine opens.
    const std::string& slavePath() const;

    // Hold it while touching the ECU from the test.
    std::mutex lock;
    FakeEcu ecu;

private:
    void run();
    void pace(std::size_t bytes, std::chrono::steady_clock::time_point& due, bool sleep) const;

    std::unique_ptr<korr::platform::serial::PseudoTerminal> pty_;
    std::uint32_t pacedBaud_;
    bool open_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The COM port factory's record with no parity (pseudo terminals keep none)
// on a path. A loaded machine may be slow to answer: `timeoutScale`
// stretches the engine's time-outs.
class PtyPortFactory : public KorrCommsFactory
{
public:
    explicit PtyPortFactory(const std::string& path, double timeoutScale = 10.0,
                            std::uint32_t baud = 19200);
    std::unique_ptr<comms::Port> createPort() override;

private:
    std::uint32_t baud_;
};

} // namespace vellora::commstest
