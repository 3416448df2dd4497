#include "analysis/logs/QloFileReader.h"

#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloReaderStream.h"

#include <algorithm>

namespace lumo {

QloFileReader::QloFileReader() = default;

QloFileReader::~QloFileReader()
{
    close();
}

bool QloFileReader::open(const korr::String& path)
{
    close();
    path_ = path;
    if (!korr::CompoundFile::open(path)) {
        close();
        return false;
    }
    // Absent or cut-short texts are no failure.
    readQloTexts(*this, kQloEcuInfoEntry, ecuInfo_, 2);

    // The directory's names are copied first: the walk opens entries.
    for (std::size_t i = 0; i < streamCount(); ++i) {
        const std::string name = streamName(i);
        if (!isQloHeaderEntryName(name))
            continue;
        std::unique_ptr<QloReaderStream> stream =
            openStream(static_cast<std::uint32_t>(streams_.size()), name);
        if (!stream) {
            close();
            return false;
        }
        // A channel that never got a block has no samples to show.
        if (stream->header().positionRecords().empty())
            continue;
        streams_.push_back(std::move(stream));
        if (!streams_.back()->openDataEntry(*this, qloDataEntryName(name))) {
            close();
            return false;
        }
    }

    readMarkers();
    readQloTexts(*this, kQloNotesEntry, &notes_, 1);
    readQloTexts(*this, kQloMetaNotesEntry, &metaNotes_, 1);
    endTime_ = computeEndTime();
    return true;
}

void QloFileReader::close()
{
    // The streams hand their data entries back before the file closes.
    streams_.clear();
    path_.clear();
    markers_.clear();
    notes_.clear();
    metaNotes_.clear();
    ecuInfo_[0].clear();
    ecuInfo_[1].clear();
    endTime_ = 0;
    korr::CompoundFile::close();
}

std::unique_ptr<QloReaderStream> QloFileReader::openStream(std::uint32_t index,
                                                           const std::string& name)
{
    auto header = std::make_unique<QloChannelHeader>(index);
    if (!header->read(*this, name))
        return nullptr;
    return makeQloReaderStream(std::move(header));
}

void QloFileReader::readMarkers()
{
    readQloMarkers(*this, markers_);
}

std::uint64_t QloFileReader::computeEndTime()
{
    // Each end reads near its data entry's end, whose chain runs through
    // blocks spread over the whole file: the chains are walked all at once
    // first.
    std::vector<korr::CompoundFile::ReaderTarget> targets;
    targets.reserve(streams_.size());
    for (const auto& stream : streams_) {
        std::uint64_t position = 0;
        if (stream->endTickReadPosition(position))
            targets.push_back({stream->dataEntry(), position});
    }
    walkReadersTowards(targets);
    std::uint64_t end = 0;
    for (const auto& stream : streams_)
        end = std::max(end, stream->endTime());
    return end;
}

} // namespace lumo
