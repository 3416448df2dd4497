/*
 * Keeps the shared cursor, distance axis, math information and track in step with the set of
 * active layers. The model passes it the events of the logs, while the layer set reports its own
 * changes straight to handleEvent; both paths first update the state here, call back into the
 * model for rows and active logs, and then send the event on through events_. A cursor move puts
 * the layers with data in owing_, and onCursorData takes them off again until CursorDataAll can go
 * out. Math information is rebuilt on demand when marked stale. Tracks are computed by a
 * TrackCreator, whose signal brings the result back to onTrackCreated.
 */
#include "analysis/logdata/LogFileModelImpl.h"

#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogFileModel.h"
#include "core/foundation/paths/Paths.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitRef.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace lumo {

namespace {

std::vector<korr::String> names(std::initializer_list<const wchar_t*> list)
{
    std::vector<korr::String> result;
    for (const wchar_t* name : list)
        result.emplace_back(name);
    return result;
}

} // namespace

// Each list holds alternative names for one quantity, as loggers spell them differently. A
// spelling added to the distance list changes which channel distanceChannelOf picks, and with it
// the distance axis.
LogFileModelChannelNames::LogFileModelChannelNames()
    : distance(names({L"Distance"})),
      speed(names({L"Ground Speed", L"Road Speed", L"GPS Speed", L"GPS_Speed", L"GPS Ground Speed",
                   L"GroundSpeed", L"LF Wheel Speed", L"RF Wheel Speed", L"LF Wheel Spd",
                   L"RF Wheel Spd"})),
      latitude(names({L"GPS Latitude", L"GPS_Latitude", L"GPSi Latitude", L"GPSi_Latitude",
                      L"Latitude", L"Lat"})),
      longitude(names({L"GPS Longitude", L"GPS_Longitude", L"GPSi Longitude", L"GPSi_Longitude",
                       L"Longitude", L"Lon"})),
      gpsValid(names({L"GPS Valid", L"GPS Fix", L"GPS_Valid", L"GPSi SatellitesInUse",
                      L"GPSi_SatellitesInUse"})),
      angleUnit(L"deg")
{}

// services_ must be declared before globalFile_ in the class, because the global file is built
// from the member and not from the argument. The model is only stored here: its pointer to this
// object is not set until the constructor returns, so nothing in the body may go through
// model_.impl(). The listener is added last, as the handler for layer changes uses the global
// file.
LogFileModelImpl::LogFileModelImpl(LogFileModel& model, AnalysisServicesPtr services,
                                   std::shared_ptr<const korr::units::UnitsModel> units)
    : model_(model), services_(servicesOrNone(services)), globalFile_(new LogFile(services_)),
      units_(std::move(units)), distanceUnit_(L"m")
{
    globalFile_->setUpGlobalLayer();
    globalFile_->load();
    layers_.events().addListener(this);
}

// The layer set is detached first, so that no layer event reaches a half-destroyed object. The
// global loader is told to abort before the creator is stopped and is joined last, which lets it
// wind down in the meantime. The creator exists only once a track has been requested.
LogFileModelImpl::~LogFileModelImpl()
{
    layers_.events().removeListener(this);
    globalFile_->abort();
    if (creator_)
        creator_->stop();
    globalFile_->joinLoader();
}

// Compares the names exactly and answers the first match in layer order, so of two layers with the
// same name the later one is not found.
Layer* LogFileModelImpl::findLayer(const korr::String& name) const
{
    for (const LayerPtr& layer : layers_.all()) {
        if (layer->name() == name)
            return layer.get();
    }
    return nullptr;
}

// ---- Math information ----

