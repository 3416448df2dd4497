#include "core/runtime/process/Process.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/process/CommandLine.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/process/ChildProcess.h"
#include "platform/shell/Launch.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korr {

namespace {

// Pause after a failed wait, so that a wait that keeps failing cannot spin.
constexpr int kWaitFailurePauseMs = 100;

} // namespace

bool isExceptionExitCode(std::uint32_t exitCode)
{
    return static_cast<std::int32_t>(exitCode) < -0x30000000;
}

ProcessStatus finalProcessStatus(ProcessStatus current, std::uint32_t exitCode)
{
    if (current == ProcessStatus::TerminateRequested)
        return ProcessStatus::Terminated;
    if (current == ProcessStatus::CloseRequested)
        return ProcessStatus::Closed;
    return isExceptionExitCode(exitCode) ? ProcessStatus::Crashed : ProcessStatus::Exited;
}

// ---- ProcessMonitorThread --------------------------------------------------

ProcessMonitorThread::ProcessMonitorThread(Process& process)
    : process_(process), stop_(std::make_unique<platform::WakeEvent>())
{}

ProcessMonitorThread::~ProcessMonitorThread()
{
    stop();
}

void ProcessMonitorThread::start()
{
    if (!stop_->isValid())
        throw WinApiException(String("CreateEvent"), platform::lastError());
    stop_->reset();
    Thread::start();
}

void ProcessMonitorThread::requestStop()
{
    stop_->set();
}

void ProcessMonitorThread::run()
{
    platform::ChildProcess& child = *process_.child_;
    bool failureReported = false;
    while (isRunning()) {
        unsigned ready = child.wait(*stop_);
        if (ready & platform::ChildProcess::woken)
            return;
        if (ready & platform::ChildProcess::failed) {
            if (!failureReported) {
                failureReported = true;
                logging::logError("Process monitor: waiting for the child failed: ",
                                  winErrorText(platform::lastError()));
            }
            // A stop ends the pause early, unless waiting fails there too.
            if (platform::waitForAny({stop_->fd()}, kWaitFailurePauseMs) == platform::kWaitFailed)
                std::this_thread::sleep_for(std::chrono::milliseconds(kWaitFailurePauseMs));
            continue;
        }
        bool ended = (ready & platform::ChildProcess::ended) != 0;
        // At the end everything still in the pipes is taken, without waiting
        // for writers the child may have left behind.
        if ((ready & platform::ChildProcess::outputReady) || ended)
            if (process_.collect(false, ended))
                postSignalToMainThread(process_.outputAvailable);
        if ((ready & platform::ChildProcess::errorReady) || ended)
            if (process_.collect(true, ended))
                postSignalToMainThread(process_.errorAvailable);
        if (ended) {
            postSignalToMainThread(finished);
            return;
        }
    }
}

// ---- Process ---------------------------------------------------------------

Process::Process() = default;

Process::~Process()
{
    if (monitor_) {
        if (child_)
            child_->terminate(kTerminatedExitCode);
        monitor_.reset();
    }
    releaseChild();
}

bool Process::isRunning() const
{
    return status_ >= ProcessStatus::Starting && status_ <= ProcessStatus::Reserved;
}

void Process::start(const String& commandLine)
{
    if (monitor_) {
        if (status_ < ProcessStatus::CloseRequested)
            throw Exception(translate("Process already running"));
        // Asked to close or terminate: wait for the end and report it.
        monitor_->join();
        finish();
    }
    releaseChild();

    status_ = ProcessStatus::Starting;
    commandLine_ = commandLine;
    exitCode_ = 0;
    {
        CriticalSection::ScopedLock guard(lock_);
        output_ = Reader();
        error_ = Reader();
        buffer_.resize(kReadBufferSize);
    }

    std::vector<std::string> argv;
    for (const String& argument : splitCommandLine(commandLine))
        argv.push_back(argument.toUtf8());

    child_ = std::make_unique<platform::ChildProcess>();
    platform::ChildProcess::Step failedStep = platform::ChildProcess::Step::None;
    if (!child_->start(argv, mergeErrorOutput_, failedStep)) {
        std::uint32_t code = platform::lastError();
        status_ = ProcessStatus::FailedToStart;
        releaseChild();
        throw WinApiException(String(failedStep == platform::ChildProcess::Step::Pipe
                                         ? "CreateNamedPipe"
                                         : "CreateProcess"),
                              code);
    }

    try {
        monitor_ = std::make_unique<ProcessMonitorThread>(*this);
        monitor_->finished.connect(this, &Process::finish);
        monitor_->start();
    } catch (...) {
        status_ = ProcessStatus::FailedToStart;
        monitor_.reset();
        releaseChild();
        throw;
    }
    status_ = ProcessStatus::Running;
}

