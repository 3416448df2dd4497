// Resampling of the decoded channels of a multiplexed log onto the store's
// standard periods. Every channel group is stored at its own interval, a
// product of the base tick, the log rate and the frame layout; the store
// keeps each channel at one of ten standard periods, so each channel takes
// the latest raw sample at or before every output instant of the standard
// period at or just below its own interval.
//
// The run time and the buffer sizes are products of header fields: they are
// computed in 64 bits, so that a long log does not wrap them.
#include "analysis/logger/LogProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace vellora {
namespace {

constexpr std::array<std::uint32_t, 10> kStandardPeriods = {1,  2,   5,   10,  20,
                                                            50, 100, 200, 500, 1000};

// The upper bounds (exclusive) of the rate codes 0 to 8: the standard
// periods above 10 ms with a tolerance.
constexpr std::array<double, 9> kRateBounds = {2, 5, 10, 21, 52, 105, 210, 525, 1010};

// The run time in milliseconds of a decoded log, 0 when it has no frames.
std::uint64_t runTimeOf(const LogProcessor& p)
{
    const std::uint64_t baseTick = p.baseTick();
    const std::uint64_t logRate = p.logRate();
    const std::uint64_t accepted = p.acceptedFrames();
    switch (p.fileType()) {
    case 1:
        if (p.frames() == 0)
            return 0;
        return (std::uint64_t(p.frames()) - 1) * baseTick / 1000 * logRate * 8;
    case 3: {
        if (p.channels().empty() || p.channels().front().recordSize == 0)
            return 0;
        const auto& first = p.channels().front();
        return first.decodeBuffer.size() / first.recordSize * (logRate * baseTick) / 1000;
    }
    case 6:
        if (accepted == 0)
            return 0;
        return (accepted * 32 - 32) * baseTick / 1000 * logRate;
    case 7:
        if (accepted == 0)
            return 0;
        return (accepted - 1) * baseTick / 1000;
    default:
        if (accepted == 0)
            return 0;
        return (accepted - 1) * baseTick / 1000 * logRate * 8;
    }
}

// Sample `w` of a raw buffer of samples of `size` bytes, when it is there.
bool hasSample(const std::vector<std::uint8_t>& raw, std::uint64_t w, std::uint32_t size)
{
    return (w + 1) * size <= raw.size();
}

} // namespace

std::uint8_t LogProcessor::rateCodeForPeriod(double milliseconds)
{
    for (std::size_t code = 0; code < kRateBounds.size(); ++code)
        if (milliseconds < kRateBounds[code])
            return std::uint8_t(code);
    return 9;
}

std::uint32_t LogProcessor::periodOfRateCode(std::uint8_t code)
{
    return kStandardPeriods[code < kStandardPeriods.size() ? code : kStandardPeriods.size() - 1];
}

