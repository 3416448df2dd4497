/*
 * Serves channels of times and values from memory, with each block read first passing through the
 * log that owns the channel. That log counts the read, runs the hook and may throw, so one counter
 * and one failure limit cover all its channels. Channels are made by addChannel and then given
 * units through convertible; lookups hand out plain pointers to objects the log still owns.
 */
#include "analysis/logdata/testsupport/FakeTrackLog.h"

#include "analysis/logdata/LogFileAccessException.h"

#include <algorithm>
#include <utility>

namespace lumo::test {

FakeTrackChannel::FakeTrackChannel(const FakeTrackLog& log, std::vector<std::int64_t> times,
                                   std::vector<double> values)
    : log_(log), times_(std::move(times)), values_(std::move(values))
{
    // Values are cut, or padded with zeros, to the number of times, so readSamples can bound both
    // copies by times_ alone.
    values_.resize(times_.size());
}

FakeTrackChannel& FakeTrackChannel::convertible(const korr::String& quantity,
                                                const korr::String& unit,
                                                korr::units::LinearConversion conversion)
{
    quantity_ = quantity;
    units_[unit] = conversion;
    return *this;
}

std::int64_t FakeTrackChannel::sampleCount() const
{
    return static_cast<std::int64_t>(times_.size());
}

std::int64_t FakeTrackChannel::firstSampleAtOrAfter(std::int64_t time) const
{
    // Needs ascending times. For times 0, 10, 20 a query of 15 gives index 2, and 21 gives 3, the
    // sample count.
    return std::lower_bound(times_.begin(), times_.end(), time) - times_.begin();
}

std::size_t FakeTrackChannel::readSamples(std::int64_t first, std::size_t count,
                                          std::int64_t* times, double* values) const
{
    // Comes before the range check, so a read past the end counts towards the limit too.
    log_.beforeRead();
    if (first < 0 || first >= sampleCount())
        return 0;
    const std::size_t at = static_cast<std::size_t>(first);
    const std::size_t n = std::min(count, times_.size() - at);
    std::copy_n(times_.begin() + at, n, times);
    std::copy_n(values_.begin() + at, n, values);
    return n;
}

std::optional<korr::units::LinearConversion>
FakeTrackChannel::conversionTo(const korr::String& quantity, const korr::String& unit) const
{
    if (quantity != quantity_)
        return std::nullopt;
    const auto found = units_.find(unit);
    if (found == units_.end())
        return std::nullopt;
    return found->second;
}

FakeTrackLog::~FakeTrackLog() = default;

FakeTrackChannel& FakeTrackLog::addChannel(const korr::String& name,
                                           std::vector<std::int64_t> times,
                                           std::vector<double> values)
{
    auto& slot = channels_[name];
    slot = std::make_unique<FakeTrackChannel>(*this, std::move(times), std::move(values));
    return *slot;
}

const TrackLogChannel* FakeTrackLog::channel(const korr::String& name) const
{
    const auto found = channels_.find(name);
    return found == channels_.end() ? nullptr : found->second.get();
}

const TrackLogChannel* FakeTrackLog::distanceChannel() const
{
    return distanceName_.empty() ? nullptr : channel(distanceName_);
}

void FakeTrackLog::beforeRead() const
{
    // This read's number, from 1: a limit of 2 lets two reads pass and the third throws.
    const long made = reads.fetch_add(1) + 1;
    if (onRead)
        onRead();
    // Loaded after the hook, so a limit set inside onRead already applies to this read.
    const long limit = failAfterReads.load();
    if (limit >= 0 && made > limit)
        throw LogFileAccessException("The log is being changed");
}

} // namespace lumo::test
