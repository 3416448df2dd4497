#pragma once
// A PC log file opened for reading: its channels as reader streams (in the
// order of their header entries in the directory; channels without blocks
// are left out), its markers, notes, notes metadata, ECU information and end
// time. The reader is the compound file itself, so the streams read their
// data entries through it and the owner can reach any other entry.
//
// Every count, text and record taken from the file is checked against the
// bytes its entry really holds before anything is allocated for it, so a
// damaged or hostile file costs memory only in proportion to its size.
#include "analysis/logs/QloFormat.h"
#include "core/foundation/base/String.h"
#include "core/foundation/compression/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace lumo {

class QloReaderStream;

class QloFileReader : public korr::CompoundFile
{
public:
    // Unopened, with empty texts and end time 0.
    QloFileReader();
    QloFileReader(const QloFileReader&) = delete;
    QloFileReader& operator=(const QloFileReader&) = delete;
    // Closes the file.
    ~QloFileReader();

    // Closes any open file, then opens `path`: the ECU information, every
    // channel, the markers and the texts. False, leaving the reader closed,
    // when the path is no compound file, a channel header does not read
    // (wrong magic, no position record version, a value type code outside
    // the table) or a channel with blocks has no data entry. Exceptions pass
    // through: those of the channel header, korr::Exception "Invalid offset
    // size" and korr::CompoundFileException for I/O failures; what was
    // opened until then stays until close().
    bool open(const korr::String& path);
    // Drops the channels, markers and texts read by open() and closes the
    // compound file. The logger texts set by the owner stay.
    void close();

    // The channel of header entry `name`, numbered `index`; none when its
    // header does not read or its value type code has no stream. Throws
    // "Invalid offset size" for an offset width without a stream. The data
    // entry is not opened.
    std::unique_ptr<QloReaderStream> openStream(std::uint32_t index, const std::string& name);
    using korr::CompoundFile::openStream;
    // Appends the markers of "markers.qlm" (none for a version other than 0;
    // a marker cut short ends the list).
    void readMarkers();
    // The greatest end time of the channels in microseconds; 0 without any.
    std::uint64_t endTime() const { return endTime_; }

    const korr::String& path() const { return path_; }
    // The channels (the compound file's own streams are counted by
    // streamCount()).
    std::size_t channelCount() const { return streams_.size(); }
    QloReaderStream& channel(std::size_t index) const { return *streams_.at(index); }
    const std::deque<QloMarker>& markers() const { return markers_; }
    const korr::String& notes() const { return notes_; }
    void setNotes(const korr::String& text) { notes_ = text; }
    const korr::String& metaNotes() const { return metaNotes_; }
    void setMetaNotes(const korr::String& text) { metaNotes_ = text; }
    // The first and second text of "ecu_info".
    const korr::String& ecuType() const { return ecuInfo_[0]; }
    const korr::String& ecuVersion() const { return ecuInfo_[1]; }
    // Texts of the owner's; open() and close() leave them alone.
    const korr::String& loggerVersion() const { return loggerVersion_; }
    void setLoggerVersion(const korr::String& text) { loggerVersion_ = text; }
    const korr::String& loggerSerial() const { return loggerSerial_; }
    void setLoggerSerial(const korr::String& text) { loggerSerial_ = text; }

private:
    // The greatest end time over the channels.
    std::uint64_t computeEndTime();

    korr::String path_;
    std::vector<std::unique_ptr<QloReaderStream>> streams_;
    std::deque<QloMarker> markers_;
    korr::String notes_;
    korr::String metaNotes_;
    korr::String ecuInfo_[2];
    korr::String loggerVersion_;
    korr::String loggerSerial_;
    std::uint64_t endTime_ = 0;
};

} // namespace lumo