void LogProcessor::resample()
{
    const std::uint64_t runTime = runTimeOf(*this);
    if (runTime == 0)
        throw BadLogFile(korr::translate("Error in log file: Zero run time"));
    // More than 49 days of log: only a header with absurd fields gives it.
    if (runTime > std::numeric_limits<std::uint32_t>::max())
        throw BadLogFile(korr::String(korr::translate("Error in log file: Run time of %0 ms is too "
                                                      "long for the log binary size of %1."))
                             .arg(static_cast<unsigned long long>(runTime))
                             .arg(static_cast<long long>(fileSize_)));
    runTime_ = std::uint32_t(runTime);

    // The intervals of the groups in milliseconds; the halving is integer
    // division before the conversion.
    const double fast = double(logRate_) * double(baseTick_) / 1000.0;
    double slow = double(slowCount_) * fast;
    double verySlow = slow;
    if (fileType_ == 3) {
        if (verySlowCount_ > 0) {
            slow = double(slowCount_ / 2 + 1) * fast;
            // A frame holds one group of ticks per pair of very slow
            // channels; a single very slow channel still takes one group.
            verySlow = double(std::max<std::uint32_t>(verySlowCount_ / 2, 1)) * slow;
        } else {
            slow = double(slowCount_ / 2) * fast;
        }
    } else if (fileType_ == 6) {
        slow = 8 * fast;
        verySlow = 32 * fast;
    }
    const std::uint8_t fastCode = rateCodeForPeriod(fast);
    const std::uint8_t slowCode = rateCodeForPeriod(slow);
    const std::uint8_t verySlowCode = rateCodeForPeriod(verySlow);

    const std::size_t count = std::min<std::size_t>(channelCount_, channels_.size());
    for (std::size_t i = 0; i < count; ++i) {
        checkForAbort();
        LogProcessorChannel& channel = channels_[i];
        std::uint8_t code = verySlowCode;
        double interval = verySlow;
        if (i < fastCount_) {
            code = fastCode;
            interval = fast;
        } else if (i < std::uint64_t(fastCount_) + slowCount_) {
            code = slowCode;
            interval = slow;
        }
        const std::uint32_t period = periodOfRateCode(code);
        const std::uint32_t size = channel.recordSize;
        // A run shorter than one period leaves no sample: the count wraps
        // and the request is refused below.
        const std::uint32_t outputSamples = std::uint32_t(runTime_ / period - 1);
        const std::uint64_t outputBytes = std::uint64_t(outputSamples) * size;
        if (outputBytes > 8 * std::uint64_t(fileSize_ < 0 ? 0 : fileSize_))
            throw BadLogFile(
                korr::String(
                    korr::translate("Error in log file: Allocating channel buffer that is "
                                    "significantly larger than the log binary size.  Run-time is "
                                    "probably incorrect.  Requested size: %0, Binary size: %1"))
                    .arg(static_cast<unsigned long long>(outputBytes))
                    .arg(static_cast<long long>(fileSize_)));
        channel.resampled.assign(std::size_t(outputBytes), 0);
        channel.rateCode = code;

        const std::vector<std::uint8_t>& raw = channel.decodeBuffer;
        std::vector<std::uint8_t>& out = channel.resampled;
        if (size != 0 && size <= 2 && interval == double(period)) {
            // Logged at the standard rate itself: sample k is raw sample k,
            // as far as the run, the raw samples and the output last.
            const std::uint64_t ticks = (std::uint64_t(runTime_) + period - 1) / period;
            const std::uint64_t n =
                std::min({ticks, std::uint64_t(raw.size() / size), std::uint64_t(out.size() / size)});
            std::copy_n(raw.data(), std::size_t(n * size), out.data());
            std::vector<std::uint8_t>().swap(channel.decodeBuffer);
            continue;
        }
        for (std::uint64_t t = 0; size != 0 && interval > 0 && t < runTime_; t += period) {
            const auto w = std::uint64_t(double(t) / interval);
            if (!hasSample(raw, w, size))
                break;
            const std::uint64_t d = t / period;
            if (size == 2) {
                if (2 * d + 1 >= out.size())
                    break;
                out[2 * d] = raw[2 * w];
                out[2 * d + 1] = raw[2 * w + 1];
            } else {
                if (d >= out.size())
                    break;
                out[d] = raw[w * size];
            }
        }
        // The store takes the resampled samples: the raw ones are done
        // with, and a long log would otherwise hold both at once.
        std::vector<std::uint8_t>().swap(channel.decodeBuffer);
    }

    if (fileType_ == 2 || fileType_ == 4 || fileType_ == 5 || fileType_ == 6) {
        const std::int64_t p = periodOfRateCode(fastCode);
        for (LogSegment& segment : segments_) {
            if (segment.startTime == -1)
                continue;
            const std::int64_t time = segment.startTime;
            if (time % p != 0)
                segment.startTime = std::int32_t(time - time % p + p);
        }
    }

    // The last slow period is not whole; a run shorter than it ends at 0.
    const std::uint32_t slowPeriod = periodOfRateCode(slowCode);
    runTime_ = runTime_ > slowPeriod ? runTime_ - slowPeriod : 0;
}

} // namespace vellora
