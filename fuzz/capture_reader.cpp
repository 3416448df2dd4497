// The capture reader: any file opens as a capture or is refused with an
// exception, and every read of an opened one stays within the file, ends, and
// lists only whole records. The input describes the file so that small inputs
// reach past block ends:
//   byte 0, bits 0-1: the file has 1 to 4 blocks;
//   bit 2: the rest of the input is the whole file, as it is;
//   bit 3: the last block is cut to half its length;
//   bits 4 and 5 both set: the records are also exported as text and as HTML
//   (rarely: a finished export waits for the disk).
// Otherwise the rest is split into one part per block; each part's first half
// lies at the start of its block, its second half at the block's end, and the
// bytes between are zero.
#include "fuzz/ScratchFolder.h"
#include "core/runtime/capture/CaptureExporter.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using korr::qcap::kBlockSize;

// The scratch folder of this process.
const std::filesystem::path& scratch()
{
    return fuzzscratch::folder("fuzz_capture_reader_");
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t flags = size ? data[0] : 0;
    const std::uint8_t* rest = size ? data + 1 : data;
    const std::size_t restSize = size ? size - 1 : 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (flags & 4) {
        out.write(reinterpret_cast<const char*>(rest), static_cast<std::streamsize>(restSize));
        return;
    }
    const std::size_t blocks = 1 + (flags & 3);
    const std::size_t part = restSize / blocks;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint8_t* p = rest + b * part;
        const std::size_t head = part / 2;
        const std::size_t tail = part - head;
        out.seekp(static_cast<std::streamoff>(b * kBlockSize));
        out.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(head));
        out.seekp(static_cast<std::streamoff>((b + 1) * kBlockSize - tail));
        out.write(reinterpret_cast<const char*>(p + head), static_cast<std::streamsize>(tail));
    }
    out.close();
    std::uintmax_t length = blocks * kBlockSize;
    if (flags & 8)
        length -= kBlockSize / 2;
    std::filesystem::resize_file(path, length);
}

// Reads every field of the records the span lists, and both ends of their
// payload (the sanitizer watches the bytes between): of a long span, the
// first ones and the last.
void walk(const korr::qcap::Span& span)
{
    volatile std::uint32_t sum = 0;
    for (std::size_t i = 0; i < span.size(); ++i) {
        if (i == 2048)
            i = span.size() - 1;
        const korr::qcap::Record r = span.record(i);
        if (span.offsets[i] + std::uint64_t(r.length()) > span.bytes.size())
            std::abort();
        sum = sum + r.type() + r.dataKind() + static_cast<std::uint32_t>(r.time());
        const std::uint32_t size = r.payloadSize();
        if (size > 0)
            sum = sum + r.payload()[0] + r.payload()[size - 1];
        if (auto extra = r.extra())
            sum = sum + *extra;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = scratch() / "input.qcap";
    writeFile(path, data, size);
    const bool exportToo = size && (data[0] & 48) == 48;
    try {
        korr::qcap::File file(
            korr::qcap::OpenParams{korr::qcap::ModeReadCapture, korr::String(path.wstring()), 0});
        const std::uint32_t count = file.count();
        korr::qcap::Span span;
        // From the start in the exporter's steps, for a bounded number of them.
        std::uint32_t next = 0;
        for (int step = 0; step < 64 && next < count; ++step) {
            file.read(korr::qcap::Range{next, next + std::min(count - next, 256u)}, span);
            walk(span);
            if (span.range.first != next || span.range.end < next)
                std::abort();
            if (span.size() == 0)
                break;
            next = span.range.end;
        }
        // The newest records, and one read as large as a read gets.
        file.read(korr::qcap::Range{count > 300 ? count - 300 : 0, count}, span);
        walk(span);
        file.read(korr::qcap::Range{0, count}, span);
        walk(span);
        file.read(korr::qcap::Range{count / 2, count / 2 + 1}, span);
        walk(span);
        if (exportToo) {
            korr::qcap::TxtExporter text(&file,
                                         korr::String((scratch() / "out.txt").wstring()));
            text.setRange(0, std::min(count, 600u));
            text.exportFile();
            korr::qcap::HtmlExporter html(&file,
                                          korr::String((scratch() / "out.html").wstring()));
            html.setRange(0, std::min(count, 600u));
            html.exportFile();
        }
    } catch (const korr::Exception&) {
    }
    return 0;
}
