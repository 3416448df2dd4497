/*
 * Opens a log, reads its header, turns the descriptors into channel descriptions and works out
 * where the records and their two time words lie. The order inside load matters: the header gives
 * the time indexes, these give the offsets and the record size, and only then can recordTime and
 * buildTimeIndex read records. Views later get their memory through mapView, which shares file_,
 * mapped_ and whole_ with close and buildTimeIndex under lock_. Closing and loading both raise
 * generation_, which tells a view that its pointers are stale.
 */
#include "analysis/logs/ITLogFileReader.h"

#include "analysis/logs/ITLogExtractor.h"
#include "analysis/logs/LogRate.h"
#include "core/foundation/base/WinApiException.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitRef.h"
#include "platform/errors/WinError.h"

#include <cstring>
#include <stdexcept>

namespace lumo {

namespace {} // namespace

ITLogFileReader::ITLogFileReader()
    : granularity_(korr::MemoryMappedFile::allocationGranularity()),
      header_(std::make_unique<ITLogHeader>())
{}

ITLogFileReader::~ITLogFileReader()
{
    // An exception that left the destructor would end the process, so errors of the close are
    // dropped.
    try {
        close();
    } catch (...) {
    }
}

void ITLogFileReader::setUnitsModel(std::shared_ptr<const korr::units::UnitsModel> model)
{
    // parseChannelName uses the model while a file loads, so a model set later leaves the channels
    // already made as they are.
    unitsModel_ = std::move(model);
}

bool ITLogFileReader::open(const korr::String& path)
{
    close();
    load(path);
    // Set last: when load throws, the path stays empty, as close left it.
    path_ = path;
    return true;
}

void ITLogFileReader::close()
{
    {
        // mapView reads these members under the same lock. Closing the mapping ends every window
        // handed out, so whole_ must not outlive it, and the new generation makes ITLogView::cover
        // ask for its window again.
        korr::CriticalSection::ScopedLock hold(lock_);
        file_.close();
        mapped_ = false;
        whole_ = nullptr;
        ++generation_;
    }
    path_.clear();
    channels_.clear();
    bigEndian_ = false;
    swap_ = false;
    firstTime_ = 0;
    lastTime_ = 0;
    dataStart_ = 0;
    fileSize_ = 0;
    recordCount_ = 0;
    recordSize_ = 0;
    timeHighIndex_ = kITLogNoChannel;
    timeLowIndex_ = kITLogNoChannel;
    timeHighOffset_ = 0;
    timeLowOffset_ = 0;
    timeIndex_.clear();
    indexStep_ = 0;
}

void ITLogFileReader::load(const korr::String& path)
{
    channels_.clear();
    file_.close();
    file_.stream().open(path, korr::TFileStream::ModeRead);
    ++generation_;
    header_ = std::make_unique<ITLogHeader>();

    korr::TFileStream& stream = file_.stream();
    stream.seek(0, korr::TStream::FromStart);
    header_->read(stream);
    dataStart_ = stream.position();
    fileSize_ = stream.size();

    bigEndian_ = header_->bigEndian;
    swap_ = bigEndian_ != kHostBigEndian;
    timeHighIndex_ = header_->timeHighIndex;
    timeLowIndex_ = header_->timeLowIndex;

    for (std::size_t i = 0; i < header_->channels.size(); ++i) {
        const ITLogChannelDescriptor& descriptor = header_->channels[i];
        LogChannelInfoPtr channel = LogChannelInfo::create();
        channel->name = korr::String::fromUtf8(descriptor.text);
        parseChannelName(*channel);
        channel->setRate(LogRate(LogRate::Variable, korr::RationalS64{1, 1}));
        channel->rawField.setRawType(descriptor.valueType);
        channel->rawField.byteCount = descriptor.size;
        if (bigEndian_)
            channel->flags |= LogChannelInfo::kMostSignificantFirst;
        else
            channel->flags &= ~LogChannelInfo::kMostSignificantFirst;
        channel->streamIndex = static_cast<std::int32_t>(i);
        channel->flags |= LogChannelInfo::kDirectStreamView;
        if (descriptor.valueType == ITLogChannelDescriptor::kFloatType)
            channel->flags &= ~LogChannelInfo::kValueField;
        else
            channel->flags |= LogChannelInfo::kValueField;
        channels_.push_back(std::move(channel));
    }

    // This test also protects the division below: a time channel found means at least one channel,
    // so recordSize_ is at least 4.
    if (timeHighIndex_ == kITLogNoChannel || timeLowIndex_ == kITLogNoChannel)
        throw std::runtime_error("Failed to find time channels");

    timeHighOffset_ = std::uint32_t(timeHighIndex_) * 4;
    timeLowOffset_ = std::uint32_t(timeLowIndex_) * 4;
    recordSize_ = static_cast<std::uint32_t>(channels_.size()) * 4;
    // Whole records only. With 20 channels a record is 80 bytes; 900 bytes of data give 11
    // records, and the 20 bytes left over are ignored.
    recordCount_ = (fileSize_ - dataStart_) / recordSize_;
    if (recordCount_ == 0)
        throw std::runtime_error("file has no data");

    // timeOfWords subtracts firstTime_, so it must be zero while record 0 is read. With 1000 ticks
    // in record 0 and 1500 in the last, firstTime_ becomes 100000 and lastTime_ 50000: the first
    // is absolute, the second relative to it.
    firstTime_ = 0;
    firstTime_ = recordTime(0);
    lastTime_ = recordTime(recordCount_ - 1);
    for (const LogChannelInfoPtr& channel : channels_)
        channel->setSampleCount(recordCount_);
    buildTimeIndex();
}

// Cuts "Speed [km/h] [x]" into the name "Speed" and the unit id "km/h". The unit text ends at the
// next '[' or at the first ']', whichever comes first; with neither it runs to the end. Without
// any '[' the whole trimmed text is the name and no unit is set.
void ITLogFileReader::parseChannelName(LogChannelInfo& channel) const
{
    const std::wstring text = channel.name.toStdWString();
    const std::size_t open = text.find(L'[');
    channel.name = korr::String(text.substr(0, open)).trimmed();
    if (open == std::wstring::npos)
        return;
    std::size_t next = text.find(L'[', open + 1);
    std::wstring unitText =
        text.substr(open + 1, next == std::wstring::npos ? std::wstring::npos : next - open - 1);
    const std::size_t close = unitText.find(L']');
    if (close != std::wstring::npos)
        unitText.resize(close);
    const korr::String unitId = korr::String(unitText).trimmed();
    korr::units::UnitRef unit = korr::units::UnitRef::fromScriptId(unitId);
    // An id with a colon stays as fromScriptId made it; only ids without one are completed, and
    // only when a model is set.
    if (unitsModel_ && unitId.toStdWString().find(L':') == std::wstring::npos)
        unitsModel_->complete(unit);
    channel.setNativeUnit(unit);
}

std::int64_t ITLogFileReader::timeOfWords(std::uint32_t high, std::uint32_t low) const
{
    // Each word is put in machine order before the halves are joined. High 1 and low 0 make
    // 4294967296 ticks, or 429496729600 ns before firstTime_ is taken off.
    const std::uint64_t ticks = (std::uint64_t(wordValue(high)) << 32) | wordValue(low);
    // Wraps as the 64-bit numbers of the file do: any words give a time.
    return static_cast<std::int64_t>(ticks * 100 - static_cast<std::uint64_t>(firstTime_));
}

std::int64_t ITLogFileReader::timeOfRecord(const std::uint8_t* record) const
{
    std::uint32_t high, low;
    std::memcpy(&high, record + timeHighOffset_, 4);
    std::memcpy(&low, record + timeLowOffset_, 4);
    return timeOfWords(high, low);
}

// Moves the stream, and expects index below recordCount_ with dataStart_, recordSize_ and both
// time offsets already set.
std::int64_t ITLogFileReader::recordTime(std::uint64_t index)
{
    korr::TFileStream& stream = file_.stream();
    const std::uint64_t record = dataStart_ + index * recordSize_;
    std::uint32_t high, low;
    stream.seek(static_cast<std::int64_t>(record + timeHighOffset_), korr::TStream::FromStart);
    stream.read(&high, 4);
    stream.seek(static_cast<std::int64_t>(record + timeLowOffset_), korr::TStream::FromStart);
    stream.read(&low, 4);
    return timeOfWords(high, low);
}

void ITLogFileReader::buildTimeIndex()
{
    timeIndex_.clear();
    if (recordCount_ == 0)
        return;
    std::uint64_t entries = recordCount_;
    indexStep_ = 1;
    if (recordCount_ >= kTimeIndexEntries) {
        entries = kTimeIndexEntries;
        // Shifting by 13 divides by the 8192 entries, so the last sample, 8191 steps in, is still
        // a record. 20000 records give a step of 2 and the samples 0, 2 and so on to 16382;
        // ITLogView::seekTime searches the records after that one up to the count.
        indexStep_ = recordCount_ >> 13;
    }
    // Reserved in full here, so push_back allocates nothing inside the guarded walk, which a fault
    // can leave midway.
    timeIndex_.reserve(entries);
    // The sampled records lie all over the file: their times are read
    // through a view of the records made for this, not by a seek and two
    // reads each; the views of the readers make their own mapping later.
    // Without a view, or when the file lost bytes under it, the stream
    // reads them.
    const std::uint64_t mapStart = file_.alignDown(dataStart_);
    const std::size_t mapLength =
        static_cast<std::size_t>(dataStart_ - mapStart + recordCount_ * recordSize_);
    void* view = nullptr;
    {
        korr::CriticalSection::ScopedLock hold(lock_);
        try {
            if (!mapped_)
                file_.init(korr::TFileStream::ModeRead);
            mapped_ = file_.size() != 0;
            // The walk touches one record in thousands: the system reads
            // only the pages it touches.
            view = mapped_ && mapStart + mapLength <= file_.size()
                       ? file_.map(mapStart, mapLength, korr::MemoryMappedFile::MapScattered)
                       : nullptr;
        } catch (const korr::WinApiException&) {
            // A mapping that fails is no error here: the stream loop below fills the index
            // instead.
            view = nullptr;
        }
    }
    if (view) {
        struct Walk
        {
            const ITLogFileReader* reader;
            const std::uint8_t* records;
            std::uint64_t entries;
            std::vector<std::int64_t>* index;
        } walk{this, static_cast<const std::uint8_t*>(view) + (dataStart_ - mapStart), entries,
               &timeIndex_};
        const bool read = korr::MemoryMappedFile::guardedAccess(
            view, mapLength,
            [](void* context) {
                Walk& w = *static_cast<Walk*>(context);
                const std::uint64_t step = w.reader->indexStep_ * w.reader->recordSize_;
                for (std::uint64_t k = 0; k < w.entries; ++k) {
                    const std::int64_t time = w.reader->timeOfRecord(w.records + k * step);
                    // Times that go backwards are searched without the index.
                    if (!w.index->empty() && time < w.index->back()) {
                        w.index->clear();
                        return;
                    }
                    w.index->push_back(time);
                }
            },
            &walk);
        {
            korr::CriticalSection::ScopedLock hold(lock_);
            file_.unmap(view);
        }
        if (read)
            return;
        // Drops the entries of a walk that broke off; otherwise the loop below would compare
        // record 0 with a later time and take the times for going backwards.
        timeIndex_.clear();
    }
    for (std::uint64_t k = 0; k < entries; ++k) {
        const std::int64_t time = recordTime(k * indexStep_);
        // Times that go backwards are searched without the index.
        if (!timeIndex_.empty() && time < timeIndex_.back()) {
            timeIndex_.clear();
            return;
        }
        timeIndex_.push_back(time);
    }
}

const std::uint8_t* ITLogFileReader::mapView(const std::uint8_t* oldBase, std::uint64_t offset,
                                             std::size_t length)
{
    korr::CriticalSection::ScopedLock hold(lock_);
    if (!mapped_) {
        if (!file_.isOpen())
            return nullptr;
        try {
            file_.init(korr::TFileStream::ModeRead);
        } catch (const korr::WinApiException& error) {
            throw korr::WinApiException(
                korr::translate("Failed to create file mapping for log file"), error.errorCode());
        }
        if (file_.size() == 0) {
            korr::platform::setLastError(korr::platform::ERROR_HANDLE_EOF);
            return nullptr;
        }
        mapped_ = true;
    }
    // Windows are parts of one view of the whole file, made once: mapping
    // and unmapping a window at each move serialises every thread of the
    // process on its memory map, so the old window stays until close.
    static_cast<void>(oldBase);
    if (!whole_) {
        whole_ = static_cast<const std::uint8_t*>(file_.mapAll());
        if (!whole_)
            return nullptr;
    }
    // Written as a subtraction because offset + length could overflow. For a file of 1000 bytes,
    // offset 900 with length 200 fails, as 200 exceeds the 100 bytes left.
    if (offset > file_.size() || length > file_.size() - offset) {
        korr::platform::setLastError(korr::platform::ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return whole_ + offset;
}

bool ITLogFileReader::exportRange(const LogExportRequest& request, const ExportProgress& progress,
                                  std::atomic<std::uint8_t>* continueFlag)
{
    if (!file_.isOpen() || !header_)
        return false;
    ITLogExtractor extractor(*this, request, progress, continueFlag);
    extractor.selectChannels();
    extractor.writeHeader();
    return extractor.copyRecords();
}

} // namespace lumo
