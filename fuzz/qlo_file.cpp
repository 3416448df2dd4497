// The PC log reader: any bytes open as a compound file or are refused; every
// channel header of an opened file reads or is refused (with an exception
// for the refusals that carry a message), every channel's reader stream
// reads and seeks by tick, time and byte, and the markers, ECU information
// and notes read or stop where their entries end.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloEntryReader.h"
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"
#include "fuzz/ScratchFolder.h"

#include <deque>
#include <fstream>
#include <vector>

namespace {

const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file = fuzzscratch::folder("fuzz_qlo_file_") / "input.qlo";
    return file;
}

void readChannel(korr::CompoundFile& file, const std::string& name, std::uint32_t index)
{
    auto header = std::make_unique<lumo::QloChannelHeader>(index);
    std::unique_ptr<lumo::QloReaderStream> stream;
    try {
        if (!header->read(file, name))
            return;
        stream = lumo::makeQloReaderStream(std::move(header));
    } catch (const korr::CompoundFileException&) {
        throw;
    } catch (const korr::Exception&) {
        return; // a refused header
    }
    if (!stream || !stream->openDataEntry(file, lumo::qloDataEntryName(name)))
        return;
    const lumo::QloChannelHeader& parsed = stream->header();
    std::uint64_t values[64], times[64];
    // The whole channel from its start, then from positions and times the
    // file names; each read stops at the first failure.
    while (stream->readSamples8(values, times, 64) == 64) {
    }
    stream->endTime();
    for (std::uint64_t tick : {std::uint64_t(0), parsed.firstTick(), parsed.firstTick() + 1,
                               stream->endTick(), ~std::uint64_t(0)}) {
        stream->seekTick(tick);
        stream->readSamples3(values, nullptr, 4);
        std::uint64_t time = 0;
        stream->nextSampleTime(time);
    }
    for (const lumo::QloPositionRecord& record : parsed.positionRecords()) {
        if (stream->seekByte(record.position))
            stream->readSamples1(values, times, 8);
        stream->seekTime(record.tick);
        korr::TypedNumber raw;
        double value = 0;
        stream->readValue(times[0], raw, value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    korr::CompoundFile file;
    try {
        if (!file.open(korr::String(scratchFile().wstring())))
            return 0;
        std::uint32_t channels = 0;
        for (std::size_t i = 0; i < file.streamCount(); ++i) {
            const std::string name = file.streamName(i);
            if (lumo::isQloHeaderEntryName(name))
                readChannel(file, name, channels++);
        }
        std::deque<lumo::QloMarker> markers;
        lumo::readQloMarkers(file, markers);
        korr::String texts[2];
        lumo::readQloTexts(file, lumo::kQloEcuInfoEntry, texts, 2);
        lumo::readQloTexts(file, lumo::kQloNotesEntry, texts, 1);
        lumo::readQloTexts(file, lumo::kQloMetaNotesEntry, texts, 1);
    } catch (const korr::CompoundFileException&) {
    }
    return 0;
}
