/*
 * Turns a range of capture records into a text or HTML file. exportFile of the subclass calls
 * writeOutput, which opens the output and runs a body; the body calls exportRecords, which reads
 * span after span and hands the records that pass the filter to the subclass's writeRecord. That
 * appends to buffer_ through put, and spill moves the buffer to the stream between spans. time_
 * and data_ are scratch strings reused from record to record, so one exporter serves one export at
 * a time.
 */
#include "core/runtime/capture/CaptureExporter.h"

#include <algorithm>

namespace korr::qcap {

namespace {

constexpr std::uint32_t kRecordsPerRead = 256;
constexpr std::size_t kSpillSize = 64 * 1024;
constexpr std::uint32_t kTxtOpenMode = TFileStream::ModeCreate;
constexpr std::uint32_t kHtmlOpenMode = TFileStream::ModeShare | TFileStream::ModeCreate;

// Fills from the right and pads with zeros: 7 with three digits gives "007". Higher digits are
// dropped, and digits must not exceed the 4 characters of text.
void putDigits(std::string& out, std::uint64_t value, int digits)
{
    char text[4];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(text, static_cast<std::size_t>(digits));
}

// The names must match the selectors in HtmlExporter::kHead, or the lines lose their colour and
// their line breaks.
const char* elementName(std::uint8_t type)
{
    switch (type) {
    case TypeTx:
        return "m-tx";
    case TypeRx:
        return "m-rx";
    case TypeInfo:
        return "m-nfo";
    case TypeWarning:
        return "m-wrn";
    case TypeError:
        return "m-err";
    case TypeDebug:
        return "m-dbg";
    case TypeTxError:
        return "m-etx";
    case TypeRxError:
        return "m-erx";
    default:
        return "m-unk";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Exporter
// ---------------------------------------------------------------------------
Exporter::Exporter(File* file, const String& path) : file_(file), path_(path) {}

Exporter::~Exporter() = default;

// 3723004000 microseconds are 3723004 ms: 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4
// ms, so "01:02:03.004". Fractions of a millisecond are cut off, not rounded.
void Exporter::formatTime(std::uint64_t micros, std::string& out)
{
    const std::uint64_t ms = micros / 1000;
    out.clear();
    putDigits(out, (ms / 3600000) % 24, 2);
    out += ':';
    putDigits(out, (ms / 60000) % 60, 2);
    out += ':';
    putDigits(out, (ms / 1000) % 60, 2);
    out += '.';
    putDigits(out, ms % 1000, 3);
}

void Exporter::formatHex(const Record& record, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::uint32_t size = record.payloadSize();
    const std::uint8_t* payload = record.payload();
    out.resize(std::size_t(size) * 2);
    for (std::uint32_t i = 0; i < size; ++i) {
        out[2 * i] = digits[payload[i] >> 4];
        out[2 * i + 1] = digits[payload[i] & 0xF];
    }
}

const char* Exporter::typeName(std::uint8_t type)
{
    switch (type) {
    case TypeTx:
        return "TX";
    case TypeRx:
        return "RX";
    case TypeWarning:
        return "WRN";
    case TypeError:
        return "ERR";
    case TypeTxError:
        return "ETX";
    case TypeRxError:
        return "ERX";
    default:
        return "";
    }
}

// The reference is to time_, which the next call overwrites; put it into the buffer before asking
// again. dataText works the same way with data_.
const std::string& Exporter::timeText(const Record& record)
{
    formatTime(record.time(), time_);
    return time_;
}

const std::string& Exporter::dataText(const Record& record)
{
    switch (record.dataKind()) {
    case KindText:
        data_.assign(reinterpret_cast<const char*>(record.payload()), record.payloadSize());
        break;
    case KindExpired:
        data_ = String(translate("<expired>")).toUtf8();
        break;
    case KindHidden:
        data_.clear();
        break;
    default:
        formatHex(record, data_);
        break;
    }
    return data_;
}

bool Exporter::exportRecords()
{
    std::uint32_t end = end_;
    // The end is taken once, so records appended during the export do not prolong it. With
    // setRange(5, 5) and 12 records in the capture, records 5 to 11 are exported.
    if (first_ == end_)
        end = file_->count();
    std::uint32_t next = std::min(first_, end);
    const std::uint32_t total = end - next;
    std::uint32_t remaining = total;
    if (total == 0)
        return true;
    Span span;
    while (remaining > 0) {
        file_->read(Range{next, next + std::min(remaining, kRecordsPerRead)}, span);
        for (std::size_t i = 0; i < span.size(); ++i) {
            const Record record = span.record(i);
            // Records the ring has overwritten are left out.
            if (record.type() != TypeExpired && (!filter_ || filter_(record)))
                writeRecord(record);
        }
        spill(false);
        // A read may deliver fewer records than asked for, so the loop moves on by what the span
        // really holds. If 256 were wanted and 100 came, the next read starts 100 further on.
        const std::uint32_t got = span.range.end - span.range.first;
        // No record where one was expected: the capture ends earlier than it
        // did when the export began.
        remaining = got == 0 ? 0 : remaining - got;
        next += got;
        if (progress_ && !progress_(total - remaining, total))
            return false;
    }
    return true;
}

void Exporter::spill(bool all)
{
    // The size is checked once per span, not per record, so the buffer can grow past kSpillSize
    // before it is written.
    if (buffer_.empty() || (!all && buffer_.size() < kSpillSize))
        return;
    out_.write(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
    buffer_.clear();
}

// The rest of the buffer has to be spilled before commit, which puts the file in place. A
// cancelled body returns false without throwing and is committed too; an exception drops the
// buffer, abandons the output and goes on to the caller.
bool Exporter::writeOutput(std::uint32_t mode, const std::function<bool()>& body)
{
    buffer_.clear();
    try {
        out_.openFor(path_, mode);
        const bool complete = body();
        spill(true);
        out_.commit();
        return complete;
    } catch (...) {
        buffer_.clear();
        out_.abandon();
        throw;
    }
}

// ---------------------------------------------------------------------------
// HtmlExporter
// ---------------------------------------------------------------------------
const char* const HtmlExporter::kHead =
    "<html>\n"
    "<title>Trace</title>\n"
    "<style>\n"
    "*{font-family:monospace,\"consolas\",\"courier new\";font-size:11px;}\n"
    "m-tx{color:dodgerblue;display:block;}\n"
    "m-rx{color:seagreen;display:block;}\n"
    "m-nfo{color:black;display:block;}\n"
    "m-err{color:crimson;display:block;}\n"
    "m-wrn{color:goldenrod;display:block;}\n"
    "m-dbg{color:purple;display:block;}\n"
    "m-etx{color:salmon;display:block;}\n"
    "m-erx{color:crimson;display:block;}\n"
    "m-unk{color:black;display:block;}\n"
    "</style>\n"
    "<body>\n";

const char* const HtmlExporter::kFoot = "</body>\n"
                                        "</html>\n";

bool HtmlExporter::exportFile()
{
    // The foot is written after a cancelled export as well, so the shortened page is still closed
    // properly.
    return writeOutput(kHtmlOpenMode, [this] {
        put(kHead);
        const bool complete = exportRecords();
        put(kFoot);
        return complete;
    });
}

void HtmlExporter::writeRecord(const Record& record)
{
    const std::uint8_t type = record.type();
    const char* element = elementName(type);
    // Port data is shown in hexadecimal here even when its kind is text, unlike in the text
    // export, where dataText decides by the kind alone.
    const bool hex = type == TypeTx || type == TypeRx || record.dataKind() != KindText;
    put('<');
    put(element);
    put('>');
    // A time of 0 stands for no time stamp and is left out together with its space.
    if (record.time() != 0) {
        put(timeText(record));
        put(' ');
    }
    put(typeName(type));
    put(' ');
    if (hex) {
        formatHex(record, data_);
        put(data_);
    } else {
        // Text from the capture is the port's: it may hold anything.
        const std::string& text = dataText(record);
        put(options_.escapeText(String::fromUtf8(text)).toUtf8());
    }
    put("</");
    put(element);
    put(">\n");
}

// ---------------------------------------------------------------------------
// TxtExporter
// ---------------------------------------------------------------------------
bool TxtExporter::exportFile()
{
    return writeOutput(kTxtOpenMode, [this] { return exportRecords(); });
}

void TxtExporter::writeRecord(const Record& record)
{
    // Hidden records get no line at all, not even their time and type.
    if (record.dataKind() == KindHidden)
        return;
    if (record.time() != 0) {
        put(timeText(record));
        put(' ');
    }
    put(typeName(record.type()));
    put(' ');
    put(dataText(record));
    put('\n');
}

} // namespace korr::qcap
