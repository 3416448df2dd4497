// The PC log reader: any bytes open as a PC log or are refused (false, or
// an exception for the refusals that carry a message); every channel of an
// opened log reads (a bounded number of samples) and seeks by tick, time and
// byte, and its markers, ECU information and notes are taken. A log the
// reader refuses is walked entry by entry as well, so the channels after a
// refused one are read too.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloEntryReader.h"
#include "analysis/logs/QloFileReader.h"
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

// Reads and seeks one channel; each read stops at the first failure.
void exercise(lumo::QloReaderStream& stream)
{
    const lumo::QloChannelHeader& parsed = stream.header();
    std::uint64_t values[64], times[64];
    // From the start, at most 64 × 64 samples.
    for (int i = 0; i < 64 && stream.readSamples8(values, times, 64) == 64; ++i) {
    }
    stream.endTime();
    for (std::uint64_t tick : {std::uint64_t(0), parsed.firstTick(), parsed.firstTick() + 1,
                               stream.endTick(), ~std::uint64_t(0)}) {
        stream.seekTick(tick);
        stream.readSamples3(values, nullptr, 4);
        std::uint64_t time = 0;
        stream.nextSampleTime(time);
    }
    std::size_t records = 0;
    for (const lumo::QloPositionRecord& record : parsed.positionRecords()) {
        if (++records > 256)
            break;
        if (stream.seekByte(record.position))
            stream.readSamples1(values, times, 8);
        stream.seekTime(record.tick);
        korr::TypedNumber raw;
        double value = 0;
        stream.readValue(times[0], raw, value);
    }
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
    exercise(*stream);
}

// The log through the reader; false when it refuses it.
bool readLog(const korr::String& path)
{
    lumo::QloFileReader reader;
    try {
        if (!reader.open(path))
            return false;
    } catch (const korr::CompoundFileException&) {
        throw;
    } catch (const korr::Exception&) {
        return false; // a refused channel header or offset width
    }
    for (std::size_t i = 0; i < reader.channelCount(); ++i)
        exercise(reader.channel(i));
    reader.readMarkers(); // again: appends to the markers read by open
    return true;
}

// The log entry by entry, without the reader.
void walkEntries(const korr::String& path)
{
    korr::CompoundFile file;
    if (!file.open(path))
        return;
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const korr::String path(scratchFile().wstring());
    try {
        if (!readLog(path))
            walkEntries(path);
    } catch (const korr::CompoundFileException&) {
    }
    return 0;
}