MathInfoPtr LogFileModelImpl::mathInfo()
{
    if (mathInfoStale_ || !mathInfo_) {
        // Cleared before the build, not after it: a change that marks the information stale while
        // it is being built then leads to another build instead of being lost.
        mathInfoStale_ = false;
        korr::RCPtr<MathInfo> built(new MathInfo(units_, {}, &libraries_[0], &services_->math));
        std::vector<const LogFile*> files;
        for (std::size_t row = 0; row < model_.logFileCount(); ++row) {
            const LogFile* file = model_.logFileAt(row);
            if (file && file->isLoaded())
                files.push_back(file);
        }
        // The global file is added last and without the loaded test, so its channels are described
        // after those of the rows.
        files.push_back(globalFile_.get());
        for (const LogFile* file : files)
            addChannelDescriptions(*built, *file);
        mathInfo_ = MathInfoPtr(built.get());
        // Only loaded layers of the set and the global file are handed the result here. A loaded
        // row outside the set has still contributed its channels above.
        for (const LayerPtr& layer : layers_.all()) {
            if (layer->isLoaded())
                layer->setMathInfo(mathInfo_);
        }
        globalFile_->setMathInfo(mathInfo_);
    }
    return mathInfo_;
}

// ---- Events of the open logs ----

void LogFileModelImpl::onLogLoaded(const events::LogLoaded& event)
{
    // A failed load skips the whole block below but still refreshes the rows, the active logs and
    // the distance range, and the listeners still get the event.
    Layer* layer = event.layer.get();
    bool recalculate = false;
    if (layer && event.success) {
        // A reload takes the layer out and adds it again. The cursor, split points and math sets
        // were handed over at the first load and are not repeated.
        if (!event.firstLoad)
            layers_.removeLayer(layer);
        layers_.addLoadedLayer(layer);
        const korr::String name = layer->name();
        if (event.firstLoad) {
            layer->setCursor(cursor_, false);
            if (track_) {
                // A track that recalculates itself, or has no points yet, is computed again only
                // if it is already bound to this layer. A finished track with that setting off is
                // bound by name: if it names "a" and log "a" loads, the layer is attached and the
                // track recalculated, while log "b" changes nothing.
                if (track_->params.autoRecalculate || track_->points.empty()) {
                    recalculate = track_->layer.get() == layer;
                } else if (findLayer(track_->params.layerName) == layer) {
                    track_->layer = layer;
                    track_->params.layerName = name;
                    recalculate = true;
                }
                layer->setTrackSettings(track_->params.layerList);
            }
            layer->setMathLibraries(libraries_[0], libraries_[1]);
            // Only a log that loaded gets the cursor request, the split
            // points and the math sets.
            if (LogFile* file = layer->logFile()) {
                file->setCursor(cursor_, false);
                if (!model_.splitPoints().empty())
                    file->setSplitPoints(model_.splitPoints());
                model_.updateCursorTargets(*file);
                file->setMathSet1(libraries_[0]);
                file->setMathSet2(libraries_[1]);
            }
            // A main layer requested before its log was loaded is matched by name and the request
            // is then dropped, so that a later load of the same name does not switch the main
            // layer again.
            if (!pendingMainLayer_.empty() && name == pendingMainLayer_) {
                layers_.makeMainLayer(layer);
                pendingMainLayer_.clear();
            }
        } else if (!pendingMainLayer_.empty() && name == pendingMainLayer_) {
            pendingMainLayer_.clear();
        }
    }
    model_.refreshLayerRows();
    // Also after a failed load: the log may have to leave the active ones.
    model_.updateActiveLogs();
    updateDistanceRange();
    if (recalculate)
        calculateTrack();
    // Sent last, so that listeners find the layer set, rows and distance range already updated.
    events_.send(event);
}

