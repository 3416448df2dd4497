#pragma once
// Moving a large file on a thread of its own. Within one file system the file
// is renamed; across file systems it is copied in chunks and the source
// removed, with progress reported after each chunk. The callbacks run on the
// move's thread: an operation that touches the GUI posts to the main thread
// itself.
//
//   struct Move : korr::SimpleAsyncFileOperation { ... onProgress(double) ... };
//   Move operation;
//   korr::AsyncFileMove move(from, to, &operation);
//   move.start();
//   ...                 // operation.cancel() stops it at the next chunk
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace korr {

// What the progress callbacks answer.
enum : unsigned
{
    progressContinue = 0,
    progressCancel = 1,
};

// The callbacks of a move. Handles are the open descriptors of the copy.
class IAsyncFileOperation
{
public:
    virtual ~IAsyncFileOperation() = default;
    // After each copied chunk.
    virtual unsigned onChunkFinished(std::uint64_t totalSize, std::uint64_t totalTransferred,
                                     std::uint64_t streamSize, std::uint64_t streamTransferred,
                                     std::uint32_t streamNumber, int sourceHandle,
                                     int targetHandle) = 0;
    // Before the first chunk of the file.
    virtual unsigned onStreamSwitch(std::uint64_t totalSize, std::uint64_t totalTransferred,
                                    std::uint64_t streamSize, std::uint64_t streamTransferred,
                                    std::uint32_t streamNumber, int sourceHandle,
                                    int targetHandle) = 0;
    virtual void onFinished(bool succeeded) {}
    // The Windows error code is 0 on success; ERROR_REQUEST_ABORTED when the
    // move was cancelled.
    virtual void onFinished(bool succeeded, std::uint32_t errorCode) { onFinished(succeeded); }
};

// Progress as a fraction, and cancelling by a flag.
class SimpleAsyncFileOperation : public IAsyncFileOperation
{
public:
    // Any thread; the move stops at its next chunk.
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

    // totalTransferred / totalSize (0 for an empty file).
    virtual void onProgress(double fraction) = 0;

    unsigned onChunkFinished(std::uint64_t totalSize, std::uint64_t totalTransferred,
                             std::uint64_t streamSize, std::uint64_t streamTransferred,
                             std::uint32_t streamNumber, int sourceHandle,
                             int targetHandle) override;
    unsigned onStreamSwitch(std::uint64_t totalSize, std::uint64_t totalTransferred,
                            std::uint64_t streamSize, std::uint64_t streamTransferred,
                            std::uint32_t streamNumber, int sourceHandle,
                            int targetHandle) override;

private:
    std::atomic<bool> cancelled_{false};
};

class AsyncFileMove
{
public:
    // Nothing starts yet. The operation must outlive the move.
    AsyncFileMove(const String& source, const String& target, IAsyncFileOperation* operation);
    // Waits for a move in progress (cancel it first through the operation).
    ~AsyncFileMove();
    AsyncFileMove(const AsyncFileMove&) = delete;
    AsyncFileMove& operator=(const AsyncFileMove&) = delete;

    // Starts the move on its thread; false when it was started before or the
    // thread could not be made.
    bool start();

    // Set once the move returned; succeeded tells how it went.
    bool isDone() const { return done_.load(); }
    bool succeeded() const { return succeeded_.load(); }

private:
    class Worker;
    void runMove();

    std::unique_ptr<Worker> worker_;
    std::wstring source_;
    std::wstring target_;
    std::atomic<bool> done_{false};
    std::atomic<bool> succeeded_{false};
    IAsyncFileOperation* operation_;
};

} // namespace korr
