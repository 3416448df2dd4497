/*
 * Copies chosen columns of the records within a time range from an open log into a new file of the
 * same format. selectChannels turns the requested names into channel indices and the record layout
 * into byte ranges. writeHeader and copyRecords both walk that selection in the same order, which
 * keeps the descriptors in step with the data, so it must be built before either runs and stay
 * unchanged between them. Records come through the reader's own stream, whose position the copy
 * moves.
 */
#include "analysis/logs/ITLogExtractor.h"

#include "analysis/logs/ITLogFileReader.h"
#include "core/foundation/base/Exception.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <map>

namespace lumo {

namespace {

// Records are read and columns written through buffers of about this size.
constexpr std::size_t kBufferBytes = 1 << 16;

bool contains(const std::vector<std::uint16_t>& list, std::uint16_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

ITLogExtractor::ITLogExtractor(ITLogFileReader& reader, const LogExportRequest& request,
                               ExportProgress progress, std::atomic<std::uint8_t>* continueFlag)
    : reader_(reader), names_(request.channelNames), start_(request.start), end_(request.end),
      path_(request.path), text1_(request.text1), text2_(request.text2),
      progress_(std::move(progress)), continue_(continueFlag)
{
    // Writing the file being read would destroy the records still to copy.
    if (korr::platform::sameFile(reader.path().toStdString(), path_.toStdString()))
        throw korr::Exception(korr::translate("The export file is the log file being read."));
    output_.openFor(path_, korr::TFileStream::ModeCreate);
}

ITLogExtractor::~ITLogExtractor() = default;

// Columns are stored by position in the reader's channel list but looked up later by header index,
// so the copy relies on both having the same order.
void ITLogExtractor::selectChannels()
{
    const ITLogHeader& header = *reader_.header();
    const std::vector<LogChannelInfoPtr>& channels = reader_.channels();
    std::map<korr::String, std::uint16_t> byName;
    for (const LogChannelInfoPtr& channel : channels) {
        const std::int32_t index = channel->streamIndex;
        // A channel whose index lies outside the header is not entered, so a request for its name
        // finds nothing.
        if (index >= 0 && std::size_t(index) < header.channels.size())
            byName[channel->name] = static_cast<std::uint16_t>(index);
    }
    columns_.clear();
    // Offsets are the running sum of the sizes of all channels, selected or not: sizes 4, 2 and 8
    // give offsets 0, 4 and 6.
    std::uint32_t offset = 0;
    for (const LogChannelInfoPtr& channel : channels) {
        const std::uint32_t size = static_cast<std::uint32_t>(channel->rawField.byteCount);
        columns_.push_back({offset, size});
        offset += size;
    }
    selection_.clear();
    for (const korr::String& name : names_) {
        const auto found = byName.find(name);
        if (found != byName.end())
            selection_.push_back(found->second);
    }
    // TimeHigh goes in before TimeLow because each is put at the front. With TimeLow 0, TimeHigh 1
    // and a request for 5, the selection grows from {5} to {1, 5} to {0, 1, 5}. A time channel
    // that was requested keeps its place.
    if (!contains(selection_, header.timeHighIndex))
        selection_.insert(selection_.begin(), header.timeHighIndex);
    if (!contains(selection_, header.timeLowIndex))
        selection_.insert(selection_.begin(), header.timeLowIndex);
}

void ITLogExtractor::writeHeader()
{
    const ITLogHeader& source = *reader_.header();
    ITLogHeader header;
    header.bigEndian = source.bigEndian;
    header.version = source.version;
    header.reserved = source.reserved;
    header.trailer = source.trailer;
    header.timeHighIndex = source.timeHighIndex;
    header.timeLowIndex = source.timeLowIndex;
    for (std::uint16_t index : selection_)
        header.channels.push_back(source.channels[index]);
    header.write(output_);
}

bool ITLogExtractor::copyRecords()
{
    korr::TFileStream& file = reader_.file();
    const std::uint64_t count = reader_.recordCount();
    const std::uint32_t recordSize = reader_.recordSize();
    // The stream may stand anywhere after earlier reads. From here the batches are read in
    // sequence, so nothing else may move it during the copy.
    file.seek(static_cast<std::int64_t>(reader_.dataStart()), korr::TStream::FromStart);

    // Whole records are read a batch at a time; the selected columns of the
    // records in range gather in the output buffer.
    const std::uint64_t batch = std::max<std::uint64_t>(1, kBufferBytes / recordSize);
    // Records of 100 bytes give a batch of 655, or 65500 bytes. A record larger than the buffer
    // size would give 0, hence the minimum of one.
    std::vector<std::uint8_t> records(static_cast<std::size_t>(batch) * recordSize);
    std::vector<std::uint8_t> out;
    out.reserve(kBufferBytes + recordSize);
    auto flushOut = [&] {
        if (!out.empty())
            output_.write(out.data(), static_cast<std::uint32_t>(out.size()));
        out.clear();
    };

    std::uint64_t held = 0; // records in the buffer
    std::uint64_t next = 0; // the buffer's next record
    for (std::uint64_t i = 0; i < count; ++i) {
        // Both counters start at 0, which triggers the first read. The last batch is cut to what
        // remains: 1500 records in batches of 655 are read as 655, 655 and 190.
        if (next == held) {
            held = std::min<std::uint64_t>(batch, count - i);
            file.read(records.data(), static_cast<std::uint32_t>(held * recordSize));
            next = 0;
        }
        const std::uint8_t* record = records.data() + next++ * recordSize;
        const std::int64_t time = reader_.timeOfRecord(record);
        // Both ends belong to the range. Scanning continues past the end time, so the records need
        // not be in time order.
        if (start_ <= time && time <= end_) {
            for (std::uint16_t index : selection_) {
                const Column& column = columns_[index];
                out.insert(out.end(), record + column.offset, record + column.offset + column.size);
            }
            if (out.size() >= kBufferBytes)
                flushOut();
        }
        // Tested after each record, once its columns are in the buffer; with a null flag the copy
        // cannot be cancelled.
        if (continue_ && continue_->load(std::memory_order_relaxed) == 0) {
            // What was copied stays: a shorter file, but a whole one.
            flushOut();
            output_.commit();
            return false;
        }
        // With 1000 records the first report comes at i = 10 as 0.01, and the loop's last one is
        // 0.99. An empty log never enters the loop, so the division by count is not reached.
        const std::uint64_t percent = (i * 100) / count;
        if (percent != 0 && progress_)
            progress_(double(percent) / 100.0);
    }
    flushOut();
    output_.commit();
    if (progress_)
        progress_(1.0);
    // A flag cleared after the loop's last test still gives false, although the complete file has
    // been committed.
    return !continue_ || continue_->load(std::memory_order_relaxed) != 0;
}

} // namespace lumo