void LogFileModelImpl::onLogClosed(const events::LogClosed& event)
{
    Layer* layer = event.layer.get();
    if (layer) {
        // Must come before calculateTrack below, which looks the layer up by name: a layer still
        // in the set could be chosen as the track's source again.
        layers_.removeLayer(layer);
        // A closed layer delivers no more cursor values; left in the list, it would keep owing_
        // from ever becoming empty.
        owing_.erase(std::remove(owing_.begin(), owing_.end(), LayerPtr(layer)), owing_.end());
        if (track_ && track_->layer.get() == layer) {
            if (track_->params.autoRecalculate) {
                // The replacement keeps the parameters and sectors but drops the points and the
                // layer. Anyone still holding the old Track object sees it unchanged.
                korr::RCPtr<Track> fresh(new Track(track_->params));
                fresh->sectors = track_->sectors;
                track_ = fresh;
            } else {
                track_->layer.reset();
            }
        }
        if (!pendingMainLayer_.empty() && layer->name() == pendingMainLayer_)
            pendingMainLayer_.clear();
    }
    // A computation still running may be reading the closed log, which goes
    // once this event is through: it ends here (the creator's thread starts
    // again with the next request).
    if (creator_)
        creator_->stop();
    calculateTrack();
    events_.send(event);
}

void LogFileModelImpl::onCursorData(const events::CursorData& event)
{
    Layer* layer = event.layer.get();
    // Values count as delivered when the layer has completed them, or when it is its log's own
    // layer and the log has computed a position with a time. A null layer never counts.
    bool delivered = layer && layer->hasCompletedCursorData();
    XPosition computed;
    if (layer && !delivered) {
        if (LogFile* file = layer->logFile(); file && file->layer() == layer) {
            computed = file->cursorData(&delivered);
            delivered = delivered && computed.hasTime();
        }
    }
    if (layer && layer == layers_.mainLayer()) {
        mainCursorData_ = layer->cursorData();
        // The log finished before the layer did, so its position replaces the layer's unfinished
        // one; the other cursor data stay the layer's.
        if (!layer->hasCompletedCursorData() && delivered)
            mainCursorData_.position = computed;
    }
    events_.send(event);
    if (!delivered)
        return;
    // With three layers owing, their deliveries shrink the list from 3 to 2, 1 and 0, and only the
    // last sends CursorDataAll. A repeated delivery finds no entry and returns, so it cannot
    // announce completion twice.
    const auto found = std::find(owing_.begin(), owing_.end(), LayerPtr(layer));
    if (found == owing_.end())
        return;
    owing_.erase(found);
    if (owing_.empty())
        events_.send(events::CursorDataAll{false});
}

void LogFileModelImpl::onLapDataChanged(const LogFile* log)
{
    const std::vector<LayerPtr>& all = layers_.all();
    if (std::any_of(all.begin(), all.end(),
                    [log](const LayerPtr& layer) { return layer->refersTo(log); }))
        layers_.rebuild();
}

void LogFileModelImpl::onLogFileRenamed(const events::LogFileRenamed& event)
{
    if (!event.log)
        return;
    // The old name is cut down to its file name because the names kept here carry no folder. The
    // log already answers with its new name.
    const korr::String oldName = korr::fileName(event.oldName);
    const korr::String newName = event.log->name();
    if (!pendingMainLayer_.empty() && pendingMainLayer_ == oldName)
        pendingMainLayer_ = newName;
    if (track_ && track_->params.layerName == oldName)
        track_->params.layerName = newName;
}

void LogFileModelImpl::handleEvent(const events::LayersChanged& event)
{
    // The listeners come last: by then the active logs, distance range, cursor targets and global
    // file's layer context all match the new set.
    model_.refreshLayerRows();
    model_.updateActiveLogs();
    updateDistanceRange();
    model_.updateCursorTargets();
    updateLayerContext();
    model_.refreshChannelRows();
    events_.send(event);
}

void LogFileModelImpl::updateMathDefinition(const LogChannelInfo& description)
{
    // Without a definition of that identity the set stays as it is.
    libraries_[1].updateChannel(description);
    mathInfoStale_ = true;
    for (std::size_t row = 0; row < model_.logFileCount(); ++row) {
        // A row that is not loaded can be skipped, since onLogLoaded hands it both sets when its
        // first load succeeds.
        LogFile* file = model_.logFileAt(row);
        if (!file || !file->isLoaded())
            continue;
        file->setMathSet2(libraries_[1]);
        if (Layer* layer = file->layer())
            layer->setMathLibraries(libraries_[0], libraries_[1]);
    }
    globalFile_->setMathSet2(libraries_[1]);
    updateLayerContext();
}

