#pragma once
// Records channels of a connected ECU into a PC log (".qlo") through the PC
// logging engine, for the analysis views' tests that need a real log: each
// channel is a memory reference with its byte size; `record` logs for a
// while, calling a step function (the test's chance to change the unit's
// memory) as it pumps, stops, and closes the file. The error text says why
// a recording failed.
#include "app/logging/PCLoggingDelegate.h"
#include "app/logging/PCLoggingHandler.h"

#include "analysis/logs/QloChannelInfo.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lumo::test {

class SimulatorLogRecorder : private txcore::PCLoggingDelegate
{
public:
    explicit SimulatorLogRecorder(vellora::Ecu* ecu) { handler_.setEcu(ecu); }
    SimulatorLogRecorder(const SimulatorLogRecorder&) = delete;
    SimulatorLogRecorder& operator=(const SimulatorLogRecorder&) = delete;
    ~SimulatorLogRecorder() override
    {
        if (handler_.isRunning())
            handler_.abort();
        handler_.setEcu(nullptr);
    }

    // A channel of `size` bytes (1, 2 or 4) at `address`, logged at the
    // fastest rate under `name`.
    void addChannel(const char* name, std::uint32_t address, std::uint32_t size)
    {
        lumo::QloChannelInfo info;
        info.sourceName = name;
        info.address = address;
        info.size = size;
        lumo::QloChannelOutput out;
        out.name = name;
        out.size = size;
        info.outputs.push_back(out);
        handler_.addChannel({address, size, 0}, 0, int(size), info.toXml());
    }

    // Logs into `path` for `duration` (and until a sample arrived), calling
    // `step` every pump; false with `error()` set when it could not start,
    // stopped with an error or did not close.
    bool record(const korr::String& path, std::chrono::milliseconds duration,
                const std::function<void()>& step = {})
    {
        stopped_ = false;
        error_.clear();
        handler_.setDelegate(this);
        if (!handler_.start(path)) {
            error_ = "the log did not start";
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + duration;
        const bool ran = korr::testing::pumpUntil(
            [&] {
                if (step)
                    step();
                return std::chrono::steady_clock::now() > until &&
                       handler_.status().lastSampleTime > 0;
            },
            duration + std::chrono::seconds(30));
        handler_.requestStop();
        const bool ended =
            korr::testing::pumpUntil([&] { return stopped_; }, std::chrono::seconds(30));
        std::unique_ptr<txcore::PCLogWriter> writer = handler_.finish();
        handler_.setDelegate(nullptr);
        if (!ran && error_.empty())
            error_ = "no sample arrived";
        if (!ended && error_.empty())
            error_ = "the log did not stop";
        if (!writer || !writer->close()) {
            if (error_.empty())
                error_ = "the log did not close";
        }
        return error_.empty();
    }

    const std::string& error() const { return error_; }
    txcore::PCLoggingHandler& handler() { return handler_; }

private:
    void onStarting() override {}
    void onStarted() override {}
    void onStopped(const korr::String& error) override
    {
        if (!error.empty())
            error_ = error.ToStdString();
        stopped_ = true;
    }

    txcore::PCLoggingHandler handler_;
    bool stopped_ = false;
    std::string error_;
};

} // namespace lumo::test
