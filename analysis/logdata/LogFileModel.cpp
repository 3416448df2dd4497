#include "analysis/logdata/LogFileModel.h"

#include "analysis/logdata/LogFileModelImpl.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <utility>

namespace lumo {

namespace {

std::shared_ptr<const korr::units::UnitsModel> programUnits()
{
    // The unit system lives as long as the program: a reference without a
    // count.
    const korr::units::UnitsModel& units = korr::units::UnitSystem::instance();
    return std::shared_ptr<const korr::units::UnitsModel>(std::shared_ptr<void>(), &units);
}

} // namespace

LogFileModel::LogFileModel(std::shared_ptr<const korr::units::UnitsModel> units)
    : impl_(std::make_unique<LogFileModelImpl>(*this, units ? std::move(units) : programUnits()))
{}

LogFileModel::~LogFileModel()
{
    impl_.reset();
    for (OpenLog& log : open_)
        log.file->events().removeListener(this);
}

LayerPtr LogFileModel::openFile(const korr::String& path, LogFile::SourceFactory factory)
{
    OpenLog log;
    log.file = new LogFile(path);
    log.layer = new Layer(log.file.get(), Layer::kAllLaps);
    if (factory)
        log.file->setSourceFactory(std::move(factory));
    log.file->setLayer(log.layer.get());
    log.file->events().addListener(this);
    open_.push_back(log);
    log.file->load();
    return log.layer;
}

bool LogFileModel::closeLayer(Layer* layer)
{
    const auto found = std::find_if(open_.begin(), open_.end(), [layer](const OpenLog& log) {
        return log.layer.get() == layer;
    });
    if (found == open_.end())
        return false;
    const OpenLog log = *found;
    // The file announces the close; then it goes.
    log.file->close();
    log.file->events().removeListener(this);
    open_.erase(std::find_if(open_.begin(), open_.end(),
                             [layer](const OpenLog& entry) { return entry.layer.get() == layer; }));
    return true;
}

void LogFileModel::closeAll()
{
    while (!open_.empty())
        closeLayer(open_.back().layer.get());
}

void LogFileModel::addListener(korr::GuardedObject* listener)
{
    impl_->events().addListener(listener);
}

void LogFileModel::removeListener(const korr::GuardedObject* listener)
{
    impl_->events().removeListener(listener);
}

void LogFileModel::handleEvent(const events::LogLoaded& event)
{
    if (event.log && event.log->isGlobal())
        return;
    impl_->markMathInfoStale();
    impl_->onLogLoaded(event);
}

void LogFileModel::handleEvent(const events::LogClosed& event)
{
    impl_->markMathInfoStale();
    impl_->onLogClosed(event);
}

void LogFileModel::handleEvent(const events::CursorData& event)
{
    impl_->onCursorData(event);
}

void LogFileModel::handleEvent(const events::ChannelsChanged&)
{
    if (impl_->track() && impl_->track()->params.autoRecalculate)
        impl_->calculateTrack();
    impl_->markMathInfoStale();
    resetRows();
}

void LogFileModel::handleEvent(const events::DistanceScaleChanged&)
{
    impl_->updateDistanceRange();
    impl_->updateDistanceUnit();
    if (impl_->track() && impl_->track()->params.autoRecalculate)
        impl_->calculateTrack();
}

void LogFileModel::refreshLayerRows()
{
    ++layerRefreshes_;
    rowsRefreshed(true);
}

void LogFileModel::refreshChannelRows()
{
    ++channelRefreshes_;
    rowsRefreshed(false);
}

void LogFileModel::resetRows()
{
    refreshLayerRows();
    refreshChannelRows();
}

void LogFileModel::setTrackPoints(std::vector<TrackPoint> points)
{
    trackPoints_ = std::move(points);
}

} // namespace lumo
