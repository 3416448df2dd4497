/*
 * Keeps the list of open logs, each a file paired with the layer that shows it, and presents them
 * as the rows of a flat item model. Opening a log appends a pair and starts the load; the file's
 * events then arrive in the handleEvent overloads, which bring derived state such as the track,
 * the math info and the layer context up to date and pass many of the events on to the model's own
 * listeners. The layer set, the global file and the event sender belong to impl_. A row number is
 * a position in open_, so open_ is changed before the row signal that reports the change.
 */
#include "analysis/logdata/LogFileModel.h"

#include "analysis/logdata/LogFileModelImpl.h"
#include "core/foundation/paths/Paths.h"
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
    // The aliasing constructor with an empty owner yields a pointer that tests as non-null but has
    // a use count of 0, so dropping the last copy deletes nothing.
    return std::shared_ptr<const korr::units::UnitsModel>(std::shared_ptr<void>(), &units);
}

} // namespace

// Null units select the program's own unit system. impl_ is built from services_, so services_ has
// to be declared before impl_ in the class: members are initialised in declaration order, whatever
// the order of this list.
LogFileModel::LogFileModel(AnalysisServicesPtr services,
                           std::shared_ptr<const korr::units::UnitsModel> units)
    : services_(servicesOrNone(services)),
      impl_(std::make_unique<LogFileModelImpl>(*this, services_,
                                               units ? std::move(units) : programUnits()))
{}

LogFileModel::~LogFileModel()
{
    for (OpenLog& log : open_)
        log.file->abort();
    impl_.reset();
    for (OpenLog& log : open_) {
        log.file->joinLoader();
        log.file->events().removeListener(this);
    }
}

LayerPtr LogFileModel::openFile(const korr::String& path, LogFile::SourceFactory factory)
{
    OpenLog log;
    log.file = new LogFile(services_, path, &impl_->globalFile());
    log.layer = new Layer(log.file.get(), Layer::kAllLaps);
    if (factory)
        log.file->setSourceFactory(std::move(factory));
    log.file->setLayer(log.layer.get());
    log.file->events().addListener(this);
    // Appending keeps the existing row numbers: with two logs open, the new one becomes row 2.
    open_.push_back(log);
    const int row = static_cast<int>(open_.size()) - 1;
    emitRowsInserted(korr::ModelIndex::root(), row, row);
    emitReset();
    resetRows();
    // Comes last, so that the source factory, the layer, the listener and the row are in place
    // before an event of the load can arrive.
    log.file->load();
    return log.layer;
}

// Copies the entry into taken and erases it; when the file has no row, taken stays untouched. The
// file also leaves recent_, which holds bare pointers and would otherwise keep one to a file that
// may be gone. No row signal is sent here, that is left to the caller.
bool LogFileModel::takeRow(const LogFile* file, OpenLog& taken)
{
    const auto found = std::find_if(open_.begin(), open_.end(),
                                    [file](const OpenLog& log) { return log.file.get() == file; });
    if (found == open_.end())
        return false;
    taken = *found;
    open_.erase(found);
    recent_.erase(std::remove(recent_.begin(), recent_.end(), file), recent_.end());
    return true;
}

bool LogFileModel::closeLayer(Layer* layer)
{
    const auto found = std::find_if(open_.begin(), open_.end(), [layer](const OpenLog& log) {
        return log.layer.get() == layer;
    });
    if (found == open_.end())
        return false;
    const int row = static_cast<int>(found - open_.begin());
    // A copy, because it is needed after the entry has been erased from open_.
    const OpenLog log = *found;
    // The file announces the close; then its row goes.
    log.file->close();
    log.file->events().removeListener(this);
    OpenLog taken;
    // The row is looked up afresh instead of through found, since handlers of the close may have
    // changed open_ and made that iterator invalid. If the row has already gone, no row signals
    // are sent, and the call still returns true.
    if (takeRow(log.file.get(), taken)) {
        emitRowsRemoved(korr::ModelIndex::root(), row, row);
        emitReset();
    }
    return true;
}

void LogFileModel::removeAllLogFiles()
{
    if (open_.empty())
        return;
    // Every loader is told to stop before any is waited for.
    std::vector<OpenLog> removed;
    // Empties open_ at once while removed keeps the entries until the end. Unlike in closeLayer,
    // the rows are therefore gone before the files announce their close. The early return above
    // also prevents a row range of 0 to -1.
    removed.swap(open_);
    for (const OpenLog& log : removed)
        log.file->abort();
    emitRowsRemoved(korr::ModelIndex::root(), 0, static_cast<int>(removed.size()) - 1);
    emitReset();
    for (const OpenLog& log : removed) {
        log.file->close();
        log.file->events().removeListener(this);
        recent_.erase(std::remove(recent_.begin(), recent_.end(), log.file.get()), recent_.end());
    }
    mathInfoChangedNow();
}

