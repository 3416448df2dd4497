#pragma once
// korr::sdlm::Logger: the serial data logger's engine on the main thread:
// its setup and port factory, one capture at a time on a reader thread of
// its own, and the frames the capture queues dispatched to the listeners of
// its PC logging source (dispatcher()) in the order they came.
//
// start stops a running capture and waits for its reader before it starts
// the next, so two starts leave one reader; korr::Exception "Error:
// sdlm::Logger Setup not set." or "Error: sdlm::Logger Port not set." when
// either is missing. stop asks the reader to end and does not wait. The
// reader's error (a port that does not open, a fatal port error) ends the
// capture and is kept as lastError for the window to show.
//
// A setup gives the logger one Source per source of the setup, each with its
// parameters (params: all of them, source by source), every source
// listening to its byte range of the frames: {its id, its size}, or, for a
// source without an id, {n, 1} with n its place in the setup counted from
// 1 (older files' parameters). Each range is also a PC log stream of the
// handler, described by the source's name and size and one output per
// parameter. A new setup stops the capture and asks a running PC log to
// stop. startLogging adds the streams again when a finished log took them.
// Main thread only.
#include "app/logging/PCLoggingHandler.h"
#include "app/telemetry_logger/Comms.h"
#include "app/telemetry_logger/Dispatcher.h"
#include "app/telemetry_logger/LoggerSetup.h"
#include "app/telemetry_logger/Source.h"
#include "core/foundation/base/GuardedObject.h"

#include <atomic>
#include <memory>
#include <thread>

namespace korr::sdlm {

class Logger : public GuardedObject
{
public:
    Logger();
    ~Logger() override;

    void setSetup(std::shared_ptr<const Setup> setup);
    const std::shared_ptr<const Setup>& setup() const { return setup_; }
    void setPortFactory(Comms::PortFactory factory) { factory_ = std::move(factory); }
    bool canStart() const { return setup_ && factory_; }

    void start();
    void stop();
    bool isRunning() const { return running_->load(std::memory_order_acquire); }

    Dispatcher& dispatcher() { return *dispatcher_; }
    const std::vector<std::shared_ptr<Source>>& sources() const { return sources_; }
    const std::vector<std::shared_ptr<Param>>& params() const { return params_; }
    txcore::PCLoggingHandler& handler() { return handler_; }
    // Starts a PC log at `path` through the handler; false as its start.
    bool startLogging(const String& path);
    void stopLogging() { handler_.requestStop(); }
    // The byte range a source listens to: {id, size}, or {n, 1} for the
    // n-th source (from 1) without an id.
    static txcore::PCLogChannelKey rangeOf(const SourceSetup& source, std::uint32_t n);
    // The PC log channel text of a source at its range.
    static String streamDescription(const SourceSetup& source, std::uint32_t address);
    // The capture's frames taken and dispatched so far.
    std::uint64_t framesDispatched() const { return frames_; }
    // The capture running or last run, or null.
    const std::shared_ptr<Comms>& comms() const { return comms_; }
    // What ended the last capture, or empty.
    String lastError() const;

    // The frame handler: every queued frame dispatched, the nodes given back.
    void onFramesReady();

private:
    // Asks the reader to end and waits for it.
    void join();
    // The handler's stream of every source.
    void addStreams();

    std::shared_ptr<const Setup> setup_;
    Comms::PortFactory factory_;
    std::shared_ptr<Comms> comms_;
    std::shared_ptr<Dispatcher> dispatcher_;
    txcore::PCLoggingHandler handler_;
    std::vector<std::shared_ptr<Source>> sources_;
    std::vector<std::shared_ptr<Param>> params_;
    std::shared_ptr<std::atomic<bool>> running_;
    std::shared_ptr<String> error_;
    std::shared_ptr<std::mutex> errorMutex_;
    std::thread reader_;
    SignalConnectionTemporary ready_;
    std::uint64_t frames_ = 0;
};

} // namespace korr::sdlm
