#pragma once
// A log held in memory, as the track computations read it: channels of
// times and values with the unit conversions they offer, a distance channel,
// a name and a loading flag. Reads may be watched, held or made to fail,
// for the track creator's threads.
#include "analysis/logdata/TrackLog.h"
#include "core/foundation/base/String.h"
#include "core/units/LinearConversion.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lumo::test {

class FakeTrackLog;

class FakeTrackChannel : public TrackLogChannel
{
public:
    FakeTrackChannel(const FakeTrackLog& log, std::vector<std::int64_t> times,
                     std::vector<double> values);

    // The quantity the values belong to and the conversions into its units.
    FakeTrackChannel& convertible(const korr::String& quantity, const korr::String& unit,
                                  korr::units::LinearConversion conversion = {});

    std::int64_t sampleCount() const override;
    std::int64_t firstSampleAtOrAfter(std::int64_t time) const override;
    std::size_t readSamples(std::int64_t first, std::size_t count, std::int64_t* times,
                            double* values) const override;
    std::optional<korr::units::LinearConversion>
    conversionTo(const korr::String& quantity, const korr::String& unit) const override;

    const std::vector<std::int64_t>& times() const { return times_; }
    const std::vector<double>& values() const { return values_; }

private:
    const FakeTrackLog& log_;
    std::vector<std::int64_t> times_;
    std::vector<double> values_;
    korr::String quantity_;
    std::map<korr::String, korr::units::LinearConversion> units_;
};

class FakeTrackLog : public TrackLog
{
public:
    explicit FakeTrackLog(korr::String name = "Fake log") : name_(std::move(name)) {}
    ~FakeTrackLog() override;

    // Adds (or replaces) a channel; the reference stays valid with the log.
    FakeTrackChannel& addChannel(const korr::String& name, std::vector<std::int64_t> times,
                                 std::vector<double> values);
    // Makes the named channel the distance channel (none for an empty name).
    void setDistanceChannel(const korr::String& name) { distanceName_ = name; }
    void setLoading(bool loading) { loading_ = loading; }

    // Called on the reading thread before every block read of any channel.
    std::function<void()> onRead;
    // A block read throws lumo::LogFileAccessException once this many reads
    // have been made (negative: never).
    std::atomic<long> failAfterReads{-1};
    mutable std::atomic<long> reads{0};

    bool isLoading() const override { return loading_; }
    korr::String name() const override { return name_; }
    const TrackLogChannel* channel(const korr::String& name) const override;
    const TrackLogChannel* distanceChannel() const override;

private:
    friend class FakeTrackChannel;
    void beforeRead() const;

    korr::String name_;
    std::atomic<bool> loading_{false};
    korr::String distanceName_;
    std::map<korr::String, std::unique_ptr<FakeTrackChannel>> channels_;
};

} // namespace lumo::test