void LogFileModelImpl::updateLayerContext()
{
    // Layers not yet loaded leave no gap: with the second of three still loading, the first and
    // third become entries 0 and 1. An entry's index is therefore not a layer index.
    std::vector<LayerEntry> entries;
    for (const LayerPtr& layer : layers_.all()) {
        if (!layer->isLoaded())
            continue;
        LayerEntry entry(layer->dataSource());
        entry.reference.time = layer->start();
        entry.reference.timeOffset = layer->timeOffset();
        entry.reference.distanceOffset = layer->distanceOffset();
        entries.push_back(std::move(entry));
    }
    globalFile_->setLayers(entries, layerAlignment());
}

void LogFileModelImpl::handleEvent(const events::LayerConfigChanged& event)
{
    events_.send(event);
}

// ---- Cursor and distance axis ----

// A position set in the alignment's own kind gets its other coordinate; one
// of the other kind is rebuilt in the alignment's kind, keeping the
// coordinate it was given (the header has the whole rule).
bool LogFileModelImpl::setCursor(const XPosition& position)
{
    XPosition result = position;
    if (position.isTime()) {
        const double distance = distanceAtTime(position.time);
        if (!distanceAxis_) {
            result.setDistance(distance);
        } else {
            result = XPosition::fromDistance(distance);
            result.setTime(position.time);
        }
    } else {
        const TimeValue time = timeAtDistance(position.distance);
        if (distanceAxis_) {
            result.setTime(time);
        } else {
            // On a time axis, a cursor given as distance 500 becomes a time position at the mapped
            // time but keeps exactly 500, rather than a distance mapped back from that time.
            result = XPosition::fromTime(time);
            result.setDistance(position.distance);
        }
    }
    // An unchanged position asks for nothing and sends nothing, yet the return value still tells
    // whether earlier requests are outstanding.
    if (!(result == cursor_)) {
        cursor_ = result;
        for (const LayerPtr& layer : layers_.all()) {
            layer->setCursor(result, true);
            // Layers without data would never answer, so they are not waited for. The second test
            // keeps a layer from being listed twice when the cursor moves again before it has
            // answered.
            if (layer->hasData() && !owesCursorData(layer.get()))
                owing_.push_back(layer);
        }
        // Every row's log computes its cursor values anew.
        for (std::size_t row = 0; row < model_.logFileCount(); ++row) {
            if (LogFile* file = model_.logFileAt(row))
                file->setCursor(result, true);
        }
        // The global file computes its targets' values at the cursor too.
        globalFile_->setCursor(result);
        globalFile_->setCursor(result, true);
        events_.send(events::CursorChanged{result});
    }
    return !owing_.empty();
}

bool LogFileModelImpl::owesCursorData(const Layer* layer) const
{
    return std::any_of(owing_.begin(), owing_.end(),
                       [layer](const LayerPtr& owing) { return owing.get() == layer; });
}

LayerAlignment LogFileModelImpl::mainAlignment() const
{
    const Layer* main = layers_.mainLayer();
    return main ? main->alignment() : LayerAlignment();
}

double LogFileModelImpl::distanceAtTime(TimeValue time)
{
    // The map holds the main layer's distance channel as of the last updateDistanceRange, which is
    // why both conversions use the main layer's alignment.
    return map_.distanceFromAlignment(time, mainAlignment());
}

TimeValue LogFileModelImpl::timeAtDistance(double distance)
{
    return map_.timeFromAlignment(mainAlignment(), distance);
}

LogChannelPtr LogFileModelImpl::distanceChannelOf(const Layer& layer) const
{
    const LogDataSourcePtr source = layer.dataSource();
    if (!source)
        return LogChannelPtr();
    // A channel with one of the known names wins over the one the source itself regards as its
    // distance channel.
    if (LogChannelPtr named = source->channelByAnyName(names_.distance))
        return named;
    return source->distanceChannel();
}

