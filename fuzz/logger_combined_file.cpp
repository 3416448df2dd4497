// A combined log and setup file of arbitrary bytes processed by the
// display-logger processor (pages of 256 + 8 bytes): the header, the setup
// area opened as a store, screen 0 and its record table, and the log area
// decoded as one run. When the setup area holds a whole store header, its two
// checksums are made to agree with the bytes, so that changed setups reach
// the processor behind the store's own checks. Every failure is a message and
// a false result: an exception that escapes is a fault, and so are more
// beacons stored than the limit or channels holding more bytes than the file.
#include "analysis/logger/DisplayLoggerProcessor.h"
#include "fuzz/LoggerFuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "platform/zephrin5/Store.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::uint64_t u64At(const std::uint8_t* p)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= std::uint64_t(p[i]) << (8 * i);
    return value;
}

void putU32(std::uint8_t* p, std::uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

// The checksums of a store at the setup area, when the header's sizes fit.
void settleChecksums(std::vector<std::uint8_t>& file)
{
    if (file.size() < 44)
        return;
    const std::uint64_t start = u64At(file.data() + 24);
    const std::uint64_t end = u64At(file.data() + 36);
    if (end > file.size() || start >= end || end - start < 128)
        return;
    std::uint8_t* store = file.data() + start;
    const std::uint64_t size = end - start;
    const std::uint64_t treeOffset = u64At(store + 40);
    const std::uint64_t treeSize = u64At(store + 48);
    if (treeOffset < 128 || treeOffset > size || treeSize != size - treeOffset)
        return;
    putU32(store + 56, zephrin5::crc32(store + treeOffset, std::size_t(treeSize)));
    putU32(store + 124, zephrin5::crc32(store, 124));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    settleChecksums(file);
    const auto& folder = fuzzscratch::folder("logger_combined_file");
    const auto input = folder / "combined.bin";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    lumo::DisplayLoggerProcessor processor;
    lumo::logger::LoggerInfo info;
    info.pageSize = 256;
    info.eccSize = 8;
    processor.setLoggerInfo(info);
    processor.processCombinedFile(korr::String(input.string()),
                                  korr::String((folder / "out.stf").string()));

    if (processor.runBeacons().size() > lumo::logger::LoggerProcessor::kMaxStoredBeacons ||
        processor.runBeacons().size() > processor.beaconsSeen())
        std::abort();
    if (loggerfuzz::bytesHeld(processor.recordChannels()) > size)
        std::abort();
    return 0;
}
