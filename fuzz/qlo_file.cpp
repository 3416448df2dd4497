// The PC log reader: any bytes open as a compound file or are refused; every
// channel header of an opened file reads or is refused (with an exception
// for the refusals that carry a message), its block index answers lookups,
// every channel's data entry reads to its end or stops, and the markers,
// ECU information and notes read or stop where their entries end.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloEntryReader.h"
#include "analysis/logs/QloFormat.h"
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
    lumo::QloChannelHeader header(index);
    try {
        if (!header.read(file, name))
            return;
    } catch (const korr::CompoundFileException&) {
        throw;
    } catch (const korr::Exception&) {
        return; // a refused header
    }
    for (std::uint64_t tick :
         {std::uint64_t(0), header.firstTick(), header.firstTick() + 1, ~std::uint64_t(0)}) {
        const lumo::QloPositionRecord* record = header.findRecord(tick);
        if (record)
            header.nextRecord(record);
    }

    korr::CompoundFileReader* entry =
        file.openStream(korr::String::fromUtf8(lumo::qloDataEntryName(name)));
    if (!entry)
        return;
    lumo::QloEntryReader reader(entry);
    const std::uint32_t recordSize =
        header.offsetWidth() + header.dataSize() ? header.offsetWidth() + header.dataSize() : 1;
    std::vector<std::uint8_t> sample(recordSize < 4096 ? recordSize : 4096);
    // Each block from its position on; the entry's length comes from the
    // file, so reading stops at the first failure.
    for (const lumo::QloPositionRecord& record : header.positionRecords()) {
        if (!reader.seek(record.position))
            continue;
        for (int i = 0; i < 64 && reader.read(sample.data(), sample.size()); ++i) {
        }
    }
    reader.seek(0);
    while (reader.read(sample.data(), sample.size())) {
    }
    file.closeStream(entry);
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
