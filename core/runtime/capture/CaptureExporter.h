#pragma once
// Exports of a comms capture as an HTML page (one coloured line per record)
// or a plain text file. The records are read 256 at a time, so an export holds
// one span in memory and the capture's lock only while a span is read; the
// logger may keep appending meanwhile (records after the end fixed at the
// start are not exported). A progress callback may cancel after each span.
#include "core/foundation/xml/XmlText.h"
#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/files/ReplacingFile.h"

#include <functional>
#include <string>

namespace korr::qcap {

class Exporter
{
public:
    // (records done, records in all); returning false cancels.
    using Progress = std::function<bool(unsigned done, unsigned total)>;

    Exporter(File* file, const String& path);
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;
    virtual void writeRecord(const Record& record) = 0;
    virtual ~Exporter();
    // Writes the output file (under a temporary name, renamed over the path
    // when done): true when every record was written, false when the
    // callback cancelled (what was written is kept). Failures of the capture
    // and of the output propagate and leave an existing file as it was.
    virtual bool exportFile() = 0;

    // Records [first, end); equal numbers (the default) mean from the first
    // record to the capture's end when the export starts.
    void setRange(std::uint32_t first, std::uint32_t end)
    {
        first_ = first;
        end_ = end;
    }
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Only the records it answers true for are written (empty: all). Called
    // on the thread that exports.
    using Filter = std::function<bool(const Record& record)>;
    void setFilter(Filter filter) { filter_ = std::move(filter); }

    // "hh:mm:ss.mmm" of a time stamp in microseconds; the hours wrap at 24.
    static void formatTime(std::uint64_t micros, std::string& out);
    // Two upper-case hexadecimal digits per payload byte.
    static void formatHex(const Record& record, std::string& out);
    // "TX", "RX", "WRN", "ERR", "ETX", "ERX"; empty for every other type.
    static const char* typeName(std::uint8_t type);

protected:
    // Runs the records through writeRecord; false when cancelled.
    bool exportRecords();
    // The data text: text records as they are, "<expired>" for placeholders,
    // nothing for hidden data, else hexadecimal.
    const std::string& dataText(const Record& record);
    const std::string& timeText(const Record& record);
    void put(const char* text, std::size_t length) { buffer_.append(text, length); }
    void put(const std::string& text) { buffer_ += text; }
    void put(const char* text) { buffer_ += text; }
    void put(char c) { buffer_ += c; }
    // Writes what was buffered to the output stream once it is large enough.
    void spill(bool all);
    // Opens the output, runs `body`, and renames the output over the path.
    bool writeOutput(std::uint32_t mode, const std::function<bool()>& body);

    File* file_;
    std::uint32_t first_ = 0;
    std::uint32_t end_ = 0;
    Progress progress_;
    Filter filter_;
    String path_;
    ReplacingFileStream out_;
    std::string time_;
    std::string data_;
    std::string buffer_;
};

class HtmlExporter : public Exporter
{
public:
    HtmlExporter(File* file, const String& path) : Exporter(file, path) {}
    void writeRecord(const Record& record) override;
    bool exportFile() override;

    // The page before the first record and after the last.
    static const char* const kHead;
    static const char* const kFoot;

private:
    XmlWriterOptions options_;
};

class TxtExporter : public Exporter
{
public:
    TxtExporter(File* file, const String& path) : Exporter(file, path) {}
    void writeRecord(const Record& record) override;
    bool exportFile() override;
};

} // namespace korr::qcap
