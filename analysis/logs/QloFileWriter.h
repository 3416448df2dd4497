#pragma once
// Writes a PC log file: the channels' entries, "ecu_info", "markers.qlm" and
// "notes". The log is written to a temporary file beside its path and moved
// over the path when it is closed, so the path only ever holds a whole log.
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloStreamWriter.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace korr {
class CompoundFile;
class CompoundFileWriter;
} // namespace korr

namespace lumo {

class QloFileWriter
{
public:
    QloFileWriter();
    QloFileWriter(const QloFileWriter&) = delete;
    QloFileWriter& operator=(const QloFileWriter&) = delete;
    // Closes the log.
    ~QloFileWriter();

    // Starts a new log for `path`; the channels added so far get their
    // entries in it. False, keeping any log in progress, when the temporary
    // file cannot be created; a log in progress is closed otherwise.
    bool create(const korr::String& path);
    bool isOpen() const;
    const korr::String& path() const { return path_; }

    // A new channel, given its entries at once when a log is open (a channel
    // whose entries fail drops its samples); its index for channel().
    std::size_t addChannel(const QloChannelFormat& format);
    QloStreamWriter& channel(std::size_t index) { return *channels_.at(index); }
    std::size_t channelCount() const { return channels_.size(); }

    // "ecu_info": the ECU type and version of the definition in use.
    bool writeEcuInfo(const korr::String& ecuType, const korr::String& ecuVersion);
    // Appends a marker to "markers.qlm", creating it with its magic and
    // version on the first marker; the entry is committed each time.
    bool addMarker(const QloMarker& marker);
    // Appends a text to "notes" (created on the first call).
    bool appendNote(const korr::String& text);

    // What the file's last failure was, in the words of its stream
    // exception ("Write failure.  System error: ..."); empty without a file
    // or a failure.
    korr::String lastErrorText() const;

    // Hands the buffered blocks to the disk.
    bool flush();
    // Closes every channel and entry and the file, forgets the channels, and
    // moves the file over the path. A log whose writes failed (a full disk)
    // is moved too: it holds what reached the disk before the failure. False
    // when the move fails (the log then stays in its temporary file).
    bool close();

private:
    korr::CompoundFileWriter* createEntry(const char* name, std::uint32_t blockSize);

    std::unique_ptr<korr::CompoundFile> file_;
    std::vector<std::unique_ptr<QloStreamWriter>> channels_;
    korr::String path_;
    korr::String temporary_;
    korr::CompoundFileWriter* markers_ = nullptr;
    korr::CompoundFileWriter* notes_ = nullptr;
};

} // namespace lumo
