#pragma once
// The extract of an ITLog file: copies a time range and a set of channels of
// an open file into a new ITLog file, with the source's byte order, version,
// reserved word and trailer. The time channels are always copied (TimeLow,
// TimeHigh first when the request does not name them); values are copied
// raw. Run selectChannels, writeHeader and copyRecords in that order.
//
// The output is written to a temporary file beside the target and renamed
// over it when the copy ends, also when it is cancelled (the output is then
// shorter, but whole); a failed extract leaves the target as it was. An
// output that is the file being read is refused.
#include "analysis/logs/ITLogFormat.h"
#include "analysis/logs/LogExportRequest.h"
#include "core/runtime/files/ReplacingFile.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace lumo {

class ITLogFileReader;

class ITLogExtractor
{
public:
    // Creates the output. Throws korr::Exception "The export file is the
    // log file being read." when the request's path names the reader's file,
    // and the stream's open error when the output cannot be created.
    ITLogExtractor(ITLogFileReader& reader, const LogExportRequest& request,
                   ExportProgress progress, std::atomic<std::uint8_t>* continueFlag);
    ITLogExtractor(const ITLogExtractor&) = delete;
    ITLogExtractor& operator=(const ITLogExtractor&) = delete;
    // Removes an output that copyRecords did not finish.
    ~ITLogExtractor();

    // The descriptors to copy, in order: the requested names that the file
    // holds (the last channel of a name; a name given twice is copied
    // twice), with TimeLow and TimeHigh put first when missing.
    void selectChannels();
    void writeHeader();
    // Copies the selected columns of every record whose time lies in the
    // range, telling the progress (i × 100) / count as a fraction whenever it
    // is not 0, then 1.0. Stops at once when the continue flag is cleared.
    // True when it ran to the end, false when cancelled.
    bool copyRecords();

    const std::vector<std::uint16_t>& selection() const { return selection_; }

private:
    struct Column
    {
        std::uint32_t offset;
        std::uint32_t size;
    };

    ITLogFileReader& reader_;
    std::vector<korr::String> names_;
    std::int64_t start_;
    std::int64_t end_;
    korr::String path_;
    korr::String text1_;
    korr::String text2_;
    ExportProgress progress_;
    std::atomic<std::uint8_t>* continue_;
    std::vector<Column> columns_;
    std::vector<std::uint16_t> selection_;
    korr::ReplacingFileStream output_;
};

} // namespace lumo
