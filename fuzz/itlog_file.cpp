// The ITLog reader: any bytes open as an ITLog file or are refused with an
// exception; every channel of an opened file reads through its views (on
// both value paths), times are sought from several places, and the file is
// extracted into a temporary file, which opens again. The record count must
// follow from the file size.
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/ITLogView.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/ScratchFolder.h"

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

const std::filesystem::path& scratch(const char* name)
{
    static const std::filesystem::path folder = fuzzscratch::folder("fuzz_itlog_file_");
    static std::filesystem::path path;
    path = folder / name;
    return path;
}

void readAll(lumo::ITLogFileReader& reader)
{
    if (reader.recordCount() != (reader.fileSize() - reader.dataStart()) / reader.recordSize())
        __builtin_trap();
    lumo::ITLogView view;
    view.attach(reader);
    for (std::uint32_t c = 0; c < reader.channelCount(); ++c) {
        lumo::FieldLayout layout;
        layout.valueType = c % 2 ? 0 : 4;
        layout.recordSize = 4;
        lumo::SampleBlock request;
        request.setLayout(layout);
        request.resize(256);
        request.times.resize(256);
        std::uint64_t read = 0;
        view.seek(0);
        while (std::uint32_t n = view.readSamples(c, request))
            read += n;
        if (read != reader.recordCount())
            __builtin_trap();
    }
    const std::int64_t last = reader.lastTime();
    const std::int64_t after = static_cast<std::int64_t>(static_cast<std::uint64_t>(last) + 1);
    for (std::int64_t time :
         {std::int64_t(0), last, last / 2, after, std::int64_t(-1), INT64_MIN, INT64_MAX}) {
        view.seekTime(time);
        if (view.currentIndex() >= reader.recordCount())
            __builtin_trap();
        view.seek(reader.recordCount() / 3);
        view.seekTime(time);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path input = scratch("input.itlog");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    lumo::ITLogFileReader reader;
    try {
        reader.open(korr::String::fromUtf8(input.native()));
    } catch (const std::exception&) {
        return 0; // refused: a wrong header, no time channels or no data
    }
    readAll(reader);

    lumo::LogExportRequest request;
    for (const lumo::LogChannelInfoPtr& channel : reader.channels())
        request.channelNames.push_back(channel->name);
    request.start = reader.lastTime() / 4;
    request.end = reader.lastTime();
    request.path = korr::String::fromUtf8(scratch("output.itlog").native());
    std::atomic<std::uint8_t> running{1};
    reader.exportRange(request, nullptr, &running);
    lumo::ITLogFileReader extract;
    try {
        extract.open(request.path);
    } catch (const std::runtime_error&) {
        return 0; // no record in range
    }
    readAll(extract);
    return 0;
}
