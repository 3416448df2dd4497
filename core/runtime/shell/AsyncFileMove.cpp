/*
 * Moves one file on a worker thread and reports to an optional operation object. start() creates
 * the worker, which calls runMove(); that turns the platform's progress reports into calls on the
 * operation and hands its answer back to the move. The outcome goes into atomic flags before
 * onFinished is called.
 */
#include "core/runtime/shell/AsyncFileMove.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/Thread.h"
#include "platform/errors/WinError.h"
#include "platform/filemove/FileMove.h"

#include <exception>

namespace korr {

unsigned SimpleAsyncFileOperation::onChunkFinished(std::uint64_t totalSize,
                                                   std::uint64_t totalTransferred, std::uint64_t,
                                                   std::uint64_t, std::uint32_t, int, int)
{
    // A total of zero reports 0.0 instead of dividing by it; 50 bytes of 200 report 0.25.
    onProgress(totalSize == 0
                   ? 0.0
                   : static_cast<double>(totalTransferred) / static_cast<double>(totalSize));
    return isCancelled() ? progressCancel : progressContinue;
}

unsigned SimpleAsyncFileOperation::onStreamSwitch(std::uint64_t, std::uint64_t, std::uint64_t,
                                                  std::uint64_t, std::uint32_t, int, int)
{
    return isCancelled() ? progressCancel : progressContinue;
}

class AsyncFileMove::Worker : public Thread
{
public:
    explicit Worker(AsyncFileMove& move) : move_(move) {}
    // Stops the thread while the Worker part still exists, since run() belongs to it.
    ~Worker() override { stop(); }

protected:
    void run() override { move_.runMove(); }

private:
    AsyncFileMove& move_;
};

AsyncFileMove::AsyncFileMove(const String& source, const String& target,
                             IAsyncFileOperation* operation)
    : source_(source.toStdWString()), target_(target.toStdWString()), operation_(operation)
{}

AsyncFileMove::~AsyncFileMove()
{
    // The worker goes first because it uses the paths, the flags and the operation pointer of this
    // object.
    worker_.reset();
}

bool AsyncFileMove::start()
{
    // The worker is kept after its move ends, so a second call returns false.
    if (worker_)
        return false;
    // Cleared before the thread starts, so a quick move cannot have its result overwritten.
    done_.store(false);
    succeeded_.store(false);
    try {
        worker_ = std::make_unique<Worker>(*this);
        worker_->start();
    } catch (const std::exception&) {
        // Dropping the worker lets a later start() try again.
        worker_.reset();
        return false;
    }
    return true;
}

void AsyncFileMove::runMove()
{
    IAsyncFileOperation* operation = operation_;
    auto progress = [operation](const platform::MoveProgress& p) -> unsigned {
        if (!operation)
            return platform::PROGRESS_CONTINUE;
        switch (p.reason) {
        case platform::CALLBACK_CHUNK_FINISHED:
            return operation->onChunkFinished(p.totalSize, p.totalTransferred, p.streamSize,
                                              p.streamTransferred, p.streamNumber, p.source,
                                              p.target);
        case platform::CALLBACK_STREAM_SWITCH:
            return operation->onStreamSwitch(p.totalSize, p.totalTransferred, p.streamSize,
                                             p.streamTransferred, p.streamNumber, p.source,
                                             p.target);
        default:
            return platform::PROGRESS_CONTINUE;
        }
    };
    const bool ok = platform::moveFileWithProgress(nativeBytesOfPath(String(source_)),
                                                   nativeBytesOfPath(String(target_)), progress);
    // Read directly after the move, before another call can replace the thread's error code.
    const std::uint32_t errorCode = ok ? 0 : platform::lastError();
    // Stored before done_, so whoever sees done_ set also sees the final result.
    succeeded_.store(ok);
    done_.store(true);
    if (operation)
        operation->onFinished(ok, errorCode);
}

} // namespace korr
