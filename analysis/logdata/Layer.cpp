/*
 * Keeps the state of one layer beside a guarded pointer to its log file, and has that file pass on
 * shift changes and cursor data. The start and end are stored copies, as current as the last
 * refreshRange, which the constructor and alignTo call. When the file is gone these copies stay,
 * while the name, data source and description come out empty.
 */
#include "analysis/logdata/Layer.h"

#include "analysis/logdata/LogFile.h"

namespace lumo {

Layer::Layer(LogFile* logFile, std::int32_t lapIndex) : logFile_(logFile), lapIndex_(lapIndex)
{
    refreshRange();
}

korr::RCPtr<Layer> Layer::copy() const
{
    // The constructor reads the range afresh, and the assignments below put this layer's own
    // values over it. They bypass setXShift, so the file is not asked to signal. A new member has
    // to be added here by hand.
    korr::RCPtr<Layer> layer(new Layer(logFile_.get(), lapIndex_));
    layer->start_ = start_;
    layer->end_ = end_;
    layer->referenceStart_ = referenceStart_;
    layer->startOffset_ = startOffset_;
    layer->enabled_ = enabled_;
    layer->shift_ = shift_;
    layer->index_ = index_;
    layer->cursor_ = cursor_;
    layer->cursorData_ = cursorData_;
    layer->cursorDataComplete_ = cursorDataComplete_;
    layer->mathInfo_ = mathInfo_;
    layer->libraries_[0] = libraries_[0];
    layer->libraries_[1] = libraries_[1];
    layer->trackSettings_ = trackSettings_;
    layer->changed = changed;
    return layer;
}

Layer::~Layer()
{
    // Its connections go with the signal's implementation.
    changed = korr::Signal1<Layer*>();
    logFile_.reset();
}

void Layer::refreshRange()
{
    const LogFile* file = logFile_.get();
    if (!file)
        return;
    const TRange<TimeValue> range = file->lapRange(lapIndex_);
    start_ = range.start;
    end_ = range.end;
}

void Layer::alignTo(const Layer& reference)
{
    refreshRange();
    if (&reference == this) {
        referenceStart_ = 0;
        startOffset_ = 0;
        return;
    }
    // The reference's start is used as stored, so the reference has to be aligned first. With the
    // reference at 60 s and this lap at 150 s the offset is 90 s; an earlier lap gives a negative
    // one.
    referenceStart_ = reference.start_;
    startOffset_ = start_ - referenceStart_;
}

void Layer::setXShift(const LayerXShift& shift)
{
    if (shift == shift_)
        return;
    // Stored before the file is asked, so whoever handles the request reads the new shift.
    shift_ = shift;
    if (LogFile* file = logFile_.get())
        file->requestLayerChanged(this);
}

bool Layer::operator==(const Layer& other) const
{
    return logFile_.get() == other.logFile_.get() && lapIndex_ == other.lapIndex_ &&
           shift_ == other.shift_;
}

LayerDescription Layer::description() const
{
    LayerDescription result;
    result.shift = shift_;
    if (const LogFile* file = logFile_.get()) {
        // Declared outside the inner if, so the lap information it holds outlives the use of lap.
        LogDataLapInfoPtr holder;
        if (const LogDataLap* lap = file->lapEntry(lapIndex_, holder))
            result.lapEntry = lap->duration;
    }
    return result;
}

LayerAlignment Layer::alignment() const
{
    LayerAlignment result;
    result.lapStart = lapIndex_ >= 0 ? start_ : 0;
    result.timeOffset = shift_.time;
    result.distanceOffset = shift_.distance;
    return result;
}

LogFile* Layer::logFile() const
{
    return logFile_.get();
}

korr::String Layer::name() const
{
    const LogFile* file = logFile_.get();
    return file ? file->name() : korr::String();
}

bool Layer::isLoaded() const
{
    const LogFile* file = logFile_.get();
    return file && file->isLoaded() && file->dataSource();
}

LogDataSourcePtr Layer::dataSource() const
{
    const LogFile* file = logFile_.get();
    return file ? file->dataSource() : LogDataSourcePtr();
}

bool Layer::hasData() const
{
    if (!isLoaded())
        return false;
    const LogDataSource::ChannelsState state = dataSource()->channelsState();
    return state && !state->all.empty();
}

void Layer::setCursor(const XPosition& position, bool notify)
{
    cursor_ = position;
    // Without notification the flag is left alone, so a layer that still owes data goes on owing
    // it.
    if (notify)
        cursorDataComplete_ = false;
}

void Layer::reportCursorData(LayerCursorData data)
{
    // Data and flag are in place before the file sends, so a receiver can read them from the
    // layer.
    cursorData_ = std::move(data);
    cursorDataComplete_ = true;
    if (LogFile* file = logFile_.get())
        file->sendCursorData(this);
}

void Layer::setMathLibraries(const MathLibrary& first, const MathLibrary& second)
{
    libraries_[0] = first;
    libraries_[1] = second;
}

korr::String lapLabel(const Layer& layer)
{
    const LogFile* file = layer.logFile();
    const std::int64_t laps = file ? file->lapCount() : 0;
    const std::int32_t index = layer.lapIndex();
    if (index == Layer::kAllLaps || laps == 0)
        return korr::translate("All");
    if (index < 0)
        return korr::translate("???");
    // The order decides in a log of one lap, where index 0 is both first and last and reads "Out".
    // With five laps, 0 is "Out", 4 is "In", and 1 to 3 show their index.
    if (index == 0)
        return korr::translate("Out");
    if (index == laps - 1)
        return korr::translate("In");
    return korr::String(korr::translate("Lap %0")).arg(index);
}

} // namespace lumo