int LogFileModel::rowCount(const korr::ModelIndex& parent) const
{
    // The rows have no children, so any parent but the root has 0 rows.
    return parent.isRoot() ? static_cast<int>(open_.size()) : 0;
}

korr::String LogFileModel::text(const korr::ModelIndex& index, int role) const
{
    const std::size_t row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || index.row() < 0 || row >= open_.size())
        return korr::String();
    switch (role) {
    case kShortNameRole:
        return open_[row].file->shortName();
    case kFileNameRole:
        return open_[row].file->fileName();
    default:
        return korr::String();
    }
}

korr::String LogFileModel::resolveName(const korr::String& name) const
{
    if (name.empty() || korr::isAbsolutePath(name) || baseFolder_.empty())
        return name;
    return korr::combinePath(baseFolder_, name);
}

// Compares addresses and never reads through the pointer, so even a pointer to a file that no
// longer exists can be tested.
bool LogFileModel::isOwnLogFile(const LogFile* file) const
{
    if (!file)
        return false;
    if (file == &impl_->globalFile())
        return true;
    return std::any_of(open_.begin(), open_.end(),
                       [file](const OpenLog& log) { return log.file.get() == file; });
}

// The first hit wins: if the main log and another open log both have a channel of this name, the
// main log's channel is returned.
LogChannelPtr LogFileModel::findChannel(const korr::String& name) const
{
    // Each log's own channels first: a log's search would fall back to the
    // global layer, which comes last here.
    const Layers& layers = impl_->layers();
    if (const LogFile* main = layers.mainLogFile()) {
        if (LogChannelPtr channel = main->channelByName(name))
            return channel;
    }
    for (const LayerPtr& layer : layers.all()) {
        if (const LogFile* file = layer->logFile()) {
            if (LogChannelPtr channel = file->channelByName(name))
                return channel;
        }
    }
    for (const OpenLog& log : open_) {
        if (LogChannelPtr channel = log.file->channelByName(name))
            return channel;
    }
    return impl_->globalFile().findChannel(name);
}

// Current file names of all logs are tried before any load name. If the first log was loaded from
// a.qlo but is now called b.qlo, and the second is called a.qlo, a search for a.qlo finds the
// second. An empty name skips both passes and is compared with the global file alone.
LogFile* LogFileModel::findLogFile(const korr::String& name)
{
    const korr::String resolved = resolveName(name);
    if (!resolved.empty()) {
        // isSameFile compares device and inode: a file that cannot be
        // opened is never the same as another.
        for (const OpenLog& log : open_) {
            if (korr::isSameFile(resolveName(log.file->fileName()), resolved))
                return log.file.get();
        }
        for (const OpenLog& log : open_) {
            korr::String loaded = log.file->loadName();
            if (loaded.empty())
                loaded = log.file->path();
            if (korr::isSameFile(resolveName(loaded), resolved))
                return log.file.get();
        }
    }
    LogFile& global = impl_->globalFile();
    if (global.fileName() == name)
        return &global;
    return nullptr;
}

void LogFileModel::relativeName(korr::String& out, const korr::String& name)
{
    // Whole folders only: "/logs" is no base of "/logs2/a.qlo".
    const auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
    const std::size_t length = baseFolder_.wxString::length();
    // With the base "/logs", of length 5, the name "/logs2/a.qlo" has a 2 at index 5 and stays
    // whole. The length comparison must precede the access at that index, because a name equal to
    // the base has no character there.
    const bool inBase = length != 0 && korr::startsWithText(name, baseFolder_) &&
                        (separator(baseFolder_.wxString::at(length - 1)) ||
                         name.wxString::length() == length || separator(name.wxString::at(length)));
    if (inBase)
        out = korr::String(name.wxString::substr(length));
    else
        out = name;
}

LogFile* LogFileModel::logFileAt(std::size_t index) const
{
    return index < open_.size() ? open_[index].file.get() : nullptr;
}

// Chooses the logs that stay active: those in the layers first, without a limit, then earlier
// recent ones until kRecentLogs is reached. Were the limit 4, with three logs in the layers and
// two older ones, only the first of the older two would be kept.
void LogFileModel::updateActiveLogs()
{
    std::vector<LogFile*> keep;
    const auto add = [&keep](LogFile* file) {
        if (file && std::find(keep.begin(), keep.end(), file) == keep.end())
            keep.push_back(file);
    };
    const Layers& layers = impl_->layers();
    add(layers.mainLogFile());
    for (const LayerPtr& layer : layers.all())
        add(layer->logFile());
    for (LogFile* file : recent_) {
        if (keep.size() >= kRecentLogs)
            break;
        if (isOwnLogFile(file) && file != &impl_->globalFile())
            add(file);
    }
    // The new order is main log, layer logs, then older ones, so those at the end are the first to
    // drop out next time.
    recent_ = keep;
    for (const OpenLog& log : open_) {
        const bool active = std::find(keep.begin(), keep.end(), log.file.get()) != keep.end();
        log.file->setActive(active);
    }
    impl_->globalFile().setActive(true);
}

