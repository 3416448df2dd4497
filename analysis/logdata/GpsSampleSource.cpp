#include "analysis/logdata/GpsSampleSource.h"

namespace lumo {

namespace {

TrackChannelReader* usable(TrackChannelReader* reader)
{
    return reader && reader->isOpen() ? reader : nullptr;
}

} // namespace

GpsSampleSource::GpsSampleSource(TrackChannelReader& latitude, TrackChannelReader& longitude,
                                 TrackChannelReader* altitude, TrackChannelReader* validity,
                                 TrackChannelReader* distance)
    : latitude_(latitude), longitude_(longitude), altitude_(usable(altitude)),
      validity_(usable(validity)), distance_(usable(distance))
{}

void GpsSampleSource::setSmoothing(int halfWidth)
{
    capacity_ = halfWidth > 0 ? 2 * static_cast<std::size_t>(halfWidth) + 1 : 0;
    ring_.assign(capacity_, GpsSample{});
    oldest_ = 0;
    count_ = 0;
    resum();
}

void GpsSampleSource::seek(std::int64_t time)
{
    ended_ = !latitude_.seekTime(time);
    ready_.clear();
    count_ = 0;
    oldest_ = 0;
    resum();
}

bool GpsSampleSource::read(GpsSample& sample, bool& valid)
{
    if (ended_ || !latitude_.hasCurrent()) {
        ended_ = true;
        return false;
    }
    const std::int64_t t = latitude_.time();
    sample.time = t;
    sample.latitude = latitude_.value();
    sample.longitude = longitude_.valueAt(t);
    sample.altitude = altitude_ ? altitude_->valueAt(t) : 0;
    sample.distance = distance_ ? distance_->valueAt(t) : 0;
    latitude_.advance();

    valid = !validity_ || validity_->rawValueAt(t) != 0;
    if (valid && rejectOutliers_)
        valid = clusters_[0].contains(sample.latitude) && clusters_[1].contains(sample.longitude) &&
                (!altitude_ || clusters_[2].contains(sample.altitude));
    return true;
}

bool GpsSampleSource::next(GpsSample& sample)
{
    while (ready_.empty() && !ended_)
        step();
    if (ready_.empty())
        return false;
    sample = ready_.front();
    ready_.pop_front();
    return true;
}

void GpsSampleSource::step()
{
    GpsSample sample;
    bool valid = false;
    if (!read(sample, valid))
        return;
    if (capacity_ == 0) {
        if (valid)
            ready_.push_back(sample);
        return;
    }
    if (!valid) {
        drain();
        return;
    }
    enter(sample);
    while (count_ < capacity_ && read(sample, valid))
        enter(sample);
}

const GpsSample& GpsSampleSource::windowAt(std::size_t i) const
{
    return ring_[(oldest_ + i) % capacity_];
}

void GpsSampleSource::resum()
{
    sumLongitude_ = sumLatitude_ = sumAltitude_ = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const GpsSample& s = windowAt(i);
        sumLongitude_ += s.longitude;
        sumLatitude_ += s.latitude;
        sumAltitude_ += s.altitude;
    }
    enteredSinceResum_ = 0;
}

void GpsSampleSource::enter(const GpsSample& sample)
{
    if (count_ == capacity_) {
        const GpsSample& old = ring_[oldest_];
        sumLongitude_ -= old.longitude;
        sumLatitude_ -= old.latitude;
        sumAltitude_ -= old.altitude;
        ring_[oldest_] = sample;
        oldest_ = (oldest_ + 1) % capacity_;
    } else {
        ring_[(oldest_ + count_) % capacity_] = sample;
        ++count_;
    }
    sumLongitude_ += sample.longitude;
    sumLatitude_ += sample.latitude;
    sumAltitude_ += sample.altitude;
    // The running sums are summed afresh once per turn of the ring, so
    // rounding cannot build up over a long log.
    if (++enteredSinceResum_ >= capacity_)
        resum();
    if (count_ % 2 == 1) {
        GpsSample out = windowAt(count_ / 2);
        const double n = static_cast<double>(count_);
        out.longitude = sumLongitude_ / n;
        out.latitude = sumLatitude_ / n;
        out.altitude = sample.altitude;
        ready_.push_back(out);
    }
}

void GpsSampleSource::drain()
{
    while (count_ > 0) {
        const GpsSample& old = ring_[oldest_];
        sumLongitude_ -= old.longitude;
        sumLatitude_ -= old.latitude;
        sumAltitude_ -= old.altitude;
        oldest_ = (oldest_ + 1) % capacity_;
        --count_;
        if (count_ % 2 == 1) {
            GpsSample out = windowAt(count_ / 2);
            const double n = static_cast<double>(count_);
            out.longitude = sumLongitude_ / n;
            out.latitude = sumLatitude_ / n;
            out.altitude = sumAltitude_ / n;
            ready_.push_back(out);
        }
    }
    oldest_ = 0;
    resum();
}

} // namespace lumo
