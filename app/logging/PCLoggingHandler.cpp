/*
 * Runs one recording: samples delivered to the listeners get a time relative to the log's start,
 * are byte-swapped where needed and are queued for a worker that writes them to the file.
 * addChannel() registers a channel with both worker and source, start() creates the writer, and
 * finish() or abort() ends the log. The worker holds a plain pointer to the writer, so it is
 * stopped before the writer is closed, released or handed over.
 */
#include "app/logging/PCLoggingHandler.h"

#include "app/logging/PCLoggingDelegate.h"
#include "app/logging/PCLoggingSource.h"

namespace txcore {

namespace {

constexpr std::uint64_t kDayUs = 86'400'000'000ull;
constexpr std::uint64_t kHourUs = 3'600'000'000ull;

} // namespace

PCLoggingHandler::PCLoggingHandler() = default;

PCLoggingHandler::~PCLoggingHandler()
{
    worker_.stop();
    unsubscribeAll();
    writer_.reset();
    listeners_.clear();
}

void PCLoggingHandler::setEcu(vellora::Ecu* ecu)
{
    setSource(ecu ? std::make_shared<PCLoggingSourceEcu>(ecu) : nullptr);
}

void PCLoggingHandler::setSource(std::shared_ptr<PCLoggingSource> source)
{
    // Must precede the assignment, because the old source is the one holding the listeners.
    unsubscribeAll();
    source_ = std::move(source);
    if (source_)
        byteSwap_ = source_->needsByteSwap();
}

void PCLoggingHandler::unsubscribeAll()
{
    if (!source_)
        return;
    for (const vellora::DataListener& l : listeners_)
        source_->unsubscribe(l);
    listeners_.clear();
}

void PCLoggingHandler::addChannel(const PCLogChannelKey& reference, int rateCode, int typeCode,
                                  const korr::String& description)
{
    // The worker gets the type and description before the subscription, since a sample may arrive
    // as soon as that is made.
    worker_.setChannel({reference, static_cast<std::uint32_t>(typeCode), description});
    vellora::DataListener l;
    l.callback =
        vellora::DataListenerCallback::of<PCLoggingHandler, &PCLoggingHandler::onSample>(this);
    l.address = reference.address;
    l.size = reference.size;
    l.page = static_cast<std::uint16_t>(reference.page);
    // The serial is the listener's index in the list; onSample() gets it back and passes it to the
    // worker with the sample.
    l.serial = static_cast<std::uint32_t>(listeners_.size());
    l.requestClass = static_cast<std::uint32_t>(rateCode);
    l.flag = 0;
    listeners_.push_back(l);
    if (source_)
        source_->subscribe(l);
}

bool PCLoggingHandler::start(const korr::String& path)
{
    if (worker_.isRunning())
        return false;
    auto writer = std::make_unique<PCLogWriter>();
    if (!writer->create(path))
        return false;
    if (source_)
        writer->writeEcuInfo(source_->name(), source_->version());
    writer_ = std::move(writer);
    // Reset before the worker starts, as onSample() drops samples until it runs. dayStart_ can
    // stay: it is checked against each stamp.
    startTime_ = 0;
    lastElapsed_ = 0;
    wraps_ = 0;
    firstSample_ = true;
    worker_.start(writer_.get(), delegate_);
    return true;
}

bool PCLoggingHandler::isRunning() const
{
    return worker_.isRunning() && source_ != nullptr;
}

void PCLoggingHandler::requestStop()
{
    worker_.requestFinish();
}

void PCLoggingHandler::addMarker()
{
    worker_.addMarker(PCLogMarker::at(lastElapsed_ / 1000));
}

PCLogStatus PCLoggingHandler::status() const
{
    return {worker_.queueLength(), worker_.lastSampleTime()};
}

std::unique_ptr<PCLogWriter> PCLoggingHandler::finish()
{
    if (!writer_)
        return nullptr;
    unsubscribeAll();
    worker_.stop();
    // The writer's close forces the file to disk once, before it is renamed.
    return std::move(writer_);
}

void PCLoggingHandler::abort()
{
    unsubscribeAll();
    worker_.stop();
    if (writer_) {
        writer_->close();
        writer_.reset();
    }
}

void PCLoggingHandler::onSample(const vellora::DataListenerRecord& record, std::uint32_t timeLow,
                                std::uint32_t timeHigh)
{
    if (!worker_.isRunning())
        return;
    const std::uint64_t t = elapsedMs((std::uint64_t(timeHigh) << 32) | timeLow);
    PCLogRaw raw = PCLogRaw::fromBytes(record.data, record.size);
    if (byteSwap_)
        raw = raw.byteSwapped();
    worker_.pushSample({record.address, record.size, record.page}, {t, raw}, record.serial);
}

std::uint64_t PCLoggingHandler::elapsedMs(std::uint64_t microseconds)
{
    // The time of day; the day of the previous stamp saves the division
    // while the stamps stay within it.
    std::uint64_t tod;
    if (microseconds >= dayStart_ && microseconds - dayStart_ < kDayUs) {
        tod = microseconds - dayStart_;
    } else {
        tod = microseconds % kDayUs;
        dayStart_ = microseconds - tod;
    }
    std::uint64_t e;
    if (firstSample_) {
        firstSample_ = false;
        wraps_ = 0;
        startTime_ = tod;
        e = 0;
    } else {
        // The clock's reading against where the previous sample stood: a
        // step back of more than an hour is midnight passing, also within
        // the log's first hour, when the clamped time would hide it.
        std::uint64_t reading = tod + std::uint64_t(wraps_) * kDayUs;
        const std::uint64_t previous = startTime_ + lastElapsed_;
        // Example: the log starts at 23:59:59 and the next stamp is 00:00:01. The reading lies
        // 86398 s behind, so a day is added and e is 2 s. A step back of under an hour is taken as
        // jitter and at worst clamped to 0.
        if (reading < previous && previous - reading > kHourUs) {
            ++wraps_;
            reading += kDayUs;
            e = reading - startTime_;
        } else {
            e = reading < startTime_ ? 0 : reading - startTime_;
            // The reverse case, a late stamp from before a midnight already counted: with a start
            // at 23:59:00 and the last sample at 00:00:01, a stamp of 23:59:59 gives 86459 s, and
            // less one day 59 s. wraps_ stays, so the next stamp after midnight still fits.
            if (e >= lastElapsed_ && e - lastElapsed_ > kHourUs && e > kDayUs)
                e -= kDayUs;
        }
    }
    lastElapsed_ = e;
    return e / 1000;
}

} // namespace txcore