void LogFileModelImpl::updateDistanceRange()
{
    Layer* main = layers_.mainLayer();
    // Without a main layer that has data, the previous channel and range stay in place.
    if (main && main->hasData()) {
        const LogChannelPtr channel = distanceChannelOf(*main);
        if (channel != map_.channel())
            map_.setChannel(channel);
        const double first = map_.distanceAt(0);
        const double last = map_.distanceAt(main->end());
        // Distance may run backwards: 1200 at the start and 300 at the end give the range 300 to
        // 1200.
        distanceRange_ = {std::min(first, last), std::max(first, last)};
    }
    updateDistanceUnit();
}

const korr::units::UnitsModel& LogFileModelImpl::unitsModel() const
{
    if (units_)
        return *units_;
    return korr::units::UnitSystem::instance();
}

void LogFileModelImpl::updateDistanceUnit()
{
    korr::String unit;
    if (const LogChannelPtr channel = map_.channel()) {
        if (const LogChannelInfoPtr info = channel->description())
            unit = info->unitForValues().unit;
    }
    distanceUnit_ = unit.empty() ? korr::String(L"m") : unit;
    // Reset before the lookups, so that an early return or a failed conversion does not leave the
    // scale of a previous channel behind.
    distanceScale_ = korr::units::LinearConversion();
    if (!units_)
        return;
    const korr::String quantityId(L"distance");
    const korr::units::UnitQuantity* quantity = units_->quantity(quantityId);
    if (!quantity || quantity->preferredUnit.empty())
        return;
    try {
        if (const auto conversion =
                units_->findConversion(korr::units::UnitRef(distanceUnit_, quantityId),
                                       korr::units::UnitRef(quantity->preferredUnit, quantityId)))
            distanceScale_ = *conversion;
    } catch (const korr::Exception&) {
        // A broken unit graph leaves the distances as the channel has them.
    }
}

// ---- Track ----

void LogFileModelImpl::calculateTrack()
{
    if (!track_)
        return;
    if (!creator_) {
        creator_ = std::make_unique<TrackCreator>();
        creator_->trackReady.connect(this, &LogFileModelImpl::onTrackCreated);
    }
    // The bound layer is preferred and the name is the fallback. If neither gives a log, the job
    // is still requested, with a null log.
    Layer* layer = track_->layer.get();
    if (!layer)
        layer = findLayer(track_->params.layerName);
    LogFile* log = layer ? layer->logFile() : nullptr;
    creator_->request(std::make_unique<TrackJob>(track_->params, log));
    // errorText doubles as the progress text. A successful result replaces the whole track and the
    // text with it; a failure overwrites it.
    track_->errorText = korr::translate("Calculating Track...");
    events_.send(events::TrackChanged{});
}

void LogFileModelImpl::setTrackSectors(std::vector<TrackSector> sectors)
{
    // Sectors can be set before any track exists; a track with default parameters is made to hold
    // them.
    if (!track_)
        track_ = korr::RCPtr<Track>(new Track(TrackParams{}));
    track_->sectors = std::move(sectors);
    std::vector<LogSplitPoint> points;
    points.reserve(track_->sectors.size());
    for (const TrackSector& sector : track_->sectors)
        points.push_back({sector.distance, sector.name});
    model_.setSplitPoints(points);
    events_.send(events::TrackChanged{});
}

void LogFileModelImpl::onTrackCreated()
{
    korr::RCPtr<Track> created = creator_ ? creator_->lastTrack() : korr::RCPtr<Track>();
    if (created) {
        if (!created->layer)
            created->layer = findLayer(created->params.layerName);
        // Sectors belong to the current track, not to the computation, and would be lost with the
        // old object if they were not carried over.
        if (track_)
            created->sectors = track_->sectors;
        track_ = created;
        model_.setTrackPoints(track_->points);
        events_.send(events::TrackChanged{});
    } else if (track_) {
        // The views show the track's state: they learn of the failure too.
        track_->errorText = korr::translate("Failed to create track");
        events_.send(events::TrackChanged{});
    }
}

} // namespace lumo
