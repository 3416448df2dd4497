#pragma once
// The GPS positions of a log in time order, as the track's GPS method takes
// them: each latitude sample with the longitude, altitude and distance at its
// time, kept when the fix is valid (and, with outlier rejection, when every
// coordinate lies in its clusters), optionally smoothed by a centred moving
// average over 2N + 1 samples.
//
// Smoothing: the window is a ring of up to 2N + 1 samples with running sums.
// A valid sample enters it, and while the window is not full the samples
// that follow are read into it, in time order and without the validity test;
// each time a sample enters and the window then holds an odd number of
// samples, its centre goes out with the window's mean longitude and latitude
// and the altitude of the sample that entered last. So while the window
// first fills, samples 0, 1, ... N go out over windows of 1, 3, ... 2N + 1
// samples, and every sample goes out once, as a centre. An invalid sample
// drains the window: the oldest is dropped repeatedly and each time an odd
// number remains its centre goes out with the means (altitude included) of
// the rest; then the window starts empty. Samples still in the window when
// the data ends do not go out.
#include "analysis/logdata/TrackChannelReader.h"
#include "analysis/logdata/ValueClusters.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace lumo {

struct GpsSample
{
    std::int64_t time = 0;
    double distance = 0;
    double longitude = 0; // rad
    double latitude = 0;  // rad
    double altitude = 0;  // m
};

class GpsSampleSource
{
public:
    // Readers that are not open (or null) are not used: no altitude, every
    // fix valid, distance 0. The readers must outlive the source.
    GpsSampleSource(TrackChannelReader& latitude, TrackChannelReader& longitude,
                    TrackChannelReader* altitude, TrackChannelReader* validity,
                    TrackChannelReader* distance);

    // A half-width of 0 or below switches smoothing off.
    void setSmoothing(int halfWidth);
    // Checks every coordinate against its clusters (fill them first).
    void setRejectOutliers(bool reject) { rejectOutliers_ = reject; }
    ValueClusters& latitudeClusters() { return clusters_[0]; }
    ValueClusters& longitudeClusters() { return clusters_[1]; }
    ValueClusters& altitudeClusters() { return clusters_[2]; }
    bool usesAltitude() const { return altitude_ != nullptr; }

    // Starts again at the first latitude sample at or after `time`.
    void seek(std::int64_t time);
    // The next sample; false when the data has ended.
    bool next(GpsSample& sample);

private:
    // The current latitude sample with the others at its time; false at the end.
    bool read(GpsSample& sample, bool& valid);
    void step();
    void enter(const GpsSample& sample);
    void drain();
    const GpsSample& windowAt(std::size_t i) const;
    void resum();

    TrackChannelReader& latitude_;
    TrackChannelReader& longitude_;
    TrackChannelReader* altitude_;
    TrackChannelReader* validity_;
    TrackChannelReader* distance_;
    ValueClusters clusters_[3];
    bool rejectOutliers_ = false;
    bool ended_ = true;

    std::size_t capacity_ = 0; // 2N + 1, 0 without smoothing
    std::vector<GpsSample> ring_;
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
    std::size_t enteredSinceResum_ = 0;
    double sumLongitude_ = 0;
    double sumLatitude_ = 0;
    double sumAltitude_ = 0;
    std::deque<GpsSample> ready_;
};

} // namespace lumo