bool Process::hasChildEnded() const
{
    return !child_ || !child_->isStarted() || child_->hasEnded();
}

void Process::close()
{
    if (!child_ || !child_->isStarted())
        return;
    status_ = ProcessStatus::CloseRequested;
    child_->requestClose();
}

void Process::terminate()
{
    if (!child_ || !child_->isStarted())
        return;
    status_ = ProcessStatus::TerminateRequested;
    child_->terminate(kTerminatedExitCode);
}

std::uint32_t Process::processId() const
{
    return child_ && child_->isStarted() ? static_cast<std::uint32_t>(child_->processId()) : 0;
}

std::string Process::takeOutput()
{
    return take(false);
}

std::string Process::takeErrorOutput()
{
    return take(true);
}

std::string Process::take(bool errorStream)
{
    CriticalSection::ScopedLock guard(lock_);
    if (child_ && child_->isStarted())
        collect(errorStream, true);
    Reader& reader = errorStream ? error_ : output_;
    std::string text = std::move(reader.text);
    reader.text.clear();
    return text;
}

void Process::setOutputLimit(std::size_t bytes)
{
    CriticalSection::ScopedLock guard(lock_);
    outputLimit_ = std::max<std::size_t>(bytes, 1);
}

std::size_t Process::outputLimit() const
{
    CriticalSection::ScopedLock guard(lock_);
    return outputLimit_;
}

std::uint64_t Process::discardedOutputBytes() const
{
    CriticalSection::ScopedLock guard(lock_);
    return output_.discarded;
}

std::uint64_t Process::discardedErrorBytes() const
{
    CriticalSection::ScopedLock guard(lock_);
    return error_.discarded;
}

bool Process::collect(bool errorStream, bool drain)
{
    // Reads happen under the lock so that chunks of one stream are appended
    // in the order they were read, whichever thread reads them.
    CriticalSection::ScopedLock guard(lock_);
    Reader& reader = errorStream ? error_ : output_;
    const bool wasEmpty = reader.text.empty();
    auto stream = errorStream ? platform::ChildProcess::Stream::Error
                              : platform::ChildProcess::Stream::Output;
    std::size_t count = 0;
    while (child_->read(stream, buffer_.data(), buffer_.size(), count) ==
           platform::ChildProcess::Read::Data) {
        append(reader, buffer_.data(), count);
        if (!drain)
            break;
    }
    return wasEmpty && !reader.text.empty();
}

void Process::append(Reader& reader, const char* bytes, std::size_t count)
{
    // Keeps the newest bytes: the end of a tool's output usually says how it
    // went.
    const std::size_t limit = outputLimit_;
    if (count >= limit) {
        reader.discarded += reader.text.size() + (count - limit);
        reader.text.assign(bytes + (count - limit), limit);
        return;
    }
    const std::size_t total = reader.text.size() + count;
    if (total > limit) {
        const std::size_t drop = total - limit;
        reader.text.erase(0, drop);
        reader.discarded += drop;
    }
    reader.text.append(bytes, count);
}

void Process::finish()
{
    if (status_ > ProcessStatus::Reserved || !child_)
        return;
    exitCode_ = child_->exitCode();
    status_ = finalProcessStatus(status_, exitCode_);
    // The monitor has returned after posting; joining it is immediate. Its
    // signal may be the one being emitted now, which survives its owner.
    monitor_.reset();
    // The monitor drained the pipes; texts not taken yet stay until the next
    // start.
    releaseChild();
    // A slot may destroy this process: the signal's implementation is kept.
    auto signal = statusSignal.impl();
    signal->emit(static_cast<int>(exitCode_), status_);
}

void Process::releaseChild()
{
    CriticalSection::ScopedLock guard(lock_);
    child_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
}

bool runElevated(const String& program, const String& parameters)
{
    return runElevated(program, parameters, String::fromUtf8(platform::installedElevationHelper()));
}

bool runElevated(const String& program, const String& parameters, const String& helper)
{
    if (helper.empty()) {
        logging::logWarning("runElevated: starting programs with administrator rights needs "
                            "pkexec, which is not installed; not started: ",
                            program);
        platform::setLastError(platform::ERROR_NOT_SUPPORTED);
        return false;
    }
    // The parameters are split as the arguments after a program's name.
    std::vector<String> split = splitCommandLine(String(L"program ") + parameters);
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < split.size(); ++i)
        arguments.push_back(split[i].toUtf8());
    const std::vector<std::string> argv =
        platform::elevatedArguments(helper.toUtf8(), program.toUtf8(), arguments);
    if (argv.empty()) {
        logging::logWarning("runElevated: program not found; not started: ", program);
        platform::setLastError(platform::ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (!platform::launchDetached(argv)) {
        logging::logWarning("runElevated: pkexec could not be started; not started: ", program);
        return false;
    }
    return true;
}

} // namespace korr