TRange<TimeValue> LogFileModel::currentTimeRange() const
{
    const LogFile* main = impl_->layers().mainLogFile();
    // A main log that is not loaded gives the same empty range as no main log.
    if (!main || !main->isLoaded())
        return {0, 0};
    return {0, main->duration()};
}

std::vector<LogFile*> LogFileModel::recentLogs() const
{
    return recent_;
}

void LogFileModel::addListener(korr::GuardedObject* listener)
{
    impl_->events().addListener(listener);
}

void LogFileModel::removeListener(const korr::GuardedObject* listener)
{
    impl_->events().removeListener(listener);
}

void LogFileModel::selectChannel(const LogChannelPtr& channel)
{
    impl_->events().send(events::ChannelSelected{channel});
}

MathInfoPtr LogFileModel::mathInfo() const
{
    return impl_->mathInfo();
}

// Files already in the caller's list are not added again, so lists can be gathered over several
// calls. The pointers are borrowed.
void LogFileModel::appendLogFiles(std::vector<LogFile*>& files) const
{
    for (const LayerPtr& layer : impl_->layers().all()) {
        LogFile* file = layer->logFile();
        if (file && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
}

void LogFileModel::updateMathDefinition(const LogChannelInfo& description)
{
    impl_->updateMathDefinition(description);
}

void LogFileModel::updateLayerContext()
{
    impl_->updateLayerContext();
}

void LogFileModel::setSplitPoints(const std::vector<LogSplitPoint>& points)
{
    splitPoints_ = points;
    impl_->globalFile().setSplitPoints(points);
    for (const OpenLog& log : open_)
        log.file->setSplitPoints(points);
}

void LogFileModel::setCursorTargets(const std::vector<CursorTarget>& targets)
{
    cursorTargets_ = targets;
    // Must be set before the update, which returns early without it. An empty list passed here
    // counts as set and is handed on.
    cursorTargetsSet_ = true;
    updateCursorTargets();
}

void LogFileModel::updateCursorTargets()
{
    // Until the views lay out targets there is nothing to hand on, and an
    // empty hand-over would ask every log for a cursor nobody set.
    if (!cursorTargetsSet_)
        return;
    impl_->globalFile().setCursorTargets(cursorTargets_);
    for (const OpenLog& log : open_)
        log.file->setCursorTargets(cursorTargets_);
}

void LogFileModel::updateCursorTargets(LogFile& file)
{
    if (cursorTargetsSet_)
        file.setCursorTargets(cursorTargets_);
}

void LogFileModel::mathInfoChangedNow()
{
    // Marked first, so that whatever mathInfoChanged sets off finds the old info already stale.
    impl_->markMathInfoStale();
    mathInfoChanged();
}

void LogFileModel::handleEvent(const events::LogLoaded& event)
{
    // A load of the global file ends here. Other loads are not sent on by this handler;
    // onLogLoaded takes the event over.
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

void LogFileModel::handleEvent(const events::DistanceScaleChanged& event)
{
    // Range and unit are updated before the track is recalculated and the event sent, so listeners
    // meet the new scale.
    impl_->updateDistanceRange();
    impl_->updateDistanceUnit();
    if (impl_->track() && impl_->track()->params.autoRecalculate)
        impl_->calculateTrack();
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::CursorData& event)
{
    impl_->onCursorData(event);
}

void LogFileModel::handleEvent(const events::LapDataChanged& event)
{
    impl_->onLapDataChanged(event.log.get());
    impl_->events().send(event);
    mathInfoChangedNow();
}

void LogFileModel::handleEvent(const events::ChannelChanged& event)
{
    // This event comes once per channel, so the math info is only marked stale, without a
    // mathInfoChanged call for each one.
    impl_->markMathInfoStale();
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::ChannelsChanged& event)
{
    if (impl_->track() && impl_->track()->params.autoRecalculate)
        impl_->calculateTrack();
    resetRows();
    mathInfoChangedNow();
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::PeakDataChanged& event)
{
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::BaseUnitsChanged& event)
{
    mathInfoChangedNow();
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::LimitsChanged& event)
{
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::OffsetsChanged& event)
{
    // Targets, layer context and math info are renewed before the send, so a listener does not
    // react to the new offsets with old state.
    updateCursorTargets();
    impl_->updateLayerContext();
    mathInfoChangedNow();
    impl_->events().send(event);
}

void LogFileModel::handleEvent(const events::LogFileRenamed& event)
{
    impl_->onLogFileRenamed(event);
    impl_->events().send(event);
}

void LogFileModel::refreshLayerRows()
{
    // Counted before rowsRefreshed runs, so code called from there already sees the new count. The
    // flag is true for layer rows and false for channel rows.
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
    // Taken by value and moved, so a caller that gives up its vector avoids a copy. No event is
    // sent from here.
    trackPoints_ = std::move(points);
}

} // namespace lumo
