/*
 * Serves samples, times and channel descriptions from one ITLog reader. Methods that need a
 * position in the file take the read lock, check that a file is open, borrow a view through
 * ViewLease, seek it and read from it, so concurrent reads do not share a cursor. Open, close and
 * export act on the reader itself.
 */
#include "analysis/logdata/LogDataSourceITLog.h"

#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

namespace lumo {

namespace {

using WriteLock = korr::RwMutex::WriteLock;
using ReadLock = korr::RwMutex::ReadLock;

} // namespace

// A view of the cache, attached to the reader, for the length of one read.
class LogDataSourceITLog::ViewLease
{
public:
    explicit ViewLease(LogDataSourceITLog& source)
        : source_(source), view_(source.views_.acquire(source.viewLock_))
    {
        view_->attach(source.reader_);
    }
    ~ViewLease() { source_.views_.release(view_, source_.viewLock_); }
    // A copy would give the same view back to the cache twice.
    ViewLease(const ViewLease&) = delete;
    ViewLease& operator=(const ViewLease&) = delete;

    ITLogView& operator*() const { return *view_; }
    ITLogView* operator->() const { return view_; }

private:
    LogDataSourceITLog& source_;
    ITLogView* view_;
};

LogDataSourceITLog::LogDataSourceITLog(LogDataSourceHost* host, AnalysisServicesPtr services)
    : LogDataSource(host, std::move(services))
{}

LogDataSourceITLog::~LogDataSourceITLog() = default;

bool LogDataSourceITLog::saveAs(korr::String* error, const korr::String&)
{
    if (error)
        *error = korr::translate("Cannot save ITLog files.");
    return false;
}

std::int64_t LogDataSourceITLog::readSamples(std::int32_t channel, SampleBlock& block,
                                             std::int64_t& nextIndex)
{
    ReadLock lock(this->lock());
    // The sign is tested before the cast, which would turn -1 into the largest size_t.
    if (!isOpen() || channel < 0 || static_cast<std::size_t>(channel) >= reader_.channelCount())
        return 0;
    // Declared after the lock and so destroyed before it: the view goes back to the cache while
    // the read lock is still held.
    ViewLease view(*this);
    view->seek(block.firstIndex > 0 ? static_cast<std::uint64_t>(block.firstIndex) : 0);
    const std::uint32_t read = view->readSamples(static_cast<std::uint32_t>(channel), block);
    nextIndex = static_cast<std::int64_t>(view->currentIndex());
    return read;
}

void LogDataSourceITLog::readChannels(ChannelRead* reads, std::size_t count)
{
    ReadLock lock(this->lock());
    // Zeroed before the open check, so a request that is skipped below, for a missing block or an
    // unknown channel, also reports 0 samples. Its nextIndex is not touched.
    for (std::size_t i = 0; i < count; ++i)
        reads[i].read = 0;
    if (!isOpen())
        return;
    const auto valid = [this](const ChannelRead& read) {
        return read.block && read.channel >= 0 &&
               static_cast<std::size_t>(read.channel) < reader_.channelCount();
    };
    const auto firstOf = [](const ChannelRead& read) {
        return read.block->firstIndex > 0 ? static_cast<std::uint64_t>(read.block->firstIndex) : 0;
    };
    ViewLease view(*this);
    std::vector<std::uint8_t> done(count, 0);
    std::vector<ITLogView::ColumnRead> columns;
    // of[c] is the position in reads of the request behind columns[c]. First indexes 0, 500 and 0
    // give one pass for requests 0 and 2, then a second pass for request 1.
    std::vector<std::size_t> of;
    for (std::size_t i = 0; i < count; ++i) {
        if (done[i] || !valid(reads[i]))
            continue;
        // Every request from the same first index joins this pass.
        const std::uint64_t first = firstOf(reads[i]);
        columns.clear();
        of.clear();
        // Starts at i because the valid requests before it are already done.
        for (std::size_t j = i; j < count; ++j) {
            if (done[j] || !valid(reads[j]) || firstOf(reads[j]) != first)
                continue;
            done[j] = 1;
            columns.push_back({static_cast<std::uint32_t>(reads[j].channel), reads[j].block, 0});
            of.push_back(j);
        }
        view->seek(first);
        // Taken before the read, as the common start of the pass. Each column adds its own count:
        // from 500, columns that return 100 and 40 samples get the next indexes 600 and 540.
        const auto at = static_cast<std::int64_t>(view->currentIndex());
        view->readColumns(columns.data(), columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            ChannelRead& read = reads[of[c]];
            read.read = columns[c].read;
            read.nextIndex = at + columns[c].read;
        }
    }
}

bool LogDataSourceITLog::indexAtTime(std::int32_t, TimeValue time, std::int64_t& index)
{
    ReadLock lock(this->lock());
    if (!isOpen())
        return false;
    ViewLease view(*this);
    view->seekTime(std::max<TimeValue>(time, 0));
    index = static_cast<std::int64_t>(view->currentIndex());
    return true;
}

void LogDataSourceITLog::timeAtIndex(TimeValue& time, std::int32_t, std::int64_t index)
{
    ReadLock lock(this->lock());
    time = 0;
    if (!isOpen())
        return;
    ViewLease view(*this);
    view->seek(index > 0 ? static_cast<std::uint64_t>(index) : 0);
    time = view->currentTime();
}

// Leaves locking to the caller: channelEndTime calls it under the read lock, logInfo without one.
TimeValue LogDataSourceITLog::endTimeUnlocked() const
{
    return isOpen() && reader_.isOpen() ? reader_.lastTime() : 0;
}

void LogDataSourceITLog::channelEndTime(TimeValue& time, LogChannel*)
{
    ReadLock lock(this->lock());
    time = endTimeUnlocked();
}

void LogDataSourceITLog::loggerSetup(korr::RCPtr<LoggerSetup>&)
{
    throw korr::Exception(korr::String("Not supported for this log file type."));
}

bool LogDataSourceITLog::exportRange(const LogExportRequest& request,
                                     const ExportProgress& progress,
                                     std::atomic<std::uint8_t>* continueFlag)
{
    WriteLock lock(this->lock());
    return reader_.exportRange(request, progress, continueFlag);
}

void LogDataSourceITLog::defaultExtension(korr::String& out)
{
    ReadLock lock(this->lock());
    if (!reader_.isOpen() || reader_.path().empty()) {
        out = korr::String(".itlog");
        return;
    }
    out = korr::fileExtension(korr::fileName(reader_.path()));
}

bool LogDataSourceITLog::open(const korr::String& fileName, korr::String* error,
                              ChannelsStateImpl& state)
{
    clearReadyOnReopen();
    // Free views may still be attached to the reader's previous file, so they go before it opens
    // another.
    views_.dropFree();
    // The reader reports failure by returning false or by throwing. Both ways close it again
    // before the error is filled in, so a failed open does not leave a half-open file.
    try {
        reader_.setUnitsModel(host() ? host()->unitsModel() : nullptr);
        if (!reader_.open(fileName)) {
            reader_.close();
            if (error)
                *error = korr::translate("Failed to open file");
            return false;
        }
        // ITLog files carry no markers.
        publishMarkersLocked({});
        setDefaultMarkerKindsLocked(kMarkerKind);
        // Comes last, when the reader, the marker list and the default marker kinds are in place;
        // a failure above does not get this far.
        finishOpen(state);
        return true;
    } catch (const korr::Exception& failure) {
        reader_.close();
        if (error)
            *error = failure.message();
    } catch (const std::exception& failure) {
        reader_.close();
        if (error)
            *error = korr::String::fromUtf8(failure.what());
    }
    return false;
}

void LogDataSourceITLog::close()
{
    views_.dropFree();
    reader_.close();
}

void LogDataSourceITLog::logInfo(LogInfo& info)
{
    // Clamped before the narrowing cast, so that a huge count cannot turn negative.
    info.channelCount = static_cast<std::int32_t>(
        std::min<std::size_t>(reader_.channelCount(), std::numeric_limits<std::int32_t>::max()));
    info.duration = endTimeUnlocked();
    info.lapSource = defaultMarkerKind();
}

void LogDataSourceITLog::channelInfo(LogChannelInfoPtr& out, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= reader_.channelCount()) {
        out.reset();
        return;
    }
    out = reader_.channels()[static_cast<std::size_t>(index)]->cloneWithSensor();
}

} // namespace lumo
