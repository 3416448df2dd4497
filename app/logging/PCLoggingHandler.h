#pragma once
// One PC logging recording at a time: the sample source, the worker and the
// file writer of the current (or last) log. The live-data listeners it
// subscribes call onSample on the delivery thread, which turns the ECU's
// time stamps into milliseconds since the log's first sample (midnight and
// false wraps of the clock handled) and byte-swaps the samples of
// big-endian sources. Everything else runs on the main thread.
//
// A handler can log many files in turn; each start makes a new writer, the
// previous one staying open until the next start, finish or abort.
#include "app/logging/PCLogTypes.h"
#include "app/logging/PCLoggingThread.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <memory>
#include <vector>

namespace vellora {
class Ecu;
} // namespace vellora

namespace txcore {

class PCLoggingDelegate;
class PCLoggingSource;

class PCLoggingHandler : public korr::GuardedObject
{
public:
    PCLoggingHandler();
    PCLoggingHandler(const PCLoggingHandler&) = delete;
    PCLoggingHandler& operator=(const PCLoggingHandler&) = delete;
    ~PCLoggingHandler() override;

    // The connected ECU as the source (null: none).
    void setEcu(vellora::Ecu* ecu);
    void setSource(std::shared_ptr<PCLoggingSource> source);
    PCLoggingSource* source() const { return source_.get(); }
    void setDelegate(PCLoggingDelegate* delegate) { delegate_ = delegate; }

    void unsubscribeAll();
    // Subscribes the reference at the update-rate code (0 fastest to 7) and
    // gives the worker its type code and description.
    void addChannel(const PCLogChannelKey& reference, int rateCode, int typeCode,
                    const korr::String& description);

    // Opens a new log at `path` and starts the worker; false, with nothing
    // changed, while logging or when the file cannot be created.
    bool start(const korr::String& path);
    bool isRunning() const;
    // Asks the worker to write what is queued and stop; returns at once.
    void requestStop();
    // A marker at the newest sample's time.
    void addMarker();
    PCLogStatus status() const;
    // Stops the worker and hands over the writer of the last log, every
    // sample written to it (none when there is none); the caller closes it,
    // which forces the file to disk and moves it into place.
    std::unique_ptr<PCLogWriter> finish();
    // Stops the worker and closes and deletes the last log's writer.
    void abort();

    // The listener callback (delivery thread).
    void onSample(const vellora::DataListenerRecord& record, std::uint32_t timeLow,
                  std::uint32_t timeHigh);
    // The time of a sample stamped `microseconds` (time of day counts), in
    // ms since the first sample of the log.
    std::uint64_t elapsedMs(std::uint64_t microseconds);

    PCLoggingThread& worker() { return worker_; }
    const std::vector<vellora::DataListener>& listeners() const { return listeners_; }

private:
    std::shared_ptr<PCLoggingSource> source_;
    PCLoggingDelegate* delegate_ = nullptr;
    PCLoggingThread worker_;
    std::uint64_t startTime_ = 0;
    // The first stamp of the day the last stamp fell in (a cache of it).
    std::uint64_t dayStart_ = ~std::uint64_t(0);
    std::uint64_t lastElapsed_ = 0;
    std::uint32_t wraps_ = 0;
    bool firstSample_ = true;
    bool byteSwap_ = false;
    std::vector<vellora::DataListener> listeners_;
    std::unique_ptr<PCLogWriter> writer_;
};

} // namespace txcore
